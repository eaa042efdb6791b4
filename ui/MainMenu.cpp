#include "ui/MainMenu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <cmath>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "MorvaneVersion.h"
#include "design/DesignFile.h"
#include "run/CalcRun.h"
#include "screw/ScrewError.h"
#include "study/Die.h"
#include "ui/AppTitle.h"
#include "ui/DialogPresenter.h"
#include "ui/FieldText.h"
#include "ui/MorvaneMain.h"
#include "ui/ProfileText.h"
#include "ui/ProgramSettings.h"
#include "ui/StudyState.h"
#include "ui/Utf8.h"

namespace morvane::ui {
namespace {

const QString kDesignFilter = QStringLiteral("Morvane designs (*.json);;All files (*)");
const QString kRecentKey = QStringLiteral("RecentDesigns");

std::filesystem::path FsPath(const QString& path) { return {QFile::encodeName(path).toStdString()}; }

}  // namespace

TMainMenu::TMainMenu(TForm1& form, TDialogPresenter& presenter)
    : QObject(&form), Form_(form), Presenter_(presenter), Bar_(new QMenuBar(&form)), State_(new TStudyState(this)) {
  Bar_->setObjectName(QStringLiteral("MenuBar"));

  QMenu* file = Bar_->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  OpenDesignAction = file->addAction(QStringLiteral("&Open design..."), this, &TMainMenu::ChooseAndOpenDesign);
  OpenDesignAction->setShortcut(QKeySequence::Open);
  SaveDesignAsAction = file->addAction(QStringLiteral("Save design &as..."), this, &TMainMenu::ChooseAndSaveDesign);
  SaveDesignAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  RecentMenu = file->addMenu(QStringLiteral("&Recent designs"));
  RecentMenu->setObjectName(QStringLiteral("RecentMenu"));
  // Read from the settings only when the menu opens: nothing at start-up.
  connect(RecentMenu, &QMenu::aboutToShow, this, &TMainMenu::FillRecentMenu);
  file->addSeparator();
  QuitAction = file->addAction(QStringLiteral("&Quit"), &form, &QWidget::close);
  QuitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* study = Bar_->addMenu(QStringLiteral("&Study"));
  study->setObjectName(QStringLiteral("StudyMenu"));
  CharacteristicsAction =
      study->addAction(QStringLiteral("&Characteristics..."), this, &TMainMenu::ShowCharacteristics);
  CharacteristicsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  SweepAction = study->addAction(QStringLiteral("S&weep..."), this, &TMainMenu::ShowSweep);
  ProfileAction = study->addAction(QStringLiteral("Screw &profile..."), this, &TMainMenu::ShowProfile);

  QMenu* help = Bar_->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("HelpMenu"));
  AboutAction = help->addAction(QStringLiteral("&About Morvane"), this, &TMainMenu::ShowAbout);

  for (QAction* action :
       {OpenDesignAction, SaveDesignAsAction, QuitAction, CharacteristicsAction, SweepAction, ProfileAction}) {
    action->setShortcutContext(Qt::WindowShortcut);
  }
  OpenDesignAction->setObjectName(QStringLiteral("OpenDesignAction"));
  SaveDesignAsAction->setObjectName(QStringLiteral("SaveDesignAsAction"));
  QuitAction->setObjectName(QStringLiteral("QuitAction"));
  CharacteristicsAction->setObjectName(QStringLiteral("CharacteristicsAction"));
  SweepAction->setObjectName(QStringLiteral("SweepAction"));
  ProfileAction->setObjectName(QStringLiteral("ProfileAction"));
  AboutAction->setObjectName(QStringLiteral("AboutAction"));

  for (QLineEdit* edit : form.InputEdits()) connect(edit, &QLineEdit::textChanged, this, &TMainMenu::PushInputs);
  PushInputs();
}

TMainMenu::~TMainMenu() {
  // The study windows read this menu's state: they go first.
  delete Characteristics_.data();
  delete Sweep_.data();
  delete Profile_.data();
}

void TMainMenu::PushInputs() {
  TInputTexts texts;
  const auto edits = Form_.InputEdits();
  for (std::size_t i = 0; i < kInputCount; ++i) texts[i] = edits[i]->text().toStdString();
  State_->SetInputTexts(texts, Form_.DecimalSeparator());
}

void TMainMenu::Message(const QString& text) { Presenter_.Message(ApplicationTitle(), text); }

bool TMainMenu::OpenDesign(const QString& path) {
  design::TDesignFile file;
  try {
    file = design::LoadDesign(FsPath(path));
  } catch (const std::exception& error) {
    Message(
        QStringLiteral("The design \"%1\" was not opened: %2").arg(QDir::toNativeSeparators(path), Utf8(error.what())));
    return false;
  }
  // Every value must become a field text before any field changes.
  const char separator = Form_.DecimalSeparator();
  TInputTexts texts;
  for (std::size_t i = 0; i < kInputCount; ++i) {
    const double value = file.Design.Inputs[i];
    if (!std::isfinite(value)) {
      Message(QStringLiteral("The design \"%1\" was not opened: %2 is not a finite number.")
                  .arg(QDir::toNativeSeparators(path), Utf8(kInputFields[i].OptionName)));
      return false;
    }
    texts[i] = FieldText(value, separator);
  }
  const auto edits = Form_.InputEdits();
  for (std::size_t i = 0; i < kInputCount; ++i) {
    edits[i]->setText(QString::fromStdString(texts[i]));
    edits[i]->setCursorPosition(0);
  }
  State_->SetDies(file.Design.Dies);
  State_->SetMaterial(file.Material);
  State_->SetMelt(file.Design.Melt);
  State_->SetProfile(file.Design.Profile);
  State_->SetSettings(file.Settings);
  RememberRecent(path);
  return true;
}

bool TMainMenu::SaveDesign(const QString& path) {
  PushInputs();
  const std::optional<TInputValues> values = State_->InputValues();
  if (!values) {
    Message(Utf8(kInputMessage));
    return false;
  }
  design::TDesignFile file;
  file.Design.Inputs = *values;
  file.Design.Dies = State_->Dies();
  file.Design.Melt = State_->Melt();
  file.Material = State_->Material();
  file.Design.Profile = State_->Profile();
  file.Settings = State_->Settings();
  try {
    for (std::size_t i = 0; i < file.Design.Dies.size(); ++i) study::Conductance(file.Design.Dies[i], i + 1);
    // Zones that the file could not be read back with are not written.
    if (!file.Design.Profile.Zones.empty()) {
      try {
        screw::ValidateZones(file.Design.Profile.Zones, file.Design.Inputs[TInput::BarrelDiameter]);
      } catch (const screw::TScrewError& e) {
        throw std::runtime_error(ScrewErrorText(e, Form_.DecimalSeparator(), State_->Units()));
      }
    }
    design::SaveDesign(file, FsPath(path));
  } catch (const std::exception& error) {
    Message(QStringLiteral("The design was not saved to \"%1\": %2")
                .arg(QDir::toNativeSeparators(path), Utf8(error.what())));
    return false;
  }
  RememberRecent(path);
  return true;
}

void TMainMenu::ChooseAndOpenDesign() {
  const QString path = Presenter_.OpenFileName(&Form_, QStringLiteral("Open design"), kDesignFilter);
  if (!path.isEmpty()) OpenDesign(path);
}

void TMainMenu::ChooseAndSaveDesign() {
  const QString path =
      Presenter_.SaveFileName(&Form_, QStringLiteral("Save design as"), QStringLiteral("design.json"), kDesignFilter);
  if (!path.isEmpty()) SaveDesign(path);
}

QStringList TMainMenu::RecentDesigns() const {
  QStringList paths = ProgramSettings().value(kRecentKey).toStringList();
  paths.removeAll(QString());
  paths.removeDuplicates();
  return paths.mid(0, kRecentDesignCount);
}

void TMainMenu::StoreRecent(const QStringList& paths) {
  QSettings settings = ProgramSettings();
  settings.setValue(kRecentKey, paths.mid(0, kRecentDesignCount));
  settings.sync();
}

void TMainMenu::RememberRecent(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList paths = RecentDesigns();
  paths.removeAll(absolute);
  paths.prepend(absolute);
  StoreRecent(paths);
}

void TMainMenu::ForgetRecent(const QString& path) {
  QStringList paths = RecentDesigns();
  paths.removeAll(path);
  StoreRecent(paths);
}

bool TMainMenu::OpenRecent(const QString& path) {
  if (!QFileInfo(path).isFile()) {
    ForgetRecent(path);
    Message(QStringLiteral("The design \"%1\" is no longer there; it has been removed from the recent designs.")
                .arg(QDir::toNativeSeparators(path)));
    return false;
  }
  return OpenDesign(path);
}

void TMainMenu::FillRecentMenu() {
  RecentMenu->clear();
  const QStringList paths = RecentDesigns();
  int number = 1;
  for (const QString& path : paths) {
    QAction* action = RecentMenu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(QDir::toNativeSeparators(path)));
    connect(action, &QAction::triggered, this, [this, path] { OpenRecent(path); });
  }
  if (paths.isEmpty()) RecentMenu->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

QWidget* TMainMenu::MakeStudyWindow(TStudyWindowMaker TStudyWindowMakers::*maker) {
  QString error;
  const TStudyWindowMakers* makers = StudyWindowMakers(error);
  if (makers == nullptr) {
    Presenter_.Error(QStringLiteral("Morvane"), error);
    return nullptr;
  }
  PushInputs();
  return (makers->*maker)(*State_, Presenter_, &Form_);
}

QWidget* TMainMenu::Characteristics() {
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
  if (window == nullptr) return;
  window->show();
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
