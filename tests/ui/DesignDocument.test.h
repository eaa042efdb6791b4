#pragma once
// The design document and the main window bound to it: one signal for a
// whole design, undo and redo of every edit, the title's name and modified
// mark, the question before unsaved edits go, the ".json" a saved name gets,
// and the window's habits around it (status bar, rejected field, tab order,
// all nine inputs, tool tips, the diagram at 2x).
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QUndoStack>
#include <algorithm>

#include "design/DesignFile.h"
#include "model/ScrewBounds.h"
#include "run/CalcRun.h"
#include "study/Die.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Artwork.h"
#include "ui/BevelPanel.h"
#include "ui/CalcFinished.h"
#include "ui/CharacteristicChart.h"
#include "ui/CharacteristicsWindow.h"
#include "ui/DesignDocument.h"
#include "ui/MainMenu.h"
#include "ui/MorvaneMain.h"
#include "ui/StudyWindowsBuiltIn.h"

using namespace morvane;
using namespace morvane::ui;

namespace {

QStringList FieldTexts(const TForm1& form) {
  QStringList texts;
  for (const QLineEdit* edit : form.InputEdits()) texts << edit->text();
  return texts;
}

study::TDie Capillary(double radius, double length) {
  study::TDie die;
  die.Kind = study::TDieKind::Capillary;
  die.Radius = radius;
  die.Length = length;
  return die;
}

// A design that differs from the initial one in every part.
design::TDesignFile OtherDesign() {
  design::TDesignFile file;
  file.Design.Inputs = InitialInputValues();
  file.Design.Inputs[TInput::BarrelDiameter] = 6.5;
  file.Design.Inputs[TInput::ChannelDepth] = 0.35;
  file.Design.Inputs[TInput::PressureDifference] = 80;
  file.Design.Dies = {Capillary(0.2, 2)};
  file.Settings["speeds"] = "30,50";
  return file;
}

// The line of the report that starts with `label` (after its indent), its figure.
QString ReportFigure(const QByteArray& report, int occurrence, const QString& label) {
  int seen = 0;
  for (const QByteArray& line : report.split('\n')) {
    const QString text = QString::fromLatin1(line).trimmed();
    if (text.startsWith(label) && seen++ == occurrence) return text.section(QLatin1Char('='), 1).trimmed();
  }
  return {};
}

}  // namespace

class TestDesignDocument : public test::TWindowTest {
  Q_OBJECT

  std::unique_ptr<TFinishForm> Finish_;

  TForm1& MakeForm() {
    Form_ = new TForm1(Presenter_);
    Finish_ = std::make_unique<TFinishForm>();
    Form_->SetFinishForm(Finish_.get());
    return *Form_;
  }

  QString SavedDesign(const QString& name, const design::TDesignFile& file = OtherDesign()) {
    QString path = Dir_->FilePath(name);
    design::SaveDesign(file, path.toStdString());
    return path;
  }

 private slots:
  void initTestCase() { QVERIFY(!UseOwnSettings().isEmpty()); }

  void init() {
    QVERIFY(StartTest());
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvane"), QStringLiteral("morvane")).clear();
  }

  void cleanup() {
    const QStringList unexpected = FinishTest([this] { Finish_.reset(); });
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QStringLiteral(", "))));
  }

  // A whole design set at once: Changed once, each part's own signal at most
  // once, and whoever hears any of them already sees every part new.
  void setEmitsOnceWithEveryPartNew() {
    TDesignDocument document;
    const TDesignContent next = TDesignDocument::ContentOf(OtherDesign(), '.');
    QSignalSpy changed(&document, &TDesignDocument::Changed);
    QSignalSpy inputs(&document, &TStudyState::InputsChanged);
    QSignalSpy dies(&document, &TStudyState::DiesChanged);
    QSignalSpy settings(&document, &TStudyState::SettingChanged);
    int partNewWhenHeard = 0;
    int heard = 0;
    for (auto signal : {&TStudyState::InputsChanged, &TStudyState::DiesChanged}) {
      connect(&document, signal, &document, [&] {
        ++heard;
        if (SameContent(document.Content(), next)) ++partNewWhenHeard;
      });
    }
    document.Set(next);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(inputs.count(), 1);
    QCOMPARE(dies.count(), 1);
    QCOMPARE(settings.count(), 1);
    QCOMPARE(heard, 2);
    QCOMPARE(partNewWhenHeard, heard);
    // The same design again is no change at all.
    document.Set(next);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(document.UndoStack().count(), 1);
  }

  // A design opened, an edit and its undo each change several parts the
  // chart is drawn from (fields, dies, speeds): the open window draws once.
  void theChartIsDrawnOncePerEdit() {
    UseStudyWindowMakers(&BuiltInStudyWindowMakers());
    const auto restore = qScopeGuard([] { UseStudyWindowMakers(nullptr); });
    TForm1& form = MakeForm();
    form.show();
    form.Menu->ShowCharacteristics();
    auto* window = qobject_cast<TCharacteristicsWindow*>(form.Menu->Characteristics());
    QVERIFY(window != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QSignalSpy drawn(window, &TCharacteristicsWindow::Redrawn);
    QVERIFY(form.Menu->OpenDesign(SavedDesign(QStringLiteral("other.json"))));
    QCOMPARE(drawn.count(), 1);
    QCOMPARE(window->Chart->Data().Markers.empty(), false);
    TDesignContent edited = form.Document().Content();
    edited.Texts[TInput::BarrelDiameter] = "7.0";
    edited.Dies.clear();
    form.Document().Set(edited);
    QCOMPARE(drawn.count(), 2);
    QVERIFY(window->Chart->Data().Markers.empty());
    form.Document().UndoStack().undo();
    QCOMPARE(drawn.count(), 3);
    QCOMPARE(window->Chart->Data().Markers.empty(), false);
    // A setting the chart does not use is no reason to draw it again.
    form.Document().SetSetting("sweep", "N=40:60:10");
    QCOMPARE(drawn.count(), 3);
  }

  // Opening a design through the window: the fields show it, and the study
  // windows' signals fire once each instead of once a field.
  void openingADesignReachesTheFieldsAtOnce() {
    TForm1& form = MakeForm();
    const QString path = SavedDesign(QStringLiteral("other.json"));
    QSignalSpy changed(&form.Document(), &TDesignDocument::Changed);
    QSignalSpy inputs(&form.Document(), &TStudyState::InputsChanged);
    QVERIFY(form.Menu->OpenDesign(path));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(inputs.count(), 1);
    QCOMPARE(FieldTexts(form), (QStringList{"6.5", "0.35", "9.0", "0.9", "10.0", "2000.0", "1.0", "50.0", "80.0"}));
    QCOMPARE(form.Document().Dies().size(), std::size_t{1});
    // Opened is where the history starts: nothing to undo, nothing modified.
    QVERIFY(!form.Document().UndoStack().canUndo());
    QVERIFY(!form.Document().IsModified());
  }

  // Typing in a field is one step; undo gives the old text back in the field
  // and the document, redo the new one; a die edit is undone the same way.
  void undoAndRedoOfAnEdit() {
    TForm1& form = MakeForm();
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Edit2->setFocus();
    form.Edit2->selectAll();
    QTest::keyClicks(form.Edit2, QStringLiteral("0.31"));
    QCOMPARE(form.Document().InputTexts()[TInput::ChannelDepth], std::string("0.31"));
    QCOMPARE(form.Document().UndoStack().count(), 1);
    form.Document().SetDies({Capillary(0.25, 3)});
    QCOMPARE(form.Document().UndoStack().count(), 2);

    form.Menu->UndoAction->trigger();
    QVERIFY(form.Document().Dies().empty());
    QCOMPARE(form.Edit2->text(), QStringLiteral("0.31"));
    // Ctrl+Z in the field undoes the design's edit, not the field's typing.
    QTest::keyClick(form.Edit2, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.Edit2->text(), QStringLiteral("0.28"));
    QCOMPARE(form.Document().InputTexts()[TInput::ChannelDepth], std::string("0.28"));
    QVERIFY(!form.Menu->UndoAction->isEnabled());

    form.Menu->RedoAction->trigger();
    QCOMPARE(form.Edit2->text(), QStringLiteral("0.31"));
    form.Menu->RedoAction->trigger();
    QCOMPARE(form.Document().Dies().size(), std::size_t{1});
    // The other fields never moved.
    QCOMPARE(form.Edit1->text(), QStringLiteral("9.0"));
  }

  void editShortcutsAreTheStandardOnes() {
    TForm1& form = MakeForm();
    QCOMPARE(form.Menu->UndoAction->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
    QCOMPARE(form.Menu->RedoAction->shortcuts(), QKeySequence::keyBindings(QKeySequence::Redo));
    QCOMPARE(form.Menu->SaveDesignAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    for (QAction* action : {form.Menu->UndoAction, form.Menu->RedoAction, form.Menu->SaveDesignAction})
      QVERIFY(action->isShortcutVisibleInContextMenu());
  }

  // The title names the design and marks it modified while it differs from
  // its file; fields that belong to no file show the program's name alone.
  void titleAndModifiedMark() {
    TForm1& form = MakeForm();
    QCOMPARE(form.windowTitle(), QStringLiteral("Morvane"));
    form.Edit1->setText(QStringLiteral("8"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Morvane"));
    QVERIFY(!form.isWindowModified());

    const QString path = SavedDesign(QStringLiteral("extruder.json"));
    QVERIFY(form.Menu->OpenDesign(path));
    QCOMPARE(form.windowTitle(), QStringLiteral("extruder.json[*] - Morvane"));
    QVERIFY(!form.isWindowModified());
    form.Edit5->setText(QStringLiteral("12"));
    QVERIFY(form.isWindowModified());
    form.Menu->UndoAction->trigger();
    QVERIFY(!form.isWindowModified());
    form.Edit5->setText(QStringLiteral("12"));
    QVERIFY(form.isWindowModified());
    form.Menu->SaveDesignAction->trigger();
    QVERIFY(!form.isWindowModified());
    QCOMPARE(design::LoadDesign(path.toStdString()).Design.Inputs[TInput::LengthRatio], 12.0);
    QVERIFY(Presenter_->FileCaptions.isEmpty());  // saved in place, nothing asked
  }

  void saveAsAddsJsonWithoutAnExtension_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "mydesign"
                                  << "mydesign.json";
    QTest::newRow("json") << "mydesign.json"
                          << "mydesign.json";
    QTest::newRow("another extension") << "mydesign.txt"
                                       << "mydesign.txt";
    QTest::newRow("a dot in the folder only") << "v1.2/mydesign"
                                              << "v1.2/mydesign.json";
  }
  void saveAsAddsJsonWithoutAnExtension() {
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QVERIFY(QDir(Dir_->Path()).mkpath(QStringLiteral("v1.2")));
    TForm1& form = MakeForm();
    Presenter_->FileNames = {Dir_->FilePath(chosen)};
    form.Menu->SaveDesignAsAction->trigger();
    QVERIFY(QFile::exists(Dir_->FilePath(saved)));
    if (chosen != saved) QVERIFY(!QFile::exists(Dir_->FilePath(chosen)));
    QCOMPARE(form.Document().FilePath(), QFileInfo(Dir_->FilePath(saved)).absoluteFilePath());
  }

  // The chooser asked about the name typed; a design of the name with
  // ".json" added is replaced only when the user says so.
  void saveAsAsksBeforeReplacingTheJsonName() {
    const QString existing = SavedDesign(QStringLiteral("mydesign.json"));
    const QByteArray before = test::FileBytes(existing);
    TForm1& form = MakeForm();
    form.Edit1->setText(QStringLiteral("7"));
    Presenter_->FileNames = {Dir_->FilePath(QStringLiteral("mydesign"))};
    Presenter_->Answers = {QMessageBox::No};
    form.Menu->SaveDesignAsAction->trigger();
    QCOMPARE(Presenter_->Questions.size(), 1);
    QCOMPARE(test::FileBytes(existing), before);
    Presenter_->FileNames = {Dir_->FilePath(QStringLiteral("mydesign"))};
    Presenter_->Answers = {QMessageBox::Yes};
    form.Menu->SaveDesignAsAction->trigger();
    QCOMPARE(design::LoadDesign(existing.toStdString()).Design.Inputs[TInput::BarrelDiameter], 7.0);
  }

  // Quit and Open ask before a design's unsaved edits go: Cancel keeps
  // everything, Save writes them first, Discard drops them.
  void unsavedEditsAreAskedAbout_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("inFile");
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << 6.5;
    QTest::newRow("save") << int(QMessageBox::Save) << true << 7.5;
    QTest::newRow("discard") << int(QMessageBox::Discard) << true << 6.5;
  }
  void unsavedEditsAreAskedAbout() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(double, inFile);
    const QString path = SavedDesign(QStringLiteral("asked.json"));
    TForm1& form = MakeForm();
    form.show();
    QVERIFY(form.Menu->OpenDesign(path));
    form.Edit1->setText(QStringLiteral("7.5"));

    // Open first: a cancelled question leaves the chooser unasked.
    Presenter_->Answers = {QMessageBox::Cancel};
    form.Menu->OpenDesignAction->trigger();
    QVERIFY(Presenter_->FileCaptions.isEmpty());
    QCOMPARE(form.Edit1->text(), QStringLiteral("7.5"));

    Presenter_->Answers = {static_cast<QMessageBox::StandardButton>(answer)};
    form.Menu->QuitAction->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Form_.isNull(), closed);
    QCOMPARE(Presenter_->Questions.size(), 2);
    QVERIFY(Presenter_->Questions.back().contains(QStringLiteral("asked.json")));
    QCOMPARE(design::LoadDesign(path.toStdString()).Design.Inputs[TInput::BarrelDiameter], inFile);
  }

  // Fields typed without a design file are the calculation's input: closing
  // asks nothing.
  void fieldsOfNoDesignCloseWithoutAQuestion() {
    TForm1& form = MakeForm();
    form.show();
    form.Edit1->setText(QStringLiteral("7.5"));
    form.BitBtn2->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Form_.isNull());
    QVERIFY(Presenter_->Questions.isEmpty());
  }

  // After a complete run the status bar shows the report's own figures and
  // its path; the client area stays where it was.
  void statusBarShowsTheRunsFigures() {
    TForm1& form = MakeForm();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect client = form.Panel1->geometry();
    QCOMPARE(client.size(), QSize(kFormClientWidth, kFormClientHeight));
    QVERIFY(form.StatusBar->isVisible());
    QCOMPARE(form.StatusBar->geometry().top(), client.bottom() + 1);
    QVERIFY(!form.OpenReportButton->isVisible());

    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(Presenter_->FinishedCount, 1);
    const QString report = Dir_->FilePath(QStringLiteral("result.txt"));
    const QByteArray bytes = test::FileBytes(report);
    const QString output1 = ReportFigure(bytes, 0, QStringLiteral("Output (kg/hr)"));
    const QString output2 = ReportFigure(bytes, 1, QStringLiteral("Output (kg/hr)"));
    const QString wats = ReportFigure(bytes, 0, QStringLiteral("Weighted Average Total Strain"));
    QVERIFY(!output1.isEmpty() && !output2.isEmpty() && !wats.isEmpty());
    const QString figures =
        QStringLiteral("Output (1) %1 kg/hr   Output (2) %2 kg/hr   WATS %3   Report: ").arg(output1, output2, wats);
    QVERIFY2(form.RunFigures->text().startsWith(figures), qPrintable(form.RunFigures->text()));
    // The path as much as fits beside the button, its end always there; all of it in the tool tip.
    const QString path = QDir::toNativeSeparators(QFileInfo(report).absoluteFilePath());
    QVERIFY2(form.RunFigures->text().endsWith(QStringLiteral("result.txt")), qPrintable(form.RunFigures->text()));
    QCOMPARE(form.RunFigures->toolTip(), path);
    QVERIFY(form.RunFigures->fontMetrics().horizontalAdvance(form.RunFigures->text()) <=
            form.StatusBar->width() - form.OpenReportButton->width());
    QCOMPARE(form.LastReport(), QFileInfo(report).absoluteFilePath());
    QVERIFY(form.OpenReportButton->isVisible());
    QCOMPARE(form.Panel1->geometry(), client);

    // A run that fails clears them: they never describe another run's inputs.
    form.Edit1->setText(QStringLiteral("x"));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QVERIFY(form.RunFigures->text().isEmpty());
    QVERIFY(!form.OpenReportButton->isVisible());
  }

  // The rejected field gets the focus and a highlight; the message is the
  // run's own, once; editing the field takes the highlight away.
  void rejectedFieldIsFocusedAndMarked() {
    TForm1& form = MakeForm();
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QColor plain = form.Edit4->palette().color(QPalette::Base);
    form.Edit4->setText(QStringLiteral("0.9cm"));
    form.Edit1->setFocus();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(Presenter_->Texts(), QStringList{QString::fromUtf8(kInputMessage.data(), kInputMessage.size())});
    QCOMPARE(form.RejectedField(), form.Edit4);
    QCOMPARE(QApplication::focusWidget(), form.Edit4);
    QVERIFY(form.Edit4->palette().color(QPalette::Base) != plain);
    QTest::keyClick(form.Edit4, Qt::Key_Backspace);
    QCOMPARE(form.RejectedField(), nullptr);
    QCOMPARE(form.Edit4->palette().color(QPalette::Base), plain);
  }

  // "Edit all nine inputs": off by default, opens viscosity, density and
  // screw speed, and is remembered for the next window.
  void allNineInputsAreRemembered() {
    {
      TForm1& form = MakeForm();
      QVERIFY(!form.Menu->EditAllInputsAction->isChecked());
      QVERIFY(!form.Edit6->isEnabled() && !form.Edit7->isEnabled() && !form.Edit8->isEnabled());
      form.Menu->EditAllInputsAction->trigger();
      QVERIFY(form.Edit6->isEnabled() && form.Edit7->isEnabled() && form.Edit8->isEnabled());
      QVERIFY(form.AllInputsEditable());
      delete Form_.data();
    }
    TForm1& again = MakeForm();
    QVERIFY(again.Menu->EditAllInputsAction->isChecked());
    QVERIFY(again.Edit7->isEnabled());
    again.Menu->EditAllInputsAction->trigger();
    QVERIFY(!again.Edit7->isEnabled());
  }

  // Tab walks the nine fields in their order (the disabled ones skipped
  // unless all nine are open), then the report's name, OK and Close.
  void tabOrder_data() {
    QTest::addColumn<bool>("allNine");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("as designed") << false << QStringList{"Edit1", "Edit2",  "Edit3",   "Edit4",   "Edit5",
                                                         "Edit9", "Edit10", "BitBtn1", "BitBtn2", "Edit1"};
    QTest::newRow("all nine") << true << QStringList{"Edit1", "Edit2", "Edit3",  "Edit4",   "Edit5",   "Edit6", "Edit7",
                                                     "Edit8", "Edit9", "Edit10", "BitBtn1", "BitBtn2", "Edit1"};
  }
  void tabOrder() {
    QFETCH(bool, allNine);
    QFETCH(QStringList, order);
    TForm1& form = MakeForm();
    form.SetAllInputsEditable(allNine);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Edit1->setFocus();
    for (qsizetype i = 1; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
    }
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
    }
  }

  // Each field's tool tip: its symbol, unit and the range a screw needs;
  // the window writes each unit one way.
  void toolTipsAndUnits() {
    TForm1& form = MakeForm();
    for (const TInputField& field : kInputFields) {
      const QString tip = form.InputEdit(field.Id)->toolTip();
      QVERIFY2(tip.startsWith(QString::fromUtf8(field.Symbol.data(), qsizetype(field.Symbol.size()))), qPrintable(tip));
      const std::string range = ScrewRangeText(field.Id);
      QVERIFY2(tip.contains(range.empty() ? QStringLiteral("Either sign") : QString::fromStdString(range)),
               qPrintable(tip));
    }
    QCOMPARE(form.Edit2->toolTip(),
             QStringLiteral("H, Channel Depth, in cm\nFor a screw: above 0 and below half the barrel diameter."));
    QCOMPARE(form.Edit9->toolTip(), QStringLiteral("\u0394P, Pressure Difference, in kgf/cm\u00b2\nEither sign."));
    // The form's nine captions keep their own texts; every other label of
    // the window writes the units with superscripts.
    QCOMPARE(form.Labels[8]->text(), QStringLiteral("Pressure Difference (kgf/cm2)"));
    QCOMPARE(form.Labels[6]->text(), QStringLiteral("Density (g/cm3)"));
    for (const QLabel* label : form.findChildren<QLabel*>()) {
      if (std::find(form.Labels.begin(), form.Labels.end(), label) != form.Labels.end()) continue;
      QVERIFY2(!label->text().contains(QStringLiteral("cm2")), qPrintable(label->text()));
      QVERIFY2(!label->text().contains(QStringLiteral("cm3")), qPrintable(label->text()));
    }
  }

  // At 2x the diagram is drawn with twice the pixels, not enlarged from 1x.
  void diagramIsDrawnForThePixelRatio() {
    const QImage one = ScrewDiagram(1);
    const QImage two = ScrewDiagram(2);
    QCOMPARE(two.size(), QSize(2 * kDiagramWidth, 2 * kDiagramHeight));
    QCOMPARE(two.devicePixelRatio(), 2.0);
    QCOMPARE(two.deviceIndependentSize(), QSizeF(kDiagramWidth, kDiagramHeight));
    const QImage enlarged =
        one.scaled(two.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(two.format());
    QImage plain = two;
    plain.setDevicePixelRatio(1);
    QVERIFY(plain != enlarged);
  }

  // The whole round: a design opened, a field edited, the edit undone, the
  // design saved with Ctrl+S, and the file holds the design as opened.
  void openEditUndoSave() {
    const QString path = SavedDesign(QStringLiteral("round.json"));
    TForm1& form = MakeForm();
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Presenter_->FileNames = {path};
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(form.Edit1->text(), QStringLiteral("6.5"));

    form.Edit3->setFocus();
    form.Edit3->selectAll();
    QTest::keyClicks(form.Edit3, QStringLiteral("7.25"));
    form.Edit9->setFocus();
    form.Edit9->selectAll();
    QTest::keyClicks(form.Edit9, QStringLiteral("150"));
    QVERIFY(form.isWindowModified());
    QTest::keyClick(form.Edit9, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.Edit9->text(), QStringLiteral("80.0"));
    QCOMPARE(form.Edit3->text(), QStringLiteral("7.25"));
    QTest::keyClick(form.Edit9, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!form.isWindowModified());

    const design::TDesignFile saved = design::LoadDesign(path.toStdString());
    design::TDesignFile expected = OtherDesign();
    expected.Design.Inputs[TInput::ScrewPitch] = 7.25;
    for (const TInputField& field : kInputFields)
      QCOMPARE(saved.Design.Inputs[field.Id], expected.Design.Inputs[field.Id]);
    QCOMPARE(saved.Design.Dies.size(), std::size_t{1});
    QCOMPARE(saved.Settings, expected.Settings);
    QCOMPARE(Presenter_->FileCaptions, QStringList{"Open design"});
    QVERIFY(Presenter_->Boxes.empty());
  }
};
