// The feed section's plug (Darnell & Mol) and the delay zone: the balance's
// figures for a 6 cm screw, the frictionless screw and the shallow
// channel's limits, the pressure's exponential rise and its powers, the
// capacity and the refusal above it, the pressure's stop, and the delay's
// film against its own equation and the melting film it becomes.
#include <gtest/gtest.h>

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "model/ChannelGeometry.h"
#include "screw/ChannelMelt.h"
#include "screw/March.h"
#include "screw/Melting.h"
#include "screw/ScrewError.h"
#include "screw/SolidsConveying.h"
#include "tests/support/Screws.h"

namespace morvane::screw {
namespace {

constexpr double kPiD = std::numbers::pi;

// D = 6, t = 6, e = 0.6 at 50 rpm; f_b = 0.5, f_s = 0.25, rho_b = 0.5.
struct TFeedCase {
  // The helix angle is atan(6 / (6 pi)) = 0.308 rad, and the width cos(phi) (6 - 0.6) = 5.15 cm.
  TChannelGeometry Geometry = TChannelGeometry::Of(6, 6, 0.6);
  // Reads Geometry in its own initializer, so it must stay declared after it. At 50 rpm, pi * 6 *
  // 50 / 60 = 15.7 cm/s.
  double Vb = Geometry.BarrelSpeedAtRpm(50);
  TFeedFriction Friction{0.5, 0.25};
  double Bulk = 0.5;
};

// 1000 g over 3600 s is 1 / 3.6, so 25 kg/hr is 6.94 g/s. Multiplying a mass flow by 3.6 turns it
// back into kg/hr, as the capacity checks do.
double GramsPerSecond(double kgPerHour) { return kgPerHour / 3.6; }

TEST(SolidsConveying, TheBalanceGivesTheSixCentimetreScrewsFigures) {
  const TFeedCase c;
  const TPlugSection s = PlugSectionAt(c.Geometry, 0.8, c.Friction);
  EXPECT_NEAR(s.K, 0.589065, 1e-6);
  EXPECT_NEAR(s.M0, 0.471710, 1e-6);
  const TFeedCapacity cap = FeedCapacityAt(s, c.Vb, c.Bulk);
  EXPECT_NEAR(cap.Angle, 0.619907, 1e-6);
  EXPECT_NEAR(cap.MassFlow * 3.6, 73.2104, 1e-4);
  // At the capacity the pressure neither rises nor falls.
  EXPECT_NEAR(PlugPressureGradient(s, c.Friction, cap.Angle), 0, 1e-12);
  // The rate is about a third of the 73.2 kg/hr capacity, so an angle exists. It is optional
  // because a rate may have none, hence the assertion before it is dereferenced.
  const std::optional<double> theta = ConveyingAngle(s, c.Vb, c.Bulk, GramsPerSecond(25));
  ASSERT_TRUE(theta);
  EXPECT_NEAR(*theta, 0.0980991, 1e-7);
  const double gamma = PlugPressureGradient(s, c.Friction, *theta);
  EXPECT_NEAR(gamma, 0.290691, 1e-6);
  // The angle carries the flow back, and the gradient meets the balance
  // cos(theta) = K sin(theta) + M with M's pressure term.
  EXPECT_NEAR(PlugMassFlow(s, c.Vb, c.Bulk, *theta), GramsPerSecond(25), 1e-12 * GramsPerSecond(25));
  // M0 holds the part without pressure, the second term the part proportional to gamma. Here they
  // are 0.4717 and 0.4658, and K sin(theta) adds 0.0577: together 0.9952, which is cos(0.0981).
  const double M =
      s.M0 + s.Depth * s.MeanWidth / (c.Friction.Barrel * s.Width) * std::sin(s.MeanAngle) * s.MeanFactor * gamma;
  EXPECT_NEAR(std::cos(*theta), s.K * std::sin(*theta) + M, 1e-14);
  // Over a feed zone of 6 turns the plug would need ln(P2 / P1) = 34.5.
  EXPECT_NEAR(gamma * c.Geometry.DownChannelLength(36), 34.5, 0.05);
}

TEST(SolidsConveying, AFrictionlessScrewMeetsItsClosedForms) {
  const TFeedCase c;
  // Without screw friction the balance loses M0 altogether, and K reduces to the tangent of the
  // helix angle, so angle, capacity and gradient can all be written by hand.
  const TFeedFriction f{0.5, 0};
  const double phi = c.Geometry.HelixAngle;
  for (const double H : {0.1, 0.5, 0.8, 1.5, 2.5}) {
    SCOPED_TRACE(H);
    const TPlugSection s = PlugSectionAt(c.Geometry, H, f);
    EXPECT_NEAR(s.K, std::tan(phi), 1e-14);
    EXPECT_EQ(s.M0, 0);
    const TFeedCapacity cap = FeedCapacityAt(s, c.Vb, c.Bulk);
    // With no pressure term and M0 = 0 the balance is cos(theta) = tan(phi) sin(theta), which
    // gives theta = pi / 2 - phi, about 1.263 rad here.
    EXPECT_NEAR(cap.Angle, kPiD / 2 - phi, 1e-12);
    const double mdot0 = c.Bulk * c.Vb * std::sin(phi) * std::cos(phi) * s.AxialArea;
    EXPECT_NEAR(cap.MassFlow, mdot0, 1e-12 * mdot0);
    for (const double share : {0.1, 0.5, 0.9}) {
      // Dereferenced unchecked, since each share is below 1 and the rate therefore below the
      // capacity.
      const double theta = *ConveyingAngle(s, c.Vb, c.Bulk, share * mdot0);
      // 6 / (6 - H) is the barrel diameter over the mean channel diameter, 1.154 at H = 0.8. The
      // cosine reaches zero at theta = pi / 2 - phi, so the gradient vanishes at the capacity, as
      // it must.
      const double gamma = f.Barrel * (6 / (6 - H)) * std::cos(theta + phi) / H;
      EXPECT_NEAR(PlugPressureGradient(s, f, theta), gamma, 1e-12 * gamma);
    }
  }
}

TEST(SolidsConveying, AShallowChannelsGradientApproachesItsLimit) {
  const TFeedCase c;
  const auto& f = c.Friction;
  const double phi = c.Geometry.HelixAngle;
  // Starts at 1 so that the first depth only has to come within 0.2 of the limit; each later depth
  // is then held against the one before.
  double before = 1;
  for (const double H : {0.06, 0.006, 0.0006, 0.00006}) {
    SCOPED_TRACE(H);
    const TPlugSection s = PlugSectionAt(c.Geometry, H, f);
    // The angle is fixed rather than solved from a flow, so that the depth alone changes between
    // passes.
    const double theta = 0.3;
    // Depth times gradient stays finite as H goes to zero. The 2 H / W is the two flanks' friction
    // beside the root's, about 0.023 at H = 0.06.
    const double limit =
        f.Barrel * (std::cos(theta + phi) - f.Screw * std::sin(theta + phi)) - f.Screw * (1 + 2 * H / s.Width);
    const double gap = std::abs(H * PlugPressureGradient(s, f, theta) / limit - 1);
    EXPECT_LT(gap, 3 * H) << "the difference falls with H/D";
    // Each depth is a tenth of the last, so an error of first order in H falls about tenfold; a
    // fivefold fall is asked, which leaves room for higher orders.
    EXPECT_LT(gap, before / 5);
    before = gap;
  }
}

TEST(SolidsConveying, AConstantDepthRaisesThePressureExponentiallyWithItsPowers) {
  const TFeedCase c;
  const double H = 0.8;
  const double mdot = GramsPerSecond(25);
  const double length = 30;  // cm down the channel
  const double p1 = 0.03 * kDynPerKgf;
  // One constant depth cut in two at 10 cm: the joint must leave no trace in the pressures or the
  // powers, and one of the rows lies exactly on it.
  const std::vector<TFeedStretch> path{{length / 3, H, H}, {2 * length / 3, H, H}};
  const std::vector<double> rows{0, 5, length / 3, 20, length};
  const TFeedMarch m = MarchFeed(c.Geometry, c.Friction, c.Bulk, c.Vb, mdot, path, p1, rows);
  const TPlugSection s = PlugSectionAt(c.Geometry, H, c.Friction);
  const double theta = *ConveyingAngle(s, c.Vb, c.Bulk, mdot);
  const double gamma = PlugPressureGradient(s, c.Friction, theta);
  ASSERT_EQ(m.RowPressures.size(), rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k)
    EXPECT_NEAR(m.RowPressures[k], p1 * std::exp(gamma * rows[k]), 1e-12 * m.RowPressures[k]);
  // gamma is 0.2907 per cm as in the balance's test, so over 30 cm the exponent is 8.72 and 0.03
  // kgf/cm2 grows to about 184, still short of the pressure limit.
  const double p2 = p1 * std::exp(gamma * length);
  EXPECT_NEAR(m.EndPressure, p2, 1e-12 * p2);
  EXPECT_EQ(m.InletAngle, theta);
  // The barrel's drag power per unit length is f_b W Vb cos(theta) P. With P = p1 exp(gamma z),
  // its integral over the length is (p2 - p1) / gamma times the constant factors.
  const double shaft = c.Friction.Barrel * s.Width * c.Vb * std::cos(theta) * (p2 - p1) / gamma;
  EXPECT_NEAR(m.ShaftPower, shaft, 1e-11 * shaft);
  // The volume flow, mass flow over bulk density, times the pressure rise: 6.94 / 0.5 = 13.9 cm3/s
  // here.
  EXPECT_NEAR(m.PressureWork, mdot / c.Bulk * (p2 - p1), 1e-12 * m.PressureWork);
  EXPECT_NEAR(m.ShaftPower, m.BarrelFriction + m.ScrewFriction + m.PressureWork, 1e-12 * m.ShaftPower);
  EXPECT_GT(m.BarrelFriction, 0);
  EXPECT_GT(m.ScrewFriction, 0);
  EXPECT_FALSE(m.PressureLimitAt);
  EXPECT_NEAR(m.Capacity.MassFlow, FeedCapacityAt(s, c.Vb, c.Bulk).MassFlow, 1e-15);
}

TEST(SolidsConveying, ATaperFollowsTheLocalLawAndItsLeastCapacity) {
  const TFeedCase c;
  const double mdot = GramsPerSecond(20);
  const double p1 = 0.05 * kDynPerKgf;
  const TFeedStretch taper{25, 1.0, 0.5};
  const std::vector<TFeedStretch> path{{5, 1.0, 1.0}, taper};
  // The inlet, the joint, a point 7.5 cm into the taper where the depth is 0.85, and the end of
  // the path.
  const std::vector<double> rows{0, 5, 12.5, 30};
  const TFeedMarch m = MarchFeed(c.Geometry, c.Friction, c.Bulk, c.Vb, mdot, path, p1, rows);
  // The mass flow is the same at every depth, so the conveying angle has to be solved anew for
  // each one before the gradient is taken.
  const auto gammaAt = [&](double H) {
    const TPlugSection s = PlugSectionAt(c.Geometry, H, c.Friction);
    return PlugPressureGradient(s, c.Friction, *ConveyingAngle(s, c.Vb, c.Bulk, mdot));
  };
  using Quadrature = boost::math::quadrature::gauss_kronrod<double, 61>;
  // Since d ln(P) / dz = gamma, the integral of gamma adds directly to the logarithm of the
  // pressure. z counts from the start of the taper, not of the path.
  const auto lnRise = [&](double z) {
    return Quadrature::integrate([&](double s) { return gammaAt(1.0 - 0.5 * s / 25); }, 0.0, z, 10, 1e-14);
  };
  const double atStart = std::log(p1) + 5 * gammaAt(1.0);
  ASSERT_EQ(m.RowPressures.size(), rows.size());
  EXPECT_NEAR(std::log(m.RowPressures[1]), atStart, 1e-12);
  EXPECT_NEAR(std::log(m.RowPressures[2]), atStart + lnRise(7.5), 1e-9);
  EXPECT_NEAR(std::log(m.EndPressure), atStart + lnRise(25), 1e-9);
  EXPECT_EQ(m.RowPressures[3], m.EndPressure);
  // The shaft's power over the taper: f_b W Vb cos(theta) P integrated.
  const auto shaftAt = [&](double s) {
    const double H = 1.0 - 0.5 * s / 25;
    const TPlugSection sec = PlugSectionAt(c.Geometry, H, c.Friction);
    const double theta = *ConveyingAngle(sec, c.Vb, c.Bulk, mdot);
    // The pressure at s is itself an integral from the taper's start, so the outer quadrature
    // calls the inner one at each of its points.
    return c.Friction.Barrel * sec.Width * c.Vb * std::cos(theta) * std::exp(atStart + lnRise(s));
  };
  const TPlugSection first = PlugSectionAt(c.Geometry, 1.0, c.Friction);
  const double theta1 = *ConveyingAngle(first, c.Vb, c.Bulk, mdot);
  // Over the constant stretch the integral of exp(gamma z) is expm1(5 gamma) / gamma; the taper
  // has no such closed form and is integrated numerically.
  const double shaft =
      c.Friction.Barrel * first.Width * c.Vb * std::cos(theta1) * p1 * std::expm1(5 * gammaAt(1.0)) / gammaAt(1.0) +
      Quadrature::integrate(shaftAt, 0.0, 25.0, 6, 1e-12);
  EXPECT_NEAR(m.ShaftPower, shaft, 1e-8 * shaft);
  // The least capacity is the shallowest depth's here.
  const double least = FeedCapacityAt(PlugSectionAt(c.Geometry, 0.5, c.Friction), c.Vb, c.Bulk).MassFlow;
  EXPECT_NEAR(m.Capacity.MassFlow, least, 1e-9 * least);
  EXPECT_NEAR(m.CapacityAt, 30, 1e-6);
}

TEST(SolidsConveying, ARateAboveTheCapacityIsRefusedWithTheCapacity) {
  const TFeedCase c;
  const double p1 = 0.03 * kDynPerKgf;
  const struct {
    const char* Name;
    std::vector<TFeedStretch> Path;
    double Least;  // depth of the least capacity
  } cases[] = {
      {"constant depth", {{20, 0.8, 0.8}}, 0.8},
      {"a taper: its shallow end", {{10, 0.8, 0.8}, {20, 0.8, 0.4}}, 0.4},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    const double cap = FeedCapacityAt(PlugSectionAt(c.Geometry, k.Least, c.Friction), c.Vb, c.Bulk).MassFlow;
    // A rate one part in 1e9 below the capacity must still pass, which places the refusal at the
    // capacity itself and not at some margin under it.
    EXPECT_NO_THROW(MarchFeed(c.Geometry, c.Friction, c.Bulk, c.Vb, cap * (1 - 1e-9), k.Path, p1, {}));
    try {
      MarchFeed(c.Geometry, c.Friction, c.Bulk, c.Vb, cap * 1.01, k.Path, p1, {});
      ADD_FAILURE() << "a rate above the capacity is refused";
    } catch (const TScrewError& e) {
      EXPECT_EQ(e.Kind(), TScrewErrorKind::NoSolution);
      EXPECT_EQ(e.Field(), "feed capacity");
      ASSERT_TRUE(e.Value());
      // The error carries the capacity in kg/hr, not the rate asked for: at constant depth 0.8, a
      // rate of 73.94 is refused with 73.21.
      EXPECT_NEAR(*e.Value(), cap * 3.6, 1e-9 * cap);
    }
  }
}

TEST(SolidsConveying, ThePressureStopsAtItsLimitAndSaysWhere) {
  const TFeedCase c;
  const double H = 0.8;
  const double mdot = GramsPerSecond(5);
  const double p1 = 0.03 * kDynPerKgf;
  // At this low flow gamma is about 0.324 per cm, so 200 cm would raise ln(P) by some 65 were the
  // pressure not stopped.
  const std::vector<TFeedStretch> path{{200, H, H}};
  const TFeedMarch m = MarchFeed(c.Geometry, c.Friction, c.Bulk, c.Vb, mdot, path, p1, std::vector<double>{0, 200});
  const TPlugSection s = PlugSectionAt(c.Geometry, H, c.Friction);
  const double gamma = PlugPressureGradient(s, c.Friction, *ConveyingAngle(s, c.Vb, c.Bulk, mdot));
  ASSERT_TRUE(m.PressureLimitAt);
  // Solves 0.03 exp(gamma z) = limit for z; both pressures are in kgf/cm2, so their ratio needs no
  // conversion.
  EXPECT_NEAR(*m.PressureLimitAt, std::log(kFeedPressureLimit / 0.03) / gamma, 1e-9);
  EXPECT_NEAR(m.EndPressure / kDynPerKgf, kFeedPressureLimit, 1e-6 * kFeedPressureLimit);
  for (const double p : m.RowPressures) EXPECT_LE(p, m.EndPressure * (1 + 1e-12));
}

TEST(SolidsConveying, BadFrictionAndThroatStressAreRefused) {
  const TFeedCase c;
  const std::vector<TFeedStretch> path{{20, 0.8, 0.8}};
  const struct {
    TFeedFriction Friction;
    // In dyn/cm2. The exponential law multiplies this stress, so a start of zero could never grow.
    double Start;
    const char* Field;
  } cases[] = {
      {{0, 0.25}, 1e4, "friction barrel"},
      {{0.5, -0.1}, 1e4, "friction screw"},
      {{0.5, 5}, 1e4, "friction screw"},  // locks the plug
      {{0.5, 0.25}, 0, "throat stress"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Field);
    try {
      // Each case spoils a single input, and 1 g/s is far below the capacity of the unspoiled
      // feed, so the refusal can only come from that input.
      MarchFeed(c.Geometry, k.Friction, c.Bulk, c.Vb, 1, path, k.Start, {});
      ADD_FAILURE() << "refused";
    } catch (const TScrewError& e) {
      EXPECT_EQ(e.Kind(), TScrewErrorKind::Input);
      EXPECT_EQ(e.Field(), k.Field);
    }
  }
}

// The pellets of the delay zone's figure: a bulk density of 0.5.
TMeltingData Polymer() { return test::PolymerPellets(0.5); }

TEST(DelayZone, ItsFilmIsTheMeltingFilmOverTheWidthItsLengthGives) {
  const TFeedCase c;
  const TMeltingData d = Polymer();
  const TNewtonianChannelMelt newtonian(2000, 0, 0);
  const TPowerLawChannelMelt powerLaw(20000, 0.45, 200, 0.01);
  const TChannelMelt* melts[] = {&newtonian, &powerLaw};
  const double H = 0.8;
  const double mdot = GramsPerSecond(25);
  const double phi = c.Geometry.HelixAngle;
  const double W = c.Geometry.Width;
  for (const TChannelMelt* melt : melts) {
    for (const double delta : {0.005, 0.02, 0.05}) {
      SCOPED_TRACE(delta);
      const std::vector<TDelayStretch> path{{{100, H, H}, 220}};
      const std::optional<TDelay> delay = DelayZone(d, *melt, c.Vb, phi, W, mdot, delta, path);
      ASSERT_TRUE(delay);
      // The solid bed's speed down the channel, from continuity over the full width and depth.
      const double bedSpeed = mdot / (d.SolidDensity * W * H);
      // While the bed travels the delay's length, the barrel sweeps across it at Vb sin(phi); that
      // distance is the bed width over which a melting film would grow to the same thickness.
      const double X = c.Vb * std::sin(phi) * delay->Length / bedSpeed;
      const TFilm film = FilmAt(d, *melt, {c.Vb, phi, 220}, bedSpeed, X);
      EXPECT_NEAR(film.Thickness, delta, 1e-12 * delta);
    }
  }
  // No clearance: no delay.
  const std::vector<TDelayStretch> path{{{100, H, H}, 220}};
  // A zero length is still a result, unlike the empty optional of a path that ends before the film
  // has filled the clearance.
  EXPECT_EQ(DelayZone(d, newtonian, c.Vb, phi, W, mdot, 0, path)->Length, 0);
}

TEST(DelayZone, TheSixCentimetreScrewsFigure) {
  // delta = 0.02 cm, 25 kg/hr, a barrel at 220 degC over the 0.8 cm channel;
  // a power-law melt (m = 20000 P s^(n-1) at 200 degC, n = 0.4, b = 0.01 1/K)
  // and a melt conductivity of 0.18 W/(m K).
  const TFeedCase c;
  TMeltingData d = Polymer();
  d.MeltConductivity = 0.18;
  const TPowerLawChannelMelt melt(20000, 0.4, 200, 0.01);
  const std::vector<TDelayStretch> path{{{100, 0.8, 0.8}, 220}};
  const std::optional<TDelay> delay =
      DelayZone(d, melt, c.Vb, c.Geometry.HelixAngle, c.Geometry.Width, GramsPerSecond(25), 0.02, path);
  ASSERT_TRUE(delay);
  EXPECT_NEAR(delay->Length, 0.84530, 5e-6);
}

TEST(DelayZone, AcrossZonesAndTapersItMeetsItsEquation) {
  const TFeedCase c;
  const TMeltingData d = Polymer();
  const TPowerLawChannelMelt melt(20000, 0.45, 200, 0.01);
  const double mdot = GramsPerSecond(25);
  const double phi = c.Geometry.HelixAngle;
  const double W = c.Geometry.Width;
  const double delta = 0.04;
  // Depth, taper and barrel temperature all change along the path, with joints at 0.5 and 1.5 cm,
  // so the growth rate has to be taken afresh in each stretch.
  const std::vector<TDelayStretch> path{{{0.5, 0.8, 0.8}, 180}, {{1.0, 0.8, 0.6}, 240}, {{30, 0.6, 0.6}, 200}};
  const std::optional<TDelay> delay = DelayZone(d, melt, c.Vb, phi, W, mdot, delta, path);
  ASSERT_TRUE(delay);
  // d(delta^2)/dz = 2 S / (V_sz rho_m Lambda) by fine midpoint steps.
  const double lambda = (2.3 * 85 + 130) * 1e7;
  double grown = 0;
  double z = 0;
  std::size_t part = 0;
  double zPart = 0;
  const double step = 1e-5;
  // Sums delta^2 and not delta, because the square's rate is finite from a film of zero thickness
  // while the thickness's own rate is not. The target is 0.04^2 = 0.0016 cm2.
  while (grown < delta * delta) {
    while (zPart + path[part].Stretch.Length <= z + step / 2) zPart += path[part++].Stretch.Length;
    const TFeedStretch& s = path[part].Stretch;
    const double H = s.StartDepth + (s.EndDepth - s.StartDepth) * (z + step / 2 - zPart) / s.Length;
    const double vsz = mdot / (d.SolidDensity * W * H);
    // The barrel's speed relative to the bed, by the law of cosines for two velocities at the
    // helix angle to each other.
    const double vj = std::sqrt(c.Vb * c.Vb + vsz * vsz - 2 * c.Vb * vsz * std::cos(phi));
    const double T = (path[part].BarrelTemperature + d.MeltingPoint) / 2;
    const double S =
        0.25e5 * (path[part].BarrelTemperature - d.MeltingPoint) + melt.Viscosity(vj / delta, T) * vj * vj / 2;
    // S joins the heat conducted from the barrel, 0.25 W/(m K) being 0.25e5 erg/(cm s K), and half
    // the film's dissipation. The shear rate is taken at the final thickness delta, not the
    // growing one. lambda is 325.5 J/g in erg/g.
    const double rate = 2 * S / (vsz * d.MeltDensity * lambda);
    // The last step would overshoot, so only the fraction of it that is still needed is added;
    // otherwise z would be off by up to a whole step.
    if (grown + rate * step >= delta * delta) {
      z += (delta * delta - grown) / rate;
      break;
    }
    grown += rate * step;
    z += step;
  }
  EXPECT_NEAR(delay->Length, z, 1e-6);
  EXPECT_GT(delay->Length, 1.5) << "the delay reaches the third stretch";
  // Stretches count from zero, so 2 is the third one, which begins at 1.5 cm.
  EXPECT_EQ(delay->EndStretch, 2u);
  // A path that ends first gives none.
  const std::vector<TDelayStretch> shortPath{{{0.5, 0.8, 0.8}, 180}};
  // This path is only the first 0.5 cm of the one above, where the film needed more than 1.5 cm.
  EXPECT_FALSE(DelayZone(d, melt, c.Vb, phi, W, mdot, delta, shortPath));
}

}  // namespace
}  // namespace morvane::screw
