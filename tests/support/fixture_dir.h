#ifndef AREASEARCH_TESTS_SUPPORT_FIXTURE_DIR_H_
#define AREASEARCH_TESTS_SUPPORT_FIXTURE_DIR_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace areasearch::testing {

// The texts joined, each followed by CR LF.
std::string CrLfLines(std::initializer_list<std::string_view> lines);

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class FixtureDir final {
 public:
  FixtureDir();
  ~FixtureDir();
  FixtureDir(const FixtureDir&) = delete;
  FixtureDir& operator=(const FixtureDir&) = delete;

  const std::string& path() const { return path_; }
  std::string PathOf(std::string_view relative) const;

  // Writes a file, making the directories above it.
  void Write(std::string_view relative, std::string_view bytes) const;
  void MakeDirectory(std::string_view relative) const;
  // Sets the time of last change, in seconds since 1970 (UTC).
  void SetModified(std::string_view relative, long long seconds) const;

 private:
  std::string path_;
};

}  // namespace areasearch::testing

#endif  // AREASEARCH_TESTS_SUPPORT_FIXTURE_DIR_H_
