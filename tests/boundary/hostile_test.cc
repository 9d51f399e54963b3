// Hostile form values aimed at the page writers: everything that came from
// the form is marked up where the page shows it, so no value can open a tag,
// close an attribute or end the page early.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_pages.h"
#include "support/fixture_dir.h"
#include "support/run_program.h"

namespace areasearch::testing {
namespace {

namespace ex = areasearch::expected;

// The tags of a page in order, with the contents of quoted attribute values
// left out: a value that broke out of its place changes this sequence.
std::vector<std::string> TagShape(std::string_view page) {
  std::vector<std::string> tags;
  std::string tag;
  bool in_tag = false, in_quotes = false;
  for (char c : page) {
    if (!in_tag) {
      if (c == '<') {
        in_tag = true;
        tag = "<";
      }
      continue;
    }
    if (c == '"') {
      in_quotes = !in_quotes;
      tag += '"';
    } else if (!in_quotes) {
      tag += c;
      if (c == '>') {
        tags.push_back(tag);
        in_tag = false;
      }
    }
  }
  if (in_tag) tags.push_back(tag + "(unclosed)");
  return tags;
}

std::string Long(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += "\"<>"[i % 3];
  return text;
}

// The decoder turns every "<" of the search target into a blank.
std::string Blanked(std::string text) {
  for (char& c : text) {
    if (c == '<') c = ' ';
  }
  return text;
}

struct HostileCase {
  const char* name;
  // The raw form fields; '+' and the escapes are decoded by the program.
  std::string target, title, listing, base, directory;
  // What the decoder makes of them, as the page must show them marked up.
  std::string shown_target, shown_title, shown_base;
  std::string link_base;  // the composed path up to its first "."
};

TEST(Hostile, FormValuesStayInTheirPlace) {
  FixtureDir dir;
  dir.Write("areas/games.htm", ex::kChessListing);
  // Names that a form can point at, full of markup bytes.
  dir.Write("a&b\"<c>'d/games.htm", ex::kChessListing);
  dir.Write("areas/q\"<b>'.htm", ex::kChessListing);
  const std::string script = "\"><script>alert(1)</script>";
  const std::string lf_title = "Two\nlines";
  const HostileCase cases[] = {
      {"plain", "chess", "Games", "games.htm", "%2Ffiles%2F", "areas", "chess", "Games", "/files/",
       "areas\\games"},
      {"quotes in the target", "\"quote\"", "G", "games.htm", "", "areas", "\"quote\"", "G", "",
       "areas\\games"},
      {"script in the title", "chess", script, "games.htm", "", "areas", "chess", script, "",
       "areas\\games"},
      {"attribute break in the title", "chess", "x\" onmouseover=\"alert(1)", "games.htm", "",
       "areas", "chess", "x\" onmouseover=\"alert(1)", "", "areas\\games"},
      {"closing the title early", "chess", "</TITLE><BODY onload=x>", "games.htm", "", "areas",
       "chess", "</TITLE><BODY onload=x>", "", "areas\\games"},
      {"javascript: base", "chess", "G", "games.htm", "javascript%3Aalert(1)", "areas", "chess",
       "G", "javascript:alert(1)", "areas\\games"},
      {"base breaking its attribute", "chess", "G", "games.htm", "x\"><script>y", "areas", "chess",
       "G", "x\"><script>y", "areas\\games"},
      {"line feeds inside values", "chess", lf_title, "games.htm", "a\nb", "areas", "chess",
       lf_title, "a\nb", "areas\\games"},
      // The fifth value runs to the end of the line, "&" included.
      {"markup in the directory", "chess", "G", "games.htm", "", "a&b\"<c>'d", "chess", "G", "",
       "a&b\"<c>'d\\games"},
      {"markup in the listing name", "chess", "G", "q\"<b>'.htm", "", "areas", "chess", "G", "",
       "areas\\q\"<b>'"},
      {"very long values", "chess", Long(100000), "games.htm", Long(5000), "areas", "chess",
       Long(100000), Long(5000), "areas\\games"},
  };
  std::vector<std::string> plain_shape;
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRequest run;
    run.program = AREASEARCH_EXE;
    run.working_directory = dir.path();
    run.stdin_bytes = "t=" + c.target + "&a=" + c.title + "&f=" + c.listing + "&b=" + c.base +
                      "&r=" + c.directory;
    ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.stdout_bytes,
              ex::kHeader +
                  ex::ResultsHead(c.shown_title, c.shown_base, Blanked(c.shown_target), "1") +
                  ex::ChessResultRow(c.link_base) + ex::kResultsTail);
    EXPECT_EQ(result.exit_code, 0);
    std::vector<std::string> shape = TagShape(result.stdout_bytes);
    if (plain_shape.empty()) plain_shape = shape;
    EXPECT_EQ(shape, plain_shape);
  }
}

// The same for the target-not-found page; a carriage return ends the request
// line, so a value cut by one leaves the form short of fields.
TEST(Hostile, NotFoundPageAndCarriageReturns) {
  FixtureDir dir;
  dir.Write("areas/games.htm", ex::kChessListing);
  struct {
    const char* name;
    std::string request;
    std::string expected;
  } cases[] = {
      {"plain", "t=pinball&a=Games&f=games.htm&b=&r=areas", ex::NotFoundPage("pinball", "Games")},
      {"markup in both values", "t=\"><i>&a=\"><script>x</script>&f=games.htm&b=&r=areas",
       ex::NotFoundPage("\"> i>", "\"><script>x</script>")},
      {"script in the target", "t=x\"><script>alert(1)</script>&a=G&f=games.htm&b=&r=areas",
       ex::NotFoundPage("x\"> script>alert(1) /script>", "G")},
      {"very long target", "t=" + Long(50000) + "&a=G&f=games.htm&b=&r=areas",
       ex::NotFoundPage(Blanked(Long(50000)), "G")},
      {"carriage return in the title", "t=x&a=Ga\rmes&f=games.htm&b=&r=areas", ex::kErrorPage},
  };
  std::vector<std::string> plain_shape;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRequest run;
    run.program = AREASEARCH_EXE;
    run.working_directory = dir.path();
    run.stdin_bytes = c.request;
    ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.stdout_bytes, ex::kHeader + c.expected);
    EXPECT_EQ(result.exit_code, 0);
    if (c.expected == ex::kErrorPage) continue;
    std::vector<std::string> shape = TagShape(result.stdout_bytes);
    if (plain_shape.empty()) plain_shape = shape;
    EXPECT_EQ(shape, plain_shape);
  }
}

}  // namespace
}  // namespace areasearch::testing
