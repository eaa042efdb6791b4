// morvane-cli seek: solve one variable for a target, or maximise an output.
#include <ostream>

#include "cli/CliApp.h"
#include "cli/StudyOptions.h"
#include "cli/StudyText.h"
#include "model/NumberText.h"
#include "study/GoalSeek.h"

namespace morvane::cli {
namespace {

constexpr const char* kQuantities = "output, mean-output, operating-pressure, operating-output, wats";

nlohmann::ordered_json NumberOrNull(std::optional<double> value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

void PrintSeekJson(const std::string& outcome, const std::string& message, const std::string& solve,
                   std::optional<double> value, std::optional<double> achieved, std::ostream& out) {
  nlohmann::ordered_json doc;
  doc["outcome"] = outcome;
  doc["message"] = message;
  doc["solve"] = solve;
  doc["value"] = NumberOrNull(value);
  doc["achieved"] = NumberOrNull(achieved);
  PrintJsonDocument(doc, out);
}

std::optional<study::TQuantity> Quantity(const std::string& name, std::string& error) {
  const std::optional<study::TQuantity> quantity = study::QuantityByName(name);
  if (!quantity) error = "Unknown quantity \"" + name + "\": one of " + kQuantities + ".";
  return quantity;
}

}  // namespace

int SeekCommand(const TArgs& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Goal seek: solves one variable so that a quantity hits a target (--target), or finds the value of the "
      "variable that maximises it (--maximize), within a range. The quantities: output (Output (1)), mean-output "
      "(Output (2)), operating-pressure and operating-output (with dies, barrel basis), wats.",
      "morvane-cli seek"};
  app.footer(std::string(kStudyExitStatusHelp) +
             "\nNAME: an input option without the dashes (channel-depth) or a die's dimension (die1.radius).\n"
             "VALUE, FROM and TO are read with the decimal separator of the input texts.\n"
             "Example: morvane-cli seek --solve channel-depth --maximize output --within 0.1:1");
  TStudyOptions study;
  study.AddTo(app);
  std::string solve;
  app.add_option("--solve", solve, "The variable to solve for")->option_text("NAME")->required();
  std::string target;
  CLI::Option* targetOption = app.add_option("--target", target, "QUANTITY=VALUE: the value the quantity must reach")
                                  ->option_text("QUANTITY=VALUE");
  std::string maximize;
  CLI::Option* maximizeOption =
      app.add_option("--maximize", maximize, "QUANTITY: maximise it instead")->option_text("QUANTITY");
  targetOption->excludes(maximizeOption);
  std::string within;
  app.add_option("--within", within, "FROM:TO: the range searched (default: a bracket around the current value)")
      ->option_text("FROM:TO");
  bool json = false;
  app.add_flag("--json", json, "Print {outcome, message, solve, value, achieved}");
  if (const int status = ParseCommandLine(app, args, out, err); status >= 0) return status;
  const auto usage = [&](const std::string& message) {
    err << "morvane-cli seek: " << message << "\nRun 'morvane-cli seek --help' for more.\n";
    return kExitUsage;
  };
  if (targetOption->count() == 0 && maximizeOption->count() == 0)
    return usage("give --target QUANTITY=VALUE or --maximize QUANTITY");

  study::TStudyDesign design;
  const auto reject = [&](const TRejection& r) {
    err << r.Message << '\n';
    if (json && r.Status != kExitUsage) PrintSeekJson(r.Outcome, r.Message, solve, std::nullopt, std::nullopt, out);
    return r.Status;
  };
  const auto rejectInput = [&](const std::string& message) {
    return reject(TRejection{kExitInputRejected, OutcomeName(TRunOutcome::InputRejected), message});
  };
  if (const auto rejected = study.Resolve(design)) return reject(*rejected);
  const char sep = study.Separator();

  study::TVariable variable;
  try {
    variable = study::ParseVariable(solve);
    study::GetVariable(design, variable);
  } catch (const study::TStudyError& e) {
    return rejectInput(e.what());
  }

  std::string error;
  std::optional<study::TQuantity> quantity;
  double goal = 0;
  if (targetOption->count() != 0) {
    const std::size_t eq = target.find('=');
    if (eq == std::string::npos) return rejectInput("--target takes QUANTITY=VALUE, not \"" + target + "\".");
    quantity = Quantity(target.substr(0, eq), error);
    if (!quantity) return rejectInput(error);
    const std::optional<double> value = ParseNumberText(std::string_view(target).substr(eq + 1), sep);
    if (!value) return rejectInput("--target: \"" + target.substr(eq + 1) + "\" is not a number.");
    goal = *value;
  } else {
    quantity = Quantity(maximize, error);
    if (!quantity) return rejectInput(error);
  }
  if ((*quantity == study::TQuantity::OperatingPressure || *quantity == study::TQuantity::OperatingOutput) &&
      design.Dies.empty())
    return usage(std::string(study::QuantityName(*quantity)) + " needs a die (--die)");

  std::pair<double, double> range;
  if (within.empty()) {
    try {
      range = study::DefaultRange(design, variable);
    } catch (const study::TStudyError& e) {
      return rejectInput(e.what());
    }
  } else {
    const std::size_t colon = within.find(':');
    const std::optional<double> from =
        colon == std::string::npos ? std::nullopt : ParseNumberText(std::string_view(within).substr(0, colon), sep);
    const std::optional<double> to =
        colon == std::string::npos ? std::nullopt : ParseNumberText(std::string_view(within).substr(colon + 1), sep);
    if (!from || !to || !(*from < *to))
      return rejectInput("--within takes FROM:TO, two numbers with FROM below TO, not \"" + within + "\".");
    range = {*from, *to};
  }

  study::TSeekResult result;
  try {
    result = targetOption->count() != 0 ? study::SolveFor(design, variable, *quantity, goal, range.first, range.second)
                                        : study::Maximize(design, variable, *quantity, range.first, range.second);
  } catch (const study::TStudyError& e) {
    return reject(StudyFailure(design, e.what(), kOutcomeNoSolution));
  }
  if (!result.Found) return reject(TRejection{kExitNoSolution, kOutcomeNoSolution, result.Message});

  const std::string name = study::VariableName(variable);
  if (json) {
    PrintSeekJson(OutcomeName(TRunOutcome::Complete), result.Message, name, result.Value, result.Achieved, out);
  } else {
    out << result.Message << '\n'
        << name << " = " << ShortestText(result.Value, sep) << '\n'
        << study::QuantityName(*quantity) << " = " << ShortestText(result.Achieved, sep) << '\n';
  }
  return kExitComplete;  // RunCli checks that standard output took it
}

}  // namespace morvane::cli
