/*
 * Keeps a sweep's results as raw CSV lines and splits a line into cells only when its text is
 * asked for. Reset takes the header and drops the rows, AppendRows adds lines at the end, and data
 * keeps the last row it split, since a view tends to ask for a row's cells together. WriteCsv
 * sends the stored lines out without splitting them, so their quoting stays as it came.
 */
#include "ui/SweepTableModel.h"

#include <QIODevice>
#include <algorithm>
#include <set>
#include <utility>

namespace morvane::ui {
namespace {

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

bool WriteLine(QIODevice& device, std::string_view line) {
  // Stripped first, so a line ends in exactly one CR LF whether or not it arrived with an ending.
  line = WithoutLineEnd(line);
  return device.write(line.data(), static_cast<qint64>(line.size())) == static_cast<qint64>(line.size()) &&
         device.write("\r\n", 2) == 2;
}

}  // namespace

std::vector<std::string> SplitCsvLine(std::string_view line) {
  line = WithoutLineEnd(line);
  // Starting with one field makes an empty line one empty field, and a,,b three fields with the
  // middle one empty.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        // A doubled quote inside quotes stands for one: "5"" die",2 gives the fields 5" die and 2.
        fields.back() += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

QString TabSeparated(const QAbstractItemModel& model, const QModelIndexList& cells,
                     const std::function<bool(int)>& shown) {
  // The sets sort the cells and drop duplicates. Cells (0,0) and (1,2) give two lines of two
  // fields, blank where a pair was not selected; column 1 is left out.
  std::set<int> rows;
  std::set<int> columns;
  std::set<std::pair<int, int>> selected;
  for (const QModelIndex& cell : cells) {
    if (!cell.isValid() || !shown(cell.column())) continue;
    rows.insert(cell.row());
    columns.insert(cell.column());
    selected.emplace(cell.row(), cell.column());
  }
  QStringList lines;
  for (const int row : rows) {
    QStringList fields;
    for (const int column : columns) {
      QString text = selected.count({row, column}) != 0 ? model.data(model.index(row, column)).toString() : QString();
      // A tab or line break within a cell would shift the cells after it when pasted.
      text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
      text.remove(QLatin1Char('\r'));
      fields << text;
    }
    lines << fields.join(QLatin1Char('\t'));
  }
  return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TSweepTableModel::Reset(const std::string& header, int varied) {
  beginResetModel();
  Header_ = std::string(WithoutLineEnd(header));
  Columns_.clear();
  // Without this check an empty header would give one nameless column, not none.
  if (!Header_.empty()) {
    for (const std::string& name : SplitCsvLine(Header_)) Columns_ << QString::fromStdString(name);
  }
  Varied_ = std::min(varied, static_cast<int>(Columns_.size()));
  Lines_.clear();
  Lines_.shrink_to_fit();
  // Otherwise the new sweep's first request for that row would show the old sweep's cells.
  CachedRow_ = -1;
  endResetModel();
}

void TSweepTableModel::AppendRows(std::vector<std::string> lines) {
  if (lines.empty()) return;
  const int first = static_cast<int>(Lines_.size());
  // The last row is inclusive: 5 lines after 10 rows are rows 10 to 14. An empty batch has no such
  // range, hence the early return.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(lines.size()) - 1);
  for (std::string& line : lines) Lines_.push_back(std::move(line));
  endInsertRows();
}

int TSweepTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Lines_.size());
}

int TSweepTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Columns_.size());
}

QVariant TSweepTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount()) return {};
  if (index.row() != CachedRow_) {
    CachedCells_ = SplitCsvLine(Lines_[static_cast<std::size_t>(index.row())]);
    CachedRow_ = index.row();
  }
  const auto column = static_cast<std::size_t>(index.column());
  // A line with fewer fields than the header shows empty cells at its end.
  return column < CachedCells_.size() ? QString::fromStdString(CachedCells_[column]) : QString();
}

QVariant TSweepTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  return section < Columns_.size() ? Columns_[section] : QVariant();
}

bool TSweepTableModel::WriteCsv(QIODevice& device) const {
  if (!WriteLine(device, Header_)) return false;
  for (const std::string& line : Lines_) {
    if (!WriteLine(device, line)) return false;
  }
  return true;
}

}  // namespace morvane::ui
