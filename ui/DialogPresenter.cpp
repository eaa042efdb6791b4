/*
 * Puts each box of the window on the screen and blocks until the user has closed it, so a caller
 * has the answer as soon as the call returns. Message and Error share ShowBox, which takes no
 * parent; the file dialogs, About and Ask pass theirs on. No state is kept between calls.
 */
#include "ui/DialogPresenter.h"

#include <QFileDialog>
#include <QMessageBox>

#include "ui/AppTitle.h"
#include "ui/CalcFinished.h"

namespace morvane::ui {
namespace {

// A box without a parent is centred on the screen, not over the window; being
// application-modal, it still keeps the main window from taking input.
void ShowBox(QMessageBox::Icon icon, const QString& caption, const QString& text) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok);
  box.setFont(UiFont(12));
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}

}  // namespace

void TModalPresenter::Message(const QString& caption, const QString& text) {
  ShowBox(QMessageBox::NoIcon, caption, text);
}

void TModalPresenter::Error(const QString& caption, const QString& text) {
  ShowBox(QMessageBox::Critical, caption, text);
}

// The form stays the caller's and outlives the call; the result of exec is dropped.
void TModalPresenter::Finished(TFinishForm& form) { form.exec(); }

QString TModalPresenter::OpenFileName(QWidget* parent, const QString& caption, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

// `suggested` goes in as the dialog's starting path, so it may name a folder, a file or both. Qt's
// dialog itself asks before an existing file is chosen.
QString TModalPresenter::SaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                      const QString& filter) {
  return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

void TModalPresenter::About(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox::about(parent, caption, text);
}

QMessageBox::StandardButton TModalPresenter::Ask(QWidget* parent, const QString& caption, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton) {
  QMessageBox box(QMessageBox::Question, caption, text, buttons, parent);
  box.setDefaultButton(defaultButton);
  // The cast holds because the box has standard buttons only, for which exec returns the button's
  // own value.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace morvane::ui
