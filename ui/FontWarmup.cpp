#include "ui/FontWarmup.h"

#include <system_error>

#ifdef MORVANE_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace morvane::ui {
namespace {

#ifdef MORVANE_HAVE_FONTCONFIG
// Loads the default configuration and matches the families the windows ask
// for (UiFont, and the application's default face), so that the toolkit
// finds all of it ready. fontconfig may be called from several threads.
void WarmFontconfig() {
  if (FcInit() == FcFalse) return;
  for (const char* family : {"IPAPGothic", "sans-serif"}) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern) continue;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
}
#endif

}  // namespace

TFontWarmup::TFontWarmup() {
#ifdef MORVANE_HAVE_FONTCONFIG
  try {
    Worker_ = std::thread(WarmFontconfig);
  } catch (const std::system_error&) {
    // No thread to spare: the toolkit does the same work itself later.
  }
#endif
}

TFontWarmup::~TFontWarmup() { Join(); }

void TFontWarmup::Join() {
  if (Worker_.joinable()) Worker_.join();
}

}  // namespace morvane::ui
