// morvane-cli analyze: the real-melt analysis of a design at its entered
// pressure difference, or with dies at their operating point (as the
// window's Analysis tab takes it), beside the report's figures: the flows with the
// melt's model and the leakage, the power and melt temperature figures, and
// the audit of the report's approximations.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "cli/CliApp.h"
#include "cli/FaultText.h"
#include "cli/StudyOptions.h"
#include "cli/StudyText.h"
#include "melt/Analysis.h"
#include "melt/AnalysisFigures.h"
#include "melt/Units.h"
#include "model/FloatFault.h"
#include "model/OutcomeText.h"
#include "report/FormatFixed.h"
#include "study/AnalysisPressure.h"
#include "study/Die.h"
#include "study/NumberFormat.h"

namespace morvane::cli {
namespace {

// The width of a figure's label in the table.
constexpr std::size_t kLabelWidth = 30;

// A missing value becomes JSON null, which is what a default-constructed ordered_json holds, so
// the key stays in the document and a reader can tell "no such figure" from zero.
nlohmann::ordered_json OptionalNumber(const std::optional<double>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

// Writes one JSON document for success and failure alike. A null `a` means there is no analysis,
// and a null `pressure` leaves out the two pressure keys. Numbers go out as the analysis holds
// them, without conversion, so "units" is the constant "legacy" whatever units the table would
// use. ordered_json keeps insertion order, so the order of the statements here is the order of the
// keys in the output.
void PrintAnalysisJson(const std::string& outcome, const std::string& message, const melt::TMeltAnalysis* a,
                       const study::TAnalysisPressure* pressure, std::ostream& out) {
  nlohmann::ordered_json doc;
  doc["outcome"] = outcome;
  doc["message"] = message;
  doc["units"] = "legacy";
  // With dies: where the figures were taken, and the entered pressure they replace.
  if (pressure != nullptr && pressure->AtOperatingPoint) {
    // If 100 was entered and the dies meet the screw at 80, this writes pressure_difference 80 and
    // entered_pressure_difference 100. Without dies neither key appears.
    doc["pressure_difference"] = pressure->Used;
    doc["entered_pressure_difference"] = pressure->Entered;
  }
  // A failure still carries the three group keys, each null, so a reader can look them up without
  // first checking the outcome.
  if (a == nullptr) {
    doc["flow"] = nullptr;
    doc["power"] = nullptr;
    doc["audit"] = nullptr;
    PrintJsonDocument(doc, out);
    return;
  }
  // The first figure of a group creates that group's object through operator[], so the order of
  // kAnalysisFigures sets the order of groups and of keys within them. A figure without a value is
  // written as null, not skipped.
  for (const melt::TAnalysisFigureInfo& figure : melt::kAnalysisFigures)
    doc[std::string(figure.JsonGroup)][std::string(figure.JsonKey)] = OptionalNumber(figure.Get(*a));
  nlohmann::ordered_json audit;
  audit["drag_factor_exact"] = a->Audit.DragFactorExact;
  audit["pressure_factor_exact"] = a->Audit.PressureFactorExact;
  audit["drag_factor_report"] = a->Audit.DragFactorReport;
  audit["pressure_factor_report"] = a->Audit.PressureFactorReport;
  // The WATS pair is optional, unlike the four shape factors above, and becomes null where there
  // is no drag flow.
  audit["wats_converged"] = OptionalNumber(a->Audit.WatsConverged);
  audit["wats_report"] = OptionalNumber(a->Audit.WatsReport);
  doc["audit"] = std::move(audit);
  PrintJsonDocument(doc, out);
}

// Prints the table for a finished analysis. The values in `a` and `pressure` are in legacy units
// and are converted only at the moment of printing, through `shown`; `units` must reach both the
// value and its label, or the two would disagree.
void PrintAnalysisTable(const melt::TMeltAnalysis& a, const study::TAnalysisPressure& pressure, melt::TUnitSystem units,
                        char sep, std::ostream& out) {
  using melt::TQuantity;
  const auto number = [&](double value, int decimals) { return Pad(FormatFixed(value, 12, decimals, sep), 16); };
  const auto line = [&](const std::string& label, const std::string& value, std::string_view unit) {
    out << "  " << label << value << "  " << unit << '\n';
  };
  // Each dimensional value has to pass through here before it is formatted. The audit's factors
  // are pure ratios and go to the formatter directly.
  const auto shown = [&](TQuantity quantity, double value) { return melt::FromLegacy(quantity, units, value); };
  const auto unit = [&](TQuantity quantity) { return melt::UnitLabel(quantity, units); };
  const double rho = a.Evaluation.Data.Density;
  const auto pressureText = [&](double legacy) {
    return FormatFixed(shown(TQuantity::Pressure, legacy), 9, 2, sep) + ' ' + std::string(unit(TQuantity::Pressure));
  };
  out << "Real-melt analysis at " << (pressure.AtOperatingPoint ? "the dies' operating point, " : "")
      << "dP = " << pressureText(a.Evaluation.Data.PressureDifference)
      << " (beside the report; the report is unchanged)\n";
  if (pressure.AtOperatingPoint)
    out << "  (the entered dP of " << study::Trim(pressureText(pressure.Entered))
        << " is not used: with dies the screw works where it meets them)\n";
  // A group's figures in the table's order; figures the analysis has none of
  // (no forward flow) are named together on one line.
  const auto group = [&](const char* title, melt::TAnalysisGroup which) {
    out << title << '\n';
    // Collects the labels of absent figures, joined by " and ": with X and Y missing, the group
    // ends with one line "X and Y: none (no forward flow)".
    std::string none;
    for (const melt::TAnalysisFigureInfo& figure : melt::kAnalysisFigures) {
      if (figure.Group != which) continue;
      const std::optional<double> value = figure.Get(a);
      if (!value) {
        none += (none.empty() ? "" : " and ") + std::string(figure.TableLabel);
        continue;
      }
      std::string label(figure.TableLabel);
      // The max keeps resize from cutting a long label: one of 12 characters is filled with 18
      // blanks to 30, while one of 34 stays whole and pushes its value to the right.
      label.resize(std::max(label.size(), kLabelWidth), ' ');
      line(label, number(shown(figure.Quantity, *value), figure.Decimals),
           figure.Quantity == TQuantity::VolumetricFlow ? FlowUnit(units) : unit(figure.Quantity));
      // The density line follows the output because it is the figure that links the volumetric
      // flows above to this mass rate.
      if (figure.Id == melt::TAnalysisFigure::Output)
        line("  (net less leakage, density  ", number(shown(TQuantity::Density, rho), 3),
             std::string(unit(TQuantity::Density)) + ")");
    }
    if (!none.empty()) out << "  " << none << ": none (no forward flow)\n";
  };
  group("Flows", melt::TAnalysisGroup::Flows);
  group("Power and melt temperature", melt::TAnalysisGroup::Power);
  out << "Model audit                       theory        report    difference\n";
  // `exact` and `report` share the caller's number of decimals; the difference is a percentage and
  // has three in every row.
  const auto audit = [&](const char* label, double exact, double report, double difference, int decimals) {
    out << "  " << label << Pad(FormatFixed(exact, 9, decimals, sep), 13)
        << Pad(FormatFixed(report, 9, decimals, sep), 14) << Pad(FormatFixed(difference, 6, 3, sep), 12) << " %\n";
  };
  audit("drag factor Fd / Fde     ", a.Audit.DragFactorExact, a.Audit.DragFactorReport, a.Audit.DragFactorDifference(),
        5);
  audit("pressure factor Fp / Fpe ", a.Audit.PressureFactorExact, a.Audit.PressureFactorReport,
        a.Audit.PressureFactorDifference(), 5);
  // Both values must be present before any of the three dereferences below, the difference
  // included.
  if (a.Audit.WatsConverged && a.Audit.WatsReport) {
    audit("WATS converged / 40-slice", *a.Audit.WatsConverged, *a.Audit.WatsReport, *a.Audit.WatsDifference(), 3);
  } else {
    out << "  WATS converged / 40-slice: none (no drag flow)\n";
  }
}

}  // namespace

// Runs in stages: parse, resolve the design, settle the pressure, analyse, print. Each stage can
// end the command with its own exit status. Messages and notes go to `err`, and `out` gets only
// the result or, with --json, the failure document, so it stays parseable.
int AnalyzeCommand(const TArgs& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "The real-melt analysis at the entered pressure difference (with dies: at their operating point), beside the "
      "report's figures: the channel flow of "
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
               "Print {outcome, message, units, (with dies) pressure_difference, entered_pressure_difference, flow: "
               "{drag, net, leakage, output}, power: {shaft, dissipation, "
               "pressure_work, clearance, temperature_rise, specific_energy}, audit: {...}} in the report's units "
               "(cm3/s, kg/hr, W, K, kWh/kg)");
  // A negative status means carry on; zero or more is the exit status of a command that ends here.
  if (const int status = ParseCommandLine(app, args, out, err); status >= 0) return status;

  study::TStudyDesign design;
  // From here each step runs only while `rejected` is empty, so the first refusal is the one
  // reported and later steps never see an unresolved design.
  std::optional<TRejection> rejected = study.Resolve(design);
  if (!rejected) study.PrintNotes(err);
  if (!rejected) PrintDegradationWarning(design, study.Units(), err);
  if (!rejected) rejected = NoScrewRejection(design);  // a design that is no screw has no melt analysis
  if (rejected) {
    // A usage error prints no JSON even with --json; other rejections do.
    err << rejected->Message << '\n';
    if (json && rejected->Status != kExitUsage)
      PrintAnalysisJson(rejected->Outcome, rejected->Message, nullptr, nullptr, out);
    return rejected->Status;
  }

  // An entered pressure difference would have no effect once dies are given, so the option is
  // refused instead of being silently ignored.
  if (!design.Dies.empty()) {
    if (const auto unused = UnusedOptionRejection(app, "analyze", "--pressure-difference",
                                                  "with dies the screw works where it meets them")) {
      err << unused->Message << '\n';
      return unused->Status;
    }
  }
  // With dies the screw works where it meets them; dies it does not meet
  // are refused as point refuses them, never passed over for the entered
  // pressure difference.
  const study::TAnalysisPressure pressure = study::AnalysisPressure(design);
  if (!design.Dies.empty() && !pressure.AtOperatingPoint) {
    // A fault from the dies takes precedence as the reason; the note serves when there was no
    // fault.
    const std::string why = pressure.DieFault ? FaultText(*pressure.DieFault, study.Units(), '.') : pressure.PointNote;
    const TRejection failure =
        StudyFailure(design, "No operating point with the dies: " + why, kOutcomeNoOperatingPoint);
    err << failure.Message << '\n';
    if (json) PrintAnalysisJson(failure.Outcome, failure.Message, nullptr, nullptr, out);
    return failure.Status;
  }
  // Declared outside the try block so that printing happens after it, and the handler covers only
  // the calculation.
  melt::TMeltAnalysis analysis;
  try {
    analysis = study::AnalyzeAt(design, pressure);
  } catch (const TFault& e) {
    const TRejection failure = FaultRejection(e, study.Units(), study.Separator());
    err << failure.Message << '\n';
    if (json) PrintAnalysisJson(failure.Outcome, failure.Message, nullptr, nullptr, out);
    return failure.Status;
  }
  // Only the table takes the chosen units and decimal separator; the JSON ignores both.
  if (json)
    PrintAnalysisJson(OutcomeName(TRunOutcome::Complete), kCompleteMessage, &analysis, &pressure, out);
  else
    PrintAnalysisTable(analysis, pressure, study.Units(), study.Separator(), out);
  return kExitComplete;
}

}  // namespace morvane::cli
