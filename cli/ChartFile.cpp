// Chart files: SVG as it is, PNG and PDF through morvane-chart-render.
#include "cli/ChartFile.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <variant>

#include "cli/CliApp.h"
#include "cli/OutputFile.h"
#include "cli/StopSignals.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): posix_spawn passes it on

namespace morvane::cli {
namespace {

constexpr const char* kRendererName = "morvane-chart-render";

// The renderer beside this program's own executable.
std::filesystem::path RendererPath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return kRendererName;
  return self.parent_path() / kRendererName;
}

// A file in $TMPDIR (or /tmp) that is removed when the scope ends.
class TScratchFile {
 public:
  // `suffix` ends the name (".svg"); false when it cannot be made.
  bool Create(const char* suffix) {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/morvane-chart-XXXXXX" + suffix;
    const int fd = ::mkostemps(pattern.data(), static_cast<int>(std::strlen(suffix)), O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    Path_ = std::move(pattern);
    return true;
  }
  ~TScratchFile() {
    if (!Path_.empty()) ::unlink(Path_.c_str());
  }
  const std::string& Path() const { return Path_; }

 private:
  std::string Path_;
};

bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return !file.fail();
}

std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return std::move(bytes).str();
}

// Waits for the renderer. A stop signal is passed on to it, and it is
// waited for, so that nothing goes on writing after this program has ended.
int WaitForRenderer(pid_t pid, int& wstatus) {
  bool forwarded = false;
  for (;;) {
    if (StopRequested() && !forwarded) {
      ::kill(pid, StopSignal());
      forwarded = true;
    }
    if (::waitpid(pid, &wstatus, 0) >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// Converts the SVG through the renderer into `format`: both go through
// scratch files that are removed afterwards. Returns the chart's bytes, or
// the exit status with the message written to `err`.
std::variant<std::string, int> Render(const std::string& svg, const std::string& name, TChartFormat format,
                                      std::ostream& err) {
  const std::filesystem::path renderer = RendererPath();
  if (::access(renderer.c_str(), X_OK) != 0) {
    err << "Cannot write \"" << name << "\": the chart renderer " << kRendererName << " is not installed beside this "
        << "program (looked for " << renderer.string() << "). Write an .svg file instead.\n";
    return kExitIoError;
  }
  TScratchFile input;
  TScratchFile rendered;
  if (!input.Create(".svg") || !rendered.Create(format == TChartFormat::Png ? ".png" : ".pdf")) {
    err << "Cannot create a temporary file for the chart: " << std::strerror(errno) << ".\n";
    return kExitIoError;
  }
  if (!WriteWhole(input.Path(), svg)) {
    err << "Cannot write the chart's temporary file \"" << input.Path() << "\".\n";
    return kExitIoError;
  }

  std::vector<std::string> argStrings = {renderer.string(), input.Path(), rendered.Path()};
  std::vector<char*> argv;
  argv.reserve(argStrings.size() + 1);
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (StopRequested()) return StopStatus();
  pid_t pid = 0;
  if (const int error = ::posix_spawn(&pid, renderer.c_str(), nullptr, nullptr, argv.data(), environ); error != 0) {
    err << "Cannot start " << renderer.string() << ": " << std::strerror(error) << ".\n";
    return kExitIoError;
  }
  int wstatus = 0;
  if (const int error = WaitForRenderer(pid, wstatus); error != 0) {
    err << "Lost the chart renderer: " << std::strerror(error) << ".\n";
    return kExitIoError;
  }
  if (StopRequested()) return StopStatus();
  if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) {
    err << "Cannot write \"" << name << "\": " << kRendererName << " failed"
        << (WIFEXITED(wstatus) ? " with status " + std::to_string(WEXITSTATUS(wstatus)) : std::string(" (killed)"))
        << ".\n";
    return kExitIoError;
  }
  std::optional<std::string> bytes = ReadWhole(rendered.Path());
  if (!bytes) {
    err << "Cannot read the rendered chart \"" << rendered.Path() << "\".\n";
    return kExitIoError;
  }
  return std::move(*bytes);
}

}  // namespace

std::optional<TChartFormat> ChartFormatOf(const std::string& name) {
  std::string extension = std::filesystem::path(name).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".svg") return TChartFormat::Svg;
  if (extension == ".png") return TChartFormat::Png;
  if (extension == ".pdf") return TChartFormat::Pdf;
  return std::nullopt;
}

// Writes the chart to `name` through the one output every study uses: a
// regular file is replaced only once the whole chart is in it.
int WriteChartFile(const std::string& svg, const std::string& name, TChartFormat format, std::ostream& err) {
  TOpenFailure failure;
  const std::unique_ptr<TOutput> output = OpenOutputFile(name, failure);
  if (!output) {
    err << failure.Message << '\n';
    return failure.Status;
  }
  std::string rendered;
  if (format != TChartFormat::Svg) {
    std::variant<std::string, int> result = Render(svg, name, format, err);
    if (const int* status = std::get_if<int>(&result)) {
      output->Abandon();
      return *status;
    }
    rendered = std::move(std::get<std::string>(result));
  }
  const bool written = output->Write(format == TChartFormat::Svg ? svg : rendered);
  // Stopped before the chart is put in place: the file stays as it was.
  if (written && StopRequested()) {
    output->Abandon();
    return StopStatus();
  }
  if (!written || !output->Close()) {
    output->Abandon();
    if (output->Stopped()) return StopStatus();
    err << output->Error() << '\n';
    return kExitIoError;
  }
  return kExitComplete;
}

}  // namespace morvane::cli
