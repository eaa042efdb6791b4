#pragma once
// BigUInt: an unsigned integer of any size, just enough arithmetic for the
// exact reference conversions (multiply and divide by small numbers, shifts,
// compare, subtract, decimal text). Slow and simple on purpose: it exists to
// be obviously right, not fast.

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::exact {

class BigUInt {
 public:
  BigUInt() = default;
  explicit BigUInt(std::uint64_t value);

  bool IsZero() const { return Limbs_.empty(); }
  int BitLength() const;
  bool Bit(int index) const;
  // True when any of the bits below `count` is set.
  bool AnyBitBelow(int count) const;

  BigUInt& MulSmall(std::uint32_t factor);
  BigUInt& AddSmall(std::uint32_t addend);
  BigUInt& MulPow10(int exponent);
  BigUInt& MulPow5(int exponent);
  // Divides in place and returns the remainder.
  std::uint32_t DivSmall(std::uint32_t divisor);
  BigUInt& ShiftLeft(int bits);
  BigUInt& ShiftRight(int bits);
  // *this -= other; requires *this >= other.
  BigUInt& Subtract(const BigUInt& other);

  // The low 64 bits.
  std::uint64_t Low64() const;
  std::string ToDecimal() const;

  friend int Compare(const BigUInt& a, const BigUInt& b);
  friend bool operator<(const BigUInt& a, const BigUInt& b) { return Compare(a, b) < 0; }
  friend bool operator==(const BigUInt& a, const BigUInt& b) { return Compare(a, b) == 0; }

 private:
  void Trim();
  std::vector<std::uint32_t> Limbs_;  // least significant first, no leading zero limbs
};

// The quotient floor(num / den), which must be below 2^64, and the remainder
// left in `num`. Long division one quotient bit at a time.
std::uint64_t DivideSmallQuotient(BigUInt& num, const BigUInt& den);

}  // namespace morvane::exact
