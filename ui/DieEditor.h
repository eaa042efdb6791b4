#pragma once
// The dies after the screw, in series in the melt's order: a list with Add,
// Remove, Up and Down, and a form for the chosen die (its kind and
// dimensions in cm, the finite-width correction of a slit). Every edit goes
// to the study state at once; a dimension that does not read, or a die the
// study library rejects, shows the library's message naming die and dimension.

#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "study/Die.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace morvane::ui {

class TStudyState;

inline constexpr std::size_t kDieDimensionCount = 7;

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

  TStudyState& State_;
  std::vector<TDieTexts> Dies_;
  std::array<QLineEdit*, kDieDimensionCount> Edits_{};
  std::array<QLabel*, kDieDimensionCount> EditLabels_{};
  QFormLayout* Form_ = nullptr;
  bool Pushing_ = false;
  bool Filling_ = false;
};

}  // namespace morvane::ui
