#pragma once
// The file a materials library is kept in: JSON with a format name and
// version, each material's values under the names of kMaterialFields
// (design/Material.h).
//
//   {"format": "morvane-materials", "version": 1,
//    "materials": [{"name": "LDPE", "family": "PE-LD",
//                   "viscosity": {"model": "power-law", "consistency": 135990, "flow-index": 0.3286,
//                                 "reference-temperature": 0, "temperature-sensitivity": 0.00863},
//                   "thermal": {"solid-density": 920},
//                   "processing": {"melt-temperature-min": 180, "melt-temperature-max": 240},
//                   "source": {"viscosity": "Rao, ...", "solid-density": "Crawford, ...", ...}}]}
//
// The reader takes a regular file of at most 4 MiB and refuses, naming the
// line, the material and the field, anything but this format and version,
// an unknown field, a key given twice, a material given twice and a
// material that ValidateMaterial refuses.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "design/Material.h"

namespace morvane::design {

// The most a library file may hold; a library of a few hundred grades is
// well below this.
inline constexpr std::size_t kMaxMaterialsFileSize = std::size_t{4} << 20;

// Reads a materials document (the format above) or, with `single`, also a
// lone material object. `origin` is given to each material read. Throws
// TMaterialError naming the line, the material and the field.
std::vector<TMaterial> MaterialsFromJson(const std::string& text, TMaterialOrigin origin, bool single = false);
std::string MaterialsToJson(const std::vector<TMaterial>& materials);

// The materials of one file; a missing file has none when `mayBeMissing`.
// With `single` the file may also hold one material object alone.
std::vector<TMaterial> LoadMaterialsFile(const std::filesystem::path& path, TMaterialOrigin origin, bool mayBeMissing,
                                         bool single = false);

// How a library is read: with every check, or, to take materials out of one
// that the checks refuse, without the text rule and with a larger size (four
// times kMaxMaterialsFileSize), so that the user can remove what keeps their
// library from being read (RemoveUserMaterials, design/MaterialStore.h).
enum class TMaterialReading { Checked, Repair };
// LoadMaterialsFile read as `reading` says.
std::vector<TMaterial> ReadMaterialsFile(const std::filesystem::path& path, TMaterialOrigin origin, bool mayBeMissing,
                                         bool single, TMaterialReading reading);

}  // namespace morvane::design
