// Zone texts: what reads, what is refused and where, and the text form back.
#include "screw/Zones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "screw/ScrewError.h"

namespace morvane::screw {
namespace {

// Zone texts go through ParseZone, and the TZone and the text ZoneText makes of it are compared
// with tables; bad texts are compared with the kind, field, offset and value of the TScrewError
// thrown. ValidateZones is then held to the same bounds for zones built without a text.
// HeatTransferFault differs in handing its fault back instead of throwing it. The tests share
// constants only, so their order does not matter. The tables depend on the 9 here: a depth of 4.5,
// half of it, is refused and 4.4999 is taken.
constexpr double kDiameter = 9.0;

struct TGoodZone {
  const char* Text;
  TZone Zone;
  const char* Written;  // ZoneText of the zone
};

// One depth fills both depth fields, and two equal ones are written back as one: 0.3:0.3 becomes
// 0.3. Items are read in any order but written as turns, depth, barrel.
const TGoodZone kGood[] = {
    {"turns=6,depth=0.8", {6, 0.8, 0.8, std::nullopt}, "turns=6,depth=0.8"},
    {"turns=4,depth=0.8:0.28", {4, 0.8, 0.28, std::nullopt}, "turns=4,depth=0.8:0.28"},
    {"depth=0.28,turns=10,barrel=210", {10, 0.28, 0.28, 210.0}, "turns=10,depth=0.28,barrel=210"},
    {"turns=2.5,depth=0.3:0.3,barrel=-40.5", {2.5, 0.3, 0.3, -40.5}, "turns=2.5,depth=0.3,barrel=-40.5"},
    {"turns=1e-3,depth=4.4999", {1e-3, 4.4999, 4.4999, std::nullopt}, "turns=0.001,depth=4.4999"},
    {"turns=0.1,depth=0.1:0.2", {0.1, 0.1, 0.2, std::nullopt}, "turns=0.1,depth=0.1:0.2"},
    // Numbers as the number reader takes them, as every option does.
    {"turns=+4,depth=.3:3.,barrel=-273.1", {4, 0.3, 3, -273.1}, "turns=4,depth=0.3:3,barrel=-273.1"},
    {"turns=5E-1,depth=0.3,barrel=2e2", {0.5, 0.3, 0.3, 200.0}, "turns=0.5,depth=0.3,barrel=200"},
};

TEST(Zones, GoodTextsReadAndWriteBack) {
  for (const TGoodZone& c : kGood) {
    SCOPED_TRACE(c.Text);
    const TZone zone = ParseZone(c.Text, kDiameter);
    EXPECT_EQ(zone, c.Zone);
    EXPECT_EQ(ZoneText(zone), c.Written);
    EXPECT_EQ(ParseZone(ZoneText(zone), kDiameter), zone);
  }
}

TEST(Zones, TextFormKeepsEveryBit) {
  // 0.1 + 0.2 is 0.30000000000000004, so a writer that rounds to fewer digits fails here. The
  // third zone's depths differ by one step of a double and must still be written as a pair, not
  // folded into one.
  const TZone zones[] = {
      {1.0 / 3, 0.1 + 0.2, 2.0 / 7, 1.0 / 9},
      {std::numeric_limits<double>::denorm_min(), 4.499999999999999, 1e-300, std::nullopt},
      {1e300, std::nextafter(0.28, 1.0), 0.28, -0.0},
  };
  for (const TZone& zone : zones) {
    SCOPED_TRACE(ZoneText(zone));
    EXPECT_EQ(ParseZone(ZoneText(zone), kDiameter), zone);
  }
}

struct TBadZone {
  const char* Text;
  // Empty when the fault belongs to no named item, as with an empty text or a stray comma.
  const char* Quantity;
  // Counted from 0. It points at the value when the value is bad, at the name when the item is
  // unknown or repeated, and at the end of the text when an item is missing: "turns=4" lacks a
  // depth at 7, its length.
  std::size_t Offset;
  // Set only when a finite number was read and then found out of range; inf, nan and malformed
  // numbers leave it empty.
  std::optional<double> Value;
};

// A comma always ends an item, so depth=0,3 is read as a depth of 0 and refused with that value at
// 14, before the stray 3 is looked at. For a pair the offset is that of the depth at fault: in
// depth=0.3:4.5 it is 18, not 14.
const TBadZone kBad[] = {
    {"", "", 0, std::nullopt},
    {"turns=4", "depth", 7, std::nullopt},
    {"depth=0.3", "turns", 9, std::nullopt},
    {"turns=4,depth=0.3,", "", 18, std::nullopt},
    {"turns=4,,depth=0.3", "", 8, std::nullopt},
    {"turns=4,depth=0.3,speed=5", "speed", 18, std::nullopt},
    {"turns=4,depth=0.3,turns=5", "turns", 18, std::nullopt},
    {"turns=4,depth=0.3,depth=0.4", "depth", 18, std::nullopt},
    {"turns=4,depth=0.3,barrel=1,barrel=2", "barrel", 27, std::nullopt},
    {"turns=4,depth=-1", "depth", 14, -1.0},
    {"turns=4,depth=0", "depth", 14, 0.0},
    {"turns=0,depth=0.3", "turns", 6, 0.0},
    {"turns=-2,depth=0.3", "turns", 6, -2.0},
    {"turns=4,depth=4.5", "depth", 14, 4.5},
    {"turns=4,depth=0.3:4.5", "depth", 18, 4.5},
    {"turns=4,depth=0.3:", "depth", 18, std::nullopt},
    {"turns=4,depth=:0.3", "depth", 14, std::nullopt},
    {"turns=4,depth=0.3:0.2:0.1", "depth", 18, std::nullopt},
    {"turns=inf,depth=0.3", "turns", 6, std::nullopt},
    {"turns=nan,depth=0.3", "turns", 6, std::nullopt},
    {"turns=1e999,depth=0.3", "turns", 6, std::nullopt},
    {"turns=4,depth=0.3,barrel=-inf", "barrel", 25, std::nullopt},
    {"turns=4 ,depth=0.3", "turns", 6, std::nullopt},
    {"turns=4,depth=0,3", "depth", 14, 0.0},
    {"turns=1e,depth=0.3", "turns", 6, std::nullopt},
    {"turns=4,depth=0.3e+", "depth", 14, std::nullopt},
    {"turns=4,depth= 0.3", "depth", 14, std::nullopt},
    {"turns=4,depth=0.3,barrel=0x10", "barrel", 25, std::nullopt},
    {"turns=4,depth=0.3,barrel=-300", "barrel", 25, -300.0},
    {"turns=4,depth=0.3,barrel=-273.15", "barrel", 25, -273.15},
    {"TURNS=4,depth=0.3", "TURNS", 0, std::nullopt},
    {"turns4,depth=0.3", "turns4", 0, std::nullopt},
};

TEST(Zones, BadTextsAreRefusedNamingWhatAndWhere) {
  for (const TBadZone& c : kBad) {
    SCOPED_TRACE(c.Text);
    try {
      ParseZone(c.Text, kDiameter);
      ADD_FAILURE() << "accepted";
    } catch (const TScrewError& e) {
      EXPECT_EQ(e.Kind(), TScrewErrorKind::Zone);
      EXPECT_EQ(e.Field(), c.Quantity);
      EXPECT_EQ(e.Offset(), c.Offset);
      EXPECT_EQ(e.Value(), c.Value);
      // A text read on its own has no place in a list, so no zone number may be set.
      EXPECT_FALSE(e.Zone().has_value());
    }
  }
}

TEST(Zones, ListsNameTheZoneThatFails) {
  const std::vector<std::string> texts = {"turns=4,depth=0.8", "turns=6,depth=0.8:0.28", "turns=10,depth=5"};
  try {
    ParseZones(texts, kDiameter);
    ADD_FAILURE() << "accepted";
  } catch (const TScrewError& e) {
    // Zones are numbered from 0, so the third text is zone 2; its depth of 5 is above the limit of
    // 4.5.
    EXPECT_EQ(e.Zone(), 2u);
    EXPECT_EQ(e.Field(), "depth");
    EXPECT_EQ(e.Value(), 5.0);
  }
  const std::vector<std::string> good(texts.begin(), texts.begin() + 2);
  EXPECT_EQ(ParseZones(good, kDiameter).size(), 2u);
  // A screw needs at least one zone, so the empty list is refused rather than returned empty.
  EXPECT_THROW(ParseZones({}, kDiameter), TScrewError);
}

TEST(Zones, ZonesBuiltInCodeAreCheckedAsTextsAre) {
  // Only the second depth of the second zone is bad. Either depth is reported under the one name
  // "depth".
  const std::vector<TZone> zones = {{4, 0.8, 0.8, std::nullopt}, {3, 0.8, 0.0, std::nullopt}};
  try {
    ValidateZones(zones, kDiameter);
    ADD_FAILURE() << "accepted";
  } catch (const TScrewError& e) {
    EXPECT_EQ(e.Kind(), TScrewErrorKind::Zone);
    EXPECT_EQ(e.Zone(), 1u);
    EXPECT_EQ(e.Field(), "depth");
    EXPECT_EQ(e.Value(), 0.0);
  }
  // A value that is not finite is named, never carried.
  const double notFinite[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  for (const double bad : notFinite) {
    // The bad number takes the place of the turns, the second depth and the barrel in turn, so
    // each of these needs its own finiteness check.
    const std::vector<TZone> badZones[] = {
        {{bad, 0.3, 0.3, std::nullopt}}, {{1, 0.3, bad, std::nullopt}}, {{1, 0.3, 0.3, bad}}};
    for (const std::vector<TZone>& z : badZones) {
      try {
        ValidateZones(z, kDiameter);
        ADD_FAILURE() << "accepted";
      } catch (const TScrewError& e) {
        EXPECT_EQ(e.Zone(), 0u);
        EXPECT_FALSE(e.Value().has_value());
      }
    }
  }
  // A barrel at or below absolute zero, as in a text.
  for (const double cold : {-273.15, -300.0, -1e300}) {
    SCOPED_TRACE(cold);
    try {
      // The good zone comes first so that the expected index 1 shows the position is really
      // counted.
      ValidateZones(std::vector<TZone>{{1, 0.3, 0.3, std::nullopt}, {1, 0.3, 0.3, cold}}, kDiameter);
      ADD_FAILURE() << "accepted";
    } catch (const TScrewError& e) {
      EXPECT_EQ(e.Zone(), 1u);
      EXPECT_EQ(e.Field(), "barrel");
      EXPECT_EQ(e.Value(), cold);
    }
  }
  EXPECT_NO_THROW(ValidateZones(std::vector<TZone>{ReportZone(10, 0.28)}, kDiameter));
}

}  // namespace
}  // namespace morvane::screw

// One rule for the heat transfer coefficient, as the march and a design's
// save hold it: finite and 0 or more; the refusal carries a finite value.
TEST(Zones, HeatTransferCoefficientIsFiniteAndNotBelowZero) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double Coefficient;
    bool Taken;
    std::optional<double> Value;  // carried by the refusal
  } cases[] = {
      {0, true, {}},     {-0.0, true, {}},  {5000, true, {}},
      {1e300, true, {}}, {-5, false, -5},   {-1e-300, false, -1e-300},
      {inf, false, {}},  {-inf, false, {}}, {std::numeric_limits<double>::quiet_NaN(), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Coefficient);
    const std::optional<morvane::screw::TScrewError> fault = morvane::screw::HeatTransferFault(c.Coefficient);
    // Stops the test on a mismatch. Minus zero equals 0 and is taken, while -1e-300 is refused, so
    // the bound has no tolerance.
    ASSERT_EQ(!fault.has_value(), c.Taken);
    if (!fault) continue;
    EXPECT_EQ(fault->Kind(), morvane::screw::TScrewErrorKind::Input);
    EXPECT_EQ(fault->Field(), "heat transfer coefficient");
    EXPECT_EQ(fault->Value(), c.Value);
    EXPECT_STREQ(fault->what(), "The heat transfer coefficient must be 0 or more");
  }
}
