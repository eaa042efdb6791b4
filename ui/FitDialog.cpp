/*
 * Fits a viscosity law to measured points from a CSV file, shows the result as a table, a summary
 * and a chart, and saves it as a material. Fit reads the fields and the file, then starts a
 * worker; the worker posts a TReply, which Arrived turns into an error message or into Fit_ and a
 * call to ShowFit. Save works from Fit_, Data_ and FittedFile_, which describe the same fit. Run_
 * is set just while a fit is under way, and Generation_ tells its reply from those of earlier
 * runs. Forget drops the fit when an input it depends on changes.
 */
#include "ui/FitDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "design/FitText.h"
#include "design/MaterialLibrary.h"
#include "melt/Units.h"
#include "model/NumberReader.h"
#include "model/NumberText.h"
#include "ui/ChartRoom.h"
#include "ui/MessageColour.h"
#include "ui/ProfileText.h"
#include "ui/Utf8.h"
#include "ui/WorkerRun.h"

namespace morvane::ui {
namespace {

// Formats with %g, which drops trailing zeros and turns to an exponent for large or small values:
// with six digits 1234.5678 gives "1234.57" and 123456789 gives "1.23457e+08".
QString Significant(double value, int digits) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  return QString::fromLatin1(buffer);
}

// The model as the panel's model box names it.
QString ModelTitle(melt::TFitModel model) {
  switch (model) {
    case melt::TFitModel::PowerLaw:
      return QStringLiteral("Power law");
    case melt::TFitModel::CarreauYasuda:
      return QStringLiteral("Carreau-Yasuda");
    case melt::TFitModel::CrossWlf:
      break;
  }
  return QStringLiteral("Cross-WLF");
}

// A parameter's SI unit as the window writes units.
QString UnitText(std::string_view unit) {
  if (unit == "degC") return QStringLiteral("\u00b0C");
  if (unit == "Pa s^n") return QStringLiteral("Pa\u00b7s\u207f");
  if (unit == "Pa s") return QStringLiteral("Pa\u00b7s");
  return Utf8(unit);
}

// What a parameter's standard error column says when it has none.
QString RoleText(const melt::TFitValue& value) {
  switch (value.Role) {
    case melt::TFitRole::Fitted: {
      // A fitted value must carry a standard error, as it is read without a check. An error of
      // 0.05 on a value of 2 gives "0.05 (2.5 %)"; for a value of zero the percentage is left out,
      // since it would divide by zero.
      QString text = Significant(*value.StandardError, 2);
      if (value.Value != 0)
        text += QStringLiteral(" (%1 %)").arg(Significant(100 * *value.StandardError / std::abs(value.Value), 2));
      return text;
    }
    case melt::TFitRole::Given:
      return QStringLiteral("given");
    case melt::TFitRole::AtBound:
      return QStringLiteral("at its bound (n \u2264 1)");
    case melt::TFitRole::Held:
      break;
  }
  return QStringLiteral("held");
}

// A colour per temperature, from cool to warm as the charts draw them.
QColor TemperatureColour(std::size_t index, std::size_t count) {
  // Spreads the hue evenly from 0.62 (blue) down to 0 (red): three temperatures get 0.62, 0.31 and
  // 0. A single temperature is blue, and treating it apart avoids dividing by zero.
  const double f = count <= 1 ? 0 : static_cast<double>(index) / static_cast<double>(count - 1);
  return QColor::fromHsvF(static_cast<float>(0.62 * (1 - f)), 0.8F, 0.8F);
}

}  // namespace

// What a fit's worker sends back: the fit, or why the data do not allow it,
// or the text of another failure; nothing when it stopped.
struct TFitDialog::TReply {
  // Arrived looks at Error first, then at a missing Fit, and only then uses Failure.
  std::optional<melt::TModelFit> Fit;
  std::optional<melt::TModelFitError> Error;
  std::string Failure;
};

// The two arguments prefill the WLF fields. Without a D2 its field stays empty, while A2 falls
// back to the universal constant. The result widgets are created empty, and the save button stays
// disabled until there is both a fit and a name.
TFitDialog::TFitDialog(std::optional<double> wlfD2, std::optional<double> wlfA2, QWidget* parent)
    : QDialog(parent), Address_(std::make_shared<TReturnAddress>(this)) {
  setObjectName(QStringLiteral("FitDialog"));
  setWindowTitle(QStringLiteral("Fit from data"));
  auto* layout = new QVBoxLayout(this);

  auto* form = new QFormLayout;
  auto* fileRow = new QHBoxLayout;
  FileEdit = new QLineEdit;
  FileEdit->setObjectName(QStringLiteral("FitFile"));
  FileEdit->setPlaceholderText(QStringLiteral("CSV: shear_rate, viscosity, temperature"));
  FileEdit->setToolTip(
      QStringLiteral("A header naming shear_rate, viscosity and temperature, one point a line; units after \"_\" "
                     "where they are not 1/s, Pa s and degC (viscosity_P, temperature_K)"));
  BrowseButton = new QPushButton(QStringLiteral("Browse\u2026"));
  fileRow->addWidget(FileEdit, 1);
  fileRow->addWidget(BrowseButton);
  form->addRow(QStringLiteral("Data"), fileRow);

  ModelBox = new QComboBox;
  ModelBox->setObjectName(QStringLiteral("FitModel"));
  // The item's text is for reading; its data holds the law's name, from which ChosenModel finds
  // the law again. The titles can thus change without affecting the choice.
  for (const melt::TFitModel model : melt::kFitModels) ModelBox->addItem(ModelTitle(model), Utf8(FitModelName(model)));
  form->addRow(QStringLiteral("Law"), ModelBox);

  ReferenceEdit = new QLineEdit;
  ReferenceEdit->setObjectName(QStringLiteral("FitReferenceTemperature"));
  ReferenceEdit->setPlaceholderText(QStringLiteral("the middle temperature measured"));
  ReferenceEdit->setToolTip(QStringLiteral("T0 of the shift exp(-b (T - T0)), degC"));
  form->addRow(QStringLiteral("Reference temperature T0, \u00b0C"), ReferenceEdit);
  ReferenceRow_ = ReferenceEdit;

  auto* wlf = new QWidget;
  auto* wlfLayout = new QHBoxLayout(wlf);
  wlfLayout->setContentsMargins(0, 0, 0, 0);
  WlfD2Edit = new QLineEdit(wlfD2 ? Utf8(ShortestText(*wlfD2)) : QString());
  WlfD2Edit->setObjectName(QStringLiteral("FitWlfD2"));
  WlfD2Edit->setToolTip(QStringLiteral("The WLF temperature D2, degC: the fit holds it"));
  WlfA2Edit = new QLineEdit(Utf8(ShortestText(wlfA2.value_or(melt::kUniversalWlfA2))));
  WlfA2Edit->setObjectName(QStringLiteral("FitWlfA2"));
  WlfA2Edit->setToolTip(QStringLiteral("The WLF constant A2, K: the fit holds it (51.6 K, the universal value)"));
  wlfLayout->addWidget(new QLabel(QStringLiteral("D2, \u00b0C")));
  wlfLayout->addWidget(WlfD2Edit);
  wlfLayout->addWidget(new QLabel(QStringLiteral("A2, K")));
  wlfLayout->addWidget(WlfA2Edit);
  form->addRow(QStringLiteral("WLF constants"), wlf);
  WlfRow_ = wlf;
  layout->addLayout(form);

  FitButton = new QPushButton(QStringLiteral("Fit"));
  FitButton->setObjectName(QStringLiteral("FitButton"));
  FitButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"));
  CancelButton->setObjectName(QStringLiteral("FitCancel"));
  CancelButton->setToolTip(QStringLiteral("Stop the fit on its way"));
  CancelButton->setEnabled(false);
  StatusLabel = new QLabel;
  StatusLabel->setObjectName(QStringLiteral("FitStatus"));
  auto* fitRow = new QHBoxLayout;
  fitRow->addWidget(StatusLabel, 1);
  fitRow->addWidget(FitButton);
  fitRow->addWidget(CancelButton);
  layout->addLayout(fitRow);

  MessageLabel = new QLabel;
  MessageLabel->setObjectName(QStringLiteral("FitMessage"));
  MessageLabel->setWordWrap(true);
  SetMessageColour(MessageLabel);
  MessageLabel->hide();
  layout->addWidget(MessageLabel);

  auto* results = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  ParameterTable = new QTableWidget(0, 4);
  ParameterTable->setObjectName(QStringLiteral("FitParameters"));
  ParameterTable->setHorizontalHeaderLabels(
      {QStringLiteral("Parameter"), QStringLiteral("Value"), QStringLiteral("Standard error"), QStringLiteral("Unit")});
  ParameterTable->verticalHeader()->hide();
  ParameterTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ParameterTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  ParameterTable->horizontalHeader()->setStretchLastSection(true);
  ParameterTable->setMinimumWidth(330);
  left->addWidget(ParameterTable, 1);
  SummaryLabel = new QLabel;
  SummaryLabel->setObjectName(QStringLiteral("FitSummary"));
  SummaryLabel->setWordWrap(true);
  SummaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  left->addWidget(SummaryLabel);
  results->addLayout(left, 2);

  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->setAlignment(Qt::AlignBottom);
  ChartView = new QChartView(chart);
  ChartView->setObjectName(QStringLiteral("FitChart"));
  ChartView->setRenderHint(QPainter::Antialiasing);
  KeepChartWhole(*ChartView, QSize(380, 300));
  results->addWidget(ChartView, 3);
  layout->addLayout(results, 1);

  auto* saveForm = new QFormLayout;
  NameEdit = new QLineEdit;
  NameEdit->setObjectName(QStringLiteral("FitName"));
  NameEdit->setPlaceholderText(QStringLiteral("the name the picker will list"));
  FamilyEdit = new QLineEdit;
  FamilyEdit->setObjectName(QStringLiteral("FitFamily"));
  FamilyEdit->setPlaceholderText(QStringLiteral("PP, PE-LD, PS, ..."));
  saveForm->addRow(QStringLiteral("Name"), NameEdit);
  saveForm->addRow(QStringLiteral("Family"), FamilyEdit);
  layout->addLayout(saveForm);
  SavedLabel = new QLabel;
  SavedLabel->setObjectName(QStringLiteral("FitSaved"));
  SavedLabel->setWordWrap(true);
  SavedLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  SavedLabel->hide();
  layout->addWidget(SavedLabel);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  // A button with the action role does not close the dialog, so several fits can be saved in one
  // visit.
  SaveButton = buttons->addButton(QStringLiteral("Save to library"), QDialogButtonBox::ActionRole);
  SaveButton->setObjectName(QStringLiteral("FitSave"));
  SaveButton->setEnabled(false);
  layout->addWidget(buttons);

  connect(BrowseButton, &QPushButton::clicked, this, &TFitDialog::Browse);
  connect(FitButton, &QPushButton::clicked, this, &TFitDialog::Fit);
  connect(CancelButton, &QPushButton::clicked, this, &TFitDialog::CancelFit);
  connect(SaveButton, &QPushButton::clicked, this, &TFitDialog::Save);
  // Close goes through reject to done, which stops a running fit.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(ModelBox, &QComboBox::currentIndexChanged, this, &TFitDialog::ModelChosen);
  // A fit belongs to the file and law it was made from: changing either
  // forgets it, so nothing else is ever saved under its name.
  connect(FileEdit, &QLineEdit::textEdited, this, &TFitDialog::Forget);
  // These fields are inputs of the fit as well. textEdited reports typing only; where Browse sets
  // the file from code, the Fit call that follows forgets the old result.
  for (QLineEdit* edit : {ReferenceEdit, WlfD2Edit, WlfA2Edit})
    connect(edit, &QLineEdit::textEdited, this, &TFitDialog::Forget);
  // Same condition as in Arrived: whichever comes last, the name or the fit, enables the button. A
  // name of blanks counts as none.
  connect(NameEdit, &QLineEdit::textChanged, this,
          [this] { SaveButton->setEnabled(Fit_.has_value() && !NameEdit->text().trimmed().isEmpty()); });
  // The box got its first entry before its signal was connected, so the enabled state of the two
  // rows is set here once.
  ModelChosen();
  resize(900, 620);
}

// Does not wait for the worker. The worker holds its own shared references to the address and the
// run, so both outlive the dialog. It uses the dialog's pointer only in the function it posts,
// which is why the address is closed first.
TFitDialog::~TFitDialog() {
  Address_->Close();
  if (Run_) Run_->Stop.store(true);
}

// Accepting, rejecting and Escape all end here, so a fit does not go on behind a closed dialog.
void TFitDialog::done(int result) {
  CancelFit();
  QDialog::done(result);
}

melt::TFitModel TFitDialog::ChosenModel() const {
  // A name that is not found counts as the power law.
  return melt::FitModelByName(ModelBox->currentData().toString().toStdString()).value_or(melt::TFitModel::PowerLaw);
}

// The Cross-WLF law takes D2 and A2, the others take T0; the row that does not apply is disabled
// but keeps its text. The old fit was made with another law, so it is forgotten.
void TFitDialog::ModelChosen() {
  const bool wlf = ChosenModel() == melt::TFitModel::CrossWlf;
  WlfRow_->setEnabled(wlf);
  ReferenceRow_->setEnabled(!wlf);
  Forget();
}

void TFitDialog::Browse() {
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Rheometer data"), FileEdit->text(),
                                                    QStringLiteral("CSV files (*.csv);;All files (*)"));
  // An empty name means the user cancelled: the field, a running fit and the last result all stay.
  if (file.isEmpty()) return;
  FileEdit->setText(file);
  Fit();
}

// The message stays until the next Fit or a successful Save hides it.
void TFitDialog::Fail(const QString& message) const {
  MessageLabel->setText(message);
  MessageLabel->show();
}

// After this nothing can be saved until another fit has arrived. The table and chart are left as
// they are; Fit clears them when it starts.
void TFitDialog::Forget() {
  CancelFit();
  Fit_.reset();
  SaveButton->setEnabled(false);
  SavedLabel->hide();
}

// Does nothing when no fit is running, so callers need not ask first. The worker is only asked to
// stop and may still be computing when this returns; dropping Run_ and raising Generation_ make
// Arrived ignore a reply that was already on its way.
void TFitDialog::CancelFit() {
  if (!Run_) return;
  Run_->Stop.store(true);
  Run_.reset();
  ++Generation_;
  ShowFitting(false);
  // Has to follow ShowFitting, which clears the status text.
  StatusLabel->setText(QStringLiteral("The fit is cancelled."));
  emit FitEnded(false);
}

void TFitDialog::ShowFitting(bool fitting) const {
  FitButton->setEnabled(!fitting);
  CancelButton->setEnabled(fitting);
  // The count comes from Data_, so Fit stores the new data before it calls this.
  StatusLabel->setText(fitting ? QStringLiteral("Fitting %1 points\u2026").arg(Data_.Points.size()) : QString());
}

// Checks the inputs, reads the file and starts the fit. True means that the fit was started, not
// that it succeeded; the outcome comes later with FitEnded. On false a message is shown, no worker
// was started and the earlier fit is gone.
bool TFitDialog::Fit() {
  Forget();
  ParameterTable->setRowCount(0);
  SummaryLabel->clear();
  ChartView->chart()->removeAllSeries();
  for (QAbstractAxis* axis : ChartView->chart()->axes()) ChartView->chart()->removeAxis(axis);
  MessageLabel->hide();

  const QString file = FileEdit->text().trimmed();
  if (file.isEmpty()) {
    Fail(QStringLiteral("Choose the rheometer data to fit (a CSV file)."));
    return false;
  }
  const melt::TFitModel model = ChosenModel();
  melt::TFitOptions options;
  // A field's number, or a message naming it.
  const auto number = [&](QLineEdit* edit, const QString& name, std::optional<double>& value) {
    const QString text = edit->text();
    // A blank field is not an error: the value stays unset and the option keeps its default.
    if (text.trimmed().isEmpty()) return true;
    const TNumberReading read = ReadNumber(text.toStdString());
    if (!read) {
      Fail(QStringLiteral("%1 %2: \"%3\".").arg(name, Utf8(NumberFaultText(*read.Fault)), text));
      return false;
    }
    value = read.Value;
    return true;
  };
  std::optional<double> reference, d2, a2;
  if (model == melt::TFitModel::CrossWlf) {
    if (!number(WlfD2Edit, QStringLiteral("D2"), d2) || !number(WlfA2Edit, QStringLiteral("A2"), a2)) return false;
    // D2 is typed in degrees Celsius but the option is in kelvin, so 100 becomes 373.15. A2 is in
    // kelvin already, and T0 below is passed on as typed.
    if (d2) options.WlfD2 = melt::KelvinFromCelsius(*d2);
    if (a2) options.WlfA2 = *a2;
  } else {
    if (!number(ReferenceEdit, QStringLiteral("T0"), reference)) return false;
    options.ReferenceTemperature = reference;
  }

  const std::string path = file.toStdString();
  // The file is read here, before the worker starts, so an unreadable file is reported at once and
  // leaves the former Data_ in place.
  const design::TRheometerRead read = design::ReadRheometerCsv(path);
  if (const auto* e = std::get_if<design::TRheometerDataError>(&read)) {
    Fail(Utf8(design::RheometerErrorText(*e, path)));
    return false;
  }
  Data_ = std::get<design::TRheometerData>(read);
  std::vector<melt::TFitPoint> points;
  points.reserve(Data_.Points.size());
  // Copied in the same order, because the fit's indices, such as Worst, are later used on
  // Data_.Points.
  for (const design::TRheometerPoint& p : Data_.Points) points.push_back({p.ShearRate, p.Viscosity, p.Temperature});

  // On a worker: the dialog stays at hand, and the fit stops within an
  // iteration when it is cancelled or the dialog closes.
  const int generation = ++Generation_;
  // Kept for the reply: Arrived names this file and law in its messages, and the file becomes
  // FittedFile_ when the fit succeeds.
  FittingFile_ = file;
  FittingModel_ = model;
  // Each fit gets a run of its own. Were the stop flag shared, starting a new fit would have to
  // clear it and could revive a cancelled worker that had not looked at it yet.
  Run_ = std::make_shared<TWorkerRun>();
  // Keeps the run's flags readable after Run_ has been dropped by CancelFit or Arrived.
  LastRun_ = Run_;
  ShowFitting(true);
  QThreadPool::globalInstance()->start(
      [this, address = Address_, run = Run_, generation, points = std::move(points), model, options]() mutable {
        // From here on the code runs on a pool thread. It works on its own copies of the points
        // and options and touches no widget or member of the dialog; what the dialog needs goes
        // back through the address.
        run->Begun.store(true);
        options.Stop = TStopToken(run->Stop);
        std::optional<TReply> reply(std::in_place);
        try {
          reply->Fit = melt::FitModel(points, model, options);
        } catch (const TStopped&) {
          // An empty reply marks a stopped fit. Nothing is posted for it, as CancelFit has already
          // reported the end.
          reply.reset();
        } catch (const melt::TModelFitError& e) {
          reply->Error = e;
        } catch (const std::exception& e) {
          reply->Failure = e.what();
        }
        // The order matters to whoever watches the run: Ended is set last, so once it is seen,
        // Stopped has its final value and a reply has been handed to the address.
        run->Stopped.store(!reply);
        if (reply) address->Post([this, generation, reply = std::move(*reply)] { Arrived(generation, reply); });
        run->Ended.store(true);
      });
  return true;
}

void TFitDialog::Arrived(int generation, const TReply& reply) {
  // CancelFit raises the generation by one and the next Fit by another. A reply numbered 5 thus
  // meets 6 after a cancel and 7 after a new start, and is dropped in both cases.
  if (generation != Generation_ || !Run_) return;  // cancelled, or overtaken by another
  Run_.reset();
  ShowFitting(false);
  const std::string path = FittingFile_.toStdString();
  if (reply.Error) {
    Fail(Utf8(design::FitErrorText(*reply.Error, FittingModel_, path, Data_.Points, design::TFitWording::Window)));
  } else if (!reply.Fit) {
    Fail(QStringLiteral("The fit failed: %1").arg(Utf8(reply.Failure)));
  } else {
    // FittedFile_ is set together with Fit_, so Save names the file this fit came from.
    Fit_ = reply.Fit;
    FittedFile_ = FittingFile_;
    ShowFit();
    SaveButton->setEnabled(!NameEdit->text().trimmed().isEmpty());
  }
  // Fit_ was reset when this run started, so it has a value here only if this very run succeeded.
  emit FitEnded(Fit_.has_value());
}

// Needs Fit_ to be set and Data_ to hold the points it was made from. The parameter descriptions
// and fit.Values are in the same order, so one index serves both.
void TFitDialog::ShowFit() {
  const melt::TModelFit& fit = *Fit_;
  const auto infos = melt::FitParameters(fit.Model);
  ParameterTable->setRowCount(static_cast<int>(infos.size()));
  for (std::size_t i = 0; i < infos.size(); ++i) {
    const int row = static_cast<int>(i);
    ParameterTable->setItem(row, 0, new QTableWidgetItem(Utf8(infos[i].Name)));
    auto* value = new QTableWidgetItem(Significant(fit.Values[i].Value, 6));
    value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ParameterTable->setItem(row, 1, value);
    ParameterTable->setItem(row, 2, new QTableWidgetItem(RoleText(fit.Values[i])));
    ParameterTable->setItem(row, 3, new QTableWidgetItem(UnitText(infos[i].Unit)));
  }

  const design::TRheometerPoint& worst = Data_.Points[fit.Worst];
  QStringList temperatures;
  for (const double T : fit.Temperatures) temperatures << Significant(T, 6);
  // A residual is a difference of logarithms, so its exponential is a ratio: 0.05 gives +5.1 % and
  // -0.05 gives -4.9 %.
  const double percent = (std::exp(fit.Residuals[fit.Worst]) - 1) * 100;
  // An arg call with one value fills the lowest placeholder left, and one with several fills the
  // next ones in a single pass, so the calls must stay in the order of the numbers. The RMS is
  // called "about" a percentage because 100 times a logarithm comes close to one only while it is
  // small. A negative percentage brings its own sign; just the plus is added.
  SummaryLabel->setText(
      QStringLiteral(
          "%1 points at %2 \u00b0C\nR\u00b2 in ln(viscosity) %3\nRMS of ln residuals %4 (about %5 %)\n"
          "Worst point: line %6, %7 1/s at %8 \u00b0C, measured %9 Pa\u00b7s, fitted %10 Pa\u00b7s (%11%12 %)")
          .arg(fit.Points)
          .arg(temperatures.join(QStringLiteral(", ")), Significant(fit.R2, 6), Significant(fit.RmsLog, 3),
               Significant(fit.RmsLog * 100, 2))
          .arg(worst.Line)
          .arg(Significant(worst.ShearRate, 6), Significant(worst.Temperature, 6), Significant(worst.Viscosity, 6),
               Significant(fit.Fitted[fit.Worst], 6), percent >= 0 ? QStringLiteral("+") : QString(),
               Significant(percent, 2)));

  // The chart: the points and the law from half the lowest shear rate to
  // twice the highest, one colour per temperature.
  QChart* chart = ChartView->chart();
  chart->setTitle(QStringLiteral("%1 fit").arg(ModelTitle(fit.Model)));
  // The search for the extremes starts from the first point, so there must be at least one.
  double lowRate = Data_.Points.front().ShearRate, highRate = lowRate;
  double lowEta = Data_.Points.front().Viscosity, highEta = lowEta;
  for (const design::TRheometerPoint& p : Data_.Points) {
    lowRate = std::min(lowRate, p.ShearRate);
    highRate = std::max(highRate, p.ShearRate);
    lowEta = std::min(lowEta, p.Viscosity);
    highEta = std::max(highEta, p.Viscosity);
  }
  // Data from 1 to 1000 1/s are thus drawn with a curve from 0.5 to 2000.
  lowRate /= 2;
  highRate *= 2;
  auto* x = new QLogValueAxis;
  x->setTitleText(QStringLiteral("Shear rate, 1/s"));
  x->setLabelFormat(QStringLiteral("%g"));
  x->setBase(10);
  x->setMinorTickCount(-1);
  auto* y = new QLogValueAxis;
  y->setTitleText(QStringLiteral("Viscosity, Pa\u00b7s"));
  y->setLabelFormat(QStringLiteral("%g"));
  y->setBase(10);
  y->setMinorTickCount(-1);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  constexpr int kCurvePoints = 80;
  for (std::size_t t = 0; t < fit.Temperatures.size(); ++t) {
    const double T = fit.Temperatures[t];
    const QColor colour = TemperatureColour(t, fit.Temperatures.size());
    auto* measured = new QScatterSeries;
    measured->setName(QStringLiteral("%1 \u00b0C").arg(Significant(T, 6)));
    measured->setColor(colour);
    measured->setBorderColor(colour);
    measured->setMarkerSize(7);
    // The comparison is exact: a point is drawn only if its temperature is the very number listed
    // in fit.Temperatures. Rounding either side would lose points from the chart.
    for (const design::TRheometerPoint& p : Data_.Points)
      if (p.Temperature == T) measured->append(p.ShearRate, p.Viscosity);
    auto* fitted = new QLineSeries;
    fitted->setColor(colour);
    for (int k = 0; k <= kCurvePoints; ++k) {
      // Steps by a constant factor, which looks even on the logarithmic axis. From 0.5 to 2000 the
      // steps k = 0, 40 and 80 give 0.5, about 31.6 and 2000.
      const double rate = lowRate * std::pow(highRate / lowRate, static_cast<double>(k) / kCurvePoints);
      try {
        const double eta = melt::FittedViscosity(fit, rate, T);
        // A logarithmic axis has no place for zero or negative values. Written as a negation, the
        // test also leaves out NaN.
        if (!(eta > 0) || !std::isfinite(eta)) continue;
        fitted->append(rate, eta);
        // The curve reaches beyond the measured rates, so its viscosities can widen the range of
        // the y axis as well.
        lowEta = std::min(lowEta, eta);
        highEta = std::max(highEta, eta);
      } catch (const std::exception&) {
        // a rate where the law has no value is left out of the line
      }
    }
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(fitted), static_cast<QAbstractSeries*>(measured)}) {
      // A series must belong to the chart before an axis can be attached to it.
      chart->addSeries(series);
      series->attachAxis(x);
      series->attachAxis(y);
    }
    // One legend entry per temperature: the points' marker stands for both.
    for (QLegendMarker* marker : chart->legend()->markers(fitted)) marker->setVisible(false);
  }
  // Whole decades around the data, so the axes end near it.
  x->setRange(std::pow(10, std::floor(std::log10(lowRate))), std::pow(10, std::ceil(std::log10(highRate))));
  // For rates from 0.5 to 2000 the logarithms -0.3 and 3.3 are rounded outwards to -1 and 4, so
  // the x axis runs from 0.1 to 10000. The ranges are set last because the loop above may still
  // widen the viscosities.
  y->setRange(std::pow(10, std::floor(std::log10(lowEta))), std::pow(10, std::ceil(std::log10(highEta))));
}

// Writes the current fit to the user's material library under the trimmed name and reports whether
// it replaced an entry there. Returns false with a message when there is no fit, no name or the
// library raises a fault.
bool TFitDialog::Save() {
  const QString name = NameEdit->text().trimmed();
  if (!Fit_ || name.isEmpty()) {
    Fail(Fit_ ? QStringLiteral("Name the material to save it.") : QStringLiteral("Fit the data first."));
    return false;
  }
  try {
    // The source text is made from the data and file kept with the fit, not from what the file
    // field holds now.
    const design::TMaterial material =
        design::MaterialFromFit(*Fit_, name.toStdString(), FamilyEdit->text().trimmed().toStdString(),
                                design::FitSource(*Fit_, Data_, FittedFile_.toStdString(), "Morvane's Fit from data"));
    const std::filesystem::path library = design::UserMaterialsPath();
    const bool replaced = design::AddUserMaterial(library, material);
    SavedLabel->setText(QStringLiteral("%1 \"%2\" in %3")
                            .arg(replaced ? QStringLiteral("Replaced") : QStringLiteral("Saved"), name,
                                 QString::fromStdString(library.string())));
    SavedLabel->show();
    MessageLabel->hide();
  } catch (const TFault& e) {
    // A library's fault names no figure in units.
    Fail(QStringLiteral("The material is not saved: %1").arg(Utf8(FaultText(e, melt::TUnitSystem::Legacy, '.'))));
    return false;
  }
  // Emitted after the material has been added, so a listener that reads the library again can find
  // it under this name.
  emit Saved(name);
  return true;
}

}  // namespace morvane::ui
