// morvane-cli profile: the melt's pressure and temperature marched along the
// screw, zone by zone, for a flow fixed by an output rate, a discharge
// pressure or the dies at the discharge.
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "cli/FaultText.h"
#include "cli/OutputFile.h"
#include "cli/ProfileOptions.h"
#include "cli/StopSignals.h"
#include "cli/StudyOptions.h"
#include "cli/StudyText.h"
#include "design/DesignFile.h"
#include "melt/GeneralizedFlow.h"
#include "melt/Units.h"
#include "melt/Viscosity.h"
#include "model/OutcomeText.h"
#include "model/StopToken.h"
#include "report/FormatFixed.h"
#include "screw/March.h"
#include "screw/ScrewError.h"
#include "study/MeltOperatingPoint.h"
#include "study/ProfileFigureRows.h"
#include "study/ScrewProfile.h"
#include "study/StudyDesign.h"

namespace morvane::cli {
namespace {

// A row by its columns: with melting also its solid fraction and melting
// rate, starve fed its fill factor, and no viscosity (null) where the channel holds solids alone; its
// temperature a rise above the inlet where the profile states no
// temperature (TProfileResult::TemperatureRise).
nlohmann::ordered_json ProfileJsonRow(const screw::TProfileRow& row, bool withZone, bool melting, bool rise,
                                      bool starved) {
  nlohmann::ordered_json r;
  for (const study::TProfileRowColumnInfo& c : study::kProfileRowColumns) {
    // The zone column is left out when the caller says so: the JSON document lists its zones
    // apart, while a JSON Lines row stands alone and carries its zone.
    if (!c.ShownFor(melting, starved) || (c.Id == study::TProfileRowColumn::Zone && !withZone)) continue;
    const std::optional<double> value = c.Get(row);
    const std::string key(c.KeyOf(rise));
    // A column that applies to this profile but has no value in this row is written as null, so
    // that the rows of one profile share the same keys. Count columns are cast to an integer and
    // so print as 3, not 3.0.
    if (!value)
      r[key] = nullptr;
    else if (c.Count)
      r[key] = static_cast<std::size_t>(*value);
    else
      r[key] = *value;
  }
  // Fed with pellets: the row's phase, and the solids' stress where the feed section's plug is modelled.
  if (melting) {
    r["phase"] = std::string(screw::RowPhaseName(row.Phase));
    // Null means that the row has no solids pressure, which differs from a pressure of 0.
    r["solids_pressure"] = row.SolidsPressure ? nlohmann::ordered_json(*row.SolidsPressure) : nullptr;
  }
  return r;
}

// The feed: its state and whether the plug is modelled; its figures follow
// from their rows (study::kProfileFigures, group "feed").
nlohmann::ordered_json FeedJson(const screw::TScrewProfile& p) {
  nlohmann::ordered_json j;
  j["state"] = p.Melting ? "pellets" : "melt";
  j["modelled"] = p.Feed.has_value();
  return j;
}

// A warning's sentence, its figures in the user's units with the command
// line's unit labels.
std::string ProfileWarningText(const study::TProfileWarning& w, melt::TUnitSystem units, char sep) {
  // The study layer builds the sentence and calls back for each dimensioned figure, handing over
  // its quantity and legacy value; the callback converts it and adds the unit label.
  return study::ProfileWarningText(
      w,
      [units, sep](melt::TQuantity quantity, double legacy) {
        return MessageText(melt::FromLegacy(quantity, units, legacy), sep) + ' ' +
               std::string(melt::UnitLabel(quantity, units));
      },
      sep);
}

// Positions stay in legacy cm while the length is counted in turns. With a pitch of 6, a start at
// 12 and completion at 42, it is (42 - 12) / 6 = 5 turns. When the solids never melt out, the
// screw's whole length stands in for the end and complete_at is null.
nlohmann::ordered_json MeltingJson(const screw::TMeltingProfile& m, double pitch, double length) {
  nlohmann::ordered_json j;
  j["start"] = m.Start;
  j["complete_at"] = m.CompleteAt ? nlohmann::ordered_json(*m.CompleteAt) : nullptr;
  j["length"] = (m.CompleteAt.value_or(length) - m.Start) / pitch;
  j["solid_fraction_at_discharge"] = m.SolidFractionAtDischarge;
  j["film_thickness_max"] = m.FilmMax;
  return j;
}

nlohmann::ordered_json ProfileJsonWarning(const study::TProfileWarning& w, const std::string& text) {
  nlohmann::ordered_json j;
  j["kind"] = std::string(study::ProfileWarningKindName(w.Kind));
  // A back-flow warning is written without value and bound keys; the other kinds compare a figure
  // with a limit and state both.
  if (w.Kind != study::TProfileWarningKind::BackFlow) {
    j["value"] = w.Value;
    j["bound"] = w.Bound;
  }
  // Only a solids warning has this key; null says that no screw speed was found for it.
  if (w.Kind == study::TProfileWarningKind::Solids)
    j["fix_screw_speed"] = w.Fix ? nlohmann::ordered_json(*w.Fix) : nullptr;
  j["position"] = w.Position;
  j["end"] = w.End;
  // Zones are indexed from 0 in the code and numbered from 1 for the user, so index 0 is printed
  // as zone 1.
  j["zone"] = w.Zone + 1;
  j["end_zone"] = w.EndZone + 1;
  j["message"] = text;
  return j;
}

// With `r` null only the outcome and the message are written, and the other arguments go unused.
// Otherwise `warnings` must hold one text for each entry of r->Warnings, in the same order, and
// `pitch` must not be zero when the profile has melting, since it divides a length there.
void PrintProfileJson(const std::string& outcome, const std::string& message, const study::TProfileResult* r,
                      const std::vector<std::string>& warnings, double pitch, bool feedMelt, std::ostream& out) {
  nlohmann::ordered_json doc;
  doc["outcome"] = outcome;
  doc["message"] = message;
  if (r == nullptr) {
    PrintJsonDocument(doc, out);
    return;
  }
  const screw::TScrewProfile* p = &r->Profile;
  const std::vector<screw::TZone>& zones = r->Zones;
  doc["units"] = "legacy";
  // "rise": no temperature was stated, each one is a rise above the inlet's 0, K.
  doc["temperature_basis"] = r->TemperatureRise ? "rise" : "absolute";
  // The figures every profile has; those of a block (the feed section's) follow with it.
  for (const study::TProfileFigureInfo& f : study::kProfileFigures) {
    // Figures with a Present test belong to an optional block and wait for the second pass below,
    // after the melting and feed objects have been started.
    if (f.Present != nullptr) continue;
    const std::optional<double> value = f.Get(*r);
    // The reference creates the key, and the group's object if needed, before the value is known.
    // A figure without a value therefore stays in the document as null instead of vanishing.
    nlohmann::ordered_json& slot =
        f.JsonGroup.empty() ? doc[std::string(f.JsonKey)] : doc[std::string(f.JsonGroup)][std::string(f.JsonKey)];
    slot = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
  }
  if (p->Melting) doc["melting"] = MeltingJson(*p->Melting, pitch, p->Length);
  // Started here so that the feed section's figures, written through their JSON pointers in the
  // next loop, are added to this object; assigning it after them would wipe them out.
  if (p->Melting) doc["feed"] = FeedJson(*p);
  for (const study::TProfileFigureInfo& f : study::kProfileFigures)
    if (f.Present != nullptr && f.PresentIn(*r))
      if (const std::optional<double> value = f.Get(*r))
        doc[nlohmann::ordered_json::json_pointer(f.JsonPointer())] = *value;
  // Whether the dies were feed-limited: a fact of the fill beside its figures.
  if (p->Fill) doc["fill"]["feed_limited"] = p->Fill->FeedLimited;
  nlohmann::ordered_json zs = nlohmann::ordered_json::array();
  // Zones hold only their number of turns, so positions are summed from the hopper on. With a
  // pitch of 6, zones of 5 and 10 turns run from 0 to 30 and from 30 to 90.
  double start = 0;
  for (const screw::TZone& z : zones) {
    const double end = start + z.Turns * pitch;
    nlohmann::ordered_json j;
    j["start"] = start;
    j["end"] = end;
    j["depth_in"] = z.StartDepth;
    j["depth_out"] = z.EndDepth;
    j["barrel_temperature"] = z.BarrelTemperature ? nlohmann::ordered_json(*z.BarrelTemperature) : nullptr;
    zs.push_back(std::move(j));
    start = end;
  }
  doc["zones"] = std::move(zs);
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const screw::TProfileRow& row : p->Rows)
    rows.push_back(ProfileJsonRow(row, false, p->Melting.has_value(), r->TemperatureRise, p->Fill.has_value()));
  doc["profile"] = std::move(rows);
  nlohmann::ordered_json ws = nlohmann::ordered_json::array();
  // Pairs each warning with its text by index, so both lists must keep the order in which
  // ProfileCommand filled them.
  for (std::size_t i = 0; i < r->Warnings.size(); ++i) ws.push_back(ProfileJsonWarning(r->Warnings[i], warnings[i]));
  // Melting variables that were given but had no effect go into the same array, told apart by the
  // kind "unused" and carrying a name instead of a position.
  for (const study::TMeltingVariable unused : r->Unused) {
    nlohmann::ordered_json j;
    j["kind"] = "unused";
    j["name"] = std::string(study::MeltingVariableInfo(unused).Name);
    j["message"] = UnusedMeltingText(unused, feedMelt);
    ws.push_back(std::move(j));
  }
  doc["warnings"] = std::move(ws);
  PrintJsonDocument(doc, out);
}

// Prints the summary figures first, then the optional blocks, then the rows. Values arrive in
// legacy units and are converted just before formatting, so arithmetic such as cm over pitch is
// done in legacy units throughout.
void PrintProfileTable(const study::TProfileResult& r, double pitch, melt::TUnitSystem units, char sep,
                       std::ostream& out) {
  const screw::TScrewProfile& p = r.Profile;
  using melt::TQuantity;
  const auto shown = [&](TQuantity q, double v) { return melt::FromLegacy(q, units, v); };
  const auto unit = [&](TQuantity q) { return std::string(melt::UnitLabel(q, units)); };
  const auto number = [&](double v, int decimals) { return Pad(FormatFixed(v, 12, decimals, sep), 14); };
  // A figure in `units` with the digits its legacy decimals give in the report's.
  const auto figure = [&](TQuantity q, double legacy, int decimals) {
    // The number of decimals is adapted to the shown unit, since a fixed count would give too few
    // or too many digits once the value is scaled.
    return number(shown(q, legacy), melt::ShownDecimals(q, units, decimals));
  };
  const auto line = [&](const char* label, const std::string& value, const std::string& u) {
    // The label is brought to exactly 24 characters so that the values line up; a longer one would
    // be cut there.
    std::string l(label);
    l.resize(24, ' ');
    out << "  " << l << value << "  " << u << '\n';
  };
  // Without a stated temperature every temperature is a rise above the
  // inlet, shown as a difference (K, or degF with us).
  out << "Screw profile\n";
  if (r.TemperatureRise) out << "  " << study::kTemperatureRiseText << '\n';
  // The peak's position is looked up beforehand because it is printed on the same line as the peak
  // temperature, not on one of its own.
  const study::TProfileFigureInfo& position = study::ProfileFigureInfo(study::TProfileFigure::PeakPosition);
  for (const study::TProfileFigureInfo& f : study::kProfileFigures) {
    // An empty label keeps a figure out of the table, though the JSON document still has it;
    // figures of optional blocks are printed further down.
    if (f.Label.empty() || f.Present != nullptr) continue;
    const std::string label(f.LabelOf(r.TemperatureRise));
    const std::optional<double> value = f.Get(r);
    if (!value) {
      out << "  " << label << ": none (no output)\n";
      continue;
    }
    // The quantity depends on the basis: a temperature rise must be converted as a difference,
    // without the offset that an absolute temperature in degF needs.
    const TQuantity q = f.QuantityOf(r.TemperatureRise);
    std::string u = q == TQuantity::VolumetricFlow ? std::string(FlowUnit(units)) : unit(q);
    if (f.Id == study::TProfileFigure::PeakTemperature)
      u += " at " + FormatFixed(shown(position.Quantity, *position.Get(r)), 9, position.Decimals, sep) + ' ' +
           unit(position.Quantity);
    line(label.c_str(), figure(q, *value, f.Decimals), u);
  }
  const bool melting = p.Melting.has_value();
  if (melting) {
    const screw::TMeltingProfile& m = *p.Melting;
    // Takes a position in legacy cm and gives it in the user's unit with its turn. The turn uses
    // the unconverted cm, as the pitch is in cm too: 45 at a pitch of 6 is turn 7.50.
    const auto at = [&](double cm) {
      return FormatFixed(shown(TQuantity::Length, cm), 9, 2, sep) + ' ' + unit(TQuantity::Length) + " (turn " +
             FormatFixed(cm / pitch, 7, 2, sep) + ")";
    };
    out << "  Melting starts          at " << at(m.Start) << '\n';
    // Without a completion point there is no melting length to state, so the solids left at the
    // discharge are shown in its place.
    if (m.CompleteAt) {
      out << "  Melting complete        at " << at(*m.CompleteAt) << '\n';
      line("Melting length", number((*m.CompleteAt - m.Start) / pitch, 2), "turns");
    } else {
      out << "  Melting complete        never: solids reach the discharge\n";
      line("Solids at discharge", number(m.SolidFractionAtDischarge, 4), "X/W");
    }
    line("Thickest melt film", figure(TQuantity::Length, m.FilmMax, 5), unit(TQuantity::Length));
  }
  // The blocks' figures, each where the profile has it: the feed section's
  // after the melting's, then the fill's; where the channel becomes full
  // with its turn.
  for (const auto block : {&study::FeedModelled, &study::StarveFed}) {
    if (block == &study::FeedModelled && !melting) continue;
    for (const study::TProfileFigureInfo& f : study::kProfileFigures) {
      // The comparison with `block` picks the figures that belong to this block; PresentIn then
      // asks whether this profile has them.
      if (f.Label.empty() || f.Present != block || !f.PresentIn(r)) continue;
      const std::optional<double> value = f.Get(r);
      if (!value) continue;
      const std::optional<TQuantity> q = f.UnitQuantity();
      // A position is printed as "at", the length and the turn, as for the melting lines, so it
      // bypasses the common number layout.
      if (f.Id == study::TProfileFigure::FilledFrom) {
        std::string l(f.Label);
        l.resize(24, ' ');
        out << "  " << l << "at " << FormatFixed(shown(TQuantity::Length, *value), 9, f.Decimals, sep) << ' '
            << unit(TQuantity::Length) << " (turn " << FormatFixed(*value / pitch, 7, 2, sep) << ")\n";
        continue;
      }
      // A figure either has a quantity, whose label follows the unit system, or a fixed unit text
      // of its own.
      line(std::string(f.Label).c_str(), number(f.ShownIn(units, *value), f.DecimalsIn(units)),
           q ? unit(*q) : std::string(f.Unit));
    }
  }
  const bool starved = p.Fill.has_value();
  // The rows by their columns, in the table's order: a heading, a unit
  // and each row's figure in `units`.
  std::vector<const study::TProfileRowColumnInfo*> columns;
  // The columns are chosen once and used for headings, units and rows alike, so the three cannot
  // fall out of step.
  for (const study::TProfileRowColumn id : study::kProfileTableColumns) {
    const study::TProfileRowColumnInfo& c = study::ProfileRowColumnInfo(id);
    if (c.ShownFor(melting, starved)) columns.push_back(&c);
  }
  out << '\n';
  for (const study::TProfileRowColumnInfo* c : columns)
    out << Pad(std::string(c->LabelOf(r.TemperatureRise)), c->Width);
  out << '\n';
  for (const study::TProfileRowColumnInfo* c : columns) {
    const std::optional<TQuantity> q = c->QuantityOf(r.TemperatureRise);
    out << Pad(q ? unit(*q) : std::string(c->Unit), c->Width);
  }
  out << '\n';
  for (const screw::TProfileRow& row : p.Rows) {
    for (const study::TProfileRowColumnInfo* c : columns) {
      const std::optional<double> value = c->Get(row);
      const std::optional<TQuantity> q = c->QuantityOf(r.TemperatureRise);
      // A dash keeps the column's place where the row has no value, for example a viscosity where
      // the channel holds solids alone.
      if (!value)
        out << Pad("-", c->Width);
      else if (c->Count)
        out << Pad(std::to_string(static_cast<std::size_t>(*value)), c->Width);
      else if (q)
        out << Pad(FormatFixed(shown(*q, *value), c->Field, melt::ShownDecimals(*q, units, c->Decimals), sep),
                   c->Width);
      else
        out << Pad(FormatFixed(*value, c->Field, c->Decimals, sep), c->Width);
    }
    out << '\n';
  }
}

}  // namespace

// Works in a fixed order: parse, resolve the design, settle what fixes the flow, march, report
// warnings, then print or write the rows. Nothing is opened for writing until the march has
// succeeded, so an early return needs no cleanup.
int ProfileCommand(const TArgs& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Marches the melt's pressure and temperature along the screw, zone by zone from the hopper to the discharge, "
      "for a flow fixed by an output rate, a discharge pressure or the dies at the discharge (without any of them: "
      "the entered pressure difference as the discharge pressure). Prints the output, the discharge and peak "
      "temperatures, the powers, the specific energy and residence time, and the profile's rows.",
      "morvane-cli profile"};
  app.footer(std::string(kStudyExitStatusHelp) +
             " 1 also: a zone's text, a melt that refuses; 3: a figure of the march beyond the number range; 5: no "
             "flow meets the condition, or the screw cannot deliver the output or the feed rate (the message gives the "
             "most it delivers); 2: the --out file could not be opened; 130, 143: stopped by Ctrl+C or SIGTERM "
             "(nothing is written, a file named by --out is left as it was).\n" +
             kZoneHelp +
             "\nExample: morvane-cli profile --zone turns=5,depth=0.8 --zone turns=5,depth=0.8:0.3 "
             "--zone turns=10,depth=0.3,barrel=200 --heat-transfer 500 --output-rate 60");
  TStudyOptions study;
  study.AddTo(app);
  TProfileOptions profileOptions;
  profileOptions.AddTo(app);
  // These options are optionals so that an option left out can be told from one given as 0.
  std::optional<double> outputRate;
  CLI::Option* outputOption =
      AddNumberOption(app, "--output-rate", outputRate, "Fix the flow: the output", melt::TQuantity::MassFlow)
          ->option_text("R");
  std::optional<double> dischargePressure;
  CLI::Option* pressureOption =
      AddNumberOption(app, "--discharge-pressure", dischargePressure,
                      "Fix the flow: the pressure rise over the screw (default: the entered pressure difference, or "
                      "the dies' pressure drop with --die)",
                      melt::TQuantity::Pressure)
          ->option_text("P");
  std::optional<double> motorPower;
  AddNumberOption(app, "--motor-power", motorPower,
                  "The motor's power: a shaft power above it is a warning naming the margin", melt::TQuantity::Power)
      ->option_text("P");
  std::optional<double> torqueLimit;
  AddNumberOption(app, "--torque-limit", torqueLimit,
                  "The drive's highest torque: a torque above it is a warning naming the margin",
                  melt::TQuantity::Torque)
      ->option_text("M");
  std::optional<double> feedRate;
  CLI::Option* feedOption =
      AddNumberOption(app, "--feed-rate", feedRate,
                      "Starve feed the screw: the rate a feeder meters melt in, through the dies (--die or the design "
                      "file's); the channel runs partly filled up to the length that builds their drop",
                      melt::TQuantity::MassFlow)
          ->option_text("R");
  // The option is registered by study.AddTo, which must therefore run first; CLI11 throws when
  // asked for an option it does not know.
  CLI::Option* dieOption = app.get_option("--die");
  // An exclusion in CLI11 holds in both directions, so each pair is named once. Feed rate and dies
  // are left compatible, because starve feeding needs the dies.
  outputOption->excludes(pressureOption)->excludes(dieOption)->excludes(feedOption);
  pressureOption->excludes(dieOption)->excludes(feedOption);
  // Both ends count as rows, so 101 rows cut the screw into 100 equal steps: 1.2 cm each on a
  // screw of 120 cm.
  std::size_t points = 101;
  app.add_option("--points", points, "Rows of the profile, evenly spaced, both ends included (2 to 100000)")
      ->check(CLI::Range(std::size_t{2}, std::size_t{100000}))
      ->option_text("N");
  bool json = false;
  CLI::Option* jsonOption = app.add_flag(
      "--json", json,
      "Print {outcome, message, units, temperature_basis, output, flow, inlet, discharge, peak_temperature, power, "
      "specific_energy, "
      "residence_time, drive, melting (with melting), fill (starve fed), zones, profile} in the report's units (kg/hr, "
      "cm3/s, kgf/cm2, "
      "degC, W, kWh/kg, s, N m, cm; a melting rate in g/(cm s))");
  std::string format;
  CLI::Option* formatOption =
      app.add_option("--format", format, "Write the profile's rows as csv (RFC 4180, a header row) or jsonl")
          ->check(CLI::IsMember({"csv", "jsonl"}))
          ->option_text("csv|jsonl");
  std::string outName;
  CLI::Option* outOption =
      app.add_option("--out", outName, "File to write the rows to (default: standard output)")->option_text("FILE");
  // The JSON document already contains the rows and goes to standard output, so it cannot be
  // combined with a row format or a file.
  jsonOption->excludes(formatOption)->excludes(outOption);
  if (const int status = ParseCommandLine(app, args, out, err); status >= 0) return status;

  // Common exit for refusals: the message always goes to the error stream, and with --json a short
  // document follows, except for usage errors.
  const auto reject = [&](const TRejection& r) {
    err << r.Message << '\n';
    if (json && r.Status != kExitUsage) PrintProfileJson(r.Outcome, r.Message, nullptr, {}, 0, false, out);
    return r.Status;
  };
  study::TStudyDesign design;
  // The first rejection wins. Notes are printed only once the design has resolved, and the check
  // for a screw needs that resolved design.
  std::optional<TRejection> rejected = study.Resolve(design);
  if (!rejected) study.PrintNotes(err);
  if (!rejected) rejected = NoScrewRejection(design);
  if (rejected) return reject(*rejected);
  const char sep = study.Separator();

  // The flow as the command line fixes it (--die fixes it by the dies),
  // else as the design file keeps it.
  study::TProfileCondition condition;
  // The exclusions above let at most one of these three options through, so the order of the tests
  // decides nothing.
  if (feedRate) {
    condition = {study::TProfileFlow::FeedRate, *feedRate};
  } else if (outputRate) {
    condition = {study::TProfileFlow::Output, *outputRate};
  } else if (dischargePressure) {
    // With --die on the command line the condition stays at its default, and a flow kept in the
    // design file is not even read; the dies then fix the flow.
    condition = {study::TProfileFlow::DischargePressure, *dischargePressure};
  } else if (dieOption->count() == 0) {
    // An empty result means the setting is there but cannot be understood, which is refused rather
    // than replaced by a default.
    const std::optional<study::TProfileCondition> kept = design::ProfileFlowSetting(study.Settings());
    if (!kept)
      return reject({kExitInputRejected, OutcomeName(TRunOutcome::InputRejected),
                     "The design file's profile flow cannot be read: " + std::string(design::kProfileFlowSetting) +
                         " must be output, discharge-pressure or feed-rate, with a number in " +
                         design::kProfileFlowValueSetting + "."});
    condition = *kept;
  }
  // The entered pressure difference fixes the flow only when nothing else does.
  if (condition.Flow != study::TProfileFlow::Default || !design.Dies.empty()) {
    if (const auto unused = UnusedOptionRejection(app, "profile", "--pressure-difference",
                                                  "the flow is fixed by the output rate, the discharge pressure or "
                                                  "the dies"))
      return reject(*unused);
  }
  // Apply comes first because FeedUnused judges the design with the profile options already in it.
  if (const std::optional<TRejection> r = profileOptions.Apply(design, sep, study.Units())) return reject(*r);
  if (const std::optional<TRejection> r = profileOptions.FeedUnused(design, "profile")) return reject(*r);
  // Only a limit given on the command line replaces the design's own; otherwise the design's value
  // stays.
  if (motorPower) design.Profile.MotorPower = motorPower;
  if (torqueLimit) design.Profile.TorqueLimit = torqueLimit;
  // Ctrl+C and SIGTERM stop the march within a step; nothing is written then.
  constexpr std::string_view kStopped = "the profile is not finished; nothing is written";
  // The token watches the flag of the stop signals, and the march leaves by throwing TStopped when
  // it is raised.
  const TStopToken stop(StopFlag());
  study::TProfileResult result;
  try {
    result = study::RunProfile(design, condition, points, stop);
  } catch (const TStopped&) {
    return Interrupted(err, kStopped);
  } catch (const TFault& e) {
    return reject(FaultRejection(e, study.Units(), sep));
  }
  // A reference into `result`, which therefore must outlive it and not be replaced before the rows
  // are written.
  const screw::TScrewProfile& profile = result.Profile;
  // Solids at the discharge: the speed that would melt them, one seek.
  try {
    // Has to come before the loop below, because the warnings' texts and the JSON key
    // fix_screw_speed are made from the result it works on.
    study::MeltingFix(design, condition, result, stop);
  } catch (const TStopped&) {
    return Interrupted(err, kStopped);
  }
  // Warnings are never silent: on standard error always, in the JSON too.
  std::vector<std::string> warnings;
  // One text is stored for each warning in order, as PrintProfileJson relies on matching indexes.
  for (const study::TProfileWarning& w : result.Warnings) {
    warnings.push_back(ProfileWarningText(w, study.Units(), sep));
    err << warnings.back() << '\n';
  }
  const bool feedMelt = design.Profile.Melting.Feed == study::TFeedState::Melt;
  for (const study::TMeltingVariable unused : result.Unused) err << UnusedMeltingText(unused, feedMelt) << '\n';

  if (json) {
    PrintProfileJson(OutcomeName(TRunOutcome::Complete), kCompleteMessage, &result, warnings,
                     design.Inputs[TInput::ScrewPitch], feedMelt, out);
    return kExitComplete;
  }
  // The table is the choice only when neither --format nor --out is given; --out alone writes CSV,
  // since anything but "jsonl" counts as CSV below.
  if (format.empty() && outName.empty()) {
    PrintProfileTable(result, design.Inputs[TInput::ScrewPitch], study.Units(), sep, out);
    return kExitComplete;
  }

  // The output is opened after every check: a refused profile touches no file.
  if (StopRequested()) return Interrupted(err, kStopped);
  int openStatus = kExitComplete;
  // On failure the reason has already been written to `err` and openStatus set, so the status is
  // simply passed on.
  const std::unique_ptr<TOutput> output = OpenStudyOutput(outName, out, err, openStatus);
  if (!output) return openStatus;
  const bool csv = format != "jsonl";
  const bool melting = profile.Melting.has_value();
  const bool starved = profile.Fill.has_value();
  // CSV in the --units system, its columns named with their units; JSON Lines in the report's units.
  bool ok = !csv || output->Write(study::ProfileCsvHeader(melting, study.Units(), result.TemperatureRise, starved));
  // Each row is handed over as one complete unit with its line end, and the loop stops at the
  // first write that fails.
  for (std::size_t i = 0; ok && i < profile.Rows.size(); ++i)
    ok = output->Write(
        csv ? study::ProfileCsvRow(profile.Rows[i], melting, study.Units(), result.TemperatureRise, starved)
            : ProfileJsonRow(profile.Rows[i], true, melting, result.TemperatureRise, starved).dump() + "\n");
  // Taken before the output is closed or abandoned: when the rows go to a standard output stream
  // that has already failed, no message is printed here, but the error status is still returned.
  const bool reportFailure = !outName.empty() || !out.fail();
  if (!ok) {
    // Abandon removes the temporary file, so a file named by --out keeps its old contents.
    output->Abandon();
    if (reportFailure) err << output->Error() << '\n';
    // A write cut short by a stop signal is no input-output error: it returns the signal's own
    // status, or the general interrupted status when none is recorded.
    if (output->Stopped()) return StopStatus() != 0 ? StopStatus() : kExitInterrupted;
    return kExitIoError;
  }
  // Stopped while the rows were written: a file named by --out stays as it was.
  if (!outName.empty() && StopRequested()) {
    output->Abandon();
    return Interrupted(err, kStopped);
  }
  // Close is the step that puts a file in place, so success may be returned only after it; a full
  // disk can show up as late as this.
  if (!output->Close()) {
    if (reportFailure) err << output->Error() << '\n';
    return kExitIoError;
  }
  return kExitComplete;
}

}  // namespace morvane::cli
