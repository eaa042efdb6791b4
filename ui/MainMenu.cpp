/*
 * Builds the main window's menu bar and carries out its commands on designs, undo, the study
 * windows and help. ChooseAndOpenDesign and OpenRecent first ask MayDropEdits, then hand a path to
 * OpenDesign, which replaces the document's contents; both save commands end in SaveDesign, which
 * reads the document, checks it and writes the file. A successful open or save gives the document
 * its absolute path and moves that path to the head of the recent list in the settings. OpenDesign
 * does not ask about unsaved changes itself, so a new caller has to call MayDropEdits before it.
 * Each study window is made on first use, kept for later, and works on the same document as the
 * menu.
 */
#include "ui/MainMenu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QUndoStack>
#include <cmath>
#include <exception>
#include <filesystem>

#include "MorvaneVersion.h"
#include "design/DesignFile.h"
#include "run/CalcRun.h"
#include "study/Die.h"
#include "ui/AppTitle.h"
#include "ui/DesignDocument.h"
#include "ui/DialogPresenter.h"
#include "ui/MorvaneMain.h"
#include "ui/ProfileText.h"
#include "ui/ProgramSettings.h"
#include "ui/StudyState.h"
#include "ui/UserGuide.h"
#include "ui/Utf8.h"

namespace morvane::ui {
namespace {

const QString kDesignFilter = QStringLiteral("Morvane designs (*.json);;All files (*)");
// These two names are the keys under which users' settings are already stored; renaming one makes
// the program start again from an empty list or the default choice.
const QString kRecentKey = QStringLiteral("RecentDesigns");
const QString kEditAllInputsKey = QStringLiteral("EditAllInputs");

// encodeName gives the bytes that Qt itself would use for the file name, so that names outside
// ASCII reach the standard library in the form the system expects.
std::filesystem::path FsPath(const QString& path) { return {QFile::encodeName(path).toStdString()}; }

}  // namespace

// The form is the QObject parent of this object and the parent widget of the bar, so neither needs
// deleting by hand. The constructor already uses the form's document and its input fields, which
// therefore have to exist before the menu is made.
TMainMenu::TMainMenu(TForm1& form, TDialogPresenter& presenter)
    : QObject(&form), Form_(form), Presenter_(presenter), Bar_(new QMenuBar(&form)) {
  Bar_->setObjectName(QStringLiteral("MenuBar"));

  QMenu* file = Bar_->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  OpenDesignAction = file->addAction(QStringLiteral("&Open design..."), this, &TMainMenu::ChooseAndOpenDesign);
  OpenDesignAction->setShortcut(QKeySequence::Open);
  SaveDesignAction = file->addAction(QStringLiteral("&Save design"), this, &TMainMenu::SaveDesignInPlace);
  SaveDesignAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  SaveDesignAsAction = file->addAction(QStringLiteral("Save design &as..."), this, &TMainMenu::ChooseAndSaveDesign);
  SaveDesignAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  RecentMenu = file->addMenu(QStringLiteral("&Recent designs"));
  RecentMenu->setObjectName(QStringLiteral("RecentMenu"));
  // Read from the settings only when the menu opens: nothing at start-up.
  connect(RecentMenu, &QMenu::aboutToShow, this, &TMainMenu::FillRecentMenu);
  file->addSeparator();
  QuitAction = file->addAction(QStringLiteral("&Quit"), &form, &QWidget::close);
  QuitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* edit = Bar_->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName(QStringLiteral("EditMenu"));
  // Actions made by the stack follow it by themselves: they are disabled when there is nothing to
  // undo or redo, and they add the command's text to the prefix given here.
  QUndoStack& undo = Document().UndoStack();
  UndoAction = undo.createUndoAction(this, QStringLiteral("&Undo"));
  UndoAction->setShortcuts(QKeySequence::Undo);
  RedoAction = undo.createRedoAction(this, QStringLiteral("&Redo"));
  RedoAction->setShortcuts(QKeySequence::Redo);
  edit->addAction(UndoAction);
  edit->addAction(RedoAction);
  edit->addSeparator();
  EditAllInputsAction = edit->addAction(QStringLiteral("Edit all nine inputs"));
  EditAllInputsAction->setCheckable(true);
  // The stored choice is set before the toggled signal is connected, so restoring it does not
  // write the settings again. For the same reason the form has to be told directly on the next
  // line.
  EditAllInputsAction->setChecked(ProgramSettings().value(kEditAllInputsKey, false).toBool());
  form.SetAllInputsEditable(EditAllInputsAction->isChecked());
  connect(EditAllInputsAction, &QAction::toggled, this, [this](bool all) {
    QSettings settings = ProgramSettings();
    settings.setValue(kEditAllInputsKey, all);
    settings.sync();
    Form_.SetAllInputsEditable(all);
  });

  QMenu* study = Bar_->addMenu(QStringLiteral("&Study"));
  study->setObjectName(QStringLiteral("StudyMenu"));
  CharacteristicsAction =
      study->addAction(QStringLiteral("&Characteristics..."), this, &TMainMenu::ShowCharacteristics);
  CharacteristicsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  SweepAction = study->addAction(QStringLiteral("S&weep..."), this, &TMainMenu::ShowSweep);
  ProfileAction = study->addAction(QStringLiteral("Screw &profile..."), this, &TMainMenu::ShowProfile);

  QMenu* help = Bar_->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("HelpMenu"));
  QAction* guide = help->addAction(QStringLiteral("&User guide"), this, [this] { ShowUserGuide(&Form_); });
  guide->setObjectName(QStringLiteral("UserGuideAction"));
  guide->setShortcut(QKeySequence::HelpContents);
  AboutAction = help->addAction(QStringLiteral("&About Morvane"), this, &TMainMenu::ShowAbout);

  for (QAction* action : {OpenDesignAction, SaveDesignAction, SaveDesignAsAction, QuitAction, UndoAction, RedoAction,
                          CharacteristicsAction, SweepAction, ProfileAction}) {
    action->setShortcutContext(Qt::WindowShortcut);
    // The menus show each command's keys beside it, whatever the desktop's habit.
    action->setShortcutVisibleInContextMenu(true);
  }
  // The actions live on the window so that their keys work with the menu
  // bar shown outside it.
  form.addActions({UndoAction, RedoAction});
  OpenDesignAction->setObjectName(QStringLiteral("OpenDesignAction"));
  SaveDesignAction->setObjectName(QStringLiteral("SaveDesignAction"));
  SaveDesignAsAction->setObjectName(QStringLiteral("SaveDesignAsAction"));
  QuitAction->setObjectName(QStringLiteral("QuitAction"));
  UndoAction->setObjectName(QStringLiteral("UndoAction"));
  RedoAction->setObjectName(QStringLiteral("RedoAction"));
  EditAllInputsAction->setObjectName(QStringLiteral("EditAllInputsAction"));
  CharacteristicsAction->setObjectName(QStringLiteral("CharacteristicsAction"));
  SweepAction->setObjectName(QStringLiteral("SweepAction"));
  ProfileAction->setObjectName(QStringLiteral("ProfileAction"));
  AboutAction->setObjectName(QStringLiteral("AboutAction"));
}

// A window that was never opened leaves a null pointer here, and deleting null does nothing, so no
// test is needed.
TMainMenu::~TMainMenu() {
  // The study windows read this menu's state: they go first.
  delete Characteristics_.data();
  delete Sweep_.data();
  delete Profile_.data();
}

// The same object as Document(), handed out as the narrower type that the study windows are made
// with.
TStudyState& TMainMenu::State() const { return Form_.Document(); }

TDesignDocument& TMainMenu::Document() const { return Form_.Document(); }

void TMainMenu::Message(const QString& text) { Presenter_.Message(ApplicationTitle(), text); }

// Loads into a local design and checks it there, so every refusal returns false with a message and
// leaves the open document, its path and the recent list as they were.
bool TMainMenu::OpenDesign(const QString& path) {
  design::TDesignFile file;
  try {
    file = design::LoadDesign(FsPath(path));
  } catch (const std::exception& error) {
    Message(
        QStringLiteral("The design \"%1\" was not opened: %2").arg(QDir::toNativeSeparators(path), Utf8(error.what())));
    return false;
  }
  // Every value must become a field text before anything changes.
  for (std::size_t i = 0; i < kInputCount; ++i) {
    if (!std::isfinite(file.Design.Inputs[i])) {
      Message(QStringLiteral("The design \"%1\" was not opened: %2 is not a finite number.")
                  .arg(QDir::toNativeSeparators(path), Utf8(kInputFields[i].OptionName)));
      return false;
    }
  }
  // The whole design at once: the study windows never see half of it.
  Document().Opened(TDesignDocument::ContentOf(file, Form_.DecimalSeparator()), QFileInfo(path).absoluteFilePath());
  RememberRecent(path);
  return true;
}

// Returns true only once the file is written. The document is marked as saved after the write and
// not before, so a failed save leaves it modified and MayDropEdits will still ask about it.
bool TMainMenu::SaveDesign(const QString& path) {
  // Without a value the input fields do not make up a design, and there is nothing to check or
  // write.
  const std::optional<design::TDesignFile> read = Document().File();
  if (!read) {
    Message(Utf8(kInputMessage));
    return false;
  }
  const design::TDesignFile& file = *read;
  // Shows the reason and gives false, so that each refusal below can be a single return statement.
  const auto refused = [&](const std::string& why) {
    Message(QStringLiteral("The design was not saved to \"%1\": %2").arg(QDir::toNativeSeparators(path), Utf8(why)));
    return false;
  };
  // A die, a zone or a setting that the file could not be read back with,
  // in the window's units.
  if (const std::optional<design::TDesignRefusal> refusal = design::CheckDesignForSave(file)) {
    // A die or screw fault is worded here because its text depends on the units and decimal
    // separator on screen; any other refusal brings its own text.
    if (refusal->Die) return refused(FaultText(*refusal->Die, State().Units(), Form_.DecimalSeparator()));
    if (refusal->Screw) return refused(FaultText(*refusal->Screw, State().Units(), Form_.DecimalSeparator()));
    return refused(refusal->Text);
  }
  try {
    design::SaveDesign(file, FsPath(path));
  } catch (const std::exception& error) {
    return refused(error.what());
  }
  Document().Saved(QFileInfo(path).absoluteFilePath());
  RememberRecent(path);
  return true;
}

// True means the caller may replace the document. A document without a file passes without a
// question, so the Save answer below always has a path to write to.
bool TMainMenu::MayDropEdits() {
  const TDesignDocument& document = Document();
  if (!document.IsModified() || document.FilePath().isEmpty()) return true;
  const QMessageBox::StandardButton answer = Presenter_.Ask(
      &Form_, ApplicationTitle(),
      QStringLiteral("The design \"%1\" has changed since it was saved. Save the changes?").arg(document.DisplayName()),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (answer == QMessageBox::Discard) return true;
  // A save that fails counts as a no: the caller stops and the edits stay in the window.
  if (answer == QMessageBox::Save) return SaveDesign(document.FilePath());
  return false;
}

// Adds the extension only where there is none: "die" becomes "die.json", while "die.txt" and
// "die.v2" stay as typed. An empty name, from a cancelled chooser, stays empty so that the caller
// can recognise it.
QString TMainMenu::DesignFileName(const QString& chosen) {
  if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty()) return chosen;
  return chosen + QStringLiteral(".json");
}

void TMainMenu::ChooseAndOpenDesign() {
  // The question comes before the chooser, so choosing Save here writes the current design even if
  // the chooser is then cancelled.
  if (!MayDropEdits()) return;
  const QString path = Presenter_.OpenFileName(&Form_, QStringLiteral("Open design"), kDesignFilter);
  if (!path.isEmpty()) OpenDesign(path);
}

void TMainMenu::SaveDesignInPlace() {
  if (Document().FilePath().isEmpty()) {
    ChooseAndSaveDesign();
  } else {
    SaveDesign(Document().FilePath());
  }
}

void TMainMenu::ChooseAndSaveDesign() {
  const QString suggested = Document().FilePath().isEmpty() ? QStringLiteral("design.json") : Document().FilePath();
  const QString chosen = Presenter_.SaveFileName(&Form_, QStringLiteral("Save design as"), suggested, kDesignFilter);
  const QString path = DesignFileName(chosen);
  if (path.isEmpty()) return;
  // The chooser asked about replacing the name chosen, not the one with
  // ".json" added.
  if (path != chosen && QFileInfo::exists(path) &&
      Presenter_.Ask(&Form_, ApplicationTitle(),
                     QStringLiteral("\"%1\" already exists. Replace it?").arg(QDir::toNativeSeparators(path)),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  SaveDesign(path);
}

// Newest first. The stored list is tidied on each reading: empty entries go, the first of several
// equal paths stays, which is the most recent one, and the rest is cut to kRecentDesignCount. A
// missing key gives an empty list.
QStringList TMainMenu::RecentDesigns() const {
  QStringList paths = ProgramSettings().value(kRecentKey).toStringList();
  paths.removeAll(QString());
  paths.removeDuplicates();
  return paths.mid(0, kRecentDesignCount);
}

void TMainMenu::StoreRecent(const QStringList& paths) {
  QSettings settings = ProgramSettings();
  settings.setValue(kRecentKey, paths.mid(0, kRecentDesignCount));
  // Writes the list out at once instead of at some later moment, and takes in changes made by
  // another running copy of the program.
  settings.sync();
}

// The path is made absolute so that one file reached by different relative paths is listed once.
// Removing it before prepending moves a known design up: with A, B, C stored, opening C gives C,
// A, B. In a full list the last entry drops off in StoreRecent.
void TMainMenu::RememberRecent(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList paths = RecentDesigns();
  paths.removeAll(absolute);
  paths.prepend(absolute);
  StoreRecent(paths);
}

// The path has to be spelled exactly as in the list, as it is when it comes from a menu entry.
void TMainMenu::ForgetRecent(const QString& path) {
  QStringList paths = RecentDesigns();
  paths.removeAll(path);
  StoreRecent(paths);
}

// False when the user keeps the edits, when the file is gone or when OpenDesign refuses it. Only a
// missing file leaves the list; one that exists but cannot be loaded stays, since it may be
// readable later.
bool TMainMenu::OpenRecent(const QString& path) {
  if (!MayDropEdits()) return false;
  if (!QFileInfo(path).isFile()) {
    ForgetRecent(path);
    Message(QStringLiteral("The design \"%1\" is no longer there; it has been removed from the recent designs.")
                .arg(QDir::toNativeSeparators(path)));
    return false;
  }
  return OpenDesign(path);
}

void TMainMenu::FillRecentMenu() {
  // The menu is rebuilt at each opening. Clearing it also deletes the old entries, which belong to
  // the menu, together with their connections.
  RecentMenu->clear();
  const QStringList paths = RecentDesigns();
  int number = 1;
  for (const QString& path : paths) {
    QAction* action = RecentMenu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(QDir::toNativeSeparators(path)));
    // The path is captured by value because the list it comes from is gone by the time an entry is
    // clicked.
    connect(action, &QAction::triggered, this, [this, path] { OpenRecent(path); });
  }
  if (paths.isEmpty()) RecentMenu->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

// The member pointer picks which of the makers to call, so the three windows share one way of
// reporting that the makers cannot be had. Null means that the error has already been shown.
QWidget* TMainMenu::MakeStudyWindow(TStudyWindowMaker TStudyWindowMakers::*maker) {
  QString error;
  const TStudyWindowMakers* makers = StudyWindowMakers(error);
  if (makers == nullptr) {
    Presenter_.Error(QStringLiteral("Morvane"), error);
    return nullptr;
  }
  return (makers->*maker)(State(), Presenter_, &Form_);
}

QWidget* TMainMenu::Characteristics() {
  // A failed attempt leaves the pointer null, so the next request tries again.
  if (!Characteristics_) Characteristics_ = MakeStudyWindow(&TStudyWindowMakers::Characteristics);
  return Characteristics_;
}

QWidget* TMainMenu::Sweep() {
  if (!Sweep_) Sweep_ = MakeStudyWindow(&TStudyWindowMakers::Sweep);
  return Sweep_;
}

QWidget* TMainMenu::Profile() {
  if (!Profile_) Profile_ = MakeStudyWindow(&TStudyWindowMakers::Profile);
  return Profile_;
}

void TMainMenu::ShowStudyWindow(QWidget* window) {
  // MakeStudyWindow has already told the user why there is no window.
  if (window == nullptr) return;
  window->show();
  // A window that is already open may lie behind others; showing it again would not bring it
  // forward or give it the keyboard.
  window->raise();
  window->activateWindow();
}

void TMainMenu::ShowCharacteristics() { ShowStudyWindow(Characteristics()); }

void TMainMenu::ShowSweep() { ShowStudyWindow(Sweep()); }

void TMainMenu::ShowProfile() { ShowStudyWindow(Profile()); }

void TMainMenu::ShowAbout() {
  Presenter_.About(&Form_, QStringLiteral("About Morvane"),
                   QStringLiteral("Morvane %1\nReleased %2\n\nSizes the metering section of a single-screw extruder.")
                       .arg(QStringLiteral(MORVANE_VERSION), QStringLiteral(MORVANE_RELEASE_DATE)));
}

}  // namespace morvane::ui
