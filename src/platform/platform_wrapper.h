/*
 * Declares a Platform that passes each call unchanged to a target platform held by reference. A
 * derived class can do its own work in an override and still reach the target through target().
 * The wrapper holds no state of its own, so handles, large blocks and flushed output all belong to
 * the target, and anything taken through the wrapper is given back to that same object.
 * ExitProcess keeps its [[noreturn]] promise even if the target's call returns.
 */
#ifndef AREASEARCH_PLATFORM_PLATFORM_WRAPPER_H_
#define AREASEARCH_PLATFORM_PLATFORM_WRAPPER_H_

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace areasearch {

// A platform that hands every call to another one. A class that watches or
// changes a few calls derives from it and overrides only those. Every member
// of Platform is forwarded here: a member added there is added here too.
class PlatformWrapper : public Platform {
 public:
  // Keeps a reference, not a copy, so the target must outlive the wrapper. Anyone else holding the
  // target sees the same open files and blocks.
  explicit PlatformWrapper(Platform& target) : target_(target) {}

  // Lets an override do its own work and then call the wrapped platform directly.
  Platform& target() { return target_; }

  PathStyle path_style() const override { return target_.path_style(); }

  OpenResult OpenForReading(std::string_view path) override { return target_.OpenForReading(path); }
  OpenResult OpenBeneath(std::string_view root, std::string_view below) override {
    return target_.OpenBeneath(root, below);
  }
  ReadResult ReadFile(Handle handle, char* buffer, std::size_t size) override {
    return target_.ReadFile(handle, buffer, size);
  }
  std::uint64_t FileSize(Handle handle) override { return target_.FileSize(handle); }
  int CloseFile(Handle handle) override { return target_.CloseFile(handle); }
  // The block comes from the target and is not recorded here. It must go back through
  // GiveLargeBlock with the same size.
  char* TakeLargeBlock(std::size_t size) override { return target_.TakeLargeBlock(size); }
  void GiveLargeBlock(char* block, std::size_t size) override {
    target_.GiveLargeBlock(block, size);
  }

  ReadResult ReadStandardInput(char* buffer, std::size_t size) override {
    return target_.ReadStandardInput(buffer, size);
  }
  bool StandardInputIsTerminal() override { return target_.StandardInputIsTerminal(); }
  bool StandardErrorIsTerminal() override { return target_.StandardErrorIsTerminal(); }
  OutputKind StandardOutputKind() override { return target_.StandardOutputKind(); }
  int WriteStandardOutput(const char* bytes, std::size_t size) override {
    return target_.WriteStandardOutput(bytes, size);
  }
  int FlushStandardOutput() override { return target_.FlushStandardOutput(); }

  std::optional<FoundEntry> FindFirst(std::string_view path) override {
    return target_.FindFirst(path);
  }
  ResolvedPath ResolveExisting(std::string_view path) override {
    return target_.ResolveExisting(path);
  }
  std::optional<FileStamp> StampOf(std::string_view path) override { return target_.StampOf(path); }
  std::int64_t UnixTimeNow() override { return target_.UnixTimeNow(); }

  std::string EnvironmentValue(const char* name) override { return target_.EnvironmentValue(name); }

  std::size_t ExecutableName(char* out, std::size_t capacity) override {
    return target_.ExecutableName(out, capacity);
  }

  void ShowNote(std::string_view text) override { target_.ShowNote(text); }
  void ShowFailure(std::string_view title, std::string_view report) override {
    target_.ShowFailure(title, report);
  }

  // The fake platform in the test throws ProcessExit here. The exception leaves through the
  // wrapper before std::abort is reached.
  [[noreturn]] void ExitProcess(int code) override {
    target_.ExitProcess(code);
    std::abort();  // ExitProcess never returns; this keeps the promise visible.
  }

 private:
  // Being a reference, this member deletes copy assignment. A copied wrapper wraps the same
  // target.
  Platform& target_;
};

}  // namespace areasearch

#endif  // AREASEARCH_PLATFORM_PLATFORM_WRAPPER_H_
