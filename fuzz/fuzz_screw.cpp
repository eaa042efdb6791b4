// The march along the screw under random zones and melts: zone texts as a
// user might type them (or not), the melt's options anywhere in their
// ranges, the flow fixed by an output or a discharge pressure. Never a
// crash, a hang or an unexpected exception: a zone that does not read, a
// melt that refuses, a march that needs too many steps or has no flow are
// errors of their own kinds; a profile that comes back has only finite
// figures and its rows in order.
//
// Input: one byte choosing the melt model and the flow condition, then one
// 2-byte field per melt option of the melt table (a logarithmic value with
// its sign), then the zone texts, one a line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "melt/Melt.h"
#include "melt/MeltVariables.h"
#include "model/FloatFault.h"
#include "screw/ScrewError.h"
#include "screw/Zones.h"
#include "study/ScrewProfile.h"
#include "study/StudyDesign.h"

namespace {

using morvane::melt::TMeltModel;

// Every melt model the build knows, by its name.
std::vector<TMeltModel> KnownModels() {
  std::vector<TMeltModel> models;
  for (const char* name : {"newtonian", "power-law", "carreau-yasuda", "cross-wlf"})
    if (const auto model = morvane::melt::MeltModelByName(name)) models.push_back(*model);
  return models;
}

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
  static const std::vector<TMeltModel> models = KnownModels();
  if (size < 1) return 0;
  morvane::study::TStudyDesign design;
  const std::uint8_t choice = data[0];
  std::size_t at = 1;
  design.Melt.Melt.Model = models[choice % models.size()];
  for (const morvane::melt::TMeltVariableInfo& v : morvane::melt::kMeltVariables) {
    if (at + 2 > size) break;
    const double value = FieldValue(data[at], data[at + 1]);
    at += 2;
    if (morvane::melt::UsesVariable(v, design.Melt.Melt.Model) && value != 0) v.Set(design.Melt, value);
  }
  std::vector<std::string> texts;
  std::string line;
  for (; at < size && texts.size() < 8; ++at) {
    if (data[at] == '\n') {
      texts.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(data[at]);
    }
  }
  if (!line.empty() && texts.size() < 8) texts.push_back(line);

  morvane::study::TProfileCondition condition;
  condition.Flow =
      (choice & 0x10) != 0 ? morvane::study::TProfileFlow::Output : morvane::study::TProfileFlow::DischargePressure;
  condition.Value = (choice & 0x20) != 0 ? 60 : 150;
  design.Profile.HeatTransfer = (choice & 0x40) != 0 ? 500 : 0;
  if ((choice & 0x80) != 0) design.Profile.BarrelTemperature = 200;
  try {
    if (!texts.empty())
      design.Profile.Zones = morvane::screw::ParseZones(texts, design.Inputs[morvane::TInput::BarrelDiameter]);
    const morvane::study::TProfileResult r = morvane::study::RunProfile(design, condition, 21);
    const morvane::screw::TScrewProfile& p = r.Profile;
    for (const double figure : {p.Output, p.DischargePressure, p.DischargeTemperature, p.PeakTemperature, p.ShaftPower,
                                p.Dissipation, p.BarrelHeat, p.ResidenceTime, r.Flow})
      if (!std::isfinite(figure)) Fail("a figure that is not finite", std::to_string(figure));
    double last = -1;
    for (const morvane::screw::TProfileRow& row : p.Rows) {
      if (!(row.Position >= last)) Fail("rows out of order", std::to_string(row.Position));
      last = row.Position;
    }
    if (p.Steps > r.Options.MaxSteps) Fail("more steps than allowed", std::to_string(p.Steps));
  } catch (const morvane::screw::TScrewError&) {
  } catch (const morvane::melt::TMeltError&) {
  } catch (const morvane::study::TStudyError&) {
  } catch (const morvane::TFloatFault&) {
  } catch (const std::exception& e) {
    Fail("an unexpected exception", e.what());
  }
  return 0;
}
