#pragma once
// A temporary XDG_DATA_HOME for the user's materials library, restored
// afterwards: the tests that add to the library never touch the real one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/TestSupport.h"

namespace morvane::test {

class TUserLibraryTest : public ::testing::Test {
 protected:
  TUserLibraryTest() {
    if (const char* saved = std::getenv("XDG_DATA_HOME")) Saved_ = saved;
    setenv("XDG_DATA_HOME", Dir_.Path().c_str(), 1);
  }
  ~TUserLibraryTest() override {
    if (Saved_)
      setenv("XDG_DATA_HOME", Saved_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  TUserLibraryTest(const TUserLibraryTest&) = delete;
  TUserLibraryTest& operator=(const TUserLibraryTest&) = delete;
  TUserLibraryTest(TUserLibraryTest&&) = delete;
  TUserLibraryTest& operator=(TUserLibraryTest&&) = delete;

  std::filesystem::path UserLibrary() const { return Dir_.Path() / "morvane" / "materials.json"; }

  TTempDir Dir_;
  std::optional<std::string> Saved_;
};

}  // namespace morvane::test
