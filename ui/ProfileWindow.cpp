/*
 * Builds the screw profile window: its entry fields edit the study state's profile settings, and
 * its summary, charts and messages show the profile computed from that state. An edit goes through
 * Edited into the state, and Schedule, Start and a worker running ComputeProfile lead from there
 * to Arrived, Apply and Display. Settings are held in the report's units, so the chosen unit
 * system touches only what is typed and shown. Filling_ is true while the code itself writes
 * entries or stores settings, which keeps those writes from being taken for a user's edit or for a
 * change made elsewhere. Generation_ counts changes, and a result from an earlier count is
 * dropped.
 */
#include "ui/ProfileWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <utility>

#include "design/DesignFile.h"
#include "model/FloatFault.h"
#include "model/NumberReader.h"
#include "model/NumberText.h"
#include "report/FormatFixed.h"
#include "screw/ScrewError.h"
#include "study/MeltingSettings.h"
#include "study/ProfileFigureRows.h"
#include "ui/AppTitle.h"
#include "ui/ChartExport.h"
#include "ui/DialogPresenter.h"
#include "ui/FieldText.h"
#include "ui/MessageColour.h"
#include "ui/ProfileChart.h"
#include "ui/ProfileText.h"
#include "ui/ProgramSettings.h"
#include "ui/StudyState.h"
#include "ui/Utf8.h"
#include "ui/WorkerRun.h"

namespace morvane::ui {
namespace {

using melt::TQuantity;
using melt::TUnitSystem;

// The wait after the last edit before the profile is computed.
constexpr int kDebounceMs = 60;
// Rows of the profile, as the command line's default.
constexpr std::size_t kPoints = 101;

// How the flow is fixed, kept with the design's study settings in the
// report's units: "output" or "discharge-pressure" (none: the default).
const std::string kFlowSetting = design::kProfileFlowSetting;
const std::string kFlowValueSetting = design::kProfileFlowValueSetting;
const QString kUnitsKey = QStringLiteral("Units");
// The order is that of the items in UnitsBox: the box's index picks the system here, and a
// system's position here picks the box's index. The two lists have to change together.
constexpr std::array<TUnitSystem, 3> kUnitSystems = {TUnitSystem::Legacy, TUnitSystem::Si, TUnitSystem::Us};

// A figure's exact value in the report's units and the text it was shown
// as: while the text stands, the exact value is read back.
constexpr int kLegacyRole = Qt::UserRole;
// The text as SetFigure wrote it. ReadFigure compares it with the entry's present text to tell an
// untouched figure from one the user has typed over.
constexpr int kShownRole = Qt::UserRole + 1;

// A figure in the report's units, or one without a quantity, needs no conversion and is shown by
// FieldText. A converted one has a long tail of digits and is rounded, so its text alone no longer
// gives the stored value back; SetFigure therefore keeps the exact value beside it.
QString ShownText(double legacy, std::optional<TQuantity> quantity, TUnitSystem units, char separator) {
  if (!quantity || units == TUnitSystem::Legacy) return QString::fromStdString(FieldText(legacy, separator));
  return QString::fromStdString(RoundedFieldText(melt::FromLegacy(*quantity, units, legacy), separator));
}

// A text read as a figure in the report's units by the number reader, as
// the command line reads it: an empty optional for a text of blanks alone;
// why it does not read, when it does not.
std::optional<TNumberFault> ReadFigure(const QString& text, const QVariant& exact, const QVariant& shown,
                                       std::optional<TQuantity> quantity, TUnitSystem units, char separator,
                                       std::optional<double>& out) {
  // Cleared before anything can fail, so a caller that ignores the returned fault, as AddZone
  // does, finds an empty figure and not an older one.
  out.reset();
  if (text.trimmed().isEmpty()) return std::nullopt;
  // Without this a rounded text would drift each time it is read. A depth of 0.3 cm is 0.11811...
  // in; converting the rounded inches back would give nearly 0.3, while the kept value gives 0.3
  // itself. Any difference in the text, even a blank, sends it to the number reader instead.
  if (exact.isValid() && shown.toString() == text) {
    out = exact.toDouble();
    return std::nullopt;
  }
  const TNumberReading read = ReadNumber(text.toStdString(), separator);
  if (!read) return read.Fault;
  // Typed figures are in the window's units and leave here in the report's: 392 typed in °F comes
  // out as 200 °C. A figure with no quantity, such as turns or a friction coefficient, passes
  // unchanged.
  const double legacy = quantity ? melt::ToLegacy(*quantity, units, read.Value) : read.Value;
  // Beyond the number range once converted (1e308 in): out of range, as the command line says.
  if (!std::isfinite(legacy)) return TNumberFault::OutOfRange;
  out = legacy;
  return std::nullopt;
}

// A setting the window keeps as a number's shortest text; none when it holds none.
std::optional<double> SettingNumber(const std::string& text) {
  // No separator is passed on, because the setting is written by ShortestText in Edited and not in
  // the user's notation.
  const TNumberReading read = ReadNumber(text);
  return read ? std::optional<double>(read.Value) : std::nullopt;
}

// One entry of the window (a table cell or a line edit) as a figure.
struct TEntry {
  // The three functions hold a plain pointer to the widget, and for a cell its row and column. An
  // entry is therefore made where it is needed and not kept: after rows move or go, the same
  // position means another zone.
  std::function<QString()> Text;
  std::function<QVariant(int)> Data;
  std::function<void(const QString&, const QVariant&, const QVariant&)> Set;
  // What the figure measures, which decides its conversion; empty for a figure that is the same in
  // each unit system.
  std::optional<TQuantity> Quantity;
};

// A line edit has no item roles, so two dynamic properties hold the exact value and the shown
// text. A property that was never set reads as an invalid QVariant, which makes ReadFigure read
// the text. setText does not emit textEdited, so filling a line edit does not call Edited.
TEntry EntryOf(QLineEdit* edit, std::optional<TQuantity> quantity) {
  return {[edit] { return edit->text(); },
          [edit](int role) { return edit->property(role == kLegacyRole ? "legacy" : "shown"); },
          [edit](const QString& text, const QVariant& legacy, const QVariant& shown) {
            edit->setText(text);
            edit->setProperty("legacy", legacy);
            edit->setProperty("shown", shown);
          },
          quantity};
}

// The cell must already hold an item, since the functions use table->item() without a check; Load
// and AddZone create the four items of a row before they make entries for it.
TEntry EntryOf(QTableWidget* table, int row, int column, std::optional<TQuantity> quantity) {
  return {[table, row, column] { return table->item(row, column)->text(); },
          [table, row, column](int role) { return table->item(row, column)->data(role); },
          [table, row, column](const QString& text, const QVariant& legacy, const QVariant& shown) {
            // Unlike a line edit, the table emits itemChanged for changes made by code too, and
            // the three setters below can each do so. Callers set Filling_ around them, or Edited
            // would read a cell that is half written.
            QTableWidgetItem* item = table->item(row, column);
            item->setText(text);
            item->setData(kLegacyRole, legacy);
            item->setData(kShownRole, shown);
          },
          quantity};
}

// Writes a figure given in the report's units. An empty one clears the text and both kept values,
// so nothing stale can match a text typed later.
void SetFigure(const TEntry& entry, std::optional<double> legacy, TUnitSystem units, char separator) {
  if (!legacy) {
    entry.Set(QString(), QVariant(), QVariant());
    return;
  }
  const QString text = ShownText(*legacy, entry.Quantity, units, separator);
  // The same string goes in as the text and as the shown text, which is what makes the comparison
  // in ReadFigure hold until the user types.
  entry.Set(text, *legacy, text);
}

// Reads an entry in `units`, which must be the system its text was written in. UnitsChosen depends
// on this when it still passes the old system.
std::optional<TNumberFault> ReadEntry(const TEntry& entry, TUnitSystem units, char separator,
                                      std::optional<double>& out) {
  return ReadFigure(entry.Text(), entry.Data(kLegacyRole), entry.Data(kShownRole), entry.Quantity, units, separator,
                    out);
}

// Has to agree with the column numbers 0 to 3 that Load and AddZone write out: turns, start depth,
// end depth, barrel temperature. Both depth columns fall through to Length.
std::optional<TQuantity> ColumnQuantity(int column) {
  if (column == static_cast<int>(TZoneColumn::Turns)) return std::nullopt;
  if (column == static_cast<int>(TZoneColumn::Barrel)) return TQuantity::Temperature;
  return TQuantity::Length;
}

// Indexed by table column, for the messages that Edited makes about a cell.
const char* const kColumnNames[] = {"turns", "start depth", "end depth", "barrel temperature"};

// The summary's figures: the profile's rows with a label, in their order
// (those every profile has, then the feed section's).
std::vector<const study::TProfileFigureInfo*> SummaryFigures() {
  // The constructor fills Figures_ and UnitLabels_ in this order and Display walks them by the
  // same index, so the selection and the order must be the same on each call. The constructor also
  // counts on the figures without a Present test coming first.
  std::vector<const study::TProfileFigureInfo*> figures;
  for (const study::TProfileFigureInfo& f : study::kProfileFigures)
    if (!f.Label.empty()) figures.push_back(&f);
  return figures;
}

}  // namespace

// Runs on a worker thread. It works from its arguments alone and touches neither the window nor
// the state, and it hands failures back as text in the outcome. Only a stop leaves it as an
// exception.
TProfileOutcome ComputeProfile(const std::optional<study::TStudyDesign>& design, const std::string& unreadable,
                               const study::TProfileCondition& condition, char separator, TUnitSystem units,
                               TStopToken stop) {
  TProfileOutcome outcome;
  if (!design) {
    // Without a design there is nothing to compute. The text may be empty, and the outcome then
    // has neither a result nor an error.
    outcome.Error = unreadable;
    return outcome;
  }
  // Set before the run, so that an outcome with an error carries the pitch as well.
  outcome.Pitch = design->Inputs[TInput::ScrewPitch];
  try {
    outcome.Result = study::RunProfile(*design, condition, kPoints, stop);
  } catch (const TStopped&) {
    // Caught ahead of the other handlers so that neither of them can turn a stop into an error
    // message. Start's worker catches it.
    throw;  // no outcome: nothing of it is shown
  } catch (const TFault& error) {
    outcome.Error = FaultText(error, units, separator);
    // A full stop is added only where the sentence has none, so a text that ends in "(depth =
    // -0.1)." stays as it is.
    if (!outcome.Error.empty() && outcome.Error.back() != '.') outcome.Error += '.';
  } catch (const std::exception& error) {
    outcome.Error = error.what();
    if (!outcome.Error.empty() && outcome.Error.back() != '.') outcome.Error += '.';
  }
  return outcome;
}

TProfileWindow::TProfileWindow(TStudyState& state, TDialogPresenter& presenter, QWidget* parent)
    : QWidget(parent, Qt::Window),
      State_(state),
      Presenter_(presenter),
      Address_(std::make_shared<TReturnAddress>(this)) {
  setObjectName(QStringLiteral("ProfileWindow"));
  setWindowTitle(QStringLiteral("Screw profile"));
  // A 1366 x 768 screen holds the whole window: the inputs scroll beside
  // the charts when the height is short.
  resize(1180, 690);

  // The unit system, as last chosen (shared with the Characteristics window).
  if (const std::optional<TUnitSystem> saved =
          melt::UnitSystemByName(ProgramSettings().value(kUnitsKey).toString().toStdString())) {
    // Done before UnitsBox is built and before Load, which both take the system from the state. A
    // saved name that is not recognised leaves the state's system as it was.
    State_.SetUnits(*saved);
  }

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  layout->addLayout(top, 1);

  auto* side = new QWidget;
  side->setObjectName(QStringLiteral("ProfileSide"));
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(0, 0, 6, 0);
  auto* sideScroll = new QScrollArea;
  sideScroll->setObjectName(QStringLiteral("ProfileSideScroll"));
  sideScroll->setWidget(side);
  sideScroll->setWidgetResizable(true);
  sideScroll->setFrameShape(QFrame::NoFrame);
  // The side has a fixed width, and the scroll area is made wide enough for it and the vertical
  // bar, so a horizontal bar is not needed.
  sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* unitsRow = new QHBoxLayout;
  auto* unitsLabel = new QLabel(QStringLiteral("Units"));
  UnitsBox = new QComboBox;
  UnitsBox->setObjectName(QStringLiteral("ProfileUnitsBox"));
  UnitsBox->addItem(QStringLiteral("Legacy (the report's)"));
  UnitsBox->addItem(QStringLiteral("SI (mm, Pa·s, bar, kg/h, kW)"));
  UnitsBox->addItem(QStringLiteral("US (in, psi, lb/h, hp, °F)"));
  // Set before the box's signal is connected, so showing the present system does not write it back
  // to the program settings.
  UnitsBox->setCurrentIndex(
      static_cast<int>(std::find(kUnitSystems.begin(), kUnitSystems.end(), State_.Units()) - kUnitSystems.begin()));
  unitsLabel->setBuddy(UnitsBox);
  unitsRow->addWidget(unitsLabel);
  unitsRow->addWidget(UnitsBox, 1);
  sideLayout->addLayout(unitsRow);

  auto* zones = new QGroupBox(QStringLiteral("Zones, hopper to discharge"));
  auto* zonesLayout = new QVBoxLayout(zones);
  ZoneTable = new QTableWidget(0, 4);
  ZoneTable->setObjectName(QStringLiteral("ZoneTable"));
  ZoneTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  ZoneTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  ZoneTable->setSelectionMode(QAbstractItemView::SingleSelection);
  ZoneTable->setMinimumHeight(150);
  zonesLayout->addWidget(ZoneTable, 1);
  auto* buttons = new QHBoxLayout;
  AddButton = new QPushButton(QStringLiteral("&Add"));
  RemoveButton = new QPushButton(QStringLiteral("&Remove"));
  UpButton = new QPushButton(QStringLiteral("Move &up"));
  DownButton = new QPushButton(QStringLiteral("Move &down"));
  for (QPushButton* b : {AddButton, RemoveButton, UpButton, DownButton}) buttons->addWidget(b);
  zonesLayout->addLayout(buttons);
  ZoneNote = new QLabel(
      QStringLiteral("No zones: the report's screw, one zone of L/D turns at the channel depth. Empty end depth: "
                     "no taper; empty barrel: the default barrel temperature."));
  ZoneNote->setObjectName(QStringLiteral("ZoneNote"));
  ZoneNote->setWordWrap(true);
  zonesLayout->addWidget(ZoneNote);
  EntryNote = new QLabel;
  EntryNote->setObjectName(QStringLiteral("ProfileEntryNote"));
  EntryNote->setWordWrap(true);
  SetMessageColour(EntryNote);
  EntryNote->hide();
  zonesLayout->addWidget(EntryNote);
  sideLayout->addWidget(zones, 1);

  auto* conditions = new QGroupBox(QStringLiteral("Conditions"));
  auto* grid = new QGridLayout(conditions);
  grid->setColumnStretch(1, 1);
  int row = 0;
  // Captures `row` by reference, so each call takes the next grid row. A null unit leaves the
  // third column of that row empty.
  const auto addRow = [&](const QString& caption, QWidget* field, QLabel* unit) {
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    if (unit != nullptr) grid->addWidget(unit, row, 2);
    ++row;
  };
  const auto edit = [](const char* name, const QString& placeholder) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(placeholder);
    return e;
  };
  BarrelEdit = edit("BarrelTemperatureEdit", QStringLiteral("none: no heat through the barrel"));
  BarrelUnit_ = new QLabel;
  addRow(QStringLiteral("Barrel temperature"), BarrelEdit, BarrelUnit_);
  HeatTransferEdit = edit("HeatTransferEdit", QStringLiteral("0: adiabatic"));
  HeatTransferUnit_ = new QLabel;
  addRow(QStringLiteral("Heat transfer"), HeatTransferEdit, HeatTransferUnit_);
  InletPressureEdit = edit("InletPressureEdit", QStringLiteral("0"));
  InletUnit_ = new QLabel;
  addRow(QStringLiteral("Inlet pressure"), InletPressureEdit, InletUnit_);
  FactorsBox = new QComboBox;
  FactorsBox->setObjectName(QStringLiteral("ShapeFactorsBox"));
  // The item order is the order of screw::TFactorSet's values: Load casts the enumerator to an
  // index and Edited casts the index back.
  FactorsBox->addItems(
      {QStringLiteral("report (the report's fits)"), QStringLiteral("exact (the series)"), QStringLiteral("none")});
  addRow(QStringLiteral("Shape factors"), FactorsBox, nullptr);
  FlowBox = new QComboBox;
  FlowBox->setObjectName(QStringLiteral("FlowBox"));
  FlowBox->setToolTip(
      QStringLiteral("Default: the operating point with the dies when there are any, else the entered pressure "
                     "difference as the discharge pressure."));
  // Load, Edited, UnitsChosen and ShowUnits compare these indexes by number: 0 is the default, 1
  // the output rate, 2 the discharge pressure. A new item belongs at the end, together with its
  // setting's name in Load and Edited.
  FlowBox->addItems(
      {QStringLiteral("default (dies, else ΔP)"), QStringLiteral("output rate"), QStringLiteral("discharge pressure")});
  addRow(QStringLiteral("Flow fixed by"), FlowBox, nullptr);
  FlowValueEdit = edit("FlowValueEdit", QString());
  FlowUnit_ = new QLabel;
  addRow(QStringLiteral("Its value"), FlowValueEdit, FlowUnit_);
  TemperatureLimitEdit = edit("TemperatureLimitEdit", QStringLiteral("none"));
  TemperatureLimitUnit_ = new QLabel;
  addRow(QStringLiteral("Temperature limit"), TemperatureLimitEdit, TemperatureLimitUnit_);
  PressureLimitEdit = edit("PressureLimitEdit", QStringLiteral("none"));
  PressureLimitUnit_ = new QLabel;
  addRow(QStringLiteral("Pressure limit"), PressureLimitEdit, PressureLimitUnit_);
  sideLayout->addWidget(conditions);

  // The melting data in two columns; a melting point makes the screw melt.
  auto* melting = new QGroupBox(QStringLiteral("Melting (with a melting point: fed with solids)"));
  melting->setObjectName(QStringLiteral("MeltingBox"));
  auto* meltingGrid = new QGridLayout(melting);
  meltingGrid->setHorizontalSpacing(4);
  // Two variables share a pair of grid rows, the caption above its field. For i = 3, r is 1 and c
  // is 3: the caption goes to row 2 across columns 3 and 4, the field to row 3 in column 3, and
  // its unit beside it in column 4.
  for (std::size_t i = 0; i < study::kMeltingVariables.size(); ++i) {
    const study::TMeltingVariableInfo& v = study::kMeltingVariables[i];
    auto* e = edit(("MeltingEdit_" + std::string(v.Name)).c_str(), QString());
    e->setToolTip(Utf8(v.Help));
    auto* label = new QLabel(Utf8(v.Caption));
    label->setBuddy(e);
    auto* unit = new QLabel;
    const int r = static_cast<int>(i / 2);
    const int c = static_cast<int>(i % 2) * 3;
    meltingGrid->addWidget(label, r * 2, c, 1, 2);
    meltingGrid->addWidget(e, r * 2 + 1, c);
    meltingGrid->addWidget(unit, r * 2 + 1, c + 1);
    // The position in MeltingEdits and MeltingUnits_ is the variable's index in
    // study::kMeltingVariables; Load, Edited, UnitsChosen and ShowUnits pair them up that way.
    MeltingEdits.push_back(e);
    MeltingUnits_.push_back(unit);
  }
  meltingGrid->setVerticalSpacing(1);
  sideLayout->addWidget(melting);

  // The feed: melt or pellets, and the plug's friction that models the feed section.
  auto* feed = new QGroupBox(QStringLiteral("Feed"));
  feed->setObjectName(QStringLiteral("FeedGroup"));
  auto* feedGrid = new QGridLayout(feed);
  feedGrid->setColumnStretch(1, 1);
  int feedRow = 0;
  const auto addFeedRow = [&](const QString& caption, QWidget* field, QLabel* unit) {
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    feedGrid->addWidget(label, feedRow, 0);
    feedGrid->addWidget(field, feedRow, 1);
    if (unit != nullptr) feedGrid->addWidget(unit, feedRow, 2);
    ++feedRow;
  };
  FeedBox = new QComboBox;
  FeedBox->setObjectName(QStringLiteral("FeedBox"));
  // Index 0 means that no feed state is set, which differs from choosing melt: Load and Edited map
  // it to an empty optional, 1 to Melt and 2 to Pellets.
  FeedBox->addItems({QStringLiteral("as the melting data say"), QStringLiteral("melt"), QStringLiteral("pellets")});
  FeedBox->setToolTip(
      QStringLiteral("Melt: the screw is fed with melt, whatever melting data are given. Pellets: solids that melt "
                     "along the screw; they need the melting data. As the melting data say: pellets with a melting "
                     "point, else melt."));
  addFeedRow(QStringLiteral("Hopper feeds"), FeedBox, nullptr);
  FrictionBarrelEdit = edit("FrictionBarrelEdit", QStringLiteral("none: the feed is not modelled"));
  FrictionBarrelEdit->setToolTip(
      QStringLiteral("Pellets: the solids' friction coefficient on the barrel. With the screw's, the feed section "
                     "conveys them as a plug (Darnell-Mol) whose pressure rises to where melting starts."));
  addFeedRow(QStringLiteral("Friction on barrel"), FrictionBarrelEdit, nullptr);
  FrictionScrewEdit = edit("FrictionScrewEdit", QStringLiteral("none: the feed is not modelled"));
  FrictionScrewEdit->setToolTip(
      QStringLiteral("Pellets: the solids' friction coefficient on the screw's root and "
                     "flanks."));
  addFeedRow(QStringLiteral("Friction on screw"), FrictionScrewEdit, nullptr);
  ThroatStressEdit = edit("ThroatStressEdit", QString());
  ThroatStressEdit->setToolTip(QStringLiteral("Pellets: the bulk solids' stress at the hopper's throat."));
  ThroatStressUnit_ = new QLabel;
  addFeedRow(QStringLiteral("Throat stress"), ThroatStressEdit, ThroatStressUnit_);
  sideLayout->addWidget(feed);

  auto* exports = new QGroupBox(QStringLiteral("Export"));
  auto* exportsLayout = new QHBoxLayout(exports);
  PngButton = new QPushButton(QStringLiteral("PNG..."));
  SvgButton = new QPushButton(QStringLiteral("SVG..."));
  PdfButton = new QPushButton(QStringLiteral("PDF..."));
  CsvButton = new QPushButton(QStringLiteral("CSV..."));
  for (QPushButton* b : {PngButton, SvgButton, PdfButton, CsvButton}) exportsLayout->addWidget(b);
  sideLayout->addWidget(exports);
  // As wide as the inputs need, with room for the scroll bar.
  side->setFixedWidth(400);
  // The scroll bar's width is added, since a bar that appears in a low window would otherwise take
  // its room from the 400 pixels of the inputs.
  sideScroll->setFixedWidth(400 + sideScroll->verticalScrollBar()->sizeHint().width() + 2);
  top->addWidget(sideScroll);

  auto* charts = new QVBoxLayout;
  Chart = new TProfileChart;
  charts->addWidget(Chart, 3);
  BedChart = new TBedChart;
  // Stays hidden until Display has a profile with melting to draw in it.
  BedChart->hide();
  charts->addWidget(BedChart, 1);
  BedChart->AlignUnder(Chart);
  top->addLayout(charts, 1);

  // Below: the summary in three columns, then the error and the warnings.
  auto* summary = new QGroupBox(QStringLiteral("Summary"));
  auto* summaryGrid = new QGridLayout(summary);
  summaryGrid->setVerticalSpacing(2);
  constexpr std::size_t kSummaryColumns = 3;
  const std::vector<const study::TProfileFigureInfo*> figures = SummaryFigures();
  // The feed section's figures in a column of their own beside the others
  // (rows under them would take height the window lacks); hidden where the
  // plug is not modelled.
  const auto always = static_cast<std::size_t>(
      std::count_if(figures.begin(), figures.end(), [](const auto* f) { return f->Present == nullptr; }));
  // Rounded up, so that the figures fit in three columns. Ten figures give (10 + 2) / 3 = 4 rows,
  // filled downwards as 4, 4 and 2.
  const std::size_t half = (always + kSummaryColumns - 1) / kSummaryColumns;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const bool block = i >= always;
    // A figure's place within its part of the grid. With ten general figures in four rows, i = 5
    // lands in row 1 of the second column, which starts at grid column 4; i = 11 is the second
    // figure of the feed section and lands in row 1 from grid column 12. Each summary column takes
    // four grid columns: caption, value, unit and a gap.
    const std::size_t k = block ? i - always : i;
    const int r = static_cast<int>(block ? k : k % half);
    const int c = static_cast<int>(block ? kSummaryColumns : k / half) * 4;
    auto* caption = new QLabel(Utf8(figures[i]->Label));
    summaryGrid->addWidget(caption, r, c);
    auto* value = new QLabel(QStringLiteral("–"));
    value->setObjectName(Utf8(figures[i]->Name));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setMinimumWidth(90);
    summaryGrid->addWidget(value, r, c + 1);
    auto* unit = new QLabel;
    summaryGrid->addWidget(unit, r, c + 2);
    // Both lists grow for each figure, shown or hidden, so that an index into SummaryFigures()
    // finds its value label and its unit label.
    Figures_.emplace_back(Utf8(figures[i]->Name), value);
    UnitLabels_.push_back(unit);
    if (block) {
      for (QLabel* shown : {caption, value, unit}) {
        shown->hide();
        // Caption, value and unit are all kept, because Display shows or hides the feed section's
        // block as a whole.
        FeedFigures_.push_back(shown);
      }
    }
  }
  // Grid columns 3, 7 and 11 are the gaps between the summary's columns. Column 15 takes the spare
  // width, which keeps the figures together on the left.
  summaryGrid->setColumnMinimumWidth(3, 30);
  summaryGrid->setColumnMinimumWidth(7, 30);
  summaryGrid->setColumnMinimumWidth(11, 30);
  summaryGrid->setColumnStretch(15, 1);
  MeltingLabel = new QLabel;
  MeltingLabel->setObjectName(QStringLiteral("ProfileMelting"));
  MeltingLabel->setWordWrap(true);
  MeltingLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  MeltingLabel->hide();
  // Placed under the longer of the two parts, the general figures' rows or the feed section's, so
  // that it overlaps neither, and across all sixteen grid columns.
  summaryGrid->addWidget(MeltingLabel,
                         static_cast<int>(std::max(half, static_cast<std::size_t>(figures.size() - always))), 0, 1, 16);
  layout->addWidget(summary);
  ErrorLabel = new QLabel;
  ErrorLabel->setObjectName(QStringLiteral("ProfileError"));
  ErrorLabel->setWordWrap(true);
  SetMessageColour(ErrorLabel);
  ErrorLabel->hide();
  layout->addWidget(ErrorLabel);
  WarningsLabel = new QLabel;
  WarningsLabel->setObjectName(QStringLiteral("ProfileWarnings"));
  WarningsLabel->setWordWrap(true);
  WarningsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPalette amber = WarningsLabel->palette();
  amber.setColor(QPalette::WindowText, QColor(0x9a, 0x5b, 0x00));
  WarningsLabel->setPalette(amber);
  WarningsLabel->hide();
  layout->addWidget(WarningsLabel);

  // Comes before the connections below, so the first filling of the boxes and cells sets nothing
  // off.
  Load();

  // A single-shot timer that is started again while it runs begins its wait anew, so a burst of
  // typing leads to one computation after the last key.
  Debounce_.setSingleShot(true);
  Debounce_.setInterval(kDebounceMs);
  connect(&Debounce_, &QTimer::timeout, this, &TProfileWindow::Start);
  // itemChanged also reports changes made by code, and so does currentIndexChanged of the boxes
  // below; Edited returns at once for those while Filling_ is set. textEdited of the line edits
  // comes from the user alone.
  connect(ZoneTable, &QTableWidget::itemChanged, this, [this] { Edited(); });
  for (QLineEdit* e :
       {BarrelEdit, HeatTransferEdit, InletPressureEdit, FlowValueEdit, TemperatureLimitEdit, PressureLimitEdit}) {
    connect(e, &QLineEdit::textEdited, this, [this] { Edited(); });
  }
  for (QLineEdit* e : MeltingEdits) connect(e, &QLineEdit::textEdited, this, [this] { Edited(); });
  for (QLineEdit* e : {FrictionBarrelEdit, FrictionScrewEdit, ThroatStressEdit})
    connect(e, &QLineEdit::textEdited, this, [this] { Edited(); });
  connect(FeedBox, &QComboBox::currentIndexChanged, this, [this] { Edited(); });
  connect(FactorsBox, &QComboBox::currentIndexChanged, this, [this] { Edited(); });
  // The choice decides the unit of the value beside it and whether that can be edited. This also
  // runs when Load sets the box; the units are then already Load's own, and Edited returns because
  // Filling_ is set.
  connect(FlowBox, &QComboBox::currentIndexChanged, this, [this] {
    FlowValueEdit->setEnabled(FlowBox->currentIndex() > 0);
    ShowUnits();
    Edited();
  });
  connect(AddButton, &QPushButton::clicked, this, &TProfileWindow::AddZone);
  connect(RemoveButton, &QPushButton::clicked, this, &TProfileWindow::RemoveZone);
  connect(UpButton, &QPushButton::clicked, this, [this] { MoveZone(-1); });
  connect(DownButton, &QPushButton::clicked, this, [this] { MoveZone(1); });
  connect(PngButton, &QPushButton::clicked, this, [this] { Export(TExportKind::Png); });
  connect(SvgButton, &QPushButton::clicked, this, [this] { Export(TExportKind::Svg); });
  connect(PdfButton, &QPushButton::clicked, this, [this] { Export(TExportKind::Pdf); });
  connect(CsvButton, &QPushButton::clicked, this, [this] { Export(TExportKind::Csv); });
  // The window does not convert anything here. It saves the choice and tells the state, whose
  // UnitsChanged signal leads to UnitsChosen, by the same way as a choice made in another window.
  connect(UnitsBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    const TUnitSystem units = kUnitSystems[static_cast<std::size_t>(index)];
    ProgramSettings().setValue(kUnitsKey, Utf8(melt::UnitSystemName(units)));
    State_.SetUnits(units);
  });

  // The parts the profile is computed from mark it out of date, and the
  // entries when they come from elsewhere (a design opened, another window);
  // the whole edit in, the entries are filled and the profile started once.
  for (auto part : {&TStudyState::InputsChanged, &TStudyState::DiesChanged, &TStudyState::MeltChanged})
    connect(&State_, part, this, [this] { PartsChanged_ = true; });
  connect(&State_, &TStudyState::ProfileChanged, this, [this] {
    PartsChanged_ = true;
    // Edited stores the settings with Filling_ set, so the window's own changes do not lead to a
    // Load. That would rewrite the field the user is typing in, for example turning "1." into "1".
    if (!Filling_) EntriesChanged_ = true;
  });
  connect(&State_, &TStudyState::SettingChanged, this, [this](const QString& key) {
    // An empty key is let through like the two flow settings; any other named setting has no
    // bearing on the profile.
    if (!key.isEmpty() && key.toStdString() != kFlowSetting && key.toStdString() != kFlowValueSetting) return;
    PartsChanged_ = true;
    if (!Filling_) EntriesChanged_ = true;
  });
  connect(&State_, &TStudyState::Changed, this, [this] {
    // The flags are cleared as they are read, so a further Changed without a change to these parts
    // does nothing. The entries are filled first, then the computation is scheduled.
    if (std::exchange(EntriesChanged_, false)) Load();
    if (std::exchange(PartsChanged_, false)) Schedule();
  });
  connect(&State_, &TStudyState::UnitsChanged, this, &TProfileWindow::UnitsChosen);
  // No outcome has been applied yet, so this puts the empty window in order: unit symbols, dashes
  // for values, and hidden messages.
  Display();
}

// A profile still on its way is dropped and its worker told to stop; it
// stops at its next step and finds no window to report to.
TProfileWindow::~TProfileWindow() {
  Address_->Close();
  if (Run_) Run_->Stop.store(true);
}

// Finds a summary value by its figure's name as given in the figures' table. An unknown name gives
// null.
QLabel* TProfileWindow::Figure(const QString& name) const {
  for (const auto& [key, label] : Figures_)
    if (key == name) return label;
  return nullptr;
}

// Display shows and hides these labels together, so the first speaks for the block. isHidden()
// tells whether the label itself was hidden, whereas isVisible() would also be false while the
// window is not on the screen. The three accessors below rest on the same distinction.
bool TProfileWindow::FeedShown() const { return !FeedFigures_.empty() && !FeedFigures_.front()->isHidden(); }

QString TProfileWindow::Warnings() const { return WarningsLabel->isHidden() ? QString() : WarningsLabel->text(); }

QString TProfileWindow::Error() const { return ErrorLabel->isHidden() ? QString() : ErrorLabel->text(); }

QString TProfileWindow::EntryMessage() const { return EntryNote->isHidden() ? QString() : EntryNote->text(); }

// Writes the unit symbols and the throat's default, and leaves the entered figures alone. It goes
// by Units_, the system the entries are written in, so a caller that changes units converts the
// entries and sets Units_ first.
void TProfileWindow::ShowUnits() {
  const TUnitSystem u = Units_;
  // Two lines, so that the narrow columns keep their whole captions.
  ZoneTable->setHorizontalHeaderLabels({QStringLiteral("Turns\n"),
                                        QStringLiteral("Start depth\n(%1)").arg(UnitSymbolText(TQuantity::Length, u)),
                                        QStringLiteral("End depth\n(%1)").arg(UnitSymbolText(TQuantity::Length, u)),
                                        QStringLiteral("Barrel\n(%1)").arg(UnitSymbolText(TQuantity::Temperature, u))});
  BarrelUnit_->setText(UnitSymbolText(TQuantity::Temperature, u));
  HeatTransferUnit_->setText(UnitSymbolText(TQuantity::HeatTransferCoefficient, u));
  InletUnit_->setText(UnitSymbolText(TQuantity::Pressure, u));
  TemperatureLimitUnit_->setText(UnitSymbolText(TQuantity::Temperature, u));
  PressureLimitUnit_->setText(UnitSymbolText(TQuantity::Pressure, u));
  for (std::size_t i = 0; i < study::kMeltingVariables.size(); ++i) {
    const std::optional<TQuantity> q = study::kMeltingVariables[i].Quantity;
    // A melting variable without a quantity is counted in turns, which read the same in each
    // system.
    MeltingUnits_[i]->setText(q ? UnitSymbolText(*q, u) : QStringLiteral("turn"));
  }
  ThroatStressUnit_->setText(UnitSymbolText(TQuantity::Pressure, u));
  ThroatStressEdit->setPlaceholderText(
      QStringLiteral("default %1")
          .arg(ShownText(screw::kDefaultThroatStress, TQuantity::Pressure, u, State_.DecimalSeparator())));
  const int flow = FlowBox->currentIndex();
  // With the default flow the value is not used, so its unit is left blank.
  FlowUnit_->setText(flow == 1   ? UnitSymbolText(TQuantity::MassFlow, u)
                     : flow == 2 ? UnitSymbolText(TQuantity::Pressure, u)
                                 : QString());
}

// Fills the entries from the state, replacing what was typed. Filling_ is held throughout, since
// setting cells and boxes sends the same signals as a user's edit.
void TProfileWindow::Load() {
  Filling_ = true;
  // Taken first, because the figures below and ShowUnits are written in this system and Edited
  // later reads them back in it.
  Units_ = State_.Units();
  const char sep = State_.DecimalSeparator();
  const study::TProfileSettings& p = State_.Profile();
  // Adds or drops rows to match the zones. Added rows have no items yet, so the inner loop below
  // creates them before an entry uses the cell; rows that stay keep theirs.
  ZoneTable->setRowCount(static_cast<int>(p.Zones.size()));
  for (int r = 0; r < ZoneTable->rowCount(); ++r) {
    const screw::TZone& z = p.Zones[static_cast<std::size_t>(r)];
    for (int c = 0; c < 4; ++c)
      if (ZoneTable->item(r, c) == nullptr) ZoneTable->setItem(r, c, new QTableWidgetItem);
    SetFigure(EntryOf(ZoneTable, r, 0, std::nullopt), z.Turns, Units_, sep);
    SetFigure(EntryOf(ZoneTable, r, 1, TQuantity::Length), z.StartDepth, Units_, sep);
    SetFigure(EntryOf(ZoneTable, r, 2, TQuantity::Length), z.EndDepth, Units_, sep);
    SetFigure(EntryOf(ZoneTable, r, 3, TQuantity::Temperature), z.BarrelTemperature, Units_, sep);
  }
  SetFigure(EntryOf(BarrelEdit, TQuantity::Temperature), p.BarrelTemperature, Units_, sep);
  SetFigure(EntryOf(HeatTransferEdit, TQuantity::HeatTransferCoefficient), p.HeatTransfer, Units_, sep);
  SetFigure(EntryOf(InletPressureEdit, TQuantity::Pressure), p.InletPressure, Units_, sep);
  FactorsBox->setCurrentIndex(static_cast<int>(p.Factors));
  SetFigure(EntryOf(TemperatureLimitEdit, TQuantity::Temperature), p.TemperatureLimit, Units_, sep);
  SetFigure(EntryOf(PressureLimitEdit, TQuantity::Pressure), p.PressureLimit, Units_, sep);
  for (std::size_t i = 0; i < study::kMeltingVariables.size(); ++i) {
    const study::TMeltingVariableInfo& v = study::kMeltingVariables[i];
    // Only the value given for this profile becomes the field's text. A material's value is shown
    // as the hint instead, so that Edited does not store it as a given one.
    SetFigure(EntryOf(MeltingEdits[i], v.Quantity), p.Melting.Given.*v.Member, Units_, sep);
    // A material's value shows as the empty field's hint.
    const std::optional<double> material = p.Melting.Material.*v.Member;
    MeltingEdits[i]->setPlaceholderText(
        material ? QStringLiteral("material: %1").arg(ShownText(*material, v.Quantity, Units_, sep)) : QString());
  }
  const std::optional<study::TFeedState> feedState = p.Melting.Feed;
  FeedBox->setCurrentIndex(!feedState ? 0 : *feedState == study::TFeedState::Melt ? 1 : 2);
  SetFigure(EntryOf(FrictionBarrelEdit, std::nullopt), p.Melting.Conveying.FrictionBarrel, Units_, sep);
  SetFigure(EntryOf(FrictionScrewEdit, std::nullopt), p.Melting.Conveying.FrictionScrew, Units_, sep);
  SetFigure(EntryOf(ThroatStressEdit, TQuantity::Pressure), p.Melting.Conveying.ThroatStress, Units_, sep);
  const std::string flow = State_.Setting(kFlowSetting);
  // Any other text, the empty one included, means the default flow.
  FlowBox->setCurrentIndex(flow == "output" ? 1 : flow == "discharge-pressure" ? 2 : 0);
  FlowValueEdit->setEnabled(FlowBox->currentIndex() > 0);
  const std::optional<double> value = SettingNumber(State_.Setting(kFlowValueSetting));
  // The box has to be set by now: its index decides whether the stored number is a pressure or a
  // mass flow.
  SetFigure(EntryOf(FlowValueEdit, FlowBox->currentIndex() == 2 ? TQuantity::Pressure : TQuantity::MassFlow), value,
            Units_, sep);
  ShowUnits();
  ZoneNote->setVisible(ZoneTable->rowCount() == 0);
  // The entries now show what the state holds, so a message about an earlier entry no longer
  // applies.
  EntryNote->hide();
  Filling_ = false;
}

// Reads the window's entries into new settings and stores them only if they are all in order. On
// the first problem it shows a message and returns, and the state, and with it the profile, stays
// at the last good entries.
void TProfileWindow::Edited() {
  if (Filling_) return;
  ZoneNote->setVisible(ZoneTable->rowCount() == 0);
  const char sep = State_.DecimalSeparator();
  // Starts from default settings, so whatever is not set below returns to its default in the
  // state. A setting that has no field in this window must be copied over, as the material's
  // values are.
  study::TProfileSettings p;
  QString message;
  // Does nothing once there is a message, so the first problem in reading order is the one the
  // user sees. An empty field is no problem here; where a value is needed, that is checked
  // afterwards.
  const auto read = [&](const TEntry& entry, const QString& what, std::optional<double>& out) {
    if (!message.isEmpty()) return;
    if (const std::optional<TNumberFault> fault = ReadEntry(entry, Units_, sep, out))
      message = QStringLiteral("%1: \"%2\" %3; the profile keeps the last entries that read.")
                    .arg(what, entry.Text(), Utf8(NumberFaultText(*fault)));
  };
  for (int r = 0; r < ZoneTable->rowCount() && message.isEmpty(); ++r) {
    std::array<std::optional<double>, 4> cell;
    for (int c = 0; c < 4; ++c)
      read(EntryOf(ZoneTable, r, c, ColumnQuantity(c)),
           QStringLiteral("Zone %1, %2").arg(r + 1).arg(QString::fromLatin1(kColumnNames[c])), cell[c]);
    if (!message.isEmpty()) break;
    // Only the first two columns, turns and start depth, must be filled. This check has to come
    // before the row is stored, because that dereferences both.
    for (int c = 0; c < 2; ++c)
      if (!cell[c])
        message =
            QStringLiteral("Zone %1, %2: a value is needed.").arg(r + 1).arg(QString::fromLatin1(kColumnNames[c]));
    if (!message.isEmpty()) break;
    // An empty end depth takes the start depth and an empty barrel temperature stays empty: cells
    // of 5, 0.3, blank and blank give 5 turns at a depth of 0.3 from start to end, with no barrel
    // temperature of the zone's own.
    p.Zones.push_back({*cell[0], *cell[1], cell[2].value_or(*cell[1]), cell[3]});
  }
  std::optional<double> heat;
  std::optional<double> inlet;
  std::optional<double> flowValue;
  read(EntryOf(BarrelEdit, TQuantity::Temperature), QStringLiteral("Barrel temperature"), p.BarrelTemperature);
  read(EntryOf(HeatTransferEdit, TQuantity::HeatTransferCoefficient), QStringLiteral("Heat transfer"), heat);
  read(EntryOf(InletPressureEdit, TQuantity::Pressure), QStringLiteral("Inlet pressure"), inlet);
  read(EntryOf(TemperatureLimitEdit, TQuantity::Temperature), QStringLiteral("Temperature limit"), p.TemperatureLimit);
  read(EntryOf(PressureLimitEdit, TQuantity::Pressure), QStringLiteral("Pressure limit"), p.PressureLimit);
  // The material's values are not entered in this window and are carried over from the state;
  // otherwise the first edit would drop them.
  p.Melting.Material = State_.Profile().Melting.Material;
  for (std::size_t i = 0; i < study::kMeltingVariables.size(); ++i) {
    const study::TMeltingVariableInfo& v = study::kMeltingVariables[i];
    read(EntryOf(MeltingEdits[i], v.Quantity), Utf8(v.Caption), p.Melting.Given.*v.Member);
  }
  // At index 0 the optional stays empty, and the melting data decide the feed.
  const int feedIndex = FeedBox->currentIndex();
  if (feedIndex > 0) p.Melting.Feed = feedIndex == 1 ? study::TFeedState::Melt : study::TFeedState::Pellets;
  read(EntryOf(FrictionBarrelEdit, std::nullopt), QStringLiteral("Friction on barrel"),
       p.Melting.Conveying.FrictionBarrel);
  read(EntryOf(FrictionScrewEdit, std::nullopt), QStringLiteral("Friction on screw"),
       p.Melting.Conveying.FrictionScrew);
  read(EntryOf(ThroatStressEdit, TQuantity::Pressure), QStringLiteral("Throat stress"),
       p.Melting.Conveying.ThroatStress);
  const int flow = FlowBox->currentIndex();
  if (flow > 0) {
    read(EntryOf(FlowValueEdit, flow == 2 ? TQuantity::Pressure : TQuantity::MassFlow),
         flow == 1 ? QStringLiteral("Output rate") : QStringLiteral("Discharge pressure"), flowValue);
    // Naming how the flow is fixed without giving the figure is refused, which also makes it sure
    // that flowValue holds a value where it is stored below.
    if (message.isEmpty() && !flowValue)
      message = QStringLiteral("%1: a value is needed.")
                    .arg(flow == 1 ? QStringLiteral("Output rate") : QStringLiteral("Discharge pressure"));
  }
  EntryNote->setText(message);
  EntryNote->setVisible(!message.isEmpty());
  if (!message.isEmpty()) return;
  // These two settings are plain numbers and cannot be empty, so they are read into optionals
  // first; a blank field counts as 0, as its hint says.
  p.HeatTransfer = heat.value_or(0);
  p.InletPressure = inlet.value_or(0);
  p.Factors = static_cast<screw::TFactorSet>(FactorsBox->currentIndex());
  // Marks the signals of the three calls below as the window's own, so they put the profile out of
  // date without having the entries loaded again.
  Filling_ = true;
  State_.SetProfile(p);
  State_.SetSetting(kFlowSetting, flow == 1 ? "output" : flow == 2 ? "discharge-pressure" : "");
  // Stored in the report's units as the shortest text, whatever units and separator the user typed
  // in; Load and Condition read it back from there. With the default flow the number is cleared.
  State_.SetSetting(kFlowValueSetting, flow > 0 ? ShortestText(*flowValue) : std::string());
  Filling_ = false;
  Schedule();
}

// Entries that read are shown again in the new units; those that do not
// stay as typed.
void TProfileWindow::UnitsChosen() {
  const TUnitSystem to = State_.Units();
  const auto index = static_cast<int>(std::find(kUnitSystems.begin(), kUnitSystems.end(), to) - kUnitSystems.begin());
  // Brings the box into line when the choice was made elsewhere. When it was made in this box the
  // index already matches and is left alone.
  if (UnitsBox->currentIndex() != index) UnitsBox->setCurrentIndex(index);
  // The entries are already in this system; converting them again would read them in the wrong
  // units.
  if (to == Units_) return;
  const char sep = State_.DecimalSeparator();
  std::vector<TEntry> entries;
  for (int r = 0; r < ZoneTable->rowCount(); ++r)
    for (int c = 0; c < 4; ++c) entries.push_back(EntryOf(ZoneTable, r, c, ColumnQuantity(c)));
  entries.push_back(EntryOf(BarrelEdit, TQuantity::Temperature));
  entries.push_back(EntryOf(InletPressureEdit, TQuantity::Pressure));
  entries.push_back(EntryOf(TemperatureLimitEdit, TQuantity::Temperature));
  entries.push_back(EntryOf(PressureLimitEdit, TQuantity::Pressure));
  entries.push_back(EntryOf(FlowValueEdit, FlowBox->currentIndex() == 2 ? TQuantity::Pressure : TQuantity::MassFlow));
  for (std::size_t i = 0; i < study::kMeltingVariables.size(); ++i)
    entries.push_back(EntryOf(MeltingEdits[i], study::kMeltingVariables[i].Quantity));
  entries.push_back(EntryOf(ThroatStressEdit, TQuantity::Pressure));
  Filling_ = true;
  for (const TEntry& entry : entries) {
    std::optional<double> legacy;
    // Read in the old system and written in the new one, with the exact value kept. A barrel
    // temperature of 200 °C becomes 392 °F and still holds 200, so changing back shows 200 again.
    // Blank entries and those that do not read are passed over.
    if (!ReadEntry(entry, Units_, sep, legacy) && legacy) SetFigure(entry, legacy, to, sep);
  }
  // Changed only after the loop, because ReadEntry still needs the system the texts were written
  // in.
  Units_ = to;
  ShowUnits();
  Filling_ = false;
  // The settings are the same, but a fault's sentence is worded by the worker in its units, and
  // Display runs again only when a new outcome is applied.
  Schedule();
}

// Appends a zone that carries on from the last one: its depth is the last zone's end depth, or the
// start depth where the end is blank or does not read. The first zone takes the report's channel
// depth. If no depth is found the cells stay empty, and Edited then asks for a value.
void TProfileWindow::AddZone() {
  const int row = ZoneTable->rowCount();
  std::optional<double> depth;
  if (row > 0) {
    std::optional<double> end;
    std::optional<double> start;
    ReadEntry(EntryOf(ZoneTable, row - 1, 2, TQuantity::Length), Units_, State_.DecimalSeparator(), end);
    ReadEntry(EntryOf(ZoneTable, row - 1, 1, TQuantity::Length), Units_, State_.DecimalSeparator(), start);
    depth = end ? end : start;
  } else if (const std::optional<TInputValues> values = State_.InputValues()) {
    depth = (*values)[TInput::ChannelDepth];
  }
  // Inserting the row and setting its items one by one would otherwise call Edited while some of
  // its cells have no item to read.
  Filling_ = true;
  ZoneTable->insertRow(row);
  for (int c = 0; c < 4; ++c) ZoneTable->setItem(row, c, new QTableWidgetItem);
  // A new zone starts with five turns. Its barrel cell is left empty, which leaves the zone
  // without a temperature of its own.
  SetFigure(EntryOf(ZoneTable, row, 0, std::nullopt), 5.0, Units_, State_.DecimalSeparator());
  SetFigure(EntryOf(ZoneTable, row, 1, TQuantity::Length), depth, Units_, State_.DecimalSeparator());
  SetFigure(EntryOf(ZoneTable, row, 2, TQuantity::Length), depth, Units_, State_.DecimalSeparator());
  Filling_ = false;
  ZoneTable->setCurrentCell(row, 0);
  Edited();
}

void TProfileWindow::RemoveZone() {
  // With no current row the last zone is removed; an empty table gives -1 and nothing happens.
  const int row = ZoneTable->currentRow() >= 0 ? ZoneTable->currentRow() : ZoneTable->rowCount() - 1;
  if (row < 0) return;
  ZoneTable->removeRow(row);
  // The zone that moved into the gap becomes current, or the new last one. Removing row 2 of three
  // leaves two rows, and min(2, 1) selects row 1.
  if (ZoneTable->rowCount() > 0) ZoneTable->setCurrentCell(std::min(row, ZoneTable->rowCount() - 1), 0);
  Edited();
}

// Swaps the current zone with its neighbour, -1 towards the hopper and 1 towards the discharge. At
// either end of the table, or with no current row, it does nothing.
void TProfileWindow::MoveZone(int by) {
  const int row = ZoneTable->currentRow();
  const int to = row + by;
  if (row < 0 || to < 0 || to >= ZoneTable->rowCount()) return;
  const int column = ZoneTable->currentColumn();
  // Cells are without an item between the takes and the sets, and each setItem reports a change;
  // Edited must not read the table until the swap is done.
  Filling_ = true;
  for (int c = 0; c < 4; ++c) {
    // takeItem hands the item over to the caller and setItem gives it back to the table. Moving
    // whole items carries the exact value and the shown text along with the text, so the swap
    // costs no precision. Both are taken out before either is put in, because setItem deletes an
    // item it replaces.
    QTableWidgetItem* a = ZoneTable->takeItem(row, c);
    QTableWidgetItem* b = ZoneTable->takeItem(to, c);
    ZoneTable->setItem(row, c, b);
    ZoneTable->setItem(to, c, a);
  }
  Filling_ = false;
  ZoneTable->setCurrentCell(to, std::max(column, 0));
  Edited();
}

// Reads the stored settings and not the fields, so a flow value that does not read leaves the last
// stored one in force.
std::optional<study::TProfileCondition> TProfileWindow::Condition() const {
  return design::ProfileFlowSetting(
      {{kFlowSetting, State_.Setting(kFlowSetting)}, {kFlowValueSetting, State_.Setting(kFlowValueSetting)}});
}

void TProfileWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Changes made while the window was hidden only marked the profile out of date; the computation
  // they call for starts here.
  if (Stale_) Schedule();
}

// Every change overtakes what is on its way: a result is shown only for the
// state as it stands.
void TProfileWindow::Schedule() {
  // Counted up even for a hidden window, so that a result still on its way is refused by Apply
  // whenever it arrives.
  ++Generation_;
  if (Run_) Run_->Stop.store(true);
  // Set before the visibility check: it is what showEvent goes by when the window is shown later.
  Stale_ = true;
  if (!isVisible()) return;
  Debounce_.start();
}

// Runs when the debounce timer ends. It takes a copy of what the profile depends on while still on
// the window's thread, so the worker does not read the state as it changes.
void TProfileWindow::Start() {
  Stale_ = false;
  // The count at the start travels with the run. If an edit raises it from 7 to 8 meanwhile, the
  // result marked 7 is not shown.
  const int generation = Generation_;
  std::string unreadable;
  // Names the first input that does not read; ComputeProfile shows this sentence when there is no
  // design.
  if (const std::optional<TInput> bad = FirstUnreadableField(State_.InputTexts(), State_.DecimalSeparator())) {
    unreadable = "\"" + State_.InputTexts()[*bad] + "\" in " + std::string(InputField(*bad).Label) +
                 " is not a number; the profile is empty until the field is corrected.";
  }
  const std::optional<study::TStudyDesign> design = State_.Design();
  const study::TProfileCondition condition = Condition().value_or(study::TProfileCondition{});
  const char sep = State_.DecimalSeparator();
  const TUnitSystem units = State_.Units();
  ++Running_;
  if (Run_) Run_->Stop.store(true);
  // Each run has a stop flag of its own, so stopping the earlier one cannot stop the one that
  // starts here.
  Run_ = std::make_shared<TWorkerRun>();
  // The worker holds what it needs, the window's cancel and its way back to
  // the window: the window may go before it ends.
  QThreadPool::globalInstance()->start(
      [this, address = Address_, run = Run_, generation, design, unreadable, condition, sep, units] {
        run->Begun.store(true);
        std::optional<TProfileOutcome> outcome;
        if (!run->Stop.load()) {  // overtaken before it began: nothing to compute
          try {
            outcome = ComputeProfile(design, unreadable, condition, sep, units, TStopToken(run->Stop));
          } catch (const TStopped&) {  // overtaken, or the window closed, half-way
          }
        }
        run->Stopped.store(!outcome);
        // Posted even when there is no outcome, since Arrived has to count the run as ended. The
        // captured `this` is used only inside the posted call; the worker itself reaches the
        // window through the address alone.
        address->Post([this, generation, outcome = std::move(outcome)] { Arrived(generation, outcome); });
        run->Ended.store(true);
      });
}

// Balances the increment in Start for each run that reports back, stopped or not. A stopped run
// has no outcome, and what the window shows stays.
void TProfileWindow::Arrived(int generation, const std::optional<TProfileOutcome>& outcome) {
  --Running_;
  if (outcome) Apply(generation, *outcome);
}

void TProfileWindow::Apply(int generation, const TProfileOutcome& outcome) {
  // The stop flag is only a request, and a run may finish just before it is seen; this comparison
  // is what keeps an overtaken result off the screen.
  if (generation != Generation_) return;
  Last_ = outcome;
  Display();
  ++Shown_;
  emit Updated();
}

// Rewrites the whole display from Last_. The worker's text and figures are only put into labels
// here, in the units and with the separator the state has now.
void TProfileWindow::Display() {
  const char sep = State_.DecimalSeparator();
  const TUnitSystem units = State_.Units();
  const QString error = Utf8(Last_.Error);
  ErrorLabel->setText(error);
  ErrorLabel->setVisible(!error.isEmpty());
  const study::TProfileResult* r = Last_.Result ? &*Last_.Result : nullptr;
  const std::vector<const study::TProfileFigureInfo*> figures = SummaryFigures();
  // Each figure goes back to its dash and plain unit first, so one that this profile lacks does
  // not keep the value or the unit text of the profile before.
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const std::optional<TQuantity> q = figures[i]->UnitQuantity();
    UnitLabels_[i]->setText(q ? UnitSymbolText(*q, units) : Utf8(figures[i]->Unit));
    Figures_[i].second->setText(QStringLiteral("–"));
  }
  const bool feedShown = r != nullptr && r->Profile.Feed.has_value();
  for (QLabel* label : FeedFigures_) label->setVisible(feedShown);
  QStringList warnings;
  if (r != nullptr) {
    // No temperature stated: rises above the inlet, as differences.
    const QString above = r->TemperatureRise ? QStringLiteral(" above the inlet") : QString();
    const QString note = r->TemperatureRise ? Utf8(std::string(study::kTemperatureRiseText)) : QString();
    const study::TProfileFigureInfo& position = study::ProfileFigureInfo(study::TProfileFigure::PeakPosition);
    for (std::size_t i = 0; i < figures.size(); ++i) {
      const study::TProfileFigureInfo& f = *figures[i];
      QLabel* value = Figures_[i].second;
      // The figure does not belong to this kind of profile and keeps its dash. This differs from a
      // figure that belongs but has no value, which is shown as "none" below.
      if (!f.PresentIn(*r)) continue;
      const std::optional<double> legacy = f.Get(*r);
      if (!legacy) {
        value->setText(QStringLiteral("none"));
        UnitLabels_[i]->setText(QStringLiteral("(no output)"));
        continue;
      }
      // With no temperature stated, temperature figures are rises and convert as differences: a
      // rise of 10 °C is 18 °F, while a temperature of 10 °C is 50 °F.
      const TQuantity q = f.QuantityOf(r->TemperatureRise);
      value->setText(QString::fromStdString(FormatFixed(f.ShownIn(units, *legacy, r->TemperatureRise), 12,
                                                        f.DecimalsIn(units, r->TemperatureRise), sep)));
      // A figure with a fixed unit text keeps the label set in the first loop, and so does one
      // that is not a temperature.
      if (!f.Unit.empty()) continue;
      if (f.Quantity != TQuantity::Temperature) continue;
      // The note is empty when real temperatures are shown, which takes away a tool tip left by an
      // earlier profile.
      value->setToolTip(note);
      UnitLabels_[i]->setText(UnitSymbolText(q, units) + above);
      // The peak's place along the screw goes into its unit label, so that the value column holds
      // the temperature alone.
      if (f.Id == study::TProfileFigure::PeakTemperature)
        UnitLabels_[i]->setText(
            QStringLiteral("%1 at %2 %3")
                .arg(UnitSymbolText(q, units) + above,
                     QString::fromStdString(FormatFixed(melt::FromLegacy(position.Quantity, units, *position.Get(*r)),
                                                        9, position.Decimals, sep)),
                     UnitSymbolText(position.Quantity, units)));
    }
    for (const study::TProfileWarning& w : r->Warnings) warnings << Utf8(ProfileWarningText(w, sep, units));
    // The state can be asked here because Apply lets through only an outcome of the present
    // generation, so its profile settings are still those the result was computed from.
    const bool feedMelt = State_.Profile().Melting.Feed == study::TFeedState::Melt;
    for (const study::TMeltingVariable unused : r->Unused) warnings << Utf8(UnusedMeltingText(unused, feedMelt));
  }
  WarningsLabel->setText(warnings.join(QLatin1Char('\n')));
  WarningsLabel->setVisible(!warnings.isEmpty());
  Chart->Show(r, Last_.Pitch, sep, units);
  // Only a result with melting has a bed to draw. Without one the bed chart and the melting
  // sentence are hidden and handed nothing, so they keep no earlier profile.
  const bool melts = r != nullptr && r->Profile.Melting.has_value();
  BedChart->setVisible(melts);
  BedChart->Show(melts ? r : nullptr, Last_.Pitch, sep, units);
  MeltingLabel->setVisible(melts);
  MeltingLabel->setText(melts ? Utf8(MeltingSummary(*r->Profile.Melting, Last_.Pitch, sep, units)) : QString());
}

// Exports the outcome last applied, which is the one on the screen, even when a newer computation
// is under way.
void TProfileWindow::Export(TExportKind kind) {
  // An outcome without a result either has an error, which is quoted, or has none because no
  // profile has been computed.
  if (!Last_.Result) {
    Presenter_.Message(
        ApplicationTitle(),
        QStringLiteral("There is no profile to export: %1")
            .arg(Last_.Error.empty() ? QStringLiteral("it has not been computed yet.") : Utf8(Last_.Error)));
    return;
  }
  // The function captures by reference, so it is valid only during this call.
  ExportFile(this, Presenter_,
             ExportChoice(kind, QStringLiteral("profile"), QStringLiteral("Export the profile's rows")),
             [&](const QString& path) {
               if (kind != TExportKind::Csv) return WriteChart(*Chart, kind, path);
               const std::string csv = ProfileCsv(Last_.Result->Profile, State_.Units(), Last_.Result->TemperatureRise);
               // The length is passed along with the pointer and QByteArray copies the bytes, so
               // it does not depend on `csv` afterwards.
               return WriteWhole(path, QByteArray(csv.data(), static_cast<qsizetype>(csv.size())),
                                 QStringLiteral("The CSV file"));
             });
}

}  // namespace morvane::ui
