#include "design/JsonLocator.h"

#include <set>
#include <vector>

namespace morvane::design {
namespace {

// Paths are recorded down to this depth; a design is three levels deep.
constexpr std::size_t kMaxDepth = 64;

struct TFrame {
  std::string Path;
  bool Object = false;
  std::size_t Index = 0;
  std::set<std::string> Keys;
};

}  // namespace

// One pass over the text with an explicit stack (a hostile file may nest
// deeply), recording the first line of every path.
TJsonLocator::TJsonLocator(std::string_view text) : Text_(text) {
  std::vector<TFrame> stack;
  const auto peek = [&] { return Pos_ < Text_.size() ? Text_[Pos_] : '\0'; };
  const auto enter = [&](const std::string& path) {
    Lines_.emplace(path, Line());
    const char c = peek();
    if (c == '{' || c == '[') {
      ++Pos_;
      if (stack.size() == kMaxDepth) {  // far deeper than any design: the paths would only grow
        Pos_ = Text_.size();
        return;
      }
      stack.push_back(TFrame{path, c == '{', 0, {}});
    } else if (c == '"') {
      String();
    } else {
      while (Pos_ < Text_.size() && std::string_view(",}] \t\r\n").find(Text_[Pos_]) == std::string_view::npos) ++Pos_;
    }
  };
  SkipBlanks();
  enter("");
  while (!stack.empty()) {
    SkipBlanks();
    char c = peek();
    if (c == '\0') break;
    if (c == '}' || c == ']') {
      ++Pos_;
      stack.pop_back();
      continue;
    }
    if (c == ',') {
      ++Pos_;
      SkipBlanks();
      c = peek();
    }
    TFrame& top = stack.back();
    std::string path;
    if (top.Object) {
      const std::size_t line = Line();
      const std::string key = String();
      path = top.Path.empty() ? key : top.Path + "." + key;
      if (!top.Keys.insert(key).second && !Duplicate_) Duplicate_ = std::make_pair(path, line);
      Lines_.emplace(path, line);
      SkipBlanks();
      if (peek() == ':') ++Pos_;
      SkipBlanks();
    } else {
      path = top.Path + "[" + std::to_string(top.Index++) + "]";
    }
    enter(path);  // may grow the stack: `top` is not used after this
  }
}

std::optional<std::size_t> TJsonLocator::LineOf(const std::string& path) const {
  const auto found = Lines_.find(path);
  if (found == Lines_.end()) return std::nullopt;
  return found->second;
}

// The raw text between the quotes (escapes left as written).
std::string TJsonLocator::String() {
  const std::size_t start = ++Pos_;
  while (Pos_ < Text_.size() && Text_[Pos_] != '"') Pos_ += Text_[Pos_] == '\\' ? 2 : 1;
  std::string text(Text_.substr(start, std::min(Pos_, Text_.size()) - start));
  ++Pos_;
  return text;
}

void TJsonLocator::SkipBlanks() {
  while (Pos_ < Text_.size() && std::string_view(" \t\r\n").find(Text_[Pos_]) != std::string_view::npos) ++Pos_;
}

std::size_t TJsonLocator::Line() {
  const std::size_t end = std::min(Pos_, Text_.size());
  for (; CountedTo_ < end; ++CountedTo_)
    if (Text_[CountedTo_] == '\n') ++LineAtPos_;
  return LineAtPos_;
}

std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++line;
      column = 1;
    } else if ((byte & 0xC0) != 0x80) {  // not a UTF-8 continuation byte
      ++column;
    }
  }
  return {line, column};
}

}  // namespace morvane::design
