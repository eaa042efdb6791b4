// Design files: reading checks everything and says what and where; writing
// goes through a temporary file that is renamed over the target.
#include "design/DesignFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <span>

#include "design/AtomicFile.h"
#include "design/JsonLocator.h"
#include "design/MaterialLibrary.h"
#include "design/PlainText.h"
#include "design/RegularFile.h"
#include "melt/MeltModels.h"
#include "melt/MeltVariables.h"
#include "model/NumberReader.h"
#include "screw/ScrewError.h"
#include "screw/Zones.h"
#include "study/FaultText.h"
#include "study/MeltingSettings.h"
#include "study/NumberFormat.h"

namespace morvane::design {
namespace {

using TJson = nlohmann::json;
using TOrderedJson = nlohmann::ordered_json;
using study::Quoted;

// CheckFormat compares this text exactly and DesignToJson writes it, so a changed spelling would
// make every design already saved unreadable.
constexpr std::string_view kFormat = "morvane-design";
constexpr int kVersion = 1;
// A design is a few hundred bytes; anything near this is not one.
constexpr std::size_t kMaxFileSize = std::size_t{1} << 20;

// strerror may reuse its buffer on a later call, so the text is copied into a string at once.
std::string ErrnoText(int error) { return std::strerror(error); }

// The default branch gathers the parser's separate integer, unsigned and floating types, which a
// reader of the file knows simply as numbers.
std::string KindOf(const TJson& value) {
  switch (value.type()) {
    case TJson::value_t::null:
      return "null";
    case TJson::value_t::object:
      return "an object";
    case TJson::value_t::array:
      return "a list";
    case TJson::value_t::string:
      return "a string";
    case TJson::value_t::boolean:
      return "true or false";
    default:
      return "a number";
  }
}

// What a value is, for "expected ..., found ..." messages.
std::string Found(const TJson& value) {
  // The number is printed from its parsed value, so 2.50 in the file is shown as 2.5.
  if (value.is_number()) return "the number " + value.dump();
  if (!value.is_string()) return KindOf(value);
  std::string text = value.get<std::string>();
  // A string of 41 bytes becomes 37 bytes and three dots, 40 in all. The cut counts bytes and may
  // split a UTF-8 character, which is why the dump below replaces broken sequences instead of
  // throwing on them.
  if (text.size() > 40) text.replace(37, std::string::npos, "...");
  return "the string " + ShownText(TJson(text).dump(-1, ' ', false, TJson::error_handler_t::replace));
}

// A melting datum's key in a design file: its name with "_" for "-".
std::string MeltingKey(const study::TMeltingVariableInfo& v) {
  // The reader and ScrewToJson both build their keys here, so "melting-point" is "melting_point"
  // in both directions.
  std::string key(v.Name);
  for (char& c : key)
    if (c == '-') c = '_';
  return key;
}

// The checks of one parsed text; every failure names the field and its line.
class TReader {
 public:
  // Only references to the text and the lookup are kept, so both must outlive the reader. The text
  // must be the one the root was parsed from, or the lines in messages would point elsewhere.
  TReader(const std::string& text, const TMaterialLookup& materials)
      : Text_(text), Where_(text), Materials_(materials) {}

  // Stops at the first fault by throwing. The result is a local filled section by section, so a
  // caller gets a whole design or none.
  TDesignFile Read(const TJson& root) {
    // The parser keeps the last of a key given twice; the reader refuses it,
    // comparing keys as the parser reads them (escapes undone).
    if (const std::optional<TDuplicateKey> duplicate = FindDuplicateKey(Text_)) {
      // The plain line lookup names one place for a path, while a repeated key stands in two, so
      // the repeat has a lookup of its own.
      const std::optional<std::size_t> line = Where_.RepeatLineOf(duplicate->Path);
      if (!line)  // beyond what the locator follows (nested more than 64 levels)
        throw TDesignFileError("the key " + ShownText(Quoted(duplicate->Key)) + " is given twice in one object");
      throw TDesignFileError("line " + std::to_string(*line) + ", " +
                             (duplicate->Path.empty() ? Quoted("") : ShownText(Name(duplicate->Path))) +
                             ": given twice");
    }
    // This comes before the loop over the keys because items() on a list would yield its indexes
    // as keys, and the message would then complain of an unknown field "0".
    if (!root.is_object()) Fail("", "expected a JSON object, found " + Found(root));
    // Unknown keys are refused, not skipped, so a misspelled optional section cannot vanish
    // unnoticed. The parsed object holds its keys sorted, so with several unknown keys the one
    // reported is first by name, not by place in the file.
    for (const auto& [key, value] : root.items())
      if (key != "format" && key != "version" && key != "inputs" && key != "dies" && key != "study" && key != "melt" &&
          key != "screw" && key != "material")
        Fail(key, "unknown field");
    // Runs after the check of the keys, so a file with a foreign top-level key is refused for that
    // key before its format or version is looked at.
    CheckFormat(root);
    TDesignFile file;
    // The material goes first because ApplyMaterial writes into the design, and the inputs and
    // melt read below must win over it. ReadMaterial is handed the melt only to learn whether the
    // file has one.
    if (root.contains("material"))
      ReadMaterial(root.at("material"), root.contains("melt") ? &root.at("melt") : nullptr, file);
    // The inputs must be read before the screw, whose zones are checked against the barrel
    // diameter set here.
    ReadInputs(Required(root, "", "inputs"), file.Design.Inputs);
    if (root.contains("dies")) ReadDies(root.at("dies"), file.Design.Dies);
    if (root.contains("study")) ReadSettings(root.at("study"), file.Settings);
    if (root.contains("melt")) ReadMelt(root.at("melt"), file.Design.Melt);
    if (root.contains("screw"))
      ReadScrew(root.at("screw"), file.Design.Inputs[TInput::BarrelDiameter], file.Design.Profile);
    return file;
  }

 private:
  // Dies and zones are counted from 1 in messages, as everywhere else:
  // "dies[0]" is "dies (item 1)", "screw.zones[0]" is "screw.zones (zone 1)".
  // Any other path (an unknown key may hold "[") stays as it is.
  static std::string Name(const std::string& path) {
    // Turns one indexed prefix into words and gives none when the path does not have that form, so
    // the two calls below can be tried in turn.
    const auto counted = [&](std::string_view prefix, std::string_view what) -> std::optional<std::string> {
      // Searching backwards from position 0 can match only at the start, so the prefix is not
      // found further along the path.
      if (path.rfind(prefix, 0) != 0) return std::nullopt;
      std::size_t index = 0;
      const char* first = path.data() + prefix.size();
      const auto [end, ec] = std::from_chars(first, path.data() + path.size(), index);
      // Looking at the character after the digits is valid even at the end of the path, since a
      // string's data ends in a null. A path such as "dies[0" therefore fails the test and stays
      // as it is.
      if (ec != std::errc() || *end != ']') return std::nullopt;
      // The prefix loses its "[" and the rest of the path follows the closing bracket:
      // "screw.zones[2].turns" becomes "screw.zones (zone 3).turns".
      return std::string(prefix.substr(0, prefix.size() - 1)) + " (" + std::string(what) + " " +
             std::to_string(index + 1) + ")" + std::string(end + 1, path.data() + path.size());
    };
    if (std::optional<std::string> name = counted("dies[", "item")) return *name;
    if (std::optional<std::string> name = counted("screw.zones[", "zone")) return *name;
    return path;
  }

  // Since this never returns, callers may use an optional or convert a value straight after the
  // check that calls it.
  [[noreturn]] void Fail(const std::string& path, const std::string& what) const { throw Failure(path, what); }
  // The same, wrapping the fault that refused the field's value.
  [[noreturn]] void Fail(const std::string& path, const std::string& what, const TFault& cause) const {
    throw Failure(path, what).CausedBy(cause);
  }

  TDesignFileError Failure(const std::string& path, const std::string& what) const {
    const std::size_t line = Where_.LineOf(path).value_or(1);
    TDesignFileError error("line " + std::to_string(line) + ", " + (path.empty() ? "the file" : ShownText(Name(path))) +
                           ": " + what);
    return error.WithField(path);
  }

  // A missing key has no line of its own, so the failure is placed at the object that should hold
  // it. The reference returned points into that object and is valid only as long as it is.
  const TJson& Required(const TJson& object, const std::string& path, const std::string& key) const {
    if (!object.contains(key)) Fail(path, Quoted(key) + " is missing");
    return object.at(key);
  }

  void CheckFormat(const TJson& root) const {
    const TJson& format = Required(root, "", "format");
    // The type is tested before the text is taken, because get on a value of another type throws
    // the JSON library's own error instead of a TDesignFileError.
    if (!format.is_string() || format.get<std::string>() != kFormat)
      Fail("format", "expected " + Quoted(kFormat) + ", found " + Found(format) + ": this is not a design file");
    const TJson& version = Required(root, "", "version");
    // The parser reads 1.0 as a floating number, so "version": 1.0 is refused here although it
    // equals 1.
    if (!version.is_number_integer()) Fail("version", "expected a whole number, found " + Found(version));
    if (version.get<std::int64_t>() != kVersion)
      Fail("version", "version " + version.dump() + " is not one this program reads (it reads version " +
                          std::to_string(kVersion) + ")");
  }

  // Works in two passes: each key present must be a known input with a finite number, then each
  // known input must be present. A default or a value from the material therefore never stands in
  // for a missing input.
  void ReadInputs(const TJson& inputs, TInputValues& values) const {
    if (!inputs.is_object()) Fail("inputs", "expected an object, found " + KindOf(inputs));
    for (const auto& [key, value] : inputs.items()) {
      const std::string path = "inputs." + key;
      const std::optional<TInput> id = InputByOptionName(key);
      if (!id) Fail(path, "unknown field");
      if (!value.is_number()) Fail(path, "expected a number, found " + Found(value));
      const double number = value.get<double>();
      // The parser already refuses a literal such as 1e999, which DesignFromJson reports. This
      // test keeps the rule here too that no infinite value enters the inputs.
      if (!std::isfinite(number)) Fail(path, "the number " + Quoted(value.dump()) + " is too large");
      values[*id] = number;
    }
    for (const TInputField& field : kInputFields)
      if (!inputs.contains(std::string(field.OptionName))) Fail("inputs", Quoted(field.OptionName) + " is missing");
  }

  void ReadDies(const TJson& dies, std::vector<study::TDie>& out) const {
    if (!dies.is_array()) Fail("dies", "expected a list, found " + KindOf(dies));
    // The dies keep the order of the file, so a die's position in the result matches the item
    // number in messages.
    for (std::size_t i = 0; i < dies.size(); ++i) {
      const std::string path = "dies[" + std::to_string(i) + "]";
      if (!dies[i].is_string()) Fail(path, "expected a die as a string, found " + Found(dies[i]));
      // The text rule is applied before the die is parsed, so the parser gets only text of an
      // allowed length and form.
      if (const std::optional<TTextFault> fault = FindTextFault(dies[i].get<std::string>(), kMaxTextBytes))
        Fail(path, "the die " + TextFaultText(*fault));
      try {
        out.push_back(study::ParseDieText(dies[i].get<std::string>()));
      } catch (const study::TStudyError& e) {
        // The study layer's sentence becomes the message and its fault stays attached as the
        // cause, while the path adds the line and the item number.
        Fail(path, e.what(), e);
      }
    }
  }

  // The keys are free, so none is refused as unknown, and the values are kept as text without
  // being interpreted. ProfileFlowSetting reads two of them later.
  void ReadSettings(const TJson& study, std::map<std::string, std::string>& settings) const {
    if (!study.is_object()) Fail("study", "expected an object, found " + KindOf(study));
    for (const auto& [key, value] : study.items()) {
      if (const std::optional<TTextFault> fault = FindTextFault(key, kMaxNameBytes))
        Fail("study." + key, "the key " + TextFaultText(*fault));
      if (!value.is_string()) Fail("study." + key, "expected a string, found " + Found(value));
      if (const std::optional<TTextFault> fault =
              FindTextFault(value.get<std::string>(), kMaxTextBytes, TTextLines::Many))
        Fail("study." + key, "the setting " + TextFaultText(*fault));
      settings[key] = value.get<std::string>();
    }
  }

  // The library material the melt was taken from, applied before the file's
  // own values. A file that holds its melt keeps it when the library lacks
  // the grade or cannot be read; one that holds none needs the library's.
  // The name is found as the library finds a typed one, and kept as the
  // grade's own.
  void ReadMaterial(const TJson& json, const TJson* melt, TDesignFile& file) const {
    // An empty name is refused because an empty Material in a TDesignFile means that there is
    // none.
    if (!json.is_string() || json.get<std::string>().empty())
      Fail("material", "expected a material's name, found " + Found(json));
    if (const std::optional<TTextFault> fault = FindNameFault(json.get<std::string>()))
      Fail("material", "the name " + TextFaultText(*fault));
    // Stored before the lookup, so that a file with its own melt keeps the name as written when
    // the early returns below are taken.
    file.Material = json.get<std::string>();
    // The presence of the key is enough, even when its value is malformed, because ReadMelt checks
    // the value afterwards and refuses it there.
    const bool holdsMelt = melt != nullptr;
    std::optional<TMaterial> material;
    try {
      // An empty lookup function leaves the material unset, which is then treated like a library
      // without the grade.
      if (Materials_) material = Materials_(file.Material);
    } catch (const TMaterialError& e) {
      if (holdsMelt) return;
      Fail("material", e.what(), e);
    }
    if (!material) {
      if (holdsMelt) return;
      Fail("material", "the materials library has no material " + ShownText(Quoted(file.Material)));
    }
    // The name typed may differ from the grade's own. Taking the grade's here means that the next
    // save writes that one.
    file.Material = material->Name;
    // A file's melt with its model gives the law, whatever the grade holds.
    TGivenValues given;
    // Only the presence of "model" is tested, since ReadMelt runs later and refuses a bad one.
    given.Model = holdsMelt && melt->is_object() && melt->contains("model");
    try {
      ApplyMaterial(*material, file.Design, given);
    } catch (const TMaterialLacks& e) {
      Fail("material", std::string(e.what()) + ", and the file holds no \"melt\" with its model", e);
    } catch (const TMaterialError& e) {
      Fail("material", e.what(), e);
    }
  }

  // The melt: "model" and the melt's options by their variable names.
  void ReadMelt(const TJson& json, melt::TMeltOptions& options) const {
    if (!json.is_object()) Fail("melt", "expected an object, found " + KindOf(json));
    for (const auto& [key, value] : json.items()) {
      const std::string path = "melt." + key;
      if (key == "model") {
        // A model that is not a string ends as no model, so a wrong type and an unknown name share
        // the message that lists the choices.
        const std::optional<melt::TMeltModel> model =
            value.is_string() ? melt::MeltModelByName(value.get<std::string>()) : std::nullopt;
        if (!model) {
          std::string names;  // "newtonian", "power-law", ... or "cross-wlf"
          for (const melt::TMeltModelInfo& row : melt::kMeltModelRows) {
            // The first name gets no separator, the last " or " and those between a comma, so a
            // model added to the table appears in the message by itself.
            if (!names.empty()) names += row.Model == melt::kMeltModelRows.back().Model ? " or " : ", ";
            names += Quoted(std::string(row.Name));
          }
          Fail(path, "expected " + names + ", found " + Found(value));
        }
        options.Melt.Model = *model;
        continue;
      }
      // Only the name is checked here, not whether the file's model uses the variable. The keys
      // arrive sorted, so "consistency" is met before "model" and the model may not be known yet.
      const std::optional<melt::TMeltVariable> option = melt::MeltVariableByName(key);
      if (!option) Fail(path, "unknown field");
      if (!value.is_number()) Fail(path, "expected a number, found " + Found(value));
      const double number = value.get<double>();
      if (!std::isfinite(number)) Fail(path, "the number " + Quoted(value.dump()) + " is too large");
      // Overwrites what the material or the defaults put there. An option the file does not name
      // keeps that earlier value.
      melt::MeltVariableInfo(*option).Set(options, number);
    }
    try {
      // Waits until all the keys are in, because the options are checked as a whole and a melt
      // read halfway could mix the file's values with an earlier model.
      melt::ValidateMeltOptions(options);
    } catch (const melt::TMeltError& e) {
      Fail("melt", e.what(), e);
    }
  }

  // Gives a finite number or throws, naming the path. Ranges are left to the checks that follow in
  // the callers.
  double Number(const TJson& value, const std::string& path) const {
    if (!value.is_number()) Fail(path, "expected a number, found " + Found(value));
    const double number = value.get<double>();
    if (!std::isfinite(number)) Fail(path, "the number " + Quoted(value.dump()) + " is too large");
    return number;
  }

  // One zone: "turns" and "depth_in" required, "depth_out" (default: the
  // start depth, no taper) and "barrel_temperature" optional; checked as a
  // zone's text is, against the file's barrel diameter.
  screw::TZone ReadZone(const TJson& json, const std::string& path, double barrelDiameter) const {
    if (!json.is_object()) Fail(path, "expected a zone as an object, found " + KindOf(json));
    for (const auto& [key, value] : json.items())
      if (key != "turns" && key != "depth_in" && key != "depth_out" && key != "barrel_temperature")
        Fail(std::string(path).append(".").append(key), "unknown field");
    screw::TZone zone;
    zone.Turns = Number(Required(json, path, "turns"), path + ".turns");
    zone.StartDepth = Number(Required(json, path, "depth_in"), path + ".depth_in");
    // A zone with only "depth_in": 0.8 starts and ends at 0.8. The writer always puts both depths
    // in the file, so the default serves files written by hand.
    zone.EndDepth = json.contains("depth_out") ? Number(json.at("depth_out"), path + ".depth_out") : zone.StartDepth;
    if (json.contains("barrel_temperature"))
      zone.BarrelTemperature = Number(json.at("barrel_temperature"), path + ".barrel_temperature");
    try {
      // The zone is checked alone, as a span of one, so a fault can be placed at this zone's path
      // and line. CheckDesignForSave passes the whole list to the same function.
      screw::ValidateZones(std::span<const screw::TZone>(&zone, 1), barrelDiameter);
    } catch (const screw::TScrewError& e) {
      // Stays empty for a field not matched below, and the message then names the zone itself.
      std::string key;
      // The zone's keys as its text names them.
      if (e.Field() == "turns") key = ".turns";
      // The fault gives the field only as "depth", so its value tells which end is meant: with
      // depth_in 0.8, depth_out -0.1 and a fault value of -0.1, it is depth_out. When both depths
      // are equal, depth_in is named, which is the key sure to be in the file.
      if (e.Field() == "depth") key = e.Value() == zone.StartDepth ? ".depth_in" : ".depth_out";
      if (e.Field() == "barrel") key = ".barrel_temperature";
      std::string what = e.what();
      // This depends on the wording of the screw layer's message: if that phrase changes, the
      // limit is no longer added. For a barrel of 9 the figure is 4.5.
      if (what.find("half the barrel diameter") != std::string::npos)
        what += " (" + study::MessageNumber(barrelDiameter / 2) + ")";
      if (e.Value()) what += ", found " + study::MessageNumber(*e.Value());
      Fail(path + key, what, e);
    }
    return zone;
  }

  // The screw's zones and the profile's conditions; each key optional.
  void ReadScrew(const TJson& json, double barrelDiameter, study::TProfileSettings& profile) const {
    if (!json.is_object()) Fail("screw", "expected an object, found " + KindOf(json));
    for (const auto& [key, value] : json.items()) {
      const std::string path = "screw." + key;
      if (key == "zones") {
        if (!value.is_array()) Fail(path, "expected a list, found " + KindOf(value));
        // The path takes the form "screw.zones[0]" because both the locator and Name are given it,
        // and Name turns it into "zone 1".
        for (std::size_t i = 0; i < value.size(); ++i)
          profile.Zones.push_back(ReadZone(value[i], path + "[" + std::to_string(i) + "]", barrelDiameter));
      } else if (key == "barrel_temperature") {
        profile.BarrelTemperature = Number(value, path);
      } else if (key == "heat_transfer") {
        profile.HeatTransfer = Number(value, path);
        if (screw::HeatTransferFault(profile.HeatTransfer))
          Fail(path,
               "the heat transfer coefficient must be 0 or more, found " + study::MessageNumber(profile.HeatTransfer));
      } else if (key == "inlet_pressure") {
        profile.InletPressure = Number(value, path);
      } else if (key == "shape_factors") {
        // A value that is not a string gives no factor set, and so the same message as an unknown
        // name.
        const std::optional<screw::TFactorSet> factors =
            value.is_string() ? screw::FactorSetByName(value.get<std::string>()) : std::nullopt;
        if (!factors) Fail(path, "expected \"report\", \"exact\" or \"none\", found " + Found(value));
        profile.Factors = *factors;
      } else if (key == "temperature_limit") {
        profile.TemperatureLimit = Number(value, path);
      } else if (key == "pressure_limit") {
        profile.PressureLimit = Number(value, path);
      } else if (key == "melting") {
        // The values go to Given, apart from the material's own melting data, and Given is what
        // ScrewToJson writes back.
        ReadMelting(value, path, profile.Melting.Given);
      } else if (key == "feed") {
        const std::optional<study::TFeedState> feed =
            value.is_string() ? study::FeedStateByName(value.get<std::string>()) : std::nullopt;
        if (!feed) Fail(path, "expected \"melt\" or \"pellets\", found " + Found(value));
        profile.Melting.Feed = *feed;
      } else if (key == "conveying") {
        ReadConveying(value, path, profile.Melting.Conveying);
      } else {
        Fail(path, "unknown field");
      }
    }
    // Each value by the rule a profile holds it to, named by its key.
    try {
      // Checked after the loop, so the profile is judged with all its keys in place and not in the
      // sorted order in which they arrive.
      study::ValidateProfileSettings(profile);
    } catch (const screw::TScrewError& e) {
      // Turns the name in the fault into the file's key. "friction barrel" gains "conveying." and
      // then "_" for its space, and is reported as "screw.conveying.friction_barrel".
      std::string key = e.Field();
      for (const study::TMeltingVariableInfo& v : study::kMeltingVariables)
        if (v.Named == e.Field()) key = "melting." + MeltingKey(v);
      // The names compared here still have their spaces, so this must come before the loop that
      // replaces them.
      if (key == "friction barrel" || key == "friction screw" || key == "throat stress") key = "conveying." + key;
      for (char& c : key)
        if (c == ' ') c = '_';
      std::string what = e.what();
      if (e.Value()) what += ", found " + study::MessageNumber(*e.Value());
      Fail("screw." + key, what, e);
    }
  }

  // The melting data given, by their names with "_" (melting_point, ...).
  void ReadMelting(const TJson& json, const std::string& path, study::TMeltingValues& values) const {
    if (!json.is_object()) Fail(path, "expected an object, found " + KindOf(json));
    for (const auto& [key, value] : json.items()) {
      // The table's names are compared in their "_" form, so "melting-point" with a hyphen is an
      // unknown field here, although the inputs and the melt use hyphens.
      const study::TMeltingVariableInfo* found = nullptr;
      for (const study::TMeltingVariableInfo& v : study::kMeltingVariables)
        if (MeltingKey(v) == key) found = &v;
      std::string where = path;
      where += '.';
      where += key;
      if (found == nullptr) Fail(where, "unknown field");
      // Each row of the table carries a pointer to its member, so a row added there is read here
      // and written by ScrewToJson with no change to either.
      values.*found->Member = Number(value, where);
    }
  }

  // The feed section's plug: friction_barrel, friction_screw, throat_stress (kgf/cm2).
  void ReadConveying(const TJson& json, const std::string& path, study::TConveyingValues& values) const {
    // Only the names and the finite numbers are checked here; ReadScrew validates the values with
    // the rest of the profile. A new key also needs a line in ScrewToJson and in the renaming
    // after that validation.
    if (!json.is_object()) Fail(path, "expected an object, found " + KindOf(json));
    for (const auto& [key, value] : json.items()) {
      std::string where = path;
      where += '.';
      where += key;
      if (key == "friction_barrel")
        values.FrictionBarrel = Number(value, where);
      else if (key == "friction_screw")
        values.FrictionScrew = Number(value, where);
      else if (key == "throat_stress")
        values.ThroatStress = Number(value, where);
      else
        Fail(where, "unknown field");
    }
  }

  const std::string& Text_;
  TJsonLocator Where_;
  const TMaterialLookup& Materials_;
};

// The screw's part of a design: only what differs from the report's screw
// with its default conditions, so a design without zones is written as
// before. Returns null when nothing differs.
TOrderedJson ScrewToJson(const study::TProfileSettings& profile) {
  // A default-made profile is the measure of what goes in the file. Since a value equal to its
  // default is left out, changing a default also changes what existing files mean.
  const study::TProfileSettings defaults{};
  // A material's melting data come with the material, not with the design.
  study::TProfileSettings own = profile;
  own.Melting.Material = {};
  // This limit has no key below. Left in the comparison, it alone could make the profile differ
  // and produce an empty "screw" object.
  own.DegradationLimit = {};
  // The null pointer converts to a JSON null, which DesignToJson tests to leave the key out.
  if (own == defaults) return nullptr;
  // JSON has no infinity or NaN, and the library would write such a value as null, which the
  // reader then refuses. Throwing here stops the save and names the key.
  const auto finite = [](const std::string& key, double value) {
    if (!std::isfinite(value)) throw TDesignFileError("screw." + key + " is not a finite number");
    return value;
  };
  TOrderedJson json = TOrderedJson::object();
  if (!profile.Zones.empty()) {
    TOrderedJson zones = TOrderedJson::array();
    for (std::size_t i = 0; i < profile.Zones.size(); ++i) {
      const screw::TZone& z = profile.Zones[i];
      const std::string key = "zones (zone " + std::to_string(i + 1) + ")";
      TOrderedJson zone;
      zone["turns"] = finite(key + ".turns", z.Turns);
      zone["depth_in"] = finite(key + ".depth_in", z.StartDepth);
      zone["depth_out"] = finite(key + ".depth_out", z.EndDepth);
      if (z.BarrelTemperature) zone["barrel_temperature"] = finite(key + ".barrel_temperature", *z.BarrelTemperature);
      zones.push_back(std::move(zone));
    }
    json["zones"] = std::move(zones);
  }
  if (profile.BarrelTemperature) json["barrel_temperature"] = finite("barrel_temperature", *profile.BarrelTemperature);
  // A plain number has no unset state, so the comparison with the default decides whether it is
  // written. The optional values are written whenever they are set, whatever they hold.
  if (profile.HeatTransfer != defaults.HeatTransfer)
    json["heat_transfer"] = finite("heat_transfer", profile.HeatTransfer);
  if (profile.InletPressure != defaults.InletPressure)
    json["inlet_pressure"] = finite("inlet_pressure", profile.InletPressure);
  if (profile.Factors != defaults.Factors) json["shape_factors"] = std::string(screw::FactorSetName(profile.Factors));
  if (profile.TemperatureLimit) json["temperature_limit"] = finite("temperature_limit", *profile.TemperatureLimit);
  if (profile.PressureLimit) json["pressure_limit"] = finite("pressure_limit", *profile.PressureLimit);
  TOrderedJson melting = TOrderedJson::object();
  for (const study::TMeltingVariableInfo& v : study::kMeltingVariables)
    if (const std::optional<double> value = profile.Melting.Given.*v.Member)
      melting[MeltingKey(v)] = finite("melting." + MeltingKey(v), *value);
  // An empty group is left out, as is "conveying" below, so the file holds no empty objects for
  // data never given.
  if (!melting.empty()) json["melting"] = std::move(melting);
  if (profile.Melting.Feed) json["feed"] = std::string(study::FeedStateName(*profile.Melting.Feed));
  const study::TConveyingValues& c = profile.Melting.Conveying;
  TOrderedJson conveying = TOrderedJson::object();
  if (c.FrictionBarrel) conveying["friction_barrel"] = finite("conveying.friction_barrel", *c.FrictionBarrel);
  if (c.FrictionScrew) conveying["friction_screw"] = finite("conveying.friction_screw", *c.FrictionScrew);
  if (c.ThroatStress) conveying["throat_stress"] = finite("conveying.throat_stress", *c.ThroatStress);
  if (!conveying.empty()) json["conveying"] = std::move(conveying);
  return json;
}

// "line 3, column 7: not valid JSON (syntax error ...)" from the parser's error.
TDesignFileError SyntaxError(const std::string& text, const TJson::parse_error& e) {
  // The parser counts bytes from 1 and LineAndColumn takes an offset from 0, so byte 12 becomes
  // offset 11. A count of 0 stays at 0, where subtracting would wrap round to a huge number.
  const auto [line, column] = LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0);
  // Position and prefix are cut off, since the message gives its own line and column. If the
  // parser's wording differs, neither search matches and the whole text is kept.
  std::string reason = e.what();
  // The parser's own text begins "[json.exception.parse_error.101] parse error at line L, column C: ".
  if (const std::size_t at = reason.find("column "); at != std::string::npos)
    if (const std::size_t colon = reason.find(": ", at); colon != std::string::npos) reason.erase(0, colon + 2);
  return TDesignFileError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": not valid JSON (" +
                          ShownText(reason) + ")");
}

// A number too large for a double: the parser names the text, which places it.
TDesignFileError OverflowError(const std::string& text, const TJson::out_of_range& e) {
  // The parser puts the number between single quotes, so what lies between the first and the last
  // quote is taken: 1e999 from "number overflow parsing '1e999'".
  const std::string reason = e.what();
  const std::size_t open = reason.find('\'');
  const std::size_t close = reason.rfind('\'');
  std::string number;
  if (open != std::string::npos && close > open) number = reason.substr(open + 1, close - open - 1);
  const std::size_t at = number.empty() ? std::string::npos : text.find(number);
  const std::string where =
      at == std::string::npos ? std::string() : "line " + std::to_string(LineAndColumn(text, at).first) + ", ";
  return TDesignFileError(where + "the number " + ShownText(number) + " is too large");
}

// An error of 0 means that no system call failed, and then no system text is added to the reason.
[[noreturn]] void SaveFailed(const std::filesystem::path& path, const std::string& what, int error) {
  throw TDesignFileError("Cannot save the design to " + Quoted(path.string()) + ": " + what +
                         (error != 0 ? ": " + ErrnoText(error) : std::string()));
}

}  // namespace

// Builds the text in an ordered document, so the keys appear in the order they are added here.
// Names, settings and numbers are checked on the way, and a fault throws before any text is
// returned.
std::string DesignToJson(const TDesignFile& file) {
  TOrderedJson doc;
  doc["format"] = kFormat;
  doc["version"] = kVersion;
  if (!file.Material.empty()) {
    if (const std::optional<TTextFault> fault = FindNameFault(file.Material))
      throw TDesignFileError("the material's name " + TextFaultText(*fault));
    doc["material"] = file.Material;
  }
  TOrderedJson inputs = TOrderedJson::object();
  // Each input is written even at its default, because ReadInputs refuses a file that lacks one.
  for (const TInputField& field : kInputFields) {
    const double value = file.Design.Inputs[field.Id];
    if (!std::isfinite(value))
      throw TDesignFileError("inputs." + std::string(field.OptionName) + " is not a finite number");
    inputs[std::string(field.OptionName)] = value;
  }
  doc["inputs"] = std::move(inputs);
  TOrderedJson dies = TOrderedJson::array();
  // A die is written as the one-line text that ParseDieText reads back. A design without dies
  // gives an empty list, which the reader accepts.
  for (const study::TDie& die : file.Design.Dies) dies.push_back(study::DieText(die));
  doc["dies"] = std::move(dies);
  TOrderedJson settings = TOrderedJson::object();
  // The map hands out its keys sorted, so the same settings always give the same text.
  for (const auto& [key, value] : file.Settings) {
    const std::string where = "study." + ShownText(key, kMaxNameBytes);
    if (const std::optional<TTextFault> fault = FindTextFault(key, kMaxNameBytes))
      throw TDesignFileError(where + ": the key " + TextFaultText(*fault));
    if (const std::optional<TTextFault> fault = FindTextFault(value, kMaxTextBytes, TTextLines::Many))
      throw TDesignFileError(where + ": the setting " + TextFaultText(*fault));
    settings[key] = value;
  }
  doc["study"] = std::move(settings);
  // The melt only when it is not the report's own: files of Newtonian designs stay as they were.
  const melt::TMeltOptions& m = file.Design.Melt;
  // The heat capacity is compared separately, so a melt with the report's model but another heat
  // capacity is still written.
  if (!m.IsReportModel() || m.HeatCapacity != melt::kDefaultHeatCapacity) {
    TOrderedJson json;
    json["model"] = melt::MeltModelName(m.Melt.Model);
    // Each option of the melt's model that holds a value (a melt temperature
    // may be unset), in the order a window shows them.
    for (const melt::TMeltVariable id : melt::kMeltVariablesShown) {
      const melt::TMeltVariableInfo& option = melt::MeltVariableInfo(id);
      // A value left over from another model is not written, so it is gone after saving and
      // reopening.
      if (!melt::UsesVariable(option, m.Melt.Model)) continue;
      if (const std::optional<double> value = option.Get(m)) json[std::string(option.Name)] = *value;
    }
    // One pass after the loop covers all the options. The model's name is text and is passed over.
    for (const auto& [key, value] : json.items())
      if (value.is_number() && !std::isfinite(value.get<double>()))
        throw TDesignFileError("melt." + key + " is not a finite number");
    doc["melt"] = std::move(json);
  }
  // A null means that the screw is the report's with its default conditions, and the key is then
  // absent from the file.
  if (TOrderedJson screw = ScrewToJson(file.Design.Profile); !screw.is_null()) doc["screw"] = std::move(screw);
  try {
    // The library throws its type_error when a string is not valid UTF-8, and only while writing
    // the text, so the handler belongs round this call.
    return doc.dump(2) + "\n";
  } catch (const TOrderedJson::type_error&) {
    throw TDesignFileError("the study settings hold text that is not UTF-8");
  }
}

TMaterialLookup DefaultMaterialLookup() {
  // The library is loaded when a name is looked up, not when the function is made. The default
  // argument therefore reads nothing for a file without a material, and each lookup sees the
  // library as it then stands.
  return [](const std::string& name) -> std::optional<TMaterial> {
    const TMaterialLibrary library = LoadMaterialLibrary();
    return FindMaterial(library, name);
  };
}

TDesignFile DesignFromJson(const std::string& text, const TMaterialLookup& materials) {
  TJson root;
  try {
    // Parsing throws two kinds of error: bad syntax, and a number beyond the range of a double.
    // Each becomes a TDesignFileError with its place, so callers have one type to catch.
    root = TJson::parse(text);
  } catch (const TJson::parse_error& e) {
    throw SyntaxError(text, e);
  } catch (const TJson::out_of_range& e) {
    throw OverflowError(text, e);
  }
  // The text goes along with the parsed root because lines and repeated keys can be found only in
  // the text.
  return TReader(text, materials).Read(root);
}

TDesignFile LoadDesign(const std::filesystem::path& path, const TMaterialLookup& materials) {
  const std::string where = "Cannot open the design " + Quoted(path.string()) + ": ";
  // The limit is handed to the read itself. The three outcomes below must be checked before the
  // text is used.
  const TRegularFileRead read = ReadRegularFile(path, kMaxFileSize);
  if (read.Error != 0) throw TDesignFileError(where + ErrnoText(read.Error));
  if (read.NotRegular) throw TDesignFileError(where + "not a regular file");
  if (read.TooLarge) throw TDesignFileError(where + "larger than 1 MiB, too large for a design");
  const std::string& text = read.Text;
  try {
    return DesignFromJson(text, materials);
  } catch (const TDesignFileError& e) {
    // The path is put before the reader's sentence in a new error, and the original is kept as its
    // cause, with the field it names.
    throw TDesignFileError("Cannot read the design " + Quoted(path.string()) + ": " + e.what()).CausedBy(e);
  }
}

// Returns the first refusal in a fixed order: dies, zones, profile settings, then heat transfer.
// It changes nothing and touches no file, so a front end can call it before asking to save.
std::optional<TDesignRefusal> CheckDesignForSave(const TDesignFile& file) {
  const study::TStudyDesign& design = file.Design;
  for (std::size_t i = 0; i < design.Dies.size(); ++i) {
    try {
      // The conductance is computed only for the checks it makes, and its result is dropped. The
      // die's number from 1 is passed so that the error can name it.
      study::Conductance(design.Dies[i], i + 1);
    } catch (const study::TDieError& e) {
      return TDesignRefusal{TDesignRefusal::TPart::Die, i + 1, e, std::nullopt, e.what()};
    }
  }
  // The zones as the reader checks them, against the file's barrel diameter.
  try {
    // An empty list is not checked, since it stands for the report's own screw.
    if (!design.Profile.Zones.empty())
      screw::ValidateZones(design.Profile.Zones, design.Inputs[TInput::BarrelDiameter]);
  } catch (const screw::TScrewError& e) {
    // The fault counts zones from 0 and the refusal from 1, so zone 2 in the fault is reported as
    // 3. A 0 is left for faults that belong to no single zone.
    return TDesignRefusal{TDesignRefusal::TPart::Zone, e.Zone() ? *e.Zone() + 1 : 0, std::nullopt, e,
                          study::FaultSentence(e, {})};
  }
  const auto setting = [](const screw::TScrewError& e) {
    return TDesignRefusal{TDesignRefusal::TPart::Setting, 0, std::nullopt, e, study::FaultSentence(e, {})};
  };
  try {
    study::ValidateProfileSettings(design.Profile);
  } catch (const screw::TScrewError& e) {
    return setting(e);
  }
  // The heat transfer has its own call here, as it has in ReadScrew, and is given back as a fault
  // instead of being thrown.
  if (const std::optional<screw::TScrewError> fault = screw::HeatTransferFault(design.Profile.HeatTransfer))
    return setting(*fault);
  return std::nullopt;
}

// Checks the design, builds the text and tests its size, and only then opens a file, so a refused
// design never disturbs the target.
void SaveDesign(const TDesignFile& file, const std::filesystem::path& path) {
  if (const std::optional<TDesignRefusal> refusal = CheckDesignForSave(file)) SaveFailed(path, refusal->Text, 0);
  std::string text;  // made before anything touches the disk
  try {
    text = DesignToJson(file);
  } catch (const TDesignFileError& e) {
    SaveFailed(path, e.what(), 0);
  }
  // The limit is the one LoadDesign reads with, so a file too large to open again is not written.
  // A text of exactly 1048576 bytes still passes.
  if (text.size() > kMaxFileSize)
    SaveFailed(path, "it would be " + std::to_string(text.size()) + " bytes, larger than the 1 MiB a design may have",
               0);
  // Through a temporary file beside the target, renamed over it once whole
  // and synced: a failure at any step leaves the old design as it was.
  TAtomicFile target;
  // The steps run in this order and the first that fails skips the rest, so FailedStep and Error
  // describe that one. The target is replaced only by Commit, after the whole text is written.
  if (!target.Open(path) || !target.Write(text) || !target.Commit())
    SaveFailed(path, target.FailedStep(), target.Error());
}

// The result has three cases: a default condition when no flow is set, the chosen flow with its
// number, or none when the settings cannot be understood. "output" with "12.5" gives Output and
// 12.5.
std::optional<study::TProfileCondition> ProfileFlowSetting(const std::map<std::string, std::string>& settings) {
  const auto flow = settings.find(kProfileFlowSetting);
  // An empty setting counts as an absent one. What is returned is a condition with its defaults,
  // which callers must tell apart from the empty result that means a bad setting.
  if (flow == settings.end() || flow->second.empty()) return study::TProfileCondition{};
  study::TProfileCondition condition;
  if (flow->second == "output")
    condition.Flow = study::TProfileFlow::Output;
  else if (flow->second == "discharge-pressure")
    condition.Flow = study::TProfileFlow::DischargePressure;
  else if (flow->second == "feed-rate")
    condition.Flow = study::TProfileFlow::FeedRate;
  else
    return std::nullopt;
  // A named flow without its number is refused, not completed with a default.
  const auto value = settings.find(kProfileFlowValueSetting);
  if (value == settings.end()) return std::nullopt;
  // Only whether the text reads as a number is tested here; its sign and range are not.
  const TNumberReading read = ReadNumber(value->second);
  if (!read) return std::nullopt;
  condition.Value = read.Value;
  return condition;
}

}  // namespace morvane::design
