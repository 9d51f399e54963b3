/*
 * Round-trip and size tests for PackShownRow and UnpackShownRow. A packed row must unpack to the
 * same row field by field, and a row of many marked lines must pack small with little spare
 * capacity.
 */
#include "site/sorted_rows_packed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace areasearch::site {
namespace {

bool Same(const ShownRow& a, const ShownRow& b) {
  return a.area == b.area && a.name == b.name && a.name_marks == b.name_marks && a.link == b.link &&
         a.date == b.date && a.day == b.day && a.size == b.size && a.description == b.description &&
         a.description_marks == b.description_marks;
}

TEST(PackedShownRow, GivesBackTheRowItPacked) {
  const SiteArea area;
  ShownRow empty;
  ShownRow full;
  full.area = &area;
  // Lengths and mark offsets of 128 or more take two bytes each, so multi-byte numbers are read
  // back too.
  full.name = std::string(1027, 'n');
  full.name_marks = {{0, 1}, {5, 300}, {1000, 1027}};
  full.link = "/files/" + std::string(2000, 'l');
  full.date = "1997-03-14";
  full.day = 9999;
  full.size = std::string(259, '9');
  full.description = {"", std::string(4099, 'd'), "\xC3\xA9 \xE2\x80\xA6"};
  full.description_marks = {{}, {{0, 200}, {201, 4099}}, {{0, 2}}};
  ShownRow no_link = full;
  no_link.link.reset();
  no_link.day.reset();
  for (const ShownRow* row : {&empty, &full, &no_link}) {
    EXPECT_TRUE(Same(UnpackShownRow(PackShownRow(*row)), *row));
  }
}

// A row of many short lines, each with a mark, takes less than a third of the bytes the page
// writes of it ("<mark>a</mark><br>" a line).
TEST(PackedShownRow, TakesFewerBytesThanThePageWrites) {
  ShownRow row;
  row.name = "n.zip";
  for (int i = 0; i < 200; ++i) {
    row.description.push_back("a");
    row.description_marks.push_back({{0, 1}});
  }
  const PackedShownRow packed = PackShownRow(row);
  // Each line packs to 5 bytes: its length, its letter, a mark count, a distance and a length.
  // That is 1000 bytes for 200 lines, with the count 200 taking two bytes, against a limit of
  // 1200.
  EXPECT_LE(packed.bytes.size(), 200u * 18 / 3);
  EXPECT_LE(packed.bytes.capacity(), packed.bytes.size() + 15);
  EXPECT_TRUE(Same(UnpackShownRow(packed), row));
}

}  // namespace
}  // namespace areasearch::site
