// Designs that are no screw: every study refuses them with the sentence that
// names the input and its range; a sweep's row carries the refusal and the
// sweep goes on; a seek's scan takes them as gaps.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "study/Characteristic.h"
#include "study/GoalSeek.h"
#include "study/MeltOperatingPoint.h"
#include "study/OperatingPoint.h"
#include "study/Sweep.h"

namespace morvane::study {
namespace {

// Gives the studies inputs that describe no screw and follows the refusal to the caller by each of
// its roads. A direct call throws TNoScrewError, a chart throws a TStudyError containing the same
// sentence, a sweep stores the sentence in the row and continues, and a seek steps over such
// designs. The last test asks which refused inputs would remain whatever value a varied one took.
// The sentences are compared word for word, so a change of wording or of a default input shows up
// here.
constexpr const char* kNegativeDepth =
    "Channel Depth (cm) = -0.35 describes no screw: it must be above 0 and below half the barrel diameter (4.5).";

TStudyDesign WithCapillary() {
  TStudyDesign design;
  design.Dies = {ParseDieText("capillary:radius=0.2,length=2")};
  return design;
}

// The message of the TNoScrewError `action` throws, or what it did instead.
std::string NoScrewMessageOf(const std::function<void()>& action) {
  // The narrower handler stands first because handlers are tried in order. Other outcomes come
  // back as text too, so a failed comparison shows what happened instead.
  try {
    action();
  } catch (const TNoScrewError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("another error: ") + e.what();
  }
  return "no error";
}

TEST(NoScrewTest, EveryStudyOfOneDesignRefusesIt) {
  TStudyDesign design = WithCapillary();
  design.Inputs[TInput::ChannelDepth] = -0.35;
  // Copied after the depth is set, so the power-law design carries the same bad depth and must
  // give the same sentence.
  TStudyDesign powerLaw = design;
  powerLaw.Melt.Melt.Model = melt::TMeltModel::PowerLaw;
  powerLaw.Melt.Melt.Consistency = 20000;
  powerLaw.Melt.Melt.FlowIndex = 0.5;
  // EvaluateDesign does not refuse the depth, so the studies that take a finished evaluation have
  // to check the inputs themselves.
  const TEvaluation evaluation = EvaluateDesign(design.Inputs);
  ASSERT_TRUE(evaluation.Complete());  // the numbers themselves evaluate

  const struct {
    const char* Name;
    std::function<void()> Study;
  } studies[] = {
      {"screw lines", [&] { ScrewLines(design.Inputs); }},
      {"screw lines of an evaluation", [&] { ScrewLines(evaluation); }},
      {"operating point", [&] { OperatingPoint(design); }},
      {"operating point of an evaluation", [&] { OperatingPoint(design, evaluation); }},
      {"operating point of a power-law melt", [&] { OperatingPoint(powerLaw); }},
      {"melt operating point", [&] { MeltOperatingPoint(powerLaw); }},
  };
  for (const auto& s : studies) {
    SCOPED_TRACE(s.Name);
    EXPECT_EQ(NoScrewMessageOf(s.Study), kNegativeDepth);
  }

  // The chart draws no line and says why.
  try {
    Characteristic(design, DefaultSpeeds(50));
    ADD_FAILURE() << "a chart of no screw";
  } catch (const TStudyError& e) {
    // Searched for, not compared whole, since the chart may put words of its own around the
    // sentence.
    EXPECT_NE(std::string(e.what()).find(kNegativeDepth), std::string::npos) << e.what();
  }
}

TEST(NoScrewTest, TheErrorKeepsTheInputsAndNamesThemAll) {
  TInputValues inputs = InitialInputValues();
  // Two bad inputs at once: the check must gather both in one error and not stop at the first. The
  // bounds differ, as a density of 0 is refused while a speed of 0 is allowed.
  inputs[TInput::Density] = 0;
  inputs[TInput::ScrewSpeed] = -1;
  try {
    RequireScrew(inputs);
    FAIL() << "no refusal";
  } catch (const TNoScrewError& e) {
    ASSERT_EQ(e.Inputs().size(), 2u);
    EXPECT_EQ(e.Inputs()[0].Input, TInput::Density);
    EXPECT_EQ(e.Inputs()[1].Input, TInput::ScrewSpeed);
    EXPECT_STREQ(e.what(),
                 "Density (g/cm3) = 0 describes no screw: it must be above 0. R.P.M. (rpm) = -1 describes no screw: "
                 "it must be at least 0.");
  }
  EXPECT_NO_THROW(RequireScrew(InitialInputValues()));
}

// Depths beyond D/2 (and at it) are refused row by row, in CSV and JSON Lines,
// while the rows around them are evaluated as always.
TEST(NoScrewTest, ASweepRefusesTheRowsThatAreNoScrewAndGoesOn) {
  // The barrel diameter is 9, so the limit is 4.5 and is itself excluded: 4.4 passes, 4.5 and 5
  // are refused, and 0.28 shows that the sweep recovers afterwards.
  const std::vector<TRange> ranges = {ParseRange("channel-depth=4.4,4.5,5,0.28")};
  // Rows are checked by index, so two threads must deliver them in the order of the range, as one
  // does.
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    TSweepOptions options;
    options.Threads = threads;
    options.MeltFigures = true;
    std::vector<TSweepRow> rows;
    RunSweep(
        WithCapillary(), ranges, [&](const TSweepRow& row) { rows.push_back(row); }, options);
    ASSERT_EQ(rows.size(), 4u);
    for (const std::size_t i : {0u, 3u}) {
      EXPECT_EQ(rows[i].Rejection, "");
      EXPECT_EQ(CsvRow(rows[i], ranges).find("input-rejected"), std::string::npos);
    }
    EXPECT_TRUE(rows[3].Evaluation.Complete());
    EXPECT_TRUE(rows[3].Point.has_value());
    for (const std::size_t i : {1u, 2u}) {
      const double depth = rows[i].Design.Inputs[TInput::ChannelDepth];
      const std::string message = "Channel Depth (cm) = " + std::string(depth == 5 ? "5" : "4.5") +
                                  " describes no screw: it must be above 0 and below half the barrel diameter (4.5).";
      EXPECT_EQ(rows[i].Rejection, message);
      // No stage done and no fault tells a refused row from one whose evaluation began and failed.
      EXPECT_EQ(rows[i].Evaluation.StagesDone, 0);
      EXPECT_FALSE(rows[i].Evaluation.Fault);
      EXPECT_FALSE(rows[i].Point);
      EXPECT_EQ(rows[i].PointMessage, message);
      EXPECT_FALSE(rows[i].Melt);
      EXPECT_EQ(rows[i].MeltMessage, message);

      const std::string csv = CsvRow(rows[i], ranges);
      // The swept value, the outcome, the message, then the first of the inputs. The message has
      // no comma, so it stands in the CSV without quotes.
      const std::string start = (depth == 5 ? "5" : "4.5") + std::string(",input-rejected,") + message + ",9,";
      EXPECT_EQ(csv.substr(0, start.size()), start);
      const nlohmann::json doc = nlohmann::json::parse(JsonLine(rows[i], ranges));
      EXPECT_EQ(doc.at("outcome"), "input-rejected");
      EXPECT_EQ(doc.at("message"), message);
      EXPECT_EQ(doc.at("point_message"), message);
      // The inputs alone: nothing was evaluated.
      EXPECT_EQ(doc.at("fields").size(), kInputCount);
      EXPECT_EQ(doc.at("fields").at("ChannelDepth"), depth);
    }
  }
}

// A seek through a range where some designs are no screw: those are gaps.
TEST(NoScrewTest, ASeekTakesDesignsThatAreNoScrewAsGaps) {
  const TStudyDesign design = WithCapillary();
  const TVariable density = ParseVariable("density");
  // A density of 0 or less gives an output of 0 or less: no screw can.
  const auto said = [&](const TSeekResult& r) { return SeekMessage(r, density, TSeekTarget::OperatingOutput); };
  // The target is -10 and the range -1 to 1. Only a negative density could reach it and those are
  // gaps, so the value reported must be a positive density.
  const TSeekResult below = SolveFor(design, density, TSeekTarget::OperatingOutput, -10, -1, 1);
  EXPECT_FALSE(below.Found);
  EXPECT_GT(below.Value, 0) << said(below);
  // The same range, half of it gaps, still has to yield the solution on its positive side.
  const TSeekResult found = SolveFor(design, density, TSeekTarget::OperatingOutput, 40, -1, 1);
  ASSERT_TRUE(found.Found) << said(found);
  EXPECT_GT(found.Value, 0);
  EXPECT_NEAR(found.Achieved, 40, 1e-9);
  // Here the whole range is refused, 0 included, so the message must give the reason and not just
  // say that nothing was found.
  const TSeekResult none = SolveFor(design, density, TSeekTarget::OperatingOutput, 40, -1, 0);
  EXPECT_FALSE(none.Found);
  EXPECT_NE(said(none).find("Density (g/cm3) = -1 describes no screw"), std::string::npos) << said(none);
}

// An input is left over when no value of the varied one could make it valid. A depth of 5 fits
// once the diameter exceeds 10, so varying the diameter leaves nothing; a depth of -1 fits no
// diameter and stays. A diameter of 0 likewise stays whatever the depth.
TEST(NoScrewTest, WhatVaryingAnInputCannotMend) {
  const struct {
    const char* Name;
    TInput Field;
    double Value;
    const char* Varied;
    std::vector<TInput> Left;
  } cases[] = {
      {"depth beyond D/2, depth varied", TInput::ChannelDepth, 5, "channel-depth", {}},
      {"depth beyond D/2, diameter varied", TInput::ChannelDepth, 5, "barrel-diameter", {}},
      {"depth beyond D/2, speed varied", TInput::ChannelDepth, 5, "screw-speed", {TInput::ChannelDepth}},
      {"negative depth, diameter varied", TInput::ChannelDepth, -1, "barrel-diameter", {TInput::ChannelDepth}},
      {"flight as wide as the pitch, pitch varied", TInput::FlightWidth, 9, "screw-pitch", {}},
      {"flight as wide as the pitch, a die varied", TInput::FlightWidth, 9, "die1.radius", {TInput::FlightWidth}},
      {"no diameter, depth varied", TInput::BarrelDiameter, 0, "channel-depth", {TInput::BarrelDiameter}},
      {"a screw", TInput::ChannelDepth, 0.3, "screw-speed", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TStudyDesign design = WithCapillary();
    design.Inputs[c.Field] = c.Value;
    std::vector<TInput> left;
    // Only the inputs' identities are compared; an empty list means that varying this one may be
    // enough.
    for (const TNoScrewInput& input : NoScrewInputsBeyond(design, ParseVariable(c.Varied))) left.push_back(input.Input);
    EXPECT_EQ(left, c.Left);
  }
}

}  // namespace
}  // namespace morvane::study
