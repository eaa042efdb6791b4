#pragma once
// Where things are in a JSON text, for messages that name a line.
//
//   TJsonLocator where(R"({"inputs": {"density": "x"}})");
//   where.LineOf("inputs.density")    // 1
//   where.LineOf("dies[2]")           // the line of the third element of "dies"
//
// Paths join object keys with "." and array indices as "[i]", the keys as the
// parser reads them (escapes undone: "dens\u0069ty" is "density"). The text
// must be valid JSON (parse it first); a byte order mark before it is skipped,
// as the parser skips it. Nothing deeper than 64 levels is located.
//
// A JSON parser silently takes the last of an object key given twice;
// FindDuplicateKey finds the first such key, compared as the parser reads it.
//
//   FindDuplicateKey(R"({"a": {"x": 1, "\u0078": 2}})")   // {"a.x", "x"}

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

  // The line where the key at `path` is given the second time in its object.
  std::optional<std::size_t> RepeatLineOf(const std::string& path) const;

 private:
  std::string String();
  void SkipBlanks();
  std::size_t Line();

  std::string_view Text_;
  std::size_t Pos_ = 0;
  std::size_t LineAtPos_ = 1;
  std::size_t CountedTo_ = 0;
  std::map<std::string, std::size_t> Lines_;
  std::map<std::string, std::size_t> RepeatLines_;
};

struct TDuplicateKey {
  std::string Path;  // as TJsonLocator names it
  std::string Key;   // the key itself, unescaped
};

// The first object key (in the order of the text) given twice in one object,
// at any depth; none when every key is given once. `text` must be valid JSON.
std::optional<TDuplicateKey> FindDuplicateKey(std::string_view text);

// Line and column (both from 1, the column in characters) of byte `offset`.
std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view text, std::size_t offset);

}  // namespace morvane::design
