/*
 * Holds the current design in memory and tells its listeners when it changes. Most setters compare
 * the new value with the stored one, return silently when they are equal, and otherwise store it
 * before emitting, so a slot that reads back sees the new value. The field texts are kept unparsed
 * and are read again on each call of InputValues or Design.
 */
#include "ui/StudyState.h"

#include "melt/MeltVariables.h"
#include "ui/FieldText.h"

namespace morvane::ui {

TStudyState::TStudyState(QObject* parent) : QObject(parent) {}

void TStudyState::SetInputTexts(const TInputTexts& texts, char decimalSeparator) {
  // The separator counts as a change by itself, since the same texts are read with it.
  if (texts == Texts_ && decimalSeparator == Separator_) return;
  Texts_ = texts;
  Separator_ = decimalSeparator;
  emit InputsChanged();
  emit Changed();
}

std::optional<TInputValues> TStudyState::InputValues() const { return FieldValues(Texts_, Separator_); }

// Makes no comparison: setting an equal list still emits both signals.
void TStudyState::SetDies(std::vector<study::TDie> dies) {
  Dies_ = std::move(dies);
  emit DiesChanged();
  emit Changed();
}

namespace {

// Every option of the melt table, so that a change of a Carreau-Yasuda or
// Cross-WLF constant alone is a change.
bool SameMelt(const melt::TMeltOptions& a, const melt::TMeltOptions& b) {
  if (a.Melt.Model != b.Melt.Model) return false;
  for (const melt::TMeltVariableInfo& option : melt::kMeltVariables)
    if (option.Get(a) != option.Get(b)) return false;
  return true;
}

}  // namespace

void TStudyState::SetMaterial(const std::string& name) {
  if (name == Material_) return;
  Material_ = name;
  emit MaterialChanged();
  emit Changed();
}

void TStudyState::SetMelt(const melt::TMeltOptions& melt) {
  if (SameMelt(melt, Melt_)) return;
  Melt_ = melt;
  emit MeltChanged();
  emit Changed();
}

void TStudyState::SetParts(const TStudyParts& parts) {
  // The four flags are taken while the members still hold the old values; after the assignments
  // below every comparison would find them equal. A part that is not given, or equals the stored
  // one, gives false and is neither stored nor announced. The separator stays as it was.
  const bool texts = parts.Texts && *parts.Texts != Texts_;
  const bool melt = parts.Melt && !SameMelt(*parts.Melt, Melt_);
  const bool material = parts.Material && *parts.Material != Material_;
  const bool profile = parts.Profile && !(*parts.Profile == Profile_);
  // Every part is new before anyone hears of any of them.
  if (texts) Texts_ = *parts.Texts;
  if (melt) Melt_ = *parts.Melt;
  if (material) Material_ = *parts.Material;
  if (profile) Profile_ = *parts.Profile;
  // With a new melt and material but equal texts and no profile, the signals are MeltChanged,
  // MaterialChanged, Changed.
  if (texts) emit InputsChanged();
  if (melt) emit MeltChanged();
  if (material) emit MaterialChanged();
  if (profile) emit ProfileChanged();
  if (texts || melt || material || profile) emit Changed();
}

void TStudyState::SetProfile(const study::TProfileSettings& profile) {
  if (profile == Profile_) return;
  Profile_ = profile;
  emit ProfileChanged();
  emit Changed();
}

void TStudyState::SetUnits(melt::TUnitSystem units) {
  if (units == Units_) return;
  Units_ = units;
  emit UnitsChanged();
}

// Returns a copy that later edits do not alter; the material's name and the settings are not part
// of it.
std::optional<study::TStudyDesign> TStudyState::Design() const {
  const std::optional<TInputValues> values = InputValues();
  if (!values) return std::nullopt;
  study::TStudyDesign design;
  design.Inputs = *values;
  design.Dies = Dies_;
  design.Melt = Melt_;
  design.Profile = Profile_;
  return design;
}

std::string TStudyState::Setting(const std::string& key) const {
  const auto found = Settings_.find(key);
  return found == Settings_.end() ? std::string() : found->second;
}

void TStudyState::SetSetting(const std::string& key, const std::string& value) {
  if (Setting(key) == value && Settings_.count(key)) return;
  // An empty value removes the key, and Setting then returns an empty string for it.
  if (value.empty()) {
    Settings_.erase(key);
  } else {
    Settings_[key] = value;
  }
  emit SettingChanged(QString::fromStdString(key));
  emit Changed();
}

// Replaces the whole map, so keys absent from the new one are gone; equal settings are announced
// too.
void TStudyState::SetSettings(std::map<std::string, std::string> settings) {
  Settings_ = std::move(settings);
  emit SettingChanged(QString());
  emit Changed();
}

}  // namespace morvane::ui
