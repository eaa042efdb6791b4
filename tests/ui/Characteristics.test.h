#pragma once
// The Characteristics window: the chart follows the main window's fields and
// the die editor, its operating points are the study library's, a field that
// does not read empties the chart with a note, and the exports write whole files.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <charconv>
#include <cmath>

#include <sys/stat.h>

#include "study/Characteristic.h"
#include "study/Die.h"
#include "study/OperatingPoint.h"
#include "tests/ui/ChartWhole.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/CharacteristicChart.h"
#include "ui/CharacteristicsWindow.h"
#include "ui/DieEditor.h"
#include "ui/MainMenu.h"
#include "ui/MeltPanel.h"
#include "ui/MorvaneMain.h"
#include "ui/StudyState.h"
#include "ui/StudyWindowsBuiltIn.h"

using namespace morvane;
using namespace morvane::ui;

namespace {

study::TStudyDesign DesignOf(TForm1& form) {
  study::TStudyDesign design;
  design.Inputs = *form.Menu->State().InputValues();
  design.Dies = form.Menu->State().Dies();
  return design;
}

// The line series of the design's own speed on one basis.
QLineSeries* CurrentLine(TCharacteristicsWindow& window, TChartLineKind kind) {
  const TChartData& data = window.Chart->Data();
  for (std::size_t i = 0; i < data.Lines.size(); ++i) {
    if (data.Lines[i].Kind == kind && data.Lines[i].Current) return window.Chart->Lines()[i];
  }
  return nullptr;
}

int PointsDrawn(TCharacteristicsWindow& window) {
  int count = 0;
  for (QLineSeries* series : window.Chart->Lines()) count += static_cast<int>(series->count());
  return count + static_cast<int>(window.Chart->BarrelPoints()->count() + window.Chart->MeanPoints()->count());
}

}  // namespace

class TestCharacteristics : public test::TWindowTest {
  Q_OBJECT

  TCharacteristicsWindow& OpenWindow() {
    Form_ = new TForm1(Presenter_);
    Form_->show();
    Form_->Menu->ShowCharacteristics();
    auto* window = qobject_cast<TCharacteristicsWindow*>(Form_->Menu->Characteristics());
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(window);
    return *window;
  }

 private slots:
  void initTestCase() {
    UseStudyWindowMakers(&BuiltInStudyWindowMakers());
    UseOwnSettings();
  }

  void init() { QVERIFY(StartTest()); }

  void cleanup() {
    const QStringList unexpected = FinishTest();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QStringLiteral(", "))));
  }

  void drawsFiveSpeedsOnBothBasesWithUnits() {
    TCharacteristicsWindow& window = OpenWindow();
    QVERIFY(window.Note().isEmpty());
    const TChartData& data = window.Chart->Data();
    QCOMPARE(data.Lines.size(), std::size_t{10});
    int current = 0;
    for (const TChartLine& line : data.Lines) current += line.Current ? 1 : 0;
    QCOMPARE(current, 2);
    QCOMPARE(window.Chart->PressureAxis()->titleText(), QStringLiteral("ΔP (kgf/cm²)"));
    QCOMPARE(window.Chart->FlowAxis()->titleText(), QStringLiteral("Q (cm³/s)"));
    // The design's own line starts at its open-discharge flow and ends at
    // its closed-discharge pressure.
    const study::TScrewLines lines = study::ScrewLines(DesignOf(*Form_).Inputs);
    QLineSeries* barrel = CurrentLine(window, TChartLineKind::ScrewBarrel);
    QVERIFY(barrel);
    QCOMPARE(barrel->at(0), QPointF(0, lines.Barrel.Drag));
    QCOMPARE(barrel->at(barrel->count() - 1).x(), lines.Barrel.ClosedDischargePressure());
    // The mean-diameter basis is drawn dashed, the design's speed stronger.
    QCOMPARE(CurrentLine(window, TChartLineKind::ScrewMean)->pen().style(), Qt::DashLine);
    QVERIFY(barrel->pen().widthF() > window.Chart->Lines().front()->pen().widthF() ||
            window.Chart->Lines().front() == barrel);
    // The axes end near the data: past it, by less than a quarter.
    for (const auto& [axis, top] : {std::pair{window.Chart->PressureAxis(), data.MaxPressure},
                                    std::pair{window.Chart->FlowAxis(), data.MaxFlow}}) {
      QVERIFY2(axis->min() == 0 && axis->max() >= top && axis->max() <= 1.25 * top,
               qPrintable(QStringLiteral("%1 for %2").arg(axis->max()).arg(top)));
    }
  }

  // Every edit of a field redraws at once.
  void chartFollowsAnEdit() {
    TCharacteristicsWindow& window = OpenWindow();
    const QPointF before = CurrentLine(window, TChartLineKind::ScrewBarrel)->at(0);
    Form_->Edit2->setText(QStringLiteral("0.35"));
    const QPointF after = CurrentLine(window, TChartLineKind::ScrewBarrel)->at(0);
    QVERIFY(after != before);
    QCOMPARE(after.y(), study::ScrewLines(DesignOf(*Form_).Inputs).Barrel.Drag);
    Form_->Edit1->setText(QStringLiteral("10"));
    QCOMPARE(CurrentLine(window, TChartLineKind::ScrewBarrel)->at(0).y(),
             study::ScrewLines(DesignOf(*Form_).Inputs).Barrel.Drag);
  }

  void unreadableFieldEmptiesTheChartWithANote_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("letters") << "Edit1"
                             << "abc"
                             << "Barrel Diameter (cm)";
    QTest::newRow("empty") << "Edit5"
                           << ""
                           << "L/D (-)";
    QTest::newRow("unit typed") << "Edit2"
                                << "0.3cm"
                                << "Channel Depth (cm)";
  }
  void unreadableFieldEmptiesTheChartWithANote() {
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, named);
    TCharacteristicsWindow& window = OpenWindow();
    window.Dies->AddButton->click();
    QVERIFY(PointsDrawn(window) > 0);
    auto* field = Form_->findChild<QLineEdit*>(edit);
    const QString good = field->text();
    field->setText(text);
    QVERIFY2(window.Note().contains(named), qPrintable(window.Note()));
    QCOMPARE(PointsDrawn(window), 0);
    QVERIFY(window.Chart->PointLabels().isEmpty());
    field->setText(good);
    QVERIFY(window.Note().isEmpty());
    QVERIFY(PointsDrawn(window) > 0);
  }

  // The entered pressure difference is no input of the lines: a text there
  // that does not read leaves the chart drawn, and the note says so.
  void unreadablePressureLeavesTheChart() {
    TCharacteristicsWindow& window = OpenWindow();
    window.Dies->AddButton->click();
    const int drawn = PointsDrawn(window);
    QVERIFY(drawn > 0);
    Form_->Edit9->setText(QStringLiteral("lots"));
    QCOMPARE(window.Note(), QStringLiteral("\"lots\" in Pressure Difference (kgf/cm2) is not a number; the chart "
                                           "does not use it."));
    QCOMPARE(PointsDrawn(window), drawn);
    Form_->Edit9->setText(QStringLiteral("100.0"));
    QVERIFY(window.Note().isEmpty());
  }

  // A melt panel entry that is refused leaves the chart at the last melt
  // accepted: marked stale, with the reason, until it reads again. (A die
  // the editor refuses is no stale line: the chart says why it has none.)
  void refusedEntriesMarkTheChartStale() {
    TCharacteristicsWindow& window = OpenWindow();
    const QString title = window.Chart->chart()->title();
    window.Melt->ModelBox->setCurrentIndex(1);  // power law
    QLineEdit* n = window.Melt->Edit(melt::TMeltVariable::FlowIndex);
    const QString good = n->text();
    n->setText(QStringLiteral("half"));
    Q_EMIT n->textEdited(n->text());
    QVERIFY(window.Melt->Refused());
    QVERIFY2(window.Note().startsWith(QStringLiteral("Stale: the chart shows the last accepted melt")),
             qPrintable(window.Note()));
    QCOMPARE(window.Chart->chart()->title(), title + QStringLiteral(" (stale)"));
    QVERIFY(PointsDrawn(window) > 0);
    n->setText(good);
    Q_EMIT n->textEdited(n->text());
    QVERIFY(!window.Melt->Refused());
    QVERIFY(window.Note().isEmpty());
    QCOMPARE(window.Chart->chart()->title(), title);
  }

  // A design whose evaluation faults shows the study library's reason.
  void faultingDesignShowsWhy() {
    TCharacteristicsWindow& window = OpenWindow();
    Form_->Edit1->setText(QStringLiteral("0"));
    QVERIFY(!window.Note().isEmpty());
    QCOMPARE(PointsDrawn(window), 0);
  }

  // The markers are the study library's operating points, at every speed,
  // and those at the design's speed carry pressure and output.
  void markersAreTheOperatingPoints() {
    TCharacteristicsWindow& window = OpenWindow();
    window.Dies->AddButton->click();
    QCOMPARE(window.Dies->Message(), QString());
    const study::TOperatingPoints expected = study::OperatingPoint(DesignOf(*Form_));
    const TChartData& data = window.Chart->Data();
    QCOMPARE(data.Markers.size(), std::size_t{10});
    QCOMPARE(window.Chart->BarrelPoints()->count(), 5);
    int checked = 0;
    for (const TChartMarker& marker : data.Markers) {
      study::TStudyDesign atSpeed = DesignOf(*Form_);
      atSpeed.Inputs[TInput::ScrewSpeed] = marker.Speed;
      const study::TOperatingPoints points = study::OperatingPoint(atSpeed);
      const study::TOperatingPoint& point = marker.Mean ? points.Mean : points.Barrel;
      QCOMPARE(marker.Point.Pressure, point.Pressure);
      QCOMPARE(marker.Point.Flow, point.Flow);
      QCOMPARE(marker.Point.Output, point.Output);
      if (marker.Current) {
        const study::TOperatingPoint& own = marker.Mean ? expected.Mean : expected.Barrel;
        QCOMPARE(marker.Point.Pressure, own.Pressure);
        ++checked;
      }
    }
    QCOMPARE(checked, 2);
    const QList<QPointF> drawn = window.Chart->BarrelPoints()->points();
    QVERIFY(drawn.contains(QPointF(expected.Barrel.Pressure, expected.Barrel.Flow)));
    QVERIFY(window.Chart->MeanPoints()->points().contains(QPointF(expected.Mean.Pressure, expected.Mean.Flow)));
    const QStringList labels = window.Chart->PointLabels();
    QCOMPARE(labels.size(), 2);
    QVERIFY2(labels.join(' ').contains(QString::number(expected.Barrel.Output, 'f', 2)), qPrintable(labels.join(' ')));
    // Pressures to the operating-point table's two decimals.
    QVERIFY(labels.join(' ').contains(QString::number(expected.Mean.Pressure, 'f', 2)));
    // The die line passes through the operating points.
    const TChartLine& die = data.Lines.back();
    QCOMPARE(die.Kind, TChartLineKind::Die);
    const TChartPoint end = die.Points.back();
    QVERIFY(std::abs(end.Flow / end.Pressure - expected.Barrel.Flow / expected.Barrel.Pressure) <=
            1e-12 * end.Flow / end.Pressure);
  }

  void dieEditorShowsTheLibrarysMessage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::newRow("negative") << "-0.2" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("not a number") << "0.2mm" << false;
  }
  void dieEditorShowsTheLibrarysMessage() {
    QFETCH(QString, text);
    QFETCH(bool, readable);
    TCharacteristicsWindow& window = OpenWindow();
    window.Dies->AddButton->click();
    QLineEdit* radius = window.Dies->DimensionEdit(study::TDieDimension::Radius);
    QVERIFY(radius->isVisibleTo(window.Dies));
    radius->setFocus();
    radius->selectAll();
    QTest::keyClicks(radius, text);
    const QString message = window.Dies->Message();
    QVERIFY2(message.contains(QStringLiteral("radius")), qPrintable(message));
    if (readable) {
      study::TDie die;
      die.Kind = study::TDieKind::Capillary;
      die.Radius = text.toDouble();
      die.Length = 2;
      QString expected;
      try {
        study::Conductance(die, 1);
      } catch (const study::TStudyError& error) {
        expected = QString::fromUtf8(error.what());
      }
      QCOMPARE(message, expected);
    }
    // No stale die line: the chart says why it has none.
    QVERIFY(!window.Note().isEmpty());
    QCOMPARE(PointsDrawn(window), 0);
    radius->selectAll();
    QTest::keyClicks(radius, QStringLiteral("0.2"));
    QVERIFY(window.Dies->Message().isEmpty());
    QVERIFY(window.Note().isEmpty());
  }

  // The window fits a 1366 x 768 screen whatever die is chosen: the side
  // panel scrolls instead of growing it.
  void fitsASmallScreen() {
    TCharacteristicsWindow& window = OpenWindow();
    window.Dies->AddButton->click();
    window.Dies->KindBox->setCurrentIndex(1);  // a slit: the tallest form
    QVERIFY(window.Dies->FiniteWidthBox->isVisibleTo(&window));
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    QVERIFY2(least.width() <= 1366 && least.height() <= 700,
             qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
    QVERIFY(window.width() <= 1366 && window.height() <= 700);
    // At that least size the chart is whole: every legend entry, tick figure
    // and axis title as written.
    window.resize(least);
    QTest::qWait(50);
    const QString cut = test::WhatIsCut(*window.Chart);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));

    // The most speeds a chart draws: a legend too long for any screen does
    // not make the window taller than one.
    QStringList speeds;
    for (int rpm = 10; speeds.size() < static_cast<qsizetype>(study::kMaxChartSpeeds) - 1; rpm += 5)
      speeds << QString::number(rpm);
    window.SpeedsEdit->setText(speeds.join(QLatin1Char(',')));
    QVERIFY2(window.Note().isEmpty(), qPrintable(window.Note()));
    QTest::qWait(50);
    const QSize most = window.minimumSizeHint().expandedTo(window.minimumSize());
    QVERIFY2(most.width() <= 1366 && most.height() <= 700,
             qPrintable(QStringLiteral("%1 x %2").arg(most.width()).arg(most.height())));
  }

  void dieKindsAndOrder() {
    TCharacteristicsWindow& window = OpenWindow();
    window.Dies->AddButton->click();
    window.Dies->AddButton->click();
    window.Dies->KindBox->setCurrentIndex(1);  // the second die becomes a slit
    const auto& dies = Form_->Menu->State().Dies();
    QCOMPARE(dies.size(), std::size_t{2});
    QCOMPARE(dies[1].Kind, study::TDieKind::Slit);
    QVERIFY(window.Dies->DimensionEdit(study::TDieDimension::Width)->isVisibleTo(window.Dies));
    QVERIFY(!window.Dies->DimensionEdit(study::TDieDimension::Radius)->isVisibleTo(window.Dies));
    window.Dies->UpButton->click();
    QCOMPARE(Form_->Menu->State().Dies()[0].Kind, study::TDieKind::Slit);
    window.Dies->RemoveButton->click();
    QCOMPARE(Form_->Menu->State().Dies().size(), std::size_t{1});
    QCOMPARE(Form_->Menu->State().Dies()[0].Kind, study::TDieKind::Capillary);
    QCOMPARE(window.Chart->Data().Lines.back().Kind, TChartLineKind::Die);
  }

  // The kind box offers the die rows' kinds in their order, the command
  // line's; each kind shows its own dimensions and starts from its row's
  // typical die.
  void offersEveryDieKindOfTheRows() {
    TCharacteristicsWindow& window = OpenWindow();
    window.Dies->AddButton->click();
    QComboBox* kinds = window.Dies->KindBox;
    QCOMPARE(kinds->count(), static_cast<int>(melt::kDieKinds.size()));
    std::vector<int> order;  // the box starts at the first kind: choose it last
    for (int i = 1; i < kinds->count(); ++i) order.push_back(i);
    order.push_back(0);
    for (const int i : order) {
      const melt::TDieKindInfo& row = melt::kDieKinds[static_cast<std::size_t>(i)];
      const QString name = QString::fromUtf8(row.Name.data(), static_cast<qsizetype>(row.Name.size()));
      QCOMPARE(kinds->itemText(i), name);
      kinds->setCurrentIndex(i);
      const study::TDie& die = Form_->Menu->State().Dies().at(0);
      QCOMPARE(die.Kind, row.Kind);
      QCOMPARE(QString::fromStdString(study::DieText(die)), QString::fromStdString(study::DieText(row.Typical)));
      for (const melt::TDieDimensionInfo& d : melt::kDieDimensions) {
        const bool has = std::find(row.Dimensions.begin(), row.Dimensions.end(), d.Dimension) != row.Dimensions.end();
        QCOMPARE(window.Dies->DimensionEdit(d.Dimension)->isVisibleTo(window.Dies), has);
      }
      QCOMPARE(window.Dies->FiniteWidthBox->isVisibleTo(window.Dies), !row.Option.empty());
      QVERIFY2(window.Dies->Message().isEmpty(), qPrintable(window.Dies->Message()));
    }
  }

  void speedsAreChosen() {
    TCharacteristicsWindow& window = OpenWindow();
    window.SpeedsEdit->setText(QStringLiteral("30,70"));
    std::vector<double> speeds;
    for (const TChartLine& line : window.Chart->Data().Lines) {
      if (line.Kind == TChartLineKind::ScrewBarrel) speeds.push_back(line.Speed);
    }
    QCOMPARE(speeds, (std::vector<double>{30, 50, 70}));
    QCOMPARE(Form_->Menu->State().Setting("speeds"), std::string("30,70"));
    window.SpeedsEdit->setText(QStringLiteral("fast"));
    QVERIFY(!window.Note().isEmpty());
    QCOMPARE(PointsDrawn(window), 0);
  }

  // The CSV holds the chart's figures in the user's units, the unit ending
  // each column's name as a sweep's CSV names it; the report's units give
  // the plain names. Every figure is the legacy export's, converted.
  void csvIsInTheUsersUnits_data() {
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("header");
    QTest::newRow("legacy") << static_cast<int>(melt::TUnitSystem::Legacy)
                            << "series,basis,speed_rpm,pressure_kgf_cm2,flow_cm3_s,output_kg_hr";
    QTest::newRow("si") << static_cast<int>(melt::TUnitSystem::Si)
                        << "series,basis,speed_rpm,pressure_bar,flow_cm3_s,output_kg_h";
    QTest::newRow("us") << static_cast<int>(melt::TUnitSystem::Us)
                        << "series,basis,speed_rpm,pressure_psi,flow_in3_s,output_lb_h";
  }
  void csvIsInTheUsersUnits() {
    QFETCH(int, units);
    QFETCH(QString, header);
    const auto system = static_cast<melt::TUnitSystem>(units);
    TCharacteristicsWindow& window = OpenWindow();
    window.Dies->AddButton->click();
    const std::string legacyText = ChartCsv(window.Chart->Data());
    // The units are the program's setting: the next test starts in the report's.
    TStudyState& state = Form_->Menu->State();
    const auto restore = qScopeGuard([&state] { state.SetUnits(melt::TUnitSystem::Legacy); });
    state.SetUnits(system);
    const QString path = Dir_->FilePath(QStringLiteral("chart.csv"));
    QVERIFY(window.Chart->ExportCsv(path).isEmpty());
    const QList<QByteArray> lines = test::FileBytes(path).split('\n');
    const QList<QByteArray> legacy = QByteArray::fromStdString(legacyText).split('\n');
    QCOMPARE(QString::fromUtf8(lines.value(0)).trimmed(), header);
    QCOMPARE(lines.size(), legacy.size());
    const melt::TQuantity quantities[] = {melt::TQuantity::Pressure, melt::TQuantity::VolumetricFlow,
                                          melt::TQuantity::MassFlow};
    bool sawPoint = false;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
      const QList<QByteArray> got = lines[i].trimmed().split(',');
      const QList<QByteArray> was = legacy[i].trimmed().split(',');
      QCOMPARE(got.size(), 6);
      for (int k = 0; k < 3; ++k) QCOMPARE(got[k], was[k]);  // series, basis, speed in rpm
      for (int k = 0; k < 3; ++k) {
        const double expected = melt::FromLegacy(quantities[k], system, was[3 + k].toDouble());
        QCOMPARE(got[3 + k].toDouble(), expected);
      }
      sawPoint = sawPoint || got[0] == "operating point";
    }
    QVERIFY(sawPoint);
  }

  void exportsWriteWholeFiles_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("begins");
    QTest::newRow("PNG") << "PNG..."
                         << "chart.png" << QByteArray("\x89PNG\r\n");
    QTest::newRow("SVG") << "SVG..."
                         << "chart.svg" << QByteArray("<?xml");
    QTest::newRow("PDF") << "PDF..."
                         << "chart.pdf" << QByteArray("%PDF-");
    QTest::newRow("CSV") << "CSV..."
                         << "chart.csv"
                         << QByteArray("series,basis,speed_rpm,pressure_kgf_cm2,flow_cm3_s,output_kg_hr\r\n");
  }
  void exportsWriteWholeFiles() {
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QByteArray, begins);
    TCharacteristicsWindow& window = OpenWindow();
    window.Dies->AddButton->click();
    QPushButton* export_ = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
      if (b->text() == button) export_ = b;
    }
    QVERIFY(export_);
    const QString path = Dir_->FilePath(name);
    Presenter_->FileNames = {path};
    export_->click();
    QVERIFY(Presenter_->Boxes.empty());
    const QByteArray bytes = test::FileBytes(path);
    QVERIFY2(bytes.startsWith(begins), bytes.left(40).constData());
    QVERIFY(bytes.size() > 1000);
    // Nothing but the export itself is left in the folder.
    QCOMPARE(QDir(Dir_->Path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});

    // A folder that does not exist: a message, and no file anywhere.
    Presenter_->FileNames = {Dir_->FilePath(QStringLiteral("no-such-folder/") + name)};
    export_->click();
    QCOMPARE(Presenter_->Boxes.size(), std::size_t{1});
    QCOMPARE(QDir(Dir_->Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{name});

    // A link: the file it names gets the new bytes, and the link stays one.
    const QString target = Dir_->FilePath(QStringLiteral("target-") + name);
    {
      QFile old(target);
      QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }
    const QString link = Dir_->FilePath(QStringLiteral("link-") + name);
    QVERIFY(QFile::link(target, link));
    Presenter_->FileNames = {link};
    export_->click();
    QCOMPARE(Presenter_->Boxes.size(), std::size_t{1});
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(test::FileBytes(target).startsWith(begins));

    // A name that is no regular file (a FIFO) is refused at once, without
    // waiting for a reader, and stays what it was.
    const QString fifo = Dir_->FilePath(QStringLiteral("pipe-") + name);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Presenter_->FileNames = {fifo};
    export_->click();
    QCOMPARE(Presenter_->Boxes.size(), std::size_t{2});
    QVERIFY2(Presenter_->Boxes.back().Text.contains(QStringLiteral("could not be written")),
             qPrintable(Presenter_->Boxes.back().Text));
    struct stat status {};
    QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
  }

  // The CSV holds every plotted point and the operating points, readable as numbers.
  void csvHoldsThePlottedPoints() {
    TCharacteristicsWindow& window = OpenWindow();
    window.Dies->AddButton->click();
    const TChartData& data = window.Chart->Data();
    const std::string csv = ChartCsv(data);
    std::size_t points = 0;
    for (const TChartLine& line : data.Lines) points += line.Points.size();
    const auto lines = static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n'));
    QCOMPARE(lines, 1 + points + data.Markers.size());
    const study::TOperatingPoints expected = study::OperatingPoint(DesignOf(*Form_));
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, expected.Barrel.Pressure).ptr;
    QVERIFY(csv.find("operating point,barrel,50," + std::string(buffer, end) + ",") != std::string::npos);
  }

  // The window follows a design opened from a file, dies included.
  void followsAnOpenedDesign() {
    TCharacteristicsWindow& window = OpenWindow();
    study::TDie die;
    die.Kind = study::TDieKind::Conductance;
    die.K = 5e-4;
    Form_->Menu->State().SetDies({die});
    QCOMPARE(window.Dies->List->count(), 1);
    QCOMPARE(window.Dies->KindBox->currentText(), QStringLiteral("conductance"));
    QCOMPARE(window.Chart->Data().Markers.size(), std::size_t{10});
  }
};
