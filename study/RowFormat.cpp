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
#include <array>
#include <charconv>
#include <nlohmann/json.hpp>

#include "study/Sweep.h"

namespace morvane::study {
namespace {

constexpr std::string_view kCompleteMessage = "Calculation is successfully finished !";
constexpr std::string_view kLineEnd = "\r\n";

struct TPointField {
  std::string_view Name;
  double TOperatingPoint::*Member;
  bool Mean;
};

constexpr std::array<TPointField, 6> kPointFields = {{
    {"OperatingPressure", &TOperatingPoint::Pressure, false},
    {"OperatingFlow", &TOperatingPoint::Flow, false},
    {"OperatingOutput", &TOperatingPoint::Output, false},
    {"MeanOperatingPressure", &TOperatingPoint::Pressure, true},
    {"MeanOperatingFlow", &TOperatingPoint::Flow, true},
    {"MeanOperatingOutput", &TOperatingPoint::Output, true},
}};

double PointValue(const TOperatingPoints& point, const TPointField& field) {
  return (field.Mean ? point.Mean : point.Barrel).*field.Member;
}

std::string_view OutcomeName(const TEvaluation& e) { return e.Complete() ? "complete" : "fp-fault"; }

std::string Message(const TEvaluation& e) {
  if (e.Complete() || !e.Fault) return std::string(kCompleteMessage);
  return e.Fault->what();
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

}  // namespace

std::string CsvHeader(const TStudyDesign& base, const std::vector<TRange>& ranges) {
  std::string out;
  for (const TRange& range : ranges) {
    AppendField(out, VariableName(range.Variable));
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
      out += field.Name;
    }
    out += ",point_message";
  }
  out += kLineEnd;
  return out;
}

std::string CsvRow(const TSweepRow& row, const std::vector<TRange>& ranges) {
  std::string out;
  out.reserve(768);
  for (const TRange& range : ranges) {
    AppendNumber(out, GetVariable(row.Design, range.Variable));
    out += ',';
  }
  out += OutcomeName(row.Evaluation);
  out += ',';
  AppendField(out, Message(row.Evaluation));
  for (const TCalcField& field : kCalcFields) {
    out += ',';
    const double value = row.Evaluation.Data.*field.Member;
    if (IsSet(value)) AppendNumber(out, value);
  }
  if (!row.Design.Dies.empty()) {
    for (const TPointField& field : kPointFields) {
      out += ',';
      if (row.Point) AppendNumber(out, PointValue(*row.Point, field));
    }
    out += ',';
    AppendField(out, row.PointMessage);
  }
  out += kLineEnd;
  return out;
}

std::string JsonLine(const TSweepRow& row, const std::vector<TRange>& ranges) {
  nlohmann::ordered_json doc;
  doc["outcome"] = OutcomeName(row.Evaluation);
  doc["message"] = Message(row.Evaluation);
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
  doc["fields"] = std::move(fields);
  if (!row.Design.Dies.empty() && !row.Point) doc["point_message"] = row.PointMessage;
  std::string line = doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  line += '\n';
  return line;
}

}  // namespace morvane::study
