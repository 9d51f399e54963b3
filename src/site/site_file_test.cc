/*
 * Tests ReadSiteFile, FindArea, SiteIndexPath and SiteShortName by feeding small site files as
 * strings and checking the Site they yield, or the line and message of each error. Most tests read
 * with every_error false, so each bad case must produce exactly one error, on the line of the
 * setting or header under test. Tables of cases build a minimal valid file around one setting, so
 * that setting alone decides whether the file is accepted. One test reads the same file both ways
 * to show how stopping at the first error differs from listing them all.
 */
#include "site/site_file.h"

#include <gtest/gtest.h>

namespace areasearch {

using webtext::CodePage;

namespace {

constexpr std::string_view kSample =
    "# Retro Roost: the areas one search covers\n"
    "title = Retro Roost downloads\n"
    "short_title = Retro Roost\n"
    "address = https://files.example.org\n"
    "\n"
    "[area utils]\n"
    "title = Utilities\n"
    "listing = areas/utils.htm\n"
    "url = /areas/utils.htm\n"
    "\n"
    "[area demos]\n"
    "title = Demos & intros\n"
    "listing = areas/demos.htm\n"
    "url = /areas/demos.htm\n"
    "charset = CP437\n"
    "\n"
    "[area pics]\n"
    "title = Pictures\n"
    "listing = areas/pics.htm\n"
    "url = /areas/pics.htm\n";

TEST(SiteFile, ReadsTheSample) {
  const SiteFileReading reading = ReadSiteFile(kSample, false);
  // The streamed message is only built when the assertion fails, and errors is then non-empty, so
  // the [0] index is reached only when it holds an element.
  ASSERT_TRUE(reading.errors.empty()) << reading.errors[0].message;
  const Site& site = reading.site;
  EXPECT_EQ(site.title, "Retro Roost downloads");
  EXPECT_EQ(site.short_title, "Retro Roost");
  EXPECT_EQ(site.address, "https://files.example.org");
  // No max_bytes is given, so the default of 1 << 30 bytes applies; lang and dates also fall back
  // to "en" and kYmd, and the first area takes the site's lang.
  EXPECT_EQ(site.max_bytes, 1u << 30);
  EXPECT_EQ(site.lang, "en");
  EXPECT_EQ(site.areas[0].lang, "en");
  EXPECT_EQ(site.areas[0].dates, DateOrder::kYmd);
  ASSERT_EQ(site.areas.size(), 3u);
  EXPECT_EQ(site.areas[0].id, "utils");
  EXPECT_EQ(site.areas[0].line, 6u);
  EXPECT_EQ(site.areas[1].title, "Demos & intros");
  EXPECT_EQ(site.areas[1].listing, "areas/demos.htm");
  EXPECT_EQ(site.areas[1].url, "/areas/demos.htm");
  EXPECT_EQ(site.areas[1].charset, CodePage::kCp437);
  EXPECT_EQ(site.areas[2].charset, CodePage::kWindows1252);
  // The ID "all" is refused as an area ID, so FindArea never matches it and returns nullptr.
  EXPECT_EQ(FindArea(site, "pics"), &site.areas[2]);
  EXPECT_EQ(FindArea(site, "all"), nullptr);
}

TEST(SiteFile, AnAliasNamesItsArea) {
  // The two blanks in "music  tunes" check that aliases split on runs of blanks without yielding
  // an empty alias.
  const SiteFileReading reading = ReadSiteFile(
      "title = T\n[area mods]\ntitle = Mods\nlisting = mods.htm\nurl = /mods.htm\n"
      "aliases = music  tunes\n[area pics]\ntitle = P\nlisting = p.htm\nurl = /p.htm\n",
      false);
  ASSERT_TRUE(reading.errors.empty()) << reading.errors[0].message;
  const Site& site = reading.site;
  EXPECT_EQ(site.areas[0].aliases, (std::vector<std::string>{"music", "tunes"}));
  EXPECT_EQ(FindArea(site, "music"), &site.areas[0]);
  EXPECT_EQ(FindArea(site, "tunes"), &site.areas[0]);
  EXPECT_EQ(FindArea(site, "mods"), &site.areas[0]);
  EXPECT_EQ(FindArea(site, "pics"), &site.areas[1]);
  EXPECT_EQ(FindArea(site, "mus"), nullptr);
}

TEST(SiteFile, TakesEveryLineEndABomAndBlanks) {
  const SiteFileReading reading = ReadSiteFile(
      "\xEF\xBB\xBF  # comment\r\n\ttitle\t=  Caf\xC3\xA9 = bar \r[area a_1-z]\r\n"
      "title=T\nlisting=/srv/a.htm\rurl=http://example.org/a.htm\n\nmax_bytes = 1\n",
      false);
  ASSERT_EQ(reading.errors.size(), 1u);  // max_bytes in an area
  EXPECT_EQ(reading.errors[0].line, 8u);
  const SiteFileReading fixed = ReadSiteFile(
      "\xEF\xBB\xBF  # comment\r\n\ttitle\t=  Caf\xC3\xA9 = bar \rmax_bytes = 64K\r\n[area "
      "a_1-z]\r\n"
      "title=T\nlisting=/srv/a.htm\rurl=http://example.org/a.htm\n\n   \n",
      false);
  ASSERT_TRUE(fixed.errors.empty()) << fixed.errors[0].line << fixed.errors[0].message;
  // The value is split at the first "=" only, so "= bar" stays in the title; tabs and blanks
  // around both sides are trimmed.
  EXPECT_EQ(fixed.site.title, "Caf\xC3\xA9 = bar");
  // The K suffix multiplies by 1024: 64K is 64 << 10 = 65536 bytes.
  EXPECT_EQ(fixed.site.max_bytes, 64u << 10);
  EXPECT_EQ(fixed.site.areas[0].id, "a_1-z");
  EXPECT_EQ(fixed.site.areas[0].line, 4u);
  EXPECT_EQ(fixed.site.areas[0].listing, "/srv/a.htm");
}

TEST(SiteFile, ReadsValues) {
  static const struct {
    std::string_view setting;
    bool good;
  } kCases[] = {
      {"address = http://files.example.org/", true},
      {"address = https://[::1]:8443", true},
      {"address = http://host:65535", true},
      {"address = http://host:65536", false},
      {"address = http://host:0", false},
      {"address = ftp://host", false},
      {"address = https://", false},
      {"address = https://host/path", false},
      {"address = https://us@host", false},
      {"max_bytes = 256M", true},
      {"max_bytes = 2G", true},
      {"max_bytes = 1000", true},
      {"max_bytes = 0", false},
      {"max_bytes = 12T", false},
      {"max_bytes = M", false},
      {"max_bytes = -1", false},
      {"max_bytes = 8589934592G", true},  // 2^63
      {"max_bytes = 8589934593G", false},
      {"max_bytes = 17179869184G", false},  // 2^64, which wraps to 0
      {"max_bytes = 17179869185G", false},  // wraps to 1G
      {"max_bytes = 9223372036854775808", true},
      {"max_bytes = 9223372036854775809", false},
      {"max_bytes = 99999999999999999999999999K", false},
      {"short_title = T\x01", false},
      {"short_title = A\x1B[31m", false},
      {"short_title = A\tB", false},
      {"short_title = A\x7F", false},
      {"short_title = A\xC2\x85", false},          // U+0085, a C1 control
      {"short_title = A\xEF\xBF\xBE", false},      // U+FFFE
      {"short_title = A\xEF\xB7\x90", false},      // U+FDD0
      {"short_title = A\xF0\x9F\xBF\xBF", false},  // U+1FFFF
      {"short_title = A\xEF\xBF\xBD", true},       // U+FFFD is a character
      {"short_title = 0123456789abcdef", true},
      {"short_title = 0123456789abcdefg", false},
      {"short_title = "
       "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
       "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
       true},
      {"short_title =", false},
      {"lang = de", true},
      {"lang = pt-BR", true},
      {"lang = 12345678901234567890123456789012345", true},
      {"lang = 123456789012345678901234567890123456", false},
      {"lang = en_US", false},
      {"lang =", false},
      {"dates = dmy", false},  // an area's setting
      {"index = site.index", true},
      {"index = /srv/index/site.index", true},
      {"index =", false},
  };
  // The setting under test sits between the site title and a complete area, so nothing else in the
  // file can fail.
  for (const auto& c : kCases) {
    const std::string file = std::string("title = T\n")
                                 .append(c.setting)
                                 .append("\n[area a]\ntitle = A\nlisting = a.htm\nurl = /a.htm\n");
    const SiteFileReading reading = ReadSiteFile(file, false);
    EXPECT_EQ(reading.errors.empty(), c.good) << c.setting;
    // The guard keeps a wrongly accepted bad case from indexing an empty error list; the EXPECT
    // above already reports it.
    if (!c.good && !reading.errors.empty()) {
      EXPECT_EQ(reading.errors[0].line, 2u) << c.setting;
    }
  }
  const SiteFileReading slash = ReadSiteFile(
      "title = T\naddress = http://files.example.org:8080/\n[area a]\ntitle = A\nlisting = a\nurl "
      "= /a\n",
      false);
  EXPECT_EQ(slash.site.address, "http://files.example.org:8080");
}

TEST(SiteFile, ReadsAreaValues) {
  static const struct {
    std::string_view setting;
    bool good;
  } kCases[] = {
      {"url = /a.htm", true},
      {"url = /", false},
      {"url = //host/a.htm", false},
      {"url = a.htm", false},
      {"url = http://example.org/a.htm", true},
      {"url = https://example.org", true},
      {"url = http:///a", false},
      {"url = javascript:alert(1)", false},
      {"url = /K\xC3\xB6ln.htm", false},
      {"url = /a b.htm", false},
      {"charset = cp437", true},
      {"charset = Windows-1252", true},
      {"charset = iso-8859-1", true},
      {"charset = cp866", true},
      {"charset = CP850", true},
      {"charset = CP1252", true},
      {"charset = IBM437", true},
      {"charset = ibm850", true},
      {"charset = IBM866", true},
      {"charset = UTF-8", false},
      {"url = /\\evil.example/", false},
      {"url = /a\\b.htm", false},
      {"url = http://u:p@host/a.htm", false},
      {"url = https://user@host/a.htm", false},
      {"url = https://host/a@b.htm", true},
      {"url = https://host/a.htm?x=@", true},
      {"title = A\x1B", false},
      {"listing = a\x01.htm", false},
      {"aliases = music old_music", true},
      {"aliases = a", false},
      {"aliases = all", false},
      {"aliases = Music", false},
      {"aliases = x x", false},
      {"aliases =", false},
      {"charset = koi8-r", false},
      {"lang = el", true},
      {"lang = \"de\"", false},
      {"dates = ymd", true},
      {"dates = mdy", true},
      {"dates = dmy", true},
      {"dates = DMY", false},
      {"dates = iso", false},
  };
  for (const auto& c : kCases) {
    // The setting's name is the text before its first blank, e.g. "url" from "url = /a.htm".
    const std::string_view name = c.setting.substr(0, c.setting.find(' '));
    std::string file = "title = T\n[area a]\n";
    for (const std::string_view other : {"title = A\n", "listing = a.htm\n", "url = /a.htm\n"}) {
      // Skipping the default of the same name keeps a case such as "title = A\x1B" from also
      // tripping the given-twice error.
      if (other.substr(0, other.find(' ')) != name) file.append(other);
    }
    file.insert(file.find('\n', 10) + 1, std::string(c.setting) + "\n");
    const SiteFileReading reading = ReadSiteFile(file, false);
    EXPECT_EQ(reading.errors.empty(), c.good) << c.setting;
    if (!c.good && !reading.errors.empty()) {
      EXPECT_EQ(reading.errors[0].line, 3u) << c.setting;
    }
  }
}

// Area a gives no lang and takes the site's "de"; area b overrides it with "el". dates is set per
// area.
TEST(SiteFile, TakesTheLanguageAndTheDateOrder) {
  const SiteFileReading reading = ReadSiteFile(
      "title = T\nlang = de\n[area a]\ntitle = A\nlisting = a\nurl = /a\ndates = dmy\n"
      "[area b]\ntitle = B\nlisting = b\nurl = /b\nlang = el\ndates = mdy\n",
      false);
  ASSERT_TRUE(reading.errors.empty()) << reading.errors[0].message;
  EXPECT_EQ(reading.site.lang, "de");
  EXPECT_EQ(reading.site.areas[0].lang, "de");
  EXPECT_EQ(reading.site.areas[0].dates, DateOrder::kDmy);
  EXPECT_EQ(reading.site.areas[1].lang, "el");
  EXPECT_EQ(reading.site.areas[1].dates, DateOrder::kMdy);
}

// SiteIndexPath joins a relative index beneath the site file's directory, "/srv/site/" here, and
// leaves an absolute one as named.
TEST(SiteFile, TakesTheIndexForTheSiteOnly) {
  const SiteFileReading reading = ReadSiteFile(
      "title = T\nindex = idx/site.index\n[area a]\ntitle = A\nlisting = a\nurl = /a\n", false);
  ASSERT_TRUE(reading.errors.empty()) << reading.errors[0].message;
  EXPECT_EQ(reading.site.index, "idx/site.index");
  EXPECT_EQ(SiteIndexPath("/srv/site/site.conf", reading.site.index), "/srv/site/idx/site.index");
  EXPECT_EQ(SiteIndexPath("site.conf", "/var/index"), "/var/index");
  const SiteFileReading in_area =
      ReadSiteFile("title = T\n[area a]\ntitle = A\nlisting = a\nurl = /a\nindex = x\n", false);
  ASSERT_EQ(in_area.errors.size(), 1u);
  EXPECT_EQ(in_area.errors[0].line, 6u);
  EXPECT_EQ(in_area.errors[0].message, "unknown setting \"index\" in an area");
}

TEST(SiteFile, NamesEveryErrorWithItsLine) {
  static const struct {
    const char* name;
    std::string_view file;
    std::size_t line;
    std::string_view message;
  } kCases[] = {
      {"not UTF-8", "title = T\xE9\n", 1, "the line is not UTF-8"},
      {"unknown setting", "title = T\ncolour = red\n", 2,
       "unknown setting \"colour\" for the site"},
      {"area setting for the site", "title = T\nurl = /a\n", 2,
       "unknown setting \"url\" for the site"},
      {"site setting in an area", "title = T\n[area a]\naddress = http://h\n", 3,
       "unknown setting \"address\" in an area"},
      {"names are lower case", "Title = T\n", 1, "unknown setting \"Title\" for the site"},
      {"unknown line", "title = T\njust words\n", 2,
       "unknown line \"just words\": not a setting or a section"},
      {"unknown section", "title = T\n[site]\n", 2,
       "unknown section \"[site]\": sections are [area ID]"},
      {"section without ]", "title = T\n[area a\n", 2,
       "unknown section \"[area a\": sections are [area ID]"},
      {"setting twice", "title = T\ntitle = U\n", 2,
       "setting \"title\" is given twice in this section (first on line 1)"},
      {"missing area setting carries its header's line",
       "title = T\n[area a]\ntitle = A\nlisting = a\n\n[area b]\n", 2, "area \"a\" has no url"},
      {"site without a title", "address = http://h\n[area a]\n", 2, "the site has no title"},
      {"bad value", "title = T\nmax_bytes = lots\n", 2,
       "bad value of max_bytes: a number of bytes above 0 and at most 2^63 (8589934592G), with K, "
       "M "
       "or G allowed"},
      {"a comment after a value", "title = T\n[area a]\ntitle = A\nurl = /a.htm # old\n", 4,
       "bad value of url: \"/\" and a byte other than \"/\", or an http:// or https:// URL, in "
       "ASCII (a \"#\" after a value is part of it: a comment stands on a line of its own, \"#\" "
       "its first non-blank byte)"},
      {"a backslash in a url", "title = T\n[area a]\nurl = /\\evil.example/\n", 3,
       "bad value of url: it holds \"\\\", which browsers read as \"/\"; write \"/\" where it is "
       "meant"},
      {"a user in a url", "title = T\n[area a]\nurl = http://u:p@host/\n", 3,
       "bad value of url: a user name or password (before \"@\") has no place in a link visitors "
       "follow; give the host alone"},
      {"a url whose port is no number", "title = T\n[area a]\nurl = http://host:8EF/\n", 3,
       "bad value of url: its host or port is not one a browser can open"},
      {"a url whose port is too large", "title = T\n[area a]\nurl = http://host:65536/\n", 3,
       "bad value of url: its host or port is not one a browser can open"},
      {"a control character", "title = T\x1B[2J\n", 1,
       "bad value of title: it holds U+001B, a control character or noncharacter, which no value "
       "may hold"},
      {"a NUL", std::string_view("title = T\0\n", 11), 1,
       "bad value of title: it holds U+0000, a control character or noncharacter, which no value "
       "may hold"},
      {"an alias that is an ID",
       "title = T\n[area a]\ntitle = A\nlisting = a\nurl = /a\n[area b]\naliases = c a\n", 7,
       "bad value of aliases: \"a\" already names an area (first on line 2)"},
      {"an ID that is an alias",
       "title = T\n[area a]\naliases = b\ntitle = A\nlisting = a\nurl = /a\n[area b]\n", 7,
       "area \"b\" is given twice (first on line 2)"},
      {"empty title", "title =\n", 1, "bad value of title: it is empty"},
      {"ID all", "title = T\n[area all]\n", 2, "the area ID \"all\" is kept for every area"},
      {"bad ID", "title = T\n[area Utils]\n", 2,
       "bad area ID \"Utils\": 1 to 32 of a-z, 0-9, _ and -"},
      {"ID too long", "title = T\n[area abcdefghijklmnopqrstuvwxyz0123456]\n", 2,
       "bad area ID \"abcdefghijklmnopqrstuvwxyz0123456\": 1 to 32 of a-z, 0-9, _ and -"},
      {"ID twice", "title = T\n[area a]\ntitle = A\nlisting = a\nurl = /a\n[area a]\ntitle = B\n",
       6, "area \"a\" is given twice (first on line 2)"},
      {"no area", "title = T\n# nothing else\n", 2,
       "no area: the file needs at least one [area ID] section"},
      {"empty file", "", 1, "the site has no title"},
  };
  // every_error is false, so reading stops at the first error; exactly one is expected for each
  // case.
  for (const auto& c : kCases) {
    const SiteFileReading reading = ReadSiteFile(c.file, false);
    ASSERT_EQ(reading.errors.size(), 1u) << c.name;
    EXPECT_EQ(reading.errors[0].line, c.line) << c.name;
    EXPECT_EQ(reading.errors[0].message, c.message) << c.name;
  }
}

// The same file is read with every_error false and true; the comments give each line's number and
// any error on it.
TEST(SiteFile, StopsAtTheFirstErrorOrListsThemAll) {
  constexpr std::string_view kFile =
      "title = T\n"         // 1
      "colour = red\n"      // 2: unknown setting
      "[area a]\n"          // 3: a has no url (at the end of its section)
      "title = A\n"         // 4
      "listing = a.htm\n"   // 5
      "charset = EBCDIC\n"  // 6: bad value
      "[area all]\n"        // 7: ID all
      "title = ignored\n"   // 8
      "[area b]\n"          // 9
      "title = B\n"         // 10
      "title = B2\n"        // 11: twice
      "listing = b.htm\n"   // 12
      "url = /b.htm\n";     // 13
  const SiteFileReading first = ReadSiteFile(kFile, false);
  ASSERT_EQ(first.errors.size(), 1u);
  EXPECT_EQ(first.errors[0].line, 2u);
  const SiteFileReading every = ReadSiteFile(kFile, true);
  std::vector<std::size_t> lines;
  for (const SiteFileError& error : every.errors) lines.push_back(error.line);
  EXPECT_EQ(lines, (std::vector<std::size_t>{2, 6, 3, 7, 11}));
}

TEST(SiteFile, AllowsAThousandAreasAndNoMore) {
  std::string file = "title = T\n";
  for (int i = 0; i < 1001; ++i) {
    file.append("[area a")
        .append(std::to_string(i))
        .append("]\ntitle = A\nlisting = a\nurl = /a\n");
  }
  const SiteFileReading over = ReadSiteFile(file, false);
  ASSERT_EQ(over.errors.size(), 1u);
  EXPECT_EQ(over.errors[0].line, 2u + 4 * 1000);
  EXPECT_EQ(over.errors[0].message, "more than 1,000 areas");
  // Cutting at the last "[area" drops the 1001st section and leaves exactly kMaxAreas areas, which
  // must be accepted.
  file.resize(file.rfind("[area"));
  const SiteFileReading thousand = ReadSiteFile(file, false);
  EXPECT_TRUE(thousand.errors.empty());
  EXPECT_EQ(thousand.site.areas.size(), 1000u);
}

// The cut counts characters, not bytes. "Retro Roost downloads" has its last blank within 16
// characters after "Roost", so it becomes "Retro Roost". "0123456789abcdef and more" has no blank
// in its first 16 characters and is cut at 16. In the "Köln" title each ö is two bytes but one
// character, so the last blank within 16 characters is the one after the third "Köln".
TEST(SiteFile, MakesTheShortName) {
  static const struct {
    std::string_view title;
    std::string_view short_title;
    std::string_view name;
  } kCases[] = {
      {"Retro Roost downloads", "", "Retro Roost"},
      {"Retro Roost downloads", "RR", "RR"},
      {"Short title", "", "Short title"},
      {"0123456789abcdef", "", "0123456789abcdef"},
      {"0123456789abcdef and more", "", "0123456789abcdef"},
      {"0123456789abcdefghij", "", "0123456789abcdef"},
      {"K\xC3\xB6ln K\xC3\xB6ln K\xC3\xB6ln K\xC3\xB6ln", "",
       "K\xC3\xB6ln K\xC3\xB6ln K\xC3\xB6ln"},
  };
  for (const auto& c : kCases) {
    // A default Site carries only the two titles set below; SiteShortName reads no other field in
    // these cases.
    Site site;
    site.title = std::string(c.title);
    site.short_title = std::string(c.short_title);
    EXPECT_EQ(SiteShortName(site), c.name) << c.title;
  }
}

}  // namespace
}  // namespace areasearch
