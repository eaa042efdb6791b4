// The exact rectangular-channel shape factors against reference values, the
// textbooks' identities and the laminar-duct friction factors.
#include "model/ShapeFactors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morvane {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

// Reference values from a 50-digit evaluation of the series, rounded to 17 digits.
TEST(ShapeFactorsTest, MatchReferenceValuesOverTheWholeRange) {
  struct TCase {
    double R, Fd, Fp;
  } const cases[] = {
      {0.001, 0.99945724548555916, 0.99936975112371613},    {0.05, 0.97286227427795824, 0.96848755618580665},
      {0.3, 0.83718241341732219, 0.81093599742001472},      {1.0, 0.5, 0.42173104486546115},
      {2.0, 0.27041540699890554, 0.17151125783967807},      {7.0, 0.077536359164341266, 0.018570702985624704},
      {50.0, 0.010855090288816704, 0.00039495800898972906}, {100.0, 0.0054275451444083519, 9.9369751123716133e-5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.R);
    EXPECT_NEAR(ExactDragShapeFactor(c.R) / c.Fd, 1.0, 1e-14);
    EXPECT_NEAR(ExactPressureShapeFactor(c.R) / c.Fp, 1.0, 1e-14);
  }
}

TEST(ShapeFactorsTest, KeepTheIdentitiesOfTheRectangle) {
  EXPECT_NEAR(ExactDragShapeFactor(1.0), 0.5, kEps);
  for (const double r : {1e-6, 0.01, 0.137, 0.5, 0.9, 0.999, 1.25, 3.3, 42.0, 100.0}) {
    SCOPED_TRACE(r);
    // Fd(r) + Fd(1/r) = 1
    EXPECT_NEAR(ExactDragShapeFactor(r) + ExactDragShapeFactor(1 / r), 1.0, 4 * kEps);
    // Fp(r) r^2 = Fp(1/r)
    EXPECT_NEAR(ExactPressureShapeFactor(r) * r * r / ExactPressureShapeFactor(1 / r), 1.0, 1e-14);
    // Side walls only ever slow a flow down.
    EXPECT_LT(ExactDragShapeFactor(r), 1.0);
    EXPECT_LT(ExactPressureShapeFactor(r), 1.0);
  }
}

// Shah & London, laminar flow in rectangular ducts: f Re = 24 / ((1 + a)^2 Fp(a)).
TEST(ShapeFactorsTest, GiveTheLaminarDuctFrictionFactors) {
  struct TCase {
    double AspectRatio, FrictionReynolds;
  } const cases[] = {{1.0, 14.22708}, {0.5, 15.54806}, {0.25, 18.23278}, {0.125, 20.58464}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.AspectRatio);
    const double a = c.AspectRatio;
    EXPECT_NEAR(24 / ((1 + a) * (1 + a) * ExactPressureShapeFactor(a)), c.FrictionReynolds, 5e-6);
  }
}

TEST(ShapeFactorsTest, TendToTheFlatPlatesAndToClosedChannels) {
  // A very wide channel has no side walls to speak of; a very deep, narrow one passes nothing.
  EXPECT_EQ(ExactDragShapeFactor(1e-300), 1.0);
  EXPECT_EQ(ExactPressureShapeFactor(1e-300), 1.0);
  EXPECT_EQ(ExactDragShapeFactor(std::numeric_limits<double>::infinity()), 0.0);
  EXPECT_EQ(ExactPressureShapeFactor(std::numeric_limits<double>::infinity()), 0.0);
  for (const double r : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(std::isnan(ExactDragShapeFactor(r)));
    EXPECT_TRUE(std::isnan(ExactPressureShapeFactor(r)));
  }
}

}  // namespace
}  // namespace morvane
