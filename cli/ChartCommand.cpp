// morvane-cli chart: the characteristic chart as an SVG, PNG or PDF file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <variant>

#include "cli/ChartSvg.h"
#include "cli/CliApp.h"
#include "cli/OutputFile.h"
#include "cli/StopSignals.h"
#include "cli/StudyOptions.h"
#include "cli/StudyText.h"
#include "study/Characteristic.h"
#include "study/Sweep.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): posix_spawn passes it on

namespace morvane::cli {
namespace {

constexpr const char* kRendererName = "morvane-chart-render";

enum class TFormat { Svg, Png, Pdf };

std::optional<TFormat> FormatOf(const std::string& name) {
  std::string extension = std::filesystem::path(name).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".svg") return TFormat::Svg;
  if (extension == ".png") return TFormat::Png;
  if (extension == ".pdf") return TFormat::Pdf;
  return std::nullopt;
}

// A die's dimensions shown in `units`.
study::TDie DieInUnits(study::TDie die, melt::TUnitSystem units) {
  for (const study::TDieDimension dimension : study::DimensionsOf(die.Kind)) {
    study::TVariable variable;
    variable.Kind = study::TVariable::TKind::DieDimension;
    variable.Dimension = dimension;
    double& value = study::DimensionRef(die, dimension);
    value = study::VariableFromLegacy(variable, units, value);
  }
  return die;
}

TChartLabels LabelsOf(const study::TStudyDesign& design, melt::TUnitSystem units, char sep) {
  const TInputValues& in = design.Inputs;
  const auto v = [&](TInput id) { return ShortestText(in[id], sep); };
  TChartLabels labels;
  labels.Title = "Characteristic: D " + v(TInput::BarrelDiameter) + " cm, H " + v(TInput::ChannelDepth) + " cm, t " +
                 v(TInput::ScrewPitch) + " cm, e " + v(TInput::FlightWidth) + " cm, L/D " + v(TInput::LengthRatio) +
                 ", ";
  // The melt: the report's viscosity, or its law's main figures, at its temperature,
  // with the flight clearance, in the chart's units.
  const melt::TMeltOptions& m = design.Melt;
  const auto shown = [&](melt::TQuantity quantity, double value) {
    return ShortestText(melt::FromLegacy(quantity, units, value), sep) + " " +
           std::string(melt::UnitSymbol(quantity, units));
  };
  if (m.Melt.Model == melt::TMeltModel::PowerLaw)
    labels.Title += "power law m " + shown(melt::TQuantity::Consistency, m.Melt.Consistency) + ", n " +
                    ShortestText(m.Melt.FlowIndex, sep);
  else if (m.Melt.Model == melt::TMeltModel::CarreauYasuda)
    labels.Title += "Carreau-Yasuda \u03b7\u2080 " + shown(melt::TQuantity::Viscosity, m.Melt.ZeroShearViscosity) +
                    ", \u03bb " + shown(melt::TQuantity::Time, m.Melt.RelaxationTime) + ", n " +
                    ShortestText(m.Melt.FlowIndex, sep);
  else if (m.Melt.Model == melt::TMeltModel::CrossWlf)
    labels.Title += "Cross-WLF n " + ShortestText(m.Melt.FlowIndex, sep) + ", \u03c4* " +
                    shown(melt::TQuantity::Stress, m.Melt.CrossStress);
  else
    labels.Title += v(TInput::Viscosity) + " P";
  if (m.Melt.Temperature) labels.Title += " at " + shown(melt::TQuantity::Temperature, *m.Melt.Temperature);
  labels.Title += ", " + v(TInput::Density) + " g/cm\u00b3";
  if (m.FlightClearance > 0) labels.Title += ", clearance " + shown(melt::TQuantity::Length, m.FlightClearance);
  if (design.Dies.empty()) {
    labels.Subtitle = "No die: screw lines only (add --die for the operating points)";
  } else {
    labels.Subtitle = design.Dies.size() == 1 ? "Die: " : "Dies in series: ";
    for (std::size_t i = 0; i < design.Dies.size(); ++i)
      labels.Subtitle += (i ? " + " : "") + study::DieText(DieInUnits(design.Dies[i], units));
    if (units != melt::TUnitSystem::Legacy)
      labels.Subtitle += " (" + std::string(melt::UnitLabel(melt::TQuantity::Length, units)) + ")";
  }
  labels.Units = units;
  return labels;
}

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
std::variant<std::string, int> Render(const std::string& svg, const std::string& name, TFormat format,
                                      std::ostream& err) {
  const std::filesystem::path renderer = RendererPath();
  if (::access(renderer.c_str(), X_OK) != 0) {
    err << "Cannot write \"" << name << "\": the chart renderer " << kRendererName << " is not installed beside this "
        << "program (looked for " << renderer.string() << "). Write an .svg file instead.\n";
    return kExitIoError;
  }
  TScratchFile input;
  TScratchFile rendered;
  if (!input.Create(".svg") || !rendered.Create(format == TFormat::Png ? ".png" : ".pdf")) {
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

// Writes the chart to `name` through the one output every study uses: a
// regular file is replaced only once the whole chart is in it.
int WriteChart(const std::string& svg, const std::string& name, TFormat format, std::ostream& err) {
  TOpenFailure failure;
  const std::unique_ptr<TOutput> output = OpenOutputFile(name, failure);
  if (!output) {
    err << failure.Message << '\n';
    return failure.Status;
  }
  std::string rendered;
  if (format != TFormat::Svg) {
    std::variant<std::string, int> result = Render(svg, name, format, err);
    if (const int* status = std::get_if<int>(&result)) {
      output->Abandon();
      return *status;
    }
    rendered = std::move(std::get<std::string>(result));
  }
  if (!output->Write(format == TFormat::Svg ? svg : rendered) || !output->Close()) {
    output->Abandon();
    if (output->Stopped()) return StopStatus();
    err << output->Error() << '\n';
    return kExitIoError;
  }
  return kExitComplete;
}

}  // namespace

int ChartCommand(const TArgs& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "The characteristic chart: the screw lines Q(dP) on both bases at several speeds (this design's drawn heavy), "
      "the line of the dies, the operating points marked and labelled. A melt beyond the report's (power law, "
      "temperature, flight clearance) is drawn as its own curves, leakage subtracted, with the dies' curve for "
      "that melt and the operating points where they meet. Written as SVG; PNG and PDF through "
      "morvane-chart-render, installed beside morvane-cli.",
      "morvane-cli chart"};
  app.footer(std::string(kStudyExitStatusHelp) +
             " 2: the --out file could not be opened; 130, 143: stopped by Ctrl+C or SIGTERM (the file is left as it "
             "was).\n"
             "LIST: speeds in rpm, A,B,C or FROM:TO:COUNT (numbers with \".\"); this design's speed is always drawn, "
             "24 speeds at most in all.\n"
             "Example: morvane-cli chart --die capillary:radius=0.3,length=3 --speeds 25,50,75,100 --out chart.svg");
  TStudyOptions study;
  study.AddTo(app);
  std::string speedsText;
  app.add_option("--speeds", speedsText, "Screw speeds to draw (default: 50 % to 150 % of this design's)")
      ->option_text("LIST");
  std::string outName;
  app.add_option("--out", outName, "The chart file: .svg, .png or .pdf")->option_text("FILE")->required();
  if (const int status = ParseCommandLine(app, args, out, err); status >= 0) return status;
  const std::optional<TFormat> format = FormatOf(outName);
  if (!format) {
    err << "morvane-cli chart: --out must name an .svg, .png or .pdf file, not \"" << outName
        << "\"\nRun 'morvane-cli chart --help' for more.\n";
    return kExitUsage;
  }

  study::TStudyDesign design;
  if (const auto rejected = study.Resolve(design)) {
    err << rejected->Message << '\n';
    return rejected->Status;
  }
  std::vector<double> speeds;
  if (speedsText.empty() && study.Settings().count("speeds") != 0) speedsText = study.Settings().at("speeds");
  try {
    speeds = speedsText.empty() ? study::DefaultSpeeds(design.Inputs[TInput::ScrewSpeed])
                                : study::ParseRangeValues(speedsText);
    speeds = study::ChartSpeeds(design.Inputs[TInput::ScrewSpeed], std::move(speeds));
  } catch (const study::TStudyError& e) {
    err << "--speeds: " << e.what() << '\n';
    return kExitInputRejected;
  }

  study::TCharacteristic chart;
  try {
    chart = study::Characteristic(design, speeds);
  } catch (const study::TStudyError& e) {
    const TRejection failure = StudyFailure(design, e.what(), kOutcomeNoOperatingPoint);
    err << failure.Message << '\n';
    return failure.Status;
  }
  const std::string svg = ChartSvg(ChartInUnits(chart, study.Units()),
                                   LabelsOf(design, study.Units(), study.Separator()), study.Separator());
  return WriteChart(svg, outName, *format, err);
}

}  // namespace morvane::cli
