/*
 * Drives the completion dialog, and the window's own boxes, through real nested event loops. A
 * modal call does not return until its box closes, so a test that has to act on one queues a
 * zero-delay timer first and then makes the blocking call; the callback runs inside the modal's
 * loop, looks at the box and closes it. What it saw comes back through captured locals that are
 * checked after the call returns. A modal guard runs alongside in the dialog tests to collect
 * boxes nobody expected, and the last test leaves the closing to it.
 */
#pragma once
// The completion dialog: its look, every way of closing it, and the real
// dialog shown by real runs (closed from a timer, never left hanging).
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "MorvaneVersion.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AppTitle.h"
#include "ui/CalcFinished.h"
#include "ui/FileControls.h"
#include "ui/MorvaneMain.h"

using namespace morvane::ui;

class TestFinishForm : public QObject {
  Q_OBJECT
 private slots:
  void layoutAndTexts() {
    TFinishForm form;
    QVERIFY(form.isHidden());
    QCOMPARE(form.windowTitle(), QStringLiteral("Finsh"));
    QCOMPARE(form.size(), QSize(322, 179));
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(form.Panel1->geometry(), QRect(16, 16, 289, 49));
    QCOMPARE(form.Label1->text(), QStringLiteral("Calculation is successfully finished !"));
    QCOMPARE(form.Label1->pos(), QPoint(25, 16));
    QCOMPARE(form.Label1->font().pixelSize(), 16);
    QCOMPARE(form.Label1->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // The whole message fits inside the panel.
    QVERIFY(form.Label1->geometry().right() < form.Panel1->width());
    // A label can be narrower than its text and clip it, so fitting in the panel is not enough:
    // the width the text asks for is compared too.
    QVERIFY(form.Label1->sizeHint().width() <= form.Label1->width());
    QCOMPARE(form.Label2->pos(), QPoint(130, 104));
    QCOMPARE(form.Label2->font().pixelSize(), 15);
    QCOMPARE(form.Label2->text(), QStringLiteral(MORVANE_RELEASE_DATE));
    // Three dotted numbers without leading zeros: "2024.3.7" matches, "2024.03.07" does not.
    QVERIFY(QRegularExpression(QStringLiteral("^[1-9][0-9]*\\.[1-9][0-9]?\\.[1-9][0-9]?$"))
                .match(form.Label2->text())
                .hasMatch());
    QCOMPARE(form.BitBtn1->geometry(), QRect(120, 136, 73, 25));
    QCOMPARE(form.BitBtn1->text(), QStringLiteral("OK"));
    QVERIFY(form.BitBtn1->isDefault());
  }

  void closesEveryWay_data() {
    // The string picks the branch in closesEveryWay(). A new row needs a branch of its own, or
    // nothing would close the dialog.
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter") << "enter";
    QTest::newRow("keypad Enter") << "keypad";
    QTest::newRow("OK clicked") << "click";
    QTest::newRow("close box / Alt+F4") << "close";
    QTest::newRow("escape") << "escape";
  }
  void closesEveryWay() {
    QFETCH(QString, how);
    TFinishForm form;
    test::TModalGuard guard({&form});
    bool acted = false;
    // Queued before exec(), so it fires inside the dialog's own loop. Capturing locals by
    // reference works because exec() keeps this stack frame alive until the dialog closes.
    QTimer::singleShot(0, &form, [&] {
      acted = test::WhenModalShown(&form, [&] {
        if (how == QLatin1String("enter")) QTest::keyClick(&form, Qt::Key_Return);
        if (how == QLatin1String("keypad")) QTest::keyClick(&form, Qt::Key_Enter, Qt::KeypadModifier);
        if (how == QLatin1String("click")) QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        if (how == QLatin1String("close")) form.close();
        if (how == QLatin1String("escape")) QTest::keyClick(&form, Qt::Key_Escape);
      });
      if (!acted) form.reject();  // never leave the test hanging
    });
    form.exec();
    QVERIFY(acted);
    QVERIFY(form.isHidden());
    QVERIFY(guard.Unexpected().isEmpty());
  }

  // The real dialog, shown by two real runs of the window: the same dialog
  // each time, and the file list shows the report after it closed.
  void realRunsShowTheSameDialogTwice() {
    // The directory has to start without a result.txt: the count at the end expects the first
    // run's listing to lack it.
    test::TTempDirectory dir;
    TForm1* form = new TForm1();  // the window's own modal boxes
    TFinishForm finish;
    form->SetFinishForm(&finish);
    test::TModalGuard guard({&finish});
    form->show();

    QList<QWidget*> shown;
    QStringList listedWhileShown;
    for (int run = 1; run <= 2; ++run) {
      // A single-shot timer serves one dialog, so each run queues its own.
      QTimer::singleShot(0, form, [&] {
        const bool came = test::WhenModalShown(&finish, [&] {
          shown << QApplication::activeModalWidget();
          listedWhileShown << form->FileListBox1->FileNames();
          QTest::keyClick(&finish, Qt::Key_Return);
        });
        if (!came) finish.reject();
      });
      QTest::keyClick(form->Edit1, Qt::Key_Return);
      // One entry more per run: a dialog that did not come leaves the list short.
      QCOMPARE(shown.size(), run);
      QVERIFY(finish.isHidden());
      QVERIFY(form->FileListBox1->FileNames().contains(QStringLiteral("result.txt")));
    }
    QCOMPARE(shown.value(0), &finish);
    QCOMPARE(shown.value(1), &finish);
    QCOMPARE(listedWhileShown.count(QStringLiteral("result.txt")), 1);  // only the second run saw the first's report
    QCOMPARE(finish.windowTitle(), QStringLiteral("Finsh"));
    QVERIFY(guard.Unexpected().isEmpty());
    // Deleted while the dialog it was given a pointer to still exists.
    delete form;
  }

  // The real boxes the window shows: caption, icon and text, and centred on
  // the screen rather than over the window.
  void realBoxesOfTheWindow_data() {
    QTest::addColumn<QString>("edit1");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");
    QTest::newRow("rejected input") << "x" << int(QMessageBox::NoIcon)
                                    << "Input data is not proper, change and try again!";
    // An empty text leaves the wording open; the test then asks only for some text.
    QTest::newRow("floating-point fault") << "0" << int(QMessageBox::Critical) << "";
  }
  void realBoxesOfTheWindow() {
    QFETCH(QString, edit1);
    QFETCH(int, icon);
    QFETCH(QString, text);
    test::TTempDirectory dir;
    TForm1 form;
    TFinishForm finish;
    form.SetFinishForm(&finish);
    form.Edit1->setText(edit1);
    QMessageBox* seen = nullptr;
    QString caption, shownText;
    // No icon has the value -1, so a callback that never ran cannot pass for NoIcon, which is 0.
    int shownIcon = -1;
    bool centred = false;
    // The box is created inside the run, so there is no pointer to wait on; the callback polls for
    // any active QMessageBox. Caption, text and icon are copied before the key press, since the
    // box may be gone afterwards, and later `seen` is only tested for null.
    QTimer::singleShot(0, &form, [&] {
      const bool came = QTest::qWaitFor(
          [&] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 10000);
      if (!came) return;
      seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      caption = seen->windowTitle();
      shownText = seen->text();
      shownIcon = int(seen->icon());
      const QRect screen = seen->screen()->availableGeometry();
      // The tolerance is the sum of both offsets: 2 across and 2 down passes, 3 and 2 fails.
      centred = (seen->frameGeometry().center() - screen.center()).manhattanLength() <= 4;
      QTest::keyClick(seen, Qt::Key_Return);
    });
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    QVERIFY(seen);
    QCOMPARE(caption, ApplicationTitle());
    QCOMPARE(shownIcon, icon);
    if (!text.isEmpty()) QCOMPARE(shownText, text);
    QVERIFY(!shownText.isEmpty());
    QVERIFY(centred);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(form.isEnabled());
  }

  // The real message box of a rejected input, closed by the guard: the run
  // shows it once and nothing else.
  void realMessageBoxOfABadInput() {
    test::TTempDirectory dir;
    TForm1 form;
    TFinishForm finish;
    form.SetFinishForm(&finish);
    // With no dialog listed as expected, the message box itself is what the guard records.
    test::TModalGuard guard;
    form.Edit2->setText(QStringLiteral("abc"));
    QTest::keyClick(form.Edit2, Qt::Key_Return);
    QCOMPARE(guard.Unexpected().size(), 1);
    QVERIFY(guard.Unexpected().front().startsWith(QStringLiteral("QMessageBox")));
    QVERIFY(QDir(dir.Path()).entryList(QDir::Files).isEmpty());
  }
};
