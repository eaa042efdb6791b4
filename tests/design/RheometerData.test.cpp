// Reading a rheometer's CSV: units from the header converted to 1/s, Pa s and
// degC; every bad file a fault with its line, never a crash; a FIFO or a
// directory refused without waiting.
#include "design/RheometerData.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace morvane::design {
namespace {

struct TGoodCase {
  const char* Name;
  std::string Text;
  std::vector<TRheometerPoint> Points;  // Line included
  // The units as the header spells them, not normalised: "Pa_s" and "Pa s" stay different texts.
  // Empty when the header gives none.
  std::string ViscosityUnit, TemperatureUnit;
};

TEST(RheometerData, UnitsInTheHeaderAreConverted) {
  const std::vector<TGoodCase> cases = {
      {"SI without units",
       "shear_rate,viscosity,temperature\n10,1200,200\n100,400.5,200\n",
       {{10, 1200, 200, 2}, {100, 400.5, 200, 3}},
       "",
       ""},
      {"poise and kelvin, columns in another order",
       "temperature_K,viscosity_P,shear_rate_1/s\n473.15,12000,10\n",
       {{10, 1200, 200, 2}},
       "P",
       "K"},
      {"brackets, spaces, capitals, CRLF, BOM, comments and blank lines",
       "\xEF\xBB\xBF# LDPE, capillary 1 mm\r\nShear Rate [1/s], Viscosity [Pa s], Temperature [\u00b0C]\r\n\r\n"
       "  1e1 , 1.2e3 , +200 \r\n# a note\r\n",
       {{10, 1200, 200, 4}},
       "Pa s",
       "\u00b0C"},
      {"semicolons", "shear_rate;viscosity_Pa_s;temperature_degC\n10;1200;200\n", {{10, 1200, 200, 2}}, "Pa_s", "degC"},
      {"tabs, no final newline",
       "shear_rate\tviscosity_Pa\u00b7s\ttemperature_C\n10\t1200\t-20",
       {{10, 1200, -20, 2}},
       "Pa\u00b7s",
       "C"},
  };
  for (const TGoodCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRheometerRead read = ParseRheometerCsv(c.Text);
    // Fatal, since std::get throws on a variant that holds the error instead.
    ASSERT_TRUE(std::holds_alternative<TRheometerData>(read));
    const TRheometerData& data = std::get<TRheometerData>(read);
    // Fatal, because the loop below indexes both lists by the expected count.
    ASSERT_EQ(data.Points.size(), c.Points.size());
    for (std::size_t i = 0; i < c.Points.size(); ++i) {
      EXPECT_DOUBLE_EQ(data.Points[i].ShearRate, c.Points[i].ShearRate);
      EXPECT_DOUBLE_EQ(data.Points[i].Viscosity, c.Points[i].Viscosity);
      // A tolerance, because taking 273.15 from a kelvin figure rounds in binary.
      EXPECT_NEAR(data.Points[i].Temperature, c.Points[i].Temperature, 1e-12);
      EXPECT_EQ(data.Points[i].Line, c.Points[i].Line);
    }
    EXPECT_EQ(data.ViscosityUnit, c.ViscosityUnit);
    EXPECT_EQ(data.TemperatureUnit, c.TemperatureUnit);
  }
}

// A file in poise or kelvin gives, bit for bit, the figures the same file in
// Pa s and degC gives: 3 P is 0.3 Pa s exactly, as typed, not
// 0.30000000000000004.
TEST(RheometerData, PoiseAndKelvinReadAsTheSameFileInPascalSecondsAndCelsius) {
  const TRheometerRead poise = ParseRheometerCsv("shear_rate,viscosity_P,temperature_K\n10,3,473.15\n100,23,523.15\n");
  const TRheometerRead si = ParseRheometerCsv("shear_rate,viscosity,temperature\n10,0.3,200\n100,2.3,250\n");
  ASSERT_TRUE(std::holds_alternative<TRheometerData>(poise));
  ASSERT_TRUE(std::holds_alternative<TRheometerData>(si));
  const std::vector<TRheometerPoint>& a = std::get<TRheometerData>(poise).Points;
  const std::vector<TRheometerPoint>& b = std::get<TRheometerData>(si).Points;
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    // EXPECT_EQ rather than EXPECT_DOUBLE_EQ, which allows a difference of 4 units in the last
    // place. Multiplying 3 by 0.1 gives 0.30000000000000004, one such unit from 0.3, and would
    // slip through.
    EXPECT_EQ(a[i].Viscosity, b[i].Viscosity);
    // 473.15 is not exact in binary: the offset's rounding, no more.
    EXPECT_NEAR(a[i].Temperature, b[i].Temperature, 1e-13);
  }
}

struct TBadCase {
  const char* Name;
  std::string Text;
  TRheometerFault Fault;
  // Counted from 1; 0 when the fault belongs to the whole file, as with an empty file or a header
  // with no rows after it.
  std::size_t Line;
  TRheometerColumn Column = TRheometerColumn::ShearRate;  // where the fault names one
  std::string Shown = "";                                 // the cell or unit named
};

TEST(RheometerData, BadFilesAreFaultsWithTheirLine) {
  constexpr auto R = TRheometerColumn::ShearRate, V = TRheometerColumn::Viscosity, T = TRheometerColumn::Temperature;
  const std::string header = "shear_rate,viscosity,temperature\n";
  const std::vector<TBadCase> cases = {
      {"empty", "", TRheometerFault::NoHeader, 0},
      {"comments only", "# nothing\n\n", TRheometerFault::NoHeader, 0},
      {"no header", "10,1200,200\n100,400,200\n", TRheometerFault::NoHeader, 1},
      {"an unknown column", "shear_rate,viscosity,temperature,pressure\n", TRheometerFault::UnknownColumn, 1, R,
       "pressure"},
      {"a name run on", "shear_rate,viscosity2,temperature\n", TRheometerFault::UnknownColumn, 1, R, "viscosity2"},
      {"an unknown unit", "shear_rate,viscosity_cP,temperature\n", TRheometerFault::UnknownUnit, 1, V, "cP"},
      {"a temperature in F", "# F\nshear_rate,viscosity,temperature [F]\n", TRheometerFault::UnknownUnit, 2, T, "F"},
      {"a column twice", "shear_rate,viscosity,viscosity_P\n", TRheometerFault::DuplicateColumn, 1, V},
      {"no temperature", "shear_rate,viscosity\n10,1200\n", TRheometerFault::MissingColumn, 1, T},
      {"a header and no rows", header + "\n# later\n", TRheometerFault::NoPoints, 0},
      {"a short row", header + "10,1200,200\n100,400\n", TRheometerFault::CellCount, 3},
      {"a trailing comma", header + "10,1200,200,\n", TRheometerFault::CellCount, 2},
      {"a word", header + "10,1200,200\n100,n/a,200\n", TRheometerFault::NotANumber, 3, V, "n/a"},
      {"an empty cell", header + "10,,200\n", TRheometerFault::NotANumber, 2, V, ""},
      {"a decimal comma", "shear_rate;viscosity;temperature\n10;1200,5;200\n", TRheometerFault::NotANumber, 2, V,
       "1200,5"},
      {"nan", header + "nan,1200,200\n", TRheometerFault::NotANumber, 2, R, "nan"},
      {"inf", header + "10,inf,200\n", TRheometerFault::NotANumber, 2, V, "inf"},
      {"beyond the range", header + "10,1e999,200\n", TRheometerFault::NotANumber, 2, V, "1e999"},
      {"hexadecimal", header + "0x10,1200,200\n", TRheometerFault::NotANumber, 2, R, "0x10"},
      {"a negative viscosity", header + "10,-1200,200\n", TRheometerFault::NotPositive, 2, V, "-1200"},
      {"a shear rate of 0", header + "0,1200,200\n", TRheometerFault::NotPositive, 2, R, "0"},
      {"below absolute zero", "shear_rate,viscosity,temperature_K\n10,1200,-1\n", TRheometerFault::NotPositive, 2, T,
       "-1"},
      {"a control character shown plainly",
       header + "10,12\x01"
                "00,200\n",
       TRheometerFault::NotANumber, 2, V, "12?00"},
      {"an override and an escape shown plainly", "shear_rate,visc\xE2\x80\xAEosity\x1b[2J,temperature\n",
       TRheometerFault::UnknownColumn, 1, R, "visc?osity?[2J"},
      {"a C1 control and a stray byte shown plainly",
       header + "10,\xC2\x9B"
                "1\xFF,200\n",
       TRheometerFault::NotANumber, 2, V, "?1?"},
  };
  for (const TBadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRheometerRead read = ParseRheometerCsv(c.Text);
    ASSERT_TRUE(std::holds_alternative<TRheometerDataError>(read));
    const TRheometerDataError& error = std::get<TRheometerDataError>(read);
    EXPECT_EQ(error.Fault, c.Fault);
    EXPECT_EQ(error.Line, c.Line);
    // Column is compared only for faults about one known column. In the unknown-column rows, R
    // merely fills the place before Shown.
    if (c.Fault == TRheometerFault::UnknownUnit || c.Fault == TRheometerFault::DuplicateColumn ||
        c.Fault == TRheometerFault::MissingColumn || c.Fault == TRheometerFault::NotANumber ||
        c.Fault == TRheometerFault::NotPositive) {
      EXPECT_EQ(error.Column, c.Column);
    }
    // Checked for every row, so a fault that names no cell or unit must leave its text empty. An
    // empty cell also gives an empty text.
    EXPECT_EQ(error.Text, c.Shown);
    // The expected count is 3 both for the row with two cells and for the one whose trailing comma
    // makes a fourth, empty cell.
    if (c.Fault == TRheometerFault::CellCount) {
      EXPECT_EQ(error.Expected, 3u);
    }
  }
  // A cell of 100 bytes is shown as its first 40 and "...", so a message stays short whatever the
  // file holds.
  const TRheometerDataError longCell =
      std::get<TRheometerDataError>(ParseRheometerCsv(header + std::string(100, 'x') + ",1,1\n"));
  EXPECT_EQ(longCell.Text, std::string(40, 'x') + "...");
  // Cut before a character, never inside one.
  const TRheometerDataError longUnit = std::get<TRheometerDataError>(
      ParseRheometerCsv("shear_rate,viscosity_" + std::string(39, 'P') + "\u00b0,temperature\n"));
  EXPECT_EQ(longUnit.Text, std::string(39, 'P') + "...");
}

TEST(RheometerData, OnlyARegularFileIsRead) {
  const test::TTempDir temp;
  const std::filesystem::path& dir = temp.Path();
  const std::filesystem::path csv = dir / "data.csv";
  test::WriteFile(csv, "shear_rate,viscosity,temperature\n10,1200,200\n");
  // The plain file comes first, so the refusals below can't pass merely because nothing is ever
  // read.
  const TRheometerRead good = ReadRheometerCsv(csv);
  ASSERT_TRUE(std::holds_alternative<TRheometerData>(good));
  EXPECT_EQ(std::get<TRheometerData>(good).Points.size(), 1u);

  const std::filesystem::path fifo = dir / "fifo.csv";
  // Opening a FIFO for reading normally blocks until a writer comes. A reader that did so would
  // hang this test rather than fail it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO with no writer: refused at once, never waited on.
  EXPECT_EQ(std::get<TRheometerDataError>(ReadRheometerCsv(fifo)).Fault, TRheometerFault::NotAFile);
  // A directory can be opened read-only on Linux and fails only when read, so it must be reported
  // as NotAFile and not as a read error.
  EXPECT_EQ(std::get<TRheometerDataError>(ReadRheometerCsv(dir)).Fault, TRheometerFault::NotAFile);
  const TRheometerDataError missing = std::get<TRheometerDataError>(ReadRheometerCsv(dir / "none.csv"));
  EXPECT_EQ(missing.Fault, TRheometerFault::CannotRead);
  // CannotRead carries the errno value, so a caller can tell a missing file from other failures.
  EXPECT_EQ(missing.Error, ENOENT);
}

}  // namespace
}  // namespace morvane::design
