#pragma once
// Melt panel > Fit from data: a capillary rheometer's CSV (design/
// RheometerData.h) fitted with a melt law (melt/ModelFit.h), shown as a table
// of parameters with their standard errors, the figures of merit and a
// log-log chart of the points and the fitted curve per temperature, and saved
// as a material of the user's library under a name.
//
// The fit is the command line's `materials fit`: the same reader, the same
// fitter, the same messages (with the options named as the dialog's fields).
// Parameters are shown in SI, as the fit reports them and the library keeps
// them. Cross-WLF takes D2 (degC) and A2 (K) as given; the panel's own
// Cross-WLF melt, if it has one, fills them in.

#include <QDialog>
#include <QString>
#include <optional>

#include "design/RheometerData.h"
#include "melt/ModelFit.h"

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace morvane::ui {

class TFitDialog : public QDialog {
  Q_OBJECT
 public:
  // `wlfD2` (degC) and `wlfA2` (K): the Cross-WLF constants to start from.
  explicit TFitDialog(std::optional<double> wlfD2 = std::nullopt, std::optional<double> wlfA2 = std::nullopt,
                      QWidget* parent = nullptr);

  QLineEdit* FileEdit;
  QPushButton* BrowseButton;
  QComboBox* ModelBox;
  QLineEdit* ReferenceEdit;  // T0, degC, power law and Carreau-Yasuda; empty: the middle temperature
  QLineEdit* WlfD2Edit;      // degC
  QLineEdit* WlfA2Edit;      // K
  QPushButton* FitButton;
  QLabel* MessageLabel;
  QTableWidget* ParameterTable;
  QLabel* SummaryLabel;
  QChartView* ChartView;
  QLineEdit* NameEdit;
  QLineEdit* FamilyEdit;
  QPushButton* SaveButton;
  QLabel* SavedLabel;

  // Reads the file and fits the chosen law; false with the message shown
  // when the file, a field or the data do not allow it.
  bool Fit();
  // Saves the last fit under the name; false with the message shown.
  bool Save();
  const std::optional<melt::TModelFit>& Result() const { return Fit_; }

 signals:
  // A material saved in the user's library under `name`.
  void Saved(const QString& name);

 private:
  void Browse();
  void ModelChosen();
  void ShowFit();
  void Fail(const QString& message) const;
  void Forget();
  melt::TFitModel ChosenModel() const;

  std::optional<melt::TModelFit> Fit_;
  design::TRheometerData Data_;
  QString FittedFile_;
  QWidget* ReferenceRow_ = nullptr;
  QWidget* WlfRow_ = nullptr;
};

}  // namespace morvane::ui
