// The command line described instead of run: what the man page and the shell
// completion are written from.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliApp.h"
#include "tests/support/TestSupport.h"

namespace morvane::cli {
namespace {

TEST(CliDescribe, EverySubcommandHandsOverItsCommandLineAndRunsNothing) {
  const test::TTempDir dir;
  const std::vector<std::string_view> names = SubcommandNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "run");
  for (const std::string_view name : names) {
    SCOPED_TRACE(std::string(name));
    int visits = 0;
    std::vector<std::string> options;
    EXPECT_TRUE(DescribeSubcommand(name, [&](CLI::App& app) {
      ++visits;
      for (const CLI::Option* option : app.get_options())
        for (const std::string& longName : option->get_lnames()) options.push_back(longName);
    }));
    EXPECT_EQ(visits, 1);
    // The options the subcommand declares, help among them; the run's
    // report (result.txt) and a study's rows are never written.
    EXPECT_NE(std::find(options.begin(), options.end(), "help"), options.end());
    if (name == "run" || name == "point") {
      EXPECT_NE(std::find(options.begin(), options.end(), "barrel-diameter"), options.end());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  }
}

// The top-level help names every subcommand the dispatcher runs, each as
// "morvane-cli <name>" or in the list of studies after it.
TEST(CliDescribe, TopLevelHelpListsEverySubcommand) {
  std::ostringstream out, err;
  ASSERT_EQ(RunCli({"--help"}, out, err), kExitComplete) << err.str();
  const std::string help = out.str();
  const std::size_t list = help.find("morvane-cli point");
  ASSERT_NE(list, std::string::npos) << help;
  const std::string listed = help.substr(list, help.find('\n', list) - list);
  for (const std::string_view name : SubcommandNames()) {
    SCOPED_TRACE(std::string(name));
    if (name == "run") {
      EXPECT_NE(help.find("morvane-cli run"), std::string::npos);
      continue;
    }
    const bool named = listed.find(" " + std::string(name) + " ") != std::string::npos ||
                       listed.find(" " + std::string(name) + ",") != std::string::npos;
    EXPECT_TRUE(named) << listed;
  }
}

TEST(CliDescribe, UnknownNameIsNoSubcommand) {
  bool visited = false;
  EXPECT_FALSE(DescribeSubcommand("--barrel-diameter", [&](CLI::App&) { visited = true; }));
  EXPECT_FALSE(DescribeSubcommand("", [&](CLI::App&) { visited = true; }));
  EXPECT_FALSE(visited);
}

// Described once, a subcommand runs as before: the description leaves no
// state behind that would keep the next call from parsing.
TEST(CliDescribe, RunParsesAgainAfterADescription) {
  const test::TTempDir dir;
  DescribeSubcommand("run", [](CLI::App&) {});
  std::ostringstream out, err;
  EXPECT_EQ(RunCli({"--output", "after.txt"}, out, err), kExitComplete) << err.str();
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path() / "after.txt"));
}

}  // namespace
}  // namespace morvane::cli
