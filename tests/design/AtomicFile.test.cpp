// The atomic writer and links: a link is followed to the file it names,
// whether that file exists yet or not, and the link stays; a loop and a
// special file are refused and nothing is written.
#include "design/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace morvane::design {
namespace {

namespace fs = std::filesystem;

bool WriteThrough(const fs::path& path, const std::string& bytes, TAtomicFile& file) {
  return file.Open(path) && file.Write(bytes) && file.Commit();
}

// Every link below stays a link, and the file at its end gets the bytes.
TEST(AtomicFile, ALinkIsFollowedToItsFileWhetherItExistsOrNot) {
  const test::TTempDir dir;
  fs::create_directories("sub");
  fs::create_directories("out");
  test::WriteFile("existing.csv", "old");
  struct TCase {
    const char* Name;
    std::vector<std::pair<fs::path, fs::path>> Links;  // link, what it holds
    fs::path Written;                                  // what is named
    fs::path Target;                                   // where the bytes go
  };
  const std::vector<TCase> cases = {
      {"an existing file", {{"to-existing.csv", "existing.csv"}}, "to-existing.csv", "existing.csv"},
      {"dangling, absolute", {{"absolute.csv", dir.Path() / "new-absolute.csv"}}, "absolute.csv", "new-absolute.csv"},
      {"dangling, relative", {{"relative.csv", "new-relative.csv"}}, "relative.csv", "new-relative.csv"},
      {"dangling, relative to the link's own folder",
       {{"sub/up.csv", "../out/new-up.csv"}},
       "sub/up.csv",
       "out/new-up.csv"},
      {"a chain of links to a missing file",
       {{"chain-1.csv", "chain-2.csv"}, {"chain-2.csv", "sub/chain-3.csv"}, {"sub/chain-3.csv", "../new-chain.csv"}},
       "chain-1.csv",
       "new-chain.csv"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const auto& [link, target] : c.Links) fs::create_symlink(target, link);
    TAtomicFile file;
    ASSERT_TRUE(WriteThrough(c.Written, "rows\n", file)) << file.FailedStep() << ": " << file.Error();
    for (const auto& link : c.Links) EXPECT_TRUE(fs::is_symlink(link.first)) << link.first;
    EXPECT_EQ(test::ReadFile(c.Target), "rows\n");
    EXPECT_EQ(fs::weakly_canonical(file.Target()), fs::weakly_canonical(c.Target));
    // and no temporary is left beside it
    for (const fs::path& folder : {fs::path("."), fs::path("sub"), fs::path("out")})
      for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

TEST(AtomicFile, ALoopOrASpecialFileIsRefusedAndNothingIsWritten) {
  const test::TTempDir dir;
  fs::create_symlink("loop-b.csv", "loop-a.csv");
  fs::create_symlink("loop-a.csv", "loop-b.csv");
  ASSERT_EQ(::mkfifo("fifo.csv", 0600), 0);
  fs::create_symlink("fifo.csv", "to-fifo.csv");
  fs::create_symlink("sub", "to-dir.csv");
  fs::create_directory("sub");
  struct TCase {
    const char* Path;
    int Error;  // 0: refused as not a regular file
  };
  for (const TCase& c : {TCase{"loop-a.csv", ELOOP}, TCase{"to-fifo.csv", 0}, TCase{"to-dir.csv", 0}}) {
    SCOPED_TRACE(c.Path);
    TAtomicFile file;
    EXPECT_FALSE(file.Open(c.Path));
    EXPECT_EQ(file.Error(), c.Error) << file.FailedStep();
  }
  EXPECT_TRUE(fs::is_symlink("loop-a.csv"));
  EXPECT_TRUE(fs::is_fifo("fifo.csv"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"fifo.csv", "loop-a.csv", "loop-b.csv", "sub", "to-dir.csv", "to-fifo.csv"}));
}

}  // namespace
}  // namespace morvane::design
