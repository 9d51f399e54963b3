/*
 * Tests the description file readers, the format chosen from a file's name, the character sets,
 * and the page text and link helpers. Most tests hold a table of cases, each with input bytes and
 * the wanted output; every case runs through the function under test, and a mismatch prints the
 * case's label or bytes, so one failing case does not hide the others.
 */
#include "tools/listing/description_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/listing/charset.h"
#include "tools/listing/page_text.h"
#include "webtext/utf8.h"

namespace areasearch {
namespace {

// An entry as "name|line|line", for tables of cases.
std::vector<std::string> Described(const std::vector<FileDescription>& entries) {
  std::vector<std::string> out;
  for (const FileDescription& entry : entries) {
    std::string text = entry.name + "@" + std::to_string(entry.line_number);
    for (const std::string& line : entry.lines) text += "|" + line;
    out.push_back(text);
  }
  return out;
}

// A NamesAFile that knows no file, so entries begin only with a quoted name or with a byte a file
// name may begin with.
bool NoFiles(std::string_view) { return false; }

TEST(FilesBbs, ReadsEntriesAsRealFilesHoldThem) {
  struct Case {
    const char* what;
    std::string bytes;
    // The number after @ counts every line, empty lines, headers and continuation lines included:
    // in the headers case A.ZIP is at 4 and B.ZIP at 10, and "  not a.zip's" is dropped because
    // the comment above it ended the entry.
    std::vector<std::string> want;
  } cases[] = {
      {"name, blanks, description; CR LF and LF line ends",
       "EDITOR.ZIP    A text editor\r\nclock.zip A clock\n",
       {"EDITOR.ZIP@1|A text editor", "clock.zip@2|A clock"}},
      {"continuation lines: blanks, then | or + or nothing",
       "A.ZIP  First\r\n       | second\r\n       +third\r\n\tfourth\r\n|fifth\r\n",
       {"A.ZIP@1|First|second|third|fourth|fifth"}},
      {"headers and comments end the entry above them",
       "----------\r\n  Area header\r\n==========\r\nA.ZIP first\r\n; comment\r\n  not a.zip's\r\n"
       "* star\r\n# hash\r\n\xCD\xCD\xCD box\r\nB.ZIP second\r\n",
       {"A.ZIP@4|first", "B.ZIP@10|second"}},
      {"an empty line ends the entry", "A.ZIP one\r\n\r\n    two\r\n", {"A.ZIP@1|one"}},
      {"a name alone, its description below", "A.ZIP\r\n     | text\r\n", {"A.ZIP@1|text"}},
      {"a name alone, no description", "A.ZIP\r\n", {"A.ZIP@1"}},
      {"a quoted name holds blanks", "\"my file.txt\"  notes\r\n", {"my file.txt@1|notes"}},
      {"names with & and %",
       "AT&T.TXT terms\r\n100%.ZIP full\r\n",
       {"AT&T.TXT@1|terms", "100%.ZIP@2|full"}},
      {"byte 26 ends the file",
       "A.ZIP one\r\n\x1A"
       "B.ZIP two\r\n",
       {"A.ZIP@1|one"}},
      {"a byte order mark is dropped",
       "\xEF\xBB\xBF"
       "A.ZIP one\n",
       {"A.ZIP@1|one"}},
      {"trailing empty continuation lines go", "A.ZIP one\r\n   |\r\n   |\r\n", {"A.ZIP@1|one"}},
      {"inner empty continuation lines stay",
       "A.ZIP one\r\n   |\r\n   | three\r\n",
       {"A.ZIP@1|one||three"}},
      {"markers stay as text",
       "A.ZIP <TR> and <A HREF=\"x\">\r\n",
       {"A.ZIP@1|<TR> and <A HREF=\"x\">"}},
      {"a lone CR stays in the line", "A.ZIP one\rtwo\r\n", {"A.ZIP@1|one\rtwo"}},
      {"CR line ends alone, where no LF is",
       "A.ZIP one\r   | two\rB.ZIP three\r",
       {"A.ZIP@1|one|two", "B.ZIP@3|three"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Described(ParseFilesBbs(c.bytes, NoFiles)), c.want) << c.what;
  }
}

TEST(FilesBbs, AFileOfTheDirectoryBeginsAnEntryWhateverItsFirstByte) {
  // Only "-dash.txt" is a file here, so its line begins an entry even though a "-" would make it a
  // comment, while "-- a comment" still ends the entry.
  const auto names_a_file = [](std::string_view name) { return name == "-dash.txt"; };
  EXPECT_EQ(Described(ParseFilesBbs("-dash.txt a file\r\n-- a comment\r\n", names_a_file)),
            std::vector<std::string>{"-dash.txt@1|a file"});
}

TEST(FilesBbs, TellsOfIndentedLinesThatBeginWithAFileName) {
  // Indented lines are checked against these two names only; other first words, such as "ARJ" or
  // "see", name no file and are not reported.
  const auto names_a_file = [](std::string_view name) {
    return name == "ARJ241A.EXE" || name == "my file.txt";
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> want;  // name@line>entry, or >- when passed over
  } cases[] = {
      {"blanks, then the name",
       "ARJ250.EXE ARJ 2.50\r\n ARJ241A.EXE ARJ 2.41a\r\n",
       {"ARJ241A.EXE@2>0"}},
      {"a | or + before it",
       "A.ZIP a\r\nB.ZIP b\r\n  | ARJ241A.EXE x\r\n  +ARJ241A.EXE y\r\n",
       {"ARJ241A.EXE@3>1", "ARJ241A.EXE@4>1"}},
      {"a quoted name", "A.ZIP a\r\n  \"my file.txt\" notes\r\n", {"my file.txt@2>0"}},
      {"passed over after an empty line",
       "A.ZIP a\r\n\r\n  ARJ241A.EXE x\r\n",
       {"ARJ241A.EXE@3>-"}},
      {"a word that is no file", "A.ZIP a\r\n  ARJ archiver\r\n", {}},
      {"a name later in the line", "A.ZIP a\r\n  see ARJ241A.EXE\r\n", {}},
      {"a name that begins the line is no indented line", "ARJ241A.EXE x\r\n", {}},
  };
  for (const Case& c : cases) {
    std::vector<IndentedName> indented;
    ParseFilesBbs(c.bytes, names_a_file, &indented);
    std::vector<std::string> got;
    for (const IndentedName& name : indented) {
      // Entry indexes count from 0: in the "| or +" case both lines follow B.ZIP, the second
      // entry, so both show >1; after an empty line no entry is open, and the line shows >-.
      got.push_back(name.name + "@" + std::to_string(name.line_number) + ">" +
                    (name.entry ? std::to_string(*name.entry) : "-"));
    }
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST(DescriptionFile, TellsWhetherANameWasQuoted) {
  // CAFE RACER.LZH has no quotes, so SplitName cuts at the blank and the name is CAFE; only the
  // quoted flag is checked here.
  const std::vector<FileDescription> bbs =
      ParseFilesBbs("\"a b.txt\" x\r\nCAFE RACER.LZH y\r\n", NoFiles);
  ASSERT_EQ(bbs.size(), 2u);
  EXPECT_TRUE(bbs[0].quoted);
  EXPECT_FALSE(bbs[1].quoted);
  const std::vector<FileDescription> ion = ParseDescriptIon("\"a b.txt\" x\r\nc.txt y\r\n");
  ASSERT_EQ(ion.size(), 2u);
  EXPECT_TRUE(ion[0].quoted);
  EXPECT_FALSE(ion[1].quoted);
}

TEST(DescriptIon, ReadsEntriesAsFileManagersWriteThem) {
  struct Case {
    const char* what;
    std::string bytes;
    // In the several-lines case, the blank after the second \n is trimmed to give "third"; without
    // the bytes 4 and 194 at the end, \n stays as text, so a DOS path keeps its backslashes.
    std::vector<std::string> want;
  } cases[] = {
      {"name, one blank, description",
       "editor.zip A text editor\r\n",
       {"editor.zip@1|A text editor"}},
      {"a quoted name holds blanks",
       "\"Read me first.txt\" the notes\r\n",
       {"Read me first.txt@1|the notes"}},
      {"several lines end with bytes 4 and 194",
       "a.zip first\\nsecond\\n third\x04\xC2\r\n",
       {"a.zip@1|first|second|third"}},
      {"without the end bytes, \\n is text",
       "a.txt C:\\new\\notes\r\n",
       {"a.txt@1|C:\\new\\notes"}},
      {"a name alone", "a.zip\r\n", {"a.zip@1"}},
      {"empty lines are skipped", "\r\na.zip x\r\n\r\n", {"a.zip@2|x"}},
      {"LF line ends", "a.zip x\nb.zip y\n", {"a.zip@1|x", "b.zip@2|y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Described(ParseDescriptIon(c.bytes)), c.want) << c.what;
}

TEST(DescriptionFile, FormatFollowsTheFileName) {
  EXPECT_EQ(FormatOfFile("dir/DESCRIPT.ION"), DescriptionFormat::kDescriptIon);
  EXPECT_EQ(FormatOfFile("Descript.Ion"), DescriptionFormat::kDescriptIon);
  EXPECT_EQ(FormatOfFile("dir\\descript.ion"), DescriptionFormat::kDescriptIon);
  EXPECT_EQ(FormatOfFile("FILES.BBS"), DescriptionFormat::kFilesBbs);
  EXPECT_EQ(FormatOfFile("notes.txt"), DescriptionFormat::kFilesBbs);
}

TEST(Charset, NamesAndUtf8) {
  // Names match in any letter case and in several spellings; "latin1" is not known, so it gives
  // nothing.
  EXPECT_EQ(CharsetNamed("UTF-8"), Charset::kUtf8);
  EXPECT_EQ(CharsetNamed("cp866"), Charset::kCp866);
  EXPECT_EQ(CharsetNamed("IBM437"), Charset::kCp437);
  EXPECT_EQ(CharsetNamed("Windows-1252"), Charset::kCp1252);
  EXPECT_EQ(CharsetNamed("ISO-8859-1"), Charset::kCp1252);  // as the site file and browsers read it
  EXPECT_EQ(CharsetNamed("CP850"), Charset::kCp850);
  EXPECT_FALSE(CharsetNamed("latin1"));
  EXPECT_TRUE(webtext::IsUtf8("plain"));
  EXPECT_TRUE(webtext::IsUtf8("\xD0\x9F\xE2\x82\xAC\xF0\x9F\x98\x80"));
  EXPECT_FALSE(webtext::IsUtf8("\xC0\xAF"));          // overlong "/"
  EXPECT_FALSE(webtext::IsUtf8("\xED\xA0\x80"));      // a surrogate
  EXPECT_FALSE(webtext::IsUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(webtext::IsUtf8("\xD0"));              // cut short
  EXPECT_FALSE(webtext::IsUtf8("caf\xE9"));
}

TEST(Charset, NamesInUtf8ForMatchingAndForMessages) {
  struct Case {
    // Literals such as "a\x81" "b" are split because a hex escape takes every hex digit after it,
    // so "\x81b" would be one escape; std::string("nul\0", 4) keeps the NUL byte, where a plain
    // literal would end.
    std::string bytes;
    Charset charset;
    std::optional<std::string> in_utf8;
    // InUtf8 keeps control characters, but ShownName writes them as \xNN, with each byte of a
    // two-byte character written on its own, as in the csi case.
    std::string shown;
  } cases[] = {
      {"plain.zip", Charset::kUtf8, "plain.zip", "plain.zip"},
      {"M\x81ller Tetris.zip", Charset::kCp437, "M\xC3\xBCller Tetris.zip",
       "M\xC3\xBCller Tetris.zip"},
      {"CAF\x90", Charset::kCp437, "CAF\xC3\x89", "CAF\xC3\x89"},
      {"\x9Dresund", Charset::kCp850, "\xC3\x98resund", "\xC3\x98resund"},
      {"\x8F\xE0", Charset::kCp866, "\xD0\x9F\xD1\x80", "\xD0\x9F\xD1\x80"},
      {"caf\xC3\xA9", Charset::kUtf8, "caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xEF\xBF\xBD", Charset::kUtf8, "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      // Bytes that stand for no character, and control characters.
      {"caf\xE9", Charset::kUtf8, std::nullopt, "caf\\xE9"},
      {"a\x81"
       "b",
       Charset::kCp1252, std::nullopt, "a\\x81b"},
      {"esc\x1B[2J", Charset::kUtf8, "esc\x1B[2J", "esc\\x1B[2J"},
      {"csi\xC2\x9B"
       "1m",
       Charset::kUtf8,
       "csi\xC2\x9B"
       "1m",
       "csi\\xC2\\x9B"
       "1m"},
      {"del\x7F", Charset::kCp437, "del\x7F", "del\\x7F"},
      {std::string("nul\0", 4), Charset::kCp850, std::string("nul\0", 4), "nul\\x00"},
  };
  for (const Case& c : cases) {
    // The optionals are compared whole, so a case that wants nothing fails if any string comes
    // back.
    EXPECT_EQ(InUtf8(c.bytes, c.charset), c.in_utf8) << c.bytes;
    EXPECT_EQ(ShownName(c.bytes, c.charset), c.shown) << c.bytes;
  }
}

TEST(PageText, EveryCharacterBecomesTextThatNoRowMarkerCanHide) {
  struct Case {
    const char* what;
    // The control-bytes case is built with its length of 14 so that the NUL byte stays in; tab,
    // CR, LF, byte 26, 127 and NUL each become one blank, and the blanks at the ends are trimmed
    // while inner runs stay, as in "c  d".
    std::string text;
    Charset charset;
    // Characters above ASCII come out as decimal character references, and a byte that stands for
    // no character, in ill-formed UTF-8 or undefined in the code page, becomes &#65533;.
    std::string want;
  } cases[] = {
      {"plain ASCII", "A text editor", Charset::kUtf8, "A text editor"},
      {"markup becomes entities", "<TR> & <A HREF=\"x\">", Charset::kUtf8,
       "&lt;TR&gt; &amp; &lt;A HREF=&quot;x&quot;&gt;"},
      {"control bytes become blanks, the ends are trimmed",
       std::string("\t a\rb\nc\x1A\x7F"
                   "d\x00 e ",
                   14),
       Charset::kUtf8, "a b c  d  e"},
      {"UTF-8", "\xD0\x9F\xD1\x80\xD0\xB8 caf\xC3\xA9 \xE2\x82\xAC", Charset::kUtf8,
       "&#1055;&#1088;&#1080; caf&#233; &#8364;"},
      {"invalid UTF-8 bytes one by one", "a\xFF\xC3", Charset::kUtf8, "a&#65533;&#65533;"},
      {"CP437", "\x82t\xE9 \xC9\xCD\xBB", Charset::kCp437, "&#233;t&#920; &#9556;&#9552;&#9559;"},
      {"CP850", "\x82\xD5", Charset::kCp850, "&#233;&#305;"},
      {"CP866", "\x8F\xE0\xA8\xA2\xA5\xE2", Charset::kCp866,
       "&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;"},
      {"CP1252", "\x80 \x93q\x94 \xE9 \x81", Charset::kCp1252,
       "&#8364; &#8220;q&#8221; &#233; &#65533;"},
      {"C1 controls from UTF-8 become blanks",
       "a\xC2\x85"
       "b",
       Charset::kUtf8, "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(PageText(c.text, c.charset), c.want) << c.what;
}

TEST(PageText, HrefSegmentKeepsNoBlankNoSlashAndNoByteABrowserWouldChange) {
  struct Case {
    std::string name;
    std::string want;
  } cases[] = {
      {"editor.zip", "editor.zip"},  {"my file.txt", "my%20file.txt"},
      {"100%.zip", "100%25.zip"},    {"AT&T.txt", "AT&amp;T.txt"},
      {"a\"b<c>d", "a%22b%3Cc%3Ed"}, {"a/b\\c?d#e:f", "a%2Fb%5Cc%3Fd%23e%3Af"},
      {"caf\xC3\xA9", "caf%C3%A9"},  {"(x)_y-z~!$'*+,;=@", "(x)_y-z~!$'*+,;=@"},
      {"cr\rlf\n", "cr%0Dlf%0A"},
  };
  for (const Case& c : cases) EXPECT_EQ(HrefSegment(c.name), c.want) << c.name;
  // HrefUrl keeps the / ? = : of a whole URL but escapes the blank, quotes and angle brackets, and
  // writes & as &amp;.
  EXPECT_EQ(HrefUrl("http://host/a b/?x=1&y=\"<>\""), "http://host/a%20b/?x=1&amp;y=%22%3C%3E%22");
}

}  // namespace
}  // namespace areasearch
