#include "ui/FileControls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QStorageInfo>
#include <QStyledItemDelegate>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ui/Artwork.h"

namespace morvane::ui {
namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIndentPerLevel = 8;
constexpr int kFolderItemHeight = 16;
constexpr int kFileItemHeight = 12;

QString Normalised(const QString& dir) { return QDir::cleanPath(QDir(dir).absolutePath()); }

// Shifts each folder entry to the right by its depth in the chain, so the
// list reads as a path from the root down.
class TIndentDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem shifted(option);
    shifted.rect.adjust(index.data(kDepthRole).toInt() * kIndentPerLevel, 0, 0, 0);
    QStyledItemDelegate::paint(painter, shifted, index);
  }
};

// The 16-pixel pictures of a drive and of an open and a closed folder,
// painted in code. Asking the style for them instead walks the desktop's icon
// theme and has every image plugin loaded to decode a PNG, the largest single
// cost of opening the window.
QIcon GlyphIcon(const QImage& image) { return QIcon(QPixmap::fromImage(image)); }

}  // namespace

QString EnterFolder(const QString& path) {
  std::error_code ec;
  const std::filesystem::path target(QFile::encodeName(path).toStdString());
  if (!std::filesystem::is_directory(target, ec)) {
    return QStringLiteral("Cannot enter the folder \"%1\": %2.")
        .arg(path, ec ? QString::fromLocal8Bit(ec.message().c_str()) : QStringLiteral("it is not a folder"));
  }
  std::filesystem::current_path(target, ec);
  if (ec) {
    return QStringLiteral("Cannot enter the folder \"%1\": %2.")
        .arg(path, QString::fromLocal8Bit(ec.message().c_str()));
  }
  return {};
}

QStringList AvailableDrives() {
  QStringList drives;
  for (const QFileInfo& drive : QDir::drives()) drives << Normalised(drive.absoluteFilePath());
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    // Containers bind single files over others; only folders can be entered.
    if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir()) {
      drives << Normalised(volume.rootPath());
    }
  }
  drives.removeDuplicates();
  std::sort(drives.begin(), drives.end());
  return drives;
}

QStringList ListedFiles(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase); }

QStringList ListedFolders(const QString& dir) {
  return QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// ---------------------------------------------------------------- drives

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
  setFocusPolicy(Qt::ClickFocus);
  connect(this, &QComboBox::activated, this, [this](int index) { emit DriveChosen(itemData(index).toString()); });
}

void TDriveComboBox::ShowDriveOf(const QString& dir) {
  const QSignalBlocker blocker(this);
  clear();
  const QStringList drives = AvailableDrives();
  const QIcon drive = GlyphIcon(DriveGlyph());
  for (const QString& root : drives) addItem(drive, root, root);
  const QString holder = Normalised(QStorageInfo(dir).rootPath());
  const int at = findData(holder);
  setCurrentIndex(at >= 0 ? at : 0);
}

QString TDriveComboBox::Drive() const { return currentData().toString(); }

// ---------------------------------------------------------------- folders

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
  setFocusPolicy(Qt::ClickFocus);
  setItemDelegate(new TIndentDelegate(this));
  setUniformItemSizes(true);
  // A double click enters a folder; a single click only selects it.
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { EnterDirectory(PathOf(item)); });
}

QString TDirectoryListBox::PathOf(const QListWidgetItem* item) {
  return item ? item->data(kPathRole).toString() : QString();
}

void TDirectoryListBox::ShowDirectory(const QString& dir) {
  Directory_ = Normalised(dir);
  clear();
  const QIcon open = GlyphIcon(FolderGlyph(true));
  const QIcon closed = GlyphIcon(FolderGlyph(false));
  const auto add = [this](const QIcon& icon, const QString& text, const QString& path, int depth) {
    auto* item = new QListWidgetItem(icon, text, this);
    item->setData(kPathRole, path);
    item->setData(kDepthRole, depth);
    item->setSizeHint(QSize(0, kFolderItemHeight));
    return item;
  };

  // The chain from the root down to the current folder.
  QStringList chain;
  for (QDir d(Directory_);;) {
    chain.prepend(d.absolutePath());
    if (d.isRoot() || !d.cdUp()) break;
  }
  int depth = 0;
  QListWidgetItem* current = nullptr;
  for (const QString& path : chain) {
    const QString name = QDir(path).isRoot() ? QDir::toNativeSeparators(path) : QFileInfo(path).fileName();
    current = add(open, name, path, depth++);
  }
  // Then the current folder's subfolders.
  const QDir here(Directory_);
  for (const QString& name : ListedFolders(Directory_)) add(closed, name, here.absoluteFilePath(name), depth);
  if (current) setCurrentItem(current);
}

bool TDirectoryListBox::EnterDirectory(const QString& dir) {
  const QString problem = EnterFolder(dir);
  if (!problem.isEmpty()) {
    emit EnterFailed(problem);
    return false;
  }
  ShowDirectory(QDir::currentPath());
  emit DirectoryEntered(Directory_);
  return true;
}

// ---------------------------------------------------------------- files

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
  setFocusPolicy(Qt::ClickFocus);
  setUniformItemSizes(true);
}

void TFileListBox::SetDirectory(const QString& dir) {
  Directory_ = Normalised(dir);
  clear();
  for (const QString& name : ListedFiles(Directory_)) {
    auto* item = new QListWidgetItem(name, this);
    item->setSizeHint(QSize(0, kFileItemHeight));
  }
}

void TFileListBox::Update() {
  // The list's folder becomes the current directory once more; if it has
  // gone in the meantime the current directory stays where it is.
  EnterFolder(Directory_);
  SetDirectory(Directory_);
}

QStringList TFileListBox::FileNames() const {
  QStringList names;
  for (int i = 0; i < count(); ++i) names << item(i)->text();
  return names;
}

}  // namespace morvane::ui
