// Sweeps: range texts, the product of ranges and the parallel engine.
//
// The engine: with one thread the calling thread evaluates and hands each row
// itself, with no hand-off at all. With more, worker threads evaluate chunks
// of consecutive rows into a ring of slots, and the calling thread hands the
// chunks' rows to the sink strictly in order. A worker takes a chunk only
// when its slot has been handed on, so the rows in flight are bounded by the
// ring (a few hundred rows) whatever the row count.
#include "study/Sweep.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

#include "model/FloatFault.h"
#include "model/NumberReader.h"
#include "model/NumberText.h"
#include "model/OutcomeText.h"
#include "study/AnalysisPressure.h"
#include "study/NumberFormat.h"

namespace morvane::study {
namespace {

// One range stays a list of values in memory: more rows come from several ranges.
constexpr std::uint64_t kMaxRangeCount = 1'000'000;
constexpr std::uint64_t kMaxThreads = 256;

// A finite number. An input's value is read by the number text rule with "."
// as the separator, exactly as the command line reads the same text for a
// single run (its two roundings included); any other by the number reader,
// as a die text or an option reads it. So a row's design is the one the same
// texts give elsewhere, to the bit.
double ParseNumber(std::string_view token, std::string_view what, TVariable::TKind kind) {
  token = Trim(token);
  if (token.empty()) throw TStudyError(std::string(what) + " is empty");
  if (kind == TVariable::TKind::Input) {
    if (const std::optional<double> read = ParseNumberText(token, '.')) return *read;
    const TNumberFault fault = ReadNumber(token).Fault.value_or(TNumberFault::NotNumber);
    throw TStudyError(std::string(what) + " " + Quoted(token) + " " + std::string(NumberFaultText(fault)));
  }
  const TNumberReading read = ReadNumber(token);
  if (!read)
    throw TStudyError(std::string(what) + " " + Quoted(token) + " " + std::string(NumberFaultText(*read.Fault)));
  return read.Value;
}

std::uint64_t ParseCount(std::string_view token) {
  token = Trim(token);
  std::uint64_t count = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), count);
  if (ec != std::errc() || end != token.data() + token.size() || count < 1 || count > kMaxRangeCount)
    throw TStudyError("COUNT " + Quoted(token) + " must be a whole number from 1 to " + std::to_string(kMaxRangeCount));
  return count;
}

// Value i of `count` from `from` to `to`, both ends exact. The interior points
// are the exact interpolation of the two ends rounded once (the 64-bit
// extended intermediates keep it so), so that 0.1:0.5:5 gives 0.3, not
// 0.30000000000000004.
std::vector<double> LinearValues(double from, double to, std::uint64_t count) {
  std::vector<double> values(count);
  const std::uint64_t last = count - 1;
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto before = static_cast<long double>(last - i);
    const auto after = static_cast<long double>(i);
    values[i] = static_cast<double>((before * from + after * to) / static_cast<long double>(last));
  }
  values.front() = from;
  values.back() = to;
  return values;
}

// Geometric spacing: 1:1000:4:log gives 1, 10, 100, 1000.
std::vector<double> LogValues(double from, double to, std::uint64_t count) {
  std::vector<double> values(count);
  const std::uint64_t last = count - 1;
  const long double logFrom = std::log(static_cast<long double>(from));
  const long double logTo = std::log(static_cast<long double>(to));
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto before = static_cast<long double>(last - i);
    const auto after = static_cast<long double>(i);
    values[i] = static_cast<double>(std::exp((before * logFrom + after * logTo) / static_cast<long double>(last)));
  }
  values.front() = from;
  values.back() = to;
  return values;
}

std::vector<double> ParseSpan(std::string_view range, TVariable::TKind kind) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t colon = range.find(':', start);
    parts.push_back(range.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  const bool log = parts.size() == 4 && Trim(parts[3]) == "log";
  if (parts.size() != 3 && !log) {
    if (parts.size() == 4) throw TStudyError("the fourth part can only be \"log\", not " + Quoted(Trim(parts[3])));
    throw TStudyError("expected FROM:TO:COUNT, FROM:TO:COUNT:log or a list A,B,C");
  }
  const double from = ParseNumber(parts[0], "FROM", kind);
  const double to = ParseNumber(parts[1], "TO", kind);
  const std::uint64_t count = ParseCount(parts[2]);
  if (count == 1 && from != to) throw TStudyError("a COUNT of 1 needs FROM equal to TO");
  if (log && (from <= 0 || to <= 0)) throw TStudyError("a log range needs FROM and TO greater than 0");
  if (count == 1) return {from};
  return log ? LogValues(from, to, count) : LinearValues(from, to, count);
}

std::vector<double> ParseList(std::string_view range, TVariable::TKind kind) {
  std::vector<double> values;
  for (std::size_t start = 0;;) {
    const std::size_t comma = range.find(',', start);
    const std::string_view item =
        range.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    values.push_back(ParseNumber(item, "value " + std::to_string(values.size() + 1), kind));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return values;
}

bool SameVariable(const TVariable& a, const TVariable& b) {
  if (a.Kind != b.Kind) return false;
  if (a.Kind == TVariable::TKind::Input) return a.Input == b.Input;
  if (a.Kind == TVariable::TKind::Melt) return a.MeltOption == b.MeltOption;
  if (a.Kind == TVariable::TKind::Profile) return a.ProfileOption == b.ProfileOption;
  if (a.Kind == TVariable::TKind::Melting) return a.MeltingOption == b.MeltingOption;
  if (a.Kind == TVariable::TKind::Zone) {
    // A zone's depth is both its start and end depth.
    const auto depth = [](TZoneField f) {
      return f == TZoneField::Depth || f == TZoneField::StartDepth || f == TZoneField::EndDepth;
    };
    return a.Zone == b.Zone &&
           (a.ZoneValue == b.ZoneValue || (depth(a.ZoneValue) && depth(b.ZoneValue) &&
                                           (a.ZoneValue == TZoneField::Depth || b.ZoneValue == TZoneField::Depth)));
  }
  return a.Die == b.Die && a.Dimension == b.Dimension;
}

}  // namespace

void CheckRanges(const TStudyDesign& base, const std::vector<TRange>& ranges) {
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const TVariable& v = ranges[i].Variable;
    if (v.Kind == TVariable::TKind::Melt) GetVariable(base, v);  // a melt option the melt model has
    if (v.Kind == TVariable::TKind::Zone && !ranges[i].Values.empty()) {
      TStudyDesign design = base;  // a zone the screw has
      SetVariable(design, v, ranges[i].Values.front());
    }
    // A die the design has, and a dimension its kind has: the refusal the
    // variable's reader gives.
    if (v.Kind == TVariable::TKind::DieDimension) GetVariable(base, v);
    for (std::size_t j = 0; j < i; ++j)
      if (SameVariable(v, ranges[j].Variable)) throw TStudyError(VariableName(v) + " is varied twice");
  }
}

namespace {

// The digits of a row index in the ranges' mixed radix, the last range fastest.
class TOdometer {
 public:
  TOdometer(const std::vector<TRange>& ranges, std::uint64_t index) : Ranges_(ranges), Digits_(ranges.size()) {
    for (std::size_t k = ranges.size(); k-- > 0;) {
      const std::uint64_t size = ranges[k].Values.size();
      Digits_[k] = index % size;
      index /= size;
    }
  }

  void Apply(TStudyDesign& design) const {
    for (std::size_t k = 0; k < Ranges_.size(); ++k)
      SetVariable(design, Ranges_[k].Variable, Ranges_[k].Values[Digits_[k]]);
  }

  void Advance() {
    for (std::size_t k = Ranges_.size(); k-- > 0;) {
      if (++Digits_[k] < Ranges_[k].Values.size()) return;
      Digits_[k] = 0;
    }
  }

 private:
  const std::vector<TRange>& Ranges_;
  std::vector<std::size_t> Digits_;
};

// Progress reports at most about ten times a second, plus the first and the last.
class TProgressReporter {
 public:
  TProgressReporter(const TSweepOptions& options, std::uint64_t total) : Progress_(options.Progress), Total_(total) {
    Report(0);
  }

  void Row(std::uint64_t done) {
    if (!Progress_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - Last_ < std::chrono::milliseconds(100)) return;
    Last_ = now;
    Progress_(TSweepProgress{done, Total_});
  }

  void Report(std::uint64_t done) {
    if (!Progress_) return;
    Last_ = std::chrono::steady_clock::now();
    Progress_(TSweepProgress{done, Total_});
  }

 private:
  const std::function<void(const TSweepProgress&)>& Progress_;
  std::uint64_t Total_;
  std::chrono::steady_clock::time_point Last_{};
};

// Dies the melt's screw does not meet: the row's melt figures have no
// pressure difference to be taken at.
struct TNoMeltPoint {
  std::string Message;
};

// The melt's figures of the analysis, as analyze and the Analysis tab give
// them (its audit left out): with dies at their operating point, else at the
// entered pressure difference. A flow beyond the number range is a fault
// named in the row's melt message, never an empty figure.
TMeltRowFigures MeltRowFigures(const TStudyDesign& design) {
  const TAnalysisPressure pressure = AnalysisPressure(design, false);
  if (!design.Dies.empty() && !pressure.AtOperatingPoint)
    throw TNoMeltPoint{"No operating point with the dies: " + pressure.PointNote};
  const melt::TMeltAnalysis analysis = AnalyzeAt(design, pressure, false);
  TMeltRowFigures figures;
  figures.Flow = analysis.Flow;
  figures.Power = analysis.Power;
  return figures;
}

bool Cancelled(const TSweepOptions& options) {
  return options.Cancel != nullptr && options.Cancel->load(std::memory_order_relaxed);
}

std::uint64_t RunInline(const TStudyDesign& base, const std::vector<TRange>& ranges, std::uint64_t total,
                        const std::function<void(const TSweepRow&)>& sink, const TSweepOptions& options) {
  TProgressReporter progress(options, total);
  if (total == 0) return 0;
  TOdometer odometer(ranges, 0);
  TStudyDesign design = base;
  std::uint64_t done = 0;
  const TStopToken stop(options.Cancel);
  for (; done < total && !Cancelled(options); ++done, odometer.Advance()) {
    odometer.Apply(design);
    TSweepRow row;
    try {
      row = EvaluateRow(design, done, options.MeltFigures, options.ProfileFigures, stop);
    } catch (const TStopped&) {
      break;  // cancelled half-way through the row: it is not handed
    }
    sink(row);
    progress.Row(done + 1);
  }
  progress.Report(done);
  return done;
}

// The ring between the workers and the sink's thread.
class TParallelSweep {
 public:
  TParallelSweep(const TStudyDesign& base, const std::vector<TRange>& ranges, std::uint64_t total, int workers)
      : Base_(base), Ranges_(ranges), Total_(total) {
    const auto perWorker = total / (4 * static_cast<std::uint64_t>(workers));
    ChunkRows_ = std::clamp<std::uint64_t>(perWorker, 1, 64);
    Chunks_ = (total + ChunkRows_ - 1) / ChunkRows_;
    Slots_.resize(4 * static_cast<std::size_t>(workers));
  }

  std::uint64_t Run(int workers, const std::function<void(const TSweepRow&)>& sink, const TSweepOptions& options) {
    TProgressReporter progress(options, Total_);
    MeltFigures_ = options.MeltFigures;
    ProfileFigures_ = options.ProfileFigures;
    Cancel_ = TStopToken(options.Cancel);
    std::uint64_t done = 0;
    {
      std::vector<std::jthread> threads;
      // Destroyed before the threads are joined: stops them however Run ends.
      const TStopOnExit stopOnExit(*this);
      threads.reserve(static_cast<std::size_t>(workers));
      for (int w = 0; w < workers; ++w) threads.emplace_back([this] { Work(); });
      for (std::uint64_t chunk = 0; chunk < Chunks_ && !Cancelled(options); ++chunk) {
        TSlot& slot = Slots_[chunk % Slots_.size()];
        {
          std::unique_lock lock(Mutex_);
          RowsReady_.wait(lock, [&] { return Error_ || Halted_ || (slot.Ready && slot.Chunk == chunk); });
          if (Error_) std::rethrow_exception(Error_);
          if (Halted_) break;  // a worker saw the cancel inside a row
        }
        // The slot is the sink's until it is handed back: no worker writes it.
        for (const TSweepRow& row : slot.Rows) {
          if (Cancelled(options)) break;
          sink(row);
          progress.Row(++done);
        }
        {
          const std::lock_guard lock(Mutex_);
          slot.Ready = false;
          Consumed_ = chunk + 1;
        }
        SlotFree_.notify_all();
      }
    }
    progress.Report(done);
    return done;
  }

 private:
  struct TSlot {
    std::uint64_t Chunk = 0;
    bool Ready = false;
    std::vector<TSweepRow> Rows;
  };

  struct TStopOnExit {
    TParallelSweep& Sweep;
    explicit TStopOnExit(TParallelSweep& sweep) : Sweep(sweep) {}
    TStopOnExit(const TStopOnExit&) = delete;
    TStopOnExit& operator=(const TStopOnExit&) = delete;
    ~TStopOnExit() {
      {
        const std::lock_guard lock(Sweep.Mutex_);
        Sweep.Stop_ = true;
      }
      Sweep.SlotFree_.notify_all();
    }
  };

  void Work() {
    // A new thread's floating-point state is not the model's business to
    // inherit: start from round-to-nearest with no flags, as every run does.
    ResetFloatingPointEnvironment();
    TStudyDesign design = Base_;
    for (;;) {
      std::uint64_t chunk = 0;
      {
        std::unique_lock lock(Mutex_);
        SlotFree_.wait(lock, [&] { return Stop_ || Next_ >= Chunks_ || Next_ < Consumed_ + Slots_.size(); });
        if (Stop_ || Next_ >= Chunks_) return;
        chunk = Next_++;
      }
      TSlot& slot = Slots_[chunk % Slots_.size()];
      try {
        const std::uint64_t first = chunk * ChunkRows_;
        const std::uint64_t count = std::min(ChunkRows_, Total_ - first);
        slot.Rows.resize(count);
        TOdometer odometer(Ranges_, first);
        for (std::uint64_t i = 0; i < count; ++i, odometer.Advance()) {
          odometer.Apply(design);
          slot.Rows[i] = EvaluateRow(design, first + i, MeltFigures_, ProfileFigures_, Cancel_);
        }
      } catch (const TStopped&) {
        {
          const std::lock_guard lock(Mutex_);
          Halted_ = true;
          Stop_ = true;
        }
        RowsReady_.notify_all();
        SlotFree_.notify_all();
        return;
      } catch (...) {
        {
          const std::lock_guard lock(Mutex_);
          if (!Error_) Error_ = std::current_exception();
          Stop_ = true;
        }
        RowsReady_.notify_all();
        SlotFree_.notify_all();
        return;
      }
      {
        const std::lock_guard lock(Mutex_);
        slot.Chunk = chunk;
        slot.Ready = true;
      }
      RowsReady_.notify_all();
    }
  }

  const TStudyDesign& Base_;
  const std::vector<TRange>& Ranges_;
  std::uint64_t Total_;
  std::uint64_t ChunkRows_ = 1;
  bool MeltFigures_ = false;
  bool ProfileFigures_ = false;
  TStopToken Cancel_;  // the sweep's Cancel, polled inside each row
  std::uint64_t Chunks_ = 0;
  std::vector<TSlot> Slots_;

  std::mutex Mutex_;
  std::condition_variable RowsReady_;  // a slot filled, or a worker failed
  std::condition_variable SlotFree_;   // a slot handed back, or stop
  std::uint64_t Next_ = 0;             // the next chunk a worker takes
  std::uint64_t Consumed_ = 0;         // the chunks handed to the sink
  bool Stop_ = false;
  bool Halted_ = false;  // a row saw the cancel half-way: nothing more is handed
  std::exception_ptr Error_;
};

}  // namespace

std::vector<double> ParseRangeValues(std::string_view range, TVariable::TKind kind) {
  try {
    if (Trim(range).empty()) throw TStudyError("the range is empty");
    if (range.find(':') != std::string_view::npos) return ParseSpan(range, kind);
    return ParseList(range, kind);
  } catch (const TStudyError& e) {
    throw TStudyError("range " + Quoted(range) + ": " + e.what());
  }
}

TRange ParseRange(std::string_view nameAndRange) {
  const std::size_t equals = nameAndRange.find('=');
  if (equals == std::string_view::npos)
    throw TStudyError(Quoted(nameAndRange) + ": expected NAME=RANGE, e.g. screw-speed=10:100:10");
  TRange range;
  range.Variable = ParseVariable(Trim(nameAndRange.substr(0, equals)));
  const std::string_view text = nameAndRange.substr(equals + 1);
  try {
    range.Values = ParseRangeValues(text, range.Variable.Kind);
  } catch (const TStudyError& e) {
    throw TStudyError(VariableName(range.Variable) + ": " + e.what());
  }
  return range;
}

TRange ParseRange(std::string_view nameAndRange, melt::TUnitSystem units) {
  TRange range = ParseRange(nameAndRange);
  if (units != melt::TUnitSystem::Legacy && VariableQuantity(range.Variable)) {
    range.Shown = range.Values;
    for (double& value : range.Values) value = VariableToLegacy(range.Variable, units, value);
  }
  return range;
}

std::string RangeTextIn(std::string_view nameAndRange, melt::TUnitSystem from, melt::TUnitSystem to) {
  std::string same(nameAndRange);
  const std::size_t equals = nameAndRange.find('=');
  if (from == to || equals == std::string_view::npos) return same;
  TVariable variable;
  try {
    variable = ParseVariable(Trim(nameAndRange.substr(0, equals)));
  } catch (const TStudyError&) {
    return same;
  }
  if (!VariableQuantity(variable)) return same;
  const std::string_view range = nameAndRange.substr(equals + 1);
  const bool span = range.find(':') != std::string_view::npos;
  // The numbers converted: a span's first two parts, a list's every part.
  std::string out(nameAndRange.substr(0, equals + 1));
  std::size_t part = 0;
  for (std::size_t start = 0;; ++part) {
    const std::size_t end = range.find(span ? ':' : ',', start);
    const std::string_view token =
        range.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part > 0) out += span ? ':' : ',';
    if (span && part >= 2) {
      out += token;
    } else {
      const TNumberReading read = ReadNumber(Trim(token));
      if (!read) return same;
      const double legacy = VariableToLegacy(variable, from, read.Value);
      const double value = VariableFromLegacy(variable, to, legacy);
      if (!std::isfinite(value)) return same;
      std::array<char, 40> buffer{};
      const auto written =
          std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 12);
      out.append(buffer.data(), written.ptr);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

std::uint64_t RowCount(const std::vector<TRange>& ranges) {
  std::uint64_t rows = 1;
  for (const TRange& range : ranges) {
    const std::uint64_t size = range.Values.size();
    if (size != 0 && rows > std::numeric_limits<std::uint64_t>::max() / size)
      throw TStudyError("the ranges make too many rows to count");
    rows *= size;
  }
  return rows;
}

std::uint64_t CheckSweep(const TStudyDesign& base, const std::vector<TRange>& ranges) {
  CheckRanges(base, ranges);
  return RowCount(ranges);
}

TSweepRow EvaluateRow(const TStudyDesign& design, std::uint64_t index, bool meltFigures, bool profileFigures,
                      TStopToken stop) {
  std::string noScrew = NoScrewMessage(design.Inputs);
  if (!noScrew.empty()) {
    TSweepRow row{.Index = index,
                  .Design = design,
                  .Rejection = std::move(noScrew),
                  .Evaluation = {},
                  .Point = {},
                  .PointMessage = {},
                  .Melt = {},
                  .MeltMessage = {},
                  .Profile = {},
                  .ProfileMessage = {},
                  .MeltOutcome = TStudyOutcome::Complete,
                  .ProfileOutcome = TStudyOutcome::Complete};
    row.Evaluation.Data = RecordOf(design.Inputs);
    if (!design.Dies.empty()) row.PointMessage = row.Rejection;
    if (meltFigures) {
      row.MeltMessage = row.Rejection;
      row.MeltOutcome = TStudyOutcome::InputRejected;
    }
    if (profileFigures) {
      row.ProfileMessage = row.Rejection;
      row.ProfileOutcome = TStudyOutcome::InputRejected;
    }
    return row;
  }
  // Every member given: a default TStudyDesign would read the nine initial
  // texts, which costs a good part of an evaluation.
  TSweepRow row{.Index = index,
                .Design = design,
                .Rejection = {},
                .Evaluation = EvaluateDesign(design.Inputs),
                .Point = {},
                .PointMessage = {},
                .Melt = {},
                .MeltMessage = {},
                .Profile = {},
                .ProfileMessage = {},
                .MeltOutcome = TStudyOutcome::Complete,
                .ProfileOutcome = TStudyOutcome::Complete};
  if (profileFigures) {
    try {
      row.Profile = ProfileFigures(design, stop);
    } catch (const TProfileError& e) {
      row.ProfileMessage = e.what();
      row.ProfileOutcome = e.Outcome();
    }
  }
  if (meltFigures) {
    try {
      row.Melt = MeltRowFigures(design);
    } catch (const TNoMeltPoint& e) {
      row.MeltMessage = e.Message;
      row.MeltOutcome = TStudyOutcome::NoSolution;
    } catch (const melt::TMeltError& e) {
      row.MeltMessage = e.what();
      row.MeltOutcome = FaultOutcome(e);
    } catch (const TFloatFault& e) {
      row.MeltMessage = e.what();
      row.MeltOutcome = FaultOutcome(e);
    }
  }
  if (!design.Dies.empty()) {
    try {
      row.Point = OperatingPoint(design, row.Evaluation);
    } catch (const TStudyError& e) {
      row.PointMessage = e.what();
    } catch (const TFloatFault& e) {
      row.PointMessage = e.what();
    }
  }
  return row;
}

namespace {

// The part that gives a row its outcome: the worst, the first of equals in
// the order of the row's columns.
std::pair<TStudyOutcome, std::string> WorstPart(const TSweepRow& row) {
  if (!row.Rejection.empty()) return {TStudyOutcome::InputRejected, row.Rejection};
  const TEvaluation& e = row.Evaluation;
  std::pair<TStudyOutcome, std::string> worst{TStudyOutcome::Complete, std::string(kCompleteMessage)};
  if (!e.Complete()) {
    worst.first = TStudyOutcome::FloatFault;
    if (e.Fault) worst.second = e.Fault->what();
  }
  if (row.MeltOutcome > worst.first) worst = {row.MeltOutcome, row.MeltMessage};
  if (row.ProfileOutcome > worst.first) worst = {row.ProfileOutcome, row.ProfileMessage};
  return worst;
}

}  // namespace

TStudyOutcome RowOutcome(const TSweepRow& row) { return WorstPart(row).first; }

std::string RowMessage(const TSweepRow& row) { return WorstPart(row).second; }

bool HasMeltBeyondReport(const TStudyDesign& base, const std::vector<TRange>& ranges) {
  // The heat capacity sets the melt's temperature rise, a column of its own.
  if (!base.Melt.IsReportModel() || base.Melt.HeatCapacity != melt::TMeltOptions{}.HeatCapacity) return true;
  return std::any_of(ranges.begin(), ranges.end(),
                     [](const TRange& range) { return range.Variable.Kind == TVariable::TKind::Melt; });
}

bool HasMelting(const TStudyDesign& base, const std::vector<TRange>& ranges) {
  if (MeltingWanted(base.Profile.Melting)) return true;
  return std::any_of(ranges.begin(), ranges.end(), [](const TRange& range) {
    return range.Variable.Kind == TVariable::TKind::Melting &&
           range.Variable.MeltingOption == TMeltingVariable::MeltingPoint;
  });
}

bool HasFeedSection(const TStudyDesign& base, const std::vector<TRange>& ranges) {
  if (!HasMelting(base, ranges)) return false;
  const auto given = [&](TProfileVariable option, const std::optional<double>& value) {
    return value.has_value() || std::any_of(ranges.begin(), ranges.end(), [&](const TRange& range) {
             return range.Variable.Kind == TVariable::TKind::Profile && range.Variable.ProfileOption == option;
           });
  };
  const TConveyingValues& c = base.Profile.Melting.Conveying;
  return given(TProfileVariable::FrictionBarrel, c.FrictionBarrel) &&
         given(TProfileVariable::FrictionScrew, c.FrictionScrew);
}

bool HasProfileVariable(const std::vector<TRange>& ranges) {
  return std::any_of(ranges.begin(), ranges.end(), [](const TRange& range) {
    return range.Variable.Kind == TVariable::TKind::Zone || range.Variable.Kind == TVariable::TKind::Profile ||
           range.Variable.Kind == TVariable::TKind::Melting;
  });
}

std::uint64_t RunSweep(const TStudyDesign& base, const std::vector<TRange>& ranges,
                       const std::function<void(const TSweepRow&)>& sink, const TSweepOptions& options) {
  if (options.Threads < 0) throw TStudyError("the thread count cannot be negative");
  const std::uint64_t total = CheckSweep(base, ranges);
  int threads = options.Threads;
  if (threads == 0) threads = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  if (threads == 1 || total < 2) return RunInline(base, ranges, total, sink, options);
  // More threads than rows, or than any machine has cores, only cost memory.
  threads = static_cast<int>(std::min<std::uint64_t>({static_cast<std::uint64_t>(threads), total, kMaxThreads}));
  TParallelSweep sweep(base, ranges, total, threads);
  return sweep.Run(threads, sink, options);
}

}  // namespace morvane::study
