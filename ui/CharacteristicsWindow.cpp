/*
 * Builds a window that plots a design held in the shared TStudyState, with a side column of
 * editors that write back to that state. Edits to the inputs, dies, melt or speeds text only set
 * Stale_; the state's Changed signal then triggers one redraw if the window is visible, otherwise
 * the next show does it. Refresh parses the field texts, assembles a TStudyDesign, has
 * CharacteristicData compute the lines, and sends the result to the chart and the note label.
 * Export redraws first when Stale_ is set, so a file is written from the present state.
 */
#include "ui/CharacteristicsWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <exception>

#include "model/NumberText.h"
#include "study/StudyDesign.h"
#include "ui/AnalysisTab.h"
#include "ui/AppTitle.h"
#include "ui/CharacteristicChart.h"
#include "ui/CharacteristicData.h"
#include "ui/ChartExport.h"
#include "ui/DialogPresenter.h"
#include "ui/DieEditor.h"
#include "ui/FieldText.h"
#include "ui/MeltPanel.h"
#include "ui/MessageColour.h"
#include "ui/ProfileText.h"
#include "ui/ProgramSettings.h"
#include "ui/StudyState.h"
#include "ui/Utf8.h"

namespace morvane::ui {
namespace {

// Key of the speeds text among the study's own settings, held by TStudyState, whereas the unit
// system is kept in the program's settings.
const std::string kSpeedsSetting = "speeds";
// The unit system's key in the program's settings: "legacy", "si" or "us".
const QString kUnitsKey = QStringLiteral("Units");
// The side panel's width: the melt panel's and the die editor's forms.
constexpr int kSideWidth = 350;
// The order must match the items added to UnitsBox, because the box's index is used directly as an
// index here: item 1 is Si in both.
constexpr std::array<melt::TUnitSystem, 3> kUnitSystems = {melt::TUnitSystem::Legacy, melt::TUnitSystem::Si,
                                                           melt::TUnitSystem::Us};

}  // namespace

// The widgets get their starting values before the connections at the end are made, so filling
// them in neither writes to the state nor saves a setting through this window's handlers.
TCharacteristicsWindow::TCharacteristicsWindow(TStudyState& state, TDialogPresenter& presenter, QWidget* parent)
    : QWidget(parent, Qt::Window), State_(state), Presenter_(presenter) {
  setObjectName(QStringLiteral("CharacteristicsWindow"));
  setWindowTitle(QStringLiteral("Characteristics"));
  resize(1000, 700);

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  NoteLabel = new QLabel;
  NoteLabel->setObjectName(QStringLiteral("ChartNote"));
  NoteLabel->setWordWrap(true);
  SetMessageColour(NoteLabel);
  NoteLabel->hide();
  left->addWidget(NoteLabel);
  Tabs = new QTabWidget;
  Tabs->setObjectName(QStringLiteral("CharacteristicsTabs"));
  Chart = new TCharacteristicChart;
  Tabs->addTab(Chart, QStringLiteral("Chart"));
  // The analysis scrolls rather than widen the window.
  Analysis = new TAnalysisTab(State_, Presenter_);
  auto* analysisScroll = new QScrollArea;
  analysisScroll->setObjectName(QStringLiteral("AnalysisScroll"));
  analysisScroll->setWidget(Analysis);
  analysisScroll->setWidgetResizable(true);
  analysisScroll->setFrameShape(QFrame::NoFrame);
  Tabs->addTab(analysisScroll, QStringLiteral("Analysis"));
  left->addWidget(Tabs, 1);
  layout->addLayout(left, 1);

  auto* side = new QWidget;
  side->setObjectName(QStringLiteral("CharacteristicsSide"));
  side->setFixedWidth(kSideWidth);
  Side_ = new QVBoxLayout(side);
  Side_->setContentsMargins(0, 0, 0, 0);

  // The unit system of the figures beyond the report, as last chosen.
  if (const std::optional<melt::TUnitSystem> saved =
          melt::UnitSystemByName(ProgramSettings().value(kUnitsKey).toString().toStdString())) {
    // Done before UnitsBox picks its index from State_.Units(). A saved name that is not
    // recognised gives no value and leaves the state's units as they are.
    State_.SetUnits(*saved);
  }
  auto* unitsRow = new QHBoxLayout;
  auto* unitsLabel = new QLabel(QStringLiteral("Units"));
  UnitsBox = new QComboBox;
  UnitsBox->setObjectName(QStringLiteral("UnitsBox"));
  UnitsBox->addItem(QStringLiteral("Legacy (the report's)"));
  UnitsBox->addItem(QStringLiteral("SI (mm, Pa·s, bar, kg/h, kW)"));
  UnitsBox->addItem(QStringLiteral("US (in, psi, lb/h, hp, °F)"));
  UnitsBox->setToolTip(
      QStringLiteral("How the melt, the analysis and the chart's axes are entered and shown; the report keeps its "
                     "own units."));
  UnitsBox->setCurrentIndex(
      static_cast<int>(std::find(kUnitSystems.begin(), kUnitSystems.end(), State_.Units()) - kUnitSystems.begin()));
  unitsLabel->setBuddy(UnitsBox);
  unitsRow->addWidget(unitsLabel);
  unitsRow->addWidget(UnitsBox, 1);
  Side_->addLayout(unitsRow);

  auto* speeds = new QGroupBox(QStringLiteral("Screw speeds (rpm)"));
  auto* speedsLayout = new QVBoxLayout(speeds);
  SpeedsEdit = new QLineEdit(QString::fromStdString(State_.Setting(kSpeedsSetting)));
  SpeedsEdit->setObjectName(QStringLiteral("SpeedsEdit"));
  SpeedsEdit->setPlaceholderText(QStringLiteral("automatic: 0.5 to 1.5 times the speed"));
  SpeedsEdit->setToolTip(
      QStringLiteral("A list such as 30,50,70 or a range such as 20:80:4; the design's own speed is always drawn."));
  speedsLayout->addWidget(SpeedsEdit);
  Side_->addWidget(speeds);

  auto* dies = new QGroupBox(QStringLiteral("Dies in series"));
  auto* diesLayout = new QVBoxLayout(dies);
  Dies = new TDieEditor(State_);
  diesLayout->addWidget(Dies);
  Side_->addWidget(dies);

  Melt = new TMeltPanel(State_);
  Side_->addWidget(Melt);

  auto* exports = new QGroupBox(QStringLiteral("Export"));
  auto* exportsLayout = new QHBoxLayout(exports);
  PngButton = new QPushButton(QStringLiteral("PNG..."));
  SvgButton = new QPushButton(QStringLiteral("SVG..."));
  PdfButton = new QPushButton(QStringLiteral("PDF..."));
  CsvButton = new QPushButton(QStringLiteral("CSV..."));
  for (QPushButton* b : {PngButton, SvgButton, PdfButton, CsvButton}) exportsLayout->addWidget(b);
  Side_->addWidget(exports);
  // This stretch has to stay the last item of the side layout: AddPanel inserts just before it,
  // which keeps the panels packed at the top.
  Side_->addStretch(1);
  // The side panel scrolls rather than grow the window past a small screen
  // (a slit die's form, a melt of many fields).
  auto* sideScroll = new QScrollArea;
  sideScroll->setObjectName(QStringLiteral("CharacteristicsSideScroll"));
  sideScroll->setWidget(side);
  sideScroll->setWidgetResizable(true);
  sideScroll->setFrameShape(QFrame::NoFrame);
  sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Leaves room for the vertical scroll bar beside the fixed-width panel. With a 16 pixel bar this
  // is 350 + 16 + 2 = 368, so nothing is cut off sideways although the horizontal bar is switched
  // off.
  sideScroll->setFixedWidth(kSideWidth + sideScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
  layout->addWidget(sideScroll);

  connect(PngButton, &QPushButton::clicked, this, [this] { Export(TExportKind::Png); });
  connect(SvgButton, &QPushButton::clicked, this, [this] { Export(TExportKind::Svg); });
  connect(PdfButton, &QPushButton::clicked, this, [this] { Export(TExportKind::Pdf); });
  connect(CsvButton, &QPushButton::clicked, this, [this] { Export(TExportKind::Csv); });

  connect(SpeedsEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { State_.SetSetting(kSpeedsSetting, text.trimmed().toStdString()); });
  // The parts the chart is drawn from mark it out of date; it is redrawn once
  // the whole edit is in (a design opened changes them all at once).
  for (auto part : {&TStudyState::InputsChanged, &TStudyState::DiesChanged, &TStudyState::MeltChanged})
    connect(&State_, part, this, [this] { Stale_ = true; });
  // Settings outside the chart also end in Changed; the flag keeps those edits from recomputing
  // the lines.
  connect(&State_, &TStudyState::Changed, this, [this] {
    if (Stale_) RefreshWhenShown();
  });
  // A refused entry leaves the state's melt as it was, so the panel's own signal has to bring the
  // stale mark up to date.
  connect(Melt, &TMeltPanel::RefusedChanged, this, &TCharacteristicsWindow::RefreshWhenShown);
  connect(UnitsBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Qt reports -1 when no item is selected; cast to size_t it would index far outside the array.
    if (index < 0) return;
    const melt::TUnitSystem units = kUnitSystems[static_cast<std::size_t>(index)];
    ProgramSettings().setValue(kUnitsKey, QString::fromUtf8(melt::UnitSystemName(units).data()));
    State_.SetUnits(units);
  });
  connect(&State_, &TStudyState::UnitsChanged, this, [this] {
    const auto index =
        static_cast<int>(std::find(kUnitSystems.begin(), kUnitSystems.end(), State_.Units()) - kUnitSystems.begin());
    // Covers units set from elsewhere. When the change began in the box the index already agrees,
    // and the check ends the round trip.
    if (UnitsBox->currentIndex() != index) UnitsBox->setCurrentIndex(index);
    RefreshWhenShown();
  });
  connect(&State_, &TStudyState::SettingChanged, this, [this](const QString& key) {
    // An empty key stands for a change of the settings as a whole, as TDesignDocument::Apply emits
    // it, so the speeds must be read again then too.
    if (!key.isEmpty() && key.toStdString() != kSpeedsSetting) return;
    const QString speedsText = QString::fromStdString(State_.Setting(kSpeedsSetting));
    // The state holds the trimmed text, so the comparison trims as well. Typing "30, " stores
    // "30,"; without the trim the box would be rewritten and lose the space and the cursor's
    // place.
    if (SpeedsEdit->text().trimmed() != speedsText) SpeedsEdit->setText(speedsText);
    Stale_ = true;
  });
}

void TCharacteristicsWindow::AddTab(QWidget* page, const QString& title) const { Tabs->addTab(page, title); }

void TCharacteristicsWindow::AddPanel(QWidget* panel) { Side_->insertWidget(Side_->count() - 1, panel); }

// Asks isHidden rather than isVisible, so the note can be read even while the window itself is not
// shown.
QString TCharacteristicsWindow::Note() const { return NoteLabel->isHidden() ? QString() : NoteLabel->text(); }

// A hidden window only notes that it is out of date; it redraws when shown.
void TCharacteristicsWindow::RefreshWhenShown() {
  Stale_ = true;
  if (isVisible()) Refresh();
}

void TCharacteristicsWindow::showEvent(QShowEvent* event) {
  // Stale_ starts out true, so the first show always draws the chart.
  if (Stale_) Refresh();
  QWidget::showEvent(event);
}

void TCharacteristicsWindow::Refresh() {
  Stale_ = false;
  TChartData shown;
  // A local copy: the replacement of an unreadable pressure difference below never reaches the
  // user's field.
  TInputTexts texts = State_.InputTexts();
  const char separator = State_.DecimalSeparator();
  // The lines are flow against pressure: the entered pressure difference is
  // no input of theirs, so a text there that does not read leaves them drawn.
  std::string unused;
  if (!ParseNumberText(texts[TInput::PressureDifference], separator)) {
    unused = "\"" + texts[TInput::PressureDifference] + "\" in " +
             std::string(InputField(TInput::PressureDifference).Label) + " is not a number; the chart does not use it.";
    // Any readable number would do; it lets the check of the fields below pass.
    texts[TInput::PressureDifference] = "0";
  }
  if (const std::optional<TInput> bad = FirstUnreadableField(texts, separator)) {
    const TInputField& field = InputField(*bad);
    shown.Note = "\"" + texts[*bad] + "\" in " + std::string(field.Label) +
                 " is not a number; the chart is empty until the field is corrected.";
  } else {
    study::TStudyDesign design;
    // The dereference relies on the branch above having found no unreadable text.
    design.Inputs = *FieldValues(texts, separator);
    design.Dies = State_.Dies();
    design.Melt = State_.Melt();
    design.Profile = State_.Profile();
    try {
      std::vector<double> speeds;
      try {
        speeds = study::ChartSpeeds(design.Inputs[TInput::ScrewSpeed], State_.Setting(kSpeedsSetting));
      } catch (const TFault& error) {
        // Prefixed so that the note points to the speeds box and not to a field of the design; the
        // outer handler turns it into the note.
        throw study::TStudyError("Speeds: " + FaultText(error, State_.Units(), separator));
      }
      shown = CharacteristicData(design, speeds, kChartLinePoints, State_.Units());
    } catch (const std::exception& error) {
      // Only the message is passed on, so the chart is emptied and keeps no lines of an earlier
      // design.
      shown = TChartData{};
      shown.Note = error.what();
    }
  }
  Chart->Show(shown, separator, State_.Units());
  QString note = Utf8(shown.Note);
  if (note.isEmpty() && !shown.PointNote.empty()) note = QStringLiteral("Not shown: %1").arg(Utf8(shown.PointNote));
  QStringList stale;
  // With a Note there are no lines, so neither the stale mark nor the remark on the pressure
  // difference would apply.
  if (shown.Note.empty()) {
    // What the chart draws but the panels do not hold as typed: it is marked
    // stale, with the reason, until the entry reads again.
    if (Melt->Refused()) stale << QStringLiteral("the last accepted melt (the melt panel's entry is refused)");
    if (!stale.isEmpty()) {
      // The stale text goes first, then any "Not shown" line, then the unused pressure difference,
      // each on a line of its own.
      note = QStringLiteral("Stale: the chart shows %1.").arg(stale.join(QStringLiteral(" and "))) +
             (note.isEmpty() ? QString() : QStringLiteral("\n") + note);
    }
    if (!unused.empty()) note = (note.isEmpty() ? QString() : note + QStringLiteral("\n")) + Utf8(unused);
  }
  // This mark tells the user that the drawn melt is not the one typed; it is separate from Stale_,
  // which says that a redraw is due.
  Chart->SetStale(!stale.isEmpty());
  NoteLabel->setText(note);
  NoteLabel->setVisible(!note.isEmpty());
  // Sent last, so that a listener calling Note() gets the new text.
  emit Redrawn();
}

void TCharacteristicsWindow::Export(TExportKind kind) {
  if (Stale_) Refresh();
  ExportFile(this, Presenter_, ExportChoice(kind, QStringLiteral("characteristics")), [&](const QString& path) {
    // The callback holds `kind` by reference, so it must run before Export returns. CSV comes from
    // the chart's own data, while the other kinds are drawn from the view.
    return kind == TExportKind::Csv ? Chart->ExportCsv(path) : WriteChart(*Chart, kind, path);
  });
}

}  // namespace morvane::ui
