#pragma once
// Where the materials libraries live and how the user's is changed. One file
// ships with the program (<exe dir>/../share/morvane/materials.json); the
// user's own lives in $XDG_DATA_HOME/morvane/materials.json (~/.local/share
// when XDG_DATA_HOME is unset or not absolute), and a user material with a
// shipped material's name takes its place. The user's library is changed
// under a lock (a file beside it, "materials.json.lock") and saved through a
// temporary file and a rename (design/AtomicFile.h), only as the reader
// (design/MaterialFormat.h) would take it back.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "design/Material.h"
#include "design/MaterialMatch.h"

namespace morvane::design {

// <dir of the running program>/../share/morvane/materials.json.
std::filesystem::path ShippedMaterialsPath();
// $XDG_DATA_HOME/morvane/materials.json, or ~/.local/share/... when
// XDG_DATA_HOME is unset or not absolute. Throws TMaterialError when neither
// it nor HOME gives an absolute directory.
std::filesystem::path UserMaterialsPath();

// The shipped file (missing or broken: TMaterialError) merged with the
// user's (missing: none; broken: TMaterialError).
TMaterialLibrary LoadMaterialLibrary(const std::filesystem::path& shipped, const std::filesystem::path& user);
TMaterialLibrary LoadMaterialLibrary();

// Adds `material` to the user's library at `path`, replacing one of the same
// name; returns true when it replaced one. The file (and its directory) is
// created when missing and written through a temporary file, fsync and
// rename: a failure leaves the old library as it was. A library that would
// be larger than the reader takes (4 MiB) is not saved. Throws TMaterialError.
bool AddUserMaterial(const std::filesystem::path& path, const TMaterial& material);
// The same for several at once, in one save; for each, whether it replaced one.
std::vector<bool> AddUserMaterials(const std::filesystem::path& path, const std::vector<TMaterial>& materials);
// Removes the material `name` from the user's library at `path`; false when
// it holds none of that name (the shipped library is never changed).
bool RemoveUserMaterial(const std::filesystem::path& path, std::string_view name);
// The same for several at once, in one save, and only when the library holds
// every one of them; for each, whether it holds it. A library that the
// reader refuses for its size or for a text (design/PlainText.h) still gives
// up the materials named, so that the user can take out what keeps it from
// being read; what stays is saved only when it passes every check.
std::vector<bool> RemoveUserMaterials(const std::filesystem::path& path, const std::vector<std::string>& names);
// The same with each name found among the user's materials as MatchMaterial
// finds a typed one (in the same lock as the removal); for each, the match.
// Nothing is removed unless every name picks one of them.
std::vector<TMaterialMatch> RemoveUserMaterialsNamed(const std::filesystem::path& path,
                                                     const std::vector<std::string>& names);

}  // namespace morvane::design
