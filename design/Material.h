#pragma once
// A material of the library: a polymer grade with its viscosity law, its
// thermal data and processing window, each value with its source.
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
//
// The file a library is kept in is design/MaterialFormat.h, where the
// libraries live and how the user's is changed design/MaterialStore.h.

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "melt/Melt.h"
#include "melt/MeltVariables.h"
#include "melt/ModelFit.h"
#include "melt/Units.h"
#include "model/Fault.h"
#include "model/Inputs.h"
#include "study/StudyDesign.h"

namespace morvane::design {

// A library that cannot be read, a material that is not valid or not there:
// a fault of kind Material (model/Fault.h). The text is for the user as it
// stands; a refusal of the material's data keeps that fault as its cause.
class TMaterialError : public TFaultFields<TMaterialError> {
 public:
  explicit TMaterialError(const std::string& message) : TFaultFields<TMaterialError>(TKind::Material, message) {}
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

struct TMaterialFieldInfo {
  TMaterialField Id;
  std::string_view Name;   // "solid-density": the key in the file
  std::string_view Group;  // "thermal" or "processing"
  // The value's quantity (melt/Units.h), whose SI unit the library keeps it
  // in, but for a heat capacity and a heat of fusion: the library's J are
  // PerSiUnit to the SI system's kJ.
  melt::TQuantity Quantity;
  double PerSiUnit;
  std::string_view Caption;  // "Solid density"
};
extern const std::vector<TMaterialFieldInfo> kMaterialFields;
const TMaterialFieldInfo& MaterialFieldInfo(TMaterialField field);

// A field's value as the library holds it, in the report's units (g/cm3,
// J/(g K), W/(m K), degC, J/g), and in `units`, both through the unit
// registry.
//   MaterialFieldToLegacy(TMaterialField::SolidHeatCapacity, 2200) == 2.2    (J/(g K))
//   MaterialFieldIn(TMaterialField::SolidDensity, 920, TUnitSystem::Legacy) == 0.92   (g/cm3)
double MaterialFieldToLegacy(TMaterialField field, double value);
double MaterialFieldIn(TMaterialField field, double value, melt::TUnitSystem units);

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

// A viscosity parameter's quantity (melt/Units.h), none for a pure number,
// and its value as the library holds it (SI, the WLF D2 in K) in the melt's
// units (P, P s^(n-1), dyn/cm2, degC), through the unit registry.
//   ParameterToMelt("consistency", 2.3) == 23, ParameterToMelt("wlf-d2", 373.15) == melt::CelsiusFromKelvin(373.15)
std::optional<melt::TQuantity> ViscosityParameterQuantity(const std::string& name);
double ParameterToMelt(const std::string& name, double si);

// Checks one material as the reader does (a source for every value, finite
// values in their ranges, a viscosity law the melt library accepts, a name,
// a family and sources that keep the text rule of design/PlainText.h).
void ValidateMaterial(const TMaterial& material);
// Its two halves, each as ValidateMaterial applies it: the text rule for the
// name, the family and the sources, and everything else. A library read to
// take materials out of it (design/MaterialFormat.h) checks only the second.
void CheckMaterialText(const TMaterial& material);
void CheckMaterialValues(const TMaterial& material);

// The materials a run picks from (design/MaterialStore.h merges them).
struct TMaterialLibrary {
  // The shipped materials in their order, each replaced by the user's of the
  // same name, then the user's other materials.
  std::vector<TMaterial> Materials;
  const TMaterial* Find(std::string_view name) const;
};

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
