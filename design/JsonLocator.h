#pragma once
// Where things are in a JSON text, for messages that name a line.
//
//   TJsonLocator where(R"({"inputs": {"density": "x"}})");
//   where.LineOf("inputs.density")    // 1
//   where.LineOf("dies[2]")           // the line of the third element of "dies"
//
// Paths join object keys with "." and array indices as "[i]". The text must be
// valid JSON (parse it first); the locator also finds an object key that is
// given twice, which a JSON parser silently takes as the last one. Nothing
// deeper than 64 levels is located.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::design {

class TJsonLocator {
 public:
  explicit TJsonLocator(std::string_view text);

  // The line (from 1) where the value at `path` starts (its key, in an object).
  std::optional<std::size_t> LineOf(const std::string& path) const;

  // The first key given twice in one object: its path and line.
  const std::optional<std::pair<std::string, std::size_t>>& Duplicate() const { return Duplicate_; }

 private:
  std::string String();
  void SkipBlanks();
  std::size_t Line();

  std::string_view Text_;
  std::size_t Pos_ = 0;
  std::size_t LineAtPos_ = 1;
  std::size_t CountedTo_ = 0;
  std::map<std::string, std::size_t> Lines_;
  std::optional<std::pair<std::string, std::size_t>> Duplicate_;
};

// Line and column (both from 1, the column in characters) of byte `offset`.
std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view text, std::size_t offset);

}  // namespace morvane::design
