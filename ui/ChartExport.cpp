/*
 * Draws a chart view into PNG, SVG or PDF bytes and puts bytes into a file the user has named.
 * ExportFile asks for the path and reports, while the writer passed to it does the work;
 * WriteChart picks the drawing function and WriteWhole stores its result. Failures to write travel
 * as texts, an empty one meaning success, and the bytes are complete in memory before the file is
 * opened.
 */
#include "ui/ChartExport.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cstring>
#include <string>
#include <string_view>

#include "design/AtomicFile.h"
#include "ui/AppTitle.h"
#include "ui/DialogPresenter.h"

namespace morvane::ui {

TExportChoice ExportChoice(TExportKind kind, const QString& stem, const QString& csvCaption) {
  switch (kind) {
    case TExportKind::Png:
      return {QStringLiteral("Export PNG image"), stem + QStringLiteral(".png"), QStringLiteral("PNG images (*.png)")};
    case TExportKind::Svg:
      return {QStringLiteral("Export SVG drawing"), stem + QStringLiteral(".svg"),
              QStringLiteral("SVG drawings (*.svg)")};
    case TExportKind::Pdf:
      return {QStringLiteral("Export PDF document"), stem + QStringLiteral(".pdf"),
              QStringLiteral("PDF documents (*.pdf)")};
    case TExportKind::Csv:
      break;
  }
  // CSV arrives here from the switch. With the stem "profile" it offers profile.csv.
  return {csvCaption.isEmpty() ? QStringLiteral("Export plotted points") : csvCaption, stem + QStringLiteral(".csv"),
          QStringLiteral("CSV files (*.csv)")};
}

void ExportFile(QWidget* parent, TDialogPresenter& presenter, const TExportChoice& choice,
                const std::function<QString(const QString& path)>& write) {
  const QString path = presenter.SaveFileName(parent, choice.Caption, choice.Suggested, choice.Filter);
  if (path.isEmpty()) return;
  const QString error = write(path);
  if (!error.isEmpty()) presenter.Message(ApplicationTitle(), error);
}

QString WriteWhole(const QString& path, const QByteArray& bytes, const QString& what) {
  design::TAtomicFile file;
  // The chain stops at the first step that fails, and FailedStep is read for its name. An Error of
  // 0 adds no system text.
  if (!file.Open(QFile::encodeName(path).toStdString()) ||
      !file.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))) || !file.Commit()) {
    QString reason = QString::fromStdString(file.FailedStep());
    if (file.Error() != 0) reason += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(file.Error()));
    return QStringLiteral("%1 could not be written: %2").arg(what, reason);
  }
  return {};
}

QString WriteChartPng(QChartView& view, QSize size, const QString& path) {
  const std::optional<QByteArray> bytes = ChartPng(view, size);
  if (!bytes) return QStringLiteral("The PNG image could not be written: it could not be encoded");
  return WriteWhole(path, *bytes, QStringLiteral("The PNG image"));
}

QString WriteChart(QChartView& view, TExportKind kind, const QString& path) {
  switch (kind) {
    case TExportKind::Png:
      return WriteChartPng(view, ChartExportSize(view), path);
    case TExportKind::Svg:
      return WriteWhole(path, ChartSvg(view, ChartExportSize(view)), QStringLiteral("The SVG drawing"));
    case TExportKind::Pdf:
      return WriteWhole(path, ChartPdf(view, ChartExportSize(view)), QStringLiteral("The PDF document"));
    case TExportKind::Csv:
      break;
  }
  return QStringLiteral("A chart is not written as CSV");
}

QSize ChartExportSize(QChartView& view) {
  // Only a hidden view narrower than 600 is resized, and it keeps the new size: one of 100 x 30
  // becomes 960 x 600, while a visible view is left as it is.
  if (!view.isVisible() && view.size().width() < 600) view.resize(960, 600);
  return view.viewport()->size();
}

std::optional<QByteArray> ChartPng(QChartView& view, QSize size) {
  // Twice the pixels with a device pixel ratio of 2: a 960 x 600 view gives 1920 x 1200 pixels,
  // while the painter still counts in 960 x 600. The fill is needed because a new QImage holds
  // undefined pixels.
  QImage image(size * 2, QImage::Format_ARGB32);
  image.setDevicePixelRatio(2);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    view.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), view.viewport()->rect());
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return std::nullopt;
  return bytes;
}

QByteArray ChartSvg(QChartView& view, QSize size) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(view.chart()->title());
  {
    // The generator finishes the document when its painter ends, so the bytes are whole only after
    // this block.
    QPainter painter(&svg);
    view.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), view.viewport()->rect());
  }
  return bytes;
}

QByteArray ChartPdf(QChartView& view, QSize size) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // The painter is declared after the writer and so ends first. Both are gone before the bytes
    // are returned, which leaves the document finished.
    QPdfWriter pdf(&buffer);
    pdf.setTitle(view.chart()->title());
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    QPainter painter(&pdf);
    // The page in the writer's own units. On a page of 1400 x 1000 a 960 x 600 chart is drawn 1400
    // x 875, since its width meets the edge first.
    const QRect page = painter.viewport();
    // Keep the chart's proportions inside the page.
    const QSizeF target = QSizeF(size).scaled(QSizeF(page.size()), Qt::KeepAspectRatio);
    view.render(&painter, QRectF(QPointF(0, 0), target), view.viewport()->rect());
  }
  return bytes;
}

}  // namespace morvane::ui
