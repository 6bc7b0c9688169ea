/*
 * Turns German source texts into the chosen language and fills their placeholders. `waehlen` fixes
 * the language code and loads that language's JSON catalogue into two maps, one for plain and one
 * for counted texts. The `t` family looks a text up there, falls back to the German text and notes
 * the miss, and only then hands the result to `einsetzen`. German itself needs no catalogue: its
 * texts just have their shop words replaced. The program folder must be set before `waehlen`,
 * since the catalogue path is built from it.
 */
#include "sprache/sprache.h"

#include "basis/anzeige.h"
#include "basis/json.h"
#include "basis/text.h"
#include "ressourcen/ressourcen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace sprache {

namespace {

// Written only by `waehlen`, which runs at start-up before any background job exists;
// afterwards every thread only reads them.
QString aktuell_code = QStringLiteral("de");
// Keys are the exact German text, or "text|bezug" for the entries that `t_bei` looks up.
QHash<QString, QString> katalog;
// Counted texts: the German plural -> the English forms for one and for every other count.
struct Formen {
    QString eins;
    QString mehr;
};
QHash<QString, Formen> zaehlkatalog;
QString programmordner_fest;

// The only state `t` writes.
QMutex fehlende_sperre;
QSet<QString> fehlende_texte;

// QRegularExpression compiles under its own lock, so one shared object serves all threads.
const QRegularExpression& shop_wort() {
    // The pattern is case-sensitive and needs a word boundary on both sides, so "Webshops" stays
    // untouched. With Unicode properties on, umlauts count as letters when the boundary is sought.
    static const QRegularExpression re = [] {
        QRegularExpression r(QStringLiteral("\\bShops\\b"), QRegularExpression::UseUnicodePropertiesOption);
        r.optimize();
        return r;
    }();
    return re;
}

// No boundary at the end, so compounds match by their first part: "Shopname" becomes
// "Händlername".
const QRegularExpression& shop_anfang() {
    static const QRegularExpression re = [] {
        QRegularExpression r(QStringLiteral("\\bShop"), QRegularExpression::UseUnicodePropertiesOption);
        r.optimize();
        return r;
    }();
    return re;
}

const QString HAENDLER = QStringLiteral("Händler");

// A catalogue entry's text: a string that is not blank.
std::optional<QString> eintragstext(const basis::Json& wert) {
    if (!wert.is_string()) return std::nullopt;
    QString text = QString::fromStdString(wert.get_ref<const std::string&>());
    // Trimming serves the test only; blanks around a real entry are kept in the returned text.
    if (basis::trimmen(text).isEmpty()) return std::nullopt;
    return text;
}

struct Kataloge {
    QHash<QString, QString> texte;
    QHash<QString, Formen> zaehltexte;
};

// A file that is missing, unreadable or no JSON object gives empty maps, and lookups then fall
// back to German. A single unusable entry is skipped without losing the others.
Kataloge katalog_lesen(const QString& code) {
    Kataloge ergebnis;
    QFile datei(QDir(ordner()).filePath(code + QStringLiteral(".json")));
    if (!datei.open(QIODevice::ReadOnly)) return ergebnis;
    const QByteArray roh = datei.readAll();
    // readAll has no error result of its own, so a read that broke off shows only here.
    if (datei.error() != QFileDevice::NoError) return ergebnis;
    // json_versuchen also refuses text that is not valid UTF-8.
    const auto dokument = basis::json_versuchen(std::string_view(roh.constData(), static_cast<size_t>(roh.size())),
                                                basis::JsonLesen{.bom_ablehnen = true});
    if (!dokument || !dokument->is_object()) return ergebnis;
    for (auto it = dokument->begin(); it != dokument->end(); ++it) {
        const QString schluessel = QString::fromStdString(it.key());
        if (it.value().is_object()) {
            const auto eins = it.value().find("one");
            const auto mehr = it.value().find("other");
            if (eins == it.value().end() || mehr == it.value().end()) continue;
            const auto eins_text = eintragstext(*eins);
            const auto mehr_text = eintragstext(*mehr);
            if (eins_text && mehr_text) ergebnis.zaehltexte.insert(schluessel, Formen{*eins_text, *mehr_text});
        } else if (const auto text = eintragstext(it.value())) {
            ergebnis.texte.insert(schluessel, *text);
        }
    }
    return ergebnis;
}

void fehlt(const QString& text) {
    const QMutexLocker sperre(&fehlende_sperre);
    fehlende_texte.insert(text);
}

// The plural goes first: the second pattern alone would turn "Shops" into "Händlers".
QString deutsch(QString text) {
    text.replace(shop_wort(), HAENDLER);
    text.replace(shop_anfang(), HAENDLER);
    return text;
}

QString uebersetzen(const QString& text) {
    // Leaves before the lookup, so an empty text is never recorded as a miss.
    if (text.isEmpty()) return text;
    if (aktuell_code == u"de") return deutsch(text);
    const auto it = katalog.constFind(text);
    if (it != katalog.constEnd()) return it.value();
    fehlt(text);
    return text;
}

// Minus one is "one" as well: "-1 Artikel", "-1 article".
bool einzahl(qint64 n) {
    return n == 1 || n == -1;
}

// Picks the German form first, because it is also the fallback. The catalogue is searched by
// `mehr` even when n is 1, since both translated forms sit under the plural.
QString zaehlend_uebersetzen(const QString& eins, const QString& mehr, qint64 n) {
    const QString& deutsch_text = einzahl(n) ? eins : mehr;
    if (aktuell_code == u"de") return deutsch(deutsch_text);
    if (mehr.isEmpty()) return deutsch_text;
    const auto it = zaehlkatalog.constFind(mehr);
    if (it != zaehlkatalog.constEnd()) return einzahl(n) ? it->eins : it->mehr;
    fehlt(mehr);
    return deutsch_text;
}

// The span only points into the initializer list, which lives until the end of the caller's full
// expression. It may be passed on to a call but not stored.
std::span<const Platzhalter> liste(std::initializer_list<Platzhalter> werte) {
    return {werte.begin(), werte.size()};
}

}  // namespace

// Copies the text from left to right; `i` marks the first character not yet copied. With b = X,
// "{a {b}" first yields the name "a {b", which matches nothing, so only "{" is copied. The search
// resumes at 1, finds "b", and the result is "{a X".
QString einsetzen(const QString& text, std::span<const Platzhalter> werte) {
    if (werte.empty()) return text;
    QString ergebnis;
    ergebnis.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype auf = text.indexOf(QLatin1Char('{'), i);
        if (auf < 0) break;
        const qsizetype zu = text.indexOf(QLatin1Char('}'), auf + 1);
        if (zu < 0) break;
        const QStringView name = QStringView(text).mid(auf + 1, zu - auf - 1);
        const Platzhalter* treffer = nullptr;
        for (const Platzhalter& p : werte)
            if (p.name == name) {
                treffer = &p;
                break;
            }
        if (treffer) {
            ergebnis += QStringView(text).mid(i, auf - i);
            ergebnis += treffer->wert;
            i = zu + 1;
        } else {
            // Not ours: keep the brace and look for the next one inside.
            ergebnis += QStringView(text).mid(i, auf + 1 - i);
            i = auf + 1;
        }
    }
    // Copies what follows the last placeholder, or the whole text when it holds no complete pair
    // of braces.
    ergebnis += QStringView(text).mid(i);
    return ergebnis;
}

QString einsetzen(const QString& text, std::initializer_list<Platzhalter> werte) {
    return einsetzen(text, liste(werte));
}

// Stored as an absolute path, so a later change of the working directory does not move it. An
// empty argument brings back the fallbacks of `programmordner`.
void programmordner_setzen(const QString& ordner) {
    programmordner_fest = ordner.isEmpty() ? QString() : QDir(ordner).absolutePath();
}

QString programmordner() {
    if (!programmordner_fest.isEmpty()) return programmordner_fest;
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // Before the application object exists: the running executable itself.
    const QFileInfo selbst(QStringLiteral("/proc/self/exe"));
    // Where this link does not exist the canonical path is empty, and the current directory is the
    // last resort.
    const QString ziel = selbst.canonicalFilePath();
    if (!ziel.isEmpty()) return QFileInfo(ziel).absolutePath();
    return QDir::currentPath();
}

QString ordner() {
    return QDir(programmordner()).absoluteFilePath(QStringLiteral("app/sprachen"));
}

// " EN " becomes "en" and is found in SPRACHEN; "fr" or "auto" is not, so the system language
// decides.
QString waehlen(const QString& einstellung) {
    const QString roh = einstellung.isEmpty() ? QStringLiteral("auto") : einstellung;
    QString code = basis::klein(basis::trimmen(roh));
    bool bekannt = false;
    for (const Sprache& s : SPRACHEN)
        if (s.code == code) bekannt = true;
    if (!bekannt) code = system_sprache();

    aktuell_code = code;
    // Emptied even for German, which loads nothing below, so that no entries of an earlier choice
    // stay behind.
    katalog.clear();
    zaehlkatalog.clear();
    {
        const QMutexLocker sperre(&fehlende_sperre);
        fehlende_texte.clear();
    }
    // Spin boxes and date fields write numbers as the rest of the interface does.
    QLocale::setDefault(basis::anzeige_locale());
    if (code != u"de") {
        Kataloge gelesen = katalog_lesen(code);
        katalog = std::move(gelesen.texte);
        zaehlkatalog = std::move(gelesen.zaehltexte);
    }
    return aktuell_code;
}

// Only the start of the name counts: "de_AT" gives "de", while "en_US", "C" and an empty name give
// "en".
QString detail::sprache_fuer_locale(const QString& locale_name) {
    return locale_name.toLower().startsWith(u"de") ? QStringLiteral("de") : QStringLiteral("en");
}

QString system_sprache() {
    QString name = QLocale::system().name();
    if (name.isEmpty()) {
        name = qEnvironmentVariable("LANG");
        if (name.isEmpty()) name = qEnvironmentVariable("LANGUAGE");
    }
    return detail::sprache_fuer_locale(name);
}

QString aktuell() {
    return aktuell_code;
}

QString name(const QString& code) {
    const QString gesucht = code.isEmpty() ? aktuell_code : code;
    for (const Sprache& s : SPRACHEN)
        if (s.code == gesucht) return s.name.toString();
    return gesucht;
}

QString t(const QString& text) {
    return uebersetzen(text);
}

QString t(QStringView text) {
    return uebersetzen(text.toString());
}

QString t(const char* text_utf8) {
    return uebersetzen(QString::fromUtf8(text_utf8));
}

QString t(QStringView text, std::initializer_list<Platzhalter> werte) {
    return einsetzen(uebersetzen(text.toString()), liste(werte));
}

QString t(const char* text_utf8, std::initializer_list<Platzhalter> werte) {
    return einsetzen(uebersetzen(QString::fromUtf8(text_utf8)), liste(werte));
}

QString t_bei(const char* bezug_utf8, const char* text_utf8) {
    const QString text = QString::fromUtf8(text_utf8);
    if (aktuell_code == u"de" || text.isEmpty()) return uebersetzen(text);
    // "Abstand" with the reference "Zeitplan" is looked up as "Abstand|Zeitplan". A plain
    // "Abstand" entry is not tried as a substitute, and the miss is recorded under the combined
    // key.
    const QString schluessel = text + u'|' + QString::fromUtf8(bezug_utf8);
    const auto it = katalog.constFind(schluessel);
    if (it != katalog.constEnd()) return it.value();
    fehlt(schluessel);
    return text;
}

namespace {

QString zaehlend(const QString& eins, const QString& mehr, qint64 n, std::initializer_list<Platzhalter> werte) {
    std::vector<Platzhalter> alle(werte.begin(), werte.end());
    // After the caller's: a "{n}" of `werte` wins. The count in the interface language's form
    // ("30.000" / "30,000").
    alle.push_back(Platzhalter{u"n", basis::ganz_anzeige(n)});
    // The form is looked up before the number goes in, so the key stays "{n} Quellen" for every
    // count and not "30.000 Quellen".
    return einsetzen(zaehlend_uebersetzen(eins, mehr, n), alle);
}

}  // namespace

QString t_n(QStringView eins, QStringView mehr, qint64 n, std::initializer_list<Platzhalter> werte) {
    return zaehlend(eins.toString(), mehr.toString(), n, werte);
}

QString t_n(const char* eins_utf8, const char* mehr_utf8, qint64 n, std::initializer_list<Platzhalter> werte) {
    return zaehlend(QString::fromUtf8(eins_utf8), QString::fromUtf8(mehr_utf8), n, werte);
}

QString t_in(QStringView code, const QString& text) {
    if (text.isEmpty()) return text;
    if (code == u"de") return deutsch(text);
    // Catalogues of languages other than the chosen one, read once each.
    static QMutex sperre;
    static QHash<QString, QHash<QString, QString>> kataloge;
    // Held while the file is read as well, so two threads asking for the same language do not both
    // load it.
    const QMutexLocker halten(&sperre);
    bool bekannt = false;
    for (const Sprache& s : SPRACHEN)
        if (s.code == code) bekannt = true;
    // The code becomes part of a file name in `katalog_lesen`, so only codes of SPRACHEN get that
    // far.
    if (!bekannt) return text;
    auto it = kataloge.find(code.toString());
    // An empty result is kept too: a catalogue that could not be read is not tried again in this
    // run. Counted texts are dropped here, as this function serves plain ones only.
    if (it == kataloge.end()) it = kataloge.insert(code.toString(), katalog_lesen(code.toString()).texte);
    return it->value(text, text);
}

QStringList fehlende() {
    QStringList liste;
    {
        // The lock covers just the copy; sorting works on the local list while other threads go on
        // recording.
        const QMutexLocker sperre(&fehlende_sperre);
        liste = QStringList(fehlende_texte.cbegin(), fehlende_texte.cend());
    }
    basis::codepunkt_sortieren(liste);
    return liste;
}

// Reads the current code for the file name, so it has to run after `waehlen`.
void qt_uebersetzung_laden(QCoreApplication* anwendung) {
    if (!anwendung) return;
    const QString datei = ressourcen::pfad({QStringLiteral("assets"), QStringLiteral("qtbase_") + aktuell_code + QStringLiteral(".qm")});
    if (!QFileInfo::exists(datei)) return;
    auto* uebersetzer = new QTranslator(anwendung);
    if (uebersetzer->load(datei)) {
        QCoreApplication::installTranslator(uebersetzer);
    } else {
        // Otherwise the unused object would live on as a child of the application until that ends.
        delete uebersetzer;
    }
}

}  // namespace sprache
