/*
 * Collects a diagnostic record from the database, writes it as a ZIP package with a single member,
 * and reads such a package back. Counts make up most of the record; stored statuses, addresses and
 * setting values do not enter it directly but pass through functions that reduce them to a class,
 * a domain or a known value. Writing and reading share the member name, the size limit and the two
 * identifying fields, so a change to one of these affects both directions. The archive is built in
 * memory and reaches the disk only when it is finished.
 */
#include "support/support.h"

#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/url.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/zeilen.h"
#include "produktintelligenz/fehlerklasse.h"
#include "sprache/sprache.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QSysInfo>
#include <QtGlobal>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <zlib.h>

#include <map>
#include <set>

namespace support {

namespace {

std::string utf8(const QString& t) { return t.toUtf8().toStdString(); }

// Ordered by code point, as the record orders classes and domains.
using Zaehlung = std::map<QString, qint64, db::Datenbank::Codepunktfolge>;

basis::Json zaehlung_json(const Zaehlung& z) {
    basis::Json satz = basis::Json::object();
    for (const auto& [klasse, n] : z) satz[utf8(klasse)] = n;
    return satz;
}

// UTC as ISO 8601 with "+00:00"; microseconds only when they are not zero (the clock counts
// milliseconds).
QString utc_text(const QDateTime& zeit) {
    const QDateTime utc = zeit.toUTC();
    QString text = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Milliseconds become microseconds padded to six digits: 7 ms gives 7000 and so ".007000".
    if (const int ms = utc.time().msec(); ms != 0) text += QStringLiteral(".%1").arg(ms * 1000, 6, 10, QLatin1Char('0'));
    return text + QStringLiteral("+00:00");
}

// A kernel without an entry here goes into the record under the name Qt reports.
QString betriebssystem() {
    const QString kern = QSysInfo::kernelType();
    if (kern == u"winnt") return QStringLiteral("Windows");
    if (kern == u"linux") return QStringLiteral("Linux");
    if (kern == u"darwin") return QStringLiteral("Darwin");
    return kern;
}

basis::Json systemblock() {
    basis::Json s = basis::Json::object();
    s["betriebssystem"] = utf8(betriebssystem());
    // The parts are joined before the cut, so the 120 code points cover both; a long product name
    // leaves less room for the kernel version.
    s["systemversion"] = utf8(_kurz(QSysInfo::prettyProductName() + QStringLiteral(" / ") + QSysInfo::kernelVersion(), 120));
    s["architektur"] = utf8(QSysInfo::currentCpuArchitecture());
    s["laufzeit"] = utf8(QString::fromLatin1(qVersion()));
    return s;
}

// These flags are constants, not the result of looking at the record. Whoever adds a field to
// diagnose_sammeln has to check by hand that they still hold.
basis::Json datenschutz() {
    basis::Json d = basis::Json::object();
    for (const char* schluessel :
         {"enthaelt_artikel", "enthaelt_preise", "enthaelt_urls", "enthaelt_anmeldungen", "enthaelt_emaildaten"})
        d[schluessel] = false;
    return d;
}

// Tally of one domain. quellen equals the sum of the counts in status, because diagnose_sammeln
// raises both for the same source.
struct Shop {
    qint64 quellen = 0;
    Zaehlung status;
};

// An ending already there in any letter case is kept as typed. Otherwise ENDUNG is appended and
// does not replace another ending: "a.txt" becomes "a.txt" plus ENDUNG.
QString mit_endung(const QString& ziel) {
    return ziel.endsWith(ENDUNG, Qt::CaseInsensitive) ? ziel : ziel + ENDUNG;
}

// The order of the locals matters: zip works on geraet and geraet writes into puffer, so each must
// outlive the one declared after it.
QByteArray packen(const QByteArray& inhalt) {
    QByteArray puffer;
    QBuffer geraet(&puffer);
    QuaZip zip(&geraet);
    const auto scheitern = [&] {
        return basis::Laufzeitfehler(
            sprache::t("Das Supportpaket ließ sich nicht packen (Fehler {nummer}).", {{u"nummer", QString::number(zip.getZipError())}}));
    };
    if (!zip.open(QuaZip::mdCreate)) throw scheitern();
    {
        QuaZipFile datei(&zip);
        if (!datei.open(QIODevice::WriteOnly, QuaZipNewInfo(MITGLIED), nullptr, 0, Z_DEFLATED, 9)) throw scheitern();
        // The result is kept and judged only after close(), since the compressor holds data back
        // and an error may appear only when the member is finished.
        const bool ok = datei.write(inhalt) == inhalt.size();
        datei.close();
        if (!ok || datei.getZipError() != ZIP_OK) throw scheitern();
    }
    // Closing writes the ZIP directory, without which the bytes are no readable archive. The error
    // is therefore asked for once more before the buffer is handed out.
    zip.close();
    if (zip.getZipError() != ZIP_OK) throw scheitern();
    return puffer;
}

[[noreturn]] void kein_zip() {
    throw basis::Eingabefehler(sprache::t("Die Datei ist kein gültiges Supportpaket (kein lesbares ZIP-Archiv)."));
}

}  // namespace

// Splits into words, joins them with single spaces and only then cuts, so surplus spacing does not
// use up the limit: with maximum 5, "ab  cd ef" gives "ab cd". A negative maximum counts as 0.
QString _kurz(const QString& text, int maximum) {
    if (text.isEmpty()) return QStringLiteral("");
    return basis::anfang_codepunkte(basis::woerter_teilen(text).join(u' '), std::max(0, maximum));
}

// Four fixed words are kept as classes, and other text, such as an error message, is left to
// fehlerklasse. The comparison uses the trimmed and folded text, so a word added to the list must
// be written in the form falten produces.
QString _statusklasse(const QString& text) {
    if (text.isEmpty()) return QStringLiteral("neu");
    const QString wert = basis::falten(basis::trimmen(text));
    for (const char16_t* klasse : {u"ok", u"neu", u"prüfen", u"abgebrochen"})
        if (wert == QStringView(klasse)) return wert;
    return produktintelligenz::fehlerklasse(wert);
}

QString _einstellungswert(const QString& text) {
    const QString wert = _kurz(text, 80);
    // ASCII digits only: the program stores its numbers that way, and nothing else is needed
    // to tell a setting's size.
    static const QRegularExpression zahl(QStringLiteral("\\A[+-]?[0-9]+(?:[.,][0-9]+)?\\z"));
    // The whole value must be one number: "-3" and "12,5" pass, while "1.234,5" and "12:30" do not
    // and go on to the word list.
    if (zahl.match(wert).hasMatch()) return wert;
    static const std::set<QString> woerter = {
        QStringLiteral("abstand"), QStringLiteral("auffaellig"), QStringLiteral("aus"),      QStringLiteral("auto"),
        QStringLiteral("beides"),  QStringLiteral("bild"),       QStringLiteral("dark"),     QStringLiteral("de"),
        QStringLiteral("dunkel"),  QStringLiteral("en"),         QStringLiteral("hell"),     QStringLiteral("immer"),
        QStringLiteral("intervall"), QStringLiteral("kritisch"), QStringLiteral("light"),    QStringLiteral("system"),
        QStringLiteral("taeglich"), QStringLiteral("text"),      QStringLiteral("woechentlich"),
    };
    // The comparison is exact, including case. A setting that gains a new word as its value is
    // reported as empty until the word is added to the list.
    return woerter.contains(wert) ? wert : QStringLiteral("");
}

QString _domain(const QString& url) {
    // The scheme is added for parsing only, so that a bare "shop.de/x" is split into host and
    // path.
    const QString adresse = url.contains(QStringLiteral("://")) ? url : QStringLiteral("https://") + url;
    const QString netzort = basis::url_teilen(adresse).netzort;
    // A bracket without its partner cannot be split as an address.
    if (netzort.contains(u'[') != netzort.contains(u']')) return QStringLiteral("");
    QString host = basis::url_host(adresse);
    if (host.isEmpty()) return QStringLiteral("");
    // An IPv6 literal keeps its brackets, so that the key is the whole address (and a bad
    // literal is refused there).
    if (host.contains(u':')) host = u'[' + host + u']';
    return db::domain_von(host);
}

basis::Json diagnose_sammeln(db::Datenbank& db) {
    const std::vector<db::Zeile> zeilen = db.alle_artikel(u"url, eigene_nummer, letzter_status");

    Zaehlung status;
    std::map<QString, Shop, db::Datenbank::Codepunktfolge> shops;
    // A set, because several sources may carry the same article number. Sources numbered A1, A1
    // and one without a number give 1 for oberartikel but 3 for haendlerquellen.
    std::set<QString> nummern;
    for (const db::Zeile& z : zeilen) {
        const QString klasse = _statusklasse(db::text_oder(z, u"letzter_status", QStringLiteral("")));
        ++status[klasse];
        const QString domain = _domain(db::text_oder(z, u"url", QStringLiteral("")));
        // A source whose address yields no domain still counts in the overall status and in
        // haendlerquellen, but under no shop. The shops' quellen can therefore add up to less than
        // haendlerquellen.
        if (!domain.isEmpty()) {
            Shop& shop = shops[domain];
            ++shop.quellen;
            ++shop.status[klasse];
        }
        if (const QString schluessel = db::nummer_schluessel(db::text_oder(z, u"eigene_nummer", QStringLiteral("")));
            !schluessel.isEmpty())
            nummern.insert(schluessel);
    }

    // Variants and set-up counts of every domain in one pass: asking `varianten` and
    // `domain_uebersicht` per domain reads every source's address twice per domain. The
    // overview lists each domain's variants as `varianten` does, and splits the sources that
    // `domain_uebersicht` counts as open into `offen` (not set up or unbound) and `ungeprueft`
    // (set up and bound, never confirmed). A domain it does not list has neither.
    std::map<QString, std::pair<qint64, qint64>, db::Datenbank::Codepunktfolge> je_domain;
    for (const basis::Json& satz : db.variantenuebersicht()) {
        // A count that is missing or not an integer is taken as 0.
        const auto ganz = [&](const char* schluessel) {
            const auto it = satz.find(schluessel);
            return it != satz.end() && it->is_number_integer() ? it->get<qint64>() : qint64(0);
        };
        const auto varianten = satz.find("varianten");
        // The pair holds the number of variants and the open set-ups: offen 2 and ungeprueft 1
        // give 3. A row without a domain lands under the empty key, which the loop below never
        // asks for because shops has no such key.
        je_domain[QString::fromStdString(satz.value("domain", std::string()))] = {
            varianten != satz.end() && varianten->is_array() ? qint64(varianten->size()) : qint64(0),
            ganz("offen") + ganz("ungeprueft")};
    }

    basis::Json shops_json = basis::Json::object();
    // The sources decide which domains appear: one known only to the variant overview is left out,
    // and one missing from that overview gets zeros.
    for (const auto& [domain, shop] : shops) {
        basis::Json eintrag = basis::Json::object();
        eintrag["quellen"] = shop.quellen;
        eintrag["status"] = zaehlung_json(shop.status);
        const auto it = je_domain.find(domain);
        eintrag["vorlagen"] = it == je_domain.end() ? qint64(0) : it->second.first;
        eintrag["offene_einrichtung"] = it == je_domain.end() ? qint64(0) : it->second.second;
        shops_json[utf8(domain)] = std::move(eintrag);
    }

    // Only listed keys are read, and each of them appears in the record. One that is unset or has
    // an unrecognised value appears with an empty text.
    basis::Json einstellungen = basis::Json::object();
    for (const QString& schluessel : ERLAUBTE_EINSTELLUNGEN)
        einstellungen[utf8(schluessel)] = utf8(_einstellungswert(db.einstellung(schluessel, QStringLiteral(""))));

    // COUNT(*) without grouping returns exactly one row even for an empty table, so at(0) is valid
    // for such queries. Any other statement passed here must guarantee a row as well.
    const auto anzahl = [&](QStringView sql) { return db::als_ganz(db.con.abfrage(sql).at(0)[u"n"]).value_or(0); };
    basis::Json bestand = basis::Json::object();
    bestand["oberartikel"] = qint64(nummern.size());
    bestand["haendlerquellen"] = qint64(zeilen.size());
    bestand["felder"] = anzahl(u"SELECT COUNT(*) AS n FROM feld");
    bestand["verlaufseintraege"] = anzahl(u"SELECT COUNT(*) AS n FROM verlauf");
    // The file alone; a size the file system cannot tell counts 0.
    const QFileInfo datei(db.pfad);
    bestand["datenbank_bytes"] = datei.isFile() ? std::max<qint64>(0, datei.size()) : qint64(0);

    basis::Json satz = basis::Json::object();
    // schema and produkt are the fields paket_lesen checks to recognise a record; changing either
    // value makes it refuse packages written before.
    satz["schema"] = SCHEMA;
    satz["produkt"] = utf8(basis::PROGRAMM);
    satz["erstellt"] = utf8(utc_text(basis::jetzt()));
    satz["version"] = utf8(basis::VERSION);
    satz["system"] = systemblock();
    satz["bestand"] = std::move(bestand);
    satz["status"] = zaehlung_json(status);
    satz["shops"] = std::move(shops_json);
    satz["einstellungen"] = std::move(einstellungen);
    satz["datenschutz"] = datenschutz();
    return satz;
}

std::string _mitgliedtext(const basis::Json& satz) {
    return basis::json_text(satz, basis::JsonStil::eingerueckt) + '\n';
}

QString paket_schreiben(const basis::Json& satz, const QString& ziel) {
    const QString pfad = mit_endung(ziel);
    const std::string text = _mitgliedtext(satz);
    // Measured on the uncompressed text, including its final newline, against the limit
    // paket_lesen applies to the unpacked member. Exactly MAX_BYTES still passes.
    if (qint64(text.size()) > MAX_BYTES)
        throw basis::Eingabefehler(sprache::t("Das Diagnosepaket wäre unerwartet groß und wurde nicht erstellt."));
    // Packing comes before the target is opened, so a compression error is thrown while the disk
    // is still untouched.
    const QByteArray bytes = packen(QByteArray::fromStdString(text));
    // Written beside the target under a unique name and renamed over it at the end, so a
    // failed write never leaves a broken package or destroys a file the user had there.
    QSaveFile datei(pfad);
    // The order of the conditions ensures that commit() runs only after a complete write. A short
    // write counts as a failure, and leaving without commit() discards the temporary file.
    if (!datei.open(QIODevice::WriteOnly) || datei.write(bytes) != bytes.size() || !datei.commit())
        throw basis::Laufzeitfehler(sprache::t("Das Supportpaket konnte nicht gespeichert werden: {grund}",
                                               {{u"grund", datei.errorString()}}));
    // May differ from ziel by the added ending, so callers need this path to find the file.
    return pfad;
}

std::pair<QString, basis::Json> paket_erstellen(db::Datenbank& db, const QString& ziel) {
    // Collected before the target is touched, so a database error leaves an existing file alone.
    // The caller gets back the same record that was packed.
    basis::Json satz = diagnose_sammeln(db);
    QString pfad = paket_schreiben(satz, ziel);
    return {std::move(pfad), std::move(satz)};
}

// The checks run from cheap to costly: file size, member list, stated size, real size, UTF-8, JSON
// and finally the identifying fields. The content stays in memory and is returned only when all of
// them pass.
basis::Json paket_lesen(const QString& pfad) {
    const QFileInfo info(pfad);
    if (!info.isFile())
        throw basis::Laufzeitfehler(sprache::t("Die Datei „{pfad}“ wurde nicht gefunden.", {{u"pfad", pfad}}));
    if (info.size() > MAX_BYTES) throw basis::Eingabefehler(sprache::t("Das Supportpaket ist unerwartet groß."));

    QByteArray inhalt;
    {
        QuaZip zip(pfad);
        if (!zip.open(QuaZip::mdUnzip)) kein_zip();
        const QStringList namen = zip.getFileNameList();
        // Must come before the names are compared: a failed listing is empty too and would
        // otherwise be reported as unknown files instead of an unreadable archive.
        if (zip.getZipError() != ZIP_OK) kein_zip();
        // Exactly one member of exactly this name: a second one of the same name, a folder
        // entry or the name in another case are all refused.
        if (namen != QStringList{MITGLIED})
            throw basis::Eingabefehler(sprache::t("Das Supportpaket enthält unbekannte Dateien."));
        // Selects the member that the following steps work on: getCurrentFileInfo and a QuaZipFile
        // opened on zip both use the archive's current file.
        if (!zip.setCurrentFile(MITGLIED, QuaZip::csSensitive)) kein_zip();
        QuaZipFileInfo64 mitglied;
        if (!zip.getCurrentFileInfo(&mitglied)) kein_zip();
        const auto zu_gross = [] {
            return basis::Eingabefehler(sprache::t("Die Diagnoseinformationen sind unerwartet groß."));
        };
        // Refuses an oversized member by its header, before anything is inflated.
        if (qint64(mitglied.uncompressedSize) > MAX_BYTES) throw zu_gross();
        QuaZipFile datei(&zip);
        if (!datei.open(QIODevice::ReadOnly)) kein_zip();
        // The stated size may lie: the cap holds for what really comes out.
        char puffer[65536];
        for (;;) {
            const qint64 n = datei.read(puffer, sizeof puffer);
            if (n < 0) kein_zip();
            if (n == 0) break;
            // Tested before appending, so inhalt never grows beyond MAX_BYTES; at most one buffer
            // of 65536 bytes is unpacked in excess.
            if (inhalt.size() + n > MAX_BYTES) throw zu_gross();
            inhalt.append(puffer, n);
        }
        // The checksum is compared on closing, once the member has been read to its end, so the
        // bytes count as intact only after the error check that follows.
        datei.close();
        if (datei.getZipError() != ZIP_OK) kein_zip();  // a CRC or inflate error
        zip.close();
    }

    // The conversion to QString is what runs the decoding, since decode() returns a lazy object;
    // without it hasError() would have nothing to report. Stateless makes a character cut off at
    // the end an error instead of keeping it for a next call. The text itself is dropped, as the
    // parser takes the bytes.
    QStringDecoder dekodierer(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(dekodierer.decode(inhalt));
    if (dekodierer.hasError())
        throw basis::Eingabefehler(sprache::t("Die Diagnoseinformationen sind kein gültiger UTF-8-Text."));
    // A byte order mark is valid UTF-8 and passes the test above, so refusing it is left to the
    // parser.
    basis::JsonLesen optionen;
    optionen.bom_ablehnen = true;
    basis::Json satz = basis::json_lesen(std::string_view(inhalt.constData(), size_t(inhalt.size())), optionen);

    const auto schema = satz.is_object() ? satz.find("schema") : satz.end();
    const auto produkt = satz.is_object() ? satz.find("produkt") : satz.end();
    // is_object() is tested first here and for produkt, so neither iterator is dereferenced when
    // the document is an array or a plain value. Comparing as double accepts the schema number
    // written as an integer or with a zero fraction.
    const bool schema_passt = satz.is_object() && schema != satz.end() && schema->is_number() &&
                              !schema->is_boolean() && schema->get<double>() == SCHEMA;
    const bool produkt_passt = satz.is_object() && produkt != satz.end() && produkt->is_string() &&
                               produkt->get<std::string>() == utf8(basis::PROGRAMM);
    if (!schema_passt || !produkt_passt)
        throw basis::Eingabefehler(sprache::t("Das Supportpaket hat ein unbekanntes Format."));
    // Only the two identifying fields have been checked, so code using the record must still
    // expect other keys to be missing or of another type.
    return satz;
}

}  // namespace support
