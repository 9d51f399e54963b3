// Linked into every executable of the sanitizer build. A finding must never
// look like one of the program's own exit codes (0 and 1), so the
// sanitizers end a run with 86 instead; every test that checks the exit code
// then fails on a finding.
extern "C" const char* __asan_default_options() {
  return "exitcode=86:detect_stack_use_after_return=1";
}
extern "C" const char* __ubsan_default_options() { return "exitcode=86:print_stacktrace=1"; }
extern "C" const char* __lsan_default_options() { return "exitcode=86"; }
