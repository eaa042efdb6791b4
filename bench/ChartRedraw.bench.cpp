// The characteristic chart's redraw: new data for 5 lines of 200 points each,
// laid out and painted into an image the size of the window's chart, as one
// edit of a field costs. Runs on the offscreen platform; the goal is one
// frame (16 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

#include "study/Die.h"
#include "ui/AnalysisTab.h"
#include "ui/CharacteristicChart.h"
#include "ui/CharacteristicData.h"

namespace {

using morvane::TInput;
using morvane::ui::CharacteristicData;
using morvane::ui::TChartData;
using morvane::ui::TChartLineKind;

constexpr int kPoints = 200;

// Five barrel lines of the initial design at five speeds; `depth` makes a
// second data set so that every redraw has new numbers.
TChartData FiveLines(double depth) {
  morvane::study::TStudyDesign design;
  design.Inputs[TInput::ChannelDepth] = depth;
  TChartData data = CharacteristicData(design, {25, 37.5, 50, 62.5, 75}, kPoints);
  std::erase_if(data.Lines, [](const auto& line) { return line.Kind != TChartLineKind::ScrewBarrel; });
  return data;
}

void BM_ChartRedraw(benchmark::State& state) {
  const std::vector<TChartData> data = {FiveLines(0.28), FiveLines(0.30)};
  morvane::ui::TCharacteristicChart chart;
  chart.resize(800, 600);
  chart.show();
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  std::size_t next = 0;
  for (auto _ : state) {
    chart.Show(data[next++ % data.size()], '.');
    QCoreApplication::processEvents();  // the chart's layout runs from posted events
    QPainter painter(&image);
    chart.render(&painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["lines"] = static_cast<double>(data[0].Lines.size());
  state.counters["points"] = kPoints;
}
BENCHMARK(BM_ChartRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The initial design with a capillary die and a power-law melt (m = 20000
// P s^(n-1), n = 0.4, 220 degC over 200 degC, b = 0.01/K, clearance 0.02 cm).
morvane::study::TStudyDesign PowerLawDesign() {
  morvane::study::TStudyDesign design;
  design.Dies = {morvane::study::ParseDieText("capillary:radius=0.12,length=2")};
  morvane::melt::TMeltOptions& m = design.Melt;
  m.Melt.Model = morvane::melt::TMeltModel::PowerLaw;
  m.Melt.Consistency = 20000;
  m.Melt.FlowIndex = 0.4;
  m.Melt.Temperature = 220;
  m.Melt.ReferenceTemperature = 200;
  m.Melt.TemperatureSensitivity = 0.01;
  m.FlightClearance = 0.02;
  return design;
}

// The chart's numbers for a power-law melt at the five default speeds: the
// curves, the dies' curve and the operating points, as the window computes
// them on the window's own thread for every edit.
void BM_MeltChartData(benchmark::State& state) {
  const morvane::study::TStudyDesign design = PowerLawDesign();
  for (auto _ : state) {
    TChartData data = CharacteristicData(design, {25, 37.5, 50, 62.5, 75});
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_MeltChartData)->Unit(benchmark::kMillisecond);

// One job of the Analysis tab's worker: the analysis, with the output curve
// against the flow index (41 points, each with its operating point) or without.
void BM_AnalysisTabJob(benchmark::State& state) {
  const std::optional<morvane::study::TStudyDesign> design = PowerLawDesign();
  std::optional<morvane::ui::TOutputAgainst> against;
  if (state.range(0) != 0) against = morvane::ui::TOutputAgainst::FlowIndex;
  for (auto _ : state) {
    morvane::ui::TAnalysisOutcome outcome = morvane::ui::AnalyzeForTab(design, {}, against);
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_AnalysisTabJob)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
