#pragma once
// morvane-cli: the calculation run and the studies, for scripts and batch work.
//
//   morvane-cli [run] [--barrel-diameter TEXT] ... [--output NAME]
//                     [--decimal-separator C] [--json]
//   morvane-cli point [inputs] --die DIE... [--json]
//   morvane-cli sweep [inputs] [--die DIE...] --vary NAME=RANGE... [--format csv|jsonl] [--out FILE]
//   morvane-cli seek  [inputs] [--die DIE...] --solve NAME
//                     (--target QUANTITY=VALUE | --maximize QUANTITY) [--within FROM:TO] [--json]
//   morvane-cli chart [inputs] [--die DIE...] [--speeds LIST] --out FILE.svg|.png|.pdf
//
// The plain form is the `run` subcommand. Each TEXT goes through the same run
// as a text typed into the window's field; an option left out takes the
// field's initial text (or the design file's value, with --design). The exit
// status tells the outcome: 0 complete, 1 input rejected (an input text, a die,
// a range, a variable or a design file), 2 "File can not open!", 3
// floating-point fault, 4 input-output error, 5 no operating point or no
// solution, 64 unusable command line, 130 and 143 a study stopped by Ctrl+C
// or SIGTERM (a sweep's rows written so far form a valid file).

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace morvane::cli {

enum ExitCode : int {
  kExitComplete = 0,
  kExitInputRejected = 1,
  kExitFileNotOpened = 2,
  kExitFloatFault = 3,
  kExitIoError = 4,
  kExitNoSolution = 5,
  kExitUsage = 64,
  kExitInterrupted = 130,
};

// Runs the command line with `args` (without the program name), writing to
// `out` and `err`; returns the exit status. A progress bar is drawn only when
// `err` is std::cerr and standard error is a terminal.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The subcommands' names in the command line's own order, the run first.
std::vector<std::string_view> SubcommandNames();

// Builds the command line of the subcommand `name` exactly as a call would,
// and hands it to `visit` instead of parsing anything: the man page and the
// shell completion are written from what each subcommand declares. Nothing
// runs and nothing is written. Returns false for a name that is no
// subcommand. Not for use by two threads at once.
bool DescribeSubcommand(std::string_view name, const std::function<void(CLI::App&)>& visit);

}  // namespace morvane::cli
