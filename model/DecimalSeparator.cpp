#include "model/DecimalSeparator.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace morvane {

namespace {

// The locale name that governs LC_NUMERIC, as the C library picks it.
const char* NumericLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// The C and POSIX locales (C.UTF-8 among them) always write ".", and loading
// them costs a batch of file look-ups at every start of the command line.
bool IsPlainCLocale(std::string_view name) { return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0; }

}  // namespace

char LocaleDecimalSeparator() {
  if (IsPlainCLocale(NumericLocaleName())) return '.';
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = current ? current : "C";
  char separator = '.';
  if (std::setlocale(LC_NUMERIC, "") != nullptr) {
    const std::lconv* conv = std::localeconv();
    if (conv && conv->decimal_point && std::strlen(conv->decimal_point) == 1) separator = conv->decimal_point[0];
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  return separator;
}

}  // namespace morvane
