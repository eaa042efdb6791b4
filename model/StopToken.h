#pragma once
// A request to stop a long computation: a march, a seek, a sweep's rows, a
// fit. The front end owns the flag (the command line's signal handlers, a
// window's cancel); the computation holds a token to it and polls it at
// every step or iteration, so a stop is seen within a step however long
// the whole would take.
//
//   std::atomic<bool> cancel{false};
//   TStopToken stop(cancel);
//   for (...) { stop.ThrowIfRequested(); ... }   // throws TStopped once cancel is set
//
// A default token never asks to stop. TStopped is not a fault: nothing the
// stopped computation made is an answer, and the caller writes nothing of it.

#include <atomic>
#include <exception>

namespace morvane {

class TStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "Stopped on request"; }
};

class TStopToken {
 public:
  TStopToken() = default;
  explicit TStopToken(const std::atomic<bool>& flag) : Flag_(&flag) {}
  explicit TStopToken(const std::atomic<bool>* flag) : Flag_(flag) {}

  bool Requested() const { return Flag_ != nullptr && Flag_->load(std::memory_order_relaxed); }
  void ThrowIfRequested() const {
    if (Requested()) throw TStopped();
  }

 private:
  const std::atomic<bool>* Flag_ = nullptr;
};

}  // namespace morvane
