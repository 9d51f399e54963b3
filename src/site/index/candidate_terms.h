#ifndef AREASEARCH_SITE_INDEX_CANDIDATE_TERMS_H_
#define AREASEARCH_SITE_INDEX_CANDIDATE_TERMS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace areasearch::index {

// How one folded term narrows the rows of the trigram table.
struct TermNarrowing {
  enum Kind {
    kEveryRow,  // it cannot narrow: every row may hold it
    kNoRow,     // no row holds it
    kSome,      // the rows that `expression` (a MATCH expression) finds
  };
  Kind kind = kEveryRow;
  std::string expression;
};

// The characters of a well-formed UTF-8 text, each as its bytes.
std::vector<std::string_view> Characters(std::string_view utf8);

// A MATCH string for one trigram: in double quotes, a double quote in it doubled.
std::string QuotedGram(std::string_view gram);

// The trigrams of a term, one at each character but the last two, in order; none for a
// term of fewer than three characters (the caller narrows it by the trigrams it begins).
std::vector<std::string_view> TermGrams(std::string_view folded);

// Rows holding a term of three characters or more hold each of its trigrams: `grams`
// (some of them, the rarest) asked for together.
TermNarrowing AllOfGrams(const std::vector<std::string_view>& grams);

// A short term: rows holding it hold one of `grams`, the trigrams it begins (every
// character of a row's text begins one). No gram: no row holds it.
TermNarrowing ShortTermNarrowing(const std::vector<std::string>& grams);

// The terms together: with `any` false, rows that may hold every term; with it true, rows
// that may hold any one of them.
TermNarrowing Together(const std::vector<TermNarrowing>& terms, bool any);

}  // namespace areasearch::index

#endif  // AREASEARCH_SITE_INDEX_CANDIDATE_TERMS_H_
