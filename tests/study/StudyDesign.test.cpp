// Variables of a study: names read and written back, values read and set on
// inputs and dies, and the messages for names and dies that do not exist.
#include "study/StudyDesign.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::study {
namespace {

// Checks how a variable's name becomes a handle and how that handle reads and writes a design.
// ParseVariable works on text alone; GetVariable and SetVariable then apply the result to a
// TStudyDesign, so a bad name fails at parsing and a die the design lacks fails at access.
// MessageOf turns a thrown TStudyError into its text, which lets tables of cases compare whole
// sentences, while another exception type escapes to the test framework. An action that throws
// nothing yields "(no error)", which matches no message expected here.
std::string MessageOf(const auto& action) {
  try {
    action();
  } catch (const TStudyError& error) {
    return error.what();
  }
  return "(no error)";
}

// The two kinds have different dimensions, so a test can ask one die for what only the other has.
// Order matters: the capillary is die1 at index 0, the annulus die2 at index 1.
TStudyDesign WithDies() {
  TStudyDesign design;
  design.Dies = {ParseDieText("capillary:radius=0.2,length=2"), ParseDieText("annulus:outer=1,inner=0.9,length=4")};
  return design;
}

TEST(VariableTest, NamesReadBack) {
  for (const TInputField& field : kInputFields) {
    SCOPED_TRACE(field.OptionName);
    const TVariable v = ParseVariable(field.OptionName);
    EXPECT_EQ(v.Kind, TVariable::TKind::Input);
    EXPECT_EQ(v.Input, field.Id);
    // Writing the name back must give the option's own text, so a name taken from a message can be
    // typed in again.
    EXPECT_EQ(VariableName(v), field.OptionName);
  }
  // Names count dies from 1 while Die is a zero-based index: die12.K gives 11. No design is
  // involved yet, so a high die number still parses.
  struct TCase {
    const char* Name;
    std::size_t Die;
    TDieDimension Dimension;
  } const cases[] = {
      {"die1.radius", 0, TDieDimension::Radius},
      {"die2.length", 1, TDieDimension::Length},
      {"die12.K", 11, TDieDimension::K},
      {"die3.inner", 2, TDieDimension::Inner},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TVariable v = ParseVariable(c.Name);
    EXPECT_EQ(v.Kind, TVariable::TKind::DieDimension);
    EXPECT_EQ(v.Die, c.Die);
    EXPECT_EQ(v.Dimension, c.Dimension);
    EXPECT_EQ(VariableName(v), c.Name);
  }
}

TEST(VariableTest, UnknownNamesSayWhatExists) {
  // These pieces are joined into one expected sentence that is compared whole, so adding, renaming
  // or reordering an option means changing the lists here too.
  const std::string inputs =
      "barrel-diameter, channel-depth, screw-pitch, flight-width, length-ratio, viscosity, density, screw-speed, "
      "pressure-difference";
  const std::string melts =
      "flow-index, consistency, melt-temperature, reference-temperature, temperature-sensitivity, flight-clearance, "
      "heat-capacity, zero-shear-viscosity, relaxation-time, yasuda-a, infinite-shear-viscosity, cross-stress, wlf-d1, "
      "wlf-d2, wlf-a1, wlf-a2";
  const std::string rest =
      "), a zone's turns, depth, start-depth, end-depth or barrel such as zone2.turns, barrel-temperature, "
      "heat-transfer, inlet-pressure, friction-barrel, friction-screw, throat-stress, or a melting datum such as "
      "melting-point or solid-density.";
  struct TCase {
    const char* Name;
    std::string Message;
  } const cases[] = {
      {"speed", "Unknown variable \"speed\": use an input (" + inputs +
                    "), a die's dimension such as die1.radius, a melt option (" + melts + rest},
      {"--screw-speed", "Unknown variable \"--screw-speed\": use an input (" + inputs +
                            "), a die's dimension such as die1.radius, a melt option (" + melts + rest},
      {"die1", "Unknown variable \"die1\": use an input (" + inputs +
                   "), a die's dimension such as die1.radius, a melt option (" + melts + rest},
      {"die0.radius", "\"die0.radius\": dies are numbered from 1, as in die1.radius."},
      {"die.radius", "\"die.radius\": dies are numbered from 1, as in die1.radius."},
      {"die01.radius", "\"die01.radius\": dies are numbered from 1, as in die1.radius."},
      {"die-1.radius", "\"die-1.radius\": dies are numbered from 1, as in die1.radius."},
      {"die99999999999999999999999.radius",
       "\"die99999999999999999999999.radius\": dies are numbered from 1, as in die1.radius."},
      {"die1.diameter",
       "\"die1.diameter\": a die has no dimension \"diameter\" (radius, length, width, height, outer, inner or K)."},
      {"zone0.turns", "\"zone0.turns\": zones are numbered from 1, as in zone1.turns."},
      {"zone2", "\"zone2\": zones are numbered from 1, as in zone1.turns."},
      {"zone2.length",
       "\"zone2.length\": a zone has no value \"length\" (turns, depth, start-depth, end-depth or barrel)."},
  };
  // Bare die1 has no dot and falls back to the full list, while bare zone2 gets the numbering
  // message. die01 is refused for its leading zero, and the 23-digit number, too large for 64
  // bits, gets the same sentence instead of a wrapped index.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(MessageOf([&] { ParseVariable(c.Name); }), c.Message);
  }
}

TEST(VariableTest, GetsAndSetsInputsAndDieDimensions) {
  TStudyDesign design = WithDies();
  const TVariable speed = ParseVariable("screw-speed");
  // A default design starts at 50, so changing that default breaks this line.
  EXPECT_EQ(GetVariable(design, speed), 50.0);
  SetVariable(design, speed, 72.5);
  EXPECT_EQ(design.Inputs[TInput::ScrewSpeed], 72.5);

  const TVariable inner = ParseVariable("die2.inner");
  EXPECT_EQ(GetVariable(design, inner), 0.9);
  SetVariable(design, inner, 0.95);
  EXPECT_EQ(design.Dies[1].Inner, 0.95);
  EXPECT_EQ(design.Dies[0].Radius, 0.2);  // the other die is untouched
}

TEST(VariableTest, DiesThatDoNotExistAreErrorsAndChangeNothing) {
  const TStudyDesign original = WithDies();
  struct TCase {
    const char* Name;
    const char* Message;
  } const cases[] = {
      {"die3.radius", "There is no die 3 for die3.radius: the design has 2 dies."},
      {"die1.width", "There is no width in die 1 (capillary) for die1.width: its dimensions are radius, length."},
      {"die2.radius",
       "There is no radius in die 2 (annulus) for die2.radius: its dimensions are outer, inner, length."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh copy per case keeps a write in one case from reaching the next and leaves original
    // as the reference.
    TStudyDesign design = original;
    const TVariable v = ParseVariable(c.Name);
    EXPECT_EQ(MessageOf([&] { GetVariable(design, v); }), c.Message);
    // Reader and writer must refuse in the same words, and the texts below show that the refused
    // write left both dies as they were.
    EXPECT_EQ(MessageOf([&] { SetVariable(design, v, 1.0); }), c.Message);
    EXPECT_EQ(DieText(design.Dies[0]), DieText(original.Dies[0]));
    EXPECT_EQ(DieText(design.Dies[1]), DieText(original.Dies[1]));
  }
  EXPECT_EQ(MessageOf([] { GetVariable(TStudyDesign{}, ParseVariable("die1.radius")); }),
            "There is no die 1 for die1.radius: the design has no die.");
}

}  // namespace
}  // namespace morvane::study
