/*
 * Gives each window test its own working directory and a presenter that records messages and
 * answers questions from queues instead of showing dialogs. StartTest builds these with a modal
 * guard; the test queues file names and answers, acts, and reads what was recorded; FinishTest
 * deletes the form and returns the dialogs the guard had to close. The guard polls on a timer, so
 * it acts only while an event loop is running.
 */
#include "tests/ui/UiTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QSettings>
#include <QTest>

namespace morvane::ui::test {

// The old working directory is saved before the change. If no directory could be made the process
// stays where it was, and StartTest reports the failure.
TTempDirectory::TTempDirectory() : Previous_(QDir::currentPath()) {
  if (Dir_.isValid()) QDir::setCurrent(Dir_.path());
}

// This body runs before Dir_ is destroyed, so the process has already left the directory by then.
TTempDirectory::~TTempDirectory() { QDir::setCurrent(Previous_); }

// The canonical path has symbolic links resolved, so it can differ in text from the path Dir_
// gives.
QString TTempDirectory::Path() const { return QDir(Dir_.path()).canonicalPath(); }

QString TTempDirectory::FilePath(const QString& name) const { return QDir(Path()).filePath(name); }

void TRecordingPresenter::Message(const QString& caption, const QString& text) {
  Boxes.push_back({TShownBox::Message, caption, text});
}

void TRecordingPresenter::Error(const QString& caption, const QString& text) {
  Boxes.push_back({TShownBox::Error, caption, text});
}

void TRecordingPresenter::Finished(TFinishForm&) {
  ++FinishedCount;
  if (WhileFinishedShown) WhileFinishedShown();
}

QString TRecordingPresenter::OpenFileName(QWidget*, const QString& caption, const QString&) {
  FileCaptions << caption;
  // Names are used up in order by open and save requests alike; with none left the empty string
  // stands for a cancelled dialog.
  return FileNames.isEmpty() ? QString() : FileNames.takeFirst();
}

QString TRecordingPresenter::SaveFileName(QWidget*, const QString& caption, const QString&, const QString&) {
  FileCaptions << caption;
  return FileNames.isEmpty() ? QString() : FileNames.takeFirst();
}

void TRecordingPresenter::About(QWidget*, const QString&, const QString& text) { AboutTexts << text; }

QMessageBox::StandardButton TRecordingPresenter::Ask(QWidget*, const QString&, const QString& text,
                                                     QMessageBox::StandardButtons, QMessageBox::StandardButton) {
  Questions << text;
  // A question the test did not prepare for is answered with Cancel.
  if (Answers.empty()) return QMessageBox::Cancel;
  const QMessageBox::StandardButton answer = Answers.front();
  Answers.erase(Answers.begin());
  return answer;
}

QStringList TRecordingPresenter::Texts() const {
  QStringList texts;
  for (const TShownBox& box : Boxes) texts << box.Text;
  return texts;
}

TModalGuard::TModalGuard(std::vector<const QWidget*> allowed) : Allowed_(std::move(allowed)) {
  connect(&Timer_, &QTimer::timeout, this, &TModalGuard::Check);
  Timer_.start(25);
}

void TModalGuard::Check() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return;
  for (const QWidget* allowed : Allowed_) {
    if (modal == allowed) return;
  }
  // The dialog is noted before it is closed. One that stays open is noted again at the next tick,
  // 25 ms later.
  Unexpected_
      << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle());
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    // Rejecting ends a dialog's own event loop, so the test goes on and fails in cleanup instead
    // of hanging.
    dialog->reject();
  } else {
    modal->close();
  }
}

bool WhenModalShown(QWidget* widget, const std::function<void()>& action) {
  const bool shown =
      QTest::qWaitFor([widget] { return QApplication::activeModalWidget() == widget && widget->isVisible(); }, 10000);
  // The action is skipped if the widget was not the active modal one within 10 seconds; the caller
  // learns this from the result.
  if (shown) action();
  return shown;
}

void DoubleClickItem(QListWidget* list, QListWidgetItem* item) {
  // The item's rectangle is in viewport coordinates, which is why the clicks go to the viewport
  // and not to the list.
  const QPoint at = list->visualItemRect(item).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads the same as an empty one.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

bool TWindowTest::StartTest() {
  Dir_ = std::make_unique<TTempDirectory>();
  if (!Dir_->IsValid()) return false;
  Guard_ = std::make_unique<TModalGuard>();
  Presenter_ = new TRecordingPresenter;
  return true;
}

QStringList TWindowTest::FinishTest(const std::function<void()>& afterWindow) {
  QStringList unexpected = Guard_ ? Guard_->Unexpected() : QStringList();
  // The form goes before the presenter it was built with, and afterWindow runs in between, while
  // the presenter and directory still exist.
  delete Form_.data();
  if (afterWindow) afterWindow();
  delete Presenter_;
  Presenter_ = nullptr;
  Guard_.reset();
  Dir_.reset();
  return unexpected;
}

QString TWindowTest::UseOwnSettings() {
  // Being static, the folder is made once and lasts until the program ends, so settings carry over
  // from one test to the next.
  static QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  return settings.path();
}

}  // namespace morvane::ui::test
