// What the studies do to their output files: a refused command touches no
// file, a regular file is replaced whole or not at all, a FIFO is never
// waited for, and a chart is bounded and finite.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "cli/OutputFile.h"
#include "design/DesignFile.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

namespace morvane::cli {
namespace {

using test::ReadFile;
using test::RunArgs;
using test::TTempDir;
using test::WriteFile;

// Runs study commands through RunArgs and compares their exit status, error text and resulting
// files with what is expected; one test also drives OpenOutputFile directly, to look at a file
// between writing and closing. File names are relative, so a TTempDir must exist before anything
// is written or opened. Files holding kPrecious stand for a user's old output. Names then shows
// whether anything was added or left behind, and Attribute reads numbers back out of a drawn
// chart.
const std::string kPrecious = "precious\r\n";

// The names in the current directory, sorted.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  // Hidden entries are listed too, so a leftover temporary whose name starts with a dot still
  // shows up. Folders are named but not entered.
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  // The iterator's order is unspecified; sorting lets callers compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(StudyOutput, ARefusedCommandTouchesNoFile) {
  // Start, stop and count: a million values. The case below crosses four such ranges, 10^24 rows,
  // which no 64-bit count can hold (about 1.8 * 10^19); three would make 10^18 and still fit.
  const std::string huge = "1:2:1000000";
  struct TCase {
    const char* What;
    std::vector<std::string> Args;
    int Status;
    const char* Message;
  };
  const std::vector<TCase> cases = {
      {"a variable varied twice, csv",
       {"sweep", "--vary", "screw-speed=1,2", "--vary", "screw-speed=3", "--out", "k.csv"},
       kExitInputRejected,
       "screw-speed is varied twice"},
      {"a variable varied twice, jsonl",
       {"sweep", "--format", "jsonl", "--vary", "screw-speed=1,2", "--vary", "screw-speed=3", "--out", "k.csv"},
       kExitInputRejected,
       "screw-speed is varied twice"},
      {"a die the design does not have",
       {"sweep", "--vary", "die2.radius=0.1,0.2", "--die", "capillary:radius=0.2,length=2", "--out", "k.csv"},
       kExitInputRejected,
       "die"},
      {"a product too large to count",
       {"sweep", "--vary", "screw-speed=" + huge, "--vary", "viscosity=" + huge, "--vary", "density=" + huge, "--vary",
        "channel-depth=0.1:0.2:1000000", "--out", "k.csv"},
       kExitInputRejected,
       "the ranges make too many rows to count"},
      {"a chart of too many speeds",
       {"chart", "--die", "capillary:radius=0.2,length=2", "--speeds", "1:100:1000000", "--out", "k.svg"},
       kExitInputRejected,
       "at most 24 speeds"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // A new directory for each case, so a file damaged by one cannot fail or hide the next.
    TTempDir dir;
    WriteFile("k.csv", kPrecious);
    WriteFile("k.svg", kPrecious);
    const test::TCliRun run = RunArgs(c.Args);
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFile("k.csv"), kPrecious);
    EXPECT_EQ(ReadFile("k.svg"), kPrecious);
    // Catches a stray temporary as well, which the two content checks would miss.
    EXPECT_EQ(Names(), (std::vector<std::string>{"k.csv", "k.svg"}));
  }
}

TEST(StudyOutput, ARegularFileIsReplacedWholeOrNotAtAll) {
  TTempDir dir;
  WriteFile("rows.csv", kPrecious);
  // Differs from the 0644 a new file gets under the common umask 022, so the check further down
  // can tell kept permissions from default ones.
  ASSERT_EQ(::chmod("rows.csv", 0640), 0);
  {
    TOpenFailure failure;
    std::unique_ptr<TOutput> output = OpenOutputFile("rows.csv", failure);
    ASSERT_TRUE(output) << failure.Message;
    ASSERT_TRUE(output->Write("a,b\r\n"));
    // Without the flush, the old content seen next could just mean that the row was still in a
    // buffer.
    ASSERT_TRUE(output->Flush());
    EXPECT_EQ(ReadFile("rows.csv"), kPrecious);  // not yet in place
    output->Abandon();
  }
  EXPECT_EQ(ReadFile("rows.csv"), kPrecious);
  EXPECT_EQ(Names(), std::vector<std::string>{"rows.csv"});  // no temporary left
  {
    TOpenFailure failure;
    std::unique_ptr<TOutput> output = OpenOutputFile("rows.csv", failure);
    ASSERT_TRUE(output) << failure.Message;
    ASSERT_TRUE(output->Write("a,b\r\n"));
    ASSERT_TRUE(output->Write("1,2\r\n"));
    ASSERT_TRUE(output->Close()) << output->Error();
  }
  EXPECT_EQ(ReadFile("rows.csv"), "a,b\r\n1,2\r\n");
  struct stat st {};
  ASSERT_EQ(::stat("rows.csv", &st), 0);
  // st_mode also holds the file type; the mask leaves the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions
  EXPECT_EQ(Names(), std::vector<std::string>{"rows.csv"});

  // A link is followed: the file it names is replaced, the link stays.
  ASSERT_EQ(::symlink("rows.csv", "link.csv"), 0);
  const test::TCliRun run = RunArgs({"sweep", "--vary", "screw-speed=1,2", "--out", "link.csv"});
  ASSERT_EQ(run.Status, kExitComplete) << run.Err;
  EXPECT_TRUE(std::filesystem::is_symlink("link.csv"));
  // Sixteen characters are enough to tell the sweep's header from the "a,b" rows written above,
  // without fixing the later columns.
  EXPECT_EQ(ReadFile("rows.csv").substr(0, 16), "screw-speed,outc");
}

// A link whose file does not exist yet gets it, where the link points; the
// link stays a link (a relative one is taken in the link's own folder).
TEST(StudyOutput, ADanglingLinkGetsItsFileAndStays) {
  TTempDir dir;
  std::filesystem::create_directory("out");
  std::filesystem::create_directory("links");
  ASSERT_EQ(::symlink((dir.Path() / "new.csv").c_str(), "absolute.csv"), 0);
  // The link stores this text as it is. Taken from links/ it means out/rows.csv; taken from the
  // current directory it would lead out of the temporary one.
  ASSERT_EQ(::symlink("../out/rows.csv", "links/relative.csv"), 0);
  // Two hops: the second link is relative to links/, not to the folder of chain.csv.
  ASSERT_EQ(::symlink("links/relative.csv", "chain.csv"), 0);
  struct TCase {
    const char* Link;
    const char* Target;
    std::vector<std::string> Command;
  };
  const std::vector<TCase> cases = {
      {"absolute.csv", "new.csv", {"profile", "--format", "csv"}},
      {"links/relative.csv", "out/rows.csv", {"sweep", "--vary", "screw-speed=1,2"}},
      {"chain.csv", "out/rows.csv", {"profile", "--format", "csv"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Link);
    std::vector<std::string> args = c.Command;
    args.insert(args.end(), {"--out", c.Link});
    const test::TCliRun run = RunArgs(args);
    ASSERT_EQ(run.Status, kExitComplete) << run.Err;
    EXPECT_TRUE(std::filesystem::is_symlink(c.Link));
    EXPECT_EQ(ReadFile(c.Target), ReadFile(c.Link));
    // Two empty files would pass the comparison above.
    EXPECT_FALSE(ReadFile(c.Target).empty());
    // Cases two and three share out/rows.csv, so the third would otherwise find it existing. It
    // also keeps new.csv out of the final list.
    std::filesystem::remove(c.Target);  // dangling again for the next
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"absolute.csv", "chain.csv", "links", "out"}));
}

TEST(StudyOutput, FifosAndMissingDirectoriesAreNotOpenedAndNeverWaitedFor) {
  TTempDir dir;
  // No reader ever opens these FIFOs, so a plain blocking open for writing would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo("f.png", 0600), 0);
  ASSERT_EQ(::mkfifo("f.pdf", 0600), 0);
  ASSERT_EQ(::mkfifo("f.svg", 0600), 0);
  ASSERT_EQ(::mkfifo("f.csv", 0600), 0);
  const std::vector<std::vector<std::string>> cases = {
      {"chart", "--out", "f.png"},          {"chart", "--out", "f.pdf"},
      {"chart", "--out", "f.svg"},          {"sweep", "--vary", "screw-speed=1,2", "--out", "f.csv"},
      {"chart", "--out", "none/chart.png"}, {"chart", "--out", "none/chart.pdf"},
      {"chart", "--out", "none/chart.svg"}, {"sweep", "--vary", "screw-speed=1,2", "--out", "none/rows.csv"},
  };
  for (const std::vector<std::string>& args : cases) {
    // The output path must stay the last argument of every case: it labels the trace and is the
    // name expected in the message.
    SCOPED_TRACE(args.back());
    const test::TCliRun run = RunArgs(args);
    EXPECT_EQ(run.Status, kExitFileNotOpened) << run.Err;
    EXPECT_NE(run.Err.find("Cannot open \"" + args.back() + "\" for writing"), std::string::npos) << run.Err;
  }
}

// The numbers of an SVG's attribute `name`.
std::vector<double> Attribute(const std::string& svg, const std::string& name) {
  std::vector<double> values;
  // The leading space stops "y" from matching the end of a longer name such as "dy". The name goes
  // into the pattern unescaped.
  const std::regex pattern(" " + name + "=\"([^\"]*)\"");
  // Values come in document order. A unit after the number is ignored, but a value that does not
  // start with a number makes std::stod throw.
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), pattern); it != std::sregex_iterator(); ++it)
    values.push_back(std::stod((*it)[1].str()));
  return values;
}

TEST(StudyOutput, AChartIsBoundedAndFinite) {
  TTempDir dir;
  // A speed whose lines are beyond the number range is named, not drawn.
  test::TCliRun run =
      RunArgs({"chart", "--die", "capillary:radius=0.2,length=2", "--speeds", "1e308", "--out", "x.svg"});
  ASSERT_EQ(run.Status, kExitComplete) << run.Err;
  std::string svg = ReadFile("x.svg");
  // Searches the whole text, so a label or id containing these letters would fail too.
  EXPECT_EQ(svg.find("inf"), std::string::npos);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_NE(svg.find("not drawn: 1e+308 rpm: its lines lie beyond the number range"), std::string::npos);
  // The legend's speeds and the skipped one with the same separator.
  run = RunArgs({"chart", "--decimal-separator", ",", "--speeds", "40.5,1.5e308", "--out", "x.svg"});
  ASSERT_EQ(run.Status, kExitComplete) << run.Err;
  svg = ReadFile("x.svg");
  EXPECT_NE(svg.find(">40,5 rpm<"), std::string::npos);
  EXPECT_NE(svg.find("not drawn: 1,5e+308 rpm"), std::string::npos);

  // 24 speeds fit, and every legend entry lies on the canvas; 25 do not.
  run = RunArgs({"chart", "--die", "capillary:radius=0.2,length=2", "--speeds", "5:120:24", "--out", "x.svg"});
  ASSERT_EQ(run.Status, kExitComplete) << run.Err;
  svg = ReadFile("x.svg");
  // The first height in the document is taken as the canvas height.
  const double height = Attribute(svg, "height").front();
  const std::string legend = svg.substr(svg.find("<g id=\"legend\">"));
  const std::vector<double> ys = Attribute(legend, "y");
  // Keeps the loop below from passing on an empty or short legend.
  ASSERT_GE(ys.size(), 24u);
  for (const double y : ys) EXPECT_LT(y, height);
  // From 5 to 120, 24 values lie exactly 5 apart, and the design's own speed must be among them
  // for that run to pass. With 25 they lie about 4.79 apart, and its own speed makes 26.
  run = RunArgs({"chart", "--speeds", "5:120:25", "--out", "y.svg"});
  EXPECT_EQ(run.Status, kExitInputRejected);
  EXPECT_EQ(run.Err, "--speeds: A chart draws at most 24 speeds (this design's own included), not 26.\n");
  // Only refused runs name y.svg, so its absence means something; x.svg is left from the runs
  // above.
  EXPECT_FALSE(std::filesystem::exists("y.svg"));

  // A design file asking for as many speeds is refused the same way.
  design::TDesignFile file;
  file.Settings["speeds"] = "1:100:1000000";
  WriteFile("d.json", design::DesignToJson(file));
  run = RunArgs({"chart", "--design", "d.json", "--out", "y.svg"});
  EXPECT_EQ(run.Status, kExitInputRejected) << run.Err;
  EXPECT_NE(run.Err.find("at most 24 speeds"), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace morvane::cli
