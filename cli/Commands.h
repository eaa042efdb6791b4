#pragma once
// The subcommands of morvane-cli, one translation unit each. Every one takes
// the arguments after its name and returns the exit status (cli/CliApp.h).

#include <iosfwd>
#include <string>
#include <vector>

#include "melt/ModelFit.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace morvane::cli {

using TArgs = std::vector<std::string>;

int RunCommand(const TArgs& args, std::ostream& out, std::ostream& err);
int PointCommand(const TArgs& args, std::ostream& out, std::ostream& err);
int SweepCommand(const TArgs& args, std::ostream& out, std::ostream& err);
int SeekCommand(const TArgs& args, std::ostream& out, std::ostream& err);
int ChartCommand(const TArgs& args, std::ostream& out, std::ostream& err);
int AnalyzeCommand(const TArgs& args, std::ostream& out, std::ostream& err);
int ProfileCommand(const TArgs& args, std::ostream& out, std::ostream& err);
int MaterialsCommand(const TArgs& args, std::ostream& out, std::ostream& err);
// `materials fit`: a melt law fitted to rheometer data (the arguments after "fit").
int MaterialsFitCommand(const TArgs& args, std::ostream& out, std::ostream& err);
// The options of `materials fit` and what they are bound to, so that the
// materials command can show them under its "fit" for help and the manual.
struct TFitArgs {
  std::string File, ModelName, Name, Family, MaterialName, Plot;
  bool Save = false;
  bool Json = false;
  double Reference = 0, D2 = 0, A1 = 0;
  melt::TFitOptions Options;
  CLI::Option* MaterialOption = nullptr;
  CLI::Option* ReferenceOption = nullptr;
  CLI::Option* D2Option = nullptr;
  CLI::Option* A2Option = nullptr;
  CLI::Option* A1Option = nullptr;
};
void AddFitOptions(CLI::App& app, TFitArgs& args);

// True while DescribeSubcommand (cli/CliApp.h) asks for the command line:
// `app` has been handed over, and the subcommand returns without parsing.
bool DescribeInsteadOfParsing(CLI::App& app);

// CLI11 takes "--opt=" as a missing value; an empty text is a text like any
// other here, so "--opt=" becomes "--opt" and "". Returns the arguments in
// the reversed order CLI::App::parse takes.
std::vector<std::string> ParseOrder(const TArgs& args);

}  // namespace morvane::cli
