#include "tools/listing/page_text.h"

#include <charconv>

namespace areasearch {
namespace {

void AppendPercent(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

void AppendReference(std::string& out, char32_t code) {
  char digits[12];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, static_cast<unsigned long>(code)).ptr;
  out += "&#";
  out.append(digits, end);
  out += ';';
}

bool IsUnreservedInSegment(unsigned char byte) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
      (byte >= '0' && byte <= '9')) {
    return true;
  }
  static constexpr std::string_view kKept = "-._~!$'()*+,;=@";
  return kKept.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

std::string PageText(std::string_view text, Charset charset) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t code = NextCharacter(text, i, charset);
    switch (code) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (code < 32 || (code >= 127 && code <= 0x9F)) {
          out += ' ';
        } else if (code < 127) {
          out += static_cast<char>(code);
        } else {
          AppendReference(out, code);
        }
    }
  }
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  out.erase(out.find_last_not_of(' ') + 1);
  out.erase(0, first);
  return out;
}

std::string HrefSegment(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '&') {
      out += "&amp;";
    } else if (IsUnreservedInSegment(byte)) {
      out += c;
    } else {
      AppendPercent(out, byte);
    }
  }
  return out;
}

std::string HrefUrl(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (char c : url) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '&') {
      out += "&amp;";
    } else if (byte <= 32 || byte >= 127 || byte == '"' || byte == '<' || byte == '>') {
      AppendPercent(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace areasearch
