#pragma once
// The states a price run stores as a source's or a field's status when the page gave no
// reading. The database keeps them German whatever the interface language (the problem
// classes, filters and files read them). The runs write them from here and feldwerte.cpp
// translates them from here, so every state written is a state the display knows.

#include <QString>
#include <QStringView>

namespace vokabular::laufzustand {

inline constexpr QStringView BLOCKIERT = u"Zugriff blockiert";
inline constexpr QStringView UNERREICHBAR = u"Seite nicht erreichbar";
inline constexpr QStringView ZEIT = u"Zeitüberschreitung";
inline constexpr QStringView KEINE_ANTWORT = u"Zeitüberschreitung: Seite antwortet nicht";
inline constexpr QStringView ABSTURZ = u"Seite abgestürzt: Darstellungsprozess abgestürzt";
inline constexpr QStringView ABSTURZ_BEENDET = u"Seite abgestürzt: Darstellungsprozess beendet";
inline constexpr QStringView ABSTURZ_UNERWARTET = u"Seite abgestürzt: Darstellungsprozess unerwartet beendet";
// The page kept showing what the browser's cache could have kept from an earlier load.
inline constexpr QStringView NICHT_FRISCH = u"Preis nicht frisch vom Server gelesen";
inline constexpr QStringView SITZUNG_ABGELAUFEN = u"Anmeldung/Sitzung abgelaufen";
inline constexpr QStringView METRO_STAFFEL_UNBESTAETIGT =
    u"Metro-Staffelpreis nicht vollständig bestätigt (Mengen und Preise fehlen oder sind unvollständig)";
inline constexpr QStringView IDENTITAET = u"Produktidentität prüfen";

// A state with a part the run fills in: stored as `anfang` + part + `ende`.
struct MitTeil {
    QStringView anfang;
    QStringView ende;

    QString mit(const QString& teil) const {
        QString text;
        text.reserve(anfang.size() + teil.size() + ende.size());
        text += anfang;
        text += teil;
        text += ende;
        return text;
    }
};

// The HTTP code of the answer.
inline constexpr MitTeil NICHT_GEFUNDEN{u"Produktseite nicht gefunden (HTTP ", u")"};
// Where in the reading it failed.
inline constexpr MitTeil INTERN{u"Interner Fehler beim Auslesen (", u")"};
// Why the retailer was paused, itself a state.
inline constexpr MitTeil PAUSIERT{u"Lokaler Kontoschutz pausiert diesen Händler nach einer Sicherheitsseite: ", u""};
// The access fault the pre-check met, itself a state.
inline constexpr MitTeil VORABTEST{u"Vorabtest angehalten: gemeinsamer Zugriffsfehler – ", u""};
// The reasons the product check gave, in the interface language of that run.
inline constexpr MitTeil IDENTITAET_GRUENDE{u"Produktidentität prüfen: ", u""};

}  // namespace vokabular::laufzustand
