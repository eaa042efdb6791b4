// Writes the man page and the bash and zsh completion of morvane-cli from the
// command line the subcommands themselves build:
//
//   morvane_cli_docs MAN.1 BASH-COMPLETION ZSH-COMPLETION
//
// Every subcommand of the command line's table is built as a call would build
// it (cli::DescribeSubcommand) and read back: its description, its options
// with their help, value names and allowed values, and its own subcommands.
// A new option or subcommand therefore appears in all three files without a
// word changed here.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "MorvaneVersion.h"
#include "cli/CliApp.h"
#include "study/Die.h"

namespace {

using namespace morvane;

constexpr std::string_view kProgram = "morvane-cli";

struct TOptionDoc {
  std::vector<std::string> Names;  // "-h", "--help"
  std::string Value;               // the value's name ("TEXT"); empty for a flag
  std::string Help;
  std::vector<std::string> Choices;  // the values it takes, when it names them
  bool NoSpace = false;              // a choice is only the start of the value ("capillary:")
  bool File = false;                 // the value is a file name
  bool Material = false;             // a library material's name, asked of the program when completed
  bool Repeats = false;
  bool Required = false;
};

struct TCommandDoc {
  std::vector<std::string> Path;  // {"materials", "fit"}; empty for the plain run
  std::string Description;
  std::string Footer;
  std::vector<TOptionDoc> Options;
  std::vector<TOptionDoc> Arguments;  // positional: no names, the value's name
  std::vector<TCommandDoc> Children;
};

// The value name of a library material: its names are the library's, which
// only the program knows (the user's own among them), so the completion asks
// `materials list --names` for them as it completes.
constexpr std::string_view kMaterialValue = "MATERIAL";

// Values a value name stands for that a parser's declaration cannot carry:
// a die's text starts with its kind.
std::vector<std::string> ValuesOfName(const std::string& valueName) {
  std::vector<std::string> values;
  if (valueName == "DIE")
    for (const melt::TDieKindInfo& kind : melt::kDieKinds) values.push_back(std::string(kind.Name) + ":");
  return values;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// "legacy|si|us": a value name that lists its values in lower case.
std::vector<std::string> ChoicesOfValueName(const std::string& valueName) {
  if (valueName.find('|') == std::string::npos) return {};
  std::vector<std::string> words = Split(valueName, '|');
  for (const std::string& word : words)
    for (const char c : word)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return {};
  return words;
}

// A set's validator describes itself as "{a,b,c}".
std::vector<std::string> ChoicesOfValidators(CLI::Option& option) {
  for (int i = 0;; ++i) {
    const CLI::Validator* validator = nullptr;
    try {
      validator = option.get_validator(i);
    } catch (const CLI::OptionNotFound&) {
      return {};
    }
    const std::string description = validator->get_description();
    if (description.size() > 2 && description.front() == '{' && description.back() == '}')
      return Split(description.substr(1, description.size() - 2), ',');
  }
}

TOptionDoc DescribeOption(CLI::Option& option) {
  TOptionDoc doc;
  for (const std::string& name : option.get_snames()) doc.Names.push_back("-" + name);
  for (const std::string& name : option.get_lnames()) doc.Names.push_back("--" + name);
  doc.Help = option.get_description();
  doc.Required = option.get_required();
  if (option.get_items_expected_max() > 0) {  // not a flag
    doc.Value = option.get_option_text();
    if (doc.Value.empty()) doc.Value = "VALUE";
    doc.Repeats = option.get_items_expected_max() > 1;
    doc.Choices = ChoicesOfValidators(option);
    if (doc.Choices.empty()) doc.Choices = ChoicesOfValueName(doc.Value);
    if (doc.Choices.empty()) {
      doc.Choices = ValuesOfName(doc.Value);
      doc.NoSpace = !doc.Choices.empty();
    }
    doc.File = doc.Choices.empty() && doc.Value.find("FILE") != std::string::npos;
    doc.Material = doc.Value == kMaterialValue;
  }
  return doc;
}

TCommandDoc DescribeApp(CLI::App& app, std::vector<std::string> path) {
  TCommandDoc doc;
  doc.Path = std::move(path);
  doc.Description = app.get_description();
  doc.Footer = app.get_footer();
  for (CLI::Option* option : app.get_options()) {
    // An option without a group is hidden from the help, and so from here.
    if (option->get_group().empty()) continue;
    if (option->nonpositional()) {
      doc.Options.push_back(DescribeOption(*option));
    } else if (option->get_positional()) {
      TOptionDoc argument = DescribeOption(*option);
      if (option->get_option_text().empty()) argument.Value = option->get_name();
      argument.File = argument.Choices.empty() && argument.Value.find("FILE") != std::string::npos;
      argument.Material = argument.Value == kMaterialValue;
      doc.Arguments.push_back(std::move(argument));
    }
  }
  for (CLI::App* child : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (child->get_group().empty()) continue;
    std::vector<std::string> childPath = doc.Path;
    childPath.push_back(child->get_name());
    TCommandDoc childDoc = DescribeApp(*child, std::move(childPath));
    // A subcommand inherits its parent's footer: said once, under the parent.
    if (childDoc.Footer == doc.Footer) childDoc.Footer.clear();
    doc.Children.push_back(std::move(childDoc));
  }
  return doc;
}

// The plain run's options at the top, with every subcommand (the run among
// them) under it.
TCommandDoc DescribeCommandLine() {
  TCommandDoc root;
  for (const std::string_view name : cli::SubcommandNames()) {
    cli::DescribeSubcommand(name, [&](CLI::App& app) {
      TCommandDoc sub = DescribeApp(app, {std::string(name)});
      if (name == "run") {
        root.Description = sub.Description;
        root.Footer = sub.Footer;
        root.Options = sub.Options;
      }
      root.Children.push_back(std::move(sub));
    });
  }
  return root;
}

std::string Joined(const std::vector<std::string>& words, std::string_view separator) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += separator;
    text += word;
  }
  return text;
}

std::string CommandName(const TCommandDoc& command) {
  std::string name(kProgram);
  for (const std::string& word : command.Path) name += " " + word;
  return name;
}

// The first sentence of a description, for lists of subcommands.
std::string Summary(const std::string& description) {
  std::string text = description.substr(0, description.find('\n'));
  const std::size_t stop = text.find(". ");
  if (stop != std::string::npos) text.resize(stop);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Each command with its children after it, depth first.
void Flatten(const TCommandDoc& command, std::vector<const TCommandDoc*>& all) {
  all.push_back(&command);
  for (const TCommandDoc& child : command.Children) Flatten(child, all);
}

std::string OptionWords(const TCommandDoc& command) {
  std::vector<std::string> words;
  for (const TOptionDoc& option : command.Options)
    for (const std::string& name : option.Names) words.push_back(name);
  return Joined(words, " ");
}

// ---- man page ----

// Text as roff reads it: backslashes and hyphens escaped, a line that would
// start with a control character protected, characters beyond ASCII named.
std::string Roff(std::string_view text, bool literalHyphens = false) {
  std::string out;
  bool lineStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (lineStart && (text[i] == '.' || text[i] == '\'')) out += "\\&";
    lineStart = text[i] == '\n';
    if (text[i] == '\\') {
      out += "\\e";
    } else if (text[i] == '-' && literalHyphens) {
      out += "\\-";
    } else if (byte < 0x80) {
      out += text[i];
    } else {
      // UTF-8 to its code point, written as \[uXXXX].
      const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      std::uint32_t code = byte & (0x3Fu >> (length - 1));
      for (int k = 1; k < length && i + 1 < text.size(); ++k) code = (code << 6) | (text[++i] & 0x3Fu);
      char name[16];
      std::snprintf(name, sizeof name, "\\[u%04X]", static_cast<unsigned>(code));
      out += name;
    }
  }
  return out;
}

// A description's lines as paragraphs.
std::string RoffParagraphs(const std::string& text) {
  std::string out;
  for (const std::string& line : Split(text, '\n')) {
    if (line.empty()) continue;
    out += ".PP\n" + Roff(line) + "\n";
  }
  return out;
}

// The positional arguments as the synopsis writes them: "NAME", "[FILE]...".
std::string ArgumentsSynopsis(const TCommandDoc& command) {
  std::string text;
  for (const TOptionDoc& argument : command.Arguments) {
    std::string word = "\\fI" + Roff(argument.Value) + "\\fR";
    if (!argument.Required) word.insert(0, "[").append("]");
    if (argument.Repeats) word += "...";
    text += " " + word;
  }
  return text;
}

void WriteOptions(const std::vector<TOptionDoc>& options, std::ostream& out) {
  for (const TOptionDoc& option : options) {
    out << ".TP\n";
    for (std::size_t i = 0; i < option.Names.size(); ++i)
      out << (i == 0 ? "" : ", ") << "\\fB" << Roff(option.Names[i], true) << "\\fR";
    if (!option.Value.empty()) out << (option.Names.empty() ? "\\fI" : " \\fI") << Roff(option.Value) << "\\fR";
    out << "\n" << Roff(option.Help);
    if (option.Required && !option.Names.empty()) out << " (required)";
    if (option.Repeats) out << " (may be repeated)";
    out << "\n";
  }
}

void WriteMan(const TCommandDoc& root, std::ostream& out) {
  std::vector<const TCommandDoc*> commands;
  for (const TCommandDoc& child : root.Children) Flatten(child, commands);
  std::string date = MORVANE_RELEASE_DATE;  // "2026.12.15"
  const std::vector<std::string> parts = Split(date, '.');
  if (parts.size() == 3)
    date = parts[0] + "-" + (parts[1].size() < 2 ? "0" : "") + parts[1] + "-" + (parts[2].size() < 2 ? "0" : "") +
           parts[2];

  out << ".\\\" Generated by morvane_cli_docs from the command line's own declarations.\n"
      << ".TH MORVANE-CLI 1 \"" << date << "\" \"" << kProgram << " " << MORVANE_VERSION << "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << "morvane\\-cli \\- " << Roff(MORVANE_DESCRIPTION) << ", for scripts and batch work\n"
      << ".SH SYNOPSIS\n"
      << ".B " << Roff(CommandName(root), true) << "\n"
      << "[\\fIOPTION\\fR]...\n.br\n";
  for (const TCommandDoc* command : commands) {
    out << ".B " << Roff(CommandName(*command), true) << "\n";
    if (!command->Children.empty()) out << "\\fISUBCOMMAND\\fR\n";
    out << "[\\fIOPTION\\fR]..." << ArgumentsSynopsis(*command) << "\n.br\n";
  }
  out << ".SH DESCRIPTION\n"
      << RoffParagraphs(root.Description) << ".PP\n"
      << "Without a subcommand, \\fB" << kProgram << "\\fR is \\fB" << kProgram << " run\\fR.\n";
  out << ".SH OPTIONS\n"
      << "The options of the run, which are also the options of \\fB" << kProgram << "\\fR alone.\n";
  WriteOptions(root.Options, out);
  out << ".SH SUBCOMMANDS\n";
  for (const TCommandDoc* command : commands) {
    out << ".SS \"" << Roff(CommandName(*command), true) << "\"\n";
    // The run is what DESCRIPTION and OPTIONS describe; said once.
    if (command->Description == root.Description && OptionWords(*command) == OptionWords(root)) {
      out << ".PP\nThe run, as \\fB" << kProgram << "\\fR alone: see DESCRIPTION, OPTIONS and EXIT STATUS.\n";
      continue;
    }
    out << RoffParagraphs(command->Description);
    if (!command->Children.empty()) {
      out << ".PP\nSubcommands:\n";
      for (const TCommandDoc& child : command->Children)
        out << ".TP\n\\fB" << Roff(child.Path.back(), true) << "\\fR\n" << Roff(Summary(child.Description)) << "\n";
    }
    if (!command->Arguments.empty()) out << ".PP\nArguments:\n";
    WriteOptions(command->Arguments, out);
    if (!command->Options.empty()) out << ".PP\nOptions:\n";
    WriteOptions(command->Options, out);
    if (!command->Footer.empty()) out << RoffParagraphs(command->Footer);
  }
  out << ".SH \"EXIT STATUS\"\n"
      << RoffParagraphs(root.Footer) << ".PP\n"
      << "Each subcommand gives its exit statuses at the end of its section.\n"
      << ".SH \"SEE ALSO\"\n"
      << ".BR morvane (1)\n";
}

// ---- bash ----

std::string ShellQuoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The case label of a command in the completion: its words joined by spaces.
std::string PathKey(const std::vector<std::string>& path) { return Joined(path, " "); }

void WriteBash(const TCommandDoc& root, std::ostream& out) {
  std::vector<const TCommandDoc*> commands;
  Flatten(root, commands);

  // What to do after each option that takes a value, one case arm per action.
  std::map<std::string, std::vector<std::string>> arms;
  for (const TCommandDoc* command : commands) {
    for (const TOptionDoc& option : command->Options) {
      if (option.Value.empty()) continue;
      std::string action;
      if (!option.Choices.empty()) {
        action = "COMPREPLY=($(compgen -W " + ShellQuoted(Joined(option.Choices, " ")) + " -- \"$cur\"))";
        if (option.NoSpace) action += "\n      compopt -o nospace 2>/dev/null";
      } else if (option.File) {
        action = "compopt -o filenames 2>/dev/null\n      COMPREPLY=($(compgen -f -- \"$cur\"))";
      } else if (option.Material) {
        action = "_morvane_cli_material_names";
      } else {
        action = "COMPREPLY=()";
      }
      for (const std::string& name : option.Names)
        arms[action].push_back(ShellQuoted(PathKey(command->Path) + "/" + name));
    }
  }

  out << "# bash completion for morvane-cli                          -*- shell-script -*-\n"
      << "# Generated by morvane_cli_docs from the command line's own declarations.\n\n"
      << "# The library's materials (the program asked, the user's own among them)\n"
      << "# that start with the word being completed; bash quotes what it inserts\n"
      << "# (-o filenames), as names hold spaces (\"PS Styron 678E\").\n"
      << "_morvane_cli_material_names() {\n"
      << "  local typed=$cur program=${COMP_WORDS[0]} name\n"
      << "  case $typed in \\\"* | \\'*) typed=${typed:1} ;; esac\n"
      << "  typed=${typed//\\\\/}\n"
      << "  [[ $program == \"~/\"* ]] && program=$HOME/${program#\"~/\"}\n"
      << "  local -a names\n"
      << "  mapfile -t names < <(\"$program\" materials list --names 2>/dev/null)\n"
      << "  COMPREPLY=()\n"
      << "  for name in \"${names[@]}\"; do\n"
      << "    [[ $name == \"$typed\"* ]] && COMPREPLY+=(\"$name\")\n"
      << "  done\n"
      << "  compopt -o filenames 2>/dev/null\n"
      << "}\n\n"
      << "_morvane_cli() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
      << "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
      << "  # \"--units=s\": bash splits the word at \"=\"; the option is the word before it.\n"
      << "  if [[ $cur == = ]]; then\n"
      << "    cur=\n"
      << "  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
      << "    prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
      << "  fi\n\n"
      << "  # The subcommand words before the cursor.\n"
      << "  local cmd= i=1\n"
      << "  while ((i < COMP_CWORD)); do\n"
      << "    case \"$cmd/${COMP_WORDS[i]}\" in\n";
  for (const TCommandDoc* command : commands) {
    for (const TCommandDoc& child : command->Children)
      out << "      " << ShellQuoted(PathKey(command->Path) + "/" + child.Path.back()) << ") ;;\n";
  }
  out << "      *) break ;;\n"
      << "    esac\n"
      << "    cmd=${cmd:+$cmd }${COMP_WORDS[i]}\n"
      << "    ((i++))\n"
      << "  done\n\n"
      << "  case \"$cmd/$prev\" in\n";
  for (const auto& [action, labels] : arms) {
    out << "    " << Joined(labels, " | ") << ")\n"
        << "      " << action << "\n"
        << "      return\n"
        << "      ;;\n";
  }
  out << "  esac\n\n"
      << "  local words=\n"
      << "  case \"$cmd\" in\n";
  for (const TCommandDoc* command : commands) {
    std::string words = OptionWords(*command);
    std::vector<std::string> children;
    for (const TCommandDoc& child : command->Children) children.push_back(child.Path.back());
    out << "    " << ShellQuoted(PathKey(command->Path)) << ")\n"
        << "      words=" << ShellQuoted(words) << "\n";
    // A file argument where no option is being typed.
    const bool fileArgument = std::any_of(command->Arguments.begin(), command->Arguments.end(),
                                          [](const TOptionDoc& argument) { return argument.File; });
    const bool materialArgument = std::any_of(command->Arguments.begin(), command->Arguments.end(),
                                              [](const TOptionDoc& argument) { return argument.Material; });
    if (materialArgument)
      out << "      if [[ $cur != -* ]]; then\n"
          << "        _morvane_cli_material_names\n"
          << "        return\n"
          << "      fi\n";
    if (fileArgument)
      out << "      if [[ $cur != -* ]]; then\n"
          << "        compopt -o filenames 2>/dev/null\n"
          << "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
          << "        return\n"
          << "      fi\n";
    // Subcommands only right after their parent's words.
    if (!children.empty())
      out << "      ((i == COMP_CWORD)) && [[ $cur != -* ]] && words=" << ShellQuoted(Joined(children, " ")) << "\n";
    out << "      ;;\n";
  }
  out << "  esac\n"
      << "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
      << "}\n"
      << "complete -F _morvane_cli morvane-cli\n";
}

// ---- zsh ----

// Text inside an _arguments description: one line, brackets and colons
// escaped, single quotes closed and opened again around an escaped one.
std::string ZshDescription(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += ' ';
    } else if (c == '[' || c == ']' || c == ':' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out;
}

std::string ZshFunction(const std::vector<std::string>& path) {
  std::string name = "_morvane-cli";
  for (const std::string& word : path) name += "_" + word;
  return name;
}

void WriteZshCommand(const TCommandDoc& command, std::ostream& out) {
  out << ZshFunction(command.Path) << "() {\n";
  // The program as typed, before the subcommands shift it off the words: the
  // materials are asked of it.
  if (command.Path.empty())
    out << "  local _morvane_cli_program=${(Q)words[1]}\n"
        << "  [[ $_morvane_cli_program == '~/'* ]] && _morvane_cli_program=$HOME/${_morvane_cli_program#'~/'}\n";
  if (!command.Children.empty()) {
    out << "  local -a subcommands\n  subcommands=(\n";
    for (const TCommandDoc& child : command.Children)
      out << "    '" << ZshDescription(child.Path.back()) << ":" << ZshDescription(Summary(child.Description)) << "'\n";
    out << "  )\n"
        << "  if ((CURRENT == 2)) && [[ $words[CURRENT] != -* ]]; then\n"
        << "    _describe -t subcommands 'subcommand' subcommands\n"
        << "  elif ((CURRENT > 2)); then\n"
        << "    case $words[2] in\n";
    for (const TCommandDoc& child : command.Children)
      out << "      " << child.Path.back() << ")\n"
          << "        shift words\n"
          << "        ((CURRENT--))\n"
          << "        " << ZshFunction(child.Path) << "\n"
          << "        return\n"
          << "        ;;\n";
    out << "    esac\n"
        << "  fi\n";
  }
  out << "  _arguments -S :";
  for (const TOptionDoc& option : command.Options) {
    for (const std::string& name : option.Names) {
      std::string entry = option.Repeats ? "*" : "";
      if (!option.Repeats && option.Names.size() > 1) entry += "(" + Joined(option.Names, " ") + ")";
      entry += name;
      if (!option.Value.empty() && name.size() > 2) entry += "=";
      entry += "[" + ZshDescription(option.Help) + "]";
      if (!option.Value.empty()) {
        entry += ":" + ZshDescription(option.Value) + ":";
        if (!option.Choices.empty()) {
          // The action's colons escaped: a bare one would start another argument.
          std::vector<std::string> choices;
          for (const std::string& choice : option.Choices) choices.push_back(ZshDescription(choice));
          entry += option.NoSpace ? "compadd -S \"\" -- " + Joined(choices, " ") : "(" + Joined(choices, " ") + ")";
        } else if (option.File) {
          entry += "_files";
        } else if (option.Material) {
          entry += "__morvane-cli_material_names";
        } else {
          entry += " ";
        }
      }
      out << " \\\n    '" << entry << "'";
    }
  }
  for (const TOptionDoc& argument : command.Arguments) {
    std::string entry = argument.Repeats ? "*:" : (argument.Required ? ":" : "::");
    entry += ZshDescription(argument.Value) + ":";
    if (!argument.Choices.empty())
      entry += "(" + Joined(argument.Choices, " ") + ")";
    else if (argument.File)
      entry += "_files";
    else if (argument.Material)
      entry += "__morvane-cli_material_names";
    else
      entry += " ";
    out << " \\\n    '" << entry << "'";
  }
  out << "\n}\n\n";
}

void WriteZsh(const TCommandDoc& root, std::ostream& out) {
  std::vector<const TCommandDoc*> commands;
  Flatten(root, commands);
  out << "#compdef morvane-cli\n"
      << "# zsh completion for morvane-cli.\n"
      << "# Generated by morvane_cli_docs from the command line's own declarations.\n\n"
      << "# The library's materials, asked of the program being completed (the user's\n"
      << "# own among them); compadd quotes the names' spaces.\n"
      << "__morvane-cli_material_names() {\n"
      << "  local -a names\n"
      << "  names=(${(f)\"$(_call_program materials ${(q)_morvane_cli_program:-morvane-cli} materials list --names "
         "2>/dev/null)\"})\n"
      << "  _wanted materials expl 'material' compadd -a names\n"
      << "}\n\n";
  for (const TCommandDoc* command : commands) WriteZshCommand(*command, out);
  out << ZshFunction({}) << " \"$@\"\n";
}

bool WriteFile(const std::string& name, const TCommandDoc& root, void (*write)(const TCommandDoc&, std::ostream&)) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  write(root, file);
  file.close();
  if (!file) {
    std::cerr << "morvane_cli_docs: cannot write " << name << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: morvane_cli_docs MAN.1 BASH-COMPLETION ZSH-COMPLETION\n";
    return 64;
  }
  const TCommandDoc root = DescribeCommandLine();
  const bool written =
      WriteFile(argv[1], root, WriteMan) && WriteFile(argv[2], root, WriteBash) && WriteFile(argv[3], root, WriteZsh);
  return written ? 0 : 1;
}
