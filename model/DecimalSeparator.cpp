#include "model/DecimalSeparator.h"

#include <clocale>
#include <cstring>
#include <string>

namespace morvane {

char LocaleDecimalSeparator() {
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
