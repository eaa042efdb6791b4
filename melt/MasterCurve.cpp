#include "melt/MasterCurve.h"

#include <algorithm>
#include <array>
#include <boost/math/quadrature/gauss.hpp>
#include <cmath>
#include <cstddef>
#include <limits>
#include <list>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

#include "melt/IncreasingRoot.h"

namespace morvane::melt {
namespace {

// Chebyshev nodes (and series terms) per panel.
constexpr std::size_t kOrder = 12;
constexpr std::size_t kFunctions = 3;
// The reduced curve counts as Newtonian where S(u) / (eta0 u) is 1 to a few
// units of the last place: the rounding of the quotient itself.
constexpr double kNewtonianTolerance = 4 * std::numeric_limits<double>::epsilon();
// Where eta0 is read; the table spans 40 decades above s0, and at least up
// to 1e12 dyn/cm2 (100 MPa is 1e9): a plate's stresses lie far inside, and
// beyond them the general path answers.
constexpr double kRestRate = 1e-200;
constexpr double kDecadesAbove = 40;
constexpr double kLeastHighest = 1e12;
// The widest reduced rate the table inverts to.
constexpr double kLargestRate = 1e250;
// The first panel width (an eighth of a decade of stress) and the narrower ones tried
// when the table does not meet kAccuracy between its nodes.
constexpr double kFirstPanelWidth = std::numbers::ln10 / 8;
constexpr int kWidthHalvings = 3;
constexpr double kAccuracy = 2e-13;

struct TNode {
  double Stress = 0;  // s
  double Rate = 0;    // R(s)
  double F1 = 0;      // integral_0^R S du
  double F2 = 0;      // integral_0^R S^2 du
};

// The integrals of S and S^2 over [u0, u1] by Gauss-Legendre in ln u: S is
// smooth there, and a node's step is a fraction of a decade in s.
std::array<double, 2> Integrals(const TViscosityLaw& law, double u0, double u1) {
  using TRule = boost::math::quadrature::gauss<double, 10>;
  const double l0 = std::log(u0), l1 = std::log(u1);
  const double half = (l1 - l0) / 2, middle = (l0 + l1) / 2;
  double f1 = 0, f2 = 0;
  const auto add = [&](double x, double weight) {
    const double u = std::exp(middle + half * x);
    const double s = law.ReducedStress(u);
    f1 += weight * s * u;
    f2 += weight * s * s * u;
  };
  const auto& abscissa = TRule::abscissa();
  const auto& weights = TRule::weights();
  for (std::size_t i = 0; i < abscissa.size(); ++i) {
    if (abscissa[i] == 0) {
      add(0, weights[i]);
    } else {
      add(-abscissa[i], weights[i]);
      add(abscissa[i], weights[i]);
    }
  }
  return {f1 * half, f2 * half};
}

double Invert(const TViscosityLaw& law, double stress, double guess) {
  return detail::SolveIncreasing([&law](double u) { return u <= 0 ? 0.0 : law.ReducedStress(u); }, stress, guess,
                                 detail::kWarmStep, [] { return std::string("The reduced rate of the master curve"); });
}

// The node's three functions: ln(R / s), P1 / (s R), P2 / (s^2 R).
std::array<double, kFunctions> NodeFunctions(const TNode& n) {
  const double sr = n.Stress * n.Rate;
  return {std::log(n.Rate / n.Stress), 1 - n.F1 / sr, 0.5 - n.F2 / (2 * n.Stress * sr)};
}

double Clenshaw(const double* c, double t) {
  double b1 = 0, b2 = 0;
  for (std::size_t k = kOrder - 1; k > 0; --k) {
    const double b0 = 2 * t * b1 - b2 + c[k];
    b2 = b1;
    b1 = b0;
  }
  return t * b1 - b2 + c[0];
}

}  // namespace

std::unique_ptr<const TMasterCurve> TMasterCurve::Make(const TViscosityLaw& law) {
  if (!law.Superposes()) return nullptr;
  double width = kFirstPanelWidth;
  for (int i = 0; i <= kWidthHalvings; ++i, width /= 2) {
    std::unique_ptr<TMasterCurve> curve(new TMasterCurve());
    try {
      if (curve->Build(law, width)) return curve;
    } catch (const std::exception&) {
      // A law that refuses an evaluation, or a bracket lost to rounding.
      return nullptr;
    }
  }
  return nullptr;
}

namespace {

// The tables made last, the newest first: enough for the few melts a window
// or a sweep goes between, each a few tens of kilobytes.
constexpr std::size_t kSharedTables = 8;

struct TSharedTable {
  std::vector<double> Key;
  std::shared_ptr<const TMasterCurve> Table;  // nullptr: the curve has no table
};

std::mutex SharedTablesMutex;
std::list<TSharedTable> SharedTables;

}  // namespace

std::shared_ptr<const TMasterCurve> TMasterCurve::Shared(const TViscosityLaw& law) {
  std::vector<double> key = law.ReducedCurveKey();
  if (key.empty() || !law.Superposes()) return Make(law);
  {
    const std::lock_guard lock(SharedTablesMutex);
    for (auto it = SharedTables.begin(); it != SharedTables.end(); ++it) {
      if (it->Key != key) continue;
      SharedTables.splice(SharedTables.begin(), SharedTables, it);
      return it->Table;
    }
  }
  // Made outside the lock: another thread may make the same table meanwhile,
  // which costs time, never a wrong table.
  std::shared_ptr<const TMasterCurve> table = Make(law);
  const std::lock_guard lock(SharedTablesMutex);
  SharedTables.push_front({std::move(key), table});
  if (SharedTables.size() > kSharedTables) SharedTables.pop_back();
  return table;
}

bool TMasterCurve::Build(const TViscosityLaw& law, double panelWidth) {
  // The Newtonian end: eta0 at a vanishing rate, and the last decade of rate
  // where the curve still is eta0 u.
  RestViscosity_ = law.ReducedStress(kRestRate) / kRestRate;
  if (!std::isfinite(RestViscosity_) || !(RestViscosity_ > 0)) return false;
  double restRate = 0;
  for (double u = kRestRate * 10; u < 1e200; u *= 10) {
    const double ratio = law.ReducedStress(u) / (RestViscosity_ * u);
    if (!(std::abs(ratio - 1) <= kNewtonianTolerance)) break;
    restRate = u;
  }
  if (restRate == 0) return false;
  Lowest_ = law.ReducedStress(restRate);
  LogLowest_ = std::log(Lowest_);
  PanelWidth_ = panelWidth;

  // Chebyshev-Gauss nodes t_j = cos(pi (j + 1/2) / N), visited from the
  // panel's low end up so that each inversion starts from the last.
  std::array<double, kOrder> nodes{};
  for (std::size_t j = 0; j < kOrder; ++j) {
    nodes[j] = std::cos(std::numbers::pi * (static_cast<double>(j) + 0.5) / static_cast<double>(kOrder));
  }
  TNode last{Lowest_, restRate, RestViscosity_ * restRate * restRate / 2,
             RestViscosity_ * RestViscosity_ * restRate * restRate * restRate / 3};
  const auto advance = [&](const TNode& from, double stress) {
    TNode n;
    n.Stress = stress;
    n.Rate = Invert(law, stress, from.Rate);
    const std::array<double, 2> step = Integrals(law, from.Rate, n.Rate);
    n.F1 = from.F1 + step[0];
    n.F2 = from.F2 + step[1];
    return n;
  };

  const double span = std::max(kDecadesAbove * std::numbers::ln10, std::log(kLeastHighest) - LogLowest_);
  const auto panels = static_cast<std::size_t>(std::ceil(span / panelWidth));
  Coefficients_.clear();
  Coefficients_.reserve(panels * kFunctions * kOrder);
  for (std::size_t p = 0; p < panels; ++p) {
    const double centre = LogLowest_ + (static_cast<double>(p) + 0.5) * panelWidth;
    const double half = panelWidth / 2;
    if (std::exp(centre + half) > std::numeric_limits<double>::max() / 4) break;
    std::array<std::array<double, kFunctions>, kOrder> values{};
    std::array<TNode, kOrder> panelNodes{};
    TNode from = last;
    bool inRange = true;
    for (std::size_t k = kOrder; k-- > 0;) {
      from = advance(from, std::exp(centre + half * nodes[k]));
      if (!(from.Rate < kLargestRate) || !std::isfinite(from.F2)) {
        inRange = false;
        break;
      }
      panelNodes[k] = from;
      values[k] = NodeFunctions(from);
    }
    if (!inRange) break;
    // c_k = (2/N) sum_j f(t_j) cos(pi k (j + 1/2) / N), c_0 halved.
    for (std::size_t f = 0; f < kFunctions; ++f) {
      for (std::size_t k = 0; k < kOrder; ++k) {
        double sum = 0;
        for (std::size_t j = 0; j < kOrder; ++j) {
          sum += values[j][f] * std::cos(std::numbers::pi * static_cast<double>(k) * (static_cast<double>(j) + 0.5) /
                                         static_cast<double>(kOrder));
        }
        Coefficients_.push_back((k == 0 ? 1.0 : 2.0) * sum / static_cast<double>(kOrder));
      }
    }
    Panels_ = p + 1;
    Highest_ = std::exp(centre + half);

    // The check between the nodes: at the panel's centre (no node there for
    // an even order), R and P1 against the curve itself.
    const std::size_t below = kOrder / 2;  // the node just below the centre
    const TNode centreNode = advance(panelNodes[below], std::exp(centre));
    const std::array<double, kFunctions> exact = NodeFunctions(centreNode);
    const double rate = std::exp(Series(p, 0, 0)) * centreNode.Stress;
    if (!(std::abs(rate / centreNode.Rate - 1) <= kAccuracy)) return false;
    if (!(std::abs(Series(p, 1, 0) - exact[1]) <= kAccuracy * exact[1])) return false;
    if (!(std::abs(Series(p, 2, 0) - exact[2]) <= kAccuracy * exact[2])) return false;
    last = panelNodes[0];
  }
  return Panels_ > 0;
}

double TMasterCurve::Series(std::size_t panel, std::size_t function, double t) const {
  return Clenshaw(&Coefficients_[(panel * kFunctions + function) * kOrder], t);
}

std::size_t TMasterCurve::PanelOf(double logStress, double& t) const {
  const double offset = (logStress - LogLowest_) / PanelWidth_;
  const auto panel = std::min(static_cast<std::size_t>(std::max(offset, 0.0)), Panels_ - 1);
  t = std::clamp(2 * (offset - static_cast<double>(panel)) - 1, -1.0, 1.0);
  return panel;
}

double TMasterCurve::Rate(double s) const {
  const double magnitude = std::abs(s);
  if (magnitude <= Lowest_) return s / RestViscosity_;
  double t = 0;
  const std::size_t p = PanelOf(std::log(magnitude), t);
  return s * std::exp(Series(p, 0, t));
}

TMasterCurve::TValues TMasterCurve::At(double s, bool withP2) const {
  const double magnitude = std::abs(s);
  if (magnitude <= Lowest_) {
    return {s / RestViscosity_, s * s / (2 * RestViscosity_), s * s * s / (3 * RestViscosity_)};
  }
  double t = 0;
  const std::size_t p = PanelOf(std::log(magnitude), t);
  const double rate = magnitude * std::exp(Series(p, 0, t));
  const double sr = magnitude * rate;
  const double sign = s < 0 ? -1.0 : 1.0;
  return {sign * rate, sr * Series(p, 1, t), withP2 ? sign * magnitude * sr * Series(p, 2, t) : 0.0};
}

}  // namespace morvane::melt
