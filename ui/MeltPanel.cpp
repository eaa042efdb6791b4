#include "ui/MeltPanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <exception>

#include "melt/MessageNumber.h"
#include "model/NumberText.h"
#include "ui/FieldText.h"
#include "ui/StudyState.h"

namespace morvane::ui {
namespace {

struct TFieldInfo {
  const char* Name;     // object name of the edit
  const char* Caption;  // before the unit
  const char* Named;    // as a message names it
  const char* Tip;
  std::optional<melt::TQuantity> Quantity;  // none: a pure number
};

const std::array<TFieldInfo, kMeltFieldCount> kFields = {{
    {"MeltConsistency", "Consistency m", "the consistency m",
     "Power law: the viscosity is m times the shear rate to the power n - 1.", melt::TQuantity::Consistency},
    {"MeltFlowIndex", "Flow index n", "the flow index n", "Power law: 0 < n <= 1.5; n = 1 is a Newtonian melt.",
     std::nullopt},
    {"MeltTemperature", "Melt temp. T", "the melt temperature T",
     "Empty: the melt is at its reference temperature (no shift).", melt::TQuantity::Temperature},
    {"MeltReferenceTemperature", "Reference temp. T₀", "the reference temperature T0",
     "The temperature at which the viscosity or consistency is given.", melt::TQuantity::Temperature},
    {"MeltSensitivity", "Sensitivity b", "the temperature sensitivity b",
     "The viscosity or consistency is shifted by exp(-b (T - T0)).", melt::TQuantity::TemperatureSensitivity},
    {"MeltClearance", "Clearance δ", "the flight clearance δ", "0: no clearance, no leakage over the flights.",
     melt::TQuantity::Length},
    {"MeltHeatCapacity", "Heat capacity cₚ", "the heat capacity cₚ", "For the adiabatic temperature rise of the melt.",
     melt::TQuantity::HeatCapacity},
}};

const TFieldInfo& Info(TMeltField field) { return kFields[static_cast<std::size_t>(field)]; }

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A figure of a field as the panel shows it, and back.
double Shown(TMeltField field, melt::TUnitSystem units, double legacy) {
  const std::optional<melt::TQuantity> quantity = Info(field).Quantity;
  return quantity ? melt::FromLegacy(*quantity, units, legacy) : legacy;
}
double Legacy(TMeltField field, melt::TUnitSystem units, double shown) {
  const std::optional<melt::TQuantity> quantity = Info(field).Quantity;
  return quantity ? melt::ToLegacy(*quantity, units, shown) : shown;
}
std::string Label(TMeltField field, melt::TUnitSystem units) {
  return std::string(melt::UnitLabel(*Info(field).Quantity, units));
}

}  // namespace

TMeltPanel::TMeltPanel(TStudyState& state, QWidget* parent) : QGroupBox(QStringLiteral("Melt"), parent), State_(state) {
  setObjectName(QStringLiteral("MeltPanel"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  ModelBox = new QComboBox;
  ModelBox->setObjectName(QStringLiteral("MeltModel"));
  ModelBox->addItem(QStringLiteral("Newtonian"));
  ModelBox->addItem(QStringLiteral("Power law"));
  form->addRow(QStringLiteral("Model"), ModelBox);
  for (std::size_t i = 0; i < kMeltFieldCount; ++i) {
    Edits_[i] = new QLineEdit;
    Edits_[i]->setObjectName(QString::fromLatin1(kFields[i].Name));
    Edits_[i]->setToolTip(QString::fromUtf8(kFields[i].Tip));
    Captions_[i] = new QLabel;
    Captions_[i]->setToolTip(QString::fromUtf8(kFields[i].Tip));
    form->addRow(Captions_[i], Edits_[i]);
    connect(Edits_[i], &QLineEdit::textEdited, this, &TMeltPanel::Edited);
  }
  Edit(TMeltField::Temperature)->setPlaceholderText(QStringLiteral("none"));
  layout->addLayout(form);

  MessageLabel = new QLabel;
  MessageLabel->setObjectName(QStringLiteral("MeltMessage"));
  MessageLabel->setWordWrap(true);
  QPalette red = MessageLabel->palette();
  red.setColor(QPalette::WindowText, QColor(0xb0, 0x1c, 0x1c));
  MessageLabel->setPalette(red);
  MessageLabel->hide();
  layout->addWidget(MessageLabel);

  connect(ModelBox, &QComboBox::currentIndexChanged, this, &TMeltPanel::ModelChosen);
  connect(&State_, &TStudyState::UnitsChanged, this, &TMeltPanel::UnitsChosen);
  connect(&State_, &TStudyState::MeltChanged, this, [this] {
    if (!Pushing_) Reload();
  });
  // The texts follow the main window's decimal separator.
  connect(&State_, &TStudyState::InputsChanged, this, [this] {
    if (State_.DecimalSeparator() != Separator_) Reload();
  });
  Reload();
}

QLineEdit* TMeltPanel::Edit(TMeltField field) const { return Edits_[static_cast<std::size_t>(field)]; }

QLabel* TMeltPanel::Caption(TMeltField field) const { return Captions_[static_cast<std::size_t>(field)]; }

QString TMeltPanel::Message() const { return MessageLabel->isHidden() ? QString() : MessageLabel->text(); }

void TMeltPanel::Reload() {
  const melt::TMeltOptions& options = State_.Melt();
  Separator_ = State_.DecimalSeparator();
  Units_ = State_.Units();
  ShowUnits();
  const bool powerLaw = options.Melt.Model == melt::TMeltModel::PowerLaw;
  Filling_ = true;
  ModelBox->setCurrentIndex(powerLaw ? 1 : 0);
  // A Newtonian melt keeps its m and n fields empty until power law is chosen.
  SetFigure(TMeltField::Consistency, powerLaw ? std::optional(options.Melt.Consistency) : std::nullopt);
  SetFigure(TMeltField::FlowIndex, powerLaw ? std::optional(options.Melt.FlowIndex) : std::nullopt);
  SetFigure(TMeltField::Temperature, options.Melt.Temperature);
  SetFigure(TMeltField::ReferenceTemperature, options.Melt.ReferenceTemperature);
  SetFigure(TMeltField::Sensitivity, options.Melt.TemperatureSensitivity);
  SetFigure(TMeltField::Clearance, options.FlightClearance);
  SetFigure(TMeltField::HeatCapacity, options.HeatCapacity);
  Filling_ = false;
  EnableFields();
  MessageLabel->clear();
  MessageLabel->hide();
}

// Legacy figures are shown to every digit; converted ones to nine
// significant digits, the exact figure being kept while its text stands.
void TMeltPanel::SetFigure(TMeltField field, std::optional<double> legacy) {
  const auto i = static_cast<std::size_t>(field);
  QString text;
  if (legacy) {
    const double shown = Shown(field, Units_, *legacy);
    const bool exact = Units_ == melt::TUnitSystem::Legacy || !Info(field).Quantity;
    text = QString::fromStdString(exact ? FieldText(shown, Separator_) : RoundedFieldText(shown, Separator_));
  }
  Edits_[i]->setText(text);
  ShownTexts_[i] = text;
  Exact_[i] = legacy;
}

// The legacy figure of a field whose text reads as `shown` (in Units_).
double TMeltPanel::LegacyFigure(TMeltField field, double shown) const {
  const auto i = static_cast<std::size_t>(field);
  if (Exact_[i] && Edits_[i]->text() == ShownTexts_[i]) return *Exact_[i];
  return Legacy(field, Units_, shown);
}

void TMeltPanel::ShowUnits() {
  for (std::size_t i = 0; i < kMeltFieldCount; ++i) {
    QString caption = QString::fromUtf8(kFields[i].Caption);
    if (kFields[i].Quantity)
      caption += QStringLiteral(" (%1)").arg(Utf8(melt::UnitSymbol(*kFields[i].Quantity, Units_)));
    Captions_[i]->setText(caption);
  }
}

// Texts that all read are shown again from the state's melt; otherwise each
// text that reads is converted and the others stay as typed.
void TMeltPanel::UnitsChosen() {
  if (MessageLabel->isHidden()) {
    Reload();
    return;
  }
  std::array<std::optional<double>, kMeltFieldCount> legacy{};
  for (std::size_t i = 0; i < kMeltFieldCount; ++i) {
    const auto field = static_cast<TMeltField>(i);
    const std::optional<double> value = ParseNumberText(Edits_[i]->text().toStdString(), Separator_);
    if (value) legacy[i] = LegacyFigure(field, *value);
  }
  Units_ = State_.Units();
  ShowUnits();
  Filling_ = true;
  for (std::size_t i = 0; i < kMeltFieldCount; ++i) {
    if (legacy[i]) SetFigure(static_cast<TMeltField>(i), legacy[i]);
  }
  Filling_ = false;
  Edited();
}

void TMeltPanel::EnableFields() const {
  const bool powerLaw = ModelBox->currentIndex() == 1;
  for (const TMeltField field : {TMeltField::Consistency, TMeltField::FlowIndex}) {
    Edit(field)->setEnabled(powerLaw);
    Caption(field)->setEnabled(powerLaw);
  }
}

void TMeltPanel::ModelChosen() {
  if (Filling_) return;
  // Power law starts as the Newtonian melt it replaces: m the design's
  // viscosity and n = 1, so that the choice alone changes no figure.
  if (ModelBox->currentIndex() == 1) {
    if (Edit(TMeltField::Consistency)->text().trimmed().isEmpty()) {
      const std::optional<TInputValues> values = State_.InputValues();
      if (values) SetFigure(TMeltField::Consistency, (*values)[TInput::Viscosity]);
    }
    if (Edit(TMeltField::FlowIndex)->text().trimmed().isEmpty()) SetFigure(TMeltField::FlowIndex, 1.0);
  }
  EnableFields();
  Edited();
}

std::optional<melt::TMeltOptions> TMeltPanel::Read(QString& message) const {
  const char separator = State_.DecimalSeparator();
  melt::TMeltOptions options;
  options.Melt.Model = ModelBox->currentIndex() == 1 ? melt::TMeltModel::PowerLaw : melt::TMeltModel::Newtonian;
  const bool powerLaw = options.Melt.Model == melt::TMeltModel::PowerLaw;
  std::array<std::optional<double>, kMeltFieldCount> shown{};
  for (std::size_t i = 0; i < kMeltFieldCount; ++i) {
    const auto field = static_cast<TMeltField>(i);
    const bool used = powerLaw || (field != TMeltField::Consistency && field != TMeltField::FlowIndex);
    const QString text = Edits_[i]->text();
    if (!used || (field == TMeltField::Temperature && text.trimmed().isEmpty())) continue;
    shown[i] = ParseNumberText(text.toStdString(), separator);
    if (!shown[i]) {
      message = QStringLiteral("\"%1\" in %2 is not a number.").arg(text, QString::fromUtf8(kFields[i].Named));
      return std::nullopt;
    }
  }
  const auto value = [&](TMeltField field) { return shown[static_cast<std::size_t>(field)]; };
  // The melt library's checks of the values as entered, so that a message
  // names the value and unit the user typed; the same words as the command
  // line's in the report's units.
  std::string refused;
  if (powerLaw && !(*value(TMeltField::Consistency) > 0)) {
    refused = "The melt's consistency must be above 0 " + Label(TMeltField::Consistency, Units_) + " (got " +
              melt::MessageNumber(*value(TMeltField::Consistency)) + ")";
  } else if (powerLaw && !(*value(TMeltField::FlowIndex) > 0 && *value(TMeltField::FlowIndex) <= melt::kMaxFlowIndex)) {
    refused =
        "The melt's flow index must lie in (0, 1.5] (got " + melt::MessageNumber(*value(TMeltField::FlowIndex)) + ")";
  } else if (*value(TMeltField::Clearance) < 0) {
    refused = "The flight clearance must be 0 " + Label(TMeltField::Clearance, Units_) + " or more";
  } else if (!(*value(TMeltField::HeatCapacity) > 0)) {
    refused = "The heat capacity must be above 0 " + Label(TMeltField::HeatCapacity, Units_);
  }
  if (!refused.empty()) {
    message = Utf8(refused) + QLatin1Char('.');
    return std::nullopt;
  }
  const auto legacy = [&](TMeltField field) { return LegacyFigure(field, *value(field)); };
  if (powerLaw) {
    options.Melt.Consistency = legacy(TMeltField::Consistency);
    options.Melt.FlowIndex = *value(TMeltField::FlowIndex);
  }
  if (value(TMeltField::Temperature)) options.Melt.Temperature = legacy(TMeltField::Temperature);
  options.Melt.ReferenceTemperature = legacy(TMeltField::ReferenceTemperature);
  options.Melt.TemperatureSensitivity = legacy(TMeltField::Sensitivity);
  options.FlightClearance = legacy(TMeltField::Clearance);
  options.HeatCapacity = legacy(TMeltField::HeatCapacity);
  try {
    melt::ValidateMeltOptions(options);
    melt::TemperatureShift(options.Melt);  // a shift beyond the number range
  } catch (const std::exception& error) {
    message = Utf8(error.what()) + QLatin1Char('.');
    return std::nullopt;
  }
  return options;
}

void TMeltPanel::Edited() {
  if (Filling_) return;
  QString message;
  const std::optional<melt::TMeltOptions> options = Read(message);
  MessageLabel->setText(message);
  MessageLabel->setVisible(!message.isEmpty());
  if (!options) return;
  Pushing_ = true;
  State_.SetMelt(*options);
  Pushing_ = false;
}

}  // namespace morvane::ui
