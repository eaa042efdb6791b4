// The pure evaluation against the run: the same bits for every field, and a
// fault that stops it at the stage the run stops at.
#include "model/Evaluation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "run/CalcRun.h"
#include "tests/support/TestSupport.h"

namespace morvane {
namespace {

TEST(EvaluationTest, EveryFieldIsTheRunsToTheBit) {
  struct TCase {
    const char* Name;
    TInput Field;
    const char* Text;
  } const cases[] = {
      {"initial inputs", TInput::PressureDifference, "100.0"},
      {"back pressure", TInput::PressureDifference, "150"},
      {"deep channel", TInput::ChannelDepth, "0.9"},
      {"negative pressure", TInput::PressureDifference, "-40"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The report goes to a relative name, so each case runs in a temporary directory of its own.
    test::TTempDir dir;
    TInputTexts texts = InitialInputTexts();
    texts[c.Field] = c.Text;
    test::TRecordingHost host;
    const TRunResult run = RunCalculation(texts, "result.txt", '.', host);
    ASSERT_EQ(run.Outcome, TRunOutcome::Complete);
    // The evaluation starts from the values the run itself holds, not from the texts, so both
    // sides begin with the same doubles and a mismatch can only come from the calculation.
    const TEvaluation e = EvaluateDesign(InputValuesOf(run.Data));
    ASSERT_TRUE(e.Complete());
    // Comparing bit patterns is stricter than ==: 0.0 and -0.0 differ, while a NaN matches a NaN
    // with the same bits.
    for (const TCalcField& field : kCalcFields)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(e.Data.*field.Member),
                std::bit_cast<std::uint64_t>(run.Data.*field.Member))
          << field.Name;
  }
}

TEST(EvaluationTest, AFaultStopsAtItsStageAndKeepsTheStagesBefore) {
  TInputValues in = InitialInputValues();
  in[TInput::ScrewSpeed] = 0.0;  // no drag flow: the strain sum divides by zero
  const TEvaluation e = EvaluateDesign(in);
  EXPECT_FALSE(e.Complete());
  EXPECT_EQ(e.StoppedAt(), TStage::Strain);
  ASSERT_TRUE(e.Fault.has_value());
  EXPECT_EQ(e.Fault->FloatKind(), TFaultKind::DivisionByZero);
  EXPECT_TRUE(IsSet(e.Data.MeanOutput));
  // MeanOutput is set before the strain stage faults; FlowRatio must stay unset, so a stopped
  // evaluation shows which results can be read.
  EXPECT_FALSE(IsSet(e.Data.FlowRatio));

  in = InitialInputValues();
  // The inputs were reset first, so the zero length ratio is the sole change; it faults in the
  // first stage, which leaves StagesDone at 0.
  in[TInput::LengthRatio] = 0.0;
  const TEvaluation first = EvaluateDesign(in);
  EXPECT_EQ(first.StoppedAt(), TStage::Barrel);
  EXPECT_EQ(first.StagesDone, 0);
  EXPECT_EQ(first.Fault->Step(), "the barrel-diameter flows");
}

TEST(InputsTest, OptionNamesFindTheirInputs) {
  // Going from name to Id and back also catches two inputs sharing an option name, since a lookup
  // can return just one of them.
  for (const TInputField& field : kInputFields) EXPECT_EQ(InputByOptionName(field.OptionName), field.Id);
  EXPECT_FALSE(InputByOptionName("pressure").has_value());
  EXPECT_EQ(InitialInputValues()[TInput::Viscosity], 2000.0);
}

}  // namespace
}  // namespace morvane
