#pragma once
// A core fault reads the same in the command line and in the window: a
// fault thrown by each layer (the melt, a zone, a die, a design file, the
// material library, a fit, a floating-point fault), written by each front
// end's FaultText in the report's, SI and US units, gives one sentence,
// the window's with its unit symbols where the command line has ASCII
// labels. A fault that wraps another keeps it, so the front end can still
// name the inner field and rule.
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "cli/FaultText.h"
#include "design/DesignFile.h"
#include "design/MaterialFormat.h"
#include "melt/Analysis.h"
#include "melt/Melt.h"
#include "melt/ModelFit.h"
#include "melt/Units.h"
#include "model/Fault.h"
#include "model/FloatFault.h"
#include "model/Inputs.h"
#include "screw/March.h"
#include "screw/Zones.h"
#include "study/Die.h"
#include "study/ScrewProfile.h"
#include "study/StudyDesign.h"
#include "study/StudyError.h"
#include "ui/ProfileText.h"

using namespace morvane;

namespace {

// The fault `thrower` throws; a copy, with its causes.
TFault Caught(const std::function<void()>& thrower) {
  try {
    thrower();
  } catch (const TFault& fault) {
    return fault;
  }
  return TFault(TFault::TKind::Study, "nothing was thrown");
}

// The window's text with each unit symbol written as its ASCII label.
std::string WithLabels(std::string text, melt::TUnitSystem units) {
  for (int q = 0; q <= static_cast<int>(melt::TQuantity::Torque); ++q) {
    const auto quantity = static_cast<melt::TQuantity>(q);
    const std::string symbol(melt::UnitSymbol(quantity, units));
    const std::string label(melt::UnitLabel(quantity, units));
    if (symbol == label) continue;
    for (std::size_t at = text.find(symbol); at != std::string::npos; at = text.find(symbol, at + label.size()))
      text.replace(at, symbol.size(), label);
  }
  return text;
}

melt::TMeltOptions PowerLaw(double consistency) {
  melt::TMeltOptions options;
  options.Melt.Model = melt::TMeltModel::PowerLaw;
  options.Melt.Consistency = consistency;
  options.Melt.FlowIndex = 0.4;
  return options;
}

void ThrowBadMelt() { melt::ValidateMeltOptions(PowerLaw(-1)); }

void ThrowBadZone() {
  const screw::TZone zone{.Turns = 5, .StartDepth = -0.1, .EndDepth = -0.1, .BarrelTemperature = {}};
  screw::ValidateZones(std::span<const screw::TZone>(&zone, 1), 9.0);
}

// A melt whose consistency is refused, in a design file.
void ThrowBadDesignFile() {
  design::TDesignFile file;
  file.Design.Melt = PowerLaw(2345.5);
  std::string text = design::DesignToJson(file);
  const std::string good = "2345.5";
  text.replace(text.find(good), good.size(), "-1");
  design::DesignFromJson(text, {});
}

// The march refuses a screw whose barrel diameter is not above 0.
void ThrowBadScrew() {
  screw::TScrewDesign design = screw::ScrewDesignOf(InitialInputValues());
  design.BarrelDiameter = -6;
  const screw::TNewtonianChannelMelt melt(2000, 0, 0);
  screw::MarchScrew(design, {}, melt, {}, screw::TGivenDischargePressure{100});
}

// A zone's barrel temperature typed in the report's units.
void ThrowBadZoneBarrel() { screw::ParseZones(std::vector<std::string>{"turns=5,depth=0.3,barrel=-300"}, 9.0); }

void ThrowFloatFault() {
  const TFaultScope scope("the test's step");
  volatile double zero = 0;
  scope.Store(1.0 / zero, "Quotient");
}

}  // namespace

class TestFaultTexts : public QObject {
  Q_OBJECT

 private slots:
  void eachLayersFaultReadsTheSameInBothFrontEnds() {
    const struct {
      const char* Layer;
      std::function<void()> Throw;
      TFault::TKind Kind;
      int Status;
      // The command line's text in legacy, si and us units.
      std::vector<std::string> Texts;
    } cases[] = {
        {"melt",
         ThrowBadMelt,
         TFault::TKind::Melt,
         cli::kExitInputRejected,
         {"The melt's consistency must be above 0 P s^(n-1) (got -1)",
          "The melt's consistency must be above 0 Pa s^n (got -0.1)",
          "The melt's consistency must be above 0 lbf s^n/in2 (got -1.45037737730209e-05)"}},
        {"zone",
         ThrowBadZone,
         TFault::TKind::Zone,
         cli::kExitInputRejected,
         {"Zone 1: A zone's channel depth must be above 0 (depth = -0.1).",
          "Zone 1: A zone's channel depth must be above 0 (depth = -1 mm).",
          "Zone 1: A zone's channel depth must be above 0 (depth = -0.0393701 in)."}},
        {"screw",
         ThrowBadScrew,
         TFault::TKind::Input,
         cli::kExitInputRejected,
         {"The barrel diameter must be above 0 (barrel diameter = -6).",
          "The barrel diameter must be above 0 (barrel diameter = -60 mm).",
          "The barrel diameter must be above 0 (barrel diameter = -2.3622 in)."}},
        {"zone's barrel",
         ThrowBadZoneBarrel,
         TFault::TKind::Zone,
         cli::kExitInputRejected,
         {"Zone 1: A zone's barrel temperature must be above absolute zero (barrel = -300 degC), at character 26.",
          "Zone 1: A zone's barrel temperature must be above absolute zero (barrel = -300 degC), at character 26.",
          "Zone 1: A zone's barrel temperature must be above absolute zero (barrel = -508 degF), at character 26."}},
        {"die",
         [] { study::ParseDieText("capillary:radius=-0.2,length=2"); },
         TFault::TKind::Die,
         cli::kExitInputRejected,
         {"Die \"capillary:radius=-0.2,length=2\": the radius must be a positive number, not -0.2.",
          "Die \"capillary:radius=-0.2,length=2\": the radius must be a positive number, not -2.",
          "Die \"capillary:radius=-0.2,length=2\": the radius must be a positive number, not -0.078740157480315."}},
        {"design file", ThrowBadDesignFile, TFault::TKind::DesignFile, cli::kExitInputRejected, {}},
        {"library",
         [] { design::MaterialsFromJson("{", design::TMaterialOrigin::User); },
         TFault::TKind::Material,
         cli::kExitInputRejected,
         {}},
        {"fit",
         [] { melt::FitModel({}, melt::TFitModel::PowerLaw, {}); },
         TFault::TKind::Fit,
         cli::kExitInputRejected,
         {}},
        {"float",
         ThrowFloatFault,
         TFault::TKind::FloatFault,
         cli::kExitFloatFault,
         {"Floating point division by zero in the test's step (Quotient)."}},
    };
    for (const auto& c : cases) {
      // The thrown fault itself, as a front end catches it.
      try {
        c.Throw();
        QFAIL(c.Layer);
      } catch (const TFault& fault) {
        Check(c, fault);
        // Wrapped once, as a study wraps another layer's fault: the cause is
        // a plain copy and reads as the fault itself.
        const TFault wrapped = study::TStudyError("the study has no answer").CausedBy(fault);
        QCOMPARE(wrapped.Causes().size(), std::size_t{1});
        Check(c, wrapped.Causes().front());
      }
    }
  }

 private:
  template <class TCase>
  void Check(const TCase& c, const TFault& fault) {
    const melt::TUnitSystem systems[] = {melt::TUnitSystem::Legacy, melt::TUnitSystem::Si, melt::TUnitSystem::Us};
    {
      QCOMPARE(static_cast<int>(fault.Kind()), static_cast<int>(c.Kind));
      QCOMPARE(cli::FaultExitStatus(fault), c.Status);
      for (std::size_t i = 0; i < std::size(systems); ++i) {
        const std::string command = cli::FaultText(fault, systems[i], '.');
        const std::string window = ui::FaultText(fault, systems[i], '.');
        QVERIFY2(!command.empty(), c.Layer);
        QVERIFY2(WithLabels(window, systems[i]) == command,
                 qPrintable(QString::fromStdString(window) + " | " + QString::fromStdString(command)));
        // A fault without figures in units reads the same in every system.
        const std::string expected =
            c.Texts.empty() ? std::string(fault.what()) : c.Texts[std::min(i, c.Texts.size() - 1)];
        QVERIFY2(command == expected,
                 qPrintable(QString::fromStdString(command) + " | " + QString::fromStdString(expected)));
      }
    }
  }

 private slots:
  void aDesignFilesBadMeltKeepsTheMeltsRuleAndTheFilesField() {
    const TFault fault = Caught(ThrowBadDesignFile);
    QCOMPARE(static_cast<int>(fault.Kind()), static_cast<int>(TFault::TKind::DesignFile));
    QCOMPARE(fault.Field(), std::string("melt"));
    const TFault* melt = fault.Find(TFault::TKind::Melt);
    QVERIFY(melt != nullptr);
    QCOMPARE(static_cast<int>(melt->Rule()), static_cast<int>(TFault::TRule::Above));
    QCOMPARE(melt->Field(), std::string("The melt's consistency"));
    QVERIFY(melt->Quantity() == melt::TQuantity::Consistency);
    // The cause in the user's units, from either front end.
    QCOMPARE(cli::FaultText(*melt, melt::TUnitSystem::Si, '.'),
             std::string("The melt's consistency must be above 0 Pa s^n (got -0.1)"));
    QCOMPARE(ui::FaultText(*melt, melt::TUnitSystem::Si, '.'), cli::FaultText(*melt, melt::TUnitSystem::Si, '.'));
  }

  void aProfilesRefusalKeepsTheZonesFault() {
    study::TStudyDesign design;
    design.Profile.Zones = {screw::TZone{.Turns = 5, .StartDepth = 0.3, .EndDepth = 0.3, .BarrelTemperature = {}}};
    design.Profile.BarrelTemperature = -500;
    const TFault fault = Caught([&] { study::ProfileFigures(design); });
    const TFault* input = fault.Find(TFault::TKind::Input);
    QVERIFY2(input != nullptr, fault.what());
    QVERIFY(input->Quantity() == melt::TQuantity::Temperature);
    QCOMPARE(cli::FaultText(fault.Causes().front(), melt::TUnitSystem::Us, '.'),
             std::string("The barrel temperature must be above absolute zero (barrel temperature = -868 degF)."));
    QCOMPARE(ui::FaultText(fault.Causes().front(), melt::TUnitSystem::Us, ','),
             std::string("The barrel temperature must be above absolute zero (barrel temperature = -868 °F)."));
  }
};
