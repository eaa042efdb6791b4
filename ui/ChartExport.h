#pragma once
// A chart view drawn for export, as bytes: PNG at twice its pixels, SVG at
// its size, PDF on an A4 landscape page keeping its proportions. Each chart
// window writes the bytes to the file the user named.
//
//   const QSize size = ChartExportSize(view);
//   const std::optional<QByteArray> png = ChartPng(view, size);

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>

class QChartView;

namespace morvane::ui {

// The view's size for export; a chart that was never shown is laid out at
// a useful size first.
QSize ChartExportSize(QChartView& view);

// None when the image cannot be encoded.
std::optional<QByteArray> ChartPng(QChartView& view, QSize size);
QByteArray ChartSvg(QChartView& view, QSize size);
QByteArray ChartPdf(QChartView& view, QSize size);

}  // namespace morvane::ui
