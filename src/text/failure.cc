#include "text/failure.h"

namespace areasearch {
namespace {

// The words for the platform's error numbers that have them.
constexpr struct {
  int error;
  std::string_view words;
} kIoErrorWords[] = {
    {2, "File not found"},          {3, "Invalid filename"},          {4, "Too many open files"},
    {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
    {106, "Invalid numeric input"},
};

}  // namespace

std::string_view IoErrorWords(int number) {
  for (const auto& known : kIoErrorWords) {
    if (known.error == number) return known.words;
  }
  return std::string_view();
}

}  // namespace areasearch
