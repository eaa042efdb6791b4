#pragma once
// The user's decimal separator, as the regional settings give it.

namespace morvane {

// The decimal point of the locale named by LC_ALL, LC_NUMERIC or LANG (in
// that order of precedence); "." when none is set, the locale is unknown, or
// its decimal point is not a single byte. The process's own numeric locale is
// left as it was.
char LocaleDecimalSeparator();

}  // namespace morvane
