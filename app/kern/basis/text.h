#pragma once
// Text helpers on QString that work by Unicode code point, with full Unicode case mappings
// and one Unicode white-space set (ist_leerraum) for trimming and splitting.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <string>
#include <string_view>

namespace basis {

// Full Unicode case folding ("Straße" -> "strasse", "ﬁ" -> "fi"); QString::toCaseFolded
// only does the simple one.
QString falten(QStringView text);

// Full lower and upper case mapping of the root locale ("ß" -> "SS", final sigma).
QString klein(QStringView text);
QString gross(QStringView text);

// The Unicode white-space set: characters of the bidirectional classes WS, B and S and the
// separators Zs, Zl and Zp, i.e. U+0009..U+000D, U+001C..U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000 (not U+200B, not U+FEFF).
bool ist_leerraum(char32_t c);

// Remove characters of that set from both ends, from the start only, from the end only.
QString trimmen(QStringView text);
QString trimmen_links(QStringView text);
QString trimmen_rechts(QStringView text);

// The words between runs of that set; no empty words, so blank text gives none.
QStringList woerter_teilen(QStringView text);

// Order by code point (U+10000 after U+FFFF, unlike UTF-16 units): <0, 0, >0.
int codepunkt_vergleich(QStringView a, QStringView b);
// Stable sort by code point.
void codepunkt_sortieren(QStringList& liste);

// Code points of a text; a lone surrogate stays a code point of its own, so that
// aus_codepunkten(codepunkte(t)) == t.
std::u32string codepunkte(QStringView text);
QString aus_codepunkten(const std::u32string& punkte);
qsizetype laenge_codepunkte(QStringView text);
// The first `n` code points of `text` (a surrogate pair is never split).
QString anfang_codepunkte(const QString& text, qsizetype n);
// The first `n` UTF-16 units of `text` (QString::size), one less where the cut would split a
// surrogate pair.
QString anfang_einheiten(const QString& text, qsizetype n);

// `text` without its control characters (C0 but tab, line feed and carriage return; DEL; C1):
// a NUL or the like in a file from outside is nobody's text, and no file the program writes
// carries one raw.
QString ohne_steuerzeichen(QString text);
// Whether the UTF-8 text `utf8` holds one of the characters ohne_steuerzeichen drops.
bool hat_steuerzeichen(std::string_view utf8);

}  // namespace basis
