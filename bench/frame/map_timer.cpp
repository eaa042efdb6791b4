// Times how long programs take to put their first window on the screen: it
// watches the X server's root window for MapNotify, starts each program,
// takes the time from the start to the first top-level window being mapped,
// then ends the program and waits until its windows are gone. The programs
// take turns (A B, B A, A B, ...) so that a slow spell of the machine hits
// both alike.
//
//   morvane-map-timer RUNS PROGRAM_A PROGRAM_B
//
// Prints one line per program: name, the median and the quartiles in
// milliseconds; then "ratio <A median / B median>". The first turn of each
// program is a warm-up and not counted. Needs DISPLAY.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(30);

struct TEventFree {
  void operator()(xcb_generic_event_t* e) const { std::free(e); }
};
using TEvent = std::unique_ptr<xcb_generic_event_t, TEventFree>;

// The next event, or nothing when `until` passes first.
TEvent NextEvent(xcb_connection_t* c, Clock::time_point until) {
  for (;;) {
    if (xcb_generic_event_t* e = xcb_poll_for_event(c)) return TEvent(e);
    if (xcb_connection_has_error(c)) return nullptr;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return nullptr;
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
  }
}

pid_t Start(const char* program) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The programs' own output would only mix with the results.
    if (FILE* null = std::freopen("/dev/null", "w", stdout)) (void)null;
    if (FILE* null = std::freopen("/dev/null", "w", stderr)) (void)null;
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// Milliseconds from the start of `program` to its first mapped top-level
// window, or nothing when it never maps one.
std::optional<double> TimeOne(xcb_connection_t* c, xcb_window_t root, const char* program) {
  const auto start = Clock::now();
  const pid_t pid = Start(program);
  if (pid < 0) return std::nullopt;
  std::optional<double> ms;
  xcb_window_t mapped = XCB_NONE;
  for (TEvent e; (e = NextEvent(c, start + kTimeout));) {
    if ((e->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
    const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(e.get());
    if (map->event != root || map->override_redirect) continue;
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    mapped = map->window;
    break;
  }
  Stop(pid);
  // The server destroys the program's windows once its connection closes;
  // wait for that so that nothing of this turn shows up in the next one.
  if (mapped != XCB_NONE) {
    for (TEvent e; (e = NextEvent(c, Clock::now() + kTimeout));) {
      if ((e->response_type & 0x7f) != XCB_DESTROY_NOTIFY) continue;
      if (reinterpret_cast<const xcb_destroy_notify_event_t*>(e.get())->window == mapped) break;
    }
  }
  return ms;
}

double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const auto lo = static_cast<std::size_t>(at);
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s RUNS PROGRAM_A PROGRAM_B\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  const long runs = std::strtol(argv[1], &end, 10);
  if (*argv[1] == '\0' || *end != '\0' || runs < 1 || runs > 100000) {
    std::fprintf(stderr, "map-timer: RUNS must be a whole number from 1 to 100000, not \"%s\"\n", argv[1]);
    return 2;
  }
  const std::array<const char*, 2> programs = {argv[2], argv[3]};
  for (const char* program : programs) {
    if (access(program, X_OK) != 0) {
      std::fprintf(stderr, "map-timer: cannot run %s: %s\n", program, std::strerror(errno));
      return 2;
    }
  }

  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "map-timer: cannot connect to the X server (DISPLAY)\n");
    return 2;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
  const xcb_window_t root = it.data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);

  std::array<std::vector<double>, 2> times;
  for (long turn = 0; turn <= runs; ++turn) {
    for (int k = 0; k < 2; ++k) {
      const std::size_t which = (turn % 2 == 0) ? k : 1 - k;
      const std::optional<double> ms = TimeOne(c, root, programs[which]);
      if (!ms) {
        std::fprintf(stderr, "map-timer: %s mapped no window within %lld s\n", programs[which],
                     static_cast<long long>(kTimeout.count()));
        xcb_disconnect(c);
        return 1;
      }
      if (turn > 0) times[which].push_back(*ms);
    }
  }
  xcb_disconnect(c);

  for (std::size_t k = 0; k < 2; ++k) {
    const char* slash = std::strrchr(programs[k], '/');
    std::printf("%s: median %.2f ms (quartiles %.2f .. %.2f) over %zu starts\n", slash ? slash + 1 : programs[k],
                Quantile(times[k], 0.5), Quantile(times[k], 0.25), Quantile(times[k], 0.75), times[k].size());
  }
  std::printf("ratio %.3f\n", Quantile(times[0], 0.5) / Quantile(times[1], 0.5));
  return 0;
}
