#include "cli/CliApp.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

#include "MorvaneVersion.h"
#include "model/DecimalSeparator.h"
#include "report/FormatFixed.h"
#include "run/CalcRun.h"

namespace morvane::cli {
namespace {

// The run's surroundings on a terminal: messages go to standard error, an
// unfinished report is removed, and there is no file list or dialog to show.
class TConsoleHost final : public TRunHost {
 public:
  explicit TConsoleHost(std::ostream& err) : Err_(err) {}
  void ShowMessage(const std::string& text) override { Err_ << text << '\n'; }
  void ShowError(const std::string& text) override { Err_ << text << '\n'; }
  void DeleteReport(const std::string& fileName, const TReportIdentity& report) override {
    RemoveOwnReport(fileName, report);
  }
  void RefreshFileList() override {}
  void ShowFinished() override {}

 private:
  std::ostream& Err_;
};

struct TOptionSpec {
  const char* Name;
  const char* Help;
};

constexpr std::array<TOptionSpec, kInputCount> kInputOptions = {{
    {"--barrel-diameter", "Barrel diameter D in cm (default \"9.0\")"},
    {"--channel-depth", "Channel depth H in cm (default \"0.28\")"},
    {"--screw-pitch", "Screw pitch t in cm (default \"9.0\")"},
    {"--flight-width", "Flight width e parallel to the screw axis, cm (default \"0.9\")"},
    {"--length-ratio", "L/D of the metering section (default \"10.0\")"},
    {"--viscosity", "Melt viscosity in poise (default \"2000.0\")"},
    {"--density", "Melt density in g/cm3 (default \"1.0\")"},
    {"--screw-speed", "Screw speed in rpm (default \"50.0\")"},
    {"--pressure-difference", "Pressure difference in kgf/cm2 (default \"100.0\")"},
}};

constexpr const char* kUsage =
    "Usage: morvane-cli [--barrel-diameter TEXT] [--channel-depth TEXT] [--screw-pitch TEXT] [--flight-width TEXT]\n"
    "                   [--length-ratio TEXT] [--viscosity TEXT] [--density TEXT] [--screw-speed TEXT]\n"
    "                   [--pressure-difference TEXT] [--output NAME] [--decimal-separator C] [--json]\n"
    "Run 'morvane-cli --help' for more.\n";

const char* OutcomeName(TRunOutcome outcome) {
  switch (outcome) {
    case TRunOutcome::Complete:
      return "complete";
    case TRunOutcome::InputRejected:
      return "input-rejected";
    case TRunOutcome::FileNotOpened:
      return "file-not-opened";
    case TRunOutcome::FloatFault:
      return "fp-fault";
    case TRunOutcome::IoError:
      return "io-error";
  }
  return "unknown";
}

int ExitCodeOf(TRunOutcome outcome) {
  switch (outcome) {
    case TRunOutcome::Complete:
      return kExitComplete;
    case TRunOutcome::InputRejected:
      return kExitInputRejected;
    case TRunOutcome::FileNotOpened:
      return kExitFileNotOpened;
    case TRunOutcome::FloatFault:
      return kExitFloatFault;
    case TRunOutcome::IoError:
      return kExitIoError;
  }
  return kExitIoError;
}

bool UsableSeparator(const std::string& text) {
  if (text.size() != 1) return false;
  const char c = text[0];
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte < 0x7F && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != 'e' && c != 'E';
}

void PrintJson(const TRunResult& result, std::ostream& out) {
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  for (const TCalcField& field : kCalcFields) {
    const double value = result.Data.*field.Member;
    if (IsSet(value)) fields[std::string(field.Name)] = value;
  }
  nlohmann::ordered_json doc;
  doc["outcome"] = OutcomeName(result.Outcome);
  doc["message"] = result.Outcome == TRunOutcome::Complete ? "Calculation is successfully finished !" : result.Message;
  doc["fields"] = std::move(fields);
  out << doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

void PrintSummary(const TRunResult& result, char sep, std::ostream& out) {
  std::error_code ec;
  const std::filesystem::path where = std::filesystem::absolute(result.ResultFileName, ec);
  const TCalcData& d = result.Data;
  out << "Report written to " << (ec ? result.ResultFileName : where.string()) << "\n"
      << "  Output (1), barrel diameter, corrected  " << FormatFixed(d.Output, 8, 2, sep) << " kg/hr\n"
      << "  Output (2), mean diameter               " << FormatFixed(d.MeanOutput, 8, 2, sep) << " kg/hr\n"
      << "  WATS                                    " << FormatFixed(d.Wats, 9, 3, sep) << "\n";
}

// Standard output is what a script reads: a summary or JSON object that did
// not reach it is an input-output error, never a success.
int CheckOutput(int status, std::ostream& out, std::ostream& err) {
  errno = 0;
  out.flush();
  if (out) return status;
  const int error = errno;
  err << "morvane-cli: cannot write to standard output" << (error != 0 ? ": " : "")
      << (error != 0 ? std::strerror(error) : "") << "\n"
      << std::flush;
  return status == kExitComplete ? kExitIoError : status;
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Sizes the metering section of a single-screw extruder conveying a Newtonian melt and writes the "
      "33-line result report.\nEach TEXT is read exactly as if typed into the window's field.",
      "morvane-cli"};
  app.set_version_flag("--version", std::string("morvane-cli ") + MORVANE_VERSION + " (" + MORVANE_RELEASE_DATE + ")");
  app.footer(
      "Exit status: 0 report complete, 1 input rejected, 2 report could not be opened, 3 floating-point fault, "
      "4 input-output error, 64 unusable command line.");

  TInputTexts texts = InitialInputTexts();
  for (std::size_t i = 0; i < kInputCount; ++i)
    app.add_option(kInputOptions[i].Name, texts[i], kInputOptions[i].Help)->option_text("TEXT");
  std::string fileName(kInitialFileName);
  app.add_option("--output", fileName, "Report file name, relative to the current directory (default \"result.txt\")")
      ->option_text("NAME");
  std::string separator;
  const CLI::Option* separatorOption =
      app.add_option("--decimal-separator", separator,
                     "Decimal separator for input and report (default: the locale's, \".\" when it gives none)")
          ->option_text("C");
  bool json = false;
  app.add_flag("--json", json, "Print the outcome and every computed field as one JSON object");

  // CLI11 takes "--opt=" as a missing value; an empty text is a text like any
  // other here (the run rejects it), so hand it over as a separate argument.
  // Only an "=" that is the argument's first one ends the option's name: in
  // "--output=a=" or "--output==" the last "=" belongs to the text.
  std::vector<std::string> reversed;
  for (auto arg = args.rbegin(); arg != args.rend(); ++arg) {
    if (arg->size() > 3 && arg->rfind("--", 0) == 0 && arg->find('=') == arg->size() - 1) {
      reversed.emplace_back();
      reversed.push_back(arg->substr(0, arg->size() - 1));
    } else {
      reversed.push_back(*arg);
    }
  }
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {  // --help or --version
      app.exit(e, out, err);
      return kExitComplete;
    }
    err << "morvane-cli: " << e.what() << "\n" << kUsage << std::flush;
    return kExitUsage;
  }

  char sep = '.';
  if (separatorOption->count() == 0) {
    sep = LocaleDecimalSeparator();
  } else if (UsableSeparator(separator)) {
    sep = separator[0];
  } else {
    err << "morvane-cli: --decimal-separator takes one printable character other than a digit, a sign or E\n"
        << kUsage << std::flush;
    return kExitUsage;
  }

  TConsoleHost host(err);
  const TRunResult result = RunCalculation(texts, fileName, sep, host);
  if (json)
    PrintJson(result, out);
  else if (result.Outcome == TRunOutcome::Complete)
    PrintSummary(result, sep, out);
  return ExitCodeOf(result.Outcome);
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return CheckOutput(RunCommand(args, out, err), out, err);
}

}  // namespace morvane::cli
