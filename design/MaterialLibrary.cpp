// The materials library: reading and checking the files, merging the shipped
// and the user's, saving the user's, and applying a material to a melt.
#include "design/MaterialLibrary.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "design/AtomicFile.h"
#include "design/JsonLocator.h"
#include "design/PlainText.h"
#include "design/RegularFile.h"
#include "melt/Units.h"
#include "study/NumberFormat.h"

namespace morvane::design {
namespace {

using TJson = nlohmann::json;
using TOrderedJson = nlohmann::ordered_json;
using study::Quoted;

// MaterialsToJson writes this name and the version below, and TReader::Read demands both. The
// version is compared for equality, so raising it makes the reader refuse each library saved with
// the old number unless Read learns to take both.
constexpr std::string_view kFormat = "morvane-materials";
constexpr int kVersion = 1;
// A library of a few hundred grades is well below this.
constexpr std::size_t kMaxFileSize = std::size_t{4} << 20;
// What a remove reads: four times what the reader takes, so that a library
// that grew too large (edited by hand, say) can be made small enough again.
constexpr std::size_t kRepairFileSize = 4 * kMaxFileSize;

// Says what was found where something else was expected, for the end of an error message. The
// kinds are tried in turn, and null is what remains for a parsed document once the others are
// ruled out.
std::string Found(const TJson& value) {
  if (value.is_number()) return "the number " + value.dump();
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    // Lengths here are bytes: a text of 41 bytes or more keeps its first 37 and gets three dots,
    // so it comes out at 40.
    if (text.size() > 40) text.replace(37, std::string::npos, "...");
    // The cut above may fall inside a UTF-8 sequence. A strict dump would throw on that and hide
    // the real error, so the broken bytes are replaced instead.
    return "the string " + ShownText(TJson(text).dump(-1, ' ', false, TJson::error_handler_t::replace));
  }
  if (value.is_object()) return "an object";
  if (value.is_array()) return "a list";
  if (value.is_boolean()) return "true or false";
  return "null";
}

// The melt option behind a viscosity parameter's name, none for a Newtonian
// grade's viscosity.
std::optional<melt::TMeltVariable> OptionOf(const std::string& name) { return melt::MeltVariableByName(name); }

// A viscosity parameter in SI to the melt's units: P, P s^(n-1), dyn/cm2,
// degC (the WLF D2 is published in K).
double ParameterToMelt(const std::string& name, double si) {
  // The Newtonian viscosity is tested first because it is a study input and not a melt option, so
  // the lookup by name below is not the way to its unit.
  if (name == kNewtonianViscosityKey) return melt::ToLegacy(melt::TQuantity::Viscosity, melt::TUnitSystem::Si, si);
  const std::optional<melt::TMeltVariable> option = OptionOf(name);
  if (!option) return si;
  // WlfD2 is a point on the temperature scale, so it is shifted and not scaled: 373.15 K becomes
  // 100 degC. An option without a quantity has no unit to convert and passes through unchanged.
  if (*option == melt::TMeltVariable::WlfD2) return si + melt::kAbsoluteZero;
  const std::optional<melt::TQuantity> quantity = melt::MeltVariableInfo(*option).Quantity;
  return quantity ? melt::ToLegacy(*quantity, melt::TUnitSystem::Si, si) : si;
}

// The melt the material's law describes, in the melt's units, without a
// temperature; the Newtonian viscosity (P) goes to `newtonianViscosity`.
melt::TMeltOptions MeltOf(const TMaterial& material, double& newtonianViscosity) {
  melt::TMeltOptions options;
  // The caller must know that the material has a model, since the optional is read without a test.
  // CheckMaterialValues calls this inside its own test for a model, and ApplyMaterial only where
  // the model is certain to be there.
  options.Melt.Model = *material.Model;
  for (const auto& [name, value] : material.Viscosity) {
    if (name == kNewtonianViscosityKey) {
      // The caller's variable is written only when the material holds this key. Otherwise it keeps
      // its starting value, which CheckMaterialValues uses to detect a missing viscosity (it
      // starts at 0) and ApplyMaterial to fall back on the default input.
      newtonianViscosity = ParameterToMelt(name, value);
      continue;
    }
    if (const std::optional<melt::TMeltVariable> option = OptionOf(name))
      melt::MeltVariableInfo(*option).Set(options, ParameterToMelt(name, value));
  }
  return options;
}

// How a library is read: with every check, or, to take materials out of one
// that the checks refuse, without the text rule and with a larger size, so
// that the user can remove what keeps their library from being read.
enum class TReading { Checked, Repair };

// The regular file at `path`, at most kMaxFileSize bytes (kRepairFileSize
// for a repair), read without blocking on a FIFO or a device. An empty
// optional when it does not exist (and `mayBeMissing`); anything else that
// goes wrong throws.
std::optional<std::string> ReadLibraryFile(const std::filesystem::path& path, bool mayBeMissing,
                                           TReading reading = TReading::Checked) {
  const std::string where = "Cannot read the materials library " + Quoted(path.string()) + ": ";
  TRegularFileRead read = ReadRegularFile(path, reading == TReading::Repair ? kRepairFileSize : kMaxFileSize);
  // A missing file must be tested before the general error, or a user who has not saved a material
  // yet would get an error instead of an empty library. Without mayBeMissing the same ENOENT goes
  // on to the next line and throws.
  if (read.Error == ENOENT && mayBeMissing) return std::nullopt;
  if (read.Error != 0) throw TMaterialError(where + std::strerror(read.Error));
  if (read.NotRegular) throw TMaterialError(where + "not a regular file");
  if (read.TooLarge) throw TMaterialError(where + "larger than 4 MiB, too large for a library");
  return std::move(read.Text);
}

// The two halves of ValidateMaterial: the text rule (design/PlainText.h)
// for the name, the family and the sources, and everything else.
void CheckMaterialText(const TMaterial& material);
void CheckMaterialValues(const TMaterial& material);

// The checks of one parsed text; every failure names the line, the material
// and the field.
class TReader {
 public:
  TReader(const std::string& text, TMaterialOrigin origin, TReading reading)
      : Text_(text), Where_(text), Origin_(origin), Reading_(reading) {}

  // Turns the parsed tree into materials, or throws at the first thing wrong. The text is needed
  // beside the tree, because the tree holds no line numbers and no trace of repeated keys.
  std::vector<TMaterial> Read(const TJson& root, bool single) {
    // The parser keeps one value for a key that is given twice, so the tree cannot show the
    // repeat. It is looked for in the text, before a value that may be the wrong one of the two is
    // used.
    if (const std::optional<TDuplicateKey> duplicate = FindDuplicateKey(Text_)) {
      const std::optional<std::size_t> line = Where_.RepeatLineOf(duplicate->Path);
      throw TMaterialError((line ? "line " + std::to_string(*line) + ", " : std::string()) + "the key " +
                           ShownText(Quoted(duplicate->Key)) + " is given twice in one object");
    }
    if (!root.is_object()) Fail("", "", "expected a JSON object, found " + Found(root));
    // With single, the absence of "format" is what marks a lone material. Its base path is empty,
    // so its fields are located as "viscosity.model" and not as "materials[0].viscosity.model". An
    // object that does have "format" is held to the whole document's rules.
    if (single && !root.contains("format")) return {ReadMaterial(root, "", "the material")};
    for (const auto& [key, value] : root.items())
      if (key != "format" && key != "version" && key != "materials") Fail(key, "", "unknown field");
    const TJson& format = Required(root, "", "format", "the file");
    if (!format.is_string() || format.get<std::string>() != kFormat)
      Fail("format", "",
           "expected " + Quoted(kFormat) + ", found " + Found(format) + ": this is not a materials library");
    const TJson& version = Required(root, "", "version", "the file");
    // The number must be written as an integer: 1 passes, while 1.0 is stored as a floating-point
    // number and is refused, as is the string "1".
    if (!version.is_number_integer() || version.get<std::int64_t>() != kVersion)
      Fail("version", "",
           "version " + ShownText(version.dump()) + " is not one this program reads (it reads version " +
               std::to_string(kVersion) + ")");
    const TJson& list = Required(root, "", "materials", "the file");
    if (!list.is_array()) Fail("materials", "", "expected a list, found " + Found(list));
    std::vector<TMaterial> materials;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string path = "materials[" + std::to_string(i) + "]";
      // Until its name is read, a material is known by its place in the list counted from 1, so
      // the entry at path materials[0] is "material 1" in a message.
      TMaterial material = ReadMaterial(list[i], path, "material " + std::to_string(i + 1));
      // Names are compared byte for byte, so "LDPE" and "ldpe" are two materials. Adding, merging
      // and removing find a material by its name and rely on a library holding each name once.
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
      // In "materials[3].viscosity.flow-index" the bracket closes at index 11, so the field starts
      // at 13, past the dot. For "materials[3]" alone, 13 is beyond its 12 characters and the
      // field is empty: the error concerns the material as a whole.
      const std::size_t close = path.find(']');
      field = close + 2 < path.size() ? path.substr(close + 2) : std::string();
    }
    std::string where = "line " + std::to_string(line) + ", ";
    if (!material.empty()) where += material + ", ";
    if (!field.empty()) where += ShownText(field) + ": ";
    throw TMaterialError(where + what);
  }

  const TJson& Required(const TJson& object, const std::string& path, const std::string& key,
                        const std::string& material) const {
    // A missing key has no line of its own, so the error points at the object that should hold it.
    // At the root the path is empty and the holder's name is dropped, which leaves just the line
    // and the missing key.
    if (!object.contains(key)) Fail(path, path.empty() ? "" : material, Quoted(key) + " is missing");
    // The reference points into the parsed tree, so it holds as long as the tree does.
    // ParseMaterials keeps the root alive for the whole reading.
    return object.at(key);
  }

  double Number(const TJson& value, const std::string& path, const std::string& material) const {
    if (!value.is_number()) Fail(path, material, "expected a number, found " + Found(value));
    const double number = value.get<double>();
    if (!std::isfinite(number)) Fail(path, material, "the number " + value.dump() + " is too large");
    return number;
  }

  std::string Text(const TJson& value, const std::string& path, const std::string& material) const {
    if (!value.is_string()) Fail(path, material, "expected a string, found " + Found(value));
    std::string text = value.get<std::string>();
    // Since an empty string is refused here, MaterialsToJson has to leave out an empty family;
    // writing it as "" would give a file that this reader does not take back.
    if (text.empty()) Fail(path, material, "must not be empty");
    return text;
  }

  TMaterial ReadMaterial(const TJson& json, const std::string& base, const std::string& counted) const {
    // Turns a key of this material into a path from the root: "name" stays "name" for a lone
    // material and becomes "materials[0].name" in a list.
    const auto at = [&](const std::string& key) { return base.empty() ? key : base + "." + key; };
    if (!json.is_object()) Fail(base, counted, "expected a material as an object, found " + Found(json));
    TMaterial material;
    material.Origin = Origin_;
    // Required is not used here, because with an empty base path it would drop the label that says
    // which material lacks the name.
    if (!json.contains("name")) Fail(base, counted, "\"name\" is missing");
    material.Name = Text(json.at("name"), at("name"), counted);
    // From here on errors give the material's name in place of its number, which is why the name
    // is read before the other fields are looked at.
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
        // Both the name and the group must match, so "melting-point" under "processing" is an
        // unknown field although it is a known one under "thermal".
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
      for (const auto& [key, value] : sources.items()) material.Sources[key] = Text(value, at("source." + key), named);
    }
    // The checks work on the finished material, since some of them compare its parts: values with
    // their sources, and the lowest melt temperature with the highest. They know no lines, so
    // their errors are caught here and given the line of the material.
    try {
      // A repair leaves out the text rule alone. The values are still checked, so a library with a
      // faulty number or a missing source is refused for a repair too.
      if (Reading_ == TReading::Checked) CheckMaterialText(material);
      CheckMaterialValues(material);
    } catch (const TMaterialError& e) {
      // The material is passed as empty because the check's message already starts with its name;
      // giving it here would name the material twice.
      Fail(base, "", e.what());
    }
    return material;
  }

  void ReadViscosity(const TJson& json, const std::string& path, const std::string& named, TMaterial& material) const {
    if (!json.is_object()) Fail(path, named, "expected an object, found " + Found(json));
    // The model comes first because it decides which other keys are allowed and which are
    // required.
    const TJson& model = Required(json, path, "model", named);
    // A model that is not a string ends up as no model, just like an unknown name, so both get the
    // same message with the accepted names and what was found.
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
      // A parameter of another law is refused and not skipped, so "flow-index" in a Newtonian
      // material is an error. This also means that MeltOf meets no stray name in a material that
      // was read from a file.
      if (std::none_of(parameters.begin(), parameters.end(),
                       [&](const TViscosityParameter& p) { return p.Name == name; }))
        Fail(at, named, "not a parameter of a " + model.get<std::string>() + " melt");
      material.Viscosity[name] = Number(value, at, named);
    }
    // Optional parameters may be missing and are then simply not in the map. They are given no
    // value here; ApplyMaterial takes them as 0.
    for (const TViscosityParameter& p : parameters)
      if (!p.Optional && !material.Viscosity.contains(p.Name)) Fail(path, named, Quoted(p.Name) + " is missing");
  }

  // This is a reference, so the text must outlive the reader. ParseMaterials meets this by using
  // the reader as a temporary within one statement.
  const std::string& Text_;
  TJsonLocator Where_;
  TMaterialOrigin Origin_;
  TReading Reading_;
};

// The common opening of the errors from the checks and from MaterialFromFit. The reader counts on
// the name being in it when it passes such an error on.
std::string Message(const std::string& material, const std::string& what) {
  return "material " + ShownText(Quoted(material), kMaxNameBytes) + ": " + what;
}

std::string HomeShare() {
  // A HOME that is unset, empty or relative is refused. With a relative one the library's place
  // would change with the directory the program is started in.
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/')
    throw TMaterialError(
        "Cannot find the user's materials library: neither XDG_DATA_HOME nor HOME is an absolute path");
  return std::string(home) + "/.local/share";
}

[[noreturn]] void SaveFailed(const std::filesystem::path& path, const std::string& what, int error) {
  // An error of 0 means that no system call failed, as when the library is too large or a material
  // is not valid, and then no system message is added.
  throw TMaterialError("Cannot save the materials library " + Quoted(path.string()) + ": " + what +
                       (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
}

// Held while the user's library is read, changed and saved: two runs that
// add or remove at once take turns, so neither loses the other's change.
// The lock is a file beside the library ("materials.json.lock"), kept.
class TLibraryLock {
 public:
  explicit TLibraryLock(const std::filesystem::path& path) {
    std::error_code ec;
    // The directory has to be there before the lock file can be made in it. A bare file name has
    // no parent, and asking for an empty path to be created would fail.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) SaveFailed(path, "cannot make its directory", ec.value());
    const std::string lock = path.string() + ".lock";
    // O_NOFOLLOW makes the open fail when the lock's name is a symbolic link, and O_CLOEXEC keeps
    // a program started meanwhile from inheriting the descriptor and, with it, the lock.
    // O_NONBLOCK concerns the opening; flock below still waits for its turn.
    Fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (Fd_ < 0) SaveFailed(path, "cannot open " + Quoted(lock), errno);
    // Waits as long as another run holds the lock. A signal can end the wait early with EINTR,
    // which is no failure, so the call is made again.
    while (::flock(Fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      // The error is kept before close, which may change errno. The descriptor has to be closed by
      // hand here, since the destructor does not run for an object whose constructor throws.
      const int error = errno;
      ::close(Fd_);
      SaveFailed(path, "cannot lock " + Quoted(lock), error);
    }
  }
  // Closing the descriptor gives up the lock. Deleting the file as well would break the turns: a
  // run waiting on the deleted file and a run that creates a new one would each get a lock of
  // their own.
  ~TLibraryLock() { ::close(Fd_); }
  // A copy would close the same descriptor a second time and could release the lock while the
  // library is still being changed.
  TLibraryLock(const TLibraryLock&) = delete;
  TLibraryLock& operator=(const TLibraryLock&) = delete;

 private:
  int Fd_ = -1;
};

// Saves `materials` as the user's library, refusing before anything is
// written a library that the reader would refuse: a material that is not
// valid, or a file larger than kMaxFileSize.
void SaveUserMaterials(const std::filesystem::path& path, const std::vector<TMaterial>& materials) {
  std::string text;
  try {
    // The whole text is made in memory before the target is opened, so a refused material or a
    // text that is too large is found while the file on disk is still untouched.
    text = MaterialsToJson(materials);
  } catch (const TMaterialError& e) {
    SaveFailed(path, e.what(), 0);
  }
  if (text.size() > kMaxFileSize)
    SaveFailed(path,
               "it would be " + std::to_string(text.size()) +
                   " bytes, larger than the 4 MiB a library may have, and is left as it was",
               0);
  TAtomicFile target;
  // The three steps run in this order and stop at the first that fails; the target then tells
  // which step it was and the system error.
  if (!target.Open(path) || !target.Write(text) || !target.Commit())
    SaveFailed(path, target.FailedStep(), target.Error());
}

}  // namespace

// The rows must stand in the order of TMaterialField, because MaterialFieldInfo uses the enum's
// value as an index. A new field needs its row at the same position. The second and third columns
// are the key and the group in the file, the unit decides the range check, and the order is also
// the order of writing.
const std::vector<TMaterialFieldInfo> kMaterialFields = {
    {TMaterialField::BulkDensity, "bulk-density", "thermal", TMaterialUnit::Density, "Bulk density"},
    {TMaterialField::SolidDensity, "solid-density", "thermal", TMaterialUnit::Density, "Solid density"},
    {TMaterialField::MeltDensity, "melt-density", "thermal", TMaterialUnit::Density, "Melt density"},
    {TMaterialField::SolidHeatCapacity, "solid-heat-capacity", "thermal", TMaterialUnit::HeatCapacity,
     "Solid heat capacity"},
    {TMaterialField::MeltHeatCapacity, "melt-heat-capacity", "thermal", TMaterialUnit::HeatCapacity,
     "Melt heat capacity"},
    {TMaterialField::MeltThermalConductivity, "melt-thermal-conductivity", "thermal", TMaterialUnit::Conductivity,
     "Melt thermal conductivity"},
    {TMaterialField::MeltingPoint, "melting-point", "thermal", TMaterialUnit::Temperature, "Melting point"},
    {TMaterialField::GlassTransition, "glass-transition", "thermal", TMaterialUnit::Temperature,
     "Glass transition (softening)"},
    {TMaterialField::HeatOfFusion, "heat-of-fusion", "thermal", TMaterialUnit::SpecificEnthalpy, "Heat of fusion"},
    {TMaterialField::MeltTemperatureMin, "melt-temperature-min", "processing", TMaterialUnit::Temperature,
     "Melt temperature, lowest"},
    {TMaterialField::MeltTemperatureMax, "melt-temperature-max", "processing", TMaterialUnit::Temperature,
     "Melt temperature, highest"},
    {TMaterialField::DegradationLimit, "degradation-limit", "processing", TMaterialUnit::Temperature,
     "Degradation limit"},
};

// A plain index without a bounds check, which is right only while the table has one row for each
// enumerator, in the enum's order.
const TMaterialFieldInfo& MaterialFieldInfo(TMaterialField field) {
  return kMaterialFields[static_cast<std::size_t>(field)];
}

// A field that the material does not hold gives no value rather than 0, so callers can tell an
// unknown property from a number.
std::optional<double> TMaterial::Value(TMaterialField field) const {
  const auto it = Values.find(field);
  return it == Values.end() ? std::nullopt : std::optional<double>(it->second);
}

// Derives a law's parameters from the melt options instead of keeping a second list. The reader,
// the writer and ApplyMaterial all go by this result, so a parameter added here is accepted, saved
// and applied together. Its order is the order in the file.
std::vector<TViscosityParameter> ViscosityParameters(melt::TMeltModel model) {
  std::vector<TViscosityParameter> parameters;
  if (model == melt::TMeltModel::Newtonian) parameters.push_back({std::string(kNewtonianViscosityKey), false, "Pa s"});
  for (const melt::TMeltVariable id : melt::kMeltVariablesShown) {
    const melt::TMeltVariableInfo& option = melt::MeltVariableInfo(id);
    // These three are melt options but not part of a material's viscosity law: the temperature and
    // the clearance belong to the run, and the heat capacity is kept among the thermal values.
    if (!melt::UsesVariable(option, model) || id == melt::TMeltVariable::MeltTemperature ||
        id == melt::TMeltVariable::FlightClearance || id == melt::TMeltVariable::HeatCapacity)
      continue;
    // A law is usable without these three: ApplyMaterial sets a missing one to 0. The reader
    // refuses a material that lacks another of its law's parameters.
    const bool optional = id == melt::TMeltVariable::ReferenceTemperature ||
                          id == melt::TMeltVariable::TemperatureSensitivity ||
                          id == melt::TMeltVariable::InfiniteShearViscosity;
    std::string_view unit;
    // Here the file's unit differs from what the option's quantity would give, since D2 is kept
    // absolute. ParameterToMelt makes the matching exception when it converts. An option without a
    // quantity is left with an empty unit.
    if (id == melt::TMeltVariable::WlfD2) {
      unit = "K";
    } else if (option.Quantity) {
      unit = melt::UnitLabel(*option.Quantity, melt::TUnitSystem::Si);
    }
    parameters.push_back({std::string(option.Name), optional, unit});
  }
  return parameters;
}

namespace {

// The fit's name of a parameter and the library's (the melt option's) name
// of the same value. Both are SI, and D2 is absolute (K) in both.
struct TFitKey {
  std::string_view Fit;
  std::string_view Library;
};
// MaterialFromFit looks each parameter up by the first name and stores it under the second. The
// values are copied as they are, so both sides of a row must mean the same value in the same unit.
constexpr TFitKey kFitKeys[] = {
    {"m", "consistency"},
    {"n", "flow-index"},
    {"b", "temperature-sensitivity"},
    {"T0", "reference-temperature"},
    {"eta0", "zero-shear-viscosity"},
    {"lambda", "relaxation-time"},
    {"a", "yasuda-a"},
    {"eta_inf", "infinite-shear-viscosity"},
    {"tau_star", "cross-stress"},
    {"D1", "wlf-d1"},
    {"D2", "wlf-d2"},
    {"A1", "wlf-a1"},
    {"A2", "wlf-a2"},
};

melt::TMeltModel MeltModelOf(melt::TFitModel model) {
  switch (model) {
    case melt::TFitModel::PowerLaw:
      return melt::TMeltModel::PowerLaw;
    case melt::TFitModel::CarreauYasuda:
      return melt::TMeltModel::CarreauYasuda;
    // Leaves the switch for the return at the end, so that the function returns a value on each
    // path through it.
    case melt::TFitModel::CrossWlf:
      break;
  }
  return melt::TMeltModel::CrossWlf;
}

}  // namespace

TMaterial MaterialFromFit(const melt::TModelFit& fit, std::string name, std::string family, std::string source) {
  TMaterial material;
  material.Name = std::move(name);
  material.Family = std::move(family);
  material.Model = MeltModelOf(fit.Model);
  material.Origin = TMaterialOrigin::User;
  // The names and the fitted values are two lists matched by position, and the loop ends with the
  // shorter one.
  const auto infos = melt::FitParameters(fit.Model);
  for (std::size_t i = 0; i < infos.size() && i < fit.Values.size(); ++i) {
    const auto* key = std::find_if(std::begin(kFitKeys), std::end(kFitKeys),
                                   [&](const TFitKey& k) { return k.Fit == infos[i].Name; });
    // A fitted parameter without a row in kFitKeys is an error. Skipping it would save a law that
    // is not the one that was fitted.
    if (key == std::end(kFitKeys))
      throw TMaterialError(Message(material.Name, "the fit's " + std::string(infos[i].Name) + " has no place"));
    material.Viscosity[std::string(key->Library)] = fit.Values[i].Value;
  }
  // CheckMaterialValues demands a source for a viscosity law, so a fit handed over with an empty
  // source is refused by the validation on the next line.
  material.Sources["viscosity"] = std::move(source);
  ValidateMaterial(material);
  return material;
}

namespace {

void CheckMaterialText(const TMaterial& material) {
  if (material.Name.empty()) throw TMaterialError("a material needs a name");
  // A name is one line: lists, pickers and shell completion show one a line.
  if (const std::optional<TTextFault> fault = FindNameFault(material.Name))
    throw TMaterialError(Message(material.Name, "the name " + TextFaultText(*fault)));
  if (const std::optional<TTextFault> fault = FindTextFault(material.Family, kMaxNameBytes))
    throw TMaterialError(Message(material.Name, "family " + TextFaultText(*fault)));
  for (const auto& [key, text] : material.Sources) {
    // The key is itself under test here and may hold anything, so the message shows it through
    // ShownText with a limit on its length.
    const std::string field = "source." + ShownText(key, kMaxNameBytes);
    if (const std::optional<TTextFault> fault = FindTextFault(key, kMaxNameBytes))
      throw TMaterialError(Message(material.Name, field + ": the key " + TextFaultText(*fault)));
    if (const std::optional<TTextFault> fault = FindTextFault(text, kMaxTextBytes))
      throw TMaterialError(Message(material.Name, field + " " + TextFaultText(*fault)));
  }
}

// The half that a repair keeps. It ties values and sources together in both directions: each value
// needs a source, and each source needs a value that the material holds.
void CheckMaterialValues(const TMaterial& material) {
  // Tested here as well as in the text half, because a repair skips that half and a material
  // without a name could not be picked for removal.
  if (material.Name.empty()) throw TMaterialError("a material needs a name");
  const auto sourced = [&](const std::string& key) {
    const auto it = material.Sources.find(key);
    if (it == material.Sources.end() || it->second.empty())
      throw TMaterialError(Message(material.Name, Quoted(key) + " has no source: every value needs one"));
  };
  for (const auto& entry : material.Sources) {
    const std::string& key = entry.first;
    // Two different mistakes get two messages: a source for "colour" is not a value of a material
    // at all, while one for "melting-point" is a proper key that fails below if the material has
    // no melting point.
    const bool known = key == "viscosity" || std::any_of(kMaterialFields.begin(), kMaterialFields.end(),
                                                         [&](const TMaterialFieldInfo& f) { return f.Name == key; });
    if (!known)
      throw TMaterialError(Message(material.Name, "source." + ShownText(key) + ": not a value of a material"));
    const bool held = key == "viscosity"
                          ? material.Model.has_value()
                          : std::any_of(material.Values.begin(), material.Values.end(),
                                        [&](const auto& v) { return MaterialFieldInfo(v.first).Name == key; });
    if (!held)
      throw TMaterialError(Message(material.Name, "source." + ShownText(key) + ": the material holds no such value"));
  }
  if (material.Model) {
    sourced("viscosity");
    // Tested on the values as they are in the file, before MeltOf converts them, so the message
    // can name the parameter as the user wrote it.
    for (const auto& [name, value] : material.Viscosity)
      if (!std::isfinite(value))
        throw TMaterialError(Message(material.Name, "viscosity." + ShownText(name) + " is not a finite number"));
    // Starts at 0 so that a Newtonian material without its viscosity fails the test below in the
    // same way as one with a viscosity of 0.
    double newtonian = 0;
    const melt::TMeltOptions options = MeltOf(material, newtonian);
    try {
      // The Newtonian viscosity is not among the melt options that ValidateMelt is given, so it is
      // tested here. Throwing the melt's own error type lets the handler below word both failures
      // alike.
      if (*material.Model == melt::TMeltModel::Newtonian && !(newtonian > 0))
        throw melt::TMeltError("the viscosity must be above 0");
      melt::ValidateMelt(options.Melt);
    } catch (const melt::TMeltError& e) {
      throw TMaterialError(Message(material.Name, std::string("viscosity: ") + e.what()));
    }
  } else if (!material.Viscosity.empty()) {
    throw TMaterialError(Message(material.Name, "viscosity parameters without a model"));
  }
  for (const auto& [field, value] : material.Values) {
    const TMaterialFieldInfo& info = MaterialFieldInfo(field);
    sourced(std::string(info.Name));
    if (!std::isfinite(value))
      throw TMaterialError(Message(material.Name, std::string(info.Name) + " is not a finite number"));
    // Temperatures may be negative down to absolute zero, so a glass transition of -120 passes.
    // The other quantities must be above 0: a heat of fusion of 0 is refused, and a grade that has
    // none leaves the key out.
    if (info.Unit == TMaterialUnit::Temperature ? !melt::AboveAbsoluteZero(value) : value <= 0)
      throw TMaterialError(Message(material.Name, std::string(info.Name) + " must be above " +
                                                      (info.Unit == TMaterialUnit::Temperature ? "-273.15" : "0") +
                                                      ", found " + study::MessageNumber(value)));
  }
  const std::optional<double> low = material.Value(TMaterialField::MeltTemperatureMin);
  const std::optional<double> high = material.Value(TMaterialField::MeltTemperatureMax);
  // Compared only when both ends are known. Equal ends pass, so 200 to 200 is a valid range of one
  // temperature.
  if (low && high && *low > *high)
    throw TMaterialError(Message(material.Name, "melt-temperature-min is above melt-temperature-max"));
}

std::vector<TMaterial> ParseMaterials(const std::string& text, TMaterialOrigin origin, bool single, TReading reading) {
  TJson root;
  try {
    root = TJson::parse(text);
  } catch (const TJson::parse_error& e) {
    // The parser counts bytes from 1 and LineAndColumn takes an offset from 0, hence the step
    // back. The test keeps a position of 0 from wrapping round to a huge offset.
    const auto [line, column] = LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0);
    std::string reason = e.what();
    if (const std::size_t at = reason.find("column "); at != std::string::npos)
      if (const std::size_t colon = reason.find(": ", at); colon != std::string::npos) reason.erase(0, colon + 2);
    throw TMaterialError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": not valid JSON (" +
                         ShownText(reason) + ")");
  } catch (const TJson::exception& e) {
    throw TMaterialError(std::string("not valid JSON: ") + ShownText(e.what()));
  }
  return TReader(text, origin, reading).Read(root, single);
}

std::vector<TMaterial> ReadMaterialsFile(const std::filesystem::path& path, TMaterialOrigin origin, bool mayBeMissing,
                                         bool single, TReading reading) {
  // Stays outside the try block because its errors already name the file. Those of ParseMaterials
  // know just the text and get the file's name added below.
  const std::optional<std::string> text = ReadLibraryFile(path, mayBeMissing, reading);
  if (!text) return {};
  try {
    return ParseMaterials(*text, origin, single, reading);
  } catch (const TMaterialError& e) {
    throw TMaterialError("Cannot read the materials library " + Quoted(path.string()) + ": " + e.what());
  }
}

}  // namespace

// The full check, for a material that does not come straight from the checked reader: one made
// from a fit, one about to be added or written, and those that stay after a removal. The text half
// goes first, so its error is the one reported when both would fail.
void ValidateMaterial(const TMaterial& material) {
  CheckMaterialText(material);
  CheckMaterialValues(material);
}

std::vector<TMaterial> MaterialsFromJson(const std::string& text, TMaterialOrigin origin, bool single) {
  return ParseMaterials(text, origin, single, TReading::Checked);
}

std::string MaterialsToJson(const std::vector<TMaterial>& materials) {
  // The ordered type keeps keys as they are inserted, where the plain one would sort them. The
  // saved file thus starts with the format, and each material with its name.
  TOrderedJson doc;
  doc["format"] = kFormat;
  doc["version"] = kVersion;
  TOrderedJson list = TOrderedJson::array();
  for (const TMaterial& m : materials) {
    // Makes the writer as strict as the checked reader about each material, so a bad one is
    // stopped here and not at the next start.
    ValidateMaterial(m);
    TOrderedJson json;
    json["name"] = m.Name;
    if (!m.Family.empty()) json["family"] = m.Family;
    if (m.Model) {
      TOrderedJson viscosity;
      viscosity["model"] = melt::MeltModelName(*m.Model);
      // Goes through the law's parameters and not the map, which gives the file a fixed order. A
      // parameter that was left out stays out and is not written as 0.
      for (const TViscosityParameter& p : ViscosityParameters(*m.Model))
        if (const auto it = m.Viscosity.find(p.Name); it != m.Viscosity.end()) viscosity[p.Name] = it->second;
      json["viscosity"] = std::move(viscosity);
    }
    for (const std::string_view group : {"thermal", "processing"}) {
      TOrderedJson values = TOrderedJson::object();
      for (const TMaterialFieldInfo& f : kMaterialFields)
        if (f.Group == group)
          if (const std::optional<double> v = m.Value(f.Id)) values[std::string(f.Name)] = *v;
      // A group without values is left out altogether, so no empty "thermal" object appears.
      if (!values.empty()) json[std::string(group)] = std::move(values);
    }
    TOrderedJson sources = TOrderedJson::object();
    // The viscosity's source is written first, by hand, because the viscosity has no row in
    // kMaterialFields; the others follow in the order of that table.
    if (const auto it = m.Sources.find("viscosity"); it != m.Sources.end()) sources["viscosity"] = it->second;
    for (const TMaterialFieldInfo& f : kMaterialFields)
      if (const auto it = m.Sources.find(std::string(f.Name)); it != m.Sources.end())
        sources[std::string(f.Name)] = it->second;
    json["source"] = std::move(sources);
    list.push_back(std::move(json));
  }
  doc["materials"] = std::move(list);
  try {
    // The dump is strict and throws when a string is not valid UTF-8. The handler turns this into
    // the error type that callers such as SaveUserMaterials catch.
    return doc.dump(2) + "\n";
  } catch (const TOrderedJson::type_error&) {
    throw TMaterialError("a material's text is not UTF-8");
  }
}

// The pointer goes into the library's own list, so it is void once that list changes or the
// library is gone. The name must match exactly.
const TMaterial* TMaterialLibrary::Find(std::string_view name) const {
  for (const TMaterial& m : Materials)
    if (m.Name == name) return &m;
  return nullptr;
}

std::filesystem::path ShippedMaterialsPath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::path("share/morvane/materials.json");
  // The path is taken from the running program: for /opt/x/bin/prog it is
  // /opt/x/share/morvane/materials.json. The ".." is removed by its text alone, without asking the
  // file system.
  return (exe.parent_path() / ".." / "share" / "morvane" / "materials.json").lexically_normal();
}

std::filesystem::path UserMaterialsPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // An XDG_DATA_HOME that is empty or relative counts as not set. HomeShare, which can throw, is
  // called only in that case, so HOME is not needed when the first variable is usable.
  const std::string base = data != nullptr && data[0] == '/' ? std::string(data) : HomeShare();
  return std::filesystem::path(base) / "morvane" / "materials.json";
}

std::vector<TMaterial> LoadMaterialsFile(const std::filesystem::path& path, TMaterialOrigin origin, bool mayBeMissing,
                                         bool single) {
  return ReadMaterialsFile(path, origin, mayBeMissing, single, TReading::Checked);
}

TMaterialLibrary LoadMaterialLibrary(const std::filesystem::path& shipped, const std::filesystem::path& user) {
  TMaterialLibrary library;
  // The shipped library must exist, while the user's may be missing. A user's file that exists but
  // is refused still throws, so its materials do not vanish without a word.
  library.Materials = LoadMaterialsFile(shipped, TMaterialOrigin::Shipped, false);
  for (TMaterial& m : LoadMaterialsFile(user, TMaterialOrigin::User, true)) {
    const auto same = std::find_if(library.Materials.begin(), library.Materials.end(),
                                   [&](const TMaterial& s) { return s.Name == m.Name; });
    // The user's material takes the place of the shipped one as a whole, without filling gaps from
    // it. Shipped A, B, C with the user's B, D gives A, the user's B, C, D.
    if (same != library.Materials.end())
      *same = std::move(m);
    else
      library.Materials.push_back(std::move(m));
  }
  return library;
}

TMaterialLibrary LoadMaterialLibrary() { return LoadMaterialLibrary(ShippedMaterialsPath(), UserMaterialsPath()); }

bool AddUserMaterial(const std::filesystem::path& path, const TMaterial& material) {
  return AddUserMaterials(path, {material}).front();
}

std::vector<bool> AddUserMaterials(const std::filesystem::path& path, const std::vector<TMaterial>& added) {
  // Checked before the lock is taken, so one bad material leaves the library unchanged and creates
  // neither a directory nor a lock file.
  for (const TMaterial& m : added) ValidateMaterial(m);
  // Must come before the library is loaded and last until it is saved, which it does by living to
  // the end of the function. Loading first would let another run's change be overwritten.
  const TLibraryLock lock(path);
  std::vector<TMaterial> materials = LoadMaterialsFile(path, TMaterialOrigin::User, true);
  std::vector<bool> replaced;
  // A copy is taken because the origin is changed: whatever the material was read as, it is the
  // user's once it is in this file.
  for (TMaterial m : added) {
    m.Origin = TMaterialOrigin::User;
    const auto same =
        std::find_if(materials.begin(), materials.end(), [&](const TMaterial& o) { return o.Name == m.Name; });
    // Tells for each material whether it took the place of one with its name. Earlier ones of the
    // same call count: adding X twice to an empty library gives false, then true, and the second X
    // stays.
    replaced.push_back(same != materials.end());
    if (same != materials.end())
      *same = std::move(m);
    else
      materials.push_back(std::move(m));
  }
  // Saved once after the whole list is merged, so the additions go in together or not at all.
  SaveUserMaterials(path, materials);
  return replaced;
}

bool RemoveUserMaterial(const std::filesystem::path& path, std::string_view name) {
  return RemoveUserMaterials(path, {std::string(name)}).front();
}

namespace {

// Removes from the user's library the materials that `match` picks for the
// names (among the materials it holds), all or none; for each name, the match.
template <class TMatch>
std::vector<TMaterialMatch> RemoveMatched(const std::filesystem::path& path, const std::vector<std::string>& names,
                                          TMatch match) {
  std::vector<TMaterialMatch> matches(names.size());
  // Nothing can be removed from a library that does not exist. Leaving before the lock avoids
  // making a directory and a lock file just to find that out.
  if (!std::filesystem::exists(path)) return matches;
  const TLibraryLock lock(path);
  // Read as a repair: a library that the checks refuse still gives up the
  // materials named; what stays is saved with every check.
  std::vector<TMaterial> materials = ReadMaterialsFile(path, TMaterialOrigin::User, true, false, TReading::Repair);
  // Each name is matched against the full library before anything is erased, so the result does
  // not depend on the order of the names.
  for (std::size_t i = 0; i < names.size(); ++i) matches[i] = match(materials, names[i]);
  // One name without a match stops the whole removal with the file untouched. The matches are
  // still returned, so the caller can see which name failed.
  if (std::any_of(matches.begin(), matches.end(), [](const TMaterialMatch& m) { return !m.Found(); })) return matches;
  const auto picked = [&](const TMaterial& m) {
    return std::any_of(matches.begin(), matches.end(), [&](const TMaterialMatch& p) { return p.Name == m.Name; });
  };
  materials.erase(std::remove_if(materials.begin(), materials.end(), picked), materials.end());
  // The repair reading let faulty texts through, so what stays is checked before saving. The save
  // would refuse it too, but here the message can add that nothing was removed and what to do
  // next.
  for (const TMaterial& m : materials) {
    try {
      ValidateMaterial(m);
    } catch (const TMaterialError& e) {
      SaveFailed(path,
                 std::string(e.what()) +
                     "; nothing is removed: the materials that stay must pass every check, so remove this one too",
                 0);
    }
  }
  SaveUserMaterials(path, materials);
  return matches;
}

}  // namespace

std::vector<bool> RemoveUserMaterials(const std::filesystem::path& path, const std::vector<std::string>& names) {
  // Takes exact names only. A true in the result says that the library held the name; the
  // materials were removed only when the whole result is true. With one held and one unknown name
  // it is true, false, and both calls for removal are void.
  const std::vector<TMaterialMatch> matches =
      RemoveMatched(path, names, [](const std::vector<TMaterial>& materials, const std::string& name) {
        TMaterialMatch match;
        if (std::any_of(materials.begin(), materials.end(), [&](const TMaterial& m) { return m.Name == name; }))
          match.Name = name;
        return match;
      });
  std::vector<bool> held(matches.size());
  std::transform(matches.begin(), matches.end(), held.begin(), [](const TMaterialMatch& m) { return m.Found(); });
  return held;
}

std::vector<TMaterialMatch> RemoveUserMaterialsNamed(const std::filesystem::path& path,
                                                     const std::vector<std::string>& names) {
  // The Name in each match decides what is erased, not the text that was asked for, so callers
  // should report the match.
  return RemoveMatched(path, names, [](const std::vector<TMaterial>& materials, const std::string& name) {
    return MatchMaterial(materials, name);
  });
}

// The base class is built before the members, so the message is made from the name before it is
// moved into Material_.
TMaterialLacks::TMaterialLacks(std::string material, TMaterialNeed need)
    : TMaterialError("the material " + ShownText(Quoted(material)) +
                     " has no viscosity model in the library (no cited one is known)"),
      Material_(std::move(material)),
      Need_(need) {}

void ApplyMaterial(const TMaterial& material, study::TStudyDesign& design, const TGivenValues& given) {
  if (!material.Model && !given.Model) throw TMaterialLacks(material.Name, TMaterialNeed::ViscosityLaw);
  // The design is overwritten below. This copy keeps the run's temperature and the given melt
  // options, so that they can be put back.
  const study::TStudyDesign before = design;
  const TInputValues defaults = InitialInputValues();
  const auto input = [&](TInput id, std::optional<double> value) {
    // An input the user gave is left alone. Any other gets the material's value or the default, so
    // that a value from a material picked earlier does not stay behind.
    if (!given.Inputs[id]) design.Inputs[id] = value.value_or(defaults[id]);
  };
  // The law stays the design's when the model given is not the material's.
  const bool ownLaw = given.Model && (!material.Model || *material.Model != before.Melt.Melt.Model);
  std::optional<double> newtonian;
  // Here the material is sure to have a model: without one, the first test has let through only a
  // given model, and that makes ownLaw true. The model can therefore be read without a test below.
  if (!ownLaw) {
    double viscosity = defaults[TInput::Viscosity];
    const melt::TMeltOptions law = MeltOf(material, viscosity);
    // Every other model's parameters at their defaults; the temperature is the run's.
    melt::TMelt& melt = design.Melt.Melt;
    melt = melt::TMelt{};
    melt.Model = *material.Model;
    melt.Temperature = before.Melt.Melt.Temperature;
    // The law's own parameters; those left out of a law that shifts with the
    // temperature are 0 (no shift), as the library documents.
    for (const TViscosityParameter& p : ViscosityParameters(melt.Model)) {
      // The Newtonian viscosity has no melt option behind it, so the lookup on the next line would
      // yield nothing to read. It goes to the design as an input further down.
      if (p.Name == kNewtonianViscosityKey) continue;
      const melt::TMeltVariableInfo& option = melt::MeltVariableInfo(*OptionOf(p.Name));
      option.Set(design.Melt, option.Get(law).value_or(0));
    }
    if (melt.Model == melt::TMeltModel::Newtonian) newtonian = viscosity;
  }
  // For a law other than Newtonian, or when the design keeps its own law, there is no value here
  // and the input returns to its default unless it was given.
  input(TInput::Viscosity, newtonian);
  // kg/m3 to g/cm3, J/(kg K) to J/(g K).
  const auto si = [&](TMaterialField field, melt::TQuantity quantity, double scale) -> std::optional<double> {
    const std::optional<double> v = material.Value(field);
    if (!v) return std::nullopt;
    // The scale is applied before the conversion to the melt's units: with 1e-3, a heat capacity
    // of 2300 J/(kg K) is handed on as 2.3 J/(g K).
    return melt::ToLegacy(quantity, melt::TUnitSystem::Si, *v * scale);
  };
  input(TInput::Density, si(TMaterialField::MeltDensity, melt::TQuantity::Density, 1));
  design.Melt.HeatCapacity =
      si(TMaterialField::MeltHeatCapacity, melt::TQuantity::HeatCapacity, 1e-3).value_or(melt::kDefaultHeatCapacity);
  // The melt's degradation limit, a profile's warning: the grade's, or none.
  design.Profile.DegradationLimit = material.Value(TMaterialField::DegradationLimit);
  // Each melt option given stands (the temperature and the clearance are
  // never the material's anyway).
  for (const melt::TMeltVariableInfo& option : melt::kMeltVariables)
    if (given.Option(option.Id))
      if (const std::optional<double> value = option.Get(before.Melt)) option.Set(design.Melt, *value);
  // The data melting takes, as far as the material holds it: its bulk
  // density is the feed's (its solid density is the pellet's own), J/kg to J/g.
  study::TMeltingValues& m = design.Profile.Melting.Material;
  // Cleared as a whole first, so that no melting value of an earlier material remains. The given
  // values are not asked here: these follow the material.
  m = {};
  m.SolidDensity = si(TMaterialField::BulkDensity, melt::TQuantity::Density, 1);
  m.MeltDensity = si(TMaterialField::MeltDensity, melt::TQuantity::Density, 1);
  m.SolidHeatCapacity = si(TMaterialField::SolidHeatCapacity, melt::TQuantity::HeatCapacity, 1e-3);
  m.MeltConductivity = si(TMaterialField::MeltThermalConductivity, melt::TQuantity::Conductivity, 1);
  m.MeltingPoint = si(TMaterialField::MeltingPoint, melt::TQuantity::Temperature, 1);
  m.HeatOfFusion = si(TMaterialField::HeatOfFusion, melt::TQuantity::SpecificEnthalpy, 1e-3);
}

bool HoldsMaterial(const TMaterial& material, const study::TStudyDesign& design) {
  // Picks the material anew on a copy and compares the outcome with the design, so the rules for
  // defaults and units stay in ApplyMaterial alone.
  study::TStudyDesign picked = design;
  try {
    ApplyMaterial(material, picked);
  } catch (const TMaterialError&) {
    // A material that cannot be applied, such as one without a viscosity model, is not held by any
    // design, so its error becomes a plain no.
    return false;
  }
  if (picked.Melt.Melt.Model != design.Melt.Melt.Model) return false;
  // The numbers are compared exactly, without a tolerance. The same material goes through the same
  // conversions to the same doubles, while a small change to a compared value already makes the
  // answer no.
  for (const melt::TMeltVariableInfo& option : melt::kMeltVariables)
    if (option.Get(picked.Melt) != option.Get(design.Melt)) return false;
  return picked.Inputs[TInput::Density] == design.Inputs[TInput::Density] &&
         picked.Inputs[TInput::Viscosity] == design.Inputs[TInput::Viscosity] &&
         picked.Profile.Melting.Material == design.Profile.Melting.Material;
}

}  // namespace morvane::design
