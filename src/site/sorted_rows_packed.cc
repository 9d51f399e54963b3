#include "site/sorted_rows_packed.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace areasearch::site {
namespace {

// A number in 7-bit groups, the lowest first, each but the last with its top bit set: one
// byte for most lengths and counts of a shown row.
void PutNumber(std::size_t number, std::string& out) {
  while (number >= 0x80) {
    out.push_back(static_cast<char>(0x80 | (number & 0x7F)));
    number >>= 7;
  }
  out.push_back(static_cast<char>(number));
}
void PutText(std::string_view text, std::string& out) {
  PutNumber(text.size(), out);
  out.append(text);
}
void PutMarks(const std::vector<Mark>& marks, std::string& out) {
  PutNumber(marks.size(), out);
  // Each mark as its distance from the end of the one before, and its length.
  std::size_t last_end = 0;
  for (const Mark& mark : marks) {
    PutNumber(mark.begin - last_end, out);
    PutNumber(mark.end - mark.begin, out);
    last_end = mark.end;
  }
}

// Reads back what the Put functions wrote, in the same order.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Number() {
    std::size_t number = 0;
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(bytes_[at_++]);
      number |= static_cast<std::size_t>(byte & 0x7F) << shift;
      if (byte < 0x80) return number;
    }
  }
  std::string Text() {
    const std::size_t size = Number();
    std::string text(bytes_.substr(at_, size));
    at_ += size;
    return text;
  }
  std::vector<Mark> Marks() {
    std::vector<Mark> marks(Number());
    std::size_t last_end = 0;
    for (Mark& mark : marks) {
      mark.begin = last_end + Number();
      mark.end = mark.begin + Number();
      last_end = mark.end;
    }
    return marks;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

PackedShownRow PackShownRow(const ShownRow& row) {
  std::string bytes;
  PutText(row.name, bytes);
  PutMarks(row.name_marks, bytes);
  PutNumber(row.link ? 1 : 0, bytes);
  if (row.link) PutText(*row.link, bytes);
  PutText(row.date, bytes);
  PutText(row.size, bytes);
  PutNumber(row.description.size(), bytes);
  for (std::size_t i = 0; i < row.description.size(); ++i) {
    PutText(row.description[i], bytes);
    PutMarks(i < row.description_marks.size() ? row.description_marks[i] : std::vector<Mark>(),
             bytes);
  }
  PackedShownRow packed;
  packed.area = row.area;
  packed.day = row.day;
  // Room for the bytes alone, without what growing them left spare.
  packed.bytes = std::string(bytes);
  return packed;
}

ShownRow UnpackShownRow(const PackedShownRow& packed) {
  Reader reader(packed.bytes);
  ShownRow row;
  row.area = packed.area;
  row.day = packed.day;
  row.name = reader.Text();
  row.name_marks = reader.Marks();
  if (reader.Number() != 0) row.link = reader.Text();
  row.date = reader.Text();
  row.size = reader.Text();
  const std::size_t lines = reader.Number();
  row.description.resize(lines);
  row.description_marks.resize(lines);
  for (std::size_t i = 0; i < lines; ++i) {
    row.description[i] = reader.Text();
    row.description_marks[i] = reader.Marks();
  }
  return row;
}

}  // namespace areasearch::site
