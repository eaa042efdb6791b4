// Sweeps: range texts, the product order, rows that are single evaluations to
// the bit on any number of threads, cancelling, and the two row streams.
#include "study/Sweep.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "model/NumberText.h"

namespace morvane::study {
namespace {

// Checks the whole path of a sweep: range texts become values, RunSweep walks their product and
// hands rows to a sink, and the rows are written as CSV or JSON Lines. Results are compared
// through Bits, because the sweep promises the very doubles a single evaluation gives; this also
// tells 0 from -0 and lets identical NaNs match, which == would not. Most sinks write to plain
// locals without a lock, so the tests rely on RunSweep calling the sink one row at a time, in
// index order. The last tests cover how the outcomes of a row's parts combine into one.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Empty text stands for no fault, so two evaluations can be compared without first asking whether
// either has one.
std::string Message(const TEvaluation& e) { return e.Fault ? e.Fault->what() : ""; }

// The fields of one CSV record (RFC 4180 quoting), without its CR LF.
std::vector<std::string> SplitCsv(const std::string& record) {
  // An EXPECT, since the fatal ASSERT macros cannot be used in a function that returns a value.
  EXPECT_TRUE(record.size() >= 2 && record.substr(record.size() - 2) == "\r\n") << record;
  const std::string body = record.substr(0, record.size() - 2);
  // Starting with one field means an empty body gives one empty field, and a comma at the end
  // leaves an empty last field, so the count is the number of separating commas plus one.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (quoted) {
      // A doubled quote must be tested before a single one, or it would end the field early. In
      // "say ""no""" the pair before no adds one quote, the next pair adds another, and the last
      // quote closes the field.
      if (c == '"' && i + 1 < body.size() && body[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

double ReadNumber(const std::string& text) {
  double value = 0;
  // from_chars ignores the locale and rounds correctly, so a number written with enough digits
  // returns to its own bits. Checking end refuses trailing characters, and an empty cell fails
  // through ec.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
  return value;
}

TStudyDesign WithCapillary() {
  TStudyDesign design;
  design.Dies = {ParseDieText("capillary:radius=0.2,length=2")};
  return design;
}

// Every row against a single evaluation of the same design, and its place in the product.
void ExpectRowsAreSingleEvaluations(const TStudyDesign& base, const std::vector<TRange>& ranges, int threads) {
  // Rows are copied out and checked after the sweep, so the checks run on the calling thread and
  // cannot disturb the sweep itself.
  std::vector<TSweepRow> rows;
  TSweepOptions options;
  options.Threads = threads;
  const std::uint64_t handed = RunSweep(
      base, ranges, [&](const TSweepRow& row) { rows.push_back(row); }, options);
  // The returned count must agree with both the product of the range sizes and the number of sink
  // calls, which also makes the indexing below valid.
  ASSERT_EQ(handed, RowCount(ranges));
  ASSERT_EQ(rows.size(), handed);
  // One position per range, advanced like an odometer, works out independently which values row i
  // should have.
  std::vector<std::size_t> digits(ranges.size(), 0);
  for (std::uint64_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const TSweepRow& row = rows[i];
    EXPECT_EQ(row.Index, i);
    TStudyDesign expected = base;
    for (std::size_t k = 0; k < ranges.size(); ++k)
      SetVariable(expected, ranges[k].Variable, ranges[k].Values[digits[k]]);
    // All inputs are compared, so an input that no range varies must keep the base design's value.
    for (std::size_t n = 0; n < kInputCount; ++n) EXPECT_EQ(Bits(row.Design.Inputs[n]), Bits(expected.Inputs[n]));
    for (std::size_t k = 0; k < ranges.size(); ++k)
      EXPECT_EQ(Bits(GetVariable(row.Design, ranges[k].Variable)), Bits(ranges[k].Values[digits[k]]));

    // The evaluation takes the inputs alone, so rows that differ in a die dimension only must
    // still carry identical calculated fields.
    const TEvaluation single = EvaluateDesign(expected.Inputs);
    EXPECT_EQ(row.Evaluation.StagesDone, single.StagesDone);
    EXPECT_EQ(Message(row.Evaluation), Message(single));
    // Fields are compared even after a fault, so a row must also leave the same fields unset as
    // the single evaluation does.
    for (const TCalcField& field : kCalcFields)
      EXPECT_EQ(Bits(row.Evaluation.Data.*field.Member), Bits(single.Data.*field.Member)) << field.Name;

    // A design with dies gives either an operating point or a reason. The reason stays empty when
    // OperatingPoint succeeds, so the check on PointMessage also demands that a row with a point
    // has no message.
    if (!base.Dies.empty()) {
      std::optional<TOperatingPoints> point;
      std::string why;
      try {
        point = OperatingPoint(expected);
      } catch (const TStudyError& e) {
        why = e.what();
      }
      ASSERT_EQ(row.Point.has_value(), point.has_value()) << row.PointMessage;
      EXPECT_EQ(row.PointMessage, why);
      if (point) {
        EXPECT_EQ(Bits(row.Point->Conductance), Bits(point->Conductance));
        for (const auto& [got, want] : {std::pair{row.Point->Barrel, point->Barrel}, {row.Point->Mean, point->Mean}}) {
          EXPECT_EQ(Bits(got.Pressure), Bits(want.Pressure));
          EXPECT_EQ(Bits(got.Flow), Bits(want.Flow));
          EXPECT_EQ(Bits(got.Output), Bits(want.Output));
        }
      }
    } else {
      EXPECT_FALSE(row.Point.has_value());
    }
    // The last range varies fastest.
    for (std::size_t k = ranges.size(); k-- > 0;) {
      // A digit that still fits ends the carry; otherwise it returns to 0 and the range before it
      // advances. With sizes 2 and 3, positions 0,2 become 1,0. After the last row all digits wrap
      // to 0, and the row count ends the outer loop.
      if (++digits[k] < ranges[k].Values.size()) break;
      digits[k] = 0;
    }
  }
}

TEST(SweepTest, EveryRowIsTheSingleEvaluationToTheBitOnAnyThreadCount) {
  // Screw speed 0 has no drag flow: those rows fault in the strain stage.
  const std::vector<TRange> plain = {ParseRange("channel-depth=0.1:0.9:7"), ParseRange("screw-speed=0,10,50,250.5"),
                                     ParseRange("pressure-difference=-40:400:9")};
  // A radius of 0 or less is no die: those rows say why in PointMessage.
  const std::vector<TRange> die = {ParseRange("die1.radius=-0.1,0,0.05,0.2,0.5"), ParseRange("screw-speed=0,50,120")};
  // Rows must not depend on the caller's rounding mode.
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  // The ranges were parsed before the mode changed, so their values are the usual ones. The first
  // sweep has 7 x 4 x 9 = 252 rows and the second 5 x 3 = 15, fewer than 8 threads could share out
  // in large pieces.
  for (const int threads : {1, 2, 3, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    ExpectRowsAreSingleEvaluations(TStudyDesign{}, plain, threads);
    ExpectRowsAreSingleEvaluations(WithCapillary(), die, threads);
  }
  // The rounding mode belongs to the thread and would leak into later tests. A fatal failure
  // inside the helper returns from the helper alone, so this line is still reached.
  std::fesetround(FE_TONEAREST);
}

TEST(SweepTest, ProductOrderLastRangeFastest) {
  const std::vector<TRange> ranges = {ParseRange("density=1,2"), ParseRange("screw-speed=10,20,30")};
  const std::vector<std::pair<double, double>> expected = {{1, 10}, {1, 20}, {1, 30}, {2, 10}, {2, 20}, {2, 30}};
  // Two threads must give the same sequence as one, which a sink called in order of completion
  // could not promise.
  for (const int threads : {1, 2}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    std::vector<std::pair<double, double>> seen;
    TSweepOptions options;
    options.Threads = threads;
    RunSweep(
        TStudyDesign{}, ranges,
        [&](const TSweepRow& row) {
          seen.emplace_back(row.Design.Inputs[TInput::Density], row.Design.Inputs[TInput::ScrewSpeed]);
        },
        options);
    EXPECT_EQ(seen, expected);
  }
}

TEST(SweepTest, ManyRowsOnManyThreadsStayInOrder) {
  const std::vector<TRange> ranges = {ParseRange("screw-speed=1:100:100"), ParseRange("density=0.5:1.5:37")};
  // A flag replaces an expectation per row. Once it is false, && stops evaluating next++, so a
  // single misplaced row is enough to fail the test. The count is 100 x 37 = 3700.
  std::uint64_t next = 0;
  bool inOrder = true;
  TSweepOptions options;
  options.Threads = 4;
  const std::uint64_t handed = RunSweep(
      TStudyDesign{}, ranges, [&](const TSweepRow& row) { inOrder = inOrder && row.Index == next++; }, options);
  EXPECT_EQ(handed, 3700U);
  EXPECT_TRUE(inOrder);
}

TEST(SweepTest, GoodRanges) {
  struct TCase {
    const char* Text;
    std::vector<double> Values;
  } const cases[] = {
      {"10:100:10", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
      {"0.1:0.5:5", {0.1, 0.2, 0.3, 0.4, 0.5}},
      {"0:1:11", {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},
      {"2:1:3", {2, 1.5, 1}},
      {"-1:1:3", {-1, 0, 1}},
      {"3:3:1", {3}},
      {"3:3:3", {3, 3, 3}},
      {"1:1000:4:log", {1, 10, 100, 1000}},
      {"1e-3:1e-1:3:log", {0.001, 0.01, 0.1}},
      {"0.2,0.28,0.35", {0.2, 0.28, 0.35}},
      {"5", {5}},
      {" 1 : 2 : 2 ", {1, 2}},
      {"+1:2:2", {1, 2}},
      {"1e2, -0.5 ,.25", {100, -0.5, 0.25}},
      {"-1e308:1e308:3", {-1e308, 0, 1e308}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Comparing bits demands the double nearest each decimal. For 0.1:0.5:5 the third value must
    // be 0.3, while adding two steps of 0.1 to 0.1 gives 0.30000000000000004. For -1e308:1e308:3
    // the plain difference TO - FROM would overflow to infinity, yet the middle must be 0.
    const std::vector<double> values = ParseRangeValues(c.Text);
    ASSERT_EQ(values.size(), c.Values.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(Bits(values[i]), Bits(c.Values[i])) << i;
  }
}

// A value in a range is the double the same text gives elsewhere: an input's
// as the command line reads it for a single run (the number text rule, two
// roundings), a die dimension's as a die text reads it (correctly rounded).
// The first texts are where the two readings differ.
TEST(SweepTest, ValuesReadAsASingleRunReadsTheSameText) {
  for (const char* text : {"9007199254740993.0000000001", "9007199254740995.0000000001", "0.1", "0.28", "1e-7",
                           "123456789.123456789", "2.2250738585072011e-308"}) {
    SCOPED_TRACE(text);
    const std::optional<double> rule = ParseNumberText(text, '.');
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(Bits(ParseRange(std::string("screw-speed=") + text).Values.at(0)), Bits(*rule));
    // Taking the second of two equal values checks that a later list item is read by the same rule
    // as the first.
    EXPECT_EQ(Bits(ParseRange(std::string("density=") + text + "," + text).Values.at(1)), Bits(*rule));
    const double dieText = ParseDieText(std::string("conductance:K=") + text).K;
    // The conductance die is used because K is its dimension. The range itself needs no die, since
    // parsing does not look at a design.
    EXPECT_EQ(Bits(ParseRange(std::string("die1.K=") + text).Values.at(0)), Bits(dieText));
  }
  // The two readings do differ there: the test above sees which one is used.
  EXPECT_NE(Bits(*ParseNumberText("9007199254740993.0000000001", '.')),
            Bits(ParseDieText("conductance:K=9007199254740993.0000000001").K));
}

// Beyond the nine inputs a range's value is read by the number reader, as
// every option is: what the number text rule lets through and the reader
// refuses is refused there, with the reason.
TEST(SweepTest, ValuesBeyondTheInputsAreReadByTheNumberReader) {
  const struct {
    const char* Range;
    const char* Says;
  } cases[] = {
      {"melt-temperature=1e:200:3", "melt-temperature: range \"1e:200:3\": FROM \"1e\" is not a number"},
      {"zone1.barrel=180,2E+", "zone1.barrel: range \"180,2E+\": value 2 \"2E+\" is not a number"},
      {"die1.length=1 0:20:3", "die1.length: range \"1 0:20:3\": FROM \"1 0\" has a blank in it"},
      {"heat-transfer=.:1:2", "heat-transfer: range \".:1:2\": FROM \".\" is not a number"},
      {"melting-point=nan", "melting-point: range \"nan\": value 1 \"nan\" is not a finite number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Range);
    try {
      // If parsing succeeds, the next line records a failure and no catch runs; without it a
      // wrongly accepted text would pass unnoticed.
      ParseRange(c.Range);
      ADD_FAILURE() << "accepted";
    } catch (const TStudyError& e) {
      // The whole sentence is compared: variable name, range text, the part at fault and the
      // reason. List items are counted from 1, so 2E+ in 180,2E+ is value 2.
      EXPECT_EQ(std::string(e.what()), c.Says);
    }
  }
  // The inputs keep the number text rule: "1e" is 1 there.
  EXPECT_EQ(ParseRange("screw-speed=1e,+5.").Values, (std::vector<double>{1, 5}));
  // The number reader does take a leading plus, a trailing point and a missing leading zero: +5.
  // and .5e1 are both 5.
  EXPECT_EQ(ParseRange("melt-temperature=+5.,.5e1").Values, (std::vector<double>{5, 5}));
}

TEST(SweepTest, LinearRangesEndExactlyAndNeverTurnBack) {
  for (const char* text : {"0.1:0.7:1000", "1e-9:3.3:777", "7:-2.2:999", "0.28:0.2800000000000001:50"}) {
    SCOPED_TRACE(text);
    const std::vector<double> values = ParseRangeValues(text);
    // Replacing COUNT with 2 gives a range that consists of its two ends: 0.1:0.7:1000 becomes
    // 0.1:0.7:2. Its values are the reference for the long range's first and last.
    const std::vector<double> ends = ParseRangeValues(std::string(text).substr(0, std::string(text).rfind(':')) + ":2");
    EXPECT_EQ(Bits(values.front()), Bits(ends.front()));
    EXPECT_EQ(Bits(values.back()), Bits(ends.back()));
    // Direction comes from the ends because 7:-2.2:999 falls. Equal neighbours are allowed: 0.28
    // and 0.2800000000000001 are only a few doubles apart, so 50 points between them must repeat.
    const bool rising = ends.back() >= ends.front();
    for (std::size_t i = 1; i < values.size(); ++i)
      EXPECT_TRUE(rising ? values[i] >= values[i - 1] : values[i] <= values[i - 1]) << i;
  }
}

TEST(SweepTest, BadRangesSayWhatIsWrong) {
  // Says is a fragment that the message must contain, not the full sentence. A colon decides the
  // form before a comma does, so 1:2:3,4 is read as FROM:TO:COUNT with the COUNT "3,4". A trailing
  // comma counts as one more, empty value.
  struct TCase {
    const char* Text;
    const char* Says;
  } const cases[] = {
      {"", "empty"},
      {"  ", "empty"},
      {"1:2", "FROM:TO:COUNT"},
      {"1:2:3:4:5", "FROM:TO:COUNT"},
      {"1:2:3:lin", "\"lin\""},
      {"1:2:0", "COUNT \"0\""},
      {"1:2:-3", "COUNT \"-3\""},
      {"1:2:2.5", "COUNT \"2.5\""},
      {"1:2:x", "COUNT \"x\""},
      {"1:2:1000001", "COUNT \"1000001\""},
      {"1:2:1", "COUNT of 1 needs FROM equal to TO"},
      {"a:2:3", "FROM \"a\" is not a number"},
      {"1:2x:3", "TO \"2x\" is not a number"},
      {":2:3", "FROM is empty"},
      {"inf:1:2", "FROM \"inf\" is not a finite number"},
      {"1:nan:2", "TO \"nan\" is not a finite number"},
      {"1e999:1:2", "out of the range"},
      {"0:1:3:log", "greater than 0"},
      {"-1:-0.5:3:log", "greater than 0"},
      {"1,,2", "value 2 is empty"},
      {"1,2,", "value 3 is empty"},
      {"1,a", "value 2 \"a\" is not a number"},
      {"0x10", "\"0x10\" is not a number"},
      {"1:2:3,4", "COUNT \"3,4\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      ParseRangeValues(c.Text);
      ADD_FAILURE() << "accepted";
    } catch (const TStudyError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.Says), std::string::npos) << message;
      // Whatever the reason, the message must quote the range text as given, blanks included, so a
      // user with several ranges can find the bad one.
      EXPECT_NE(message.find(std::string("\"") + c.Text + "\""), std::string::npos) << message;
    }
  }
}

TEST(SweepTest, NameAndRange) {
  const TRange speed = ParseRange("screw-speed=10:30:3");
  EXPECT_EQ(VariableName(speed.Variable), "screw-speed");
  EXPECT_EQ(speed.Values, (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(VariableName(ParseRange("die2.length=1,2").Variable), "die2.length");

  // An error in the range part is prefixed with the variable's name. Text without an equals sign
  // is refused for its form, while nothing after the sign counts as an empty range.
  struct TCase {
    const char* Text;
    const char* Says;
  } const bad[] = {
      {"screw-speed", "NAME=RANGE"},
      {"no-such-input=1,2", "no-such-input"},
      {"screw-speed=1:2:0", "screw-speed: range \"1:2:0\": COUNT"},
      {"screw-speed=", "screw-speed: range \"\": the range is empty"},
  };
  for (const TCase& c : bad) {
    SCOPED_TRACE(c.Text);
    try {
      ParseRange(c.Text);
      ADD_FAILURE() << "accepted";
    } catch (const TStudyError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
}

TEST(SweepTest, RowCountIsTheProductAndRefusesToOverflow) {
  // The empty product is 1, which matches a sweep without ranges yielding the design itself as its
  // single row.
  EXPECT_EQ(RowCount({}), 1U);
  EXPECT_EQ(RowCount({ParseRange("density=1:2:7"), ParseRange("screw-speed=1,2,3")}), 21U);
  const TRange wide{ParseVariable("density"), std::vector<double>(std::size_t{1} << 16, 1.0), {}};
  // Three ranges of 2^16 values give 2^48 rows, and a fourth gives 2^64, which would wrap to 0 in
  // 64 bits. RowCount looks at sizes alone, so repeating density is accepted here, although
  // RunSweep refuses a variable varied twice.
  std::vector<TRange> ranges(3, wide);
  EXPECT_EQ(RowCount(ranges), std::uint64_t{1} << 48);
  ranges.push_back(wide);  // 2^64 rows: one more than a count can hold
  EXPECT_THROW(RowCount(ranges), TStudyError);
}

TEST(SweepTest, VariablesTheDesignDoesNotHaveAreRefusedBeforeAnyRow) {
  struct TCase {
    const char* Name;
    TStudyDesign Design;
    std::vector<TRange> Ranges;
    const char* Says;
  } const cases[] = {
      {"no die", TStudyDesign{}, {ParseRange("die1.radius=0.1,0.2")}, "die1.radius"},
      {"second die", WithCapillary(), {ParseRange("die2.length=1,2")}, "die2.length"},
      {"capillary has no width", WithCapillary(), {ParseRange("die1.width=1,2")}, "die1.width"},
      {"twice", TStudyDesign{}, {ParseRange("density=1,2"), ParseRange("density=3")}, "density is varied twice"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Counts sink calls. An error alone would not prove that the check came first; the zero at the
    // end shows that no row was handed out before the refusal.
    int rows = 0;
    try {
      RunSweep(c.Design, c.Ranges, [&](const TSweepRow&) { ++rows; });
      ADD_FAILURE() << "accepted";
    } catch (const TStudyError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
    EXPECT_EQ(rows, 0);
  }
}

// A die the design lacks, or a dimension its kind lacks, is one fault with
// one sentence: the sweep refuses the range with the words the variable's
// reader uses for the same name.
TEST(SweepTest, AMissingDieOrDimensionIsRefusedInTheVariablesOwnWords) {
  struct TCase {
    const char* Range;
    TStudyDesign Design;
  } const cases[] = {
      {"die1.radius=0.1,0.2", TStudyDesign{}},
      {"die2.length=1,2", WithCapillary()},
      {"die1.width=1,2", WithCapillary()},
      {"die1.K=1,2", WithCapillary()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Range);
    // Parsing succeeds for all these names because the design enters later, so both errors below
    // come from matching the variable to the design.
    const TRange range = ParseRange(c.Range);
    std::string variableSays;
    try {
      GetVariable(c.Design, range.Variable);
      ADD_FAILURE() << "the variable is read";
    } catch (const TStudyError& e) {
      // Keeps the reader's sentence for the comparison with the sweep's. If GetVariable did not
      // throw, this would stay empty and the failure recorded above would say why.
      variableSays = e.what();
    }
    try {
      RunSweep(c.Design, {range}, [](const TSweepRow&) {});
      ADD_FAILURE() << "accepted";
    } catch (const TStudyError& e) {
      EXPECT_EQ(std::string(e.what()), variableSays);
    }
  }
}

TEST(SweepTest, CancelStopsAtARowBoundaryAfterAPrefix) {
  const std::vector<TRange> ranges = {ParseRange("screw-speed=1:500:500")};
  for (const int threads : {1, 2, 4}) {
    // The counts cover a stop before the first row, after the first, on both sides of 64 and deep
    // into the sweep, so a stop must be exact to the row and not rounded to some group of rows.
    for (const std::uint64_t stopAfter : {0U, 1U, 63U, 64U, 65U, 333U}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", stop after " + std::to_string(stopAfter));
      // For 0 the flag is set before the sweep starts, since the sink, whose list holds at least
      // one index when it compares, could not raise it.
      std::atomic<bool> cancel{stopAfter == 0};
      std::vector<std::uint64_t> indices;
      TSweepOptions options;
      options.Threads = threads;
      options.Cancel = &cancel;
      std::uint64_t lastProgress = 0;
      // Done may repeat but must not fall, and Total stays at the full 500 even when the sweep is
      // cut short.
      options.Progress = [&](const TSweepProgress& p) {
        EXPECT_EQ(p.Total, 500U);
        EXPECT_GE(p.Done, lastProgress);
        lastProgress = p.Done;
      };
      const std::uint64_t handed = RunSweep(
          TStudyDesign{}, ranges,
          [&](const TSweepRow& row) {
            indices.push_back(row.Index);
            if (indices.size() == stopAfter) cancel = true;
          },
          options);
      // Setting the flag inside the sink must stop the very next call, even when other threads are
      // at work on later rows.
      EXPECT_EQ(handed, stopAfter);
      ASSERT_EQ(indices.size(), stopAfter);
      for (std::uint64_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i], i);
      // The last progress report must match the rows handed over, not the rows computed, so a
      // display does not end ahead of the output.
      EXPECT_EQ(lastProgress, stopAfter);
    }
  }
}

TEST(SweepTest, ProgressEndsAtTheRowCount) {
  for (const int threads : {1, 2}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    std::vector<TSweepProgress> reports;
    TSweepOptions options;
    options.Threads = threads;
    options.Progress = [&](const TSweepProgress& p) { reports.push_back(p); };
    RunSweep(
        TStudyDesign{}, {ParseRange("density=1:2:300")}, [](const TSweepRow&) {}, options);
    // At least two reports are needed: one with Done 0 at the start and one with the full count at
    // the end. How many come between is left open.
    ASSERT_GE(reports.size(), 2U);
    EXPECT_EQ(reports.front().Done, 0U);
    EXPECT_EQ(reports.back().Done, 300U);
    EXPECT_EQ(reports.back().Total, 300U);
  }
}

TEST(SweepTest, ASinkThatThrowsStopsTheSweepWithItsError) {
  for (const int threads : {1, 2, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    TSweepOptions options;
    options.Threads = threads;
    int rows = 0;
    EXPECT_THROW(RunSweep(
                     TStudyDesign{}, {ParseRange("screw-speed=1:1000:1000")},
                     [&](const TSweepRow&) {
                       // The count of exactly 70 afterwards shows that the sink is not called
                       // again once it has thrown. The exception must also reach the caller with
                       // its own type, whatever the number of threads.
                       if (++rows == 70) throw std::runtime_error("disk full");
                     },
                     options),
                 std::runtime_error);
    EXPECT_EQ(rows, 70);
  }
}

TEST(SweepTest, NoRangesIsTheDesignItself) {
  std::vector<TSweepRow> rows;
  RunSweep(TStudyDesign{}, {}, [&](const TSweepRow& row) { rows.push_back(row); });
  ASSERT_EQ(rows.size(), 1U);
  // A default design must evaluate like the initial input values, since no range has changed
  // anything.
  EXPECT_EQ(Bits(rows[0].Evaluation.Data.Output), Bits(EvaluateDesign(InitialInputValues()).Data.Output));
}

// CSV and JSON Lines read back to the same bits.
TEST(RowFormatTest, CsvHasTheHeaderAndReadsBackToTheBit) {
  const TStudyDesign base = WithCapillary();
  const std::vector<TRange> ranges = {ParseRange("screw-speed=0,50"), ParseRange("die1.radius=0.2")};
  const std::vector<std::string> header = SplitCsv(CsvHeader(base, ranges));
  // Varied variables come first, in the order of the ranges and not of the inputs. With the die
  // come the six operating columns and point_message; without dies or ranges only outcome, message
  // and the calculated fields remain.
  std::vector<std::string> expected = {"screw-speed", "die1.radius", "outcome", "message"};
  for (const TCalcField& field : kCalcFields) expected.emplace_back(field.Name);
  for (const char* name : {"OperatingPressure", "OperatingFlow", "OperatingOutput", "MeanOperatingPressure",
                           "MeanOperatingFlow", "MeanOperatingOutput", "point_message"})
    expected.emplace_back(name);
  EXPECT_EQ(header, expected);
  EXPECT_EQ(SplitCsv(CsvHeader(TStudyDesign{}, {})).size(), 2 + kCalcFields.size());

  TSweepOptions options;
  options.Threads = 1;
  RunSweep(
      base, ranges,
      [&](const TSweepRow& row) {
        const std::vector<std::string> cells = SplitCsv(CsvRow(row, ranges));
        // A fatal failure here leaves the sink for this row only, before any cell is indexed past
        // the end.
        ASSERT_EQ(cells.size(), header.size());
        EXPECT_EQ(Bits(ReadNumber(cells[0])), Bits(row.Design.Inputs[TInput::ScrewSpeed]));
        EXPECT_EQ(Bits(ReadNumber(cells[1])), Bits(row.Design.Dies[0].Radius));
        EXPECT_EQ(cells[2], row.Evaluation.Complete() ? "complete" : "fp-fault");
        EXPECT_EQ(cells[3], row.Evaluation.Complete() ? "Calculation is successfully finished !"
                                                      : std::string(row.Evaluation.Fault->what()));
        for (std::size_t f = 0; f < kCalcFields.size(); ++f) {
          const double value = row.Evaluation.Data.*kCalcFields[f].Member;
          // An unset value is written as an empty cell, so a reader can tell a field that was not
          // reached from a real number.
          if (IsSet(value)) {
            // Cells 0 and 1 hold the two ranges, 2 the outcome and 3 the message, so calculated
            // field f is in cell 4 + f.
            EXPECT_EQ(Bits(ReadNumber(cells[4 + f])), Bits(value)) << kCalcFields[f].Name;
          } else {
            EXPECT_EQ(cells[4 + f], "") << kCalcFields[f].Name;
          }
        }
        // Index of OperatingPressure. Five further on is MeanOperatingOutput, and six further on
        // point_message, which is filled exactly when the six numbers are empty.
        const std::size_t point = 4 + kCalcFields.size();
        if (row.Point) {
          EXPECT_EQ(Bits(ReadNumber(cells[point])), Bits(row.Point->Barrel.Pressure));
          EXPECT_EQ(Bits(ReadNumber(cells[point + 5])), Bits(row.Point->Mean.Output));
          EXPECT_EQ(cells[point + 6], "");
        } else {
          for (std::size_t c = point; c < point + 6; ++c) EXPECT_EQ(cells[c], "");
          EXPECT_EQ(cells[point + 6], row.PointMessage);
          EXPECT_FALSE(row.PointMessage.empty());
        }
      },
      options);
}

TEST(RowFormatTest, CsvQuotesFieldsThatNeedIt) {
  TSweepRow row = EvaluateRow(WithCapillary());
  // Without a point the row shows its message, and point_message is the last column, so the tail
  // of the record is the cell under test.
  row.Point.reset();
  struct TCase {
    const char* Message;
    const char* Cell;
  } const cases[] = {
      {"plain text", "plain text"},     {"a, b", "\"a, b\""},         {"say \"no\"", "\"say \"\"no\"\"\""},
      {"two\nlines", "\"two\nlines\""}, {"cr\rhere", "\"cr\rhere\""}, {"", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    row.PointMessage = c.Message;
    const std::string csv = CsvRow(row, {});
    // The raw ending is checked as well as the parsed one: SplitCsv would read needless quotes
    // around plain text without complaint, but this comparison would not. An empty message must
    // leave a bare comma before the line end.
    const std::string tail = std::string(",") + c.Cell + "\r\n";
    ASSERT_GE(csv.size(), tail.size());
    EXPECT_EQ(csv.substr(csv.size() - tail.size()), tail);
    EXPECT_EQ(SplitCsv(csv).back(), c.Message);
  }
}

TEST(RowFormatTest, JsonLinesReadBackToTheBit) {
  // The log range multiplies by a constant factor: from 0.5 to 8 in 3 values the factor is 4,
  // giving about 0.5, 2 and 8. Two speeds by three lengths make the 6 rows counted at the end.
  const std::vector<TRange> ranges = {ParseRange("screw-speed=0,50"), ParseRange("die1.length=0.5:8:3:log")};
  TSweepOptions options;
  options.Threads = 2;
  std::uint64_t seen = 0;
  RunSweep(
      WithCapillary(), ranges,
      [&](const TSweepRow& row) {
        ++seen;
        const std::string line = JsonLine(row, ranges);
        ASSERT_EQ(line.back(), '\n');
        // The one line feed must be the last character, or a reader that splits on lines would cut
        // the object in two.
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        const nlohmann::json doc = nlohmann::json::parse(line);
        EXPECT_EQ(doc.at("outcome"), row.Evaluation.Complete() ? "complete" : "fp-fault");
        EXPECT_EQ(doc.at("message"), row.Evaluation.Complete() ? "Calculation is successfully finished !"
                                                               : std::string(row.Evaluation.Fault->what()));
        EXPECT_EQ(Bits(doc.at("vary").at("screw-speed").get<double>()), Bits(row.Design.Inputs[TInput::ScrewSpeed]));
        EXPECT_EQ(Bits(doc.at("vary").at("die1.length").get<double>()), Bits(row.Design.Dies[0].Length));
        const nlohmann::json& fields = doc.at("fields");
        for (const TCalcField& field : kCalcFields) {
          const double value = row.Evaluation.Data.*field.Member;
          // An unset field is left out of the object instead of being written as null, so its
          // presence alone tells whether a value exists.
          EXPECT_EQ(fields.contains(field.Name), IsSet(value)) << field.Name;
          if (IsSet(value)) {
            EXPECT_EQ(Bits(fields.at(field.Name).get<double>()), Bits(value)) << field.Name;
          }
        }
        EXPECT_EQ(fields.contains("OperatingOutput"), row.Point.has_value());
        // The message key appears only when there is no point, unlike the CSV, where the column is
        // there in any case.
        EXPECT_EQ(doc.contains("point_message"), !row.Point.has_value());
        if (row.Point) {
          EXPECT_EQ(Bits(fields.at("OperatingOutput").get<double>()), Bits(row.Point->Barrel.Output));
          EXPECT_EQ(Bits(fields.at("MeanOperatingFlow").get<double>()), Bits(row.Point->Mean.Flow));
        } else {
          EXPECT_EQ(doc.at("point_message"), row.PointMessage);
        }
      },
      options);
  EXPECT_EQ(seen, 6U);
}

TEST(RowFormatTest, JsonLinesReplaceInvalidUtf8) {
  TSweepRow row = EvaluateRow(WithCapillary());
  row.Point.reset();
  // The byte 0xFF cannot occur in UTF-8. It must come out as U+FFFD, bytes EF BF BD, because the
  // JSON library's default is to throw on invalid text, which would lose the row.
  row.PointMessage = "bad \xff byte";
  const nlohmann::json doc = nlohmann::json::parse(JsonLine(row, {}));
  EXPECT_EQ(doc.at("point_message"), "bad \xEF\xBF\xBD byte");
  // With no ranges, vary may be missing or empty; both are accepted.
  EXPECT_FALSE(doc.contains("vary") && !doc.at("vary").empty());
}

TEST(RowFormatTest, ARowsOutcomeAndMessageAreItsWorstPartsFirstOfEquals) {
  constexpr TStudyOutcome kComplete = TStudyOutcome::Complete;
  constexpr TStudyOutcome kNoSolution = TStudyOutcome::NoSolution;
  constexpr TStudyOutcome kFault = TStudyOutcome::FloatFault;
  constexpr TStudyOutcome kRejected = TStudyOutcome::InputRejected;
  const TSweepRow complete = EvaluateRow(TStudyDesign{});
  TStudyDesign still;
  still.Inputs[TInput::ScrewSpeed] = 0;  // no drag flow: the strain stage faults
  const TSweepRow faulted = EvaluateRow(still);
  ASSERT_TRUE(complete.Evaluation.Complete());
  ASSERT_FALSE(faulted.Evaluation.Complete());
  const std::string done = "Calculation is successfully finished !";
  const std::string fault = faulted.Evaluation.Fault->what();
  TStudyDesign noScrew;
  noScrew.Inputs[TInput::BarrelDiameter] = 0;
  // Both flags ask for the melt and profile parts. A barrel diameter of 0 is rejected as input,
  // and this row is used with the outcomes it got itself.
  const TSweepRow rejected = EvaluateRow(noScrew, 0, true, true);
  // The cases fix the ranking, from mildest to worst: complete, no solution, fault, rejected.
  // Among equals the evaluation speaks before the melt and the melt before the profile: with a
  // faulted evaluation and a faulted melt, the message is the evaluation's.
  const struct {
    const char* Name;
    const TSweepRow* Row;
    TStudyOutcome Melt;
    TStudyOutcome Profile;
    const char* Outcome;
    std::string Message;
  } cases[] = {
      {"every part complete", &complete, kComplete, kComplete, "complete", done},
      {"no flow meets the profile's condition", &complete, kComplete, kNoSolution, "no-solution", "profile"},
      {"the melt's fault is worse than no solution", &complete, kFault, kNoSolution, "fp-fault", "melt"},
      {"a rejected profile is worse than a fault", &complete, kFault, kRejected, "input-rejected", "profile"},
      {"the evaluation's fault before the melt's", &faulted, kFault, kNoSolution, "fp-fault", fault},
      {"a rejected melt after a faulted evaluation", &faulted, kRejected, kComplete, "input-rejected", "melt"},
      {"no screw", &rejected, kRejected, kRejected, "input-rejected", rejected.Rejection},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Several cases share a source row, so the changes go into a copy.
    TSweepRow row = *c.Row;
    // The rejected row is recognised by its address and left alone. For the others the outcomes
    // are planted by hand, which tests the ranking without needing a design that ends in each
    // combination.
    if (c.Row != &rejected) {
      row.MeltOutcome = c.Melt;
      row.ProfileOutcome = c.Profile;
      if (c.Melt != kComplete) row.MeltMessage = "melt";
      if (c.Profile != kComplete) row.ProfileMessage = "profile";
    }
    EXPECT_EQ(StudyOutcomeName(RowOutcome(row)), c.Outcome);
    EXPECT_EQ(RowMessage(row), c.Message);
    TRowFormat format;
    format.MeltColumns = true;
    format.ProfileColumns = true;
    const std::vector<std::string> cells = SplitCsv(CsvRow(row, {}, format));
    // With no ranges, outcome and message are the first two cells, so the CSV is held to the same
    // answer as RowOutcome and RowMessage, and the JSON line after it likewise.
    ASSERT_GE(cells.size(), 2u);
    EXPECT_EQ(cells[0], c.Outcome);
    EXPECT_EQ(cells[1], c.Message);
    // Choosing another part's message for the row must not erase the profile's own, which stays in
    // the last column.
    EXPECT_EQ(cells.back(), row.ProfileMessage) << "the part's own message stays";
    const nlohmann::json doc = nlohmann::json::parse(JsonLine(row, {}, format));
    EXPECT_EQ(doc.at("outcome"), c.Outcome);
    EXPECT_EQ(doc.at("message"), c.Message);
  }
}

TEST(SweepTest, ARowsPartsSayHowTheyEnded) {
  TStudyDesign screw;
  // One zone is the base that each case below changes in a single variable.
  screw.Profile.Zones = {{6, 0.8, 0.8, std::nullopt}};
  const struct {
    const char* Name;
    const char* Variable;
    double Value;
    TStudyOutcome Profile;
  } cases[] = {
      {"no zone", "zone1.turns", -1, TStudyOutcome::InputRejected},
      {"no output builds the pressure", "zone1.turns", 5, TStudyOutcome::NoSolution},
      {"a profile", "zone1.depth", 0.3, TStudyOutcome::Complete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TStudyDesign d = screw;
    // Setting -1 turns succeeds, since the variable exists; the refusal shows up later as the
    // outcome of the row's profile part.
    SetVariable(d, ParseVariable(c.Variable), c.Value);
    const TSweepRow row = EvaluateRow(d, 0, false, true);
    // The evaluation completes in all three cases, so the row's outcome below can come only from
    // the profile.
    ASSERT_TRUE(row.Evaluation.Complete());
    EXPECT_EQ(row.ProfileOutcome, c.Profile) << row.ProfileMessage;
    // A profile is present exactly when its part completed; otherwise ProfileMessage holds the
    // reason and becomes the row's message.
    EXPECT_EQ(row.Profile.has_value(), c.Profile == TStudyOutcome::Complete);
    EXPECT_EQ(RowOutcome(row), c.Profile);
    EXPECT_EQ(RowMessage(row), row.Profile ? "Calculation is successfully finished !" : row.ProfileMessage);
  }

  // The melt's flows beyond the number range are a fault; a screw standing
  // still conveys nothing of its own: its melt flows back against the
  // entered pressure difference, while the report's part faults in its
  // strain sum.
  TStudyDesign huge;
  huge.Inputs[TInput::Density] = 1e10;
  huge.Melt.FlightClearance = 1e100;
  // The third argument asks for the melt part. It faults and leaves Melt empty, but EvaluateRow
  // still returns a row instead of throwing.
  const TSweepRow overflow = EvaluateRow(huge, 0, true);
  ASSERT_FALSE(overflow.Melt);
  EXPECT_EQ(overflow.MeltOutcome, TStudyOutcome::FloatFault);
  EXPECT_EQ(RowOutcome(overflow), TStudyOutcome::FloatFault);
  TStudyDesign still;
  still.Melt.Melt.Model = melt::TMeltModel::PowerLaw;
  still.Melt.Melt.Consistency = 20000;
  still.Melt.Melt.FlowIndex = 0.45;
  still.Inputs[TInput::ScrewSpeed] = 0;
  const TSweepRow standing = EvaluateRow(still, 0, true);
  ASSERT_TRUE(standing.Melt) << standing.MeltMessage;
  EXPECT_EQ(standing.MeltOutcome, TStudyOutcome::Complete);
  // A negative output is flow running back, which is a valid result here and not an error. It
  // comes without a temperature rise, so that value must be checked before it is read.
  EXPECT_LT(standing.Melt->Flow.Output, 0.0);
  EXPECT_FALSE(standing.Melt->Power.TemperatureRise);
  // The melt part completed, yet the row counts as a fault because the evaluation at screw speed 0
  // faulted and the worst part decides.
  EXPECT_EQ(RowOutcome(standing), TStudyOutcome::FloatFault);
}

}  // namespace
}  // namespace morvane::study
