/*
 * These Qt tests drive the sweep window through its widgets and public calls, then compare what it
 * shows with rows worked out separately, by the study library or by a command line run. A test
 * opens the window from a new main form, changes the design through the menu's study state, gives
 * the ranges and calls Run. The rows come from a worker, so tests that check a whole run wait for
 * it to finish before they read the table model. The form, the presenter that collects message
 * boxes and the test directory belong to the base fixture, which is started and finished around
 * each test.
 */
#pragma once
// The Sweep window: ranges are chosen and checked, a sweep runs on its
// worker to the end with every row what the study library gives for that
// design, Cancel stops it early, and the rows export as CSV.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <QScopeGuard>
#include <sstream>

#include "cli/CliApp.h"
#include "design/DesignFile.h"
#include "study/Sweep.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/MainMenu.h"
#include "ui/MorvaneMain.h"
#include "ui/StudyState.h"
#include "ui/StudyWindowsBuiltIn.h"
#include "ui/SweepTableModel.h"
#include "ui/SweepWindow.h"

using namespace morvane;
using namespace morvane::ui;

// Qt Test runs the private slots below. A slot ending in _data fills the table for the slot of the
// same name, which then runs once for each row, with init and cleanup around every run.
class TestSweep : public test::TWindowTest {
  Q_OBJECT

  TSweepWindow& OpenWindow() {
    // The window is reached through the form's own menu, so the study state a test changes through
    // Form_->Menu is the one this window works with. A test calls this first, since Form_ is set
    // here.
    Form_ = new TForm1(Presenter_);
    Form_->Menu->ShowSweep();
    return *qobject_cast<TSweepWindow*>(Form_->Menu->Sweep());
  }

  // qWaitFor keeps processing events while it polls, which lets the worker's results reach the
  // window; a plain sleep would hold them up. It gives false if the sweep still runs after 60
  // seconds, so callers wrap it in QVERIFY.
  static bool WaitFinished(TSweepWindow& window) {
    return QTest::qWaitFor([&window] { return !window.Running(); }, 60000);
  }

 private slots:
  // Runs once, before the first init, so the window makers and the test's own settings are in
  // place before any form is built.
  void initTestCase() {
    UseStudyWindowMakers(&BuiltInStudyWindowMakers());
    UseOwnSettings();
  }

  void init() { QVERIFY(StartTest()); }

  void cleanup() {
    // Called after a failed test too. Anything FinishTest returns fails the test, and the joined
    // list is the failure message.
    const QStringList unexpected = FinishTest();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QStringLiteral(", "))));
  }

  void csvLinesSplitByRfc4180_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    // Each row pairs a raw line with the fields it must give. A line end is not part of the last
    // field, a comma inside quotes does not split, and two quotes inside a quoted field stand for
    // one. Two commas alone give three empty fields, as n separators bound n + 1 fields.
    QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"};
    QTest::newRow("line end") << "a,b\r\n" << QStringList{"a", "b"};
    QTest::newRow("quoted comma") << "1,\"x, y\",2" << QStringList{"1", "x, y", "2"};
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\"" << QStringList{"say \"hi\""};
    QTest::newRow("empty fields") << ",," << QStringList{"", "", ""};
  }
  void csvLinesSplitByRfc4180() {
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QStringList got;
    for (const std::string& field : SplitCsvLine(line.toStdString())) got << QString::fromStdString(field);
    QCOMPARE(got, fields);
  }

  void rangesAreCheckedWhenAdded() {
    TSweepWindow& window = OpenWindow();
    window.VariableBox->setCurrentIndex(window.VariableBox->findData(QStringLiteral("screw-speed")));
    // Text that is not a range must raise one box and leave the list empty. The good range that
    // follows shows that a refusal does not block the next entry.
    window.RangeEdit->setText(QStringLiteral("fast"));
    window.AddRangeButton->click();
    QCOMPARE(Presenter_->Boxes.size(), std::size_t{1});
    QCOMPARE(window.RangeList->count(), 0);
    // A range is first:last:count, so this is ten values from 10 to 100 and, as the only range,
    // ten rows. The third number is not a step: 0.1:0.3:3 further down gives three values.
    window.RangeEdit->setText(QStringLiteral("10:100:10"));
    window.AddRangeButton->click();
    QCOMPARE(window.Ranges(), QStringList{"screw-speed=10:100:10"});
    QVERIFY(window.RowCountLabel->text().contains(QStringLiteral("10 rows")));
    QCOMPARE(Form_->Menu->State().Setting("sweep"), std::string("screw-speed=10:100:10"));
  }

  void dieDimensionsCanBeVaried() {
    TSweepWindow& window = OpenWindow();
    // findData gives -1 for an entry that is not there. With no die in the design its dimensions
    // are not offered; they appear as soon as SetDies is called, with the window already open.
    // Names count dies from 1, so die1 is Dies[0].
    QCOMPARE(window.VariableBox->findData(QStringLiteral("die1.radius")), -1);
    study::TDie die;
    die.Kind = study::TDieKind::Capillary;
    die.Radius = 0.2;
    die.Length = 2;
    Form_->Menu->State().SetDies({die});
    QVERIFY(window.VariableBox->findData(QStringLiteral("die1.radius")) >= 0);
    QVERIFY(window.VariableBox->findData(QStringLiteral("die1.length")) >= 0);
  }

  // Every row is the study library's row for that design, in order.
  void runsToCompletion() {
    TSweepWindow& window = OpenWindow();
    study::TDie die;
    die.Kind = study::TDieKind::Capillary;
    die.Radius = 0.2;
    die.Length = 2;
    // The design needs its die before the run, as Run refuses a range that names a die the design
    // does not have.
    Form_->Menu->State().SetDies({die});
    window.SetRanges({"channel-depth=0.2,0.28", "die1.radius=0.1:0.3:3"});
    // The spy is connected before Run so that it counts every Finished signal; exactly one is
    // expected for a run.
    QSignalSpy finished(&window, &TSweepWindow::Finished);
    QVERIFY(window.Run());
    // No event has been processed since Run returned, so the running state and the disabled button
    // must have been set by Run itself.
    QVERIFY(window.Running());
    QVERIFY(!window.RunButton->isEnabled());
    QVERIFY(WaitFinished(window));
    QCOMPARE(finished.count(), 1);
    // Two depths times three radii give six rows.
    QCOMPARE(window.Model->rowCount(), 6);
    QCOMPARE(window.Progress->value(), window.Progress->maximum());
    QVERIFY(window.StatusLabel->text().startsWith(QStringLiteral("Done")));

    study::TStudyDesign base;
    base.Inputs = *Form_->Menu->State().InputValues();
    base.Dies = {die};
    std::vector<study::TRange> ranges = {study::ParseRange("channel-depth=0.2,0.28"),
                                         study::ParseRange("die1.radius=0.1:0.3:3")};
    // The first range is the outer loop and the last one changes fastest. Rows 0 to 2 have depth
    // 0.28's predecessor 0.2 with the three radii, and row 3 starts depth 0.28 at radius 0.1. The
    // index is passed to EvaluateRow and also picks the model's line, so it must advance in this
    // order.
    std::uint64_t index = 0;
    for (const double depth : ranges[0].Values) {
      for (const double radius : ranges[1].Values) {
        study::TStudyDesign design = base;
        design.Inputs[TInput::ChannelDepth] = depth;
        design.Dies[0].Radius = radius;
        // Line ends are stripped from both sides before comparing, so only the row's content
        // counts here; the CR LF is checked on the exported file below.
        std::string expected = study::CsvRow(study::EvaluateRow(design, index), ranges);
        while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
        std::string got = window.Model->Line(index);
        while (!got.empty() && (got.back() == '\n' || got.back() == '\r')) got.pop_back();
        QCOMPARE(QString::fromStdString(got), QString::fromStdString(expected));
        ++index;
      }
    }

    // Exported: the header and the rows, CR LF each.
    const QString path = Dir_->FilePath(QStringLiteral("rows.csv"));
    QVERIFY(window.ExportCsv(path).isEmpty());
    const QList<QByteArray> lines = test::FileBytes(path).split('\n');
    QCOMPARE(lines.size(), 8);  // six rows, the header, and nothing after the last line end
    QVERIFY(lines.last().isEmpty());
    // Splitting at LF leaves the CR on each piece. The loop stops before the last piece, which is
    // empty because the file ends with a line end.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) QVERIFY(lines[i].endsWith('\r'));
    QCOMPARE(window.Model->headerData(0, Qt::Horizontal).toString().toUtf8(), lines[0].split(',').value(0));
  }

  // Cancel stops at a row boundary; the window keeps the rows so far and can run again.
  // With the window's melt beyond the report's, every row carries the
  // melt's columns as the study library writes them for that design.
  void meltRowsCarryTheMeltsColumns() {
    TSweepWindow& window = OpenWindow();
    melt::TMeltOptions melt;
    melt.Melt.Model = melt::TMeltModel::PowerLaw;
    melt.Melt.Consistency = 20000;
    melt.Melt.FlowIndex = 0.4;
    melt.FlightClearance = 0.02;
    Form_->Menu->State().SetMelt(melt);
    window.SetRanges({"screw-speed=30,60"});
    QVERIFY(window.Run());
    QVERIFY(WaitFinished(window));
    QCOMPARE(window.Model->rowCount(), 2);
    // Takes the whole design from the state, after SetMelt, instead of rebuilding it from the
    // input values as runsToCompletion does. The expected rows depend on the melt, so it has to be
    // in this copy.
    study::TStudyDesign base = *Form_->Menu->State().Design();
    const std::vector<study::TRange> ranges = {study::ParseRange("screw-speed=30,60")};
    study::TRowFormat format;
    // Melt columns take two switches that belong together: this one for the text of the row, and
    // the true passed to EvaluateRow below for its figures.
    format.MeltColumns = true;
    QStringList header;
    for (int c = 0; c < window.Model->columnCount(); ++c)
      header << window.Model->headerData(c, Qt::Horizontal).toString();
    QVERIFY2(header.contains(QStringLiteral("MeltOutput")), qPrintable(header.join(',')));
    for (std::uint64_t index = 0; index < 2; ++index) {
      study::TStudyDesign design = base;
      design.Inputs[TInput::ScrewSpeed] = ranges[0].Values[index];
      std::string expected = study::CsvRow(study::EvaluateRow(design, index, true), ranges, format);
      while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
      std::string got = window.Model->Line(index);
      while (!got.empty() && (got.back() == '\n' || got.back() == '\r')) got.pop_back();
      QCOMPARE(QString::fromStdString(got), QString::fromStdString(expected));
    }
  }

  // A row whose melt refuses its figures takes the melt's outcome and
  // message, as the study library's rows do.
  void aRowsOutcomeIsItsWorstPart() {
    TSweepWindow& window = OpenWindow();
    melt::TMeltOptions melt;
    melt.Melt.Model = melt::TMeltModel::PowerLaw;
    melt.Melt.Consistency = 20000;
    melt.Melt.FlowIndex = 0.4;
    Form_->Menu->State().SetMelt(melt);
    // The first value repeats the melt's own flow index and the second is one the melt refuses.
    // Two rows are still expected, so a refused row does not end the sweep.
    window.SetRanges({"flow-index=0.4,-1"});
    QVERIFY(window.Run());
    QVERIFY(WaitFinished(window));
    QCOMPARE(window.Model->rowCount(), 2);
    // The varied values lead each row, so with a single range field 0 is the flow index, field 1
    // the outcome and field 2 the message. A second range would shift these positions. The last
    // field is the melt's own message, which the refused row repeats in field 2.
    const std::vector<std::string> good = SplitCsvLine(window.Model->Line(0));
    const std::vector<std::string> bad = SplitCsvLine(window.Model->Line(1));
    QCOMPARE(QString::fromStdString(good.at(1)), QStringLiteral("complete"));
    QCOMPARE(QString::fromStdString(bad.at(1)), QStringLiteral("input-rejected"));
    QVERIFY2(bad.at(2).find("flow index") != std::string::npos, bad.at(2).c_str());
    QCOMPARE(QString::fromStdString(bad.back()), QString::fromStdString(bad.at(2)));
  }

  // The window reads its ranges in the user's units and writes its rows as
  // `morvane-cli sweep --units` does for the same design and ranges: the
  // same header and every row byte for byte. The design's setting keeps the
  // ranges in the report's units.
  void rangesAreReadInTheUsersUnits_data() {
    QTest::addColumn<int>("units");
    QTest::addColumn<QStringList>("ranges");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("clearanceColumn");
    QTest::newRow("legacy") << static_cast<int>(melt::TUnitSystem::Legacy)
                            << QStringList{"flight-clearance=0.01:0.03:3", "channel-depth=0.25,0.3"}
                            << "flight-clearance=0.01:0.03:3;channel-depth=0.25,0.3"
                            << "flight-clearance";
    // The three rows write ranges in their own units, and the stored text is always in cm. Here
    // 0.1 mm is stored as 0.01 and 2.5 mm as 0.25; in the next row 0.004 in times 2.54 gives
    // 0.01016. The count after the second colon is not a length and stays 3. Outside the report's
    // units the column name gains a unit suffix.
    QTest::newRow("si") << static_cast<int>(melt::TUnitSystem::Si)
                        << QStringList{"flight-clearance=0.1:0.3:3", "channel-depth=2.5,3"}
                        << "flight-clearance=0.01:0.03:3;channel-depth=0.25,0.3"
                        << "flight-clearance_mm";
    QTest::newRow("us") << static_cast<int>(melt::TUnitSystem::Us)
                        << QStringList{"flight-clearance=0.004:0.012:3", "channel-depth=0.1,0.12"}
                        << "flight-clearance=0.01016:0.03048:3;channel-depth=0.254,0.3048"
                        << "flight-clearance_in";
  }
  void rangesAreReadInTheUsersUnits() {
    QFETCH(int, units);
    QFETCH(QStringList, ranges);
    QFETCH(QString, stored);
    QFETCH(QString, clearanceColumn);
    const auto system = static_cast<melt::TUnitSystem>(units);
    TSweepWindow& window = OpenWindow();
    TStudyState& state = Form_->Menu->State();
    // The units are the program's setting: the next test starts in the report's.
    const auto restore = qScopeGuard([&state] { state.SetUnits(melt::TUnitSystem::Legacy); });
    // The units come before SetRanges, which reads its text in the units then in force. Set
    // afterwards, a clearance of 0.1 meant as mm would be taken as 0.1 cm and rewritten as 1 mm.
    state.SetUnits(system);
    melt::TMeltOptions melt;
    melt.Melt.Model = melt::TMeltModel::PowerLaw;
    melt.Melt.Consistency = 20000;
    melt.Melt.FlowIndex = 0.4;
    state.SetMelt(melt);
    study::TDie die;
    die.Kind = study::TDieKind::Capillary;
    die.Radius = 0.2;
    die.Length = 2;
    state.SetDies({die});
    window.SetRanges(ranges);
    QCOMPARE(QString::fromStdString(state.Setting("sweep")), stored);
    QVERIFY(window.Run());
    QVERIFY(WaitFinished(window));
    QCOMPARE(window.Model->rowCount(), 6);

    design::TDesignFile file;
    // The command line gets the very design the window ran, through a file, so a difference in the
    // output can only come from how the two sweep and write it.
    file.Design = *state.Design();
    const QString path = Dir_->FilePath(QStringLiteral("design.json"));
    design::SaveDesign(file, path.toStdString());
    std::vector<std::string> args = {"sweep", "--design", path.toStdString(), "--units",
                                     std::string(melt::UnitSystemName(system))};
    // One --vary for each range, in the window's order and as typed in the user's units. The order
    // matters, since it fixes both the leading columns and which range changes fastest.
    for (const QString& range : ranges) args.insert(args.end(), {"--vary", range.toStdString()});
    std::ostringstream out, err;
    QCOMPARE(cli::RunCli(args, out, err), 0);
    // SkipEmptyParts drops the empty piece after the last CR LF, leaving the header and six rows.
    // Row n of the table is therefore line n + 1 here.
    QStringList cliLines = QString::fromStdString(out.str()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(cliLines.size(), 7);
    QStringList header;
    for (int c = 0; c < window.Model->columnCount(); ++c)
      header << window.Model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(header.join(QLatin1Char(',')), cliLines[0]);
    QCOMPARE(header.value(0), clearanceColumn);
    for (int row = 0; row < 6; ++row) {
      QString got = QString::fromStdString(window.Model->Line(static_cast<std::size_t>(row)));
      while (got.endsWith(QLatin1Char('\n')) || got.endsWith(QLatin1Char('\r'))) got.chop(1);
      QCOMPARE(got, cliLines[row + 1]);
    }
  }

  // Another unit system writes each range in it; the setting stays in the report's units.
  void rangesFollowTheUnits() {
    TSweepWindow& window = OpenWindow();
    TStudyState& state = Form_->Menu->State();
    // A failing QCOMPARE or QVERIFY returns from the test at once, so a plain reset at the end
    // would be skipped. The guard resets the units on every way out, while the form that owns the
    // state is still alive.
    const auto restore = qScopeGuard([&state] { state.SetUnits(melt::TUnitSystem::Legacy); });
    window.SetRanges({"channel-depth=0.2:0.3:3", "screw-speed=30,60"});
    window.VariableBox->setCurrentIndex(window.VariableBox->findData(QStringLiteral("channel-depth")));
    QCOMPARE(window.RangeUnitLabel->text(), QStringLiteral("cm"));
    state.SetUnits(melt::TUnitSystem::Si);
    // 0.2 cm reads as 2 mm, while the count and the screw speed keep their text. Going back to the
    // report's units below must give the first text again, with no digits changed by the round
    // trip.
    QCOMPARE(window.Ranges(), (QStringList{"channel-depth=2:3:3", "screw-speed=30,60"}));
    QCOMPARE(window.RangeUnitLabel->text(), QStringLiteral("mm"));
    QCOMPARE(state.Setting("sweep"), std::string("channel-depth=0.2:0.3:3;screw-speed=30,60"));
    state.SetUnits(melt::TUnitSystem::Legacy);
    QCOMPARE(window.Ranges(), (QStringList{"channel-depth=0.2:0.3:3", "screw-speed=30,60"}));
  }

  void cancelStopsEarly() {
    TSweepWindow& window = OpenWindow();
    // 400 times 400 values make 160000 rows, a sweep long enough for the click right after Run to
    // land before its end. A smaller row count then shows that it stopped early.
    window.SetRanges({"screw-speed=1:100:400", "channel-depth=0.1:0.4:400"});
    QVERIFY(window.Run());
    window.CancelButton->click();
    // Cancelling only asks the worker to stop, so the test still waits for the end before it reads
    // the rows, the status and the buttons.
    QVERIFY(WaitFinished(window));
    QVERIFY(window.Model->rowCount() < 160000);
    QVERIFY2(window.StatusLabel->text().startsWith(QStringLiteral("Cancelled")),
             qPrintable(window.StatusLabel->text()));
    QVERIFY(window.RunButton->isEnabled());
    QVERIFY(!window.CancelButton->isEnabled());

    window.SetRanges({"screw-speed=10,20"});
    QVERIFY(window.Run());
    QVERIFY(WaitFinished(window));
    // Two rows, not two more: the next run does not add to what the cancelled one left.
    QCOMPARE(window.Model->rowCount(), 2);
  }

  // The window keeps taking events while the worker runs.
  void staysResponsiveWhileRunning() {
    TSweepWindow& window = OpenWindow();
    window.SetRanges({"screw-speed=1:100:400", "channel-depth=0.1:0.4:400"});
    QSignalSpy arrived(&window, &TSweepWindow::RowsArrived);
    QVERIFY(window.Run());
    QVERIFY(arrived.wait(30000));  // a batch reached the table before the end
    // A quick machine may have finished all 160000 rows by the time the wait returns, so a
    // complete table is accepted as well as a running sweep.
    QVERIFY(window.Running() || window.Model->rowCount() == 160000);
    window.Cancel();
    QVERIFY(WaitFinished(window));
  }

  void refusesWhatItCannotRun_data() {
    QTest::addColumn<QStringList>("ranges");
    QTest::addColumn<QString>("field");
    QTest::newRow("no ranges") << QStringList{} << "";
    QTest::newRow("no such die") << QStringList{"die2.length=1,2"} << "";
    // A thousand by a thousand is a million rows, which Run refuses, while the 160000 of the
    // cancel test are accepted.
    QTest::newRow("too many rows") << QStringList{"screw-speed=1:100:1000", "channel-depth=0.1:0.4:1000"} << "";
    QTest::newRow("field does not read") << QStringList{"screw-speed=10,20"} << "abc";
  }
  void refusesWhatItCannotRun() {
    QFETCH(QStringList, ranges);
    QFETCH(QString, field);
    TSweepWindow& window = OpenWindow();
    // An empty value in the data table means the form's field is left as it was; otherwise the
    // field gets text that is not a number, and the ranges themselves are good.
    if (!field.isEmpty()) Form_->Edit1->setText(field);
    window.SetRanges(ranges);
    QVERIFY(!window.Run());
    QVERIFY(!window.Running());
    // The count covers the whole test, SetRanges included, so one refusal means exactly one box.
    QCOMPARE(Presenter_->Boxes.size(), std::size_t{1});
    QCOMPARE(window.Model->rowCount(), 0);
  }

  // Closing the program in the middle of a sweep stops the worker cleanly.
  // New ranges clear the rows of the last run: no table of other ranges.
  void changedRangesClearTheRows() {
    TSweepWindow& window = OpenWindow();
    window.SetRanges({"screw-speed=10,20"});
    QVERIFY(window.Run());
    QVERIFY(WaitFinished(window));
    QCOMPARE(window.Model->rowCount(), 2);
    window.SetRanges({"screw-speed=10,20,30"});
    QCOMPARE(window.Model->rowCount(), 0);
    // The columns go as well as the rows, because the header starts with the varied variables and
    // belongs to the old ranges.
    QCOMPARE(window.Model->columnCount(), 0);
  }

  // Copy puts the selected cells of the shown columns on the clipboard as
  // tab-separated lines; a column hidden from the menu is left out.
  void copyGivesTheSelectionAsTabSeparatedText() {
    TSweepWindow& window = OpenWindow();
    window.SetRanges({"screw-speed=10,20,30"});
    QVERIFY(window.Run());
    QVERIFY(WaitFinished(window));
    const auto cell = [&](int row, int column) { return window.Model->index(row, column).data().toString(); };
    QItemSelectionModel& selection = *window.Table->selectionModel();
    // Both corners are included: rows 0 and 1, columns 0 to 2, six cells. In the copied text each
    // line ends with LF, the last one too.
    selection.select(QItemSelection(window.Model->index(0, 0), window.Model->index(1, 2)), QItemSelectionModel::Select);
    window.CopyButton->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), cell(0, 0) + '\t' + cell(0, 1) + '\t' + cell(0, 2) + '\n' +
                                                       cell(1, 0) + '\t' + cell(1, 1) + '\t' + cell(1, 2) + '\n');
    // Ties the comparison to a real value, the second screw speed, so that it cannot pass on empty
    // cells alone.
    QCOMPARE(cell(1, 0), QStringLiteral("20"));
    const QList<QAction*> columns = window.ColumnsButton->menu()->actions();
    QCOMPARE(columns.size(), window.Model->columnCount());
    // The menu has one action for each column in the model's order, so action 1 hides column 1.
    // The selection was made across that column, yet its cells must drop out of the text.
    columns[1]->setChecked(false);
    QVERIFY(window.Table->isColumnHidden(1));
    QCOMPARE(window.SelectionText(), cell(0, 0) + '\t' + cell(0, 2) + '\n' + cell(1, 0) + '\t' + cell(1, 2) + '\n');
    // A hidden column stays hidden over the next run.
    QVERIFY(window.Run());
    QVERIFY(WaitFinished(window));
    QVERIFY(window.Table->isColumnHidden(1));
  }

  // Any column against a varied variable: one line for each value of the
  // other, every row a point.
  void plotsAColumnAgainstTheVariedVariable() {
    TSweepWindow& window = OpenWindow();
    QVERIFY(!window.PlotSvgButton->isEnabled());  // nothing drawn yet
    window.SetRanges({"channel-depth=0.2,0.28", "screw-speed=10:50:5"});
    QVERIFY(window.Run());
    QVERIFY(WaitFinished(window));
    window.Views->setCurrentIndex(1);
    QCOMPARE(window.PlotXBox->count(), 2);
    // With screw speed on the x axis the other variable, channel depth, separates the lines: two
    // depths give two series of five points, each named after its depth.
    window.PlotXBox->setCurrentIndex(window.PlotXBox->findText(QStringLiteral("screw-speed")));
    QVERIFY(window.PlotYBox->count() > 3);
    const QList<QAbstractSeries*> series = window.Plot->chart()->series();
    QCOMPARE(series.size(), 2);
    const auto* first = qobject_cast<QLineSeries*>(series.front());
    QVERIFY(first);
    QCOMPARE(first->count(), 5);
    QCOMPARE(first->at(0).x(), 10.0);
    // Row 0 holds the first depth and the first speed, so it is the first point of the first line.
    // The y box keeps the model column number as its data, which leads back to the cell plotted.
    QCOMPARE(first->at(0).y(),
             window.Model->index(0, window.PlotYBox->currentData().toInt()).data().toString().toDouble());
    QVERIFY(first->name().contains(QStringLiteral("channel-depth")));

    // The chart as drawn, exported.
    QVERIFY(window.PlotSvgButton->isEnabled());
    const QString path = Dir_->FilePath(QStringLiteral("sweep-chart.svg"));
    // The file name must be in place before the click, as the export takes its path from the
    // presenter. An empty box list afterwards means no message was raised.
    Presenter_->FileNames = {path};
    window.PlotSvgButton->click();
    QVERIFY(Presenter_->Boxes.empty());
    const QByteArray svg = test::FileBytes(path);
    QVERIFY2(svg.startsWith("<?xml") && svg.contains("screw-speed"), svg.left(60).constData());
  }

  // The window fits a 1366 x 768 screen and can be made smaller.
  void fitsASmallScreen() {
    TSweepWindow& window = OpenWindow();
    window.show();
    // The larger of the hint and the set minimum, in each direction, is the smallest size the
    // layout allows. The limit of 700 leaves 68 of the 768 pixels for the window frame and the
    // desktop's own bars.
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    QVERIFY2(least.width() <= 1366 && least.height() <= 700,
             qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
    QVERIFY(window.width() <= 1366 && window.height() <= 700);
    QVERIFY(window.maximumWidth() > 1366);  // resizable
  }

  void closingStopsTheWorker() {
    TSweepWindow& window = OpenWindow();
    window.SetRanges({"screw-speed=1:100:400", "channel-depth=0.1:0.4:400"});
    QVERIFY(window.Run());
    // The form goes while the worker is busy, and there is no WaitFinished here: stopping has to
    // happen within the delete. Form_ turns null by itself when the form is destroyed, and the
    // window reference must not be used after this line.
    delete Form_.data();
    QVERIFY(Form_.isNull());
  }
};
