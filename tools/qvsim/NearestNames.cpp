/*
 * Each candidate gets an edit distance to the word; those within an allowance that grows with the
 * word's length are sorted by distance and cut to max. Names that contain the word are let in at
 * the edge of that allowance. JoinAlternatives turns a list of names into a phrase for a message.
 */
#include "NearestNames.h"

#include <algorithm>

#include "text/AsciiCase.h"

namespace qvsim {

namespace {

// Edits (insert, delete, replace, swap two neighbours) from a to b, letter
// case ignored.
size_t EditDistance(std::string_view a, std::string_view b) {
    // at(i, j) is the cost of turning the first i letters of a into the first j of b, filled row
    // by row from smaller prefixes; column 0 is all deletes and row 0 all inserts.
    const size_t width = b.size() + 1;
    std::vector<size_t> d((a.size() + 1) * width);
    const auto at = [&](size_t i, size_t j) -> size_t& { return d[i * width + j]; };
    for (size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
    for (size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = handset::FoldAsciiChar(a[i - 1]) == handset::FoldAsciiChar(b[j - 1]) ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // Two swapped neighbours cost one edit instead of two replacements, so Mintue is 1
            // away from Minute.
            if (i > 1 && j > 1 && handset::FoldAsciiChar(a[i - 1]) == handset::FoldAsciiChar(b[j - 2]) && handset::FoldAsciiChar(a[i - 2]) == handset::FoldAsciiChar(b[j - 1]))
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(a.size(), b.size());
}

bool HoldsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    for (size_t at = 0; at + part.size() <= text.size(); ++at) {
        size_t k = 0;
        while (k < part.size() && handset::FoldAsciiChar(text[at + k]) == handset::FoldAsciiChar(part[k])) ++k;
        if (k == part.size()) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> NearestNames(std::string_view word, std::span<const std::string_view> candidates,
                                      size_t max) {
    // A third of the word's letters may be wrong, at least one.
    const size_t allowed = std::max<size_t>(1, word.size() / 3);
    struct Near {
        size_t distance;
        size_t order;
        std::string_view name;
    };
    std::vector<Near> near;
    for (size_t i = 0; i < candidates.size(); ++i) {
        // RegOpen allows 7 / 3 = 2 edits and RegOpenKeyExW is 6 away; holding the word lowers its
        // distance to 2, which still sorts it behind closer matches.
        size_t distance = EditDistance(word, candidates[i]);
        // A name that holds the word (RegOpen in RegOpenKeyExW) is near however long it is.
        if (distance > allowed && word.size() >= 3 && HoldsIgnoringCase(candidates[i], word)) distance = allowed;
        if (distance <= allowed) near.push_back({distance, i, candidates[i]});
    }
    // The sort is stable so that equally near names keep the order of candidates.
    std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
    std::vector<std::string> names;
    for (size_t i = 0; i < near.size() && i < max; ++i) names.emplace_back(near[i].name);
    return names;
}

std::string JoinAlternatives(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

}  // namespace qvsim
