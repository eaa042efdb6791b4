/*
 * Checks the painted images by their pixels, then the window that shows them. Colours gathers the
 * distinct opaque colours of an image; the diagram test looks for required ones in that set, and
 * the icon test limits its size.
 */
#pragma once
// The painted pictures: sizes, the diagram's colours, the icon's palette.
#include <QLabel>
#include <QSet>
#include <QTest>

#include "tests/ui/UiTestSupport.h"
#include "ui/Artwork.h"
#include "ui/MorvaneMain.h"

using namespace morvane::ui;

namespace {

QSet<QRgb> Colours(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      // Pixels with any transparency are left out, so the icon's limit of sixteen counts opaque
      // colours only.
      if (qAlpha(c) == 255) colours.insert(c);
    }
  }
  return colours;
}

}  // namespace

class TestArtwork : public QObject {
  Q_OBJECT
 private slots:
  void diagramSizeAndColours() {
    const QImage diagram = ScrewDiagram();
    QCOMPARE(diagram.size(), QSize(250, 213));
    QVERIFY(!diagram.hasAlphaChannel());
    QCOMPARE(diagram.pixelColor(0, 0), kDiagramGround);
    QCOMPARE(diagram.pixelColor(249, 212), kDiagramGround);
    const QSet<QRgb> colours = Colours(diagram);
    for (const QColor& expected : {QColor(Qt::black), QColor(Qt::white), kDarkGrey, kLightGrey}) {
      QVERIFY2(colours.contains(expected.rgb()), qPrintable(expected.name()));
    }
  }

  void barrelBarsAreHatched() {
    // Inside each bar, black hatching alternates with the white fill.
    const QImage diagram = ScrewDiagram();
    // One row through each bar, 160 pixels from x = 40 to 199; each comparison adds 1 or 0, and a
    // row needs at least 11 of both colours.
    for (int y : {51, 171}) {
      int black = 0, white = 0;
      for (int x = 40; x < 200; ++x) {
        const QColor c = diagram.pixelColor(x, y);
        black += c == QColor(Qt::black);
        white += c == QColor(Qt::white);
      }
      QVERIFY2(black > 10 && white > 10, qPrintable(QString::number(y)));
    }
  }

  void iconIs32By32InSixteenColours() {
    const QImage icon = ProgramIcon();
    QCOMPARE(icon.size(), QSize(32, 32));
    QVERIFY(Colours(icon).size() <= 16);
  }

  void glyphs() {
    QCOMPARE(OkGlyph().size(), QSize(16, 16));
    QCOMPARE(CloseGlyph().size(), QSize(16, 16));
  }

  void windowShowsTheDiagramUnscaled() {
    test::TTempDirectory dir;
    test::TRecordingPresenter presenter;
    TForm1 form(&presenter);
    QCOMPARE(form.Image1->pixmap().size(), QSize(250, 213));
    // The label is one pixel narrower than the picture, so with scaling off one of the 250 columns
    // does not fit.
    QCOMPARE(form.Image1->size(), QSize(249, 213));
    QVERIFY(!form.Image1->hasScaledContents());
    // On an empty list value(0) gives an invalid size, so a missing icon fails the comparison.
    QCOMPARE(form.windowIcon().availableSizes().value(0), QSize(32, 32));
  }
};
