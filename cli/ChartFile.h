#pragma once
// Writing a chart's SVG to a file: as it is for .svg, converted to PNG or
// PDF by morvane-chart-render (installed beside morvane-cli) for .png and
// .pdf. The file is written through the studies' output (cli/OutputFile.h):
// a regular file is replaced only once the whole chart is in it.

#include <iosfwd>
#include <optional>
#include <string>

namespace morvane::cli {

enum class TChartFormat { Svg, Png, Pdf };

// The format a file name's extension asks for (any case), or none.
std::optional<TChartFormat> ChartFormatOf(const std::string& name);

// Writes `svg` to `name` in `format`; returns the exit status, with the
// message on `err` for a failure (file not opened, input-output error,
// renderer missing or failed, stopped by a signal).
int WriteChartFile(const std::string& svg, const std::string& name, TChartFormat format, std::ostream& err);

}  // namespace morvane::cli
