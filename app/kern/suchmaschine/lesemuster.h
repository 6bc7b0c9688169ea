#pragma once
// The page readers' patterns: case-insensitive, Unicode classes, compiled once by the caller
// (a function-local static), and a leftmost search that stays linear on hostile pages.

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <functional>

namespace suchmaschine {

// `muster` case-insensitive with Unicode properties (and the dot matching line breaks when
// asked), optimised. A pattern that does not compile is a fault of the program: throws
// basis::Laufzeitfehler.
QRegularExpression seitenmuster(const QString& muster, bool punkt_alles = false);

// The leftmost match of `ganz` in `text` (from basis::utf16_geprueft), for a pattern that
// starts with what `kopf` finds and then cannot pass a ">" before its part that matters: tried
// at each match of `kopf`; when it fails there, it fails at every later start before the next
// ">" as well, so those are skipped. Gives the same match as `ganz.match(text)` without
// retrying one long tag from every position inside it, and without checking the text again
// at each tag. Asks the reading's stop between tags. `ab`: no match starts before it.
// `im_tag`, when given, is text (without regard to case) that every match holds before the
// first ">" after its start: a tag without it is not tried.
QRegularExpressionMatch erster_treffer(const QString& text, const QRegularExpression& kopf,
                                       const QRegularExpression& ganz, qsizetype ab = 0,
                                       QStringView im_tag = {});

// Thrown by zwischen_tags when the reading of a page is to stop.
struct Leseabbruch {};

// While it lives, the readings of this thread ask `stopp` between tags; readers nest (the
// innermost stop holds). Without one, nothing stops a reading.
class Lesehalt {
public:
    explicit Lesehalt(std::function<bool()> stopp);
    ~Lesehalt();
    Lesehalt(const Lesehalt&) = delete;
    Lesehalt& operator=(const Lesehalt&) = delete;

private:
    friend void zwischen_tags();
    std::function<bool()> stopp_;
    Lesehalt* vorher_ = nullptr;
};

// Between two tags of a reading: throws Leseabbruch when this thread's stop says so (asked at
// every 64th call, so the stop costs nothing beside the matching).
void zwischen_tags();

}  // namespace suchmaschine
