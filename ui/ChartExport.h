#pragma once
// A chart view drawn for export, as bytes: PNG at twice its pixels, SVG at
// its size, PDF on an A4 landscape page keeping its proportions; and the
// export itself, the same in every window: the user names a file, the bytes
// replace it whole or not at all (design/AtomicFile.h: a link is followed, a
// name that is not a regular file is refused), a failure is told.
//
//   ExportFile(this, Presenter_, ExportChoice(TExportKind::Svg, "profile"),
//              [&](const QString& path) { return WriteChart(*Chart, TExportKind::Svg, path); });

#include <QByteArray>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QChartView;
class QWidget;

namespace morvane::ui {

class TDialogPresenter;

enum class TExportKind { Png, Svg, Pdf, Csv };

// The save dialog's caption, the name offered and the filter for a kind,
// the name being `stem` with the kind's extension. `csvCaption` replaces the
// CSV caption ("Export the profile's rows").
struct TExportChoice {
  QString Caption;
  QString Suggested;
  QString Filter;
};
TExportChoice ExportChoice(TExportKind kind, const QString& stem, const QString& csvCaption = {});

// Asks the user for a file (nothing happens when they cancel), has `write`
// write it and shows the text `write` returns when that is not empty.
void ExportFile(QWidget* parent, TDialogPresenter& presenter, const TExportChoice& choice,
                const std::function<QString(const QString& path)>& write);

// Writes `bytes` to `path` whole or not at all; an empty text, or
// "<what> could not be written: ..." naming the reason.
QString WriteWhole(const QString& path, const QByteArray& bytes, const QString& what);

// The view drawn as PNG, SVG or PDF (at ChartExportSize) into `path` whole.
QString WriteChart(QChartView& view, TExportKind kind, const QString& path);
// The view as PNG at `size` into `path` whole.
QString WriteChartPng(QChartView& view, QSize size, const QString& path);

// The view's size for export; a chart that was never shown is laid out at
// a useful size first.
QSize ChartExportSize(QChartView& view);

// None when the image cannot be encoded.
std::optional<QByteArray> ChartPng(QChartView& view, QSize size);
QByteArray ChartSvg(QChartView& view, QSize size);
QByteArray ChartPdf(QChartView& view, QSize size);

}  // namespace morvane::ui
