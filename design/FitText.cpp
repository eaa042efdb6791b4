/*
 * Turns the fault codes of reading a rheometer file and of fitting a viscosity law into sentences,
 * and composes the source text a fitted law is saved with. The two error functions switch on the
 * fault's kind: the cases return their own text, and the last kind breaks out to the return after
 * the switch, so every path ends in a sentence. The faults bring the numbers and names, while the
 * caller supplies the file name, the points and the wording. No state is kept between calls, so
 * the functions can be used in any order.
 */
#include "design/FitText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "design/PlainText.h"
#include "melt/Units.h"
#include "study/NumberFormat.h"

namespace morvane::design {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// "%.*g" takes its precision from `digits`, drops trailing zeros and turns to exponents for large
// numbers: 1234567 at six digits reads "1.23457e+06". The buffer has ample room for the 3 and 6
// digits asked for here.
std::string Significant(double value, int digits) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  return buffer;
}

// A number for a message: six significant digits.
std::string Figure(double value) { return Significant(value, 6); }

// The unit choices of a column, for an unknown unit's message.
const char* UnitChoices(design::TRheometerColumn column) {
  // There is no default case: an enumerator added without a case of its own would get the text
  // after the switch, here the temperature units. The other switches in these functions work the
  // same way.
  switch (column) {
    case design::TRheometerColumn::ShearRate:
      return "1/s";
    case design::TRheometerColumn::Viscosity:
      return "Pa_s (or Pa.s, Pa s) or P";
    case design::TRheometerColumn::Temperature:
      break;
  }
  return "C (or degC) or K";
}

}  // namespace

std::string FitModelTitle(melt::TFitModel model) {
  switch (model) {
    case melt::TFitModel::PowerLaw:
      return "Power-law";
    case melt::TFitModel::CarreauYasuda:
      return "Carreau-Yasuda";
    case melt::TFitModel::CrossWlf:
      break;
  }
  return "Cross-WLF";
}

std::string RheometerErrorText(const TRheometerDataError& e, const std::string& file) {
  using design::TRheometerFault;
  std::string where = file;
  if (e.Line > 0) where.append(":").append(std::to_string(e.Line));
  where += ": ";
  // Looked up whatever the fault is, though only some of the messages name a column.
  const std::string column(design::RheometerColumnName(e.Column));
  constexpr const char* kHeaderExample = "shear_rate,viscosity_P,temperature_C";
  switch (e.Fault) {
    case TRheometerFault::CannotRead:
      // strerror reads an errno value, so Error has to be the number saved when the read failed.
      return "Cannot read " + Quoted(file) + ": " + std::strerror(e.Error) + ".";
    case TRheometerFault::NotAFile:
      return Quoted(file) + " is not a regular file.";
    case TRheometerFault::NoHeader:
      return where + (e.Line > 0 ? "the first line must name the columns" : "no header naming the columns") +
             " shear_rate, viscosity and temperature, each with its unit after \"_\" where it is not 1/s, Pa s or "
             "degC (e.g. " +
             kHeaderExample + ").";
    case TRheometerFault::UnknownColumn:
      return where + "unknown column " + Quoted(e.Text) +
             ": the columns are shear_rate, viscosity and temperature, each with its unit after \"_\" (e.g. " +
             kHeaderExample + ").";
    case TRheometerFault::DuplicateColumn:
      return where + "the column " + column + " is named twice.";
    case TRheometerFault::MissingColumn:
      return where + "the header has no " + column + " column (e.g. " + kHeaderExample + ").";
    case TRheometerFault::UnknownUnit:
      return where + "unknown unit " + Quoted(e.Text) + " for " + column + ": use " + UnitChoices(e.Column) + ".";
    case TRheometerFault::CellCount:
      return where + std::to_string(e.Count) + (e.Count == 1 ? " cell" : " cells") + " where the header has " +
             std::to_string(e.Expected) + ".";
    case TRheometerFault::NotANumber:
      return where + "the " + column + " " + Quoted(e.Text) + " is not a number (plain decimals with \".\").";
    case TRheometerFault::NotPositive:
      // A temperature in degC may well be 0 or negative, so its bound is absolute zero and not 0.
      return where + "the " + column + " " + Quoted(e.Text) + " must be above " +
             (e.Column == design::TRheometerColumn::Temperature ? "absolute zero." : "0.");
    case TRheometerFault::NoPoints:
      break;
  }
  return where + "a header but no points.";
}

std::string FitErrorText(const melt::TModelFitError& e, melt::TFitModel model, const std::string& file,
                         const std::vector<TRheometerPoint>& points, TFitWording wording, const std::string& material) {
  const bool window = wording == TFitWording::Window;
  // An option as the user gave it: "--wlf-d2" on the command line, "D2" in the window.
  const auto named = [&](std::string_view option) -> std::string {
    // A flag cannot hold a space: "reference temperature" becomes "--reference-temperature".
    if (!window) {
      std::string flag = "--" + std::string(option);
      std::replace(flag.begin(), flag.end(), ' ', '-');
      return flag;
    }
    if (option == "reference temperature") return "T0";
    if (option == "wlf-d2") return "D2";
    if (option == "wlf-a2") return "A2";
    if (option == "wlf-a1") return "A1";
    return std::string(option);
  };
  using melt::TFitErrorKind;
  const std::string title = FitModelTitle(model);
  switch (e.FitKind) {
    case TFitErrorKind::NoPoints:
      return file + ": no points to fit.";
    case TFitErrorKind::BadPoint:
      return file + ": a point that is not finite or not above 0.";
    case TFitErrorKind::TooFewPoints:
      // Needed counts the fitted parameters plus one, hence the subtraction: a law that needs 4
      // points has 3 fitted parameters.
      return "The " + title + " fit needs at least " + std::to_string(e.Needed) + " points (its " +
             std::to_string(e.Needed - 1) + " fitted parameters and one more for the scatter); " + file + " has " +
             std::to_string(e.Got) + ".";
    case TFitErrorKind::MissingWlfD2:
      if (window) return "The Cross-WLF fit needs D2, the WLF temperature (degC).";
      // An empty `material` means that none was named, so the message offers --material as a way
      // out; otherwise it says why the named one did not help.
      return "The Cross-WLF fit needs --wlf-d2, the WLF temperature D2 (degC)" +
             (material.empty() ? std::string(", or a --material with a Cross-WLF law that names it.")
                               : ": the material " + Quoted(material) + " has no Cross-WLF law to take it from.");
    case TFitErrorKind::BadOption: {
      const std::string option(e.Option);
      // The reference temperature arrives in degC and is shown as it is, while D2 arrives in
      // kelvin and is converted: a D2 of -5 K is reported as -278.15 degC.
      if (option == "reference temperature")
        return named(option) + " must be above absolute zero (got " + study::MessageNumber(e.Value) + " degC).";
      if (option == "wlf-d2")
        return named(option) + " must be above absolute zero (got " +
               study::MessageNumber(melt::CelsiusFromKelvin(e.Value)) + " degC).";
      return named(option) + " must be above 0 (got " + study::MessageNumber(e.Value) + ").";
    }
    case TFitErrorKind::BelowWlfD2: {
      std::string where = file;
      // The exact comparison relies on the fault carrying a point's temperature unchanged. The
      // first point at that temperature gives the line; if none matches, the message names the
      // file alone.
      for (const design::TRheometerPoint& p : points)
        if (p.Temperature == e.Temperature) {
          where.append(":").append(std::to_string(p.Line));
          break;
        }
      return where + ": the Cross-WLF law is not defined at " + study::MessageNumber(e.Temperature) +
             " degC: every point must lie at or above D2 = " + study::MessageNumber(melt::CelsiusFromKelvin(e.Value)) +
             " degC" + (window ? "." : " (--wlf-d2).");
    }
    case TFitErrorKind::Undetermined: {
      std::string names;
      // Joins the names as a sentence does: "m", then "m and n", then "m, n and b". The separator
      // goes before a name, so the first one gets none.
      for (std::size_t i = 0; i < e.Parameters.size(); ++i)
        names += (i == 0 ? "" : i + 1 == e.Parameters.size() ? " and " : ", ") + std::string(e.Parameters[i]);
      return "The data do not determine " + names +
             " (for instance, every point at one shear rate, or none near the law's bend): measure over a wider "
             "range of shear rates, or fit a law with fewer parameters.";
    }
    case TFitErrorKind::NoConvergence:
      break;
  }
  return "No starting point led to a " + title + " fit of " + file + ".";
}

// The saved law's source: the data it was fitted to and how well it fits them.
std::string FitSource(const melt::TModelFit& fit, const TRheometerData& data, const std::string& file,
                      std::string_view by) {
  // front() needs at least one point, so this must not be called with empty data. The range starts
  // at the first point and widens over the rest.
  double low = data.Points.front().ShearRate, high = low;
  for (const design::TRheometerPoint& p : data.Points) {
    low = std::min(low, p.ShearRate);
    high = std::max(high, p.ShearRate);
  }
  std::string temperatures;
  for (const double T : fit.Temperatures) temperatures += (temperatures.empty() ? "" : ", ") + Figure(T);
  // The file's name as the text rule lets a source hold it, and short
  // enough that the source always fits its field (design/PlainText.h).
  const std::string shownFile = ShownText(file, kMaxTextBytes / 2);
  // R2 lies near 1 for a good fit, so it gets six digits: 0.99987 would read "1" at three.
  return FitModelTitle(fit.Model) + " law fitted by " + std::string(by) + " to the rheometer data " + shownFile + " (" +
         std::to_string(fit.Points) + " points at " + temperatures + " degC, shear rates " + Figure(low) + " to " +
         Figure(high) + " 1/s; R2 in ln(viscosity) " + Significant(fit.R2, 6) + ", RMS ln residual " +
         Significant(fit.RmsLog, 3) + ")";
}

}  // namespace morvane::design
