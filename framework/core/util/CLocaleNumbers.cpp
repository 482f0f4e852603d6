#include "framework/core/util/CLocaleNumbers.h"

#include <cerrno>
#include <cstdlib>
#include <locale.h>
#include <stdexcept>
#include <system_error>

namespace yarlo::util {
namespace {

// The "C" locale as an object of its own, made once and never changed; reading with it leaves the
// process's locale alone.
class CLocale {
public:
    CLocale() : handle_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {
        if (handle_ == static_cast<locale_t>(0))
            throw std::system_error(errno, std::generic_category(), "newlocale(\"C\")");
    }
    ~CLocale() { freelocale(handle_); }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;

    locale_t get() const { return handle_; }

private:
    locale_t handle_;
};

locale_t cLocale() {
    static const CLocale locale;
    return locale.get();
}

}  // namespace

double strtodC(const char* text, char** end) { return strtod_l(text, end, cLocale()); }

float strtofC(const char* text, char** end) { return strtof_l(text, end, cLocale()); }

double stodC(const std::string& text) {
    // errno as std::stod leaves it: set by the conversion, else as it was.
    const int savedErrno = errno;
    errno = 0;
    char* end = nullptr;
    const double value = strtodC(text.c_str(), &end);
    const bool outOfRange = errno == ERANGE;
    if (errno == 0)
        errno = savedErrno;
    if (end == text.c_str())
        throw std::invalid_argument("stod");
    if (outOfRange)
        throw std::out_of_range("stod");
    return value;
}

}  // namespace yarlo::util
