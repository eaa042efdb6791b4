// Each melt model's row as the command line takes it: --melt's choices and
// help, each model run with its own parameters, the chart's title of its
// law, and a model no row names refused with every row's name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "melt/MeltModels.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

namespace morvane::test {
namespace {

// A value each of a law's options may take in any model (melt units).
std::string ValueOf(melt::TMeltVariable variable) {
  using V = melt::TMeltVariable;
  static const std::map<V, std::string> values = {
      {V::FlowIndex, "0.4"},
      {V::Consistency, "20000"},
      {V::ReferenceTemperature, "200"},
      {V::TemperatureSensitivity, "0.01"},
      {V::ZeroShearViscosity, "30000"},
      {V::RelaxationTime, "0.2"},
      {V::YasudaA, "1.5"},
      {V::InfiniteShearViscosity, "5"},
      {V::CrossStress, "308000"},
      {V::WlfD1, "4.76e11"},
      {V::WlfD2, "100"},
      {V::WlfA1, "25.7"},
      {V::WlfA2, "61.06"},
  };
  const auto it = values.find(variable);
  if (it == values.end()) {
    ADD_FAILURE() << "no test value for " << melt::MeltVariableName(variable);
    return "1";
  }
  return it->second;
}

// `--melt NAME` and each of the row's parameters, at 230 degC.
std::vector<std::string> MeltArgs(const melt::TMeltModelInfo& row) {
  std::vector<std::string> args = {"--melt", std::string(row.Name), "--melt-temperature", "230"};
  for (const melt::TMeltParameter& p : melt::LawParameters(row.Model)) {
    args.emplace_back(melt::MeltVariableInfo(p.Variable).Option);
    args.push_back(ValueOf(p.Variable));
  }
  return args;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

constexpr const char* kStudies[] = {"point", "sweep", "seek", "chart", "analyze", "profile"};

// Every study lists the rows' names, in their order, as --melt's choices.
TEST(MeltModelRowsCli, TheMeltOptionListsEveryRow) {
  std::string names;
  std::string set;
  for (const melt::TMeltModelInfo& row : melt::kMeltModelRows) {
    if (!names.empty()) names += &row == &melt::kMeltModelRows.back() ? " or " : ", ";
    names += row.Name;
    if (!set.empty()) set += ',';
    set += row.Name;
  }
  for (const char* study : kStudies) {
    SCOPED_TRACE(study);
    const TCliRun help = RunArgs({study, "--help"});
    EXPECT_EQ(help.Status, cli::kExitComplete);
    EXPECT_NE(help.Out.find("--melt MODEL"), std::string::npos);
    EXPECT_NE(help.Out.find("Melt model: " + names + " ("), std::string::npos) << help.Out;
    const TCliRun refused = RunArgs({study, "--melt", "bingham"});
    EXPECT_EQ(refused.Status, cli::kExitUsage);
    EXPECT_NE(refused.Err.find("bingham not in {" + set + "}"), std::string::npos) << refused.Err;
  }
}

// Each model, given its row's parameters, is run; a parameter of another
// row's law is refused naming the models that take it.
TEST(MeltModelRowsCli, EachRowRunsWithItsOwnParameters) {
  for (const melt::TMeltModelInfo& row : melt::kMeltModelRows) {
    SCOPED_TRACE(std::string(row.Name));
    const TCliRun analyze = RunArgs(Joined({"analyze"}, MeltArgs(row)));
    EXPECT_EQ(analyze.Status, cli::kExitComplete) << analyze.Err;
    const TCliRun point = RunArgs(Joined({"point", "--die", "capillary:radius=0.3,length=3"}, MeltArgs(row)));
    EXPECT_EQ(point.Status, cli::kExitComplete) << point.Err;
    for (const melt::TMeltVariableInfo& v : melt::kMeltVariables) {
      if (melt::UsesVariable(v, row.Model)) continue;
      SCOPED_TRACE(std::string(v.Name));
      const TCliRun r = RunArgs(Joined({"analyze", std::string(v.Option), ValueOf(v.Id)}, MeltArgs(row)));
      EXPECT_EQ(r.Status, cli::kExitInputRejected) << r.Err;
      EXPECT_NE(r.Err.find(melt::OwnerModelNames(v)), std::string::npos) << r.Err;
    }
  }
}

class MeltModelRowsChart : public ::testing::Test {
 protected:
  TTempDir Dir;
};

// The chart's title names the law by its row's phrase and shows the row's
// figures by their symbols; a law without figures shows the design's
// viscosity.
TEST_F(MeltModelRowsChart, TheTitleShowsEachRowsFigures) {
  for (const melt::TMeltModelInfo& row : melt::kMeltModelRows) {
    SCOPED_TRACE(std::string(row.Name));
    const TCliRun r = RunArgs(Joined({"chart", "--out", "chart.svg"}, MeltArgs(row)));
    ASSERT_EQ(r.Status, cli::kExitComplete) << r.Err;
    const std::string svg = ReadFile("chart.svg");
    const std::size_t title = svg.find("Characteristic: D ");
    ASSERT_NE(title, std::string::npos);
    const std::string line = svg.substr(title, svg.find('<', title) - title);
    if (row.Summary.empty()) {
      EXPECT_NE(line.find(", L/D 10, 2000 P at 230 \u00b0C"), std::string::npos) << line;
      continue;
    }
    std::string phrase = ", L/D 10, ";
    phrase.append(row.Phrase).append(" ");
    std::size_t at = line.find(phrase);
    ASSERT_NE(at, std::string::npos) << line;
    for (const melt::TMeltSummaryFigure& figure : row.Summary) {
      std::string shown = " ";
      shown.append(figure.Symbol).append(" ").append(ValueOf(figure.Variable));
      at = line.find(shown, at);
      EXPECT_NE(at, std::string::npos) << figure.Symbol << " in " << line;
    }
  }
}

}  // namespace
}  // namespace morvane::test
