#pragma once
// The study windows (Characteristics, Sweep, Screw profile) and the chart library they draw
// with live in a module of their own, morvane-studies.so, loaded the first
// time one of them is asked for: the main window starts without them.
//
//   TMainMenu --StudyWindowMakers()--> module beside the program, or
//                                      <prefix>/lib/morvane/ when installed
//   tests     --UseStudyWindowMakers(&BuiltInStudyWindowMakers())
//
// The module finds the main window's classes (the study state, the dialog
// presenter) in the program itself, which exports them.

#include <QString>
#include <QStringList>

class QWidget;

namespace morvane::ui {

class TDialogPresenter;
class TStudyState;

// Makes a study window over the menu's state, shown by the caller.
using TStudyWindowMaker = QWidget* (*)(TStudyState& state, TDialogPresenter& presenter, QWidget* parent);

struct TStudyWindowMakers {
  TStudyWindowMaker Characteristics;  // a TCharacteristicsWindow
  TStudyWindowMaker Sweep;            // a TSweepWindow
  TStudyWindowMaker Profile;          // a TProfileWindow
};

// The name of the module's one exported function, which returns its makers.
inline constexpr char kStudyWindowsEntry[] = "MorvaneStudyWindowMakers";
inline constexpr char kStudyWindowsFile[] = "morvane-studies.so";

// The places the program looks for the module, in order: beside the program
// (the build tree), then the installed library folder.
QStringList StudyWindowsCandidates(const QString& programDir);

// Loads the first module of `candidates` that exists; nullptr with the reason
// in `error` when none can be loaded or it lacks the entry. A loaded module
// stays loaded until the program ends.
const TStudyWindowMakers* LoadStudyWindowMakers(const QStringList& candidates, QString& error);

// The makers in use: those given to UseStudyWindowMakers, or else those of
// the module, loaded on the first call. nullptr with the reason in `error`.
const TStudyWindowMakers* StudyWindowMakers(QString& error);
void UseStudyWindowMakers(const TStudyWindowMakers* makers);

}  // namespace morvane::ui
