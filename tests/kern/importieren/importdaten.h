#pragma once
// A small article store for the import's tests: two retailers, shop-a with a stored shop
// template, shop-b with a set-up source only; tables written as semicolon text, and their entries.

#include "db/datenbank.h"
#include "importieren/eintraege.h"
#include "importieren/leser.h"

#include "bib/datenordner.h"

#include <memory>
#include <utility>

namespace importtest {

inline QString s(const char* t) { return QString::fromUtf8(t); }

struct Bestand {
    std::unique_ptr<testbib::Datenordner> ordner = std::make_unique<testbib::Datenordner>();
    std::unique_ptr<db::Datenbank> db = std::make_unique<db::Datenbank>();
    qint64 a1 = 0;  // A-1 at www.shop-a.test
    qint64 b1 = 0;  // B-1 at www.shop-b.test, set up with selector ".preis"

    Bestand() {
        db::Datenbank::NeuerArtikel a;
        a.eigene_nummer = s("A-1");
        a.bezeichnung = s("Schraube");
        a.url = s("https://www.shop-a.test/p/1");
        a.bereich = s("Eisenwaren");
        a.eigener_preis = 4.5;
        a.vk_preisbasis = s("netto");
        a.mwst_satz = 7.0;
        a.marke = s("Alt");
        a.wichtig = true;
        a1 = db->artikel_anlegen(a);
        db->vorlage_speichern(s("shop-a.test"),
                              basis::Json::array({{{"name", "Preis"}, {"selektor", ".vorlage-preis"}, {"ist_preis", true}},
                                                  {{"name", "Grundpreis"}, {"selektor", ".gp"}, {"ist_preis", false}}}));
        db::Datenbank::NeuerArtikel b;
        b.eigene_nummer = s("B-1");
        b.bezeichnung = s("Mutter");
        b.url = s("https://www.shop-b.test/p/1");
        b.felder = basis::Json::array({{{"name", "Preis"}, {"selektor", ".preis"}, {"ist_preis", true}}});
        b1 = db->artikel_anlegen(b);
    }
    ~Bestand() {
        db.reset();
        ordner.reset();
    }
};

// A table from semicolon text, as the reader gives it.
inline importieren::Tabelle tabelle(const char* text) { return importieren::csv_lesen(QByteArray(text)); }

// The entries of a table against the store; none when the table is not accepted.
inline std::vector<importieren::Importeintrag> bilden(Bestand& b, importieren::Tabelle t, bool aktualisieren = true) {
    const auto annahme = importieren::datei_annehmen(std::move(t));
    if (annahme.ergebnis != importieren::Dateipruefung::angenommen) return {};
    return importieren::eintraege_bilden(*b.db, annahme.datei, aktualisieren);
}

// The same for a table given as semicolon text.
inline std::vector<importieren::Importeintrag> bilden(Bestand& b, const char* text, bool aktualisieren = true) {
    return bilden(b, tabelle(text), aktualisieren);
}

}  // namespace importtest
