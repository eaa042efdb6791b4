/*
 * Turns measured and fitted viscosity points into one SVG string on log-log axes. FitChartSvg
 * hands over to Draw, which scans the points for their range, widens it to whole decades with
 * DecadeTicks and fixes a TLogCanvas that maps values to pixels. Grid, frame, axis texts and
 * series are then appended in painting order, later ones covering earlier ones, while the legend
 * grows in a string of its own and is added last. The range scan and the drawing share the
 * Plottable test, so no zero, negative or non-finite value reaches a logarithm.
 */
#include "cli/FitChartSvg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace morvane::cli {
namespace {
// cli/ is built as one translation unit: the chart's own names.
namespace fitsvg {

// Coordinates are viewBox units with y growing downwards, so kTop is the smaller number; the plot
// area is 610 wide and 460 high.
constexpr double kWidth = 900;
constexpr double kHeight = 600;
constexpr double kLeft = 90;
constexpr double kRight = 700;  // the plot's right edge; the legend beyond
constexpr double kTop = 70;
constexpr double kBottom = 530;

// Taken by series index modulo 8, so a ninth series has the first one's colour again.
constexpr std::array<const char*, 8> kColours = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                                                 "#ff7f0e", "#17becf", "#8c564b", "#e377c2"};

// Rounds to a hundredth of a unit, which keeps the document short: 293.3333 becomes "293.33".
std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Makes a text fit for element content and quoted attributes. The cast to unsigned char matters
// where char is signed: UTF-8 bytes above 0x7f would otherwise compare as negative and be dropped
// like control characters. Line breaks are dropped too, tabs are kept.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else if (c == '>') {
      escaped += "&gt;";
    } else if (c == '"') {
      escaped += "&quot;";
    } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') {
      escaped += c;  // control characters are not allowed in XML 1.0
    }
  }
  return escaped;
}

// A decade's label: 0.01 ... 100000 written out, beyond that 1e6.
std::string DecadeText(double decade) {
  // Rounded, not truncated: a logarithm of 2.9999999 must count as 3.
  const int power = static_cast<int>(std::lround(std::log10(decade)));
  if (power >= -2 && power <= 5) {
    char text[32];
    // A negative power is also the number of decimals: 0.01 has power -2 and prints with two, 1000
    // prints with none.
    std::snprintf(text, sizeof text, "%.*f", power < 0 ? -power : 0, decade);
    return text;
  }
  return "1e" + std::to_string(power);
}

// Both coordinates must pass, as a point with one bad value has no position. NaN and infinity fail
// isfinite.
bool Plottable(const TFitChartPoint& p) {
  return std::isfinite(p.ShearRate) && p.ShearRate > 0 && std::isfinite(p.Viscosity) && p.Viscosity > 0;
}

// Maps linearly in the logarithms. Each high bound must lie above its low one, or the span is 0
// and X and Y divide by it; the two or more ticks of DecadeTicks ensure that.
class TLogCanvas {
 public:
  TLogCanvas(double xLow, double xHigh, double yLow, double yHigh)
      : XLow_(std::log10(xLow)),
        XSpan_(std::log10(xHigh / xLow)),
        YLow_(std::log10(yLow)),
        YSpan_(std::log10(yHigh / yLow)) {}
  // On an axis from 1 to 1000 the rate 10 lies a third of the way: 90 + 610 / 3 = 293.33.
  double X(double rate) const { return kLeft + (kRight - kLeft) * (std::log10(rate) - XLow_) / XSpan_; }
  // Subtracted from kBottom so that higher viscosities stand higher: 100 on an axis from 10 to
  // 1000 gives 530 - 460 / 2 = 300.
  double Y(double viscosity) const { return kBottom - (kBottom - kTop) * (std::log10(viscosity) - YLow_) / YSpan_; }

 private:
  double XLow_, XSpan_, YLow_, YSpan_;
};

// Only the text is escaped. The attributes go in as they are and must begin with a space, which
// AddLine supplies itself.
void AddText(std::string& svg, double x, double y, const std::string& text, const char* attributes = "") {
  svg += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\"" + attributes + ">" + Escaped(text) + "</text>\n";
}

void AddLine(std::string& svg, double x1, double y1, double x2, double y2, const std::string& attributes) {
  svg += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) + "\" " +
         attributes + "/>\n";
}

std::string Draw(const std::vector<TFitChartSeries>& series, const std::string& title, const std::string& subtitle) {
  // The first plottable point replaces all four starting values; an xHigh still at 0 afterwards
  // means there was none.
  double xLow = std::numeric_limits<double>::infinity(), xHigh = 0;
  double yLow = std::numeric_limits<double>::infinity(), yHigh = 0;
  for (const TFitChartSeries& s : series)
    for (const auto* points : {&s.Measured, &s.Fitted})
      for (const TFitChartPoint& p : *points) {
        if (!Plottable(p)) continue;
        xLow = std::min(xLow, p.ShearRate);
        xHigh = std::max(xHigh, p.ShearRate);
        yLow = std::min(yLow, p.Viscosity);
        yHigh = std::max(yHigh, p.Viscosity);
      }
  // With nothing to plot, the axes still get one decade each. DecadeTicks would return no ticks
  // for these bounds, and front() needs one.
  if (!(xHigh > 0)) xLow = 1, xHigh = 10, yLow = 1, yHigh = 10;
  // Rates from 3 to 450 give the ticks 1, 10, 100 and 1000.
  const std::vector<double> xTicks = DecadeTicks(xLow, xHigh);
  const std::vector<double> yTicks = DecadeTicks(yLow, yHigh);
  const TLogCanvas c(xTicks.front(), xTicks.back(), yTicks.front(), yTicks.back());

  std::string svg;
  svg.reserve(16384);
  svg +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
      Num(kWidth) + "\" height=\"" + Num(kHeight) + "\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(kHeight) +
      "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" font-size=\"13\">\n<title>" + Escaped(title) +
      "</title>\n<rect x=\"0\" y=\"0\" width=\"" + Num(kWidth) + "\" height=\"" + Num(kHeight) +
      "\" fill=\"#ffffff\"/>\n";
  AddText(svg, kLeft, 30, title, " font-size=\"16\" font-weight=\"bold\"");
  AddText(svg, kLeft, 52, subtitle, " fill=\"#444444\"");

  // Grid: decades drawn, the 2..9 multiples light.
  svg += "<g id=\"grid\">\n";
  const auto grid = [&](const std::vector<double>& ticks, bool vertical) {
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      for (int k = 1; k <= 9; ++k) {
        const double value = ticks[i] * k;
        // The last tick is the end of the axis, so its multiples would fall outside the frame.
        if (i + 1 == ticks.size() && k > 1) break;
        const std::string stroke = k == 1 ? "stroke=\"#bbbbbb\"" : "stroke=\"#eeeeee\"";
        if (vertical) {
          AddLine(svg, c.X(value), kTop, c.X(value), kBottom, stroke);
        } else {
          AddLine(svg, kLeft, c.Y(value), kRight, c.Y(value), stroke);
        }
      }
    }
  };
  grid(xTicks, true);
  grid(yTicks, false);
  svg += "</g>\n";
  svg += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(kTop) + "\" width=\"" + Num(kRight - kLeft) + "\" height=\"" +
         Num(kBottom - kTop) + "\" fill=\"none\" stroke=\"#333333\"/>\n";
  for (const double x : xTicks) AddText(svg, c.X(x), kBottom + 20, DecadeText(x), " text-anchor=\"middle\"");
  for (const double y : yTicks) AddText(svg, kLeft - 8, c.Y(y) + 4, DecadeText(y), " text-anchor=\"end\"");
  AddText(svg, (kLeft + kRight) / 2, kBottom + 48, "Shear rate (1/s)", " text-anchor=\"middle\"");
  // Written out by hand because AddText places by x and y, while this text is turned about its own
  // anchor.
  svg += "<text transform=\"translate(24," + Num((kTop + kBottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">Viscosity (Pa\u00b7s)</text>\n";

  double legendY = kTop + 10;
  const double lx = kRight + 24;
  // Collected apart so that one loop can draw a series and its legend entry in the same colour,
  // yet the legend stays a single group.
  std::string legend = "<g id=\"legend\">\n";
  AddText(legend, lx, legendY, "Temperature", " font-weight=\"bold\"");
  legendY += 22;
  for (std::size_t i = 0; i < series.size(); ++i) {
    const TFitChartSeries& s = series[i];
    const std::string colour = kColours[i % kColours.size()];
    svg += "<g class=\"series\">\n";
    std::string line;
    // The line comes before the markers, whose white fill then covers it. An unplottable point is
    // skipped and its neighbours are joined directly.
    for (const TFitChartPoint& p : s.Fitted)
      if (Plottable(p)) line += (line.empty() ? "" : " ") + Num(c.X(p.ShearRate)) + "," + Num(c.Y(p.Viscosity));
    if (!line.empty()) {
      svg += "<polyline points=\"";
      svg += line;
      svg += "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"/>\n";
    }
    for (const TFitChartPoint& p : s.Measured)
      if (Plottable(p))
        svg += "<circle cx=\"" + Num(c.X(p.ShearRate)) + "\" cy=\"" + Num(c.Y(p.Viscosity)) +
               "\" r=\"4\" fill=\"#ffffff\" stroke=\"" + colour + "\" stroke-width=\"2\"/>\n";
    svg += "</g>\n";
    AddLine(legend, lx, legendY - 4, lx + 34, legendY - 4, "stroke=\"" + colour + "\" stroke-width=\"2\"");
    legend += "<circle cx=\"" + Num(lx + 17) + "\" cy=\"" + Num(legendY - 4) + "\" r=\"4\" fill=\"#ffffff\" stroke=\"" +
              colour + "\" stroke-width=\"2\"/>\n";
    AddText(legend, lx + 44, legendY, s.Label);
    legendY += 20;
  }
  // A grey key below the temperatures tells markers from lines, whatever the series' colour.
  legendY += 12;
  legend += "<circle cx=\"" + Num(lx + 17) + "\" cy=\"" + Num(legendY - 4) +
            "\" r=\"4\" fill=\"#ffffff\" stroke=\"#555555\" stroke-width=\"2\"/>\n";
  AddText(legend, lx + 44, legendY, "measured");
  legendY += 20;
  AddLine(legend, lx, legendY - 4, lx + 34, legendY - 4, "stroke=\"#555555\" stroke-width=\"2\"");
  AddText(legend, lx + 44, legendY, "fitted law");
  legend += "</g>\n";
  svg += legend + "</svg>\n";
  return svg;
}

}  // namespace fitsvg
}  // namespace

// Bounds that are not positive, not in order or not finite give an empty result; the negated
// comparisons catch NaN as well.
std::vector<double> DecadeTicks(double low, double high) {
  std::vector<double> ticks;
  if (!(low > 0) || !(high >= low) || !std::isfinite(high)) return ticks;
  // The tolerance keeps a bound that is itself a power of ten on its own decade when log10 is off
  // by a rounding error: 2.9999999999 floors to 3, not 2.
  const int first = static_cast<int>(std::floor(std::log10(low) + 1e-9));
  int last = static_cast<int>(std::ceil(std::log10(high) - 1e-9));
  // A range within one point, such as 100 to 100, would give a single tick; it becomes 100 to
  // 1000.
  if (last <= first) last = first + 1;
  for (int k = first; k <= last; ++k) ticks.push_back(std::pow(10.0, k));
  return ticks;
}

std::string FitChartSvg(const std::vector<TFitChartSeries>& series, const std::string& title,
                        const std::string& subtitle) {
  return fitsvg::Draw(series, title, subtitle);
}

}  // namespace morvane::cli
