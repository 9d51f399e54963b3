#ifndef AREASEARCH_TOOLS_COMMAND_LINE_H_
#define AREASEARCH_TOOLS_COMMAND_LINE_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace areasearch {

// What a tool says of itself on its command line.
struct ToolNames {
  std::string_view name;   // begins every note: "areasearch-check"
  std::string_view usage;  // what --help prints
};

// One option of a tool besides --help and --version. An option that takes a
// value is given as "NAME VALUE" or "NAME=VALUE"; `value` then says what it
// takes ("a value", "a directory"), and is empty for a flag.
struct ToolOption {
  std::string_view name;
  std::string_view value = {};
};

// A tool's command line as read by ReadToolArguments.
struct ToolArguments {
  // One item per option, in the order of the options given: its last value,
  // or an empty value for a flag that was given; nothing when it was not.
  std::vector<std::optional<std::string_view>> given;
  // The arguments that are not options, in order: "-" alone, and every
  // argument after "--".
  std::vector<std::string_view> operands;
};

// Reads a tool's command line. --help prints the usage and --version the
// name and version on standard output; an unknown option, a flag given a
// value, or an option without its value (at the end, or followed by another
// option's name) gets a note. Returns the exit code when the run ends there:
// 0 after --help or --version, 2 when they could not be written or the
// command line is wrong. Returns nothing when the tool goes on.
std::optional<int> ReadToolArguments(Platform& platform, const ToolNames& tool,
                                     std::span<const ToolOption> options,
                                     const std::vector<std::string_view>& args,
                                     ToolArguments& arguments);

// Notes "NAME: MESSAGE (see NAME --help)" and returns 2, the exit code of a
// wrong command line.
int CommandLineFault(Platform& platform, const ToolNames& tool, std::string_view message);

// What one argument of a tool's command line named among its options that
// take a value.
struct TakenOption {
  // Index into the names, or nothing when the argument names none of them.
  std::optional<std::size_t> which;
  // Nothing when the option was the last argument and had no "=VALUE".
  std::optional<std::string_view> value;
};

// Reads `args[i]` as one of `names`, given as "NAME VALUE" or "NAME=VALUE";
// a separate value moves `i` past it.
inline TakenOption TakeValueOption(std::span<const std::string_view> names,
                                   const std::vector<std::string_view>& args, std::size_t& i) {
  const std::string_view arg = args[i];
  TakenOption taken;
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string_view name = names[n];
    if (arg == name) {
      taken.which = n;
      if (i + 1 < args.size()) taken.value = args[++i];
      return taken;
    }
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
      taken.which = n;
      taken.value = arg.substr(name.size() + 1);
      return taken;
    }
  }
  return taken;
}

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_COMMAND_LINE_H_
