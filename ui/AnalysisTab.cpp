/*
 * Runs the real-melt analysis off the GUI thread and puts its result into labels, a table and a
 * chart. A change goes through Schedule, which gives it a new generation number and starts the
 * wait; Start then takes a snapshot of the state, a pool thread runs AnalyzeForTab on it, and
 * Apply receives the outcome back on the GUI thread. Last_ holds the latest accepted outcome, and
 * Display redraws from it alone with the current units. Generation_, Running_ and the widgets
 * belong to the GUI thread; Latest_ is the atomic copy of the generation that the worker may read.
 */
#include "ui/AnalysisTab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>
#include <QTableWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <atomic>
#include <exception>
#include <utility>

#include "model/FloatFault.h"
#include "report/FormatFixed.h"
#include "ui/AppTitle.h"
#include "ui/ChartExport.h"
#include "ui/DialogPresenter.h"
#include "ui/FieldText.h"
#include "ui/MessageColour.h"
#include "ui/ProfileText.h"
#include "ui/StudyState.h"
#include "ui/Utf8.h"

namespace morvane::ui {
namespace {

// The wait after the last change before the figures are computed.
constexpr int kDebounceMs = 60;

using melt::TQuantity;

// Here i is a position in the table, while the constructor fills Values_ and Units_ by figure.Id.
// The two agree only as long as kAnalysisFigures is listed in the order of the Ids.
const melt::TAnalysisFigureInfo& Info(std::size_t i) { return melt::kAnalysisFigures[i]; }

QString Fixed(double value, int decimals, char separator) {
  return QString::fromStdString(FormatFixed(value, 12, decimals, separator));
}

}  // namespace

// Works only on its arguments and touches no widget or state, which is what lets the worker thread
// call it. The analysis and the curves are attempted separately, so either can be present without
// the other.
TAnalysisOutcome AnalyzeForTab(const std::optional<study::TStudyDesign>& design, const std::string& unreadable,
                               std::optional<TOutputAgainst> against, melt::TUnitSystem units, char separator) {
  TAnalysisOutcome outcome;
  // Without a design nothing else can be worked out: the outcome carries just the message, and
  // Pressure, Analysis and Curves stay empty.
  if (!design) {
    outcome.Message = unreadable;
    return outcome;
  }
  // Set before the analysis is tried, so that a failed analysis still leaves ShowPressure
  // something to explain.
  outcome.Pressure = study::AnalysisPressure(*design);
  try {
    outcome.Analysis = study::AnalyzeAt(*design, *outcome.Pressure);
  } catch (const TFault& error) {
    // A fault is worded in the caller's units and separator, unlike the fixed text of other
    // exceptions. The full stop is added only where it is missing, and an empty text stays empty
    // because back() must not be called on it.
    outcome.Message = FaultText(error, units, separator);
    if (!outcome.Message.empty() && outcome.Message.back() != '.') outcome.Message += '.';
  } catch (const std::exception& error) {
    outcome.Message = error.what();
    if (!outcome.Message.empty() && outcome.Message.back() != '.') outcome.Message += '.';
  }
  if (against) {
    try {
      outcome.Curves = OutputCurves(*design, *against);
    } catch (const std::exception& error) {
      // A failure here goes into the curves' own text and leaves Message alone, so figures already
      // computed are still shown.
      outcome.Curves = TOutputCurves{*against, {}, {}, error.what()};
    }
  }
  return outcome;
}

TAnalysisTab::TAnalysisTab(TStudyState& state, TDialogPresenter& presenter, QWidget* parent)
    : QWidget(parent),
      State_(state),
      Presenter_(presenter),
      Pool_(std::make_unique<QThreadPool>()),
      Latest_(std::make_shared<std::atomic<int>>(0)) {
  setObjectName(QStringLiteral("AnalysisTab"));
  // With one thread the computations run one after another in the order they were started. A
  // queued one that has been overtaken finds this out when its turn comes and ends at once.
  Pool_->setMaxThreadCount(1);
  auto* layout = new QVBoxLayout(this);

  HeadingLabel = new QLabel;
  HeadingLabel->setObjectName(QStringLiteral("AnalysisHeading"));
  HeadingLabel->setWordWrap(true);
  layout->addWidget(HeadingLabel);
  MessageLabel = new QLabel;
  MessageLabel->setObjectName(QStringLiteral("AnalysisMessage"));
  MessageLabel->setWordWrap(true);
  SetMessageColour(MessageLabel);
  MessageLabel->hide();
  layout->addWidget(MessageLabel);

  WarningLabel = new QLabel;
  WarningLabel->setObjectName(QStringLiteral("AnalysisWarning"));
  WarningLabel->setWordWrap(true);
  WarningLabel->hide();
  layout->addWidget(WarningLabel);

  auto* figures = new QHBoxLayout;
  // Builds one box and fills the Values_ and Units_ slots of the figures in that group; row counts
  // only those, so the grid has no gaps. Display writes through every slot, so each group used in
  // kAnalysisFigures needs a call below, or its slots stay null.
  const auto group = [&](const QString& title, melt::TAnalysisGroup which) {
    auto* box = new QGroupBox(title);
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(0, 1);
    int row = 0;
    for (const melt::TAnalysisFigureInfo& figure : melt::kAnalysisFigures) {
      if (figure.Group != which) continue;
      const auto i = static_cast<std::size_t>(figure.Id);
      grid->addWidget(new QLabel(Utf8(figure.Label)), row, 0);
      Values_[i] = new QLabel;
      Values_[i]->setObjectName(Utf8(figure.Key));
      Values_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      Values_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
      grid->addWidget(Values_[i], row, 1);
      Units_[i] = new QLabel;
      grid->addWidget(Units_[i], row, 2);
      ++row;
    }
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    figures->addWidget(box, 1, Qt::AlignTop);
  };
  group(QStringLiteral("Flows"), melt::TAnalysisGroup::Flows);
  group(QStringLiteral("Power and melt temperature"), melt::TAnalysisGroup::Power);
  layout->addLayout(figures);

  auto* auditBox = new QGroupBox(QStringLiteral("Model audit: theory beside the report's approximations"));
  auto* auditLayout = new QVBoxLayout(auditBox);
  AuditTable = new QTableWidget(3, 3);
  AuditTable->setObjectName(QStringLiteral("AuditTable"));
  AuditTable->setHorizontalHeaderLabels(
      {QStringLiteral("Theory"), QStringLiteral("Report"), QStringLiteral("Difference (%)")});
  AuditTable->setVerticalHeaderLabels({QStringLiteral("Drag factor Fd / Fde"),
                                       QStringLiteral("Pressure factor Fp / Fpe"),
                                       QStringLiteral("WATS converged / 40-slice")});
  AuditTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AuditTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  AuditTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  AuditTable->verticalHeader()->setDefaultSectionSize(AuditTable->fontMetrics().height() + 8);
  AuditTable->horizontalHeader()->setMinimumSectionSize(40);
  AuditTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  AuditTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Each cell gets its item now because QTableWidget returns null for a cell without one, and
  // ClearFigures and ShowAnalysis write to the items unchecked.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      AuditTable->setItem(r, c, item);
    }
  }
  // The scroll bars are off, so the height has to fit the header, three rows and both frame edges
  // exactly. With a font height of 16 a row is 24; a header of 24 and a frame of 1 then give 24 +
  // 72 + 2 = 98 pixels.
  AuditTable->setFixedHeight(AuditTable->horizontalHeader()->sizeHint().height() +
                             3 * AuditTable->verticalHeader()->defaultSectionSize() + 2 * AuditTable->frameWidth());
  AuditTable->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auditLayout->addWidget(AuditTable);
  auditBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  layout->addWidget(auditBox);

  auto* chartRow = new QHBoxLayout;
  chartRow->addWidget(new QLabel(QStringLiteral("Chart:")));
  ChartBox = new QComboBox;
  ChartBox->setObjectName(QStringLiteral("OutputChartChoice"));
  // The order of the entries is fixed by their use: Start reads index 1 as the flow index and 2 as
  // the melt temperature, and index 0 means no chart.
  ChartBox->addItem(QStringLiteral("None"));
  ChartBox->addItem(QStringLiteral("Output against flow index n (0.2 to 1.0)"));
  ChartBox->addItem(QStringLiteral("Output against melt temperature T (T₀ ± 50 K)"));
  chartRow->addWidget(ChartBox, 1);
  ExportButton = new QPushButton(QStringLiteral("PNG..."));
  ExportButton->setObjectName(QStringLiteral("OutputChartPng"));
  ExportButton->setEnabled(false);
  chartRow->addWidget(ExportButton);
  layout->addLayout(chartRow);
  ChartNote_ = new QLabel;
  ChartNote_->setObjectName(QStringLiteral("OutputChartNote"));
  ChartNote_->setWordWrap(true);
  ChartNote_->hide();
  layout->addWidget(ChartNote_);
  Chart = new TOutputChart;
  Chart->hide();
  layout->addWidget(Chart, 1);
  layout->addStretch(1);

  // Starting a running timer begins its interval again, so a burst of edits leads to a single
  // Start after the last of them.
  Debounce_.setSingleShot(true);
  Debounce_.setInterval(kDebounceMs);
  connect(&Debounce_, &QTimer::timeout, this, &TAnalysisTab::Start);
  // Connected after the entries are added, so that the index change caused by the first addItem
  // does not call Schedule.
  connect(ChartBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    Chart->setVisible(index > 0);
    ExportButton->setEnabled(index > 0);
    // Only ShowCurves updates the note, and it does not run for an outcome without curves, so the
    // note has to be hidden here.
    if (index == 0) ChartNote_->hide();
    Schedule();
  });
  connect(ExportButton, &QPushButton::clicked, this, &TAnalysisTab::ExportChart);
  // The parts the figures come from mark them out of date; they are computed
  // again once the whole edit is in.
  for (auto part : {&TStudyState::InputsChanged, &TStudyState::DiesChanged, &TStudyState::MeltChanged})
    connect(&State_, part, this, [this] { PartsChanged_ = true; });
  // The flag is read and cleared in one step: an edit that touches several parts schedules once,
  // and a Changed with none of these parts behind it schedules nothing.
  connect(&State_, &TStudyState::Changed, this, [this] {
    if (std::exchange(PartsChanged_, false)) Schedule();
  });
  connect(&State_, &TStudyState::UnitsChanged, this, &TAnalysisTab::Display);
  // Last_ is still empty here, so this fills in the dashes and the unit symbols before the first
  // result.
  Display();
}

// A result still on its way is dropped: the worker is waited for before the
// widgets it would report to go away.
TAnalysisTab::~TAnalysisTab() {
  // Generations count up from 0, so -1 matches none and a job still queued ends without computing.
  // One already computing runs to its end, which waitForDone waits for; calls it has posted to
  // this object are discarded by Qt on destruction.
  Latest_->store(-1);
  Pool_->waitForDone();
}

QLabel* TAnalysisTab::Value(TAnalysisFigure figure) const { return Values_[static_cast<std::size_t>(figure)]; }

QLabel* TAnalysisTab::Unit(TAnalysisFigure figure) const { return Units_[static_cast<std::size_t>(figure)]; }

// isHidden tells whether the label itself was hidden, so the message can be read even while the
// tab is not on screen, when isVisible would be false.
QString TAnalysisTab::Message() const { return MessageLabel->isHidden() ? QString() : MessageLabel->text(); }

// Stale_ starts out true, so the first showing triggers the first computation. Later showings
// compute only if a change came while the window was hidden.
void TAnalysisTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (Stale_) Schedule();
}

// Every change overtakes what is on its way: a result is shown only for the
// state as it stands.
void TAnalysisTab::Schedule() {
  // The number is raised before the visibility check, so a hidden window also drops results on
  // their way. If generation 4 is computing when an edit arrives, Generation_ becomes 5 and the
  // result of 4 is discarded.
  Latest_->store(++Generation_);
  Stale_ = true;
  // The test is on the whole window, not this tab, so figures are kept up to date behind another
  // tab. With the window hidden, Stale_ stays set for showEvent to act on.
  if (!window()->isVisible()) return;
  Debounce_.start();
}

// Copies all that the computation needs out of State_ and the widgets while still on the GUI
// thread. An unreadable field does not end it early: the message takes the same way through the
// worker and Apply as a result does.
void TAnalysisTab::Start() {
  Stale_ = false;
  const int generation = Generation_;
  std::string unreadable;
  if (const std::optional<TInput> bad = FirstUnreadableField(State_.InputTexts(), State_.DecimalSeparator())) {
    unreadable = "\"" + State_.InputTexts()[*bad] + "\" in " + std::string(InputField(*bad).Label) +
                 " is not a number; the analysis is empty until the field is corrected.";
  }
  const std::optional<study::TStudyDesign> design = State_.Design();
  std::optional<TOutputAgainst> against;
  if (ChartBox->currentIndex() == 1) against = TOutputAgainst::FlowIndex;
  if (ChartBox->currentIndex() == 2) against = TOutputAgainst::MeltTemperature;
  // Raised before the job is handed over, so Pending() stays true from the end of the wait until
  // the job has reported back.
  ++Running_;
  const std::shared_ptr<std::atomic<int>> latest = Latest_;
  const melt::TUnitSystem units = State_.Units();
  const char separator = State_.DecimalSeparator();
  // Everything is captured by value, and the worker uses this only as the receiver of queued
  // calls. Those run on the GUI thread, which is why Running_ can be a plain int.
  Pool_->start([this, latest, generation, design, unreadable, against, units, separator] {
    // Overtaken before it began: nothing to compute.
    if (latest->load() != generation) {
      // An overtaken job must still report back, or Running_ would never return to zero and
      // Pending() would stay true.
      QMetaObject::invokeMethod(
          this, [this] { --Running_; }, Qt::QueuedConnection);
      return;
    }
    TAnalysisOutcome outcome = AnalyzeForTab(design, unreadable, against, units, separator);
    QMetaObject::invokeMethod(
        this, [this, generation, outcome = std::move(outcome)] { Apply(generation, outcome); }, Qt::QueuedConnection);
  });
}

// The count is lowered before the generation check because an overtaken job has finished too. The
// check is repeated here since a change can arrive after the worker made its own. Updated comes
// last, so its receivers find the labels and Shown() already up to date.
void TAnalysisTab::Apply(int generation, const TAnalysisOutcome& outcome) {
  --Running_;
  if (generation != Generation_) return;
  Last_ = outcome;
  Display();
  ++Shown_;
  emit Updated();
}

void TAnalysisTab::Display() {
  const QString message = Utf8(Last_.Message);
  MessageLabel->setText(message);
  MessageLabel->setVisible(!message.isEmpty());
  for (std::size_t i = 0; i < kAnalysisFigureCount; ++i)
    Units_[i]->setText(UnitSymbolText(Info(i).Quantity, State_.Units()));
  if (Last_.Analysis) {
    ShowAnalysis(*Last_.Analysis);
  } else {
    ClearFigures();
  }
  // Called with or without an analysis, since the pressure is known even when the analysis failed;
  // an empty Pressure hides the warning.
  ShowPressure();
  if (Last_.Curves) ShowCurves(*Last_.Curves);
}

void TAnalysisTab::ClearFigures() {
  HeadingLabel->setText(
      QStringLiteral("Real-melt analysis at the entered ΔP, beside the report (the report is unchanged)"));
  // A dash means there is no analysis at all, whereas ShowAnalysis writes "none" for a single
  // figure that has no value.
  for (QLabel* value : Values_) value->setText(QStringLiteral("–"));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) AuditTable->item(r, c)->setText(QStringLiteral("–"));
  }
}

// The number goes into the middle of a sentence, so blanks at its ends are trimmed off.
QString TAnalysisTab::PressureText(double legacy) const {
  const melt::TUnitSystem units = State_.Units();
  return QStringLiteral("%1 %2").arg(
      QString::fromStdString(
          FormatFixed(melt::FromLegacy(TQuantity::Pressure, units, legacy), 9, 2, State_.DecimalSeparator()))
          .trimmed(),
      UnitSymbolText(TQuantity::Pressure, units));
}

// Gives up to two lines: the first two cases exclude each other, while the closed-discharge line
// can follow either or stand alone.
void TAnalysisTab::ShowPressure() {
  QStringList lines;
  if (Last_.Pressure) {
    const study::TAnalysisPressure& p = *Last_.Pressure;
    if (p.AtOperatingPoint) {
      lines << QStringLiteral("The entered ΔP of %1 is not used: with dies the screw works where it meets them.")
                   .arg(PressureText(p.Entered));
    } else if (!p.PointNote.empty()) {
      // A die fault is worded afresh on each display and so follows a change of units; PointNote
      // is shown as it was stored.
      const std::string why =
          p.DieFault ? FaultText(*p.DieFault, State_.Units(), State_.DecimalSeparator()) : p.PointNote;
      lines
          << QStringLiteral("No operating point with the dies (%1); the figures are at the entered ΔP.").arg(Utf8(why));
    }
    if (p.BeyondClosedDischarge()) {
      // ClosedDischarge is dereferenced here, so BeyondClosedDischarge() may be true only when it
      // holds a value.
      lines << QStringLiteral(
                   "The entered ΔP of %1 lies beyond the screw's closed-discharge pressure of %2: "
                   "at it the screw's output runs backwards.")
                   .arg(PressureText(p.Entered), PressureText(*p.ClosedDischarge));
    }
  }
  WarningLabel->setText(lines.join(QLatin1Char('\n')));
  WarningLabel->setVisible(!lines.isEmpty());
}

void TAnalysisTab::ShowAnalysis(const melt::TMeltAnalysis& a) {
  const char sep = State_.DecimalSeparator();
  const melt::TUnitSystem units = State_.Units();
  const bool atPoint = Last_.Pressure && Last_.Pressure->AtOperatingPoint;
  // The pressure in the heading is read from the analysis itself, so it is the one the figures
  // below were computed at, whichever case applied.
  HeadingLabel->setText(
      (atPoint ? QStringLiteral("Real-melt analysis at the dies' operating point, ΔP = %1 %2, beside the report "
                                "(the report is unchanged)")
               : QStringLiteral("Real-melt analysis at ΔP = %1 %2, beside the report (the report is unchanged)"))
          .arg(QString::fromStdString(FormatFixed(
                   melt::FromLegacy(TQuantity::Pressure, units, a.Evaluation.Data.PressureDifference), 9, 2, sep)),
               UnitSymbolText(TQuantity::Pressure, units)));
  for (const melt::TAnalysisFigureInfo& figure : melt::kAnalysisFigures) {
    const std::optional<double> value = figure.Get(a);
    Values_[static_cast<std::size_t>(figure.Id)]->setText(
        value ? Fixed(melt::FromLegacy(figure.Quantity, units, *value), figure.Decimals, sep) : QStringLiteral("none"));
  }
  const auto row = [&](int r, double exact, double report, double difference, int decimals) {
    AuditTable->item(r, 0)->setText(QString::fromStdString(FormatFixed(exact, 9, decimals, sep)));
    AuditTable->item(r, 1)->setText(QString::fromStdString(FormatFixed(report, 9, decimals, sep)));
    AuditTable->item(r, 2)->setText(QString::fromStdString(FormatFixed(difference, 6, 3, sep)));
  };
  row(0, a.Audit.DragFactorExact, a.Audit.DragFactorReport, a.Audit.DragFactorDifference(), 5);
  row(1, a.Audit.PressureFactorExact, a.Audit.PressureFactorReport, a.Audit.PressureFactorDifference(), 5);
  if (a.Audit.WatsConverged && a.Audit.WatsReport) {
    // The difference is dereferenced as well, so it must have a value whenever both WATS figures
    // do.
    row(2, *a.Audit.WatsConverged, *a.Audit.WatsReport, *a.Audit.WatsDifference(), 3);
  } else {
    for (int c = 0; c < 3; ++c) AuditTable->item(2, c)->setText(QStringLiteral("none"));
  }
}

void TAnalysisTab::ShowCurves(const TOutputCurves& curves) {
  const bool n = curves.Against == TOutputAgainst::FlowIndex;
  const melt::TUnitSystem units = State_.Units();
  const QString temperature = UnitSymbolText(TQuantity::Temperature, units);
  // The flow index has no unit and its x passes unchanged, while a temperature is converted from
  // legacy units. The conversions capture copies, so they do not depend on this call's locals.
  Chart->Show(
      curves, n ? QStringLiteral("Flow index n") : QStringLiteral("Melt temperature T (%1)").arg(temperature),
      QStringLiteral("Output (%1)").arg(UnitSymbolText(TQuantity::MassFlow, units)),
      [n, units](double x) { return n ? x : melt::FromLegacy(TQuantity::Temperature, units, x); },
      [units](double y) { return melt::FromLegacy(TQuantity::MassFlow, units, y); });
  QString note = Utf8(curves.Note);
  if (Chart->Cut()) {
    // Both remarks share one label, so a space is put between them only when the curves brought a
    // note of their own.
    if (!note.isEmpty()) note += QLatin1Char(' ');
    note += QStringLiteral("Backward outputs far below the forward ones run off the chart.");
  }
  ChartNote_->setText(note);
  ChartNote_->setVisible(!note.isEmpty());
}

// The export button is enabled only while a chart is chosen, so a click cannot get here with
// "None" selected.
void TAnalysisTab::ExportChart() {
  ExportFile(this, Presenter_, ExportChoice(TExportKind::Png, QStringLiteral("output")),
             [this](const QString& path) { return Chart->ExportPng(path); });
}

}  // namespace morvane::ui
