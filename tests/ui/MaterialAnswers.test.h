#pragma once
// A grade gives one answer everywhere: picked in the Characteristics
// window's melt panel, each grade of the library (the shipped ones and a
// user's) gives the operating point and the screw profile that
// `morvane-cli point` and `morvane-cli profile` give with --material, one
// grade after another in the same window; a grade without a viscosity law
// is refused by both, the window in its own words. Picking another grade is
// one edit that leaves nothing of the one before, and a typed name finds
// the grade as the command line does.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "design/MaterialLibrary.h"
#include "study/Die.h"
#include "study/MeltingSettings.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/CharacteristicChart.h"
#include "ui/CharacteristicsWindow.h"
#include "ui/DesignDocument.h"
#include "ui/MainMenu.h"
#include "ui/MeltPanel.h"
#include "ui/MorvaneMain.h"
#include "ui/ProfileWindow.h"
#include "ui/ProgramSettings.h"
#include "ui/StudyState.h"
#include "ui/StudyWindowsBuiltIn.h"

using namespace morvane;
using namespace morvane::ui;
using melt::TMeltVariable;

namespace {

// The user's grades, beside the shipped ones: values no shipped grade holds
// (a melt density, a melt heat capacity, the whole melting data, a
// Newtonian law). Test data, not cited values.
const char* const kUserGrades = R"({"format": "morvane-materials", "version": 1, "materials": [
  {"name": "LDPE 0.75", "family": "PE-LD",
   "viscosity": {"model": "power-law", "consistency": 135990, "flow-index": 0.3286,
                 "temperature-sensitivity": 0.00863, "reference-temperature": 0},
   "thermal": {"melt-density": 750, "melt-heat-capacity": 2300},
   "source": {"viscosity": "test", "melt-density": "test", "melt-heat-capacity": "test"}},
  {"name": "Melting grade", "family": "PX",
   "viscosity": {"model": "power-law", "consistency": 20000, "flow-index": 0.4, "temperature-sensitivity": 0.01,
                 "reference-temperature": 200},
   "thermal": {"bulk-density": 550, "melt-density": 780, "solid-heat-capacity": 2000, "melt-heat-capacity": 2400,
               "melt-thermal-conductivity": 0.2, "melting-point": 110, "heat-of-fusion": 130000},
   "source": {"viscosity": "test", "bulk-density": "test", "melt-density": "test", "solid-heat-capacity": "test",
              "melt-heat-capacity": "test", "melt-thermal-conductivity": "test", "melting-point": "test",
              "heat-of-fusion": "test"}},
  {"name": "Newtonian grade", "viscosity": {"model": "newtonian", "viscosity": 150},
   "thermal": {"melt-density": 820}, "source": {"viscosity": "test", "melt-density": "test"}}]})";

const char* const kDie = "capillary:radius=0.2,length=2";

struct TCliAnswer {
  int Status = 0;
  nlohmann::json Json;
  std::string Err;
};

TCliAnswer Cli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  TCliAnswer answer;
  answer.Status = cli::RunCli(args, out, err);
  answer.Err = err.str();
  if (answer.Status == 0) answer.Json = nlohmann::json::parse(out.str());
  return answer;
}

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// The same double, bit for bit.
bool Same(double window, const nlohmann::json& cli) { return cli.is_number() && window == cli.get<double>(); }

}  // namespace

class TestMaterialAnswers : public test::TWindowTest {
  Q_OBJECT

  TStudyState& State() { return Form_->Menu->State(); }

  // The main window with its Characteristics and Screw profile windows.
  void OpenWindows() {
    Form_ = new TForm1(Presenter_);
    Form_->show();
    Form_->Menu->ShowCharacteristics();
    Form_->Menu->ShowProfile();
  }
  TCharacteristicsWindow& Characteristics() {
    return *qobject_cast<TCharacteristicsWindow*>(Form_->Menu->Characteristics());
  }
  TProfileWindow& Profile() { return *qobject_cast<TProfileWindow*>(Form_->Menu->Profile()); }

  bool Pick(const std::string& name) {
    TMeltPanel& panel = *Characteristics().Melt;
    const int index = panel.MaterialBox->findData(QString::fromStdString(name));
    if (index < 0) return false;
    panel.MaterialBox->setCurrentIndex(index);
    return true;
  }

  static std::vector<std::string> GradeNames() {
    // The user's first: each shipped grade after them must lose what they held.
    std::vector<std::string> names = {"LDPE 0.75", "Melting grade", "Newtonian grade"};
    for (const design::TMaterial& m :
         design::LoadMaterialLibrary(design::ShippedMaterialsPath(), "no-user-library.json").Materials)
      names.push_back(m.Name);
    return names;
  }

 private slots:
  void initTestCase() {
    UseStudyWindowMakers(&BuiltInStudyWindowMakers());
    // The picker and the command line read the same library: the shipped
    // one and this test's user one.
    const QString data = UseOwnSettings();
    qputenv("XDG_DATA_HOME", data.toUtf8());
    QDir().mkpath(data + QStringLiteral("/morvane"));
    test::WriteFile(data + QStringLiteral("/morvane/materials.json"), kUserGrades);
  }

  void init() {
    QVERIFY(StartTest());
    ProgramSettings().remove(QStringLiteral("Units"));
  }

  void cleanup() {
    const QStringList unexpected = FinishTest();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QStringLiteral(", "))));
  }

  void windowGivesTheCommandLinesFigures_data() {
    QTest::addColumn<bool>("melting");
    QTest::newRow("fed with melt") << false;
    QTest::newRow("fed with solids") << true;
  }

  // Each grade picked in turn: the chart's operating point is `point`'s and
  // the profile is `profile`'s, to the last bit; a grade without a law is
  // refused by both, the window naming no command-line option.
  void windowGivesTheCommandLinesFigures() {
    QFETCH(bool, melting);
    OpenWindows();
    TMeltPanel& panel = *Characteristics().Melt;
    TProfileWindow& profile = Profile();
    QVERIFY(panel.MaterialBox->isEnabled());
    // The conditions beside the grade, the same on both sides.
    Type(panel.Edit(TMeltVariable::MeltTemperature), QStringLiteral("230"));
    State().SetDies({study::ParseDieText(kDie)});
    Type(profile.BarrelEdit, QStringLiteral("230"));
    Type(profile.HeatTransferEdit, QStringLiteral("500"));
    std::vector<std::string> conditions = {"--melt-temperature", "230", "--die", kDie, "--json"};
    std::vector<std::string> profileConditions = {"--barrel-temperature", "230", "--heat-transfer", "500"};
    if (melting) {
      const auto solid = static_cast<std::size_t>(study::TMeltingVariable::SolidTemperature);
      Type(profile.MeltingEdits[solid], QStringLiteral("25"));
      profileConditions.insert(profileConditions.end(), {"--solid-temperature", "25"});
    }
    int compared = 0;
    int melted = 0;
    for (const std::string& name : GradeNames()) {
      const QByteArray trace = QByteArray::fromStdString(name);
      const melt::TMeltOptions before = State().Melt();
      QVERIFY2(Pick(name), trace);
      std::vector<std::string> point = {"point", "--material", name};
      point.insert(point.end(), conditions.begin(), conditions.end());
      const TCliAnswer cliPoint = Cli(point);
      std::vector<std::string> march = {"profile", "--material", name};
      march.insert(march.end(), conditions.begin(), conditions.end());
      march.insert(march.end(), profileConditions.begin(), profileConditions.end());
      const TCliAnswer cliProfile = Cli(march);
      if (State().Material() != name) {
        // Refused: by both, the window in its own words, the melt as it was.
        QVERIFY2(cliPoint.Status == 1 && cliProfile.Status == 1, trace);
        QVERIFY2(cliPoint.Err.find("has no viscosity model") != std::string::npos, cliPoint.Err.c_str());
        const QString message = panel.Message();
        QVERIFY2(message.contains(QStringLiteral("\"%1\" has no viscosity model").arg(QString::fromStdString(name))),
                 qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("--")), qPrintable(message));
        QVERIFY2(State().Melt().Melt.Model == before.Melt.Model, trace);
        continue;
      }
      QVERIFY2(cliPoint.Status == 0, cliPoint.Err.c_str());
      QVERIFY2(panel.Message().isEmpty(), qPrintable(panel.Message()));
      // The operating point on the barrel basis.
      const TChartMarker* marker = nullptr;
      for (const TChartMarker& m : Characteristics().Chart->Data().Markers)
        if (m.Current && !m.Mean) marker = &m;
      QVERIFY2(marker != nullptr, trace);
      const nlohmann::json& barrel = cliPoint.Json["barrel"];
      QVERIFY2(Same(marker->Point.Pressure, barrel["pressure_difference"]), trace);
      QVERIFY2(Same(marker->Point.Flow, barrel["flow"]), trace);
      QVERIFY2(Same(marker->Point.Output, barrel["output"]), trace);
      // The profile, refused alike or the same figures.
      QVERIFY(QTest::qWaitFor([&] { return !profile.Pending(); }, 20000));
      const std::optional<study::TProfileResult>& result = profile.Last().Result;
      QVERIFY2(result.has_value() == (cliProfile.Status == 0),
               qPrintable(profile.Error() + QStringLiteral(" / ") + QString::fromStdString(cliProfile.Err)));
      ++compared;
      if (!result) {
        QVERIFY2(!profile.Error().contains(QStringLiteral("--")), qPrintable(profile.Error()));
        continue;
      }
      const nlohmann::json& j = cliProfile.Json;
      const screw::TScrewProfile& p = result->Profile;
      QVERIFY2(Same(p.Output, j["output"]), trace);
      QVERIFY2(Same(result->Flow, j["flow"]), trace);
      QVERIFY2(Same(p.DischargePressure, j["discharge"]["pressure"]), trace);
      QVERIFY2(Same(p.DischargeTemperature, j["discharge"]["temperature"]), trace);
      QVERIFY2(Same(p.ShaftPower, j["power"]["shaft"]), trace);
      QVERIFY2(p.Melting.has_value() == j.contains("melting"), trace);
      if (p.Melting) {
        ++melted;
        QVERIFY2(Same(p.Melting->SolidFractionAtDischarge, j["melting"]["solid_fraction_at_discharge"]), trace);
      }
    }
    // The grades with a law: the user's three, LDPE and PS.
    QCOMPARE(compared, 5);
    QCOMPARE(melted, melting ? 1 : 0);
  }

  // A grade picked is one edit of the design: the melt, the heat capacity,
  // the main window's density and viscosity and the melting data, each the
  // grade's or the default, nothing kept from the grade before; one undo
  // takes the whole pick back.
  void anotherGradeLeavesNothingOfTheOneBefore() {
    OpenWindows();
    TMeltPanel& panel = *Characteristics().Melt;
    QVERIFY(Pick("Melting grade"));
    QCOMPARE(Form_->Edit7->text(), QStringLiteral("0.78"));
    QCOMPARE(State().Melt().HeatCapacity, 2.4);
    QCOMPARE(State().Profile().Melting.Material.HeatOfFusion, std::optional<double>(130));
    QVERIFY(Pick("Newtonian grade"));
    QCOMPARE(Form_->Edit6->text(), QStringLiteral("1500.0"));  // 150 Pa s
    QCOMPARE(Form_->Edit7->text(), QStringLiteral("0.82"));
    QCOMPARE(State().Melt().HeatCapacity, melt::kDefaultHeatCapacity);
    study::TMeltingValues newtonian;  // its melt density alone
    newtonian.MeltDensity = 0.82;
    QVERIFY(State().Profile().Melting.Material == newtonian);
    const int steps = Form_->Document().UndoStack().count();
    QVERIFY(Pick("LDPE"));
    QCOMPARE(Form_->Document().UndoStack().count(), steps + 1);
    QCOMPARE(Form_->Edit6->text(), QStringLiteral("2000.0"));
    QCOMPARE(Form_->Edit7->text(), QStringLiteral("1.0"));
    QCOMPARE(State().Melt().Melt.Model, melt::TMeltModel::PowerLaw);
    QCOMPARE(State().Profile().Melting.Material.MeltingPoint, std::optional<double>(115));
    QCOMPARE(panel.Edit(TMeltVariable::HeatCapacity)->text(), QStringLiteral("2.0"));
    Form_->Document().UndoStack().undo();
    QCOMPARE(State().Material(), std::string("Newtonian grade"));
    QCOMPARE(State().Melt().Melt.Model, melt::TMeltModel::Newtonian);
    QCOMPARE(Form_->Edit7->text(), QStringLiteral("0.82"));
    QVERIFY(State().Profile().Melting.Material == newtonian);
    QVERIFY(!panel.EditedFromMaterial());
    // A design saved with the grade opens as the grade's own values.
    const QString path = Dir_->FilePath(QStringLiteral("newtonian.json"));
    QVERIFY(Form_->Menu->SaveDesign(path));
    QVERIFY(Pick("LDPE 0.75"));
    QVERIFY(Form_->Menu->OpenDesign(path));
    QCOMPARE(State().Material(), std::string("Newtonian grade"));
    QCOMPARE(Form_->Edit7->text(), QStringLiteral("0.82"));
    QVERIFY(!panel.EditedFromMaterial());
  }

  // A name typed into the picker and Enter finds the grade as the command
  // line does; several that fit, or none, are named in the panel and
  // change nothing.
  void aTypedNameFindsTheGrade() {
    OpenWindows();
    TMeltPanel& panel = *Characteristics().Melt;
    QLineEdit* typed = panel.MaterialBox->lineEdit();
    const auto enter = [&](const QString& text) {
      typed->setFocus();
      typed->selectAll();
      QTest::keyClicks(typed, text);
      QTest::keyClick(typed, Qt::Key_Return);
    };
    enter(QStringLiteral("ldpe"));
    QCOMPARE(State().Material(), std::string("LDPE"));
    QCOMPARE(panel.MaterialBox->currentData().toString(), QStringLiteral("LDPE"));
    enter(QStringLiteral("newt"));
    QCOMPARE(State().Material(), std::string("Newtonian grade"));
    enter(QStringLiteral("pe"));
    QCOMPARE(State().Material(), std::string("Newtonian grade"));
    QCOMPARE(panel.Message(), QStringLiteral("\"pe\" fits several materials: \"LDPE\", \"LLDPE\", \"HDPE\", \"PET\", "
                                             "\"LDPE 0.75\". Type more of the name."));
    enter(QStringLiteral("LPDE"));
    QCOMPARE(panel.Message(),
             QStringLiteral("The library has no material \"LPDE\"; the closest: \"LDPE\", \"LLDPE\", \"LDPE 0.75\"."));
    QCOMPARE(State().Material(), std::string("Newtonian grade"));
    enter(QStringLiteral("pp"));  // a family; PP holds no law, refused in the panel's words
    QVERIFY2(panel.Message().startsWith(QStringLiteral("\"PP homopolymer\" has no viscosity model")),
             qPrintable(panel.Message()));
  }
};
