/*
 * Finds where the screw's falling flow meets the dies' rising pressure, on the barrel basis and on
 * the mean-diameter basis. MeltOperatingPoint builds the screw, then a die train from it, and Meet
 * searches for one unknown, the flow, by feeding the dies' pressure at that flow back into the
 * screw. The train settles at construction which pressure formula applies, so both searches share
 * it unchanged.
 */
#include "study/MeltOperatingPoint.h"

#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "melt/GeneralizedFlow.h"
#include "melt/MeltModels.h"
#include "melt/NumericFailure.h"
#include "model/FloatFault.h"
#include "model/OutputRate.h"
#include "study/NumberFormat.h"

namespace morvane::study {
namespace {

TOperatingPoint Meet(const std::function<double(double)>& screwFlow, const TMeltDieTrain& dies, double density,
                     const char* basis) {
  const std::string where = std::string("No operating point on the ") + basis + " basis: ";
  const double open = screwFlow(0.0);
  // Negated so that a NaN flow is refused along with a negative one. An open flow of exactly 0
  // passes and skips the search.
  if (!(open >= 0))
    throw TStudyError(where + "the screw's open-discharge flow is negative (" + MessageNumber(open) + " cm3/s).");
  TOperatingPoint point;
  if (open > 0) {
    // g(Q) = screw flow at the dies' pressure for Q, less Q: g(0) = open > 0, g(open) < 0.
    const auto excess = [&](double flow) { return screwFlow(dies.Pressure(flow)) - flow; };
    // For a screw giving 10 - 0.1 p and dies needing p = 20 Q, open is 10 and this is (10 - 20) -
    // 10 = -20; the root is Q = 10/3, at p = 66.7. Unless this is below 0 there is no sign change
    // to bracket, and the open flow is kept.
    const double high = excess(open);
    double flow = open;
    if (high < 0) {
      std::uintmax_t iterations = 200;
      const auto close = [](double a, double b) {
        return std::abs(b - a) <= 4 * std::numeric_limits<double>::epsilon() * std::max(std::abs(a), std::abs(b));
      };
      // Both end values are passed in, so neither end is computed again: at zero flow the excess
      // is the open flow itself.
      const auto bracket = melt::GuardNumeric(
          [&] { return boost::math::tools::toms748_solve(excess, 0.0, open, open, high, close, iterations); },
          [&](melt::TNumericFailure failure) {
            return TStudyError(
                where + "the search for the flow fails: " + std::string(melt::NumericFailureText(failure)) + ".");
          });
      flow = bracket.first + (bracket.second - bracket.first) / 2;
    }
    point.Flow = flow;
    point.Pressure = dies.Pressure(flow);
  }
  point.Output = OutputRate(point.Flow, density);
  if (!std::isfinite(point.Pressure) || !std::isfinite(point.Flow) || !std::isfinite(point.Output))
    throw TStudyError(where + "the figures are out of range.");
  return point;
}

}  // namespace

const TDie& RequireDuct(const TDie& die, std::size_t index, melt::TMeltModel model) {
  if (melt::HasDuct(die)) return die;
  const std::string name = "Die " + std::to_string(index) + " (" + std::string(DieKindName(die.Kind)) + ")";
  const std::string form(melt::MeltModelInfo(model).Form);
  const melt::TDieKindInfo& row = melt::DieKindInfo(die.Kind);
  // This kind of die has a duct and an option takes it away, so the message names the option to
  // drop.
  if (row.Duct)
    throw TStudyError(name + ": " + std::string(row.OptionDescribed) + " has no " + form + " form; drop " +
                      std::string(row.Option) + ".");
  throw TStudyError(name + ": a die given by its conductance has no " + form + " form; give its shape.");
}

TMeltDieTrain::TMeltDieTrain(const TStudyDesign& design, const melt::TMeltScrew& screw) {
  Conductance_ = SeriesConductance(design.Dies);  // checks every dimension
  const melt::TMeltModel model = screw.Options().Melt.Model;
  // Returning here leaves Dies_ empty, which Pressure reads as the sign of a Newtonian melt; that
  // case needs just the viscosity and the series conductance.
  if (melt::MeltModelInfo(model).Flow == melt::TFlowForm::Newtonian) {
    Viscosity_ = screw.Evaluation().Data.ViscosityKgf;
    return;
  }
  for (std::size_t i = 0; i < design.Dies.size(); ++i) Dies_.push_back(RequireDuct(design.Dies[i], i + 1, model));
  Law_ = screw.Law();
  Temperature_ = screw.MeltTemperature();
  Consistency_ = melt::PoiseToKgf(screw.Consistency());
  FlowIndex_ = screw.FlowIndex();
}

double TMeltDieTrain::Pressure(double flow) const {
  if (Dies_.empty()) return flow * Viscosity_ / Conductance_;
  double pressure = 0;
  // The dies are in series, so each carries the whole flow and their drops add up. A null law
  // selects the power-law sum below.
  if (Law_) {
    // dyn/cm2, summed, then to kgf/cm2 with the report's factor.
    for (const TDie& die : Dies_) pressure += melt::DiePressure(die, *Law_, flow, Temperature_);
    return melt::PoiseToKgf(pressure);
  }
  for (const TDie& die : Dies_) pressure += melt::PowerLawDiePressure(die, flow, Consistency_, FlowIndex_);
  return pressure;
}

TOperatingPoints MeltOperatingPoint(const TStudyDesign& design) {
  RequireScrew(design.Inputs);
  if (design.Dies.empty()) throw TStudyError("No operating point: the design has no die.");
  try {
    const melt::TMeltScrew screw(design.Inputs, design.Melt);
    const TMeltDieTrain dies(design, screw);
    const double density = design.Inputs[TInput::Density];
    TOperatingPoints points;
    points.Conductance = dies.Conductance();
    points.Barrel = Meet([&](double p) { return screw.Flow(p); }, dies, density, "barrel");
    points.Mean = Meet([&](double p) { return screw.MeanFlow(p); }, dies, density, "mean-diameter");
    return points;
  } catch (const melt::TMeltError& e) {
    throw TStudyError(std::string("No operating point: ") + e.what() + ".");
  } catch (const TFloatFault& e) {
    throw TStudyError(e.what());
  }
}

}  // namespace morvane::study
