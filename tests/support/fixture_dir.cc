/*
 * Creates real files on disk for tests, inside a uniquely named temporary directory that bounds
 * their lifetime. Relative paths are joined beneath it. Writes create any missing parent
 * directories and replace existing content. Modification times are set from Unix seconds, and the
 * whole tree is removed when the object is destroyed, with errors ignored.
 */
#include "support/fixture_dir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace areasearch::testing {

namespace fs = std::filesystem;

std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text += "\r\n";
  }
  return text;
}

FixtureDir::FixtureDir() {
  std::random_device random;
  fs::path base = fs::temp_directory_path();
  // Up to 100 random names are tried; create_directory returns false for a name that already
  // exists, so a collision just moves on to the next attempt.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = base / ("areasearch-test-" + std::to_string(random()));
    if (fs::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("no temporary directory");
}

FixtureDir::~FixtureDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

std::string FixtureDir::PathOf(std::string_view relative) const {
  return (fs::path(path_) / fs::path(relative)).string();
}

void FixtureDir::Write(std::string_view relative, std::string_view bytes) const {
  fs::path file = PathOf(relative);
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open or a short write leaves the stream failed, which is turned into an exception
  // naming the file.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void FixtureDir::MakeDirectory(std::string_view relative) const {
  fs::create_directories(PathOf(relative));
}

void FixtureDir::SetModified(std::string_view relative, long long seconds) const {
  using namespace std::chrono;
  // file_clock counts from its own epoch; convert through system_clock.
  auto system_time = system_clock::time_point(std::chrono::seconds(seconds));
  auto file_time = file_clock::from_sys(system_time);
  fs::last_write_time(PathOf(relative), file_time);
}

}  // namespace areasearch::testing
