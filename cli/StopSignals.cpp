#include "cli/StopSignals.h"

#include <pthread.h>
#include <signal.h>

#include <ostream>

namespace morvane::cli {
namespace {

std::atomic<bool> gStopRequested{false};
std::atomic<int> gStopSignal{0};
pthread_t gWriterThread{};

constexpr int kStopSignals[] = {SIGINT, SIGTERM};
struct sigaction gPrevious[2]{};
bool gInstalled[2]{};

extern "C" void OnStopSignal(int signal) {
  int none = 0;
  gStopSignal.compare_exchange_strong(none, signal);
  gStopRequested.store(true);
  // The writer may be blocked in write(): the signal must reach its thread
  // to interrupt it. pthread_kill and pthread_self are async-signal-safe.
  if (pthread_equal(pthread_self(), gWriterThread) == 0) pthread_kill(gWriterThread, signal);
}

}  // namespace

TStopSignals::TStopSignals() {
  gStopRequested.store(false);
  gStopSignal.store(0);
  gWriterThread = pthread_self();
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // not SA_RESTART: a blocked write must come back
  for (std::size_t i = 0; i < 2; ++i) gInstalled[i] = ::sigaction(kStopSignals[i], &action, &gPrevious[i]) == 0;
}

TStopSignals::~TStopSignals() {
  for (std::size_t i = 0; i < 2; ++i)
    if (gInstalled[i]) ::sigaction(kStopSignals[i], &gPrevious[i], nullptr);
}

bool StopRequested() { return gStopRequested.load(); }
int StopSignal() { return gStopSignal.load(); }
const std::atomic<bool>& StopFlag() { return gStopRequested; }
int StopStatus() {
  const int signal = gStopSignal.load();
  return signal == 0 ? 0 : 128 + signal;
}

int Interrupted(std::ostream& err, std::string_view what) {
  err << "Interrupted: " << what << ".\n";
  return StopStatus() != 0 ? StopStatus() : 128 + SIGINT;
}

}  // namespace morvane::cli
