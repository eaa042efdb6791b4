#pragma once
// The materials library: polymer grades with their viscosity law, their
// thermal data and processing window, each value with its source. One file
// ships with the program (<exe dir>/../share/morvane/materials.json); the
// user's own lives in $XDG_DATA_HOME/morvane/materials.json (~/.local/share
// when XDG_DATA_HOME is unset or not absolute), and a user material with a
// shipped material's name takes its place.
//
//   {"format": "morvane-materials", "version": 1,
//    "materials": [{"name": "LDPE", "family": "PE-LD",
//                   "viscosity": {"model": "power-law", "consistency": 135990, "flow-index": 0.3286,
//                                 "reference-temperature": 0, "temperature-sensitivity": 0.00863},
//                   "thermal": {"solid-density": 920},
//                   "processing": {"melt-temperature-min": 180, "melt-temperature-max": 240},
//                   "source": {"viscosity": "Rao, ...", "solid-density": "Crawford, ...", ...}}]}
//
// Values are kept in SI as published: the viscosity parameters under the
// melt options' names (Pa s, Pa s^n, Pa, s, 1/K, degC, and K for the WLF D2
// and A2; a Newtonian grade's "viscosity" in Pa s), the thermal data and the
// processing window in kg/m3, J/(kg K), W/(m K), J/kg and degC. Every value
// names its source ("viscosity" for the whole law); a value without one is
// refused, as is anything not finite or out of its range, and a name, family
// or source that breaks the text rule of design/PlainText.h. Nothing is
// filled in: a grade may carry no viscosity law at all.
//
// ApplyMaterial is the one place where the SI values become the melt's own
// units (poise, dyn/cm2, degC, g/cm3, J/(g K)).

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "melt/Melt.h"
#include "melt/MeltVariables.h"
#include "melt/ModelFit.h"
#include "model/Inputs.h"
#include "study/StudyDesign.h"

namespace morvane::design {

// A library that cannot be read, a material that is not valid or not there.
// The text is for the user as it stands.
class TMaterialError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a design needs of a material.
enum class TMaterialNeed {
  ViscosityLaw,  // the melt's model and its parameters
};

// A material that lacks what the design needs of it: the material's name
// and the need, for each front end to say in its own words; the text is the
// library's ("the material "PC" has no viscosity model in the library ...").
class TMaterialLacks : public TMaterialError {
 public:
  TMaterialLacks(std::string material, TMaterialNeed need);
  const std::string& Material() const { return Material_; }
  TMaterialNeed Need() const { return Need_; }

 private:
  std::string Material_;
  TMaterialNeed Need_;
};

// The thermal data and the processing window, one row each.
enum class TMaterialField {
  BulkDensity,              // kg/m3, the solid feed as poured
  SolidDensity,             // kg/m3
  MeltDensity,              // kg/m3
  SolidHeatCapacity,        // J/(kg K)
  MeltHeatCapacity,         // J/(kg K)
  MeltThermalConductivity,  // W/(m K)
  MeltingPoint,             // degC (a semi-crystalline polymer)
  GlassTransition,          // degC (an amorphous polymer's softening)
  HeatOfFusion,             // J/kg
  MeltTemperatureMin,       // degC, the recommended melt temperatures
  MeltTemperatureMax,       // degC
  DegradationLimit,         // degC
};

// The kind of a field's value, for showing it in a unit system.
enum class TMaterialUnit { Density, HeatCapacity, Conductivity, Temperature, SpecificEnthalpy };

struct TMaterialFieldInfo {
  TMaterialField Id;
  std::string_view Name;   // "solid-density": the key in the file
  std::string_view Group;  // "thermal" or "processing"
  TMaterialUnit Unit;
  std::string_view Caption;  // "Solid density"
};
extern const std::vector<TMaterialFieldInfo> kMaterialFields;
const TMaterialFieldInfo& MaterialFieldInfo(TMaterialField field);

enum class TMaterialOrigin { Shipped, User };

struct TMaterial {
  std::string Name;
  std::string Family;
  // The viscosity law, none when no cited one is known.
  std::optional<melt::TMeltModel> Model;
  // Its parameters in SI by the melt options' names; a Newtonian grade's
  // viscosity (Pa s) is kNewtonianViscosityKey.
  std::map<std::string, double> Viscosity;
  std::map<TMaterialField, double> Values;
  // The source of each value: "viscosity" for the law, a field's name for a field.
  std::map<std::string, std::string> Sources;
  TMaterialOrigin Origin = TMaterialOrigin::Shipped;

  std::optional<double> Value(TMaterialField field) const;
};

inline constexpr std::string_view kNewtonianViscosityKey = "viscosity";

// The viscosity parameters a model takes, in the order a window shows them,
// and whether each may be left out (reference temperature, sensitivity,
// infinite-shear viscosity: 0 when left out).
struct TViscosityParameter {
  std::string Name;  // "flow-index", "wlf-d2", or "viscosity" (Newtonian)
  bool Optional;
  std::string_view SiUnit;  // "Pa s^n", "K", "" for a pure number
};
std::vector<TViscosityParameter> ViscosityParameters(melt::TMeltModel model);

// Reads a materials document (the format above) or, with `single`, also a
// lone material object. `origin` is given to each material read. Throws
// TMaterialError naming the line, the material and the field.
std::vector<TMaterial> MaterialsFromJson(const std::string& text, TMaterialOrigin origin, bool single = false);
std::string MaterialsToJson(const std::vector<TMaterial>& materials);

// Checks one material as the reader does (a source for every value, finite
// values in their ranges, a viscosity law the melt library accepts, a name,
// a family and sources that keep the text rule of design/PlainText.h).
void ValidateMaterial(const TMaterial& material);

struct TMaterialLibrary {
  // The shipped materials in their order, each replaced by the user's of the
  // same name, then the user's other materials.
  std::vector<TMaterial> Materials;
  const TMaterial* Find(std::string_view name) const;
};

// Finding a material by a name as people type it: one rule for the command
// line (--material, materials show and remove), design files and the
// window's picker (design files too). In this order, the first step that
// fits ends the search:
//
//   1. the name itself                                "PS Styron 678E"
//   2. the name in any case                           "ldpe"      -> LDPE
//   3. a family, in any case                          "pp"        -> PP homopolymer
//   4. the beginning of a name or a family, any case  "pvc", "ps sty"
//
// A step that fits one material picks it; one that fits several gives them
// as the candidates, in the library's order ("pe": LDPE, LLDPE, HDPE, PET).
// A name that fits nothing gives the closest names instead: those that hold
// a part within a few edits of it (a third of its letters, at least one; a
// transposed pair is one edit; a name of one letter must be held as it is),
// the nearest first ("LPDE": LDPE, ...). An empty name fits nothing. Case is
// folded for ASCII letters; any other byte compares as it stands.

struct TMaterialMatch {
  std::string Name;                     // the material picked (its own name); empty when none
  std::vector<std::string> Candidates;  // several fit: their names, in the library's order
  std::vector<std::string> Closest;     // none fits: the nearest names, the nearest first (at most five)

  bool Found() const { return !Name.empty(); }
};

TMaterialMatch MatchMaterial(const std::vector<TMaterial>& materials, std::string_view name);

// Names as the library's sentences list them: "LDPE", "LLDPE".
std::string MaterialNameList(const std::vector<std::string>& names);

// The library's sentence for a name that picks no material:
//   the materials library has no material "LPDE"; the closest: "LDPE", "LLDPE"
//   "pe" fits several materials: "LDPE", "LLDPE", "HDPE", "PET"
std::string MaterialMatchText(std::string_view name, const TMaterialMatch& match);

// A name that picks no material, with what it found instead.
class TMaterialNotFound : public TMaterialError {
 public:
  TMaterialNotFound(std::string name, TMaterialMatch match);
  const std::string& Name() const { return Name_; }
  const TMaterialMatch& Match() const { return Match_; }

 private:
  std::string Name_;
  TMaterialMatch Match_;
};

// The material `name` picks in `library`; throws TMaterialNotFound.
const TMaterial& FindMaterial(const TMaterialLibrary& library, std::string_view name);

// <dir of the running program>/../share/morvane/materials.json.
std::filesystem::path ShippedMaterialsPath();
// $XDG_DATA_HOME/morvane/materials.json, or ~/.local/share/... when
// XDG_DATA_HOME is unset or not absolute. Throws TMaterialError when neither
// it nor HOME gives an absolute directory.
std::filesystem::path UserMaterialsPath();

// The shipped file (missing or broken: TMaterialError) merged with the
// user's (missing: none; broken: TMaterialError).
TMaterialLibrary LoadMaterialLibrary(const std::filesystem::path& shipped, const std::filesystem::path& user);
TMaterialLibrary LoadMaterialLibrary();

// The materials of one file; a missing file has none when `mayBeMissing`.
// With `single` the file may also hold one material object alone.
std::vector<TMaterial> LoadMaterialsFile(const std::filesystem::path& path, TMaterialOrigin origin, bool mayBeMissing,
                                         bool single = false);

// Adds `material` to the user's library at `path`, replacing one of the same
// name; returns true when it replaced one. The file (and its directory) is
// created when missing and written through a temporary file, fsync and
// rename: a failure leaves the old library as it was. A library that would
// be larger than the reader takes (4 MiB) is not saved. Throws TMaterialError.
bool AddUserMaterial(const std::filesystem::path& path, const TMaterial& material);
// The same for several at once, in one save; for each, whether it replaced one.
std::vector<bool> AddUserMaterials(const std::filesystem::path& path, const std::vector<TMaterial>& materials);
// Removes the material `name` from the user's library at `path`; false when
// it holds none of that name (the shipped library is never changed).
bool RemoveUserMaterial(const std::filesystem::path& path, std::string_view name);
// The same for several at once, in one save, and only when the library holds
// every one of them; for each, whether it holds it. A library that the
// reader refuses for its size or for a text (design/PlainText.h) still gives
// up the materials named, so that the user can take out what keeps it from
// being read; what stays is saved only when it passes every check.
std::vector<bool> RemoveUserMaterials(const std::filesystem::path& path, const std::vector<std::string>& names);
// The same with each name found among the user's materials as MatchMaterial
// finds a typed one (in the same lock as the removal); for each, the match.
// Nothing is removed unless every name picks one of them.
std::vector<TMaterialMatch> RemoveUserMaterialsNamed(const std::filesystem::path& path,
                                                     const std::vector<std::string>& names);

// A material holding the law found by a fit (melt/ModelFit.h): each fitted
// or held parameter under the melt options' name that the library keeps it
// by, `source` as the law's source, no thermal data. Throws TMaterialError
// when the result is no valid material (no name, no source).
TMaterial MaterialFromFit(const melt::TModelFit& fit, std::string name, std::string family, std::string source);

// The values a user gave beside a material, which it leaves as the design
// holds them: the model (the material's law is taken only when its model is
// the one given), any of the nine inputs (by TInput: the density, a
// Newtonian melt's viscosity) and any melt option (by melt::TMeltVariable: a
// parameter of the law, the heat capacity).
struct TGivenValues {
  bool Model = false;
  TByInput<bool> Inputs{};
  std::array<bool, melt::kMeltVariableCount> Melt{};  // in the order of melt::kMeltVariables

  bool Option(melt::TMeltVariable option) const { return Melt[static_cast<std::size_t>(option)]; }
};

// Sets every value of the design that comes from a material, converted once
// from SI to the melt's units: the melt's model and the parameters of its
// law (and the viscosity input for a Newtonian law), the density (from the
// melt density), the heat capacity (from the melt's) and the melting data
// (the profile's Melting.Material). A value the material does not hold is
// the program's default (the initial inputs, melt::TMelt{},
// melt::kDefaultHeatCapacity, no melting data): nothing stays from a
// material applied before. A value in `given` stays as the design holds
// it, and so does the whole law when the model is given and is not the
// material's. The melt temperature and the flight clearance are never a
// material's. Throws TMaterialLacks (ViscosityLaw) when the material has no
// viscosity law and no model is given; the design is then as it was.
//
//   ApplyMaterial(ldpe, design);                   // LDPE's power law; density 1.0, c_p 2.0 (LDPE holds neither)
//   given.Inputs[TInput::Density] = true;          // --density given: the design's density stays
void ApplyMaterial(const TMaterial& material, study::TStudyDesign& design, const TGivenValues& given = {});

// Whether the design holds every value ApplyMaterial would give it from
// `material`, that is, none has been edited since; false for a material
// that ApplyMaterial refuses.
bool HoldsMaterial(const TMaterial& material, const study::TStudyDesign& design);

}  // namespace morvane::design
