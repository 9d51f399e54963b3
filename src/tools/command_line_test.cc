/*
 * Tests TakeValueOption and ReadToolArguments on tables of cases, each naming itself in a failing
 * expectation. Each ReadToolArguments case gets a fresh FakePlatform, so the output and notes it
 * captures belong to that case alone. Both the exit code and what was written or noted are
 * checked.
 */
#include "tools/command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_platform.h"

namespace areasearch {
namespace {

// "--titles x" and "--tit x" match neither name: a match needs the whole name, followed by the end
// of the argument or "=".
TEST(TakeValueOption, SeparateOrJoinedValues) {
  static constexpr std::string_view kNames[] = {"--title", "--base"};
  static const struct {
    const char* name;
    std::vector<std::string_view> args;
    std::optional<std::size_t> which;
    std::optional<std::string_view> value;
    // 1 when a separate value was taken, else still 0.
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

constexpr ToolNames kTool = {"areasearch-x", "Usage: areasearch-x\n"};
// With a flag first and a valued option second, given[0] holds the flag and given[1] the directory
// in each check below.
constexpr ToolOption kOptions[] = {{"--flag"}, {"--dir", "a directory"}};

// In the last case TakeValueOption takes "a" as the flag's value, and ReadToolArguments moves i
// back so "a" becomes an operand.
TEST(ReadToolArguments, OptionsAndOperands) {
  static const struct {
    const char* name;
    std::vector<std::string_view> args;
    std::optional<std::string_view> flag;
    std::optional<std::string_view> dir;
    std::vector<std::string_view> operands;
  } kCases[] = {
      {"nothing given", {}, std::nullopt, std::nullopt, {}},
      {"flag, value and operands",
       {"a", "--flag", "--dir", "d", "-", "b"},
       "",
       "d",
       {"a", "-", "b"}},
      {"joined value, the last one counts", {"--dir=x", "--dir=y"}, std::nullopt, "y", {}},
      {"after -- every argument is an operand",
       {"--", "--flag", "--help"},
       std::nullopt,
       std::nullopt,
       {"--flag", "--help"}},
      {"an option's name given joined is a value", {"--dir=--flag"}, std::nullopt, "--flag", {}},
      {"the argument after a flag is an operand", {"--flag", "a"}, "", std::nullopt, {"a"}},
  };
  for (const auto& c : kCases) {
    FakePlatform platform;
    ToolArguments arguments;
    EXPECT_EQ(ReadToolArguments(platform, kTool, kOptions, c.args, arguments), std::nullopt)
        << c.name;
    // A run that goes on writes nothing and notes nothing.
    EXPECT_EQ(platform.output, "") << c.name;
    EXPECT_TRUE(platform.notes.empty()) << c.name;
    ASSERT_EQ(arguments.given.size(), 2u) << c.name;
    EXPECT_EQ(arguments.given[0], c.flag) << c.name;
    EXPECT_EQ(arguments.given[1], c.dir) << c.name;
    EXPECT_EQ(arguments.operands, c.operands) << c.name;
  }
}

// Arguments are read in order: in the help case --help ends the run before --frob is seen, while
// in the unknown-option case --frob comes first and ends the run with 2.
TEST(ReadToolArguments, RunEndsHere) {
  static const struct {
    const char* name;
    std::vector<std::string_view> args;
    int code;
    std::string output;
    std::string note;  // after "areasearch-x: ", before " (see areasearch-x --help)"
  } kCases[] = {
      {"help", {"--dir", "d", "--help", "--frob"}, 0, "Usage: areasearch-x\n", ""},
      {"version", {"--version"}, 0, "areasearch-x " AREASEARCH_VERSION "\n", ""},
      {"unknown option", {"--frob", "--help"}, 2, "", "unknown option --frob"},
      {"value left out at the end", {"--dir"}, 2, "", "--dir needs a directory"},
      {"value left out before another option",
       {"--dir", "--flag", "a"},
       2,
       "",
       "--dir needs a directory, but --flag follows it"},
      {"a flag takes no value", {"--flag=1"}, 2, "", "--flag takes no value"},
  };
  for (const auto& c : kCases) {
    FakePlatform platform;
    ToolArguments arguments;
    EXPECT_EQ(ReadToolArguments(platform, kTool, kOptions, c.args, arguments), c.code) << c.name;
    EXPECT_EQ(platform.output, c.output) << c.name;
    // No note is expected when the case's note is empty; otherwise exactly one, wrapped as
    // CommandLineFault wraps it.
    const std::vector<std::string> notes =
        c.note.empty()
            ? std::vector<std::string>{}
            : std::vector<std::string>{"areasearch-x: " + c.note + " (see areasearch-x --help)"};
    EXPECT_EQ(platform.notes, notes) << c.name;
  }
}

}  // namespace
}  // namespace areasearch
