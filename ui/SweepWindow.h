#pragma once
// The Sweep window: ranges of inputs or die dimensions, run on a worker
// thread with a progress bar and Cancel, rows in a table as they arrive
// (columns chosen to show, the selection copied as tab-separated text), any
// column plotted against a varied variable, export to CSV. Changing the
// ranges clears the rows of the last run.
//
//   ranges --> RunSweep (worker thread, study library) --> CsvRow lines
//          --> pending batch (mutex) --> timer on the window's thread --> table
//
// The window never waits on the worker except when it is destroyed, after
// asking it to stop at the next row.

#include <QString>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "melt/Units.h"

class QChartView;
class QComboBox;
class QTabWidget;
class QToolButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableView;

namespace morvane::ui {

class TDialogPresenter;
class TStudyState;
class TSweepTableModel;

// The most rows the window keeps in its table; larger sweeps belong to
// `morvane-cli sweep`, which streams them in constant memory.
inline constexpr std::uint64_t kSweepWindowRowLimit = 200000;

class TSweepWindow : public QWidget {
  Q_OBJECT
 public:
  TSweepWindow(TStudyState& state, TDialogPresenter& presenter, QWidget* parent = nullptr);
  ~TSweepWindow() override;

  QComboBox* VariableBox;
  QLineEdit* RangeEdit;
  QLabel* RangeUnitLabel;  // the unit of the chosen variable's values
  QPushButton* AddRangeButton;
  QPushButton* RemoveRangeButton;
  QListWidget* RangeList;
  QLabel* RowCountLabel;
  QPushButton* RunButton;
  QPushButton* CancelButton;
  QProgressBar* Progress;
  QLabel* StatusLabel;
  QTabWidget* Views;  // the table and the chart
  QTableView* Table;
  TSweepTableModel* Model;
  QToolButton* ColumnsButton;  // a menu of the columns, each shown or hidden
  QPushButton* CopyButton;
  QComboBox* PlotXBox;  // the varied variables
  QComboBox* PlotYBox;  // every other column
  QChartView* Plot;
  // The chart as PNG, SVG or PDF; enabled while it shows points.
  QPushButton* PlotPngButton;
  QPushButton* PlotSvgButton;
  QPushButton* PlotPdfButton;
  QPushButton* ExportButton;

  // The selected cells of the table as tab-separated text, as Copy puts it
  // on the clipboard.
  QString SelectionText() const;
  void CopySelection() const;
  // Redraws the chart from the rows so far.
  void Replot() const;

  bool Running() const { return Running_; }
  // The ranges as "name=range" texts, in order, in the user's unit system
  // (the state's Units), read as `morvane-cli sweep --units` reads --vary.
  // The design's "sweep" setting keeps them in the report's units.
  QStringList Ranges() const;
  void SetRanges(const QStringList& ranges);

  // Starts the sweep; false (with a message) when the inputs or ranges do not read.
  bool Run();
  void Cancel();
  QString ExportCsv(const QString& path) const;

 signals:
  // A batch of rows reached the table.
  void RowsArrived(int total);
  // The run ended: all rows, cancelled, or stopped by an error.
  void Finished();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void AddRange();
  void RemoveRange();
  void FillVariables();
  void RangesChanged();
  void UnitsChosen();
  void ShowRangeUnit();
  // The ranges as the setting keeps them (the report's units), and the
  // setting's ranges in the user's units.
  std::string StoredRanges() const;
  QStringList RangesOfSetting() const;
  void Drain();
  void Stop();
  void ColumnsReset();

  TStudyState& State_;
  TDialogPresenter& Presenter_;
  bool Running_ = false;
  std::thread Worker_;
  std::atomic<bool> CancelFlag_{false};
  std::atomic<bool> WorkerDone_{false};
  std::atomic<std::uint64_t> Done_{0};
  std::uint64_t Total_ = 0;
  std::mutex Mutex_;
  std::vector<std::string> Pending_;  // guarded by Mutex_
  std::string WorkerError_;           // guarded by Mutex_
  QTimer Poll_;
  bool LoadingSettings_ = false;
  melt::TUnitSystem Units_ = melt::TUnitSystem::Legacy;  // of the range texts
  QStringList HiddenColumns_;                            // by name: kept over runs
};

}  // namespace morvane::ui
