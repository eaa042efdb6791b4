#include "ui/MorvaneMain.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "model/ScrewBounds.h"
#include "report/FormatFixed.h"
#include "run/CalcRun.h"
#include "ui/AppTitle.h"
#include "ui/Artwork.h"
#include "ui/BevelPanel.h"
#include "ui/DesignDocument.h"
#include "ui/DialogPresenter.h"
#include "ui/FieldText.h"
#include "ui/FileControls.h"
#include "ui/InputText.h"
#include "ui/MainMenu.h"
#include "ui/Utf8.h"

namespace morvane::ui {
namespace {

struct TFieldPlace {
  int LabelY;
  int EditY;
  bool Enabled;
};

// Places of the nine labels and fields inside "Input Data", top to bottom;
// viscosity, density and screw speed are fixed.
constexpr std::array<TFieldPlace, kInputCount> kFieldPlaces = {{
    {28, 25, true},
    {46, 43, true},
    {65, 61, true},
    {83, 79, true},
    {101, 97, true},
    {120, 115, false},
    {139, 133, false},
    {158, 151, false},
    {178, 169, true},
}};
constexpr int kLabelX = 15;
constexpr int kEditX = 249;
constexpr int kEditWidth = 70;
constexpr int kEditHeight = 20;
// Below the lowest controls (the file list ends at y 394), inside the bevels.
constexpr QRect kWarningLine(12, 397, 615, 18);
constexpr int kNarrowestStretch = 70;  // percent of the face's width

// What the status bar keeps around its line and the button beside it.
constexpr int kStatusMargins = 24;
// The background of a field the run rejected.
const QColor kRejectedFieldColour{255, 214, 214};

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

}  // namespace

TForm1::TForm1(TDialogPresenter* presenter, QWidget* parent, TDesignDocument* document)
    : QWidget(parent), Presenter_(presenter), Document_(document) {
  if (!Presenter_) {
    OwnPresenter_ = std::make_unique<TModalPresenter>();
    Presenter_ = OwnPresenter_.get();
  }
  if (!Document_) Document_ = new TDesignDocument(this);
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Morvane"));
  setWindowIcon(QIcon(QPixmap::fromImage(ProgramIcon())));
  setFont(UiFont(12));
  resize(kFormClientWidth, kFormClientHeight);
  DecimalSeparator_ = DecimalSeparatorOf(QLocale::system());

  Panel1 = new TBevelPanel(true, this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(rect());

  BuildInputGroup();
  BuildDiagram();
  BuildFileControls();
  BuildButtons();
  BuildWarningLine();
  BuildStatusBar();
  BuildMenu();

  // Tab walks the enabled input fields in their order (the disabled ones
  // are skipped by themselves), then the report's name, OK and Close; the
  // file controls are reached with the mouse.
  const auto edits = InputEdits();
  for (std::size_t i = 1; i < edits.size(); ++i) setTabOrder(edits[i - 1], edits[i]);
  setTabOrder(Edit9, Edit10);
  setTabOrder(Edit10, BitBtn1);
  setTabOrder(BitBtn1, BitBtn2);
  Edit1->setFocus();

  // The fields and the document follow each other.
  Document_->SetInputTexts(InputTexts(), DecimalSeparator_);
  for (QLineEdit* edit : edits) {
    connect(edit, &QLineEdit::textChanged, this, &TForm1::PushTexts);
    edit->installEventFilter(this);
  }
  connect(Document_, &TStudyState::InputsChanged, this, &TForm1::ShowTexts);
  connect(Document_, &TDesignDocument::TitleChanged, this, &TForm1::ShowTitle);
  ShowTexts();
  ShowTitle();
}

TForm1::~TForm1() {
  // The window hears no more of the document, which may outlive it or go
  // with its children.
  disconnect(Document_, nullptr, this, nullptr);
  // The study windows follow the input fields: they go before the fields do.
  delete Menu;
}

void TForm1::BuildMenu() {
  Menu = new TMainMenu(*this, *Presenter_);
  MenuBar = Menu->Bar();
  // The window grows by the menu bar's and the status bar's heights; the
  // client area between them keeps its size and every control its place.
  resize(kFormClientWidth, kFormClientHeight + MenuHeight() + StatusHeight());
  MenuBar->setGeometry(0, 0, width(), MenuHeight());
  Panel1->setGeometry(ClientArea());
  StatusBar->setGeometry(0, height() - StatusHeight(), width(), StatusHeight());
}

void TForm1::BuildStatusBar() {
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  RunFigures = new QLabel(StatusBar);
  RunFigures->setObjectName(QStringLiteral("RunFigures"));
  RunFigures->setTextFormat(Qt::PlainText);
  StatusBar->addWidget(RunFigures, 1);
  OpenReportButton = new QPushButton(QStringLiteral("Open report"), StatusBar);
  OpenReportButton->setObjectName(QStringLiteral("OpenReportButton"));
  OpenReportButton->setFocusPolicy(Qt::NoFocus);
  OpenReportButton->setFlat(true);
  OpenReportButton->hide();
  StatusBar->addPermanentWidget(OpenReportButton);
  connect(OpenReportButton, &QPushButton::clicked, this, &TForm1::OpenReport);
}

// A menu bar that the desktop shows outside the window takes no room in it.
int TForm1::MenuHeight() const { return MenuBar && !MenuBar->isNativeMenuBar() ? MenuBar->sizeHint().height() : 0; }

int TForm1::StatusHeight() const { return StatusBar ? StatusBar->sizeHint().height() : 0; }

QRect TForm1::ClientArea() const {
  return {0, MenuHeight(), width(), std::max(0, height() - MenuHeight() - StatusHeight())};
}

void TForm1::PushTexts() {
  if (ShowingTexts_) return;
  if (Rejected_ && sender() == Rejected_) MarkRejected(nullptr);
  Document_->SetInputTexts(InputTexts(), DecimalSeparator_);
}

void TForm1::ShowTexts() {
  // Only fields whose text differs are set, all before the document hears
  // of any of them, so that it never takes half of an old design back.
  const TInputTexts& texts = Document_->InputTexts();
  const auto edits = InputEdits();
  ShowingTexts_ = true;
  for (std::size_t i = 0; i < kInputCount; ++i) {
    const QString text = QString::fromStdString(texts[i]);
    if (edits[i]->text() == text) continue;
    edits[i]->setText(text);
    edits[i]->setCursorPosition(0);
  }
  ShowingTexts_ = false;
}

void TForm1::ShowTitle() {
  // A design's name and its modified mark; the plain program name while the
  // fields belong to no design file.
  const QString name = Document_->DisplayName();
  setWindowTitle(name.isEmpty() ? QStringLiteral("Morvane") : name + QStringLiteral("[*] - Morvane"));
  setWindowModified(!name.isEmpty() && Document_->IsModified());
}

void TForm1::SetAllInputsEditable(bool all) {
  AllInputsEditable_ = all;
  const auto edits = InputEdits();
  for (std::size_t i = 0; i < kInputCount; ++i) edits[i]->setEnabled(AllInputsEditable_ || kFieldPlaces[i].Enabled);
}

void TForm1::MarkRejected(QLineEdit* edit) {
  if (Rejected_) Rejected_->setPalette(QPalette());
  Rejected_ = edit;
  if (!edit) return;
  QPalette marked = edit->palette();
  marked.setColor(QPalette::Base, kRejectedFieldColour);
  edit->setPalette(marked);
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
}

void TForm1::ShowRun(const TRunResult& result) {
  if (result.Outcome == TRunOutcome::InputRejected) {
    if (const std::optional<TInput> bad = FirstUnreadableField(InputTexts(), DecimalSeparator_)) {
      MarkRejected(InputEdit(*bad));
    }
  }
  if (result.Outcome != TRunOutcome::Complete) return;
  const TCalcData& calc = result.Data;
  // The figures as the report writes them.
  const auto figure = [this](double value, int precision, int digits) {
    return QString::fromStdString(FormatFixed(value, precision, digits, DecimalSeparator_));
  };
  LastReport_ = QFileInfo(QString::fromStdString(result.ResultFileName)).absoluteFilePath();
  RunFiguresText_ = QStringLiteral("Output (1) %1 kg/hr   Output (2) %2 kg/hr   WATS %3   Report: ")
                        .arg(figure(calc.Output, 8, 2), figure(calc.MeanOutput, 8, 2), figure(calc.Wats, 9, 3));
  RunFigures->setToolTip(QDir::toNativeSeparators(LastReport_));
  OpenReportButton->show();
  ShowRunFigures();
}

void TForm1::ShowRunFigures() {
  if (LastReport_.isEmpty()) {
    RunFigures->clear();
    return;
  }
  // The figures and the report's name whole; its folder shortened in the
  // middle to what room is left beside the button (the tool tip has all).
  const QFontMetrics metrics(RunFigures->font());
  const QFileInfo report(LastReport_);
  const QString name = report.fileName();
  const QString folder = QDir::toNativeSeparators(report.path() + QLatin1Char('/'));
  const int room = StatusBar->width() - OpenReportButton->sizeHint().width() - kStatusMargins -
                   metrics.horizontalAdvance(RunFiguresText_ + name);
  RunFigures->setText(RunFiguresText_ + metrics.elidedText(folder, Qt::ElideMiddle, std::max(room, 0)) + name);
}

void TForm1::OpenReport() {
  if (LastReport_.isEmpty()) return;
  if (!QFileInfo(LastReport_).isFile()) {
    ShowError(QStringLiteral("The report \"%1\" is no longer there.")
                  .arg(QDir::toNativeSeparators(LastReport_))
                  .toStdString());
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(LastReport_));
}

void TForm1::BuildInputGroup() {
  GroupBox1 = new QGroupBox(QStringLiteral("Input Data"), Panel1);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(12, 18, 339, 207);

  std::array<QLineEdit**, kInputCount> edits = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8, &Edit9};
  for (std::size_t i = 0; i < kInputCount; ++i) {
    const TFieldPlace& place = kFieldPlaces[i];
    // The nine captions are the form's own texts, kept as they stand
    // ("kgf/cm2"); the units the window adds around them are written "kgf/cm²".
    auto* label = new QLabel(Utf8(kInputFields[i].Label), GroupBox1);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    SetTextColour(label, Qt::blue);
    label->move(kLabelX, place.LabelY);
    label->adjustSize();
    Labels[i] = label;

    auto* edit = new QLineEdit(Utf8(kInputFields[i].InitialText), GroupBox1);
    edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
    edit->setGeometry(kEditX, place.EditY, kEditWidth, kEditHeight);
    edit->setEnabled(place.Enabled);
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setCursorPosition(0);
    edit->setToolTip(InputToolTip(kInputFields[i].Id));
    // OK is the default button: Enter in a field presses it.
    connect(edit, &QLineEdit::returnPressed, this, [this] { BitBtn1->click(); });
    *edits[i] = edit;
  }
}

void TForm1::BuildDiagram() {
  Panel2 = new TBevelPanel(true, Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setGeometry(370, 23, 253, 217);
  // The picture is drawn at its natural size from the top-left corner, not
  // stretched; its last column falls outside the 249-pixel area.
  Image1 = new QLabel(Panel2);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(2, 2, 249, 213);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image1->setScaledContents(false);
  ShowDiagram();
}

void TForm1::ShowDiagram() {
  // Drawn again for the screen's pixel ratio: lines and text stay sharp at
  // any scale instead of a small picture being enlarged.
  const qreal ratio = devicePixelRatioF();
  if (ratio == DiagramRatio_) return;
  DiagramRatio_ = ratio;
  Image1->setPixmap(QPixmap::fromImage(ScrewDiagram(ratio)));
}

void TForm1::BuildFileControls() {
  const QString start = QDir::currentPath();

  DriveComboBox1 = new TDriveComboBox(Panel1);
  DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
  DriveComboBox1->setGeometry(34, 246, 152, 22);
  DriveComboBox1->ShowDriveOf(start);

  DirectoryListBox1 = new TDirectoryListBox(Panel1);
  DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
  DirectoryListBox1->setGeometry(35, 272, 150, 121);
  DirectoryListBox1->ShowDirectory(start);

  FileListBox1 = new TFileListBox(Panel1);
  FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
  FileListBox1->setGeometry(201, 246, 139, 148);
  FileListBox1->SetDirectory(start);

  // Drive -> directory list -> file list.
  connect(DriveComboBox1, &TDriveComboBox::DriveChosen, this, [this](const QString& root) {
    // Staying on the volume that holds the current folder keeps the folder;
    // another volume is entered at its root.
    const QString here = QDir::currentPath();
    const bool sameVolume =
        here == root || here.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
    if (!DirectoryListBox1->EnterDirectory(sameVolume ? here : root)) DriveComboBox1->ShowDriveOf(QDir::currentPath());
  });
  connect(DirectoryListBox1, &TDirectoryListBox::DirectoryEntered, this, [this](const QString& dir) {
    FileListBox1->SetDirectory(dir);
    DriveComboBox1->ShowDriveOf(dir);
  });
  connect(DirectoryListBox1, &TDirectoryListBox::EnterFailed, this,
          [this](const QString& message) { ShowError(message.toStdString()); });

  GroupBox2 = new QGroupBox(QStringLiteral("Save File Name"), Panel1);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  SetTextColour(GroupBox2, Qt::red);
  GroupBox2->setGeometry(398, 271, 143, 53);

  Edit10 = new QLineEdit(Utf8(kInitialFileName), GroupBox2);
  Edit10->setObjectName(QStringLiteral("Edit10"));
  QPalette black = Edit10->palette();
  black.setColor(QPalette::Text, Qt::black);
  Edit10->setPalette(black);
  Edit10->setGeometry(20, 20, 103, 20);
  Edit10->setFocusPolicy(Qt::StrongFocus);
  connect(Edit10, &QLineEdit::returnPressed, this, [this] { BitBtn1->click(); });
}

void TForm1::BuildButtons() {
  BitBtn1 = new QPushButton(QIcon(QPixmap::fromImage(OkGlyph())), QStringLiteral("OK"), Panel1);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setFont(UiFont(15));
  BitBtn1->setGeometry(381, 350, 90, 30);
  BitBtn1->setFocusPolicy(Qt::StrongFocus);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);

  BitBtn2 = new QPushButton(QIcon(QPixmap::fromImage(CloseGlyph())), QStringLiteral("Close(&C)"), Panel1);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setFont(UiFont(15));
  BitBtn2->setGeometry(502, 349, 90, 30);
  BitBtn2->setFocusPolicy(Qt::StrongFocus);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
}

void TForm1::BuildWarningLine() {
  // The strip below the file lists and the buttons, free in the window's
  // layout; nothing else moves when the line shows.
  WarningLine = new QLabel(Panel1);
  WarningLine->setObjectName(QStringLiteral("WarningLine"));
  WarningLine->setGeometry(kWarningLine);
  SetTextColour(WarningLine, Qt::darkRed);
  WarningLine->setTextFormat(Qt::PlainText);
  WarningLine->hide();
}

TByInput<QLineEdit*> TForm1::InputEdits() const {
  return {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9};
}

TInputTexts TForm1::InputTexts() const {
  TInputTexts texts;
  const auto edits = InputEdits();
  for (std::size_t i = 0; i < kInputCount; ++i) texts[i] = edits[i]->text().toStdString();
  return texts;
}

void TForm1::SetFinishForm(TFinishForm* form) { FinishForm_ = form; }

void TForm1::BitBtn1Click() {
  // The modal boxes keep a second run from starting inside the first; this
  // guard covers anything that slips past them.
  if (Running_) return;
  Running_ = true;
  WarningLine->hide();
  WarningLine->clear();
  WarningLine->setToolTip(QString());
  MarkRejected(nullptr);
  OpenReportButton->hide();
  RunFigures->setToolTip(QString());
  LastReport_.clear();
  RunFiguresText_.clear();
  ShowRunFigures();
  const TInputTexts texts = InputTexts();
  const std::string fileName = Edit10->text().toStdString();
  try {
    ShowRun(RunCalculation(texts, fileName, DecimalSeparator_, *this));
  } catch (const std::exception& error) {
    // Nothing may leave an event handler; whatever escaped the run is shown
    // like the run's own errors and the window carries on.
    ShowError(error.what());
  } catch (...) {
    ShowError("The calculation ended with an unexpected error.");
  }
  Running_ = false;
}

void TForm1::BitBtn2Click() { close(); }

void TForm1::ShowMessage(const std::string& text) {
  Presenter_->Message(ApplicationTitle(), QString::fromStdString(text));
}

void TForm1::ShowError(const std::string& text) { Presenter_->Error(ApplicationTitle(), QString::fromStdString(text)); }

void TForm1::DeleteReport(const std::string& fileName, const TReportIdentity& report) {
  RemoveOwnReport(fileName, report);
}

void TForm1::RefreshFileList() { FileListBox1->Update(); }

void TForm1::ShowFinished() {
  if (FinishForm_) Presenter_->Finished(*FinishForm_);
}

void TForm1::ShowWarnings(const std::vector<TNoScrewInput>& warnings, char decimalSeparator) {
  QStringList lines;
  for (const TNoScrewInput& warning : warnings)
    lines << QStringLiteral("Warning: ") + WindowUnits(Utf8(NoScrewText(warning, decimalSeparator)));
  if (lines.isEmpty()) return;
  // The first warning is read whole: where the face runs wider than the
  // line, it is narrowed (as the completion dialog narrows its message),
  // and cut only beyond that. The others are counted; the tool tip has all.
  QString text = lines.front();
  if (lines.size() > 1) text += QStringLiteral(" (+%1 more)").arg(lines.size() - 1);
  QFont font = UiFont(12);
  const int room = WarningLine->width();
  const int wide = QFontMetrics(font).horizontalAdvance(text);
  if (wide > room) font.setStretch(std::max(kNarrowestStretch, 100 * room / wide));
  WarningLine->setFont(font);
  WarningLine->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, room));
  WarningLine->setToolTip(lines.join(QLatin1Char('\n')));
  WarningLine->show();
}

void TForm1::FormClose(QCloseEvent* event) {
  // Closing the main window, whichever way, frees it and ends the program;
  // only a design file's unsaved edits are asked about first.
  if (Menu && !Menu->MayDropEdits()) {
    event->ignore();
    return;
  }
  setAttribute(Qt::WA_DeleteOnClose);
  event->accept();
}

void TForm1::closeEvent(QCloseEvent* event) { FormClose(event); }

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) DecimalSeparator_ = DecimalSeparatorOf(QLocale::system());
  QWidget::changeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Undo and Redo in a field undo and redo the design's edits (Edit menu),
  // not the field's own typing, so that one history covers every edit.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
      event->ignore();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool TForm1::event(QEvent* event) {
  // Moved to a screen of another pixel ratio: the diagram is drawn for it.
  if (event->type() == QEvent::ScreenChangeInternal) ShowDiagram();
  return QWidget::event(event);
}

void TForm1::showEvent(QShowEvent* event) {
  if (!Centred_) {
    Centred_ = true;
    if (const QScreen* where = screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(where->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  ShowDiagram();
  QWidget::showEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  // Only the menu bar, Panel1 and the status bar follow the window's size;
  // everything on Panel1 keeps its place.
  if (MenuBar) MenuBar->setGeometry(0, 0, width(), MenuHeight());
  Panel1->setGeometry(ClientArea());
  StatusBar->setGeometry(0, height() - StatusHeight(), width(), StatusHeight());
  ShowRunFigures();
  QWidget::resizeEvent(event);
}

}  // namespace morvane::ui
