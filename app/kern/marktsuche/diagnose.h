#pragma once
// The market search's diagnostic log: `rewe_diag.txt` in the data folder, written only while
// the switch file `rewe_diag_an.txt` lies beside it. Creating or deleting the switch file
// takes effect at the next line; there is no setting and no state in memory.
//
// The line builders give the log's fixed line formats, so every writer (the chain's
// page-text reading, the result-page reading, the off-thread search job) formats alike.
// Cookie values never reach the log: only a short fingerprint of the `_rdfa` cookie.

#include "http/http.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace marktsuche {

inline const QString DIAG_SCHALTER = QStringLiteral("rewe_diag_an.txt");
inline const QString DIAG_DATEI = QStringLiteral("rewe_diag.txt");

// Appends `text` and one line break to the log in the data folder while the switch file
// exists there. Never throws; may be called from any thread (appends are serialised, so lines
// of several threads never interleave). A missing folder, a locked file or a full disk lose
// the line silently.
void _rewe_diag(const QString& text);

// --- formatting helpers ------------------------------------------------------------------

// The term in quoted form: single quotes, or double quotes when the text holds a single quote
// and no double quote; backslash and the enclosing quote escaped, \t \n \r, other
// non-printable characters as \xhh, \uhhhh or \Uhhhhhhhh; printable characters as they are.
QString zitiert(QStringView text);
// `text` padded with blanks to `breite` characters: left-aligned for a negative width,
// right-aligned for a positive one; a longer text stays whole.
QString gepolstert(const QString& text, int breite);
// "True" or "False".
QString wahrheit(bool wert);
// The local time as "HH:MM:SS".
QString uhrzeit_jetzt();
// A short, non-reversible fingerprint of a cookie value: the first 10 hex digits of its
// SHA-256, "-" for an empty value.
QString cookie_kurz(const QString& wert);
// The `_rdfa` cookie's fingerprint among `cookies` ("-" when it is missing or empty).
QString rdfa_kurz(const http::Kopfliste& cookies);

// --- the log's lines ---------------------------------------------------------------------

// "--- REWE (Browser, JS aus) 'term' @ HH:MM:SS ---"
QString zeile_browser_kopf(const QString& begriff, const QString& zeit);
// "  Profil <name, 22 left> html=<7> treffer=<2> preise=<n> | roh: unknown=<n> echt=<n> standort=True|False"
QString zeile_browser_profil(const QString& profil, qsizetype laenge, int treffer, int preise, int unbekannt,
                             int echt, bool standort);
// "[domain] phase=... versuch=... roh=<n> gefiltert=<n> | roh-titel: t1 || t2 ..." with the
// first four raw titles, each cut to 45 characters.
QString zeile_ergebnisseite(const QString& domain, const QString& phase, const QString& versuch, int roh,
                            int gefiltert, const QStringList& roh_titel);
// "  (Kandidat <name>: keine rewe-Cookies)"
QString zeile_kandidat_ohne(const QString& profil);
// "--- REWE-Suche 'term' @ HH:MM:SS ---"
QString zeile_suche_kopf(const QString& begriff, const QString& zeit);
// "  Profil <name, 22 left> cookies=<2> _rdfa=<fingerprint, 10 left> treffer=<2> preise=<n>"
QString zeile_suche_profil(const QString& profil, int cookies, const QString& rdfa, int treffer, int preise);

}  // namespace marktsuche
