#include "ui/StudyState.h"

#include "ui/FieldText.h"

namespace morvane::ui {

TStudyState::TStudyState(QObject* parent) : QObject(parent) {}

void TStudyState::SetInputTexts(const TInputTexts& texts, char decimalSeparator) {
  if (texts == Texts_ && decimalSeparator == Separator_) return;
  Texts_ = texts;
  Separator_ = decimalSeparator;
  emit InputsChanged();
}

std::optional<TInputValues> TStudyState::InputValues() const { return FieldValues(Texts_, Separator_); }

void TStudyState::SetDies(std::vector<study::TDie> dies) {
  Dies_ = std::move(dies);
  emit DiesChanged();
}

std::string TStudyState::Setting(const std::string& key) const {
  const auto found = Settings_.find(key);
  return found == Settings_.end() ? std::string() : found->second;
}

void TStudyState::SetSetting(const std::string& key, const std::string& value) {
  if (Setting(key) == value && Settings_.count(key)) return;
  if (value.empty()) {
    Settings_.erase(key);
  } else {
    Settings_[key] = value;
  }
  emit SettingChanged(QString::fromStdString(key));
}

void TStudyState::SetSettings(std::map<std::string, std::string> settings) {
  Settings_ = std::move(settings);
  emit SettingChanged(QString());
}

}  // namespace morvane::ui
