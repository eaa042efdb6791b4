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

#include "study/Sweep.h"

namespace morvane::study {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

struct TPointField {
  std::string_view Name;
  double TOperatingPoint::*Member;
  bool Mean;
  melt::TQuantity Quantity;
};

constexpr std::array<TPointField, 6> kPointFields = {{
    {"OperatingPressure", &TOperatingPoint::Pressure, false, melt::TQuantity::Pressure},
    {"OperatingFlow", &TOperatingPoint::Flow, false, melt::TQuantity::VolumetricFlow},
    {"OperatingOutput", &TOperatingPoint::Output, false, melt::TQuantity::MassFlow},
    {"MeanOperatingPressure", &TOperatingPoint::Pressure, true, melt::TQuantity::Pressure},
    {"MeanOperatingFlow", &TOperatingPoint::Flow, true, melt::TQuantity::VolumetricFlow},
    {"MeanOperatingOutput", &TOperatingPoint::Output, true, melt::TQuantity::MassFlow},
}};

double PointValue(const TOperatingPoints& point, const TPointField& field) {
  return (field.Mean ? point.Mean : point.Barrel).*field.Member;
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

struct TMeltField {
  std::string_view Name;
  melt::TQuantity Quantity;
};

constexpr std::array<TMeltField, 6> kMeltFields = {{
    {"LeakageFlow", melt::TQuantity::VolumetricFlow},
    {"MeltOutput", melt::TQuantity::MassFlow},
    {"ShaftPower", melt::TQuantity::Power},
    {"ClearancePower", melt::TQuantity::Power},
    {"TemperatureRise", melt::TQuantity::TemperatureDifference},
    {"SpecificEnergy", melt::TQuantity::SpecificEnergy},
}};

constexpr std::array<TMeltField, 5> kProfileFields = {{
    {"ProfileOutput", melt::TQuantity::MassFlow},
    {"DischargePressure", melt::TQuantity::Pressure},
    {"DischargeTemperature", melt::TQuantity::Temperature},
    {"PeakTemperature", melt::TQuantity::Temperature},
    {"ProfileShaftPower", melt::TQuantity::Power},
}};

std::array<double, 5> ProfileValues(const TProfileFigures& p) {
  return {p.Output, p.DischargePressure, p.DischargeTemperature, p.PeakTemperature, p.ShaftPower};
}

// The melting columns; a quantity of none for a pure number or turns.
struct TMeltingField {
  std::string_view Name;
  std::optional<melt::TQuantity> Quantity;
};
constexpr std::array<TMeltingField, 3> kMeltingFields = {{
    {"MeltingLength", std::nullopt},
    {"MeltingCompleteAt", melt::TQuantity::Length},
    {"SolidFractionAtDischarge", std::nullopt},
}};

std::array<std::optional<double>, 3> MeltingValues(const TProfileFigures& p) {
  return {p.MeltingLength, p.MeltingCompleteAt, p.SolidFractionAtDischarge};
}

// The melt's figures in the order of kMeltFields; none where there is no
// forward flow for a temperature rise or a specific energy.
std::array<std::optional<double>, 6> MeltValues(const TMeltRowFigures& m) {
  return {m.Leakage, m.Output, m.Power.Shaft, m.Power.Clearance, m.Power.TemperatureRise, m.Power.SpecificEnergy};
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
    for (const TPointField& field : kPointFields) {
      out += ',';
      AppendColumnName(out, field.Name, field.Quantity, format.Units);
    }
    out += ",point_message";
  }
  if (format.MeltColumns) {
    for (const TMeltField& field : kMeltFields) {
      out += ',';
      AppendColumnName(out, field.Name, field.Quantity, format.Units);
    }
    out += ",melt_message";
  }
  if (format.ProfileColumns) {
    for (const TMeltField& field : kProfileFields) {
      out += ',';
      AppendColumnName(out, field.Name, field.Quantity, format.Units);
    }
    out += ",profile_message";
  }
  if (format.MeltingColumns) {
    for (const TMeltingField& field : kMeltingFields) {
      out += ',';
      AppendColumnName(out, field.Name, field.Quantity, format.Units);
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
    for (const TPointField& field : kPointFields) {
      out += ',';
      if (row.Point) AppendNumber(out, melt::FromLegacy(field.Quantity, format.Units, PointValue(*row.Point, field)));
    }
    out += ',';
    AppendField(out, row.PointMessage);
  }
  if (format.MeltColumns) {
    std::array<std::optional<double>, 6> values{};
    if (row.Melt) values = MeltValues(*row.Melt);
    for (std::size_t i = 0; i < kMeltFields.size(); ++i) {
      out += ',';
      if (values[i]) AppendNumber(out, melt::FromLegacy(kMeltFields[i].Quantity, format.Units, *values[i]));
    }
    out += ',';
    AppendField(out, row.MeltMessage);
  }
  if (format.ProfileColumns) {
    for (std::size_t i = 0; i < kProfileFields.size(); ++i) {
      out += ',';
      if (row.Profile)
        AppendNumber(out, melt::FromLegacy(kProfileFields[i].Quantity, format.Units, ProfileValues(*row.Profile)[i]));
    }
    out += ',';
    AppendField(out, row.ProfileMessage);
  }
  if (format.MeltingColumns) {
    std::array<std::optional<double>, 3> values{};
    if (row.Profile && row.Profile->Melting) values = MeltingValues(*row.Profile);
    for (std::size_t i = 0; i < kMeltingFields.size(); ++i) {
      out += ',';
      if (!values[i]) continue;
      const std::optional<melt::TQuantity> q = kMeltingFields[i].Quantity;
      AppendNumber(out, q ? melt::FromLegacy(*q, format.Units, *values[i]) : *values[i]);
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
    for (const TPointField& field : kPointFields) fields[std::string(field.Name)] = PointValue(*row.Point, field);
  if (format.MeltColumns && row.Melt) {
    const std::array<std::optional<double>, 6> values = MeltValues(*row.Melt);
    for (std::size_t i = 0; i < kMeltFields.size(); ++i)
      if (values[i]) fields[std::string(kMeltFields[i].Name)] = *values[i];
  }
  if (format.ProfileColumns && row.Profile) {
    const std::array<double, 5> values = ProfileValues(*row.Profile);
    for (std::size_t i = 0; i < kProfileFields.size(); ++i) fields[std::string(kProfileFields[i].Name)] = values[i];
    if (format.MeltingColumns && row.Profile->Melting) {
      const std::array<std::optional<double>, 3> melting = MeltingValues(*row.Profile);
      for (std::size_t i = 0; i < kMeltingFields.size(); ++i)
        fields[std::string(kMeltingFields[i].Name)] = melting[i] ? nlohmann::ordered_json(*melting[i]) : nullptr;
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
