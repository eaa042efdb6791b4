/*
 * Wraps three window constructors in plain functions, since a constructor has no address to put in
 * a table, and hands out one constant table of them.
 */
#include "ui/StudyWindowsBuiltIn.h"

#include "ui/CharacteristicsWindow.h"
#include "ui/ProfileWindow.h"
#include "ui/SweepWindow.h"

namespace morvane::ui {
namespace {

QWidget* MakeCharacteristics(TStudyState& state, TDialogPresenter& presenter, QWidget* parent) {
  return new TCharacteristicsWindow(state, presenter, parent);
}

QWidget* MakeSweep(TStudyState& state, TDialogPresenter& presenter, QWidget* parent) {
  return new TSweepWindow(state, presenter, parent);
}

QWidget* MakeProfile(TStudyState& state, TDialogPresenter& presenter, QWidget* parent) {
  return new TProfileWindow(state, presenter, parent);
}

// Filled by position: the three members share one type, so a swapped pair would still compile and
// open the wrong window.
constexpr TStudyWindowMakers kBuiltIn{MakeCharacteristics, MakeSweep, MakeProfile};

}  // namespace

const TStudyWindowMakers& BuiltInStudyWindowMakers() { return kBuiltIn; }

}  // namespace morvane::ui
