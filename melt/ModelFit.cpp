#include "melt/ModelFit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <unsupported/Eigen/LevenbergMarquardt>
#include <unsupported/Eigen/NumericalDiff>

#include "melt/Melt.h"
#include "melt/MeltModels.h"
#include "melt/Units.h"
#include "melt/Viscosity.h"

namespace morvane::melt {
namespace {

// Each parameter's SI unit, the registry's label; D2 is an absolute
// temperature in K, A2 a difference of two.
std::string_view SiLabel(TQuantity quantity) { return UnitLabel(quantity, TUnitSystem::Si); }
constexpr std::string_view kKelvinLabel = "K";

// Indices into each model's parameter list.
constexpr std::size_t kPlM = 0, kPlN = 1, kPlB = 2, kPlT0 = 3;
constexpr std::size_t kCyEta0 = 0, kCyLambda = 1, kCyA = 2, kCyN = 3, kCyEtaInf = 4, kCyB = 5, kCyT0 = 6;
constexpr std::size_t kCwN = 0, kCwTauStar = 1, kCwD1 = 2, kCwD2 = 3, kCwA1 = 4, kCwA2 = 5;

// The fit's SI figures in the melt's units and back, through the unit
// registry: Pa s to P (a consistency's Pa s^n alike), Pa to dyn/cm2.
double Poise(double pascalSeconds) { return ToLegacy(TQuantity::Viscosity, TUnitSystem::Si, pascalSeconds); }
double PascalSeconds(double poise) { return FromLegacy(TQuantity::Viscosity, TUnitSystem::Si, poise); }
double DynPerSquareCm(double pascals) { return ToLegacy(TQuantity::Stress, TUnitSystem::Si, pascals); }

// The residual of a point where the law has no finite value for the trial
// parameters: far larger than any real misfit, so that the solver steps back.
constexpr double kPenaltyResidual = 1e3;

// A flow index this close to 1 is the bound n <= 1 reached.
constexpr double kFlowIndexAtBound = 1 - 1e-7;

// The Jacobian's columns, each scaled to unit length, whose smallest singular
// value falls below this fraction of the largest leave a direction free:
// (J^T J) would be singular to working precision.
constexpr double kSingularRatio = 1e-7;

// Bounds by reparametrisation: the solver moves u freely and the parameter is
//   Log       theta = exp(u)             (theta > 0: m, eta0, lambda, a, tau*, D1, A1)
//   Logistic  theta = 1 / (1 + exp(-u))  (0 < theta < 1: the flow index n)
//   Free      theta = u                  (b)
enum class TTransform { Log, Logistic, Free };

double ToParameter(TTransform t, double u) {
  switch (t) {
    case TTransform::Log:
      return std::exp(u);
    case TTransform::Logistic:
      return 1 / (1 + std::exp(-u));
    case TTransform::Free:
      break;
  }
  return u;
}

double ToUnbounded(TTransform t, double theta) {
  switch (t) {
    case TTransform::Log:
      return std::log(theta);
    case TTransform::Logistic:
      return std::log(theta / (1 - theta));
    case TTransform::Free:
      break;
  }
  return theta;
}

// d theta / d u at u, for carrying standard errors back to the parameter.
double Slope(TTransform t, double u) {
  switch (t) {
    case TTransform::Log:
      return std::exp(u);
    case TTransform::Logistic: {
      const double n = ToParameter(t, u);
      return n * (1 - n);
    }
    case TTransform::Free:
      break;
  }
  return 1;
}

struct TSlot {
  std::size_t Index;  // into the model's parameters
  TTransform Transform;
};

// The law of melt/Viscosity.h for a model's parameters in SI (degC for T0):
// viscosities there are in poise, stresses in dyn/cm2, D2 in degC.
std::unique_ptr<TViscosityLaw> MakeLaw(TFitModel model, const std::vector<double>& p) {
  switch (model) {
    case TFitModel::PowerLaw:
      return std::make_unique<TPowerLawLaw>(Poise(p[kPlM]), p[kPlN], p[kPlB], p[kPlT0]);
    case TFitModel::CarreauYasuda:
      return std::make_unique<TCarreauYasudaLaw>(Poise(p[kCyEta0]), p[kCyLambda], p[kCyA], p[kCyN], Poise(p[kCyEtaInf]),
                                                 p[kCyB], p[kCyT0]);
    case TFitModel::CrossWlf:
      break;
  }
  return std::make_unique<TCrossWlfLaw>(p[kCwN], DynPerSquareCm(p[kCwTauStar]), Poise(p[kCwD1]),
                                        CelsiusFromKelvin(p[kCwD2]), p[kCwA1], p[kCwA2]);
}

// The least-squares problem in the unbounded variables u of the fitted slots.
class TProblem {
 public:
  TProblem(TFitModel model, std::vector<double> parameters, std::vector<TSlot> slots,
           const std::vector<TFitPoint>& points)
      : Model_(model), Parameters_(std::move(parameters)), Slots_(std::move(slots)), Points_(points) {
    LogViscosity_.reserve(points.size());
    for (const TFitPoint& point : points) LogViscosity_.push_back(std::log(point.Viscosity));
  }

  std::size_t Size() const { return Slots_.size(); }
  const std::vector<TSlot>& Slots() const { return Slots_; }
  const std::vector<TFitPoint>& Points() const { return Points_; }

  // All parameters for the unbounded variables `u`.
  std::vector<double> ParametersAt(const Eigen::VectorXd& u) const {
    std::vector<double> p = Parameters_;
    for (std::size_t j = 0; j < Slots_.size(); ++j)
      p[Slots_[j].Index] = ToParameter(Slots_[j].Transform, u[static_cast<Eigen::Index>(j)]);
    return p;
  }

  Eigen::VectorXd UnboundedOf(const std::vector<double>& p) const {
    Eigen::VectorXd u(static_cast<Eigen::Index>(Slots_.size()));
    for (std::size_t j = 0; j < Slots_.size(); ++j)
      u[static_cast<Eigen::Index>(j)] = ToUnbounded(Slots_[j].Transform, p[Slots_[j].Index]);
    return u;
  }

  // r_i = ln eta_law - ln eta_i; a point where the law gives no finite
  // positive viscosity gets the penalty (and so does every point when the
  // trial parameters make no law at all).
  void Residuals(const Eigen::VectorXd& u, Eigen::VectorXd& r) const {
    r.resize(static_cast<Eigen::Index>(Points_.size()));
    std::unique_ptr<TViscosityLaw> law;
    try {
      law = MakeLaw(Model_, ParametersAt(u));
    } catch (const TMeltError&) {
      r.setConstant(kPenaltyResidual);
      return;
    }
    for (std::size_t i = 0; i < Points_.size(); ++i) {
      double residual = kPenaltyResidual;
      try {
        const double eta = PascalSeconds(law->Viscosity(Points_[i].ShearRate, Points_[i].Temperature));
        if (std::isfinite(eta) && eta > 0) residual = std::log(eta) - LogViscosity_[i];
      } catch (const TMeltError&) {
      }
      r[static_cast<Eigen::Index>(i)] = std::isfinite(residual) ? residual : kPenaltyResidual;
    }
  }

 private:
  TFitModel Model_;
  std::vector<double> Parameters_;  // held values; the slots' entries are overwritten
  std::vector<TSlot> Slots_;
  const std::vector<TFitPoint>& Points_;
  std::vector<double> LogViscosity_;
};

// The problem as Eigen's Levenberg-Marquardt module takes it; the Jacobian
// comes from Eigen's central differences (NumericalDiff).
struct TResidualFunctor : Eigen::DenseFunctor<double> {
  explicit TResidualFunctor(const TProblem& problem)
      : Eigen::DenseFunctor<double>(static_cast<int>(problem.Size()), static_cast<int>(problem.Points().size())),
        Problem(&problem) {}
  int operator()(const Eigen::VectorXd& u, Eigen::VectorXd& r) const {
    Problem->Residuals(u, r);
    return 0;
  }
  const TProblem* Problem;
};

using TDifferentiated = Eigen::NumericalDiff<TResidualFunctor, Eigen::Central>;

// Central differences with a step of about eps^(1/3) |u| (NumericalDiff's
// step is sqrt(epsfcn) |u|): the truncation and rounding errors balance there.
constexpr double kDifferenceEpsilon = 3.7e-11;

double SumOfSquares(const TProblem& problem, const Eigen::VectorXd& u) {
  Eigen::VectorXd r;
  problem.Residuals(u, r);
  return r.squaredNorm();
}

// Levenberg-Marquardt from `u` (changed in place to the end point), as
// Eigen's minimize() runs it, with `stop` polled at every iteration.
void Minimise(const TProblem& problem, Eigen::VectorXd& u, TStopToken stop) {
  TDifferentiated functor(TResidualFunctor(problem), kDifferenceEpsilon);
  Eigen::LevenbergMarquardt<TDifferentiated> lm(functor);
  lm.setMaxfev(static_cast<Eigen::Index>(400 * (problem.Size() + 1)));
  lm.setXtol(1e-12);
  lm.setFtol(1e-14);
  Eigen::LevenbergMarquardtSpace::Status status = lm.minimizeInit(u);
  if (status == Eigen::LevenbergMarquardtSpace::ImproperInputParameters) return;
  do {
    stop.ThrowIfRequested();
    status = lm.minimizeOneStep(u);
  } while (status == Eigen::LevenbergMarquardtSpace::Running);
}

// The best of the starts: the smallest sum of squares that is finite.
Eigen::VectorXd BestOfStarts(const TProblem& problem, const std::vector<std::vector<double>>& starts, int& tried,
                             TStopToken stop) {
  Eigen::VectorXd best;
  double bestSum = std::numeric_limits<double>::infinity();
  for (const std::vector<double>& start : starts) {
    stop.ThrowIfRequested();
    Eigen::VectorXd u = problem.UnboundedOf(start);
    if (!u.allFinite()) continue;
    ++tried;
    Minimise(problem, u, stop);
    const double sum = SumOfSquares(problem, u);
    if (u.allFinite() && std::isfinite(sum) && sum < bestSum) {
      bestSum = sum;
      best = u;
    }
  }
  // A point the law cannot reach at the end counts as no fit.
  if (best.size() == 0 || bestSum >= kPenaltyResidual * kPenaltyResidual) {
    throw TModelFitError(TFitErrorKind::NoConvergence, "no start led to a finite fit");
  }
  return best;
}

// The sorted distinct temperatures.
std::vector<double> DistinctTemperatures(const std::vector<TFitPoint>& points) {
  std::vector<double> t;
  t.reserve(points.size());
  for (const TFitPoint& point : points) t.push_back(point.Temperature);
  std::sort(t.begin(), t.end());
  t.erase(std::unique(t.begin(), t.end()), t.end());
  return t;
}

// Linear least squares of ln eta on (1, ln gamma_dot, T - T0): a start for
// the power law's ln m, n - 1 and -b (the other models take b from it).
Eigen::Vector3d LinearStart(const std::vector<TFitPoint>& points, double T0, bool withTemperature) {
  const auto rows = static_cast<Eigen::Index>(points.size());
  Eigen::MatrixXd a(rows, withTemperature ? 3 : 2);
  Eigen::VectorXd y(rows);
  for (Eigen::Index i = 0; i < rows; ++i) {
    const TFitPoint& point = points[static_cast<std::size_t>(i)];
    a(i, 0) = 1;
    a(i, 1) = std::log(point.ShearRate);
    if (withTemperature) a(i, 2) = point.Temperature - T0;
    y[i] = std::log(point.Viscosity);
  }
  const Eigen::VectorXd x = a.colPivHouseholderQr().solve(y);
  return {x[0], x[1], withTemperature ? x[2] : 0.0};
}

void RequireOption(bool good, std::string_view option, double value) {
  if (good) return;
  TModelFitError error(TFitErrorKind::BadOption, "an option is out of its range");
  error.Option = option;
  error.Value = value;
  throw error;
}

double Clamp(double n) { return std::clamp(n, 0.05, 0.95); }

}  // namespace

// The name of the melt model the fit gives.
std::string_view FitModelName(TFitModel model) { return MeltModelInfo(MeltModelOfFit(model)).Name; }

std::optional<TFitModel> FitModelByName(std::string_view name) {
  for (const TFitModel model : kFitModels)
    if (FitModelName(model) == name) return model;
  return std::nullopt;
}

std::span<const TFitParameterInfo> FitParameters(TFitModel model) {
  // Made on first use: the labels are the registry's, read at run time.
  static const std::array<TFitParameterInfo, 4> powerLaw = {{
      {"m", SiLabel(TQuantity::Consistency)},
      {"n", ""},
      {"b", SiLabel(TQuantity::TemperatureSensitivity)},
      {"T0", SiLabel(TQuantity::Temperature)},
  }};
  static const std::array<TFitParameterInfo, 7> carreauYasuda = {{
      {"eta0", SiLabel(TQuantity::Viscosity)},
      {"lambda", SiLabel(TQuantity::Time)},
      {"a", ""},
      {"n", ""},
      {"eta_inf", SiLabel(TQuantity::Viscosity)},
      {"b", SiLabel(TQuantity::TemperatureSensitivity)},
      {"T0", SiLabel(TQuantity::Temperature)},
  }};
  static const std::array<TFitParameterInfo, 6> crossWlf = {{
      {"n", ""},
      {"tau_star", SiLabel(TQuantity::Stress)},
      {"D1", SiLabel(TQuantity::Viscosity)},
      {"D2", kKelvinLabel},
      {"A1", ""},
      {"A2", SiLabel(TQuantity::TemperatureDifference)},
  }};
  switch (model) {
    case TFitModel::PowerLaw:
      return powerLaw;
    case TFitModel::CarreauYasuda:
      return carreauYasuda;
    case TFitModel::CrossWlf:
      break;
  }
  return crossWlf;
}

TModelFit FitModel(const std::vector<TFitPoint>& points, TFitModel model, const TFitOptions& options) {
  if (points.empty()) throw TModelFitError(TFitErrorKind::NoPoints, "no points to fit");
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TFitPoint& p = points[i];
    if (!(std::isfinite(p.ShearRate) && p.ShearRate > 0 && std::isfinite(p.Viscosity) && p.Viscosity > 0 &&
          AboveAbsoluteZero(p.Temperature))) {
      TModelFitError error(TFitErrorKind::BadPoint, "a point is not finite or not above 0");
      error.Index = i;
      throw error;
    }
  }
  const std::vector<double> temperatures = DistinctTemperatures(points);
  const bool several = temperatures.size() > 1;
  const std::size_t count = FitParameters(model).size();
  std::vector<double> parameters(count, 0);
  std::vector<TFitRole> roles(count, TFitRole::Fitted);
  std::vector<TSlot> slots;
  std::vector<std::vector<double>> starts;

  double lowRate = points[0].ShearRate;
  double highRate = lowRate;
  for (const TFitPoint& p : points) {
    lowRate = std::min(lowRate, p.ShearRate);
    highRate = std::max(highRate, p.ShearRate);
  }

  if (model == TFitModel::PowerLaw || model == TFitModel::CarreauYasuda) {
    const std::size_t iB = model == TFitModel::PowerLaw ? kPlB : kCyB;
    const std::size_t iT0 = model == TFitModel::PowerLaw ? kPlT0 : kCyT0;
    double T0 = temperatures[(temperatures.size() - 1) / 2];
    if (options.ReferenceTemperature) {
      RequireOption(AboveAbsoluteZero(*options.ReferenceTemperature), "reference temperature",
                    *options.ReferenceTemperature);
      T0 = *options.ReferenceTemperature;
      roles[iT0] = TFitRole::Given;
    } else {
      roles[iT0] = TFitRole::Held;
    }
    parameters[iT0] = T0;
    if (!several) {
      // One temperature cannot show a shift: b = 0 and T0 that temperature.
      roles[iB] = TFitRole::Held;
      parameters[iT0] = temperatures[0];
      if (!options.ReferenceTemperature) roles[iT0] = TFitRole::Held;
    }
    const Eigen::Vector3d linear = LinearStart(points, parameters[iT0], several);
    const double bStart = -linear[2];
    if (model == TFitModel::PowerLaw) {
      slots = {{kPlM, TTransform::Log}, {kPlN, TTransform::Logistic}};
      if (several) slots.push_back({kPlB, TTransform::Free});
      for (const double n : {Clamp(1 + linear[1]), 0.3, 0.7}) {
        std::vector<double> s = parameters;
        s[kPlN] = n;
        s[kPlB] = several ? bStart : 0;
        // ln m so that the mean residual vanishes at this n.
        double sum = 0;
        for (const TFitPoint& p : points)
          sum += std::log(p.Viscosity) - (n - 1) * std::log(p.ShearRate) + s[kPlB] * (p.Temperature - s[kPlT0]);
        s[kPlM] = std::exp(sum / static_cast<double>(points.size()));
        starts.push_back(std::move(s));
      }
    } else {
      // Capillary data seldom reach a second Newtonian plateau: etaInf = 0.
      roles[kCyEtaInf] = TFitRole::Held;
      slots = {{kCyEta0, TTransform::Log},
               {kCyLambda, TTransform::Log},
               {kCyA, TTransform::Log},
               {kCyN, TTransform::Logistic}};
      if (several) slots.push_back({kCyB, TTransform::Free});
      double highest = 0;
      for (const TFitPoint& p : points) highest = std::max(highest, p.Viscosity);
      // lambda from ten times slower than the slowest rate to the fastest
      // rate's time scale, in five steps; eta0 from the highest viscosity up.
      for (int k = 0; k < 5; ++k) {
        const double lambda =
            std::exp(std::log(10 / lowRate) + k * (std::log(1 / highRate) - std::log(10 / lowRate)) / 4);
        for (const double n : {0.3, 0.6})
          for (const double a : {0.7, 2.0})
            for (const double lift : {1.0, 3.0}) {
              std::vector<double> s = parameters;
              s[kCyEta0] = highest * lift;
              s[kCyLambda] = lambda;
              s[kCyA] = a;
              s[kCyN] = n;
              s[kCyB] = several ? bStart : 0;
              starts.push_back(std::move(s));
            }
      }
    }
  } else {
    if (!options.WlfD2) throw TModelFitError(TFitErrorKind::MissingWlfD2, "Cross-WLF needs D2");
    const double D2 = *options.WlfD2;
    RequireOption(std::isfinite(D2) && D2 > 0, "wlf-d2", D2);
    RequireOption(std::isfinite(options.WlfA2) && options.WlfA2 > 0, "wlf-a2", options.WlfA2);
    if (options.WlfA1) RequireOption(std::isfinite(*options.WlfA1) && *options.WlfA1 > 0, "wlf-a1", *options.WlfA1);
    for (const TFitPoint& p : points) {
      const double excess = KelvinFromCelsius(p.Temperature) - D2;
      if (excess < 0 || !(options.WlfA2 + excess > 0)) {
        TModelFitError error(TFitErrorKind::BelowWlfD2, "a point lies below D2");
        error.Temperature = p.Temperature;
        error.Value = D2;
        throw error;
      }
    }
    parameters[kCwD2] = D2;
    parameters[kCwA2] = options.WlfA2;
    roles[kCwD2] = TFitRole::Given;
    roles[kCwA2] = TFitRole::Given;
    slots = {{kCwN, TTransform::Logistic}, {kCwTauStar, TTransform::Log}, {kCwD1, TTransform::Log}};
    if (options.WlfA1) {
      parameters[kCwA1] = *options.WlfA1;
      roles[kCwA1] = TFitRole::Given;
    } else if (!several) {
      parameters[kCwA1] = kUniversalWlfA1;
      roles[kCwA1] = TFitRole::Held;
    } else {
      slots.push_back({kCwA1, TTransform::Log});
    }
    // D1 from the highest viscosity, taken as near eta0 at its temperature.
    const TFitPoint* top = points.data();
    for (const TFitPoint& p : points)
      if (p.Viscosity > top->Viscosity) top = &p;
    const double excess = KelvinFromCelsius(top->Temperature) - D2;
    for (const double A1 : roles[kCwA1] == TFitRole::Fitted ? std::vector<double>{kUniversalWlfA1, 30.0}
                                                            : std::vector<double>{parameters[kCwA1]})
      for (const double n : {0.25, 0.5})
        for (const double tauStar : {1e4, 1e5})
          for (const double lift : {1.0, 10.0}) {
            std::vector<double> s = parameters;
            s[kCwN] = n;
            s[kCwTauStar] = tauStar;
            s[kCwA1] = A1;
            s[kCwD1] = top->Viscosity * lift * std::exp(A1 * excess / (options.WlfA2 + excess));
            starts.push_back(std::move(s));
          }
  }

  if (points.size() < slots.size() + 1) {
    TModelFitError error(TFitErrorKind::TooFewPoints, "too few points for the model");
    error.Needed = slots.size() + 1;
    error.Got = points.size();
    throw error;
  }

  TModelFit fit;
  fit.Model = model;
  fit.Points = points.size();
  fit.Temperatures = temperatures;

  auto problem = std::make_unique<TProblem>(model, parameters, slots, points);
  Eigen::VectorXd u = BestOfStarts(*problem, starts, fit.Starts, options.Stop);

  // A flow index that ran into its bound is held at n = 1 and the rest fitted again.
  for (std::size_t j = 0; j < slots.size(); ++j) {
    if (slots[j].Transform != TTransform::Logistic) continue;
    if (ToParameter(slots[j].Transform, u[static_cast<Eigen::Index>(j)]) < kFlowIndexAtBound) continue;
    std::vector<double> held = problem->ParametersAt(u);
    held[slots[j].Index] = 1;
    roles[slots[j].Index] = TFitRole::AtBound;
    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(j));
    problem = std::make_unique<TProblem>(model, held, slots, points);
    u = BestOfStarts(*problem, {held}, fit.Starts, options.Stop);
    break;
  }
  const std::vector<double> best = problem->ParametersAt(u);

  // Residuals and figures of merit.
  Eigen::VectorXd r;
  problem->Residuals(u, r);
  double mean = 0;
  for (const TFitPoint& p : points) mean += std::log(p.Viscosity);
  mean /= static_cast<double>(points.size());
  double sst = 0;
  for (const TFitPoint& p : points) sst += (std::log(p.Viscosity) - mean) * (std::log(p.Viscosity) - mean);
  const double ssr = r.squaredNorm();
  fit.R2 = sst > 0 ? 1 - ssr / sst : (ssr == 0 ? 1 : 0);
  fit.RmsLog = std::sqrt(ssr / static_cast<double>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double residual = r[static_cast<Eigen::Index>(i)];
    fit.Residuals.push_back(residual);
    fit.Fitted.push_back(points[i].Viscosity * std::exp(residual));
    if (std::abs(residual) > std::abs(fit.Residuals[fit.Worst])) fit.Worst = i;
  }

  // Standard errors: covariance = s^2 (J^T J)^-1 in u, s^2 = SSR / (points -
  // fitted parameters), J the Jacobian of the residuals at the optimum; each
  // carried to its parameter by the delta method, se(theta) = |dtheta/du| se(u).
  // (J^T J)^-1 comes from the singular value decomposition of J with its
  // columns scaled to unit length, which also shows a direction the data
  // leave free.
  const auto p = static_cast<Eigen::Index>(slots.size());
  std::vector<std::optional<double>> errors(count);
  if (p > 0) {
    TDifferentiated functor(TResidualFunctor(*problem), kDifferenceEpsilon);
    Eigen::MatrixXd jacobian(static_cast<Eigen::Index>(points.size()), p);
    functor.df(u, jacobian);
    Eigen::VectorXd scale = jacobian.colwise().norm().transpose();
    for (Eigen::Index j = 0; j < p; ++j)
      if (!(scale[j] > 0) || !std::isfinite(scale[j])) scale[j] = 1;
    const Eigen::MatrixXd scaled = jacobian * scale.cwiseInverse().asDiagonal();
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(scaled, Eigen::ComputeThinV);
    const Eigen::VectorXd& sigma = svd.singularValues();
    if (!sigma.allFinite() || !(sigma[p - 1] > kSingularRatio * sigma[0])) {
      TModelFitError error(TFitErrorKind::Undetermined, "the data leave parameters free");
      const Eigen::VectorXd free = svd.matrixV().col(p - 1);
      for (Eigen::Index j = 0; j < p; ++j)
        if (std::abs(free[j]) > 0.3)
          error.Parameters.push_back(FitParameters(model)[slots[static_cast<std::size_t>(j)].Index].Name);
      throw error;
    }
    const double s2 = ssr / static_cast<double>(points.size() - slots.size());
    const Eigen::MatrixXd v = svd.matrixV() * sigma.cwiseInverse().asDiagonal();
    for (Eigen::Index j = 0; j < p; ++j) {
      const double varianceU = s2 * v.row(j).squaredNorm() / (scale[j] * scale[j]);
      const TSlot& slot = slots[static_cast<std::size_t>(j)];
      errors[slot.Index] = std::abs(Slope(slot.Transform, u[j])) * std::sqrt(varianceU);
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    fit.Values.push_back({best[i], errors[i], roles[i]});
  }
  fit.FittedCount = slots.size();
  return fit;
}

double FittedViscosity(const TModelFit& fit, double shearRate, double temperature) {
  std::vector<double> p;
  for (const TFitValue& value : fit.Values) p.push_back(value.Value);
  return PascalSeconds(MakeLaw(fit.Model, p)->Viscosity(shearRate, temperature));
}

}  // namespace morvane::melt
