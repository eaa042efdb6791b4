/*
 * Does unsigned arithmetic of any size on 32-bit limbs, with 64-bit intermediates to hold carries
 * and partial remainders. Zero is the empty vector, and IsZero, BitLength and Compare rely on the
 * top limb being non-zero, so operations that can leave a zero there end with Trim.
 * DivideSmallQuotient and ToDecimal are built on these in-place operations and work on copies
 * where the input must survive.
 */
#include "tests/exact/BigUInt.h"

#include <algorithm>
#include <stdexcept>

namespace morvane::exact {

BigUInt::BigUInt(std::uint64_t value) {
  while (value != 0) {
    Limbs_.push_back(static_cast<std::uint32_t>(value));
    value >>= 32;
  }
}

void BigUInt::Trim() {
  while (!Limbs_.empty() && Limbs_.back() == 0) Limbs_.pop_back();
}

int BigUInt::BitLength() const {
  if (Limbs_.empty()) return 0;
  // Limbs below the top count 32 bits each: 2^32 is stored as {0, 1} and gives 32 + 1 = 33.
  int bits = static_cast<int>(Limbs_.size() - 1) * 32;
  for (std::uint32_t top = Limbs_.back(); top != 0; top >>= 1) ++bits;
  return bits;
}

bool BigUInt::Bit(int index) const {
  if (index < 0) return false;
  const auto limb = static_cast<std::size_t>(index / 32);
  return limb < Limbs_.size() && ((Limbs_[limb] >> (index % 32)) & 1U) != 0;
}

bool BigUInt::AnyBitBelow(int count) const {
  for (std::size_t i = 0; i < Limbs_.size() && static_cast<int>(i) * 32 < count; ++i) {
    const int bitsHere = std::min(32, count - static_cast<int>(i) * 32);
    // Shifting a 32-bit value by 32 is undefined, so a whole limb gets its mask separately.
    const std::uint32_t mask = bitsHere == 32 ? 0xFFFFFFFFU : ((1U << bitsHere) - 1U);
    if ((Limbs_[i] & mask) != 0) return true;
  }
  return false;
}

BigUInt& BigUInt::MulSmall(std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : Limbs_) {
    // Cannot overflow: even (2^32 - 1)^2 plus a carry of 2^32 - 1 stays below 2^64.
    const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) Limbs_.push_back(static_cast<std::uint32_t>(carry));
  Trim();
  return *this;
}

BigUInt& BigUInt::AddSmall(std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (std::size_t i = 0; carry != 0; ++i) {
    if (i == Limbs_.size()) Limbs_.push_back(0);
    const std::uint64_t sum = static_cast<std::uint64_t>(Limbs_[i]) + carry;
    Limbs_[i] = static_cast<std::uint32_t>(sum);
    carry = sum >> 32;
  }
  return *this;
}

BigUInt& BigUInt::MulPow10(int exponent) {
  // 10^9 is the largest power of ten that fits a 32-bit factor, so 30 takes three big steps and
  // three small ones.
  for (; exponent >= 9; exponent -= 9) MulSmall(1000000000U);
  for (; exponent > 0; --exponent) MulSmall(10U);
  return *this;
}

BigUInt& BigUInt::MulPow5(int exponent) {
  for (; exponent >= 13; exponent -= 13) MulSmall(1220703125U);  // 5^13
  for (; exponent > 0; --exponent) MulSmall(5U);
  return *this;
}

std::uint32_t BigUInt::DivSmall(std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (std::size_t i = Limbs_.size(); i-- > 0;) {
    // The remainder is below the divisor, which keeps each partial quotient within 32 bits. The
    // divisor must not be 0.
    const std::uint64_t current = (remainder << 32) | Limbs_[i];
    Limbs_[i] = static_cast<std::uint32_t>(current / divisor);
    remainder = current % divisor;
  }
  Trim();
  return static_cast<std::uint32_t>(remainder);
}

BigUInt& BigUInt::ShiftLeft(int bits) {
  if (IsZero() || bits <= 0) return *this;
  const auto limbShift = static_cast<std::size_t>(bits / 32);
  const int bitShift = bits % 32;
  // The spare limb takes the bits pushed out of the top one; Trim drops it if none were.
  std::vector<std::uint32_t> out(Limbs_.size() + limbShift + 1, 0);
  for (std::size_t i = 0; i < Limbs_.size(); ++i) {
    const std::uint64_t wide = static_cast<std::uint64_t>(Limbs_[i]) << bitShift;
    out[i + limbShift] |= static_cast<std::uint32_t>(wide);
    out[i + limbShift + 1] |= static_cast<std::uint32_t>(wide >> 32);
  }
  Limbs_ = std::move(out);
  Trim();
  return *this;
}

BigUInt& BigUInt::ShiftRight(int bits) {
  if (bits <= 0) return *this;
  const auto limbShift = static_cast<std::size_t>(bits / 32);
  const int bitShift = bits % 32;
  if (limbShift >= Limbs_.size()) {
    Limbs_.clear();
    return *this;
  }
  std::vector<std::uint32_t> out(Limbs_.size() - limbShift, 0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::uint64_t wide = Limbs_[i + limbShift];
    // The next limb supplies the bits that move down into this one.
    if (i + limbShift + 1 < Limbs_.size()) wide |= static_cast<std::uint64_t>(Limbs_[i + limbShift + 1]) << 32;
    out[i] = static_cast<std::uint32_t>(wide >> bitShift);
  }
  Limbs_ = std::move(out);
  Trim();
  return *this;
}

BigUInt& BigUInt::Subtract(const BigUInt& other) {
  if (Compare(*this, other) < 0) throw std::logic_error("BigUInt::Subtract would go below zero");
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < Limbs_.size(); ++i) {
    std::int64_t diff = static_cast<std::int64_t>(Limbs_[i]) - borrow;
    if (i < other.Limbs_.size()) diff -= other.Limbs_[i];
    borrow = diff < 0 ? 1 : 0;
    // A negative difference takes 2^32 from the next limb: 0 - 1 stores 4294967295 and borrows 1.
    Limbs_[i] = static_cast<std::uint32_t>(diff + (borrow << 32));
  }
  Trim();
  return *this;
}

std::uint64_t BigUInt::Low64() const {
  std::uint64_t value = 0;
  if (!Limbs_.empty()) value = Limbs_[0];
  if (Limbs_.size() > 1) value |= static_cast<std::uint64_t>(Limbs_[1]) << 32;
  return value;
}

std::string BigUInt::ToDecimal() const {
  if (IsZero()) return "0";
  BigUInt rest = *this;
  std::string reversed;
  while (!rest.IsZero()) {
    std::uint32_t chunk = rest.DivSmall(1000000000U);
    // All nine digits are written, zeros included, because higher chunks may follow: 10^9 + 5
    // splits into 5 and 1 and needs the zeros between them.
    for (int i = 0; i < 9; ++i) {
      reversed.push_back(static_cast<char>('0' + chunk % 10));
      chunk /= 10;
    }
  }
  while (reversed.size() > 1 && reversed.back() == '0') reversed.pop_back();
  return std::string(reversed.rbegin(), reversed.rend());
}

int Compare(const BigUInt& a, const BigUInt& b) {
  if (a.Limbs_.size() != b.Limbs_.size()) return a.Limbs_.size() < b.Limbs_.size() ? -1 : 1;
  for (std::size_t i = a.Limbs_.size(); i-- > 0;) {
    if (a.Limbs_[i] != b.Limbs_[i]) return a.Limbs_[i] < b.Limbs_[i] ? -1 : 1;
  }
  return 0;
}

std::uint64_t DivideSmallQuotient(BigUInt& num, const BigUInt& den) {
  if (den.IsZero()) throw std::logic_error("division by zero");
  // This bound is what lets the 64 steps below, from bit 63 down to bit 0, find the whole
  // quotient.
  if (!(num < BigUInt(den).ShiftLeft(64))) throw std::logic_error("quotient does not fit 64 bits");
  std::uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    BigUInt shifted = den;
    shifted.ShiftLeft(bit);
    // After each step num is below den * 2^bit, so one subtraction per bit is enough and num ends
    // as the remainder, below den.
    if (!(num < shifted)) {
      num.Subtract(shifted);
      quotient |= std::uint64_t{1} << bit;
    }
  }
  return quotient;
}

}  // namespace morvane::exact
