// The materials libraries' places, and the user's library changed under a
// lock and saved whole.
#include "design/MaterialStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "design/AtomicFile.h"
#include "design/MaterialFormat.h"
#include "study/NumberFormat.h"

namespace morvane::design {
namespace {

using study::Quoted;

// Reached only when XDG_DATA_HOME gives no absolute path, which is why the message names both
// variables. A relative HOME is refused because the library's place would then change with the
// working directory.
std::string HomeShare() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/')
    throw TMaterialError(
        "Cannot find the user's materials library: neither XDG_DATA_HOME nor HOME is an absolute path");
  return std::string(home) + "/.local/share";
}

// `error` is an errno value; 0 means that the system gave no reason, and `what` then stands alone.
[[noreturn]] void SaveFailed(const std::filesystem::path& path, const std::string& what, int error) {
  throw TMaterialError("Cannot save the materials library " + Quoted(path.string()) + ": " + what +
                       (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
}

// Held while the user's library is read, changed and saved: two runs that
// add or remove at once take turns, so neither loses the other's change.
// The lock is a file beside the library ("materials.json.lock"), kept.
class TLibraryLock {
 public:
  explicit TLibraryLock(const std::filesystem::path& path) {
    std::error_code ec;
    // The lock file lives in the library's directory, so a first save has to make that directory
    // before it can lock. One that exists already is no error.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) SaveFailed(path, "cannot make its directory", ec.value());
    const std::string lock = path.string() + ".lock";
    // O_NOFOLLOW refuses a symbolic link under the lock's name, and O_CLOEXEC keeps a program
    // started meanwhile from inheriting the descriptor and with it the lock. O_NONBLOCK bears on
    // the open alone: the flock below still waits its turn.
    Fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (Fd_ < 0) SaveFailed(path, "cannot open " + Quoted(lock), errno);
    while (::flock(Fd_, LOCK_EX) != 0) {
      // A signal only interrupts the wait, so it is taken up again.
      if (errno == EINTR) continue;
      // Kept before close, which may change errno. The descriptor is closed by hand because a
      // constructor that throws runs no destructor.
      const int error = errno;
      ::close(Fd_);
      SaveFailed(path, "cannot lock " + Quoted(lock), error);
    }
  }
  // Closing the descriptor gives up the lock. The file stays: were it deleted, one run could hold
  // the lock on the removed file while another locks a new one.
  ~TLibraryLock() { ::close(Fd_); }
  // A copy would close the same descriptor twice and could end the lock early.
  TLibraryLock(const TLibraryLock&) = delete;
  TLibraryLock& operator=(const TLibraryLock&) = delete;

 private:
  int Fd_ = -1;
};

// Saves `materials` as the user's library, refusing before anything is
// written a library that the reader would refuse: a material that is not
// valid, or a file larger than kMaxMaterialsFileSize.
void SaveUserMaterials(const std::filesystem::path& path, const std::vector<TMaterial>& materials) {
  // The whole text is made in memory first, so its exact size is known before the target is
  // opened.
  std::string text;
  try {
    text = MaterialsToJson(materials);
  } catch (const TMaterialError& e) {
    SaveFailed(path, e.what(), 0);
  }
  if (text.size() > kMaxMaterialsFileSize)
    SaveFailed(path,
               "it would be " + std::to_string(text.size()) +
                   " bytes, larger than the 4 MiB a library may have, and is left as it was",
               0);
  // The first step that fails ends the chain, and the target then tells which step it was and why.
  TAtomicFile target;
  if (!target.Open(path) || !target.Write(text) || !target.Commit())
    SaveFailed(path, target.FailedStep(), target.Error());
}

}  // namespace

// /proc/self/exe is Linux's link to the running program, so the result does not depend on the
// working directory or on how the program was started. For /opt/m/bin/app it gives
// /opt/m/share/morvane/materials.json; only when the link cannot be read is the path relative.
std::filesystem::path ShippedMaterialsPath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::path("share/morvane/materials.json");
  return (exe.parent_path() / ".." / "share" / "morvane" / "materials.json").lexically_normal();
}

// An empty or relative XDG_DATA_HOME counts as unset. HomeShare is called only then, so a bad HOME
// does no harm while XDG_DATA_HOME is good.
std::filesystem::path UserMaterialsPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string base = data != nullptr && data[0] == '/' ? std::string(data) : HomeShare();
  return std::filesystem::path(base) / "morvane" / "materials.json";
}

TMaterialLibrary LoadMaterialLibrary(const std::filesystem::path& shipped, const std::filesystem::path& user) {
  TMaterialLibrary library;
  // The last argument tells whether the file may be missing: not the shipped one, but the user's
  // below.
  library.Materials = LoadMaterialsFile(shipped, TMaterialOrigin::Shipped, false);
  for (TMaterial& m : LoadMaterialsFile(user, TMaterialOrigin::User, true)) {
    // Names compare exactly, so a user's "ldpe" stands beside a shipped "LDPE". A replacement
    // keeps the shipped material's position and a new name goes to the end, which fixes the order
    // in which candidates are listed.
    const auto same = std::find_if(library.Materials.begin(), library.Materials.end(),
                                   [&](const TMaterial& s) { return s.Name == m.Name; });
    if (same != library.Materials.end())
      *same = std::move(m);
    else
      library.Materials.push_back(std::move(m));
  }
  return library;
}

TMaterialLibrary LoadMaterialLibrary() { return LoadMaterialLibrary(ShippedMaterialsPath(), UserMaterialsPath()); }

bool AddUserMaterial(const std::filesystem::path& path, const TMaterial& material) {
  return AddUserMaterials(path, {material}).front();
}

std::vector<bool> AddUserMaterials(const std::filesystem::path& path, const std::vector<TMaterial>& added) {
  // Every material is checked before the lock is taken, so an invalid one leaves no new directory
  // or lock file and adds none of the others.
  for (const TMaterial& m : added) ValidateMaterial(m);
  const TLibraryLock lock(path);
  std::vector<TMaterial> materials = LoadMaterialsFile(path, TMaterialOrigin::User, true);
  std::vector<bool> replaced;
  // Taken by copy, as the origin is changed: a material that came from the shipped library becomes
  // the user's.
  for (TMaterial m : added) {
    m.Origin = TMaterialOrigin::User;
    const auto same =
        std::find_if(materials.begin(), materials.end(), [&](const TMaterial& o) { return o.Name == m.Name; });
    // Noted before the list changes. If `added` holds a new name twice, the first gives false, the
    // second true, and the second's values are kept.
    replaced.push_back(same != materials.end());
    if (same != materials.end())
      *same = std::move(m);
    else
      materials.push_back(std::move(m));
  }
  SaveUserMaterials(path, materials);
  return replaced;
}

bool RemoveUserMaterial(const std::filesystem::path& path, std::string_view name) {
  return RemoveUserMaterials(path, {std::string(name)}).front();
}

namespace {

// Removes from the user's library the materials that `match` picks for the
// names (among the materials it holds), all or none; for each name, the match.
template <class TMatch>
std::vector<TMaterialMatch> RemoveMatched(const std::filesystem::path& path, const std::vector<std::string>& names,
                                          TMatch match) {
  std::vector<TMaterialMatch> matches(names.size());
  // Without this, taking the lock would create the directory and the lock file just to find
  // nothing to remove.
  if (!std::filesystem::exists(path)) return matches;
  const TLibraryLock lock(path);
  // Read as a repair: a library that the checks refuse still gives up the
  // materials named; what stays is saved with every check.
  std::vector<TMaterial> materials =
      ReadMaterialsFile(path, TMaterialOrigin::User, true, false, TMaterialReading::Repair);
  // All names are matched against the full list before anything is erased, so their order does not
  // matter and two names may pick the same material.
  for (std::size_t i = 0; i < names.size(); ++i) matches[i] = match(materials, names[i]);
  // One name without a pick stops the whole removal, yet the others still read as found. A caller
  // must see every match found before it reports a removal.
  if (std::any_of(matches.begin(), matches.end(), [](const TMaterialMatch& m) { return !m.Found(); })) return matches;
  // Goes by name, so all materials that share a picked name are removed.
  const auto picked = [&](const TMaterial& m) {
    return std::any_of(matches.begin(), matches.end(), [&](const TMaterialMatch& p) { return p.Name == m.Name; });
  };
  materials.erase(std::remove_if(materials.begin(), materials.end(), picked), materials.end());
  // The repair reading may have let in materials that the checks refuse, so those that stay are
  // checked here, where the message can say that nothing was removed.
  for (const TMaterial& m : materials) {
    try {
      ValidateMaterial(m);
    } catch (const TMaterialError& e) {
      SaveFailed(path,
                 std::string(e.what()) +
                     "; nothing is removed: the materials that stay must pass every check, so remove this one too",
                 0);
    }
  }
  SaveUserMaterials(path, materials);
  return matches;
}

}  // namespace

// Takes exact names only, with no folding, families or beginnings. True means that the library
// held the name; the removal took place only if all are true.
std::vector<bool> RemoveUserMaterials(const std::filesystem::path& path, const std::vector<std::string>& names) {
  const std::vector<TMaterialMatch> matches =
      RemoveMatched(path, names, [](const std::vector<TMaterial>& materials, const std::string& name) {
        TMaterialMatch match;
        if (std::any_of(materials.begin(), materials.end(), [&](const TMaterial& m) { return m.Name == name; }))
          match.Name = name;
        return match;
      });
  std::vector<bool> held(matches.size());
  std::transform(matches.begin(), matches.end(), held.begin(), [](const TMaterialMatch& m) { return m.Found(); });
  return held;
}

// A name that fits several of the user's materials comes back with its candidates and holds up the
// removal of the others too.
std::vector<TMaterialMatch> RemoveUserMaterialsNamed(const std::filesystem::path& path,
                                                     const std::vector<std::string>& names) {
  return RemoveMatched(path, names, [](const std::vector<TMaterial>& materials, const std::string& name) {
    return MatchMaterial(materials, name);
  });
}

}  // namespace morvane::design
