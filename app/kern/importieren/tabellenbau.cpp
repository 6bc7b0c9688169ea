/*
 * Collects the cells a reader delivers into a table with a heading row and data rows, and throws
 * basis::Eingabefehler as soon as a cap is passed. A reader calls zeile for a row, then zelle for
 * its cells, and fertig at the end. The first row fixes the width: values further right in later
 * rows are dropped and only noted in a flag. Counters for text and cells run across the whole
 * file.
 */
#include "importieren/tabellenbau.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "sprache/sprache.h"

namespace importieren {

namespace {

using sprache::t;

[[noreturn]] void abweisen(const QString& meldung) { throw basis::Eingabefehler(meldung); }

// Unlike zelle_nichtig, this treats 0 and false as values, so they are stored and extend their
// row.
bool hat_wert(const Zellwert& wert) {
    if (std::holds_alternative<std::monostate>(wert)) return false;
    if (const auto* text = std::get_if<QString>(&wert)) return !text->isEmpty();
    return true;
}

// Lengths are in UTF-16 units. An unreadable number counts with its raw text, while other numbers,
// dates and booleans count as 0.
qsizetype textlaenge(const Zellwert& wert) {
    if (const auto* text = std::get_if<QString>(&wert)) return text->size();
    if (const auto* zahl = std::get_if<UnlesbareZahl>(&wert)) return zahl->roh.size();
    return 0;
}

}  // namespace

Tabellenbau::Tabellenbau(const Lesegrenzen& grenzen, Zellwert fuellung)
    : grenzen_(grenzen), fuellung_(std::move(fuellung)) {}

void Tabellenbau::text_zu_lang(qint64 zeile, qint64 grenze) {
    if (zeile > 0)
        abweisen(t("Zeile {zeile}: Die Datei enthält mehr als {grenze} Zeichen Text. Die Datei wird nicht eingelesen.",
                   {{u"zeile", basis::ganz_anzeige(zeile)}, {u"grenze", basis::ganz_anzeige(grenze)}}));
    throw basis::Eingabefehler(t("Die Datei enthält mehr als {grenze} Zeichen Text. Die Datei wird nicht eingelesen.",
                                 {{u"grenze", basis::ganz_anzeige(grenze)}}));
}

// With a cap of 100, rows 1 to 101 are created, the heading being row 1. A jump from row 2 to row
// 5 adds rows 3 and 4 empty. A number beyond the cap is only remembered, so a huge row number
// costs no memory.
void Tabellenbau::zeile(qint64 nummer) {
    aktuell_ = nummer;
    // Empty rows come back as they stand, up to the row cap; beyond it only a row with a
    // value counts, and that refuses the file.
    if (nummer - 1 <= grenzen_.zeilen)
        while (qint64(zeilen_.size()) < nummer) zeilen_.emplace_back();
}

void Tabellenbau::zelle(qint64 spalte, Zellwert wert) {
    // Control characters (a NUL above all) are no text anybody typed: they are dropped, and
    // nothing behind the table meets them. Tabs and line breaks stay.
    if (auto* text = std::get_if<QString>(&wert)) *text = basis::ohne_steuerzeichen(std::move(*text));
    // This comes after the control characters are dropped, so a text made only of them counts as
    // empty.
    if (!hat_wert(wert) || aktuell_ < 1 || spalte < 1) return;
    // The heading row is complete once a later row has begun.
    if (aktuell_ > 1 && (zeilen_.empty() || spalte > qint64(zeilen_.front().size()))) {
        // The emptiness test before it guards front(), since no row exists when the first row
        // begun already lies beyond the cap. This exit precedes the caps, so a dropped value
        // counts towards none of them.
        jenseits_ = true;
        return;
    }
    if (aktuell_ - 1 > grenzen_.zeilen)
        abweisen(t("Zeile {zeile}: Die Datei enthält mehr als {grenze} Datenzeilen. Bitte teilen Sie sie auf "
                   "mehrere Dateien auf.",
                   {{u"zeile", basis::ganz_anzeige(aktuell_)}, {u"grenze", basis::ganz_anzeige(grenzen_.zeilen)}}));
    const qsizetype laenge = textlaenge(wert);
    if (laenge > grenzen_.zelle)
        abweisen(t("Zeile {zeile}: Eine Zelle enthält mehr als {grenze} Zeichen. Die Datei wird nicht eingelesen.",
                   {{u"zeile", basis::ganz_anzeige(aktuell_)}, {u"grenze", basis::ganz_anzeige(grenzen_.zelle)}}));
    text_ += laenge;
    if (text_ > grenzen_.text) text_zu_lang(aktuell_, grenzen_.text);
    Zeile& zeile = zeilen_[size_t(aktuell_ - 1)];
    if (qint64(zeile.size()) < spalte) {
        // Filled places count too: values in columns 1 and 5 add 1 and then 4. The cap is checked
        // before resize, so a far-off column is refused before memory is taken for it.
        zellen_ += spalte - qint64(zeile.size());
        if (zellen_ > grenzen_.zellen)
            abweisen(t("Zeile {zeile}: Die Datei enthält mehr als {grenze} Zellen. Die Datei wird nicht eingelesen.",
                       {{u"zeile", basis::ganz_anzeige(aktuell_)}, {u"grenze", basis::ganz_anzeige(grenzen_.zellen)}}));
        zeile.resize(size_t(spalte), fuellung_);
    }
    zeile[size_t(spalte - 1)] = std::move(wert);
}

// Moves the rows out but leaves the counters and the flag as they are, so one builder serves one
// table. Data rows may be shorter than the heading row, because nothing pads them at the end.
Tabelle Tabellenbau::fertig() {
    Tabelle tabelle;
    tabelle.werte_jenseits_kopf = jenseits_;
    if (zeilen_.empty()) return tabelle;
    tabelle.kopf = std::move(zeilen_.front());
    tabelle.zeilen.assign(std::make_move_iterator(zeilen_.begin() + 1), std::make_move_iterator(zeilen_.end()));
    zeilen_.clear();
    return tabelle;
}

}  // namespace importieren
