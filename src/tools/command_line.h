#ifndef AREASEARCH_TOOLS_COMMAND_LINE_H_
#define AREASEARCH_TOOLS_COMMAND_LINE_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace areasearch {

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
