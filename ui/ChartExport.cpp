#include "ui/ChartExport.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace morvane::ui {

QSize ChartExportSize(QChartView& view) {
  if (!view.isVisible() && view.size().width() < 600) view.resize(960, 600);
  return view.viewport()->size();
}

std::optional<QByteArray> ChartPng(QChartView& view, QSize size) {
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
    QPdfWriter pdf(&buffer);
    pdf.setTitle(view.chart()->title());
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    QPainter painter(&pdf);
    const QRect page = painter.viewport();
    // Keep the chart's proportions inside the page.
    const QSizeF target = QSizeF(size).scaled(QSizeF(page.size()), Qt::KeepAspectRatio);
    view.render(&painter, QRectF(QPointF(0, 0), target), view.viewport()->rect());
  }
  return bytes;
}

}  // namespace morvane::ui
