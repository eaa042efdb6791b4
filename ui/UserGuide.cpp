/*
 * Finds the guide's HTML beside the program, shows it in a single reusable window and builds a
 * clickable list from its headings. The constructor loads the text first, then walks its blocks
 * and stores each listed heading's position in its list item. ShowSection turns that position back
 * into a scroll offset.
 */
#include "ui/UserGuide.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QUrl>

namespace morvane::ui {

QString UserGuidePath() {
  const QString path =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/morvane/guide/user-guide.html"));
  // cleanPath folds the "..": /opt/m/bin/../share becomes /opt/m/share. A directory of that name
  // counts as no guide.
  return QFileInfo(path).isFile() ? QDir::cleanPath(path) : QString();
}

QVariant TGuideBrowser::loadResource(int type, const QUrl& name) {
  // "img/a.png" and file: URLs go on to the base class; an https: picture yields an empty
  // QVariant, so no fetch starts.
  if (!name.isRelative() && !name.isLocalFile()) return {};
  return QTextBrowser::loadResource(type, name);
}

TUserGuide* ShowUserGuide(QWidget* owner) {
  // Closing the window deletes it, which resets this pointer to null, so the next call builds a
  // new one; `owner` matters only then.
  static QPointer<TUserGuide> shown;
  if (!shown) {
    shown = new TUserGuide(UserGuidePath(), owner);
    shown->setAttribute(Qt::WA_DeleteOnClose);
  }
  shown->show();
  shown->raise();
  shown->activateWindow();
  return shown.data();
}

TUserGuide::TUserGuide(const QString& path, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("UserGuide"));
  setWindowTitle(QStringLiteral("Morvane user guide"));
  resize(960, 640);
  auto* layout = new QHBoxLayout(this);
  auto* splitter = new QSplitter;
  Sections = new QListWidget;
  Sections->setObjectName(QStringLiteral("GuideSections"));
  Browser = new TGuideBrowser;
  Browser->setObjectName(QStringLiteral("GuideText"));
  // Without this the browser would follow links by itself, before the handler below could sort
  // local from external ones.
  Browser->setOpenLinks(false);
  connect(Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (url.isRelative() || url.isLocalFile()) {
      Browser->setSource(url);
    } else {
      QDesktopServices::openUrl(url);
    }
  });
  splitter->addWidget(Sections);
  splitter->addWidget(Browser);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({260, 700});
  Sections->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Sections->setTextElideMode(Qt::ElideRight);
  layout->addWidget(splitter);

  if (!path.isEmpty()) Browser->setSource(QUrl::fromLocalFile(path));
  // Must be read before the notice below is set, since that text makes the document non-empty.
  Loaded_ = !Browser->document()->isEmpty();
  if (!Loaded_) {
    Browser->setPlainText(QStringLiteral("The user guide was not found beside the program (share/morvane/guide)."));
    return;
  }
  // The README's sections and their subsections.
  for (QTextBlock block = Browser->document()->begin(); block.isValid(); block = block.next()) {
    const int level = block.blockFormat().headingLevel();
    // Ordinary paragraphs have level 0 and the title level 1; both are left out.
    if (level < 2 || level > 3) continue;
    auto* item = new QListWidgetItem((level == 3 ? QStringLiteral("    ") : QString()) + block.text().trimmed());
    item->setData(Qt::UserRole, block.position());
    Sections->addItem(item);
  }
  connect(Sections, &QListWidget::currentRowChanged, this, &TUserGuide::ShowSection);
  // The guide opens at its beginning, the text ready for the keys.
  Browser->setFocus();
}

void TUserGuide::ShowSection(int row) const {
  const QListWidgetItem* item = Sections->item(row);
  // The row is -1 when nothing is current, and item() then returns null.
  if (!item) return;
  const QTextBlock block = Browser->document()->findBlock(item->data(Qt::UserRole).toInt());
  // Measured on each call, because resizing the window rewraps the text and moves the headings.
  const QRectF at = Browser->document()->documentLayout()->blockBoundingRect(block);
  Browser->verticalScrollBar()->setValue(static_cast<int>(at.top()));
}

}  // namespace morvane::ui
