#pragma once
// The program's look: the desktop's own style, except that the few standard
// pictures the windows ask for at start-up are painted in code. The desktop
// style would look them up in the icon theme, which has every image plugin
// loaded first; that was a large part of the time until the window appeared.

#include <QProxyStyle>

namespace morvane::ui {

class TProgramStyle final : public QProxyStyle {
 public:
  // Wraps the style that the application would use otherwise (the desktop's,
  // or the one named by -style).
  TProgramStyle();

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace morvane::ui
