// The locale that tests set: it changes how the C library reads numbers, it is put back afterwards, and a
// locale that cannot be set fails instead of letting the test run in the "C" locale.
#include "tests/support/NumericLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using quorin::test::kCommaLocale;
using quorin::test::ScopedLocale;

std::string currentLocale() { return std::setlocale(LC_ALL, nullptr); }

TEST(ScopedLocale, ChangesHowNumbersAreReadAndPutsBackTheLocaleBefore) {
    const std::string before = currentLocale();
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.5);
    {
        const ScopedLocale comma(kCommaLocale);
        EXPECT_EQ(std::strtod("1.5", nullptr), 1.0);
        EXPECT_EQ(std::strtod("1,5", nullptr), 1.5);
        {
            const ScopedLocale c("C");
            EXPECT_EQ(std::strtod("1.5", nullptr), 1.5);
        }
        EXPECT_EQ(std::strtod("1.5", nullptr), 1.0);
    }
    EXPECT_EQ(currentLocale(), before);
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.5);
}

TEST(ScopedLocale, ALocaleThatCannotBeSetThrowsAndChangesNothing) {
    const std::string before = currentLocale();
    EXPECT_THROW(ScopedLocale("xx_XX.no-such-locale"), std::runtime_error);
    EXPECT_EQ(currentLocale(), before);
}

class LocaleFixtureTest : public quorin::test::LocaleTest {};

TEST_P(LocaleFixtureTest, EachCaseRunsInItsLocale) {
    EXPECT_EQ(std::string(std::localeconv()->decimal_point), std::string(GetParam()) == "C" ? "." : ",");
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleFixtureTest, ::testing::ValuesIn(quorin::test::kLocales),
                         quorin::test::LocaleName());

}  // namespace
