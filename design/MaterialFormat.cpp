// The materials library's file: reading it with every check and a message
// that says what and where, and writing it as the reader takes it back.
#include "design/MaterialFormat.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

#include "design/JsonLocator.h"
#include "design/PlainText.h"
#include "design/RegularFile.h"
#include "study/NumberFormat.h"

namespace morvane::design {
namespace {

using TJson = nlohmann::json;
using TOrderedJson = nlohmann::ordered_json;
using study::Quoted;

// Both constants are written by MaterialsToJson and demanded by TReader::Read, so changing either
// one makes the program refuse the libraries it has already written.
constexpr std::string_view kFormat = "morvane-materials";
constexpr int kVersion = 1;
// What a remove reads: four times what the reader takes, so that a library
// that grew too large (edited by hand, say) can be made small enough again.
constexpr std::size_t kRepairFileSize = 4 * kMaxMaterialsFileSize;

// Describes a JSON value for the "expected ..., found ..." messages. Numbers and strings show
// their content, while lists and objects are named by kind only, so a message does not grow with
// the value.
std::string Found(const TJson& value) {
  if (value.is_number()) return "the number " + value.dump();
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    // The limit counts bytes: a string of 41 bytes becomes its first 37 and three dots, 40 in all.
    // The cut may fall inside a multi-byte UTF-8 character, which is why the dump below replaces
    // broken sequences instead of throwing.
    if (text.size() > 40) text.replace(37, std::string::npos, "...");
    return "the string " + ShownText(TJson(text).dump(-1, ' ', false, TJson::error_handler_t::replace));
  }
  if (value.is_object()) return "an object";
  if (value.is_array()) return "a list";
  if (value.is_boolean()) return "true or false";
  return "null";
}

// The regular file at `path`, at most kMaxMaterialsFileSize bytes
// (kRepairFileSize for a repair), read without blocking on a FIFO or a
// device. An empty optional when it does not exist (and `mayBeMissing`);
// anything else that goes wrong throws.
std::optional<std::string> ReadLibraryFile(const std::filesystem::path& path, bool mayBeMissing,
                                           TMaterialReading reading = TMaterialReading::Checked) {
  const std::string where = "Cannot read the materials library " + Quoted(path.string()) + ": ";
  TRegularFileRead read =
      ReadRegularFile(path, reading == TMaterialReading::Repair ? kRepairFileSize : kMaxMaterialsFileSize);
  // Has to come before the general error test, which would turn an absent file into an exception.
  // Only ENOENT is forgiven; a file that exists but cannot be opened still throws.
  if (read.Error == ENOENT && mayBeMissing) return std::nullopt;
  if (read.Error != 0) throw TMaterialError(where + std::strerror(read.Error));
  if (read.NotRegular) throw TMaterialError(where + "not a regular file");
  if (read.TooLarge) throw TMaterialError(where + "larger than 4 MiB, too large for a library");
  // The move is needed because Text is a member of a local, which a plain return would copy.
  return std::move(read.Text);
}

// The checks of one parsed text; every failure names the line, the material
// and the field.
class TReader {
 public:
  // Text_ is a reference, so the text must outlive the reader; ParseMaterials builds the reader
  // and uses it within one expression.
  TReader(const std::string& text, TMaterialOrigin origin, TMaterialReading reading)
      : Text_(text), Where_(text), Origin_(origin), Reading_(reading) {}

  // Checks the top level from the outside in, then hands each entry to ReadMaterial. Repeated keys
  // are looked for first, and in the text itself, because the parsed tree keeps a single value per
  // key and no longer shows the repeat.
  std::vector<TMaterial> Read(const TJson& root, bool single) {
    if (const std::optional<TDuplicateKey> duplicate = FindDuplicateKey(Text_)) {
      const std::optional<std::size_t> line = Where_.RepeatLineOf(duplicate->Path);
      throw TMaterialError((line ? "line " + std::to_string(*line) + ", " : std::string()) + "the key " +
                           ShownText(Quoted(duplicate->Key)) + " is given twice in one object");
    }
    if (!root.is_object()) Fail("", "", "expected a JSON object, found " + Found(root));
    // With `single`, a root without "format" is taken as one bare material, and its empty base
    // path makes field paths start at the root. A root that has "format" is read as a whole
    // library even then.
    if (single && !root.contains("format")) return {ReadMaterial(root, "", "the material")};
    for (const auto& [key, value] : root.items())
      if (key != "format" && key != "version" && key != "materials") Fail(key, "", "unknown field");
    const TJson& format = Required(root, "", "format", "the file");
    // The type is tested first because get<std::string>() throws the JSON library's own exception
    // on anything but a string.
    if (!format.is_string() || format.get<std::string>() != kFormat)
      Fail("format", "",
           "expected " + Quoted(kFormat) + ", found " + Found(format) + ": this is not a materials library");
    const TJson& version = Required(root, "", "version", "the file");
    // Only an integer literal passes: 1.0 is parsed as a floating-point number and is refused, as
    // is "1".
    if (!version.is_number_integer() || version.get<std::int64_t>() != kVersion)
      Fail("version", "",
           "version " + ShownText(version.dump()) + " is not one this program reads (it reads version " +
               std::to_string(kVersion) + ")");
    const TJson& list = Required(root, "", "materials", "the file");
    if (!list.is_array()) Fail("materials", "", "expected a list, found " + Found(list));
    std::vector<TMaterial> materials;
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Paths count from 0 and messages from 1: the first entry has the path "materials[0]" and is
      // called "material 1" until its name is known.
      const std::string path = "materials[" + std::to_string(i) + "]";
      TMaterial material = ReadMaterial(list[i], path, "material " + std::to_string(i + 1));
      // Names are compared byte for byte, so two that differ only in case count as two materials.
      for (const TMaterial& other : materials)
        if (other.Name == material.Name)
          Fail(path + ".name", "", "the material " + Quoted(material.Name) + " is given twice");
      materials.push_back(std::move(material));
    }
    return materials;
  }

 private:
  [[noreturn]] void Fail(const std::string& path, const std::string& material, const std::string& what) const {
    const std::size_t line = Where_.LineOf(path).value_or(1);
    // "materials[3].viscosity.flow-index" is the field "viscosity.flow-index" of the material named.
    std::string field = path;
    if (path.rfind("materials[", 0) == 0) {
      const std::size_t close = path.find(']');
      // Skips the bracket and the dot after it. In "materials[3].viscosity.flow-index" the bracket
      // is at 11, so the field starts at 13; "materials[3]" has only 12 characters and leaves the
      // field empty.
      field = close + 2 < path.size() ? path.substr(close + 2) : std::string();
    }
    std::string where = "line " + std::to_string(line) + ", ";
    if (!material.empty()) where += material + ", ";
    if (!field.empty()) where += ShownText(field) + ": ";
    throw TMaterialError(where + what);
  }

  // The reference returned points into `object` and lives as long as it does. A missing key has no
  // line of its own, so the failure is placed at the object that should hold it; at the root the
  // `material` text is dropped.
  const TJson& Required(const TJson& object, const std::string& path, const std::string& key,
                        const std::string& material) const {
    if (!object.contains(key)) Fail(path, path.empty() ? "" : material, Quoted(key) + " is missing");
    return object.at(key);
  }

  double Number(const TJson& value, const std::string& path, const std::string& material) const {
    if (!value.is_number()) Fail(path, material, "expected a number, found " + Found(value));
    const double number = value.get<double>();
    if (!std::isfinite(number)) Fail(path, material, "the number " + value.dump() + " is too large");
    return number;
  }

  // An empty string is refused, not read as absent: a material without a family must leave the key
  // out.
  std::string Text(const TJson& value, const std::string& path, const std::string& material) const {
    if (!value.is_string()) Fail(path, material, "expected a string, found " + Found(value));
    std::string text = value.get<std::string>();
    if (text.empty()) Fail(path, material, "must not be empty");
    return text;
  }

  // Reads the name before anything else so that later messages can use it; until then `counted`
  // stands in. The origin comes from the caller, as the file does not record it.
  TMaterial ReadMaterial(const TJson& json, const std::string& base, const std::string& counted) const {
    const auto at = [&](const std::string& key) { return base.empty() ? key : base + "." + key; };
    if (!json.is_object()) Fail(base, counted, "expected a material as an object, found " + Found(json));
    TMaterial material;
    material.Origin = Origin_;
    if (!json.contains("name")) Fail(base, counted, "\"name\" is missing");
    material.Name = Text(json.at("name"), at("name"), counted);
    // The name has not met the text rule yet, and outside a checked reading it never will, so it
    // goes through ShownText before it enters a message.
    const std::string named = "material " + ShownText(Quoted(material.Name), kMaxNameBytes);
    for (const auto& [key, value] : json.items())
      if (key != "name" && key != "family" && key != "viscosity" && key != "thermal" && key != "processing" &&
          key != "source")
        Fail(at(key), named, "unknown field");
    if (json.contains("family")) material.Family = Text(json.at("family"), at("family"), named);
    if (json.contains("viscosity")) ReadViscosity(json.at("viscosity"), at("viscosity"), named, material);
    for (const std::string_view groupName : {"thermal", "processing"}) {
      const std::string group(groupName);
      if (!json.contains(group)) continue;
      const TJson& values = json.at(group);
      if (!values.is_object()) Fail(at(group), named, "expected an object, found " + Found(values));
      for (const auto& [key, value] : values.items()) {
        const std::string& name = key;
        const std::string path = at(std::string(group).append(".").append(name));
        // Name and group must both match, so a known field placed under the other group is refused
        // as unknown.
        const auto field =
            std::find_if(kMaterialFields.begin(), kMaterialFields.end(),
                         [&](const TMaterialFieldInfo& f) { return f.Name == name && f.Group == group; });
        if (field == kMaterialFields.end()) Fail(path, named, "unknown field");
        material.Values[field->Id] = Number(value, path, named);
      }
    }
    if (json.contains("source")) {
      const TJson& sources = json.at("source");
      if (!sources.is_object()) Fail(at("source"), named, "expected an object, found " + Found(sources));
      // No key is refused at this point; the checks below get the whole map along with the values
      // it belongs to.
      for (const auto& [key, value] : sources.items()) material.Sources[key] = Text(value, at("source." + key), named);
    }
    try {
      // The text rule is applied in a checked reading only; the values are checked in every
      // reading. Both run once the material is complete, since a value and its source sit in
      // different parts of the object.
      if (Reading_ == TMaterialReading::Checked) CheckMaterialText(material);
      CheckMaterialValues(material);
    } catch (const TMaterialError& e) {
      // Throws the refusal again with the line where the material stands, which the check itself
      // cannot know.
      Fail(base, "", e.what());
    }
    return material;
  }

  // The model is resolved first because it decides which parameters are allowed and which are
  // required. An optional parameter left out stays absent from the map instead of being stored as
  // 0, so writing the material back does not add it.
  void ReadViscosity(const TJson& json, const std::string& path, const std::string& named, TMaterial& material) const {
    if (!json.is_object()) Fail(path, named, "expected an object, found " + Found(json));
    const TJson& model = Required(json, path, "model", named);
    const std::optional<melt::TMeltModel> id =
        model.is_string() ? melt::MeltModelByName(model.get<std::string>()) : std::nullopt;
    if (!id)
      Fail(path + ".model", named, "expected " + std::string(melt::MeltModelNames()) + ", found " + Found(model));
    material.Model = *id;
    const std::vector<TViscosityParameter> parameters = ViscosityParameters(*id);
    for (const auto& [key, value] : json.items()) {
      const std::string& name = key;
      if (name == "model") continue;
      const std::string at = std::string(path).append(".").append(name);
      if (std::none_of(parameters.begin(), parameters.end(),
                       [&](const TViscosityParameter& p) { return p.Name == name; }))
        Fail(at, named, "not a parameter of a " + model.get<std::string>() + " melt");
      material.Viscosity[name] = Number(value, at, named);
    }
    // Runs after the loop over the keys, so an unknown parameter is reported before a missing one.
    for (const TViscosityParameter& p : parameters)
      if (!p.Optional && !material.Viscosity.contains(p.Name)) Fail(path, named, Quoted(p.Name) + " is missing");
  }

  const std::string& Text_;
  TJsonLocator Where_;
  TMaterialOrigin Origin_;
  TMaterialReading Reading_;
};

std::vector<TMaterial> ParseMaterials(const std::string& text, TMaterialOrigin origin, bool single,
                                      TMaterialReading reading) {
  TJson root;
  try {
    root = TJson::parse(text);
  } catch (const TJson::parse_error& e) {
    // The parser counts bytes from 1 and LineAndColumn is given an offset from 0: byte 5 becomes
    // 4. The test keeps a 0 from wrapping round to a huge unsigned value.
    const auto [line, column] = LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0);
    std::string reason = e.what();
    if (const std::size_t at = reason.find("column "); at != std::string::npos)
      if (const std::size_t colon = reason.find(": ", at); colon != std::string::npos) reason.erase(0, colon + 2);
    throw TMaterialError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": not valid JSON (" +
                         ShownText(reason) + ")");
  } catch (const TJson::exception& e) {
    // Takes what is not a syntax error, such as a number too large for a double (1e999). This
    // handler must follow the one for parse_error, which derives from the same base.
    throw TMaterialError(std::string("not valid JSON: ") + ShownText(e.what()));
  }
  return TReader(text, origin, reading).Read(root, single);
}

}  // namespace

// A missing file that may be missing gives an empty list. The file is read outside the try because
// ReadLibraryFile already puts the path in its messages; only the parser's need it added.
std::vector<TMaterial> ReadMaterialsFile(const std::filesystem::path& path, TMaterialOrigin origin, bool mayBeMissing,
                                         bool single, TMaterialReading reading) {
  const std::optional<std::string> text = ReadLibraryFile(path, mayBeMissing, reading);
  if (!text) return {};
  try {
    return ParseMaterials(*text, origin, single, reading);
  } catch (const TMaterialError& e) {
    throw TMaterialError("Cannot read the materials library " + Quoted(path.string()) + ": " + e.what());
  }
}

std::vector<TMaterial> MaterialsFromJson(const std::string& text, TMaterialOrigin origin, bool single) {
  return ParseMaterials(text, origin, single, TMaterialReading::Checked);
}

// Uses the ordered JSON type so that keys come out in the order they are set here. Each material
// is validated before it is written, so one bad material throws and no text is returned. Names are
// not compared, so the caller must pass distinct ones for Read to accept the result.
std::string MaterialsToJson(const std::vector<TMaterial>& materials) {
  TOrderedJson doc;
  doc["format"] = kFormat;
  doc["version"] = kVersion;
  TOrderedJson list = TOrderedJson::array();
  for (const TMaterial& m : materials) {
    ValidateMaterial(m);
    TOrderedJson json;
    json["name"] = m.Name;
    // Left out when empty, because the reader refuses an empty string.
    if (!m.Family.empty()) json["family"] = m.Family;
    if (m.Model) {
      TOrderedJson viscosity;
      viscosity["model"] = melt::MeltModelName(*m.Model);
      // Goes through the model's parameter list rather than the map, which would sort the keys by
      // name.
      for (const TViscosityParameter& p : ViscosityParameters(*m.Model))
        if (const auto it = m.Viscosity.find(p.Name); it != m.Viscosity.end()) viscosity[p.Name] = it->second;
      json["viscosity"] = std::move(viscosity);
    }
    for (const std::string_view group : {"thermal", "processing"}) {
      TOrderedJson values = TOrderedJson::object();
      // The table gives the order and the group; a group without values is not written at all.
      for (const TMaterialFieldInfo& f : kMaterialFields)
        if (f.Group == group)
          if (const std::optional<double> v = m.Value(f.Id)) values[std::string(f.Name)] = *v;
      if (!values.empty()) json[std::string(group)] = std::move(values);
    }
    // Follows the order of the values above: the law's source first, then the fields in table
    // order.
    TOrderedJson sources = TOrderedJson::object();
    if (const auto it = m.Sources.find("viscosity"); it != m.Sources.end()) sources["viscosity"] = it->second;
    for (const TMaterialFieldInfo& f : kMaterialFields)
      if (const auto it = m.Sources.find(std::string(f.Name)); it != m.Sources.end())
        sources[std::string(f.Name)] = it->second;
    json["source"] = std::move(sources);
    list.push_back(std::move(json));
  }
  doc["materials"] = std::move(list);
  try {
    // dump throws on text that is not valid UTF-8. The handler turns that into TMaterialError, so
    // callers need not know the JSON library's exceptions.
    return doc.dump(2) + "\n";
  } catch (const TOrderedJson::type_error&) {
    throw TMaterialError("a material's text is not UTF-8");
  }
}

// Fixes the reading to Checked, so the text rule and the normal size limit both apply.
std::vector<TMaterial> LoadMaterialsFile(const std::filesystem::path& path, TMaterialOrigin origin, bool mayBeMissing,
                                         bool single) {
  return ReadMaterialsFile(path, origin, mayBeMissing, single, TMaterialReading::Checked);
}

}  // namespace morvane::design
