#include "model/FloatFault.h"

#include <cfenv>

namespace morvane {
namespace {

constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Forces `value` into memory before anything that follows, so that the
// optimiser can neither sink its computation below the flag test nor drop it.
inline void Materialise(double& value) {
#if defined(__GNUC__)
  asm volatile("" : "+m"(value) : : "memory");
#else
  volatile double sink = value;
  value = sink;
#endif
}

}  // namespace

std::string_view FaultKindText(TFaultKind kind) {
  switch (kind) {
    case TFaultKind::DivisionByZero:
      return "Floating point division by zero";
    case TFaultKind::InvalidOperation:
      return "Invalid floating point operation";
    case TFaultKind::Overflow:
      return "Floating point overflow";
  }
  return "Floating point fault";
}

TFloatFault::TFloatFault(TFaultKind kind, std::string step, std::string quantity)
    : std::runtime_error(std::string(FaultKindText(kind)) + " in " + step + " (" + quantity + ")."),
      Kind_(kind),
      Step_(std::move(step)),
      Quantity_(std::move(quantity)) {}

void ResetFloatingPointEnvironment() {
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

TFaultScope::TFaultScope(std::string_view step) : Step_(step) { std::feclearexcept(FE_ALL_EXCEPT); }

void TFaultScope::Check(std::string_view quantity) const {
  const int raised = std::fetestexcept(kFaultFlags);
  if (raised == 0) return;
  // Several flags can come from one expression (1/0 followed by inf - inf);
  // the division by zero is then the cause, the invalid operation its echo.
  TFaultKind kind = TFaultKind::Overflow;
  if (raised & FE_DIVBYZERO)
    kind = TFaultKind::DivisionByZero;
  else if (raised & FE_INVALID)
    kind = TFaultKind::InvalidOperation;
  std::feclearexcept(FE_ALL_EXCEPT);
  throw TFloatFault(kind, std::string(Step_), std::string(quantity));
}

double TFaultScope::Store(long double value, std::string_view quantity) const {
  double stored = static_cast<double>(value);
  Materialise(stored);
  Check(quantity);
  return stored;
}

}  // namespace morvane
