// morvane-cli seek: solve one variable for a target, or maximise an output.
#include <ostream>

#include "cli/CliApp.h"
#include "cli/ProfileOptions.h"
#include "cli/StopSignals.h"
#include "cli/StudyOptions.h"
#include "cli/StudyText.h"
#include "model/NumberReader.h"
#include "model/NumberText.h"
#include "model/StopToken.h"
#include "study/GoalSeek.h"

namespace morvane::cli {
namespace {

// The targets by name, each with the sweep's column of it when there is
// one: "output, ..., discharge-temperature (DischargeTemperature), ...".
std::string TargetNames() {
  std::string names;
  for (const study::TSeekTargetInfo& target : study::kSeekTargets) {
    if (!names.empty()) names += ", ";
    names += target.Name;
    if (!target.Column.empty()) names += " (" + std::string(target.Column) + ")";
  }
  return names;
}

// Each target, its other name and what it is, for the help.
std::string TargetHelp() {
  std::string text;
  for (const study::TSeekTargetInfo& target : study::kSeekTargets) {
    text += "\n  " + std::string(target.Name);
    if (!target.Column.empty()) text += " or " + std::string(target.Column);
    text += ": " + std::string(target.Help);
  }
  return text;
}

// A default constructed json value is null, so a missing number keeps its key in the document.
nlohmann::ordered_json NumberOrNull(std::optional<double> value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

// Success and failure give the same set of keys, which lets a reader look up "value" without
// testing for it first. The units are fixed because a seek with --json works in the report's units
// even when --units names another system.
void PrintSeekJson(const std::string& outcome, const std::string& message, const std::string& solve,
                   std::optional<double> value, std::optional<double> achieved, std::ostream& out) {
  nlohmann::ordered_json doc;
  doc["outcome"] = outcome;
  doc["message"] = message;
  doc["units"] = "legacy";
  doc["solve"] = solve;
  doc["value"] = NumberOrNull(value);
  doc["achieved"] = NumberOrNull(achieved);
  PrintJsonDocument(doc, out);
}

// Fills `error` only when the name is unknown and leaves it alone otherwise, so the caller tests
// the returned optional and not the text.
std::optional<study::TSeekTarget> Quantity(const std::string& name, std::string& error) {
  const std::optional<study::TSeekTarget> quantity = study::SeekTargetByName(name);
  if (!quantity) error = "Unknown quantity \"" + name + "\": one of " + TargetNames() + ".";
  return quantity;
}

// The kind of a seek's quantity, for showing it in a unit system; none for WATS.
std::optional<melt::TQuantity> QuantityKind(study::TSeekTarget quantity) {
  return study::SeekTargetInfo(quantity).Quantity;
}

// A number in `units` with its unit after it, when it has one.
std::string WithUnitText(double value, std::string_view unit, char sep) {
  return ShortestText(value, sep) + (unit.empty() ? "" : " " + std::string(unit));
}

}  // namespace

// Goes from parsing through resolving the design, the variable, the quantity and the range to the
// search and its answer. Each stage returns its own status on failure, so the later ones can rely
// on what came before.
int SeekCommand(const TArgs& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Goal seek: solves one variable so that a quantity hits a target (--target), or finds the value of the "
      "variable that maximises it (--maximize), within a range. Along the screw's zones the march's flow is fixed "
      "by the dies, or else the entered pressure difference; melting needs --melting-point. QUANTITY is a name or "
      "the sweep's column of the same figure (discharge-temperature or DischargeTemperature)." +
          TargetHelp(),
      "morvane-cli seek"};
  app.footer(std::string(kStudyExitStatusHelp) + " 130, 143: stopped by Ctrl+C or SIGTERM (no answer)." +
             "\nNAME: an input option without the dashes (channel-depth), a die's dimension (die1.radius), a melt "
             "option, a zone's value (zone2.turns, zone3.depth) or a condition along the screw (barrel-temperature, "
             "heat-transfer, inlet-pressure, and for pellets friction-barrel, friction-screw, throat-stress).\n" +
             std::string(kZoneHelp) +
             "\n"
             "VALUE, FROM and TO are read with the decimal separator of the input texts; with --units, VALUE "
             "(kg/h or lb/h, bar or psi) and, for a variable that is a quantity (a length, a temperature, ...), "
             "FROM and TO are in that system and so is what is printed (not --json).\n"
             "Example: morvane-cli seek --solve channel-depth --maximize output --within 0.1:1\n"
             "Example: morvane-cli seek --solve screw-speed --target discharge-temperature=240 --within 20:200 "
             "--die capillary:radius=0.3,length=3 --melt-temperature 200 --reference-temperature 200 "
             "--temperature-sensitivity 0.01 --zone turns=6,depth=0.8 --zone turns=6,depth=0.8:0.3 "
             "--zone turns=8,depth=0.3");
  // The app keeps references to these objects and to the strings declared below; they have to live
  // in this scope until parsing is done.
  TStudyOptions study;
  study.AddTo(app);
  TProfileOptions profileOptions;
  profileOptions.AddTo(app);
  std::string solve;
  app.add_option("--solve", solve, "The variable to solve for")->option_text("NAME")->required();
  std::string target;
  CLI::Option* targetOption = app.add_option("--target", target, "QUANTITY=VALUE: the value the quantity must reach")
                                  ->option_text("QUANTITY=VALUE");
  std::string maximize;
  CLI::Option* maximizeOption =
      app.add_option("--maximize", maximize, "QUANTITY: maximise it instead")->option_text("QUANTITY");
  // CLI11 itself refuses the two options together. That both are missing is not covered by this
  // and is tested after the parse.
  targetOption->excludes(maximizeOption);
  std::string within;
  app.add_option("--within", within, "FROM:TO: the range searched (default: a bracket around the current value)")
      ->option_text("FROM:TO");
  bool json = false;
  app.add_flag("--json", json, "Print {outcome, message, units, solve, value, achieved} in the report's units");
  // A negative status means that parsing succeeded and the command goes on; zero or more ends it
  // here, help included.
  if (const int status = ParseCommandLine(app, args, out, err); status >= 0) return status;
  // Writes to the error stream alone, without a JSON object, which matches how `reject` treats the
  // usage status.
  const auto usage = [&](const std::string& message) {
    err << "morvane-cli seek: " << message << "\nRun 'morvane-cli seek --help' for more.\n";
    return kExitUsage;
  };
  if (targetOption->count() == 0 && maximizeOption->count() == 0)
    return usage("give --target QUANTITY=VALUE or --maximize QUANTITY");
  // The limits are the profile's warnings, which a seek's answer has none of.
  for (const char* limit : {"--temperature-limit", "--pressure-limit"})
    if (const auto unused = UnusedOptionRejection(
            app, "seek", limit,
            "a limit is a warning of the profile ('morvane-cli profile'), which a seek gives none of")) {
      err << unused->Message << '\n';
      return unused->Status;
    }

  study::TStudyDesign design;
  // The message goes to the error stream in either mode. With --json an object with null numbers
  // is printed as well, except for a usage error, so a caller can parse the output of a seek that
  // failed on its input or found no answer.
  const auto reject = [&](const TRejection& r) {
    err << r.Message << '\n';
    if (json && r.Status != kExitUsage) PrintSeekJson(r.Outcome, r.Message, solve, std::nullopt, std::nullopt, out);
    return r.Status;
  };
  const auto rejectInput = [&](const std::string& message) {
    return reject(TRejection{kExitInputRejected, OutcomeName(TRunOutcome::InputRejected), message});
  };
  // The order matters: Resolve fills the design, Apply lays the profile options over it and needs
  // its barrel diameter, and FeedUnused judges the result of both.
  if (const auto rejected = study.Resolve(design)) return reject(*rejected);
  study.PrintNotes(err);
  const char sep = study.Separator();
  if (const auto rejected = profileOptions.Apply(design, sep, study.Units())) return reject(*rejected);
  if (const auto rejected = profileOptions.FeedUnused(design, "seek")) return reject(*rejected);
  const melt::TUnitSystem units = study.Units();

  study::TVariable variable;
  try {
    variable = study::ParseVariable(solve);
    // A variable the design has; without a range its value is the start.
    if (within.empty()) {
      // The value is dropped; the call is made for its fault. It shows before the search that the
      // design has this variable and a current value to build a range around.
      study::GetVariable(design, variable);
    } else {
      // With a range given, no current value is needed, so the test is whether the variable can be
      // set. It is done on a copy, and the 1 never reaches the design that is searched.
      study::TStudyDesign probe = design;
      study::SetVariable(probe, variable, 1);
    }
  } catch (const TFault& e) {
    return reject(FaultRejection(e, units, sep));
  }
  // Waits until the options are merged, since whether the pellets melt depends on the whole
  // design.
  if (const auto rejected = FeedVariableUnused(variable, study::MeltingWanted(design.Profile.Melting), "seek"))
    return reject(*rejected);
  WarnUnusedMelting(design, err);
  // A design that no value of the solved variable can make a screw.
  if (const auto rejected = NoScrewRejection(design, &variable)) return reject(*rejected);

  std::string error;
  std::optional<study::TSeekTarget> quantity;
  // Both stay 0 for --maximize, which reads neither. For a target they differ only when the
  // quantity has a unit and --units is not the report's system.
  double goal = 0;       // in the report's units
  double shownGoal = 0;  // as entered
  if (targetOption->count() != 0) {
    // Splits at the first equals sign: in "discharge-temperature=240" the name is what stands
    // before it and the number is read from "240". A second sign would fall into the number's
    // text.
    const std::size_t eq = target.find('=');
    if (eq == std::string::npos) return rejectInput("--target takes QUANTITY=VALUE, not \"" + target + "\".");
    quantity = Quantity(target.substr(0, eq), error);
    if (!quantity) return rejectInput(error);
    // Reads with the separator of the input texts, so with a comma as separator the target is
    // typed as "240,5".
    const TNumberReading value = ReadNumber(std::string_view(target).substr(eq + 1), sep);
    if (!value)
      return rejectInput("--target: " + study::Quoted(target.substr(eq + 1)) + " " +
                         std::string(NumberFaultText(*value.Fault)) + ".");
    shownGoal = value.Value;
    goal = value.Value;
    // A quantity without a kind, such as WATS, has no unit to convert, and its goal is used as
    // typed.
    if (const std::optional<melt::TQuantity> kind = QuantityKind(*quantity)) goal = melt::ToLegacy(*kind, units, goal);
  } else {
    quantity = Quantity(maximize, error);
    if (!quantity) return rejectInput(error);
  }
  // The operating point is where the screw meets its dies, so these two quantities have no value
  // for a design without one.
  if ((*quantity == study::TSeekTarget::OperatingPressure || *quantity == study::TSeekTarget::OperatingOutput) &&
      design.Dies.empty())
    return usage(std::string(study::SeekTargetName(*quantity)) + " needs a die (--die)");

  std::pair<double, double> range;
  if (within.empty()) {
    try {
      // Works on the merged design, so a zone or condition given on the command line counts
      // towards the starting bracket.
      range = study::DefaultRange(design, variable);
    } catch (const TFault& e) {
      return reject(FaultRejection(e, units, sep));
    }
  } else {
    // For "20:200" the colon is at 2, giving "20" and "200". Without a colon the first reading
    // covers the whole text and the second stays a default one; the test for the missing colon
    // below then refuses the range whatever they hold.
    const std::size_t colon = within.find(':');
    const TNumberReading from = ReadNumber(std::string_view(within).substr(0, colon), sep);
    const TNumberReading to =
        colon == std::string::npos ? TNumberReading{} : ReadNumber(std::string_view(within).substr(colon + 1), sep);
    // Written as "not below", which turns away equal ends as well as reversed ones.
    if (colon == std::string::npos || !from || !to || !(from.Value < to.Value))
      return rejectInput("--within takes FROM:TO, two numbers with FROM below TO, not \"" + within + "\".");
    // The bounds are converted after the comparison, so a refusal concerns the numbers as typed.
    // From here on the range is in the report's units on both paths of the search.
    range = {study::VariableToLegacy(variable, units, from.Value), study::VariableToLegacy(variable, units, to.Value)};
  }

  // The seek itself runs in the report's units. Shown in another system,
  // the quantity is sought in that system's units and the messages give the
  // variable's values in it; JSON keeps the report's units.
  const bool shownInUnits = units != melt::TUnitSystem::Legacy && !json;
  // Empty for a quantity without a unit; the label is then empty too, and the conversions below
  // are skipped.
  const std::optional<melt::TQuantity> kind = QuantityKind(*quantity);
  const std::string_view quantityUnit = kind ? melt::UnitLabel(*kind, units) : std::string_view();
  const std::string_view variableUnit = study::VariableUnit(variable, units);
  // Ctrl+C and SIGTERM stop the seek before its next value, and a profile's
  // march within a step.
  const TStopToken stop(StopFlag());
  // Used only when the answer is shown in another unit system. It wraps the chosen quantity so
  // that the search sees converted figures.
  study::TCustomQuantity custom;
  if (shownInUnits) {
    const study::TSeekTarget q = *quantity;
    // The captures are copies, so the function does not depend on the locals around it. The design
    // it gets is still in the report's units; just the resulting figure is converted. The stop
    // token goes along so that a long evaluation can be broken off from inside.
    custom.Of = [q, kind, units, stop](const study::TStudyDesign& d) {
      const double value = study::SeekTargetValue(d, q, stop);
      return kind ? melt::FromLegacy(*kind, units, value) : value;
    };
    custom.Name = std::string(study::SeekTargetName(q));
    custom.Unit = std::string(quantityUnit);
    // The wrapped quantity yields figures in the shown units, so the goal must be in them too. The
    // typed number is taken back instead of converting the converted one again, which keeps 500
    // psi at exactly 500 without rounding on the way.
    goal = shownGoal;
  }
  const bool seekTarget = targetOption->count() != 0;
  study::TSeekResult result;
  // The four calls differ in what is measured and whether a goal is given. The variable's range
  // and the value found are in the report's units in all of them.
  try {
    if (shownInUnits)
      result = seekTarget ? study::SolveFor(design, variable, custom, goal, range.first, range.second, stop)
                          : study::Maximize(design, variable, custom, range.first, range.second, stop);
    else
      result = seekTarget ? study::SolveFor(design, variable, *quantity, goal, range.first, range.second, stop)
                          : study::Maximize(design, variable, *quantity, range.first, range.second, stop);
  } catch (const TStopped&) {
    // A stopped search has no answer, so nothing goes to standard output, not even with --json.
    return Interrupted(err, "the seek is not finished");
  } catch (const TFault& e) {
    // A fault from inside the search is worded with the design at hand, and goes through `reject`
    // so that --json still gets its object.
    return reject(StudyFailure(design, e, units, sep, kOutcomeNoSolution));
  }
  // Every number of the answer, its message's too, with the decimal separator.
  const study::TNumberText number = [sep](double value) { return MessageText(value, sep); };
  // The variable's values in messages: in the shown system, with its unit.
  const study::TNumberText variableText = [variable, units, variableUnit, sep](double value) {
    const std::string text = MessageText(study::VariableFromLegacy(variable, units, value), sep);
    return variableUnit.empty() ? text : text + " " + std::string(variableUnit);
  };
  // The overload with the wrapped quantity also takes the variable's own text writer, because
  // variable and quantity then need different treatment: one is still to be converted, the other
  // already is.
  const std::string message = shownInUnits ? study::SeekMessage(result, variable, custom, number, variableText)
                                           : study::SeekMessage(result, variable, *quantity, number);
  // The search can end without a fault and still have no answer. This is a rejection with its own
  // status, and its message is the same one that a success would print.
  if (!result.Found) return reject(TRejection{kExitNoSolution, kOutcomeNoSolution, message});

  // The name comes from the parsed variable. Rejections show the text typed after --solve instead,
  // since it may not have been parsed yet when they occur.
  const std::string name = study::VariableName(variable);
  if (json) {
    PrintSeekJson(OutcomeName(TRunOutcome::Complete), message, name, result.Value, result.Achieved, out);
  } else if (shownInUnits) {
    // Only the variable is converted here. The achieved figure came out of the wrapped quantity in
    // the shown units, and converting it once more would give a wrong number.
    out << message << '\n'
        << name << " = " << WithUnitText(study::VariableFromLegacy(variable, units, result.Value), variableUnit, sep)
        << '\n'
        << study::SeekTargetName(*quantity) << " = " << WithUnitText(result.Achieved, quantityUnit, sep) << '\n';
  } else {
    // Both figures are printed in the report's units as found, without a unit label.
    out << message << '\n'
        << name << " = " << ShortestText(result.Value, sep) << '\n'
        << study::SeekTargetName(*quantity) << " = " << ShortestText(result.Achieved, sep) << '\n';
  }
  return kExitComplete;  // RunCli checks that standard output took it
}

}  // namespace morvane::cli
