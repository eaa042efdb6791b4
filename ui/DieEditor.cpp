/*
 * Holds the study's dies as the texts a user sees and types, and turns them back into dies after
 * an edit. Reload fills the texts from the study state, ShowSelected puts the chosen die's texts
 * into the form, and FormEdited, Add, Remove and Move change them and end in Push, which has Build
 * make the dies and hands them to the state. Two flags break the loops this could cause: Filling_
 * while the form is written by code, Pushing_ while the state is told of the editor's own change.
 * Texts are read and written in Units_, which has to change together with them.
 */
#include "ui/DieEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "model/Fault.h"
#include "model/NumberReader.h"
#include "study/FaultText.h"
#include "ui/FieldText.h"
#include "ui/MessageColour.h"
#include "ui/StudyState.h"
#include "ui/Utf8.h"

namespace morvane::ui {
namespace {

using study::TDieDimension;
using study::TDieKind;

melt::TQuantity QuantityOf(TDieDimension dimension) { return melt::DieDimensionInfo(dimension).Quantity; }

QString DimensionCaption(TDieDimension dimension, melt::TUnitSystem units) {
  return QStringLiteral("%1 (%2)").arg(Utf8(melt::DieDimensionInfo(dimension).Caption),
                                       UnitSymbolText(QuantityOf(dimension), units));
}

// The kind at the kind box's index, in the rows' order.
TDieKind KindAt(int index) { return melt::kDieKinds[static_cast<std::size_t>(std::max(index, 0))].Kind; }

// The inverse of KindAt: the position of the kind's row is also its index in the kind box. A kind
// without a row gives 0, the first entry.
int IndexOf(TDieKind kind) {
  for (std::size_t i = 0; i < melt::kDieKinds.size(); ++i)
    if (melt::kDieKinds[i].Kind == kind) return static_cast<int>(i);
  return 0;
}

// Whether a die of the kind may carry its row's Newtonian correction.
bool HasOption(TDieKind kind) { return !melt::DieKindInfo(kind).Option.empty(); }

// A new die: a capillary that meets the initial design's screw line about
// half-way along it.
study::TDie NewDie() {
  // The figures are in cm whatever units the editor shows: a radius of 1.2 mm and a length of 20
  // mm. TextsOf converts them for display.
  study::TDie die;
  die.Kind = TDieKind::Capillary;
  die.Radius = 0.12;
  die.Length = 2;
  return die;
}

}  // namespace

// The layouts hand the widgets to this editor as their parent, so none is deleted by hand. The
// kind box is filled before its signal is connected, because adding the first item already changes
// its current index and would call FormEdited too early.
TDieEditor::TDieEditor(TStudyState& state, QWidget* parent) : QWidget(parent), State_(state) {
  setObjectName(QStringLiteral("DieEditor"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  List = new QListWidget;
  List->setObjectName(QStringLiteral("DieList"));
  List->setMaximumHeight(110);
  layout->addWidget(List);

  auto* buttons = new QHBoxLayout;
  AddButton = new QPushButton(QStringLiteral("Add"));
  RemoveButton = new QPushButton(QStringLiteral("Remove"));
  UpButton = new QPushButton(QStringLiteral("Up"));
  DownButton = new QPushButton(QStringLiteral("Down"));
  for (QPushButton* b : {AddButton, RemoveButton, UpButton, DownButton}) buttons->addWidget(b);
  layout->addLayout(buttons);

  Form_ = new QFormLayout;
  KindBox = new QComboBox;
  KindBox->setObjectName(QStringLiteral("DieKind"));
  for (const melt::TDieKindInfo& kind : melt::kDieKinds) KindBox->addItem(Utf8(kind.Name));
  Form_->addRow(QStringLiteral("Kind"), KindBox);
  // The loop index is the dimension's enum value, and the same index is used for Edits_,
  // EditLabels_ and the arrays in TDieTexts. The edits exist for all kinds at once; ShowSelected
  // hides those the chosen kind lacks.
  for (std::size_t i = 0; i < kDieDimensionCount; ++i) {
    const auto dimension = static_cast<TDieDimension>(i);
    Edits_[i] = new QLineEdit;
    Edits_[i]->setObjectName(QStringLiteral("Die_%1").arg(Utf8(study::DimensionName(dimension))));
    EditLabels_[i] = new QLabel(DimensionCaption(dimension, Units_));
    Form_->addRow(EditLabels_[i], Edits_[i]);
    // textEdited is emitted for the user's typing but not for setText, so filling these fields
    // from code does not come back as an edit. The kind box and check box signals do fire on
    // changes from code, which is why Filling_ is needed.
    connect(Edits_[i], &QLineEdit::textEdited, this, &TDieEditor::FormEdited);
  }
  FiniteWidthBox = new QCheckBox(Utf8(melt::DieKindInfo(TDieKind::Slit).OptionCaption));
  FiniteWidthBox->setObjectName(QStringLiteral("DieFiniteWidth"));
  Form_->addRow(FiniteWidthBox);
  layout->addLayout(Form_);

  MessageLabel = new QLabel;
  MessageLabel->setObjectName(QStringLiteral("DieMessage"));
  MessageLabel->setWordWrap(true);
  SetMessageColour(MessageLabel);
  layout->addWidget(MessageLabel);

  connect(AddButton, &QPushButton::clicked, this, &TDieEditor::Add);
  connect(RemoveButton, &QPushButton::clicked, this, &TDieEditor::Remove);
  connect(UpButton, &QPushButton::clicked, this, [this] { Move(-1); });
  connect(DownButton, &QPushButton::clicked, this, [this] { Move(1); });
  connect(List, &QListWidget::currentRowChanged, this, &TDieEditor::ShowSelected);
  connect(KindBox, &QComboBox::currentIndexChanged, this, &TDieEditor::FormEdited);
  connect(FiniteWidthBox, &QCheckBox::toggled, this, &TDieEditor::FormEdited);
  connect(&State_, &TStudyState::UnitsChanged, this, &TDieEditor::UnitsChosen);
  // A change from elsewhere replaces the texts. The editor's own change must not: reloading would
  // rewrite the text under the user's cursor and lose one that does not read yet.
  connect(&State_, &TStudyState::DiesChanged, this, [this] {
    if (!Pushing_) Reload();
  });
  Reload();
}

QLineEdit* TDieEditor::DimensionEdit(study::TDieDimension dimension) const {
  return Edits_[static_cast<std::size_t>(dimension)];
}

QString TDieEditor::Message() const { return MessageLabel->text(); }

TDieEditor::TDieTexts TDieEditor::TextsOf(const study::TDie& die) const {
  TDieTexts texts;
  texts.Kind = die.Kind;
  texts.FiniteWidth = die.FiniteWidth;
  // Dimensions the kind does not have keep an empty text and an untouched figure.
  for (const TDieDimension dimension : study::DimensionsOf(die.Kind))
    SetFigure(texts, dimension, study::DimensionValue(die, dimension));
  return texts;
}

// Show is given the exact figure and returns the text for it. Text and figure have to be set
// together here, since LegacyValue later reads the text with the help of the same figure.
void TDieEditor::SetFigure(TDieTexts& texts, TDieDimension dimension, double legacy) const {
  const auto i = static_cast<std::size_t>(dimension);
  texts.Texts[i] = texts.Figures[i].Show(legacy, QuantityOf(dimension), Units_, State_.DecimalSeparator());
}

// The text is taken to be in Units_, so this must be called before Units_ moves on to another
// system.
std::optional<double> TDieEditor::LegacyValue(const TDieTexts& texts, TDieDimension dimension) const {
  const auto i = static_cast<std::size_t>(dimension);
  return texts.Figures[i].Read(texts.Texts[i], QuantityOf(dimension), Units_, State_.DecimalSeparator());
}

void TDieEditor::ShowUnits() {
  for (std::size_t i = 0; i < kDieDimensionCount; ++i)
    EditLabels_[i]->setText(DimensionCaption(static_cast<TDieDimension>(i), Units_));
}

// Every dimension that reads is shown again in the new units from its figure;
// a text that does not read stays as typed. The dies themselves do not change.
void TDieEditor::UnitsChosen() {
  // All figures are read while Units_ still names the old system; after the switch the same texts
  // would mean other lengths. For example, "2" in mm is 0.2 cm and becomes 0.0787401575 in inches,
  // where reading it late would have made it 2 inches.
  std::vector<std::array<std::optional<double>, kDieDimensionCount>> figures;
  for (const TDieTexts& die : Dies_) {
    std::array<std::optional<double>, kDieDimensionCount> values{};
    for (const TDieDimension dimension : study::DimensionsOf(die.Kind))
      values[static_cast<std::size_t>(dimension)] = LegacyValue(die, dimension);
    figures.push_back(values);
  }
  Units_ = State_.Units();
  ShowUnits();
  for (std::size_t d = 0; d < Dies_.size(); ++d) {
    for (std::size_t i = 0; i < kDieDimensionCount; ++i) {
      // An absent figure is either a dimension the kind lacks or a text that did not read; both
      // are left alone.
      if (figures[d][i]) SetFigure(Dies_[d], static_cast<TDieDimension>(i), *figures[d][i]);
    }
  }
  RefreshList();
  ShowSelected();
}

// Discards the typed texts and starts again from the state's dies, with the first one selected, or
// none when there are none. Build is called here just for its message: nothing is pushed, as the
// dies came from the state.
void TDieEditor::Reload() {
  Units_ = State_.Units();
  ShowUnits();
  Dies_.clear();
  for (const study::TDie& die : State_.Dies()) Dies_.push_back(TextsOf(die));
  RefreshList();
  List->setCurrentRow(Dies_.empty() ? -1 : 0);
  ShowSelected();
  QString message;
  Build(message);
  MessageLabel->setText(message);
}

// Rewrites the list's lines from the texts and keeps the selected row. Signals are blocked because
// clearing and refilling moves the current row, which would otherwise run ShowSelected in the
// middle of an edit. A caller that changes which die is selected therefore has to call
// ShowSelected itself.
void TDieEditor::RefreshList() {
  const int row = List->currentRow();
  const QSignalBlocker block(List);
  List->clear();
  for (std::size_t i = 0; i < Dies_.size(); ++i) {
    const TDieTexts& die = Dies_[i];
    QStringList parts;
    for (const TDieDimension dimension : study::DimensionsOf(die.Kind)) {
      parts << QStringLiteral("%1=%2").arg(Utf8(study::DimensionName(dimension)),
                                           die.Texts[static_cast<std::size_t>(dimension)]);
    }
    if (HasOption(die.Kind) && die.FiniteWidth) parts << Utf8(melt::DieKindInfo(die.Kind).Option);
    List->addItem(QStringLiteral("%1. %2: %3")
                      .arg(i + 1)
                      .arg(Utf8(study::DieKindName(die.Kind)), parts.join(QStringLiteral(", "))));
  }
  // The row was read before clear(). If the list got shorter the last line is taken: row 2 with
  // two lines left becomes 1, and an empty list gives -1.
  List->setCurrentRow(std::min(row, List->count() - 1));
}

// Fills the form from the selected die and enables the buttons that make sense for its place.
// Without a selection a default TDieTexts clears the form and the dimension fields are hidden.
void TDieEditor::ShowSelected() {
  const int row = List->currentRow();
  const bool any = row >= 0 && row < static_cast<int>(Dies_.size());
  // Setting the kind box and the check box below emits their change signals. FormEdited returns at
  // once while this flag is set; otherwise it would copy a half-filled form over the die.
  Filling_ = true;
  KindBox->setEnabled(any);
  RemoveButton->setEnabled(any);
  UpButton->setEnabled(any && row > 0);
  DownButton->setEnabled(any && row + 1 < static_cast<int>(Dies_.size()));
  const TDieTexts texts = any ? Dies_[static_cast<std::size_t>(row)] : TDieTexts{};
  KindBox->setCurrentIndex(IndexOf(texts.Kind));
  const std::vector<TDieDimension> shown = study::DimensionsOf(texts.Kind);
  for (std::size_t i = 0; i < kDieDimensionCount; ++i) {
    const bool has = any && std::find(shown.begin(), shown.end(), static_cast<TDieDimension>(i)) != shown.end();
    Edits_[i]->setText(texts.Texts[i]);
    Edits_[i]->setVisible(has);
    EditLabels_[i]->setVisible(has);
  }
  FiniteWidthBox->setChecked(texts.FiniteWidth);
  FiniteWidthBox->setVisible(any && HasOption(texts.Kind));
  Filling_ = false;
}

// Takes the whole form into the selected die, whichever field was edited. The figures are not
// touched, so a field whose text is unchanged still reads as its exact figure.
void TDieEditor::FormEdited() {
  const int row = List->currentRow();
  if (Filling_ || row < 0 || row >= static_cast<int>(Dies_.size())) return;
  TDieTexts& die = Dies_[static_cast<std::size_t>(row)];
  const TDieKind kind = KindAt(KindBox->currentIndex());
  for (std::size_t i = 0; i < kDieDimensionCount; ++i) die.Texts[i] = Edits_[i]->text();
  die.FiniteWidth = FiniteWidthBox->isChecked();
  const bool kindChanged = kind != die.Kind;
  die.Kind = kind;
  if (kindChanged) {
    // A new kind starts from its own sensible dimensions, keeping the length.
    study::TDie fresh = melt::DieKindInfo(kind).Typical;
    const std::vector<TDieDimension> dimensions = study::DimensionsOf(kind);
    if (std::find(dimensions.begin(), dimensions.end(), TDieDimension::Length) != dimensions.end()) {
      // Reads the length field as it stood before the change of kind. A length that does not read
      // or is not positive is replaced by 2 cm.
      const std::optional<double> length = LegacyValue(die, TDieDimension::Length);
      fresh.Length = length && *length > 0 ? *length : 2;
    }
    die = TextsOf(fresh);
    // The new kind has other fields and texts, so the form is filled again. For a plain edit this
    // is skipped, and the field being typed in is left as it is.
    ShowSelected();
  }
  RefreshList();
  Push();
}

// Returns one die for each entry, faulty ones included, so positions match the list. The message
// tells of the first problem found and is empty when there is none.
std::vector<study::TDie> TDieEditor::Build(QString& message) const {
  // Texts that do not read become NaN, which the study library rejects with
  // its own message; the chart then draws nothing instead of an old die.
  std::vector<study::TDie> dies;
  message.clear();
  for (std::size_t i = 0; i < Dies_.size(); ++i) {
    const TDieTexts& texts = Dies_[i];
    study::TDie die;
    die.Kind = texts.Kind;
    die.FiniteWidth = HasOption(texts.Kind) && texts.FiniteWidth;
    for (const TDieDimension dimension : study::DimensionsOf(texts.Kind)) {
      const QString& text = texts.Texts[static_cast<std::size_t>(dimension)];
      const std::optional<double> value = LegacyValue(texts, dimension);
      study::DimensionRef(die, dimension) = value ? *value : std::numeric_limits<double>::quiet_NaN();
      if (!value && message.isEmpty()) {
        const TNumberFault fault =
            ReadNumber(text.toStdString(), State_.DecimalSeparator()).Fault.value_or(TNumberFault::NotNumber);
        message = QStringLiteral("Die %1 (%2): the %3 \"%4\" %5.")
                      .arg(i + 1)
                      .arg(Utf8(study::DieKindName(texts.Kind)), Utf8(study::DimensionName(dimension)), text,
                           Utf8(NumberFaultText(fault)));
      }
    }
    // The conductance itself is dropped; the call serves to make the library check the die. It
    // runs only while no message is set, so a die with a NaN from an unreadable text does not get
    // here.
    if (message.isEmpty()) {
      try {
        study::Conductance(die, i + 1);
      } catch (const TFault& error) {
        // In the editor's units, the refused figures as they were typed (the
        // legacy units' text as the library writes it).
        const std::optional<TDieDimension> refused = study::DimensionByName(error.Field());
        // Other faults are left to the library's own wording. For an inner size not below the
        // outer one, the bound quoted is the text of the outer field.
        const bool typed =
            Units_ != melt::TUnitSystem::Legacy && refused &&
            (error.Rule() == TFault::TRule::NotPositive || error.Rule() == TFault::TRule::InnerNotBelowOuter);
        const std::string value = typed ? texts.Texts[static_cast<std::size_t>(*refused)].toStdString() : std::string();
        const std::string bound = typed && error.Rule() == TFault::TRule::InnerNotBelowOuter
                                      ? texts.Texts[static_cast<std::size_t>(TDieDimension::Outer)].toStdString()
                                      : std::string();
        message = Utf8(study::FaultSentence(error, {.Units = Units_, .TypedValue = value, .TypedBound = bound}));
      } catch (const std::exception& error) {
        message = Utf8(error.what());
      }
    }
    dies.push_back(die);
  }
  return dies;
}

// The message is set before the state is told, so listeners of the state that look at Message()
// find the new one.
void TDieEditor::Push() {
  QString message;
  std::vector<study::TDie> dies = Build(message);
  MessageLabel->setText(message);
  Pushing_ = true;
  State_.SetDies(std::move(dies));
  Pushing_ = false;
}

void TDieEditor::Add() {
  Dies_.push_back(TextsOf(NewDie()));
  RefreshList();
  // The new die goes to the end of the series and becomes the selected one.
  List->setCurrentRow(static_cast<int>(Dies_.size()) - 1);
  ShowSelected();
  Push();
}

void TDieEditor::Remove() {
  const int row = List->currentRow();
  if (row < 0 || row >= static_cast<int>(Dies_.size())) return;
  Dies_.erase(Dies_.begin() + row);
  RefreshList();
  List->setCurrentRow(std::min(row, static_cast<int>(Dies_.size()) - 1));
  // Removing row 0 of three leaves row 0 current, so the list emits no change of row although
  // another die now stands there. The direct call refills the form in that case.
  ShowSelected();
  Push();
}

// Swaps the die with its neighbour, `by` being -1 or 1, and lets the selection follow it. At
// either end nothing happens: row 0 moved by -1 gives -1 and returns. Texts and figures travel
// together, so no figure is rounded by a move.
void TDieEditor::Move(int by) {
  const int row = List->currentRow();
  const int to = row + by;
  if (row < 0 || to < 0 || to >= static_cast<int>(Dies_.size())) return;
  std::swap(Dies_[static_cast<std::size_t>(row)], Dies_[static_cast<std::size_t>(to)]);
  RefreshList();
  List->setCurrentRow(to);
  ShowSelected();
  Push();
}

}  // namespace morvane::ui
