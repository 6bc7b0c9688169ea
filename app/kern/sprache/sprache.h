#pragma once
// The interface language. German is the source language: every user-visible text is written
// in German where it is used and passed through `t` right before it is shown or written.
// The language is chosen once at start-up (`waehlen`) and stays for the whole run.
//
//   sprache::waehlen(db.einstellung("sprache", "auto"));
//   label->setText(sprache::t("Bitte zuerst einen Shop auswählen."));
//   text = sprache::t("Bitte {name} prüfen.", {{u"name", name}});
//   text = sprache::t_n("{n} Shop hat nichts geliefert:", "{n} Shops haben nichts geliefert:", n);
//
// Placeholders are filled after translating, so inserted values are never translated or
// rewritten.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <initializer_list>
#include <span>

class QCoreApplication;

namespace sprache {

struct Sprache {
    QStringView code;
    QStringView name;  // shown unchanged in every language
};

// The languages the settings dialog offers after "auto", in this order.
inline constexpr std::array<Sprache, 2> SPRACHEN{{
    {u"de", u"Deutsch"},
    {u"en", u"English"},
}};

// The folder that holds the program file. Start-up sets it from its own executable path
// before anything reads a catalogue; without it the application's folder is used, or the
// folder of the running executable when no application object exists yet.
void programmordner_setzen(const QString& ordner);
QString programmordner();

// The absolute path of the catalogue folder: "app/sprachen" under the program folder.
QString ordner();

// Chooses the language from the stored setting: trimmed and lower-cased, a code of SPRACHEN
// is taken as it is, anything else ("auto", empty, "fr") becomes the system language. Loads
// the catalogue of a language other than German and forgets the recorded misses. Never
// fails: an unusable catalogue leaves every text German. Returns the chosen code.
QString waehlen(const QString& einstellung = QStringLiteral("auto"));

// "de" for every German system locale, "en" for everything else.
QString system_sprache();

// The current language code ("de" until `waehlen` runs).
QString aktuell();

// The display name of `code`, or of the current language when `code` is empty; an unknown
// code comes back unchanged.
QString name(const QString& code = QString());

// Translates one German source text. German: the whole word "Shops", then every "Shop" at
// the start of a word, becomes "Händler". Other languages: the catalogue's entry for exactly
// this text, else the text itself (recorded as a miss). Safe from any thread.
QString t(QStringView text);
QString t(const QString& text);
QString t(const char* text_utf8);

struct Platzhalter {
    QStringView name;  // without braces: u"zahl" fills "{zahl}"
    QString wert;
};
// Translates, then fills every "{name}" of `werte` in one pass (inserted values are not
// searched again). Unknown placeholders stay as they are.
QString t(QStringView text, std::initializer_list<Platzhalter> werte);
QString t(const char* text_utf8, std::initializer_list<Platzhalter> werte);

// Fills every "{name}" of `werte` in one pass as `t` does, without translating `text`. The
// first entry of a name wins.
QString einsetzen(const QString& text, std::span<const Platzhalter> werte);
QString einsetzen(const QString& text, std::initializer_list<Platzhalter> werte);

// A German text that stands for two things another language tells apart ("Abstand": a
// price's distance to the market, a schedule's interval). German shows `text` as `t` does;
// another language takes the catalogue's entry under "text|bezug", where `bezug` names the
// place in a word, else the text itself (recording that key as a miss).
//
//   sprache::t_bei("Zeitplan", "Abstand")   // catalogue: "Abstand|Zeitplan": "Interval"
QString t_bei(const char* bezug_utf8, const char* text_utf8);

// Counted texts: `eins` is the German text for a count of one (also minus one), `mehr` the
// one for every other count, zero included. `n` picks the form, then "{n}" is filled with n
// in plain digits, and the placeholders of `werte` as with `t` (a "{n}" of `werte` wins).
// The singular need not name the count ("Das Feld zugeordnet.").
//
//   sprache::t_n("{n} Quelle", "{n} Quellen", anzahl)
//   sprache::t_n("{n} Feld von {shop}", "{n} Felder von {shop}", n, {{u"shop", shop}})
//
// The catalogue keeps both English forms under one key, the German `mehr` text, as an
// object with "one" and "other":
//
//   "{n} Quellen": {"one": "{n} source", "other": "{n} sources"}
//
// So German forms that are the same text ("{n} Artikel") still get two English ones, and the
// key is unique as long as no two counted texts share their German plural. A key is either a
// plain text (a string entry, for `t`) or a counted one (an object entry, for `t_n`), never
// both. An entry without both forms is no entry: the German form is shown and `mehr` is
// recorded as a miss.
QString t_n(QStringView eins, QStringView mehr, qint64 n, std::initializer_list<Platzhalter> werte = {});
QString t_n(const char* eins_utf8, const char* mehr_utf8, qint64 n, std::initializer_list<Platzhalter> werte = {});

// One German source text as the interface of language `code` shows it, whichever language is
// chosen now: German as `t` gives it there, a language of SPRACHEN from its catalogue (read on
// first use and kept), anything else or a missing entry the text itself. Serves reading data
// that an earlier version stored in the interface language of its day; records no misses.
// Safe from any thread.
QString t_in(QStringView code, const QString& text);

// The distinct texts that lacked a translation since the last `waehlen`, sorted by code
// point. Serves diagnosis.
QStringList fehlende();

// Installs Qt's own translation "assets/qtbase_<code>.qm" of the resource base on
// `anwendung` (the application owns the translator). Nothing happens without the file or
// when it does not load.
void qt_uebersetzung_laden(QCoreApplication* anwendung);

namespace detail {
// The language of a locale name such as "de_AT" or "en_US".
QString sprache_fuer_locale(const QString& locale_name);
}  // namespace detail

}  // namespace sprache
