/*
 * Drives the main form through its menu object and checks what reaches the fields, the study
 * state, the design files and the recent list. Except for the one on loading the study module,
 * each test builds a form with MakeForm, which hands it the shared Presenter_. That presenter
 * stands between the form and its dialogs: a test queues file names and answers on it before
 * triggering an action, then reads the recorded boxes, questions, captions and about texts. The
 * settings are cleared before each test, so the recent list starts empty, and files go into the
 * test's own directory.
 */
#pragma once
// The main window's menu bar: its commands and shortcuts, designs opened and
// saved through the window, recent designs, and a client area that is
// exactly the one the window had without a menu bar.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include "MorvaneVersion.h"
#include "design/DesignFile.h"
#include "run/CalcRun.h"
#include "study/Die.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BevelPanel.h"
#include "ui/CharacteristicsWindow.h"
#include "ui/FieldText.h"
#include "ui/MainMenu.h"
#include "ui/MorvaneMain.h"
#include "ui/StudyState.h"
#include "ui/StudyWindowsBuiltIn.h"
#include "ui/SweepWindow.h"

using namespace morvane;
using namespace morvane::ui;

namespace {

// The size is passed on because a string_view need not end in a null character.
QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The texts come in the order of InputEdits, so a list taken before an operation can be compared
// whole with one taken after it.
QStringList FieldTexts(TForm1& form) {
  QStringList texts;
  for (QLineEdit* edit : form.InputEdits()) texts << edit->text();
  return texts;
}

// Nothing is checked here, so a test can build a die that must be refused, such as one with radius
// -0.2.
study::TDie Capillary(double radius, double length) {
  study::TDie die;
  die.Kind = study::TDieKind::Capillary;
  die.Radius = radius;
  die.Length = length;
  return die;
}

// Sets the slit's three dimensions and whether its width counts as finite; like Capillary, it
// accepts values without checking them.
study::TDie Slit(double width, double height, double length, bool finite) {
  study::TDie die;
  die.Kind = study::TDieKind::Slit;
  die.Width = width;
  die.Height = height;
  die.Length = length;
  die.FiniteWidth = finite;
  return die;
}

// Order counts: the same dies in another order are not the same. Only the dimensions that
// DimensionsOf gives for the kind are compared, so a value left in a field the kind does not use
// makes no difference. The kinds are compared first, which lets the dimensions of a[i] serve for
// b[i] too. The values must be exactly equal, with no tolerance.
bool SameDies(const std::vector<study::TDie>& a, const std::vector<study::TDie>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Kind != b[i].Kind || a[i].FiniteWidth != b[i].FiniteWidth) return false;
    for (const study::TDieDimension d : study::DimensionsOf(a[i].Kind)) {
      if (study::DimensionValue(a[i], d) != study::DimensionValue(b[i], d)) return false;
    }
  }
  return true;
}

}  // namespace

class TestMainMenu : public test::TWindowTest {
  Q_OBJECT

  TForm1& MakeForm() {
    // The form is kept in Form_ as well as returned, because a test that closes the window must be
    // able to ask afterwards whether the form still exists; the returned reference is of no use by
    // then.
    Form_ = new TForm1(Presenter_);
    return *Form_;
  }

 private slots:
  // Qt Test runs this once, before the first test. The window makers are set here so that the
  // tests that open a study window have them in place without loading a module from disk.
  void initTestCase() {
    UseStudyWindowMakers(&BuiltInStudyWindowMakers());
    // Recent designs go to a settings file of the test's own.
    QVERIFY(!UseOwnSettings().isEmpty());
  }

  // Qt Test runs this before each test and again before each row of a data-driven one, so no row
  // sees the recent designs of the row before it.
  void init() {
    QVERIFY(StartTest());
    // The object is a temporary: it clears the stored values and writes the change out when it is
    // destroyed at the end of the statement, before the test makes its form.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvane"), QStringLiteral("morvane")).clear();
  }

  // Runs after each test or data row, also after one that failed. Whatever FinishTest returns
  // fails the test, with the entries joined in the message.
  void cleanup() {
    const QStringList unexpected = FinishTest();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QStringLiteral(", "))));
  }

  // The texts include the ampersands that mark the mnemonics, so a moved mnemonic fails the row.
  // An empty QKeySequence means the action must have no shortcut. Plain string literals can be
  // streamed into the QString columns because Qt Test converts them.
  void commandsAndShortcuts_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::newRow("open") << "OpenDesignAction"
                          << "FileMenu"
                          << "&Open design..." << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("save as") << "SaveDesignAsAction"
                             << "FileMenu"
                             << "Save design &as..." << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    QTest::newRow("quit") << "QuitAction"
                          << "FileMenu"
                          << "&Quit" << QKeySequence(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("characteristics") << "CharacteristicsAction"
                                     << "StudyMenu"
                                     << "&Characteristics..." << QKeySequence(Qt::CTRL | Qt::Key_K);
    QTest::newRow("sweep") << "SweepAction"
                           << "StudyMenu"
                           << "S&weep..." << QKeySequence();
    QTest::newRow("about") << "AboutAction"
                           << "HelpMenu"
                           << "&About Morvane" << QKeySequence();
  }
  // The action and the menu are looked up by object name, so renaming either object breaks its row
  // even if the user sees no difference.
  void commandsAndShortcuts() {
    QFETCH(QString, action);
    QFETCH(QString, menu);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    TForm1& form = MakeForm();
    auto* found = form.findChild<QAction*>(action);
    QVERIFY(found);
    QCOMPARE(found->text(), text);
    QCOMPARE(found->shortcut(), shortcut);
    auto* owner = form.MenuBar->findChild<QMenu*>(menu);
    QVERIFY(owner);
    // Finding the action under the form only proves that it exists; this proves that the named
    // menu shows it.
    QVERIFY(owner->actions().contains(found));
    QVERIFY(form.MenuBar->findChild<QMenu*>(QStringLiteral("RecentMenu")));
  }

  // Every control keeps its place relative to the client area, which keeps
  // its size; the window is taller by the menu bar and the status bar alone.
  void clientAreaIsUnchanged_data() {
    // The rectangles are relative to Panel1, not to the window. A size of -1 by -1 marks a label,
    // for which only the top left corner is compared: Label1 must start at (27, 46), whatever its
    // text measures.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("inClientArea");
    QTest::newRow("GroupBox1") << "GroupBox1" << QRect(12, 18, 339, 207);
    QTest::newRow("Label1") << "Label1" << QRect(27, 46, -1, -1);
    QTest::newRow("Label9") << "Label9" << QRect(27, 196, -1, -1);
    QTest::newRow("Edit1") << "Edit1" << QRect(261, 43, 70, 20);
    QTest::newRow("Edit2") << "Edit2" << QRect(261, 61, 70, 20);
    QTest::newRow("Edit3") << "Edit3" << QRect(261, 79, 70, 20);
    QTest::newRow("Edit4") << "Edit4" << QRect(261, 97, 70, 20);
    QTest::newRow("Edit5") << "Edit5" << QRect(261, 115, 70, 20);
    QTest::newRow("Edit6") << "Edit6" << QRect(261, 133, 70, 20);
    QTest::newRow("Edit7") << "Edit7" << QRect(261, 151, 70, 20);
    QTest::newRow("Edit8") << "Edit8" << QRect(261, 169, 70, 20);
    QTest::newRow("Edit9") << "Edit9" << QRect(261, 187, 70, 20);
    QTest::newRow("Panel2") << "Panel2" << QRect(370, 23, 253, 217);
    QTest::newRow("Image1") << "Image1" << QRect(372, 25, 249, 213);
    QTest::newRow("DriveComboBox1") << "DriveComboBox1" << QRect(34, 246, 152, 22);
    QTest::newRow("DirectoryListBox1") << "DirectoryListBox1" << QRect(35, 272, 150, 121);
    QTest::newRow("FileListBox1") << "FileListBox1" << QRect(201, 246, 139, 148);
    QTest::newRow("GroupBox2") << "GroupBox2" << QRect(398, 271, 143, 53);
    QTest::newRow("Edit10") << "Edit10" << QRect(418, 291, 103, 20);
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(381, 350, 90, 30);
    QTest::newRow("BitBtn2") << "BitBtn2" << QRect(502, 349, 90, 30);
  }
  void clientAreaIsUnchanged() {
    QFETCH(QString, name);
    QFETCH(QRect, inClientArea);
    TForm1& form = MakeForm();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The bar heights depend on the style and font, so they are measured once the window is
    // exposed and then used in the expected geometry. With a menu bar of height m and a status bar
    // of height s, the panel must start at y = m and the status bar at m + kFormClientHeight.
    const int menu = form.MenuBar->height();
    QVERIFY(menu > 0);
    QCOMPARE(form.MenuBar->geometry(), QRect(0, 0, kFormClientWidth, menu));
    const int status = form.StatusBar->height();
    QVERIFY(status > 0);
    QCOMPARE(form.size(), QSize(kFormClientWidth, kFormClientHeight + menu + status));
    QCOMPARE(form.Panel1->geometry(), QRect(0, menu, kFormClientWidth, kFormClientHeight));
    QCOMPARE(form.StatusBar->geometry(), QRect(0, menu + kFormClientHeight, kFormClientWidth, status));
    auto* widget = form.findChild<QWidget*>(name);
    QVERIFY(widget);
    // A control nested in another reports its position relative to that parent, so mapTo converts
    // it to Panel1's coordinates before the comparison.
    const QRect placed(widget->mapTo(form.Panel1, QPoint(0, 0)), widget->size());
    if (inClientArea.width() < 0) {
      QCOMPARE(placed.topLeft(), inClientArea.topLeft());  // labels take their text's size
    } else {
      QCOMPARE(placed, inClientArea);
    }
    // Nothing the menu bar or the status bar added lies over the client area.
    QVERIFY(!form.MenuBar->geometry().intersects(form.Panel1->geometry()));
    QVERIFY(!form.StatusBar->geometry().intersects(form.Panel1->geometry()));
  }

  // The texts are not stored as typed: they are read as numbers and written anew on opening. The
  // last field goes in as 1e2 and comes back as 100.0, while 8.25 returns unchanged.
  void designRoundTrip() {
    TForm1& form = MakeForm();
    const QStringList typed = {"8.5", "0.3", "8.25", "0.85", "12.5", "2000.0", "1.0", "50.0", "1e2"};
    // The index is also the field's place in TInput's order as far as the checks below show: the
    // third text is the screw pitch and the ninth the pressure difference.
    for (std::size_t i = 0; i < kInputCount; ++i) form.InputEdits()[i]->setText(typed[static_cast<qsizetype>(i)]);
    const std::vector<study::TDie> dies = {Capillary(0.2, 2), Slit(5, 0.1, 3, true)};
    form.Menu->State().SetDies(dies);
    form.Menu->State().SetSetting("speeds", "30,50,70");
    const QString path = Dir_->FilePath(QStringLiteral("design.json"));
    QVERIFY(form.Menu->SaveDesign(path));
    QVERIFY(Presenter_->Boxes.empty());

    // Everything changes, then the design comes back.
    for (QLineEdit* edit : form.InputEdits()) edit->setText(QStringLiteral("1"));
    // The dies and settings are emptied as well as the fields, so an opening that restores only
    // the inputs cannot pass.
    form.Menu->State().SetDies({});
    form.Menu->State().SetSettings({});
    QVERIFY(form.Menu->OpenDesign(path));
    QVERIFY(Presenter_->Boxes.empty());
    const QStringList expected = {"8.5", "0.3", "8.25", "0.85", "12.5", "2000.0", "1.0", "50.0", "100.0"};
    QCOMPARE(FieldTexts(form), expected);
    QVERIFY(SameDies(form.Menu->State().Dies(), dies));
    QCOMPARE(form.Menu->State().Setting("speeds"), std::string("30,50,70"));
    // The file itself holds the values the texts read as.
    const design::TDesignFile file = design::LoadDesign(path.toStdString());
    QCOMPARE(file.Design.Inputs[TInput::ScrewPitch], 8.25);
    QCOMPARE(file.Design.Inputs[TInput::PressureDifference], 100.0);
  }

  // Values come back as texts that read as the same doubles.
  void openedTextsReadAsTheSavedValues_data() {
    // One third has no finite decimal form, and the tiny and huge values test magnitudes far from
    // those of ordinary input. The negative value must open too: here the concern is the text, not
    // whether a run would accept the depth.
    QTest::addColumn<double>("value");
    QTest::newRow("tenth") << 0.1;
    QTest::newRow("third") << 1.0 / 3.0;
    QTest::newRow("tiny") << 1e-7;
    QTest::newRow("huge") << 1.5e300;
    QTest::newRow("whole") << 2000.0;
    QTest::newRow("negative") << -12.75;
  }
  // The file is written by the design layer directly, so no field text takes part in saving. The
  // text that opening puts in the field is then read back with FieldValues and the form's own
  // decimal separator, which keeps the test independent of the separator in use.
  void openedTextsReadAsTheSavedValues() {
    QFETCH(double, value);
    design::TDesignFile file;
    file.Design.Inputs[TInput::ChannelDepth] = value;
    const QString path = Dir_->FilePath(QStringLiteral("values.json"));
    design::SaveDesign(file, path.toStdString());
    TForm1& form = MakeForm();
    QVERIFY(form.Menu->OpenDesign(path));
    const std::string text = form.Edit2->text().toStdString();
    const std::optional<TInputValues> values = FieldValues(form.Menu->State().InputTexts(), form.DecimalSeparator());
    QVERIFY2(values.has_value(), text.c_str());
    QCOMPARE((*values)[TInput::ChannelDepth], value);
  }

  // The refusal must come before the target is touched: the file already at that path keeps its
  // bytes, and the path does not enter the recent list. The user gets the input message exactly
  // once.
  void saveRefusesFieldsThatDoNotRead() {
    TForm1& form = MakeForm();
    form.Edit4->setText(QStringLiteral("0.9cm"));
    const QString path = Dir_->FilePath(QStringLiteral("design.json"));
    test::WriteFile(path, "an older design");
    QVERIFY(!form.Menu->SaveDesign(path));
    QCOMPARE(Presenter_->Texts(), QStringList{Utf8(kInputMessage)});
    QCOMPARE(test::FileBytes(path), QByteArray("an older design"));
    QVERIFY(form.Menu->RecentDesigns().isEmpty());
  }

  // The fields are left as the form starts, so the die alone causes the refusal. No file may
  // appear at the path, not even a partial one.
  void saveRefusesAnInvalidDie() {
    TForm1& form = MakeForm();
    form.Menu->State().SetDies({Capillary(-0.2, 2)});
    const QString path = Dir_->FilePath(QStringLiteral("design.json"));
    QVERIFY(!form.Menu->SaveDesign(path));
    QCOMPARE(Presenter_->Boxes.size(), std::size_t{1});
    QVERIFY(Presenter_->Boxes.front().Text.contains(QStringLiteral("radius")));
    QVERIFY(!QFile::exists(path));
  }

  // The refusal in the window's units: a radius of -0.2 cm is -2 mm in SI.
  void saveRefusesAnInvalidDieInTheWindowsUnits() {
    TForm1& form = MakeForm();
    form.Menu->State().SetUnits(melt::TUnitSystem::Si);
    form.Menu->State().SetDies({Capillary(-0.2, 2)});
    const QString path = Dir_->FilePath(QStringLiteral("design.json"));
    QVERIFY(!form.Menu->SaveDesign(path));
    QCOMPARE(Presenter_->Boxes.size(), std::size_t{1});
    // Only the end of the message is compared, as the text before the colon is not the point here.
    // Dies are numbered from 1 in it.
    QVERIFY2(Presenter_->Boxes.front().Text.endsWith(
                 QStringLiteral(": Die 1 (capillary): the radius must be a positive number, not -2.")),
             qPrintable(Presenter_->Boxes.front().Text));
    QVERIFY(!QFile::exists(path));
  }

  // A file that is not a good design: a message naming it, and nothing in
  // the window changes.
  void badDesignChangesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Empty bytes mean that the test writes no file at all, so this row opens a path that does not
    // exist.
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("barrel-diameter = 9\n");
    QTest::newRow("empty object") << QByteArray("{}\n");
    QTest::newRow("another format") << QByteArray("{\"format\": \"something-else\", \"version\": 1}\n");
    // The header is good and the text breaks off inside the inputs, so this row gets further than
    // a wrong format would before it fails.
    QTest::newRow("cut short") << QByteArray("{\"format\": \"morvane-design\", \"version\": 1, \"inputs\": {");
  }
  // The field, the dies and a setting get values of their own first, so that a reset to defaults
  // would show up as well as a partly applied file.
  void badDesignChangesNothing() {
    QFETCH(QByteArray, bytes);
    const QString path = Dir_->FilePath(QStringLiteral("bad.json"));
    if (!bytes.isEmpty()) test::WriteFile(path, bytes);
    TForm1& form = MakeForm();
    form.Edit1->setText(QStringLiteral("8.75"));
    const std::vector<study::TDie> dies = {Capillary(0.25, 3)};
    form.Menu->State().SetDies(dies);
    form.Menu->State().SetSetting("speeds", "40");
    const QStringList before = FieldTexts(form);

    QVERIFY(!form.Menu->OpenDesign(path));
    QCOMPARE(Presenter_->Boxes.size(), std::size_t{1});
    QVERIFY2(Presenter_->Boxes.front().Text.contains(QStringLiteral("bad.json")),
             qPrintable(Presenter_->Boxes.front().Text));
    QCOMPARE(FieldTexts(form), before);
    QVERIFY(SameDies(form.Menu->State().Dies(), dies));
    QCOMPARE(form.Menu->State().Setting("speeds"), std::string("40"));
    QVERIFY(form.Menu->RecentDesigns().isEmpty());
  }

  void openAndSaveAskForTheirFiles() {
    TForm1& form = MakeForm();
    const QString path = Dir_->FilePath(QStringLiteral("chosen.json"));
    // One queued name serves one chooser. It is queued again before the first opening, and the
    // second opening finds none left, which stands for a cancelled chooser.
    Presenter_->FileNames = {path};
    form.Edit9->setText(QStringLiteral("75"));
    form.Menu->SaveDesignAsAction->trigger();
    QVERIFY(QFile::exists(path));
    form.Edit9->setText(QStringLiteral("1"));
    Presenter_->FileNames = {path};
    // The edit since the save is dropped when asked.
    Presenter_->Answers = {QMessageBox::Discard};
    form.Menu->OpenDesignAction->trigger();
    QCOMPARE(Presenter_->Questions.size(), 1);
    QCOMPARE(form.Edit9->text(), QStringLiteral("75.0"));
    // A cancelled chooser does nothing.
    form.Menu->OpenDesignAction->trigger();
    QCOMPARE(form.Edit9->text(), QStringLiteral("75.0"));
    // The third caption proves that the last trigger did reach the chooser, and so that the field
    // kept its text because of the cancelling.
    QCOMPARE(Presenter_->FileCaptions, (QStringList{"Save design as", "Open design", "Open design"}));
    QVERIFY(Presenter_->Boxes.empty());
  }

  void recentDesignsNewestFirstAtMostEight() {
    TForm1& form = MakeForm();
    QStringList saved;
    for (int i = 0; i < 10; ++i) {
      // Prepending keeps the newest path at index 0, the order the recent list must have: after
      // ten saves saved[0] is design-9.json and saved[5] is design-4.json.
      saved.prepend(Dir_->FilePath(QStringLiteral("design-%1.json").arg(i)));
      QVERIFY(form.Menu->SaveDesign(saved.front()));
    }
    QCOMPARE(form.Menu->RecentDesigns(), saved.mid(0, kRecentDesignCount));
    // Opening an older one moves it to the top, once.
    QVERIFY(form.Menu->OpenDesign(saved[5]));
    QStringList expected = saved.mid(0, kRecentDesignCount);
    // With room for eight, the list after saving runs from design-9 down to design-2. Opening
    // design-4 must give 4, 9, 8, 7, 6, 5, 3, 2: the entry moves rather than being added again, so
    // nothing drops off the end.
    expected.move(5, 0);
    QCOMPARE(form.Menu->RecentDesigns(), expected);
    // The menu lists them when it opens.
    emit form.Menu->RecentMenu->aboutToShow();
    // The count must match exactly, so the menu may hold nothing besides the recent designs when
    // the list is full.
    QCOMPARE(form.Menu->RecentMenu->actions().size(), kRecentDesignCount);
  }

  // The lost design is saved last, which puts it at the top of the list. Opening it must remove
  // that entry alone, name the file in one message and leave the fields as they were.
  void missingRecentDesignIsDroppedWithAMessage() {
    TForm1& form = MakeForm();
    const QString kept = Dir_->FilePath(QStringLiteral("kept.json"));
    const QString gone = Dir_->FilePath(QStringLiteral("gone.json"));
    QVERIFY(form.Menu->SaveDesign(kept));
    QVERIFY(form.Menu->SaveDesign(gone));
    QVERIFY(QFile::remove(gone));
    const QStringList before = FieldTexts(form);
    QVERIFY(!form.Menu->OpenRecent(gone));
    QCOMPARE(Presenter_->Boxes.size(), std::size_t{1});
    QVERIFY(Presenter_->Boxes.front().Text.contains(QStringLiteral("gone.json")));
    QCOMPARE(form.Menu->RecentDesigns(), QStringList{kept});
    QCOMPARE(FieldTexts(form), before);
  }

  void aboutShowsVersionAndReleaseDate() {
    TForm1& form = MakeForm();
    form.Menu->AboutAction->trigger();
    QCOMPARE(Presenter_->AboutTexts.size(), 1);
    // The macros must be string literals, since QStringLiteral works on them at compile time.
    QVERIFY(Presenter_->AboutTexts.front().contains(QStringLiteral(MORVANE_VERSION)));
    QVERIFY(Presenter_->AboutTexts.front().contains(QStringLiteral(MORVANE_RELEASE_DATE)));
  }

  // The study windows are made on first use, not with the main window.
  void studyWindowsComeOnFirstUse() {
    // Starts with neither window among the form's children, then opens one by its shortcut and the
    // other by its action.
    TForm1& form = MakeForm();
    QVERIFY(!form.findChild<TCharacteristicsWindow*>());
    QVERIFY(!form.findChild<TSweepWindow*>());
    form.show();
    // A shortcut fires only in the active window, so the form is activated and waited for before
    // the key is sent.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_K, Qt::ControlModifier);
    auto* chart = form.findChild<TCharacteristicsWindow*>();
    QVERIFY(chart);
    QVERIFY(QTest::qWaitForWindowExposed(chart));
    // The chart is a child of the form, which is how findChild reaches it, yet it must be a window
    // of its own and must not block the form.
    QVERIFY(chart->isWindow());
    QVERIFY(!chart->isModal());
    form.Menu->SweepAction->trigger();
    auto* sweep = form.findChild<TSweepWindow*>();
    QVERIFY(sweep);
    QVERIFY(sweep->isVisible());
    // Asking again shows the same windows.
    form.Menu->CharacteristicsAction->trigger();
    QCOMPARE(form.findChildren<TCharacteristicsWindow*>().size(), 1);
  }

  // The study module is taken only from a regular file at the places given,
  // in order; what cannot be loaded is named with the reason, never a crash.
  void studyModuleIsLoadedOnlyFromARegularFileAtItsPlace() {
    test::TTempDirectory dir;
    const QString missing = dir.Path() + QStringLiteral("/nowhere/morvane-studies.so");
    const QString folder = dir.Path() + QStringLiteral("/folder/morvane-studies.so");
    // Makes a directory that bears the module's file name, so a check for mere existence would
    // take it for the module.
    QVERIFY(QDir().mkpath(folder));
    const QString text = dir.Path() + QStringLiteral("/text/morvane-studies.so");
    QVERIFY(QDir().mkpath(dir.Path() + QStringLiteral("/text")));
    {
      // The block closes the file, and so writes its contents out, before any loading is tried.
      QFile file(text);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("not a library\n");
    }
    // A missing path and a directory both count as not installed. In the last case these two are
    // passed over and the regular text file is reached; loading it fails, so the message changes
    // to the loading one and names that file.
    const struct {
      const char* Case;
      QStringList Candidates;
      QString Expected;  // the start of the message
      QString Named;     // a path the message names
    } cases[] = {
        {"nothing there",
         {missing},
         QStringLiteral("The study windows are not installed: morvane-studies.so was not found in "),
         missing},
        {"a folder of that name", {folder}, QStringLiteral("The study windows are not installed"), folder},
        {"a file that is no library",
         {missing, folder, text},
         QStringLiteral("The study windows could not be loaded from "),
         text},
    };
    for (const auto& c : cases) {
      QString error;
      QVERIFY2(LoadStudyWindowMakers(c.Candidates, error) == nullptr, c.Case);
      QVERIFY2(error.startsWith(c.Expected), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.Case), error)));
      QVERIFY2(error.contains(c.Named), c.Case);
    }
    // Beside the program first, then the installed library folder.
    const QStringList places = StudyWindowsCandidates(QStringLiteral("/opt/m/bin"));
    QCOMPARE(places.size(), 2);
    QCOMPARE(places[0], QStringLiteral("/opt/m/bin/morvane-studies.so"));
    QVERIFY(places[1].startsWith(QStringLiteral("/opt/m/bin/../lib")));
    QVERIFY(places[1].endsWith(QStringLiteral("/morvane/morvane-studies.so")));
  }

  void quitClosesTheWindow() {
    TForm1& form = MakeForm();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The characteristics window is opened first, so quitting is tested with a second window on
    // screen.
    form.Menu->ShowCharacteristics();
    form.Menu->QuitAction->trigger();
    // A deferred deletion waits for the event loop, which does not run between these lines, so it
    // is delivered by hand. From here on the form reference must not be used; only Form_ can tell
    // that the window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Form_.isNull());
  }
};
