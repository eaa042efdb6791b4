#pragma once
// What every subcommand of morvane-cli shares: the nine input options exactly
// as the run reads them, the decimal separator, a design file and the dies;
// the outcome names and exit statuses; parsing with one usage message.
//
//   CLI::App app{"...", "morvane-cli point"};
//   TStudyOptions study;
//   study.AddTo(app);
//   if (const int status = ParseCommandLine(app, args, out, err); status >= 0) return status;
//   study::TStudyDesign design;
//   if (const auto rejected = study.Resolve(design)) { err << rejected->Message << '\n'; return rejected->Status; }

#include <CLI/CLI.hpp>
#include <array>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "cli/Commands.h"
#include "melt/MeltVariables.h"
#include "melt/Units.h"
#include "model/Inputs.h"
#include "model/OutcomeText.h"
#include "run/CalcRun.h"
#include "study/StudyDesign.h"

namespace morvane::cli {

struct TInputOption {
  const char* Name;  // "--barrel-diameter"
  const char* Help;  // the run's, in the report's units
  // A study's, before its quantity and units (study::InputQuantity): a study
  // reads the input in the --units system.
  const char* StudyHelp;
};
extern const std::array<TInputOption, kInputCount> kInputOptions;

// "complete", "input-rejected", "file-not-opened", "fp-fault", "io-error".
const char* OutcomeName(TRunOutcome outcome);
int ExitCodeOf(TRunOutcome outcome);
// One printable character other than a digit, a sign or E.
bool UsableSeparator(const std::string& text);

// The outcome names of the studies beyond the run's: kOutcomeNoSolution and
// kOutcomeNoOperatingPoint (model/OutcomeText.h).

// Why a study could not start: the exit status, the outcome name for --json
// and the message for standard error.
struct TRejection {
  int Status = 0;
  std::string Outcome;
  std::string Message;
};

class TStudyOptions {
 public:
  // Adds the nine input options, --decimal-separator, --design, --die, the
  // melt options (--material, --melt, --consistency, --flow-index, --melt-temperature,
  // --reference-temperature, --temperature-sensitivity, --flight-clearance,
  // --heat-capacity) and --units.
  void AddTo(CLI::App& app);

  // The design the options describe: the design file's inputs and dies (or
  // the initial ones), each input or die list given on the command line
  // replacing the file's. The inputs, the melt options and the dies given here
  // are read in the --units system (a design file holds the report's units). A
  // --material (found as design::MatchMaterial finds a typed name) sets the
  // melt, the density, the heat capacity and the melting data over the
  // design file's, each the grade's or the program's default
  // (design::ApplyMaterial); each input and melt option given here then
  // replaces its one value. Nothing is written; a rejection says why.
  std::optional<TRejection> Resolve(study::TStudyDesign& design);

  // Valid after Resolve: the decimal separator of the input texts.
  char Separator() const { return Separator_; }
  // Valid after parsing: the unit system of --units (legacy without it).
  melt::TUnitSystem Units() const { return *melt::UnitSystemByName(UnitsText_); }
  // Whether --units was given at all.
  bool UnitsGiven() const { return UnitsOption_ != nullptr && UnitsOption_->count() != 0; }
  // The design file's study settings (empty without --design).
  const std::map<std::string, std::string>& Settings() const { return Settings_; }
  // Valid after Resolve: what it took that no option stated (a melt
  // temperature from the material's processing window), one line each for
  // standard error.
  const std::vector<std::string>& Notes() const { return Notes_; }
  void PrintNotes(std::ostream& err) const;

 private:
  TInputTexts Texts_;
  std::array<CLI::Option*, kInputCount> InputOptions_{};
  std::string SeparatorText_;
  CLI::Option* SeparatorOption_ = nullptr;
  std::string DesignFile_;
  std::vector<std::string> Dies_;
  char Separator_ = '.';
  std::map<std::string, std::string> Settings_;
  std::vector<std::string> Notes_;
  // The library material (--material), applied before the melt options.
  std::string Material_;
  CLI::Option* MaterialOption_ = nullptr;
  // The melt options: each given one replaces the design file's.
  std::string MeltModel_;
  CLI::Option* MeltModelOption_ = nullptr;
  std::array<double, melt::kMeltVariableCount> MeltValues_{};  // in the order of melt::kMeltVariables
  std::array<CLI::Option*, melt::kMeltVariableCount> MeltOptions_{};
  std::string UnitsText_ = "legacy";
  CLI::Option* UnitsOption_ = nullptr;
};

// The help of --units every study subcommand shares.
extern const char* const kUnitsHelp;

// The help footer every study subcommand shares: the exit statuses.
extern const char* const kStudyExitStatusHelp;

// Adds an option that takes one number (`target` a double or an optional
// double), read by the number reader with "." (model/NumberReader.h), as
// every option that takes a number is: a text the reader refuses ends the
// parse (status 64) with the option and the reason,
//   --temperature-limit: "nan" is not a finite number
// With a quantity, the number is read in the system of the command's --units
// (legacy without one) and `target` holds it in the report's units; the help
// ends with the quantity and its unit in each system (melt::QuantityUnitsText):
//   AddNumberOption(app, "--inlet-pressure", p, "Melt pressure at the hopper end (default 0)",
//                   melt::TQuantity::Pressure);
//   "--units si --inlet-pressure 9.80665" gives p == 10 (kgf/cm2)
template <class T>
CLI::Option* AddNumberOption(CLI::App& app, const std::string& name, T& target, const std::string& help,
                             std::optional<melt::TQuantity> quantity = std::nullopt);

// The check behind AddNumberOption: it refuses a text the reader refuses, and
// hands CLI11 one it reads back exactly.
const CLI::Validator& NumberReaderCheck();
// The same for a quantity of `app`'s command: the number read in the system
// of its --units, handed on in the report's units.
CLI::Validator QuantityReaderCheck(const CLI::App& app, melt::TQuantity quantity);
// The help of an option that takes a quantity: `help`, then the quantity and
// its units ("Melt pressure at the hopper end (default 0); pressure, kgf/cm2
// (legacy), bar (si), psi (us)").
std::string QuantityHelp(const std::string& help, melt::TQuantity quantity);

template <class T>
CLI::Option* AddNumberOption(CLI::App& app, const std::string& name, T& target, const std::string& help,
                             std::optional<melt::TQuantity> quantity) {
  if (!quantity) return app.add_option(name, target, help)->transform(NumberReaderCheck());
  return app.add_option(name, target, QuantityHelp(help, *quantity))->transform(QuantityReaderCheck(app, *quantity));
}

// Parses `args` into `app`. Returns -1 to go on, or the exit status when
// parsing ended the command (0 after --help, 64 with a message on `err`).
int ParseCommandLine(CLI::App& app, const TArgs& args, std::ostream& out, std::ostream& err);

// Prints `doc` with two-space indents and a line end; bytes that are not
// UTF-8 (a file name, say) are replaced so the document stays valid.
void PrintJsonDocument(const nlohmann::ordered_json& doc, std::ostream& out);

}  // namespace morvane::cli
