#pragma once
// The Analysis tab of the Characteristics window: the real-melt analysis of
// the design beside the report (which it never changes), as
// melt::AnalyzeDesign gives it, at the dies' operating point when there are
// dies, else at the entered pressure difference (study::AnalysisPressure):
//
//   Flows        drag flow with the shape factors, net channel flow, leakage
//                over the flights, output
//   Power        shaft power, viscous dissipation, pressure work, clearance
//                power, adiabatic temperature rise and specific energy
//                ("none" without forward flow)
//   Model audit  exact Fd, Fp and converged WATS beside the report's Fde, Fpe
//                and 40-slice WATS, with the difference in percent
//
// and, on request, a chart of the output against the flow index or the melt
// temperature. It follows the main window's fields, the dies and the melt
// panel: each change restarts a short wait, after which the figures are
// computed on a worker thread (the converged WATS is adaptive) and shown
// when they arrive, unless a newer change has overtaken them. Figures are
// shown in the state's unit system; a change of system only redisplays them.
// A warning names the pressure used and an entered pressure beyond the
// screw's closed discharge (a backward output).

#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "melt/Analysis.h"
#include "melt/AnalysisFigures.h"
#include "study/AnalysisPressure.h"
#include "ui/OutputChart.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QThreadPool;

namespace morvane::ui {

class TDialogPresenter;
class TStudyState;

// The figures shown, in the order of melt::kAnalysisFigures.
using melt::kAnalysisFigureCount;
using melt::TAnalysisFigure;

// What one computation gives: the analysis or why there is none, and the
// output curves when a chart was asked for.
struct TAnalysisOutcome {
  std::optional<study::TAnalysisPressure> Pressure;  // where the analysis was taken
  std::optional<melt::TMeltAnalysis> Analysis;
  std::string Message;  // a field that does not read, a fault, bad melt
  std::optional<TOutputCurves> Curves;
};

class TAnalysisTab : public QWidget {
  Q_OBJECT
 public:
  TAnalysisTab(TStudyState& state, TDialogPresenter& presenter, QWidget* parent = nullptr);
  ~TAnalysisTab() override;

  QLabel* HeadingLabel;
  QLabel* MessageLabel;
  QLabel* WarningLabel;      // the pressure used, when it is not the entered one or lies beyond closed discharge
  QTableWidget* AuditTable;  // rows Fd/Fde, Fp/Fpe, WATS; columns theory, report, difference
  QComboBox* ChartBox;       // no chart, output against n, output against T
  TOutputChart* Chart;
  QPushButton* ExportButton;

  QLabel* Value(TAnalysisFigure figure) const;
  QLabel* Unit(TAnalysisFigure figure) const;
  QString Message() const;
  // True while a computation is waiting or running.
  bool Pending() const { return Running_ > 0 || Debounce_.isActive(); }
  // How many results have been shown (for tests and the end-to-end run).
  int Shown() const { return Shown_; }

 signals:
  void Updated();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Schedule();
  void Start();
  void Apply(int generation, const TAnalysisOutcome& outcome);
  // The last outcome in the state's units.
  void Display();
  void ShowAnalysis(const melt::TMeltAnalysis& analysis);
  void ShowPressure();
  QString PressureText(double legacy) const;
  void ShowCurves(const TOutputCurves& curves);
  void ClearFigures();
  void ExportChart();

  TStudyState& State_;
  TDialogPresenter& Presenter_;
  std::array<QLabel*, kAnalysisFigureCount> Values_{};
  std::array<QLabel*, kAnalysisFigureCount> Units_{};
  QLabel* ChartNote_ = nullptr;
  TAnalysisOutcome Last_;
  QTimer Debounce_;
  std::unique_ptr<QThreadPool> Pool_;
  std::shared_ptr<std::atomic<int>> Latest_;
  int Generation_ = 0;
  int Running_ = 0;
  int Shown_ = 0;
  bool Stale_ = true;
  // A part the figures come from changed; computed again on Changed.
  bool PartsChanged_ = false;
};

// The analysis of `design` (nothing: a field does not read, with `unreadable`
// the message) and the curves against `against` when asked for; a fault's
// sentence in `units` with `separator`. Never throws.
TAnalysisOutcome AnalyzeForTab(const std::optional<study::TStudyDesign>& design, const std::string& unreadable,
                               std::optional<TOutputAgainst> against,
                               melt::TUnitSystem units = melt::TUnitSystem::Legacy, char separator = '.');

}  // namespace morvane::ui
