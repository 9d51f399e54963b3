/*
 * Turns folded query terms into MATCH expressions that narrow the rows of the trigram table. A
 * term is split into UTF-8 characters, and a trigram is made at each character but the last two.
 * Each trigram is quoted, and the trigrams are joined with AND for a long term or OR for the
 * trigrams a short term begins. Together then combines the terms' narrowings. kEveryRow and kNoRow
 * act as the unit and the absorbing value of AND and OR, so they can end the combining early.
 */
#include "site/index/candidate_terms.h"

namespace areasearch::index {

std::vector<std::string_view> Characters(std::string_view utf8) {
  std::vector<std::string_view> characters;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[at]);
    // A lead below 0xC0 counts as one byte, and that includes a stray continuation byte
    // (0x80–0xBF). 0xC3 gives 2, 0xE3 gives 3 and 0xF0 gives 4.
    std::size_t size = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A character cut off at the text's end keeps only the bytes that are left, so substr never
    // runs past the end.
    if (size > utf8.size() - at) size = utf8.size() - at;
    characters.push_back(utf8.substr(at, size));
    at += size;
  }
  return characters;
}

std::string QuotedGram(std::string_view gram) {
  std::string quoted = "\"";
  for (const char c : gram) {
    // A quote is doubled inside the outer quotes: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::vector<std::string_view> TermGrams(std::string_view folded) {
  const std::vector<std::string_view> characters = Characters(folded);
  std::vector<std::string_view> grams;
  // Characters i to i+2 make one gram, so "editor" (six characters) gives four grams and a term of
  // fewer than three characters gives none.
  for (std::size_t i = 0; i + 2 < characters.size(); ++i) {
    const char* begin = characters[i].data();
    // The gram runs from the first byte of character i to the last byte of character i+2. This
    // relies on the views lying one after another in `folded`, so "köln" gives grams of four
    // bytes.
    const char* end = characters[i + 2].data() + characters[i + 2].size();
    grams.emplace_back(begin, static_cast<std::size_t>(end - begin));
  }
  return grams;
}

namespace {

// The narrowing to the rows whose texts hold the grams, joined by `joiner` (" AND ", " OR ");
// `grams` is not empty.
template <typename Gram>
TermNarrowing JoinedGrams(const std::vector<Gram>& grams, std::string_view joiner) {
  std::string expression(1, '(');
  for (std::size_t i = 0; i < grams.size(); ++i) {
    if (i != 0) expression.append(joiner);
    expression.append(QuotedGram(grams[i]));
  }
  expression.push_back(')');
  TermNarrowing narrowing;
  narrowing.kind = TermNarrowing::kSome;
  narrowing.expression = std::move(expression);
  return narrowing;
}

}  // namespace

TermNarrowing AllOfGrams(const std::vector<std::string_view>& grams) {
  // With no gram there is nothing to ask for, so the default kEveryRow narrows nothing.
  if (grams.empty()) return TermNarrowing();
  return JoinedGrams(grams, " AND ");
}

TermNarrowing ShortTermNarrowing(const std::vector<std::string>& grams) {
  if (grams.empty()) {
    TermNarrowing narrowing;
    narrowing.kind = TermNarrowing::kNoRow;
    return narrowing;
  }
  return JoinedGrams(grams, " OR ");
}

TermNarrowing Together(const std::vector<TermNarrowing>& terms, bool any) {
  TermNarrowing together;
  // The identity of the combining: no row for OR, every row for AND.
  together.kind = any ? TermNarrowing::kNoRow : TermNarrowing::kEveryRow;
  for (const TermNarrowing& term : terms) {
    if (any) {
      // Under OR, one term that cannot narrow lets every row through, and the term itself is
      // returned.
      if (term.kind == TermNarrowing::kEveryRow) return term;
    } else if (term.kind == TermNarrowing::kNoRow) {
      return term;
    }
    // Under AND, kEveryRow adds nothing here; under OR, kNoRow adds nothing.
    if (term.kind != TermNarrowing::kSome) continue;
    if (together.kind == TermNarrowing::kSome) {
      // The joiner only goes between kSome parts, so {a, every, b} under AND gives "a AND b".
      together.expression += any ? " OR " : " AND ";
    }
    together.kind = TermNarrowing::kSome;
    together.expression += term.expression;
  }
  return together;
}

}  // namespace areasearch::index
