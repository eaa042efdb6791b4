/*
 * Checks the drive, folder and file lists against real folders on disk. A test fills a temporary
 * directory, points a widget or the whole form at it, then compares the entries shown and the
 * folders entered with what was put there. Much of this turns on the process's current directory,
 * which entering a folder or updating the file list changes, so the tests read it back with
 * QDir::currentPath(). The tests that build the form hand it a recording presenter, so message
 * boxes are counted instead of shown.
 */
#pragma once
// The drive selector, the directory list and the file list: what they list,
// and entering folders.
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include "tests/ui/UiTestSupport.h"
#include "ui/Artwork.h"
#include "ui/FileControls.h"
#include "ui/MorvaneMain.h"

using namespace morvane::ui;

namespace {

// Entry texts from top row to bottom, so a comparison with a literal list checks order as well as
// content.
QStringList Texts(const QListWidget& list) {
  QStringList texts;
  for (int i = 0; i < list.count(); ++i) texts << list.item(i)->text();
  return texts;
}

// A folder with ordinary, hidden and special entries.
void Populate(const QString& root) {
  // The names are created out of order, so a list that merely kept the order of creation would
  // fail the comparisons. The folder must be fresh, because mkfifo and QFile::link fail on a name
  // that exists.
  QDir dir(root);
  for (const char* name : {"b-file.txt", "A-file.txt", ".hidden.txt", "c file with blanks"}) {
    morvane::ui::test::WriteFile(dir.filePath(QString::fromLatin1(name)), "x");
  }
  for (const char* name : {"zeta", "Alpha", ".hidden-folder", "beta"}) dir.mkdir(QString::fromLatin1(name));
  // A failed QVERIFY returns from the enclosing function, so this helper has to return void. It
  // leaves only the helper; the calling test is marked as failed but runs on.
  QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("a-pipe"))).constData(), 0600) == 0);
  // The target is never created, so the link dangles and belongs in neither the file list nor the
  // folder list.
  QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("broken-link"))));
}

}  // namespace

// There is no shared fixture. Each test makes its own directory and declares it ahead of its
// widgets, so the folder is destroyed after them.
class TestFileControls : public QObject {
  Q_OBJECT
 private slots:
  void filesAreOrdinaryAndVisibleSortedByName() {
    test::TTempDirectory dir;
    Populate(dir.Path());
    QCOMPARE(ListedFiles(dir.Path()), (QStringList{"A-file.txt", "b-file.txt", "c file with blanks"}));
    TFileListBox list;
    list.SetDirectory(dir.Path());
    QCOMPARE(list.FileNames(), (QStringList{"A-file.txt", "b-file.txt", "c file with blanks"}));
  }

  void foldersAreVisibleSortedByName() {
    test::TTempDirectory dir;
    Populate(dir.Path());
    QCOMPARE(ListedFolders(dir.Path()), (QStringList{"Alpha", "beta", "zeta"}));
  }

  void directoryListShowsTheChainThenSubfolders() {
    test::TTempDirectory dir;
    Populate(dir.Path());
    TDirectoryListBox list;
    list.ShowDirectory(dir.Path());
    QStringList expected;
    // Skipping empty parts drops the empty string before the leading slash, and the root is put
    // back as its own row. For /tmp/x the rows are "/", "tmp", "x", "Alpha", "beta", "zeta".
    QStringList chain = dir.Path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    expected << QStringLiteral("/") << chain << QStringList{"Alpha", "beta", "zeta"};
    QCOMPARE(Texts(list), expected);
    // The current folder is the selected entry.
    QCOMPARE(TDirectoryListBox::PathOf(list.currentItem()), dir.Path());
    QCOMPARE(TDirectoryListBox::PathOf(list.item(0)), QStringLiteral("/"));
  }

  void fileListIsReadOnlyWhenAsked() {
    test::TTempDirectory dir;
    TFileListBox list;
    list.SetDirectory(dir.Path());
    // Written after SetDirectory has read the folder, so the list must stay empty until Update
    // reads it again.
    test::WriteFile(dir.FilePath(QStringLiteral("new.txt")), "x");
    QVERIFY(list.FileNames().isEmpty());
    list.Update();
    QCOMPARE(list.FileNames(), QStringList{"new.txt"});
  }

  void updateMakesTheListsFolderCurrentAgain() {
    test::TTempDirectory dir;
    QDir(dir.Path()).mkdir(QStringLiteral("other"));
    TFileListBox list;
    list.SetDirectory(dir.Path());
    // Moves the process away behind the list's back; Update must return to the folder the list was
    // given, not list the one that is current now.
    QDir::setCurrent(dir.FilePath(QStringLiteral("other")));
    list.Update();
    QCOMPARE(QDir::currentPath(), dir.Path());
  }

  void enteringAFolderMakesItCurrent() {
    test::TTempDirectory dir;
    QDir(dir.Path()).mkdir(QStringLiteral("sub"));
    TDirectoryListBox list;
    list.ShowDirectory(dir.Path());
    // Attached after ShowDirectory, so the count covers the call to EnterDirectory alone.
    QSignalSpy entered(&list, &TDirectoryListBox::DirectoryEntered);
    QVERIFY(list.EnterDirectory(dir.FilePath(QStringLiteral("sub"))));
    QCOMPARE(QDir::currentPath(), dir.FilePath(QStringLiteral("sub")));
    QCOMPARE(entered.count(), 1);
    QCOMPARE(list.Directory(), dir.FilePath(QStringLiteral("sub")));
    // Up the chain again.
    QVERIFY(list.EnterDirectory(dir.Path()));
    QCOMPARE(QDir::currentPath(), dir.Path());
  }

  void folderThatCannotBeEnteredKeepsTheCurrentOne_data() {
    QTest::addColumn<QString>("target");
    // Nothing named "gone" is ever created, while plain.txt exists but is no folder: two different
    // reasons for the same refusal.
    QTest::newRow("removed") << "gone";
    QTest::newRow("a file") << "plain.txt";
  }
  void folderThatCannotBeEnteredKeepsTheCurrentOne() {
    QFETCH(QString, target);
    test::TTempDirectory dir;
    test::WriteFile(dir.FilePath(QStringLiteral("plain.txt")), "x");
    TDirectoryListBox list;
    list.ShowDirectory(dir.Path());
    QSignalSpy failed(&list, &TDirectoryListBox::EnterFailed);
    QVERIFY(!list.EnterDirectory(dir.FilePath(target)));
    QCOMPARE(failed.count(), 1);
    // The signal's first argument has to name the folder that was refused.
    QVERIFY(failed.at(0).at(0).toString().contains(target));
    QCOMPARE(QDir::currentPath(), dir.Path());
    QCOMPARE(list.Directory(), dir.Path());
  }

  // In the window: a folder removed after it was listed gives an error box,
  // and the current directory stays.
  void windowShowsTheErrorOfAFolderThatWentAway() {
    test::TTempDirectory dir;
    QDir(dir.Path()).mkdir(QStringLiteral("sub"));
    test::TModalGuard guard;
    test::TRecordingPresenter presenter;
    TForm1 form(&presenter);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The form is given no folder, yet must already list "sub", so the directory has to be set up
    // before the form is built. With no match, value(0) gives null, which the next check catches.
    QListWidgetItem* sub = form.DirectoryListBox1->findItems(QStringLiteral("sub"), Qt::MatchExactly).value(0);
    QVERIFY(sub);
    // Removed only after the form has listed it, so the row stays and the double click meets a
    // missing folder.
    QVERIFY(QDir(dir.Path()).rmdir(QStringLiteral("sub")));
    test::DoubleClickItem(form.DirectoryListBox1, sub);
    QCOMPARE(presenter.Boxes.size(), std::size_t{1});
    QCOMPARE(presenter.Boxes.front().What, test::TShownBox::Error);
    QCOMPARE(QDir::currentPath(), dir.Path());
    QVERIFY(guard.Unexpected().isEmpty());
  }

  void hiddenEntriesNeverAppearInTheWindow() {
    test::TTempDirectory dir;
    Populate(dir.Path());
    test::TModalGuard guard;
    test::TRecordingPresenter presenter;
    TForm1 form(&presenter);
    TFinishForm finish;
    form.SetFinishForm(&finish);
    QCOMPARE(form.FileListBox1->FileNames(), (QStringList{"A-file.txt", "b-file.txt", "c file with blanks"}));
    QVERIFY(Texts(*form.DirectoryListBox1).filter(QStringLiteral("hidden")).isEmpty());
    // Added after the form's first listing, so the later reading that picks up result.txt must
    // leave out hidden names too.
    test::WriteFile(dir.FilePath(QStringLiteral(".also-hidden")), "x");
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(presenter.FinishedCount, 1);
    // The test never calls Update itself: the run started by the OK button must refresh the list.
    QCOMPARE(form.FileListBox1->FileNames(),
             (QStringList{"A-file.txt", "b-file.txt", "c file with blanks", "result.txt"}));
    QVERIFY(guard.Unexpected().isEmpty());
  }

  // The pictures beside the entries are the painted drive, open-folder and
  // closed-folder pictures, pixel for pixel: the current folder and the
  // chain above it open, the subfolders closed.
  void entriesCarryTheirPictures() {
    test::TTempDirectory dir;
    Populate(dir.Path());
    TDirectoryListBox folders;
    folders.ShowDirectory(dir.Path());
    TDriveComboBox drives;
    drives.ShowDriveOf(dir.Path());
    const struct {
      const char* Entry;
      QIcon Shown;
      QImage Picture;
    } cases[] = {
        {"the current folder", folders.currentItem()->icon(), FolderGlyph(true)},
        {"the root", folders.item(0)->icon(), FolderGlyph(true)},
        {"a subfolder", folders.item(folders.count() - 1)->icon(), FolderGlyph(false)},
        {"a drive", drives.itemIcon(drives.currentIndex()), DriveGlyph()},
    };
    // QImage's comparison also takes in the pixel format, hence the conversion to ARGB32 first.
    // The entry's name is the failure message, since all four cases share these two checks.
    for (const auto& c : cases) {
      QVERIFY2(c.Shown.availableSizes() == QList<QSize>{QSize(16, 16)}, c.Entry);
      QVERIFY2(c.Shown.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32) == c.Picture, c.Entry);
    }
    // Were the two pictures equal, the checks above could not tell an open folder from a closed
    // one.
    QVERIFY(FolderGlyph(true) != FolderGlyph(false));
  }

  void drivesIncludeTheRootAndTheCurrentVolume() {
    const QStringList drives = AvailableDrives();
    QVERIFY(drives.contains(QStringLiteral("/")));
    // Plain QString order, in which "/" comes before the longer paths that begin with it.
    QVERIFY(std::is_sorted(drives.begin(), drives.end()));
    test::TTempDirectory dir;
    TDriveComboBox combo;
    combo.ShowDriveOf(dir.Path());
    QVERIFY(!combo.Drive().isEmpty());
    // The drive shown must be a leading part of the folder's path, such as "/" or "/tmp" for
    // /tmp/x.
    QVERIFY(dir.Path().startsWith(combo.Drive()));
  }

  void choosingTheRootDriveEntersIt() {
    test::TTempDirectory dir;
    test::TModalGuard guard;
    test::TRecordingPresenter presenter;
    TForm1 form(&presenter);
    // "/" holds the temporary folder only when no other volume is mounted
    // over it; choosing it then keeps the folder, otherwise enters "/".
    const int root = form.DriveComboBox1->findData(QStringLiteral("/"));
    QVERIFY(root >= 0);
    const QString holder = form.DriveComboBox1->Drive();
    // Emitted directly, without changing the box's selection, so only the form's response is
    // tested. If the box showed "/" the temporary folder stays current; if it showed "/tmp", "/"
    // becomes current.
    emit form.DriveComboBox1->DriveChosen(QStringLiteral("/"));
    QCOMPARE(QDir::currentPath(), holder == QLatin1String("/") ? dir.Path() : QStringLiteral("/"));
    // Both lists must follow the process's current directory, whichever way the choice went.
    QCOMPARE(form.DirectoryListBox1->Directory(), QDir::currentPath());
    QCOMPARE(form.FileListBox1->Directory(), QDir::currentPath());
    QVERIFY(presenter.Boxes.empty());
  }
};
