#pragma once
// The Characteristics window's melt panel and Analysis tab: the panel's
// values reach the study state and the chart (its curves and operating
// points are the melt library's and the study library's for the melt), a
// bad entry keeps the last good melt and says why, the Analysis tab shows
// melt::AnalyzeDesign's figures as the command line formats them, follows
// every change and shows a fault, and design files keep the melt.
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <cmath>
#include <memory>
#include <tuple>

#include "design/DesignFile.h"
#include "melt/Analysis.h"
#include "melt/MeltModels.h"
#include "melt/Units.h"
#include "model/FloatFault.h"
#include "model/NumberReader.h"
#include "report/FormatFixed.h"
#include "study/AnalysisPressure.h"
#include "study/Die.h"
#include "study/MeltOperatingPoint.h"
#include "study/OperatingPoint.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AnalysisTab.h"
#include "ui/CharacteristicChart.h"
#include "ui/CharacteristicsWindow.h"
#include "ui/DieEditor.h"
#include "ui/FieldText.h"
#include "ui/FitDialog.h"
#include "ui/MainMenu.h"
#include "ui/MeltPanel.h"
#include "ui/MorvaneMain.h"
#include "ui/OutputChart.h"
#include "ui/ProgramSettings.h"
#include "ui/StudyState.h"
#include "ui/StudyWindowsBuiltIn.h"
#include "ui/WorkerRun.h"

using namespace morvane;
using namespace morvane::ui;
using melt::TMeltVariable;

namespace {

// Types `text` into a field as a user does (every key an edit).
void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  if (text.isEmpty()) {
    QTest::keyClick(edit, Qt::Key_Delete);
  } else {
    QTest::keyClicks(edit, text);
  }
}

// Puts `text` into a field in one edit, as a paste does.
void Paste(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  edit->insert(text);
}

QString Fixed(double value, int decimals) { return QString::fromStdString(FormatFixed(value, 12, decimals)); }

const TChartLine* CurrentLine(const TChartData& data, TChartLineKind kind) {
  for (const TChartLine& line : data.Lines) {
    if (line.Kind == kind && line.Current) return &line;
  }
  return nullptr;
}

}  // namespace

class TestMeltAnalysis : public test::TWindowTest {
  Q_OBJECT

  TCharacteristicsWindow& OpenWindow() {
    Form_ = new TForm1(Presenter_);
    Form_->show();
    Form_->Menu->ShowCharacteristics();
    auto* window = qobject_cast<TCharacteristicsWindow*>(Form_->Menu->Characteristics());
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(window);
    return *window;
  }

  TStudyState& State() { return Form_->Menu->State(); }

  // Waits until the Analysis tab shows the state as it stands.
  static bool Settled(TAnalysisTab& tab) {
    return QTest::qWaitFor([&] { return !tab.Pending(); }, 10000);
  }

  // Waits (bounded: a guard against a hang) until the fit on its way has
  // arrived or was refused.
  static bool FitArrived(TFitDialog& dialog) {
    return QTest::qWaitFor([&] { return !dialog.Fitting(); }, 60000);
  }

  // Fit() and its outcome: whether it gave a fit.
  static bool Fitted(TFitDialog& dialog) { return dialog.Fit() && FitArrived(dialog) && dialog.Result().has_value(); }

  // Waits (bounded) until the worker is done with `run`.
  static bool Ended(const std::shared_ptr<const TWorkerRun>& run) {
    return QTest::qWaitFor([&] { return run->Ended.load(); }, 60000);
  }

  // Rheometer data that take the fit seconds: 20,000 points of a
  // Carreau-Yasuda melt at three temperatures, with a little scatter.
  QString SlowFitData() const {
    QString path = Dir_->FilePath(QStringLiteral("many.csv"));
    QByteArray csv = "shear_rate,viscosity,temperature\n";
    for (int i = 0; i < 20000; ++i) {
      const double T = 180 + 20 * (i % 3);
      const int step = i / 3;  // the same rate at the three temperatures
      const double rate = std::pow(10.0, -1 + 5.0 * step / 6667.0);
      const double shift = std::exp(-0.01 * (T - 200));
      const double eta = 5000 * shift * std::pow(1 + std::pow(0.5 * shift * rate, 0.7), (0.35 - 1) / 0.7) *
                         (1 + 0.03 * std::sin(i * 0.7));
      csv +=
          QByteArray::number(rate, 'g', 8) + ',' + QByteArray::number(eta, 'g', 8) + ',' + QByteArray::number(T) + '\n';
    }
    test::WriteFile(path, csv);
    return path;
  }

  // The power-law melt the tests use: m = 20000 P s^(n-1), n = 0.4, at 220 degC
  // over a reference of 200 degC with b = 0.01/K, clearance 0.02 cm.
  static void EnterPowerLaw(TMeltPanel& panel) {
    panel.ModelBox->setCurrentIndex(1);
    Type(panel.Edit(TMeltVariable::Consistency), QStringLiteral("20000"));
    Type(panel.Edit(TMeltVariable::FlowIndex), QStringLiteral("0.4"));
    Type(panel.Edit(TMeltVariable::MeltTemperature), QStringLiteral("220"));
    Type(panel.Edit(TMeltVariable::ReferenceTemperature), QStringLiteral("200"));
    Type(panel.Edit(TMeltVariable::TemperatureSensitivity), QStringLiteral("0.01"));
    Type(panel.Edit(TMeltVariable::FlightClearance), QStringLiteral("0.02"));
  }

 private slots:
  void initTestCase() {
    UseStudyWindowMakers(&BuiltInStudyWindowMakers());
    // The materials picker reads the shipped library and a user's one of its own here.
    qputenv("XDG_DATA_HOME", UseOwnSettings().toUtf8());
  }

  void init() {
    QVERIFY(StartTest());
    ProgramSettings().remove(QStringLiteral("Units"));
  }

  void cleanup() {
    const QStringList unexpected = FinishTest();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QStringLiteral(", "))));
  }

  // The material picker lists the library, finds a grade by its family,
  // fills the panel from it with its source, and marks the melt edited from
  // it once a value changes; a grade without a viscosity law is refused and
  // leaves the melt as it was.
  void materialPickerFillsThePanel() {
    TCharacteristicsWindow& window = OpenWindow();
    TMeltPanel& panel = *window.Melt;
    QVERIFY(panel.MaterialBox->isEnabled());
    panel.MaterialBox->completer()->setCompletionPrefix(QStringLiteral("pe-ld"));  // LDPE's family
    QVERIFY(panel.MaterialBox->completer()->completionCount() >= 1);
    QVERIFY(panel.MaterialBox->completer()->currentCompletion().startsWith(QStringLiteral("LDPE")));
    const int ldpe = panel.MaterialBox->findData(QStringLiteral("LDPE"));
    QVERIFY(ldpe > 0);
    panel.MaterialBox->setCurrentIndex(ldpe);
    QCOMPARE(panel.Message(), QString());
    const melt::TMelt& m = State().Melt().Melt;
    QCOMPARE(m.Model, melt::TMeltModel::PowerLaw);
    QCOMPARE(m.Consistency, 1359900.0);  // 135990 Pa s^n
    QCOMPARE(m.FlowIndex, 0.3286);
    QCOMPARE(panel.Edit(TMeltVariable::FlowIndex)->text(), QStringLiteral("0.3286"));
    QCOMPARE(panel.Material(), std::string("LDPE"));
    QVERIFY(panel.MaterialLabel->isVisibleTo(&panel));
    QVERIFY(panel.MaterialLabel->text().startsWith(QStringLiteral("From LDPE: N. S. Rao")));
    Type(panel.Edit(TMeltVariable::FlowIndex), QStringLiteral("0.35"));
    QCOMPARE(State().Melt().Melt.FlowIndex, 0.35);
    QVERIFY(panel.EditedFromMaterial());
    QCOMPARE(panel.MaterialLabel->text(), QStringLiteral("Edited from LDPE"));
    // PC has no cited viscosity law: refused by name, the melt kept.
    panel.MaterialBox->setCurrentIndex(panel.MaterialBox->findData(QStringLiteral("PC")));
    QVERIFY(panel.Message().contains(QStringLiteral("\"PC\" has no viscosity model")));
    QCOMPARE(State().Melt().Melt.FlowIndex, 0.35);
    QCOMPARE(panel.Material(), std::string());
  }

  // Fit from data: the worked example's LDPE points give Rao's constants back
  // in the table, a chart per temperature, and saved under a name the grade
  // is in the picker at once, picked and in the panel. The user's library
  // is this test's own.
  void fitFromDataSavesAMaterialThePickerPicks() {
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", Dir_->Path().toUtf8());
    struct TRestore {
      QByteArray Value;
      ~TRestore() { qputenv("XDG_DATA_HOME", Value); }
    } restore{savedXdg};
    TCharacteristicsWindow& window = OpenWindow();
    TMeltPanel& panel = *window.Melt;
    QPointer<TFitDialog> dialog = panel.OpenFitDialog();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!dialog->SaveButton->isEnabled());
    dialog->FileEdit->setText(QStringLiteral(MORVANE_SOURCE_DIR "/docs/examples/ldpe-power-law.csv"));
    dialog->ModelBox->setCurrentIndex(dialog->ModelBox->findData(QStringLiteral("power-law")));
    Type(dialog->ReferenceEdit, QStringLiteral("0"));
    QTest::mouseClick(dialog->FitButton, Qt::LeftButton);
    QVERIFY(FitArrived(*dialog));
    QVERIFY2(dialog->Result().has_value(), qPrintable(dialog->MessageLabel->text()));
    QCOMPARE(dialog->ParameterTable->rowCount(), 4);
    QCOMPARE(dialog->ParameterTable->item(0, 0)->text(), QStringLiteral("m"));
    QCOMPARE(dialog->ParameterTable->item(0, 1)->text(), QStringLiteral("133659"));  // as the command line's report
    QCOMPARE(dialog->ParameterTable->item(3, 2)->text(), QStringLiteral("given"));
    QVERIFY(dialog->SummaryLabel->text().contains(QStringLiteral("39 points at 180, 200, 220 \u00b0C")));
    int scatter = 0;
    for (QAbstractSeries* series : dialog->ChartView->chart()->series())
      if (qobject_cast<QScatterSeries*>(series) != nullptr) ++scatter;
    QCOMPARE(scatter, 3);
    QVERIFY(!dialog->SaveButton->isEnabled());  // no name yet
    Type(dialog->NameEdit, QStringLiteral("LDPE refit"));
    QVERIFY(dialog->SaveButton->isEnabled());
    QTest::mouseClick(dialog->SaveButton, Qt::LeftButton);
    QVERIFY(dialog->SavedLabel->text().startsWith(QStringLiteral("Saved \"LDPE refit\" in ")));
    QVERIFY(QFileInfo::exists(Dir_->FilePath(QStringLiteral("morvane/materials.json"))));
    QCOMPARE(panel.Material(), std::string("LDPE refit"));
    QCOMPARE(panel.MaterialBox->currentData().toString(), QStringLiteral("LDPE refit"));
    QCOMPARE(State().Melt().Melt.Model, melt::TMeltModel::PowerLaw);
    QCOMPARE(State().Melt().Melt.FlowIndex, dialog->Result()->Values[1].Value);
    QVERIFY(panel.MaterialLabel->text().contains(QStringLiteral("ldpe-power-law.csv (39 points")));
    dialog->close();
    QTRY_VERIFY(dialog.isNull());
  }

  // What cannot be fitted says why in the dialog's own words, and leaves
  // nothing to save; changing the file forgets a fit.
  void fitFromDataRefusesWithItsReason() {
    const QString bad = Dir_->FilePath(QStringLiteral("bad.csv"));
    test::WriteFile(bad, "shear_rate,viscosity,temperature\n10,abc,200\n");
    TCharacteristicsWindow& window = OpenWindow();
    std::unique_ptr<TFitDialog> dialog(window.Melt->OpenFitDialog());
    const QString ps = QStringLiteral(MORVANE_SOURCE_DIR "/docs/examples/ps-cross-wlf.csv");
    struct TCase {
      QString File;
      QString Model;
      QString D2;
      QString Message;
    };
    for (const TCase& c :
         {TCase{bad, QStringLiteral("power-law"), QString(),
                QStringLiteral("bad.csv:2: the viscosity \"abc\" is not a number")},
          TCase{ps, QStringLiteral("cross-wlf"), QString(),
                QStringLiteral("The Cross-WLF fit needs D2, the WLF temperature (degC).")},
          TCase{ps, QStringLiteral("cross-wlf"), QStringLiteral("250"),
                QStringLiteral("every point must lie at or above D2 = 250 degC.")},
          TCase{ps, QStringLiteral("cross-wlf"), QStringLiteral("hot"), QStringLiteral("D2 is not a number: \"hot\".")},
          TCase{QString(), QStringLiteral("power-law"), QString(), QStringLiteral("Choose the rheometer data")}}) {
      dialog->ModelBox->setCurrentIndex(dialog->ModelBox->findData(c.Model));
      dialog->FileEdit->setText(c.File);
      dialog->WlfD2Edit->setText(c.D2);
      QVERIFY(!Fitted(*dialog));
      QVERIFY2(dialog->MessageLabel->text().contains(c.Message), qPrintable(dialog->MessageLabel->text()));
      QVERIFY(!dialog->MessageLabel->text().contains(QStringLiteral("--")));
      QVERIFY(!dialog->SaveButton->isEnabled());
    }
    dialog->ModelBox->setCurrentIndex(dialog->ModelBox->findData(QStringLiteral("cross-wlf")));
    dialog->FileEdit->setText(ps);
    dialog->WlfD2Edit->setText(QStringLiteral("100"));
    dialog->NameEdit->setText(QStringLiteral("PS refit"));
    QVERIFY(Fitted(*dialog));
    QVERIFY(dialog->SaveButton->isEnabled());
    Type(dialog->FileEdit, bad);
    QVERIFY(!dialog->Result().has_value());
    QVERIFY(!dialog->SaveButton->isEnabled());
  }

  // The dialog saves through the library's own check: a family or a name
  // that a terminal would act on, or that reorders the text, is not saved.
  void fitFromDataSavesOnlyPrintableText() {
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", Dir_->Path().toUtf8());
    struct TRestore {
      QByteArray Value;
      ~TRestore() { qputenv("XDG_DATA_HOME", Value); }
    } restore{savedXdg};
    TCharacteristicsWindow& window = OpenWindow();
    std::unique_ptr<TFitDialog> dialog(window.Melt->OpenFitDialog());
    dialog->FileEdit->setText(QStringLiteral(MORVANE_SOURCE_DIR "/docs/examples/ldpe-power-law.csv"));
    dialog->ModelBox->setCurrentIndex(dialog->ModelBox->findData(QStringLiteral("power-law")));
    Type(dialog->ReferenceEdit, QStringLiteral("0"));
    QVERIFY(Fitted(*dialog));
    struct TCase {
      QString Name;
      QString Family;
      QString Message;
    };
    for (const TCase& c : {TCase{QStringLiteral("LDPE refit"), QStringLiteral("X\u0007\u001b]0;pwned\u0007"),
                                 QStringLiteral("family must not hold the control character U+0007")},
                           TCase{QStringLiteral("LDPE\u202erefit"), QStringLiteral("PE-LD"),
                                 QStringLiteral("the name must not hold U+202E")}}) {
      Paste(dialog->NameEdit, c.Name);
      Paste(dialog->FamilyEdit, c.Family);
      QVERIFY(!dialog->Save());
      QVERIFY2(dialog->MessageLabel->text().contains(c.Message), qPrintable(dialog->MessageLabel->text()));
      QVERIFY(!QFileInfo::exists(Dir_->FilePath(QStringLiteral("morvane/materials.json"))));
    }
    Paste(dialog->FamilyEdit, QStringLiteral("PE-LD \u00b5"));
    Paste(dialog->NameEdit, QStringLiteral("LDPE refit"));
    QVERIFY2(dialog->Save(), qPrintable(dialog->MessageLabel->text()));
    QVERIFY(QFileInfo::exists(Dir_->FilePath(QStringLiteral("morvane/materials.json"))));
  }

  // The fit runs off the window's thread: Fit() comes back with the fit on
  // its way, the dialog says so and answers events; Cancel drops the fit at
  // once and its worker, told to stop, ends unfinished. Closing the dialog
  // while a fit runs does the same, and the dialog goes at once.
  void aFitCanBeCancelledAndClosingCancelsIt() {
    TCharacteristicsWindow& window = OpenWindow();
    QPointer<TFitDialog> dialog = window.Melt->OpenFitDialog();
    dialog->FileEdit->setText(SlowFitData());
    dialog->ModelBox->setCurrentIndex(dialog->ModelBox->findData(QStringLiteral("carreau-yasuda")));
    dialog->NameEdit->setText(QStringLiteral("Never saved"));
    QVERIFY(dialog->Fit());
    QVERIFY(dialog->Fitting());
    QVERIFY(dialog->CancelButton->isEnabled());
    QVERIFY(!dialog->FitButton->isEnabled());
    QVERIFY2(dialog->StatusLabel->text().startsWith(QStringLiteral("Fitting 20000 points")),
             qPrintable(dialog->StatusLabel->text()));
    bool answered = false;
    QTimer::singleShot(0, dialog, [&] { answered = true; });
    QVERIFY(QTest::qWaitFor([&] { return answered; }, 10000));
    const std::shared_ptr<const TWorkerRun> cancelled = dialog->CurrentRun();
    QVERIFY(cancelled && cancelled->Begun.load());
    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    QVERIFY(!dialog->Fitting());
    QVERIFY(cancelled->Stop.load());
    QCOMPARE(dialog->StatusLabel->text(), QStringLiteral("The fit is cancelled."));
    QVERIFY(dialog->FitButton->isEnabled());
    QVERIFY(!dialog->CancelButton->isEnabled());
    QVERIFY(Ended(cancelled));
    QVERIFY(cancelled->Stopped.load());
    QCoreApplication::processEvents();
    QVERIFY(!dialog->Result().has_value());
    QVERIFY(!dialog->SaveButton->isEnabled());
    QVERIFY(dialog->MessageLabel->isHidden());

    QVERIFY(dialog->Fit());
    const std::shared_ptr<const TWorkerRun> closed = dialog->CurrentRun();
    QVERIFY(closed != cancelled);
    QVERIFY(QTest::qWaitFor([&] { return closed->Begun.load(); }, 10000));
    dialog->close();
    QVERIFY(closed->Stop.load());
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(Ended(closed));
    QVERIFY(closed->Stopped.load());
  }

  // A design saved after picking a grade keeps its name with the values as
  // they stand; opened again, the panel shows the grade, edited or not.
  void designFileKeepsThePickedMaterial() {
    TCharacteristicsWindow& window = OpenWindow();
    TMeltPanel& panel = *window.Melt;
    panel.MaterialBox->setCurrentIndex(panel.MaterialBox->findData(QStringLiteral("LDPE")));
    QCOMPARE(State().Material(), std::string("LDPE"));
    const QString picked = Dir_->FilePath(QStringLiteral("picked.json"));
    QVERIFY(Form_->Menu->SaveDesign(picked));
    Type(panel.Edit(TMeltVariable::FlowIndex), QStringLiteral("0.35"));
    const QString edited = Dir_->FilePath(QStringLiteral("edited.json"));
    QVERIFY(Form_->Menu->SaveDesign(edited));
    const design::TDesignFile file = design::LoadDesign(edited.toStdString());
    QCOMPARE(file.Material, std::string("LDPE"));
    QCOMPARE(file.Design.Melt.Melt.FlowIndex, 0.35);

    panel.MaterialBox->setCurrentIndex(0);  // no material
    QCOMPARE(State().Material(), std::string());
    const QString none = Dir_->FilePath(QStringLiteral("none.json"));
    QVERIFY(Form_->Menu->SaveDesign(none));
    QCOMPARE(design::LoadDesign(none.toStdString()).Material, std::string());

    QVERIFY(Form_->Menu->OpenDesign(edited));
    QCOMPARE(State().Material(), std::string("LDPE"));
    QCOMPARE(panel.Material(), std::string("LDPE"));
    QVERIFY(panel.EditedFromMaterial());
    QCOMPARE(panel.MaterialLabel->text(), QStringLiteral("Edited from LDPE"));
    QVERIFY(Form_->Menu->OpenDesign(picked));
    QVERIFY(!panel.EditedFromMaterial());
    QVERIFY(panel.MaterialLabel->text().startsWith(QStringLiteral("From LDPE: N. S. Rao")));
    QVERIFY(Form_->Menu->OpenDesign(none));
    QCOMPARE(panel.Material(), std::string());
    QCOMPARE(State().Material(), std::string());
  }

  // A grade whose melt needs a temperature (PS's Cross-WLF law) and has none
  // flows at the middle of its processing window, and the panel says so; a
  // temperature already entered stays.
  void aMaterialsWindowGivesTheMissingMeltTemperature() {
    TCharacteristicsWindow& window = OpenWindow();
    TMeltPanel& panel = *window.Melt;
    panel.MaterialBox->setCurrentIndex(panel.MaterialBox->findData(QStringLiteral("PS Styron 678E")));
    QCOMPARE(panel.Message(), QString());
    QCOMPARE(State().Melt().Melt.Model, melt::TMeltModel::CrossWlf);
    QCOMPARE(State().Melt().Melt.Temperature, std::optional<double>(225.0));
    QCOMPARE(panel.Edit(TMeltVariable::MeltTemperature)->text(), QStringLiteral("225.0"));
    QVERIFY2(panel.MaterialLabel->text().endsWith(
                 QStringLiteral("\nMelt temperature 225 °C: the middle of PS Styron 678E's processing window, "
                                "170–280 °C.")),
             qPrintable(panel.MaterialLabel->text()));
    Type(panel.Edit(TMeltVariable::MeltTemperature), QStringLiteral("240"));
    panel.MaterialBox->setCurrentIndex(panel.MaterialBox->findData(QStringLiteral("LDPE")));
    QCOMPARE(State().Melt().Melt.Temperature, std::optional<double>(240.0));
    QVERIFY(!panel.MaterialLabel->text().contains(QStringLiteral("processing window")));
  }

  // A temperature sensitivity shifts the viscosity from a stated reference:
  // the field starts empty, and a sensitivity without one is refused in the
  // window's words (no command-line option named) and reaches no state.
  void aSensitivityNeedsAStatedReference() {
    TCharacteristicsWindow& window = OpenWindow();
    TMeltPanel& panel = *window.Melt;
    QCOMPARE(panel.Edit(TMeltVariable::ReferenceTemperature)->text(), QString());
    panel.ModelBox->setCurrentIndex(1);
    Type(panel.Edit(TMeltVariable::Consistency), QStringLiteral("20000"));
    Type(panel.Edit(TMeltVariable::FlowIndex), QStringLiteral("0.4"));
    QCOMPARE(panel.Message(), QString());
    QCOMPARE(State().Melt().Melt.Model, melt::TMeltModel::PowerLaw);
    Type(panel.Edit(TMeltVariable::TemperatureSensitivity), QStringLiteral("0.01"));
    QCOMPARE(panel.Message(), QStringLiteral("A temperature sensitivity needs a reference temperature: enter T0, the "
                                             "temperature at which the melt has the viscosity or consistency given."));
    QVERIFY(!panel.Message().contains(QStringLiteral("--")));
    QVERIFY(panel.Refused());
    QCOMPARE(State().Melt().Melt.TemperatureSensitivity, 0.0);
    Type(panel.Edit(TMeltVariable::ReferenceTemperature), QStringLiteral("200"));
    QCOMPARE(panel.Message(), QString());
    QCOMPARE(State().Melt().Melt.TemperatureSensitivity, 0.01);
    QCOMPARE(State().Melt().Melt.ReferenceTemperature, 200.0);
  }

  // The combo box lists every model; each shows only its own fields, and a
  // Cross-WLF melt typed in reaches the state (needing its temperature).
  void everyModelShowsItsOwnFields() {
    TCharacteristicsWindow& window = OpenWindow();
    TMeltPanel& panel = *window.Melt;
    QCOMPARE(panel.ModelBox->count(), int(std::size(melt::kMeltModels)));
    for (int i = 0; i < panel.ModelBox->count(); ++i) {
      panel.ModelBox->setCurrentIndex(i);
      const melt::TMeltModel model = melt::kMeltModels[i];
      QCOMPARE(panel.ModelBox->itemData(i).toString().toStdString(), std::string(melt::MeltModelName(model)));
      QCOMPARE(panel.ModelBox->itemText(i).toStdString(), std::string(melt::MeltModelInfo(model).Title));
      for (const melt::TMeltVariableInfo& v : melt::kMeltVariables) {
        QCOMPARE(panel.Edit(v.Id)->isVisibleTo(&panel), melt::UsesVariable(v, model));
        QCOMPARE(panel.Edit(v.Id)->isEnabled(), melt::UsesVariable(v, model));
      }
    }
    panel.ModelBox->setCurrentIndex(3);
    Type(panel.Edit(TMeltVariable::FlowIndex), QStringLiteral("0.252"));
    Type(panel.Edit(TMeltVariable::CrossStress), QStringLiteral("308000"));
    Type(panel.Edit(TMeltVariable::WlfD1), QStringLiteral("4.76e11"));
    Type(panel.Edit(TMeltVariable::WlfD2), QStringLiteral("100"));
    Type(panel.Edit(TMeltVariable::WlfA1), QStringLiteral("25.7"));
    Type(panel.Edit(TMeltVariable::WlfA2), QStringLiteral("61.06"));
    QCOMPARE(panel.Message(),
             QStringLiteral("A Cross-WLF melt has no reference temperature: give its melt temperature."));
    QVERIFY(State().Melt().Melt.Model != melt::TMeltModel::CrossWlf);
    Type(panel.Edit(TMeltVariable::MeltTemperature), QStringLiteral("230"));
    QCOMPARE(panel.Message(), QString());
    const melt::TMelt& m = State().Melt().Melt;
    QCOMPARE(m.Model, melt::TMeltModel::CrossWlf);
    QCOMPARE(m.CrossStress, 308000.0);
    QCOMPARE(m.WlfD2, std::optional<double>(100.0));
    QCOMPARE(m.Temperature, std::optional<double>(230.0));
    // A change of one constant alone reaches the state (and so the chart).
    Type(panel.Edit(TMeltVariable::CrossStress), QStringLiteral("400000"));
    QCOMPARE(State().Melt().Melt.CrossStress, 400000.0);
    Type(panel.Edit(TMeltVariable::WlfA1), QStringLiteral("26"));
    QCOMPARE(State().Melt().Melt.WlfA1, 26.0);
  }

  // The panel's values become the state's melt; the chart's curves are the
  // melt's screw flow less leakage and its operating points the study library's.
  // Choosing a model fills each of its row's parameters with the row's
  // start, the design's viscosity or a number, and leaves the others for the
  // user; a model whose starts make a whole melt reaches the state with them.
  void eachModelStartsFromItsRow() {
    TCharacteristicsWindow& window = OpenWindow();
    TMeltPanel& panel = *window.Melt;
    const double viscosity = (*State().InputValues())[TInput::Viscosity];
    for (const melt::TMeltModelInfo& row : melt::kMeltModelRows) {
      const std::string trace(row.Name);
      // Every law's own fields empty, as a panel that has shown no other model.
      for (const melt::TMeltModelInfo& other : melt::kMeltModelRows)
        for (const melt::TMeltParameter& p : other.Parameters) panel.Edit(p.Variable)->clear();
      panel.ModelBox->setCurrentIndex(
          panel.ModelBox->findData(QString::fromUtf8(row.Name.data(), qsizetype(row.Name.size()))));
      QCOMPARE(panel.ModelBox->currentText().toStdString(), std::string(row.Title));
      bool whole = true;
      for (const melt::TMeltParameter& p : row.Parameters) {
        const QString text = panel.Edit(p.Variable)->text();
        QVERIFY2(panel.Edit(p.Variable)->isVisibleTo(&panel), trace.c_str());
        if (p.Start == melt::TParameterStart::Empty) {
          QVERIFY2(text.isEmpty(), trace.c_str());
          whole = false;
          continue;
        }
        const TNumberReading read = ReadNumber(text.toStdString());
        QVERIFY2(read, (trace + ": " + text.toStdString()).c_str());
        QCOMPARE(read.Value, p.Start == melt::TParameterStart::DesignViscosity ? viscosity : p.StartValue);
      }
      if (whole) {
        QCOMPARE(State().Melt().Melt.Model, row.Model);
        for (const melt::TMeltParameter& p : row.Parameters) {
          const double want = p.Start == melt::TParameterStart::DesignViscosity ? viscosity : p.StartValue;
          QCOMPARE(*melt::MeltVariableInfo(p.Variable).Get(State().Melt()), want);
        }
      }
    }
  }

  void panelValuesReachTheStateAndTheChart() {
    TCharacteristicsWindow& window = OpenWindow();
    window.Dies->AddButton->click();
    QVERIFY(!window.Melt->Edit(TMeltVariable::FlowIndex)->isEnabled());
    EnterPowerLaw(*window.Melt);
    QVERIFY(window.Melt->Edit(TMeltVariable::FlowIndex)->isEnabled());
    QCOMPARE(window.Melt->Message(), QString());
    const melt::TMeltOptions& melt = State().Melt();
    QCOMPARE(melt.Melt.Model, melt::TMeltModel::PowerLaw);
    QCOMPARE(melt.Melt.Consistency, 20000.0);
    QCOMPARE(melt.Melt.FlowIndex, 0.4);
    QCOMPARE(melt.Melt.Temperature, std::optional<double>(220.0));
    QCOMPARE(melt.Melt.ReferenceTemperature, 200.0);
    QCOMPARE(melt.Melt.TemperatureSensitivity, 0.01);
    QCOMPARE(melt.FlightClearance, 0.02);

    const study::TStudyDesign design = *State().Design();
    const study::TOperatingPoints expected = study::MeltOperatingPoint(design);
    const TChartData& data = window.Chart->Data();
    QVERIFY2(data.Note.empty(), data.Note.c_str());
    int checked = 0;
    for (const TChartMarker& marker : data.Markers) {
      if (!marker.Current) continue;
      const study::TOperatingPoint& point = marker.Mean ? expected.Mean : expected.Barrel;
      QCOMPARE(marker.Point.Pressure, point.Pressure);
      QCOMPARE(marker.Point.Output, point.Output);
      ++checked;
    }
    QCOMPARE(checked, 2);
    // The barrel curve: the melt's flow less leakage, from open to closed discharge.
    const melt::TMeltScrew screw(design.Inputs, design.Melt);
    const TChartLine* barrel = CurrentLine(data, TChartLineKind::ScrewBarrel);
    QVERIFY(barrel);
    QCOMPARE(barrel->Points.front().Flow, screw.Flow(0));
    QCOMPARE(barrel->Points.back().Flow, 0.0);
    QVERIFY(std::abs(screw.Flow(barrel->Points.back().Pressure)) <= 1e-9 * screw.Flow(0));
    const TChartPoint middle = barrel->Points[barrel->Points.size() / 2];
    QCOMPARE(middle.Flow, screw.Flow(middle.Pressure));
    // The die curve passes through the operating point.
    const TChartLine& die = data.Lines.back();
    QCOMPARE(die.Kind, TChartLineKind::Die);
    const study::TMeltDieTrain dies(design, screw);
    QVERIFY(std::abs(dies.Pressure(expected.Barrel.Flow) - expected.Barrel.Pressure) <=
            1e-9 * expected.Barrel.Pressure);
    QCOMPARE(die.Points[5].Pressure, dies.Pressure(die.Points[5].Flow));
  }

  // The report's melt (the default) draws the report's straight lines: power
  // law at m = viscosity, n = 1 draws the same screw line.
  void powerLawAtIndexOneIsTheNewtonianLine() {
    TCharacteristicsWindow& window = OpenWindow();
    QVERIFY(State().Melt().IsReportModel());
    window.Melt->ModelBox->setCurrentIndex(1);
    QCOMPARE(window.Melt->Edit(TMeltVariable::FlowIndex)->text(), QStringLiteral("1.0"));
    QCOMPARE(State().Melt().Melt.Model, melt::TMeltModel::PowerLaw);
    // Drawn as a curve now, but on the report's straight line.
    const study::TScrewLine line = study::ScrewLines(State().Design()->Inputs).Barrel;
    const std::vector<TChartPoint>& after = CurrentLine(window.Chart->Data(), TChartLineKind::ScrewBarrel)->Points;
    QVERIFY(after.size() > 2);
    for (const TChartPoint& p : after) QVERIFY(std::abs(p.Flow - line.Flow(p.Pressure)) <= 1e-9 * line.Drag);
    QVERIFY(std::abs(after.back().Pressure - line.ClosedDischargePressure()) <= 1e-9 * line.ClosedDischargePressure());
  }

  void badEntryKeepsTheLastMeltAndSaysWhy_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << int(TMeltVariable::FlowIndex) << "abc"
                             << "\"abc\" in the flow index n is not a number.";
    QTest::newRow("n above 1.5") << int(TMeltVariable::FlowIndex) << "2"
                                 << "The melt's flow index must lie in (0, 1.5] (got 2).";
    QTest::newRow("n zero") << int(TMeltVariable::FlowIndex) << "0"
                            << "The melt's flow index must lie in (0, 1.5] (got 0).";
    QTest::newRow("negative m") << int(TMeltVariable::Consistency) << "-5"
                                << "The melt's consistency must be above 0 P s^(n-1) (got -5).";
    QTest::newRow("negative clearance") << int(TMeltVariable::FlightClearance) << "-0.01"
                                        << "The flight clearance must be 0 cm or more.";
    QTest::newRow("zero heat capacity") << int(TMeltVariable::HeatCapacity) << "0"
                                        << "The heat capacity must be above 0 J/(g K).";
    // The melt has a sensitivity: its reference must be stated.
    QTest::newRow("empty reference") << int(TMeltVariable::ReferenceTemperature) << ""
                                     << "A temperature sensitivity needs a reference temperature: enter T0";
    // Read as the command line reads an option.
    QTest::newRow("blanks") << int(TMeltVariable::FlowIndex) << " 0.5 "
                            << "\" 0.5 \" in the flow index n has a blank in it.";
    QTest::newRow("exponent without digits") << int(TMeltVariable::FlowIndex) << "1e"
                                             << "\"1e\" in the flow index n is not a number.";
    QTest::newRow("nan") << int(TMeltVariable::ReferenceTemperature) << "nan"
                         << "\"nan\" in the reference temperature T0 is not a finite number.";
    QTest::newRow("below absolute zero") << int(TMeltVariable::ReferenceTemperature) << "-300"
                                         << "The reference temperature must be above absolute zero (got -300 degC).";
    QTest::newRow("shift beyond range") << int(TMeltVariable::TemperatureSensitivity) << "1e6"
                                        << "beyond the number range";
  }
  void badEntryKeepsTheLastMeltAndSaysWhy() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TCharacteristicsWindow& window = OpenWindow();
    window.Dies->AddButton->click();
    EnterPowerLaw(*window.Melt);
    TAnalysisTab& tab = *window.Analysis;
    QVERIFY(Settled(tab));
    const melt::TMeltOptions good = State().Melt();
    const std::vector<TChartMarker> markers = window.Chart->Data().Markers;
    const QString output = tab.Value(TAnalysisFigure::Output)->text();
    QLineEdit* edit = window.Melt->Edit(static_cast<TMeltVariable>(field));
    const QString before = edit->text();

    Paste(edit, text);
    QCOMPARE(edit->text(), text);
    QVERIFY2(window.Melt->Message().contains(message), qPrintable(window.Melt->Message()));
    QVERIFY(window.Melt->MessageLabel->isVisible());
    QCOMPARE(State().Melt().Melt.FlowIndex, good.Melt.FlowIndex);
    QCOMPARE(State().Melt().FlightClearance, good.FlightClearance);
    QCOMPARE(State().Melt().HeatCapacity, good.HeatCapacity);
    QCOMPARE(window.Chart->Data().Markers.size(), markers.size());
    QCOMPARE(window.Chart->Data().Markers.front().Point.Output, markers.front().Point.Output);
    QVERIFY(Settled(tab));
    QCOMPARE(tab.Value(TAnalysisFigure::Output)->text(), output);

    Type(edit, before);
    QCOMPARE(window.Melt->Message(), QString());
  }

  // The tab's texts are melt::AnalyzeDesign's figures, formatted as the
  // command line's table formats them, for the report's melt and a real one.
  void analysisShowsTheMeltLibrarysFigures_data() {
    QTest::addColumn<bool>("powerLaw");
    QTest::newRow("report's melt") << false;
    QTest::newRow("power law, shifted, clearance") << true;
  }
  void analysisShowsTheMeltLibrarysFigures() {
    QFETCH(bool, powerLaw);
    TCharacteristicsWindow& window = OpenWindow();
    window.Tabs->setCurrentIndex(1);  // the Analysis tab
    if (powerLaw) EnterPowerLaw(*window.Melt);
    TAnalysisTab& tab = *window.Analysis;
    QVERIFY(Settled(tab));
    QCOMPARE(tab.Message(), QString());
    const study::TStudyDesign design = *State().Design();
    const melt::TMeltAnalysis a = melt::AnalyzeDesign(design.Inputs, design.Melt);
    const std::vector<std::pair<TAnalysisFigure, QString>> expected = {
        {TAnalysisFigure::Drag, Fixed(a.Flow.Drag, 3)},
        {TAnalysisFigure::Net, Fixed(a.Flow.Net, 3)},
        {TAnalysisFigure::Leakage, Fixed(a.Flow.Leakage, 3)},
        {TAnalysisFigure::Output, Fixed(a.Flow.Output, 2)},
        {TAnalysisFigure::Shaft, Fixed(a.Power.Shaft, 3)},
        {TAnalysisFigure::Dissipation, Fixed(a.Power.Dissipation, 3)},
        {TAnalysisFigure::PressureWork, Fixed(a.Power.PressureWork, 3)},
        {TAnalysisFigure::Clearance, Fixed(a.Power.Clearance, 3)},
        {TAnalysisFigure::TemperatureRise, Fixed(*a.Power.TemperatureRise, 2)},
        {TAnalysisFigure::SpecificEnergy, Fixed(*a.Power.SpecificEnergy, 4)},
    };
    for (const auto& [figure, text] : expected) {
      QVERIFY2(tab.Value(figure)->text() == text,
               qPrintable(QStringLiteral("figure %1: %2 != %3").arg(int(figure)).arg(tab.Value(figure)->text(), text)));
    }
    QCOMPARE(powerLaw, a.Flow.Leakage > 0);
    QCOMPARE(tab.AuditTable->item(0, 0)->text(), QString::fromStdString(FormatFixed(a.Audit.DragFactorExact, 9, 5)));
    QCOMPARE(tab.AuditTable->item(1, 1)->text(),
             QString::fromStdString(FormatFixed(a.Audit.PressureFactorReport, 9, 5)));
    QCOMPARE(tab.AuditTable->item(2, 0)->text(), QString::fromStdString(FormatFixed(*a.Audit.WatsConverged, 9, 3)));
    QCOMPARE(tab.AuditTable->item(2, 2)->text(), QString::fromStdString(FormatFixed(*a.Audit.WatsDifference(), 6, 3)));
  }

  // The tab follows a field of the main window; a design that faults shows
  // the fault's message and no stale figures, and comes back when corrected.
  void analysisFollowsTheFieldsAndShowsAFault() {
    TCharacteristicsWindow& window = OpenWindow();
    TAnalysisTab& tab = *window.Analysis;
    QVERIFY(Settled(tab));
    Form_->Edit2->setText(QStringLiteral("0.35"));
    QVERIFY(Settled(tab));
    study::TStudyDesign design = *State().Design();
    QCOMPARE(tab.Value(TAnalysisFigure::Drag)->text(),
             Fixed(melt::AnalyzeDesign(design.Inputs, design.Melt).Flow.Drag, 3));

    Form_->Edit1->setText(QStringLiteral("0"));
    QVERIFY(Settled(tab));
    design = *State().Design();
    QString fault;
    try {
      melt::AnalyzeDesign(design.Inputs, design.Melt);
    } catch (const std::exception& error) {
      fault = QString::fromUtf8(error.what());
    }
    QVERIFY(!fault.isEmpty());
    QVERIFY2(tab.Message().startsWith(fault), qPrintable(tab.Message()));
    QCOMPARE(tab.Value(TAnalysisFigure::Output)->text(), QStringLiteral("–"));

    Form_->Edit1->setText(QStringLiteral("abc"));
    QVERIFY(Settled(tab));
    QVERIFY2(tab.Message().contains(QStringLiteral("Barrel Diameter")), qPrintable(tab.Message()));

    Form_->Edit1->setText(QStringLiteral("9.0"));
    QVERIFY(Settled(tab));
    QCOMPARE(tab.Message(), QString());
  }

  // A screw standing still conveys nothing at no pressure difference; the
  // strain sums, per unit of flow, are "none" in the audit.
  void aStillScrewConveysNothing() {
    TCharacteristicsWindow& window = OpenWindow();
    EnterPowerLaw(*window.Melt);
    // Its leakage would need a viscosity at the clearance's shear, which a
    // still screw does not give.
    Type(window.Melt->Edit(TMeltVariable::FlightClearance), QStringLiteral("0"));
    Form_->Edit8->setText(QStringLiteral("0"));
    Form_->Edit9->setText(QStringLiteral("0"));
    TAnalysisTab& tab = *window.Analysis;
    QVERIFY(Settled(tab));
    QCOMPARE(tab.Message(), QString());
    QCOMPARE(tab.Value(TAnalysisFigure::Net)->text(), Fixed(0.0, 3));
    QCOMPARE(tab.Value(TAnalysisFigure::Output)->text(), Fixed(0.0, 2));
    for (int c = 0; c < 3; ++c) QCOMPARE(tab.AuditTable->item(2, c)->text(), QStringLiteral("none"));
  }

  // Without forward flow the temperature rise and specific energy are "none".
  void noForwardFlowShowsNone() {
    TCharacteristicsWindow& window = OpenWindow();
    Form_->Edit9->setText(QStringLiteral("5000"));
    TAnalysisTab& tab = *window.Analysis;
    QVERIFY(Settled(tab));
    const study::TStudyDesign design = *State().Design();
    const melt::TMeltAnalysis a = melt::AnalyzeDesign(design.Inputs, design.Melt);
    QVERIFY(!a.Power.TemperatureRise);
    QCOMPARE(tab.Value(TAnalysisFigure::TemperatureRise)->text(), QStringLiteral("none"));
    QCOMPARE(tab.Value(TAnalysisFigure::SpecificEnergy)->text(), QStringLiteral("none"));
  }

  // On request: output against n or T, the points those of OutputCurves.
  void outputChartOnRequest() {
    TCharacteristicsWindow& window = OpenWindow();
    window.Tabs->setCurrentIndex(1);  // the Analysis tab
    window.Dies->AddButton->click();
    EnterPowerLaw(*window.Melt);
    TAnalysisTab& tab = *window.Analysis;
    QVERIFY(!tab.Chart->isVisible());
    tab.ChartBox->setCurrentIndex(1);
    QVERIFY(Settled(tab));
    QVERIFY(tab.Chart->isVisible());
    const TOutputCurves n = OutputCurves(*State().Design(), TOutputAgainst::FlowIndex);
    QCOMPARE(tab.Chart->AtPressure()->count(), static_cast<qsizetype>(n.AtPressure.size()));
    QCOMPARE(n.AtPressure.size(), std::size_t{41});
    QCOMPARE(n.AtPressure.front().X, 0.2);
    QCOMPARE(n.AtPressure.back().X, 1.0);
    QCOMPARE(tab.Chart->AtPressure()->at(10).y(), n.AtPressure[10].Output);
    QCOMPARE(tab.Chart->OperatingPoint()->count(), static_cast<qsizetype>(n.OperatingPoint.size()));
    // At the melt's own n the curve meets the Analysis tab's output.
    study::TStudyDesign design = *State().Design();
    design.Melt.Melt.FlowIndex = 0.4;
    const auto at = std::find_if(n.AtPressure.begin(), n.AtPressure.end(),
                                 [](const TOutputPoint& p) { return std::abs(p.X - 0.4) < 1e-12; });
    QVERIFY(at != n.AtPressure.end());
    QVERIFY(std::abs(at->Output - melt::AnalyzeDesign(design.Inputs, design.Melt).Flow.Output) <= 1e-6 * at->Output);

    tab.ChartBox->setCurrentIndex(2);
    QVERIFY(Settled(tab));
    const TOutputCurves t = OutputCurves(*State().Design(), TOutputAgainst::MeltTemperature);
    QCOMPARE(t.AtPressure.front().X, 150.0);
    QCOMPARE(t.AtPressure.back().X, 250.0);
    QCOMPARE(tab.Chart->AtPressure()->at(0), QPointF(150.0, t.AtPressure.front().Output));

    const QString path = Dir_->FilePath(QStringLiteral("output.png"));
    Presenter_->FileNames = {path};
    tab.ExportButton->click();
    QVERIFY(Presenter_->Boxes.empty());
    QVERIFY(test::FileBytes(path).startsWith("\x89PNG"));
  }

  // With dies the figures are at their operating point and the tab says so;
  // an entered pressure beyond closed discharge is warned of.
  void analysisAtTheDiesOperatingPoint() {
    TCharacteristicsWindow& window = OpenWindow();
    window.Tabs->setCurrentIndex(1);
    TAnalysisTab& tab = *window.Analysis;
    QVERIFY(Settled(tab));
    QVERIFY(tab.WarningLabel->isHidden());
    window.Dies->AddButton->click();
    QVERIFY(Settled(tab));
    const study::TStudyDesign design = *State().Design();
    const double used = study::OperatingPoint(design).Barrel.Pressure;
    QVERIFY(used != design.Inputs[TInput::PressureDifference]);
    TInputValues atPoint = design.Inputs;
    atPoint[TInput::PressureDifference] = used;
    QCOMPARE(tab.Value(TAnalysisFigure::Output)->text(),
             Fixed(melt::AnalyzeDesign(atPoint, design.Melt).Flow.Output, 2));
    QVERIFY2(tab.HeadingLabel->text().contains(QStringLiteral("operating point")) &&
                 tab.HeadingLabel->text().contains(Fixed(used, 2).trimmed()),
             qPrintable(tab.HeadingLabel->text()));
    QVERIFY2(tab.WarningLabel->text().startsWith(QStringLiteral("The entered ΔP of 100.00 kgf/cm² is not used")),
             qPrintable(tab.WarningLabel->text()));

    window.Dies->RemoveButton->click();
    Form_->Edit9->setText(QStringLiteral("5000"));
    QVERIFY(Settled(tab));
    QVERIFY2(tab.WarningLabel->text().startsWith(QStringLiteral("The entered ΔP of 5000.00 kgf/cm² lies beyond")),
             qPrintable(tab.WarningLabel->text()));
  }

  // A backward output far below the forward one runs off the chart instead
  // of flattening it.
  void outputChartKeepsThePhysicalRange() {
    TOutputChart chart;
    TOutputCurves curves;
    curves.AtPressure = {{0.2, -4e7}, {0.6, 10}, {1.0, 20}};
    const auto same = [](double v) { return v; };
    QVERIFY(chart.Show(curves, QStringLiteral("n"), QStringLiteral("Q"), same, same));
    QVERIFY(chart.YAxis()->min() >= -10);
    QVERIFY(chart.YAxis()->max() >= 20);
    curves.AtPressure = {{0.2, -4}, {1.0, 20}};  // a small backward output is shown whole
    QVERIFY(!chart.Show(curves, QStringLiteral("n"), QStringLiteral("Q"), same, same));
    QVERIFY(chart.YAxis()->min() <= -4);
  }

  // A design file keeps the melt: saved, changed, opened again.
  void designFilesKeepTheMelt() {
    TCharacteristicsWindow& window = OpenWindow();
    EnterPowerLaw(*window.Melt);
    const QString path = Dir_->FilePath(QStringLiteral("melt.json"));
    QVERIFY(Form_->Menu->SaveDesign(path));
    window.Melt->ModelBox->setCurrentIndex(0);
    Type(window.Melt->Edit(TMeltVariable::FlightClearance), QStringLiteral("0"));
    Type(window.Melt->Edit(TMeltVariable::MeltTemperature), QString());
    QVERIFY(State().Melt().IsReportModel());
    QVERIFY(Form_->Menu->OpenDesign(path));
    QCOMPARE(State().Melt().Melt.Model, melt::TMeltModel::PowerLaw);
    QCOMPARE(State().Melt().Melt.FlowIndex, 0.4);
    QCOMPARE(window.Melt->ModelBox->currentIndex(), 1);
    QCOMPARE(window.Melt->Edit(TMeltVariable::FlowIndex)->text(), QStringLiteral("0.4"));
    QCOMPARE(window.Melt->Edit(TMeltVariable::FlightClearance)->text(), QStringLiteral("0.02"));
    QCOMPARE(window.Melt->Edit(TMeltVariable::MeltTemperature)->text(), QStringLiteral("220.0"));
  }

  // One table: every shown figure of the panel, the tab and the chart in
  // each unit system, converted from the state's legacy figures, which the
  // switch leaves alone; entries are read back in the chosen units.
  void unitsSwitchConvertsTheShownValues_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("clearance");   // a clearance typed in the system's length unit
    QTest::addColumn<QString>("refusal");     // what a negative one gives
    QTest::addColumn<QString>("dieRefusal");  // what a die radius typed as -2.0 gives
    QTest::newRow("legacy") << 0 << "legacy"
                            << "0.05"
                            << "The flight clearance must be 0 cm or more."
                            << "Die 1 (capillary): the radius must be a positive number, not -2.";
    QTest::newRow("SI") << 1 << "si"
                        << "0.5"
                        << "The flight clearance must be 0 mm or more."
                        << "Die 1 (capillary): the radius must be a positive number, not -2.0.";
    QTest::newRow("US") << 2 << "us"
                        << "0.02"
                        << "The flight clearance must be 0 in or more."
                        << "Die 1 (capillary): the radius must be a positive number, not -2.0.";
  }
  void unitsSwitchConvertsTheShownValues() {
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, clearance);
    QFETCH(QString, refusal);
    QFETCH(QString, dieRefusal);
    const melt::TUnitSystem units = *melt::UnitSystemByName(name.toStdString());
    TCharacteristicsWindow& window = OpenWindow();
    window.Dies->AddButton->click();
    EnterPowerLaw(*window.Melt);
    TAnalysisTab& tab = *window.Analysis;
    tab.ChartBox->setCurrentIndex(2);  // output against the melt temperature
    QVERIFY(Settled(tab));
    const melt::TMeltOptions legacy = State().Melt();

    window.UnitsBox->setCurrentIndex(index);
    QCOMPARE(State().Units(), units);
    // Legacy is the setting's default: choosing it again writes nothing.
    if (index != 0) QCOMPARE(ProgramSettings().value(QStringLiteral("Units")).toString(), name);
    QVERIFY(Settled(tab));
    // The state keeps its figures to the bit.
    QCOMPARE(State().Melt().Melt.Consistency, legacy.Melt.Consistency);
    QCOMPARE(State().Melt().Melt.Temperature, legacy.Melt.Temperature);
    QCOMPARE(State().Melt().FlightClearance, legacy.FlightClearance);

    using melt::TQuantity;
    const auto symbol = [&](TQuantity q) { return QString::fromUtf8(melt::UnitSymbol(q, units).data()); };
    const auto field = [&](TQuantity q, double value) {
      return QString::fromStdString(FieldText(melt::FromLegacy(q, units, value), '.'));
    };
    const std::vector<std::tuple<TMeltVariable, TQuantity, double>> panel = {
        {TMeltVariable::Consistency, TQuantity::Consistency, legacy.Melt.Consistency},
        {TMeltVariable::MeltTemperature, TQuantity::Temperature, *legacy.Melt.Temperature},
        {TMeltVariable::ReferenceTemperature, TQuantity::Temperature, legacy.Melt.ReferenceTemperature},
        {TMeltVariable::TemperatureSensitivity, TQuantity::TemperatureSensitivity, legacy.Melt.TemperatureSensitivity},
        {TMeltVariable::FlightClearance, TQuantity::Length, legacy.FlightClearance},
        {TMeltVariable::HeatCapacity, TQuantity::HeatCapacity, legacy.HeatCapacity},
    };
    for (const auto& [f, q, value] : panel) {
      // The text reads back as the converted figure, to the bit.
      // Nine significant digits of the converted figure (every digit in legacy units).
      const double shown = window.Melt->Edit(f)->text().toDouble();
      const double expected = melt::FromLegacy(q, units, value);
      QVERIFY2(index == 0 ? shown == expected : std::abs(shown - expected) <= 5e-9 * std::abs(expected),
               qPrintable(window.Melt->Edit(f)->text() + QStringLiteral(" != ") + field(q, value)));
      QVERIFY2(window.Melt->Caption(f)->text().endsWith(QStringLiteral("(%1)").arg(symbol(q))),
               qPrintable(window.Melt->Caption(f)->text()));
    }
    QCOMPARE(window.Melt->Edit(TMeltVariable::FlowIndex)->text(), QStringLiteral("0.4"));

    // With the die, the figures are those at its operating point.
    const study::TStudyDesign design = *State().Design();
    TInputValues atPoint = design.Inputs;
    atPoint[TInput::PressureDifference] = study::AnalysisPressure(design).Used;
    const melt::TMeltAnalysis a = melt::AnalyzeDesign(atPoint, design.Melt);
    const std::vector<std::tuple<TAnalysisFigure, TQuantity, double, int>> figures = {
        {TAnalysisFigure::Drag, TQuantity::VolumetricFlow, a.Flow.Drag, 3},
        {TAnalysisFigure::Leakage, TQuantity::VolumetricFlow, a.Flow.Leakage, 3},
        {TAnalysisFigure::Output, TQuantity::MassFlow, a.Flow.Output, 2},
        {TAnalysisFigure::Shaft, TQuantity::Power, a.Power.Shaft, 3},
        {TAnalysisFigure::TemperatureRise, TQuantity::TemperatureDifference, *a.Power.TemperatureRise, 2},
        {TAnalysisFigure::SpecificEnergy, TQuantity::SpecificEnergy, *a.Power.SpecificEnergy, 4},
    };
    for (const auto& [figure, q, value, decimals] : figures) {
      QCOMPARE(tab.Value(figure)->text(), Fixed(melt::FromLegacy(q, units, value), decimals));
      QCOMPARE(tab.Unit(figure)->text(), symbol(q));
    }
    QVERIFY2(tab.HeadingLabel->text().contains(symbol(TQuantity::Pressure)), qPrintable(tab.HeadingLabel->text()));

    // The chart's axes and points.
    QCOMPARE(window.Chart->PressureAxis()->titleText(), QStringLiteral("ΔP (%1)").arg(symbol(TQuantity::Pressure)));
    QCOMPARE(window.Chart->FlowAxis()->titleText(), QStringLiteral("Q (%1)").arg(symbol(TQuantity::VolumetricFlow)));
    const TChartData& data = window.Chart->Data();
    const TChartPoint last = data.Lines.front().Points.back();
    QCOMPARE(window.Chart->Lines().front()->at(window.Chart->Lines().front()->count() - 1),
             QPointF(melt::FromLegacy(TQuantity::Pressure, units, last.Pressure),
                     melt::FromLegacy(TQuantity::VolumetricFlow, units, last.Flow)));
    QVERIFY(window.Chart->PointLabels().join(' ').contains(symbol(TQuantity::MassFlow)));
    const TOutputCurves curves = OutputCurves(design, TOutputAgainst::MeltTemperature);
    QCOMPARE(tab.Chart->AtPressure()->at(3),
             QPointF(melt::FromLegacy(TQuantity::Temperature, units, curves.AtPressure[3].X),
                     melt::FromLegacy(TQuantity::MassFlow, units, curves.AtPressure[3].Output)));
    QVERIFY(tab.Chart->YAxis()->titleText().contains(symbol(TQuantity::MassFlow)));

    // The die editor: captions and figures in the units, typed radius read in
    // them, the length left alone kept to the bit.
    QLineEdit* radius = window.Dies->DimensionEdit(study::TDieDimension::Radius);
    QVERIFY(std::abs(radius->text().toDouble() - melt::FromLegacy(TQuantity::Length, units, 0.12)) <= 5e-9);
    bool captioned = false;
    for (const QLabel* label : window.Dies->findChildren<QLabel*>())
      captioned |= label->text() == QStringLiteral("Radius (%1)").arg(symbol(TQuantity::Length));
    QVERIFY(captioned);
    Paste(radius, clearance);  // a length typed in the system's unit, as for the clearance
    QCOMPARE(State().Dies().front().Radius, melt::ToLegacy(TQuantity::Length, units, clearance.toDouble()));
    QVERIFY(State().Dies().front().Length == 2.0);

    // What is typed is in the chosen units.
    Paste(window.Melt->Edit(TMeltVariable::FlightClearance), clearance);
    QCOMPARE(State().Melt().FlightClearance, melt::ToLegacy(TQuantity::Length, units, clearance.toDouble()));
    // The fields not edited keep their figures to the bit, not their rounded texts.
    QVERIFY(State().Melt().Melt.Consistency == legacy.Melt.Consistency);
    QVERIFY(State().Melt().Melt.TemperatureSensitivity == legacy.Melt.TemperatureSensitivity);
    QVERIFY(State().Melt().HeatCapacity == legacy.HeatCapacity);
    Paste(window.Melt->Edit(TMeltVariable::FlightClearance), QStringLiteral("-1"));
    QCOMPARE(window.Melt->Message(), refusal);
    // A die refused in the units it was typed in, the value as typed.
    const QString radiusText = radius->text();
    Paste(radius, QStringLiteral("-2.0"));
    QCOMPARE(window.Dies->Message(), dieRefusal);
    Paste(radius, radiusText);
    // A text that does not read stays as typed through a switch; the others convert.
    Paste(window.Melt->Edit(TMeltVariable::FlightClearance), QStringLiteral("x"));
    const QString reference = window.Melt->Edit(TMeltVariable::ReferenceTemperature)->text();
    window.UnitsBox->setCurrentIndex(index == 0 ? 2 : 0);
    QCOMPARE(window.Melt->Edit(TMeltVariable::FlightClearance)->text(), QStringLiteral("x"));
    const melt::TUnitSystem other = State().Units();
    QCOMPARE(window.Melt->Edit(TMeltVariable::ReferenceTemperature)->text(),
             QString::fromStdString(
                 FieldText(melt::FromLegacy(TQuantity::Temperature, other,
                                            melt::ToLegacy(TQuantity::Temperature, units, reference.toDouble())),
                           '.')));
  }

  // The unit system is the program's setting: a new window starts with it.
  void unitsAreRemembered() {
    TCharacteristicsWindow& window = OpenWindow();
    QCOMPARE(window.UnitsBox->currentIndex(), 0);
    window.UnitsBox->setCurrentIndex(2);
    delete Form_.data();
    TCharacteristicsWindow& again = OpenWindow();
    QCOMPARE(again.UnitsBox->currentIndex(), 2);
    QCOMPARE(State().Units(), melt::TUnitSystem::Us);
    QCOMPARE(again.Melt->Caption(TMeltVariable::FlightClearance)->text(), QStringLiteral("Clearance δ (in)"));
  }
};
