#ifndef AREASEARCH_CATALOGUE_LISTING_READER_BOUNDS_H_
#define AREASEARCH_CATALOGUE_LISTING_READER_BOUNDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text_file.h"
#include "text/text_io.h"
#include "webtext/utf8.h"

namespace areasearch {

// The room a row takes for a sink that asks for bounded rows (EntrySink::BoundsRows): a line
// gives at most its first kBoundedLineBytes bytes (and one byte more, below), and a
// description keeps its first kBoundedDescriptionLines lines while each line's bytes and one
// more for its end stay within kBoundedDescriptionBytes in all; the lines after the first
// that does not fit are dropped.
// A line whole in the reader's block, and a description whose lines lie in it, are never
// cut: what the sink is given does not depend on where the block's reads end.
inline constexpr std::size_t kBoundedLineBytes = TTextFile::kBlockSize;
inline constexpr std::size_t kBoundedDescriptionBytes = 2 * TTextFile::kBlockSize;
inline constexpr std::size_t kBoundedDescriptionLines = 1024;
static_assert(kBoundedDescriptionBytes >= kBoundedLineBytes + 1);

// What the reader's grammar asks of a whole line, learnt from its pieces in order, so that a
// line cut for a bounded row is read as if it were held whole: which markers it holds,
// whether it ends the page's head, and whether it is UTF-8.
class WholeLineFacts final : public LinePieceSink {
 public:
  enum Marker { kTable, kBase, kAnchor, kOpener, kRowEnd, kMarkers };

  // Forgets the line before: a new one starts.
  void Start();
  // `piece` lies in the reader's block, as TextIo::CollectLineKeeping gives it.
  void TakePiece(std::string_view piece) override;

  std::uint64_t size() const { return size_; }
  bool Holds(Marker marker) const { return (held_ & (1u << marker)) != 0; }
  // Whether the line ends the head: it holds "<TABLE", after its first double quote when it
  // holds "<BASE HREF" and a quote.
  bool EndsHead() const;
  // Whether the line is well-formed UTF-8, as IsUtf8 says.
  bool IsUtf8() const { return utf8_.WellFormed(); }

  // Makes `kept`, the first bytes of this line, read as the whole line reads: when the line
  // is UTF-8, a character cut short at the end of `kept` is dropped; when it is not, the byte
  // where its UTF-8 breaks is added to a `kept` that is, so that the code page still reads it.
  void FitKeptPart(std::string& kept) const;

 private:
  // Notes each marker that begins at [from, to) of `bytes`, which start at `offset` of
  // the line; bytes past `to` may complete a marker. `in_block`: the bytes lie in the
  // reader's block, which a scan may read past (byte_scan.h).
  void FindMarkers(std::string_view bytes, std::size_t from, std::size_t to, std::uint64_t offset,
                   bool in_block);

  static constexpr std::size_t kLongestMarker = 14;

  std::uint64_t size_ = 0;
  unsigned held_ = 0;
  // The first double quote's offset, once met, and whether a "<TABLE" begins after it.
  bool quote_met_ = false;
  std::uint64_t quote_ = 0;
  bool table_after_quote_ = false;
  // The last bytes of the pieces so far, which a marker may begin in.
  char carry_[kLongestMarker - 1] = {};
  std::size_t carry_size_ = 0;
  webtext::Utf8Stream utf8_;
};

}  // namespace areasearch

#endif  // AREASEARCH_CATALOGUE_LISTING_READER_BOUNDS_H_
