#pragma once
// The three linked controls that choose where the report goes:
//
//   TDriveComboBox --chosen volume--> TDirectoryListBox --entered folder--> TFileListBox
//
// The directory a folder was entered into is the process's current
// directory, against which the report's name resolves. The file list is read
// when its directory is handed to it and again only when Update() is called.

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>

namespace morvane::ui {

// Entering a folder: makes it the process's current directory. Returns an
// empty string on success, otherwise the reason, and the current directory
// stays as it was.
QString EnterFolder(const QString& path);

// On Linux: the filesystem root and every mounted volume that is ready, by
// their mount points, sorted; on Windows: the drives.
QStringList AvailableDrives();

// The ordinary, non-hidden files of `dir` sorted by name (no folders, no
// devices, sockets or pipes).
QStringList ListedFiles(const QString& dir);

// The subfolders of `dir` that are not hidden, sorted by name.
QStringList ListedFolders(const QString& dir);

class TDriveComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TDriveComboBox(QWidget* parent = nullptr);
  // Re-reads the volumes and selects the one holding `dir`.
  void ShowDriveOf(const QString& dir);
  QString Drive() const;

 signals:
  // The user picked a volume.
  void DriveChosen(const QString& root);
};

class TDirectoryListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TDirectoryListBox(QWidget* parent = nullptr);
  // Shows `dir` as the chain of folders from its root down to it, followed by
  // its subfolders.
  void ShowDirectory(const QString& dir);
  QString Directory() const { return Directory_; }
  // Makes `dir` the current directory and shows it; on failure emits
  // EnterFailed and changes nothing.
  bool EnterDirectory(const QString& dir);
  // The folder an entry stands for.
  static QString PathOf(const QListWidgetItem* item);

 signals:
  void DirectoryEntered(const QString& dir);
  void EnterFailed(const QString& message);

 private:
  QString Directory_;
};

class TFileListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TFileListBox(QWidget* parent = nullptr);
  // Shows the files of `dir`.
  void SetDirectory(const QString& dir);
  QString Directory() const { return Directory_; }
  // Reads the directory again and makes it the current directory once more.
  void Update();
  QStringList FileNames() const;

 private:
  QString Directory_;
};

}  // namespace morvane::ui
