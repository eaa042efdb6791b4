// morvane-cli materials: the materials library on the command line. list and
// show read the shipped library merged with the user's; add and remove change
// only the user's ($XDG_DATA_HOME/morvane/materials.json), never the shipped one.
#include <algorithm>
#include <ostream>

#include "cli/CliApp.h"
#include "cli/MaterialText.h"
#include "cli/StudyOptions.h"
#include "cli/StudyText.h"
#include "design/MaterialLibrary.h"
#include "design/PlainText.h"
#include "melt/Units.h"
#include "study/NumberFormat.h"

namespace morvane::cli {
namespace {

using design::TMaterial;
using design::TMaterialField;

// A number kept together with the label of the unit it is already converted to. Unit stays empty
// for a viscosity parameter that has no quantity.
struct TShownValue {
  double Value = 0;
  std::string Unit;
};

// A thermal or processing value (SI as the library holds it) in `units`.
TShownValue ShownField(const design::TMaterialFieldInfo& field, double si, melt::TUnitSystem units) {
  // The value is converted by the field's Id and the label looked up by its Quantity, so both
  // calls must get the same `units` or the number and its label disagree.
  return {design::MaterialFieldIn(field.Id, si, units), std::string(melt::UnitLabel(field.Quantity, units))};
}

// A viscosity parameter (SI as published) in `units`: through the melt's own
// units, as the melt options show it.
TShownValue ShownParameter(const std::string& name, double si, melt::TUnitSystem units) {
  // A name with no quantity passes through unchanged with an empty label; the text report then
  // also drops the blank before the unit.
  const std::optional<melt::TQuantity> quantity = design::ViscosityParameterQuantity(name);
  if (!quantity) return {si, ""};
  // Two conversions in this order: the published SI value goes to the melt's own units first,
  // because FromLegacy starts from those and not from SI, and then to the system asked for.
  return {melt::FromLegacy(*quantity, units, design::ParameterToMelt(name, si)),
          std::string(melt::UnitLabel(*quantity, units))};
}

// A grade may have no viscosity law. The text list prints "none" for it, while the JSON forms test
// m.Model themselves and write null.
std::string ModelText(const TMaterial& m) { return m.Model ? std::string(melt::MeltModelName(*m.Model)) : "none"; }

// An origin other than User reads as "shipped".
std::string OriginText(const TMaterial& m) { return m.Origin == design::TMaterialOrigin::User ? "user" : "shipped"; }

nlohmann::ordered_json SourcesJson(const TMaterial& m) {
  // Created as an object so that a material without sources prints {} and not null.
  nlohmann::ordered_json sources = nlohmann::ordered_json::object();
  for (const auto& [key, text] : m.Sources) sources[key] = text;
  return sources;
}

// A missing key gives an empty string, so a value without a recorded source is still shown, with
// nothing after "source:".
std::string Source(const TMaterial& m, const std::string& key) {
  const auto it = m.Sources.find(key);
  return it == m.Sources.end() ? std::string() : it->second;
}

// The two forms differ in content as well as layout: JSON carries the sources but not the library
// a material comes from, the table the reverse.
int ListMaterials(const design::TMaterialLibrary& library, bool json, std::ostream& out) {
  if (json) {
    // Starts as an array so that an empty library prints [] rather than null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TMaterial& m : library.Materials) {
      nlohmann::ordered_json item;
      item["name"] = m.Name;
      item["family"] = m.Family;
      // Wrapping the name in a JSON value gives both arms of the conditional one type, so a grade
      // without a law comes out as null.
      item["model"] = m.Model ? nlohmann::ordered_json(std::string(melt::MeltModelName(*m.Model))) : nullptr;
      item["source"] = SourcesJson(m);
      list.push_back(std::move(item));
    }
    PrintJsonDocument(list, out);
    return kExitComplete;
  }
  // Starts at 4, the length of the heading "Name". With "LDPE" and "LLDPE" the width becomes 5 and
  // the column is padded to 7.
  std::size_t width = 4;
  for (const TMaterial& m : library.Materials) width = std::max(width, m.Name.size());
  const auto padded = [](std::string text, std::size_t size) {
    // The min keeps the unsigned subtraction from wrapping round: a 12-character text in a column
    // of 10 gets 10 - 10 = 0 blanks and is printed whole.
    return text.append(size - std::min(size, text.size()), ' ');
  };
  out << padded("Name", width + 2) << padded("Family", 10) << padded("Viscosity", 16) << "Library\n";
  for (const TMaterial& m : library.Materials)
    out << padded(m.Name, width + 2) << padded(m.Family, 10) << padded(ModelText(m), 16) << OriginText(m) << '\n';
  return kExitComplete;
}

// Both forms walk the design module's tables of parameters and fields and look each entry up in
// the material, so the output order comes from those tables and not from the material's maps. A
// new kind of value must be added to both branches.
int ShowMaterial(const TMaterial& m, bool json, melt::TUnitSystem units, std::ostream& out) {
  if (json) {
    nlohmann::ordered_json doc;
    doc["name"] = m.Name;
    doc["family"] = m.Family;
    doc["library"] = OriginText(m);
    doc["units"] = melt::UnitSystemName(units);
    if (m.Model) {
      nlohmann::ordered_json viscosity;
      viscosity["model"] = melt::MeltModelName(*m.Model);
      nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
      for (const design::TViscosityParameter& p : design::ViscosityParameters(*m.Model)) {
        const auto it = m.Viscosity.find(p.Name);
        // A parameter the law has but this material does not hold is left out, so it cannot be
        // mistaken for a value of 0.
        if (it == m.Viscosity.end()) continue;
        const TShownValue shown = ShownParameter(p.Name, it->second, units);
        parameters[p.Name] = {{"value", shown.Value}, {"unit", shown.Unit}};
      }
      viscosity["parameters"] = std::move(parameters);
      viscosity["source"] = Source(m, "viscosity");
      doc["viscosity"] = std::move(viscosity);
    } else {
      // The key is written even without a law, so a reader of the JSON can tell "no viscosity"
      // from a misspelt key.
      doc["viscosity"] = nullptr;
    }
    // These strings serve twice, as the filter compared with f.Group and as the JSON keys; a field
    // of a third group would not be shown until it is named here and in the text loop below.
    for (const std::string_view group : {"thermal", "processing"}) {
      nlohmann::ordered_json values = nlohmann::ordered_json::object();
      for (const design::TMaterialFieldInfo& f : design::kMaterialFields) {
        const std::optional<double> v = m.Value(f.Id);
        if (f.Group != group || !v) continue;
        const TShownValue shown = ShownField(f, *v, units);
        values[std::string(f.Name)] = {
            {"value", shown.Value}, {"unit", shown.Unit}, {"source", Source(m, std::string(f.Name))}};
      }
      doc[std::string(group)] = std::move(values);
    }
    PrintJsonDocument(doc, out);
    return kExitComplete;
  }
  out << m.Name << (m.Family.empty() ? "" : " (" + m.Family + ")") << ", " << OriginText(m) << " library\n";
  if (m.Model) {
    out << "Viscosity: " << melt::MeltModelName(*m.Model) << '\n';
    for (const design::TViscosityParameter& p : design::ViscosityParameters(*m.Model)) {
      const auto it = m.Viscosity.find(p.Name);
      if (it == m.Viscosity.end()) continue;
      const TShownValue shown = ShownParameter(p.Name, it->second, units);
      out << "  " << p.Name << " = " << study::MessageNumber(shown.Value) << (shown.Unit.empty() ? "" : " ")
          << shown.Unit << '\n';
    }
    out << "  source: " << Source(m, "viscosity") << '\n';
  } else {
    out << "Viscosity: none (no cited viscosity law; --material takes this material only with --melt and its "
           "options)\n";
  }
  for (const std::string_view group : {"thermal", "processing"}) {
    // The heading waits for the first value found, so a group prints either its heading with
    // values or the single "none" line, and not a heading with nothing under it.
    bool any = false;
    for (const design::TMaterialFieldInfo& f : design::kMaterialFields) {
      const std::optional<double> v = m.Value(f.Id);
      if (f.Group != group || !v) continue;
      if (!any) out << (group == "thermal" ? "Thermal data:\n" : "Processing window:\n");
      any = true;
      const TShownValue shown = ShownField(f, *v, units);
      out << "  " << f.Name << " = " << study::MessageNumber(shown.Value) << ' ' << shown.Unit << '\n'
          << "    source: " << Source(m, std::string(f.Name)) << '\n';
    }
    if (!any) out << (group == "thermal" ? "Thermal data: none\n" : "Processing window: none\n");
  }
  return kExitComplete;
}

// The library, or a message on `err` and the status to return.
std::optional<design::TMaterialLibrary> LoadLibrary(std::ostream& err, int& status) {
  // On a fault `status` is set together with the empty result; on success it is left as the caller
  // had it. Callers may therefore return `status` whenever they get no library.
  try {
    return design::LoadMaterialLibrary();
  } catch (const TFault& e) {
    const TRejection refused = FaultRejection(e, melt::TUnitSystem::Legacy, '.');
    err << "morvane-cli materials: " << refused.Message << '\n';
    status = refused.Status;
    return std::nullopt;
  }
}

}  // namespace

int MaterialsCommand(const TArgs& args, std::ostream& out, std::ostream& err) {
  // Has to come before the parser below, whose "fit" entry exists for the help text and would not
  // run a fit. The word "fit" is dropped, so the fit's parser sees its own arguments first.
  if (!args.empty() && args.front() == "fit") return MaterialsFitCommand(TArgs(args.begin() + 1, args.end()), out, err);
  CLI::App app{
      "The materials library: polymer grades with their viscosity law, thermal data and processing window, "
      "each value with its source. The shipped library is read-only; add and remove change the user's "
      "($XDG_DATA_HOME/morvane/materials.json, ~/.local/share/... by default), whose materials take the "
      "place of shipped ones of the same name.",
      "morvane-cli materials"};
  // Exactly one subcommand per run, which lets list and show bind the same `json` variable without
  // one disturbing the other.
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 complete, 1 a material or library that cannot be used (the message says why), 64 "
      "unusable command line.\nExample: morvane-cli materials show LDPE --units si");
  bool json = false;
  std::string name;
  std::string file;
  std::string unitsText = "legacy";
  bool names = false;
  CLI::App* list = app.add_subcommand("list", "List the materials: name, family, viscosity model, library");
  CLI::Option* jsonList = list->add_flag("--json", json, "Print a JSON array of {name, family, model, source}");
  // --names is tested before the JSON form further down, so without this exclusion --json would be
  // silently ignored when both are given.
  list->add_flag("--names", names, "Print the names only, one a line (for scripts and shell completion)")
      ->excludes(jsonList);
  CLI::App* show = app.add_subcommand("show", "Every value of one material with its unit and its source");
  show->add_option("MATERIAL", name, "The material's name, as 'materials list' prints it")->required();
  show->add_flag("--json", json, "Print the values as JSON, each with its unit (in the --units system) and source");
  show->add_option("--units", unitsText,
                   "Units of the values shown, each with its unit: legacy (the report's: P s^(n-1), g/cm3, J/(g K), "
                   "degC, J/g; default), si (Pa s^n, kg/m3, kJ/(kg K), degC, kJ/kg) or us (lbf s^n/in2, lb/ft3, "
                   "Btu/(lb degF), degF, Btu/lb), as the studies' --units")
      ->option_text("legacy|si|us")
      ->check(CLI::IsMember({"legacy", "si", "us"}));
  CLI::App* add = app.add_subcommand("add",
                                     "Add the materials of a JSON file to the user's library (one of the "
                                     "same name is replaced)");
  add->add_option("FILE", file, "A materials library file, or one material object")->required();
  CLI::App* remove = app.add_subcommand("remove", "Remove materials from the user's library (never the shipped one)");
  // For --help and the manual only: "fit" has its own parser (cli/MaterialsFit.cpp), reached above.
  TFitArgs fitArgs;
  // The options are bound to the fields of fitArgs, so it must stay alive until the parse is over
  // even though its values are not read here.
  AddFitOptions(*app.add_subcommand("fit", "Fit a melt law to a rheometer's CSV ('morvane-cli materials fit --help')"),
                fitArgs);
  std::vector<std::string> removed;
  remove
      ->add_option("MATERIAL", removed,
                   "The material's name; several are removed together, and none when one is not in your library")
      ->required();
  // A status of 0 or more ends the run with that status; a negative one means the arguments were
  // accepted and the command goes on.
  if (const int status = ParseCommandLine(app, args, out, err); status >= 0) return status;

  int status = kExitComplete;
  if (list->parsed()) {
    const std::optional<design::TMaterialLibrary> library = LoadLibrary(err, status);
    if (library && names) {
      for (const TMaterial& m : library->Materials) out << m.Name << '\n';
      return kExitComplete;
    }
    // Without a library this returns the status LoadLibrary set, its message being already on
    // `err`.
    return library ? ListMaterials(*library, json, out) : status;
  }
  if (show->parsed()) {
    const std::optional<design::TMaterialLibrary> library = LoadLibrary(err, status);
    if (!library) return status;
    // The match may come from a shortened name, so the lookup below uses match.Name, the library's
    // full name, and not what the user typed.
    const design::TMaterialMatch match = design::MatchMaterial(library->Materials, name);
    if (!match.Found()) {
      err << "morvane-cli materials: " << MaterialMatchMessage(name, match) << '\n';
      return kExitInputRejected;
    }
    // Both dereferences rest on earlier checks: Found() means match.Name comes from this same
    // library, and IsMember limits unitsText to the three systems, with "legacy" when the option
    // is absent.
    return ShowMaterial(*library->Find(match.Name), json, *melt::UnitSystemByName(unitsText), out);
  }
  try {
    const std::filesystem::path user = design::UserMaterialsPath();
    if (add->parsed()) {
      // The whole file is loaded before the user's library is touched, so a fault in any of its
      // materials leaves by the catch below with nothing added.
      const std::vector<TMaterial> materials =
          design::LoadMaterialsFile(file, design::TMaterialOrigin::User, false, true);
      // A file that loads but holds no material is refused, instead of ending with status 0 after
      // doing nothing.
      if (materials.empty()) {
        err << "morvane-cli materials: " << study::Quoted(file) << " holds no material\n";
        return kExitInputRejected;
      }
      // replaced[i] belongs to materials[i]; the messages below depend on the two staying in the
      // same order.
      const std::vector<bool> replaced = design::AddUserMaterials(user, materials);
      for (std::size_t i = 0; i < materials.size(); ++i)
        out << (replaced[i] ? "Replaced " : "Added ") << study::Quoted(materials[i].Name) << " in " << user.string()
            << '\n';
      return kExitComplete;
    }
    // A name as the user typed it, for a message: a terminal shows it as text.
    const auto shown = [](const std::string& text) { return study::Quoted(design::ShownText(text)); };
    // One match per name in the order typed, which the loop below needs when it pairs matches[i]
    // with removed[i].
    const std::vector<design::TMaterialMatch> matches = design::RemoveUserMaterialsNamed(user, removed);
    // Success takes a match for every name. One miss sends the whole request to the explanations
    // below, where the names that did match are passed over.
    if (std::all_of(matches.begin(), matches.end(), [](const design::TMaterialMatch& m) { return m.Found(); })) {
      for (const design::TMaterialMatch& m : matches)
        out << "Removed " << shown(m.Name) << " from " << user.string() << '\n';
      return kExitComplete;
    }
    // Not the user's: say plainly whether it is a shipped one, which remove never changes.
    std::vector<TMaterial> shippedMaterials;
    // The shipped library is needed only to word the refusal. If it cannot be read, the list stays
    // empty and the message says the user's library lacks the name, so this second fault does not
    // hide the first.
    try {
      shippedMaterials =
          design::LoadMaterialsFile(design::ShippedMaterialsPath(), design::TMaterialOrigin::Shipped, false);
    } catch (const design::TMaterialError&) {
      shippedMaterials.clear();
    }
    for (std::size_t i = 0; i < removed.size(); ++i) {
      const design::TMaterialMatch& match = matches[i];
      if (match.Found()) continue;
      const std::string& n = removed[i];
      const design::TMaterialMatch shipped = design::MatchMaterial(shippedMaterials, n);
      // Ambiguity among the user's own materials is tested first: a name that fits two of them
      // gets this message even when it also picks a shipped grade.
      if (!match.Candidates.empty()) {
        err << "morvane-cli materials: " << design::MaterialMatchText(n, match) << " of your library (" << user.string()
            << "): give more of the name\n";
      } else if (shipped.Found()) {
        err << "morvane-cli materials: " << shown(shipped.Name)
            << " is a shipped material: remove takes materials out of your own library (" << user.string()
            << ") only, and the shipped library is never changed\n";
      } else {
        // The closest among the user's own.
        err << "morvane-cli materials: your library (" << user.string() << ") has no material " << shown(n);
        if (!match.Closest.empty()) err << "; the closest: " << design::MaterialNameList(match.Closest);
        err << '\n';
      }
    }
    // With several names, those that matched got no message above, and the user could take them
    // for removed. For a single name the refusal already says enough.
    if (removed.size() > 1) err << "morvane-cli materials: nothing is removed\n";
    return kExitInputRejected;
  } catch (const TFault& e) {
    const TRejection refused = FaultRejection(e, melt::TUnitSystem::Legacy, '.');
    err << "morvane-cli materials: " << refused.Message << '\n';
    return refused.Status;
  }
}

}  // namespace morvane::cli
