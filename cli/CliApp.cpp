#include "cli/CliApp.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string_view>

#include "cli/Commands.h"
#include "cli/StopSignals.h"

namespace morvane::cli {
namespace {

struct TSubcommand {
  std::string_view Name;
  int (*Run)(const TArgs&, std::ostream&, std::ostream&);
};

constexpr std::array<TSubcommand, 8> kSubcommands = {{
    {"run", RunCommand},
    {"point", PointCommand},
    {"sweep", SweepCommand},
    {"seek", SeekCommand},
    {"chart", ChartCommand},
    {"analyze", AnalyzeCommand},
    {"profile", ProfileCommand},
    {"materials", MaterialsCommand},
}};

// Standard output is what a script reads: a summary, a JSON object or rows
// that did not reach it are an input-output error, never a success.
int CheckOutput(int status, std::ostream& out, std::ostream& err) {
  errno = 0;
  out.flush();
  if (out) return status;
  const int error = errno;
  err << "morvane-cli: cannot write to standard output" << (error != 0 ? ": " : "")
      << (error != 0 ? std::strerror(error) : "") << "\n"
      << std::flush;
  return status == kExitComplete ? kExitIoError : status;
}

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Only the first argument names a subcommand; anything else is the plain
  // run, so every invocation of the run alone works as it always did. The
  // other subcommands' parsers are never built on the run's path.
  if (!args.empty()) {
    for (const TSubcommand& sub : kSubcommands) {
      if (args.front() != sub.Name || sub.Run == RunCommand) continue;
      // Every study stops on Ctrl+C or SIGTERM where what it wrote is whole,
      // and then says so in its status (130, 143).
      const TStopSignals stop;
      const int status = sub.Run(TArgs(args.begin() + 1, args.end()), out, err);
      return StopRequested() && status == kExitComplete ? StopStatus() : status;
    }
    if (args.front() == "run") return RunCommand(TArgs(args.begin() + 1, args.end()), out, err);
  }
  return RunCommand(args, out, err);
}

}  // namespace

std::vector<std::string> ParseOrder(const TArgs& args) {
  std::vector<std::string> reversed;
  reversed.reserve(args.size() + 1);
  for (auto arg = args.rbegin(); arg != args.rend(); ++arg) {
    // Only an "=" that is the argument's first one ends the option's name: in
    // "--output=a=" or "--output==" the last "=" belongs to the text.
    if (arg->size() > 3 && arg->rfind("--", 0) == 0 && arg->find('=') == arg->size() - 1) {
      reversed.emplace_back();
      reversed.push_back(arg->substr(0, arg->size() - 1));
    } else {
      reversed.push_back(*arg);
    }
  }
  return reversed;
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return CheckOutput(Dispatch(args, out, err), out, err);
}

std::vector<std::string_view> SubcommandNames() {
  std::vector<std::string_view> names;
  names.reserve(kSubcommands.size());
  for (const TSubcommand& sub : kSubcommands) names.push_back(sub.Name);
  return names;
}

namespace {
// Set only while DescribeSubcommand builds a command line.
const std::function<void(CLI::App&)>* gDescribe = nullptr;
}  // namespace

bool DescribeSubcommand(std::string_view name, const std::function<void(CLI::App&)>& visit) {
  for (const TSubcommand& sub : kSubcommands) {
    if (sub.Name != name) continue;
    std::ostringstream sink;
    gDescribe = &visit;
    sub.Run({}, sink, sink);
    gDescribe = nullptr;
    return true;
  }
  return false;
}

bool DescribeInsteadOfParsing(CLI::App& app) {
  if (gDescribe == nullptr) return false;
  (*gDescribe)(app);
  return true;
}

}  // namespace morvane::cli
