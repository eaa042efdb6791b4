/*
 * Drives the guide window through its public list and browser, and judges it by what these hold.
 * Three of the tests build the guide directly from a path, while the menu test reaches it through
 * the main window's action. Every test makes its own window on the stack, so it closes when the
 * test ends.
 */
#pragma once
// The user guide: made from the README when the program is built, found
// beside the program, its sections listed, its pictures the guide's own
// files, nothing from a network.
#include <QAction>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include "tests/ui/UiTestSupport.h"
#include "ui/MorvaneMain.h"
#include "ui/UserGuide.h"

using namespace morvane::ui;

class TestUserGuide : public QObject {
  Q_OBJECT
 private slots:
  void listsTheReadmesSections() {
    const QString path = UserGuidePath();
    QVERIFY2(!path.isEmpty(), "no user guide beside the program");
    TUserGuide guide(path);
    QVERIFY(guide.Loaded());
    QStringList sections;
    for (int i = 0; i < guide.Sections->count(); ++i) sections << guide.Sections->item(i)->text();
    // Entries are matched whole, so the four leading spaces, the indent of a subsection in the
    // list, count.
    for (const QString& section : {QStringLiteral("The window"), QStringLiteral("Units"),
                                   QStringLiteral("    A worked fit"), QStringLiteral("Numbers you can trust")}) {
      QVERIFY2(sections.contains(section), qPrintable(section));
    }
    // Choosing a section shows it.
    guide.resize(800, 500);
    guide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&guide));
    // The last row is chosen because its section lies far down the text: a view still at the top
    // has scroll value 0 and fails.
    guide.Sections->setCurrentRow(guide.Sections->count() - 1);
    QVERIFY(guide.Browser->verticalScrollBar()->value() > 0);
  }

  void picturesAreLocalAndNothingComesFromANetwork() {
    TUserGuide guide(UserGuidePath());
    QVERIFY(guide.Loaded());
    const QByteArray picture =
        guide.Browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("docs/characteristics.png")))
            .toByteArray();
    // A failed load gives an empty array, which fails here too.
    QVERIFY(picture.startsWith("\x89PNG"));
    QVERIFY(
        !guide.Browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("https://example.org/x.png")))
             .isValid());
  }

  // Help > User guide (F1) opens it beside the main window.
  void helpMenuOpensTheGuide() {
    // Declared before the form, so it is destroyed after the form that holds its pointer.
    test::TRecordingPresenter presenter;
    TForm1 form(&presenter);
    auto* action = form.findChild<QAction*>(QStringLiteral("UserGuideAction"));
    QVERIFY(action);
    // HelpContents stands for the platform's own help key.
    QCOMPARE(action->shortcut(), QKeySequence(QKeySequence::HelpContents));
    action->trigger();
    auto* guide = form.findChild<TUserGuide*>();
    QVERIFY(guide);
    QVERIFY(guide->isVisible());
    QVERIFY(guide->Loaded());
    action->trigger();  // again: the same window
    // The search covers the form's whole child tree, so a second guide, even a hidden one, would
    // make this 2.
    QCOMPARE(form.findChildren<TUserGuide*>().size(), 1);
  }

  void saysSoWhenThereIsNoGuide() {
    TUserGuide guide(QStringLiteral("/nonexistent/user-guide.html"));
    QVERIFY(!guide.Loaded());
    QVERIFY(guide.Browser->toPlainText().contains(QStringLiteral("not found")));
    QCOMPARE(guide.Sections->count(), 0);
  }
};
