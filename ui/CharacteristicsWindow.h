#pragma once
// The Characteristics window: the chart of the current design beside a side
// panel (the speeds to draw, the die editor, exports). It follows every edit
// of the main window's fields and of the dies at once; a field that does not
// read, or a design without lines, shows a note instead of old lines.
//
//   main window fields --> TStudyState --> CharacteristicData --> chart
//   die editor ---------^                                    \--> PNG, SVG, PDF, CSV
//   melt panel ---------^--> Analysis tab (flows, power, audit, output chart)
//
// More pages (AddTab) and side panels (AddPanel) can join the chart.

#include <QWidget>

#include "ui/ChartExport.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace morvane::ui {

class TAnalysisTab;
class TCharacteristicChart;
class TDialogPresenter;
class TDieEditor;
class TMeltPanel;
class TStudyState;

class TCharacteristicsWindow : public QWidget {
  Q_OBJECT
 public:
  // A window of its own (not modal) that belongs to `parent`.
  TCharacteristicsWindow(TStudyState& state, TDialogPresenter& presenter, QWidget* parent = nullptr);

  TCharacteristicChart* Chart;
  TDieEditor* Dies;
  TMeltPanel* Melt;
  TAnalysisTab* Analysis;
  QTabWidget* Tabs;
  QComboBox* UnitsBox;  // legacy, SI, US customary: the program's setting
  QLineEdit* SpeedsEdit;
  QLabel* NoteLabel;
  QPushButton* PngButton;
  QPushButton* SvgButton;
  QPushButton* PdfButton;
  QPushButton* CsvButton;

  // What keeps the chart empty or without an operating point, or an empty text.
  QString Note() const;

  void AddTab(QWidget* page, const QString& title) const;
  void AddPanel(QWidget* panel);

  // Recomputes and redraws the chart from the state now.
  void Refresh();

 signals:
  // The chart and the note were drawn again.
  void Redrawn();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Export(TExportKind kind);
  void RefreshWhenShown();

  TStudyState& State_;
  TDialogPresenter& Presenter_;
  QVBoxLayout* Side_ = nullptr;
  bool Stale_ = true;
};

}  // namespace morvane::ui
