#pragma once
// The user manual's files and their chapters: where the German and English Markdown lie,
// which lines are headings, and the anchor name of each heading, so that a link "#anchor" in
// the manual can find its chapter. Qt's Markdown reader gives headings no anchor names of its
// own; `anker_setzen` adds them to a rendered document.

#include <QList>
#include <QString>
#include <QStringView>

class QTextDocument;

namespace handbuch {

// One heading line of the manual.
struct Ueberschrift {
    int ebene = 0;    // number of leading "#"
    QString titel;    // the line without its leading "#", trimmed
    QString anker;    // unique within the file (see `ueberschriften`)
};

// "handbuch_" + language code + ".md".
QString dateiname(QStringView sprachcode);

// The manual file of one language below the resource base: app/handbuch/handbuch_<code>.md.
QString datei(QStringView sprachcode);

// The anchor of a heading title: case-folded ("ß" -> "ss"), "ä", "ö", "ü" written "ae",
// "oe", "ue", other accents dropped, every run of characters outside a-z and 0-9 one "-",
// no "-" at either end. A title with nothing left gives "kapitel".
// "Preise abrufen & prüfen" -> "preise-abrufen-pruefen".
QString anker(QStringView titel);

// The headings of a manual text, in file order. Lines are judged on their own, as the manual
// window's chapter list judges them: a line counts when its first character is "#"; its level
// is the number of leading "#"; the title is the rest, trimmed; an empty title is skipped. A
// byte-order mark at the start is a character of the first line, so that line is no heading.
// Line ends may be "\n", "\r\n" or "\r". Every level is listed. Anchors repeat nowhere: the
// second heading whose anchor is "x" gets "x-1", the third "x-2", and so on (skipping any
// name already given).
QList<Ueberschrift> ueberschriften(QStringView roh);

// Gives the heading blocks of a document rendered from the manual's Markdown the anchor names
// of `liste`, so that QTextBrowser::scrollToAnchor finds them. Headings are matched in order
// against heading blocks of the same level whose trimmed text equals the title; a heading
// that is never met (a "#" line inside a code block, a title with inline markup) gets no
// anchor and holds back none of the others. Text and positions of the document stay as they
// were. Returns the number of anchors set.
int anker_setzen(QTextDocument& dokument, const QList<Ueberschrift>& liste);

}  // namespace handbuch
