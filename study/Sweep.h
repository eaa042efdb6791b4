#pragma once
// Sweeps: a design evaluated over ranges of its variables, row by row.
//
//   screw-speed=10:100:10        linear, both ends included, 10 values
//   die1.radius=0.05:0.5:8:log   logarithmic
//   channel-depth=0.2,0.28,0.35  a list
//
// Several ranges make a product, the last varying fastest. Each row is
// exactly the design's single evaluation (the same code, bit for bit), plus
// the operating point when the design has dies. A row that is rejected or
// faults carries its outcome and message and the sweep goes on. Rows are
// evaluated in parallel (standard threads) and handed to the sink in order, in constant
// memory whatever the row count.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Evaluation.h"
#include "study/OperatingPoint.h"
#include "study/StudyDesign.h"

namespace morvane::study {

struct TRange {
  TVariable Variable;
  std::vector<double> Values;
};

// "NAME=RANGE" -> TRange; throws TStudyError naming what is wrong.
TRange ParseRange(std::string_view nameAndRange);
// RANGE alone, for a variable already known.
std::vector<double> ParseRangeValues(std::string_view range);

struct TSweepRow {
  std::uint64_t Index = 0;
  TStudyDesign Design;
  TEvaluation Evaluation;
  std::optional<TOperatingPoints> Point;  // when the design has dies and there is one
  std::string PointMessage;               // why there is none, when it has dies
};

struct TSweepProgress {
  std::uint64_t Done = 0;
  std::uint64_t Total = 0;
};

struct TSweepOptions {
  int Threads = 0;                          // 0: all cores
  const std::atomic<bool>* Cancel = nullptr;  // stops at a row boundary when set
  std::function<void(const TSweepProgress&)> Progress;  // called from the sink's thread
};

// The number of rows of the product of `ranges`.
std::uint64_t RowCount(const std::vector<TRange>& ranges);

// Evaluates every row and calls `sink` with each, in order, on one thread.
// Returns the number of rows handed to the sink (fewer when cancelled).
std::uint64_t RunSweep(const TStudyDesign& base, const std::vector<TRange>& ranges,
                       const std::function<void(const TSweepRow&)>& sink, const TSweepOptions& options = {});

// One row alone, as the sweep makes it.
TSweepRow EvaluateRow(const TStudyDesign& design, std::uint64_t index = 0);

// Row streams. CSV: RFC 4180, a header row of the --json field names (plus
// "outcome", "message", the varied variables, and the operating-point columns
// with dies), numbers in shortest round-trip form. JSON Lines: one object per
// row, the command line's --json object.
std::string CsvHeader(const TStudyDesign& base, const std::vector<TRange>& ranges);
std::string CsvRow(const TSweepRow& row, const std::vector<TRange>& ranges);
std::string JsonLine(const TSweepRow& row, const std::vector<TRange>& ranges);

}  // namespace morvane::study
