#pragma once
// What the study windows share with the main window: the nine field texts as
// they stand (with the decimal separator to read them), the dies after the
// screw, the melt and flight clearance, the screw's zones with the profile's
// conditions, and the study settings kept with a design ("speeds", "sweep").
// The main window pushes its texts on every edit; the study windows read them
// and follow the signals.
//
// Each part has its own signal, which says what changed; Changed follows once
// for every edit, after the parts' signals, and says that the design is whole
// again. A window that redraws from several parts notes them as out of date on
// their signals and redraws on Changed: a design opened or an edit undone,
// which changes several parts at once, is drawn once.

#include <QObject>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "melt/Units.h"
#include "model/Inputs.h"
#include "study/StudyDesign.h"

namespace morvane::ui {

// Parts of the design to set at once; each one given replaces its part.
struct TStudyParts {
  std::optional<TInputTexts> Texts;
  std::optional<melt::TMeltOptions> Melt;
  std::optional<std::string> Material;
  std::optional<study::TProfileSettings> Profile;
};

class TStudyState : public QObject {
  Q_OBJECT
 public:
  explicit TStudyState(QObject* parent = nullptr);

  const TInputTexts& InputTexts() const { return Texts_; }
  char DecimalSeparator() const { return Separator_; }
  // Emits InputsChanged when a text or the separator differs.
  void SetInputTexts(const TInputTexts& texts, char decimalSeparator);

  // The nine values, or nothing when a text does not read.
  std::optional<TInputValues> InputValues() const;

  const std::vector<study::TDie>& Dies() const { return Dies_; }
  void SetDies(std::vector<study::TDie> dies);

  // Always valid (melt::ValidateMeltOptions): the melt panel keeps texts
  // that do not read to itself. The default is the report's own melt.
  const melt::TMeltOptions& Melt() const { return Melt_; }
  // Emits MeltChanged when the melt differs.
  void SetMelt(const melt::TMeltOptions& melt);

  // The screw's zones and the profile's conditions, in the report's units.
  // Zones are held as entered (numbers that read); they are checked against
  // the barrel diameter when the profile is computed and when a design is saved.
  const study::TProfileSettings& Profile() const { return Profile_; }
  // Emits ProfileChanged when the settings differ.
  void SetProfile(const study::TProfileSettings& profile);

  // The design the studies see: the fields' values, the dies, the melt and
  // the profile's settings; nothing when a field does not read.
  std::optional<study::TStudyDesign> Design() const;

  // How the study windows enter and show the figures beyond the report (the
  // program's setting, not the design's); the state always holds legacy units.
  melt::TUnitSystem Units() const { return Units_; }
  // Emits UnitsChanged when the system differs.
  void SetUnits(melt::TUnitSystem units);

  // The library grade the melt was picked from, "" for none; a design keeps
  // it. Emits MaterialChanged when it differs.
  const std::string& Material() const { return Material_; }
  void SetMaterial(const std::string& name);

  // Several parts as one edit (a grade picked sets the melt, the density
  // field, the melting data and the grade's name): each part that differs
  // emits its signal, and then Changed follows once.
  void SetParts(const TStudyParts& parts);

  std::string Setting(const std::string& key) const;
  const std::map<std::string, std::string>& Settings() const { return Settings_; }
  void SetSetting(const std::string& key, const std::string& value);
  void SetSettings(std::map<std::string, std::string> settings);

 signals:
  void InputsChanged();
  void DiesChanged();
  void MeltChanged();
  void ProfileChanged();
  void UnitsChanged();
  void MaterialChanged();
  // `key` empty: every setting may have changed.
  void SettingChanged(const QString& key);
  // Once for every edit of the design's parts (inputs, dies, melt, material,
  // profile, settings), after their own signals; not for the units.
  void Changed();

 private:
  TInputTexts Texts_ = InitialInputTexts();
  char Separator_ = '.';
  std::vector<study::TDie> Dies_;
  melt::TMeltOptions Melt_{};
  study::TProfileSettings Profile_{};
  melt::TUnitSystem Units_ = melt::TUnitSystem::Legacy;
  std::map<std::string, std::string> Settings_;
  std::string Material_;
};

}  // namespace morvane::ui
