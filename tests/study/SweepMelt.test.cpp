// A sweep's melt columns: each row's figures are the analysis of that row's
// design to the bit, on any thread count; the columns come only when asked
// for, in the chosen units, and say why a row has none.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "melt/Analysis.h"
#include "study/Sweep.h"

namespace morvane::study {
namespace {

// Checks that melt figures survive the path from a design, through a sweep's row, to CSV and JSON
// text. Rows come from RunSweep or straight from EvaluateRow and are then written by CsvRow and
// JsonLine under a TRowFormat, whose MeltColumns switch brings in the columns. The text checks
// count fields back from the end of a record, because the six figures and the message are its last
// seven columns. Where a match must be exact, doubles are compared as bit patterns, so that even 0
// and -0 differ.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Splits the first line of a CRLF-terminated record at its commas. Quotes are not interpreted, so
// a field that contains a comma would come out as two.
std::vector<std::string> Fields(const std::string& record) {
  std::vector<std::string> fields;
  std::stringstream in(record.substr(0, record.find("\r\n")));
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  // getline yields nothing after a final comma: "a,b," reads as two fields. The empty third is
  // added here, since a complete row ends in an empty message and the counts from the end would
  // otherwise shift by one.
  if (!record.empty() && record[record.find("\r\n") - 1] == ',') fields.emplace_back();
  return fields;
}

// The columns test reads this design's temperature rise without checking for it, so a change here
// must still leave the melt one.
TStudyDesign PowerLawDesign() {
  TStudyDesign design;
  design.Melt.Melt.Model = melt::TMeltModel::PowerLaw;
  design.Melt.Melt.Consistency = 20000;
  design.Melt.Melt.FlowIndex = 0.4;
  design.Melt.FlightClearance = 0.02;
  design.Melt.HeatCapacity = 2.1;
  return design;
}

TEST(SweepMeltTest, EveryRowsFiguresAreItsAnalysisToTheBitOnAnyThreadCount) {
  const struct {
    const char* Name;
    TStudyDesign Design;
    std::vector<std::string> Ranges;
  } cases[] = {
      {"power law over clearance and speed", PowerLawDesign(), {"flight-clearance=0:0.05:6", "screw-speed=20:120:7"}},
      {"power law over the flow index", PowerLawDesign(), {"flow-index=0.2:1.2:11"}},
      {"report's melt over a clearance", TStudyDesign{}, {"flight-clearance=0,0.01,0.03"}},
      {"melt temperature", PowerLawDesign(), {"melt-temperature=150:250:5", "temperature-sensitivity=0,0.02"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TRange> ranges;
    for (const std::string& text : c.Ranges) ranges.push_back(ParseRange(text));
    for (const int threads : {1, 2, 3}) {
      SCOPED_TRACE(threads);
      TSweepOptions options;
      options.Threads = threads;
      options.MeltFigures = true;
      // A plain counter: the test relies on RunSweep not running two row callbacks at once, even
      // with several threads.
      std::uint64_t rows = 0;
      RunSweep(
          c.Design, ranges,
          [&](const TSweepRow& row) {
            ++rows;
            // A failed ASSERT leaves only this callback, not the test. The row is already counted,
            // so the total below still holds.
            ASSERT_TRUE(row.Melt) << row.MeltMessage;
            const melt::TMeltAnalysis a = melt::AnalyzeDesign(row.Design.Inputs, row.Design.Melt);
            EXPECT_EQ(Bits(row.Melt->Flow.Leakage), Bits(a.Flow.Leakage));
            EXPECT_EQ(Bits(row.Melt->Flow.Output), Bits(a.Flow.Output));
            EXPECT_EQ(Bits(row.Melt->Power.Shaft), Bits(a.Power.Shaft));
            EXPECT_EQ(Bits(row.Melt->Power.Clearance), Bits(a.Power.Clearance));
            // Presence has to agree before either optional is dereferenced; the specific energy is
            // taken to be there whenever the rise is.
            ASSERT_EQ(row.Melt->Power.TemperatureRise.has_value(), a.Power.TemperatureRise.has_value());
            if (a.Power.TemperatureRise) {
              EXPECT_EQ(Bits(*row.Melt->Power.TemperatureRise), Bits(*a.Power.TemperatureRise));
              EXPECT_EQ(Bits(*row.Melt->Power.SpecificEnergy), Bits(*a.Power.SpecificEnergy));
            }
          },
          options);
      // Catches skipped or repeated rows, which the comparisons within each row cannot see.
      EXPECT_EQ(rows, RowCount(ranges));
    }
  }
}

TEST(SweepMeltTest, ColumnsOnlyWhenAskedForAndInTheirUnits) {
  const std::vector<TRange> ranges = {ParseRange("flight-clearance=0,0.02")};
  const TStudyDesign design = PowerLawDesign();
  const std::string plain = CsvHeader(design, ranges);
  EXPECT_EQ(plain.find("Leakage"), std::string::npos);

  TRowFormat format;
  format.MeltColumns = true;
  const std::string header = CsvHeader(design, ranges, format);
  // The leading comma and closing CRLF pin the order of the columns and their place at the end of
  // the header.
  EXPECT_NE(header.find(",AxialLength,LeakageFlow,MeltOutput,ShaftPower,ClearancePower,TemperatureRise,"
                        "SpecificEnergy,melt_message\r\n"),
            std::string::npos)
      << header;
  format.Units = melt::TUnitSystem::Us;
  EXPECT_NE(CsvHeader(design, ranges, format)
                .find(",LeakageFlow_in3_s,MeltOutput_lb_h,ShaftPower_hp,ClearancePower_hp,TemperatureRise_degF,"
                      "SpecificEnergy_hp_h_lb,melt_message\r\n"),
            std::string::npos);

  // The row's figures in US units: a rise of 1.8 degF per K, power in hp.
  TStudyDesign at = design;
  // EvaluateRow is given a finished design, so the clearance is set by hand to the range's second
  // value.
  at.Melt.FlightClearance = 0.02;
  const TSweepRow row = EvaluateRow(at, 1, true);
  ASSERT_TRUE(row.Melt);
  const std::vector<std::string> us = Fields(CsvRow(row, ranges, format));
  const std::size_t n = us.size();
  ASSERT_GE(n, 7u);
  EXPECT_EQ(us[n - 1], "");
  // A rise is a temperature difference, so it is scaled without the offset of 32: 10 K becomes 18
  // degF.
  EXPECT_DOUBLE_EQ(std::stod(us[n - 3]), *row.Melt->Power.TemperatureRise * 1.8);
  EXPECT_DOUBLE_EQ(std::stod(us[n - 5]), row.Melt->Power.Shaft / 745.69987158227022);
  EXPECT_DOUBLE_EQ(std::stod(us[n - 7]), row.Melt->Flow.Leakage / 16.387064);

  // JSON Lines: the report's units whatever the system.
  const nlohmann::json line = nlohmann::json::parse(JsonLine(row, ranges, format));
  // The format still asks for US units here. Exact equality also requires the printed number to
  // read back as the same double.
  EXPECT_EQ(line["fields"]["ShaftPower"].get<double>(), row.Melt->Power.Shaft);
  EXPECT_EQ(line["fields"]["TemperatureRise"].get<double>(), *row.Melt->Power.TemperatureRise);
  EXPECT_FALSE(line.contains("melt_message"));
}

TEST(SweepMeltTest, ARowWithoutFiguresSaysWhy) {
  TRowFormat format;
  format.MeltColumns = true;
  const std::vector<TRange> ranges = {ParseRange("screw-speed=0,50")};
  // No screw speed: the melt has no apparent viscosity.
  TStudyDesign still = PowerLawDesign();
  still.Inputs[TInput::ScrewSpeed] = 0;
  const TSweepRow row = EvaluateRow(still, 0, true);
  EXPECT_FALSE(row.Melt);
  EXPECT_FALSE(row.MeltMessage.empty());
  const std::vector<std::string> fields = Fields(CsvRow(row, ranges, format));
  // Also keeps the unsigned size() - 7 below from wrapping round.
  ASSERT_GE(fields.size(), 7u);
  // Stops one short of the end: with ten fields it visits 3 to 8 and leaves 9, the message.
  for (std::size_t i = fields.size() - 7; i + 1 < fields.size(); ++i) EXPECT_EQ(fields[i], "") << i;
  EXPECT_EQ(fields.back(), row.MeltMessage);
  const nlohmann::json line = nlohmann::json::parse(JsonLine(row, ranges, format));
  EXPECT_EQ(line["melt_message"], row.MeltMessage);
  // JSON leaves out the key of a missing figure, where CSV keeps an empty field to hold the
  // column's place.
  EXPECT_FALSE(line["fields"].contains("LeakageFlow"));

  // Backward flow: figures, but no temperature rise or specific energy.
  TStudyDesign back;
  back.Inputs[TInput::PressureDifference] = 2000;
  back.Melt.FlightClearance = 0.01;
  const TSweepRow backward = EvaluateRow(back, 0, true);
  ASSERT_TRUE(backward.Melt) << backward.MeltMessage;
  EXPECT_FALSE(backward.Melt->Power.TemperatureRise);
  const std::vector<std::string> b = Fields(CsvRow(backward, ranges, format));
  EXPECT_NE(b[b.size() - 7], "");  // leakage
  EXPECT_EQ(b[b.size() - 3], "");  // rise
  EXPECT_EQ(b[b.size() - 2], "");  // energy

  // An output beyond the number range is a fault named in the message, not
  // an empty figure beside a complete row.
  TStudyDesign huge;
  huge.Inputs[TInput::Density] = 1e10;
  huge.Melt.FlightClearance = 1e100;
  const TSweepRow overflow = EvaluateRow(huge, 0, true);
  EXPECT_FALSE(overflow.Melt);
  EXPECT_EQ(overflow.MeltMessage, "Floating point overflow in the melt's flows (MeltOutput).");
}

// Either cause is enough: a range over a melt variable, or a design whose own melt departs from
// the default. The last case has no ranges at all, so the temperature alone must decide it.
TEST(SweepMeltTest, WhenASweepHasAMeltBeyondTheReports) {
  TStudyDesign report;
  EXPECT_FALSE(HasMeltBeyondReport(report, {ParseRange("screw-speed=10,20")}));
  EXPECT_TRUE(HasMeltBeyondReport(report, {ParseRange("flight-clearance=0,0.01")}));
  EXPECT_TRUE(HasMeltBeyondReport(PowerLawDesign(), {ParseRange("screw-speed=10,20")}));
  TStudyDesign warm;
  warm.Melt.Melt.Temperature = 200;
  EXPECT_TRUE(HasMeltBeyondReport(warm, {}));
}

}  // namespace
}  // namespace morvane::study
