// Writes a listing page for the benchmarks to standard output, the same bytes
// for the same arguments on every machine.
//
//   make_listing ROWS          a page of ROWS rows, lines ending in CR LF
//   make_listing --wide ROWS   the same, each description one wide line of 20
//                              to 60 words, some in <B> markup, some with a
//                              byte above 127
//   make_listing --narrow ROWS the same, each description 6 to 12 narrow lines
//                              of 1 to 4 words
//   make_listing --single MB   a page of about MB megabytes in one single line
//                              (its lines end in a line feed alone)
//
// Every row holds description lines of natural-looking words: by default 2
// to 6 lines of 6 to 11 words. Three words
// have a known frequency: kRareWord stands in five rows whatever the size,
// kCommonWord in about half of the rows (in varying letter case), and
// kAbsentWord in none. No other word of the page holds any of them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kRareWord = "quixotic";
constexpr std::string_view kCommonWord = "archive";
constexpr std::string_view kAbsentWord = "zeppelin";
constexpr long kRareRows = 5;

constexpr std::string_view kWords[] = {
    "a",        "able",     "about",    "access",    "add",     "all",      "allows",   "an",
    "and",      "any",      "as",       "at",        "backup",  "based",    "batch",    "best",
    "binary",   "board",    "book",     "both",      "buffer",  "bug",      "build",    "by",
    "can",      "card",     "change",   "check",     "clean",   "clock",    "code",     "colour",
    "command",  "compiler", "complete", "convert",   "copy",    "create",   "data",     "date",
    "demo",     "desktop",  "dial",     "directory", "disk",    "display",  "document", "dos",
    "driver",   "easy",     "edit",     "editor",    "email",   "every",    "fast",     "few",
    "find",     "fix",      "font",     "for",       "format",  "free",     "from",     "full",
    "game",     "graphics", "great",    "has",       "help",    "here",     "hex",      "in",
    "includes", "input",    "is",       "it",        "its",     "key",      "keyboard", "large",
    "latest",   "library",  "line",     "list",      "load",    "lots",     "mail",     "make",
    "manager",  "many",     "memory",   "menu",      "modem",   "more",     "mouse",    "much",
    "music",    "network",  "new",      "news",      "no",      "not",      "now",      "of",
    "offline",  "old",      "on",       "one",       "only",    "or",       "other",    "output",
    "pack",     "page",     "paint",    "patch",     "player",  "plus",     "port",     "print",
    "printer",  "program",  "puzzle",   "quick",     "read",    "reader",   "release",  "report",
    "run",      "save",     "scan",     "screen",    "search",  "see",      "serial",   "set",
    "shell",    "simple",   "small",    "software",  "sort",    "sound",    "source",   "speed",
    "spell",    "start",    "support",  "system",    "table",   "terminal", "test",     "text",
    "that",     "the",      "this",     "time",      "to",      "tool",     "under",    "update",
    "upload",   "use",      "user",     "utility",   "version", "very",     "view",     "viewer",
    "virus",    "was",      "which",    "will",      "window",  "with",     "word",     "work",
    "works",    "write",    "you",      "your",
};
constexpr std::string_view kStems[] = {
    "arc",  "backup", "bbs",   "calc", "chess", "clock", "comm", "copy",   "dbase", "disk",
    "draw", "edit",   "fax",   "font", "game",  "gif",   "hex",  "info",   "kbd",   "lha",
    "list", "mail",   "menu",  "mod",  "mouse", "news",  "note", "pcx",    "print", "qedit",
    "ram",  "scan",   "shell", "sort", "sound", "spell", "tape", "term",   "tools", "tsr",
    "unz",  "util",   "vga",   "view", "virus", "word",  "xfer", "zmodem",
};
constexpr std::string_view kExtensions[] = {".zip", ".zip", ".zip", ".lzh", ".arj", ".exe", ".txt"};
constexpr std::string_view kDirectories[] = {"files/", "utils/", "games/", "text/"};

// A small deterministic generator (splitmix64), so that the pages do not
// depend on any library's random numbers.
class Random {
 public:
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number from 0 to n - 1.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

 private:
  std::uint64_t state_ = 19970112;
};

template <typename T, std::size_t N>
constexpr std::size_t CountOf(const T (&)[N]) {
  return N;
}

// How a row's description is laid out.
struct Shape {
  std::size_t min_lines, max_lines;  // lines per description
  std::size_t min_words, max_words;  // words per line
  bool markup;                       // some words in <B> markup or with a high byte
};
constexpr Shape kRegular{2, 6, 6, 11, false};
constexpr Shape kWide{1, 1, 20, 60, true};
constexpr Shape kNarrow{6, 12, 1, 4, false};

class PageWriter {
 public:
  explicit PageWriter(std::string_view line_end, Shape shape = kRegular)
      : line_end_(line_end), shape_(shape) {}

  void Head() {
    Line("<HTML>");
    Line("<HEAD>");
    Line("<TITLE>Utilities</TITLE>");
    Line("<BASE HREF=\"http://files.example.org/areas/\">");
    Line("</HEAD>");
    Line("<BODY>");
    Line("<H1>Utilities</H1>");
    Line("<TABLE CELLPADDING=4 BORDER ALIGN=LEFT>");
    Line("<TR>");
    for (std::string_view title : {"Name", "Date", "Size", "File Description"}) {
      text_ = "<TH><FONT COLOR=\"Blue\">";
      text_ += title;
      text_ += "</FONT>";
      Line(text_);
    }
    Line("<TR>");
  }

  // One row; `rare` puts the rare word into one of its description lines.
  void Row(bool rare) {
    std::string name(kStems[random_.Below(CountOf(kStems))]);
    if (random_.Below(3) != 0) name += std::to_string(random_.Below(400));
    name += kExtensions[random_.Below(CountOf(kExtensions))];
    Line("<TD ALIGN=LEFT>");
    text_ = "<A HREF=\"";
    text_ += kDirectories[random_.Below(CountOf(kDirectories))];
    text_ += name + "\">" + name + "</A>";
    Line(text_);
    char cell[64];
    std::snprintf(cell, sizeof cell, "<TD ALIGN=CENTER>%02zu-%02zu-%02zu", 1 + random_.Below(12),
                  1 + random_.Below(28), 90 + random_.Below(10));
    Line(cell);
    std::snprintf(cell, sizeof cell, "<TD ALIGN=RIGHT>%zu",
                  1000 + random_.Below(random_.Below(4) == 0 ? 4000000 : 400000));
    Line(cell);
    Line("<TD ALIGN=LEFT>");
    const std::size_t lines =
        shape_.min_lines + random_.Below(shape_.max_lines - shape_.min_lines + 1);
    const bool common = random_.Below(2) == 0;
    const std::size_t common_line = random_.Below(lines);
    const std::size_t rare_line = random_.Below(lines);
    for (std::size_t line = 0; line < lines; ++line) {
      const std::size_t words =
          shape_.min_words + random_.Below(shape_.max_words - shape_.min_words + 1);
      const std::size_t common_word = random_.Below(words);
      const std::size_t rare_word = random_.Below(words);
      text_.clear();
      for (std::size_t word = 0; word < words; ++word) {
        if (word > 0) text_ += ' ';
        std::size_t first = text_.size();
        if (common && line == common_line && word == common_word) {
          static constexpr std::string_view kForms[] = {"archive", "Archive", "ARCHIVE"};
          text_ += kForms[random_.Below(CountOf(kForms))];
        } else if (rare && line == rare_line && word == rare_word) {
          text_ += kRareWord;
        } else if (shape_.markup && random_.Below(12) == 0) {
          text_ += "<B>";
          text_ += kWords[random_.Below(CountOf(kWords))];
          text_ += "</B>";
        } else if (shape_.markup && random_.Below(40) == 0) {
          text_ += kWords[random_.Below(CountOf(kWords))];
          text_ += "\xe9";
        } else {
          text_ += kWords[random_.Below(CountOf(kWords))];
        }
        if (line == 0 && word == 0) text_[first] = static_cast<char>(text_[first] & ~0x20);
      }
      text_ += '.';
      Line(text_);
    }
    Line("<TR>");
  }

  void Tail() {
    Line("</TABLE>");
    Line("</BODY>");
    Line("</HTML>");
  }

  std::size_t written() const { return written_; }

 private:
  void Line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fwrite(line_end_.data(), 1, line_end_.size(), stdout);
    written_ += text.size() + line_end_.size();
  }

  std::string_view line_end_;
  Shape shape_;
  Random random_;
  std::string text_;
  std::size_t written_ = 0;
};

int Usage() {
  std::fputs("usage: make_listing [--wide | --narrow] ROWS | make_listing --single MEGABYTES\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  static_assert(kCommonWord == "archive" && kAbsentWord != kRareWord);
  if (argc == 3 && std::strcmp(argv[1], "--single") == 0) {
    const long megabytes = std::atol(argv[2]);
    if (megabytes <= 0) return Usage();
    const std::size_t limit = static_cast<std::size_t>(megabytes) * 1000 * 1000;
    PageWriter page("\n");
    page.Head();
    while (page.written() < limit) page.Row(false);
    page.Tail();
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  Shape shape = kRegular;
  if (argc == 3 && std::strcmp(argv[1], "--wide") == 0) {
    shape = kWide;
  } else if (argc == 3 && std::strcmp(argv[1], "--narrow") == 0) {
    shape = kNarrow;
  } else if (argc != 2) {
    return Usage();
  }
  const long rows = std::atol(argv[argc - 1]);
  if (rows < kRareRows) return Usage();
  PageWriter page("\r\n", shape);
  page.Head();
  // The rare word lands in kRareRows rows spread over the page.
  const long spacing = rows / kRareRows;
  for (long row = 0; row < rows; ++row) page.Row(row % spacing == spacing / 2);
  page.Tail();
  return std::fflush(stdout) == 0 ? 0 : 1;
}
