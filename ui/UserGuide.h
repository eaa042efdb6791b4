#pragma once
// Help > User guide: the README's sections as HTML, made from README.md when
// the program is built and installed beside it (<prefix>/share/morvane/guide,
// the build tree the same), shown with the sections listed beside the text.
// Nothing comes from a network: the pictures are the guide's own files, and
// a link to another site is not followed.

#include <QString>
#include <QTextBrowser>
#include <QWidget>

class QListWidget;

namespace morvane::ui {

// <dir of the program>/../share/morvane/guide/user-guide.html, or an empty
// text when there is none.
QString UserGuidePath();

// Only local files: a resource from another site is never loaded, and a
// link to one is handed to the desktop's browser.
class TGuideBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int type, const QUrl& name) override;
};

// Opens the guide as a window of its own beside `owner`, or raises the one
// already open; returns it.
class TUserGuide;
TUserGuide* ShowUserGuide(QWidget* owner);

class TUserGuide : public QWidget {
  Q_OBJECT
 public:
  // The guide at `path`; a window that says so when it cannot be read.
  explicit TUserGuide(const QString& path, QWidget* parent = nullptr);

  QListWidget* Sections;  // the headings; choosing one shows it
  TGuideBrowser* Browser;

  bool Loaded() const { return Loaded_; }

 private:
  void ShowSection(int row) const;

  bool Loaded_ = false;
};

}  // namespace morvane::ui
