#pragma once
// The rows of a sweep as a table: each row kept as the CSV line the study
// library writes for it, split into cells only when the view asks, so a row
// costs little more than its text. Rows arrive in batches.

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace morvane::ui {

// One CSV record (RFC 4180: commas, quoted fields with "" for a quote) into
// its fields; a trailing CR LF or LF is ignored.
//   a,"b,c","say ""hi""",  ->  {"a", "b,c", "say \"hi\"", ""}
std::vector<std::string> SplitCsvLine(std::string_view line);

// The cells `cells` of `model` as tab-separated text, one line per row that
// has a selected cell, over the selected columns that `shown` keeps, in the
// view's order; a cell left out of a ragged selection is empty. Tabs and line
// breaks inside a cell become spaces.
QString TabSeparated(const QAbstractItemModel& model, const QModelIndexList& cells,
                     const std::function<bool(int)>& shown);

class TSweepTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Starts a new table with `header` (a CSV line) whose first `varied`
  // columns are the ranges' variables; drops every row. An empty header
  // leaves no columns.
  void Reset(const std::string& header, int varied = 0);
  void AppendRows(std::vector<std::string> lines);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The header and every row, each ended by CR LF.
  bool WriteCsv(QIODevice& device) const;
  const std::string& Line(std::size_t row) const { return Lines_[row]; }
  // How many of the first columns are the varied variables.
  int VariedColumns() const { return Varied_; }

 private:
  std::string Header_;
  QStringList Columns_;
  std::vector<std::string> Lines_;
  int Varied_ = 0;
  mutable int CachedRow_ = -1;
  mutable std::vector<std::string> CachedCells_;
};

}  // namespace morvane::ui
