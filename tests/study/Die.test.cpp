// Dies: conductances against closed forms and their limits, the die text
// read and written back, and the messages for bad die texts.
#include "study/Die.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

#include "study/FaultText.h"
#include "study/StudyDesign.h"

namespace morvane::study {
namespace {

// Dies are built by the small helpers below or read by ParseDieText, then passed to Conductance,
// SeriesConductance or ParallelConductance and compared with closed forms, limits and reference
// values. Refusals are compared by their full text, through MessageOf or by catching TDieError and
// writing it with FaultSentence. Tolerances are mostly a few kEps on a ratio to the expected
// value, so they are relative and hold for any size of K. The tests keep no shared state and can
// run in any order.
constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kPi = std::numbers::pi;

TDie Capillary(double radius, double length) {
  TDie die;
  die.Kind = TDieKind::Capillary;
  die.Radius = radius;
  die.Length = length;
  return die;
}

// Without finiteWidth the slit is treated as wide flat plates, W H^3 / (12 L); with it the side
// walls' drag is counted too.
TDie Slit(double width, double height, double length, bool finiteWidth = false) {
  TDie die;
  die.Kind = TDieKind::Slit;
  die.Width = width;
  die.Height = height;
  die.Length = length;
  die.FiniteWidth = finiteWidth;
  return die;
}

TDie Annulus(double outer, double inner, double length) {
  TDie die;
  die.Kind = TDieKind::Annulus;
  die.Outer = outer;
  die.Inner = inner;
  die.Length = length;
  return die;
}

TDie Given(double k) {
  TDie die;
  die.Kind = TDieKind::Conductance;
  die.K = k;
  return die;
}

// Catches by reference to the base, so a TDieError is covered as well. An action that succeeds
// gives "(no error)", which makes a missing refusal show up as a text mismatch.
std::string MessageOf(const auto& action) {
  try {
    action();
  } catch (const TStudyError& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(DieTest, ConductancesAreTheClosedForms) {
  struct TCase {
    const char* DieText;
    // Worked by hand: a radius of 0.2 and a length of 2 give 0.0016 / 16 = 1e-4, times pi. The 5
    // by 0.1 slit of length 3 gives 0.005 / 36 = 1/7200.
    double K;
  } const cases[] = {
      {"capillary:radius=0.2,length=2", kPi * 1e-4},  // pi R^4 / (8 L)
      {"capillary:radius=1,length=0.125", kPi},
      {"slit:width=5,height=0.1,length=3", 1.0 / 7200},  // W H^3 / (12 L)
      {"slit:width=2,height=0.5,length=1", 1.0 / 48},
      // Fp(1) = 0.42173104486546115: a square slit passes 42 % of the flat plates' flow.
      {"slit:width=0.5,height=0.5,length=1,finite-width", 0.0625 / 12 * 0.42173104486546115},
      {"conductance:K=0.001", 0.001},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.DieText);
    EXPECT_NEAR(Conductance(ParseDieText(c.DieText)) / c.K, 1.0, 4 * kEps);
  }
}

TEST(DieTest, FiniteWidthCorrectionVanishesForAWideSlit) {
  // Fp(r) = 1 - 0.6302492 r + O(exp(-pi / r)) for a wide slit.
  for (const double r : {1e-2, 1e-4, 1e-8}) {
    SCOPED_TRACE(r);
    // The width is 1, so the height r is also the ratio H/W in the correction.
    const double plain = Conductance(Slit(1, r, 2));
    const double corrected = Conductance(Slit(1, r, 2, true));
    // The left-out term is far below a double's resolution even for the largest r: at 0.01 it is
    // of the order of exp(-314). What is left is 1 - 0.0063 = 0.9937.
    EXPECT_NEAR(corrected / plain, 1 - 0.63024887628386693 * r, 1e-15);
  }
}

// 60-digit evaluations of the Bird, Stewart & Lightfoot formula at the same doubles.
TEST(DieTest, AnnulusKeepsItsDigitsAtEveryGap) {
  struct TCase {
    // Thin gaps are the hard cases. At an inner radius of 0.999999 the formula's two terms are
    // both near 4e-6 and differ by about 1.3e-18, less than the rounding error of 1 - k^4, so
    // evaluating it as written would leave no correct digit.
    double Outer, Inner, Length, K;
  } const cases[] = {
      {1, 0.999999, 1, 5.2359851384408906e-19},
      {1, 0.999, 1, 5.2333698494151403e-10},
      {1, 0.9, 4, 0.00012437770744506867},
      {1, 0.5, 4, 0.012368454155082333},
      {1, 0.3333333333333333, 4, 0.026355307397706527},
      {1, 0.2, 4, 0.041800630336063811},
      {2.5, 0.01, 7, 1.7945259077468116},
      {1, 1e-12, 1, 0.37848682801287164},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Outer << " " << c.Inner);
    EXPECT_NEAR(Conductance(Annulus(c.Outer, c.Inner, c.Length)) / c.K, 1.0, 1e-14);
  }
}

TEST(DieTest, NarrowAnnulusTendsToTheSlit) {
  // With t = gap / (Ro + Ri): K_annulus / K_slit(W = pi (Ro + Ri), H = gap) = 1 + t^2/15 + 11 t^4/315 + O(t^6).
  for (const double gap : {0.2, 1e-2, 1e-3, 1e-5, 1e-7}) {
    SCOPED_TRACE(gap);
    const double outer = 3;
    const double inner = outer - gap;
    // Taken from the rounded inner radius rather than from gap. At a gap of 1e-7 the subtraction 3
    // - gap is off by up to about 2e-16, a relative error near 2e-9 in the gap, which its cube
    // would carry into K far beyond the tolerance.
    const double t = (outer - inner) / (outer + inner);
    const double slit = Conductance(Slit(kPi * (outer + inner), outer - inner, 1.5));
    const double ratio = Conductance(Annulus(outer, inner, 1.5)) / slit;
    // The t^6 term allows for the part of the series that is cut off. At a gap of 0.2, t is 0.2 /
    // 5.8 = 0.0345 and the ratio is about 1.0000793; for the thin gaps only the 8 kEps remain.
    EXPECT_NEAR(ratio, 1 + t * t / 15 + 11 * t * t * t * t / 315, 8 * kEps + std::pow(t, 6));
  }
}

TEST(DieTest, AnnulusTendsSlowlyToTheCapillaryAsTheCoreVanishes) {
  // K_annulus / K_capillary(Ro) = 1 - 1/ln(Ro/Ri) + O((Ri/Ro)^2): the core's
  // influence fades only logarithmically.
  const double capillary = Conductance(Capillary(1, 1));
  // Below every ratio, so the first pass of the growth check succeeds.
  double previous = 0;
  for (const double inner : {1e-2, 1e-4, 1e-8, 1e-16, 1e-64, 1e-300}) {
    SCOPED_TRACE(inner);
    const double ratio = Conductance(Annulus(1, inner, 1)) / capillary;
    // At an inner radius of 0.01 the ratio is 1 - 1/4.605 = 0.783, and at 1e-300 it is still only
    // 0.9986. The squared term covers the neglected part for thick cores and vanishes for thin
    // ones, where rounding alone is allowed.
    EXPECT_NEAR(ratio, 1 - 1 / std::log(1 / inner), 3 * inner * inner + 4 * kEps);
    EXPECT_GT(ratio, previous);
    EXPECT_LT(ratio, 1.0);
    previous = ratio;
  }
}

// Dimensions far from everyday ones: powers of them that overflow or
// underflow on their own, a ratio of radii beyond the doubles (whose
// logarithm was lost: K came out pi/8, the capillary's), a slit taller than
// wide with its finite-width factor. Each K is the closed form at the same
// doubles to 40 digits; a K itself beyond the doubles is refused.
TEST(DieTest, ExtremeDimensionsKeepTheirDigits) {
  // Why the order of the arithmetic matters: a radius of 1e-80 has a fourth power of 1e-320, a
  // subnormal with few digits left, yet K is 3.9e-21 once divided by the length of 1e-300. In the
  // same way 1e80 to the fourth overflows although K is 3.9e+19.
  struct TCase {
    const char* DieText;
    double K;
  } const cases[] = {
      {"annulus:outer=1,inner=5e-324,length=1", 0.39217157237123030078},
      {"annulus:outer=1,inner=1e-300,length=1", 0.39213059155129005425},
      {"annulus:outer=1e-100,inner=0.5e-100,length=1e-300", 4.9473816620329333109e-102},
      {"annulus:outer=1e100,inner=0.5e100,length=1e300", 4.9473816620329330942e+98},
      {"capillary:radius=1e-80,length=1e-300", 3.9269908169872408437e-21},
      {"capillary:radius=1e80,length=1e300", 3.9269908169872413461e+19},
      {"slit:width=1e300,height=1e100,length=1e300", 8.3333333333333337309e+298},
      {"slit:width=1e-100,height=1e100,length=1e-100,finite-width", 8.3333333333333337991e-102},
      {"slit:width=1e200,height=1e-100,length=1e-300,finite-width", 8.3333333333333333721e+198},
      {"slit:width=1e200,height=1e-200,length=1e-300,finite-width", 8.3333333333333324248e-102},  // H/W = 0
      {"slit:width=1e-200,height=1e200,length=1e-300,finite-width", 8.3333333333333324248e-102},  // on its side
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.DieText);
    double k = 0;
    // Conductance runs inside MessageOf so that an unwanted refusal is reported with its text and
    // the remaining cases still run; k then stays 0 and fails the ratio check too.
    EXPECT_EQ(MessageOf([&] { k = Conductance(ParseDieText(c.DieText)); }), "(no error)");
    EXPECT_NEAR(k / c.K, 1.0, 1e-14);
  }
  // A slit on its side is the same duct.
  EXPECT_NEAR(Conductance(Slit(0.1, 5, 3, true)) / Conductance(Slit(5, 0.1, 3, true)), 1.0, 4 * kEps);
  // Here K itself leaves the range, so no order of the arithmetic can save it: the first annulus
  // would be near 1e900 and the capillary near 1e-660. The texts themselves are read without
  // complaint, since ParseDieText checks dimensions and not the conductance.
  struct TRefusal {
    const char* DieText;
    const char* Message;
  } const refusals[] = {
      {"annulus:outer=1e300,inner=1e-300,length=1e300",
       "Die 1 (annulus): its conductance is out of range (K = inf cm3); check its dimensions."},
      {"annulus:outer=1e-300,inner=0.5e-300,length=1",
       "Die 1 (annulus): its conductance is out of range (K = 0 cm3); check its dimensions."},
      {"slit:width=1e300,height=1e300,length=1,finite-width",
       "Die 1 (slit): its conductance is out of range (K = inf cm3); check its dimensions."},
      {"capillary:radius=1e-90,length=1e300",
       "Die 1 (capillary): its conductance is out of range (K = 0 cm3); check its dimensions."},
  };
  for (const TRefusal& c : refusals) {
    SCOPED_TRACE(c.DieText);
    EXPECT_EQ(MessageOf([&] { Conductance(ParseDieText(c.DieText)); }), c.Message);
  }
}

TEST(DieTest, SeriesOfExtremeConductances) {
  // 1/K is not a normal double beyond 2^1022 or below 2^-1024.
  EXPECT_EQ(SeriesConductance({Given(1e308)}), 1e308);
  // Two equal dies halve K. The result must be exact, so no tolerance is given.
  EXPECT_EQ(SeriesConductance({Given(1e308), Given(1e308)}), 5e307);
  // The reciprocal of 1e-310 overflows to infinity, so summing plain 1/K and inverting would give
  // 0 instead of the die's own K.
  EXPECT_EQ(SeriesConductance({Given(1e-310)}), 1e-310);
  // The wide die adds a resistance some 610 powers of ten smaller than the other's, so the sum
  // must round back to the narrow die's K unchanged.
  EXPECT_EQ(SeriesConductance({Given(1e-310), Given(1e300)}), 1e-310);
  EXPECT_EQ(MessageOf([] {
              SeriesConductance({Given(5e-324), Given(5e-324)});
            }),
            "The dies in series have a conductance out of range (K = 0 cm3); check their dimensions.");
}

TEST(DieTest, SeriesAddsThePressureDrops) {
  // Two lengths of one capillary in series are one capillary of the summed length.
  EXPECT_NEAR(SeriesConductance({Capillary(0.2, 2), Capillary(0.2, 3)}) / Conductance(Capillary(0.2, 5)), 1.0,
              4 * kEps);
  EXPECT_NEAR(SeriesConductance({Given(1e-3), Given(1e-3)}), 5e-4, 4 * kEps * 5e-4);
  // The resistances are 1000 and 333.3; their sum 1333.3 gives K = 7.5e-4.
  EXPECT_NEAR(SeriesConductance({Given(1e-3), Given(3e-3)}), 7.5e-4, 4 * kEps * 7.5e-4);
  EXPECT_EQ(SeriesConductance({Given(2e-4)}), 2e-4);
  // An empty list has no conductance to return and is refused before any sum is made.
  EXPECT_EQ(MessageOf([] { SeriesConductance({}); }), "No die is given.");
  // The second die is named in the message.
  EXPECT_EQ(MessageOf([] {
              // The number in the message is the die's place in the list counted from 1, so the
              // list functions must pass it on to the check of each die.
              SeriesConductance({Given(1e-3), Annulus(0.5, 1, 2)});
            }),
            "Die 2 (annulus): the inner radius (1) must be less than the outer radius (0.5).");
}

TEST(DieTest, ParallelAddsTheFlows) {
  // Two equal capillaries side by side pass as much as one of half their length.
  EXPECT_NEAR(ParallelConductance({Capillary(0.2, 2), Capillary(0.2, 2)}) / Conductance(Capillary(0.2, 1)), 1.0,
              4 * kEps);
  // Flows add at the same pressure, so the conductances are summed directly: 1e-3 + 3e-3 = 4e-3.
  EXPECT_NEAR(ParallelConductance({Given(1e-3), Given(3e-3)}), 4e-3, 4 * kEps * 4e-3);
  EXPECT_EQ(MessageOf([] { ParallelConductance({}); }), "No die is given.");
  // Each K fits in a double but their sum, 2e308, is above the largest one, about 1.8e308, so the
  // total needs its own range check after the dies have passed theirs.
  EXPECT_EQ(MessageOf([] {
              ParallelConductance({Given(1e308), Given(1e308)});
            }),
            "The dies in parallel have a conductance out of range (K = inf cm3); check their dimensions.");
  // A slit without height would pass nothing and could be added as 0, but it is refused as a bad
  // dimension and named by its place.
  EXPECT_EQ(MessageOf([] {
              ParallelConductance({Given(1e-3), Slit(1, 0, 1)});
            }),
            "Die 2 (slit): the height must be a positive number, not 0.");
}

TEST(DieTest, ConductanceOutOfRangeIsAnError) {
  EXPECT_EQ(MessageOf([] { Conductance(Capillary(1e100, 1)); }),
            "Die 1 (capillary): its conductance is out of range (K = inf cm3); check its dimensions.");
  // The second argument is only the number used in the message and is 1 when left out. The fourth
  // power of 1e-100 underflows, so K comes out as 0.
  EXPECT_EQ(MessageOf([] { Conductance(Capillary(1e-100, 1), 3); }),
            "Die 3 (capillary): its conductance is out of range (K = 0 cm3); check its dimensions.");
  EXPECT_EQ(MessageOf([] { Conductance(Slit(-1, 0.1, 1), 2); }),
            "Die 2 (slit): the width must be a positive number, not -1.");
  // NaN compares false with everything, so a check written as K <= 0 would let it through; the
  // condition must ask for K to be positive.
  EXPECT_EQ(MessageOf([] { Conductance(Given(std::numeric_limits<double>::quiet_NaN())); }),
            "Die 1 (conductance): the conductance K must be a positive number, not nan.");
}

TEST(DieTextTest, ReadsAndWritesBack) {
  // Written is the one form DieText gives: dimensions in the order of the kind, no blanks,
  // finite-width last. The last case changes its digits but not its value, as both spellings are
  // the same double.
  struct TCase {
    const char* Text;
    const char* Written;
  } const cases[] = {
      {"capillary:radius=0.2,length=2", "capillary:radius=0.2,length=2"},
      {"capillary:length=2,radius=0.2", "capillary:radius=0.2,length=2"},
      {" capillary : radius = 0.20 , length=2.0 ", "capillary:radius=0.2,length=2"},
      {"slit:width=5,height=0.1,length=3", "slit:width=5,height=0.1,length=3"},
      {"slit:finite-width,height=1e-3,width=5,length=3", "slit:width=5,height=0.001,length=3,finite-width"},
      {"annulus:outer=1,inner=0.9,length=4", "annulus:outer=1,inner=0.9,length=4"},
      {"conductance:K=1.5e-4", "conductance:K=0.00015"},
      {"conductance:K=3.3333333333333333e-07", "conductance:K=3.3333333333333335e-07"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(DieText(ParseDieText(c.Text)), c.Written);
  }
}

TEST(DieTextTest, EveryDoubleSurvivesTheRoundTrip) {
  // The smallest and the largest double are included, so reading must not refuse a die because its
  // conductance would be out of range.
  const double awkward[] = {0.1, 1.0 / 3, 2.5e-7, 123456789.123, 5e-324, 1.7976931348623157e308, 0.30000000000000004};
  for (const double value : awkward) {
    SCOPED_TRACE(value);
    // The loop variable is a copy because the dimensions are overwritten below. No annulus is
    // tried: one value for both radii would break the rule that the inner is less than the outer.
    for (TDie die : {Capillary(value, value), Slit(value, value, value, true), Given(value)}) {
      // Goes through DimensionRef by kind, so a dimension added to one of these kinds is covered
      // without a change here.
      for (const TDieDimension d : DimensionsOf(die.Kind)) DimensionRef(die, d) = value;
      const TDie back = ParseDieText(DieText(die));
      EXPECT_EQ(back.Kind, die.Kind);
      EXPECT_EQ(back.FiniteWidth, die.FiniteWidth);
      // Compares the bits and not the values, so not even a last-digit change passes.
      for (const TDieDimension d : DimensionsOf(die.Kind))
        EXPECT_EQ(std::bit_cast<std::uint64_t>(DimensionValue(back, d)), std::bit_cast<std::uint64_t>(value));
    }
  }
}

TEST(DieTextTest, BadDieTextsSayWhatAndWhere) {
  // A fault found while reading quotes the whole text as the die's name, where one found by
  // Conductance uses its number and kind. Most faults also name the item, and those of form add a
  // template for the kind. Note that 1e-400 is refused as out of range instead of being read as 0,
  // and that equal radii are refused like an inner one that is larger.
  struct TCase {
    const char* DieText;
    const char* Message;
  } const cases[] = {
      {"", R"(Die "": unknown kind "" (capillary, slit, annulus or conductance, e.g. capillary:radius=0.2,length=2).)"},
      {"tube:radius=1,length=2",
       R"(Die "tube:radius=1,length=2": unknown kind "tube" (capillary, slit, annulus or conductance, e.g. capillary:radius=0.2,length=2).)"},
      {"Capillary:radius=1,length=2",
       R"(Die "Capillary:radius=1,length=2": unknown kind "Capillary" (capillary, slit, annulus or conductance, e.g. capillary:radius=0.2,length=2).)"},
      {"capillary", R"(Die "capillary": no dimensions; write capillary:radius=R,length=L.)"},
      {"capillary:radius=0.2",
       R"(Die "capillary:radius=0.2": the length is missing; write capillary:radius=R,length=L.)"},
      {"annulus:outer=1,length=2",
       R"(Die "annulus:outer=1,length=2": the inner radius is missing; write annulus:outer=RO,inner=RI,length=L.)"},
      {"capillary:radius=abc,length=2", R"(Die "capillary:radius=abc,length=2": the radius "abc" is not a number.)"},
      {"capillary:radius=0.2m,length=2", R"(Die "capillary:radius=0.2m,length=2": the radius "0.2m" is not a number.)"},
      {"capillary:radius=0x1p-3,length=2",
       R"(Die "capillary:radius=0x1p-3,length=2": the radius "0x1p-3" is not a number.)"},
      {"conductance:K=", R"(Die "conductance:K=": the conductance K "" is empty.)"},
      {"capillary:radius=1e999,length=2",
       R"(Die "capillary:radius=1e999,length=2": the radius "1e999" is out of the range of a number.)"},
      {"capillary:radius=-0.2,length=2",
       R"(Die "capillary:radius=-0.2,length=2": the radius must be a positive number, not -0.2.)"},
      {"capillary:radius=0.2,length=0",
       R"(Die "capillary:radius=0.2,length=0": the length must be a positive number, not 0.)"},
      {"capillary:radius=inf,length=2",
       R"(Die "capillary:radius=inf,length=2": the radius "inf" is not a finite number.)"},
      {"slit:width=nan,height=1,length=2",
       R"(Die "slit:width=nan,height=1,length=2": the width "nan" is not a finite number.)"},
      {"capillary:radius=1e,length=2", R"(Die "capillary:radius=1e,length=2": the radius "1e" is not a number.)"},
      {"capillary:radius=1e-400,length=2",
       R"(Die "capillary:radius=1e-400,length=2": the radius "1e-400" is out of the range of a number.)"},
      {"capillary:radius=0 .2,length=2",
       R"(Die "capillary:radius=0 .2,length=2": the radius "0 .2" has a blank in it.)"},
      {"capillary:radius=0.2,length=2,width=1",
       R"(Die "capillary:radius=0.2,length=2,width=1": the capillary has no "width" (its dimensions: radius, length).)"},
      {"conductance:k=1", R"(Die "conductance:k=1": the conductance has no "k" (its dimensions: K).)"},
      {"capillary:radius=0.2,radius=0.3,length=2",
       R"(Die "capillary:radius=0.2,radius=0.3,length=2": the radius is given twice.)"},
      {"capillary:radius=0.2,,length=2",
       R"(Die "capillary:radius=0.2,,length=2": an empty item; write capillary:radius=R,length=L.)"},
      {"capillary:radius=0.2,length=2,",
       R"(Die "capillary:radius=0.2,length=2,": an empty item; write capillary:radius=R,length=L.)"},
      {"capillary:radius 0.2,length=2",
       R"(Die "capillary:radius 0.2,length=2": "radius 0.2" is not DIMENSION=VALUE; write capillary:radius=R,length=L.)"},
      {"capillary:radius=0.2,length=2,finite-width",
       R"(Die "capillary:radius=0.2,length=2,finite-width": "finite-width" is not DIMENSION=VALUE; write capillary:radius=R,length=L.)"},
      {"slit:width=5,height=0.1,length=3,finite-width,finite-width",
       R"(Die "slit:width=5,height=0.1,length=3,finite-width,finite-width": finite-width is given twice.)"},
      {"annulus:outer=1,inner=1,length=2",
       R"(Die "annulus:outer=1,inner=1,length=2": the inner radius (1) must be less than the outer radius (1).)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.DieText);
    // The whole sentence is compared, so a change of wording in the reader has to be made here as
    // well.
    EXPECT_EQ(MessageOf([&] { ParseDieText(c.DieText); }), c.Message);
  }
}

TEST(DieTextTest, NamesReadBack) {
  // Goes through the dimensions of each kind, so the two name functions must stay inverse to each
  // other.
  for (const TDieKind kind : {TDieKind::Capillary, TDieKind::Slit, TDieKind::Annulus, TDieKind::Conductance})
    for (const TDieDimension d : DimensionsOf(kind)) EXPECT_EQ(DimensionByName(DimensionName(d)), d);
  EXPECT_FALSE(DimensionByName("diameter").has_value());
  // Names are matched by case: the dimension is "K", and "k" is unknown, which is why
  // conductance:k=1 is refused above.
  EXPECT_FALSE(DimensionByName("k").has_value());
}

}  // namespace
}  // namespace morvane::study

namespace morvane::study {
namespace {

// A refusal of the dies in each unit system: the figures in its units (to
// the digits typed, not the bit a change of unit leaves), the refused value
// as typed where the front end has it, the legacy text what() itself.
struct TRefusalCase {
  const char* Name;
  TDie Die;
  melt::TUnitSystem System;
  // The refused value in the user's own spelling, quoted unchanged, as in "-2,0". When empty, the
  // figure is converted from the stored one.
  const char* TypedValue;
  // The same for the figure the value is held against, here the outer radius of an annulus.
  const char* TypedBound;
  const char* Text;
};

TEST(DieRefusalTest, WrittenInTheUnitsTheDieWasEnteredIn) {
  const TDie annulus = Annulus(0.9, 1, 2);
  // Dies hold centimetres whatever the system, so the expected figures are converted: -0.2 cm is
  // -2 mm, -0.254 cm is -0.1 inch, and a K of -16.387064 cm3 is -1 cubic inch. A K of 0 or inf
  // keeps its figure and only the unit's name changes.
  const TRefusalCase cases[] = {
      {"legacy", Capillary(-0.2, 2), melt::TUnitSystem::Legacy, "", "",
       "Die 1 (capillary): the radius must be a positive number, not -0.2."},
      {"SI", Capillary(-0.2, 2), melt::TUnitSystem::Si, "", "",
       "Die 1 (capillary): the radius must be a positive number, not -2."},
      {"SI, -7 mm", Capillary(-0.7, 2), melt::TUnitSystem::Si, "", "",
       "Die 1 (capillary): the radius must be a positive number, not -7."},
      {"SI as typed", Capillary(-0.2, 2), melt::TUnitSystem::Si, "-2,0", "",
       "Die 1 (capillary): the radius must be a positive number, not -2,0."},
      {"US", Capillary(2, -0.254), melt::TUnitSystem::Us, "", "",
       "Die 1 (capillary): the length must be a positive number, not -0.1."},
      {"SI annulus", annulus, melt::TUnitSystem::Si, "", "",
       "Die 1 (annulus): the inner radius (10) must be less than the outer radius (9)."},
      {"SI annulus as typed", annulus, melt::TUnitSystem::Si, "10.0", "9.00",
       "Die 1 (annulus): the inner radius (10.0) must be less than the outer radius (9.00)."},
      {"legacy K", Capillary(1e-100, 1), melt::TUnitSystem::Legacy, "", "",
       "Die 1 (capillary): its conductance is out of range (K = 0 cm3); check its dimensions."},
      {"SI K", Capillary(1e100, 1), melt::TUnitSystem::Si, "", "",
       "Die 1 (capillary): its conductance is out of range (K = inf mm3); check its dimensions."},
      {"US K", Given(-1.6387064e1), melt::TUnitSystem::Us, "", "",
       "Die 1 (conductance): the conductance K must be a positive number, not -1."},
  };
  for (const TRefusalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      Conductance(c.Die);
      ADD_FAILURE() << "not refused";
    } catch (const TDieError& e) {
      EXPECT_EQ(FaultSentence(e, {.Units = c.System, .TypedValue = c.TypedValue, .TypedBound = c.TypedBound}), c.Text);
      // what() is fixed in the legacy units when the fault is made, so only that system can be
      // compared with it.
      if (c.System == melt::TUnitSystem::Legacy) {
        EXPECT_EQ(FaultSentence(e, {.Units = c.System}), e.what());
      }
    }
  }
}

TEST(DieRefusalTest, SeriesOutOfRangeInTheSystemsVolume) {
  try {
    SeriesConductance({Given(5e-324), Given(5e-324)});  // K = 2.5e-324 rounds to 0
    ADD_FAILURE() << "not refused";
  } catch (const TDieError& e) {
    // The std::string makes this a comparison of text; two plain char pointers would be compared
    // by address.
    EXPECT_EQ(e.what(), std::string("The dies in series have a conductance out of range (K = 0 cm3); check their "
                                    "dimensions."));
    EXPECT_EQ(FaultSentence(e, {.Units = melt::TUnitSystem::Si}),
              "The dies in series have a conductance out of range (K = 0 mm3); check their dimensions.");
  }
}

// A die's refusal is carried by the fault's fields alone: copied as a plain
// fault, as a wrapped cause is, it keeps the die, the dimension, its quantity
// and its figures, and is written as the same die sentence in every system.
TEST(DieRefusalTest, AWrappedDieFaultIsWrittenAsTheSameDieSentence) {
  // One die for each shape of fault: a single bad dimension, an inner radius held against the
  // outer, a bad K, and a K out of range from good dimensions.
  const TDie dies[] = {Capillary(-0.2, 2), Annulus(0.9, 1, 2), Given(-1.6387064e1), Capillary(1e100, 1)};
  for (const TDie& die : dies) {
    SCOPED_TRACE(DieText(die));
    try {
      Conductance(die, 2);
      ADD_FAILURE() << "not refused";
    } catch (const TDieError& e) {
      // The outer error is of the general type, so the die's details survive only as far as the
      // plain fault holds them. Anything kept solely in TDieError would be lost here.
      const TStudyError wrapped = TStudyError("The dies have no operating point").CausedBy(e);
      const TFault* cause = wrapped.Find(TFault::TKind::Die);
      // Must stop the test on failure, since the pointer is followed in the lines below.
      ASSERT_NE(cause, nullptr);
      EXPECT_EQ(cause->Subject(), e.Subject());
      // Field has to hold a name DimensionByName knows, even for the K out of range, because the
      // optional is dereferenced to look up the quantity that decides the unit conversion.
      EXPECT_EQ(cause->Quantity(), melt::DieDimensionInfo(*DimensionByName(cause->Field())).Quantity);
      for (const melt::TUnitSystem system : {melt::TUnitSystem::Legacy, melt::TUnitSystem::Si, melt::TUnitSystem::Us}) {
        SCOPED_TRACE(static_cast<int>(system));
        // Compares the copy with the original instead of a fixed text, so this holds whatever the
        // wording; the wording itself is pinned by the refusal tests above.
        EXPECT_EQ(FaultSentence(*cause, {.Units = system}), FaultSentence(e, {.Units = system}));
      }
      EXPECT_EQ(FaultSentence(*cause, {.Units = melt::TUnitSystem::Legacy}), e.what());
    }
  }
}

}  // namespace
}  // namespace morvane::study
