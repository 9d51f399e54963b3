#ifndef AREASEARCH_TESTS_SUPPORT_FAKE_PLATFORM_H_
#define AREASEARCH_TESTS_SUPPORT_FAKE_PLATFORM_H_

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "platform/platform.h"

namespace areasearch {

// Thrown by FakePlatform::ExitProcess, so that a test sees how a run ended.
struct ProcessExit {
  int code;
};

// An in-memory platform: files are texts keyed by the path as the program
// built it, and faults can be placed at any read, open or written byte.
class FakePlatform final : public Platform {
 public:
  struct File {
    std::string content;
    bool is_directory = false;
    // A FIFO, a device or a socket: neither a regular file nor a directory.
    bool is_special = false;
    int local_year = 2024;
    // Its modification time, in seconds since 1970-01-01T00:00:00Z.
    std::int64_t modified_seconds = 0;
    // The very file that standard input reads.
    bool is_standard_input = false;
    int open_error = 0;
    // The read with this number (1-based) fails with read_error.
    int failing_read = 0;
    int read_error = 0;
  };

  std::map<std::string, File> files;
  // Paths whose file disappears after this many successful existence tests.
  std::map<std::string, int> vanish_after_finds;
  std::string standard_input;
  // The process environment; a name that is missing is unset.
  std::map<std::string, std::string> environment;
  int standard_input_failing_read = 0;
  int standard_input_error = 0;
  OutputKind output_kind = OutputKind::kFileOrPipe;
  // The write that would carry this byte (0-based) fails with write_error.
  std::optional<std::size_t> failing_output_byte;
  int write_error = 0;
  // What the final hand-over of held output gives.
  int flush_error = 0;

  std::string output;                    // every byte handed over to be written
  std::vector<std::size_t> write_sizes;  // one item per write
  int output_flushes = 0;
  std::vector<std::string> notes;
  std::vector<std::string> failures;
  std::vector<std::string> opened_paths;
  std::vector<std::string> stamped_paths;
  // The clock: seconds since 1970-01-01T00:00:00Z.
  std::int64_t now = 0;
  // Every path handed to FindFirst and to ResolveExisting, in order: the
  // calls of the file system a path caused.
  std::vector<std::string> searched_paths;
  // The same calls apart: the paths handed to FindFirst, and those handed
  // to ResolveExisting.
  std::vector<std::string> found_paths;
  std::vector<std::string> resolved_paths;
  int reads = 0;
  int closed_files = 0;
  int large_blocks = 0;
  // When not 0, every read gives at most this many bytes, as a pipe may.
  std::size_t max_read = 0;
  // The working directory as ResolveExisting gives it, and resolutions that
  // differ from the plain rule: "." and the working directory's own name
  // are the working directory, a path of `files` is joined to the working
  // directory (".." taking one component away), anything else is missing.
  std::string working_directory = "C:\\site";
  std::map<std::string, ResolvedPath> resolved;
  // The opens beneath a root, as "root|below".
  std::vector<std::string> opened_beneath;

  PathStyle path_style() const override { return PathStyle::kWindows; }

  OpenResult OpenForReading(std::string_view path) override {
    opened_paths.emplace_back(path);
    return Open(std::string(path));
  }

  // Only the working directory holds files beneath it.
  OpenResult OpenBeneath(std::string_view root, std::string_view below) override {
    opened_beneath.push_back(std::string(root) + "|" + std::string(below));
    if (root != working_directory) return {-1, 2};
    // The file whose name, resolved as ResolveExisting resolves it, is this.
    const std::string wanted = JoinResolved(std::string(root), below, PathStyle::kWindows);
    for (const auto& [name, file] : files) {
      if (JoinResolved(working_directory, name, PathStyle::kWindows) == wanted) return Open(name);
    }
    return {-1, 2};
  }

  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override {
    ++reads;
    OpenFile& open = handles_.at(static_cast<std::size_t>(handle));
    ++open.reads;
    if (open.file->failing_read == open.reads) return {0, open.file->read_error};
    return Take(open.file->content, open.offset, buffer, size);
  }

  std::uint64_t FileSize(Handle handle) override {
    return handles_.at(static_cast<std::size_t>(handle)).file->content.size();
  }

  int CloseFile(Handle) override {
    ++closed_files;
    return 0;
  }

  // Large blocks come from the heap, counted while they are out.
  char* TakeLargeBlock(std::size_t size) override {
    ++large_blocks;
    return new char[size];
  }
  void GiveLargeBlock(char* block, std::size_t) override {
    --large_blocks;
    delete[] block;
  }

  ReadResult ReadStandardInput(char* buffer, std::size_t size) override {
    ++input_reads_;
    if (standard_input_failing_read == input_reads_) return {0, standard_input_error};
    return Take(standard_input, input_offset_, buffer, size);
  }

  OutputKind StandardOutputKind() override { return output_kind; }

  int WriteStandardOutput(const char* bytes, std::size_t size) override {
    write_sizes.push_back(size);
    if (failing_output_byte && *failing_output_byte >= offered_ &&
        *failing_output_byte < offered_ + size) {
      offered_ += size;
      return write_error;
    }
    offered_ += size;
    output.append(bytes, size);
    return 0;
  }

  int FlushStandardOutput() override {
    ++output_flushes;
    return flush_error;
  }

  std::optional<FoundEntry> FindFirst(std::string_view path) override {
    searched_paths.emplace_back(path);
    found_paths.emplace_back(path);
    auto it = files.find(std::string(path));
    if (it == files.end()) return std::nullopt;
    auto vanish = vanish_after_finds.find(it->first);
    if (vanish != vanish_after_finds.end() && vanish->second-- <= 0) {
      files.erase(it);
      return std::nullopt;
    }
    FoundEntry entry;
    entry.kind = KindOf(it->second);
    entry.local_year = it->second.local_year;
    entry.standard_input = it->second.is_standard_input;
    return entry;
  }

  ResolvedPath ResolveExisting(std::string_view path) override {
    searched_paths.emplace_back(path);
    resolved_paths.emplace_back(path);
    auto given = resolved.find(std::string(path));
    if (given != resolved.end()) return given->second;
    if (path == "." || path == working_directory) {
      return {ResolvedPath::Outcome::kResolved, working_directory};
    }
    if (files.count(std::string(path)) != 0) {
      return {ResolvedPath::Outcome::kResolved,
              JoinResolved(working_directory, path, PathStyle::kWindows)};
    }
    return {ResolvedPath::Outcome::kMissing, ""};
  }

  // A file's stamp: its modification time and the size of its content; every
  // path asked for is kept in stamped_paths.
  std::optional<FileStamp> StampOf(std::string_view path) override {
    stamped_paths.emplace_back(path);
    auto it = files.find(std::string(path));
    if (it == files.end()) return std::nullopt;
    return FileStamp{it->second.modified_seconds, 0, it->second.content.size()};
  }

  std::int64_t UnixTimeNow() override { return now; }

  std::string EnvironmentValue(const char* name) override {
    auto it = environment.find(name);
    return it == environment.end() ? std::string() : it->second;
  }

  std::size_t ExecutableName(char* out, std::size_t capacity) override {
    std::string_view name = "areasearch";
    std::size_t n = std::min(name.size(), capacity);
    std::memcpy(out, name.data(), n);
    return n;
  }

  void ShowNote(std::string_view text) override { notes.emplace_back(text); }
  void ShowFailure(std::string_view title, std::string_view report) override {
    failures.push_back(std::string(title) + "|" + std::string(report));
  }
  [[noreturn]] void ExitProcess(int code) override { throw ProcessExit{code}; }

 private:
  struct OpenFile {
    File* file;
    std::size_t offset;
    int reads;
  };

  static FileKind KindOf(const File& file) {
    if (file.is_directory) return FileKind::kDirectory;
    return file.is_special ? FileKind::kOther : FileKind::kRegularFile;
  }

  OpenResult Open(const std::string& path) {
    auto it = files.find(path);
    if (it == files.end()) return {-1, 2};
    if (it->second.open_error != 0) return {-1, it->second.open_error};
    if (it->second.is_directory) return {-1, 5};
    handles_.push_back({&it->second, 0, 0});
    // The stamp StampOf gives for the same file.
    return {static_cast<Handle>(handles_.size() - 1), 0, KindOf(it->second),
            it->second.is_standard_input,
            FileStamp{it->second.modified_seconds, 0, it->second.content.size()}};
  }

  ReadResult Take(const std::string& content, std::size_t& offset, char* buffer,
                  std::size_t size) const {
    if (max_read != 0) size = std::min(size, max_read);
    std::size_t n = std::min(size, content.size() - offset);
    std::memcpy(buffer, content.data() + offset, n);
    offset += n;
    return {n, 0};
  }

  std::vector<OpenFile> handles_;
  std::size_t input_offset_ = 0;
  int input_reads_ = 0;
  std::size_t offered_ = 0;
};

}  // namespace areasearch

#endif  // AREASEARCH_TESTS_SUPPORT_FAKE_PLATFORM_H_
