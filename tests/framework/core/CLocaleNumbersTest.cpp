// The number readers of outside files read in every locale what the C library reads in the "C" locale.
#include "framework/core/util/CLocaleNumbers.h"
#include "tests/support/NumericLocale.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

using namespace yarlo::util;

// The inputs cover leading whitespace and trailing text, a comma where the C locale stops, and hex
// floats. They also cover inf and nan spellings, incomplete forms such as "1e" and "0x", and
// values that overflow or underflow double or only float. Subnormals and empty or blank text are
// included too.
const char* const kTexts[] = {
    "1.5",       " \t\n-2.25e1x", "+3.",        ".5",          "1,5",        "1.5,25",     "0x1.8p1",  "-0X.8",
    "0x1p-1074", "0x",            "0x.p1",      "1e",          "1e+",        "inf",        "-INFINITY", "infinit",
    "nan",       "-nan(123)",     "nan(",       "1e400",       "-1e400",     "1e-400",     "4.9e-324", "1e-310",
    "1e39",      "1e-40",         "3.4028235e38", "",          "   ",        "abc",        ".",        "-",
    "+-1",       "0.000000000000000000000000000001e30"};

// What a conversion gives: the value's bits, where the number ends and whether errno says ERANGE.
template <typename Number>
struct Reading {
    Number value;
    long end;
    bool outOfRange;

    // memcmp compares the value's bits, so two identical NaNs compare equal and −0 differs from
    // +0.
    bool operator==(const Reading& other) const {
        return std::memcmp(&value, &other.value, sizeof(Number)) == 0 && end == other.end &&
               outOfRange == other.outOfRange;
    }
};

template <typename Number, typename Convert>
Reading<Number> read(const char* text, Convert convert) {
    // errno is cleared first so ERANGE can only come from this conversion; end − text is 0 when
    // nothing was read.
    char* end = nullptr;
    errno = 0;
    const Number value = convert(text, &end);
    return {value, static_cast<long>(end - text), errno == ERANGE};
}

template <typename Number>
void PrintTo(const Reading<Number>& r, std::ostream* out) {
    *out << r.value << " ending at " << r.end << (r.outOfRange ? ", ERANGE" : "");
}

// The value's bits or the exception, and errno afterwards (set beforehand to a value of its own).
std::string stodOutcome(double (*convert)(const std::string&), const char* text) {
    // On success the eight NUL bytes are overwritten with the value's bits. On an exception they
    // are replaced by its type and message.
    std::string outcome(sizeof(double), '\0');
    // Presetting EINTR shows whether the conversion leaves errno alone or changes it.
    errno = EINTR;
    try {
        const double value = convert(text);
        std::memcpy(outcome.data(), &value, sizeof value);
    } catch (const std::invalid_argument& e) {
        outcome = std::string("invalid_argument ") + e.what();
    } catch (const std::out_of_range& e) {
        outcome = std::string("out_of_range ") + e.what();
    }
    const int error = errno;
    return outcome + ", errno " + std::to_string(error);
}

// std::stod has a defaulted second parameter, so this wrapper gives it the one-argument function
// type that stodOutcome takes.
double standardStod(const std::string& text) { return std::stod(text); }

class CLocaleNumbersTest : public quorin::test::LocaleTest {};

TEST_P(CLocaleNumbersTest, ReadAsTheStandardConversionsReadInTheCLocale) {
    for (const char* text : kTexts) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        Reading<double> strtodExpected{};
        Reading<float> strtofExpected{};
        std::string stodExpected;
        {
            // The expected readings are taken with the C locale set by this scope object; the
            // checks below run in the parameter's locale.
            const quorin::test::ScopedLocale inC("C");
            strtodExpected = read<double>(text, [](const char* t, char** e) { return std::strtod(t, e); });
            strtofExpected = read<float>(text, [](const char* t, char** e) { return std::strtof(t, e); });
            stodExpected = stodOutcome(standardStod, text);
        }
        // Each C-locale reader must match its standard counterpart bit for bit, including the end
        // position and errno.
        EXPECT_EQ(read<double>(text, strtodC), strtodExpected);
        EXPECT_EQ(read<float>(text, strtofC), strtofExpected);
        EXPECT_EQ(stodOutcome(stodC, text), stodExpected);
    }
}

// One instance runs per entry of kLocales, named by LocaleName.
INSTANTIATE_TEST_SUITE_P(Locales, CLocaleNumbersTest, ::testing::ValuesIn(quorin::test::kLocales),
                         quorin::test::LocaleName());

}  // namespace
