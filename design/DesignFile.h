#pragma once
// Design files: a design (the nine inputs, the dies, the study settings) as
// JSON with a format name and version.
//
//   {"format": "morvane-design", "version": 1,
//    "inputs": {"barrel-diameter": 9.0, ...},
//    "dies": ["capillary:radius=0.2,length=2"],
//    "study": {...},
//    "melt": {"model": "power-law", "consistency": 20000, "flow-index": 0.4, ...},
//    "screw": {"zones": [{"turns": 6, "depth_in": 0.8, "depth_out": 0.3, "barrel_temperature": 200}, ...],
//              "barrel_temperature": 200, "heat_transfer": 500, "inlet_pressure": 0,
//              "shape_factors": "report", "temperature_limit": 250, "pressure_limit": 300,
//              "melting": {"melting_point": 110, "solid_density": 0.55, ...}}}
//
// "melt" is written only for a melt other than the report's own (its keys
// are the melt variables' names); a file without it has the report's melt.
// "material" names a grade of the materials library (design/MaterialLibrary.h)
// the melt was taken from. Reading applies the material first
// (ApplyMaterial), then the file's own inputs and "melt" values over it, so
// a file written after picking a material (which holds the values as they
// stand) gives the same numbers whatever the library now says, or when it no
// longer has the grade; a file with "material" and no "melt" takes the
// library's values and is refused when the library lacks the grade or its
// viscosity law. The name read is the grade's own once the library finds it.
// "screw" holds the profile's zones and conditions (lengths in cm, degC,
// W/(m2 K), kgf/cm2), each key written only when it differs from the
// default; a file without it has the report's screw, adiabatic, from 0.
// Its "melting" holds the melting data given (study::kMeltingVariables, "_"
// for "-", in the report's units); a material's come with the material.
//
// Every text the file carries keeps the rule of design/PlainText.h: the
// material is a name, a die and a study setting's key one line, a setting's
// value free text (tabs and line feeds too).
//
// Saving writes a temporary file beside the target and renames it over the
// target, so a crash never leaves half a design; a design the reader would
// refuse (a die, a zone or a profile setting that breaks its rule, a text
// that breaks the rule, more than 1 MiB) is refused before anything is
// written. A bad file throws TDesignFileError with what is
// wrong and where (field, line).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "design/MaterialLibrary.h"
#include "model/Fault.h"
#include "screw/ScrewError.h"
#include "study/Die.h"
#include "study/ScrewProfile.h"
#include "study/StudyDesign.h"

namespace morvane::design {

// A design file that cannot be read or saved: a fault of kind DesignFile
// (model/Fault.h), its text naming the file's field; a refusal of a value
// the file holds (a melt, a zone, a die) keeps that layer's fault as its
// cause.
class TDesignFileError : public TFaultFields<TDesignFileError> {
 public:
  explicit TDesignFileError(const std::string& message) : TFaultFields<TDesignFileError>(TKind::DesignFile, message) {}
};

// Study settings kept with a design: free-form key -> text (e.g. "speeds",
// "vary"), so the window and the command line can keep theirs.
struct TDesignFile {
  study::TStudyDesign Design;
  std::map<std::string, std::string> Settings;
  // The library material the melt was taken from; empty for none.
  std::string Material;
};

// How the design's profile fixes its flow, kept with its study settings:
// kProfileFlowSetting "output", "discharge-pressure" or "feed-rate" (starve
// fed through the dies) with the number in
// kProfileFlowValueSetting, in the report's units (kg/hr, kgf/cm2) as its
// shortest text; without the setting, the default (the dies, else the
// entered pressure difference). None when the setting names another way or
// its number does not read.
inline constexpr const char* kProfileFlowSetting = "profile-flow";
inline constexpr const char* kProfileFlowValueSetting = "profile-flow-value";
std::optional<study::TProfileCondition> ProfileFlowSetting(const std::map<std::string, std::string>& settings);

// The material of a name, none when the library has no such grade; throws
// TMaterialError when the library cannot be read. Called only for a file
// that names a material.
using TMaterialLookup = std::function<std::optional<TMaterial>(const std::string& name)>;
// The shipped library merged with the user's (LoadMaterialLibrary), the name
// found as a typed one is (MatchMaterial): a name that picks no
// grade throws TMaterialNotFound, which names the candidates or the closest.
TMaterialLookup DefaultMaterialLookup();

std::string DesignToJson(const TDesignFile& file);
// throws TDesignFileError
TDesignFile DesignFromJson(const std::string& text, const TMaterialLookup& materials = DefaultMaterialLookup());

// What keeps a design from being saved: a die, a zone or a profile setting
// that the reader would refuse, so that the file could not be opened again.
// A front end writes its own sentence from the fields; Text is the
// library's, in the report's units:
//   "Die 1 (capillary): the radius must be a positive number, not -0.2."
//   "Zone 3: A zone's channel depth must be above 0 (depth = -0.1)."
struct TDesignRefusal {
  enum class TPart {
    Die,      // Index: the die, from 1; Die: why
    Zone,     // Index: the zone, from 1 (0 for the zones as a whole); Screw: why
    Setting,  // a profile setting: the barrel temperature, the heat transfer, a limit, a melting datum; Screw: why
  };
  TPart Part = TPart::Die;
  std::size_t Index = 0;
  std::optional<TFault> Die;
  std::optional<screw::TScrewError> Screw;
  std::string Text;
};

// The first die, then zone, then profile setting that breaks its rule
// (study::Conductance, screw::ValidateZones against the barrel diameter,
// study::ValidateProfileSettings, a heat transfer coefficient of 0 or more);
// none for a design whose file reads back.
std::optional<TDesignRefusal> CheckDesignForSave(const TDesignFile& file);

// Refuses what CheckDesignForSave refuses with its Text. Throws TDesignFileError.
void SaveDesign(const TDesignFile& file, const std::filesystem::path& path);
// throws TDesignFileError
TDesignFile LoadDesign(const std::filesystem::path& path, const TMaterialLookup& materials = DefaultMaterialLookup());

}  // namespace morvane::design
