/*
 * Recognises the apt.dat row codes the reader handles and splits a row into its fields after the
 * code.
 */
#include "framework/airport/AptFileFields.h"

#include "framework/core/util/StringUtils.h"

#include <cstring>

namespace yarlo {

bool isAptFileFieldCode(unsigned long code) {
    switch (code) {
    // The accepted codes match the enumerators of AptFileFieldCode one for one, so a code that
    // passes can be cast to a named enumerator.
    case 1: case 14: case 15: case 16: case 17: case 18: case 19: case 99: case 100: case 101:
    case 1200: case 1201: case 1202: case 1204: case 1206: case 1300: case 1301: case 1302:
        return true;
    default:
        return false;
    }
}

std::vector<std::string> AptFileFields::getData(const std::string& row, const char* code) {
    // The code is removed by its length, then the remainder is reduced and split at single spaces.
    return util::split(util::reduce(row.substr(std::strlen(code)), " ", " \t\r\n"), ' ');
}

bool AptFileFields::isLineAptField(std::string_view row, const char* code) { return row.starts_with(code); }

}  // namespace yarlo
