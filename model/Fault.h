#pragma once
// The core's one fault: what went wrong as data, thrown by every layer and
// turned into a sentence only by a front end, in the user's units.
//
//   kind      what went wrong: a zone, the melt, a die, no solution, ...
//   rule      the rule the value breaks, when the fault states one
//   field     what is named: a figure ("The melt's consistency"), a zone's
//             value ("depth"), a die's dimension ("radius"), a file's field
//   subject   what the field belongs to, as a sentence names it: a die
//             ("Die 2 (slit)", "Die \"capillary:radius=-2,length=2\""); empty
//             where the field says it all
//   quantity  the value's and bound's quantity (model/Quantity.h); none for a
//             pure number
//   value, bound   in the report's units
//   zone, offset, position   where: the zone from 0 at the hopper, the
//             character of a text from 0, the axial position in cm
//   causes    the faults this one wraps, innermost last
//
// what() is the fault in the report's units, plain, for a log: a front end
// writes its own sentence from the fields.
//
//   try { ... } catch (const TFault& f) {
//     f.Kind() == TFault::TKind::Zone, f.Field() == "depth", f.Quantity() == TQuantity::Length
//   }

#include <cmath>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Quantity.h"

namespace morvane {

class TFault : public std::exception {
 public:
  enum class TKind {
    Input,       // a design value, an option or a setting breaks its rule
    Zone,        // a zone's text or values
    Melt,        // the melt's data, or the melt refused a shear rate, temperature or gradient
    Die,         // a die's dimensions or conductance
    NotFinite,   // a figure left the number range on its way
    FloatFault,  // a floating-point fault in a step of the calculation
    NoSolution,  // no flow, operating point or value meets the condition
    StepLimit,   // a march needs more steps than it is allowed
    NoScrew,     // the design's inputs describe no screw
    Study,       // a study that cannot give an answer for another reason
    DesignFile,  // a design file that cannot be read or written
    Material,    // a material library that cannot be read, or a grade it lacks
    Fit,         // a fit of measured data without an answer
    Io,          // a write or a close failed after the file was opened
  };

  enum class TRule {
    None,
    Above,               // value must be above bound
    AtLeast,             // value must be bound or more
    AboveAbsoluteZero,   // a temperature at or below absolute zero
    DefinedAbove,        // a law defined only above bound (Cross-WLF above D2)
    NotPositive,         // value must be a positive number
    InnerNotBelowOuter,  // value (an inner radius) must be below bound (the outer)
    OutOfRange,          // value (a conductance) is beyond the number range
    SeriesOutOfRange,    // the same for dies in series
    ParallelOutOfRange,  // the same for dies in parallel
    DivisionByZero,      // floating-point faults
    InvalidOperation,
    Overflow,
  };

  TFault(TKind kind, std::string message) : Kind_(kind), Message_(std::move(message)) {}

  const char* what() const noexcept override { return Message_.c_str(); }

  TKind Kind() const { return Kind_; }
  TRule Rule() const { return Rule_; }
  const std::string& Field() const { return Field_; }
  const std::string& Subject() const { return Subject_; }
  std::optional<TQuantity> Quantity() const { return Quantity_; }
  std::optional<double> Value() const { return Value_; }
  std::optional<double> Bound() const { return Bound_; }
  std::optional<std::size_t> Zone() const { return Zone_; }
  std::optional<std::size_t> Offset() const { return Offset_; }
  std::optional<double> Position() const { return Position_; }  // axial, cm
  const std::vector<TFault>& Causes() const { return Causes_; }

  // The innermost fault of `kind` in this one and its causes, depth first;
  // none when neither is of it.
  const TFault* Find(TKind kind) const;

 protected:
  // Setters for the builders of each layer's fault, which return their own type.
  void SetKind(TKind kind) { Kind_ = kind; }
  void SetRule(TRule rule) { Rule_ = rule; }
  void SetField(std::string_view field) { Field_ = field; }
  void SetSubject(std::string_view subject) { Subject_ = subject; }
  void SetQuantity(std::optional<TQuantity> quantity) { Quantity_ = quantity; }
  void SetValue(double value) { Value_ = value; }
  void SetBound(double bound) { Bound_ = bound; }
  void SetZone(std::size_t zone) { Zone_ = zone; }
  void SetOffset(std::size_t offset) { Offset_ = offset; }
  void SetPosition(double position) { Position_ = position; }
  void AddCause(const TFault& cause) { Causes_.push_back(cause); }
  void SetMessage(std::string message) { Message_ = std::move(message); }

 private:
  TKind Kind_;
  TRule Rule_ = TRule::None;
  std::string Field_;
  std::string Subject_;
  std::optional<TQuantity> Quantity_;
  std::optional<double> Value_;
  std::optional<double> Bound_;
  std::optional<std::size_t> Zone_;
  std::optional<std::size_t> Offset_;
  std::optional<double> Position_;
  std::vector<TFault> Causes_;
  std::string Message_;
};

// The builders of a layer's fault type, each returning the type itself so
// that what is thrown is that type:
//   class TScrewError : public TFaultFields<TScrewError> { ... };
//   throw TScrewError(TFault::TKind::Zone, "...").WithField("depth").WithValue(-1).InZone(2);
template <class TSelf>
class TFaultFields : public TFault {
 public:
  using TFault::TFault;
  TSelf& WithRule(TRule rule) {
    SetRule(rule);
    return Self();
  }
  TSelf& WithField(std::string_view field) {
    SetField(field);
    return Self();
  }
  TSelf& Of(std::string_view subject) {
    SetSubject(subject);
    return Self();
  }
  TSelf& WithQuantity(std::optional<TQuantity> quantity) {
    SetQuantity(quantity);
    return Self();
  }
  // A value that is not finite is never carried: the fault names the field alone.
  TSelf& WithValue(double value) {
    if (std::isfinite(value)) SetValue(value);
    return Self();
  }
  TSelf& WithBound(double bound) {
    SetBound(bound);
    return Self();
  }
  TSelf& InZone(std::size_t zone) {
    SetZone(zone);
    return Self();
  }
  TSelf& AtOffset(std::size_t offset) {
    SetOffset(offset);
    return Self();
  }
  TSelf& AtPosition(double position) {
    SetPosition(position);
    return Self();
  }
  // Wraps `cause`: kept whole, its own causes with it.
  TSelf& CausedBy(const TFault& cause) {
    AddCause(cause);
    return Self();
  }

 private:
  TSelf& Self() { return static_cast<TSelf&>(*this); }
};

}  // namespace morvane
