// morvane-chart-render IN.svg OUT.png|OUT.pdf
//
// Converts a chart written by `morvane-cli chart` to PNG (twice the SVG's
// size, on white) or PDF (the SVG's size in points, vector), headless on the
// offscreen platform. A program of its own so that the command line never
// loads Qt; it runs it only for PNG and PDF.
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtSvg/QSvgRenderer>
#include <cstdio>

namespace {

constexpr int kPngScale = 2;

// Qt's own notices (a missing XDG_RUNTIME_DIR, font fallbacks) are not the
// user's business here; only real failures are reported.
void QuietMessages(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "morvane-chart-render: %s\n", message.toLocal8Bit().constData());
}

int Fail(const QString& message) {
  std::fprintf(stderr, "morvane-chart-render: %s\n", message.toLocal8Bit().constData());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Headless whatever the environment says: no display is needed or used.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietMessages);
  const QGuiApplication app(argc, argv);
  if (argc != 3) return Fail("usage: morvane-chart-render IN.svg OUT.png|OUT.pdf");
  const QString input = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);

  QSvgRenderer svg(input);
  if (!svg.isValid()) return Fail(QStringLiteral("cannot read the SVG \"%1\"").arg(input));
  const QSize size = svg.defaultSize();
  if (size.isEmpty()) return Fail(QStringLiteral("the SVG \"%1\" has no size").arg(input));

  if (output.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
    QImage image(size * kPngScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::TextAntialiasing);
      svg.render(&painter);
    }
    if (!image.save(output, "PNG")) return Fail(QStringLiteral("cannot write \"%1\"").arg(output));
    return 0;
  }
  if (output.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
    {
      QFile file(output);
      if (!file.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("cannot write \"%1\": %2").arg(output, file.errorString()));
    }
    QPdfWriter pdf(output);
    pdf.setCreator(QStringLiteral("Morvane"));
    pdf.setTitle(QStringLiteral("Characteristic"));
    pdf.setResolution(72);  // one SVG unit a point
    pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(size), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&pdf)) return Fail(QStringLiteral("cannot write \"%1\"").arg(output));
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    if (!painter.end()) return Fail(QStringLiteral("cannot write \"%1\"").arg(output));
    return 0;
  }
  return Fail(QStringLiteral("\"%1\" is neither .png nor .pdf").arg(output));
}
