// The form decoder against a plain model of the positional split: any bytes
// as the request line, every value compared, also after a missing delimiter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "request/form_decoder.h"

namespace {

using areasearch::FormValues;

// Copies bytes until a '%', then takes the three bytes from it: only "%3A" and "%2F" give output,
// and any other escape, or one cut short at the end, is dropped whole. With '/', "a%2Fb%41" gives
// "a/b".
std::string ModelEscapes(std::string_view source, char slash) {
  std::string out;
  for (std::size_t i = 0; i < source.size();) {
    if (source[i] != '%') {
      out += source[i++];
      continue;
    }
    std::string_view escape = source.substr(i, 3);
    if (escape == "%3A") out += ':';
    if (escape == "%2F") out += slash;
    i += 3;
  }
  return out;
}

// Nine searches, alternately for "=" and "&"; the first that fails ends it.
bool ModelDecode(std::string line, FormValues& values) {
  // '+' becomes a space across the whole line before any split, so no value can hold one.
  for (char& c : line) {
    if (c == '+') c = ' ';
  }
  std::string_view rest = line;
  // Names are skipped up to their '=' and never compared, so only the order of the values counts.
  auto skip_name = [&rest]() {
    std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos) return false;
    rest.remove_prefix(equals + 1);
    return true;
  };
  auto take_value = [&rest](std::string& value) {
    std::size_t amp = rest.find('&');
    if (amp == std::string_view::npos) return false;
    value.assign(rest.substr(0, amp));
    rest.remove_prefix(amp + 1);
    return true;
  };
  std::string* fields[] = {&values.SearchTarget, &values.AreaTitle, &values.ListingPath,
                           &values.BaseHref};
  // Four '='-then-'&' pairs, then one more '=', after which RootDir takes the rest, '&' and all.
  for (std::string* field : fields) {
    // Fields filled before a failed search keep their new values; later ones keep their old ones.
    if (!skip_name() || !take_value(*field)) return false;
    if (field == &values.BaseHref) *field = ModelEscapes(*field, '/');
  }
  if (!skip_name()) return false;
  values.RootDir = ModelEscapes(rest, '\\');
  for (char& c : values.SearchTarget) {
    if (c == '<') c = ' ';
  }
  return true;
}

// Distinct starting values, so fields left untouched by a failed decode must match as well.
FormValues Unset() { return {"(1)", "(2)", "(3)", "(4)", "(5)"}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  FormValues got = Unset();
  FormValues want = Unset();
  const bool decoded = areasearch::DecodeForm(line, got);
  FUZZ_CHECK(decoded == ModelDecode(line, want));
  FUZZ_CHECK(got.SearchTarget == want.SearchTarget);
  FUZZ_CHECK(got.AreaTitle == want.AreaTitle);
  FUZZ_CHECK(got.ListingPath == want.ListingPath);
  FUZZ_CHECK(got.BaseHref == want.BaseHref);
  FUZZ_CHECK(got.RootDir == want.RootDir);
  if (decoded) {
    // '&' ends a value before it, '+' and '<' were replaced, and every '%' starts an escape that
    // is consumed.
    FUZZ_CHECK(got.SearchTarget.find_first_of("<&+") == std::string::npos);
    FUZZ_CHECK(got.BaseHref.find_first_of("%&+") == std::string::npos);
    FUZZ_CHECK(got.RootDir.find_first_of("%+") == std::string::npos);
  }
  // Each three-byte escape gives at most one byte, so the decoded line is never longer.
  for (char slash : {'/', '\\'}) {
    const std::string decoded_escapes = areasearch::DecodeEscapes(line, slash);
    FUZZ_CHECK(decoded_escapes == ModelEscapes(line, slash));
    FUZZ_CHECK(decoded_escapes.size() <= line.size());
  }
  return 0;
}
