#pragma once
// A regular file replaced whole or not at all: the bytes go to a temporary
// file beside the target, which is synced and renamed over the target only
// when everything got through. Until then the old file (or no file) stays
// as it was; a temporary that is not committed is removed.
//
//   TAtomicFile file;
//   if (!file.Open("rows.csv") || !file.Write(text) || !file.Commit())
//     std::cerr << file.FailedStep() << ": " << std::strerror(file.Error());
//
// A link is followed, so the file it names is replaced and the link stays;
// a link whose file does not exist yet (a dangling one) gets it, made where
// the link points (a relative link's target is taken in the link's folder,
// a chain of links is followed to its end, and a loop is an error).

#include <filesystem>
#include <string>
#include <string_view>

namespace morvane::design {

class TAtomicFile {
 public:
  TAtomicFile() = default;
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // Creates the temporary file for replacing `path`. False when `path`
  // exists and is not a regular file, or the temporary cannot be made.
  bool Open(const std::filesystem::path& path);
  // Appends all of `bytes`, resuming after short and interrupted writes.
  bool Write(std::string_view bytes);
  // Gives the temporary the target's permissions (a new file's: 0666 less
  // the umask), syncs it, closes it and renames it over the target, then
  // syncs the directory. After a failure the target is untouched.
  bool Commit();
  // Removes the temporary file; the destructor does the same.
  void Discard();

  // The file that is replaced (the link's target for a link).
  const std::filesystem::path& Target() const { return Target_; }
  const std::string& TemporaryPath() const { return Temporary_; }
  // After a failure: what could not be done ("cannot write \".rows.csv.Ab12Cd\"")
  // and the errno value (0 when there is none, as for a target that is not a
  // regular file).
  const std::string& FailedStep() const { return Step_; }
  int Error() const { return Error_; }

 private:
  bool Fail(std::string step, int error);

  std::filesystem::path Target_;
  std::filesystem::path Directory_;
  std::string Temporary_;
  int Fd_ = -1;
  unsigned Mode_ = 0;
  bool Failed_ = false;
  std::string Step_;
  int Error_ = 0;
};

// The mode a new file gets: 0666 less the process's umask, read without
// changing it (umask() would, for every thread at once).
unsigned NewFileMode();

}  // namespace morvane::design
