/*
 * Checks how a program path becomes a title, which decimal separator a locale gives, and that the
 * font helper sets a pixel size. Qt Test calls a function ending in _data first, then runs its
 * partner once per row, so QFETCH names and types must match the columns.
 */
#pragma once
// The application title and the locale's decimal separator: plain functions,
// tested without a window.
#include <QLocale>
#include <QTest>

#include "ui/AppTitle.h"

using namespace morvane::ui;

class TestAppTitle : public QObject {
  Q_OBJECT
 private slots:
  void titleFromProgramFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::newRow("linux program") << "/usr/bin/morvane"
                                   << "morvane";
    // Folder and suffix go, and only the first letter keeps its case: MORVANE becomes Morvane,
    // while mOrVaNe below gives morvane.
    QTest::newRow("windows program") << "C:/Programs/MORVANE.EXE"
                                     << "Morvane";
    QTest::newRow("cut at the first full stop") << "/opt/Morvane.bin.old"
                                                << "Morvane";
    QTest::newRow("mixed case") << "mOrVaNe"
                                << "morvane";
    // Nothing stands before the first full stop, so the title is empty.
    QTest::newRow("leading full stop") << "/tmp/.morvane"
                                       << "";
    QTest::newRow("one letter") << "m"
                                << "m";
  }
  void titleFromProgramFile() {
    QFETCH(QString, file);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitleFromFileName(file), title);
  }

  void decimalSeparator_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<char>("separator");
    QTest::newRow("C") << "C" << '.';
    QTest::newRow("English") << "en_US" << '.';
    QTest::newRow("German") << "de_DE" << ',';
    QTest::newRow("French") << "fr_FR" << ',';
  }
  void decimalSeparator() {
    QFETCH(QString, locale);
    QFETCH(char, separator);
    QCOMPARE(DecimalSeparatorOf(QLocale(locale)), separator);
  }

  void uiFontHasThePixelSize() {
    QCOMPARE(UiFont(12).pixelSize(), 12);
    QCOMPARE(UiFont(15).pixelSize(), 15);
    QVERIFY(UiFont(12).families().contains(QStringLiteral("IPAPGothic")));
  }
};
