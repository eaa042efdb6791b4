// Which inputs describe no screw: every bound just inside and just outside,
// the limits reported with each input, and the sentence that names them.
#include "model/ScrewBounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace morvane {
namespace {

// Checks which inputs NoScrewInputs reports, by overwriting values in the initial design and
// comparing the findings in reading order. Bounds are probed one representable double to either
// side, with this smallest positive double serving next to zero. Further tests look at the limits
// stored with a finding, at the sentence NoScrewText builds from it, and at the range
// ScrewRangeText gives for an input without any value.
constexpr double kTiny = std::numeric_limits<double>::denorm_min();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An empty Out means the changed design still counts as a screw. An input in Out need not be one
// in Set, because some limits depend on another input.
struct TCase {
  const char* Name;
  std::vector<std::pair<TInput, double>> Set;  // changed from the initial design
  std::vector<TInput> Out;                     // the inputs reported, in reading order
};

// Drops the values and limits and keeps the order, so that a case can be compared as a plain list
// of inputs.
std::vector<TInput> Reported(const TInputValues& values) {
  std::vector<TInput> inputs;
  for (const TNoScrewInput& found : NoScrewInputs(values)) inputs.push_back(found.Input);
  return inputs;
}

TEST(ScrewBoundsTest, EachBoundJustInsideAndJustOutside) {
  using enum TInput;
  // The initial depth is 0.28, so a barrel diameter of 0.56 puts the limit D/2 exactly on it. The
  // depth is then reported although only the diameter changed. Likewise a pitch of 0.9 meets the
  // initial flight width and gets that width reported.
  const TCase cases[] = {
      {"the initial design", {}, {}},
      // D > 0; the depth's limit D/2 is left out while D is no screw's.
      {"barrel diameter 0", {{BarrelDiameter, 0.0}}, {BarrelDiameter}},
      {"barrel diameter negative", {{BarrelDiameter, -9.0}}, {BarrelDiameter}},
      {"barrel diameter just above twice the depth", {{BarrelDiameter, std::nextafter(0.56, kInf)}}, {}},
      {"barrel diameter twice the depth", {{BarrelDiameter, 0.56}}, {ChannelDepth}},
      // 0 < H < D/2
      {"depth just above 0", {{ChannelDepth, kTiny}}, {}},
      {"depth 0", {{ChannelDepth, 0.0}}, {ChannelDepth}},
      {"depth negative", {{ChannelDepth, -0.35}}, {ChannelDepth}},
      {"depth just below D/2", {{ChannelDepth, std::nextafter(4.5, 0.0)}}, {}},
      {"depth D/2", {{ChannelDepth, 4.5}}, {ChannelDepth}},
      {"depth beyond D/2", {{ChannelDepth, 5.0}}, {ChannelDepth}},
      {"depth not a number", {{ChannelDepth, std::nan("")}}, {ChannelDepth}},
      // t > 0; the flight width's limit t is left out while t is no screw's.
      {"pitch just above the flight width", {{ScrewPitch, std::nextafter(0.9, kInf)}}, {}},
      {"pitch the flight width", {{ScrewPitch, 0.9}}, {FlightWidth}},
      {"pitch 0", {{ScrewPitch, 0.0}}, {ScrewPitch}},
      {"pitch negative, flight width 0", {{ScrewPitch, -1.0}, {FlightWidth, 0.0}}, {ScrewPitch}},
      // 0 <= e < t
      {"flight width 0", {{FlightWidth, 0.0}}, {}},
      {"flight width just below 0", {{FlightWidth, -kTiny}}, {FlightWidth}},
      {"flight width just below the pitch", {{FlightWidth, std::nextafter(9.0, 0.0)}}, {}},
      {"flight width the pitch", {{FlightWidth, 9.0}}, {FlightWidth}},
      // L/D, viscosity, density > 0
      {"L/D just above 0", {{LengthRatio, kTiny}}, {}},
      {"L/D 0", {{LengthRatio, 0.0}}, {LengthRatio}},
      {"viscosity just above 0", {{Viscosity, kTiny}}, {}},
      {"viscosity 0", {{Viscosity, 0.0}}, {Viscosity}},
      {"density just above 0", {{Density, kTiny}}, {}},
      {"density negative", {{Density, -1.0}}, {Density}},
      // N >= 0
      {"speed 0", {{ScrewSpeed, 0.0}}, {}},
      {"speed just below 0", {{ScrewSpeed, -kTiny}}, {ScrewSpeed}},
      // dP either sign
      {"pressure difference negative", {{PressureDifference, -1e6}}, {}},
      {"pressure difference 0", {{PressureDifference, 0.0}}, {}},
      // several at once, in reading order
      {"all zero",
       {{BarrelDiameter, 0.0},
        {ChannelDepth, 0.0},
        {ScrewPitch, 0.0},
        {FlightWidth, 0.0},
        {LengthRatio, 0.0},
        {Viscosity, 0.0},
        {Density, 0.0},
        {ScrewSpeed, 0.0},
        {PressureDifference, 0.0}},
       {BarrelDiameter, ChannelDepth, ScrewPitch, LengthRatio, Viscosity, Density}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Built afresh for each case, so that no change carries over into the next one.
    TInputValues values = InitialInputValues();
    for (const auto& [input, value] : c.Set) values[input] = value;
    // Whole lists are compared, so an extra finding, a missing one or a wrong order fails the
    // case.
    EXPECT_EQ(Reported(values), c.Out);
  }
}

TEST(ScrewBoundsTest, ReportsTheValueAndTheWholeRange) {
  TInputValues values = InitialInputValues();
  // Breaks only the lower limit, yet both limits must come with the finding.
  values[TInput::ChannelDepth] = -0.35;
  values[TInput::FlightWidth] = 9.5;
  const std::vector<TNoScrewInput> found = NoScrewInputs(values);
  // Must stop the test on a wrong count, because the elements are indexed below.
  ASSERT_EQ(found.size(), 2u);

  EXPECT_EQ(found[0].Input, TInput::ChannelDepth);
  EXPECT_EQ(found[0].Value, -0.35);
  // Also an assertion that stops the test, since both limits are dereferenced next.
  ASSERT_TRUE(found[0].Lower && found[0].Upper);
  EXPECT_EQ(found[0].Lower->Value, 0.0);
  EXPECT_FALSE(found[0].Lower->Inclusive);
  // An empty Of marks a limit that is a plain number and not taken from another input.
  EXPECT_FALSE(found[0].Lower->Of);
  // Already worked out from the design at hand: Factor times the input named by Of, 0.5 * 9.0 =
  // 4.5.
  EXPECT_EQ(found[0].Upper->Value, 4.5);
  EXPECT_FALSE(found[0].Upper->Inclusive);
  EXPECT_EQ(found[0].Upper->Of, TInput::BarrelDiameter);
  EXPECT_EQ(found[0].Upper->Factor, 0.5);

  EXPECT_EQ(found[1].Input, TInput::FlightWidth);
  EXPECT_EQ(found[1].Value, 9.5);
  ASSERT_TRUE(found[1].Lower && found[1].Upper);
  // Zero itself is allowed for the flight width, unlike the depth, whose lower limit is exclusive.
  EXPECT_TRUE(found[1].Lower->Inclusive);
  // The pitch taken whole: 1.0 * 9.0.
  EXPECT_EQ(found[1].Upper->Value, 9.0);
  EXPECT_EQ(found[1].Upper->Of, TInput::ScrewPitch);
  EXPECT_EQ(found[1].Upper->Factor, 1.0);
}

TEST(ScrewBoundsTest, TextNamesTheInputItsValueAndItsRange) {
  struct TTextCase {
    TInput Input;
    double Value;
    // Applies to each number in the sentence, the input's own value as well as the limit in
    // brackets.
    char Separator;
    const char* Text;
  } const cases[] = {
      {TInput::ChannelDepth, -0.35, '.',
       "Channel Depth (cm) = -0.35 describes no screw: it must be above 0 and below half the barrel diameter (4.5)."},
      {TInput::ChannelDepth, 4.5, ',',
       "Channel Depth (cm) = 4,5 describes no screw: it must be above 0 and below half the barrel diameter (4,5)."},
      {TInput::FlightWidth, 9.0, '.',
       "Flight Width para. to Screw Axis (cm) = 9 describes no screw: it must be at least 0 and below the screw "
       "pitch (9)."},
      {TInput::BarrelDiameter, 0.0, '.', "Barrel Diameter (cm) = 0 describes no screw: it must be above 0."},
      {TInput::ScrewSpeed, -5.0, '.', "R.P.M. (rpm) = -5 describes no screw: it must be at least 0."},
      {TInput::Density, -1e-320, '.', "Density (g/cm3) = -1e-320 describes no screw: it must be above 0."},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TInputValues values = InitialInputValues();
    values[c.Input] = c.Value;
    const std::vector<TNoScrewInput> found = NoScrewInputs(values);
    // A single finding even for a barrel diameter of 0, because the depth's limit D/2 is left out
    // while the diameter itself is out of range.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(NoScrewText(found[0], c.Separator), c.Text);
  }
}

}  // namespace
// The range in words, as a tool tip gives it: one entry per input, a limit
// taken from another input named, never numbered.
TEST(ScrewBoundsTest, RangeTextOfEveryInput) {
  using enum TInput;
  // The pressure difference may have either sign, so it has no limits and its text is empty.
  const std::pair<TInput, const char*> cases[] = {
      {BarrelDiameter, "above 0"}, {ChannelDepth, "above 0 and below half the barrel diameter"},
      {ScrewPitch, "above 0"},     {FlightWidth, "at least 0 and below the screw pitch"},
      {LengthRatio, "above 0"},    {Viscosity, "above 0"},
      {Density, "above 0"},        {ScrewSpeed, "at least 0"},
      {PressureDifference, ""},
  };
  // Ties the table to the number of inputs, so an input added without a row here stops the test.
  ASSERT_EQ(std::size(cases), kInputCount);
  for (const auto& [input, text] : cases) {
    SCOPED_TRACE(std::string(InputField(input).Label));
    EXPECT_EQ(ScrewRangeText(input), text);
  }
}

}  // namespace morvane
