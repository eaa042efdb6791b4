// morvane-cli point: where the screw and the dies meet, on both bases.
#include <ostream>

#include "cli/CliApp.h"
#include "cli/StudyOptions.h"
#include "cli/StudyText.h"
#include "report/FormatFixed.h"
#include "study/OperatingPoint.h"

namespace morvane::cli {
namespace {

// Finds the point where the screw's characteristic meets the dies and prints it as a text table or
// one JSON document. PointCommand parses the options, resolves them into a study design, refuses a
// design without dies, solves, and hands the result to PrintPointJson or PrintTable. Both printers
// walk study::kPointFigures, so the table's columns and the JSON keys come from one list. Messages
// go to the error stream and only results, or a JSON document telling of a failure, to the output
// stream.
nlohmann::ordered_json PointJson(const study::TOperatingPoint& point) {
  nlohmann::ordered_json json;
  for (const study::TPointFigureInfo& figure : study::kPointFigures)
    json[std::string(figure.JsonKey)] = point.*figure.Member;
  return json;
}

void PrintPointJson(const std::string& outcome, const std::string& message, const study::TOperatingPoints* points,
                    std::ostream& out) {
  nlohmann::ordered_json doc;
  doc["outcome"] = outcome;
  doc["message"] = message;
  doc["units"] = "legacy";
  // A null `points` marks a failed run: the three result keys are still written, as JSON null, so
  // a reader finds the same keys in each document.
  doc["die_conductance"] = points ? nlohmann::ordered_json(points->Conductance) : nlohmann::ordered_json();
  doc["barrel"] = points ? PointJson(points->Barrel) : nlohmann::ordered_json();
  doc["mean"] = points ? PointJson(points->Mean) : nlohmann::ordered_json();
  PrintJsonDocument(doc, out);
}

void PrintTable(const study::TOperatingPoints& points, melt::TUnitSystem units, char sep, std::ostream& out) {
  using melt::TQuantity;
  const auto shown = [&](TQuantity quantity, double value) { return melt::FromLegacy(quantity, units, value); };
  const auto heading = [&](std::string_view name, std::string_view unit) {
    return std::string(name) + " (" + std::string(unit) + ")";
  };
  // The output's column is two wider than the others.
  const auto width = [](const study::TPointFigureInfo& figure) {
    return figure.Member == &study::TOperatingPoint::Output ? 16 : 14;
  };
  // The table's row and its heading both take their widths from `width` and their order from
  // kPointFigures, which keeps a value under its own heading.
  const auto row = [&](const char* basis, const study::TOperatingPoint& p) {
    out << basis;
    for (const study::TPointFigureInfo& figure : study::kPointFigures)
      out << Pad(FormatFixed(shown(figure.Quantity, p.*figure.Member), 9, figure.Decimals, sep), width(figure));
    out << '\n';
  };
  // K is converted as a volume because flow times viscosity over pressure leaves cm3.
  out << "Dies in series: K = " << SignificantText(shown(TQuantity::Volume, points.Conductance), 6, sep) << ' '
      << melt::UnitLabel(TQuantity::Volume, units) << '\n'
      << "Operating point           ";
  for (const study::TPointFigureInfo& figure : study::kPointFigures)
    out << Pad(
        heading(figure.Label, figure.Quantity == TQuantity::VolumetricFlow ? FlowUnit(units)
                                                                           : melt::UnitLabel(figure.Quantity, units)),
        width(figure));
  out << '\n';
  row("  barrel dia., corrected  ", points.Barrel);
  row("  mean diameter           ", points.Mean);
}

}  // namespace

int PointCommand(const TArgs& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "The operating point: where the screw's characteristic meets the dies, on the barrel-diameter basis "
      "(corrected, Output (1)) and the mean-diameter basis (Output (2)). The dies see the screw's viscosity.",
      "morvane-cli point"};
  app.footer(std::string(kStudyExitStatusHelp) +
             "\nExample: morvane-cli point --die capillary:radius=0.3,length=3 --json");
  TStudyOptions study;
  study.AddTo(app);
  bool json = false;
  app.add_flag("--json", json,
               "Print {outcome, message, units, die_conductance, barrel: {pressure_difference, flow, output}, mean: "
               "{...}} in the report's units (cm3, kgf/cm2, cm3/s, kg/hr)");
  // A negative status means the command line was accepted and the run goes on; zero or more is the
  // exit status to return at once.
  if (const int status = ParseCommandLine(app, args, out, err); status >= 0) return status;
  if (const auto unused = OperatingPointUnusedRejection(app, "point")) {
    err << unused->Message << '\n';
    return unused->Status;
  }

  study::TStudyDesign design;
  if (const auto rejected = study.Resolve(design)) {
    err << rejected->Message << '\n';
    // A usage error gets no JSON document, only the message; other rejections print one with null
    // results, so `points` is passed as nullptr.
    if (json && rejected->Status != kExitUsage) PrintPointJson(rejected->Outcome, rejected->Message, nullptr, out);
    return rejected->Status;
  }
  study.PrintNotes(err);
  PrintDegradationWarning(design, study.Units(), err);
  // Checked after Resolve because the dies may come from a design file as well as from --die.
  if (design.Dies.empty()) {
    err << "morvane-cli point: give at least one --die (or a design file with dies)\n"
        << "Run 'morvane-cli point --help' for more.\n";
    return kExitUsage;
  }

  study::TOperatingPoints points;
  try {
    points = study::OperatingPoint(design);
  } catch (const TFault& e) {
    // The fault becomes a message in the user's units and separator, and the same text serves the
    // error stream and the JSON document.
    const TRejection failure = StudyFailure(design, e, study.Units(), study.Separator(), kOutcomeNoOperatingPoint);
    err << failure.Message << '\n';
    if (json) PrintPointJson(failure.Outcome, failure.Message, nullptr, out);
    return failure.Status;
  }
  if (json)
    PrintPointJson(OutcomeName(TRunOutcome::Complete), "Operating point found.", &points, out);
  else
    PrintTable(points, study.Units(), study.Separator(), out);
  return kExitComplete;  // RunCli checks that standard output took it
}

}  // namespace morvane::cli
