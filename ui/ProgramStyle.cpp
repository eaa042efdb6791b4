#include "ui/ProgramStyle.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "ui/Artwork.h"

namespace morvane::ui {

// QApplication::style() is the style the application would have; the proxy
// takes it over, so setStyle() does not delete it.
TProgramStyle::TProgramStyle() : QProxyStyle(QApplication::style()) {}

QIcon TProgramStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
  switch (which) {
    // Every menu bar makes its overflow button, with this picture, as it is
    // built.
    case SP_ToolBarHorizontalExtensionButton:
      return QIcon(QPixmap::fromImage(ExtensionGlyph(false)));
    case SP_ToolBarVerticalExtensionButton:
      return QIcon(QPixmap::fromImage(ExtensionGlyph(true)));
    default:
      return QProxyStyle::standardIcon(which, option, widget);
  }
}

}  // namespace morvane::ui
