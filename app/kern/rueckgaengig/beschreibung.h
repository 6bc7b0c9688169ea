#pragma once
// What an undo step is called. The description is stored German text (a price run's reset
// point keeps it in the database across starts), written from one of the forms below; what
// shows it (the undo button's tool tip, the question, the status line) takes it through
// beschreibung_gezeigt, so the English interface says "Import from file".
//
//   merken(rueckgaengig::beschreibung(rueckgaengig::ARTIKEL_ANGELEGT, {{u"nummer", nummer}}));
//   merken(rueckgaengig::beschreibung(rueckgaengig::ABFRAGE, n));
//   knopf->setToolTip(rueckgaengig::beschreibung_gezeigt(gespeichert));

#include "sprache/sprache.h"

#include <QString>

#include <initializer_list>

namespace rueckgaengig {

// One form of description: `eins` alone for a text without a count; with a count `eins` is the
// form for one and `mehr` the one for every other count, both with "{n}". Other placeholders
// hold what the command names (a number, a retailer, a profile).
struct Vorlage {
    const char* eins;
    const char* mehr = nullptr;
};

inline constexpr Vorlage IMPORT_AUS_DATEI{"Import aus Datei"};
inline constexpr Vorlage PAKET_EINGELESEN{"Artikelpaket eingelesen"};
inline constexpr Vorlage MARKIERUNGEN_ZURUECKGESETZT{"Änderungsmarkierungen zurückgesetzt"};
inline constexpr Vorlage HAENDLER_VORLAGEN{"Änderungen an Händler-Vorlagen"};
inline constexpr Vorlage ARTIKEL_ANGELEGT{"Artikel {nummer} angelegt"};
inline constexpr Vorlage WEITERE_QUELLE{"Weitere Quelle für {nummer}"};
inline constexpr Vorlage TREFFER_UEBERNOMMEN{"Treffer für {nummer} übernommen"};
inline constexpr Vorlage STAMMDATEN_GEAENDERT{"Stammdaten {nummer} geändert"};
inline constexpr Vorlage VORLAGE_UEBERTRAGEN{"Vorlage von {domain} übertragen"};
inline constexpr Vorlage QUELLE_AKTUALISIERT{"Quelle {nummer} aktualisiert"};
inline constexpr Vorlage QUELLE_GEAENDERT{"Quelle {nummer} geändert"};
inline constexpr Vorlage QUELLE_GELOESCHT{"Quelle bei {haendler} gelöscht"};
inline constexpr Vorlage ARTIKEL_GELOESCHT{"{n} Artikel gelöscht", "{n} Artikel gelöscht"};
inline constexpr Vorlage QUELLEN_GELOESCHT{"{n} Quelle gelöscht", "{n} Quellen gelöscht"};
inline constexpr Vorlage ABFRAGE{"Abfrage von {n} Artikel", "Abfrage von {n} Artikeln"};
inline constexpr Vorlage PREISANGABEN_GEAENDERT{"Preisangaben für {n} Artikel geändert",
                                                "Preisangaben für {n} Artikel geändert"};
inline constexpr Vorlage PROFIL_GESETZT{"Profil „{name}“ für {n} Artikel gesetzt", "Profil „{name}“ für {n} Artikel gesetzt"};

// The stored description: the German form with its placeholders filled as given.
QString beschreibung(const Vorlage& vorlage, std::initializer_list<sprache::Platzhalter> werte = {});
// The same for a counted form: {n} in plain digits, so the stored text reads the same in every
// language and version.
QString beschreibung(const Vorlage& vorlage, qint64 n, std::initializer_list<sprache::Platzhalter> werte = {});

// A stored description in the interface language: a text of one of the forms above is
// translated with what it names kept and its count in the display form, in German as well; any
// other text (a description stored by an earlier version in its own language) comes back as it is.
QString beschreibung_gezeigt(const QString& gespeichert);

}  // namespace rueckgaengig
