// morvane-cli materials fit: a melt law fitted to a capillary rheometer's
// measurements (design/RheometerData.h reads them, melt/ModelFit.h fits),
// reported with standard errors and figures of merit, as JSON, and drawn.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "cli/ChartFile.h"
#include "cli/CliApp.h"
#include "cli/FitChartSvg.h"
#include "cli/MaterialText.h"
#include "cli/StopSignals.h"
#include "cli/StudyOptions.h"
#include "cli/StudyText.h"
#include "design/FitText.h"
#include "design/MaterialLibrary.h"
#include "design/RheometerData.h"
#include "melt/Melt.h"
#include "melt/MeltVariables.h"
#include "melt/ModelFit.h"
#include "melt/Units.h"
#include "model/StopToken.h"

namespace morvane::cli {
namespace {

// Goes into the JSON's "message" unless the plot or the save fails, when a sentence naming that
// step replaces it.
constexpr const char* kFitCompleteMessage = "The fit is complete.";

// A number for the report: six significant digits.
std::string Figure(double value) { return SignificantText(value, 6); }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The status chosen here also shapes the output: for kExitUsage, `fail` in MaterialsFitCommand
// adds the help hint and prints no JSON, while the other two statuses get a document. A missing D2
// counts as usage because another option on the command line supplies it.
int FitFailureStatus(const melt::TModelFitError& e) {
  switch (e.FitKind) {
    case melt::TFitErrorKind::MissingWlfD2:
      return kExitUsage;
    case melt::TFitErrorKind::Undetermined:
    case melt::TFitErrorKind::NoConvergence:
      return kExitNoSolution;
    default:
      return kExitInputRejected;
  }
}

// Where --save put the fitted material.
struct TSaved {
  std::string Name;
  // The path of the user's library file as text, printed in the JSON and at the end of the report.
  std::string Library;
  // The result of AddUserMaterial; chooses between "Replaced" and "Saved" in the report.
  bool Replaced = false;
};

// A null `fit` means the run failed before there was a law: the parameters and figures are null,
// and temperatures, worst_point and saved are absent. With a fit, `points` must be the
// measurements it was made from, in the same order, because fit->Worst is an index into them.
void PrintFitJson(const std::string& outcome, const std::string& message, melt::TFitModel model,
                  const melt::TModelFit* fit, const std::vector<design::TRheometerPoint>& points, std::ostream& out,
                  const std::optional<TSaved>& saved = std::nullopt) {
  nlohmann::ordered_json doc;
  doc["outcome"] = outcome;
  doc["message"] = message;
  doc["model"] = std::string(melt::FitModelName(model));
  if (fit == nullptr) {
    doc["parameters"] = nullptr;
    doc["standard_errors"] = nullptr;
    doc["r2"] = nullptr;
    doc["rms_log"] = nullptr;
    // An empty list becomes null, not 0: a file that could not be read has no count, while a fit
    // that failed on 12 points reports 12.
    doc["points"] = points.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(points.size());
    PrintJsonDocument(doc, out);
    return;
  }
  nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
  nlohmann::ordered_json errors = nlohmann::ordered_json::object();
  const auto infos = melt::FitParameters(model);
  // fit->Values runs parallel to the parameter table of the same model, so infos[i] names
  // Values[i]. A table taken for another model would attach the numbers to the wrong names.
  for (std::size_t i = 0; i < infos.size(); ++i) {
    const std::string name(infos[i].Name);
    parameters[name] = fit->Values[i].Value;
    const auto& se = fit->Values[i].StandardError;
    // A parameter that carries no standard error gets null here, which a reader can tell from an
    // error of 0.
    errors[name] = se ? nlohmann::ordered_json(*se) : nlohmann::ordered_json();
  }
  doc["parameters"] = std::move(parameters);
  doc["standard_errors"] = std::move(errors);
  doc["r2"] = fit->R2;
  doc["rms_log"] = fit->RmsLog;
  doc["points"] = fit->Points;
  doc["temperatures"] = fit->Temperatures;
  // The same index picks the measured point here and its fitted viscosity and residual below.
  const design::TRheometerPoint& worst = points[fit->Worst];
  nlohmann::ordered_json w;
  w["line"] = worst.Line;
  w["shear_rate"] = worst.ShearRate;
  w["temperature"] = worst.Temperature;
  w["viscosity"] = worst.Viscosity;
  w["fitted"] = fit->Fitted[fit->Worst];
  w["residual_log"] = fit->Residuals[fit->Worst];
  doc["worst_point"] = std::move(w);
  // The key appears only when the material reached the library, so its absence means that nothing
  // was saved.
  if (saved) {
    nlohmann::ordered_json s;
    s["name"] = saved->Name;
    s["library"] = saved->Library;
    s["replaced"] = saved->Replaced;
    doc["saved"] = std::move(s);
  }
  PrintJsonDocument(doc, out);
}

// "+2.3 %": a residual in ln(viscosity) as the fitted value's difference from the measured one.
std::string PercentText(double residual) {
  // The residual is ln(fitted / measured), so exp turns it back into a ratio. A residual of -0.1
  // gives exp(-0.1) = 0.905, that is -9.5 %. A negative number brings its own sign, so only the
  // plus has to be added.
  const double percent = (std::exp(residual) - 1) * 100;
  return (percent >= 0 ? "+" : "") + SignificantText(percent, 2) + " %";
}

// Fills the "Standard error" column: a number for a fitted parameter and a reason in words for the
// others. The Fitted case reads StandardError without a test, so that role must come with one.
std::string RoleText(const melt::TFitValue& value, melt::TFitModel model, std::string_view name) {
  switch (value.Role) {
    case melt::TFitRole::Fitted: {
      std::string text = "+- " + SignificantText(*value.StandardError, 2);
      // The relative error divides by the value, so it is left out when the value is 0. A value of
      // 0.02 with an error of 0.001 gives 5 %.
      if (value.Value != 0)
        text += " (" + SignificantText(100 * *value.StandardError / std::abs(value.Value), 2) + " %)";
      return text;
    }
    case melt::TFitRole::Given:
      return "given";
    case melt::TFitRole::AtBound:
      return "at its bound (n <= 1)";
    case melt::TFitRole::Held:
      break;
  }
  // Held parameters fall out of the switch to here, where the name decides first: T0 and eta_inf
  // have reasons of their own, and the rest are held because a single temperature cannot show how
  // the viscosity changes with it.
  if (name == "T0") return "held (a measured temperature)";
  if (name == "eta_inf") return "held (not fitted)";
  if (model == melt::TFitModel::CrossWlf) return "held (universal; one temperature)";
  return "held (one temperature)";
}

// Prints from the general to the particular: the data, the parameters, the figures of merit, the
// worst point, the scatter at each temperature, then notes. It needs at least one point, and
// `data` must be the set that was fitted, since residuals and fitted values are looked up by point
// index.
void PrintFitReport(const melt::TModelFit& fit, const std::string& name, const std::string& file,
                    const design::TRheometerData& data, std::ostream& out) {
  const std::vector<design::TRheometerPoint>& points = data.Points;
  out << design::FitModelTitle(fit.Model) << " fit" << (name.empty() ? "" : " of " + name) << " to " << file << '\n';
  // Both ends start at the first point, so no artificial starting limit can end up in the printed
  // range.
  double low = points.front().ShearRate, high = low;
  for (const design::TRheometerPoint& p : points) {
    low = std::min(low, p.ShearRate);
    high = std::max(high, p.ShearRate);
  }
  std::string temperatures;
  for (const double T : fit.Temperatures) temperatures += (temperatures.empty() ? "" : ", ") + Figure(T);
  out << "  " << fit.Points << " points at " << fit.Temperatures.size()
      << (fit.Temperatures.size() == 1 ? " temperature" : " temperatures") << " (" << temperatures
      << " degC), shear rates " << Figure(low) << " to " << Figure(high) << " 1/s";
  // Shown when the file declares at least one of the units. The other is then filled with its
  // default, so a file that names only P reads "(read in P and degC)".
  if (!data.ViscosityUnit.empty() || !data.TemperatureUnit.empty())
    out << " (read in " << (data.ViscosityUnit.empty() ? "Pa s" : data.ViscosityUnit) << " and "
        << (data.TemperatureUnit.empty() ? "degC" : data.TemperatureUnit) << ")";
  out << '\n';
  // Degrees of freedom are the points less the parameters fitted: 12 points and 3 parameters leave
  // 9. Given and held parameters do not belong in that count.
  out << "  Least squares in ln(viscosity), Levenberg-Marquardt from " << fit.Starts << " starting points; "
      << fit.FittedCount << " parameters fitted, " << fit.Points - fit.FittedCount << " degrees of freedom\n\n";

  out << "  Parameter          Value  Standard error            Unit\n";
  const auto infos = melt::FitParameters(fit.Model);
  for (std::size_t i = 0; i < infos.size(); ++i) {
    std::string label(infos[i].Name);
    // Pads to 10 characters but keeps a longer name whole; a plain resize to 10 would cut it.
    label.resize(std::max<std::size_t>(label.size(), 10), ' ');
    std::string role = RoleText(fit.Values[i], fit.Model, infos[i].Name);
    // Padded only when a unit follows, so that a row without one does not end in blanks.
    if (!infos[i].Unit.empty()) role.resize(std::max<std::size_t>(role.size(), 26), ' ');
    out << "  " << label << Pad(Figure(fit.Values[i].Value), 14) << "  " << role << infos[i].Unit << '\n';
  }
  out << '\n';
  out << "  R2 in ln(viscosity)     " << SignificantText(fit.R2, 6) << '\n';
  // For small residuals the logarithm is nearly the relative difference, hence "about": 0.03
  // prints as 3 %, where exp(0.03) - 1 is 3.05 %.
  out << "  RMS of ln residuals     " << SignificantText(fit.RmsLog, 3) << " (about "
      << SignificantText(fit.RmsLog * 100, 2) << " %)\n";
  const design::TRheometerPoint& worst = points[fit.Worst];
  out << "  Worst point             line " << worst.Line << ": " << Figure(worst.ShearRate) << " 1/s at "
      << Figure(worst.Temperature) << " degC, measured " << Figure(worst.Viscosity) << " Pa s, fitted "
      << Figure(fit.Fitted[fit.Worst]) << " Pa s (" << PercentText(fit.Residuals[fit.Worst]) << ")\n\n";

  out << "  Temperature   Points   Shear rates (1/s)     RMS ln residual\n";
  // Splits the overall scatter by temperature by scanning the points again for each one, which can
  // show a single temperature that fits badly behind a good overall figure.
  for (const double T : fit.Temperatures) {
    std::size_t count = 0;
    double sum = 0, tLow = 0, tHigh = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      // The exact comparison relies on fit.Temperatures holding the same doubles as the points. A
      // rounded temperature would match nothing, leaving count at 0 for the division below.
      if (points[i].Temperature != T) continue;
      // The first matching point sets both ends and later ones widen them, so the initial zeros do
      // not reach the output.
      tLow = count == 0 ? points[i].ShearRate : std::min(tLow, points[i].ShearRate);
      tHigh = count == 0 ? points[i].ShearRate : std::max(tHigh, points[i].ShearRate);
      sum += fit.Residuals[i] * fit.Residuals[i];
      ++count;
    }
    std::string rates = Figure(tLow) + " to " + Figure(tHigh);
    rates.resize(std::max<std::size_t>(rates.size(), 20), ' ');
    // The mean is taken over the points of this temperature, not over degrees of freedom.
    // Residuals of 0.03 and -0.04 give sqrt(0.0025 / 2) = 0.0354.
    out << "  " << Pad(Figure(T), 6) << " degC  " << Pad(std::to_string(count), 7) << "   " << rates << "  "
        << SignificantText(std::sqrt(sum / static_cast<double>(count)), 3) << '\n';
  }
  // What a careful reader checks next.
  for (std::size_t i = 0; i < infos.size(); ++i) {
    const melt::TFitValue& v = fit.Values[i];
    // A parameter without a standard error is skipped. A value of 0.4 with an error of 0.25 is
    // noted, since 0.25 exceeds 0.2; the absolute value makes the test work for negative
    // parameters too.
    if (v.StandardError && *v.StandardError > 0.5 * std::abs(v.Value))
      out << "Note: " << infos[i].Name << "'s standard error is over half its value: the data hardly fix it.\n";
    // A parameter at its bound gets its own note, because its value is then set by the limit n <=
    // 1 and not by the least squares.
    if (v.Role == melt::TFitRole::AtBound) out << "Note: the data ask for n > 1 (shear thickening); n is held at 1.\n";
  }
}

// The chart: the points and the fitted law from half the lowest shear rate
// to twice the highest, one series per temperature.
std::string FitChart(const melt::TModelFit& fit, const design::TRheometerData& data, const std::string& name,
                     const std::string& file) {
  double low = data.Points.front().ShearRate, high = low;
  for (const design::TRheometerPoint& p : data.Points) {
    low = std::min(low, p.ShearRate);
    high = std::max(high, p.ShearRate);
  }
  // Halving and doubling give equal margins on a log axis: data from 10 to 1000 1/s draw a line
  // from 5 to 2000.
  low /= 2;
  high *= 2;
  constexpr int kCurvePoints = 80;
  std::vector<TFitChartSeries> series;
  for (const double T : fit.Temperatures) {
    TFitChartSeries s;
    s.Label = Figure(T) + " \u00b0C";
    // Same exact comparison as in the report's table: every series takes the points whose
    // temperature is the very value the fit lists.
    for (const design::TRheometerPoint& p : data.Points)
      if (p.Temperature == T) s.Measured.push_back({p.ShearRate, p.Viscosity});
    for (int k = 0; k <= kCurvePoints; ++k) {
      // Steps of equal ratio, so the samples are evenly spaced on the log axis. From 5 to 2000, k
      // = 0 gives 5, k = 40 gives 5 * sqrt(400) = 100 and k = 80 gives 2000; the <= in the loop is
      // what includes the last one.
      const double rate = low * std::pow(high / low, static_cast<double>(k) / kCurvePoints);
      try {
        // A rate the law cannot evaluate throws, and the catch drops that one sample; the rest of
        // the line and the other series are still drawn.
        s.Fitted.push_back({rate, melt::FittedViscosity(fit, rate, T)});
      } catch (const melt::TMeltError&) {
        // a rate where the law has no value is left out of the line
      }
    }
    series.push_back(std::move(s));
  }
  std::string subtitle = "R\u00b2 (ln \u03b7) " + SignificantText(fit.R2, 5) + ", RMS ln residual " +
                         SignificantText(fit.RmsLog, 3) + ", " + std::to_string(fit.Points) + " points";
  const auto infos = melt::FitParameters(fit.Model);
  for (std::size_t i = 0; i < infos.size(); ++i) {
    // The subtitle lists what the data determined, so parameters that were given, held or stopped
    // at a bound are left out.
    if (fit.Values[i].Role != melt::TFitRole::Fitted) continue;
    subtitle += ", " + std::string(infos[i].Name) + " " + SignificantText(fit.Values[i].Value, 4);
  }
  return FitChartSvg(
      series, design::FitModelTitle(fit.Model) + " fit" + (name.empty() ? "" : " of " + name) + ": " + file, subtitle);
}

}  // namespace

// Binds each option to a field of `a`, which must therefore outlive the parse. The CLI::Option
// pointers stored in `a` let the command tell an option that was given from a field that just has
// its initial value, by count(). Both this command's parser and the "fit" entry of the materials
// help are filled from here, so they show the same options.
void AddFitOptions(CLI::App& app, TFitArgs& a) {
  app.footer(
      "DATA: CSV with a header naming shear_rate, viscosity and temperature, one point a line; units after \"_\" "
      "where they are not 1/s, Pa s and degC (viscosity_P, temperature_K).\n"
      "Exit status: 0 fitted (and saved with --save); 1 bad data or option, or the material not saved; 2 or 4 the "
      "--plot file could not be opened or written (nothing is saved then); 5 the data do not determine the law; 64 "
      "unusable command line; 130, 143 stopped by Ctrl+C or SIGTERM (nothing is saved or drawn).\n"
      "Example: morvane-cli materials fit docs/examples/ldpe-power-law.csv --model power-law "
      "--reference-temperature 0 --plot ldpe.svg\n"
      "Example: morvane-cli materials fit my-grade.csv --model cross-wlf --material \"PS Styron 678E\" --name "
      "\"My PS\" --save");
  app.add_option("DATA", a.File, "The measurements (CSV)")->required();
  app.add_option("--model", a.ModelName, "The law to fit")
      ->option_text("power-law|carreau-yasuda|cross-wlf")
      ->required()
      ->check(CLI::IsMember({"power-law", "carreau-yasuda", "cross-wlf"}));
  app.add_option("--name", a.Name, "The material's name, for the report and the chart")->option_text("NAME");
  app.add_option("--family", a.Family, "The material's family when it is saved (PP, PE-LD, ...)")
      ->option_text("FAMILY");
  app.add_flag("--save", a.Save,
               "Save the fitted law as the material --name in your library ($XDG_DATA_HOME/morvane/materials.json), "
               "replacing one of that name");
  a.MaterialOption =
      app.add_option(
             "--material", a.MaterialName,
             "A library material whose WLF D2 and A2 the Cross-WLF fit holds (an explicit --wlf-d2 or --wlf-a2 wins)")
          ->option_text("MATERIAL");
  app.add_option("--plot", a.Plot, "Draw the points and the fitted law: .svg, .png or .pdf")->option_text("FILE");
  app.add_flag("--json", a.Json,
               "Print {outcome, message, model, parameters: {...}, standard_errors: {...}, r2, rms_log, points, "
               "temperatures, worst_point, saved} with the parameters in SI (T0 in degC, D2 and A2 in K)");
  // The number lands in a.Reference and is copied to the fit's options only when the option was
  // given; otherwise the fit picks T0 itself.
  a.ReferenceOption =
      AddNumberOption(app, "--reference-temperature", a.Reference,
                      "T0 of the power law and Carreau-Yasuda, degC (default: the middle temperature measured)");
  a.D2Option = AddNumberOption(app, "--wlf-d2", a.D2, "Cross-WLF: D2, degC (required unless --material names it)");
  // Bound straight to the fit's options because A2 has a usable default. T0, D2 and A1 go through
  // fields of their own, since for them "not given" must stay distinct from a number.
  a.A2Option =
      AddNumberOption(app, "--wlf-a2", a.Options.WlfA2, "Cross-WLF: A2, K")->default_val(melt::kUniversalWlfA2);
  a.A1Option =
      AddNumberOption(app, "--wlf-a1", a.A1,
                      "Cross-WLF: hold A1 at this value (default: fitted from several temperatures, 17.44 at one)");
}

// Works in a fixed order: parse, refuse options that contradict each other, take WLF constants
// from a library material, read the CSV, fit, draw, save, report. An unusable option ends the run
// before the measurements are read, and the save comes after the plot, so a failed plot leaves the
// library unchanged.
int MaterialsFitCommand(const TArgs& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Fits a melt law to a capillary rheometer's measurements: least squares in ln(viscosity), several starting "
      "points, the bounds each law needs (0 < n <= 1, a > 0, lambda > 0). Several temperatures fit the temperature "
      "dependence as well (b of the power law and Carreau-Yasuda, A1 and D1 of Cross-WLF, whose D2 and A2 are "
      "given). Prints the parameters with standard errors, R2 and the RMS of the ln residuals, the worst point and "
      "each temperature's scatter.",
      "morvane-cli materials fit"};
  TFitArgs a;
  AddFitOptions(app, a);
  // References, because they are taken before the parse: copies would keep the empty initial
  // values. The option pointers below can be copied, as AddFitOptions has already set them.
  const std::string& file = a.File;
  const std::string& modelName = a.ModelName;
  const std::string& name = a.Name;
  const std::string& family = a.Family;
  const bool& save = a.Save;
  const std::string& materialName = a.MaterialName;
  const std::string& plot = a.Plot;
  const bool& json = a.Json;
  melt::TFitOptions& options = a.Options;
  const CLI::Option* materialOption = a.MaterialOption;
  const CLI::Option* d2Option = a.D2Option;
  const CLI::Option* a2Option = a.A2Option;
  if (const int status = ParseCommandLine(app, args, out, err); status >= 0) return status;
  // The dereference rests on --model being required and limited by IsMember to the three laws.
  const melt::TFitModel model = *melt::FitModelByName(modelName);
  if (a.ReferenceOption->count() != 0) options.ReferenceTemperature = a.Reference;
  // The option is in degC and the fit wants kelvin: 100 becomes 373.15. A2 is a temperature
  // difference, so it needs no such shift.
  if (d2Option->count() != 0) options.WlfD2 = melt::KelvinFromCelsius(a.D2);
  if (a.A1Option->count() != 0) options.WlfA1 = a.A1;
  // Tested here and not by the parser because --name is optional for a fit that is only reported;
  // a saved material needs a name to be found by.
  if (save && name.empty()) {
    err << "morvane-cli materials fit: --save needs --name, the name the material is saved under\n"
        << "Run 'morvane-cli materials fit --help' for more.\n";
    return kExitUsage;
  }
  // Refused rather than ignored, so the user does not believe that the library grade influenced a
  // power-law or Carreau-Yasuda fit.
  if (materialOption->count() != 0 && model != melt::TFitModel::CrossWlf) {
    err << "morvane-cli materials fit: --material gives a Cross-WLF fit its D2 and A2; a " << modelName
        << " fit takes nothing from it\n"
        << "Run 'morvane-cli materials fit --help' for more.\n";
    return kExitUsage;
  }
  // A constant of another law, or a family that nothing keeps, would change nothing.
  const auto refuse = [&](const std::string& why) {
    err << "morvane-cli materials fit: " << why << "\n"
        << "Run 'morvane-cli materials fit --help' for more.\n";
    return kExitUsage;
  };
  if (model != melt::TFitModel::CrossWlf) {
    // The cast gives the three pointers one type, which the braced list needs: the first two are
    // already const, while the one in `a` is not. The first option given names itself in the
    // message.
    for (const CLI::Option* wlf : {d2Option, a2Option, static_cast<const CLI::Option*>(a.A1Option)})
      if (wlf->count() != 0)
        return refuse(wlf->get_name() + " is a constant of the Cross-WLF law; a " + modelName + " fit has none");
  } else if (a.ReferenceOption->count() != 0) {
    return refuse(
        "--reference-temperature is T0 of the power law and Carreau-Yasuda; a cross-wlf fit has none (its "
        "temperature dependence is D2 and A2)");
  }
  // With both constants explicit the material would have nothing left to supply. With just one of
  // them, the other still comes from the material.
  if (materialOption->count() != 0 && d2Option->count() != 0 && a2Option->count() != 0)
    return refuse("--material gives the fit its WLF D2 and A2, and --wlf-d2 and --wlf-a2 give both");
  if (!save && !family.empty())
    return refuse("--family is the family the material is saved with: add --save (and --name)");
  if (materialOption->count() != 0) {
    try {
      const design::TMaterialLibrary library = design::LoadMaterialLibrary();
      // A shortened name is accepted when it picks a single grade. An ambiguous or unknown one
      // stops here, before any data are read.
      const design::TMaterialMatch match = design::MatchMaterial(library.Materials, materialName);
      if (!match.Found()) {
        err << "morvane-cli materials fit: " << MaterialMatchMessage(materialName, match) << '\n';
        return kExitInputRejected;
      }
      const design::TMaterial* material = library.Find(match.Name);
      // The constant as the grade's law holds it: none where its model has no such constant.
      const auto held = [&](const char* key) -> std::optional<double> {
        const std::optional<melt::TMeltVariable> variable = melt::MeltVariableByName(key);
        // The law must use the constant as well as the material hold it, so a value stored under a
        // law without that constant is not carried into the fit.
        if (!material->Model || !variable || !melt::UsesVariable(melt::MeltVariableInfo(*variable), *material->Model))
          return std::nullopt;
        const auto it = material->Viscosity.find(key);
        return it == material->Viscosity.end() ? std::nullopt : std::optional<double>(it->second);
      };
      // Assigned even when the grade has no D2: the option then stays empty, and it is left to the
      // fit to refuse for want of it. An explicit --wlf-d2 skips this line and so wins.
      if (d2Option->count() == 0) options.WlfD2 = held("wlf-d2");
      // Unlike D2, a missing A2 leaves the option's default in place, so the assignment depends on
      // a value being found.
      if (a2Option->count() == 0)
        if (const std::optional<double> a2 = held("wlf-a2")) options.WlfA2 = *a2;
    } catch (const TFault& e) {
      const TRejection refused = FaultRejection(e, melt::TUnitSystem::Legacy, '.');
      err << "morvane-cli materials fit: " << refused.Message << '\n';
      return refused.Status;
    }
  }
  std::optional<TChartFormat> plotFormat;
  if (!plot.empty()) {
    // The format follows from the file name and is settled before the fit runs, so a wrong ending
    // costs no computing time.
    plotFormat = ChartFormatOf(plot);
    if (!plotFormat) {
      err << "morvane-cli materials fit: --plot must name an .svg, .png or .pdf file, not " << Quoted(plot)
          << "\nRun 'morvane-cli materials fit --help' for more.\n";
      return kExitUsage;
    }
  }

  // The common way out for bad data and failed fits: the message goes to `err`, and with --json a
  // document with null results goes to `out` as well. Usage errors get the help hint instead of a
  // document. It returns the status, so a caller can fail in one statement.
  const auto fail = [&](int status, const std::string& outcome, const std::string& message,
                        const std::vector<design::TRheometerPoint>& points) {
    err << message << '\n';
    if (status == kExitUsage) err << "Run 'morvane-cli materials fit --help' for more.\n";
    if (json && status != kExitUsage) PrintFitJson(outcome, message, model, nullptr, points, out);
    return status;
  };
  const design::TRheometerRead read = design::ReadRheometerCsv(file);
  // The reader returns either an error or the data. No points are passed on here, so the JSON
  // shows "points" as null.
  if (const auto* e = std::get_if<design::TRheometerDataError>(&read))
    return fail(kExitInputRejected, OutcomeName(TRunOutcome::InputRejected), design::RheometerErrorText(*e, file), {});
  const design::TRheometerData& data = std::get<design::TRheometerData>(read);

  std::vector<melt::TFitPoint> points;
  points.reserve(data.Points.size());
  // The order must stay that of data.Points: the fit refers to points by index in Worst, Fitted
  // and Residuals, and the report, the JSON and the error text use those indices on data.Points.
  for (const design::TRheometerPoint& p : data.Points) points.push_back({p.ShearRate, p.Viscosity, p.Temperature});
  // Ctrl+C and SIGTERM stop the fit within an iteration: nothing is drawn
  // or saved then.
  constexpr std::string_view kStopped = "the fit is not finished; nothing is saved or drawn";
  // Hands the signal handler's flag to the fit, which ends it by throwing TStopped. The token has
  // to be set before FitModel is called.
  options.Stop = TStopToken(StopFlag());
  melt::TModelFit fit;
  try {
    fit = melt::FitModel(points, model, options);
  } catch (const TStopped&) {
    return Interrupted(err, kStopped);
  } catch (const melt::TModelFitError& e) {
    // The status is worked out once and then picks the outcome: data that do not settle the law,
    // or a search that does not converge, give "no solution"; other failures give "input
    // rejected".
    const int status = FitFailureStatus(e);
    return fail(status, status == kExitNoSolution ? kOutcomeNoSolution : OutcomeName(TRunOutcome::InputRejected),
                design::FitErrorText(e, model, file, data.Points, design::TFitWording::CommandLine,
                                     materialOption->count() != 0 ? materialName : ""),
                data.Points);
  }

  // Catches a signal that arrived too late for the fit to notice, before the plot file is touched.
  if (StopRequested()) return Interrupted(err, kStopped);
  int status = kExitComplete;
  std::string message = kFitCompleteMessage;
  if (plotFormat) {
    // A failed plot does not discard the fit: the report or the JSON is still printed below. The
    // status it leaves behind is what blocks the save and becomes the exit status.
    status = WriteChartFile(FitChart(fit, data, name, file), plot, *plotFormat, err);
    if (status != kExitComplete) message = "The fit is complete; the plot is not written.";
  }
  // Saved only when everything asked before it went well: a fit whose plot
  // failed is not half-done in the library.
  std::optional<TSaved> saved;
  // A stop that came while the plot was written: the plot stays as it was.
  if (StopRequested())
    return Interrupted(
        err, plotFormat && status == kExitComplete ? "the plot is written, the material is not saved" : kStopped);
  // `status` still holds any failure of the plot, so this one test makes the save depend on the
  // step before it.
  if (save && status == kExitComplete) {
    try {
      // The material records where its law came from: FitSource is given the fit, the data, the
      // file name and the command, and its result is stored as the source.
      const design::TMaterial material =
          design::MaterialFromFit(fit, name, family, design::FitSource(fit, data, file, "morvane-cli materials fit"));
      const std::filesystem::path library = design::UserMaterialsPath();
      // Set only once AddUserMaterial has returned. If it throws, `saved` stays empty, so neither
      // the JSON nor the report claims a save.
      saved = TSaved{name, library.string(), design::AddUserMaterial(library, material)};
    } catch (const TFault& e) {
      const TRejection refused = FaultRejection(e, melt::TUnitSystem::Legacy, '.');
      // A failed save replaces the status and message but does not return, so the user still gets
      // the fitted parameters and can enter them by hand.
      status = refused.Status;
      message = "The fit is complete; the material is not saved: " + refused.Message;
      err << "morvane-cli materials fit: the material is not saved: " << refused.Message << '\n';
    }
  }
  if (json) {
    // The outcome is derived from the final status, so it agrees with the exit status whichever
    // step failed. A status outside the four listed reads "stopped".
    const std::string outcome = status == kExitComplete        ? OutcomeName(TRunOutcome::Complete)
                                : status == kExitIoError       ? OutcomeName(TRunOutcome::IoError)
                                : status == kExitFileNotOpened ? OutcomeName(TRunOutcome::FileNotOpened)
                                : status == kExitInputRejected ? OutcomeName(TRunOutcome::InputRejected)
                                                               : "stopped";
    // The fit is passed even when the plot or the save failed, so a document can hold a failure
    // outcome together with full results. A script has to read "outcome" and not infer success
    // from the parameters.
    PrintFitJson(outcome, message, model, &fit, data.Points, out, saved);
  } else {
    PrintFitReport(fit, name, file, data, out);
    if (saved)
      out << '\n'
          << (saved->Replaced ? "Replaced " : "Saved ") << Quoted(saved->Name) << " in " << saved->Library << '\n';
  }
  // May be non-zero after a full report, because it also covers the plot and the save.
  return status;
}

}  // namespace morvane::cli
