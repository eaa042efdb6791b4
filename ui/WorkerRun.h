#pragma once
// A window's long computation on a worker thread: the run the window and
// the worker share (its cancel, and how it went), and the worker's way back
// to the window. The window may close while its worker still runs: it sets
// the run's Stop, which the computation polls at every step, and closes the
// address first thing in its destructor, so that a reply posted after that
// is dropped. A reply runs on the window's thread; one posted before the
// window went is dropped with the window's other pending events.
//
//   Address_ = std::make_shared<TReturnAddress>(this);              // the window
//   auto run = std::make_shared<TWorkerRun>();
//   pool.start([address = Address_, run] {                          // its worker
//     ... Compute(TStopToken(run->Stop)) ...;
//     address->Post([this] { ... });
//   });
//   ~TWindow() { Address_->Close(); run->Stop = true; }             // returns at once

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <mutex>
#include <utility>

namespace morvane::ui {

struct TWorkerRun {
  std::atomic<bool> Stop{false};     // the window's cancel: overtaken, cancelled, or the window closed
  std::atomic<bool> Begun{false};    // the worker has started on it
  std::atomic<bool> Stopped{false};  // it ended on Stop, unfinished
  std::atomic<bool> Ended{false};    // the worker is done with it
};

class TReturnAddress {
 public:
  explicit TReturnAddress(QObject* receiver) : Receiver_(receiver) {}

  // On the receiver's thread, before it goes: later replies are dropped.
  void Close() {
    const std::lock_guard lock(Mutex_);
    Receiver_ = nullptr;
  }

  // From any thread: `reply` runs on the receiver's thread, unless the
  // receiver is gone by then.
  template <class F>
  void Post(F&& reply) {
    const std::lock_guard lock(Mutex_);
    if (Receiver_ != nullptr) QMetaObject::invokeMethod(Receiver_, std::forward<F>(reply), Qt::QueuedConnection);
  }

 private:
  std::mutex Mutex_;
  QObject* Receiver_;
};

}  // namespace morvane::ui
