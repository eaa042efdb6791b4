#include "ui/MeltPanel.h"

#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "design/PlainText.h"
#include "design/WindowTemperature.h"
#include "melt/MeltModels.h"
#include "melt/MessageNumber.h"
#include "model/NumberReader.h"
#include "model/NumberText.h"
#include "study/NumberFormat.h"
#include "ui/FieldText.h"
#include "ui/FitDialog.h"
#include "ui/MessageColour.h"
#include "ui/ProfileText.h"
#include "ui/StudyState.h"
#include "ui/Utf8.h"

namespace morvane::ui {
namespace {

using melt::TMeltVariable;

const melt::TMeltVariableInfo& Info(TMeltVariable field) { return melt::MeltVariableInfo(field); }
std::size_t Index(TMeltVariable field) { return static_cast<std::size_t>(field); }

// The edit's object name: "Melt" and the option's name in camel case, its
// own "melt-" left out ("MeltFlowIndex", "MeltTemperature").
QString ObjectName(std::string_view name) {
  if (name.starts_with("melt-")) name.remove_prefix(5);
  QString object = QStringLiteral("Melt");
  bool upper = true;
  for (const char c : name) {
    if (c == '-') {
      upper = true;
      continue;
    }
    object += upper ? QChar::fromLatin1(c).toUpper() : QChar::fromLatin1(c);
    upper = false;
  }
  return object;
}

std::string Label(TMeltVariable field, melt::TUnitSystem units) {
  return std::string(melt::UnitLabel(*Info(field).Quantity, units));
}

}  // namespace

TMeltPanel::TMeltPanel(TStudyState& state, QWidget* parent) : QGroupBox(QStringLiteral("Melt"), parent), State_(state) {
  setObjectName(QStringLiteral("MeltPanel"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  Form_ = form;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  // The materials library: each grade as "name (family)", found by any part
  // of that text; the first item is no material.
  MaterialBox = new QComboBox;
  MaterialBox->setObjectName(QStringLiteral("MeltMaterial"));
  MaterialBox->setEditable(true);
  MaterialBox->setInsertPolicy(QComboBox::NoInsert);
  MaterialBox->addItem(QString(), QString());
  MaterialBox->lineEdit()->setPlaceholderText(QStringLiteral("name or family"));
  LoadLibrary();
  MaterialBox->completer()->setFilterMode(Qt::MatchContains);
  MaterialBox->completer()->setCompletionMode(QCompleter::PopupCompletion);
  MaterialBox->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  FitButton = new QPushButton(QStringLiteral("Fit from data\u2026"));
  FitButton->setObjectName(QStringLiteral("MeltFitFromData"));
  FitButton->setToolTip(QStringLiteral("Fit a melt law to a rheometer's measurements and save it as a material"));
  form->addRow(QStringLiteral("Material"), MaterialBox);
  // On a row of its own under the picker: the panel is narrow.
  auto* fitRow = new QHBoxLayout;
  fitRow->addStretch(1);
  fitRow->addWidget(FitButton);
  form->addRow(fitRow);
  MaterialLabel = new QLabel;
  MaterialLabel->setObjectName(QStringLiteral("MeltMaterialSource"));
  MaterialLabel->setWordWrap(true);
  MaterialLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  form->addRow(MaterialLabel);
  form->setRowVisible(MaterialLabel, false);

  ModelBox = new QComboBox;
  ModelBox->setObjectName(QStringLiteral("MeltModel"));
  // Every model, in the order of its rows, by its title with its name as the item's data.
  for (const melt::TMeltModelInfo& row : melt::kMeltModelRows) ModelBox->addItem(Utf8(row.Title), Utf8(row.Name));
  form->addRow(QStringLiteral("Model"), ModelBox);
  for (const TMeltVariable field : melt::kMeltVariablesShown) {
    const melt::TMeltVariableInfo& info = Info(field);
    const std::size_t i = Index(field);
    Edits_[i] = new QLineEdit;
    Edits_[i]->setObjectName(ObjectName(info.Name));
    Edits_[i]->setToolTip(Utf8(info.Tip));
    // An option that may be left unset: empty is none (no temperature shift).
    if (info.Optional) Edits_[i]->setPlaceholderText(QStringLiteral("none"));
    Captions_[i] = new QLabel;
    Captions_[i]->setToolTip(Utf8(info.Tip));
    form->addRow(Captions_[i], Edits_[i]);
    connect(Edits_[i], &QLineEdit::textEdited, this, &TMeltPanel::Edited);
  }
  layout->addLayout(form);

  MessageLabel = new QLabel;
  MessageLabel->setObjectName(QStringLiteral("MeltMessage"));
  MessageLabel->setWordWrap(true);
  SetMessageColour(MessageLabel);
  MessageLabel->hide();
  layout->addWidget(MessageLabel);

  connect(ModelBox, &QComboBox::currentIndexChanged, this, &TMeltPanel::ModelChosen);
  connect(MaterialBox, &QComboBox::currentIndexChanged, this, &TMeltPanel::MaterialChosen);
  // After the combo box's own handling: an item's text it has picked.
  connect(MaterialBox->lineEdit(), &QLineEdit::returnPressed, this, &TMeltPanel::NameTyped);
  connect(FitButton, &QPushButton::clicked, this, &TMeltPanel::OpenFitDialog);
  connect(&State_, &TStudyState::UnitsChanged, this, &TMeltPanel::UnitsChosen);
  // A melt from elsewhere (a design opened) comes with the grade it names, if any.
  connect(&State_, &TStudyState::MeltChanged, this, [this] {
    if (Pushing_) return;
    Reload();
    AdoptStateMaterial();
  });
  connect(&State_, &TStudyState::MaterialChanged, this, [this] {
    if (State_.Material() != Material_) AdoptStateMaterial();
  });
  // The texts follow the main window's decimal separator.
  connect(&State_, &TStudyState::InputsChanged, this, [this] {
    if (State_.DecimalSeparator() != Separator_) Reload();
  });
  Reload();
}

void TMeltPanel::LoadLibrary() {
  Filling_ = true;
  MaterialBox->clear();
  MaterialBox->addItem(QString(), QString());
  try {
    Library_ = design::LoadMaterialLibrary();
    for (const design::TMaterial& m : Library_.Materials) {
      const QString name = QString::fromStdString(m.Name);
      MaterialBox->addItem(
          m.Family.empty() ? name : QStringLiteral("%1 (%2)").arg(name, QString::fromStdString(m.Family)), name);
    }
    MaterialBox->setEnabled(true);
    MaterialBox->setToolTip(QString());
  } catch (const TFault& e) {
    Library_ = {};
    MaterialBox->setEnabled(false);
    MaterialBox->setToolTip(Utf8(FaultText(e, Units_, Separator_)));
  }
  MaterialBox->setCurrentIndex(std::max(0, MaterialBox->findData(Utf8(Material_))));
  Filling_ = false;
}

TFitDialog* TMeltPanel::OpenFitDialog() {
  // The panel's Cross-WLF constants, when its model has them, are where a refit starts.
  const melt::TMeltOptions& options = State_.Melt();
  const auto held = [&](TMeltVariable field) {
    return melt::UsesVariable(Info(field), options.Melt.Model) ? Info(field).Get(options) : std::nullopt;
  };
  const std::optional<double> d2 = held(TMeltVariable::WlfD2);
  const std::optional<double> a2 = held(TMeltVariable::WlfA2);
  auto* dialog = new TFitDialog(d2, a2, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // A saved fit is in the picker at once, and picked.
  connect(dialog, &TFitDialog::Saved, this, [this](const QString& name) {
    LoadLibrary();
    MaterialBox->setCurrentIndex(std::max(0, MaterialBox->findData(name)));
  });
  // Not modal: the panel stays at hand to compare with while fitting.
  dialog->show();
  dialog->raise();
  return dialog;
}

QLineEdit* TMeltPanel::Edit(TMeltVariable field) const { return Edits_[Index(field)]; }

QLabel* TMeltPanel::Caption(TMeltVariable field) const { return Captions_[Index(field)]; }

QString TMeltPanel::Message() const { return MessageLabel->isHidden() ? QString() : MessageLabel->text(); }

void TMeltPanel::SetRefused(bool refused) {
  if (refused == Refused_) return;
  Refused_ = refused;
  emit RefusedChanged();
}

void TMeltPanel::Reload() {
  const melt::TMeltOptions& options = State_.Melt();
  Separator_ = State_.DecimalSeparator();
  Units_ = State_.Units();
  ShowUnits();
  Filling_ = true;
  ModelBox->setCurrentIndex(ModelBox->findData(Utf8(melt::MeltModelName(options.Melt.Model))));
  // The fields of another model's options (a Newtonian melt's m and n) stay
  // empty until that model is chosen.
  for (const TMeltVariable field : melt::kMeltVariablesShown)
    SetFigure(field, melt::UsesVariable(Info(field), options.Melt.Model) ? Info(field).Get(options) : std::nullopt);
  // A melt without a sensitivity has no reference temperature to show: the
  // field stays empty until someone states one (a 0 there is no one's).
  if (options.Melt.TemperatureSensitivity == 0 && options.Melt.ReferenceTemperature == 0)
    SetFigure(TMeltVariable::ReferenceTemperature, std::nullopt);
  Filling_ = false;
  EnableFields();
  MessageLabel->clear();
  MessageLabel->hide();
  SetRefused(false);
}

// Legacy figures are shown to every digit; converted ones to nine
// significant digits, the exact figure being kept while its text stands.
void TMeltPanel::SetFigure(TMeltVariable field, std::optional<double> legacy) {
  const std::size_t i = Index(field);
  Edits_[i]->setText(Figures_[i].Show(legacy, Info(field).Quantity, Units_, Separator_));
}

// The legacy figure of a field whose text reads as `shown` (in Units_).
double TMeltPanel::LegacyFigure(TMeltVariable field, double shown) const {
  const std::size_t i = Index(field);
  return Figures_[i].Legacy(Edits_[i]->text(), shown, Info(field).Quantity, Units_);
}

void TMeltPanel::ShowUnits() {
  for (const melt::TMeltVariableInfo& info : melt::kMeltVariables) {
    QString caption = Utf8(info.Caption);
    if (info.Quantity) caption += QStringLiteral(" (%1)").arg(UnitSymbolText(*info.Quantity, Units_));
    Captions_[Index(info.Id)]->setText(caption);
  }
}

// Texts that all read are shown again from the state's melt; otherwise each
// text that reads is converted and the others stay as typed.
void TMeltPanel::UnitsChosen() {
  if (MessageLabel->isHidden()) {
    Reload();
    return;
  }
  std::array<std::optional<double>, melt::kMeltVariableCount> legacy{};
  for (const TMeltVariable field : melt::kMeltVariablesShown) {
    const std::size_t i = Index(field);
    const TNumberReading value = ReadNumber(Edits_[i]->text().toStdString(), Separator_);
    if (value) legacy[i] = LegacyFigure(field, value.Value);
  }
  Units_ = State_.Units();
  ShowUnits();
  Filling_ = true;
  for (const TMeltVariable field : melt::kMeltVariablesShown) {
    if (legacy[Index(field)]) SetFigure(field, legacy[Index(field)]);
  }
  Filling_ = false;
  Push();
}

melt::TMeltModel TMeltPanel::ChosenModel() const {
  return melt::MeltModelByName(ModelBox->currentData().toString().toStdString()).value_or(melt::TMeltModel::Newtonian);
}

// The fields of the chosen model's options: the others are hidden (and
// disabled, so that nothing reaches them).
void TMeltPanel::EnableFields() const {
  const melt::TMeltModel model = ChosenModel();
  for (const melt::TMeltVariableInfo& info : melt::kMeltVariables) {
    const bool used = melt::UsesVariable(info, model);
    Edit(info.Id)->setEnabled(used);
    Caption(info.Id)->setEnabled(used);
    Form_->setRowVisible(Edit(info.Id), used);
  }
}

void TMeltPanel::ModelChosen() {
  if (Filling_) return;
  // Each empty field of the model's parameters takes its start (its row's):
  // power law and Carreau-Yasuda start as the Newtonian melt they replace, m
  // or eta0 the design's viscosity and n = 1, so that the choice alone
  // changes no figure (Carreau-Yasuda's lambda and a are the user's to give;
  // etaInf starts at its default, 0). Cross-WLF's constants are all the
  // user's.
  std::optional<double> viscosity;
  if (const std::optional<TInputValues> values = State_.InputValues()) viscosity = (*values)[TInput::Viscosity];
  for (const melt::TMeltParameter& p : melt::MeltModelInfo(ChosenModel()).Parameters) {
    std::optional<double> start;
    if (p.Start == melt::TParameterStart::DesignViscosity) start = viscosity;
    if (p.Start == melt::TParameterStart::Value) start = p.StartValue;
    if (start && Edit(p.Variable)->text().trimmed().isEmpty()) SetFigure(p.Variable, start);
  }
  EnableFields();
  Edited();
}

std::optional<melt::TMeltOptions> TMeltPanel::Read(QString& message) const {
  const char separator = State_.DecimalSeparator();
  melt::TMeltOptions options;
  options.Melt.Model = ChosenModel();
  std::array<std::optional<double>, melt::kMeltVariableCount> shown{};
  for (const TMeltVariable field : melt::kMeltVariablesShown) {
    const melt::TMeltVariableInfo& info = Info(field);
    const std::size_t i = Index(field);
    const QString text = Edits_[i]->text();
    const bool empty = text.trimmed().isEmpty();
    if (!melt::UsesVariable(info, options.Melt.Model) ||
        ((info.Optional || field == TMeltVariable::ReferenceTemperature) && empty))
      continue;
    const TNumberReading read = ReadNumber(text.toStdString(), separator);
    if (!read) {
      message = QStringLiteral("\"%1\" in %2 %3.").arg(text, Utf8(info.Named), Utf8(NumberFaultText(*read.Fault)));
      return std::nullopt;
    }
    shown[i] = read.Value;
  }
  const auto value = [&](TMeltVariable field) { return shown[Index(field)]; };
  // The melt library's checks of the values as entered, so that a message
  // names the value and unit the user typed; the same words as the command
  // line's in the report's units.
  std::string refused;
  // A consistency is read only for a model that has one (the power law), and
  // its flow index with it, in the order the melt library checks them.
  const std::optional<double> consistency = value(TMeltVariable::Consistency);
  if (consistency && !(*consistency > 0)) {
    refused = "The melt's consistency must be above 0 " + Label(TMeltVariable::Consistency, Units_) + " (got " +
              melt::MessageNumber(*consistency) + ")";
  } else if (consistency && !melt::IsFlowIndex(*value(TMeltVariable::FlowIndex))) {
    refused = melt::FlowIndexRefusal("The melt's flow index", *value(TMeltVariable::FlowIndex));
  } else if (*value(TMeltVariable::FlightClearance) < 0) {
    refused = "The flight clearance must be 0 " + Label(TMeltVariable::FlightClearance, Units_) + " or more";
  } else if (!(*value(TMeltVariable::HeatCapacity) > 0)) {
    refused = "The heat capacity must be above 0 " + Label(TMeltVariable::HeatCapacity, Units_);
  } else if (melt::MissingReferenceTemperature(options.Melt.Model,
                                               value(TMeltVariable::TemperatureSensitivity).value_or(0),
                                               value(TMeltVariable::ReferenceTemperature).has_value())) {
    // The shift runs from a temperature someone stated, never from an empty field.
    refused =
        "A temperature sensitivity needs a reference temperature: enter T0, the temperature at which the melt has "
        "the viscosity or consistency given";
  }
  if (!refused.empty()) {
    message = Utf8(refused) + QLatin1Char('.');
    return std::nullopt;
  }
  // Each option read: a figure with a unit from its legacy value, a pure
  // number (the flow index) as typed.
  for (const TMeltVariable field : melt::kMeltVariablesShown) {
    const std::optional<double> typed = value(field);
    if (!typed) continue;
    Info(field).Set(options, Info(field).Quantity ? LegacyFigure(field, *typed) : *typed);
  }
  try {
    melt::ValidateMeltOptions(options);
    melt::TemperatureShift(options.Melt);         // a shift beyond the number range
    (void)melt::MeltTemperatureOf(options.Melt);  // a Cross-WLF melt without its temperature
  } catch (const TFault& error) {
    // In the units the fields are shown in.
    message = Utf8(FaultText(error, Units_, Separator_)) + QLatin1Char('.');
    return std::nullopt;
  } catch (const std::exception& error) {
    message = Utf8(error.what()) + QLatin1Char('.');
    return std::nullopt;
  }
  return options;
}

study::TStudyDesign TMeltPanel::StateDesign() const {
  study::TStudyDesign design;
  const TInputTexts& texts = State_.InputTexts();
  for (std::size_t i = 0; i < kInputCount; ++i)
    if (const std::optional<double> value = ParseNumberText(texts[i], State_.DecimalSeparator()))
      design.Inputs[i] = *value;
  design.Melt = State_.Melt();
  design.Profile = State_.Profile();
  return design;
}

void TMeltPanel::ShowMessage(const QString& message) const {
  MessageLabel->setText(message);
  MessageLabel->setVisible(!message.isEmpty());
}

void TMeltPanel::MaterialChosen() {
  if (Filling_) return;
  const QString name = MaterialBox->currentData().toString();
  const design::TMaterial* material = name.isEmpty() ? nullptr : Library_.Find(name.toStdString());
  if (material == nullptr) {
    ForgetMaterial();
    return;
  }
  Pick(*material);
}

void TMeltPanel::NameTyped() {
  const QString typed = MaterialBox->currentText();
  // An item's own text: the combo box has picked it.
  if (typed.isEmpty() || MaterialBox->findText(typed, Qt::MatchFixedString) >= 0) return;
  const std::string name = typed.toStdString();
  const design::TMaterialMatch match = design::MatchMaterial(Library_.Materials, name);
  if (match.Found()) {
    const int index = MaterialBox->findData(Utf8(match.Name));
    if (index == MaterialBox->currentIndex()) {
      MaterialBox->setEditText(MaterialBox->itemText(index));
      return;
    }
    MaterialBox->setCurrentIndex(index);
    return;
  }
  const QString shown = Utf8(study::Quoted(design::ShownText(name)));
  if (!match.Candidates.empty()) {
    ShowMessage(QStringLiteral("%1 fits several materials: %2. Type more of the name.")
                    .arg(shown, Utf8(design::MaterialNameList(match.Candidates))));
  } else if (!match.Closest.empty()) {
    ShowMessage(QStringLiteral("The library has no material %1; the closest: %2.")
                    .arg(shown, Utf8(design::MaterialNameList(match.Closest))));
  } else {
    ShowMessage(QStringLiteral("The library has no material %1.").arg(shown));
  }
}

void TMeltPanel::Pick(const design::TMaterial& material) {
  // The state's design with every value the grade gives over it.
  const study::TStudyDesign before = StateDesign();
  study::TStudyDesign design = before;
  try {
    design::ApplyMaterial(material, design);
  } catch (const design::TMaterialLacks& e) {
    ForgetMaterial();
    ShowMessage(QStringLiteral("%1 has no viscosity model in the library (no cited one is known): choose a model "
                               "and enter its values instead.")
                    .arg(Utf8(study::Quoted(e.Material()))));
    return;
  } catch (const TFault& e) {
    ForgetMaterial();
    ShowMessage(Utf8(FaultText(e, Units_, Separator_)));
    return;
  }
  Material_ = material.Name;
  MaterialEdited_ = false;
  const auto source = material.Sources.find("viscosity");
  QString label = QStringLiteral("From %1: %2")
                      .arg(QString::fromStdString(material.Name),
                           source == material.Sources.end() ? QString() : QString::fromStdString(source->second));
  // A melt that needs a temperature and has none flows at the middle of the
  // grade's processing window, and the panel says so.
  if (const std::optional<design::TWindowTemperature> t = design::WindowMeltTemperature(material, design.Melt.Melt)) {
    design.Melt.Melt.Temperature = t->Temperature;
    const auto shown = [&](double celsius) {
      QString text = QString::number(melt::FromLegacy(melt::TQuantity::Temperature, Units_, celsius), 'g', 6);
      return text.replace(QLatin1Char('.'), QLatin1Char(Separator_));
    };
    const QString unit = UnitSymbolText(melt::TQuantity::Temperature, Units_);
    label += QStringLiteral("\nMelt temperature %1 %4: the middle of %2's processing window, %3 %4.")
                 .arg(shown(t->Temperature), QString::fromStdString(material.Name),
                      shown(t->Low) + QStringLiteral("–") + shown(t->High), unit);
  }
  MaterialLabel->setText(label);
  Form_->setRowVisible(MaterialLabel, true);
  Filling_ = true;
  ModelBox->setCurrentIndex(ModelBox->findData(Utf8(melt::MeltModelName(design.Melt.Melt.Model))));
  for (const TMeltVariable field : melt::kMeltVariablesShown)
    SetFigure(field,
              melt::UsesVariable(Info(field), design.Melt.Melt.Model) ? Info(field).Get(design.Melt) : std::nullopt);
  Filling_ = false;
  EnableFields();
  // The panel's own checks take the melt as if typed; a melt they refuse (a
  // Cross-WLF melt without its temperature) waits in the panel, and the rest
  // of the grade's values go to the design all the same.
  QString message;
  const std::optional<melt::TMeltOptions> options = Read(message);
  ShowMessage(message);
  SetRefused(!options);
  TStudyParts parts;
  TInputTexts texts = State_.InputTexts();
  for (std::size_t i = 0; i < kInputCount; ++i)
    if (design.Inputs[i] != before.Inputs[i]) texts[i] = FieldText(design.Inputs[i], State_.DecimalSeparator());
  parts.Texts = texts;
  parts.Melt = options;
  parts.Material = Material_;
  parts.Profile = design.Profile;
  Pushing_ = true;
  State_.SetParts(parts);
  Pushing_ = false;
}

void TMeltPanel::AdoptStateMaterial() {
  const std::string name = State_.Material();
  if (name.empty()) {
    if (!Material_.empty()) ForgetMaterial();
    return;
  }
  const design::TMaterial* material = Library_.Find(name);
  // The grade's own values when applying it again changes none of them.
  const bool same = material != nullptr && design::HoldsMaterial(*material, StateDesign());
  Material_ = name;
  MaterialEdited_ = !same;
  Filling_ = true;
  MaterialBox->setCurrentIndex(std::max(0, MaterialBox->findData(Utf8(name))));
  Filling_ = false;
  QString source;
  if (material != nullptr) {
    if (const auto found = material->Sources.find("viscosity"); found != material->Sources.end())
      source = Utf8(found->second);
  }
  MaterialLabel->setText(MaterialEdited_ ? QStringLiteral("Edited from %1").arg(Utf8(name))
                                         : QStringLiteral("From %1: %2").arg(Utf8(name), source));
  Form_->setRowVisible(MaterialLabel, true);
}

void TMeltPanel::ForgetMaterial() {
  Material_.clear();
  MaterialEdited_ = false;
  State_.SetMaterial({});
  Filling_ = true;
  MaterialBox->setCurrentIndex(0);
  Filling_ = false;
  MaterialLabel->clear();
  Form_->setRowVisible(MaterialLabel, false);
}

void TMeltPanel::Edited() {
  if (Filling_) return;
  if (!Material_.empty() && !MaterialEdited_) {
    MaterialEdited_ = true;
    MaterialLabel->setText(QStringLiteral("Edited from %1").arg(QString::fromStdString(Material_)));
  }
  Push();
}

void TMeltPanel::Push() {
  QString message;
  const std::optional<melt::TMeltOptions> options = Read(message);
  MessageLabel->setText(message);
  MessageLabel->setVisible(!message.isEmpty());
  SetRefused(!options);
  if (!options) return;
  Pushing_ = true;
  State_.SetMelt(*options);
  Pushing_ = false;
}

}  // namespace morvane::ui
