#pragma once
// The main window's menu bar and what its commands do:
//
//   File   Open design... (Ctrl+O)   fields, dies and settings from a design file
//          Save design (Ctrl+S)      to the design's file, or asks for one
//          Save design as... (Ctrl+Shift+S)
//          Recent designs            the last eight opened or saved
//          Quit (Ctrl+Q)
//   Edit   Undo (Ctrl+Z), Redo (Ctrl+Shift+Z)   every edit of the design
//          Edit all nine inputs      viscosity, density and screw speed too
//   Study  Characteristics... (Ctrl+K), Sweep...,   windows made on first use,
//          Screw profile...                        from the study module
//   Help   About Morvane             version and release date
//
// The menu holds actions only: the design they work on is the window's
// document (TDesignDocument), which the study windows share.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "ui/StudyWindows.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace morvane::ui {

class TDialogPresenter;
class TForm1;
class TDesignDocument;
class TStudyState;

// Most designs kept in File > Recent designs.
inline constexpr int kRecentDesignCount = 8;

class TMainMenu : public QObject {
  Q_OBJECT
 public:
  TMainMenu(TForm1& form, TDialogPresenter& presenter);
  ~TMainMenu() override;

  QMenuBar* Bar() const { return Bar_; }
  TStudyState& State() const;
  TDesignDocument& Document() const;

  QAction* OpenDesignAction;
  QAction* SaveDesignAction;
  QAction* SaveDesignAsAction;
  QMenu* RecentMenu;
  QAction* QuitAction;
  QAction* UndoAction;
  QAction* RedoAction;
  QAction* EditAllInputsAction;
  QAction* CharacteristicsAction;
  QAction* SweepAction;
  QAction* ProfileAction;
  QAction* AboutAction;

  // Fills the nine fields, the dies and the settings from `path`. A file
  // that cannot be read or is not a design shows what is wrong and where,
  // and changes nothing.
  bool OpenDesign(const QString& path);
  // Writes the fields, dies and settings to `path`. Fields that do not read
  // by the number text rule show the rejected-input message; nothing is written.
  bool SaveDesign(const QString& path);

  // Whether the design's unsaved edits may go: true when there are none, or
  // when the user saved them or chose to drop them; false when the user
  // cancelled or the save failed. Edits of fields never opened from or saved
  // to a design file are the calculation's input, never asked about.
  bool MayDropEdits();

  // A name chosen to save a design under, with ".json" added when it has no
  // extension (File > Open lists *.json).
  static QString DesignFileName(const QString& chosen);
  // Newest first, at most kRecentDesignCount.
  QStringList RecentDesigns() const;
  // Opens a recent design; a file that is gone is dropped from the list with a message.
  bool OpenRecent(const QString& path);

  // The study windows (TCharacteristicsWindow, TSweepWindow, TProfileWindow), made on first
  // use; nullptr, after a message saying why, when the study module cannot
  // be loaded.
  QWidget* Characteristics();
  QWidget* Sweep();
  QWidget* Profile();

 public slots:
  void ChooseAndOpenDesign();
  void SaveDesignInPlace();
  void ChooseAndSaveDesign();
  void ShowCharacteristics();
  void ShowSweep();
  void ShowProfile();
  void ShowAbout();

 private:
  void Message(const QString& text);
  void RememberRecent(const QString& path);
  void ForgetRecent(const QString& path);
  void StoreRecent(const QStringList& paths);
  void FillRecentMenu();

  TForm1& Form_;
  TDialogPresenter& Presenter_;
  QMenuBar* Bar_;
  QWidget* MakeStudyWindow(TStudyWindowMaker TStudyWindowMakers::*maker);
  void ShowStudyWindow(QWidget* window);

  QPointer<QWidget> Characteristics_;
  QPointer<QWidget> Sweep_;
  QPointer<QWidget> Profile_;
};

}  // namespace morvane::ui
