// morvane-cli sweep: a design over ranges of its variables, one row per design.
#include <memory>
#include <ostream>

#include "cli/CliApp.h"
#include "cli/OutputFile.h"
#include "cli/ProfileOptions.h"
#include "cli/ProgressBar.h"
#include "cli/StopSignals.h"
#include "cli/StudyOptions.h"
#include "cli/StudyText.h"
#include "study/Sweep.h"

namespace morvane::cli {

// Runs in phases: parse the command line, build the design, parse and check the ranges, open the
// output, stream the rows, then close. A phase that fails writes its message to err and returns
// its own status at once, so later phases can count on a complete design and checked ranges.
int SweepCommand(const TArgs& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Evaluates the design over ranges of its variables and writes one row per design: every field of a single "
      "run (the same bits), its outcome and message, and with dies the operating point on both bases. Several "
      "--vary make a product, the last varying fastest. A row's outcome and message are its worst part's (the "
      "report, the melt's or the profile's figures): rows that are rejected, fault or find no solution carry "
      "their outcome and the sweep goes on.",
      "morvane-cli sweep"};
  // The column names below are written out by hand, while the columns themselves are chosen
  // through rowFormat further down. A change to either has to be carried over to the other.
  app.footer(
      std::string(kStudyExitStatusHelp) +
      " 2: the --out file could not be opened; 130, 143: stopped by Ctrl+C or SIGTERM, the rows written so far form "
      "a valid file (a file named by --out is replaced only when its rows are written and synced).\n"
      "RANGE: FROM:TO:COUNT (linear, both ends included), FROM:TO:COUNT:log, or a list A,B,C; numbers with "
      "\".\".\n"
      "NAME: an input option without the dashes (screw-speed), a die's dimension (die1.radius, die2.length; "
      "dies counted from 1), a melt option (flight-clearance, consistency, melt-temperature, ...), a zone's value "
      "(zone2.turns, zone3.depth, zone1.start-depth, zone1.end-depth, zone2.barrel; zones counted from 1 at the "
      "hopper) or a condition along the screw (barrel-temperature, heat-transfer, inlet-pressure, and for pellets "
      "friction-barrel, friction-screw, throat-stress); each value of a "
      "quantity in the --units system (a length, a temperature, a pressure, ...; L/D, the screw speed, the flow "
      "index and a zone's turns are pure numbers).\n" +
      std::string(kZoneHelp) +
      "\n"
      "With zones or a condition along the screw (given or a design file's), a varied zone or condition, or "
      "--profile-columns, the rows end in "
      "ProfileOutput, DischargePressure, "
      "DischargeTemperature, PeakTemperature, ProfileShaftPower (kg/hr, kgf/cm2, degC, degC, W: the march along "
      "the screw, its flow fixed by the dies or else the entered dP) and profile_message; with melting "
      "(--melting-point, or a varied melting-point) then MeltingLength (turns), MeltingCompleteAt (cm; empty where "
      "solids reach the discharge) and SolidFractionAtDischarge (X/W); with pellets and both friction coefficients "
      "(given or varied) then FeedConveyingAngle (rad), FeedCapacity (kg/hr), FeedEndPressure (kgf/cm2), FeedEnd "
      "(cm) and FeedFriction (W). A melting datum (melting-point, "
      "solid-density, ...) may be varied, in the --units system.\n"
      "Columns: in si or us units the varied variables and the operating point are in that system, the unit ending the "
      "column's name (OperatingPressure_bar); the report's fields keep their "
      "names and units. With a melt beyond the report's (--melt power-law, --melt-temperature, "
      "--flight-clearance, --heat-capacity, or such a design file), a varied melt option or --melt-columns, the rows "
      "end in "
      "LeakageFlow, MeltOutput, ShaftPower, ClearancePower, TemperatureRise, SpecificEnergy (cm3/s, kg/hr, W, W, "
      "K, kWh/kg, as analyze gives them: at the dies' operating point, else at the entered dP) and melt_message. JSON "
      "Lines rows are in the report's units (with --units they say "
      "\"units\": "
      "\"legacy\").\n"
      "Example: morvane-cli sweep --die capillary:radius=0.3,length=3 --vary screw-speed=20:100:5 --out rows.csv");
  TStudyOptions study;
  study.AddTo(app);
  std::vector<std::string> varies;
  // Without allow_extra_args(false) a vector option would also swallow the arguments that follow
  // its value. Being required, it leaves at least one entry in varies after parsing.
  app.add_option("--vary", varies, "NAME=RANGE: a variable and its values; repeat for a product")
      ->option_text("NAME=RANGE")
      ->allow_extra_args(false)
      ->required();
  std::string format = "csv";
  // The check admits exactly these two names, so the later test for csv can take everything else
  // as jsonl.
  app.add_option("--format", format, "Row format: csv (RFC 4180 with a header row) or jsonl (one JSON object a line)")
      ->check(CLI::IsMember({"csv", "jsonl"}))
      ->option_text("csv|jsonl");
  std::string outName;
  app.add_option("--out", outName, "File to write the rows to (default: standard output)")->option_text("FILE");
  TProfileOptions profileOptions;
  profileOptions.AddTo(app);
  bool profileColumns = false;
  app.add_flag("--profile-columns", profileColumns,
               "Add the profile's columns (output, discharge pressure and temperature, peak temperature, shaft "
               "power of the march along the screw); they come by themselves with zones or a varied zone or condition");
  bool meltColumns = false;
  app.add_flag(
      "--melt-columns", meltColumns,
      "Add the melt's columns (leakage, melt output, shaft and clearance power, temperature rise, specific "
      "energy, as analyze gives them) to the report's melt too; they come by themselves with a melt beyond the "
      "report's or a varied melt option");
  // A negative status means the command line was parsed and the run goes on; zero or more, zero
  // included, ends it here.
  if (const int status = ParseCommandLine(app, args, out, err); status >= 0) return status;

  study::TStudyDesign design;
  // Must come before the profile options and the ranges, since both are applied to or checked
  // against the design filled in here.
  if (const auto rejected = study.Resolve(design)) {
    err << rejected->Message << '\n';
    return rejected->Status;
  }
  study.PrintNotes(err);
  if (const auto rejected = profileOptions.Apply(design, study.Separator(), study.Units())) {
    err << rejected->Message << '\n';
    return rejected->Status;
  }
  // Looks at the design after Apply, so that the profile options just given are taken into
  // account.
  if (const auto rejected = profileOptions.FeedUnused(design, "sweep")) {
    err << rejected->Message << '\n';
    return rejected->Status;
  }
  std::vector<study::TRange> ranges;
  try {
    for (const std::string& vary : varies) {
      // A quantity's values are in the --units system: kept as entered for the
      // rows, in the design's units for it.
      study::TRange range = study::ParseRange(vary, study.Units());
      // A varied option's own value would be passed over for the range's.
      if (const auto given = UnusedOptionRejection(app, "sweep", "--" + vary.substr(0, vary.find('=')),
                                                   "--vary gives it its values")) {
        // The name before '=' is looked up as an option: screw-speed=20:100:5 is refused when
        // --screw-speed was given too. A name for which the command has no option passes.
        err << given->Message << '\n';
        return given->Status;
      }
      // A die the design does not have is named here; a zone the screw lacks,
      // where the sweep is checked. A melting datum needs no value of its own:
      // the range gives every row its value.
      if (range.Variable.Kind != study::TVariable::TKind::Zone &&
          range.Variable.Kind != study::TVariable::TKind::Profile &&
          range.Variable.Kind != study::TVariable::TKind::Melting)
        study::GetVariable(design, range.Variable);
      // Order is kept because it sets the row order. With screw-speed=20:40:2 before
      // barrel-temperature=180:200:3 there are six rows: 20 with 180, 190 and 200, then 40 with
      // the same three.
      ranges.push_back(std::move(range));
    }
  } catch (const TFault& e) {
    const TRejection refused = FaultRejection(e, study.Units(), study.Separator());
    err << refused.Message << '\n';
    return refused.Status;
  }
  // A second loop, because HasMelting needs the full list: a friction range may stand on the
  // command line before the melting-point range that bears on it.
  for (const study::TRange& range : ranges)
    if (const auto rejected = FeedVariableUnused(range.Variable, study::HasMelting(design, ranges), "sweep")) {
      err << rejected->Message << '\n';
      return rejected->Status;
    }
  WarnUnusedMelting(design, err);
  // Every check runs before any output is opened: a sweep that is refused
  // touches no file.
  std::uint64_t total = 0;
  try {
    // Validates the design and ranges together and also yields the row count, which the
    // interruption message uses.
    total = study::CheckSweep(design, ranges);
  } catch (const TFault& e) {
    const TRejection refused = FaultRejection(e, study.Units(), study.Separator());
    err << refused.Message << '\n';
    return refused.Status;
  }

  int openStatus = kExitComplete;
  // A null result means there is nothing to write to; openStatus then holds the status to return.
  const std::unique_ptr<TOutput> output = OpenStudyOutput(outName, out, err, openStatus);
  if (!output) return openStatus;

  const bool csv = format == "csv";
  // One format serves the header and each row, which keeps their columns aligned. It has to be
  // complete before the header is written.
  study::TRowFormat rowFormat;
  rowFormat.Units = study.Units();
  rowFormat.UnitsKey = study.UnitsGiven();
  // The ranges are examined along with the design, since a varied option alone can bring in these
  // columns even if the base design has no such melt.
  rowFormat.MeltColumns = meltColumns || study::HasMeltBeyondReport(design, ranges);
  rowFormat.MeltingColumns = study::HasMelting(design, ranges);
  rowFormat.FeedColumns = study::HasFeedSection(design, ranges);
  // The screw's zones or any condition along it (the melting data count
  // with a melting point only) are the profile's to use.
  study::TProfileSettings conditions = design.Profile;
  // Clears a copy, so the design keeps its melting data. Left in place, a melting datum without a
  // melting point would differ from the default settings and switch the profile columns on.
  conditions.Melting = {};
  // Comparing with default settings detects zones and conditions without naming each one. Melting,
  // cleared above, comes back in through MeltingColumns.
  rowFormat.ProfileColumns = profileColumns || study::HasProfileVariable(ranges) ||
                             conditions != study::TProfileSettings{} || rowFormat.MeltingColumns;
  // Counts rows the output accepted; neither the csv header nor a row whose write failed is
  // included.
  std::uint64_t written = 0;
  bool writeFailed = false;
  // A failed write stops the sweep from the sink.
  struct TWriteFailed {};
  {
    // Lives in this inner block so that it is gone before the closing messages reach err. It stays
    // null when err is not a terminal, hence the tests before each use.
    std::unique_ptr<TProgressBar> bar;
    if (IsTerminal(err)) bar = std::make_unique<TProgressBar>(err);
    study::TSweepOptions options;
    // Ctrl+C and SIGTERM stop it between rows, and inside a row's profile
    // within a step of its march.
    options.Cancel = &StopFlag();
    // The sweep must compute the figures that the chosen columns print, so both flags are copied
    // from rowFormat instead of being decided again.
    options.MeltFigures = rowFormat.MeltColumns;
    options.ProfileFigures = rowFormat.ProfileColumns;
    if (bar) options.Progress = [&](const study::TSweepProgress& p) { bar->Update(p.Done, p.Total); };
    // Only csv has a header. If writing it fails, the sweep is skipped and the failure is handled
    // below like that of a row.
    if (csv) writeFailed = !output->Write(study::CsvHeader(design, ranges, rowFormat));
    // A stop requested before the first row also skips the sweep; the run then closes its output
    // and reports 0 rows written.
    if (!writeFailed && !StopRequested()) {
      try {
        study::RunSweep(
            design, ranges,
            [&](const study::TSweepRow& row) {
              if (!output->Write(csv ? study::CsvRow(row, ranges, rowFormat) : study::JsonLine(row, ranges, rowFormat)))
                throw TWriteFailed{};  // nothing more can be written
              ++written;
            },
            options);
      } catch (const TWriteFailed&) {
        // Only sets the flag, so that a failed row and a failed header share the handling after
        // this block.
        writeFailed = true;
      } catch (const TFault& e) {
        // This path returns early and so finishes the bar itself, before the message is written to
        // the same stream.
        if (bar) bar->Finish();
        const TRejection refused = FaultRejection(e, study.Units(), study.Separator());
        err << refused.Message << '\n';
        // Gives the output up even if rows were already accepted; the completed and the
        // interrupted runs go through Close instead.
        output->Abandon();
        return refused.Status;
      }
    }
    if (bar) bar->Finish();
  }
  // A write that a stop signal ended leaves whole rows behind: the sweep
  // ends as interrupted, not as an input-output error.
  const bool stopped = StopRequested() || output->Stopped();
  // A failed std::ostream is reported once, by RunCli; a file or standard
  // output's descriptor here.
  const bool reportFailure = !outName.empty() || !out.fail();
  // A write cut short by a stop signal is let through to Close, which keeps the whole rows already
  // written.
  if (writeFailed && !output->Stopped()) {
    output->Abandon();
    if (reportFailure) err << output->Error() << '\n';
    // The status tells of the failure even when the message is left to RunCli.
    return kExitIoError;
  }
  if (!output->Close() && !output->Stopped()) {
    if (reportFailure) err << output->Error() << '\n';
    return kExitIoError;
  }
  // A stop noticed after the last row still counts as an interruption; the message then shows
  // written equal to total.
  if (stopped) {
    err << "Interrupted: " << written << " of " << total << " rows written to " << output->Name() << ".\n";
    // The status belonging to the signal is preferred; kExitInterrupted covers a stop for which
    // StopStatus gives zero.
    return StopStatus() != 0 ? StopStatus() : kExitInterrupted;
  }
  return kExitComplete;
}

}  // namespace morvane::cli
