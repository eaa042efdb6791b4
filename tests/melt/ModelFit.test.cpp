// Fitting a viscosity law to measured points: exact data from each model's
// closed form (written out here in SI, not through the melt layer's laws, so
// that a unit or sign slip between the two shows) gives its parameters back;
// scattered data gives standard errors that cover the truth as often as they
// should; data that cannot fix a model is refused with the reason.
#include "melt/ModelFit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace morvane::melt {
namespace {

// eta in Pa s at a shear rate (1/s) and temperature (degC).
using TClosedForm = std::function<double(double, double)>;

TClosedForm PowerLaw(double m, double n, double b, double T0) {
  return [=](double rate, double T) { return m * std::exp(-b * (T - T0)) * std::pow(rate, n - 1); };
}

TClosedForm CarreauYasuda(double eta0, double lambda, double a, double n, double b, double T0) {
  return [=](double rate, double T) {
    const double aT = std::exp(-b * (T - T0));
    return eta0 * aT * std::pow(1 + std::pow(lambda * aT * rate, a), (n - 1) / a);
  };
}

TClosedForm CrossWlf(double n, double tauStar, double D1, double D2, double A1, double A2) {
  return [=](double rate, double T) {
    const double excess = T + 273.15 - D2;
    const double eta0 = D1 * std::exp(-A1 * excess / (A2 + excess));
    return eta0 / (1 + std::pow(eta0 * rate / tauStar, 1 - n));
  };
}

// `perDecade` points a decade from `low` to `high` 1/s at each temperature.
std::vector<TFitPoint> Sample(const TClosedForm& law, const std::vector<double>& temperatures, double low = 10,
                              double high = 1e4, int perDecade = 4) {
  std::vector<TFitPoint> points;
  const int steps = static_cast<int>(std::lround(std::log10(high / low) * perDecade));
  for (const double T : temperatures)
    for (int k = 0; k <= steps; ++k) {
      const double rate = low * std::pow(10.0, static_cast<double>(k) / perDecade);
      points.push_back({rate, law(rate, T), T});
    }
  return points;
}

// Polystyrene, Styron 678E, in SI: eta0(230 degC) = 1211 Pa s.
constexpr double kPsN = 0.252, kPsTauStar = 30800, kPsD1 = 4.76e10, kPsD2 = 373.15, kPsA1 = 25.7, kPsA2 = 61.06;
// LDPE (Rao): eta = K exp(-beta T) gamma_dot^(n - 1), T in degC; 373.1 Pa s at 200 degC and 500 1/s.
constexpr double kLdpeK = 135990, kLdpeN = 0.3286, kLdpeBeta = 0.00863;

struct TExactCase {
  const char* Name;
  TFitModel Model;
  TClosedForm Law;
  std::vector<double> Temperatures;
  TFitOptions Options;
  std::vector<double> Expected;  // every parameter, FitParameters order
  std::vector<TFitRole> Roles;
  double Low = 10, High = 1e4;
};

TFitOptions Reference(double T0) {
  TFitOptions o;
  o.ReferenceTemperature = T0;
  return o;
}

TFitOptions Wlf(double D2, double A2, std::optional<double> A1 = std::nullopt) {
  TFitOptions o;
  o.WlfD2 = D2;
  o.WlfA2 = A2;
  o.WlfA1 = A1;
  return o;
}

constexpr TFitRole F = TFitRole::Fitted, G = TFitRole::Given, H = TFitRole::Held;

// Exact data leaves no residual: the solver stops where its steps in the
// unbounded variables fall below 1e-12 of their size, and the parameters are
// then limited by rounding in the residuals (1e-16) times the problem's
// conditioning (under 1e6 for these designs, T0 at 0 degC included). 1e-6
// keeps a wide margin and still catches any fault of units (a factor 10),
// of a sign, or of a start that ended in another minimum.
constexpr double kExactTolerance = 1e-6;

TEST(ModelFit, ExactDataGivesTheParametersBack) {
  const std::vector<TExactCase> cases = {
      {"power law, one temperature",
       TFitModel::PowerLaw,
       PowerLaw(24000, 0.35, 0, 200),
       {200},
       {},
       {24000, 0.35, 0, 200},
       {F, F, H, H}},
      {"power law, LDPE at three temperatures from T0 = 0",
       TFitModel::PowerLaw,
       PowerLaw(kLdpeK, kLdpeN, kLdpeBeta, 0),
       {180, 200, 220},
       Reference(0),
       {kLdpeK, kLdpeN, kLdpeBeta, 0},
       {F, F, F, G}},
      {"power law, two temperatures, T0 the lower",
       TFitModel::PowerLaw,
       PowerLaw(9000, 0.6, 0.02, 190),
       {190, 230},
       {},
       {9000, 0.6, 0.02, 190},
       {F, F, F, H}},
      {"Carreau-Yasuda, one temperature",
       TFitModel::CarreauYasuda,
       CarreauYasuda(5000, 0.1, 0.8, 0.3, 0, 210),
       {210},
       {},
       {5000, 0.1, 0.8, 0.3, 0, 0, 210},
       {F, F, F, F, H, H, H},
       0.1,
       1e4},
      {"Carreau-Yasuda, three temperatures",
       TFitModel::CarreauYasuda,
       CarreauYasuda(3000, 0.02, 2, 0.4, 0.015, 200),
       {180, 200, 220},
       {},
       {3000, 0.02, 2, 0.4, 0, 0.015, 200},
       {F, F, F, F, H, F, H},
       1,
       1e5},
      {"Cross-WLF, one temperature, A1 given",
       TFitModel::CrossWlf,
       CrossWlf(kPsN, kPsTauStar, kPsD1, kPsD2, kPsA1, kPsA2),
       {230},
       Wlf(kPsD2, kPsA2, kPsA1),
       {kPsN, kPsTauStar, kPsD1, kPsD2, kPsA1, kPsA2},
       {F, F, F, G, G, G},
       1,
       1e4},
      {"Cross-WLF, PS at three temperatures",
       TFitModel::CrossWlf,
       CrossWlf(kPsN, kPsTauStar, kPsD1, kPsD2, kPsA1, kPsA2),
       {200, 230, 260},
       Wlf(kPsD2, kPsA2),
       {kPsN, kPsTauStar, kPsD1, kPsD2, kPsA1, kPsA2},
       {F, F, F, G, F, G},
       1,
       1e4},
      {"Cross-WLF, two temperatures, default A2",
       TFitModel::CrossWlf,
       CrossWlf(0.3, 1e5, 1e12, 380, 30, 51.6),
       {210, 250},
       Wlf(380, 51.6),
       {0.3, 1e5, 1e12, 380, 30, 51.6},
       {F, F, F, G, F, G},
       1,
       1e4},
  };
  for (const TExactCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TFitPoint> points = Sample(c.Law, c.Temperatures, c.Low, c.High);
    const TModelFit fit = FitModel(points, c.Model, c.Options);
    ASSERT_EQ(fit.Values.size(), c.Expected.size());
    for (std::size_t i = 0; i < c.Expected.size(); ++i) {
      SCOPED_TRACE(std::string(FitParameters(c.Model)[i].Name));
      EXPECT_EQ(fit.Values[i].Role, c.Roles[i]);
      EXPECT_NEAR(fit.Values[i].Value, c.Expected[i], kExactTolerance * std::max(1.0, std::abs(c.Expected[i])));
      EXPECT_EQ(fit.Values[i].StandardError.has_value(), c.Roles[i] == F);
    }
    EXPECT_LT(fit.RmsLog, 1e-9);
    EXPECT_NEAR(fit.R2, 1, 1e-12);
    EXPECT_EQ(fit.Points, points.size());
    EXPECT_EQ(fit.Temperatures, c.Temperatures);
    // The fitted law is the program's: it gives the points' viscosities.
    for (const TFitPoint& p : points)
      EXPECT_NEAR(FittedViscosity(fit, p.ShearRate, p.Temperature), p.Viscosity, 1e-6 * p.Viscosity);
  }
}

// The textbook figures the fitted laws must meet.
TEST(ModelFit, ReferenceFigures) {
  const TModelFit ldpe =
      FitModel(Sample(PowerLaw(kLdpeK, kLdpeN, kLdpeBeta, 0), {170, 200, 230}), TFitModel::PowerLaw, Reference(0));
  EXPECT_NEAR(FittedViscosity(ldpe, 500, 200), 373.1, 0.05);
  const TModelFit ps = FitModel(Sample(CrossWlf(kPsN, kPsTauStar, kPsD1, kPsD2, kPsA1, kPsA2), {200, 230, 260}, 1),
                                TFitModel::CrossWlf, Wlf(kPsD2, kPsA2));
  // eta0(230 degC): the Cross law's plateau, far below tau*/eta0 = 25 1/s.
  EXPECT_NEAR(FittedViscosity(ps, 1e-9, 230), 1211, 0.5);
}

// With scatter of a known size the standard errors are what the scatter
// gives: over many seeded data sets each parameter lies within two standard
// errors of the truth about 95 % of the time, and the errors match the
// spread of the estimates.
TEST(ModelFit, StandardErrorsMatchTheScatter) {
  struct TCase {
    const char* Name;
    TFitModel Model;
    TClosedForm Law;
    TFitOptions Options;
    std::vector<double> Truth;
  };
  const std::vector<TCase> cases = {
      {"power law", TFitModel::PowerLaw, PowerLaw(24000, 0.35, 0.01, 230), {}, {24000, 0.35, 0.01, 230}},
      {"Cross-WLF",
       TFitModel::CrossWlf,
       CrossWlf(kPsN, kPsTauStar, kPsD1, kPsD2, kPsA1, kPsA2),
       Wlf(kPsD2, kPsA2),
       {kPsN, kPsTauStar, kPsD1, kPsD2, kPsA1, kPsA2}},
  };
  constexpr int kSets = 40;
  constexpr double kScatter = 0.03;  // in ln(viscosity): about 3 %
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TFitPoint> exact = Sample(c.Law, {200, 230, 260}, 1, 1e4);
    std::mt19937 random(20261216);
    std::normal_distribution<double> noise(0, kScatter);
    std::vector<int> covered(c.Truth.size(), 0);
    std::vector<double> sumSquaredError(c.Truth.size(), 0), sumVariance(c.Truth.size(), 0);
    for (int set = 0; set < kSets; ++set) {
      std::vector<TFitPoint> points = exact;
      for (TFitPoint& p : points) p.Viscosity *= std::exp(noise(random));
      const TModelFit fit = FitModel(points, c.Model, c.Options);
      EXPECT_NEAR(fit.RmsLog, kScatter, kScatter / 2);
      for (std::size_t i = 0; i < c.Truth.size(); ++i) {
        if (!fit.Values[i].StandardError) continue;
        const double error = fit.Values[i].Value - c.Truth[i];
        const double se = *fit.Values[i].StandardError;
        if (std::abs(error) <= 2 * se) ++covered[i];
        sumSquaredError[i] += error * error;
        sumVariance[i] += se * se;
      }
    }
    for (std::size_t i = 0; i < c.Truth.size(); ++i) {
      if (sumVariance[i] == 0) continue;
      SCOPED_TRACE(std::string(FitParameters(c.Model)[i].Name));
      EXPECT_GE(covered[i], kSets * 8 / 10);
      // Parameters in logarithms (D1 over decades) are skewed; the ratio of
      // spreads still stays near 1 when the errors are carried back right.
      const double ratio = std::sqrt(sumSquaredError[i] / sumVariance[i]);
      EXPECT_GT(ratio, 0.6);
      EXPECT_LT(ratio, 1.6);
    }
  }
}

TEST(ModelFit, ShearThickeningDataHoldsTheFlowIndexAtItsBound) {
  // A Newtonian melt: n = 1 is the bound, m is then the viscosity.
  const TModelFit fit = FitModel(Sample(PowerLaw(800, 1, 0, 0), {200}), TFitModel::PowerLaw, {});
  EXPECT_EQ(fit.Values[1].Role, TFitRole::AtBound);
  EXPECT_EQ(fit.Values[1].Value, 1);
  EXPECT_FALSE(fit.Values[1].StandardError.has_value());
  EXPECT_NEAR(fit.Values[0].Value, 800, 800 * 1e-9);
  EXPECT_EQ(fit.FittedCount, 1u);
}

TEST(ModelFit, TheWorstPointIsTheLargestResidual) {
  std::vector<TFitPoint> points = Sample(PowerLaw(24000, 0.35, 0, 200), {200});
  points[5].Viscosity *= 1.5;
  const TModelFit fit = FitModel(points, TFitModel::PowerLaw, {});
  EXPECT_EQ(fit.Worst, 5u);
  EXPECT_GT(fit.Residuals[5], -std::log(1.5));
  EXPECT_LT(fit.Residuals[5], 0);
  EXPECT_NEAR(fit.Fitted[5], points[5].Viscosity * std::exp(fit.Residuals[5]), 1e-9 * fit.Fitted[5]);
  EXPECT_LT(fit.R2, 1);
}

TEST(ModelFit, DataThatCannotFixTheModelIsRefused) {
  const TClosedForm ps = CrossWlf(kPsN, kPsTauStar, kPsD1, kPsD2, kPsA1, kPsA2);
  struct TCase {
    const char* Name;
    std::vector<TFitPoint> Points;
    TFitModel Model;
    TFitOptions Options;
    TFitErrorKind Kind;
  };
  std::vector<TFitPoint> oneRate = {{100, 500, 200}, {100, 510, 200}, {100, 490, 200}};
  const std::vector<TCase> cases = {
      {"nothing", {}, TFitModel::PowerLaw, {}, TFitErrorKind::NoPoints},
      {"two points for m and n",
       {{10, 900, 200}, {100, 400, 200}},
       TFitModel::PowerLaw,
       {},
       TFitErrorKind::TooFewPoints},
      {"four points for Carreau-Yasuda's four",
       Sample(CarreauYasuda(5000, 0.1, 0.8, 0.3, 0, 200), {200}, 10, 1e4, 1),
       TFitModel::CarreauYasuda,
       {},
       TFitErrorKind::TooFewPoints},
      {"one shear rate", oneRate, TFitModel::PowerLaw, {}, TFitErrorKind::Undetermined},
      {"a viscosity of 0",
       {{10, 900, 200}, {100, 0, 200}, {1000, 90, 200}},
       TFitModel::PowerLaw,
       {},
       TFitErrorKind::BadPoint},
      {"Cross-WLF without D2", Sample(ps, {230}), TFitModel::CrossWlf, {}, TFitErrorKind::MissingWlfD2},
      {"a point below D2", Sample(ps, {90, 230}), TFitModel::CrossWlf, Wlf(kPsD2, kPsA2), TFitErrorKind::BelowWlfD2},
      {"A2 of 0", Sample(ps, {230}), TFitModel::CrossWlf, Wlf(kPsD2, 0), TFitErrorKind::BadOption},
      {"T0 below absolute zero", Sample(PowerLaw(24000, 0.35, 0, 200), {200}), TFitModel::PowerLaw, Reference(-300),
       TFitErrorKind::BadOption},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      (void)FitModel(c.Points, c.Model, c.Options);
      ADD_FAILURE() << "no error";
    } catch (const TModelFitError& e) {
      EXPECT_EQ(e.FitKind, c.Kind);
      if (e.FitKind == TFitErrorKind::TooFewPoints) {
        EXPECT_EQ(e.Needed, e.Got + 1);
      }
      if (e.FitKind == TFitErrorKind::BadPoint) {
        EXPECT_EQ(e.Index, 1u);
      }
      if (e.FitKind == TFitErrorKind::BelowWlfD2) {
        EXPECT_EQ(e.Temperature, 90);
      }
      if (e.FitKind == TFitErrorKind::Undetermined) {
        EXPECT_FALSE(e.Parameters.empty());
      }
    }
  }
}

// A stop is polled at every start and every iteration: asked before the
// fit, every model ends with TStopped; asked while a fit of many points
// runs on another thread, it ends that fit too, long before its end.
TEST(ModelFit, AStopEndsTheFit) {
  const std::vector<TFitPoint> few = Sample(CarreauYasuda(3000, 0.4, 0.8, 0.35, 0.01, 200), {180, 200, 220});
  std::atomic<bool> stop{true};
  for (const TFitModel model : kFitModels) {
    SCOPED_TRACE(std::string(FitModelName(model)));
    TFitOptions options = Wlf(kPsD2, kPsA2);
    options.Stop = TStopToken(stop);
    EXPECT_THROW(FitModel(few, model, options), TStopped);
  }

  std::vector<TFitPoint> many;
  std::mt19937 random(7);
  std::normal_distribution<double> scatter(0, 0.03);
  for (int i = 0; i < 20000; ++i) {
    const TFitPoint p = few[static_cast<std::size_t>(i) % few.size()];
    many.push_back({p.ShearRate * (1 + 1e-4 * i), p.Viscosity * std::exp(scatter(random)), p.Temperature});
  }
  stop.store(false);
  TFitOptions options;
  options.Stop = TStopToken(stop);
  std::future<TModelFit> fit =
      std::async(std::launch::async, [&] { return FitModel(many, TFitModel::CarreauYasuda, options); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop.store(true);
  ASSERT_EQ(fit.wait_for(std::chrono::seconds(60)), std::future_status::ready);  // a guard against a hang
  EXPECT_THROW(fit.get(), TStopped);
}

TEST(ModelFit, ModelNamesAreTheMeltModels) {
  for (const TFitModel model : kFitModels) EXPECT_EQ(FitModelByName(FitModelName(model)), model);
  EXPECT_EQ(FitModelName(TFitModel::CrossWlf), "cross-wlf");
  EXPECT_FALSE(FitModelByName("newtonian"));
}

// The parameters' units, as the fit prints them: each the unit registry's SI
// label, D2 an absolute temperature in K and A2 a difference of two in K.
TEST(ModelFit, ParameterUnitsAreTheSiLabels) {
  struct TCase {
    TFitModel Model;
    const char* Units;  // "name unit" each, in FitParameters order
  };
  const TCase cases[] = {
      {TFitModel::PowerLaw, "m Pa s^n|n |b 1/K|T0 degC"},
      {TFitModel::CarreauYasuda, "eta0 Pa s|lambda s|a |n |eta_inf Pa s|b 1/K|T0 degC"},
      {TFitModel::CrossWlf, "n |tau_star Pa|D1 Pa s|D2 K|A1 |A2 K"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(FitModelName(c.Model)));
    std::string units;
    for (const TFitParameterInfo& p : FitParameters(c.Model))
      units.append(units.empty() ? "" : "|").append(p.Name).append(" ").append(p.Unit);
    EXPECT_EQ(units, c.Units);
  }
}

}  // namespace
}  // namespace morvane::melt
