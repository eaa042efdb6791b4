// Melting along the screw under random melting data, zones and melts: the
// data anywhere (negative, 0, far beyond any polymer's), the start at any
// turn, barrels above or below the melting point. Never a crash, a hang or
// an unexpected exception: bad data, a melt that refuses, a bed or a march
// that needs too many steps are errors of their own kinds; a profile that
// comes back has only finite figures, its rows in order, a solid fraction
// that is never negative, and no solids at the discharge where melting
// completed.
//
// Input: one byte choosing the melt model, the flow condition and the
// barrel; one 2-byte field per melting datum (study::kMeltingVariables; a
// logarithmic value with its sign, 0: left out); then the zone texts, one a
// line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "melt/Melt.h"
#include "model/FloatFault.h"
#include "screw/ScrewError.h"
#include "screw/Zones.h"
#include "study/MeltingSettings.h"
#include "study/ScrewProfile.h"
#include "study/StudyDesign.h"

namespace {

// A value from two bytes: 0, or +-10^e with e in [-4, 6).
double FieldValue(std::uint8_t high, std::uint8_t low) {
  const unsigned bits = (static_cast<unsigned>(high) << 8) | low;
  if ((bits & 0x7FFF) == 0) return 0;
  const double e = -4 + 10 * static_cast<double>(bits & 0x7FFF) / 32768.0;
  return ((bits & 0x8000) != 0 ? -1 : 1) * std::pow(10.0, e);
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  namespace study = morvane::study;
  study::TStudyDesign design;
  const std::uint8_t choice = data[0];
  std::size_t at = 1;
  if ((choice & 0x01) != 0) {
    design.Melt.Melt.Model = morvane::melt::TMeltModel::PowerLaw;
    design.Melt.Melt.Consistency = 20000;
    design.Melt.Melt.FlowIndex = 0.45;
    design.Melt.Melt.ReferenceTemperature = 200;
    design.Melt.Melt.TemperatureSensitivity = (choice & 0x02) != 0 ? 0.01 : 0;
  }
  for (const study::TMeltingVariableInfo& v : study::kMeltingVariables) {
    if (at + 2 > size) break;
    const double value = FieldValue(data[at], data[at + 1]);
    at += 2;
    if (value != 0) design.Profile.Melting.Given.*v.Member = value;
  }
  std::vector<std::string> texts;
  std::string line;
  for (; at < size && texts.size() < 6; ++at) {
    if (data[at] == '\n') {
      texts.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(data[at]);
    }
  }
  if (!line.empty() && texts.size() < 6) texts.push_back(line);

  study::TProfileCondition condition;
  condition.Flow = (choice & 0x10) != 0 ? study::TProfileFlow::Output : study::TProfileFlow::DischargePressure;
  condition.Value = (choice & 0x20) != 0 ? 60 : 150;
  design.Profile.HeatTransfer = (choice & 0x40) != 0 ? 500 : 0;
  if ((choice & 0x80) != 0) design.Profile.BarrelTemperature = (choice & 0x04) != 0 ? 200 : 120;
  try {
    if (!texts.empty())
      design.Profile.Zones = morvane::screw::ParseZones(texts, design.Inputs[morvane::TInput::BarrelDiameter]);
    const study::TProfileResult r = study::RunProfile(design, condition, 21);
    const morvane::screw::TScrewProfile& p = r.Profile;
    for (const double figure : {p.Output, p.DischargePressure, p.DischargeTemperature, p.PeakTemperature, p.ShaftPower,
                                p.Dissipation, p.BarrelHeat, p.ResidenceTime, r.Flow})
      if (!std::isfinite(figure)) Fail("a figure that is not finite", std::to_string(figure));
    double last = -1;
    for (const morvane::screw::TProfileRow& row : p.Rows) {
      if (!(row.Position >= last)) Fail("rows out of order", std::to_string(row.Position));
      if (!(row.SolidFraction >= 0) || !std::isfinite(row.SolidFraction) || !(row.MeltingRate >= 0))
        Fail("a solid fraction or melting rate out of range", std::to_string(row.SolidFraction));
      last = row.Position;
    }
    if (p.Melting) {
      const morvane::screw::TMeltingProfile& m = *p.Melting;
      if (m.CompleteAt && m.SolidFractionAtDischarge != 0)
        Fail("solids at the discharge of a melting complete", std::to_string(m.SolidFractionAtDischarge));
      if (!std::isfinite(m.FilmMax) || m.FilmMax < 0) Fail("a film out of range", std::to_string(m.FilmMax));
    }
  } catch (const morvane::screw::TScrewError&) {
  } catch (const morvane::melt::TMeltError&) {
  } catch (const study::TStudyError&) {
  } catch (const morvane::TFloatFault&) {
  } catch (const std::exception& e) {
    Fail("an unexpected exception", e.what());
  }
  return 0;
}
