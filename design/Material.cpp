// The material: its fields, its checks, a material from a fit, and
// applying one to a design (design/Material.h). The library's file is
// design/MaterialFormat.cpp, its places and the user's saves
// design/MaterialStore.cpp.
#include "design/Material.h"

#include <algorithm>
#include <cmath>

#include "design/PlainText.h"
#include "melt/MeltModels.h"
#include "melt/Units.h"
#include "study/NumberFormat.h"

namespace morvane::design {
namespace {

using study::Quoted;

// The melt option behind a viscosity parameter's name, none for a Newtonian
// grade's viscosity.
std::optional<melt::TMeltVariable> OptionOf(const std::string& name) { return melt::MeltVariableByName(name); }

// The melt the material's law describes, in the melt's units, without a
// temperature; the Newtonian viscosity (P) goes to `newtonianViscosity`.
melt::TMeltOptions MeltOf(const TMaterial& material, double& newtonianViscosity) {
  // The model must be set, since it is dereferenced unchecked. CheckMaterialValues tests it first,
  // and ApplyMaterial gets here only when the material's own law is used.
  melt::TMeltOptions options;
  options.Melt.Model = *material.Model;
  for (const auto& [name, value] : material.Viscosity) {
    if (name == kNewtonianViscosityKey) {
      // Without this key `newtonianViscosity` keeps the caller's starting value: 0 in
      // CheckMaterialValues, which is then refused, and the default input in ApplyMaterial.
      newtonianViscosity = ParameterToMelt(name, value);
      continue;
    }
    if (const std::optional<melt::TMeltVariable> option = OptionOf(name))
      melt::MeltVariableInfo(*option).Set(options, ParameterToMelt(name, value));
  }
  return options;
}

// The name goes through ShownText with a size limit because the name itself may be what is being
// refused.
std::string Message(const std::string& material, const std::string& what) {
  return "material " + ShownText(Quoted(material), kMaxNameBytes) + ": " + what;
}

}  // namespace

using melt::TQuantity;
// J per kJ: the library's heat capacities and heats of fusion.
constexpr double kJoulesPerKilojoule = 1000;

// The rows must stand in the order of TMaterialField, because MaterialFieldInfo uses the enum's
// value as the index. The number in each row is what a material's value is divided by before the
// unit conversion: 1000 where the library holds joules and the conversion takes kilojoules, 1
// elsewhere.
const std::vector<TMaterialFieldInfo> kMaterialFields = {
    {TMaterialField::BulkDensity, "bulk-density", "thermal", TQuantity::Density, 1, "Bulk density"},
    {TMaterialField::SolidDensity, "solid-density", "thermal", TQuantity::Density, 1, "Solid density"},
    {TMaterialField::MeltDensity, "melt-density", "thermal", TQuantity::Density, 1, "Melt density"},
    {TMaterialField::SolidHeatCapacity, "solid-heat-capacity", "thermal", TQuantity::HeatCapacity, kJoulesPerKilojoule,
     "Solid heat capacity"},
    {TMaterialField::MeltHeatCapacity, "melt-heat-capacity", "thermal", TQuantity::HeatCapacity, kJoulesPerKilojoule,
     "Melt heat capacity"},
    {TMaterialField::MeltThermalConductivity, "melt-thermal-conductivity", "thermal", TQuantity::Conductivity, 1,
     "Melt thermal conductivity"},
    {TMaterialField::MeltingPoint, "melting-point", "thermal", TQuantity::Temperature, 1, "Melting point"},
    {TMaterialField::GlassTransition, "glass-transition", "thermal", TQuantity::Temperature, 1,
     "Glass transition (softening)"},
    {TMaterialField::HeatOfFusion, "heat-of-fusion", "thermal", TQuantity::SpecificEnthalpy, kJoulesPerKilojoule,
     "Heat of fusion"},
    {TMaterialField::MeltTemperatureMin, "melt-temperature-min", "processing", TQuantity::Temperature, 1,
     "Melt temperature, lowest"},
    {TMaterialField::MeltTemperatureMax, "melt-temperature-max", "processing", TQuantity::Temperature, 1,
     "Melt temperature, highest"},
    {TMaterialField::DegradationLimit, "degradation-limit", "processing", TQuantity::Temperature, 1,
     "Degradation limit"},
};

const TMaterialFieldInfo& MaterialFieldInfo(TMaterialField field) {
  // No search and no range check: a new field needs its row at the position its enumerator has.
  return kMaterialFields[static_cast<std::size_t>(field)];
}

double MaterialFieldToLegacy(TMaterialField field, double value) {
  const TMaterialFieldInfo& info = MaterialFieldInfo(field);
  // A heat capacity of 2100 J/(kg K) is first divided to 2.1 kJ/(kg K), the form melt::ToLegacy
  // takes for the SI system. Fields with a factor of 1 skip the division.
  const double si = info.PerSiUnit == 1 ? value : value / info.PerSiUnit;
  return melt::ToLegacy(info.Quantity, melt::TUnitSystem::Si, si);
}

double MaterialFieldIn(TMaterialField field, double value, melt::TUnitSystem units) {
  // Goes by way of the melt's own units, so the factor of the field's row is applied in one place
  // only.
  return melt::FromLegacy(MaterialFieldInfo(field).Quantity, units, MaterialFieldToLegacy(field, value));
}

// An absent field gives no value rather than 0, so that callers can choose a default or leave the
// gap.
std::optional<double> TMaterial::Value(TMaterialField field) const {
  const auto it = Values.find(field);
  return it == Values.end() ? std::nullopt : std::optional<double>(it->second);
}

// No quantity comes back in two cases: the name is unknown, or its option has no unit.
// ParameterToMelt treats both alike and passes the number on unchanged.
std::optional<melt::TQuantity> ViscosityParameterQuantity(const std::string& name) {
  if (name == kNewtonianViscosityKey) return melt::TQuantity::Viscosity;
  const std::optional<melt::TMeltVariable> option = OptionOf(name);
  if (!option) return std::nullopt;
  return melt::MeltVariableInfo(*option).Quantity;
}

double ParameterToMelt(const std::string& name, double si) {
  const std::optional<melt::TQuantity> quantity = ViscosityParameterQuantity(name);
  if (!quantity) return si;
  // Must come before the general conversion: the library holds D2 in kelvin while the melt options
  // hold it in degC, so 263.15 becomes -10.
  if (OptionOf(name) == melt::TMeltVariable::WlfD2) return melt::CelsiusFromKelvin(si);
  return melt::ToLegacy(*quantity, melt::TUnitSystem::Si, si);
}

// Lists the parameters a law takes, under the names a material's Viscosity map uses. ApplyMaterial
// walks this list to decide which options to copy, so a parameter missing here would not reach the
// design.
std::vector<TViscosityParameter> ViscosityParameters(melt::TMeltModel model) {
  std::vector<TViscosityParameter> parameters;
  // A Newtonian law's one viscosity is the design's, which no melt option holds.
  if (melt::MeltModelInfo(model).Flow == melt::TFlowForm::Newtonian)
    parameters.push_back({std::string(kNewtonianViscosityKey), false, "Pa s"});
  for (const melt::TMeltParameter& p : melt::LawParameters(model)) {
    const melt::TMeltVariableInfo& option = melt::MeltVariableInfo(p.Variable);
    std::string_view unit;
    // Agrees with ParameterToMelt, which takes D2 as an absolute temperature.
    if (p.Variable == melt::TMeltVariable::WlfD2) {
      unit = "K";
    } else if (option.Quantity) {
      // An option without a quantity leaves the unit empty.
      unit = melt::UnitLabel(*option.Quantity, melt::TUnitSystem::Si);
    }
    parameters.push_back({std::string(option.Name), !p.Required, unit});
  }
  return parameters;
}

namespace {

// The fit's name of a parameter and the library's (the melt option's) name
// of the same value. Both are SI, and D2 is absolute (K) in both.
struct TFitKey {
  // Compared exactly with the names that melt::FitParameters gives.
  std::string_view Fit;
  // Becomes the key in TMaterial::Viscosity, so it has to be a name that melt::MeltVariableByName
  // knows.
  std::string_view Library;
};
// A fitted parameter without a row here makes MaterialFromFit throw, so a new law in the fitter
// needs its parameters added.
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

}  // namespace

// Builds a user's material from a fit by renaming each parameter, then puts it through the same
// checks as any other material, so a fit with unusable values throws TMaterialError instead of
// returning.
TMaterial MaterialFromFit(const melt::TModelFit& fit, std::string name, std::string family, std::string source) {
  TMaterial material;
  material.Name = std::move(name);
  material.Family = std::move(family);
  material.Model = melt::MeltModelOfFit(fit.Model);
  material.Origin = TMaterialOrigin::User;
  const auto infos = melt::FitParameters(fit.Model);
  // Names and values are matched by position: infos[i] names fit.Values[i]. The loop ends with the
  // shorter of the two lists.
  for (std::size_t i = 0; i < infos.size() && i < fit.Values.size(); ++i) {
    const auto* key = std::find_if(std::begin(kFitKeys), std::end(kFitKeys),
                                   [&](const TFitKey& k) { return k.Fit == infos[i].Name; });
    if (key == std::end(kFitKeys))
      throw TMaterialError(Message(material.Name, "the fit's " + std::string(infos[i].Name) + " has no place"));
    // Copied without conversion, since both sides are SI: a power law's "m" is stored under
    // "consistency" with the same number.
    material.Viscosity[std::string(key->Library)] = fit.Values[i].Value;
  }
  // Has to be set before the validation, which refuses a viscosity law whose source is missing or
  // empty.
  material.Sources["viscosity"] = std::move(source);
  ValidateMaterial(material);
  return material;
}

// Checks only the form of the texts: name, family, and the keys and texts of the sources. Whether
// a source belongs to a value is left to CheckMaterialValues.
void CheckMaterialText(const TMaterial& material) {
  if (material.Name.empty()) throw TMaterialError("a material needs a name");
  // A name is one line: lists, pickers and shell completion show one a line.
  if (const std::optional<TTextFault> fault = FindNameFault(material.Name))
    throw TMaterialError(Message(material.Name, "the name " + TextFaultText(*fault)));
  if (const std::optional<TTextFault> fault = FindTextFault(material.Family, kMaxNameBytes))
    throw TMaterialError(Message(material.Name, "family " + TextFaultText(*fault)));
  for (const auto& [key, text] : material.Sources) {
    // Built before the key is checked, and through ShownText, because the key may itself be the
    // faulty text that the message has to show.
    const std::string field = "source." + ShownText(key, kMaxNameBytes);
    if (const std::optional<TTextFault> fault = FindTextFault(key, kMaxNameBytes))
      throw TMaterialError(Message(material.Name, field + ": the key " + TextFaultText(*fault)));
    if (const std::optional<TTextFault> fault = FindTextFault(text, kMaxTextBytes))
      throw TMaterialError(Message(material.Name, field + " " + TextFaultText(*fault)));
  }
}

// Values and sources are checked against each other both ways: a source must belong to a value the
// material holds, and a held value must have a source. After that come the law as a whole and the
// range of each field.
void CheckMaterialValues(const TMaterial& material) {
  if (material.Name.empty()) throw TMaterialError("a material needs a name");
  // A source that is present but empty counts as missing.
  const auto sourced = [&](const std::string& key) {
    const auto it = material.Sources.find(key);
    if (it == material.Sources.end() || it->second.empty())
      throw TMaterialError(Message(material.Name, Quoted(key) + " has no source: every value needs one"));
  };
  for (const auto& entry : material.Sources) {
    const std::string& key = entry.first;
    // Two separate refusals: a key such as "source.colour" names no field at all, while
    // "source.melting-point" is a real field but is refused when the material has no melting
    // point.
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
    // Done before the conversion in MeltOf, so that the message can name the parameter at fault;
    // the law's check below speaks of the viscosity as a whole.
    for (const auto& [name, value] : material.Viscosity)
      if (!std::isfinite(value))
        throw TMaterialError(Message(material.Name, "viscosity." + ShownText(name) + " is not a finite number"));
    // Starts at 0 so that a Newtonian material without its viscosity fails the test below just as
    // one with a viscosity of 0 does.
    double newtonian = 0;
    const melt::TMeltOptions options = MeltOf(material, newtonian);
    try {
      // The Newtonian viscosity is not among the melt options, so ValidateMelt cannot see it and
      // it is tested here. Throwing TMeltError inside the try gives it the same "viscosity: "
      // prefix as the other law faults.
      if (melt::MeltModelInfo(*material.Model).Flow == melt::TFlowForm::Newtonian && !(newtonian > 0))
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
    const bool temperature = info.Quantity == TQuantity::Temperature;
    // A temperature may be 0 or negative as long as it lies above absolute zero; the other fields
    // must be above 0, so 0 itself is refused for them.
    if (temperature ? !melt::AboveAbsoluteZero(value) : value <= 0)
      throw TMaterialError(Message(material.Name, std::string(info.Name) + " must be above " +
                                                      study::MessageNumber(temperature ? melt::kAbsoluteZero : 0) +
                                                      ", found " + study::MessageNumber(value)));
  }
  const std::optional<double> low = material.Value(TMaterialField::MeltTemperatureMin);
  const std::optional<double> high = material.Value(TMaterialField::MeltTemperatureMax);
  // Equal bounds pass, and so does a material that gives only one of the two.
  if (low && high && *low > *high)
    throw TMaterialError(Message(material.Name, "melt-temperature-min is above melt-temperature-max"));
}

// The texts come first, so a malformed name or source is reported before a problem with the
// numbers.
void ValidateMaterial(const TMaterial& material) {
  CheckMaterialText(material);
  CheckMaterialValues(material);
}

// The match is exact and the first one wins. The pointer leads into Materials, so it holds only as
// long as that list is not changed; null means no such name.
const TMaterial* TMaterialLibrary::Find(std::string_view name) const {
  for (const TMaterial& m : Materials)
    if (m.Name == name) return &m;
  return nullptr;
}

// The base class is built before the members, so the message reads `material` before the move
// empties it.
TMaterialLacks::TMaterialLacks(std::string material, TMaterialNeed need)
    : TMaterialError("the material " + ShownText(Quoted(material)) +
                     " has no viscosity model in the library (no cited one is known)"),
      Material_(std::move(material)),
      Need_(need) {}

// Replaces what an earlier material left in the design, while whatever `given` marks as set by the
// user stands. Values the material lacks fall back to defaults or become empty instead of keeping
// their old state. The refusal for a missing law comes before the first write to `design`.
void ApplyMaterial(const TMaterial& material, study::TStudyDesign& design, const TGivenValues& given) {
  if (!material.Model && !given.Model) throw TMaterialLacks(material.Name, TMaterialNeed::ViscosityLaw);
  // The law is reset below, so the options the user gave are restored from this copy.
  const study::TStudyDesign before = design;
  const TInputValues defaults = InitialInputValues();
  const auto input = [&](TInput id, std::optional<double> value) {
    // Three outcomes: a given input is left alone, otherwise the material's value is taken, and
    // without one the default.
    if (!given.Inputs[id]) design.Inputs[id] = value.value_or(defaults[id]);
  };
  // The law stays the design's when the model given is not the material's.
  const bool ownLaw = given.Model && (!material.Model || *material.Model != before.Melt.Melt.Model);
  std::optional<double> newtonian;
  // The material surely has a model in this branch: without one, the check at the top demands a
  // given model, and that makes `ownLaw` true.
  if (!ownLaw) {
    // Starts from the default input, which stands if the material does not state its Newtonian
    // viscosity.
    double viscosity = defaults[TInput::Viscosity];
    const melt::TMeltOptions law = MeltOf(material, viscosity);
    // Every other model's parameters at their defaults; the temperature is the run's.
    melt::TMelt& melt = design.Melt.Melt;
    // Clears the parameters of the previous law, which would otherwise linger in the design. This
    // also wipes the temperature, so it is put back right after.
    melt = melt::TMelt{};
    melt.Model = *material.Model;
    melt.Temperature = before.Melt.Melt.Temperature;
    // The law's own parameters; those left out of a law that shifts with the
    // temperature are 0 (no shift), as the library documents.
    for (const TViscosityParameter& p : ViscosityParameters(melt.Model)) {
      // This parameter has no melt option, so the dereference below would have nothing to read; it
      // reaches the design as an input instead.
      if (p.Name == kNewtonianViscosityKey) continue;
      const melt::TMeltVariableInfo& option = melt::MeltVariableInfo(*OptionOf(p.Name));
      option.Set(design.Melt, option.Get(law).value_or(0));
    }
    if (melt::MeltModelInfo(melt.Model).Flow == melt::TFlowForm::Newtonian) newtonian = viscosity;
  }
  // Empty for a law that is not Newtonian and for a law the user chose, so the input then returns
  // to its default unless it was given.
  input(TInput::Viscosity, newtonian);
  // kg/m3 to g/cm3, J/(kg K) to J/(g K), J/kg to J/g.
  const auto si = [&](TMaterialField field) -> std::optional<double> {
    const std::optional<double> v = material.Value(field);
    if (!v) return std::nullopt;
    return MaterialFieldToLegacy(field, *v);
  };
  input(TInput::Density, si(TMaterialField::MeltDensity));
  // Written without asking `given`, like the law above. The loop over kMeltVariables puts back the
  // options the user gave, so it has to stay after these writes to design.Melt.
  design.Melt.HeatCapacity = si(TMaterialField::MeltHeatCapacity).value_or(melt::kDefaultHeatCapacity);
  // The melt's degradation limit, a profile's warning: the grade's, or none.
  design.Profile.DegradationLimit = material.Value(TMaterialField::DegradationLimit);
  // Each melt option given stands (the temperature and the clearance are
  // never the material's anyway).
  for (const melt::TMeltVariableInfo& option : melt::kMeltVariables)
    if (given.Option(option.Id))
      if (const std::optional<double> value = option.Get(before.Melt)) option.Set(design.Melt, *value);
  // The data melting takes, as far as the material holds it: its bulk
  // density is the feed's (its solid density is the pellet's own).
  study::TMeltingValues& m = design.Profile.Melting.Material;
  // Emptied first so that nothing of an earlier material remains; a property this material lacks
  // is then left without a value.
  m = {};
  m.SolidDensity = si(TMaterialField::BulkDensity);
  m.MeltDensity = si(TMaterialField::MeltDensity);
  m.SolidHeatCapacity = si(TMaterialField::SolidHeatCapacity);
  m.MeltConductivity = si(TMaterialField::MeltThermalConductivity);
  m.MeltingPoint = si(TMaterialField::MeltingPoint);
  m.HeatOfFusion = si(TMaterialField::HeatOfFusion);
}

// Tells whether the design still matches the material by applying the material to a copy and
// comparing the results. A value the user has since changed among those compared makes the answer
// false.
bool HoldsMaterial(const TMaterial& material, const study::TStudyDesign& design) {
  study::TStudyDesign picked = design;
  try {
    ApplyMaterial(material, picked);
  } catch (const TMaterialError&) {
    // A material without a viscosity law ends up here when it cannot be applied, and so it is not
    // held.
    return false;
  }
  if (picked.Melt.Melt.Model != design.Melt.Melt.Model) return false;
  // Exact comparison works because both sides come from the same conversions of the same numbers
  // when the material was applied unchanged. An option absent on both sides counts as equal.
  for (const melt::TMeltVariableInfo& option : melt::kMeltVariables)
    if (option.Get(picked.Melt) != option.Get(design.Melt)) return false;
  return picked.Inputs[TInput::Density] == design.Inputs[TInput::Density] &&
         picked.Inputs[TInput::Viscosity] == design.Inputs[TInput::Viscosity] &&
         picked.Profile.Melting.Material == design.Profile.Melting.Material;
}

}  // namespace morvane::design
