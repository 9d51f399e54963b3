#ifndef AREASEARCH_TOOLS_TOOL_OUTPUT_H_
#define AREASEARCH_TOOLS_TOOL_OUTPUT_H_

#include <string_view>

#include "platform/platform.h"

namespace areasearch {

// Writes a tool's whole output at once and hands it to the system before the
// tool returns; gives 0 or an error number.
inline int WriteToolOutput(Platform& platform, std::string_view text) {
  const int error = platform.WriteStandardOutput(text.data(), text.size());
  const int flush_error = platform.FlushStandardOutput();
  return error != 0 ? error : flush_error;
}

}  // namespace areasearch

#endif  // AREASEARCH_TOOLS_TOOL_OUTPUT_H_
