#pragma once
// The rows of a sweep as a table: each row kept as the CSV line the study
// library writes for it, split into cells only when the view asks, so a row
// costs little more than its text. Rows arrive in batches.

#include <QAbstractTableModel>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace morvane::ui {

// One CSV record (RFC 4180: commas, quoted fields with "" for a quote) into
// its fields; a trailing CR LF or LF is ignored.
//   a,"b,c","say ""hi""",  ->  {"a", "b,c", "say \"hi\"", ""}
std::vector<std::string> SplitCsvLine(std::string_view line);

class TSweepTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Starts a new table with `header` (a CSV line); drops every row.
  void Reset(const std::string& header);
  void AppendRows(std::vector<std::string> lines);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The header and every row, each ended by CR LF.
  bool WriteCsv(QIODevice& device) const;
  const std::string& Line(std::size_t row) const { return Lines_[row]; }

 private:
  std::string Header_;
  QStringList Columns_;
  std::vector<std::string> Lines_;
  mutable int CachedRow_ = -1;
  mutable std::vector<std::string> CachedCells_;
};

}  // namespace morvane::ui
