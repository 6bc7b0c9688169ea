#pragma once
// Text helpers on QString that work by Unicode code point, with the case mappings and the
// white-space set the program's rules were written against (those of Python's str).

#include <QString>
#include <QStringList>
#include <QStringView>

#include <string>

namespace basis {

// Full Unicode case folding ("Straße" -> "strasse", "ﬁ" -> "fi"); QString::toCaseFolded
// only does the simple one.
QString falten(QStringView text);

// Full lower and upper case mapping of the root locale ("ß" -> "SS", final sigma).
QString klein(QStringView text);
QString gross(QStringView text);

// The white-space set of Python's str.isspace (includes U+001C..U+001F and U+0085,
// excludes U+200B and U+FEFF).
bool ist_leerraum(char32_t c);

// strip(), lstrip(), rstrip() with that set.
QString trimmen(QStringView text);
QString trimmen_links(QStringView text);
QString trimmen_rechts(QStringView text);

// split() without argument: words between runs of white space, no empty words.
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

}  // namespace basis
