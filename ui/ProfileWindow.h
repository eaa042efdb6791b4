#pragma once
// The Screw profile window: the screw's zones and the profile's conditions
// beside a chart of the pressure and melt temperature along the screw, with
// the solid bed under it when the screw is fed with solids that melt, and
// the summary and the warnings below.
//
//   zone table, conditions --> TStudyState::Profile (saved with the design)
//   main window fields, dies, melt --^--> RunProfile (worker) --> chart, summary, warnings
//                                                             \--> PNG, SVG, PDF, CSV
//
// Every edit of the table, the conditions, the main window's fields, the
// dies or the melt restarts a short wait, after which the profile is
// computed on a worker thread and shown when it arrives, unless a newer
// edit has overtaken it: an overtaken computation, like one still on its
// way when the window closes, is told to stop and does at its next step;
// the window never waits for it. A cell or condition that does not read is named
// under the table and keeps the profile at the last entries that read.
// Lengths, temperatures, pressures and outputs are entered and shown in the
// state's unit system; the state and the design keep the report's units.

#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "melt/Units.h"
#include "model/StopToken.h"
#include "study/ScrewProfile.h"
#include "ui/ChartExport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace morvane::ui {

class TDialogPresenter;
class TBedChart;
class TProfileChart;
class TReturnAddress;
class TStudyState;
struct TWorkerRun;

// The zone table's columns.
enum class TZoneColumn { Turns, StartDepth, EndDepth, Barrel };

// What one computation gives: the profile or the message why there is none.
struct TProfileOutcome {
  std::optional<study::TProfileResult> Result;
  double Pitch = 0;   // cm, for the zone boundaries
  std::string Error;  // a field that does not read, a refused design, no solution
};

class TProfileWindow : public QWidget {
  Q_OBJECT
 public:
  TProfileWindow(TStudyState& state, TDialogPresenter& presenter, QWidget* parent = nullptr);
  ~TProfileWindow() override;

  QTableWidget* ZoneTable;
  QPushButton* AddButton;
  QPushButton* RemoveButton;
  QPushButton* UpButton;
  QPushButton* DownButton;
  QLabel* ZoneNote;   // what an empty table means
  QLabel* EntryNote;  // a cell or condition that does not read
  QComboBox* UnitsBox;
  QLineEdit* BarrelEdit;
  QLineEdit* HeatTransferEdit;
  QLineEdit* InletPressureEdit;
  QComboBox* FactorsBox;  // report, exact, none
  QComboBox* FlowBox;     // default, output rate, discharge pressure
  QLineEdit* FlowValueEdit;
  QLineEdit* TemperatureLimitEdit;
  QLineEdit* PressureLimitEdit;
  TProfileChart* Chart;
  TBedChart* BedChart;  // shown for a profile that melts
  // The melting data, one field per row of study::kMeltingVariables, in its order.
  std::vector<QLineEdit*> MeltingEdits;
  QLabel* MeltingLabel;  // where melting ends, or that it does not; hidden without melting
  // The feed: what the hopper feeds (as the melting data say, melt,
  // pellets), the plug's friction coefficients and the throat stress; the
  // summary's feed figures (FeedShown), hidden where the plug is not
  // modelled.
  QComboBox* FeedBox;
  QLineEdit* FrictionBarrelEdit;
  QLineEdit* FrictionScrewEdit;
  QLineEdit* ThroatStressEdit;
  QLabel* ErrorLabel;
  QLabel* WarningsLabel;
  QPushButton* PngButton;
  QPushButton* SvgButton;
  QPushButton* PdfButton;
  QPushButton* CsvButton;

  // The summary's figure by its name ("output", "flow", "discharge-pressure",
  // "discharge-temperature", "peak-temperature", "shaft-power", "dissipation",
  // "pressure-work", "barrel-heat", "specific-energy", "residence-time"; the
  // feed section's "feed-capacity", ...).
  QLabel* Figure(const QString& name) const;
  // The summary shows the feed section's figures.
  bool FeedShown() const;
  QString Warnings() const;
  QString Error() const;
  QString EntryMessage() const;
  const TProfileOutcome& Last() const { return Last_; }
  // True while a computation is waiting or running.
  bool Pending() const { return Running_ > 0 || Debounce_.isActive(); }
  int Shown() const { return Shown_; }
  // The latest computation started (nothing before the first).
  std::shared_ptr<const TWorkerRun> CurrentRun() const { return Run_; }

 signals:
  void Updated();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Schedule();
  void Start();
  // A worker's reply: its outcome, none when it stopped unfinished.
  void Arrived(int generation, const std::optional<TProfileOutcome>& outcome);
  void Apply(int generation, const TProfileOutcome& outcome);
  void Display();
  // Table and conditions from the state, in the state's units.
  void Load();
  // Table and conditions read; pushed to the state when every entry reads.
  void Edited();
  void ShowUnits();
  void UnitsChosen();
  void AddZone();
  void RemoveZone();
  void MoveZone(int by);
  void Export(TExportKind kind);
  std::optional<study::TProfileCondition> Condition() const;

  TStudyState& State_;
  TDialogPresenter& Presenter_;
  std::vector<std::pair<QString, QLabel*>> Figures_;
  std::vector<QLabel*> UnitLabels_;
  QLabel* FlowUnit_ = nullptr;
  QLabel* BarrelUnit_ = nullptr;
  QLabel* HeatTransferUnit_ = nullptr;
  QLabel* InletUnit_ = nullptr;
  QLabel* TemperatureLimitUnit_ = nullptr;
  QLabel* PressureLimitUnit_ = nullptr;
  std::vector<QLabel*> MeltingUnits_;
  QLabel* ThroatStressUnit_ = nullptr;
  std::vector<QLabel*> FeedFigures_;  // the feed section's captions, values and units in the summary
  melt::TUnitSystem Units_ = melt::TUnitSystem::Legacy;
  TProfileOutcome Last_;
  QTimer Debounce_;
  std::shared_ptr<TReturnAddress> Address_;
  std::shared_ptr<TWorkerRun> Run_;
  int Generation_ = 0;
  int Running_ = 0;
  int Shown_ = 0;
  bool Stale_ = true;
  bool Filling_ = false;
  // Heard of a part's change, acted on once the whole edit is in (Changed).
  bool PartsChanged_ = false;
  bool EntriesChanged_ = false;
};

// The profile of `design` for `condition` (nothing: a field does not read,
// with `unreadable` the message). Errors become the window's text in `units`
// with `separator`; it throws only TStopped, once `stop` asks for it.
TProfileOutcome ComputeProfile(const std::optional<study::TStudyDesign>& design, const std::string& unreadable,
                               const study::TProfileCondition& condition, char separator, melt::TUnitSystem units,
                               TStopToken stop = {});

}  // namespace morvane::ui
