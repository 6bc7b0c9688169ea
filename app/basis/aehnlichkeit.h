#pragma once
// The sequence-similarity ratio of Ratcliff and Obershelp, computed exactly as Python's
// difflib.SequenceMatcher(None, a, b).ratio() with autojunk, over Unicode code points.

#include <QStringView>

#include <vector>

namespace basis {

struct Block {
    qsizetype a = 0;       // start in the first text (code points)
    qsizetype b = 0;       // start in the second text
    qsizetype laenge = 0;  // length of the common run

    friend bool operator==(const Block&, const Block&) = default;
};

// The matching blocks in order, adjacent ones merged, ending with the sentinel
// (length of a, length of b, 0), as get_matching_blocks() returns them.
std::vector<Block> passende_bloecke(QStringView a, QStringView b);

// 2 * matched / (len a + len b); 1.0 when both are empty. Not symmetric: b is the indexed
// side, and in a b of 200 code points or more every character occurring more than
// len(b) / 100 + 1 times cannot start a block.
double sequenz_quote(QStringView a, QStringView b);

}  // namespace basis
