// The user's decimal separator from the environment's locale.
#include "model/DecimalSeparator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace morvane {
namespace {

// Drives LocaleDecimalSeparator through the LC_ALL, LC_NUMERIC and LANG environment variables.
// These belong to the whole process, so they are unset after each test to keep one test's locale
// out of the next.
class DecimalSeparatorTest : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("LC_ALL");
    unsetenv("LC_NUMERIC");
    unsetenv("LANG");
  }
};

TEST_F(DecimalSeparatorTest, PlainAndUnknownLocalesGiveADot) {
  for (const char* name : {"C", "POSIX", "C.UTF-8", "C.utf8", "xx_NOWHERE.UTF-8"}) {
    SCOPED_TRACE(name);
    setenv("LC_ALL", name, 1);
    EXPECT_EQ(LocaleDecimalSeparator(), '.');
  }
}

TEST_F(DecimalSeparatorTest, LeavesTheProcessNumericLocaleAlone) {
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  LocaleDecimalSeparator();
  EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
}

TEST_F(DecimalSeparatorTest, CommaLocaleWhereTheMachineHasOne) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) == nullptr) continue;
    // The probe above switched the process locale, so it is put back before the call under test.
    std::setlocale(LC_NUMERIC, "C");
    // LC_ALL takes precedence over LC_NUMERIC and would mask the name set next.
    unsetenv("LC_ALL");
    setenv("LC_NUMERIC", name, 1);
    setenv("LANG", "C", 1);
    EXPECT_EQ(LocaleDecimalSeparator(), ',');
    return;
  }
  GTEST_SKIP() << "no locale with a decimal comma is installed here";
}

}  // namespace
}  // namespace morvane
