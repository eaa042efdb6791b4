/*
 * Works the window with synthetic clicks and key presses and judges a run by the traces it leaves:
 * the boxes and completion dialogs the presenter recorded, the bytes on disk, the file list and
 * the warning line. Field texts are read when a run starts; bad ones end it before any file is
 * touched, while good ones lead to a report, then the dialog, then a fresh file list. Relative
 * report names resolve against the process's current directory, which starts as the test's own and
 * changes when a folder is double-clicked. Tests that check this order look at the window from a
 * hook that runs while the dialog counts as shown. Files that the window should list from the
 * start have to exist before MakeForm().
 */
#pragma once
// The main window driven on the offscreen platform: its controls, Enter and
// Tab, where the report goes, and what each outcome of a run shows.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "report/ResultFile.h"
#include "run/CalcRun.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AppTitle.h"
#include "ui/BevelPanel.h"
#include "ui/FileControls.h"
#include "ui/MorvaneMain.h"

using namespace morvane;
using namespace morvane::ui;
using test::FileBytes;

namespace {

// Gives null when no line edit has that name. Several tests use the result unchecked, so the names
// in their rows have to match exactly.
QLineEdit* EditNamed(TForm1& form, const QString& name) { return form.findChild<QLineEdit*>(name); }

// Sets the window's fields; `texts` holds Edit1..Edit9 in order.
void Type(TForm1& form, const TInputTexts& texts) {
  // Relies on InputEdits() and TInputTexts sharing one order; the loop pairs them by index alone.
  const auto edits = form.InputEdits();
  for (std::size_t i = 0; i < texts.size(); ++i) edits[i]->setText(QString::fromStdString(texts[i]));
}

// Valid inputs that differ from the initial ones in the first, second and last field, so that a
// run which ignored what was typed would give another report than the reference.
TInputTexts ChangedInputs() {
  TInputTexts texts = InitialInputTexts();
  texts[TInput::BarrelDiameter] = "8.5";
  texts[TInput::ChannelDepth] = "0.3";
  texts[TInput::PressureDifference] = "120";
  return texts;
}

}  // namespace

class TestMainWindow : public test::TWindowTest {
  Q_OBJECT

  std::unique_ptr<TFinishForm> Finish_;

  // The window under test, created in the test's own directory after any
  // files the test set up first.
  TForm1& MakeForm() {
    // The window gets only a plain pointer to the dialog; Finish_ stays the owner and has to
    // outlive every use the window makes of it.
    Form_ = new TForm1(Presenter_);
    Finish_ = std::make_unique<TFinishForm>();
    Form_->SetFinishForm(Finish_.get());
    return *Form_;
  }

 private slots:
  void init() { QVERIFY(StartTest()); }

  void cleanup() {
    // The dialog's release is handed over as a callback, so that FinishTest() picks the moment
    // within its own teardown.
    const QStringList unexpected = FinishTest([this] { Finish_.reset(); });
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QStringLiteral(", "))));
  }

  void initialTextsAndStates_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Edit1") << "Edit1"
                           << "9.0" << true;
    QTest::newRow("Edit2") << "Edit2"
                           << "0.28" << true;
    QTest::newRow("Edit3") << "Edit3"
                           << "9.0" << true;
    QTest::newRow("Edit4") << "Edit4"
                           << "0.9" << true;
    QTest::newRow("Edit5") << "Edit5"
                           << "10.0" << true;
    // Edit6 to Edit8 are shown but disabled. The tab order test builds on this: Tab goes from
    // Edit5 straight to Edit9.
    QTest::newRow("Edit6") << "Edit6"
                           << "2000.0" << false;
    QTest::newRow("Edit7") << "Edit7"
                           << "1.0" << false;
    QTest::newRow("Edit8") << "Edit8"
                           << "50.0" << false;
    QTest::newRow("Edit9") << "Edit9"
                           << "100.0" << true;
    QTest::newRow("Edit10") << "Edit10"
                            << "result.txt" << true;
  }
  void initialTextsAndStates() {
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    TForm1& form = MakeForm();
    QLineEdit* field = EditNamed(form, edit);
    QVERIFY(field);
    QCOMPARE(field->text(), text);
    QCOMPARE(field->isEnabled(), enabled);
    QCOMPARE(field->maxLength(), 32767);  // no length limit of our own
    // With neither mask nor length limit, any text can be typed; whether it is a number is decided
    // when a run reads it.
    QVERIFY(field->inputMask().isEmpty());
  }

  void labelsAndCaptions_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    // Positions are relative to GroupBox1, the labels' parent, and not to the window.
    QTest::addColumn<QPoint>("at");
    QTest::newRow("Label1") << "Label1"
                            << "Barrel Diameter (cm)" << QPoint(15, 28);
    QTest::newRow("Label2") << "Label2"
                            << "Channel Depth (cm)" << QPoint(15, 46);
    QTest::newRow("Label3") << "Label3"
                            << "Screw Pitch (cm)" << QPoint(15, 65);
    QTest::newRow("Label4") << "Label4"
                            << "Flight Width para. to Screw Axis (cm)" << QPoint(15, 83);
    QTest::newRow("Label5") << "Label5"
                            << "L/D (-)" << QPoint(15, 101);
    QTest::newRow("Label6") << "Label6"
                            << "Viscosity (poise)" << QPoint(15, 120);
    QTest::newRow("Label7") << "Label7"
                            << "Density (g/cm3)" << QPoint(15, 139);
    QTest::newRow("Label8") << "Label8"
                            << "R.P.M. (rpm)" << QPoint(15, 158);
    QTest::newRow("Label9") << "Label9"
                            << "Pressure Difference (kgf/cm2)" << QPoint(15, 178);
  }
  void labelsAndCaptions() {
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QPoint, at);
    TForm1& form = MakeForm();
    auto* l = form.GroupBox1->findChild<QLabel*>(label);
    QVERIFY(l);
    // The window writes units with superscripts, as the study windows do.
    QCOMPARE(l->text(), text);
    QCOMPARE(l->pos(), at);
    QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::blue));
  }

  void controlPlaces_data() {
    QTest::addColumn<QString>("name");
    // These are relative to each control's direct parent: Edit1 at (249, 25) lies inside
    // GroupBox1, and Image1 at (2, 2) inside Panel2.
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("GroupBox1") << "GroupBox1" << QRect(12, 18, 339, 207);
    QTest::newRow("Edit1") << "Edit1" << QRect(249, 25, 70, 20);
    QTest::newRow("Edit5") << "Edit5" << QRect(249, 97, 70, 20);
    QTest::newRow("Edit9") << "Edit9" << QRect(249, 169, 70, 20);
    QTest::newRow("Panel2") << "Panel2" << QRect(370, 23, 253, 217);
    QTest::newRow("Image1") << "Image1" << QRect(2, 2, 249, 213);
    QTest::newRow("DriveComboBox1") << "DriveComboBox1" << QRect(34, 246, 152, 22);
    QTest::newRow("DirectoryListBox1") << "DirectoryListBox1" << QRect(35, 272, 150, 121);
    QTest::newRow("FileListBox1") << "FileListBox1" << QRect(201, 246, 139, 148);
    QTest::newRow("GroupBox2") << "GroupBox2" << QRect(398, 271, 143, 53);
    QTest::newRow("Edit10") << "Edit10" << QRect(20, 20, 103, 20);
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(381, 350, 90, 30);
    QTest::newRow("BitBtn2") << "BitBtn2" << QRect(502, 349, 90, 30);
  }
  void controlPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    TForm1& form = MakeForm();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* widget = form.findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
    // Resizing moves nothing but Panel1, which fills the window between the
    // menu bar and the status bar.
    form.resize(900, 700);
    // Checked a second time after the resize, so a layout that stretched or moved the control
    // would be caught.
    QCOMPARE(widget->geometry(), geometry);
    const int menu = form.MenuBar->height();
    const int status = form.StatusBar->height();
    // With bars of 22 and 20 pixels, the panel would be 700 - 22 - 20 = 658 high and start at 22.
    QCOMPARE(form.Panel1->geometry(), QRect(0, menu, 900, 700 - menu - status));
    QCOMPARE(form.StatusBar->geometry(), QRect(0, 700 - status, 900, status));
  }

  void captionsColoursAndButtons() {
    TForm1& form = MakeForm();
    QCOMPARE(form.windowTitle(), QStringLiteral("Morvane"));
    QCOMPARE(form.Panel1->size(), QSize(kFormClientWidth, kFormClientHeight));
    QCOMPARE(form.GroupBox1->title(), QStringLiteral("Input Data"));
    QCOMPARE(form.GroupBox2->title(), QStringLiteral("Save File Name"));
    QCOMPARE(form.GroupBox2->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(form.Edit10->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(form.BitBtn1->text(), QStringLiteral("OK"));
    QVERIFY(form.BitBtn1->isDefault());
    // The ampersand makes C the button's mnemonic, which closeButtonEndsTheWindow() checks as
    // Alt+C.
    QCOMPARE(form.BitBtn2->text(), QStringLiteral("Close(&C)"));
    QCOMPARE(form.BitBtn1->font().pixelSize(), 15);
    QCOMPARE(form.Edit1->font().pixelSize(), 12);
  }

  // Enter in any field presses OK: the same report, the same dialog.
  void enterRunsLikeOk_data() {
    // The row names the widget that gets the event: BitBtn1 is clicked, and a field gets the
    // Return key.
    QTest::addColumn<QString>("trigger");
    QTest::newRow("OK clicked") << "BitBtn1";
    QTest::newRow("Enter in Edit1") << "Edit1";
    QTest::newRow("Enter in Edit5") << "Edit5";
    QTest::newRow("Enter in Edit9") << "Edit9";
    QTest::newRow("Enter in Edit10") << "Edit10";
  }
  void enterRunsLikeOk() {
    QFETCH(QString, trigger);
    // The same calculation without a window gives the bytes to compare with. It writes to the
    // current directory, which is the test's own.
    TSilentHost silent;
    const TRunResult reference = RunCalculation(ChangedInputs(), "reference.txt", '.', silent);
    // A reference run that ended early would leave nothing worth comparing, so its outcome is
    // checked first.
    QCOMPARE(reference.Outcome, TRunOutcome::Complete);

    TForm1& form = MakeForm();
    Type(form, ChangedInputs());
    if (trigger == QLatin1String("BitBtn1")) {
      QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    } else {
      QTest::keyClick(EditNamed(form, trigger), Qt::Key_Return);
    }
    QCOMPARE(Presenter_->FinishedCount, 1);
    QVERIFY(Presenter_->Boxes.empty());
    const QByteArray report = FileBytes(Dir_->FilePath(QStringLiteral("result.txt")));
    QVERIFY(!report.isEmpty());
    // Equal bytes under two file names: this holds only as long as nothing in the report depends
    // on its own name.
    QCOMPARE(report, FileBytes(Dir_->FilePath(QStringLiteral("reference.txt"))));
    QVERIFY(form.FileListBox1->FileNames().contains(QStringLiteral("result.txt")));
  }

  void keypadEnterRunsToo() {
    TForm1& form = MakeForm();
    // Qt reports the keypad's key as Key_Enter and the main one as Key_Return, so handling one
    // does not cover the other.
    QTest::keyClick(form.Edit1, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(Presenter_->FinishedCount, 1);
  }

  void tabWalksTheEnabledFields_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QString>("to");
    QTest::newRow("Edit1 -> Edit2") << "Edit1" << false << "Edit2";
    QTest::newRow("Edit4 -> Edit5") << "Edit4" << false << "Edit5";
    // Edit6 to Edit8 are disabled and skipped, in both directions.
    QTest::newRow("Edit5 -> Edit9") << "Edit5" << false << "Edit9";
    QTest::newRow("Edit9 -> Edit10") << "Edit9" << false << "Edit10";
    QTest::newRow("Edit9 <- Edit5") << "Edit9" << true << "Edit5";
    // Going back from the first field wraps round to the last tab stop.
    QTest::newRow("Edit1 <- BitBtn2") << "Edit1" << true << "BitBtn2";
  }
  void tabWalksTheEnabledFields() {
    QFETCH(QString, from);
    QFETCH(bool, backwards);
    QFETCH(QString, to);
    TForm1& form = MakeForm();
    form.show();
    // Qt has no focus widget while none of its windows is active, so the window is activated
    // before the focus is set and read.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QLineEdit* start = EditNamed(form, from);
    start->setFocus();
    QCOMPARE(QApplication::focusWidget(), start);
    // Shift+Tab reaches a widget as Key_Backtab with the Shift modifier, not as Key_Tab.
    QTest::keyClick(start, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
  }

  // The fields, the report's name and the two buttons are tab stops; the
  // file controls are reached with the mouse.
  void theFileControlsAreNoTabStops() {
    TForm1& form = MakeForm();
    const QList<QWidget*> others = {form.findChild<QWidget*>(QStringLiteral("DriveComboBox1")),
                                    form.findChild<QWidget*>(QStringLiteral("DirectoryListBox1")),
                                    form.findChild<QWidget*>(QStringLiteral("FileListBox1"))};
    for (QWidget* widget : others) {
      QVERIFY(widget);
      // Only the tab bit is tested, so these controls may still take the focus from a click.
      QVERIFY2(!(widget->focusPolicy() & Qt::TabFocus), qPrintable(widget->objectName()));
    }
    // The three disabled fields have the tab policy as well. Tab passes them because they are
    // disabled, so they would join the order once enabled.
    for (QLineEdit* edit : form.InputEdits()) QVERIFY(edit->focusPolicy() & Qt::TabFocus);
    for (QWidget* widget :
         {static_cast<QWidget*>(form.Edit10), static_cast<QWidget*>(form.BitBtn1), static_cast<QWidget*>(form.BitBtn2)})
      QVERIFY2(widget->focusPolicy() & Qt::TabFocus, qPrintable(widget->objectName()));
  }

  void startsFocusedOnEdit1() {
    TForm1& form = MakeForm();
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.Edit1);
  }

  // Bad input: its message once, no file created, changed or deleted, no
  // dialog, and the file list is not read again.
  void badInputShowsItsMessageOnce_data() {
    // Two parallel lists: the n-th text goes into the n-th field.
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("letters") << QStringList{"Edit2"} << QStringList{"abc"};
    // Two faults, one of them an empty field, and still a single message.
    QTest::newRow("two bad fields") << QStringList{"Edit1", "Edit9"} << QStringList{"", "x"};
    QTest::newRow("comma with a point separator") << QStringList{"Edit3"} << QStringList{"9,0"};
    QTest::newRow("unit after the number") << QStringList{"Edit4"} << QStringList{"0.9cm"};
    // The largest double is about 1.8e308, so 1e400 is refused instead of becoming infinity.
    QTest::newRow("beyond the double range") << QStringList{"Edit5"} << QStringList{"1e400"};
  }
  void badInputShowsItsMessageOnce() {
    QFETCH(QStringList, edits);
    QFETCH(QStringList, texts);
    // Written before the window is made, so the file is in the list from the start and its bytes
    // can show whether the run touched it.
    test::WriteFile(Dir_->FilePath(QStringLiteral("result.txt")), "an older report\r\n");
    TForm1& form = MakeForm();
    // The rows are bad texts for a point separator, which the test locale gives.
    QCOMPARE(form.DecimalSeparator(), '.');
    // A marker for re-reading: the list was filled before this file existed, so "late.txt" would
    // turn up in it only if the run read the folder again.
    test::WriteFile(Dir_->FilePath(QStringLiteral("late.txt")), "made after the list was read");
    for (qsizetype i = 0; i < edits.size(); ++i) EditNamed(form, edits[i])->setText(texts[i]);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);

    QCOMPARE(Presenter_->Texts(), QStringList{QString::fromUtf8(kInputMessage.data(), kInputMessage.size())});
    QCOMPARE(Presenter_->Boxes.front().What, test::TShownBox::Message);
    QCOMPARE(Presenter_->Boxes.front().Caption, ApplicationTitle());
    QCOMPARE(Presenter_->FinishedCount, 0);
    QCOMPARE(FileBytes(Dir_->FilePath(QStringLiteral("result.txt"))), QByteArray("an older report\r\n"));
    // Both files and nothing else: a refused run leaves no report and no temporary file.
    QCOMPARE(QDir(Dir_->Path()).entryList(QDir::Files, QDir::Name), (QStringList{"late.txt", "result.txt"}));
    QCOMPARE(form.FileListBox1->FileNames(), QStringList{"result.txt"});
    // The texts stay as typed, ready to be corrected.
    QCOMPARE(EditNamed(form, edits.front())->text(), texts.front());
  }

  void reportThatCannotBeCreated() {
    TForm1& form = MakeForm();
    // The folder does not exist and the run must not create it, so opening the report fails even
    // though the inputs are good.
    form.Edit10->setText(QStringLiteral("no-such-folder/result.txt"));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(Presenter_->Texts(), QStringList{QString::fromUtf8(kFileMessage.data(), kFileMessage.size())});
    QCOMPARE(Presenter_->Boxes.front().What, test::TShownBox::Message);
    QCOMPARE(Presenter_->FinishedCount, 0);
    // Hidden entries and folders count too, so neither a leftover file nor a new folder goes
    // unnoticed.
    QVERIFY(QDir(Dir_->Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  }

  // A floating-point fault: an error box that names the kind of fault and
  // the calculation, no report, and the window carries on.
  void faultShowsAnErrorAndTheWindowStaysUsable_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("zero barrel diameter")
        << "Edit1"
        << "0"
        << "Floating point division by zero in the barrel-diameter flows (HelixAngle).";
    // Each message names the calculation in which the fault came up, so changing the order of the
    // calculations can change the text expected here.
    QTest::newRow("no channel depth")
        << "Edit2"
        << "0"
        << "Invalid floating point operation in the curvature correction factors (CurvatureTermA).";
    // The initial pitch in Edit3 is 9.0 too, so 9.0 - 9.0 leaves no channel between the flights.
    QTest::newRow("flight as wide as the pitch")
        << "Edit4"
        << "9.0"
        << "Floating point division by zero in the drag-flow edge-effect factor (DepthWidthRatio).";
  }
  void faultShowsAnErrorAndTheWindowStaysUsable() {
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, message);
    test::WriteFile(Dir_->FilePath(QStringLiteral("result.txt")), "kept");
    TForm1& form = MakeForm();
    // The good text is kept so that it can be put back for the second run.
    const QString typed = EditNamed(form, edit)->text();
    EditNamed(form, edit)->setText(text);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(Presenter_->Boxes.size(), std::size_t{1});
    QCOMPARE(Presenter_->Boxes.front().What, test::TShownBox::Error);
    QCOMPARE(Presenter_->Boxes.front().Text, message);
    QCOMPARE(Presenter_->FinishedCount, 0);
    // The older report is intact, so a fault has to end the run without replacing the file.
    QCOMPARE(FileBytes(Dir_->FilePath(QStringLiteral("result.txt"))), QByteArray("kept"));

    EditNamed(form, edit)->setText(typed);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(Presenter_->FinishedCount, 1);
    // The old content was 4 bytes long, so more than 100 shows that the second run did write its
    // report.
    QVERIFY(FileBytes(Dir_->FilePath(QStringLiteral("result.txt"))).size() > 100);
  }

  // Inputs that describe no screw: the run ends with its usual outcome (the
  // completion dialog, or the fault's error box alone) and the warning line
  // names the input and its range beside it, from before the dialog until
  // the next run. A screw leaves the line hidden and the window as it was.
  void noScrewIsWarnedOfBesideTheOutcome_data() {
    QTest::addColumn<QStringList>("typed");  // "EditN=text"
    // Says whether the run completes. A warning does not decide this: a negative depth is warned
    // of and still gives a report, while a depth of 0 ends in a fault.
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("negative depth") << QStringList{"Edit2=-0.35"} << true
                                    << QStringList{
                                           "Warning: Channel Depth (cm) = -0.35 describes no screw: it must be "
                                           "above 0 and below half the barrel diameter (4.5)."};
    // The limit of 4.5 in the text is computed from the fields: half of the initial barrel
    // diameter of 9.0.
    QTest::newRow("no depth") << QStringList{"Edit2=0"} << false
                              << QStringList{
                                     "Warning: Channel Depth (cm) = 0 describes no screw: it must be above 0 "
                                     "and below half the barrel diameter (4.5)."};
    QTest::newRow("flight as wide as the pitch")
        << QStringList{"Edit4=9.0"} << false
        << QStringList{
               "Warning: Flight Width para. to Screw Axis (cm) = 9 describes no screw: it must be at least 0 "
               "and below the screw pitch (9)."};
    QTest::newRow("two at once") << QStringList{"Edit2=-0.35", "Edit5=-10"} << true
                                 << QStringList{
                                        "Warning: Channel Depth (cm) = -0.35 describes no screw: it must be "
                                        "above 0 and below half the barrel diameter (4.5).",
                                        "Warning: L/D (-) = -10 describes no screw: it must be above 0."};
    QTest::newRow("a screw") << QStringList{"Edit2=0.3"} << true << QStringList();
  }
  void noScrewIsWarnedOfBesideTheOutcome() {
    QFETCH(QStringList, typed);
    QFETCH(bool, finished);
    QFETCH(QStringList, warnings);
    TForm1& form = MakeForm();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The places are noted before the run, when the warning line is still hidden, to show later
    // that its appearance shifts nothing.
    const QRect panel = form.Panel1->geometry();
    std::vector<std::pair<QWidget*, QRect>> places;
    for (QWidget* child : form.Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      places.emplace_back(child, child->geometry());

    QLabel* line = form.findChild<QLabel*>(QStringLiteral("WarningLine"));
    QVERIFY(line);
    QVERIFY(line->isHidden());
    for (const QString& field : typed)
      EditNamed(form, field.section(QLatin1Char('='), 0, 0))->setText(field.section(QLatin1Char('='), 1));
    bool shownWithTheDialog = false;
    // The hook is dropped right after the click, before these locals go.
    // cppcheck-suppress danglingLifetime
    Presenter_->WhileFinishedShown = [&] { shownWithTheDialog = line->isVisible(); };
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    Presenter_->WhileFinishedShown = nullptr;

    QCOMPARE(Presenter_->FinishedCount, finished ? 1 : 0);
    if (finished) {
      QVERIFY(Presenter_->Boxes.empty());
      // The hook noted the line's visibility during the dialog, so a warning that came only after
      // closing it would fail here.
      QCOMPARE(shownWithTheDialog, !warnings.isEmpty());
    } else {
      QCOMPARE(Presenter_->Boxes.size(), std::size_t{1});
      QCOMPARE(Presenter_->Boxes.front().What, test::TShownBox::Error);
    }
    QCOMPARE(line->isVisible(), !warnings.isEmpty());
    // Nothing else moved or changed size.
    QCOMPARE(form.Panel1->geometry(), panel);
    for (const auto& [child, place] : places) QCOMPARE(child->geometry(), place);
    // A run with a valid screw has nothing more to check, and warnings.front() below needs a list
    // that is not empty.
    if (warnings.isEmpty()) return;

    // The first warning whole on the line, the others counted; every one
    // in the tool tip.
    QCOMPARE(line->text(), warnings.size() == 1
                               ? warnings.front()
                               : warnings.front() + QStringLiteral(" (+%1 more)").arg(warnings.size() - 1));
    // The text is measured in the line's own font, with the "(+1 more)" counted in, so nothing is
    // cut off at the edge.
    QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->width());
    QCOMPARE(line->toolTip(), warnings.join(QLatin1Char('\n')));
    // Inside the window, over no other control.
    QVERIFY(QRect(QPoint(0, 0), form.Panel1->size()).contains(line->geometry()));
    for (const auto& [child, place] : places)
      if (child != line) QVERIFY2(!place.intersects(line->geometry()), qPrintable(child->objectName()));

    // The next run of a screw takes the line away.
    for (const QString& field : typed) {
      // Turns a field's name into its index: "Edit2" without its first four characters is "2", and
      // 2 - 1 = 1. The names have to be "Edit" and a number from 1 up, or the index would fall
      // outside the table.
      const int index = field.section(QLatin1Char('='), 0, 0).mid(4).toInt() - 1;
      EditNamed(form, field.section(QLatin1Char('='), 0, 0))
          ->setText(QString::fromUtf8(
              kInputFields[static_cast<std::size_t>(index)].InitialText.data(),
              static_cast<qsizetype>(kInputFields[static_cast<std::size_t>(index)].InitialText.size())));
    }
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // Fixing the input always completes the second run, so a row that faulted first ends at 1 and
    // the others at 2.
    QCOMPARE(Presenter_->FinishedCount, finished ? 2 : 1);
    QVERIFY(line->isHidden());
  }

  // A FIFO as the report's name: with nobody reading it, "File can not
  // open!" at once instead of a frozen window; with a reader, the whole
  // report goes through it. The FIFO itself is never removed.
  void reportToAFifo_data() {
    QTest::addColumn<bool>("reader");
    QTest::newRow("nobody reading") << false;
    QTest::newRow("a reader") << true;
  }
  void reportToAFifo() {
    QFETCH(bool, reader);
    // The calls below are POSIX functions and take the name as the file system encodes it.
    const QByteArray fifo = QFile::encodeName(Dir_->FilePath(QStringLiteral("pipe.txt")));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // Opened before the run, so that the writer finds a reader. O_NONBLOCK is needed because a
    // plain open would wait for a writer, and the writer is this same thread a few lines on.
    const int readEnd = reader ? ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    TForm1& form = MakeForm();
    form.Edit10->setText(QStringLiteral("pipe.txt"));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);

    QByteArray received;
    if (readEnd >= 0) {
      char buffer[4096];
      // Reading starts only after the run, so the whole report has to fit in the pipe's buffer.
      // The loop ends at 0, once the writer has closed its end and the buffer is empty, or at a
      // negative result.
      for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
      ::close(readEnd);
    }
    if (reader) {
      QCOMPARE(Presenter_->FinishedCount, 1);
      QVERIFY(Presenter_->Boxes.empty());
      // Byte for byte what the same run writes to a regular file.
      TSilentHost silent;
      QCOMPARE(RunCalculation(InitialInputTexts(), "reference.txt", '.', silent).Outcome, TRunOutcome::Complete);
      QCOMPARE(received, FileBytes(Dir_->FilePath(QStringLiteral("reference.txt"))));
    } else {
      QCOMPARE(Presenter_->Texts(), QStringList{QString::fromUtf8(kFileMessage.data(), kFileMessage.size())});
      QCOMPARE(Presenter_->FinishedCount, 0);
    }
    struct stat st {};
    // lstat() looks at the name itself without following a link, so a report that had replaced the
    // FIFO with a regular file would be found out.
    QCOMPARE(::lstat(fifo.constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
  }

  // A double-clicked folder receives the report; the list shows it only once
  // the completion dialog has been closed.
  void doubleClickedFolderReceivesTheReport() {
    // Made before the window, so that the folder is there when the directory list is filled.
    QVERIFY(QDir(Dir_->Path()).mkdir(QStringLiteral("sub")));
    TForm1& form = MakeForm();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QListWidgetItem* sub = nullptr;
    for (int i = 0; i < form.DirectoryListBox1->count(); ++i) {
      if (form.DirectoryListBox1->item(i)->text() == QLatin1String("sub")) sub = form.DirectoryListBox1->item(i);
    }
    QVERIFY(sub);
    test::DoubleClickItem(form.DirectoryListBox1, sub);
    const QString subPath = Dir_->FilePath(QStringLiteral("sub"));
    // Opening a folder changes the current directory of the whole process; that is how the
    // unchanged relative name "result.txt" now lands in "sub".
    QCOMPARE(QDir::currentPath(), subPath);
    QCOMPARE(form.FileListBox1->Directory(), subPath);

    QStringList listedWhileShown;
    // Together with the listing, this fixes the order of a run: the report is on disk first, the
    // dialog comes next, and the file list is refreshed after it closes.
    bool reportOnDiskWhileShown = false;
    // The presenter, and the hook with it, is deleted in cleanup() before these locals go.
    // cppcheck-suppress danglingLifetime
    Presenter_->WhileFinishedShown = [&] {
      listedWhileShown = form.FileListBox1->FileNames();
      reportOnDiskWhileShown = QFile::exists(subPath + QStringLiteral("/result.txt"));
    };
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(Presenter_->FinishedCount, 1);
    QVERIFY(reportOnDiskWhileShown);
    QVERIFY(!listedWhileShown.contains(QStringLiteral("result.txt")));
    QCOMPARE(form.FileListBox1->FileNames(), QStringList{"result.txt"});
    // The report went to one place only; the starting folder got none.
    QVERIFY(!QFile::exists(Dir_->FilePath(QStringLiteral("result.txt"))));
  }

  void singleClickedFolderDoesNot() {
    QVERIFY(QDir(Dir_->Path()).mkdir(QStringLiteral("sub")));
    TForm1& form = MakeForm();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QListWidgetItem* sub = form.DirectoryListBox1->findItems(QStringLiteral("sub"), Qt::MatchExactly).value(0);
    QVERIFY(sub);
    // A list view takes its mouse events on the viewport, and visualItemRect() gives the item's
    // place in the same coordinates.
    QTest::mouseClick(form.DirectoryListBox1->viewport(), Qt::LeftButton, {},
                      form.DirectoryListBox1->visualItemRect(sub).center());
    // The click did select the folder, so the checks below show that selecting is not opening;
    // without this, a click that missed would pass them too.
    QCOMPARE(form.DirectoryListBox1->currentItem(), sub);
    QCOMPARE(QDir::currentPath(), Dir_->Path());
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(Presenter_->FinishedCount, 1);
    QVERIFY(QFile::exists(Dir_->FilePath(QStringLiteral("result.txt"))));
    QVERIFY(!QFile::exists(Dir_->FilePath(QStringLiteral("sub/result.txt"))));
  }

  void absolutePathWritesThere() {
    QVERIFY(QDir(Dir_->Path()).mkdir(QStringLiteral("elsewhere")));
    // An absolute name does not depend on the current directory, and writing there must not change
    // it.
    const QString target = Dir_->FilePath(QStringLiteral("elsewhere/absolute.txt"));
    TForm1& form = MakeForm();
    form.Edit10->setText(target);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(Presenter_->FinishedCount, 1);
    QVERIFY(QFile::exists(target));
    QVERIFY(!QFile::exists(Dir_->FilePath(QStringLiteral("result.txt"))));
    QCOMPARE(QDir::currentPath(), Dir_->Path());
    QCOMPARE(form.FileListBox1->Directory(), Dir_->Path());
    // The list still shows the starting folder, which holds no file, only the folder "elsewhere".
    QVERIFY(form.FileListBox1->FileNames().isEmpty());
  }

  // Only the first 255 characters of the name are used.
  void longNameIsCut() {
    TForm1& form = MakeForm();
    // 250 letters and 13 more characters make 263. The cut at 255 leaves the letters and ".txt-",
    // so the file's name ends in a hyphen. Common file systems allow no name longer than 255
    // bytes, so the uncut one could not be created.
    const QString name = QString(250, QLatin1Char('n')) + QStringLiteral(".txt-and-more");
    form.Edit10->setText(name);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(Presenter_->FinishedCount, 1);
    QVERIFY(QFile::exists(Dir_->FilePath(name.left(255))));
  }

  void secondRunShowsTheDialogAgain() {
    TForm1& form = MakeForm();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // The second run starts by key and with another value, so it covers reuse of the same window
    // and not a mere repeat.
    form.Edit9->setText(QStringLiteral("50"));
    QTest::keyClick(form.Edit9, Qt::Key_Return);
    QCOMPARE(Presenter_->FinishedCount, 2);
    QVERIFY(Presenter_->Boxes.empty());
  }

  // Alt+C is the Close button's mnemonic; pressing it for real is the
  // end-to-end test's job (the offscreen platform delivers no mnemonics).
  void closeButtonEndsTheWindow() {
    TForm1& form = MakeForm();
    QCOMPARE(form.BitBtn2->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    // The window may be hidden and waiting for deletion, or already gone; the null check comes
    // first so that a deleted window is not asked.
    QVERIFY(!Form_ || !Form_->isVisible());
    // Closing only schedules the deletion. With no event loop running, the pending delete has to
    // be delivered here before the pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Form_.isNull());  // freed on close
  }

  void closeBoxEndsTheWindowToo() {
    TForm1& form = MakeForm();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // close() returns true only if the window accepted the close event.
    QVERIFY(form.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The close box has to free the window just as the button does; hiding it would not be enough.
    QVERIFY(Form_.isNull());
  }
};
