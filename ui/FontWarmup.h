#pragma once
// Start-up help for the first frame: fontconfig reads its configuration and
// caches and matches the window's faces on a thread of its own while the
// application object connects to the display, instead of afterwards on the
// way to the first text of the window.

#include <thread>

namespace morvane::ui {

class TFontWarmup {
 public:
  // Starts the work; does nothing where the program is built without
  // fontconfig.
  TFontWarmup();
  ~TFontWarmup();
  TFontWarmup(const TFontWarmup&) = delete;
  TFontWarmup& operator=(const TFontWarmup&) = delete;

  // Waits until the work is done; call it before the first font is used.
  void Join();

 private:
  std::thread Worker_;
};

}  // namespace morvane::ui
