// A whole run with its three report sections, and beside it the floor: the
// same bytes written with plain POSIX calls in three open/write/close cycles
// into the same directory. scripts/bench.sh prints the ratio of the medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/WholeCalculation.h"
#include "report/ResultFile.h"
#include "run/CalcRun.h"

namespace morvane::bench {
namespace {

// One directory for both benchmarks: MORVANE_BENCH_DIR, or a fresh one in the
// system's temporary directory.
const std::string& BenchDirectory() {
  static const std::string* dir = [] {
    if (const char* chosen = std::getenv("MORVANE_BENCH_DIR")) return new std::string(chosen);
    std::string pattern = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(BenchDirectory(), ec);
    });
    return new std::string(pattern);
  }();
  return *dir;
}

void BM_WholeRun(benchmark::State& state) {
  const TInputTexts texts = InitialInputTexts();
  const std::string name = BenchDirectory() + "/result.txt";
  TSilentHost host;
  for (auto _ : state) {
    const TRunResult result = RunCalculation(texts, name, '.', host);
    if (result.Outcome != TRunOutcome::Complete) state.SkipWithError(result.Message.c_str());
  }
}
BENCHMARK(BM_WholeRun)->UseRealTime();

void WriteAll(int fd, const std::string& bytes) {
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::close(fd) != 0)
    throw std::runtime_error("write failed");
}

void BM_Floor(benchmark::State& state) {
  const std::string name = BenchDirectory() + "/floor.txt";
  TSilentHost host;
  const TCalcData d = WholeCalculation(InitialInputTexts(), host);
  const std::string s1 = FormatResult1(d, '.');
  const std::string s2 = FormatResult2(d, '.');
  const std::string s3 = FormatWats(d, '.');
  for (auto _ : state) {
    WriteAll(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), s1);
    WriteAll(::open(name.c_str(), O_WRONLY | O_APPEND), s2);
    WriteAll(::open(name.c_str(), O_WRONLY | O_APPEND), s3);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (s1.size() + s2.size() + s3.size())));
}
BENCHMARK(BM_Floor)->UseRealTime();

}  // namespace
}  // namespace morvane::bench
