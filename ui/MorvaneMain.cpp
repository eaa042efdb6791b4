#include "ui/MorvaneMain.h"

#include <QCloseEvent>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "model/ScrewBounds.h"
#include "run/CalcRun.h"
#include "ui/AppTitle.h"
#include "ui/Artwork.h"
#include "ui/BevelPanel.h"
#include "ui/DialogPresenter.h"
#include "ui/FileControls.h"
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

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

}  // namespace

TForm1::TForm1(TDialogPresenter* presenter, QWidget* parent) : QWidget(parent), Presenter_(presenter) {
  if (!Presenter_) {
    OwnPresenter_ = std::make_unique<TModalPresenter>();
    Presenter_ = OwnPresenter_.get();
  }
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
  BuildMenu();

  // Tab walks the enabled input fields only; the disabled ones are skipped
  // by themselves, the rest of the window is reached with the mouse.
  const auto edits = InputEdits();
  for (std::size_t i = 1; i < edits.size(); ++i) setTabOrder(edits[i - 1], edits[i]);
  Edit1->setFocus();
}

TForm1::~TForm1() {
  // The study windows follow the input fields: they go before the fields do.
  delete Menu;
}

void TForm1::BuildMenu() {
  Menu = new TMainMenu(*this, *Presenter_);
  MenuBar = Menu->Bar();
  // The window grows by the menu bar's height; the client area below it keeps
  // its size and every control its place.
  resize(kFormClientWidth, kFormClientHeight + MenuHeight());
  MenuBar->setGeometry(0, 0, width(), MenuHeight());
  Panel1->setGeometry(ClientArea());
}

// A menu bar that the desktop shows outside the window takes no room in it.
int TForm1::MenuHeight() const { return MenuBar && !MenuBar->isNativeMenuBar() ? MenuBar->sizeHint().height() : 0; }

QRect TForm1::ClientArea() const { return {0, MenuHeight(), width(), height() - MenuHeight()}; }

void TForm1::BuildInputGroup() {
  GroupBox1 = new QGroupBox(QStringLiteral("Input Data"), Panel1);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(12, 18, 339, 207);

  std::array<QLineEdit**, kInputCount> edits = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8, &Edit9};
  for (std::size_t i = 0; i < kInputCount; ++i) {
    const TFieldPlace& place = kFieldPlaces[i];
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
  Image1->setPixmap(QPixmap::fromImage(ScrewDiagram()));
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
  Edit10->setFocusPolicy(Qt::ClickFocus);
  connect(Edit10, &QLineEdit::returnPressed, this, [this] { BitBtn1->click(); });
}

void TForm1::BuildButtons() {
  BitBtn1 = new QPushButton(QIcon(QPixmap::fromImage(OkGlyph())), QStringLiteral("OK"), Panel1);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setFont(UiFont(15));
  BitBtn1->setGeometry(381, 350, 90, 30);
  BitBtn1->setFocusPolicy(Qt::ClickFocus);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);

  BitBtn2 = new QPushButton(QIcon(QPixmap::fromImage(CloseGlyph())), QStringLiteral("Close(&C)"), Panel1);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setFont(UiFont(15));
  BitBtn2->setGeometry(502, 349, 90, 30);
  BitBtn2->setFocusPolicy(Qt::ClickFocus);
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

void TForm1::SetFinishForm(TFinishForm* form) { FinishForm_ = form; }

void TForm1::BitBtn1Click() {
  // The modal boxes keep a second run from starting inside the first; this
  // guard covers anything that slips past them.
  if (Running_) return;
  Running_ = true;
  WarningLine->hide();
  WarningLine->clear();
  WarningLine->setToolTip(QString());
  TInputTexts texts;
  const auto edits = InputEdits();
  for (std::size_t i = 0; i < kInputCount; ++i) texts[i] = edits[i]->text().toStdString();
  const std::string fileName = Edit10->text().toStdString();
  try {
    RunCalculation(texts, fileName, DecimalSeparator_, *this);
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
    lines << QStringLiteral("Warning: ") + Utf8(NoScrewText(warning, decimalSeparator));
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
  // nothing is asked and nothing is saved.
  setAttribute(Qt::WA_DeleteOnClose);
  event->accept();
}

void TForm1::closeEvent(QCloseEvent* event) { FormClose(event); }

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) DecimalSeparator_ = DecimalSeparatorOf(QLocale::system());
  QWidget::changeEvent(event);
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
  QWidget::showEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  // Only the menu bar and Panel1 follow the window's size; everything on
  // Panel1 keeps its place.
  if (MenuBar) MenuBar->setGeometry(0, 0, width(), MenuHeight());
  Panel1->setGeometry(ClientArea());
  QWidget::resizeEvent(event);
}

}  // namespace morvane::ui
