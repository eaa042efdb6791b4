#include "design/JsonLocator.h"

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace morvane::design {
namespace {

using TJson = nlohmann::json;

// Paths are recorded down to this depth; a design is three levels deep.
constexpr std::size_t kMaxDepth = 64;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct TFrame {
  std::string Path;
  bool Object = false;
  std::size_t Index = 0;
  std::set<std::string> Keys;
};

// A key as the parser reads it: the text between its quotes with the escapes undone.
std::string Unescaped(const std::string& raw) {
  if (raw.find('\\') == std::string::npos) return raw;
  try {
    return TJson::parse("\"" + raw + "\"").get<std::string>();
  } catch (const TJson::exception&) {
    return raw;  // not valid JSON after all: the key as written
  }
}

// Reads a valid text as the parser does and stops at the first key that an
// object already has. Every container on the way keeps only what a path
// needs (a hostile file may nest hundreds of thousands of levels); keys are
// kept for the objects only.
class TDuplicateFinder : public nlohmann::json_sax<TJson> {
 public:
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }

  bool start_object(std::size_t) override {
    Value();
    Containers_.push_back(TContainer{true, 0});
    Objects_.emplace_back();
    return true;
  }

  bool key(string_t& key) override {
    TObject& object = Objects_.back();
    if (!object.Keys.insert(key).second) {
      Found_ = TDuplicateKey{PathTo(key), key};
      return false;  // stops the parse: the first one is the one to name
    }
    object.Key = key;
    return true;
  }

  bool end_object() override {
    Objects_.pop_back();
    Containers_.pop_back();
    return true;
  }

  bool start_array(std::size_t) override {
    Value();
    Containers_.push_back(TContainer{false, 0});
    return true;
  }

  bool end_array() override {
    Containers_.pop_back();
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  std::optional<TDuplicateKey> Found() const { return Found_; }

 private:
  struct TContainer {
    bool Object = false;
    std::size_t Index = 0;  // a list's elements begun so far
  };
  struct TObject {
    std::string Key;  // the key of the value being read
    std::set<std::string> Keys;
  };

  // A value begins: in a list, it is the next element.
  bool Value() {
    if (!Containers_.empty() && !Containers_.back().Object) ++Containers_.back().Index;
    return true;
  }

  std::string PathTo(const std::string& key) const {
    std::string path;
    std::size_t object = 0;
    for (const TContainer& container : Containers_) {
      if (&container == &Containers_.back()) break;  // the object that holds `key`
      if (container.Object) {
        if (!path.empty()) path += '.';
        path += Objects_[object++].Key;
      } else {
        path += '[';
        path += std::to_string(container.Index - 1);
        path += ']';
      }
    }
    return path.empty() ? key : path + "." + key;
  }

  std::vector<TContainer> Containers_;
  std::vector<TObject> Objects_;
  std::optional<TDuplicateKey> Found_;
};

}  // namespace

std::optional<TDuplicateKey> FindDuplicateKey(std::string_view text) {
  TDuplicateFinder finder;
  TJson::sax_parse(text, &finder);
  return finder.Found();
}

// One pass over the text with an explicit stack (a hostile file may nest
// deeply), recording the first line of every path, and the second of a key
// given twice.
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
  if (Text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) Pos_ = kByteOrderMark.size();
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
      const std::string key = Unescaped(String());
      path = top.Path.empty() ? key : top.Path + "." + key;
      if (!top.Keys.insert(key).second) RepeatLines_.emplace(path, line);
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

std::optional<std::size_t> TJsonLocator::RepeatLineOf(const std::string& path) const {
  const auto found = RepeatLines_.find(path);
  if (found == RepeatLines_.end()) return std::nullopt;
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
