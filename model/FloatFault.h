#pragma once
// Floating-point fault detection for the flow model.
//
// The model runs with IEEE default results (no traps) and tests the status
// flags after every value it stores, so a fault is found at the operation that
// raised it: invalid operation, division by zero or overflow. Underflow,
// denormal operands and inexact results are never faults.
//
//   TFaultScope scope("the barrel-diameter flows");   // clears the flags
//   d.HelixAngle = scope.Store(std::atan(t / (kPi * D)), "HelixAngle");
//
// Store() rounds the extended value to double (itself a place where overflow
// strikes), makes sure the value really exists before the flags are read, and
// throws TFloatFault naming the kind, the step and the figure.

#include <cfenv>
#include <string>
#include <string_view>

#include "model/Fault.h"

namespace morvane {

enum class TFaultKind { DivisionByZero, InvalidOperation, Overflow };

// The runtime's wording for each kind, e.g. "Floating point division by zero".
std::string_view FaultKindText(TFaultKind kind);

// A fault of kind FloatFault: its rule the floating-point kind, its field
// the figure being stored ("HelixAngle"), with the step it was stored in.
class TFloatFault : public TFault {
 public:
  TFloatFault(TFaultKind kind, std::string step, const std::string& quantity);
  TFaultKind FloatKind() const { return FloatKind_; }
  const std::string& Step() const { return Step_; }

 private:
  TFaultKind FloatKind_;
  std::string Step_;
};

// Puts the floating-point environment in the state the model expects:
// rounding to nearest, no fault flags raised. Every run starts with it, so a
// library that changed the rounding mode cannot change the figures.
void ResetFloatingPointEnvironment();

class TFaultScope {
 public:
  // Clears the fault flags; `step` names the calculation in an engineer's words.
  explicit TFaultScope(std::string_view step) : Step_(step) { std::feclearexcept(FE_ALL_EXCEPT); }

  double Store(long double value, std::string_view quantity) const {
    double stored = static_cast<double>(value);
    Materialise(stored);
    Check(quantity);
    return stored;
  }

  // Throws if a fault has been raised since the scope began.
  void Check(std::string_view quantity) const {
    if (const int raised = RaisedFaults(); raised != 0) [[unlikely]]
      Raise(raised, quantity);
  }

 private:
  static constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

  // Forces `value` into memory before anything that follows, so that the
  // optimiser can neither sink its computation below the flag test nor drop it.
  static void Materialise(double& value) {
#if defined(__GNUC__)
    asm volatile("" : "+m"(value) : : "memory");
#else
    volatile double sink = value;
    value = sink;
#endif
  }

  // The fault flags raised so far. Every store is checked, so this is the
  // model's hot path: on x86 it reads the x87 status word and the SSE status
  // register directly (their flag bits are the FE_ values), which is what the
  // C library's fetestexcept does behind a call.
  static int RaisedFaults() {
#if defined(__GNUC__) && defined(__x86_64__)
    static_assert(FE_INVALID == 0x01 && FE_DIVBYZERO == 0x04 && FE_OVERFLOW == 0x08, "x86 status flag bits");
    unsigned short x87 = 0;
    unsigned int sse = 0;
    asm volatile("fnstsw %0" : "=m"(x87));
    asm volatile("stmxcsr %0" : "=m"(sse));
    return static_cast<int>(x87 | sse) & kFaultFlags;
#else
    return std::fetestexcept(kFaultFlags);
#endif
  }

  [[noreturn]] void Raise(int raised, std::string_view quantity) const;

  std::string_view Step_;
};

}  // namespace morvane
