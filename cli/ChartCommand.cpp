// morvane-cli chart: the characteristic chart as an SVG, PNG or PDF file.
#include <optional>
#include <ostream>

#include "cli/ChartFile.h"
#include "cli/ChartSvg.h"
#include "cli/CliApp.h"
#include "cli/StudyOptions.h"
#include "cli/StudyText.h"
#include "melt/Die.h"
#include "melt/MeltModels.h"
#include "study/Characteristic.h"
#include "study/Sweep.h"

namespace morvane::cli {
namespace {

// Builds the chart's two text lines from the resolved design. Title runs geometry, then melt, then
// density and clearance; Subtitle names the dies.
TChartLabels LabelsOf(const study::TStudyDesign& design, melt::TUnitSystem units, char sep) {
  const TInputValues& in = design.Inputs;
  // Every figure in the chart's units, with its unit: as entered in the
  // report's, to six digits when converted.
  const auto shown = [&](melt::TQuantity quantity, double value) {
    // The design holds its figures in the report's units, so conversion happens here, for display
    // only, and the design itself is left alone.
    const double figure = melt::FromLegacy(quantity, units, value);
    return (units == melt::TUnitSystem::Legacy ? ShortestText(figure, sep) : SignificantText(figure, 6, sep)) + " " +
           std::string(melt::UnitSymbol(quantity, units));
  };
  const auto v = [&](TInput id) {
    // An input without a quantity has no unit: its number is written bare and is never converted.
    const std::optional<melt::TQuantity> quantity = study::InputQuantity(id);
    return quantity ? shown(*quantity, in[id]) : ShortestText(in[id], sep);
  };
  TChartLabels labels;
  labels.Title = "Characteristic: D " + v(TInput::BarrelDiameter) + ", H " + v(TInput::ChannelDepth) + ", t " +
                 v(TInput::ScrewPitch) + ", e " + v(TInput::FlightWidth) + ", L/D " + v(TInput::LengthRatio) + ", ";
  // The melt: the report's viscosity, or its law's main figures, at its temperature,
  // with the flight clearance.
  const melt::TMeltOptions& m = design.Melt;
  const melt::TMeltModelInfo& model = melt::MeltModelInfo(m.Melt.Model);
  // An empty Summary means the law has no figures of its own to show, so the viscosity input
  // stands for the melt.
  if (model.Summary.empty()) {
    labels.Title += v(TInput::Viscosity);
  } else {
    labels.Title += model.Phrase;
    for (std::size_t i = 0; i < model.Summary.size(); ++i) {
      const melt::TMeltVariableInfo& option = melt::MeltVariableInfo(model.Summary[i].Variable);
      // A summary variable that is not set is shown as 0 instead of being left out.
      const double value = option.Get(m).value_or(0);
      // The first figure follows the phrase after a space, later ones after a comma: two figures
      // read "phrase S1 v1, S2 v2".
      labels.Title += (i == 0 ? " " : ", ") + std::string(model.Summary[i].Symbol) + " " +
                      (option.Quantity ? shown(*option.Quantity, value) : ShortestText(value, sep));
    }
  }
  if (m.Melt.Temperature) labels.Title += " at " + shown(melt::TQuantity::Temperature, *m.Melt.Temperature);
  labels.Title += ", " + v(TInput::Density);
  // A clearance of 0 adds nothing to the title.
  if (m.FlightClearance > 0) labels.Title += ", clearance " + shown(melt::TQuantity::Length, m.FlightClearance);
  if (design.Dies.empty()) {
    labels.Subtitle = "No die: screw lines only (add --die for the operating points)";
  } else {
    labels.Subtitle = design.Dies.size() == 1 ? "Die: " : "Dies in series: ";
    // Each die is converted before its text is made. Two dies give "Dies in series: A + B".
    for (std::size_t i = 0; i < design.Dies.size(); ++i)
      labels.Subtitle += (i ? " + " : "") + study::DieText(melt::DieFromLegacy(design.Dies[i], units));
    // The length unit is named once, after the last die, and only when the units are not the
    // report's.
    if (units != melt::TUnitSystem::Legacy)
      labels.Subtitle += " (" + std::string(melt::UnitLabel(melt::TQuantity::Length, units)) + ")";
  }
  labels.Units = units;
  return labels;
}

}  // namespace

// Checks everything that can be refused, then calculates, and opens the output file last, inside
// WriteChartFile. A refusal or a failed calculation therefore leaves an existing chart untouched.
int ChartCommand(const TArgs& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "The characteristic chart: the screw lines Q(dP) on both bases at several speeds (this design's drawn heavy), "
      "the line of the dies, the operating points marked and labelled. A melt beyond the report's (power law, "
      "temperature, flight clearance) is drawn as its own curves, leakage subtracted, with the dies' curve for "
      "that melt and the operating points where they meet. Written as SVG; PNG and PDF through "
      "morvane-chart-render, installed beside morvane-cli.",
      "morvane-cli chart"};
  app.footer(std::string(kStudyExitStatusHelp) +
             " 2: the --out file could not be opened; 130, 143: stopped by Ctrl+C or SIGTERM (the file is left as it "
             "was).\n"
             "LIST: speeds in rpm, A,B,C or FROM:TO:COUNT (numbers with \".\"); this design's speed is always drawn, "
             "24 speeds at most in all.\n"
             "Example: morvane-cli chart --die capillary:radius=0.3,length=3 --speeds 25,50,75,100 --out chart.svg");
  // The options are bound to these locals, so they are declared before parsing and read only after
  // it.
  TStudyOptions study;
  study.AddTo(app);
  std::string speedsText;
  app.add_option("--speeds", speedsText, "Screw speeds to draw (default: 50 % to 150 % of this design's)")
      ->option_text("LIST");
  std::string outName;
  app.add_option("--out", outName, "The chart file: .svg, .png or .pdf")->option_text("FILE")->required();
  // A negative status means carry on; 0 or above ends the command with that status.
  if (const int status = ParseCommandLine(app, args, out, err); status >= 0) return status;
  if (const auto unused = OperatingPointUnusedRejection(app, "chart")) {
    err << unused->Message << '\n';
    return unused->Status;
  }
  // Tested before the design is resolved, so a wrong extension costs no calculation. "a.PNG"
  // passes, since case is ignored; "a" without an extension ends with 64.
  const std::optional<TChartFormat> format = ChartFormatOf(outName);
  if (!format) {
    err << "morvane-cli chart: --out must name an .svg, .png or .pdf file, not \"" << outName
        << "\"\nRun 'morvane-cli chart --help' for more.\n";
    return kExitUsage;
  }

  study::TStudyDesign design;
  // The design may be used only after this succeeds.
  if (const auto rejected = study.Resolve(design)) {
    err << rejected->Message << '\n';
    return rejected->Status;
  }
  study.PrintNotes(err);
  std::vector<double> speeds;
  // The command line wins: the settings' speeds are taken only when the option's text is empty,
  // which also covers an option given as empty text.
  if (speedsText.empty() && study.Settings().count("speeds") != 0) speedsText = study.Settings().at("speeds");
  try {
    speeds = study::ChartSpeeds(design.Inputs[TInput::ScrewSpeed], speedsText);
  } catch (const TFault& e) {
    // Given the study's units and separator, so that the message writes its numbers as the chart
    // would.
    const TRejection refused = FaultRejection(e, study.Units(), study.Separator());
    err << "--speeds: " << refused.Message << '\n';
    return refused.Status;
  }

  study::TCharacteristic chart;
  try {
    chart = study::Characteristic(design, speeds);
  } catch (const TFault& e) {
    // Not const, because a hint may be added to the message below.
    TRejection failure = StudyFailure(design, e, study.Units(), study.Separator(), kOutcomeNoOperatingPoint);
    // A still design's own speeds are all 0: other speeds draw its screw.
    if (failure.Status == kExitNoSolution && speedsText.empty() && design.Inputs[TInput::ScrewSpeed] == 0)
      failure.Message += "; give --speeds above 0 to draw the screw's lines";
    err << failure.Message << '\n';
    return failure.Status;
  }
  // ChartInUnits takes the chart by value, so the calculated one keeps its units. The same units
  // and separator go to the numbers and the labels; if they differed, the axes would name the
  // wrong unit.
  const std::string svg = ChartSvg(ChartInUnits(chart, study.Units()),
                                   LabelsOf(design, study.Units(), study.Separator()), study.Separator());
  // The format was checked above, so it holds a value here. The write's status becomes the
  // command's, and 0 is returned only once the output has closed without error.
  return WriteChartFile(svg, outName, *format, err);
}

}  // namespace morvane::cli
