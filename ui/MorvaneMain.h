#pragma once
// The main window: nine input fields, the screw diagram, the file controls,
// the report's name and the OK and Close buttons. OK (or Enter in a field)
// runs one calculation; the window adds no arithmetic of its own.
//
//   Edit1..Edit9, Edit10 --> ReadInputData --> flow steps --> report (3 sections)
//        (BitBtn1Click)        (run/CalcRun.h, through TRunHost)     |
//                                                                      v
//   FileListBox1 re-read  <-- FinishForm closed  <-- FinishForm shown modally
//
// The window is the run's host: it shows the run's messages and errors,
// deletes an unfinished report, shows the completion dialog and re-reads the
// file list when the run asks. Inputs that describe no screw are named on a
// warning line along the bottom of the window, shown before the completion
// dialog or the error box and kept beside it until the next run; for a screw
// the line stays hidden and the window looks as it always did.

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "model/Inputs.h"
#include "run/RunHost.h"
#include "ui/CalcFinished.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace morvane::ui {

class TBevelPanel;
class TDialogPresenter;
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TMainMenu;

// Client area of the main window at 96 dpi (outer size 647 x 446 with the frame),
// below the menu bar: the window is taller by the menu bar's height.
inline constexpr int kFormClientWidth = 639;
inline constexpr int kFormClientHeight = 419;

class TForm1 : public QWidget, public TRunHost {
  Q_OBJECT
 public:
  // `presenter` shows the modal boxes; without one the window shows real
  // boxes. It is not owned and must outlive the window.
  explicit TForm1(TDialogPresenter* presenter = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  // The completion dialog the run shows; created once, hidden, at start-up.
  void SetFinishForm(TFinishForm* form);
  // The decimal separator the run uses: the locale's, re-read when the
  // regional settings change.
  char DecimalSeparator() const { return DecimalSeparator_; }

  // TRunHost
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void DeleteReport(const std::string& fileName, const TReportIdentity& report) override;
  void RefreshFileList() override;
  void ShowFinished() override;
  void ShowWarnings(const std::vector<TNoScrewInput>& warnings, char decimalSeparator) override;

  // The menu bar across the top and its commands; Panel1 lies below it.
  TMainMenu* Menu = nullptr;
  QMenuBar* MenuBar = nullptr;
  TBevelPanel* Panel1;
  QGroupBox* GroupBox1;
  std::array<QLabel*, 9> Labels{};  // Label1..Label9
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QLineEdit* Edit5;
  QLineEdit* Edit6;
  QLineEdit* Edit7;
  QLineEdit* Edit8;
  QLineEdit* Edit9;
  TBevelPanel* Panel2;
  QLabel* Image1;
  TDriveComboBox* DriveComboBox1;
  TDirectoryListBox* DirectoryListBox1;
  TFileListBox* FileListBox1;
  QGroupBox* GroupBox2;
  QLineEdit* Edit10;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  // The last run's warnings: the first one ("Warning: ..."), and how many
  // more, on one line; every warning, one a line, as its tool tip. Hidden
  // when there are none.
  QLabel* WarningLine;

  // Edit1..Edit9 by input id.
  TByInput<QLineEdit*> InputEdits() const;
  QLineEdit* InputEdit(TInput id) const { return InputEdits()[id]; }

  // Where Panel1 goes: the whole window below the menu bar.
  QRect ClientArea() const;

 public slots:
  void BitBtn1Click();
  void BitBtn2Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormClose(QCloseEvent* event);
  void BuildInputGroup();
  void BuildDiagram();
  void BuildFileControls();
  void BuildButtons();
  void BuildWarningLine();
  void BuildMenu();
  int MenuHeight() const;

  std::unique_ptr<TDialogPresenter> OwnPresenter_;
  TDialogPresenter* Presenter_;
  QPointer<TFinishForm> FinishForm_;
  bool Running_ = false;
  char DecimalSeparator_ = '.';
  bool Centred_ = false;
};

}  // namespace morvane::ui
