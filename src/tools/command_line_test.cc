#include "tools/command_line.h"

#include <gtest/gtest.h>

namespace areasearch {
namespace {

TEST(TakeValueOption, SeparateOrJoinedValues) {
  static constexpr std::string_view kNames[] = {"--title", "--base"};
  static const struct {
    const char* name;
    std::vector<std::string_view> args;
    std::optional<std::size_t> which;
    std::optional<std::string_view> value;
    std::size_t next;  // where the caller goes on
  } kCases[] = {
      {"separate value", {"--base", "/x"}, 1, "/x", 1},
      {"joined value", {"--title=A=B"}, 0, "A=B", 0},
      {"empty joined value", {"--title="}, 0, "", 0},
      {"value that looks like an option", {"--title", "--base"}, 0, "--base", 1},
      {"last argument without a value", {"--title"}, 0, std::nullopt, 0},
      {"a longer name is another option", {"--titles", "x"}, std::nullopt, std::nullopt, 0},
      {"a prefix is no option", {"--tit", "x"}, std::nullopt, std::nullopt, 0},
  };
  for (const auto& c : kCases) {
    std::size_t i = 0;
    const TakenOption taken = TakeValueOption(kNames, c.args, i);
    EXPECT_EQ(taken.which, c.which) << c.name;
    EXPECT_EQ(taken.value, c.value) << c.name;
    EXPECT_EQ(i, c.next) << c.name;
  }
}

}  // namespace
}  // namespace areasearch
