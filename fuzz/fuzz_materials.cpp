// The materials library reader under arbitrary bytes: a library text as a
// user might edit it (or not). Never a crash, a hang or an unexpected
// exception: a text that is not a valid library is a TMaterialError; a
// library that reads holds only valid materials, writes out and reads back
// to the same materials, and each one with a viscosity law applies to a
// design as a melt the melt library accepts.
//
// Input: the bytes of the file. The first byte's low bit also lets a lone
// material object stand for the file, as 'materials add' takes it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "design/MaterialLibrary.h"
#include "melt/Analysis.h"

namespace {

using morvane::design::TMaterial;
using morvane::design::TMaterialError;

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "materials reader: %s\n", what);
  std::abort();
}

void Check(const std::string& text, bool single) {
  std::vector<TMaterial> materials;
  try {
    materials = morvane::design::MaterialsFromJson(text, morvane::design::TMaterialOrigin::User, single);
  } catch (const TMaterialError&) {
    return;  // refused with a message: fine
  }
  std::string written;
  try {
    written = morvane::design::MaterialsToJson(materials);
  } catch (const TMaterialError& e) {
    Fault(e.what());  // a material read is a material that writes
  }
  std::vector<TMaterial> back;
  try {
    back = morvane::design::MaterialsFromJson(written, morvane::design::TMaterialOrigin::User);
  } catch (const TMaterialError& e) {
    Fault(e.what());
  }
  if (back.size() != materials.size()) Fault("a different number of materials read back");
  for (std::size_t i = 0; i < back.size(); ++i) {
    const TMaterial& a = materials[i];
    const TMaterial& b = back[i];
    if (a.Name != b.Name || a.Family != b.Family || a.Model != b.Model || a.Viscosity != b.Viscosity ||
        a.Values != b.Values || a.Sources != b.Sources)
      Fault("a material changed on the way out and back");
    if (!a.Model) continue;
    morvane::study::TStudyDesign design;
    try {
      morvane::design::ApplyMaterial(a, design);
      morvane::melt::ValidateMeltOptions(design.Melt);
    } catch (const std::exception& e) {
      Fault(e.what());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    Check(text, size > 0 && (data[0] & 1u) != 0);
  } catch (const std::exception& e) {
    Fault(e.what());
  }
  return 0;
}
