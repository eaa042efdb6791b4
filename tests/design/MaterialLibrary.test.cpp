// The materials library: the shipped grades reproduce their published
// figures through the melt's own laws, bad libraries are refused with what
// and where, the user's library overrides and is saved whole or not at all,
// and a design file's "material" comes before the file's own values.
#include "design/MaterialLibrary.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "design/DesignFile.h"
#include "design/PlainText.h"
#include "melt/Units.h"
#include "melt/Viscosity.h"
#include "tests/design/SaveFaults.h"
#include "tests/support/TestSupport.h"

namespace morvane::design {
namespace {

namespace fs = std::filesystem;

// Follows a material from JSON text to a design: it is parsed into a TMaterial, converted once
// from SI by ApplyMaterial, then judged by the viscosity the melt's own law gives. Library() and
// kPowerLaw supply small documents, while Shipped() and ShippedMaterial() read the real shipped
// file. Shipped() names a user library that is not expected to exist, which loads as an empty one,
// so the materials of whoever runs the tests cannot replace shipped grades. Tests that write files
// create a TTempDir first, and bare file names count on it being the working directory.
TMaterialLibrary Shipped() { return LoadMaterialLibrary(ShippedMaterialsPath(), "no-user-library.json"); }

// Loads the shipped library once, on the first call, and keeps it for the rest of the run, so the
// reference handed back stays valid after the call. An unknown name throws because gtest's ASSERT
// macros cannot be used in a function that returns a value; gtest reports the exception as a
// failure of the calling test.
const TMaterial& ShippedMaterial(const std::string& name) {
  static const TMaterialLibrary library = Shipped();
  const TMaterial* material = library.Find(name);
  if (material == nullptr) throw std::runtime_error("no shipped " + name);
  return *material;
}

// A small library document around `materials` (JSON objects).
std::string Library(const std::string& materials) {
  return R"({"format": "morvane-materials", "version": 1, "materials": [)" + materials + "]}";
}

// Other tests lean on the exact text: it spans three lines, which the line-number test counts, and
// "20000" occurs once, which the override test replaces to tell the user's copy from the shipped
// one. Each value has a source, since a value without one is refused.
const std::string kPowerLaw =
    R"({"name": "PE test", "family": "PE", "viscosity": {"model": "power-law", "consistency": 20000,
        "flow-index": 0.4}, "thermal": {"melt-density": 760, "melt-heat-capacity": 2500},
        "source": {"viscosity": "a book, p. 1", "melt-density": "a book, p. 2", "melt-heat-capacity": "p. 3"}})";

// The textbook figures, through the melt layer's own laws after the one
// conversion from SI: LDPE's power law at 200 degC and 500 1/s (Rao), and
// the zero-shear viscosity of PS Styron 678E's Cross-WLF law at 230 degC.
TEST(MaterialLibrary, ShippedGradesGiveThePublishedViscosities) {
  struct TCase {
    std::string Name;
    // The shear rate is read for the power law only; the Cross-WLF case asks for the zero-shear
    // viscosity directly, so its 0 is never used.
    double ShearRate, Temperature;  // 1/s, degC
    double PascalSeconds;           // as published, to its digits
    double Tolerance;               // Pa s
  };
  for (const TCase& c : {TCase{"LDPE", 500, 200, 373.1, 0.05}, TCase{"PS Styron 678E", 0, 230, 1211, 0.5}}) {
    SCOPED_TRACE(c.Name);
    study::TStudyDesign design;
    ApplyMaterial(ShippedMaterial(c.Name), design);
    const melt::TMelt& m = design.Melt.Melt;
    double poise = 0;
    // The two laws are checked by different routes: Cross-WLF is built from the design's fields to
    // reach ZeroShearViscosity, the power law goes through MakeViscosityLaw as a design would.
    if (m.Model == melt::TMeltModel::CrossWlf) {
      ASSERT_TRUE(m.WlfD2.has_value());
      // The library gives D2 in kelvin and the design holds degC: 373.15 - 273.15 = 100.
      EXPECT_DOUBLE_EQ(*m.WlfD2, 100.0);  // 373.15 K
      poise = melt::TCrossWlfLaw(m.FlowIndex, m.CrossStress, m.WlfD1, *m.WlfD2, m.WlfA1, m.WlfA2)
                  .ZeroShearViscosity(c.Temperature);
    } else {
      ASSERT_EQ(m.Model, melt::TMeltModel::PowerLaw);
      poise = melt::MakeViscosityLaw(m, 0)->Viscosity(c.ShearRate, c.Temperature);
    }
    // The melt layer answers in poise and the book in Pa s, so LDPE should come out near 3731 P,
    // which is 373.1 Pa s.
    EXPECT_NEAR(poise / 10, c.PascalSeconds, c.Tolerance);  // 1 Pa s = 10 P
  }
}

// A fitted law saved as a material gives, once applied to a design, the very
// viscosities the fit reported: every parameter under its library name, in
// its library unit (D2 absolute), also after a trip through the file format.
TEST(MaterialLibrary, AFittedLawSavedAsAMaterialGivesTheFittedViscosities) {
  struct TCase {
    melt::TFitModel Model;
    std::vector<double> Values;  // in FitParameters order, SI
  };
  // One case for each fitted model, with distinct values inside a case, so two parameters saved
  // under each other's names would change the viscosity.
  const std::vector<TCase> cases = {
      {melt::TFitModel::PowerLaw, {7000, 0.35, 0.011, 210}},
      {melt::TFitModel::CarreauYasuda, {3000, 0.2, 0.7, 0.3, 1.5, 0.02, 190}},
      {melt::TFitModel::CrossWlf, {0.25, 30000, 4.8e10, 375.0, 25.0, 60.0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(melt::FitModelName(c.Model)));
    melt::TModelFit fit;
    fit.Model = c.Model;
    // Only the first number of each entry is the parameter; the second is set to 1 % of it.
    for (const double v : c.Values) fit.Values.push_back({v, 0.01 * v, melt::TFitRole::Fitted});
    const TMaterial saved = MaterialFromFit(fit, "Fitted grade", "PX", "rheometer data of batch 7");
    // The trip through text proves that the file keeps enough digits: the comparison below allows
    // a relative error of only 1e-12.
    const std::vector<TMaterial> read = MaterialsFromJson(MaterialsToJson({saved}), TMaterialOrigin::User);
    ASSERT_EQ(read.size(), 1U);
    EXPECT_EQ(read[0].Sources.at("viscosity"), "rheometer data of batch 7");
    study::TStudyDesign design;
    ApplyMaterial(read[0], design);
    const auto law = melt::MakeViscosityLaw(design.Melt.Melt, 0);
    // Low, middle and high rates at two temperatures bring both the shear thinning and the
    // temperature shift into play; a single point could agree by chance.
    for (const double rate : {0.5, 30.0, 2000.0})
      for (const double temperature : {200.0, 240.0}) {
        // The fit answers in Pa s and the design's law in poise, hence the division by 10. The
        // tolerance scales with the expected value because viscosities at 0.5 1/s and 2000 1/s
        // differ widely.
        const double expected = melt::FittedViscosity(fit, rate, temperature);
        EXPECT_NEAR(law->Viscosity(rate, temperature) / 10, expected, 1e-12 * expected)
            << rate << " 1/s at " << temperature << " degC";
      }
  }
  // A fit with usable numbers, so that the calls below fail for the missing text: the first has no
  // name, the second has a name but no source. The empty family is not the reason, as a material
  // may lack one.
  melt::TModelFit fit;
  fit.Values = {{7000, 1, melt::TFitRole::Fitted},
                {0.35, 0.01, melt::TFitRole::Fitted},
                {0, {}, melt::TFitRole::Held},
                {200, {}, melt::TFitRole::Held}};
  EXPECT_THROW(MaterialFromFit(fit, "", "", "data"), TMaterialError);
  EXPECT_THROW(MaterialFromFit(fit, "No source", "", ""), TMaterialError);
}

// Checks that the listed grades are present and that their data can be traced. Sources.at throws
// when an entry is missing, so a value with no source fails the test just as one with an empty
// source does.
TEST(MaterialLibrary, ShippedLibraryHoldsTheCommonGradesEachValueSourced) {
  const TMaterialLibrary library = Shipped();
  for (const char* name :
       {"LDPE", "LLDPE", "HDPE", "PP homopolymer", "PS Styron 678E", "HIPS", "ABS", "PA6", "PC", "PET", "PVC rigid"}) {
    SCOPED_TRACE(name);
    const TMaterial* m = library.Find(name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Origin, TMaterialOrigin::Shipped);
    // A grade may ship without a viscosity law, as PC does, and then owes no source for it.
    if (m->Model) {
      EXPECT_FALSE(m->Sources.at("viscosity").empty());
    }
    // Values are keyed by field while sources are keyed by the field's name in the library, so
    // MaterialFieldInfo has to translate between them.
    for (const auto& [field, value] : m->Values)
      EXPECT_FALSE(m->Sources.at(std::string(MaterialFieldInfo(field).Name)).empty());
  }
}

// Each expected figure is one conversion away from kPowerLaw: consistency 20000 x 10 = 200000,
// density 760 / 1000 = 0.76, heat capacity 2500 / 1000 = 2.5. Converting twice would give 2000000
// for the consistency.
TEST(MaterialLibrary, ApplyingConvertsOnceAndKeepsWhatTheMaterialLacks) {
  const TMaterial m = MaterialsFromJson(Library(kPowerLaw), TMaterialOrigin::User).front();
  study::TStudyDesign design;
  // Temperature and flight clearance are set before applying because the material says nothing of
  // them; they must come through unchanged.
  design.Melt.Melt.Temperature = 210;
  design.Melt.FlightClearance = 0.01;
  ApplyMaterial(m, design);
  EXPECT_EQ(design.Melt.Melt.Model, melt::TMeltModel::PowerLaw);
  EXPECT_DOUBLE_EQ(design.Melt.Melt.Consistency, 200000);  // Pa s^n to P s^(n-1)
  EXPECT_DOUBLE_EQ(design.Melt.Melt.FlowIndex, 0.4);
  EXPECT_DOUBLE_EQ(design.Inputs[TInput::Density], 0.76);  // kg/m3 to g/cm3
  EXPECT_DOUBLE_EQ(design.Melt.HeatCapacity, 2.5);         // J/(kg K) to J/(g K)
  EXPECT_EQ(design.Melt.Melt.Temperature, 210);            // not the material's
  EXPECT_EQ(design.Melt.FlightClearance, 0.01);
}

// A grade holding every thermal and processing value, at figures whose
// conversion a stray rounding shows: 2300 J/(kg K) times a rounded 1e-3 is
// 2.3000000000000003, and 2.3 Pa s^n over a rounded 0.1 is 22.999999999999996.
const std::string kEveryField =
    R"({"name": "PE every field", "family": "PE", "viscosity": {"model": "power-law", "consistency": 2.3,
        "flow-index": 0.4}, "thermal": {"bulk-density": 480, "solid-density": 920, "melt-density": 760,
        "solid-heat-capacity": 1900, "melt-heat-capacity": 2300, "melt-thermal-conductivity": 0.25,
        "melting-point": 115, "glass-transition": -110, "heat-of-fusion": 230000},
        "processing": {"melt-temperature-min": 180, "melt-temperature-max": 240, "degradation-limit": 335},
        "source": {"viscosity": "v", "bulk-density": "a", "solid-density": "b", "melt-density": "c",
        "solid-heat-capacity": "d", "melt-heat-capacity": "e", "melt-thermal-conductivity": "f",
        "melting-point": "g", "glass-transition": "h", "heat-of-fusion": "i", "melt-temperature-min": "j",
        "melt-temperature-max": "k", "degradation-limit": "l"}})";

// A material gives a design, bit for bit, the figures a user would type in
// the report's units: the library's SI figures go through the unit registry
// by the exact factors.
TEST(MaterialLibrary, TheLibrarysFiguresAreTheFiguresAUserTypes) {
  const TMaterial m = MaterialsFromJson(Library(kEveryField), TMaterialOrigin::User).front();
  study::TStudyDesign design;
  ApplyMaterial(m, design);
  EXPECT_EQ(design.Melt.Melt.Consistency, 23);      // P s^(n-1)
  EXPECT_EQ(design.Inputs[TInput::Density], 0.76);  // g/cm3
  EXPECT_EQ(design.Melt.HeatCapacity, 2.3);         // J/(g K)
  EXPECT_EQ(design.Profile.DegradationLimit, 335);  // degC
  const study::TMeltingValues& melting = design.Profile.Melting.Material;
  EXPECT_EQ(melting.SolidDensity, 0.48);  // the bulk density
  EXPECT_EQ(melting.MeltDensity, 0.76);
  EXPECT_EQ(melting.SolidHeatCapacity, 1.9);
  EXPECT_EQ(melting.MeltConductivity, 0.25);  // W/(m K)
  EXPECT_EQ(melting.MeltingPoint, 115);
  EXPECT_EQ(melting.HeatOfFusion, 230);  // J/g
}

// Every field in every system: the report's units exactly, SI and US from
// the definitions (1 lb/ft3 = 0.016018463373960138 g/cm3, 1 Btu/(lb degF) =
// 4.1868 J/(g K), 1 Btu/(h ft degF) = 1.7307346663713912 W/(m K), 1 Btu/lb =
// 2.326 J/g, degF = 1.8 degC + 32). The command line's `materials show`
// prints these.
TEST(MaterialLibrary, EveryFieldShowsThroughTheRegistryInEachSystem) {
  struct TCase {
    TMaterialField Field;
    double Legacy, Si, Us;
    const char* Units;  // in each system
  };
  const TCase cases[] = {
      {TMaterialField::BulkDensity, 0.48, 480, 0.48 / 0.016018463373960138, "g/cm3 kg/m3 lb/ft3"},
      {TMaterialField::SolidDensity, 0.92, 920, 0.92 / 0.016018463373960138, "g/cm3 kg/m3 lb/ft3"},
      {TMaterialField::MeltDensity, 0.76, 760, 0.76 / 0.016018463373960138, "g/cm3 kg/m3 lb/ft3"},
      {TMaterialField::SolidHeatCapacity, 1.9, 1.9, 1.9 / 4.1868, "J/(g K) kJ/(kg K) Btu/(lb degF)"},
      {TMaterialField::MeltHeatCapacity, 2.3, 2.3, 2.3 / 4.1868, "J/(g K) kJ/(kg K) Btu/(lb degF)"},
      {TMaterialField::MeltThermalConductivity, 0.25, 0.25, 0.25 / 1.7307346663713912,
       "W/(m K) W/(m K) Btu/(h ft degF)"},
      {TMaterialField::MeltingPoint, 115, 115, 239, "degC degC degF"},
      {TMaterialField::GlassTransition, -110, -110, -166, "degC degC degF"},
      {TMaterialField::HeatOfFusion, 230, 230, 230 / 2.326, "J/g kJ/kg Btu/lb"},
      {TMaterialField::MeltTemperatureMin, 180, 180, 356, "degC degC degF"},
      {TMaterialField::MeltTemperatureMax, 240, 240, 464, "degC degC degF"},
      {TMaterialField::DegradationLimit, 335, 335, 635, "degC degC degF"},
  };
  ASSERT_EQ(std::size(cases), kMaterialFields.size());
  const TMaterial m = MaterialsFromJson(Library(kEveryField), TMaterialOrigin::User).front();
  for (const TCase& c : cases) {
    const TMaterialFieldInfo& info = MaterialFieldInfo(c.Field);
    SCOPED_TRACE(std::string(info.Name));
    const double value = m.Value(c.Field).value();
    EXPECT_EQ(MaterialFieldToLegacy(c.Field, value), c.Legacy);
    EXPECT_EQ(MaterialFieldIn(c.Field, value, melt::TUnitSystem::Legacy), c.Legacy);
    EXPECT_NEAR(MaterialFieldIn(c.Field, value, melt::TUnitSystem::Si), c.Si, 1e-15 * std::abs(c.Si));
    EXPECT_NEAR(MaterialFieldIn(c.Field, value, melt::TUnitSystem::Us), c.Us, 1e-15 * std::abs(c.Us));
    std::string units;
    for (const melt::TUnitSystem system : {melt::TUnitSystem::Legacy, melt::TUnitSystem::Si, melt::TUnitSystem::Us})
      units.append(units.empty() ? "" : " ").append(melt::UnitLabel(info.Quantity, system));
    EXPECT_EQ(units, c.Units);
  }
}

// PC is shipped without a viscosity model, so it cannot be applied. The message has to name both
// the grade and the reason.
TEST(MaterialLibrary, AMaterialWithoutAViscosityLawIsRefusedByName) {
  study::TStudyDesign design;
  try {
    ApplyMaterial(ShippedMaterial("PC"), design);
    ADD_FAILURE() << "applied";
  } catch (const TMaterialError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("\"PC\""), std::string::npos) << message;
    EXPECT_NE(message.find("no viscosity model"), std::string::npos) << message;
  }
  // Newtonian is the model a new design starts with; finding it here shows that the refusal came
  // before the model was changed.
  EXPECT_EQ(design.Melt.Melt.Model, melt::TMeltModel::Newtonian);
}

TEST(MaterialLibrary, BadLibrariesAreRefusedWithWhatAndWhere) {
  struct TCase {
    std::string Text;
    // Only a part of the message, so the wording around it can change without touching the cases.
    std::string Message;
  };
  // Added to the cases about the law itself, so that a missing source cannot be the fault they are
  // refused for.
  const std::string source = R"("source": {"viscosity": "p. 1"})";
  // The cases go from the document as a whole, through the fields of one material, to rules
  // between values and between materials. In the first, the text ends after one character, so the
  // error points to column 2. In the last, \n is a JSON escape inside a raw string: the parsed
  // name holds a real line break, and the message shows it as "?" so that the error itself stays
  // on one line.
  const std::vector<TCase> cases = {
      {"{", "line 1, column 2: not valid JSON"},
      {R"({"format": "morvane-design", "version": 1, "materials": []})", "this is not a materials library"},
      {R"({"format": "morvane-materials", "version": 2, "materials": []})", "version 2 is not one"},
      {Library(R"({"family": "PE"})"), "\"name\" is missing"},
      {Library(R"({"name": "A", "colour": "red"})"), "material \"A\", colour: unknown field"},
      {Library(R"({"name": "A", "viscosity": {"model": "power-law", "consistency": 1, "flow-index": 0.5}})"),
       "\"viscosity\" has no source"},
      {Library(R"({"name": "A", "viscosity": {"model": "bingham"}, )" + source + "}"), "viscosity.model: expected"},
      {Library(R"({"name": "A", "viscosity": {"model": "power-law", "flow-index": 0.5}, )" + source + "}"),
       "\"consistency\" is missing"},
      {Library(R"({"name": "A", "viscosity": {"model": "power-law", "consistency": 1, "flow-index": 0.5,
                   "wlf-a1": 3}, )" +
               source + "}"),
       "wlf-a1: not a parameter of a power-law melt"},
      {Library(R"({"name": "A", "viscosity": {"model": "power-law", "consistency": 1, "flow-index": 2}, )" + source +
               "}"),
       "material \"A\": viscosity:"},
      {Library(R"({"name": "A", "thermal": {"melt-density": -760}, "source": {"melt-density": "p. 2"}})"),
       "melt-density must be above 0"},
      {Library(R"({"name": "A", "thermal": {"melt-density": "760"}, "source": {"melt-density": "p. 2"}})"),
       "thermal.melt-density: expected a number"},
      {Library(R"({"name": "A", "processing": {"melt-temperature-min": 250, "melt-temperature-max": 200},
                   "source": {"melt-temperature-min": "p", "melt-temperature-max": "p"}})"),
       "melt-temperature-min is above melt-temperature-max"},
      {Library(R"({"name": "A", "source": {"melt-density": "p. 2"}})"), "the material holds no such value"},
      {Library(R"({"name": "A"}, {"name": "A"})"), "the material \"A\" is given twice"},
      {Library(R"({"name": "A", "name": "B"})"), "the key \"name\" is given twice"},
      {Library(R"({"name": "PP\nHomo"})"), "material \"PP?Homo\": the name must be one line of text"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // EXPECT_THROW would not show the message, so the exception is caught by hand and ADD_FAILURE
    // marks the case where nothing was thrown. An exception of another type escapes and fails the
    // test.
    try {
      MaterialsFromJson(c.Text, TMaterialOrigin::User);
      ADD_FAILURE() << "read";
    } catch (const TMaterialError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }
}

TEST(MaterialLibrary, TheErrorNamesTheLineOfTheBadValue) {
  const std::string text = Library("\n" + kPowerLaw + ",\n" +
                                   R"({"name": "B", "thermal": {
  "solid-density": null}, "source": {"solid-density": "p"}})");
  try {
    MaterialsFromJson(text, TMaterialOrigin::User);
    ADD_FAILURE() << "read";
  } catch (const TMaterialError& e) {
    // Compared whole, unlike the cases above, to fix the order of the parts: line, material, field
    // path, what was expected and what was found.
    EXPECT_EQ(std::string(e.what()), "line 6, material \"B\", thermal.solid-density: expected a number, found null");
  }
}

TEST(MaterialLibrary, UserMaterialsTakeThePlaceOfShippedOnesOfTheSameName) {
  const test::TTempDir dir;
  test::WriteFile("shipped.json", Library(kPowerLaw + R"(, {"name": "Other"})"));
  std::string mine = kPowerLaw;
  // A changed consistency makes the user's copy distinguishable from the shipped one of the same
  // name.
  mine.replace(mine.find("20000"), 5, "30000");
  test::WriteFile("user.json", Library(mine + R"(, {"name": "Mine", "family": "X"})"));
  const TMaterialLibrary library = LoadMaterialLibrary("shipped.json", "user.json");
  // Two shipped and two user materials make three, because "PE test" is in both. The user's
  // version takes over the shipped one's position, and names that only the user has follow at the
  // end.
  ASSERT_EQ(library.Materials.size(), 3u);
  EXPECT_EQ(library.Materials[0].Name, "PE test");
  EXPECT_EQ(library.Materials[0].Origin, TMaterialOrigin::User);
  EXPECT_EQ(library.Materials[0].Viscosity.at("consistency"), 30000);
  EXPECT_EQ(library.Materials[1].Name, "Other");
  EXPECT_EQ(library.Materials[2].Name, "Mine");
  // No user library is an empty one; a missing shipped one or a broken user
  // one is an error that names the file.
  EXPECT_EQ(LoadMaterialLibrary("shipped.json", "none.json").Materials.size(), 2u);
  // Each pair has one file at fault: a shipped library that does not exist beside a good user one,
  // then a good shipped one beside a user library cut off in the middle.
  for (const auto& [shipped, user] : {std::pair{"none.json", "user.json"}, std::pair{"shipped.json", "broken.json"}}) {
    test::WriteFile("broken.json", "{\"format\": ");
    try {
      LoadMaterialLibrary(shipped, user);
      ADD_FAILURE() << shipped << ' ' << user;
    } catch (const TMaterialError& e) {
      const std::string message = e.what();
      // The message must name the file at fault, which is the shipped one in the first round and
      // the user's in the second.
      EXPECT_NE(message.find(std::string(std::strcmp(shipped, "none.json") == 0 ? shipped : user)), std::string::npos)
          << message;
    }
  }
}

// Walks one user library through its whole life, so each step depends on the file the step before
// left. AddUserMaterial returns whether it replaced a material of the same name;
// RemoveUserMaterial returns whether there was one to remove.
TEST(MaterialLibrary, AddingReplacingAndRemovingUserMaterials) {
  const test::TTempDir dir;
  const fs::path path = dir.Path() / "data" / "morvane" / "materials.json";  // made on the first save
  // Read as a shipped material on purpose: a shipped grade can be put into the user's library.
  TMaterial m = MaterialsFromJson(Library(kPowerLaw), TMaterialOrigin::Shipped).front();
  EXPECT_FALSE(AddUserMaterial(path, m));
  m.Viscosity["flow-index"] = 0.5;
  EXPECT_TRUE(AddUserMaterial(path, m));
  // Copied after the edit, so "Second" has the flow index 0.5 too and differs from the first only
  // by name.
  TMaterial other = m;
  other.Name = "Second";
  EXPECT_FALSE(AddUserMaterial(path, other));
  std::vector<TMaterial> back = LoadMaterialsFile(path, TMaterialOrigin::User, false);
  // Three adds leave two materials: the second add replaced "PE test" where it stood, and "Second"
  // came after it.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].Viscosity.at("flow-index"), 0.5);
  EXPECT_EQ(back[0].Sources, m.Sources);
  EXPECT_EQ(back[0].Values, m.Values);
  EXPECT_TRUE(RemoveUserMaterial(path, "PE test"));
  // Removing a name that is no longer there is not an error; it just returns false.
  EXPECT_FALSE(RemoveUserMaterial(path, "PE test"));
  back = LoadMaterialsFile(path, TMaterialOrigin::User, false);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Name, "Second");
  // A material that is not valid is refused before anything is written.
  other.Sources.clear();
  // The law and the values are still there but their sources are gone, which makes the material
  // invalid. The file must still load with its one material afterwards.
  EXPECT_THROW(AddUserMaterial(path, other), TMaterialError);
  EXPECT_EQ(LoadMaterialsFile(path, TMaterialOrigin::User, false).size(), 1u);
}

// A library of `good` with `text` in its name or family (`field`), or in the
// source of its viscosity (null), written by hand: Latin-1 as it stands.
std::string FileHolding(const TMaterial& good, std::string TMaterial::*field, const std::string& text) {
  nlohmann::json json = nlohmann::json::parse(MaterialsToJson({good}));
  nlohmann::json& material = json["materials"][0];
  (field == &TMaterial::Name     ? material["name"]
   : field == &TMaterial::Family ? material["family"]
                                 : material["source"]["viscosity"]) = "@TEXT@";
  std::string file = json.dump(1);
  std::string quoted;
  try {
    quoted = nlohmann::json(text).dump();
  } catch (const nlohmann::json::type_error&) {
    quoted = "\"" + text + "\"";
  }
  file.replace(file.find("\"@TEXT@\""), 8, quoted);
  return file;
}

// A material's name, family and sources keep the printable-text rule
// (design/PlainText.h): the check refuses what breaks it, the reader refuses
// a file that holds it, and a save refuses it before anything is written.
TEST(MaterialLibrary, EveryTextOfAMaterialKeepsTheTextRule) {
  const test::TTempDir dir;
  const TMaterial good = MaterialsFromJson(Library(kPowerLaw), TMaterialOrigin::User).front();
  AddUserMaterial("user.json", good);
  const std::string before = test::ReadFile("user.json");
  struct TCase {
    const char* Name;
    std::string TMaterial::*Field;  // the name or the family; null: the viscosity's source
    std::string Text;
    std::string Says;
  };
  const std::vector<TCase> cases = {
      {"a line feed in the name", &TMaterial::Name, "PP\nHomo", "material \"PP?Homo\": the name must be one line"},
      {"a leading space", &TMaterial::Name, " LDPE", "the name must not start or end with a space"},
      {"a trailing space", &TMaterial::Name, "LDPE ", "the name must not start or end with a space"},
      {"a blank name", &TMaterial::Name, "   ", "the name must not be blank"},
      {"a long name", &TMaterial::Name, std::string(kMaxNameBytes + 1, 'n'), "the name is 257 bytes long"},
      {"a title sequence in the family", &TMaterial::Family, "X\a\x1b]0;pwned\a",
       "material \"PE test\": family must not hold the control character U+0007 (at byte 2)"},
      {"an override in the family", &TMaterial::Family, "PE\xE2\x80\xAE", "family must not hold U+202E"},
      {"a C1 control in the family", &TMaterial::Family,
       "\xC2\x9B"
       "2J",
       "family must not hold the control character U+009B"},
      {"a carriage return in the family", &TMaterial::Family, "PE\rPP", "family must be one line of text (U+000D"},
      {"a screen clear in the source", nullptr, "p. 1\x1b[2J",
       "source.viscosity must not hold the control character U+001B"},
      {"a line feed in the source", nullptr, "p. 1\np. 2", "source.viscosity must be one line of text"},
      {"Latin-1 in the source", nullptr, "Polym\xE8re", "source.viscosity is not UTF-8 text"},
      {"3 MB in the source", nullptr, std::string(3'000'000, 's'),
       "source.viscosity is 3000000 bytes long, more than the 8192 it may have"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMaterial bad = good;
    (c.Field != nullptr ? bad.*c.Field : bad.Sources["viscosity"]) = c.Text;
    const std::vector<std::function<void()>> refusals = {
        [&] { ValidateMaterial(bad); },
        [&] { AddUserMaterial("user.json", bad); },
        [&] { MaterialsToJson({bad}); },
        [&] { MaterialsFromJson(FileHolding(good, c.Field, c.Text), TMaterialOrigin::User); },
    };
    for (const std::function<void()>& refuse : refusals) {
      try {
        refuse();
        ADD_FAILURE() << "accepted";
      } catch (const TMaterialError& e) {
        const std::string message = e.what();
        if (c.Text.find('\xE8') == std::string::npos || message.find("not valid JSON") == std::string::npos) {
          EXPECT_NE(message.find(c.Says), std::string::npos) << message;
        }
        EXPECT_LT(message.size(), 1000u) << "the text is not quoted whole";
        EXPECT_EQ(message.find_first_of("\a\x1b\r\n"), std::string::npos) << message;
      }
    }
    EXPECT_EQ(test::ReadFile("user.json"), before);
  }
  // The fit's save goes through the same check.
  melt::TModelFit fit;
  fit.Model = melt::TFitModel::PowerLaw;
  fit.Values = {{7000, 1, melt::TFitRole::Fitted},
                {0.35, 0.01, melt::TFitRole::Fitted},
                {0, {}, melt::TFitRole::Held},
                {200, {}, melt::TFitRole::Held}};
  EXPECT_THROW(MaterialFromFit(fit, "Fitted", "X\x1b[2J", "data"), TMaterialError);
  EXPECT_THROW(MaterialFromFit(fit, " Fitted", "PE", "data"), TMaterialError);
  // Text of any script is text.
  TMaterial accented = good;
  accented.Name = "Polym\u00e8re \u00b5-grade";
  accented.Family = "PE-\u00b0";
  accented.Sources["viscosity"] = "Tableau 3, \u00b0C, m\u00b2, \u03b7\u2080 \U0001F600";
  const std::vector<TMaterial> back = MaterialsFromJson(MaterialsToJson({accented}), TMaterialOrigin::User);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Name, accented.Name);
  EXPECT_EQ(back[0].Family, accented.Family);
  EXPECT_EQ(back[0].Sources, accented.Sources);
}

// A material with every value, each source at its limit: about 100 kB.
TMaterial LargeMaterial(const std::string& name) {
  TMaterial m = MaterialsFromJson(Library(kPowerLaw), TMaterialOrigin::User).front();
  m.Name = name;
  for (const TMaterialFieldInfo& f : kMaterialFields) m.Values[f.Id] = 300;
  m.Values[TMaterialField::MeltTemperatureMin] = 200;
  m.Sources["viscosity"] = std::string(kMaxTextBytes, 'v');
  for (const TMaterialFieldInfo& f : kMaterialFields) m.Sources[std::string(f.Name)] = std::string(kMaxTextBytes, 's');
  return m;
}

// Each field in its limit, and yet too many of them: the save that would
// make a library larger than the reader takes is refused, and the file stays
// byte for byte as it was and readable.
TEST(MaterialLibrary, ASaveTheReaderWouldRefuseIsRefusedAndNothingIsWritten) {
  const test::TTempDir dir;
  std::vector<TMaterial> first;
  std::vector<TMaterial> second;
  first.reserve(30);
  second.reserve(15);
  for (int i = 0; i < 30; ++i) first.push_back(LargeMaterial("first " + std::to_string(i)));
  for (int i = 0; i < 15; ++i) second.push_back(LargeMaterial("second " + std::to_string(i)));
  AddUserMaterials("user.json", first);
  const std::string before = test::ReadFile("user.json");
  ASSERT_GT(before.size(), std::size_t{3} << 20);
  try {
    AddUserMaterials("user.json", second);
    ADD_FAILURE() << "saved";
  } catch (const TMaterialError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("Cannot save the materials library \"user.json\""), std::string::npos) << message;
    EXPECT_NE(message.find("larger than the 4 MiB a library may have"), std::string::npos) << message;
  }
  EXPECT_EQ(test::ReadFile("user.json"), before);
  EXPECT_EQ(LoadMaterialsFile("user.json", TMaterialOrigin::User, false).size(), 30u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);  // and the lock
}

// A library written by hand that the reader refuses, for its size or for a
// text, does not lock its user out: remove still takes out the materials
// named, and saves what stays only when it passes every check.
TEST(MaterialLibrary, RemoveTakesOutWhatKeepsALibraryFromBeingRead) {
  const test::TTempDir dir;
  nlohmann::json materials = nlohmann::json::array();
  materials.push_back({{"name", "Huge"},
                       {"thermal", {{"melt-density", 700}}},
                       {"source", {{"melt-density", std::string(5'000'000, 'h')}}}});
  materials.push_back({{"name", "Escape"},
                       {"family", "X\x1b]0;pwned\a"},
                       {"thermal", {{"melt-density", 700}}},
                       {"source", {{"melt-density", "p. 1"}}}});
  materials.push_back({{"name", "Fine"}, {"thermal", {{"melt-density", 700}}}, {"source", {{"melt-density", "p. 2"}}}});
  const std::string broken =
      nlohmann::json{{"format", "morvane-materials"}, {"version", 1}, {"materials", materials}}.dump(1);
  test::WriteFile("user.json", broken);
  EXPECT_THROW(LoadMaterialsFile("user.json", TMaterialOrigin::User, false), TMaterialError);
  // One alone: what stays still breaks the rule, so nothing is removed.
  for (const char* name : {"Huge", "Escape"}) {
    SCOPED_TRACE(name);
    try {
      RemoveUserMaterial("user.json", name);
      ADD_FAILURE() << "removed";
    } catch (const TMaterialError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("nothing is removed"), std::string::npos) << message;
      EXPECT_NE(message.find(std::string(name) == "Huge" ? "material \"Escape\": family" : "material \"Huge\": source"),
                std::string::npos)
          << message;
    }
    EXPECT_EQ(test::ReadFile("user.json"), broken);
  }
  // A name the library does not hold: nothing is removed.
  EXPECT_EQ(RemoveUserMaterials("user.json", {"Huge", "Escape", "None"}), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(test::ReadFile("user.json"), broken);
  // Both at once: the library is readable again.
  EXPECT_EQ(RemoveUserMaterials("user.json", {"Huge", "Escape"}), (std::vector<bool>{true, true}));
  const std::vector<TMaterial> left = LoadMaterialsFile("user.json", TMaterialOrigin::User, false);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].Name, "Fine");
}

// Runs that add at once take turns: no addition is lost.
TEST(MaterialLibrary, AddsAtOnceLoseNothing) {
  // An add has to keep what the file already holds. Without turns, two threads could start from
  // the same contents and the later save would drop the other's material.
  const test::TTempDir dir;
  const TMaterial m = MaterialsFromJson(Library(kPowerLaw), TMaterialOrigin::User).front();
  constexpr int kRuns = 8;
  std::vector<std::thread> threads;
  threads.reserve(kRuns);
  for (int i = 0; i < kRuns; ++i)
    threads.emplace_back([&, i] {
      // The shared material is captured by reference and only read; each thread renames a copy of
      // its own. The names must differ, since adding an existing name replaces it and the count
      // would fall below kRuns.
      TMaterial mine = m;
      mine.Name = "grade " + std::to_string(i);
      AddUserMaterial(dir.Path() / "user.json", mine);
    });
  // All threads must have finished before the file is read, and destroying a std::thread that was
  // not joined ends the program.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(LoadMaterialsFile(dir.Path() / "user.json", TMaterialOrigin::User, false).size(),
            static_cast<std::size_t>(kRuns));
}

TEST(MaterialLibrary, AFailedSaveLeavesTheUserLibraryAsItWas) {
  const test::TTempDir dir;
  const TMaterial m = MaterialsFromJson(Library(kPowerLaw), TMaterialOrigin::User).front();
  AddUserMaterial("user.json", m);
  // The raw bytes are kept rather than the parsed materials, so even a rewrite with the same
  // content but another layout would show.
  const std::string before = test::ReadFile("user.json");
  // Fails the save at three different steps, each with the error of a full disk. The fault is set
  // anew in every round, after the first good save has made the file to protect.
  for (const test::TSaveCall call : {test::TSaveCall::Write, test::TSaveCall::Fsync, test::TSaveCall::Rename}) {
    test::FailNextSaveCall(call, ENOSPC);
    TMaterial other = m;
    other.Name = "Second";
    EXPECT_THROW(AddUserMaterial("user.json", other), TMaterialError);
    EXPECT_EQ(test::ReadFile("user.json"), before);
    // Two entries are left, user.json and the lock, so a failed save must also clear away any
    // temporary file it made.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);  // and the lock
  }
}

TEST(MaterialLibrary, TheUserLibraryFollowsXdgDataHome) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  // Copied at once because setenv and unsetenv may invalidate what getenv returned; the old
  // pointers are afterwards only compared with null. The checks are EXPECT, not ASSERT, so a
  // failed one does not skip restoring the environment at the end.
  const std::string xdg = savedXdg != nullptr ? savedXdg : "";
  const char* savedHome = std::getenv("HOME");
  const std::string home = savedHome != nullptr ? savedHome : "";
  setenv("HOME", "/home/user", 1);
  setenv("XDG_DATA_HOME", "/data", 1);
  // The path is worked out again at each call: the answers below follow the changed environment
  // within one process.
  EXPECT_EQ(UserMaterialsPath(), fs::path("/data/morvane/materials.json"));
  setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
  EXPECT_EQ(UserMaterialsPath(), fs::path("/home/user/.local/share/morvane/materials.json"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(UserMaterialsPath(), fs::path("/home/user/.local/share/morvane/materials.json"));
  // Nothing to do when the variable was not set before, as it has just been unset; HOME, still
  // holding the test's value, needs the else branch.
  if (savedXdg != nullptr) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  if (savedHome != nullptr)
    setenv("HOME", home.c_str(), 1);
  else
    unsetenv("HOME");
}

// A design's "material" is applied first; the file's own values stand over it.
TEST(MaterialLibrary, ADesignFilesMaterialComesBeforeItsValues) {
  const TMaterial pe = MaterialsFromJson(Library(kPowerLaw), TMaterialOrigin::User).front();
  // Stands in for the library with its three possible outcomes: the grade is found, the name is
  // unknown (nullopt), or the library itself cannot be read (an exception).
  const TMaterialLookup lookup = [&](const std::string& name) -> std::optional<TMaterial> {
    if (name == "broken") throw TMaterialError("the library is broken");
    return name == pe.Name ? std::optional<TMaterial>(pe) : std::nullopt;
  };
  TDesignFile file;
  file.Material = "PE test";
  ApplyMaterial(pe, file.Design);
  // The grade has 0.4, so the value read back tells whether the file's own number or the library's
  // won.
  file.Design.Melt.Melt.FlowIndex = 0.6;  // edited after picking
  const std::string text = DesignToJson(file);
  EXPECT_NE(text.find("\"material\": \"PE test\""), std::string::npos) << text;
  // Read once with the grade at hand and once with a library that knows no grade at all. Both must
  // give the same design, because the file carries a complete melt: a design still opens where its
  // grade is not known.
  for (const TMaterialLookup& library :
       {lookup, TMaterialLookup([](const std::string&) -> std::optional<TMaterial> { return std::nullopt; })}) {
    const TDesignFile back = DesignFromJson(text, library);
    EXPECT_EQ(back.Material, "PE test");
    EXPECT_EQ(back.Design.Melt.Melt.FlowIndex, 0.6);
    EXPECT_EQ(back.Design.Melt.Melt.Consistency, 200000);
  }
  // Without a melt of its own the file takes the library's; without the grade it is refused.
  nlohmann::json json = nlohmann::json::parse(text);
  // With the file's own melt gone, the edited 0.6 goes too and the grade's 0.4 must appear.
  json.erase("melt");
  const TDesignFile bare = DesignFromJson(json.dump(1), lookup);
  EXPECT_EQ(bare.Design.Melt.Melt.Model, melt::TMeltModel::PowerLaw);
  EXPECT_EQ(bare.Design.Melt.Melt.FlowIndex, 0.4);
  // An unknown name and a library that throws must both reach the caller as a TDesignFileError
  // pointing at "material"; a TMaterialError that got through would not be caught here and would
  // fail the test.
  for (const std::string name : {"unknown", "broken"}) {
    json["material"] = name;
    try {
      DesignFromJson(json.dump(1), lookup);
      ADD_FAILURE() << name;
    } catch (const TDesignFileError& e) {
      EXPECT_NE(std::string(e.what()).find(", material: "), std::string::npos) << e.what();
    }
  }
}

// Grades for the tests of applying one after another: each holds values the
// others lack (melt density, melt heat capacity, melting data, a Newtonian
// viscosity, a Carreau-Yasuda law), and one holds no law at all.
std::vector<TMaterial> GradesToSwitch() {
  return MaterialsFromJson(Library(kPowerLaw + R"(,
        {"name": "Newtonian test", "viscosity": {"model": "newtonian", "viscosity": 150},
         "thermal": {"melt-heat-capacity": 2300, "melting-point": 160, "bulk-density": 500,
                     "solid-heat-capacity": 1800, "melt-thermal-conductivity": 0.2, "heat-of-fusion": 90000},
         "source": {"viscosity": "p. 4", "melt-heat-capacity": "p. 5", "melting-point": "p. 6",
                    "bulk-density": "p. 7", "solid-heat-capacity": "p. 8", "melt-thermal-conductivity": "p. 9",
                    "heat-of-fusion": "p. 10"}},
        {"name": "CY test", "viscosity": {"model": "carreau-yasuda", "zero-shear-viscosity": 3000,
         "relaxation-time": 0.2, "yasuda-a": 0.7, "flow-index": 0.3, "temperature-sensitivity": 0.02,
         "reference-temperature": 190}, "thermal": {"melt-density": 800},
         "source": {"viscosity": "p. 11", "melt-density": "p. 12"}},
        {"name": "Lawless", "thermal": {"melt-density": 900, "melting-point": 200},
         "source": {"melt-density": "p. 13", "melting-point": "p. 14"}})"),
                           TMaterialOrigin::User);
}

// What a design takes from a material is the grade's value or the program's
// default: applying B after A gives what B alone gives on a fresh design,
// whatever A held (its density, heat capacity, melting data, a Newtonian
// viscosity, another law's parameters). The run's temperature and clearance
// are never a grade's and stay.
TEST(MaterialLibrary, PickingAnotherGradeResetsWhatItLacks) {
  std::vector<TMaterial> grades = GradesToSwitch();
  grades.push_back(ShippedMaterial("LDPE"));
  grades.push_back(ShippedMaterial("PS Styron 678E"));
  const TGivenValues model = [] {
    TGivenValues given;
    given.Model = true;
    return given;
  }();
  for (const TMaterial& a : grades)
    for (const TMaterial& b : grades) {
      if (!b.Model) continue;
      SCOPED_TRACE(a.Name + " then " + b.Name);
      study::TStudyDesign start;
      start.Melt.Melt.Temperature = 230;
      start.Melt.FlightClearance = 0.01;
      study::TStudyDesign alone = start;
      ApplyMaterial(b, alone);
      study::TStudyDesign both = start;
      // A grade without a law is taken with the melt's model given.
      ApplyMaterial(a, both, a.Model ? TGivenValues{} : model);
      ApplyMaterial(b, both);
      EXPECT_EQ(both.Melt.Melt.Model, alone.Melt.Melt.Model);
      for (const melt::TMeltVariableInfo& option : melt::kMeltVariables)
        EXPECT_EQ(option.Get(both.Melt), option.Get(alone.Melt)) << option.Name;
      EXPECT_EQ(both.Inputs, alone.Inputs);
      EXPECT_EQ(both.Profile, alone.Profile);
      EXPECT_EQ(both.Melt.Melt.Temperature, 230);
      EXPECT_EQ(both.Melt.FlightClearance, 0.01);
      EXPECT_TRUE(HoldsMaterial(b, both));
    }
  // What a grade lacks is the default: LDPE holds no melt density, no melt
  // heat capacity, no bulk density, no conductivity and no heat of fusion.
  study::TStudyDesign design;
  ApplyMaterial(grades[1], design);  // Newtonian test: 150 Pa s, c_p 2.3
  EXPECT_EQ(design.Inputs[TInput::Viscosity], 1500);
  EXPECT_DOUBLE_EQ(design.Melt.HeatCapacity, 2.3);
  EXPECT_DOUBLE_EQ(*design.Profile.Melting.Material.HeatOfFusion, 90);
  ApplyMaterial(ShippedMaterial("LDPE"), design);
  EXPECT_EQ(design.Inputs, InitialInputValues());
  EXPECT_EQ(design.Melt.HeatCapacity, melt::kDefaultHeatCapacity);
  EXPECT_EQ(design.Melt.Melt.ZeroShearViscosity, 0);
  const study::TMeltingValues& m = design.Profile.Melting.Material;
  EXPECT_EQ(m.MeltingPoint, 115);
  EXPECT_DOUBLE_EQ(*m.SolidHeatCapacity, 2.2);
  EXPECT_FALSE(m.SolidDensity || m.MeltDensity || m.MeltConductivity || m.HeatOfFusion);
  // An edit since is seen.
  design.Inputs[TInput::Density] = 0.9;
  EXPECT_FALSE(HoldsMaterial(ShippedMaterial("LDPE"), design));
  EXPECT_FALSE(HoldsMaterial(grades[3], design));  // no law: refused
}

// A value the user gave beside the material stands: an input, a melt option,
// and the model with its law when it is not the grade's. A grade without a
// viscosity law is refused, with its name and the need, unless the model is
// given; the design is then as it was.
TEST(MaterialLibrary, GivenValuesStandOverTheMaterial) {
  const std::vector<TMaterial> grades = GradesToSwitch();
  const TMaterial& pe = grades[0];  // power law, melt density 760, c_p 2.5
  study::TStudyDesign design;
  design.Inputs[TInput::Density] = 0.81;
  design.Melt.HeatCapacity = 1.9;
  design.Melt.Melt.FlowIndex = 0.55;
  TGivenValues given;
  given.Inputs[TInput::Density] = true;
  given.Melt[static_cast<std::size_t>(melt::TMeltVariable::HeatCapacity)] = true;
  given.Melt[static_cast<std::size_t>(melt::TMeltVariable::FlowIndex)] = true;
  ApplyMaterial(pe, design, given);
  EXPECT_EQ(design.Melt.Melt.Model, melt::TMeltModel::PowerLaw);
  EXPECT_EQ(design.Melt.Melt.Consistency, 200000);
  EXPECT_EQ(design.Melt.Melt.FlowIndex, 0.55);
  EXPECT_EQ(design.Inputs[TInput::Density], 0.81);
  EXPECT_EQ(design.Melt.HeatCapacity, 1.9);
  // The model given and the grade's: the grade's law. Another model: the design's own.
  TGivenValues model;
  model.Model = true;
  study::TStudyDesign same;
  same.Melt.Melt.Model = melt::TMeltModel::PowerLaw;
  ApplyMaterial(pe, same, model);
  EXPECT_EQ(same.Melt.Melt.Consistency, 200000);
  study::TStudyDesign other;
  other.Melt.Melt.Model = melt::TMeltModel::Newtonian;
  other.Inputs[TInput::Viscosity] = 900;
  model.Inputs[TInput::Viscosity] = true;
  ApplyMaterial(pe, other, model);
  EXPECT_EQ(other.Melt.Melt.Model, melt::TMeltModel::Newtonian);
  EXPECT_EQ(other.Melt.Melt.Consistency, 0);
  EXPECT_EQ(other.Inputs[TInput::Viscosity], 900);
  EXPECT_EQ(other.Inputs[TInput::Density], 0.76);  // the rest is the grade's
  // No law: refused without the model, the rest taken with it.
  const TMaterial& lawless = grades[3];
  study::TStudyDesign refused;
  refused.Melt.Melt.Model = melt::TMeltModel::PowerLaw;
  refused.Melt.Melt.Consistency = 1e4;
  refused.Melt.Melt.FlowIndex = 0.4;
  const study::TStudyDesign before = refused;
  try {
    ApplyMaterial(lawless, refused);
    ADD_FAILURE() << "applied";
  } catch (const TMaterialLacks& e) {
    EXPECT_EQ(e.Material(), "Lawless");
    EXPECT_EQ(e.Need(), TMaterialNeed::ViscosityLaw);
  }
  EXPECT_EQ(refused.Inputs, before.Inputs);
  EXPECT_EQ(refused.Profile, before.Profile);
  EXPECT_EQ(refused.Melt.Melt.Consistency, 1e4);
  ApplyMaterial(lawless, refused, model);
  EXPECT_EQ(refused.Melt.Melt.Model, melt::TMeltModel::PowerLaw);
  EXPECT_EQ(refused.Melt.Melt.Consistency, 1e4);
  EXPECT_EQ(refused.Inputs[TInput::Density], 0.9);
  EXPECT_EQ(refused.Profile.Melting.Material.MeltingPoint, 200);
}

// A name is found as people type it: exactly, in any case, by a family, by
// the start of a name or family; several that fit are the candidates, and a
// name that fits none gives the closest names.
TEST(MaterialLibrary, NamesAreFoundAsPeopleTypeThem) {
  std::vector<TMaterial> materials = Shipped().Materials;
  for (TMaterial& m : GradesToSwitch()) materials.push_back(std::move(m));
  struct TCase {
    std::string Typed;
    std::string Found;
    std::vector<std::string> Candidates;
    std::vector<std::string> Closest;
  };
  const std::vector<TCase> cases = {
      {"PS Styron 678E", "PS Styron 678E", {}, {}},
      {"ldpe", "LDPE", {}, {}},
      {"Pc", "PC", {}, {}},
      {"PP", "PP homopolymer", {}, {}},      // PP's family
      {"pe-ld", "LDPE", {}, {}},             // a family in any case
      {"pvc", "PVC rigid", {}, {}},          // the start of a name and of its family
      {"ps sty", "PS Styron 678E", {}, {}},  // the start of a name
      {"PS", "PS Styron 678E", {}, {}},      // a family before starts (HIPS is PS-HI)
      {"newt", "Newtonian test", {}, {}},
      {"pe", "PE test", {}, {}},  // the one family "PE"; four more families and PET start so
      {"pe-", "", {"LDPE", "LLDPE", "HDPE"}, {}},
      {"p",
       "",
       {"LDPE", "LLDPE", "HDPE", "PP homopolymer", "PS Styron 678E", "HIPS", "PA6", "PC", "PET", "PVC rigid",
        "PE test"},
       {}},
      {"LPDE", "", {}, {"LDPE", "LLDPE"}},  // two letters swapped
      {"HDEP", "", {}, {"HDPE"}},
      {"PS Styron 687E", "", {}, {"PS Styron 678E"}},
      {"homopolymer", "", {}, {"PP homopolymer"}},  // a part of a name
      {"Unobtainium", "", {}, {}},
      {"q", "", {}, {}},
      {"", "", {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    const TMaterialMatch match = MatchMaterial(materials, c.Typed);
    EXPECT_EQ(match.Name, c.Found);
    EXPECT_EQ(match.Found(), !c.Found.empty());
    EXPECT_EQ(match.Candidates, c.Candidates);
    EXPECT_EQ(match.Closest, c.Closest);
  }
  // A name in a case of its own comes before a family or a start.
  std::vector<TMaterial> cased = materials;
  cased.push_back(materials.front());
  cased.back().Name = "pp";
  EXPECT_EQ(MatchMaterial(cased, "pp").Name, "pp");
  EXPECT_EQ(MatchMaterial(cased, "PP").Name, "pp");
  // The sentences and the error a lookup throws.
  EXPECT_EQ(MaterialMatchText("LPDE", MatchMaterial(materials, "LPDE")),
            "the materials library has no material \"LPDE\"; the closest: \"LDPE\", \"LLDPE\"");
  EXPECT_EQ(MaterialMatchText("pe-", MatchMaterial(materials, "pe-")),
            "\"pe-\" fits several materials: \"LDPE\", \"LLDPE\", \"HDPE\"");
  const TMaterialLibrary library = Shipped();
  EXPECT_EQ(&FindMaterial(library, "ldpe"), library.Find("LDPE"));
  try {
    FindMaterial(library, "pe-");
    ADD_FAILURE() << "found";
  } catch (const TMaterialNotFound& e) {
    EXPECT_EQ(e.Name(), "pe-");
    EXPECT_EQ(e.Match().Candidates.size(), 3u);
  }
}

// A design file's "material" is found as a typed name is and kept as the
// grade's own; one that picks several is refused naming them; a grade
// without a law is taken when the file's melt gives the model.
TEST(MaterialLibrary, ADesignFilesMaterialIsFoundAsATypedName) {
  const test::TTempDir dir;
  // The shipped library and no user's (an empty folder of this test's own).
  std::optional<std::string> saved;
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) saved = xdg;
  setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
  const std::string inputs = R"("inputs": {"barrel-diameter": 9.0, "channel-depth": 0.28, "screw-pitch": 9.0,
    "flight-width": 0.9, "length-ratio": 10.0, "viscosity": 2000.0, "density": 1.0, "screw-speed": 50.0,
    "pressure-difference": 100.0})";
  const auto file = [&](const std::string& material, const std::string& melt) {
    return R"({"format": "morvane-design", "version": 1, "material": ")" + material + "\", " + inputs + melt + "}";
  };
  const TDesignFile typed = DesignFromJson(file("ldpe", ""));
  EXPECT_EQ(typed.Material, "LDPE");
  EXPECT_EQ(typed.Design.Melt.Melt.Model, melt::TMeltModel::PowerLaw);
  try {
    DesignFromJson(file("pe", ""));
    ADD_FAILURE() << "read";
  } catch (const TDesignFileError& e) {
    EXPECT_NE(std::string(e.what()).find("material: \"pe\" fits several materials: \"LDPE\""), std::string::npos)
        << e.what();
  }
  try {
    DesignFromJson(file("HDPE", ""));
    ADD_FAILURE() << "read";
  } catch (const TDesignFileError& e) {
    EXPECT_NE(std::string(e.what()).find("\"HDPE\" has no viscosity model"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("--"), std::string::npos) << e.what();
  }
  const TDesignFile lawless =
      DesignFromJson(file("HDPE", R"(, "melt": {"model": "power-law", "consistency": 20000, "flow-index": 0.4})"));
  EXPECT_EQ(lawless.Material, "HDPE");
  EXPECT_EQ(lawless.Design.Melt.Melt.Consistency, 20000);
  EXPECT_EQ(lawless.Design.Profile.Melting.Material.MeltingPoint, 137);
  if (saved) {
    setenv("XDG_DATA_HOME", saved->c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace morvane::design
