#include "site/sorted_rows_packed.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "site/shown_bounds.h"

namespace areasearch::site {
namespace {

// Every offset of a mark lies within a text as shown, which the bounds keep far below 2^16.
static_assert(kShownDescriptionBytes + 16 < (1u << 16) && kShownNameBytes + 16 < (1u << 16));

void PutNumber(std::uint32_t number, std::string& out) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(number >> shift));
}
void PutText(std::string_view text, std::string& out) {
  PutNumber(static_cast<std::uint32_t>(text.size()), out);
  out.append(text);
}
void PutMarks(const std::vector<Mark>& marks, std::string& out) {
  PutNumber(static_cast<std::uint32_t>(marks.size()), out);
  for (const Mark& mark : marks) {
    for (const std::size_t offset : {mark.begin, mark.end}) {
      out.push_back(static_cast<char>(offset));
      out.push_back(static_cast<char>(offset >> 8));
    }
  }
}

// Reads back what the Put functions wrote, in the same order.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::uint32_t Number() {
    std::uint32_t number = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      number |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_++])) << shift;
    }
    return number;
  }
  std::string Text() {
    const std::uint32_t size = Number();
    std::string text(bytes_.substr(at_, size));
    at_ += size;
    return text;
  }
  std::vector<Mark> Marks() {
    std::vector<Mark> marks(Number());
    for (Mark& mark : marks) {
      mark.begin = Offset();
      mark.end = Offset();
    }
    return marks;
  }

 private:
  std::size_t Offset() {
    const std::size_t low = static_cast<unsigned char>(bytes_[at_]);
    const std::size_t high = static_cast<unsigned char>(bytes_[at_ + 1]);
    at_ += 2;
    return low | high << 8;
  }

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
  PutNumber(static_cast<std::uint32_t>(row.description.size()), bytes);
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
  const std::uint32_t lines = reader.Number();
  row.description.resize(lines);
  row.description_marks.resize(lines);
  for (std::uint32_t i = 0; i < lines; ++i) {
    row.description[i] = reader.Text();
    row.description_marks[i] = reader.Marks();
  }
  return row;
}

}  // namespace areasearch::site
