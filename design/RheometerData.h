#pragma once
// A capillary rheometer's measurements as CSV: a header naming the columns,
// then one point a line.
//
//   shear_rate,viscosity_P,temperature_C
//   10,12500,200
//   100,4100,200
//
// The columns are shear_rate, viscosity and temperature, in any order (a
// space may stand for the underscore in "shear rate"; names are not case
// sensitive). A unit follows its name after "_", or in brackets, "viscosity
// [Pa s]"; without one the column is in 1/s, Pa s and degC:
//   shear rate   1/s, s^-1
//   viscosity    Pa_s, Pa.s, Pa s, Pa·s; P (poise, 0.1 Pa s)
//   temperature  C, degC, °C; K
// Cells are separated by commas (or by semicolons or tabs, when the header
// has no comma); blank lines and lines starting with "#" are skipped; a UTF-8
// byte order mark and CR line ends are allowed. Numbers are plain decimals
// with "." ("1e4" too). Every point needs a shear rate and a viscosity above
// 0 and a temperature above absolute zero.
//
// Reading never throws for what a file holds: the first fault comes back as
// a TRheometerDataError with its line (1-based) and what is wrong; the front
// end writes the text.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morvane::design {

enum class TRheometerColumn { ShearRate, Viscosity, Temperature };
inline constexpr TRheometerColumn kRheometerColumns[] = {TRheometerColumn::ShearRate, TRheometerColumn::Viscosity,
                                                         TRheometerColumn::Temperature};

// "shear_rate", "viscosity", "temperature".
std::string_view RheometerColumnName(TRheometerColumn column);

struct TRheometerPoint {
  double ShearRate = 0;    // 1/s
  double Viscosity = 0;    // Pa s
  double Temperature = 0;  // degC
  std::size_t Line = 0;    // where it stands in the file
};

struct TRheometerData {
  std::vector<TRheometerPoint> Points;
  // The units as the header gave them ("P", "K"; "" where none was given).
  std::string ViscosityUnit;
  std::string TemperatureUnit;
};

enum class TRheometerFault {
  CannotRead,       // the file cannot be opened or read (Error: errno)
  NotAFile,         // a directory, FIFO or device
  NoHeader,         // nothing but blank or comment lines, or a first line of numbers
  UnknownColumn,    // a header cell that names no column (Text)
  DuplicateColumn,  // a column named twice (Column)
  MissingColumn,    // a column not named (Column)
  UnknownUnit,      // a unit the column cannot take (Column, Text)
  CellCount,        // a row with another number of cells than the header (Count, Expected)
  NotANumber,       // a cell that is no finite number (Column, Text)
  NotPositive,      // a shear rate or viscosity at or below 0, a temperature at or below absolute zero (Column, Text)
  NoPoints,         // a header and no row
};

struct TRheometerDataError {
  TRheometerFault Fault = TRheometerFault::NoHeader;
  std::size_t Line = 0;  // 0: the file as a whole
  TRheometerColumn Column = TRheometerColumn::ShearRate;
  std::string Text;  // the cell, header cell or unit as it stands (cut to 40 bytes)
  std::size_t Count = 0;
  std::size_t Expected = 0;
  int Error = 0;
};

using TRheometerRead = std::variant<TRheometerData, TRheometerDataError>;

// The CSV text.
TRheometerRead ParseRheometerCsv(std::string_view text);

// The file at `path`: only a regular file is read (a FIFO or a device is
// refused without waiting on it).
TRheometerRead ReadRheometerCsv(const std::filesystem::path& path);

}  // namespace morvane::design
