/*
 * Turns a calculated characteristic into the text of one SVG document. ChartInUnits has to run
 * first when the chart is not to be in legacy units, because ChartSvg converts nothing and only
 * picks unit symbols from the labels. ChartSvg lays out the legend in a string of its own to learn
 * the height needed, then appends background, grid, axes, curves, operating points and finally
 * that legend. TCanvas maps pressure and flow to drawing coordinates for all of these, and
 * AxisTicks picks the round values for the grid. The small helpers append elements to the string
 * they are handed and keep no state between calls.
 */
#include "cli/ChartSvg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "report/FormatFixed.h"

namespace morvane::cli {
namespace {

constexpr double kWidth = 960;
// This is the least height; ChartSvg makes the image taller when the legend needs it. The plot
// area stays 594 wide and 480 high either way.
constexpr double kHeight = 620;
constexpr double kLeft = 86;
constexpr double kRight = 680;  // plot area's right edge; the legend is beyond it
constexpr double kTop = 70;
constexpr double kBottom = 550;

// With more than eight speeds the colours repeat, the ninth taking the first again.
constexpr std::array<const char*, 8> kPalette = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                                                 "#ff7f0e", "#17becf", "#8c564b", "#e377c2"};
constexpr const char* kDieColour = "#222222";

// Formats a coordinate or size with two decimals, so 86 becomes "86.00". It takes no separator
// because SVG attributes need a decimal point, whatever the visible text uses.
std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Makes text fit for both element content and quoted attributes. Working one character at a time
// means an ampersand it has just written is never escaped again.
std::string Escape(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      // The cast matters where char is signed: the bytes of a UTF-8 character such as the Greek
      // letters in the title would be negative and would be dropped as control characters. Line
      // breaks are dropped, tabs are kept.
      default:
        // Control characters are not allowed in XML 1.0.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') escaped += c;
    }
  }
  return escaped;
}

// A tick's text: as few decimals as the step needs.
std::string TickText(double value, double step, char sep) {
  int decimals = 0;
  // Adds decimals until the scaled step is a whole number, within a tolerance for rounding. A step
  // of 0.05 gives 0.05, 0.5, then 5, so two decimals, and the tick 0.1 reads 0.10. The limit of
  // six ends the loop for a step that never becomes whole.
  while (decimals < 6 &&
         std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-9)
    ++decimals;
  return FormatFixed(value, 15, decimals, sep);
}

// Four significant digits: the die's conductance.
std::string Significant(double value, char sep) {
  char text[32];
  // Trailing zeros are dropped, and values of 10000 or more switch to exponent form: 0.0123456
  // gives 0.01235 and 12345.6 gives 1.235e+04.
  std::snprintf(text, sizeof text, "%.4g", value);
  std::string result = text;
  for (char& ch : result)
    if (ch == '.') ch = sep;
  return result;
}

// Whole speeds are shown without decimals, others with one: 50 rpm, but 62.5 rpm.
std::string SpeedText(double speed, char sep) {
  const double rounded = std::round(speed);
  return FormatFixed(speed, 10, std::fabs(speed - rounded) < 1e-9 ? 0 : 1, sep) + " rpm";
}

// Maps chart values to drawing coordinates. Both maxima are divisors, so they must be above zero,
// and values must be in the same units as the maxima.
class TCanvas {
 public:
  TCanvas(double maxPressure, double maxFlow) : MaxPressure_(maxPressure), MaxFlow_(maxFlow) {}
  double X(double pressure) const { return kLeft + (kRight - kLeft) * pressure / MaxPressure_; }
  // SVG's y grows downwards, so flow is subtracted from the bottom edge: zero lies at 550, half
  // the maximum at 310 and the maximum at 70.
  double Y(double flow) const { return kBottom - (kBottom - kTop) * flow / MaxFlow_; }

 private:
  double MaxPressure_;
  double MaxFlow_;
};

// The text is escaped here, the attributes are not. They follow the closing quote directly, so a
// non-empty string must begin with a space.
void Text(std::string& svg, double x, double y, const std::string& text, const char* attributes = "") {
  svg += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\"" + attributes + ">" + Escape(text) + "</text>\n";
}

// Unlike Text, this puts the space before the attributes itself.
void Line(std::string& svg, double x1, double y1, double x2, double y2, const std::string& attributes) {
  svg += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) + "\" " +
         attributes + "/>\n";
}

// A curve through `points` (chart coordinates).
void Polyline(std::string& svg, const TCanvas& c, const std::vector<study::TChartPoint>& points,
              const std::string& attributes) {
  svg += "<polyline points=\"";
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i != 0) svg += ' ';
    svg += Num(c.X(points[i].Pressure)) + "," + Num(c.Y(points[i].Flow));
  }
  svg += "\" " + attributes + "/>\n";
}

}  // namespace

// Picks the smallest step of 1, 2, 5 or 10 times a power of ten that is not below max / count,
// which gives about count intervals or fewer. For a max of 130 and a count of 8, the raw step is
// 16.25 and the power 10, so the step is 20 and the ticks run from 0 to 120.
std::vector<double> AxisTicks(double max, int count) {
  std::vector<double> ticks;
  // Written as a negated comparison so that NaN is turned away too. An infinite max would keep the
  // tick loop from ending, and zero has no logarithm to work with.
  if (!(max > 0) || !std::isfinite(max) || count < 1) return ticks;
  const double raw = max / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * power;
    if (step >= raw) break;
  }
  // Multiplying, rather than adding the step up, keeps rounding errors from piling up. The small
  // margin saves the last tick: with a max of 0.3 the step is 0.05, and 6 * 0.05 comes out just
  // above 0.3 in binary.
  for (int i = 0; i * step <= max * (1 + 1e-12); ++i) ticks.push_back(i * step);
  return ticks;
}

// The chart must already be in labels.Units. The separator affects visible numbers only, never
// coordinates.
std::string ChartSvg(const study::TCharacteristic& chart, const TChartLabels& labels, char sep) {
  const TCanvas c(chart.MaxPressure, chart.MaxFlow);
  // One colour per speed, by the speed's place among the chart's speeds
  // (they come sorted): a binary search, not a scan per line.
  std::vector<double> speeds;
  // Barrel lines alone supply the speeds for the legend and the colours, so a speed drawn on both
  // bases is listed once.
  for (const study::TChartLine& line : chart.Lines)
    if (line.Kind == study::TChartLineKind::ScrewBarrel) speeds.push_back(line.Speed);
  // Both the removal of duplicates and the binary search below need sorted speeds.
  std::sort(speeds.begin(), speeds.end());
  speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
  const auto colour = [&](double speed) {
    // Among speeds 25, 50, 75 and 100, 75 is at place 2 and gets the third colour. The match is
    // exact, so lines and marks must carry the very same number; a speed not found gets the first
    // colour.
    const auto at = std::lower_bound(speeds.begin(), speeds.end(), speed);
    if (at == speeds.end() || *at != speed) return kPalette[0];
    return kPalette[static_cast<std::size_t>(at - speeds.begin()) % kPalette.size()];
  };
  const std::string pressureUnit(melt::UnitSymbol(melt::TQuantity::Pressure, labels.Units));
  const std::string outputUnit(melt::UnitSymbol(melt::TQuantity::MassFlow, labels.Units));
  const std::string volumeUnit(melt::UnitSymbol(melt::TQuantity::Volume, labels.Units));

  // The legend first: the canvas grows downwards to hold all of it.
  std::string legend;
  // The baseline of the next legend row, moved down after each one. Line samples and circles sit 4
  // above it to line up with the middle of the text.
  double legendY = kTop + 10;
  const double lx = kRight + 24;
  legend += "<g id=\"legend\">\n";
  Text(legend, lx, legendY, "Screw speed", " font-weight=\"bold\"");
  legendY += 22;
  for (const double speed : speeds) {
    const bool current = speed == chart.CurrentSpeed;
    Line(legend, lx, legendY - 4, lx + 34, legendY - 4,
         std::string("stroke=\"") + colour(speed) + "\" stroke-width=\"" + (current ? "3.5" : "1.6") + "\"");
    Text(legend, lx + 44, legendY, SpeedText(speed, sep) + (current ? " (this design)" : ""),
         current ? " font-weight=\"bold\"" : "");
    legendY += 20;
  }
  legendY += 12;
  Text(legend, lx, legendY, "Lines", " font-weight=\"bold\"");
  legendY += 22;
  Line(legend, lx, legendY - 4, lx + 34, legendY - 4, "stroke=\"#555555\" stroke-width=\"2\"");
  Text(legend, lx + 44, legendY, "(1) barrel dia., corrected");
  legendY += 20;
  Line(legend, lx, legendY - 4, lx + 34, legendY - 4, "stroke=\"#555555\" stroke-width=\"2\" stroke-dasharray=\"8,5\"");
  Text(legend, lx + 44, legendY, "(2) mean diameter");
  legendY += 20;
  // Without a positive conductance the legend has no entries for dies or operating points.
  if (chart.DieConductance > 0) {
    Line(legend, lx, legendY - 4, lx + 34, legendY - 4,
         std::string("stroke=\"") + kDieColour + "\" stroke-width=\"2.5\"");
    Text(legend, lx + 44, legendY, "dies, K = " + Significant(chart.DieConductance, sep) + " " + volumeUnit);
    legendY += 20;
    legend += "<circle cx=\"" + Num(lx + 17) + "\" cy=\"" + Num(legendY - 4) +
              "\" r=\"4.5\" fill=\"#555555\" stroke=\"#555555\" stroke-width=\"2\"/>\n";
    Text(legend, lx + 44, legendY, "operating point (1)");
    legendY += 20;
    legend += "<circle cx=\"" + Num(lx + 17) + "\" cy=\"" + Num(legendY - 4) +
              "\" r=\"4.5\" fill=\"#ffffff\" stroke=\"#555555\" stroke-width=\"2\"/>\n";
    Text(legend, lx + 44, legendY, "operating point (2)");
    legendY += 20;
  }
  for (const study::TSkipped& skipped : chart.Skipped) {
    legendY += 6;
    Text(legend, lx, legendY, "not drawn: " + study::SkippedText(skipped, sep), " font-size=\"11\" fill=\"#aa0000\"");
    legendY += 16;
  }
  legend += "</g>\n";
  // Four speeds with dies end at 316, so the least height of 620 holds; 24 speeds end at 716 and
  // give 728. Notes on skipped items push it further.
  const double height = std::max(kHeight, legendY + 12);

  std::string svg;
  svg.reserve(16384);
  svg +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
      Num(kWidth) + "\" height=\"" + Num(height) + "\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(height) +
      "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" font-size=\"13\">\n"
      "<title>" +
      Escape(labels.Title) +
      "</title>\n"
      "<rect x=\"0\" y=\"0\" width=\"" +
      Num(kWidth) + "\" height=\"" + Num(height) + "\" fill=\"#ffffff\"/>\n";
  Text(svg, kLeft, 28, labels.Title, " font-size=\"16\" font-weight=\"bold\"");
  Text(svg, kLeft, 50, labels.Subtitle, " fill=\"#444444\"");

  // Grid, ticks and axes.
  const double xStep = AxisTicks(chart.MaxPressure, 8).size() > 1 ? AxisTicks(chart.MaxPressure, 8)[1] : 1;
  // The first tick is zero, so the second equals the step. The fallback of 1 covers a maximum for
  // which AxisTicks returns nothing, where no tick text is written anyway.
  const double yStep = AxisTicks(chart.MaxFlow, 8).size() > 1 ? AxisTicks(chart.MaxFlow, 8)[1] : 1;
  svg += "<g id=\"grid\" stroke=\"#dddddd\" stroke-width=\"1\">\n";
  // SVG paints in document order, so the grid has to be written before the curves to lie beneath
  // them.
  for (const double p : AxisTicks(chart.MaxPressure, 8)) Line(svg, c.X(p), kTop, c.X(p), kBottom, "");
  for (const double q : AxisTicks(chart.MaxFlow, 8)) Line(svg, kLeft, c.Y(q), kRight, c.Y(q), "");
  svg += "</g>\n<g id=\"axes\" fill=\"#000000\">\n";
  for (const double p : AxisTicks(chart.MaxPressure, 8))
    Text(svg, c.X(p), kBottom + 18, TickText(p, xStep, sep), " text-anchor=\"middle\"");
  for (const double q : AxisTicks(chart.MaxFlow, 8))
    Text(svg, kLeft - 8, c.Y(q) + 4, TickText(q, yStep, sep), " text-anchor=\"end\"");
  svg += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(kTop) + "\" width=\"" + Num(kRight - kLeft) + "\" height=\"" +
         Num(kBottom - kTop) + "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
  const std::string flowUnit(melt::UnitSymbol(melt::TQuantity::VolumetricFlow, labels.Units));
  Text(svg, (kLeft + kRight) / 2, kBottom + 46, "Pressure difference \u0394P (" + pressureUnit + ")",
       " text-anchor=\"middle\" font-size=\"14\"");
  svg += "<text x=\"0\" y=\"0\" transform=\"translate(" + Num(kLeft - 58) + "," + Num((kTop + kBottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" font-size=\"14\">Flow Q (" + flowUnit + ")</text>\n</g>\n";

  // The lines, clipped to the plot area.
  svg += "<defs><clipPath id=\"plot\"><rect x=\"" + Num(kLeft) + "\" y=\"" + Num(kTop) + "\" width=\"" +
         Num(kRight - kLeft) + "\" height=\"" + Num(kBottom - kTop) + "\"/></clipPath></defs>\n";
  // Clipping cuts off curves that run past the axes. The operating points are in a separate group
  // without it, so a mark on the edge keeps its whole circle.
  svg += "<g id=\"lines\" clip-path=\"url(#plot)\" fill=\"none\" stroke-linecap=\"round\">\n";
  for (const study::TChartLine& line : chart.Lines) {
    std::string attributes;
    if (line.Kind == study::TChartLineKind::Die) {
      attributes = std::string("class=\"die\" stroke=\"") + kDieColour + "\" stroke-width=\"2.5\"";
    } else {
      attributes = std::string("class=\"screw\" stroke=\"") + colour(line.Speed) + "\" stroke-width=\"" +
                   (line.Current ? "3.5" : "1.6") + "\"";
      if (line.Kind == study::TChartLineKind::ScrewMean) attributes += " stroke-dasharray=\"8,5\"";
    }
    // A line without points is straight and runs between its two ends; otherwise the points
    // describe a curve and the ends are not used.
    if (line.Points.empty())
      Line(svg, c.X(line.From.Pressure), c.Y(line.From.Flow), c.X(line.To.Pressure), c.Y(line.To.Flow), attributes);
    else
      Polyline(svg, c, line.Points, attributes);
  }
  svg += "</g>\n";

  // Operating points: a disc on the barrel basis, a ring on the mean basis;
  // every output labelled, the design's own speed with its pressure too.
  svg += "<g id=\"points\">\n";
  for (const study::TChartMark& mark : chart.Marks) {
    const double x = c.X(mark.Point.Pressure);
    const double y = c.Y(mark.Point.Flow);
    const bool barrel = mark.Basis == study::TChartLineKind::ScrewBarrel;
    svg += "<circle class=\"point\" cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"" + (mark.Current ? "5.5" : "4") +
           "\" fill=\"" + (barrel ? colour(mark.Speed) : "#ffffff") + "\" stroke=\"" + colour(mark.Speed) +
           "\" stroke-width=\"2\"/>\n";
    std::string label =
        std::string(barrel ? "(1) " : "(2) ") + FormatFixed(mark.Point.Output, 9, 1, sep) + " " + outputUnit;
    if (mark.Current) label += ", " + FormatFixed(mark.Point.Pressure, 9, 1, sep) + " " + pressureUnit;
    // Barrel labels go above their point and mean labels below, which helps keep the two apart
    // when the points of one speed lie close together.
    const double dy = barrel ? -9 : 17;
    Text(svg, x + 8, y + dy, label,
         mark.Current ? " class=\"label\" font-size=\"12\" font-weight=\"bold\"" : " class=\"label\" font-size=\"11\"");
  }
  svg += "</g>\n";

  svg += legend;
  svg += "</svg>\n";
  return svg;
}

// Works on its own copy and returns it, leaving the caller's chart in legacy units. Speeds are not
// converted, as SpeedText shows them in rpm in every system. A chart already converted must not be
// passed in again, since the values are taken as legacy ones.
study::TCharacteristic ChartInUnits(study::TCharacteristic chart, melt::TUnitSystem units) {
  if (units == melt::TUnitSystem::Legacy) return chart;
  const auto pressure = [&](double p) { return melt::FromLegacy(melt::TQuantity::Pressure, units, p); };
  const auto flow = [&](double q) { return melt::FromLegacy(melt::TQuantity::VolumetricFlow, units, q); };
  const auto point = [&](study::TChartPoint p) { return study::TChartPoint{pressure(p.Pressure), flow(p.Flow)}; };
  chart.MaxPressure = pressure(chart.MaxPressure);
  chart.MaxFlow = flow(chart.MaxFlow);
  chart.DieConductance = melt::FromLegacy(melt::TQuantity::Volume, units, chart.DieConductance);
  // A slope is flow per pressure, so the converted flow is divided by what one legacy pressure
  // unit becomes. If that were 0.1 with flow unchanged, a slope of 2 would become 20.
  chart.DieSlope = flow(chart.DieSlope) / pressure(1.0);
  for (study::TChartLine& line : chart.Lines) {
    // Ends and points are both converted, so straight lines and curves alike stay in step with the
    // new axis maxima.
    line.From = point(line.From);
    line.To = point(line.To);
    for (study::TChartPoint& p : line.Points) p = point(p);
  }
  for (study::TChartMark& mark : chart.Marks) {
    mark.Point.Pressure = pressure(mark.Point.Pressure);
    mark.Point.Flow = flow(mark.Point.Flow);
    // Output is a mass flow, so it needs its own conversion apart from the volumetric flow that
    // places the mark.
    mark.Point.Output = melt::FromLegacy(melt::TQuantity::MassFlow, units, mark.Point.Output);
  }
  return chart;
}

}  // namespace morvane::cli
