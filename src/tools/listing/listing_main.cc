// areasearch-listing: writes the listing page of a directory of files, with
// the descriptions of its FILES.BBS or DESCRIPT.ION, in the row format that
// the search reads.
#include <algorithm>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "platform/platform.h"
#include "tools/command_line.h"
#include "tools/listing/area_descriptions.h"
#include "tools/listing/area_rows.h"
#include "tools/listing/charset.h"
#include "tools/listing/description_file.h"
#include "tools/listing/listing_page.h"
#include "tools/listing/page_text.h"
#include "tools/tool_output.h"
#include "tools/unfound_rows.h"
#include "webtext/utf8.h"

namespace {

using areasearch::Platform;

// The help text, handed to the shared argument reading through kTool; the statuses it lists are
// those Run returns: 2 from Fail, and 1 when warnings were shown.
constexpr std::string_view kUsage =
    "Usage: areasearch-listing [--title TITLE] [--base URL] [--descriptions FILE]\n"
    "                          [--charset NAME] [--sort listed|name|date] [-o FILE] DIR\n"
    "Writes the listing page of the regular files in DIR, with their descriptions,\n"
    "in the row format the search reads, on standard output or into FILE. Save it\n"
    "beside DIR as DIR's name plus \".htm\", so that the search's result links reach\n"
    "the files.\n"
    "\n"
    "  --title TITLE        the page's title (default: DIR's name)\n"
    "  --base URL           write a <BASE HREF> line with this URL\n"
    "  --descriptions FILE  take the descriptions from FILE (default: the FILES.BBS\n"
    "                       or DESCRIPT.ION in DIR, in any letter case); a FILE named\n"
    "                       DESCRIPT.ION is read as one, any other as a FILES.BBS\n"
    "  --charset NAME       the descriptions' character set: UTF-8, CP437, CP850,\n"
    "                       CP866 or CP1252 (default: UTF-8 when the file is valid\n"
    "                       UTF-8, else CP437)\n"
    "  --sort ORDER         listed (the description file's order, then the other\n"
    "                       files by name; the default), name, or date (newest first)\n"
    "  -o, --output FILE    write the page into FILE, which is replaced only when the\n"
    "                       page is complete: a failed run leaves it as it was\n"
    "  --help               print this help and exit\n"
    "  --version            print the version and exit\n"
    "\n"
    "Exit status: 0 with the page, 1 when the page was written with warnings on\n"
    "standard error, 2 when DIR or the description file cannot be read, the page\n"
    "cannot be written or the command line is wrong.\n";

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The name --charset and the site file's charset setting both take.
std::string_view CharsetName(areasearch::Charset charset) {
  // A Charset with no code page is UTF-8.
  if (!charset.page()) return "UTF-8";
  switch (*charset.page()) {
    case areasearch::webtext::CodePage::kCp437:
      return "CP437";
    case areasearch::webtext::CodePage::kCp850:
      return "CP850";
    case areasearch::webtext::CodePage::kCp866:
      return "CP866";
    // Windows-1252 breaks out to the return after the switch, as does any value no case names, so
    // the function always returns a name.
    case areasearch::webtext::CodePage::kWindows1252:
      break;
  }
  return "CP1252";
}

constexpr areasearch::ToolNames kTool = {"areasearch-listing", kUsage};

// Every fatal error ends here: the message goes to the platform's notes with the tool's name
// before it, and the exit status is 2.
int Fail(Platform& platform, const std::string& message) {
  platform.ShowNote("areasearch-listing: " + message);
  return 2;
}

struct Options {
  std::optional<std::string> title;
  std::optional<std::string> base;
  std::optional<std::string> descriptions;
  std::optional<std::string> charset;
  std::optional<std::string> sort;
  std::optional<std::string> output;
  std::optional<std::string> directory;
};

// Reads the command line into `options`; gives the exit code when the run
// ends here (--help, --version, a wrong command line).
std::optional<int> ParseArguments(Platform& platform, const std::vector<std::string_view>& args,
                                  Options& options) {
  // kOptions and values run in parallel, so entry i of one fills the option at entry i of the
  // other, and --output and -o both fill options.output; a new option must go into both arrays at
  // the same place.
  static constexpr areasearch::ToolOption kOptions[] = {
      {"--title", "a value"},   {"--base", "a value"}, {"--descriptions", "a value"},
      {"--charset", "a value"}, {"--sort", "a value"}, {"--output", "a file"},
      {"-o", "a file"}};
  std::optional<std::string>* const values[] = {
      &options.title, &options.base,   &options.descriptions, &options.charset,
      &options.sort,  &options.output, &options.output};
  areasearch::ToolArguments arguments;
  if (const std::optional<int> code =
          areasearch::ReadToolArguments(platform, kTool, kOptions, args, arguments)) {
    return code;
  }
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    // If both -o and --output are given, -o is written last and its value is kept.
    if (arguments.given[i]) values[i]->emplace(*arguments.given[i]);
  }
  // Exactly one operand is required.
  if (arguments.operands.size() > 1) {
    return areasearch::CommandLineFault(platform, kTool, "one directory only");
  }
  if (arguments.operands.empty()) {
    return areasearch::CommandLineFault(platform, kTool, "no directory given");
  }
  options.directory.emplace(arguments.operands[0]);
  return std::nullopt;
}

// A row without description text is one that no search of the area finds.
// Each such row is named, or, when no description file was read, the
// directory once.
void AddUndescribedWarnings(const std::vector<areasearch::UndescribedRow>& undescribed,
                            const areasearch::AreaSettings& settings,
                            std::vector<std::string>& warnings) {
  if (undescribed.empty()) return;
  const std::string why(areasearch::kUnfoundRow);
  // An empty descriptions_label means no description file was read, so a single warning names the
  // directory instead of one warning per file.
  if (settings.descriptions_label.empty()) {
    const bool one = undescribed.size() == 1;
    warnings.push_back(
        settings.directory_label + " has no FILES.BBS or DESCRIPT.ION that is read: " +
        (one ? "its row has no description, and " + why
             : "none of its " + std::to_string(undescribed.size()) +
                   " rows has a description, and " + std::string(areasearch::kUnfoundRows)) +
        "; describe the files in " + settings.directory_label +
        "/FILES.BBS, a line each: the name, blanks, then the description");
    return;
  }
  for (const areasearch::UndescribedRow& row : undescribed) {
    // A line number of 0 marks a file that the description file leaves out; any other number is
    // the line of an entry that names the file without text.
    if (row.line_number != 0) {
      warnings.push_back(settings.descriptions_label + ":" + std::to_string(row.line_number) +
                         ": " + row.name +
                         " is described without text: its row has no description, and " + why +
                         "; write its description after the name");
    } else {
      warnings.push_back(settings.directory_label + "/" + row.name + " has no description in " +
                         settings.descriptions_label + ": its row has none, and " + why +
                         "; describe it in " + settings.descriptions_label);
    }
  }
}

int Run(Platform& platform, const std::vector<std::string_view>& args) {
  Options options;
  if (const std::optional<int> code = ParseArguments(platform, args, options)) return *code;

  areasearch::AreaSettings settings;
  std::optional<areasearch::Charset> charset;
  // A wrong --charset fails with status 2 before the directory is read; with no --charset, charset
  // stays empty when it is passed to ReadAreaDescriptions.
  if (options.charset) {
    charset = areasearch::CharsetNamed(*options.charset);
    if (!charset) {
      return Fail(platform, "unknown character set " + areasearch::ShownName(*options.charset) +
                                " (UTF-8, CP437, CP850, CP866 or CP1252)");
    }
  }
  if (options.sort) {
    const std::optional<areasearch::RowOrder> order = areasearch::RowOrderNamed(*options.sort);
    if (!order) {
      return Fail(platform, "unknown order " + areasearch::ShownName(*options.sort) +
                                " (listed, name or date)");
    }
    settings.order = *order;
  }

  // The page links each file as the directory's name, "/" and the file's.
  std::string directory = *options.directory;
  while (directory.size() > 1 && IsSeparator(directory.back())) directory.pop_back();
  // Trailing separators are dropped, but a lone "/" stays; the name is then the part after the
  // last separator, so "../files/" gives files, and "/" gives an empty name, which is refused
  // below.
  std::size_t name_start = directory.size();
  while (name_start > 0 && !IsSeparator(directory[name_start - 1])) --name_start;
  const std::string directory_name = directory.substr(name_start);
  // "." and ".." are refused because the page links each file as NAME/FILE, and such links would
  // not reach the files.
  if (directory_name.empty() || directory_name == "." || directory_name == "..") {
    return Fail(platform,
                "give the directory by its name, as in ../files: the page links to NAME/FILE");
  }

  std::vector<areasearch::DirectoryEntry> entries;
  const areasearch::FileProblem listed = areasearch::ListDirectory(directory, entries);
  if (!listed.empty()) {
    return Fail(platform,
                "cannot read the directory " + areasearch::ShownName(directory) + ": " + listed);
  }

  const areasearch::AreaDescriptions descriptions =
      areasearch::ReadAreaDescriptions(directory, entries, options.descriptions, charset);
  if (!descriptions.problem.empty()) {
    return Fail(platform, "cannot read the descriptions " +
                              areasearch::ShownName(*descriptions.path) + ": " +
                              descriptions.problem);
  }
  // Warnings are only gathered here and are shown after the page is written, so a failed write
  // ends with status 2 and shows none of them.
  std::vector<std::string> warnings;
  for (const areasearch::RefusedFile& refused : descriptions.refused_files) {
    warnings.push_back(areasearch::ShownName(refused.path) + " is refused: it " + refused.reason +
                       "; no descriptions are read from it");
  }
  for (const std::string& path : descriptions.left_out_files) {
    warnings.push_back(areasearch::ShownName(path) + " is left out: the descriptions come from " +
                       areasearch::ShownName(*descriptions.path));
  }
  // One warning for each line that holds UTF-8 while the file is read in a code page, showing the
  // sequence as written and as the page will show it in the file's set.
  for (const areasearch::AreaDescriptions::Utf8Line& line : descriptions.utf8_lines) {
    const std::string_view set = CharsetName(descriptions.charset);
    warnings.push_back(
        areasearch::ShownName(*descriptions.path) + ":" + std::to_string(line.line_number) +
        ": the line holds UTF-8 (\"" + line.sequence + "\"), but the file is read as " +
        std::string(set) + ", so the page shows \"" +
        areasearch::ShownName(line.sequence, descriptions.charset) + "\" instead; write the file " +
        "in one character set: the line in " + std::string(set) + ", or every line in UTF-8 " +
        "(iconv -f " + std::string(set) + " -t UTF-8)");
  }
  settings.description_charset = descriptions.charset;
  settings.format = descriptions.format;
  settings.directory_label = areasearch::ShownName(directory);
  // The description files' names, and DIR.htm, the page's own name, are handed to BuildAreaRows as
  // names to leave out.
  settings.left_out = {"files.bbs", "descript.ion", directory_name + ".htm"};
  // A description file or a page given inside the directory is not listed either.
  const std::optional<std::string>* const given_paths[] = {&descriptions.path, &options.output};
  for (const std::optional<std::string>* path : given_paths) {
    if (!*path) continue;
    const std::size_t slash = (*path)->find_last_of("/\\");
    // A path counts as inside the directory only when the part before its last separator equals
    // `directory` byte for byte: with DIR given as files, files/NOTES.TXT leaves out NOTES.TXT.
    if (slash != std::string::npos && (*path)->substr(0, slash) == directory) {
      settings.left_out.push_back((*path)->substr(slash + 1));
    }
  }
  if (descriptions.path) settings.descriptions_label = areasearch::ShownName(*descriptions.path);

  // BuildAreaRows joins the directory's entries with the parsed descriptions under these settings,
  // giving the rows, its own warnings and the rows without text.
  areasearch::AreaRows rows = areasearch::BuildAreaRows(entries, descriptions.entries, settings,
                                                        descriptions.indented_names);
  warnings.insert(warnings.end(), rows.warnings.begin(), rows.warnings.end());
  AddUndescribedWarnings(rows.undescribed, settings, warnings);
  // Site search reads a name that is not UTF-8 in its area's charset, windows-1252 unless the
  // site file says otherwise.
  const areasearch::Charset name_charset = charset.value_or(areasearch::Charset::kCp437);
  std::size_t legacy_names = 0;
  const areasearch::DirectoryEntry* first_legacy = nullptr;
  for (const areasearch::DirectoryEntry& entry : entries) {
    // Only files of the directory whose names are not valid UTF-8 are counted; the first is kept
    // as the example.
    if (!areasearch::IsFileOfDirectory(entry) || areasearch::webtext::IsUtf8(entry.name)) continue;
    if (legacy_names++ == 0) first_legacy = &entry;
  }
  // There is no warning when names are read as CP1252, which is site search's default, or as
  // UTF-8. With no --charset and two such files, the warning says "2 file names are not UTF-8",
  // shows the first name read as CP437, and then shows it as CP1252 would.
  if (first_legacy != nullptr && name_charset != areasearch::Charset::kCp1252 &&
      name_charset != areasearch::Charset::kUtf8) {
    const std::string_view set = CharsetName(name_charset);
    warnings.push_back(
        std::to_string(legacy_names) + (legacy_names == 1 ? " file name is" : " file names are") +
        " not UTF-8 (" + settings.directory_label + "/" +
        areasearch::ShownName(first_legacy->name, name_charset) + ", read as " + std::string(set) +
        "): site search reads such a name in its area's charset, windows-1252 unless the site "
        "file says otherwise, and shows \"" +
        areasearch::ShownName(first_legacy->name, areasearch::Charset::kCp1252) +
        "\"; give the area \"charset = " + std::string(set) + "\" in the site file");
  }
  // The search cuts the page's path at its first ".", so for a directory named files.old the links
  // would point under files.
  if (directory_name.find('.') != std::string::npos) {
    warnings.push_back("the directory's name " + areasearch::ShownName(directory_name) +
                       " holds a \".\": the search links a file as the listing page's path up "
                       "to its first \".\", so no result link would reach the files; rename "
                       "the directory");
  }

  areasearch::ListingPageHead head;
  const std::string title = options.title ? *options.title : directory_name;
  // A title that is valid UTF-8 is read as UTF-8 whatever the descriptions' set is; any other
  // title is read in the descriptions' set.
  head.title = areasearch::PageText(title, areasearch::webtext::IsUtf8(title)
                                               ? areasearch::Charset::kUtf8
                                               : settings.description_charset);
  if (options.base) head.base = areasearch::HrefUrl(*options.base);
  // The directory's name goes into links as a single escaped path segment, so a blank or % in it
  // stays part of the name.
  head.directory = areasearch::HrefSegment(directory_name);
  const std::string page = areasearch::WriteListingPage(head, rows.files);
  // With -o, the page replaces the file whole, so a failed write leaves the old file as it was;
  // without -o, the page goes to standard output.
  if (options.output) {
    const areasearch::FileProblem problem = areasearch::ReplaceWholeFile(*options.output, page);
    if (!problem.empty()) {
      return Fail(platform, "cannot write the page " + areasearch::ShownName(*options.output) +
                                ": " + problem);
    }
  } else if (areasearch::WriteToolOutput(platform, page) != 0) {
    return Fail(platform, "cannot write the page to standard output");
  }
  for (const std::string& warning : warnings) {
    platform.ShowNote("areasearch-listing: warning: " + warning);
  }
  return warnings.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  areasearch::Platform& platform = areasearch::SystemPlatform();
  try {
    // argv[0] is skipped, so args holds only options and operands.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // Only running out of memory is caught, and it ends through Fail with status 2 like the other
    // errors.
    return Run(platform, args);
  } catch (const std::bad_alloc&) {
    // Whatever was held is given back by now; nothing was written.
    return Fail(platform, "out of memory");
  }
}
