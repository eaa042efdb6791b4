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
// the line stays hidden.
//
// The nine fields are bound to the design document the application owns
// (TDesignDocument): a typed text goes into it, and a design opened, an undo
// or a redo comes back into the fields. A field the run rejected gets the
// focus and a highlight until it is edited. Below the client area, a status
// bar shows the last complete run's outputs, WATS and report.

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "model/Inputs.h"
#include "run/CalcRun.h"
#include "run/RunHost.h"
#include "ui/CalcFinished.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QStatusBar;

namespace morvane::ui {

class TBevelPanel;
class TDesignDocument;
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
  // boxes. It is not owned and must outlive the window. `document` is the
  // application's design, not owned either; without one the window keeps
  // its own.
  explicit TForm1(TDialogPresenter* presenter = nullptr, QWidget* parent = nullptr,
                  TDesignDocument* document = nullptr);
  ~TForm1() override;

  TDesignDocument& Document() const { return *Document_; }

  // Viscosity, density and screw speed open to editing too (Edit > "Edit all
  // nine inputs"), or disabled as designed.
  void SetAllInputsEditable(bool all);
  bool AllInputsEditable() const { return AllInputsEditable_; }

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
  // Below the client area: the last complete run's figures and its report.
  QStatusBar* StatusBar;
  QLabel* RunFigures;
  QPushButton* OpenReportButton;

  // Edit1..Edit9 by input id.
  TByInput<QLineEdit*> InputEdits() const;
  // The nine fields' texts as they stand.
  TInputTexts InputTexts() const;
  QLineEdit* InputEdit(TInput id) const { return InputEdits()[id]; }

  // Where Panel1 goes: the whole window between the menu bar and the status bar.
  QRect ClientArea() const;
  // The field the last run rejected, highlighted; nullptr for none.
  QLineEdit* RejectedField() const { return Rejected_; }
  // The report of the last complete run, as an absolute path; empty for none.
  QString LastReport() const { return LastReport_; }
  // Opens the last report in the desktop's viewer for its kind of file.
  void OpenReport();

 public slots:
  void BitBtn1Click();
  void BitBtn2Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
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
  void BuildStatusBar();
  int MenuHeight() const;
  int StatusHeight() const;
  void PushTexts();
  void ShowTexts();
  void ShowTitle();
  void ShowDiagram();
  void ShowRun(const TRunResult& result);
  void ShowRunFigures();
  void MarkRejected(QLineEdit* edit);

  std::unique_ptr<TDialogPresenter> OwnPresenter_;
  TDialogPresenter* Presenter_;
  QPointer<TFinishForm> FinishForm_;
  bool Running_ = false;
  char DecimalSeparator_ = '.';
  bool Centred_ = false;
  TDesignDocument* Document_;
  bool ShowingTexts_ = false;
  bool AllInputsEditable_ = false;
  QLineEdit* Rejected_ = nullptr;
  QString LastReport_;
  QString RunFiguresText_;
  qreal DiagramRatio_ = 0;
};

}  // namespace morvane::ui
