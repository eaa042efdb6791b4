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
// throws TFloatFault naming the kind, the step and the quantity.

#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane {

enum class TFaultKind { DivisionByZero, InvalidOperation, Overflow };

// The runtime's wording for each kind, e.g. "Floating point division by zero".
std::string_view FaultKindText(TFaultKind kind);

class TFloatFault : public std::runtime_error {
 public:
  TFloatFault(TFaultKind kind, std::string step, std::string quantity);
  TFaultKind Kind() const { return Kind_; }
  const std::string& Step() const { return Step_; }
  const std::string& Quantity() const { return Quantity_; }

 private:
  TFaultKind Kind_;
  std::string Step_;
  std::string Quantity_;
};

// Puts the floating-point environment in the state the model expects:
// rounding to nearest, no fault flags raised. Every run starts with it, so a
// library that changed the rounding mode cannot change the figures.
void ResetFloatingPointEnvironment();

class TFaultScope {
 public:
  // Clears the fault flags; `step` names the calculation in an engineer's words.
  explicit TFaultScope(std::string_view step);

  double Store(long double value, std::string_view quantity) const;

  // Throws if a fault has been raised since the scope began.
  void Check(std::string_view quantity) const;

 private:
  std::string_view Step_;
};

}  // namespace morvane
