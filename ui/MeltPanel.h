#pragma once
// The melt beside the characteristic chart: the model (Newtonian, the
// report's, or power law), consistency m and flow index n (power law only),
// melt temperature T with the reference temperature T0 and sensitivity b of
// the shift exp(-b (T - T0)), flight clearance delta and heat capacity c_p.
//
// Every edit that gives a valid melt goes to the study state at once; a text
// that does not read, or a melt the melt library rejects, shows its message
// in the panel and leaves the state (and so the chart) at the last good melt.
// An empty melt temperature means no temperature shift. The texts are in the
// state's unit system (captions name the units); a change of system converts
// them, keeping a text that does not read as it stands.

#include <QGroupBox>
#include <QString>
#include <array>
#include <optional>

#include "melt/Analysis.h"
#include "melt/Units.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace morvane::ui {

class TStudyState;

// The panel's number fields, in the order shown.
enum class TMeltField {
  Consistency,
  FlowIndex,
  Temperature,
  ReferenceTemperature,
  Sensitivity,
  Clearance,
  HeatCapacity
};
inline constexpr std::size_t kMeltFieldCount = 7;

class TMeltPanel : public QGroupBox {
  Q_OBJECT
 public:
  explicit TMeltPanel(TStudyState& state, QWidget* parent = nullptr);

  QComboBox* ModelBox;
  QLabel* MessageLabel;

  QLineEdit* Edit(TMeltField field) const;
  QLabel* Caption(TMeltField field) const;
  // What is wrong with the texts, or an empty text.
  QString Message() const;

 private:
  // The texts from the state's melt.
  void Reload();
  void ModelChosen();
  void Edited();
  void EnableFields() const;
  void ShowUnits();
  void SetFigure(TMeltField field, std::optional<double> legacy);
  double LegacyFigure(TMeltField field, double shown) const;
  void UnitsChosen();
  // The melt the texts give, or nothing with `message` saying why.
  std::optional<melt::TMeltOptions> Read(QString& message) const;

  TStudyState& State_;
  std::array<QLineEdit*, kMeltFieldCount> Edits_{};
  std::array<QLabel*, kMeltFieldCount> Captions_{};
  std::array<QString, kMeltFieldCount> ShownTexts_{};           // as last set
  std::array<std::optional<double>, kMeltFieldCount> Exact_{};  // their legacy figures
  char Separator_ = '.';                                        // the texts' decimal separator
  melt::TUnitSystem Units_ = melt::TUnitSystem::Legacy;         // the texts' units
  bool Pushing_ = false;
  bool Filling_ = false;
};

}  // namespace morvane::ui
