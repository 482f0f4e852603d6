#pragma once
// The process's locale set for a test and put back after it. Another plug-in in the simulator's process may
// call setlocale; readers of outside files must read numbers the same in a locale with a decimal comma.
// A locale that cannot be set fails the test: run without it, the test would prove nothing.
#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>

namespace quorin::test {

// A locale whose decimal point is a comma; scripts/install-deps generates it where it is missing.
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";
inline constexpr const char* kLocales[] = {"C", kCommaLocale};

// Sets LC_ALL for its lifetime; throws when the locale cannot be set.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        if (!std::setlocale(LC_ALL, name))
            throw std::runtime_error(std::string("cannot set the locale ") + name +
                                     " (scripts/install-deps generates it)");
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    std::string previous_;
};

// A fixture whose every case runs in the locale its parameter names, from before the fixture's own members
// are made until after they are gone:
//   INSTANTIATE_TEST_SUITE_P(Locales, Suite, ::testing::ValuesIn(kLocales), LocaleName());
class LocaleTest : public ::testing::TestWithParam<const char*> {
private:
    ScopedLocale locale_{GetParam()};
};

struct LocaleName {
    std::string operator()(const ::testing::TestParamInfo<const char*>& info) const {
        return std::string(info.param) == "C" ? "C" : "DecimalComma";
    }
};

}  // namespace quorin::test
