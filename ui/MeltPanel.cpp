#include "ui/MeltPanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <exception>

#include "model/NumberText.h"
#include "ui/FieldText.h"
#include "ui/StudyState.h"

namespace morvane::ui {
namespace {

struct TFieldInfo {
  const char* Name;     // object name of the edit
  const char* Caption;  // with the unit
  const char* Named;    // as a message names it
  const char* Tip;
};

constexpr std::array<TFieldInfo, kMeltFieldCount> kFields = {{
    {"MeltConsistency", "Consistency m (P·sⁿ⁻¹)", "the consistency m",
     "Power law: the viscosity is m times the shear rate to the power n - 1."},
    {"MeltFlowIndex", "Flow index n", "the flow index n", "Power law: 0 < n <= 1.5; n = 1 is a Newtonian melt."},
    {"MeltTemperature", "Melt temperature T (°C)", "the melt temperature T",
     "Empty: the melt is at its reference temperature (no shift)."},
    {"MeltReferenceTemperature", "Reference temperature T₀ (°C)", "the reference temperature T0",
     "The temperature at which the viscosity or consistency is given."},
    {"MeltSensitivity", "Temperature sensitivity b (1/K)", "the temperature sensitivity b",
     "The viscosity or consistency is shifted by exp(-b (T - T0))."},
    {"MeltClearance", "Flight clearance δ (cm)", "the flight clearance δ",
     "0: no clearance, no leakage over the flights."},
    {"MeltHeatCapacity", "Heat capacity cₚ (J/(g·K))", "the heat capacity cₚ",
     "For the adiabatic temperature rise of the melt."},
}};

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

TMeltPanel::TMeltPanel(TStudyState& state, QWidget* parent) : QGroupBox(QStringLiteral("Melt"), parent), State_(state) {
  setObjectName(QStringLiteral("MeltPanel"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  ModelBox = new QComboBox;
  ModelBox->setObjectName(QStringLiteral("MeltModel"));
  ModelBox->addItem(QStringLiteral("Newtonian (the report's)"));
  ModelBox->addItem(QStringLiteral("Power law"));
  form->addRow(QStringLiteral("Model"), ModelBox);
  for (std::size_t i = 0; i < kMeltFieldCount; ++i) {
    Edits_[i] = new QLineEdit;
    Edits_[i]->setObjectName(QString::fromLatin1(kFields[i].Name));
    Edits_[i]->setToolTip(QString::fromUtf8(kFields[i].Tip));
    Captions_[i] = new QLabel(QString::fromUtf8(kFields[i].Caption));
    Captions_[i]->setToolTip(QString::fromUtf8(kFields[i].Tip));
    form->addRow(Captions_[i], Edits_[i]);
    connect(Edits_[i], &QLineEdit::textEdited, this, &TMeltPanel::Edited);
  }
  Edit(TMeltField::Temperature)->setPlaceholderText(QStringLiteral("none: no shift"));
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
  const char separator = State_.DecimalSeparator();
  Separator_ = separator;
  const auto text = [&](double value) { return QString::fromStdString(FieldText(value, separator)); };
  Filling_ = true;
  ModelBox->setCurrentIndex(options.Melt.Model == melt::TMeltModel::PowerLaw ? 1 : 0);
  const bool powerLaw = options.Melt.Model == melt::TMeltModel::PowerLaw;
  // A Newtonian melt keeps its m and n fields empty until power law is chosen.
  Edit(TMeltField::Consistency)->setText(powerLaw ? text(options.Melt.Consistency) : QString());
  Edit(TMeltField::FlowIndex)->setText(powerLaw ? text(options.Melt.FlowIndex) : QString());
  Edit(TMeltField::Temperature)->setText(options.Melt.Temperature ? text(*options.Melt.Temperature) : QString());
  Edit(TMeltField::ReferenceTemperature)->setText(text(options.Melt.ReferenceTemperature));
  Edit(TMeltField::Sensitivity)->setText(text(options.Melt.TemperatureSensitivity));
  Edit(TMeltField::Clearance)->setText(text(options.FlightClearance));
  Edit(TMeltField::HeatCapacity)->setText(text(options.HeatCapacity));
  Filling_ = false;
  EnableFields();
  MessageLabel->clear();
  MessageLabel->hide();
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
    const char separator = State_.DecimalSeparator();
    QLineEdit* consistency = Edit(TMeltField::Consistency);
    if (consistency->text().trimmed().isEmpty()) {
      const std::optional<TInputValues> values = State_.InputValues();
      if (values) consistency->setText(QString::fromStdString(FieldText((*values)[TInput::Viscosity], separator)));
    }
    QLineEdit* index = Edit(TMeltField::FlowIndex);
    if (index->text().trimmed().isEmpty()) index->setText(QString::fromStdString(FieldText(1.0, separator)));
  }
  EnableFields();
  Edited();
}

std::optional<melt::TMeltOptions> TMeltPanel::Read(QString& message) const {
  const char separator = State_.DecimalSeparator();
  melt::TMeltOptions options;
  options.Melt.Model = ModelBox->currentIndex() == 1 ? melt::TMeltModel::PowerLaw : melt::TMeltModel::Newtonian;
  std::array<std::optional<double>, kMeltFieldCount> values{};
  for (std::size_t i = 0; i < kMeltFieldCount; ++i) {
    const auto field = static_cast<TMeltField>(i);
    const bool used = options.Melt.Model == melt::TMeltModel::PowerLaw ||
                      (field != TMeltField::Consistency && field != TMeltField::FlowIndex);
    const QString text = Edits_[i]->text();
    if (!used || (field == TMeltField::Temperature && text.trimmed().isEmpty())) continue;
    values[i] = ParseNumberText(text.toStdString(), separator);
    if (!values[i]) {
      message = QStringLiteral("\"%1\" in %2 is not a number.").arg(text, QString::fromUtf8(kFields[i].Named));
      return std::nullopt;
    }
  }
  const auto value = [&](TMeltField field) { return values[static_cast<std::size_t>(field)]; };
  if (options.Melt.Model == melt::TMeltModel::PowerLaw) {
    options.Melt.Consistency = *value(TMeltField::Consistency);
    options.Melt.FlowIndex = *value(TMeltField::FlowIndex);
  }
  options.Melt.Temperature = value(TMeltField::Temperature);
  options.Melt.ReferenceTemperature = *value(TMeltField::ReferenceTemperature);
  options.Melt.TemperatureSensitivity = *value(TMeltField::Sensitivity);
  options.FlightClearance = *value(TMeltField::Clearance);
  options.HeatCapacity = *value(TMeltField::HeatCapacity);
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
