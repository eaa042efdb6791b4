#pragma once
// Shared machinery of the window tests:
//  - TTempDirectory: a fresh temporary directory made the current directory
//    for one test, the old one restored afterwards;
//  - TRecordingPresenter: records the boxes the window would show, and runs a
//    hook while the completion dialog "is up";
//  - TModalGuard: closes any modal window nobody expected and remembers it,
//    so that a fault makes a test fail instead of hang;
//  - TWindowTest: what every test of the main window or a study window
//    holds from init to cleanup (the three above and the window).

#include <QDir>
#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "ui/DialogPresenter.h"
#include "ui/MorvaneMain.h"

namespace morvane::ui::test {

class TTempDirectory {
 public:
  TTempDirectory();
  ~TTempDirectory();
  TTempDirectory(const TTempDirectory&) = delete;
  TTempDirectory& operator=(const TTempDirectory&) = delete;
  bool IsValid() const { return Dir_.isValid(); }
  QString Path() const;
  QString FilePath(const QString& name) const;

 private:
  QString Previous_;
  QTemporaryDir Dir_;
};

struct TShownBox {
  enum Kind { Message, Error };
  Kind What;
  QString Caption;
  QString Text;
};

class TRecordingPresenter final : public TDialogPresenter {
 public:
  void Message(const QString& caption, const QString& text) override;
  void Error(const QString& caption, const QString& text) override;
  void Finished(TFinishForm& form) override;
  // File choosers answer with the next name of `FileNames` (an empty text,
  // as a cancelled chooser gives, when none is left); About boxes are recorded.
  QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) override;
  QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                       const QString& filter) override;
  void About(QWidget* parent, const QString& caption, const QString& text) override;
  // Questions are recorded and answered with the next of `Answers`; Cancel
  // when none is left.
  QMessageBox::StandardButton Ask(QWidget* parent, const QString& caption, const QString& text,
                                  QMessageBox::StandardButtons buttons,
                                  QMessageBox::StandardButton defaultButton) override;

  std::vector<TShownBox> Boxes;
  QStringList FileNames;
  QStringList FileCaptions;  // the captions of the choosers asked, in order
  QStringList AboutTexts;
  QStringList Questions;
  std::vector<QMessageBox::StandardButton> Answers;
  int FinishedCount = 0;
  // Runs while the completion dialog would be shown.
  std::function<void()> WhileFinishedShown;

  QStringList Texts() const;
};

class TModalGuard : public QObject {
  Q_OBJECT
 public:
  // Modal windows in `allowed` are left alone.
  explicit TModalGuard(std::vector<const QWidget*> allowed = {});
  QStringList Unexpected() const { return Unexpected_; }

 private:
  void Check();
  std::vector<const QWidget*> Allowed_;
  QStringList Unexpected_;
  QTimer Timer_;
};

// A window test's own things, made in init and gone in cleanup:
//
//   void init() { QVERIFY(StartTest()); }
//   void cleanup() {
//     const QStringList unexpected = FinishTest();
//     QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(", ")));
//   }
class TWindowTest : public QObject {
 protected:
  // The test's directory (the current one), the guard and the presenter;
  // false when the directory could not be made.
  bool StartTest();
  // The window is closed (then `afterWindow` runs: what the window used goes
  // next), the presenter, guard and directory go; the modal boxes nobody
  // expected, by title.
  QStringList FinishTest(const std::function<void()>& afterWindow = {});
  // The settings the program keeps, in a folder of the test program's own
  // for the whole run; that folder.
  static QString UseOwnSettings();

  std::unique_ptr<TTempDirectory> Dir_;
  std::unique_ptr<TModalGuard> Guard_;
  TRecordingPresenter* Presenter_ = nullptr;
  QPointer<TForm1> Form_;
};

// Waits (bounded, about ten seconds) until `widget` is the active modal
// window, then runs `action` on it; returns false if it never came.
bool WhenModalShown(QWidget* widget, const std::function<void()>& action);

// A double click on a list entry as the mouse makes it: a click, then the
// second press that the system reports as a double click.
void DoubleClickItem(QListWidget* list, QListWidgetItem* item);

// The whole content of a file, or a null array when it cannot be read.
QByteArray FileBytes(const QString& path);

// Writes `bytes` to `path`.
void WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace morvane::ui::test
