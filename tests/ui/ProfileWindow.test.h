#pragma once
// The Screw profile window: zones edited in its table reach the study state
// and a design file and come back from it; it follows the main window's
// fields; a cell that does not read is named and loses nothing; the
// profile's warnings and refusals are shown as the command line words them;
// a slow profile overtaken by an edit, or on its way when the window closes,
// is told to stop and the window never waits for it.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/CliApp.h"
#include "model/NumberReader.h"
#include "report/FormatFixed.h"
#include "screw/Zones.h"
#include "study/ProfileFigureRows.h"
#include "study/ScrewProfile.h"
#include "tests/ui/ChartWhole.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/MainMenu.h"
#include "ui/MorvaneMain.h"
#include "ui/ProfileChart.h"
#include "ui/ProfileText.h"
#include "ui/ProfileWindow.h"
#include "ui/ProgramSettings.h"
#include "ui/StudyState.h"
#include "ui/StudyWindowsBuiltIn.h"
#include "ui/Utf8.h"
#include "ui/WorkerRun.h"

using namespace morvane;
using namespace morvane::ui;

class TestProfileWindow : public test::TWindowTest {
  Q_OBJECT

  TProfileWindow& OpenWindow() {
    Form_ = new TForm1(Presenter_);
    Form_->show();
    Form_->Menu->ShowProfile();
    auto* window = qobject_cast<TProfileWindow*>(Form_->Menu->Profile());
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(window);
    return *window;
  }

  TStudyState& State() { return Form_->Menu->State(); }

  // Waits until the window shows the state as it stands.
  static bool Settled(TProfileWindow& window) {
    return QTest::qWaitFor([&] { return !window.Pending(); }, 20000);
  }

  static void SetCell(TProfileWindow& w, int row, int column, const QString& text) {
    w.ZoneTable->item(row, column)->setText(text);
  }

  // Three zones as a user enters them: feed, compression, metering.
  static void EnterThreeZones(TProfileWindow& w) {
    for (int i = 0; i < 3; ++i) w.AddButton->click();
    const char* cells[3][4] = {{"6", "0.8", "0.8", ""}, {"6", "0.8", "0.3", ""}, {"8", "0.3", "0.3", "210"}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) SetCell(w, r, c, QString::fromLatin1(cells[r][c]));
  }

  // A barrel of 200 degC and the worked example's pellets, in the table's
  // order: bulk density, feed temperature, melting point, heat of fusion,
  // solid heat capacity, melt conductivity.
  static void EnterPellets(TProfileWindow& w) {
    w.BarrelEdit->setText(QStringLiteral("200"));
    Q_EMIT w.BarrelEdit->textEdited(w.BarrelEdit->text());
    const char* values[] = {"0.55", "25", "110", "130", "2.3", "0.25"};
    for (std::size_t i = 0; i < std::size(values); ++i) {
      w.MeltingEdits[i]->setText(QString::fromLatin1(values[i]));
      Q_EMIT w.MeltingEdits[i]->textEdited(w.MeltingEdits[i]->text());
    }
  }

  static std::vector<screw::TZone> ThreeZones() {
    return {{6, 0.8, 0.8, std::nullopt}, {6, 0.8, 0.3, std::nullopt}, {8, 0.3, 0.3, 210.0}};
  }

  // A profile that takes minutes: a Carreau-Yasuda melt with an
  // infinite-shear viscosity (every plate by quadrature), fed with solids
  // through a short screw into a narrow die.
  void EnterSlowProfile() {
    melt::TMeltOptions m = State().Melt();
    m.Melt.Model = melt::TMeltModel::CarreauYasuda;
    m.Melt.ZeroShearViscosity = 50000;
    m.Melt.RelaxationTime = 0.5;
    m.Melt.YasudaA = 0.7;
    m.Melt.FlowIndex = 0.35;
    m.Melt.InfiniteShearViscosity = 10;
    m.Melt.Temperature = 190;
    m.Melt.ReferenceTemperature = 200;
    m.Melt.TemperatureSensitivity = 0.01;
    State().SetMelt(m);
    State().SetDies({study::ParseDieText("capillary:radius=0.15,length=3")});
    study::TProfileSettings p = State().Profile();
    p.Zones = {{2, 0.8, 0.8, std::nullopt}, {1, 0.8, 0.8, std::nullopt}};
    p.BarrelTemperature = 200;
    p.HeatTransfer = 500;
    study::TMeltingValues& v = p.Melting.Given;
    v.SolidDensity = 0.5;
    v.SolidTemperature = 25;
    v.MeltingPoint = 110;
    v.HeatOfFusion = 130;
    v.SolidHeatCapacity = 2.3;
    v.MeltConductivity = 0.25;
    State().SetProfile(p);
  }

  // Waits until a computation other than `before` has begun.
  static std::shared_ptr<const TWorkerRun> NextRun(TProfileWindow& w, const std::shared_ptr<const TWorkerRun>& before) {
    if (!QTest::qWaitFor(
            [&] {
              const std::shared_ptr<const TWorkerRun> run = w.CurrentRun();
              return run && run != before && run->Begun.load();
            },
            20000))
      return nullptr;
    return w.CurrentRun();
  }

  // Waits (bounded: a guard against a hang) until the worker is done with `run`.
  static bool Ended(const std::shared_ptr<const TWorkerRun>& run) {
    return QTest::qWaitFor([&] { return run->Ended.load(); }, 60000);
  }

 private slots:
  void initTestCase() {
    UseStudyWindowMakers(&BuiltInStudyWindowMakers());
    UseOwnSettings();
  }

  void init() {
    QVERIFY(StartTest());
    ProgramSettings().remove(QStringLiteral("Units"));
  }

  void cleanup() {
    const QStringList unexpected = FinishTest();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QStringLiteral(", "))));
  }

  // Add, edit, reorder and remove zones: the state's design holds them; a
  // design file keeps them with the conditions, and opening it fills the
  // table again.
  void zonesGoIntoTheDesignAndComeBack() {
    TProfileWindow& w = OpenWindow();
    QVERIFY(w.ZoneNote->isVisible());
    EnterThreeZones(w);
    QVERIFY(!w.ZoneNote->isVisible());
    QCOMPARE(State().Profile().Zones, ThreeZones());
    // The new row starts at the depth the screw has reached.
    w.AddButton->click();
    QCOMPARE(w.ZoneTable->item(3, 1)->text(), QStringLiteral("0.3"));
    QCOMPARE(State().Profile().Zones.size(), std::size_t{4});
    // Move the metering zone up and back down, then remove the extra one.
    w.ZoneTable->setCurrentCell(2, 0);
    w.UpButton->click();
    QCOMPARE(State().Profile().Zones[1], ThreeZones()[2]);
    QCOMPARE(w.ZoneTable->item(1, 3)->text(), QStringLiteral("210"));
    w.DownButton->click();
    QCOMPARE(State().Profile().Zones[2], ThreeZones()[2]);
    w.ZoneTable->setCurrentCell(3, 0);
    w.RemoveButton->click();
    QCOMPARE(State().Profile().Zones, ThreeZones());
    // The conditions.
    const auto type = [](QLineEdit* edit, const QString& text) {
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, text);
    };
    type(w.BarrelEdit, QStringLiteral("200"));
    type(w.HeatTransferEdit, QStringLiteral("500"));
    w.FactorsBox->setCurrentIndex(2);
    type(w.TemperatureLimitEdit, QStringLiteral("260"));
    const study::TProfileSettings entered = State().Profile();
    QCOMPARE(entered.BarrelTemperature, std::optional<double>(200));
    QCOMPARE(entered.HeatTransfer, 500.0);
    QCOMPARE(entered.Factors, screw::TFactorSet::None);
    QCOMPARE(entered.TemperatureLimit, std::optional<double>(260));
    QVERIFY(State().Design()->Profile == entered);

    const QString path = Dir_->FilePath(QStringLiteral("screw.json"));
    QVERIFY(Form_->Menu->SaveDesign(path));
    for (int i = 0; i < 3; ++i) w.RemoveButton->click();
    QVERIFY(State().Profile().Zones.empty());
    QVERIFY(w.ZoneNote->isVisible());
    QVERIFY(Form_->Menu->OpenDesign(path));
    QVERIFY(State().Profile() == entered);
    QCOMPARE(w.ZoneTable->rowCount(), 3);
    QCOMPARE(w.ZoneTable->item(1, 2)->text(), QStringLiteral("0.3"));
    QCOMPARE(w.ZoneTable->item(2, 3)->text(), QStringLiteral("210.0"));
    QCOMPARE(w.ZoneTable->item(0, 3)->text(), QString());
    QCOMPARE(w.BarrelEdit->text(), QStringLiteral("200.0"));
    QCOMPARE(w.FactorsBox->currentIndex(), 2);
    QVERIFY(Settled(w));
    QCOMPARE(w.Error(), QString());
    QCOMPARE(w.Chart->Boundaries().size(), std::size_t{2});
    QCOMPARE(w.Chart->Boundaries()[0], 54.0);  // 6 turns of the 9 cm pitch
  }

  // An edit of a main-window field changes the summary to the profile of
  // the edited design.
  void followsTheMainWindowsFields() {
    TProfileWindow& w = OpenWindow();
    QVERIFY(Settled(w));
    const QString before = w.Figure(QStringLiteral("output"))->text();
    QVERIFY(before != QStringLiteral("–"));
    Form_->Edit2->setText(QStringLiteral("0.35"));
    QVERIFY(Settled(w));
    const study::TProfileResult r = study::RunProfile(*State().Design(), {});
    QCOMPARE(w.Figure(QStringLiteral("output"))->text(), QString::fromStdString(FormatFixed(r.Profile.Output, 12, 3)));
    QVERIFY(w.Figure(QStringLiteral("output"))->text() != before);
    QCOMPARE(w.Chart->Pressure()->count(), qsizetype{101});
    QVERIFY(w.Chart->PeakLabel().startsWith(QStringLiteral("Peak ")));

    Form_->Edit2->setText(QStringLiteral("abc"));
    QVERIFY(Settled(w));
    QVERIFY2(w.Error().contains(QStringLiteral("Channel Depth")), qPrintable(w.Error()));
    QCOMPARE(w.Figure(QStringLiteral("output"))->text(), QStringLiteral("–"));
    QCOMPARE(w.Chart->Pressure()->count(), qsizetype{0});
  }

  // A profile that states no temperature says its temperatures are rises
  // above the inlet; a melt temperature makes them temperatures.
  void temperaturesWithoutAnyGivenAreRises() {
    TProfileWindow& w = OpenWindow();
    QVERIFY(Settled(w));
    const QString note = QString::fromUtf8(study::kTemperatureRiseText.data(),
                                           static_cast<qsizetype>(study::kTemperatureRiseText.size()));
    for (const char* name : {"discharge-temperature", "peak-temperature"})
      QCOMPARE(w.Figure(QString::fromLatin1(name))->toolTip(), note);
    const study::TProfileResult rise = study::RunProfile(*State().Design(), {});
    QCOMPARE(w.Figure(QStringLiteral("discharge-temperature"))->text(),
             QString::fromStdString(FormatFixed(rise.Profile.DischargeTemperature, 12, 2)));
    melt::TMeltOptions melt = State().Melt();
    melt.Melt.Temperature = 200;
    State().SetMelt(melt);
    QVERIFY(Settled(w));
    QCOMPARE(w.Figure(QStringLiteral("discharge-temperature"))->toolTip(), QString());
  }

  // A melt pressure below 0 along the screw is no profile: the window says
  // so with the largest output the screw conveys, as the command line does.
  void aPressureBelowZeroIsNoProfile() {
    TProfileWindow& w = OpenWindow();
    QVERIFY(Settled(w));
    Form_->Edit9->setText(QStringLiteral("-10"));
    QVERIFY(Settled(w));
    QVERIFY2(w.Error().contains(QStringLiteral("falls below 0 along the screw")), qPrintable(w.Error()));
    QVERIFY2(w.Error().contains(QStringLiteral("(largest output = 86.56")), qPrintable(w.Error()));
    QCOMPARE(w.Figure(QStringLiteral("output"))->text(), QStringLiteral("–"));
    QCOMPARE(w.Chart->Pressure()->count(), qsizetype{0});
  }

  // A cell that does not read is named under the table; the table keeps the
  // text and the state its last zones. A zone that reads but is refused is
  // the profile's error, in the command line's words.
  void aBadCellIsNamedAndLosesNothing() {
    TProfileWindow& w = OpenWindow();
    EnterThreeZones(w);
    SetCell(w, 1, 1, QStringLiteral("0.8x"));
    QCOMPARE(w.EntryMessage(),
             QStringLiteral("Zone 2, start depth: \"0.8x\" is not a number; the profile keeps the last entries that "
                            "read."));
    QCOMPARE(w.ZoneTable->item(1, 1)->text(), QStringLiteral("0.8x"));
    QCOMPARE(State().Profile().Zones, ThreeZones());
    SetCell(w, 1, 1, QStringLiteral("0.8"));
    QCOMPARE(w.EntryMessage(), QString());

    SetCell(w, 2, 2, QStringLiteral("-0.1"));
    QVERIFY(Settled(w));
    QCOMPARE(w.Error(), QStringLiteral("Zone 3: A zone's channel depth must be above 0 (depth = -0.1)."));
    QCOMPARE(w.Figure(QStringLiteral("output"))->text(), QStringLiteral("–"));
    // Such zones are not saved: the file could not be read back.
    const QString path = Dir_->FilePath(QStringLiteral("bad.json"));
    QVERIFY(!Form_->Menu->SaveDesign(path));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(Presenter_->Boxes.size(), std::size_t{1});
    QVERIFY2(Presenter_->Boxes[0].Text.contains(QStringLiteral("Zone 3: A zone's channel depth must be above 0")),
             qPrintable(Presenter_->Boxes[0].Text));
  }

  // A heat transfer coefficient below 0 is the march's error and is not
  // saved either: the file could not be read back.
  void aNegativeHeatTransferIsNotSaved() {
    TProfileWindow& w = OpenWindow();
    EnterThreeZones(w);
    w.HeatTransferEdit->setText(QStringLiteral("-5"));
    Q_EMIT w.HeatTransferEdit->textEdited(w.HeatTransferEdit->text());
    QVERIFY(Settled(w));
    QCOMPARE(State().Profile().HeatTransfer, -5.0);
    QVERIFY2(w.Error().contains(QStringLiteral("The heat transfer coefficient must be 0 or more")),
             qPrintable(w.Error()));
    const QString path = Dir_->FilePath(QStringLiteral("cooled.json"));
    QVERIFY(!Form_->Menu->SaveDesign(path));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(Presenter_->Boxes.size(), std::size_t{1});
    QVERIFY2(Presenter_->Boxes[0].Text.contains(
                 QStringLiteral("The heat transfer coefficient must be 0 or more (heat transfer coefficient = -5).")),
             qPrintable(Presenter_->Boxes[0].Text));
  }

  // A cell reads a number exactly as the command line's --zone does: what
  // one refuses the other refuses with the same reason, what one takes the
  // other takes as the same number.
  void cellsReadAsTheCommandLineReadsThem() {
    TProfileWindow& w = OpenWindow();
    w.AddButton->click();
    SetCell(w, 0, 1, QStringLiteral("0.3"));
    const char* texts[] = {"1e", "2E+", " 5 ", "5 ", "1 000", "nan", "-inf", "0x10", "1e400", "+5", "5.", ".5e1", "4"};
    for (const char* text : texts) {
      const QString cell = QString::fromLatin1(text);
      SetCell(w, 0, 0, cell);
      std::optional<screw::TZone> line;
      std::string refusal;
      try {
        line = screw::ParseZone("turns=" + std::string(text) + ",depth=0.3", 9.0);
      } catch (const screw::TScrewError& e) {
        refusal = e.what();
      }
      const TNumberReading read = ReadNumber(text);
      if (line) {
        QVERIFY2(w.EntryMessage().isEmpty(), text);
        QCOMPARE(State().Profile().Zones.size(), std::size_t{1});
        QCOMPARE(State().Profile().Zones[0].Turns, line->Turns);
      } else {
        QVERIFY2(!read, text);
        QCOMPARE(w.EntryMessage(), QStringLiteral("Zone 1, turns: \"%1\" %2; the profile keeps the last entries "
                                                  "that read.")
                                       .arg(cell, QString::fromLatin1(NumberFaultText(*read.Fault))));
        QVERIFY2(refusal.find(NumberFaultText(*read.Fault)) != std::string::npos, refusal.c_str());
      }
    }
  }

  // Melting data without a melting point are named as unused; a barrel at
  // or below the melting point over the melting bed is a warning.
  void unusedDataAndAColdBarrelAreWarnings() {
    TProfileWindow& w = OpenWindow();
    EnterThreeZones(w);
    const auto enter = [](QLineEdit* edit, const char* text) {
      edit->setText(QString::fromLatin1(text));
      Q_EMIT edit->textEdited(edit->text());
    };
    enter(w.MeltingEdits[0], "0.55");
    enter(w.MeltingEdits[5], "0.25");
    QVERIFY(Settled(w));
    QCOMPARE(w.Error(), QString());
    QVERIFY2(w.Warnings().endsWith(QStringLiteral("\nWarning: Solid bulk density is not used: without a melting point "
                                                  "the screw is fed with melt.\nWarning: Melt conductivity is not "
                                                  "used: without a melting point the screw is fed with melt.")),
             qPrintable(w.Warnings()));

    // The feed and compression zones under a barrel at 100 degC, below the
    // melting point of 110 degC: the bed melts in the compression zone.
    enter(w.BarrelEdit, "100");
    const char* values[] = {"0.55", "25", "110", "130", "2.3", "0.25"};
    for (std::size_t i = 0; i < std::size(values); ++i) enter(w.MeltingEdits[i], values[i]);
    QVERIFY(Settled(w));
    QCOMPARE(w.Error(), QString());
    QVERIFY2(w.Warnings().contains(QStringLiteral("Warning: the barrel at 100 °C is at or below the melting point of "
                                                  "110 °C from 54 cm to 108 cm along the screw (zone 2): the barrel "
                                                  "does not melt the bed there.")),
             qPrintable(w.Warnings()));
    QVERIFY2(!w.Warnings().contains(QStringLiteral("zone 3)")), qPrintable(w.Warnings()));

    // A barrel below absolute zero is the profile's error.
    enter(w.BarrelEdit, "-300");
    QVERIFY(Settled(w));
    QCOMPARE(w.Error(),
             QStringLiteral("The barrel temperature must be above absolute zero (barrel temperature = -300 °C)."));
    // Nor is it saved: the file could not be read back.
    const QString path = Dir_->FilePath(QStringLiteral("cold.json"));
    QVERIFY(!Form_->Menu->SaveDesign(path));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(Presenter_->Boxes.size(), std::size_t{1});
    QVERIFY2(Presenter_->Boxes[0].Text.contains(QStringLiteral("The barrel temperature must be above absolute zero")),
             qPrintable(Presenter_->Boxes[0].Text));
  }

  // In SI the table takes millimetres and the summary and chart show the
  // SI units; the state keeps centimetres, and a zone left as shown keeps
  // its exact depth through a switch.
  void entriesAndFiguresAreInTheUsersUnits() {
    TProfileWindow& w = OpenWindow();
    w.AddButton->click();
    w.UnitsBox->setCurrentIndex(1);
    QCOMPARE(State().Units(), melt::TUnitSystem::Si);
    QVERIFY2(w.ZoneTable->horizontalHeaderItem(1)->text().contains(QStringLiteral("(mm)")),
             qPrintable(w.ZoneTable->horizontalHeaderItem(1)->text()));
    QCOMPARE(w.ZoneTable->item(0, 1)->text(), QStringLiteral("2.8"));
    SetCell(w, 0, 0, QStringLiteral("4"));
    QCOMPARE(State().Profile().Zones.front().StartDepth, 0.28);
    SetCell(w, 0, 2, QStringLiteral("2"));
    QCOMPARE(State().Profile().Zones.front().EndDepth, 0.2);
    QVERIFY(Settled(w));
    const study::TProfileResult r = study::RunProfile(*State().Design(), {});
    QCOMPARE(w.Figure(QStringLiteral("output"))->text(),
             QString::fromStdString(FormatFixed(
                 melt::FromLegacy(melt::TQuantity::MassFlow, melt::TUnitSystem::Si, r.Profile.Output), 12, 3)));
    QVERIFY(w.Chart->PositionAxis()->titleText().contains(QStringLiteral("(mm)")));
    QVERIFY(w.Chart->PressureAxis()->titleText().contains(QStringLiteral("(bar)")));
    QCOMPARE(w.Chart->Pressure()->at(w.Chart->Pressure()->count() - 1).x(), 10 * r.Profile.Rows.back().Position);
  }

  // Every figure row of the profile's summary is in the window: its label
  // as a caption, its value under its name, in each unit system the
  // figure the profile gives with the row's decimals, as the command
  // line's table shows it.
  void everySummaryFigureIsShownFromItsRow() {
    TProfileWindow& w = OpenWindow();
    EnterThreeZones(w);
    QVERIFY(Settled(w));
    const study::TProfileResult r = study::RunProfile(*State().Design(), {});
    QStringList captions;
    for (const QLabel* label : w.findChildren<QLabel*>()) captions << label->text();
    const std::array<melt::TUnitSystem, 3> systems = {melt::TUnitSystem::Legacy, melt::TUnitSystem::Si,
                                                      melt::TUnitSystem::Us};
    int shown = 0;
    for (std::size_t u = 0; u < systems.size(); ++u) {
      w.UnitsBox->setCurrentIndex(static_cast<int>(u));
      QVERIFY(Settled(w));
      for (const study::TProfileFigureInfo& f : study::kProfileFigures) {
        if (f.Label.empty()) continue;
        // A melt-fed screw has no feed section: its figures are the next test's.
        if (f.Present != nullptr) {
          QVERIFY(!f.PresentIn(r));
          continue;
        }
        const QString name = QString::fromLatin1(f.Name.data(), static_cast<qsizetype>(f.Name.size()));
        QVERIFY2(captions.contains(QString::fromLatin1(f.Label.data(), static_cast<qsizetype>(f.Label.size()))),
                 qPrintable(name));
        QLabel* value = w.Figure(name);
        QVERIFY2(value != nullptr, qPrintable(name));
        const std::optional<double> legacy = f.Get(r);
        QVERIFY2(legacy.has_value(), qPrintable(name));
        const melt::TQuantity q = f.QuantityOf(r.TemperatureRise);
        QCOMPARE(value->text(), QString::fromStdString(FormatFixed(melt::FromLegacy(q, systems[u], *legacy), 12,
                                                                   melt::ShownDecimals(q, systems[u], f.Decimals))));
        ++shown;
      }
    }
    QCOMPARE(shown, 48);  // sixteen figures in three systems
  }

  // Pellets fed through the window's feed fields, their friction typed in:
  // the feed section's figures in the summary (from their rows), in each
  // unit system, are those of 'morvane-cli profile --json' for the same
  // design; the chart draws the plug's pressure on the pressure axis; the
  // feed's note is among the warnings; the design file keeps the fields.
  void pelletsFedWithFrictionShowTheFeedSection() {
    TProfileWindow& w = OpenWindow();
    State().SetDies({study::ParseDieText("capillary:radius=0.15,length=3")});
    EnterThreeZones(w);
    EnterPellets(w);
    QVERIFY(Settled(w));
    QVERIFY(!w.FeedShown());
    QVERIFY(!w.Chart->SolidsPressure()->isVisible());
    w.FeedBox->setCurrentIndex(2);
    QCOMPARE(State().Profile().Melting.Feed, std::optional(study::TFeedState::Pellets));
    // Pellets without their friction: the feed is not modelled, and a note says so.
    QVERIFY(Settled(w));
    QVERIFY2(w.Warnings().contains(QStringLiteral("Note: the feed section is not modelled")), qPrintable(w.Warnings()));
    QVERIFY(!w.FeedShown());
    const std::array<std::pair<QLineEdit*, const char*>, 3> typed = {
        {{w.FrictionBarrelEdit, "0.3"}, {w.FrictionScrewEdit, "0.25"}, {w.ThroatStressEdit, "0.05"}}};
    for (const auto& [edit, text] : typed) {
      edit->setText(QString::fromLatin1(text));
      Q_EMIT edit->textEdited(edit->text());
    }
    const study::TConveyingValues& c = State().Profile().Melting.Conveying;
    QCOMPARE(c.FrictionBarrel, std::optional(0.3));
    QCOMPARE(c.FrictionScrew, std::optional(0.25));
    QCOMPARE(c.ThroatStress, std::optional(0.05));
    QVERIFY(Settled(w));
    QCOMPARE(w.Error(), QString());
    QVERIFY(w.FeedShown());

    const QString path = Dir_->FilePath(QStringLiteral("pellets.json"));
    QVERIFY(Form_->Menu->SaveDesign(path));
    const std::array<melt::TUnitSystem, 3> systems = {melt::TUnitSystem::Legacy, melt::TUnitSystem::Si,
                                                      melt::TUnitSystem::Us};
    int shown = 0;
    for (std::size_t u = 0; u < systems.size(); ++u) {
      std::ostringstream out, err;
      QCOMPARE(cli::RunCli({"profile", "--design", path.toStdString(), "--json", "--units",
                            std::string(melt::UnitSystemName(systems[u]))},
                           out, err),
               0);
      const nlohmann::json doc = nlohmann::json::parse(out.str());
      QCOMPARE(doc["feed"]["modelled"].get<bool>(), true);
      QCOMPARE(doc["feed"]["start_pressure"].get<double>(), 0.05);
      w.UnitsBox->setCurrentIndex(static_cast<int>(u));
      QVERIFY(Settled(w));
      for (const study::TProfileFigureInfo& f : study::kProfileFigures) {
        if (f.Label.empty()) continue;
        const QString name = QString::fromLatin1(f.Name.data(), static_cast<qsizetype>(f.Name.size()));
        const nlohmann::json::json_pointer pointer(f.JsonPointer());
        QVERIFY2(doc.contains(pointer), qPrintable(name));
        QLabel* value = w.Figure(name);
        QVERIFY2(value != nullptr, qPrintable(name));
        QCOMPARE(value->text(), QString::fromStdString(FormatFixed(f.ShownIn(systems[u], doc[pointer].get<double>()),
                                                                   12, f.DecimalsIn(systems[u]))));
        if (f.Present != nullptr) ++shown;
      }
      // The plug's pressure: the rows of the feed section, in the user's units.
      QLineSeries* solids = w.Chart->SolidsPressure();
      QVERIFY(solids->isVisible());
      QList<QPointF> expected;
      for (const nlohmann::json& row : doc["profile"])
        if (!row["solids_pressure"].is_null())
          expected.append(
              QPointF(melt::FromLegacy(melt::TQuantity::Length, systems[u], row["position"].get<double>()),
                      melt::FromLegacy(melt::TQuantity::Pressure, systems[u], row["solids_pressure"].get<double>())));
      QVERIFY(expected.size() > 1);
      QCOMPARE(solids->points(), expected);
      QVERIFY(w.Chart->PressureAxis()->max() >= expected.back().y());
    }
    QCOMPARE(shown, 18);  // six feed figures in three systems
    QVERIFY2(!w.Warnings().contains(QStringLiteral("Note: the feed section is not modelled")),
             qPrintable(w.Warnings()));

    // The design file keeps the feed's fields: cleared, then opened again, they come back.
    w.UnitsBox->setCurrentIndex(0);
    QVERIFY(Settled(w));
    w.FeedBox->setCurrentIndex(0);
    w.FrictionBarrelEdit->setText(QString());
    Q_EMIT w.FrictionBarrelEdit->textEdited(QString());
    QVERIFY(!State().Profile().Melting.Conveying.FrictionBarrel);
    QVERIFY(!State().Profile().Melting.Feed);
    QVERIFY(Settled(w));
    QVERIFY(!w.FeedShown());
    QVERIFY(Form_->Menu->OpenDesign(path));
    QCOMPARE(w.FeedBox->currentIndex(), 2);
    QCOMPARE(w.FrictionBarrelEdit->text(), QStringLiteral("0.3"));
    QCOMPARE(w.ThroatStressEdit->text(), QStringLiteral("0.05"));
    QVERIFY(Settled(w));
    QVERIFY(w.FeedShown());

    // Everything shown, the window still fits a 1366 x 768 screen.
    const QSize least = w.minimumSizeHint().expandedTo(w.minimumSize());
    QVERIFY2(least.width() <= 1366 && least.height() <= 698,
             qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
  }

  // The feed set to melt beside the melting data: the screw is fed with
  // melt, and each datum given is unused for that reason, not for a
  // missing melting point (one is given).
  void feedMeltLeavesTheMeltingDataUnused() {
    TProfileWindow& w = OpenWindow();
    EnterThreeZones(w);
    EnterPellets(w);
    QVERIFY(Settled(w));
    QVERIFY(w.BedChart->isVisible());
    w.FeedBox->setCurrentIndex(1);
    QCOMPARE(State().Profile().Melting.Feed, std::optional(study::TFeedState::Melt));
    QVERIFY(Settled(w));
    QVERIFY(!w.BedChart->isVisible());
    QVERIFY2(
        w.Warnings().contains(QStringLiteral("Melting point is not used: the screw is fed with melt (feed: melt).")),
        qPrintable(w.Warnings()));
    QVERIFY2(!w.Warnings().contains(QStringLiteral("without a melting point")), qPrintable(w.Warnings()));
  }

  // Every row column of the profile is in the window: in the exported CSV
  // under its column in each unit system, with the number the profile
  // gives; the charts draw the position, the pressure, the temperature (a
  // rise above the inlet, a difference, where no temperature is stated)
  // and the bed's share of the width from the same rows.
  void everyRowColumnIsInTheWindowsCsvAndCharts() {
    TProfileWindow& w = OpenWindow();
    const std::array<melt::TUnitSystem, 3> systems = {melt::TUnitSystem::Legacy, melt::TUnitSystem::Si,
                                                      melt::TUnitSystem::Us};
    int checked = 0;
    for (const bool melting : {false, true}) {
      if (melting) {
        EnterThreeZones(w);
        EnterPellets(w);
      }
      w.UnitsBox->setCurrentIndex(0);
      QVERIFY(Settled(w));
      QCOMPARE(w.Error(), QString());
      const study::TProfileResult r = study::RunProfile(*State().Design(), {});
      QCOMPARE(r.Profile.Melting.has_value(), melting);
      QCOMPARE(r.TemperatureRise, !melting);
      for (std::size_t u = 0; u < systems.size(); ++u) {
        const melt::TUnitSystem units = systems[u];
        w.UnitsBox->setCurrentIndex(static_cast<int>(u));
        QVERIFY(Settled(w));
        const QString path = Dir_->FilePath(QStringLiteral("columns%1%2.csv").arg(melting).arg(u));
        Presenter_->FileNames = {path};
        w.CsvButton->click();
        QVERIFY(Presenter_->Boxes.empty());
        const QList<QByteArray> lines = test::FileBytes(path).split('\n');
        QCOMPARE(lines.size(), static_cast<qsizetype>(r.Profile.Rows.size() + 2));  // the header and a last CR LF
        const auto cells = [&](std::size_t line) { return lines[static_cast<qsizetype>(line)].trimmed().split(','); };
        const QList<QByteArray> header = cells(0);
        qsizetype index = 0;
        for (const study::TProfileRowColumnInfo& c : study::kProfileRowColumns) {
          if (!c.ShownFor(melting, r.Profile.Fill.has_value())) continue;
          const std::string column = c.CsvColumn(units, r.TemperatureRise);
          QVERIFY2(index < header.size(), column.c_str());
          QCOMPARE(header[index].toStdString(), column);
          for (std::size_t i = 0; i < r.Profile.Rows.size(); ++i) {
            const QByteArray cell = cells(i + 1).value(index);
            const std::optional<double> legacy = c.Get(r.Profile.Rows[i]);
            if (!legacy) {
              QVERIFY2(cell.isEmpty(), column.c_str());
              continue;
            }
            const std::optional<melt::TQuantity> q = c.QuantityOf(r.TemperatureRise);
            const double shown = q ? melt::FromLegacy(*q, units, *legacy) : *legacy;
            QVERIFY2(std::abs(cell.toDouble() - shown) <= 1e-12 * std::abs(shown), column.c_str());
          }
          ++index;
          ++checked;
        }
        QCOMPARE(index, header.size());

        // The charts, point by point.
        const auto shownOf = [&](study::TProfileRowColumn id, const screw::TProfileRow& row) {
          const study::TProfileRowColumnInfo& c = study::ProfileRowColumnInfo(id);
          const std::optional<melt::TQuantity> q = c.QuantityOf(r.TemperatureRise);
          return q ? melt::FromLegacy(*q, units, *c.Get(row)) : *c.Get(row);
        };
        QCOMPARE(w.Chart->Pressure()->count(), static_cast<qsizetype>(r.Profile.Rows.size()));
        QCOMPARE(w.Chart->Temperature()->count(), static_cast<qsizetype>(r.Profile.Rows.size()));
        for (std::size_t i = 0; i < r.Profile.Rows.size(); ++i) {
          const screw::TProfileRow& row = r.Profile.Rows[i];
          const auto at = static_cast<int>(i);
          const double x = shownOf(study::TProfileRowColumn::Position, row);
          QCOMPARE(w.Chart->Pressure()->at(at), QPointF(x, shownOf(study::TProfileRowColumn::Pressure, row)));
          QCOMPARE(w.Chart->Temperature()->at(at), QPointF(x, shownOf(study::TProfileRowColumn::Temperature, row)));
          if (melting) {
            QCOMPARE(w.BedChart->Bed()->at(at), QPointF(x, shownOf(study::TProfileRowColumn::SolidFraction, row)));
          }
        }
        const melt::TQuantity temperature =
            r.TemperatureRise ? melt::TQuantity::TemperatureDifference : melt::TQuantity::Temperature;
        QVERIFY2(w.Chart->TemperatureAxis()->titleText().endsWith(
                     QStringLiteral("(%1)").arg(Utf8(melt::UnitSymbol(temperature, units)))),
                 qPrintable(w.Chart->TemperatureAxis()->titleText()));
        QCOMPARE(w.Chart->TemperatureAxis()->titleText().contains(QStringLiteral("rise")), r.TemperatureRise);
      }
    }
    QCOMPARE(checked, 3 * (8 + 10));  // eight columns fed with melt, ten with melting, in three systems
  }

  // The heat transfer coefficient is read in the user's units, as the
  // command line's --heat-transfer: 1 Btu/(h ft2 degF) is 5.678263341113487
  // W/(m2 K) (1055.05585262 J / (3600 s (0.3048 m)^2 K/1.8)); the rows are
  // exported in them too.
  void theHeatTransferIsInTheUsersUnits() {
    TProfileWindow& w = OpenWindow();
    w.UnitsBox->setCurrentIndex(2);
    QCOMPARE(State().Units(), melt::TUnitSystem::Us);
    w.HeatTransferEdit->setText(QStringLiteral("1"));
    Q_EMIT w.HeatTransferEdit->textEdited(w.HeatTransferEdit->text());
    QVERIFY(std::abs(State().Profile().HeatTransfer - 5.678263341113487) < 1e-14);
    // 1e308 Btu/(h ft2 degF) is beyond a double in W/(m2 K): refused, the
    // profile keeps the last entry that read.
    w.HeatTransferEdit->setText(QStringLiteral("1e308"));
    Q_EMIT w.HeatTransferEdit->textEdited(w.HeatTransferEdit->text());
    QCOMPARE(w.EntryMessage(),
             QStringLiteral("Heat transfer: \"1e308\" is out of the range of a number; the profile keeps "
                            "the last entries that read."));
    QVERIFY(std::abs(State().Profile().HeatTransfer - 5.678263341113487) < 1e-14);
    w.HeatTransferEdit->setText(QStringLiteral("1"));
    Q_EMIT w.HeatTransferEdit->textEdited(w.HeatTransferEdit->text());
    // The rows exported are those of 'morvane-cli profile --units us --format csv'.
    QVERIFY(Settled(w));
    const QString path = Dir_->FilePath(QStringLiteral("rows.csv"));
    Presenter_->FileNames = {path};
    w.CsvButton->click();
    QVERIFY(Presenter_->Boxes.empty());
    const QByteArray csv = test::FileBytes(path);
    QVERIFY2(csv.startsWith("position_in,turn,zone,depth_in,pressure_psi,temperature_rise_degF,shear_rate_per_s,"
                            "viscosity_lbf_s_in2\r\n"),
             csv.left(120).constData());
  }

  // Melting data typed into the window make the screw melt: the solid bed
  // is drawn under the chart with the end of melting marked where the
  // profile puts it, the summary says where, a design file keeps the data;
  // solids that reach the discharge are said so in the chart, the summary
  // and the warnings.
  void meltingDrawsTheSolidBed() {
    TProfileWindow& w = OpenWindow();
    EnterThreeZones(w);
    QVERIFY(Settled(w));
    QVERIFY(!w.BedChart->isVisible());
    QVERIFY(!w.MeltingLabel->isVisible());
    EnterPellets(w);
    QCOMPARE(State().Profile().Melting.Given.MeltingPoint, std::optional<double>(110));
    QVERIFY(Settled(w));
    QCOMPARE(w.Error(), QString());
    const study::TProfileResult r = study::RunProfile(*State().Design(), {});
    QVERIFY(r.Profile.Melting && r.Profile.Melting->CompleteAt);
    QVERIFY(w.BedChart->isVisible());
    QCOMPARE(w.BedChart->Bed()->count(), static_cast<qsizetype>(r.Profile.Rows.size()));
    QCOMPARE(w.BedChart->Bed()->at(0).y(), 1.0);
    QCOMPARE(w.BedChart->EndMark(), r.Profile.Melting->CompleteAt);
    QVERIFY2(w.BedChart->Caption().startsWith(QStringLiteral("Solid bed: melted at ")),
             qPrintable(w.BedChart->Caption()));
    QCOMPARE(w.MeltingLabel->text(),
             QString::fromStdString(MeltingSummary(*r.Profile.Melting, 9.0, '.', melt::TUnitSystem::Legacy)));
    QVERIFY2(w.MeltingLabel->text().startsWith(QStringLiteral("Melting starts at 54 cm (turn 6) and is complete at ")),
             qPrintable(w.MeltingLabel->text()));
    // A position is at the same place on the screen in both charts.
    QTest::qWait(50);
    const auto ends = [](const QChartView& view) {
      const QRectF plot = view.chart()->plotArea();
      return std::pair(view.mapToGlobal(view.mapFromScene(plot.topLeft())).x(),
                       view.mapToGlobal(view.mapFromScene(plot.topRight())).x());
    };
    const auto [left, right] = ends(*w.Chart);
    const auto [bedLeft, bedRight] = ends(*w.BedChart);
    QVERIFY2(std::abs(bedLeft - left) <= 1 && std::abs(bedRight - right) <= 1,
             qPrintable(QStringLiteral("%1..%2 under %3..%4").arg(bedLeft).arg(bedRight).arg(left).arg(right)));

    const QString path = Dir_->FilePath(QStringLiteral("melting.json"));
    QVERIFY(Form_->Menu->SaveDesign(path));
    const study::TProfileSettings entered = State().Profile();
    w.MeltingEdits[2]->setText(QString());
    Q_EMIT w.MeltingEdits[2]->textEdited(QString());
    QVERIFY(!State().Profile().Melting.Given.MeltingPoint);
    QVERIFY(Form_->Menu->OpenDesign(path));
    QVERIFY(State().Profile() == entered);
    QCOMPARE(w.MeltingEdits[2]->text(), QStringLiteral("110.0"));

    // 90 kg/hr through this screw under barrels 5 K above the melting
    // point: the solids reach the discharge, the melt pool beside them
    // having built pressure all the way.
    w.BarrelEdit->setText(QStringLiteral("115"));
    Q_EMIT w.BarrelEdit->textEdited(w.BarrelEdit->text());
    SetCell(w, 2, 3, QStringLiteral("115"));
    w.FlowBox->setCurrentIndex(1);
    w.FlowValueEdit->setText(QStringLiteral("90"));
    Q_EMIT w.FlowValueEdit->textEdited(w.FlowValueEdit->text());
    QVERIFY(Settled(w));
    QVERIFY(!w.BedChart->EndMark());
    QVERIFY2(w.BedChart->Caption().startsWith(QStringLiteral("Solid bed: solids reach the discharge")),
             qPrintable(w.BedChart->Caption()));
    QVERIFY2(w.MeltingLabel->text().contains(QStringLiteral("is not complete: solids reach the discharge")),
             qPrintable(w.MeltingLabel->text()));
    QVERIFY2(w.Warnings().contains(QStringLiteral("Warning: solids reach the discharge unmelted")),
             qPrintable(w.Warnings()));

    // With the bed, the warnings and every box shown, the window still fits
    // a 1366 x 768 screen (a title bar and a panel take about 70 px of it):
    // the inputs scroll beside the charts instead.
    const QSize least = w.minimumSizeHint().expandedTo(w.minimumSize());
    QVERIFY2(least.width() <= 1366 && least.height() <= 698,
             qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
    QVERIFY2(w.width() <= 1366 && w.height() <= 698,
             qPrintable(QStringLiteral("%1 x %2").arg(w.width()).arg(w.height())));
    // There both charts are whole: legend, tick figures and axis titles.
    w.resize(least);
    QTest::qWait(50);
    for (const QChartView* view : {static_cast<QChartView*>(w.Chart), static_cast<QChartView*>(w.BedChart)}) {
      const QString cut = test::WhatIsCut(*view);
      QVERIFY2(cut.isEmpty(), qPrintable(view->objectName() + QStringLiteral(": ") + cut));
    }
  }

  // A slow profile overtaken by an edit is told to stop and ends unfinished;
  // closing the window while the next one runs returns with its worker told
  // to stop, without waiting for it, and the worker stops within a step and
  // reports to no window.
  void aSlowProfileStopsWhenOvertakenOrClosed() {
    TProfileWindow& w = OpenWindow();
    QVERIFY(Settled(w));
    const std::shared_ptr<const TWorkerRun> first = w.CurrentRun();
    EnterSlowProfile();
    const std::shared_ptr<const TWorkerRun> overtaken = NextRun(w, first);
    QVERIFY(overtaken);
    QVERIFY(!overtaken->Ended.load());
    w.HeatTransferEdit->setText(QStringLiteral("400"));
    Q_EMIT w.HeatTransferEdit->textEdited(w.HeatTransferEdit->text());
    QVERIFY(overtaken->Stop.load());
    QVERIFY(Ended(overtaken));
    QVERIFY(overtaken->Stopped.load());

    const std::shared_ptr<const TWorkerRun> running = NextRun(w, overtaken);
    QVERIFY(running);
    QVERIFY(!running->Ended.load());
    QVERIFY(w.Pending());
    delete &w;
    QVERIFY(running->Stop.load());
    QVERIFY(Ended(running));
    QVERIFY(running->Stopped.load());
    QCoreApplication::processEvents();  // nothing arrives for the window that went
  }

  // A melt beyond the number range (a flow index whose reciprocal is not a
  // number) is the profile's refusal in the melt's words: never a numeric
  // library's text.
  void aMeltBeyondTheNumberRangeIsRefusedInWords() {
    TProfileWindow& w = OpenWindow();
    w.FlowBox->setCurrentIndex(1);  // an output of 100 kg/hr
    w.FlowValueEdit->setText(QStringLiteral("100"));
    Q_EMIT w.FlowValueEdit->textEdited(w.FlowValueEdit->text());
    QVERIFY(Settled(w));
    melt::TMeltOptions m = State().Design()->Melt;
    m.Melt.Model = melt::TMeltModel::PowerLaw;
    m.Melt.Consistency = 20000;
    m.Melt.FlowIndex = 1e-320;
    State().SetMelt(m);
    QVERIFY(Settled(w));
    QVERIFY2(w.Error().startsWith(QStringLiteral("The melt's flow index is too small: 1/n leaves the number range")),
             qPrintable(w.Error()));
    QVERIFY2(!w.Error().contains(QStringLiteral("boost")), qPrintable(w.Error()));
    QCOMPARE(w.Figure(QStringLiteral("output"))->text(), QStringLiteral("–"));
  }

  // A limit passed is a warning, one line each, as the command line says it;
  // the rows export as the command line's CSV.
  void warningsAreShown() {
    TProfileWindow& w = OpenWindow();
    w.PressureLimitEdit->setText(QStringLiteral("50"));
    Q_EMIT w.PressureLimitEdit->textEdited(w.PressureLimitEdit->text());
    QVERIFY(Settled(w));
    const study::TProfileResult r = study::RunProfile(*State().Design(), {});
    QCOMPARE(r.Warnings.size(), std::size_t{1});
    const QString expected = QString::fromStdString(ProfileWarningText(r.Warnings[0], '.', melt::TUnitSystem::Legacy));
    QCOMPARE(w.Warnings(), expected);
    QVERIFY2(expected.startsWith(QStringLiteral("Warning: the pressure reaches 100 kgf/cm², above its limit of 50 "
                                                "kgf/cm², from ")),
             qPrintable(expected));

    const QString path = Dir_->FilePath(QStringLiteral("rows.csv"));
    Presenter_->FileNames = {path};
    w.CsvButton->click();
    QVERIFY(Presenter_->Boxes.empty());
    const QByteArray csv = test::FileBytes(path);
    QVERIFY(csv.startsWith("position,turn,zone,depth,pressure,temperature_rise,shear_rate,viscosity\r\n"));
    QCOMPARE(csv.count("\r\n"), 102);
    // The chart's images, each written whole.
    const struct {
      QPushButton* Button;
      const char* Name;
      QByteArray Start;
    } images[] = {
        {w.PngButton, "chart.png", "\x89PNG"}, {w.SvgButton, "chart.svg", "<?xml"}, {w.PdfButton, "chart.pdf", "%PDF"}};
    for (const auto& image : images) {
      const QString file = Dir_->FilePath(QString::fromLatin1(image.Name));
      Presenter_->FileNames = {file};
      image.Button->click();
      QVERIFY(Presenter_->Boxes.empty());
      QVERIFY2(test::FileBytes(file).startsWith(image.Start), image.Name);
    }
  }
};
