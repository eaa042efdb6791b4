/*
 * Lets the user list ranges of study variables, runs the sweep over them on a worker thread, and
 * shows the rows as a table and a chart that can both be exported. Range texts come from the edit
 * line or the stored setting, and each change of the list passes through RangesChanged, which
 * recounts the rows and drops the old ones. Run copies the design and starts the worker, which
 * hands finished CSV lines over through Pending_ under Mutex_. A timer calls Drain on the window's
 * thread to move them into the model, and the Drain that sees WorkerDone_ joins the thread and
 * ends the run. Widgets and the model are touched on the window's thread alone, so the worker
 * reports back just through the mutex and the atomics.
 */
#include "ui/SweepWindow.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <utility>

#include "model/NumberReader.h"
#include "run/CalcRun.h"
#include "study/Sweep.h"
#include "ui/AppTitle.h"
#include "ui/ChartExport.h"
#include "ui/ChartRoom.h"
#include "ui/DialogPresenter.h"
#include "ui/StudyState.h"
#include "ui/SweepTableModel.h"
#include "ui/Utf8.h"

namespace morvane::ui {
namespace {

// The key under which the study state keeps the ranges; reading, writing and the filter on
// SettingChanged must use the same one.
const std::string kSweepSetting = "sweep";
// Rows reach the table in batches at most about 20 times a second, so a fast sweep does not flood
// the window's event loop.
constexpr int kPollMilliseconds = 50;
// The most lines the chart draws, each with its legend entry; more groups of
// the other varied variables are drawn as one scatter.
constexpr std::size_t kMaxPlotLines = 12;

}  // namespace

// Builds the widgets, then connects them, then loads the ranges. That order matters: the closing
// SetRanges runs through RangesChanged and ColumnsReset to Replot, which use the model, the table,
// both plot boxes and the chart, so these must exist by then.
TSweepWindow::TSweepWindow(TStudyState& state, TDialogPresenter& presenter, QWidget* parent)
    : QWidget(parent, Qt::Window), State_(state), Presenter_(presenter) {
  setObjectName(QStringLiteral("SweepWindow"));
  setWindowTitle(QStringLiteral("Sweep"));
  resize(1000, 620);
  auto* layout = new QVBoxLayout(this);

  auto* ranges = new QGroupBox(QStringLiteral("Ranges (the last varies fastest)"));
  auto* grid = new QGridLayout(ranges);
  VariableBox = new QComboBox;
  VariableBox->setObjectName(QStringLiteral("SweepVariable"));
  RangeEdit = new QLineEdit;
  RangeEdit->setObjectName(QStringLiteral("SweepRange"));
  RangeEdit->setPlaceholderText(QStringLiteral("FROM:TO:COUNT, FROM:TO:COUNT:log or A,B,C"));
  // Wide enough for its hint, which says how a range is written.
  RangeEdit->setMinimumWidth(RangeEdit->fontMetrics().horizontalAdvance(RangeEdit->placeholderText()) + 16);
  RangeUnitLabel = new QLabel;
  RangeUnitLabel->setObjectName(QStringLiteral("SweepRangeUnit"));
  AddRangeButton = new QPushButton(QStringLiteral("Add"));
  RemoveRangeButton = new QPushButton(QStringLiteral("Remove"));
  RangeList = new QListWidget;
  RangeList->setObjectName(QStringLiteral("SweepRanges"));
  RangeList->setMaximumHeight(90);
  RowCountLabel = new QLabel;
  grid->addWidget(new QLabel(QStringLiteral("Vary")), 0, 0);
  grid->addWidget(VariableBox, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("over")), 0, 2);
  grid->addWidget(RangeEdit, 0, 3);
  grid->addWidget(RangeUnitLabel, 0, 4);
  grid->addWidget(AddRangeButton, 0, 5);
  grid->addWidget(RangeList, 1, 0, 1, 5);
  grid->addWidget(RemoveRangeButton, 1, 5, Qt::AlignTop);
  grid->addWidget(RowCountLabel, 2, 0, 1, 6);
  grid->setColumnStretch(3, 1);
  layout->addWidget(ranges);

  auto* run = new QHBoxLayout;
  RunButton = new QPushButton(QStringLiteral("Run"));
  RunButton->setObjectName(QStringLiteral("SweepRun"));
  CancelButton = new QPushButton(QStringLiteral("Cancel"));
  CancelButton->setObjectName(QStringLiteral("SweepCancel"));
  CancelButton->setEnabled(false);
  Progress = new QProgressBar;
  // A fixed scale of thousandths, so Drain need not change the range from one run to the next.
  Progress->setRange(0, 1000);
  Progress->setValue(0);
  ExportButton = new QPushButton(QStringLiteral("Export CSV..."));
  ExportButton->setObjectName(QStringLiteral("SweepExport"));
  run->addWidget(RunButton);
  run->addWidget(CancelButton);
  run->addWidget(Progress, 1);
  run->addWidget(ExportButton);
  layout->addLayout(run);
  StatusLabel = new QLabel;
  StatusLabel->setObjectName(QStringLiteral("SweepStatus"));
  layout->addWidget(StatusLabel);

  Model = new TSweepTableModel(this);
  Views = new QTabWidget;
  Views->setObjectName(QStringLiteral("SweepViews"));
  auto* tablePage = new QWidget;
  auto* tableLayout = new QVBoxLayout(tablePage);
  auto* tableRow = new QHBoxLayout;
  ColumnsButton = new QToolButton;
  ColumnsButton->setObjectName(QStringLiteral("SweepColumns"));
  ColumnsButton->setText(QStringLiteral("Columns"));
  ColumnsButton->setToolTip(QStringLiteral("Choose which columns the table shows"));
  ColumnsButton->setPopupMode(QToolButton::InstantPopup);
  ColumnsButton->setMenu(new QMenu(ColumnsButton));
  CopyButton = new QPushButton(QStringLiteral("Copy"));
  CopyButton->setObjectName(QStringLiteral("SweepCopy"));
  CopyButton->setToolTip(QStringLiteral("Copy the selected cells as tab-separated text (Ctrl+C)"));
  tableRow->addWidget(ColumnsButton);
  tableRow->addWidget(CopyButton);
  tableRow->addStretch(1);
  tableLayout->addLayout(tableRow);
  Table = new QTableView;
  Table->setObjectName(QStringLiteral("SweepTable"));
  Table->setModel(Model);
  Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Table->horizontalHeader()->setDefaultSectionSize(110);
  Table->verticalHeader()->setDefaultSectionSize(20);
  auto* copy = new QAction(QStringLiteral("Copy"), Table);
  copy->setShortcut(QKeySequence::Copy);
  // Limits Ctrl+C to the time the table or a child of it has the focus; the range line keeps its
  // own copy shortcut.
  copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  Table->addAction(copy);
  connect(copy, &QAction::triggered, this, &TSweepWindow::CopySelection);
  tableLayout->addWidget(Table, 1);
  Views->addTab(tablePage, QStringLiteral("Table"));

  auto* chartPage = new QWidget;
  auto* chartLayout = new QVBoxLayout(chartPage);
  auto* plotRow = new QHBoxLayout;
  PlotYBox = new QComboBox;
  PlotYBox->setObjectName(QStringLiteral("SweepPlotY"));
  PlotXBox = new QComboBox;
  PlotXBox->setObjectName(QStringLiteral("SweepPlotX"));
  for (QComboBox* box : {PlotYBox, PlotXBox}) box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  plotRow->addWidget(new QLabel(QStringLiteral("Plot")));
  plotRow->addWidget(PlotYBox);
  plotRow->addWidget(new QLabel(QStringLiteral("against")));
  plotRow->addWidget(PlotXBox);
  plotRow->addStretch(1);
  PlotPngButton = new QPushButton(QStringLiteral("PNG..."));
  PlotSvgButton = new QPushButton(QStringLiteral("SVG..."));
  PlotPdfButton = new QPushButton(QStringLiteral("PDF..."));
  for (const auto& [button, kind] :
       {std::pair{PlotPngButton, TExportKind::Png}, std::pair{PlotSvgButton, TExportKind::Svg},
        std::pair{PlotPdfButton, TExportKind::Pdf}}) {
    button->setEnabled(false);
    plotRow->addWidget(button);
    // The init-capture gives each button's handler its own copy of the kind, because the loop's
    // bindings are gone by the time a button is clicked.
    connect(button, &QPushButton::clicked, this, [this, kind = kind] {
      ExportFile(this, Presenter_, ExportChoice(kind, QStringLiteral("sweep-chart")),
                 [&](const QString& path) { return WriteChart(*Plot, kind, path); });
    });
  }
  chartLayout->addLayout(plotRow);
  Plot = new QChartView;
  Plot->setObjectName(QStringLiteral("SweepPlot"));
  Plot->setRenderHint(QPainter::Antialiasing);
  auto* plotChart = new QChart;
  plotChart->setAnimationOptions(QChart::NoAnimation);
  plotChart->legend()->setAlignment(Qt::AlignBottom);
  Plot->setChart(plotChart);
  KeepChartWhole(*Plot, QSize(320, 220));
  chartLayout->addWidget(Plot, 1);
  Views->addTab(chartPage, QStringLiteral("Chart"));
  layout->addWidget(Views, 1);

  connect(AddRangeButton, &QPushButton::clicked, this, &TSweepWindow::AddRange);
  connect(RangeEdit, &QLineEdit::returnPressed, this, &TSweepWindow::AddRange);
  connect(RemoveRangeButton, &QPushButton::clicked, this, &TSweepWindow::RemoveRange);
  connect(RunButton, &QPushButton::clicked, this, &TSweepWindow::Run);
  connect(CancelButton, &QPushButton::clicked, this, &TSweepWindow::Cancel);
  connect(ExportButton, &QPushButton::clicked, this, [this] {
    ExportFile(this, Presenter_,
               ExportChoice(TExportKind::Csv, QStringLiteral("sweep"), QStringLiteral("Export sweep rows")),
               [this](const QString& path) { return ExportCsv(path); });
  });
  connect(CopyButton, &QPushButton::clicked, this, &TSweepWindow::CopySelection);
  // Replot runs when an axis choice or the tab changes and when a run ends, not for each batch: it
  // reads every row again, which would cost more and more as the table grows.
  connect(PlotXBox, &QComboBox::currentIndexChanged, this, &TSweepWindow::Replot);
  connect(PlotYBox, &QComboBox::currentIndexChanged, this, &TSweepWindow::Replot);
  connect(Views, &QTabWidget::currentChanged, this, &TSweepWindow::Replot);
  connect(this, &TSweepWindow::Finished, this, &TSweepWindow::Replot);
  connect(&Poll_, &QTimer::timeout, this, &TSweepWindow::Drain);
  connect(&State_, &TStudyState::DiesChanged, this, &TSweepWindow::FillVariables);
  connect(&State_, &TStudyState::SettingChanged, this, [this](const QString& key) {
    // An empty key is taken to mean that any setting may have changed, so it is checked as well.
    if (!key.isEmpty() && key.toStdString() != kSweepSetting) return;
    // Comparing in the stored form stops a loop: when the window itself has just written the
    // setting, both sides are equal and the list is not rebuilt.
    if (State_.Setting(kSweepSetting) != StoredRanges()) SetRanges(RangesOfSetting());
  });
  connect(&State_, &TStudyState::UnitsChanged, this, &TSweepWindow::UnitsChosen);
  connect(VariableBox, &QComboBox::currentIndexChanged, this, &TSweepWindow::ShowRangeUnit);

  // Units_ must be set before the two calls below, since the unit label and the conversion of the
  // stored ranges both depend on it.
  Units_ = State_.Units();
  FillVariables();
  SetRanges(RangesOfSetting());
}

// Converts each range from the user's units and joins them with semicolons, which do not clash
// with the commas and colons inside a range: "a=1:2:3" and "b=4,5" become "a=1:2:3;b=4,5" where no
// unit changes the numbers.
std::string TSweepWindow::StoredRanges() const {
  QStringList stored;
  for (const QString& text : Ranges())
    stored << QString::fromStdString(study::RangeTextIn(text.toStdString(), Units_, melt::TUnitSystem::Legacy));
  return stored.join(QLatin1Char(';')).toStdString();
}

// The reverse of StoredRanges. Empty parts are skipped, so an empty setting gives no ranges
// instead of one blank range.
QStringList TSweepWindow::RangesOfSetting() const {
  QStringList ranges;
  for (const QString& text :
       QString::fromStdString(State_.Setting(kSweepSetting)).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    ranges << QString::fromStdString(study::RangeTextIn(text.toStdString(), melt::TUnitSystem::Legacy, Units_));
  return ranges;
}

void TSweepWindow::UnitsChosen() {
  // Each range written in the new system; the rows of the last run go with
  // the old columns.
  const melt::TUnitSystem was = Units_;
  QStringList ranges;
  for (const QString& text : Ranges())
    ranges << QString::fromStdString(study::RangeTextIn(text.toStdString(), was, State_.Units()));
  // Replaced only now, because the conversion above needs the old and the new system side by side;
  // the label and the parsing that follow read the new one.
  Units_ = State_.Units();
  ShowRangeUnit();
  if (!Running_) SetRanges(ranges);
}

// Leaves the label blank for a variable that has no quantity and for a text that ParseVariable
// rejects by throwing.
void TSweepWindow::ShowRangeUnit() {
  QString unit;
  try {
    const study::TVariable variable = study::ParseVariable(VariableBox->currentData().toString().toStdString());
    if (const std::optional<melt::TQuantity> quantity = study::VariableQuantity(variable))
      unit = Utf8(melt::UnitLabel(*quantity, Units_));
  } catch (const std::exception&) {
    // No variable chosen yet.
  }
  RangeUnitLabel->setText(unit);
}

// The worker uses this object's members, and destroying a std::thread that is still joinable ends
// the program, so the thread must be joined before the members go.
TSweepWindow::~TSweepWindow() { Stop(); }

// Rebuilds the list whenever the dies change. The choice is kept by the variable's name, not by
// its position, because adding or removing a die shifts the entries; if the name is gone, the
// first entry is chosen. Ranges already in the list are left alone, and Run checks that the dies
// they name exist.
void TSweepWindow::FillVariables() {
  const QString chosen = VariableBox->currentData().toString();
  VariableBox->clear();
  for (const TInputField& field : kInputFields) {
    VariableBox->addItem(Utf8(field.Label), Utf8(field.OptionName));
  }
  const std::vector<study::TDie>& dies = State_.Dies();
  for (std::size_t i = 0; i < dies.size(); ++i) {
    for (const study::TDieDimension dimension : study::DimensionsOf(dies[i].Kind)) {
      study::TVariable variable;
      variable.Kind = study::TVariable::TKind::DieDimension;
      variable.Die = i;
      variable.Dimension = dimension;
      // The name is the item's data and becomes the part before "=" in a range text. The label
      // beside it counts dies from 1, while variable.Die counts from 0.
      const QString name = QString::fromStdString(study::VariableName(variable));
      VariableBox->addItem(QStringLiteral("Die %1 (%2): %3")
                               .arg(i + 1)
                               .arg(Utf8(study::DieKindName(dies[i].Kind)), Utf8(study::DimensionName(dimension))),
                           name);
    }
  }
  const int again = VariableBox->findData(chosen);
  VariableBox->setCurrentIndex(again >= 0 ? again : 0);
  // Called directly because setCurrentIndex sends no signal when the index is already the wanted
  // one.
  ShowRangeUnit();
}

QStringList TSweepWindow::Ranges() const {
  QStringList ranges;
  for (int i = 0; i < RangeList->count(); ++i) ranges << RangeList->item(i)->text();
  return ranges;
}

// Replaces the whole list and then calls RangesChanged once. No signal of the list is connected,
// so any code that edits RangeList must call RangesChanged itself, as AddRange and RemoveRange do.
void TSweepWindow::SetRanges(const QStringList& ranges) {
  LoadingSettings_ = true;
  RangeList->clear();
  RangeList->addItems(ranges);
  LoadingSettings_ = false;
  RangesChanged();
}

// Brings the row count, the table and the stored setting in line with the list. If one range does
// not parse, its error takes the place of the count and the list stays as it is. During a run the
// rows and the progress are left alone, because Drain is still filling them.
void TSweepWindow::RangesChanged() {
  std::vector<study::TRange> parsed;
  QString count;
  try {
    for (const QString& text : Ranges()) parsed.push_back(study::ParseRange(text.toStdString(), Units_));
    count = parsed.empty() ? QStringLiteral("No ranges yet.")
                           : QStringLiteral("%1 rows.").arg(QString::number(study::RowCount(parsed)));
  } catch (const std::exception& error) {
    count = Utf8(error.what());
  }
  RowCountLabel->setText(count);
  // The rows of the last run belong to other ranges: they go.
  if (!Running_) {
    // An empty header leaves the model without columns, so ColumnsReset then empties both plot
    // boxes and switches the Columns button off.
    Model->Reset(std::string());
    ColumnsReset();
    Progress->setValue(0);
    StatusLabel->clear();
  }
  if (!LoadingSettings_) State_.SetSetting(kSweepSetting, StoredRanges());
}

// Joins the chosen name and the typed text into one range, so " 1:5:3 " gives "name=1:5:3". The
// parse is there only to refuse bad input: on an error the typed text stays in the line to be
// corrected, and the list does not change.
void TSweepWindow::AddRange() {
  const QString text = VariableBox->currentData().toString() + QLatin1Char('=') + RangeEdit->text().trimmed();
  try {
    study::ParseRange(text.toStdString(), Units_);
  } catch (const std::exception& error) {
    Presenter_.Message(ApplicationTitle(), Utf8(error.what()));
    return;
  }
  RangeList->addItem(text);
  RangeEdit->clear();
  RangesChanged();
}

void TSweepWindow::RemoveRange() {
  // Takes the selected range, or the last one if none is selected. takeItem hands the item to the
  // caller, hence the delete; with an empty list the row is -1, takeItem returns null and the
  // delete does nothing.
  delete RangeList->takeItem(RangeList->currentRow() >= 0 ? RangeList->currentRow() : RangeList->count() - 1);
  RangesChanged();
}

// Makes every check before it changes the table or the run's state, so a refused run leaves the
// earlier rows in place. Returns false without a message if a sweep is already running.
bool TSweepWindow::Run() {
  if (Running_) return false;
  const std::optional<TInputValues> inputs = State_.InputValues();
  if (!inputs) {
    Presenter_.Message(ApplicationTitle(), Utf8(kInputMessage));
    return false;
  }
  // The worker gets its own copy of the design, so edits made in other windows during the run do
  // not reach it.
  study::TStudyDesign base;
  base.Inputs = *inputs;
  base.Dies = State_.Dies();
  base.Melt = State_.Melt();
  std::vector<study::TRange> ranges;
  try {
    for (const QString& text : Ranges()) ranges.push_back(study::ParseRange(text.toStdString(), Units_));
    // A die dimension must name a die the design has.
    for (const study::TRange& range : ranges) study::GetVariable(base, range.Variable);
  } catch (const std::exception& error) {
    Presenter_.Message(ApplicationTitle(), Utf8(error.what()));
    return false;
  }
  if (ranges.empty()) {
    Presenter_.Message(ApplicationTitle(), QStringLiteral("Add at least one range to sweep."));
    return false;
  }
  const std::uint64_t total = study::RowCount(ranges);
  // A sweep of exactly 200000 rows still runs; 200001 is refused. The test comes before anything
  // is reset.
  if (total > kSweepWindowRowLimit) {
    Presenter_.Message(
        ApplicationTitle(),
        QStringLiteral("%1 rows are more than this window keeps (%2); morvane-cli sweep streams any number "
                       "of rows to a file.")
            .arg(total)
            .arg(kSweepWindowRowLimit));
    return false;
  }

  // A melt beyond the report's (the Characteristics window's melt panel, or
  // a varied melt option) adds the melt's columns: its output with the
  // leakage subtracted, powers, temperature rise. The varied values, the
  // operating point and the melt's figures in the user's units, as the
  // command line's CSV under --units; the report's fields in its own.
  study::TRowFormat format;
  format.Units = Units_;
  format.MeltColumns = study::HasMeltBeyondReport(base, ranges);
  // The number of ranges tells the model how many leading columns are varied variables, which
  // ColumnsReset uses to share the columns between the two plot boxes. It must come before
  // ColumnsReset, and before base and ranges are moved into the worker.
  Model->Reset(study::CsvHeader(base, ranges, format), static_cast<int>(ranges.size()));
  ColumnsReset();
  Total_ = total;
  Done_ = 0;
  // Both flags may still be true from the last run: a stale CancelFlag_ would stop the new sweep
  // as it starts, and a stale WorkerDone_ would make the first Drain take it for finished. They
  // must be cleared before the thread starts.
  CancelFlag_ = false;
  WorkerDone_ = false;
  {
    const std::lock_guard lock(Mutex_);
    Pending_.clear();
    WorkerError_.clear();
  }
  Running_ = true;
  RunButton->setEnabled(false);
  CancelButton->setEnabled(true);
  ExportButton->setEnabled(false);
  Progress->setValue(0);
  StatusLabel->setText(QStringLiteral("Running: 0 of %1 rows").arg(total));

  // Assigning to a std::thread that is still joinable would end the program. Running_ turns false
  // only after Drain has joined the last worker, so the check at the top of Run rules that out.
  // The lambda owns base, ranges and format for as long as the thread runs.
  Worker_ = std::thread([this, base = std::move(base), ranges = std::move(ranges), format] {
    try {
      study::TSweepOptions options;
      options.MeltFigures = format.MeltColumns;
      options.Cancel = &CancelFlag_;
      // Runs on the worker, so it only stores into an atomic; Drain turns the number into
      // progress.
      options.Progress = [this](const study::TSweepProgress& progress) { Done_ = progress.Done; };
      study::RunSweep(
          base, ranges,
          [this, &ranges, &format](const study::TSweepRow& row) {
            // The line is formatted before the lock is taken, so Drain waits at most for one push.
            std::string line = study::CsvRow(row, ranges, format);
            const std::lock_guard lock(Mutex_);
            Pending_.push_back(std::move(line));
          },
          options);
    } catch (const std::exception& error) {
      // An exception that left the thread function would end the program, so its text is kept for
      // Drain to show.
      const std::lock_guard lock(Mutex_);
      WorkerError_ = error.what();
    }
    // Must stay the last statement: once Drain sees it true, it expects every row and any error to
    // be in place already.
    WorkerDone_ = true;
  });
  Poll_.start(kPollMilliseconds);
  return true;
}

// Runs on each tick of the timer: takes the waiting rows, updates the progress and, once the
// worker has finished, closes the run.
void TSweepWindow::Drain() {
  // If it were read after the swap, the worker could add its last rows and finish in between; the
  // timer would then stop with those rows still in Pending_.
  const bool done = WorkerDone_;  // read before the last batch is taken
  std::vector<std::string> batch;
  std::string error;
  {
    const std::lock_guard lock(Mutex_);
    // Swapping takes the whole batch without copying a line and frees the lock before the slower
    // work on the table.
    batch.swap(Pending_);
    error = WorkerError_;
  }
  if (!batch.empty()) {
    Model->AppendRows(std::move(batch));
    emit RowsArrived(Model->rowCount());
  }
  const auto rows = static_cast<std::uint64_t>(Model->rowCount());
  // Evaluated rows and rows in the table may differ at any moment, so the larger number counts,
  // capped at the total. With 700 evaluated, 500 in the table and 2000 in all, the bar stands at
  // 1000 * 700 / 2000 = 350.
  const std::uint64_t evaluated = std::max<std::uint64_t>(Done_, rows);
  Progress->setValue(Total_ ? static_cast<int>(1000 * std::min(evaluated, Total_) / Total_) : 0);
  if (!done) {
    StatusLabel->setText(QStringLiteral("Running: %1 of %2 rows").arg(rows).arg(Total_));
    return;
  }
  Poll_.stop();
  // Hardly waits, since setting WorkerDone_ was the last thing the thread had to do.
  if (Worker_.joinable()) Worker_.join();
  Running_ = false;
  RunButton->setEnabled(true);
  CancelButton->setEnabled(false);
  ExportButton->setEnabled(true);
  // The error is tested first because a failed run is usually short of rows too. Too few rows
  // without an error means a cancel; a cancel that comes after the last row still reads as done.
  if (!error.empty()) {
    StatusLabel->setText(QStringLiteral("Stopped after %1 of %2 rows: %3").arg(rows).arg(Total_).arg(Utf8(error)));
  } else if (rows < Total_) {
    StatusLabel->setText(QStringLiteral("Cancelled after %1 of %2 rows.").arg(rows).arg(Total_));
  } else {
    StatusLabel->setText(QStringLiteral("Done: %1 rows.").arg(rows));
  }
  // Sent last, when Running_ is false and the buttons are back, so a receiver may start the next
  // run at once.
  emit Finished();
}

// Only asks. The buttons and the status change later, in the Drain that finds the worker finished.
void TSweepWindow::Cancel() {
  if (Running_) CancelFlag_ = true;
}

// The flag must be set before the join, or the join would wait for the whole sweep. Rows still in
// Pending_ are dropped, Finished is not sent and Running_ is not reset, so this suits only the end
// of the window's life.
void TSweepWindow::Stop() {
  CancelFlag_ = true;
  if (Worker_.joinable()) Worker_.join();
  Poll_.stop();
}

// Does not wait for the worker: as long as the window object lives, the timer goes on and Drain
// finishes the run while the window is hidden.
void TSweepWindow::closeEvent(QCloseEvent* event) {
  // Closing the window stops a running sweep; the rows so far stay in the table.
  Cancel();
  QWidget::closeEvent(event);
}

// Rebuilds the Columns menu and both plot boxes from the model's header; to be called after each
// Model->Reset.
void TSweepWindow::ColumnsReset() {
  QMenu* menu = ColumnsButton->menu();
  // Also deletes the old actions, and with them the handlers that hold column numbers of the
  // previous table.
  menu->clear();
  const QString x = PlotXBox->currentText();
  const QString y = PlotYBox->currentText();
  // Without the blockers, clearing and filling the boxes would call Replot again and again with
  // half-filled lists. The one call at the end makes up for it, after the old choices, read above,
  // are restored.
  const QSignalBlocker blockX(PlotXBox);
  const QSignalBlocker blockY(PlotYBox);
  PlotXBox->clear();
  PlotYBox->clear();
  for (int column = 0; column < Model->columnCount(); ++column) {
    const QString name = Model->headerData(column, Qt::Horizontal).toString();
    QAction* action = menu->addAction(name);
    action->setCheckable(true);
    const bool hidden = HiddenColumns_.contains(name);
    action->setChecked(!hidden);
    // Set directly because toggled is connected only below, so setChecked has not reached the
    // table.
    Table->setColumnHidden(column, hidden);
    connect(action, &QAction::toggled, this, [this, column, name](bool shown) {
      Table->setColumnHidden(column, !shown);
      // Removing the name before adding it keeps it in the list at most once.
      HiddenColumns_.removeAll(name);
      if (!shown) HiddenColumns_ << name;
    });
    // Every column but the texts can be plotted against a varied variable.
    if (column < Model->VariedColumns()) {
      // The column number travels as item data, because the position in a box is not the column:
      // with two varied variables, the first entry of PlotYBox is column 2 at the earliest.
      PlotXBox->addItem(name, column);
    } else if (name != QLatin1String("outcome") && !name.endsWith(QLatin1String("message"))) {
      PlotYBox->addItem(name, column);
    }
  }
  ColumnsButton->setEnabled(Model->columnCount() > 0);
  // As chosen before; else the output against the variable that varies fastest.
  const int againX = PlotXBox->findText(x);
  // The last range varies fastest, so the last entry is the default. In an empty box this gives
  // -1, which means no choice.
  PlotXBox->setCurrentIndex(againX >= 0 ? againX : PlotXBox->count() - 1);
  const int againY = PlotYBox->findText(y);
  const int output = PlotYBox->findText(QStringLiteral("Output"));
  PlotYBox->setCurrentIndex(againY >= 0 ? againY : std::max(output, 0));
  Replot();
}

// The selection model can also hold cells of hidden columns, for instance when a whole row is
// selected, so those columns are filtered out here.
QString TSweepWindow::SelectionText() const {
  return TabSeparated(*Model, Table->selectionModel()->selectedIndexes(),
                      [this](int column) { return !Table->isColumnHidden(column); });
}

void TSweepWindow::CopySelection() const {
  const QString text = SelectionText();
  // With nothing selected, the clipboard keeps what it had.
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

// Draws the chart afresh from the model's rows: groups them, adds one line per group or a single
// scatter, and fits the axes to the points.
void TSweepWindow::Replot() const {
  QChart* chart = Plot->chart();
  chart->removeAllSeries();
  // Switched off first and on again only at the very end, so each early return leaves the export
  // buttons disabled.
  for (QPushButton* button : {PlotPngButton, PlotSvgButton, PlotPdfButton}) button->setEnabled(false);
  for (QAbstractAxis* axis : chart->axes()) {
    // removeAxis gives the axis back to the caller, so it has to be deleted here or it would leak
    // at each redraw.
    chart->removeAxis(axis);
    delete axis;
  }
  const int x = PlotXBox->currentIndex() >= 0 ? PlotXBox->currentData().toInt() : -1;
  const int y = PlotYBox->currentIndex() >= 0 ? PlotYBox->currentData().toInt() : -1;
  chart->setTitle(x < 0 || y < 0
                      ? QString()
                      : QStringLiteral("%1 against %2").arg(PlotYBox->currentText(), PlotXBox->currentText()));
  // While the table tab is in front, the rows are not read; changing the tab calls Replot again.
  if (x < 0 || y < 0 || Model->rowCount() == 0 || !Views->currentWidget()->isAncestorOf(Plot)) return;

  // One line for each combination of the other varied variables.
  const auto number = [](const std::string& text) {
    // A cell that does not read as a number becomes NaN, and its row is then skipped instead of
    // being drawn at zero.
    const TNumberReading read = ReadNumber(text);
    return read ? read.Value : std::numeric_limits<double>::quiet_NaN();
  };
  // Keeps the groups in the order they first appear. The map sorts by text, which would put "a =
  // 10" before "a = 2".
  std::vector<QString> order;
  std::map<QString, QList<QPointF>> groups;
  const auto columns = static_cast<std::size_t>(Model->columnCount());
  const int varied = Model->VariedColumns();
  for (int row = 0; row < Model->rowCount(); ++row) {
    const std::vector<std::string> cells = SplitCsvLine(Model->Line(static_cast<std::size_t>(row)));
    // A row with fewer cells than the header is skipped, since the indexing below relies on every
    // column being there.
    if (cells.size() < columns) continue;
    const double px = number(cells[static_cast<std::size_t>(x)]);
    const double py = number(cells[static_cast<std::size_t>(y)]);
    if (std::isnan(px) || std::isnan(py)) continue;
    // The other varied values name the group. With a, b and c varied and c on the x axis, a row
    // with a 1 and b 2 belongs to "a = 1, b = 2". With a single varied variable the key is empty,
    // and the one line is named after the plotted column.
    QStringList key;
    for (int other = 0; other < varied; ++other) {
      if (other == x) continue;
      key << QStringLiteral("%1 = %2").arg(Model->headerData(other, Qt::Horizontal).toString(),
                                           QString::fromStdString(cells[static_cast<std::size_t>(other)]));
    }
    const QString name = key.isEmpty() ? PlotYBox->currentText() : key.join(QStringLiteral(", "));
    auto [at, added] = groups.try_emplace(name);
    if (added) order.push_back(name);
    at->second.append(QPointF(px, py));
  }
  if (groups.empty()) return;
  auto* xAxis = new QValueAxis;
  xAxis->setTitleText(PlotXBox->currentText());
  xAxis->setLabelFormat(QStringLiteral("%g"));
  auto* yAxis = new QValueAxis;
  yAxis->setTitleText(PlotYBox->currentText());
  yAxis->setLabelFormat(QStringLiteral("%g"));
  chart->addAxis(xAxis, Qt::AlignBottom);
  chart->addAxis(yAxis, Qt::AlignLeft);
  // Starting from the infinities, the first point sets both limits of each axis.
  double xLow = std::numeric_limits<double>::infinity();
  double xHigh = -xLow;
  double yLow = xLow;
  double yHigh = -xLow;
  const auto attach = [&](QXYSeries* series) {
    // The series has to be in the chart before an axis can be attached to it; the axes were added
    // above.
    chart->addSeries(series);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
  };
  // Beyond a legend's worth of lines, every point in one scatter.
  auto* scatter = groups.size() > kMaxPlotLines ? new QScatterSeries : nullptr;
  // Twelve groups are still drawn as lines; thirteen become one scatter.
  if (scatter) {
    scatter->setName(PlotYBox->currentText());
    scatter->setMarkerSize(6);
  }
  for (const QString& name : order) {
    QList<QPointF>& points = groups[name];
    // A line joins its points in the order given, so without the sort a range listed as 3,1,2
    // would run back and forth.
    std::sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    for (const QPointF& p : points) {
      xLow = std::min(xLow, p.x());
      xHigh = std::max(xHigh, p.x());
      yLow = std::min(yLow, p.y());
      yHigh = std::max(yHigh, p.y());
    }
    if (scatter) {
      scatter->append(points);
      continue;
    }
    auto* series = new QLineSeries;
    series->setName(name);
    // Up to 59 points get markers; from 60 on, only the line is drawn.
    series->setPointsVisible(points.size() < 60);
    series->replace(points);
    attach(series);
  }
  if (scatter) attach(scatter);
  // A single line needs no legend, as the title already names what is plotted.
  chart->legend()->setVisible(!scatter && groups.size() > 1);
  // Beside the plot when there are many lines, so that no name is cut.
  chart->legend()->setAlignment(groups.size() > 4 ? Qt::AlignRight : Qt::AlignBottom);
  const auto padded = [](double low, double high) {
    // Adds 4 percent on each side: 10 to 20 becomes 9.6 to 20.4. If all values are equal the span
    // is zero, so the pad comes from the value, but is at least 1: 100 gives 95 to 105, and 0
    // gives -1 to 1.
    const double pad = high > low ? 0.04 * (high - low) : std::max(std::abs(low) * 0.05, 1.0);
    return std::pair{low - pad, high + pad};
  };
  const auto [x0, x1] = padded(xLow, xHigh);
  const auto [y0, y1] = padded(yLow, yHigh);
  xAxis->setRange(x0, x1);
  yAxis->setRange(y0, y1);
  // Rounds the range that is already set to even tick values, so it must follow setRange.
  xAxis->applyNiceNumbers();
  yAxis->applyNiceNumbers();
  for (QPushButton* button : {PlotPngButton, PlotSvgButton, PlotPdfButton}) button->setEnabled(true);
}

// Builds the CSV in memory first, so a failure there is reported before the file at the path is
// touched. The rows come from the model, so columns hidden in the table are exported too.
QString TSweepWindow::ExportCsv(const QString& path) const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !Model->WriteCsv(buffer))
    return QStringLiteral("The sweep rows could not be written: they could not be put into CSV");
  return WriteWhole(path, bytes, QStringLiteral("The sweep rows"));
}

}  // namespace morvane::ui
