// Row streams: CSV and JSON Lines, one row at a time.
//
// CSV follows RFC 4180: records end in CR LF (as the RFC and spreadsheet
// programs write them), a field holding a comma, a double quote, CR or LF is
// quoted with its quotes doubled, and the first record names the columns:
//
//   screw-speed,outcome,message,BarrelDiameter,...,AxialLength[,OperatingPressure,...,point_message]
//   10,complete,Calculation is successfully finished !,9,...
//
// Numbers are in their shortest round-trip form ("0.28", "1e-07"); a field the
// evaluation did not reach is empty. JSON Lines holds one object per row, the
// command line's --json object on one line plus the varied values:
//
//   {"outcome":"complete","message":"...","vary":{"screw-speed":10},"fields":{...}}
//
// With dies, both add the operating point (barrel basis, then mean diameter)
// as six fields; a design that has none stays "complete" with those fields
// left out, and says why in "point_message".
//
// A design that is no screw is refused unevaluated: outcome
// "input-rejected", the sentence naming each input and its range as the
// message (and as the point and melt messages), the inputs as its only fields.
//
// With the melt's columns, both add the leakage, the melt's output, the
// powers, the temperature rise and the specific energy as the analysis gives
// them: with dies at their operating point, else at the entered pressure
// difference (LeakageFlow ... SpecificEnergy, "melt_message").
//
// A row's outcome and message are those of its worst part (RowOutcome): a
// melt's or a profile's figures that could not be made give the row their
// outcome and message, besides their own message column.
//
// In SI or US units a CSV shows the varied melt options and die dimensions
// (as they were entered) and the operating point in them, the unit ending
// the column's name: flight-clearance_mm, OperatingPressure_psi, and so the
// melt's columns.
#include <array>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "melt/AnalysisFigures.h"
#include "study/OperatingPoint.h"
#include "study/ProfileFigureRows.h"
#include "study/Sweep.h"

namespace morvane::study {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The operating point's columns: each figure on the barrel basis, then each on the mean diameter.
struct TPointColumn {
  const TPointFigureInfo* Figure;
  bool Mean;
  std::string_view Name() const { return Mean ? Figure->MeanColumn : Figure->Column; }
};

constexpr std::array<TPointColumn, 2 * kPointFigures.size()> PointColumns() {
  std::array<TPointColumn, 2 * kPointFigures.size()> columns{};
  for (std::size_t i = 0; i < columns.size(); ++i)
    columns[i] = {&kPointFigures[i % kPointFigures.size()], i >= kPointFigures.size()};
  return columns;
}
constexpr std::array<TPointColumn, 2 * kPointFigures.size()> kPointColumns = PointColumns();

double PointValue(const TOperatingPoints& point, const TPointColumn& column) {
  return (column.Mean ? point.Mean : point.Barrel).*column.Figure->Member;
}

void AppendNumber(std::string& out, double value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

void AppendField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// The melt's columns: the analysis's figures that have one, in its order.
std::vector<const melt::TAnalysisFigureInfo*> MeltColumnsOf() {
  std::vector<const melt::TAnalysisFigureInfo*> columns;
  for (const melt::TAnalysisFigureInfo& figure : melt::kAnalysisFigures)
    if (!figure.Column.empty()) columns.push_back(&figure);
  return columns;
}

const std::vector<const melt::TAnalysisFigureInfo*>& MeltColumns() {
  static const std::vector<const melt::TAnalysisFigureInfo*> columns = MeltColumnsOf();
  return columns;
}

// A column's name, with its unit in a system other than the report's.
void AppendColumnName(std::string& out, std::string_view name, std::optional<melt::TQuantity> quantity,
                      melt::TUnitSystem units) {
  AppendField(out, melt::ColumnName(name, quantity, units));
}

// The value each range has in `row`: the row's index in the product, the
// last range varying fastest.
std::vector<std::size_t> RangeDigits(const TSweepRow& row, const std::vector<TRange>& ranges) {
  std::vector<std::size_t> digits(ranges.size());
  std::uint64_t index = row.Index;
  for (std::size_t k = ranges.size(); k-- > 0;) {
    const std::uint64_t size = ranges[k].Values.size();
    digits[k] = size == 0 ? 0 : static_cast<std::size_t>(index % size);
    if (size != 0) index /= size;
  }
  return digits;
}

}  // namespace

std::string CsvHeader(const TStudyDesign& base, const std::vector<TRange>& ranges, const TRowFormat& format) {
  std::string out;
  for (const TRange& range : ranges) {
    AppendColumnName(out, VariableName(range.Variable), VariableQuantity(range.Variable), format.Units);
    out += ',';
  }
  out += "outcome,message";
  for (const TCalcField& field : kCalcFields) {
    out += ',';
    out += field.Name;
  }
  if (!base.Dies.empty()) {
    for (const TPointColumn& column : kPointColumns) {
      out += ',';
      AppendColumnName(out, column.Name(), column.Figure->Quantity, format.Units);
    }
    out += ",point_message";
  }
  if (format.MeltColumns) {
    for (const melt::TAnalysisFigureInfo* figure : MeltColumns()) {
      out += ',';
      AppendColumnName(out, figure->Column, figure->Quantity, format.Units);
    }
    out += ",melt_message";
  }
  if (format.ProfileColumns) {
    for (const TProfileFigure id : kProfileColumns) {
      out += ',';
      AppendColumnName(out, ProfileFigureInfo(id).Column, ProfileFigureInfo(id).Quantity, format.Units);
    }
    out += ",profile_message";
  }
  if (format.MeltingColumns) {
    for (const TMeltingColumnInfo& column : kMeltingColumns) {
      out += ',';
      AppendColumnName(out, column.Column, column.Quantity, format.Units);
    }
  }
  if (format.FeedColumns) {
    for (const TProfileFigure id : kFeedColumns) {
      out += ',';
      AppendColumnName(out, ProfileFigureInfo(id).Column, ProfileFigureInfo(id).UnitQuantity(), format.Units);
    }
  }
  out += kLineEnd;
  return out;
}

std::string CsvRow(const TSweepRow& row, const std::vector<TRange>& ranges, const TRowFormat& format) {
  std::string out;
  out.reserve(768);
  const bool legacy = format.Units == melt::TUnitSystem::Legacy;
  const std::vector<std::size_t> digits = legacy ? std::vector<std::size_t>() : RangeDigits(row, ranges);
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    const TRange& range = ranges[k];
    const double value = GetVariable(row.Design, range.Variable);
    if (legacy)
      AppendNumber(out, value);
    else if (digits[k] < range.Shown.size())
      AppendNumber(out, range.Shown[digits[k]]);
    else
      AppendNumber(out, VariableFromLegacy(range.Variable, format.Units, value));
    out += ',';
  }
  out += StudyOutcomeName(RowOutcome(row));
  out += ',';
  AppendField(out, RowMessage(row));
  for (const TCalcField& field : kCalcFields) {
    out += ',';
    const double value = row.Evaluation.Data.*field.Member;
    if (IsSet(value)) AppendNumber(out, value);
  }
  if (!row.Design.Dies.empty()) {
    for (const TPointColumn& column : kPointColumns) {
      out += ',';
      if (row.Point)
        AppendNumber(out, melt::FromLegacy(column.Figure->Quantity, format.Units, PointValue(*row.Point, column)));
    }
    out += ',';
    AppendField(out, row.PointMessage);
  }
  if (format.MeltColumns) {
    for (const melt::TAnalysisFigureInfo* figure : MeltColumns()) {
      out += ',';
      const std::optional<double> value = row.Melt ? figure->Of(row.Melt->Flow, row.Melt->Power) : std::nullopt;
      if (value) AppendNumber(out, melt::FromLegacy(figure->Quantity, format.Units, *value));
    }
    out += ',';
    AppendField(out, row.MeltMessage);
  }
  if (format.ProfileColumns) {
    for (const TProfileFigure id : kProfileColumns) {
      out += ',';
      if (row.Profile)
        AppendNumber(out, melt::FromLegacy(ProfileFigureInfo(id).Quantity, format.Units, row.Profile->Of(id)));
    }
    out += ',';
    AppendField(out, row.ProfileMessage);
  }
  if (format.MeltingColumns) {
    const bool melting = row.Profile && row.Profile->Melting;
    for (const TMeltingColumnInfo& column : kMeltingColumns) {
      out += ',';
      const std::optional<double> value = melting ? column.Get(*row.Profile) : std::nullopt;
      if (!value) continue;
      AppendNumber(out, column.Quantity ? melt::FromLegacy(*column.Quantity, format.Units, *value) : *value);
    }
  }
  if (format.FeedColumns) {
    for (const TProfileFigure id : kFeedColumns) {
      out += ',';
      const std::optional<double> value =
          row.Profile ? row.Profile->Values[static_cast<std::size_t>(id)] : std::optional<double>();
      if (!value) continue;
      const std::optional<melt::TQuantity> quantity = ProfileFigureInfo(id).UnitQuantity();
      AppendNumber(out, quantity ? melt::FromLegacy(*quantity, format.Units, *value) : *value);
    }
  }
  out += kLineEnd;
  return out;
}

std::string JsonLine(const TSweepRow& row, const std::vector<TRange>& ranges, const TRowFormat& format) {
  nlohmann::ordered_json doc;
  doc["outcome"] = StudyOutcomeName(RowOutcome(row));
  doc["message"] = RowMessage(row);
  if (format.UnitsKey) doc["units"] = std::string(melt::UnitSystemName(melt::TUnitSystem::Legacy));
  nlohmann::ordered_json vary = nlohmann::ordered_json::object();
  for (const TRange& range : ranges) vary[VariableName(range.Variable)] = GetVariable(row.Design, range.Variable);
  doc["vary"] = std::move(vary);
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  for (const TCalcField& field : kCalcFields) {
    const double value = row.Evaluation.Data.*field.Member;
    if (IsSet(value)) fields[std::string(field.Name)] = value;
  }
  if (row.Point)
    for (const TPointColumn& column : kPointColumns)
      fields[std::string(column.Name())] = PointValue(*row.Point, column);
  if (format.MeltColumns && row.Melt) {
    for (const melt::TAnalysisFigureInfo* figure : MeltColumns())
      if (const std::optional<double> value = figure->Of(row.Melt->Flow, row.Melt->Power))
        fields[std::string(figure->Column)] = *value;
  }
  if (format.ProfileColumns && row.Profile) {
    for (const TProfileFigure id : kProfileColumns)
      fields[std::string(ProfileFigureInfo(id).Column)] = row.Profile->Of(id);
    if (format.MeltingColumns && row.Profile->Melting) {
      for (const TMeltingColumnInfo& column : kMeltingColumns) {
        const std::optional<double> value = column.Get(*row.Profile);
        fields[std::string(column.Column)] = value ? nlohmann::ordered_json(*value) : nullptr;
      }
    }
    if (format.FeedColumns) {
      for (const TProfileFigure id : kFeedColumns) {
        const std::optional<double>& value = row.Profile->Values[static_cast<std::size_t>(id)];
        fields[std::string(ProfileFigureInfo(id).Column)] = value ? nlohmann::ordered_json(*value) : nullptr;
      }
    }
  }
  doc["fields"] = std::move(fields);
  if (!row.Design.Dies.empty() && !row.Point) doc["point_message"] = row.PointMessage;
  if (format.MeltColumns && !row.Melt) doc["melt_message"] = row.MeltMessage;
  if (format.ProfileColumns && !row.Profile) doc["profile_message"] = row.ProfileMessage;
  std::string line = doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  line += '\n';
  return line;
}

}  // namespace morvane::study
