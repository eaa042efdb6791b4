/*
 * Turns rheometer CSV text into points in the units the fit takes. The first line that is neither
 * blank nor a comment fixes the separator and gives a list of columns, each with its conversion;
 * later rows are split by that same separator and matched to the list by position. Parsing stops
 * at the first fault and returns it in place of the data, so a caller gets either all the points
 * or one error. Reading from a path adds the file's own faults, then hands the text to the same
 * parser.
 */
#include "design/RheometerData.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <optional>
#include <span>

#include "design/PlainText.h"
#include "design/RegularFile.h"
#include "melt/Units.h"
#include "model/NumberReader.h"

namespace morvane::design {
namespace {

constexpr std::size_t kShownBytes = 40;  // of a cell in an error

// A column's value in the fit's units (1/s, Pa s, degC), through the unit
// registry where the file's unit is another.
using TToFit = double (*)(double);
double AsGiven(double value) { return value; }
// 12500 P comes back as 1250 Pa s.
double PascalSecondsFromPoise(double poise) {
  return melt::FromLegacy(melt::TQuantity::Viscosity, melt::TUnitSystem::Si, poise);
}
double CelsiusFromKelvin(double kelvin) { return melt::CelsiusFromKelvin(kelvin); }

// Symbol is compared byte for byte, so case counts: "k" and "pa_s" are unknown units.
struct TUnit {
  std::string_view Symbol;
  TToFit ToFit;
};

constexpr std::array<TUnit, 3> kShearRateUnits = {{{"1/s", AsGiven}, {"s^-1", AsGiven}, {"s-1", AsGiven}}};
constexpr std::array<TUnit, 5> kViscosityUnits = {
    {{"Pa_s", AsGiven}, {"Pa.s", AsGiven}, {"Pa s", AsGiven}, {"Pa\u00b7s", AsGiven}, {"P", PascalSecondsFromPoise}}};
constexpr std::array<TUnit, 4> kTemperatureUnits = {
    {{"C", AsGiven}, {"degC", AsGiven}, {"\u00b0C", AsGiven}, {"K", CelsiusFromKelvin}}};

// The result is a view into the caller's text. "\r" is dropped only at the end, which takes care
// of CR LF line ends.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A cell for a message: at most kShownBytes, what the text rule refuses as "?".
std::string Shown(std::string_view text) { return ShownText(text, kShownBytes); }

// Only `text` is folded, and only A-Z, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

// Gives at least one cell, even for an empty line, so front() on the result is valid. Empty cells
// are kept: "10,,200" gives three and "10,200," gives three as well, which lets the caller's count
// check see them.
std::vector<std::string_view> Split(std::string_view line, char separator) {
  std::vector<std::string_view> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(separator, start);
    cells.push_back(Trim(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return cells;
}

// The cell as a number (the number reader, with "."); none for anything else.
std::optional<double> Number(std::string_view cell) {
  const TNumberReading read = ReadNumber(cell);
  if (!read) return std::nullopt;
  return read.Value;
}

// How to read one position of every row: which field the cell fills and how its number is
// converted. Without a unit the conversion stays AsGiven.
struct THeaderColumn {
  TRheometerColumn Column = TRheometerColumn::ShearRate;
  TToFit ToFit = AsGiven;
  std::string Unit;  // as the header gives it
};

TRheometerDataError Fault(TRheometerFault fault, std::size_t line) {
  TRheometerDataError error;
  error.Fault = fault;
  error.Line = line;
  return error;
}

// A header cell: the column and its unit, or the fault.
std::variant<THeaderColumn, TRheometerDataError> HeaderCell(std::string_view cell, std::size_t line) {
  struct TName {
    std::string_view Text;
    TRheometerColumn Column;
  };
  // In lower case, as StartsWithNoCase needs. No name is the start of another, so the first match
  // is the only one.
  constexpr std::array<TName, 4> kNames = {{{"shear_rate", TRheometerColumn::ShearRate},
                                            {"shear rate", TRheometerColumn::ShearRate},
                                            {"viscosity", TRheometerColumn::Viscosity},
                                            {"temperature", TRheometerColumn::Temperature}}};
  for (const TName& name : kNames) {
    if (!StartsWithNoCase(cell, name.Text)) continue;
    std::string_view rest = cell.substr(name.Text.size());
    std::optional<std::string_view> unit;
    if (rest.empty()) {
      unit = std::string_view();
    } else if (rest.front() == '_') {
      // Only the first underscore is the divider: "viscosity_Pa_s" leaves "Pa_s".
      unit = rest.substr(1);
    } else {
      rest = Trim(rest);
      if (rest.size() >= 2 &&
          ((rest.front() == '[' && rest.back() == ']') || (rest.front() == '(' && rest.back() == ')')))
        unit = Trim(rest.substr(1, rest.size() - 2));
    }
    if (!unit) break;  // "viscosity2": no column
    THeaderColumn column;
    column.Column = name.Column;
    column.Unit = std::string(*unit);
    // "viscosity", "viscosity_" and "viscosity []" all end here and keep the default unit.
    if (unit->empty()) return column;
    // A span, because the three tables differ in length and so in type.
    const auto units = [&]() -> std::span<const TUnit> {
      switch (name.Column) {
        case TRheometerColumn::ShearRate:
          return kShearRateUnits;
        case TRheometerColumn::Viscosity:
          return kViscosityUnits;
        case TRheometerColumn::Temperature:
          break;
      }
      return kTemperatureUnits;
    }();
    for (const TUnit& u : units) {
      if (u.Symbol != *unit) continue;
      column.ToFit = u.ToFit;
      return column;
    }
    TRheometerDataError error = Fault(TRheometerFault::UnknownUnit, line);
    error.Column = name.Column;
    error.Text = Shown(*unit);
    return error;
  }
  TRheometerDataError error = Fault(TRheometerFault::UnknownColumn, line);
  error.Text = Shown(cell);
  return error;
}

}  // namespace

std::string_view RheometerColumnName(TRheometerColumn column) {
  switch (column) {
    case TRheometerColumn::ShearRate:
      return "shear_rate";
    case TRheometerColumn::Viscosity:
      return "viscosity";
    case TRheometerColumn::Temperature:
      break;
  }
  return "temperature";
}

TRheometerRead ParseRheometerCsv(std::string_view text) {
  // Left in place, the byte order mark would become part of the first header cell, which would
  // then match no column.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  TRheometerData data;
  std::vector<THeaderColumn> columns;
  char separator = ',';
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank and comment lines are skipped, so a fault's line number is the one an
    // editor shows.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;

    // An empty list means the header is still to come. Once it is accepted the list holds exactly
    // three columns, each once, so this branch is not entered again.
    if (columns.empty()) {
      // A comma anywhere in the header wins, then a semicolon, then a tab.
      separator = line.find(',') != std::string_view::npos    ? ','
                  : line.find(';') != std::string_view::npos  ? ';'
                  : line.find('\t') != std::string_view::npos ? '\t'
                                                              : ',';
      const std::vector<std::string_view> cells = Split(line, separator);
      // A number in the first cell means the data starts without a header; this is tested first so
      // that it is not reported as an unknown column.
      if (Number(cells.front())) return Fault(TRheometerFault::NoHeader, lineNumber);
      std::array<bool, 3> seen = {};
      for (const std::string_view cell : cells) {
        std::variant<THeaderColumn, TRheometerDataError> column = HeaderCell(cell, lineNumber);
        if (auto* error = std::get_if<TRheometerDataError>(&column)) return std::move(*error);
        const THeaderColumn& c = std::get<THeaderColumn>(column);
        // The enum's values 0 to 2 serve as the index, so a new column needs a larger array.
        bool& named = seen[static_cast<std::size_t>(c.Column)];
        if (named) {
          TRheometerDataError error = Fault(TRheometerFault::DuplicateColumn, lineNumber);
          error.Column = c.Column;
          return error;
        }
        named = true;
        if (c.Column == TRheometerColumn::Viscosity) data.ViscosityUnit = c.Unit;
        if (c.Column == TRheometerColumn::Temperature) data.TemperatureUnit = c.Unit;
        columns.push_back(c);
      }
      // With several columns missing, the first in kRheometerColumns order is reported: a header
      // of only "viscosity" names shear_rate.
      for (const TRheometerColumn column : kRheometerColumns) {
        if (seen[static_cast<std::size_t>(column)]) continue;
        TRheometerDataError error = Fault(TRheometerFault::MissingColumn, lineNumber);
        error.Column = column;
        return error;
      }
      continue;
    }

    const std::vector<std::string_view> cells = Split(line, separator);
    // Must come before the loop below, which uses a cell's position as an index into columns.
    if (cells.size() != columns.size()) {
      TRheometerDataError error = Fault(TRheometerFault::CellCount, lineNumber);
      error.Count = cells.size();
      error.Expected = columns.size();
      return error;
    }
    TRheometerPoint point;
    point.Line = lineNumber;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const THeaderColumn& c = columns[i];
      const std::optional<double> number = Number(cells[i]);
      if (!number) {
        TRheometerDataError error = Fault(TRheometerFault::NotANumber, lineNumber);
        error.Column = c.Column;
        error.Text = Shown(cells[i]);
        return error;
      }
      const double value = c.ToFit(*number);
      // Tested after conversion, so temperatures are compared in degC: -20 C passes, while -20 K
      // becomes -293.15 degC and is refused. A NaN fails `value > 0` too.
      const bool positive = c.Column == TRheometerColumn::Temperature ? melt::AboveAbsoluteZero(value) : value > 0;
      if (!positive || !std::isfinite(value)) {
        TRheometerDataError error = Fault(TRheometerFault::NotPositive, lineNumber);
        error.Column = c.Column;
        error.Text = Shown(cells[i]);
        return error;
      }
      // The columns cover all three fields, so a point that gets past this loop has each of them
      // set.
      switch (c.Column) {
        case TRheometerColumn::ShearRate:
          point.ShearRate = value;
          break;
        case TRheometerColumn::Viscosity:
          point.Viscosity = value;
          break;
        case TRheometerColumn::Temperature:
          point.Temperature = value;
          break;
      }
    }
    data.Points.push_back(point);
  }
  if (columns.empty()) return Fault(TRheometerFault::NoHeader, 0);
  if (data.Points.empty()) return Fault(TRheometerFault::NoPoints, 0);
  return data;
}

TRheometerRead ReadRheometerCsv(const std::filesystem::path& path) {
  const auto cannotRead = [](int error) {
    TRheometerDataError fault = Fault(TRheometerFault::CannotRead, 0);
    fault.Error = error;
    return fault;
  };
  // No cap of our own: the largest a string may hold.
  const TRegularFileRead read = ReadRegularFile(path, std::string().max_size() - 1);
  // A file that is not regular has its own fault, so it is told apart before the errno cases. A
  // file that is too large may carry no errno; EFBIG gives the message one.
  if (read.NotRegular) return Fault(TRheometerFault::NotAFile, 0);
  if (read.Error != 0 || read.TooLarge) return cannotRead(read.Error != 0 ? read.Error : EFBIG);
  const std::string& text = read.Text;
  // The parser's views point into `read`, but the result holds its own strings and numbers and may
  // outlive it.
  return ParseRheometerCsv(text);
}

}  // namespace morvane::design
