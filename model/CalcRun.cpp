/*
 * Takes the input texts through parsing, three rounds of calculation and three report sections,
 * all working on one TCalcData record that later steps read back. Each section is written before
 * the next round of calculation begins, and FileWritten is tested after each write to decide
 * whether the run goes on. RunCalculation wraps this sequence and turns float faults and report
 * errors into outcomes.
 */
#include "model/CalcRun.h"

#include "model/ChannelFlows.h"
#include "model/CorrectionFactors.h"
#include "model/FloatFault.h"
#include "model/NumberText.h"
#include "model/Wats.h"
#include "report/ResultFile.h"

namespace morvane {

// Position ties an entry to its input: texts[i] is parsed into the Member of entry i, so
// reordering the entries changes which text feeds which field.
const std::array<TInputField, kInputCount> kInputFields = {{
    {"Barrel Diameter (cm)", "9.0", &TCalcData::BarrelDiameter},
    {"Channel Depth (cm)", "0.28", &TCalcData::ChannelDepth},
    {"Screw Pitch (cm)", "9.0", &TCalcData::ScrewPitch},
    {"Flight Width para. to Screw Axis (cm)", "0.9", &TCalcData::FlightWidth},
    {"L/D (-)", "10.0", &TCalcData::LengthRatio},
    {"Viscosity (poise)", "2000.0", &TCalcData::Viscosity},
    {"Density (g/cm3)", "1.0", &TCalcData::Density},
    {"R.P.M. (rpm)", "50.0", &TCalcData::ScrewSpeed},
    {"Pressure Difference (kgf/cm2)", "100.0", &TCalcData::PressureDifference},
}};

TInputTexts InitialInputTexts() {
  TInputTexts texts;
  for (std::size_t i = 0; i < kInputCount; ++i) texts[i] = std::string(kInputFields[i].InitialText);
  return texts;
}

void ReadInputData(TCalcData& data, const TInputTexts& texts, char decimalSeparator, TRunHost& host) {
  for (std::size_t i = 0; i < kInputCount; ++i) {
    const std::optional<double> value = ParseNumberText(texts[i], decimalSeparator);
    if (!value) {
      // Fields already converted keep their values: in a fresh record, if the third text fails,
      // BarrelDiameter and ChannelDepth are set while ScrewPitch and the later inputs stay NaN.
      data.InputValid = false;
      host.ShowMessage(std::string(kInputMessage));
      return;
    }
    data.*kInputFields[i].Member = *value;
  }
  data.InputValid = true;
}

namespace {

// The first `count` characters of a UTF-8 text; never splits a character.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {  // not a continuation byte: a character starts here
      // Cutting where the first surplus character starts keeps every byte of the last one kept.
      // With count 2, the bytes 61 C3 A9 62 count 61 and C3, skip A9, and are cut before 62.
      if (chars == count) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

// Corrected flows and the output rate of result (1).
void CalcOutput(TCalcData& d) {
  const TFaultScope scope("the corrected flows and output rate (1)");
  d.Qdr = scope.Store(static_cast<long double>(d.Qd) * d.Fde * d.Fdc, "Qdr");
  d.Qpr = scope.Store(static_cast<long double>(d.Qp) * d.Fpe * d.Fpc, "Qpr");
  d.Output = scope.Store(static_cast<long double>(d.Qdr) - d.Qpr, "Output");
  // Until here Output holds the net flow in cm3/s. Times g/cm3 that is g/s, and 3600 s/hr over
  // 1000 g/kg gives 3.6, so 10 cm3/s at density 1.0 becomes 36 kg/hr.
  d.Output = scope.Store((3.6L * d.Output) * d.Density, "Output");
}

// Output rate of result (2), from the uncorrected mean-diameter flows.
void CalcMeanOutput(TCalcData& d) {
  const TFaultScope scope("the output rate (2)");
  d.MeanOutput = scope.Store(static_cast<long double>(d.Qdav) - d.Qpav, "MeanOutput");
  d.MeanOutput = scope.Store((3.6L * d.MeanOutput) * d.Density, "MeanOutput");
}

void CalcStrain(TCalcData& d) {
  {
    const TFaultScope scope("the axial length");
    d.AxialLength = scope.Store(static_cast<long double>(d.ScrewPitch) * d.LengthRatio, "AxialLength");
  }
  d.Wats = CalcWats(kWatsSliceCount, d.AxialLength, d.ChannelDepth, d.Qd, d.Qp, d.HelixAngle);
  const TFaultScope scope("the flow ratio");
  d.FlowRatio = scope.Store(static_cast<long double>(d.Qp) / d.Qd, "FlowRatio");
}

// The run proper; the two unhandled kinds of error leave it as exceptions.
TRunOutcome Run(TRunResult& result, const TInputTexts& texts, char sep, TRunHost& host) {
  // The record lives in the caller's result, so fields set before an exception survive it.
  TCalcData& d = result.Data;
  const std::string& name = result.ResultFileName;

  ReadInputData(d, texts, sep, host);
  if (!d.InputValid) {
    result.Message = kInputMessage;
    return TRunOutcome::InputRejected;
  }

  CalcBarrelFlows(d);
  CalcCurvatureFactors(d);
  CalcFde(d);
  CalcFpe(d);
  CalcOutput(d);
  WriteResult1(d, name, sep, host);
  if (!d.FileWritten) {
    result.Message = kFileMessage;
    return TRunOutcome::FileNotOpened;
  }

  // Sections 2 and 3 that cannot be opened leave an unfinished report behind:
  // it is removed, and the file list shown again without it.
  const auto abandon = [&] {
    host.DeleteReport(name);
    host.RefreshFileList();
    result.Message = kFileMessage;
    return TRunOutcome::FileNotOpened;
  };

  // This overwrites DragShape and PressureShape, so anything needing their barrel-diameter values
  // must come earlier. Qd, Qp and HelixAngle stay intact for CalcStrain.
  CalcMeanFlows(d);
  CalcMeanOutput(d);
  WriteResult2(d, name, sep, host);
  if (!d.FileWritten) return abandon();

  CalcStrain(d);
  WriteWats(d, name, sep, host);
  if (!d.FileWritten) return abandon();

  host.ShowFinished();
  host.RefreshFileList();
  return TRunOutcome::Complete;
}

}  // namespace

TRunResult RunCalculation(const TInputTexts& texts, std::string_view fileName, char decimalSeparator, TRunHost& host) {
  TRunResult result;
  result.ResultFileName = std::string(FirstCharacters(fileName, kMaxFileNameLength));
  // Floating-point exception flags are sticky, so one left by earlier arithmetic could otherwise
  // be taken for a fault of this run.
  ResetFloatingPointEnvironment();
  try {
    result.Outcome = Run(result, texts, decimalSeparator, host);
  } catch (const TFloatFault& fault) {
    result.Outcome = TRunOutcome::FloatFault;
    result.Message = fault.what();
    host.ShowError(result.Message);
  } catch (const TReportIoError& error) {
    result.Outcome = TRunOutcome::IoError;
    result.Message = error.what();
    host.ShowError(result.Message);
  }
  return result;
}

}  // namespace morvane
