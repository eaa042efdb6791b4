// morvane-cli analyze: the real-melt analysis of a design at its entered
// pressure difference, beside the report's figures: the flows with the
// melt's model and the leakage, the power and melt temperature figures, and
// the audit of the report's approximations.
#include <cmath>
#include <ostream>

#include "cli/CliApp.h"
#include "cli/StudyOptions.h"
#include "cli/StudyText.h"
#include "melt/Analysis.h"
#include "melt/Units.h"
#include "model/FloatFault.h"
#include "report/FormatFixed.h"

namespace morvane::cli {
namespace {

constexpr const char* kAnalysisCompleteMessage = "Calculation is successfully finished !";

nlohmann::ordered_json OptionalNumber(const std::optional<double>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

void PrintAnalysisJson(const std::string& outcome, const std::string& message, const melt::TMeltAnalysis* a,
                       std::ostream& out) {
  nlohmann::ordered_json doc;
  doc["outcome"] = outcome;
  doc["message"] = message;
  doc["units"] = "legacy";
  if (a == nullptr) {
    doc["flow"] = nullptr;
    doc["power"] = nullptr;
    doc["audit"] = nullptr;
    PrintJsonDocument(doc, out);
    return;
  }
  nlohmann::ordered_json flow;
  flow["drag"] = a->Flow.Drag;
  flow["net"] = a->Flow.Net;
  flow["leakage"] = a->Flow.Leakage;
  flow["output"] = a->Flow.Output;
  doc["flow"] = std::move(flow);
  nlohmann::ordered_json power;
  power["shaft"] = a->Power.Shaft;
  power["dissipation"] = a->Power.Dissipation;
  power["pressure_work"] = a->Power.PressureWork;
  power["clearance"] = a->Power.Clearance;
  power["temperature_rise"] = OptionalNumber(a->Power.TemperatureRise);
  power["specific_energy"] = OptionalNumber(a->Power.SpecificEnergy);
  doc["power"] = std::move(power);
  nlohmann::ordered_json audit;
  audit["drag_factor_exact"] = a->Audit.DragFactorExact;
  audit["pressure_factor_exact"] = a->Audit.PressureFactorExact;
  audit["drag_factor_report"] = a->Audit.DragFactorReport;
  audit["pressure_factor_report"] = a->Audit.PressureFactorReport;
  audit["wats_converged"] = a->Audit.WatsConverged;
  audit["wats_report"] = a->Audit.WatsReport;
  doc["audit"] = std::move(audit);
  PrintJsonDocument(doc, out);
}

void PrintAnalysisTable(const melt::TMeltAnalysis& a, melt::TUnitSystem units, char sep, std::ostream& out) {
  using melt::TQuantity;
  const auto number = [&](double value, int decimals) { return Pad(FormatFixed(value, 12, decimals, sep), 16); };
  const auto line = [&](const char* label, const std::string& value, std::string_view unit) {
    out << "  " << label << value << "  " << unit << '\n';
  };
  const auto shown = [&](TQuantity quantity, double value) { return melt::FromLegacy(quantity, units, value); };
  const auto unit = [&](TQuantity quantity) { return melt::UnitLabel(quantity, units); };
  const double rho = a.Evaluation.Data.Density;
  out << "Real-melt analysis at dP = "
      << FormatFixed(shown(TQuantity::Pressure, a.Evaluation.Data.PressureDifference), 9, 2, sep) << ' '
      << unit(TQuantity::Pressure) << " (beside the report; the report is unchanged)\n";
  out << "Flows\n";
  const std::string_view flowUnit = FlowUnit(units);
  const auto flow = [&](const char* label, double value) {
    line(label, number(shown(TQuantity::VolumetricFlow, value), 3), flowUnit);
  };
  flow("drag flow, with shape factors ", a.Flow.Drag);
  flow("net channel flow              ", a.Flow.Net);
  flow("leakage over the flights      ", a.Flow.Leakage);
  line("output                        ", number(shown(TQuantity::MassFlow, a.Flow.Output), 2),
       unit(TQuantity::MassFlow));
  line("  (net less leakage, density  ", number(shown(TQuantity::Density, rho), 3),
       std::string(unit(TQuantity::Density)) + ")");
  out << "Power and melt temperature\n";
  const auto power = [&](const char* label, double watts) {
    line(label, number(shown(TQuantity::Power, watts), 3), unit(TQuantity::Power));
  };
  power("shaft power                   ", a.Power.Shaft);
  power("viscous dissipation           ", a.Power.Dissipation);
  power("pressure work                 ", a.Power.PressureWork);
  power("clearance power               ", a.Power.Clearance);
  if (a.Power.TemperatureRise) {
    line("adiabatic temperature rise    ", number(shown(TQuantity::TemperatureDifference, *a.Power.TemperatureRise), 2),
         unit(TQuantity::TemperatureDifference));
    line("specific energy               ", number(shown(TQuantity::SpecificEnergy, *a.Power.SpecificEnergy), 4),
         unit(TQuantity::SpecificEnergy));
  } else {
    out << "  adiabatic temperature rise and specific energy: none (no forward flow)\n";
  }
  out << "Model audit                       theory        report    difference\n";
  const auto audit = [&](const char* label, double exact, double report, double difference, int decimals) {
    out << "  " << label << Pad(FormatFixed(exact, 9, decimals, sep), 13)
        << Pad(FormatFixed(report, 9, decimals, sep), 14) << Pad(FormatFixed(difference, 6, 3, sep), 12) << " %\n";
  };
  audit("drag factor Fd / Fde     ", a.Audit.DragFactorExact, a.Audit.DragFactorReport, a.Audit.DragFactorDifference(),
        5);
  audit("pressure factor Fp / Fpe ", a.Audit.PressureFactorExact, a.Audit.PressureFactorReport,
        a.Audit.PressureFactorDifference(), 5);
  audit("WATS converged / 40-slice", a.Audit.WatsConverged, a.Audit.WatsReport, a.Audit.WatsDifference(), 3);
}

}  // namespace

int AnalyzeCommand(const TArgs& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "The real-melt analysis at the entered pressure difference, beside the report's figures: the channel flow of "
      "the melt (Newtonian or power law, at its temperature), the leakage over the flight clearance, shaft power, "
      "dissipation, clearance power, adiabatic melt temperature rise and specific energy, and the audit of the "
      "report's fits (exact shape factors, converged WATS). The report itself is not written.",
      "morvane-cli analyze"};
  app.footer(std::string(kStudyExitStatusHelp) +
             "\nExample: morvane-cli analyze --melt power-law --consistency 20000 --flow-index 0.4 "
             "--flight-clearance 0.02 --json");
  TStudyOptions study;
  study.AddTo(app);
  bool json = false;
  app.add_flag("--json", json,
               "Print {outcome, message, units, flow: {drag, net, leakage, output}, power: {shaft, dissipation, "
               "pressure_work, clearance, temperature_rise, specific_energy}, audit: {...}} in the report's units "
               "(cm3/s, kg/hr, W, K, kWh/kg)");
  if (const int status = ParseCommandLine(app, args, out, err); status >= 0) return status;

  study::TStudyDesign design;
  std::optional<TRejection> rejected = study.Resolve(design);
  if (!rejected) rejected = NoScrewRejection(design);  // a design that is no screw has no melt analysis
  if (rejected) {
    err << rejected->Message << '\n';
    if (json && rejected->Status != kExitUsage) PrintAnalysisJson(rejected->Outcome, rejected->Message, nullptr, out);
    return rejected->Status;
  }

  melt::TMeltAnalysis analysis;
  try {
    analysis = melt::AnalyzeDesign(design.Inputs, design.Melt);
  } catch (const TFloatFault& e) {
    err << e.what() << '\n';
    if (json) PrintAnalysisJson(OutcomeName(TRunOutcome::FloatFault), e.what(), nullptr, out);
    return kExitFloatFault;
  } catch (const melt::TMeltError& e) {
    err << e.what() << '\n';
    if (json) PrintAnalysisJson(OutcomeName(TRunOutcome::InputRejected), e.what(), nullptr, out);
    return kExitInputRejected;
  }
  if (json)
    PrintAnalysisJson(OutcomeName(TRunOutcome::Complete), kAnalysisCompleteMessage, &analysis, out);
  else
    PrintAnalysisTable(analysis, study.Units(), study.Separator(), out);
  return kExitComplete;
}

}  // namespace morvane::cli
