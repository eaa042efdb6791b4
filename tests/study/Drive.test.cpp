// The drive: the shaft power's torque on the screw, and the motor's power
// and the drive's torque limit as warnings that name the margin.
#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <optional>
#include <string>

#include "melt/Units.h"
#include "screw/March.h"
#include "study/NumberFormat.h"
#include "study/ProfileFigureRows.h"
#include "study/ScrewProfile.h"
#include "study/StudyDesign.h"

namespace morvane::study {
namespace {

// The barrel's circumferential drag F on the screw's surface turns it at
// radius D/2 and moves at Vb = pi D n / 60: P = F Vb, M = F D / 2.
TEST(DriveTest, TheTorqueIsTheShaftPowerOverTheAngularSpeedAtEverySpeed) {
  // The relation is checked at three speeds because torque is power over speed: a fixed speed or a
  // wrong unit factor in the code could agree at one of them by chance.
  for (const double rpm : {10.0, 50.0, 123.0}) {
    SCOPED_TRACE(rpm);
    TStudyDesign d;
    d.Inputs[TInput::ScrewSpeed] = rpm;
    // The output rises with the speed (1, 5 and 12.3), so the output per turn is the same in each
    // run.
    const TProfileResult r = RunProfile(d, {TProfileFlow::Output, rpm / 10}, 2);
    const double diameter = d.Inputs[TInput::BarrelDiameter] / 100;  // m
    const double barrelSpeed = std::numbers::pi * diameter * rpm / 60;
    const double force = r.Profile.ShaftPower / barrelSpeed;  // N
    ASSERT_GT(r.Profile.ShaftPower, 0);
    // The tolerance is relative, so it means the same at each speed. It needs a torque above zero,
    // which the assertion on the shaft power secures.
    EXPECT_NEAR(r.Profile.Torque, force * diameter / 2, 1e-12 * r.Profile.Torque);
    // Exact equality: the figure row must hand out the stored torque, not work it out again.
    EXPECT_EQ(ProfileFigureInfo(TProfileFigure::Torque).Get(r), r.Profile.Torque);
  }
  // 370 W at 50 rpm: 22200 / (100 pi) N m.
  EXPECT_NEAR(screw::DriveTorque(370, 50), 22200 / (100 * std::numbers::pi), 1e-12);
  EXPECT_EQ(screw::DriveTorque(0, 50), 0);
}

TEST(DriveTest, AShaftPowerOrTorqueAboveItsLimitWarnsWithTheMargin) {
  TStudyDesign base;
  // This run supplies the power and torque from which the cases below derive their limits, so the
  // test holds no absolute figures that a change of the default design would upset.
  const TProfileResult plain = RunProfile(base, {TProfileFlow::Output, 40}, 2);
  const double power = plain.Profile.ShaftPower;
  const double torque = plain.Profile.Torque;
  ASSERT_GT(power, 0);
  // The factors fix the percentages in the messages, which are taken relative to the limit: 0.8 of
  // the power gives 0.2 / 0.8 = 25 %, and half the torque gives 0.5 / 0.5 = 100 %.
  const struct {
    std::optional<double> Motor, Limit;
    bool PowerWarns, TorqueWarns;
  } cases[] = {
      {std::nullopt, std::nullopt, false, false}, {power * 2, torque * 2, false, false},
      {power * 0.8, std::nullopt, true, false},   {std::nullopt, torque * 0.5, false, true},
      {power * 0.8, torque * 0.5, true, true},    {power, torque, false, false},  // at the limit: not above it
  };
  // The same writer goes to ProfileWarningText and builds the expected sentence, so the comparison
  // tests wording, values and margin without fixing the rounding or the unit labels here.
  const TFigureText figure = [](melt::TQuantity q, double v) {
    return MessageNumber(v) + " " + std::string(melt::UnitLabel(q, melt::TUnitSystem::Legacy));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Motor.value_or(-1) << " " << c.Limit.value_or(-1));
    TStudyDesign d = base;
    d.Profile.MotorPower = c.Motor;
    d.Profile.TorqueLimit = c.Limit;
    const TProfileResult r = RunProfile(d, {TProfileFlow::Output, 40}, 2);
    EXPECT_EQ(r.Profile.ShaftPower, power);  // a limit is a warning, never a change
    // These point into r.Warnings and are valid only while r lives, that is, within this pass of
    // the loop.
    const TProfileWarning* powerWarning = nullptr;
    const TProfileWarning* torqueWarning = nullptr;
    for (const TProfileWarning& w : r.Warnings) {
      if (w.Kind == TProfileWarningKind::MotorPower) powerWarning = &w;
      if (w.Kind == TProfileWarningKind::TorqueLimit) torqueWarning = &w;
    }
    // These must be assertions that end the test: the blocks below dereference the case's limit,
    // which is set in each row that expects the warning.
    ASSERT_EQ(powerWarning != nullptr, c.PowerWarns);
    ASSERT_EQ(torqueWarning != nullptr, c.TorqueWarns);
    if (powerWarning) {
      EXPECT_EQ(powerWarning->Value, power);
      EXPECT_EQ(powerWarning->Bound, *c.Motor);
      EXPECT_EQ(ProfileWarningText(*powerWarning, figure),
                "Warning: the shaft power of " + figure(melt::TQuantity::Power, power) + " is above the motor's " +
                    figure(melt::TQuantity::Power, *c.Motor) + " by " +
                    figure(melt::TQuantity::Power, power - *c.Motor) + " (25 %).");
    }
    if (torqueWarning) {
      EXPECT_EQ(torqueWarning->Value, torque);
      EXPECT_EQ(ProfileWarningText(*torqueWarning, figure),
                "Warning: the drive's torque of " + figure(melt::TQuantity::Torque, torque) +
                    " is above its limit of " + figure(melt::TQuantity::Torque, *c.Limit) + " by " +
                    figure(melt::TQuantity::Torque, torque - *c.Limit) + " (100 %).");
    }
  }
}

TEST(DriveTest, AMotorPowerOrTorqueLimitNotAboveZeroIsRefusedByName) {
  // Infinity is above zero and is refused all the same: a limit must be finite too.
  const struct {
    const char* Field;
    double Value;
  } cases[] = {{"motor power", 0},
               {"motor power", -5},
               {"torque limit", 0},
               {"torque limit", std::numeric_limits<double>::infinity()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " " + std::to_string(c.Value));
    TStudyDesign d;
    (std::string(c.Field) == "motor power" ? d.Profile.MotorPower : d.Profile.TorqueLimit) = c.Value;
    try {
      RunProfile(d, {TProfileFlow::Output, 40}, 2);
      // This records a failure without throwing, so the handler below does not see it and the
      // remaining cases still run.
      ADD_FAILURE() << "not refused";
    } catch (const screw::TScrewError& e) {
      EXPECT_EQ(e.Kind(), screw::TScrewErrorKind::Input);
      EXPECT_EQ(e.Field(), c.Field);
    }
  }
}

}  // namespace
}  // namespace morvane::study
