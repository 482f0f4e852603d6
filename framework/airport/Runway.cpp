/*
 * Parses one apt.dat runway row into the two ends' designators, bearings and coordinates. init
 * picks the land or water reader by row code; each reader checks the field count, reads both ends
 * through readEnd and marks the runway valid only when both ends pass. Conversion failures thrown
 * while reading are caught and logged in init, and valid stays false.
 */
#include "framework/airport/Runway.h"

#include "framework/airport/AptFileFields.h"
#include "framework/airport/AptNumbers.h"
#include "framework/airport/AptRowFields.h"
#include "framework/core/logger/LogService.h"

#include <cstring>
#include <exception>

namespace yarlo {

using logger::LogService;

Runway::Runway(std::string_view row) { init(row); }

void Runway::init(std::string_view row) {
    try {
        if (AptFileFields::isLineAptField(row, AptFileFields::LandRunway))
            initLandRunway(row);
        else if (AptFileFields::isLineAptField(row, AptFileFields::WaterRunway))
            initWaterRunway(row);
    } catch (const std::exception& e) {
        LogService::getInstance().log(LogService::warn, "runway", "exception caught when init'ing runway: {}, exception: {}",
                                      row, e.what());
    }
}

bool Runway::readEnd(std::size_t end, std::string_view designator, std::string_view latitude,
                     std::string_view longitude, std::string_view row) {
    // The designator is stored before it is checked, so a rejected end still keeps its text.
    code[end] = std::string(designator);
    if (designator.size() < 2 || designator.size() > 3) {
        LogService::getInstance().log(LogService::warn, "runway", "invalid code found: {}, line: {}", designator, row);
        return false;
    }
    // The bearing is the first two characters times ten: "09L" gives 9, so 90.0; "36" gives 360.0.
    bearings[end] = apt::toDouble(designator.substr(0, 2)) * 10.0;
    runwayEndCoord[end].first = apt::toDouble(latitude);
    runwayEndCoord[end].second = apt::toDouble(longitude);
    return true;
}

void Runway::initLandRunway(std::string_view row) {
    const apt::RowFields fields(row.substr(std::strlen(AptFileFields::LandRunway)));
    if (fields.size() < 25) {
        LogService::getInstance().log(LogService::warn, "runway", "can't parse land runway line, invalid data size {}, line: {}",
                                      fields.size(), row);
        return;
    }
    // The first end is at fields 7 to 9 and the second at 16 to 18; a bad first end stops before
    // the second is read.
    if (!readEnd(0, fields[7], fields[8], fields[9], row) || !readEnd(1, fields[16], fields[17], fields[18], row))
        return;
    type = RunwayType::land;
    valid = true;
}

void Runway::initWaterRunway(std::string_view row) {
    // Rows 100 and 101 have codes of the same length.
    const apt::RowFields fields(row.substr(std::strlen(AptFileFields::LandRunway)));
    if (fields.size() < 8) {
        LogService::getInstance().log(LogService::warn, "runway", "can't parse water runway line, invalid data size {}, line: {}",
                                      fields.size(), row);
        return;
    }
    // Water rows hold only the two ends: designator, latitude and longitude at 2 to 4, then 5 to
    // 7.
    if (!readEnd(0, fields[2], fields[3], fields[4], row) || !readEnd(1, fields[5], fields[6], fields[7], row))
        return;
    type = RunwayType::water;
    valid = true;
}

}  // namespace yarlo
