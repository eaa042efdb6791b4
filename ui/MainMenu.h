#pragma once
// The main window's menu bar and what its commands do:
//
//   File   Open design... (Ctrl+O)   fields, dies and settings from a design file
//          Save design as... (Ctrl+Shift+S)
//          Recent designs            the last eight opened or saved
//          Quit (Ctrl+Q)
//   Study  Characteristics... (Ctrl+K), Sweep...,   windows made on first use,
//          Screw profile...                        from the study module
//   Help   About Morvane             version and release date
//
// The menu keeps the study state (field texts, dies, settings) that the
// study windows share, and pushes the fields' texts into it on every edit.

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
class TStudyState;

// Most designs kept in File > Recent designs.
inline constexpr int kRecentDesignCount = 8;

class TMainMenu : public QObject {
  Q_OBJECT
 public:
  TMainMenu(TForm1& form, TDialogPresenter& presenter);
  ~TMainMenu() override;

  QMenuBar* Bar() const { return Bar_; }
  TStudyState& State() const { return *State_; }

  QAction* OpenDesignAction;
  QAction* SaveDesignAsAction;
  QMenu* RecentMenu;
  QAction* QuitAction;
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
  void ChooseAndSaveDesign();
  void ShowCharacteristics();
  void ShowSweep();
  void ShowProfile();
  void ShowAbout();

 private:
  void PushInputs();
  void Message(const QString& text);
  void RememberRecent(const QString& path);
  void ForgetRecent(const QString& path);
  void StoreRecent(const QStringList& paths);
  void FillRecentMenu();

  TForm1& Form_;
  TDialogPresenter& Presenter_;
  QMenuBar* Bar_;
  TStudyState* State_;
  QWidget* MakeStudyWindow(TStudyWindowMaker TStudyWindowMakers::*maker);
  void ShowStudyWindow(QWidget* window);

  QPointer<QWidget> Characteristics_;
  QPointer<QWidget> Sweep_;
  QPointer<QWidget> Profile_;
};

}  // namespace morvane::ui
