/*
 * Reads a tool's arguments in one pass against its table of options: each argument is an operand,
 * "--", --help, --version, or an option that TakeValueOption matches by name, with its value
 * separate or joined by "=". --help and --version write their text and end the run at once. Any
 * fault notes one message through CommandLineFault and gives exit code 2.
 */
#include "tools/command_line.h"

#include <string>

#include "tools/tool_output.h"

namespace areasearch {
namespace {

// Used to tell a left-out value from a real one: true for any option name, --help and --version
// included.
bool NamesOption(std::span<const ToolOption> options, std::string_view arg) {
  if (arg == "--help" || arg == "--version") return true;
  for (const ToolOption& option : options) {
    if (arg == option.name) return true;
  }
  return false;
}

int WriteAndEnd(Platform& platform, std::string_view text) {
  return WriteToolOutput(platform, text) == 0 ? 0 : 2;
}

}  // namespace

int CommandLineFault(Platform& platform, const ToolNames& tool, std::string_view message) {
  std::string note(tool.name);
  note += ": ";
  note += message;
  note += " (see ";
  note += tool.name;
  note += " --help)";
  platform.ShowNote(note);
  return 2;
}

std::optional<int> ReadToolArguments(Platform& platform, const ToolNames& tool,
                                     std::span<const ToolOption> options,
                                     const std::vector<std::string_view>& args,
                                     ToolArguments& arguments) {
  // One empty slot per option, indexed as the options are, so a repeated option's last value wins.
  arguments.given.assign(options.size(), std::nullopt);
  arguments.operands.clear();
  std::vector<std::string_view> names;
  for (const ToolOption& option : options) names.push_back(option.name);
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" is an operand.
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      arguments.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    if (arg == "--help") return WriteAndEnd(platform, tool.usage);
    if (arg == "--version") {
      std::string version(tool.name);
      version += " " AREASEARCH_VERSION "\n";
      return WriteAndEnd(platform, version);
    }
    // TakeValueOption may move i past a separate value; at keeps the option's own place so a flag
    // can take that move back.
    const std::size_t at = i;
    const TakenOption taken = TakeValueOption(names, args, i);
    if (!taken.which) {
      return CommandLineFault(platform, tool, "unknown option " + std::string(arg));
    }
    const ToolOption& option = options[*taken.which];
    if (option.value.empty()) {
      // A flag: the argument after it is not its value.
      i = at;
      // For a flag, arg differs from its name only when a value is joined to it, as in "--flag=1".
      if (arg != option.name) {
        return CommandLineFault(platform, tool, std::string(option.name) + " takes no value");
      }
      arguments.given[*taken.which] = std::string_view();
      continue;
    }
    // An option's name in place of a value means the value was left out.
    if (!taken.value || (i != at && NamesOption(options, *taken.value))) {
      std::string message = std::string(option.name) + " needs " + std::string(option.value);
      if (taken.value) message += ", but " + std::string(*taken.value) + " follows it";
      return CommandLineFault(platform, tool, message);
    }
    arguments.given[*taken.which] = taken.value;
  }
  return std::nullopt;
}

}  // namespace areasearch
