/*
 * Turns a run's calculated data into the report's text and passes it to the report file one
 * section at a time. Each formatter fills a TSectionText from a table that pairs labels with
 * members of TCalcData, and each writer hands the finished text to TReportFile and records the
 * outcome in FileWritten. Apart from one change of sign nothing is calculated here, so the stage
 * that fills a section's members has to run before that section is written. Result (1) goes first,
 * because it empties the file that the other two append to.
 */
#include "report/ResultFile.h"

#include <string_view>

#include "report/FormatFixed.h"

namespace morvane {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// One value line: its label, then the value as FormatFixed writes it.
struct TValueLine {
  std::string_view Label;
  // Points to a member instead of holding a value, so a row reads whichever TCalcData is given to
  // Values.
  double TCalcData::*Member;
  // Limits the significant digits, so a large value is rounded before its decimal places run out:
  // with 8 and 2, 1234567.891 is written as 1234567.90.
  int Precision;
  int Digits;
};

// Gathers a whole section in memory so that the file receives it in one call. Take moves the text
// out, which makes it the last call on an object.
class TSectionText {
 public:
  explicit TSectionText(char separator) : Separator_(separator) { Text_.reserve(1024); }
  void Line(std::string_view text) {
    Text_ += text;
    Text_ += kLineEnd;
  }
  void Value(std::string_view label, double value, int precision, int digits) {
    Text_ += label;
    Text_ += FormatFixed(value, precision, digits, Separator_);
    Text_ += kLineEnd;
  }
  void Values(const TCalcData& data, std::initializer_list<TValueLine> lines) {
    for (const TValueLine& line : lines) Value(line.Label, data.*line.Member, line.Precision, line.Digits);
  }
  std::string Take() { return std::move(Text_); }

 private:
  char Separator_;
  std::string Text_;
};

// These labels appear in two sections each: the output in results (1) and (2), Qd and Qp in result
// (1) and the strain section.
constexpr std::string_view kOutputLabel = "    Output (kg/hr)                             =  ";
constexpr std::string_view kQdLabel = "      Drag Flow       Qd (cm3/sec)     =  ";
constexpr std::string_view kQpLabel = "      Pressure Flow   Qp (cm3/sec)     =  ";

// Records the outcome of one section's open in FileWritten; a failure after
// the open leaves as TReportIoError with FileWritten as it was.
bool Written(TCalcData& data, bool opened) {
  // This also replaces an earlier success: after section 1 has set the flag to true, a section 2
  // that cannot be opened sets it back to false.
  data.FileWritten = opened;
  return opened;
}

}  // namespace

std::string FormatResult1(const TCalcData& d, char sep) {
  TSectionText s(sep);
  s.Line("");
  s.Line("    [ Input data ] ");
  s.Values(d, {
                  {"    Barrel Diameter (cm)                        =  ", &TCalcData::BarrelDiameter, 5, 2},
                  {"    Channel Depth (cm)                          =  ", &TCalcData::ChannelDepth, 5, 2},
                  {"    Screw Pitch (cm)                            =  ", &TCalcData::ScrewPitch, 5, 2},
                  {"    Flight Width para. to Screw Axis (cm)       =  ", &TCalcData::FlightWidth, 5, 2},
                  {"    L/D (-)                                     =  ", &TCalcData::LengthRatio, 4, 1},
                  {"    Viscosity (poise)                           =  ", &TCalcData::Viscosity, 7, 1},
                  {"    Density (g/cm3)                             =  ", &TCalcData::Density, 5, 3},
                  {"    R.P.M. (rpm)                                =  ", &TCalcData::ScrewSpeed, 5, 1},
                  {"    Pressure Difference (kgf/cm2)               =  ", &TCalcData::PressureDifference, 6, 1},
              });
  s.Line("");
  s.Line("    [ Result (1): barrel dia. base, with correct. factors] ");
  s.Values(d, {
                  {kOutputLabel, &TCalcData::Output, 8, 2},
                  {kQdLabel, &TCalcData::Qd, 8, 3},
                  {kQpLabel, &TCalcData::Qp, 8, 3},
                  {"      Correction Factor   Fde (-)      =  ", &TCalcData::Fde, 6, 4},
                  {"      Correction Factor   Fdc (-)      =  ", &TCalcData::Fdc, 6, 4},
                  {"      Correction Factor   Fpe (-)      =  ", &TCalcData::Fpe, 6, 4},
                  {"      Correction Factor   Fpc (-)      =  ", &TCalcData::Fpc, 6, 4},
                  {"      Cor. Dr. Fl.    Qdr (cm3/sec)    =  ", &TCalcData::Qdr, 8, 3},
                  {"      Cor. Pr. Fl.    Qpr (cm3/sec)    =  ", &TCalcData::Qpr, 8, 3},
              });
  return s.Take();
}

// MeanOutput is printed under the same label as Output in result (1), so only the section heading
// tells the two apart.
std::string FormatResult2(const TCalcData& d, char sep) {
  TSectionText s(sep);
  s.Line("");
  s.Line("    [ Result (2): average dia. base, without correct. factors] ");
  s.Values(d, {
                  {kOutputLabel, &TCalcData::MeanOutput, 8, 2},
                  {"      Drag Flow       Qdav (cm3/sec)   =  ", &TCalcData::Qdav, 8, 3},
                  {"      Pressure Flow   Qpav (cm3/sec)   =  ", &TCalcData::Qpav, 8, 3},
              });
  return s.Take();
}

std::string FormatWats(const TCalcData& d, char sep) {
  TSectionText s(sep);
  s.Line("");
  s.Line("    [ Weighted average total strain ] ");
  s.Values(d, {
                  {"    Weighted Average Total Strain - WATS (-)   =  ", &TCalcData::Wats, 9, 3},
                  {kQdLabel, &TCalcData::Qd, 8, 3},
                  {kQpLabel, &TCalcData::Qp, 8, 3},
              });
  // The label is -Qp/Qd, so the stored ratio is negated: -0.25 is written as 0.250. A stored 0
  // becomes -0.0, which FormatFixed writes without a sign. The negated value has no member to
  // point to, hence the direct call.
  s.Value("      Flow Ratio      -Qp/Qd (-)       =  ", -d.FlowRatio, 7, 3);
  return s.Take();
}

bool WriteResult1(TCalcData& data, TReportFile& file, char sep) {
  // The text is complete before WriteFirst opens anything, so a failure while formatting leaves an
  // existing report untouched.
  return Written(data, file.WriteFirst(FormatResult1(data, sep)));
}

bool WriteResult2(TCalcData& data, TReportFile& file, char sep) {
  return Written(data, file.Append(FormatResult2(data, sep)));
}

bool WriteWats(TCalcData& data, TReportFile& file, char sep) {
  return Written(data, file.Append(FormatWats(data, sep)));
}

}  // namespace morvane
