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
//
// The fit runs on a worker thread: the dialog says it is fitting and stays
// at hand; Cancel, a new fit, an edit of the file or the law, or closing the
// dialog tells the fit to stop (it does within an iteration), and what it
// would have given is dropped.

#include <QDialog>
#include <QString>
#include <memory>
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

class TReturnAddress;
struct TWorkerRun;

class TFitDialog : public QDialog {
  Q_OBJECT
 public:
  // `wlfD2` (degC) and `wlfA2` (K): the Cross-WLF constants to start from.
  explicit TFitDialog(std::optional<double> wlfD2 = std::nullopt, std::optional<double> wlfA2 = std::nullopt,
                      QWidget* parent = nullptr);
  // A fit on its way is told to stop; the dialog does not wait for it.
  ~TFitDialog() override;
  TFitDialog(const TFitDialog&) = delete;
  TFitDialog& operator=(const TFitDialog&) = delete;

  QLineEdit* FileEdit;
  QPushButton* BrowseButton;
  QComboBox* ModelBox;
  QLineEdit* ReferenceEdit;  // T0, degC, power law and Carreau-Yasuda; empty: the middle temperature
  QLineEdit* WlfD2Edit;      // degC
  QLineEdit* WlfA2Edit;      // K
  QPushButton* FitButton;
  QPushButton* CancelButton;  // enabled while a fit runs
  QLabel* StatusLabel;        // "Fitting ...", or that a fit was cancelled
  QLabel* MessageLabel;
  QTableWidget* ParameterTable;
  QLabel* SummaryLabel;
  QChartView* ChartView;
  QLineEdit* NameEdit;
  QLineEdit* FamilyEdit;
  QPushButton* SaveButton;
  QLabel* SavedLabel;

  // Reads the file and starts fitting the chosen law on a worker thread;
  // false with the message shown when the file or a field does not allow
  // it. The fit, or why the data do not allow it, is shown when it arrives
  // (FitEnded).
  bool Fit();
  // Tells the fit on its way to stop, and drops it.
  void CancelFit();
  bool Fitting() const { return Run_ != nullptr; }
  // The fit on its way, or the last one (nothing before the first).
  std::shared_ptr<const TWorkerRun> CurrentRun() const { return LastRun_; }
  // Saves the last fit under the name; false with the message shown.
  bool Save();
  const std::optional<melt::TModelFit>& Result() const { return Fit_; }

 signals:
  // A material saved in the user's library under `name`.
  void Saved(const QString& name);
  // A fit started by Fit() has arrived (`fitted`), or was refused or cancelled.
  void FitEnded(bool fitted);

 protected:
  // Closing the dialog cancels a fit on its way.
  void done(int result) override;

 private:
  void Browse();
  void ModelChosen();
  // A worker's reply for the fit `generation`.
  struct TReply;
  void Arrived(int generation, const TReply& reply);
  void ShowFitting(bool fitting) const;
  void ShowFit();
  void Fail(const QString& message) const;
  void Forget();
  melt::TFitModel ChosenModel() const;

  std::optional<melt::TModelFit> Fit_;
  design::TRheometerData Data_;
  QString FittedFile_;
  QString FittingFile_;
  melt::TFitModel FittingModel_ = melt::TFitModel::PowerLaw;
  int Generation_ = 0;  // of the fit on its way; a reply of another is dropped
  std::shared_ptr<TReturnAddress> Address_;
  std::shared_ptr<TWorkerRun> Run_;  // the fit on its way
  std::shared_ptr<TWorkerRun> LastRun_;
  QWidget* ReferenceRow_ = nullptr;
  QWidget* WlfRow_ = nullptr;
};

}  // namespace morvane::ui
