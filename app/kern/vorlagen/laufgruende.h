#pragma once
// The reasons a template run gives for each article. They are stored in German (the run's
// results, the problem list kept in the settings) whatever the interface language; the run
// writes them from the patterns here with grund_text, and every window that shows one takes
// it through grund_gezeigt, which finds the pattern again and shows the catalogue's text with
// the parts carried over. A pattern's parts: counts ({n}, {m}, {gelesen}, {felder}) are plain
// digits, {vorlage} a template's stored name, {offen} field names joined by ", " (each maybe
// with a note of OFFEN_…), {zustand} a reason of its own, {profil} and {art} as they stand.

#include "sprache/sprache.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <span>

namespace vorlagen::laufgrund {

inline constexpr QStringView OHNE_ERFOLG = u"weder Vorlage noch automatische Preisfindung erfolgreich";
inline constexpr QStringView ALLE_FELDER = u"alle {felder} Felder gelesen";
inline constexpr QStringView FELDER_OFFEN = u"{gelesen} von {felder} Feldern gelesen, offen: {offen}";
inline constexpr QStringView ANGEPASST =
    u"Vorlage „{vorlage}“ mit automatischer Preisfindung angepasst; {gelesen} von {felder} Feldern erkannt";
inline constexpr QStringView ANGEPASST_OFFEN =
    u"Vorlage „{vorlage}“ mit automatischer Preisfindung angepasst; {gelesen} von {felder} Feldern erkannt, offen: "
    u"{offen}";
inline constexpr QStringView LAYOUT_ERKANNT = u"Seitenlayout automatisch als „{vorlage}“ erkannt";
inline constexpr QStringView KEIN_PREIS = u"automatisch kein eindeutiger Produktpreis gefunden";
inline constexpr QStringView OHNE_KENNUNG =
    u"Preis gefunden, aber weder Produktbezeichnung noch Artikelnummer sicher erkannt";
inline constexpr QStringView VORGEMERKT =
    u"neues Seitenmuster erkannt und vorgemerkt – wird nach einem zweiten passenden Artikel als Vorlage gespeichert";
inline constexpr QStringView OHNE_LAYOUT =
    u"Produktfelder automatisch erkannt; kein wiederverwendbares Seitenlayout gefunden";
inline constexpr QStringView LAYOUT_BESTAETIGT = u"neues Seitenlayout bestätigt und als „{vorlage}“ gespeichert";
inline constexpr QStringView LAYOUT_GELERNT =
    u"neues Seitenlayout an {n} Artikeln bestätigt und als „{vorlage}“ gespeichert";
inline constexpr QStringView AUFBAU_ERGAENZT = u"neuen {art}-Aufbau nach {n} Artikeln dauerhaft in {m} Vorlage(n) ergänzt";
inline constexpr QStringView ANMELDUNG =
    u"Anmeldung abgelaufen oder erforderlich – Händler im Profil „{profil}“ öffnen und erneut anmelden";
inline constexpr QStringView MARKT = u"Markt oder Filiale fehlt – Händler im Profil „{profil}“ öffnen und Auswahl bestätigen";
inline constexpr QStringView ZUGRIFF =
    u"Zugriffsprüfung des Händlers erforderlich – Seite im Profil „{profil}“ einmal von Hand öffnen";
inline constexpr QStringView BLOCKIERT = u"Händlerseite blockiert die Preisansicht";
inline constexpr QStringView OHNE_PRODUKTDATEN = u"Artikel derzeit ohne Produktdaten";
inline constexpr QStringView BEIBEHALTEN = u"{zustand} – vorhandene Vorlage „{vorlage}“ beibehalten; kein Preis gespeichert";
inline constexpr QStringView ZUGEORDNET =
    u"Produktlayout über Bezeichnung und Artikelnummer erkannt; Vorlage „{vorlage}“ zugeordnet, Preis aktuell nicht "
    u"vorhanden";
inline constexpr QStringView FREMDE_SEITE =
    u"Seite zeigt ein anderes Produkt – Bezeichnung und Artikelnummer passen nicht zum Artikel";
inline constexpr QStringView OHNE_ADRESSE = u"keine Adresse hinterlegt";
inline constexpr QStringView KEINE_WEBADRESSE = u"keine Web-Adresse (nur http und https werden geöffnet)";
// The problem list's reason for a source without a price that has no state of its own.
inline constexpr QStringView KEIN_BESTAETIGTER_PREIS = u"Kein bestätigter Preis vorhanden";

// What an open field of {offen} may carry after its name.
inline constexpr QStringView OFFEN_KEINE_ZAHL = u"{feld} (keine Zahl)";
inline constexpr QStringView OFFEN_FREMDES_PRODUKT = u"{feld} (abweichendes Produkt)";

// What joins the reason of an article and what the run learnt on it.
inline constexpr QStringView TRENNER = u"; ";

}  // namespace vorlagen::laufgrund

namespace vorlagen {

// Every pattern above but the joint.
std::span<const QStringView> laufgrund_muster();

// A count in a stored reason: plain digits, whatever the interface language (grund_gezeigt
// shows it in the language's form).
QString grund_zahl(qint64 zahl);

// A reason to store: `muster` (one of laufgrund) with its parts filled in, in German.
QString grund_text(QStringView muster, std::initializer_list<sprache::Platzhalter> werte = {});

// The reason followed by what the run learnt on the article, each a reason of its own.
QString grund_mit_gelerntem(const QString& grund, const QStringList& gelernt);

// An open field for {offen}: the field's stored name with one of the notes OFFEN_….
QString offenes_feld(QStringView notiz, const QString& feld);

// A stored reason as the interface shows it: each of its parts (joined by "; ") that a
// pattern of laufgrund gave in the catalogue's words with the parts carried over, a source's
// state as every window shows it (vokabular::status_gezeigt; a retailer's pause with its
// reason shown as a reason), any other text as it stands.
QString grund_gezeigt(const QString& grund);

}  // namespace vorlagen
