/*
 * Runs the plain calculation from the command line. The input options are kept as raw texts and
 * handed, with the report name and the decimal separator, to RunCalculation, which reports back
 * through a host that writes to the error stream. The result is then printed as JSON or as a short
 * summary, and its outcome becomes the exit status. The separator has to be settled before the
 * calculation, and standard output's file position has to be put right before anything is printed.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "MorvaneVersion.h"
#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "cli/StudyOptions.h"
#include "model/DecimalSeparator.h"
#include "model/OutcomeText.h"
#include "model/ScrewBounds.h"
#include "report/FormatFixed.h"
#include "run/CalcRun.h"

namespace morvane::cli {
namespace {

// The run's surroundings on a terminal: messages and warnings go to standard
// error, an unfinished report is removed, and there is no file list or
// dialog to show.
class TConsoleHost final : public TRunHost {
 public:
  // Keeps a reference, so the stream must outlive the host; RunCommand makes the host as a local
  // for a single calculation.
  explicit TConsoleHost(std::ostream& err) : Err_(err) {}
  void ShowMessage(const std::string& text) override { Err_ << text << '\n'; }
  void ShowError(const std::string& text) override { Err_ << text << '\n'; }
  void ShowWarnings(const std::vector<TNoScrewInput>& warnings, char decimalSeparator) override {
    for (const TNoScrewInput& warning : warnings) Err_ << "Warning: " << NoScrewText(warning, decimalSeparator) << '\n';
  }
  // The report's identity goes along with its name, because a name alone could by now lead to a
  // different file.
  void DeleteReport(const std::string& fileName, const TReportIdentity& report) override {
    RemoveOwnReport(fileName, report);
  }
  void RefreshFileList() override {}
  void ShowFinished() override {}

 private:
  std::ostream& Err_;
};

constexpr const char* kUsage =
    "Usage: morvane-cli [--barrel-diameter TEXT] [--channel-depth TEXT] [--screw-pitch TEXT] [--flight-width TEXT]\n"
    "                   [--length-ratio TEXT] [--viscosity TEXT] [--density TEXT] [--screw-speed TEXT]\n"
    "                   [--pressure-difference TEXT] [--output NAME] [--decimal-separator C] [--json]\n"
    "Run 'morvane-cli --help' for more.\n";

// The warnings go in "warnings" only when there are some: the object of a
// screw stays as it always was.
void PrintJson(const TRunResult& result, char sep, std::ostream& out) {
  // An ordered object keeps the order of insertion, so the fields appear as in kCalcFields;
  // nlohmann's plain json would sort them by key.
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  for (const TCalcField& field : kCalcFields) {
    const double value = result.Data.*field.Member;
    // A value that was not set is left out altogether, so a reader tells "not computed" by the
    // missing key and not by a number.
    if (IsSet(value)) fields[std::string(field.Name)] = value;
  }
  nlohmann::ordered_json doc;
  doc["outcome"] = OutcomeName(result.Outcome);
  doc["message"] = result.Outcome == TRunOutcome::Complete ? kCompleteMessage : result.Message;
  if (!result.Warnings.empty()) {
    nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
    for (const TNoScrewInput& warning : result.Warnings) warnings.push_back(NoScrewText(warning, sep));
    doc["warnings"] = std::move(warnings);
  }
  doc["fields"] = std::move(fields);
  // With the replace handler, bytes that are not valid UTF-8, as a message could carry, become
  // replacement characters. The default handler would throw here and no object would be printed.
  out << doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

void PrintSummary(const TRunResult& result, char sep, std::ostream& out) {
  std::error_code ec;
  // The overload with an error code does not throw. If the absolute path cannot be formed, for
  // instance because the current directory is gone, the name is shown as the run gave it.
  const std::filesystem::path where = std::filesystem::absolute(result.ResultFileName, ec);
  const TCalcData& d = result.Data;
  out << "Report written to " << (ec ? result.ResultFileName : where.string()) << "\n"
      << "  Output (1), barrel diameter, corrected  " << FormatFixed(d.Output, 8, 2, sep) << " kg/hr\n"
      << "  Output (2), mean diameter               " << FormatFixed(d.MeanOutput, 8, 2, sep) << " kg/hr\n"
      << "  WATS                                    " << FormatFixed(d.Wats, 9, 3, sep) << "\n";
}

// A report sent into the very file that standard output writes to
// (--output=/dev/stdout > file) was written through a descriptor of its own:
// what is printed next goes after it, not over its first bytes.
void FollowReportOnStandardOutput(const std::string& reportName) {
  struct stat out {};
  struct stat report {};
  // Device and inode together identify a file whatever path leads to it. Pipes and terminals drop
  // out at the regular file test, as they have no position to move. For example, a report of 1500
  // bytes written through its own descriptor can leave standard output at position 0; the seek
  // moves it to 1500.
  if (::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) && ::stat(reportName.c_str(), &report) == 0 &&
      out.st_dev == report.st_dev && out.st_ino == report.st_ino) {
    ::lseek(STDOUT_FILENO, 0, SEEK_END);
  }
}

}  // namespace

int RunCommand(const TArgs& args, std::ostream& out, std::ostream& err) {
  // Every subcommand but the run itself, as the dispatcher knows them.
  std::string studies;
  // Joins the names with a bar between them, so two names a and b give "a | b" with none at the
  // ends.
  for (const std::string_view name : SubcommandNames()) {
    if (name == "run") continue;
    studies += (studies.empty() ? "" : " | ") + std::string(name);
  }
  CLI::App app{
      "Sizes the metering section of a single-screw extruder conveying a Newtonian melt and writes the "
      "33-line result report.\nEach TEXT is read exactly as if typed into the window's field.\n"
      "This is the run, also `morvane-cli run`. Studies and the material library: morvane-cli " +
          studies + ", each with --help.",
      "morvane-cli"};
  app.set_version_flag("--version", std::string("morvane-cli ") + MORVANE_VERSION + " (" + MORVANE_RELEASE_DATE + ")");
  app.footer(
      "Exit status: 0 report complete, 1 input rejected, 2 report could not be opened, 3 floating-point fault, "
      "4 input-output error, 64 unusable command line.");

  // The texts start with the initial inputs and parsing overwrites those given, so an option left
  // out keeps its initial text. Entry i of kInputOptions must describe input i.
  TInputTexts texts = InitialInputTexts();
  for (std::size_t i = 0; i < kInputCount; ++i)
    app.add_option(kInputOptions[i].Name, texts[i], kInputOptions[i].Help)->option_text("TEXT");
  std::string fileName(kInitialFileName);
  app.add_option("--output", fileName, "Report file name, relative to the current directory (default \"result.txt\")")
      ->option_text("NAME");
  std::string separator;
  // The option itself is kept because its count tells "not given" from "given with an unusable
  // text", and the two are treated differently below.
  const CLI::Option* separatorOption =
      app.add_option("--decimal-separator", separator,
                     "Decimal separator for input and report (default: the locale's, \".\" when it gives none)")
          ->option_text("C");
  bool json = false;
  app.add_flag("--json", json,
               "Print the outcome, any warnings (inputs that describe no screw) and every computed field as one JSON "
               "object");

  // Comes after the last option is added, so that the description covers them all; the calculation
  // is then not run.
  if (DescribeInsteadOfParsing(app)) return kExitComplete;
  // CLI11 takes a vector of arguments from its back, so they have to be handed over in reverse
  // order.
  std::vector<std::string> reversed = ParseOrder(args);
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // CLI11 leaves the parse by an exception for help and version too; exit code 0 marks these as
    // success, and their text goes to `out`.
    if (e.get_exit_code() == 0) {  // --help or --version
      app.exit(e, out, err);
      return kExitComplete;
    }
    err << "morvane-cli: " << e.what() << "\n" << kUsage << std::flush;
    return kExitUsage;
  }

  char sep = '.';
  // An absent option takes the locale's separator. A given one must pass UsableSeparator before
  // its first character is used, and a refusal ends here, before a report is opened.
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
  if (!result.Cause.empty()) err << "morvane-cli: " << result.ResultFileName << ": " << result.Cause << "\n";
  // Must stay ahead of both printing branches, because moving the position afterwards would not
  // help text already written over the report.
  FollowReportOnStandardOutput(result.ResultFileName);
  // JSON is printed for any outcome, so a script gets an object for a failed run as well. The
  // summary is for a complete run; other outcomes leave just the host's messages and the exit
  // status.
  if (json)
    PrintJson(result, sep, out);
  else if (result.Outcome == TRunOutcome::Complete)
    PrintSummary(result, sep, out);
  return ExitCodeOf(result.Outcome);
}

}  // namespace morvane::cli
