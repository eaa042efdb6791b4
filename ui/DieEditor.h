#pragma once
// The dies after the screw, in series in the melt's order: a list with Add,
// Remove, Up and Down, and a form for the chosen die (its kind and
// dimensions, the finite-width correction of a slit). Dimensions are entered
// in the state's unit system (cm, mm or in; the conductance K in cm3, mm3 or
// in3); a converted figure is shown to nine digits and kept exact while its
// text stands. Every edit goes
// to the study state at once; a dimension that does not read, or a die the
// study library rejects, shows the library's message naming die and dimension.

#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "melt/Units.h"
#include "study/Die.h"
#include "ui/UnitFigure.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace morvane::ui {

class TStudyState;

inline constexpr std::size_t kDieDimensionCount = std::tuple_size_v<decltype(melt::kDieDimensions)>;

class TDieEditor : public QWidget {
  Q_OBJECT
 public:
  explicit TDieEditor(TStudyState& state, QWidget* parent = nullptr);

  QListWidget* List;
  QPushButton* AddButton;
  QPushButton* RemoveButton;
  QPushButton* UpButton;
  QPushButton* DownButton;
  QComboBox* KindBox;
  QCheckBox* FiniteWidthBox;
  QLabel* MessageLabel;

  // The text field of one dimension (shown only for the kinds that have it).
  QLineEdit* DimensionEdit(study::TDieDimension dimension) const;
  // What is wrong with the dies, or an empty text.
  QString Message() const;

 private:
  struct TDieTexts {
    study::TDieKind Kind = study::TDieKind::Capillary;
    std::array<QString, kDieDimensionCount> Texts;
    std::array<TUnitFigure, kDieDimensionCount> Figures;  // each text's figure, cm or cm3, as shown
    bool FiniteWidth = false;
  };

  void Reload();
  void ShowSelected();
  void FormEdited();
  void Push();
  std::vector<study::TDie> Build(QString& message) const;
  void Add();
  void Remove();
  void Move(int by);
  void RefreshList();
  TDieTexts TextsOf(const study::TDie& die) const;
  void SetFigure(TDieTexts& texts, study::TDieDimension dimension, double legacy) const;
  // A dimension's figure in cm (cm3), or nothing when its text does not read.
  std::optional<double> LegacyValue(const TDieTexts& texts, study::TDieDimension dimension) const;
  void UnitsChosen();
  void ShowUnits();

  TStudyState& State_;
  std::vector<TDieTexts> Dies_;
  std::array<QLineEdit*, kDieDimensionCount> Edits_{};
  std::array<QLabel*, kDieDimensionCount> EditLabels_{};
  QFormLayout* Form_ = nullptr;
  melt::TUnitSystem Units_ = melt::TUnitSystem::Legacy;  // of the texts
  bool Pushing_ = false;
  bool Filling_ = false;
};

}  // namespace morvane::ui
