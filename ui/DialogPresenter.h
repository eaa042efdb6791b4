#pragma once
// How the main window shows its modal boxes. The program uses the modal
// presenter; window tests put a recording one in its place, so that a test
// never waits on a box nobody will close.

#include <QMessageBox>
#include <QString>

class QWidget;

namespace morvane::ui {

class TFinishForm;

class TDialogPresenter {
 public:
  virtual ~TDialogPresenter() = default;
  // A message with one OK button, centred on the screen.
  virtual void Message(const QString& caption, const QString& text) = 0;
  // An error box: the error icon, the text and one OK button.
  virtual void Error(const QString& caption, const QString& text) = 0;
  // The completion dialog, shown modally; returns once it has been closed.
  virtual void Finished(TFinishForm& form) = 0;
  // A file to open or to save to; an empty text when the user cancelled.
  // `filter` is the toolkit's name filter ("Designs (*.json)").
  virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
  virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                               const QString& filter) = 0;
  // The program's "About" box.
  virtual void About(QWidget* parent, const QString& caption, const QString& text) = 0;
  // A question with the given buttons; returns the one pressed (Escape or
  // the close box: the Cancel or No button).
  virtual QMessageBox::StandardButton Ask(QWidget* parent, const QString& caption, const QString& text,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton) = 0;
};

class TModalPresenter final : public TDialogPresenter {
 public:
  void Message(const QString& caption, const QString& text) override;
  void Error(const QString& caption, const QString& text) override;
  void Finished(TFinishForm& form) override;
  QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) override;
  QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                       const QString& filter) override;
  void About(QWidget* parent, const QString& caption, const QString& text) override;
  QMessageBox::StandardButton Ask(QWidget* parent, const QString& caption, const QString& text,
                                  QMessageBox::StandardButtons buttons,
                                  QMessageBox::StandardButton defaultButton) override;
};

}  // namespace morvane::ui
