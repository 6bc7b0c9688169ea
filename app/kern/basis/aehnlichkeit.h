#pragma once
// The sequence-similarity ratio of Ratcliff and Obershelp over Unicode code points: the
// longest common block splits both texts, the parts left and right of it are matched the same
// way, and the ratio is 2 * matched / (len a + len b). Where several blocks are equally long,
// the one starting earliest in a, then earliest in b, wins.

#include <QStringView>

#include <vector>

namespace basis {

struct Block {
    qsizetype a = 0;       // start in the first text (code points)
    qsizetype b = 0;       // start in the second text
    qsizetype laenge = 0;  // length of the common run

    friend bool operator==(const Block&, const Block&) = default;
};

// The matching blocks ordered by their start in a, blocks that continue each other merged into
// one, ending with the closing entry (length of a, length of b, 0).
std::vector<Block> passende_bloecke(QStringView a, QStringView b);

// 2 * matched / (len a + len b); 1.0 when both are empty. Not symmetric: b is the indexed
// side, and in a b of 200 code points or more every character occurring more than
// len(b) / 100 + 1 times (integer division) cannot start a block; a block found without it
// still grows over such characters on both sides.
double sequenz_quote(QStringView a, QStringView b);

}  // namespace basis
