/*
 * Builds the JSON evidence records for price readings and checks the form of existing ones. One
 * builder starts from the field values read for an own article, the other from a product hit and
 * its page source. Both scrub the address and texts with the helpers from bereinigen.h, have
 * produktintelligenz rate the identity, take a SHA-256 fingerprint and assemble the sections. The
 * small readers _text, _zahl and _wert settle for both how missing, null and oddly typed values
 * count. The code shares only constants, so calls do not affect one another.
 */
#include "messnachweis/messnachweis.h"

#include "basis/muster.h"
#include "basis/text.h"
#include "basis/url.h"
#include "basis/zahlen.h"
#include "messnachweis/bereinigen.h"
#include "produktintelligenz/identitaet.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <openssl/evp.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace messnachweis {

using basis::Json;

namespace {

// The key under which the reading's field values hold the title shown by the retailer.
const QString BEZEICHNUNG_HAENDLER = QStringLiteral("Bezeichnung beim Händler");

std::string s(const QString& text) { return text.toStdString(); }

// Whole numbers stay integers and do not turn into floating point. A blob becomes a string of its
// raw bytes, which need not be valid UTF-8.
Json aus_wert(const db::Wert& w) {
    switch (db::typ(w)) {
        case db::Typ::null: return nullptr;
        case db::Typ::ganz: return std::get<qint64>(w);
        case db::Typ::zahl: return std::get<double>(w);
        case db::Typ::text: return s(std::get<QString>(w));
        case db::Typ::blob: return std::get<QByteArray>(w).toStdString();
    }
    return nullptr;
}

// Strings are taken without the quotes that their JSON text would carry; other values give their
// compact JSON text.
QString als_qtext(const Json& wert) {
    if (wert.is_string()) return QString::fromStdString(wert.get_ref<const std::string&>());
    return basis::json_wert_text(wert, basis::JsonStil::kompakt);
}

// The host of an address in lower case without user part, port and brackets, and without
// one leading "www." label.
QString nachweis_domain(const QString& adresse) {
    QString host = basis::url_host(adresse);
    if (host.startsWith(QStringLiteral("www."))) host.remove(0, 4);
    return host;
}

// Room for `mehr` members of an object. The members of an ordered JSON object stand in a
// vector whose keys are constant: growing it copies every member, nested ones deeply.
void platz(Json& objekt, size_t mehr) { objekt.get_ref<Json::object_t&>().reserve(objekt.size() + mehr); }

// An object of these members in this order, each value moved in (an initializer list builds
// every member as an array of key and value first and copies it from there).
Json objekt(std::initializer_list<std::pair<const char*, Json*>> glieder) {
    Json o = Json::object();
    platz(o, glieder.size());
    // The values behind the pointers are moved from, so callers pass locals they do not read
    // again.
    for (const auto& [schluessel, wert] : glieder) o.emplace(schluessel, std::move(*wert));
    return o;
}

// All six keys are written even when a value is empty; messnachweis_aus_produkt relies on
// "bezeichnung" being there.
Json identitaet_json(const produktintelligenz::Identitaetsdaten& d) {
    Json ean = s(d.ean), hersteller = s(d.hersteller_nr), haendler = s(d.haendler_nr), marke = s(d.marke),
         inhalt = s(d.inhalt), bezeichnung = s(d.bezeichnung);
    return objekt({{"ean", &ean},
                   {"hersteller_nr", &hersteller},
                   {"haendler_nr", &haendler},
                   {"marke", &marke},
                   {"inhalt", &inhalt},
                   {"bezeichnung", &bezeichnung}});
}

Json zuordnung_json(const produktintelligenz::Identitaetsbewertung& b) {
    return Json{{"stufe", s(b.stufe)}, {"grund", s(b.grund)}, {"code", s(b.code)}};
}

// A missing price is written as null and not left out, because nachweis_gueltig requires the key
// but accepts null under it.
Json preis_json(const std::optional<double>& preis) { return preis ? Json(*preis) : Json(nullptr); }

// The identity values as a record keeps them: an empty designation takes `titel`; brand,
// content and designation scrubbed.
produktintelligenz::Identitaetsdaten bereinigt(produktintelligenz::Identitaetsdaten d, const QString& titel) {
    // The fallback comes before the scrubbing so that a title filled in here is scrubbed too. The
    // EAN and the two article numbers pass through unchanged.
    if (d.bezeichnung.isEmpty()) d.bezeichnung = _text(titel);
    d.marke = text_bereinigen(d.marke, 500);
    d.inhalt = text_bereinigen(d.inhalt, 500);
    d.bezeichnung = text_bereinigen(d.bezeichnung, 500);
    return d;
}

// What the identity values read back from their JSON object give: each one trimmed (a cut
// to 500 code points may end in a blank).
produktintelligenz::Identitaetsdaten getrimmt(produktintelligenz::Identitaetsdaten d) {
    for (QString* wert : {&d.ean, &d.hersteller_nr, &d.haendler_nr, &d.marke, &d.inhalt, &d.bezeichnung})
        *wert = basis::trimmen(*wert);
    return d;
}

}  // namespace

// Trims the text and reduces each run of white space, line breaks included, to one blank.
QString _text(const QString& wert) {
    // Most texts are one line already, with single blanks between words: returned as they
    // are, without splitting and joining them.
    const qsizetype n = wert.size();
    bool einzeilig = n > 0;
    for (qsizetype i = 0; i < n && einzeilig; ++i) {
        const char16_t c = wert[i].unicode();
        // A blank is fine only between two characters and not after another blank: "Bio  Tee"
        // fails at its second blank and leaves through the slow path as "Bio Tee".
        if (c == u' ')
            einzeilig = i > 0 && i + 1 < n && wert[i - 1].unicode() != u' ';
        else
            einzeilig = !basis::ist_leerraum(c);
    }
    if (einzeilig) return wert;
    QString text = wert;
    // No-break spaces become ordinary blanks first, so that the split treats them as gaps between
    // words.
    text.replace(QChar(0x00A0), QChar(u' '));
    return basis::woerter_teilen(text).join(u' ');
}

// Values that json_wahr rejects give an empty text, so callers can test isEmpty() without looking
// at the JSON type.
QString _text(const Json& wert) {
    if (!basis::json_wahr(wert)) return QString();
    return _text(als_qtext(wert));
}

// Booleans, null, arrays and objects give no number. A price of 0 does give one, so callers can
// tell it from a missing price.
std::optional<double> _zahl(const Json& wert) {
    if (wert.is_number()) return wert.get<double>();
    if (wert.is_string()) return basis::float_lesen(QString::fromStdString(wert.get_ref<const std::string&>()));
    return std::nullopt;
}

// A null counts as missing and gives `standard`, but an empty string is a value and is returned as
// it is.
Json _wert(const Json& daten, const QString& name, const Json& standard) {
    if (!daten.is_object()) return standard;
    const auto it = daten.find(s(name));
    if (it == daten.end() || it->is_null()) return standard;
    return *it;
}

// The same rule for a database row; a missing row or column and a NULL all give `standard`.
Json _wert(const std::optional<db::Zeile>& daten, const QString& name, const Json& standard) {
    if (!daten || !daten->hat(name)) return standard;
    const Json wert = aus_wert(daten->wert(name));
    return wert.is_null() ? standard : wert;
}

// `titel` matters only when the data yield no designation of their own.
Json _identitaet(const Json& daten, const QString& titel) {
    return identitaet_json(bereinigt(produktintelligenz::identitaetsdaten(produktintelligenz::Felder(daten)), titel));
}

QString quell_hash(const QByteArray& inhalt) {
    // Through OpenSSL, which uses the processor's SHA instructions: every stored reading
    // hashes its measured data.
    unsigned char summe[EVP_MAX_MD_SIZE];
    unsigned int laenge = 0;
    // If OpenSSL reports a failure, Qt computes the hash instead. Both paths give SHA-256 as 64
    // lower-case hex digits, so fingerprints stay comparable whichever one ran.
    if (EVP_Digest(inhalt.constData(), static_cast<size_t>(inhalt.size()), summe, &laenge, EVP_sha256(), nullptr) != 1)
        return QString::fromLatin1(QCryptographicHash::hash(inhalt, QCryptographicHash::Sha256).toHex());
    // The raw view does not own `summe`; toHex() makes its own array while the buffer is still
    // alive.
    return QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char*>(summe), int(laenge)).toHex());
}

QString quell_hash(const QString& inhalt) {
    // A lone surrogate has no UTF-8 form: it is hashed as "?" (Qt would write U+FFFD).
    QString text = inhalt;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A complete pair is skipped as a unit and stays intact. What remains in the surrogate
        // range, such as a high half at the end of the text, is replaced one for one, so `n` stays
        // correct.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QLatin1Char('?');
    }
    return quell_hash(text.toUtf8());
}

// Keeps two identities apart: the page's own values, which are rated against the article, and the
// completed values, which go into the record. The field list is part of the hashed data, so it has
// to be final before the fingerprint is taken.
Json messnachweis_aus_abfrage(const std::optional<db::Zeile>& artikel, const Json& werte, const Json& preis,
                              const QString& waehrung, const QString& rohtext, const QString& status,
                              const QString& profil, const Json& feldnachweise) {
    static const Json LEER = Json::object();
    static const Json NICHTS = nullptr;
    const Json& felder_werte = werte.is_object() ? werte : LEER;

    const QString url = url_bereinigen(_text(_wert(artikel, QStringLiteral("url"))));
    // A profile passed by the caller takes precedence over the one stored with the article.
    const QString profil_text =
        text_bereinigen(profil.isEmpty() ? _wert(artikel, QStringLiteral("browserprofil")) : Json(s(profil)), 120);

    const QString titel_seite = text_bereinigen(_wert(felder_werte, BEZEICHNUNG_HAENDLER), 500);
    // The article's own name stands in only when the page gave no title, or when nothing of it was
    // left after scrubbing.
    const QString titel =
        titel_seite.isEmpty() ? text_bereinigen(_wert(artikel, QStringLiteral("bezeichnung")), 500) : titel_seite;

    // What the page itself showed: the reading's field values and the retailer's title. The
    // rating compares this side with the own article; filling it from the article's master
    // data first would rate the article against itself.
    Json seite = felder_werte;
    // Tests for the key, not its content: a designation that is present but empty is not replaced
    // here. The value put in is the page's title alone, never the article's name.
    if (!seite.contains("bezeichnung")) seite["bezeichnung"] = s(titel_seite);
    const produktintelligenz::Identitaetsdaten seite_daten =
        produktintelligenz::identitaetsdaten(produktintelligenz::Felder(std::move(seite)));

    // The record's identity: the page's values, and the article's master data where the page
    // gave none under any of its names.
    Json eingabe = felder_werte;
    if (!eingabe.contains("bezeichnung")) eingabe["bezeichnung"] = s(titel);
    const std::pair<const char*, const QString*> ergaenzen[] = {{"ean", &seite_daten.ean},
                                                               {"marke", &seite_daten.marke},
                                                               {"hersteller_nr", &seite_daten.hersteller_nr},
                                                               {"inhalt", &seite_daten.inhalt}};
    for (const auto& [name, von_seite] : ergaenzen) {
        // Filled when the page gave the value under a name that identitaetsdaten recognises; the
        // article must not override it.
        if (!von_seite->isEmpty()) continue;
        // A text the page gave under the plain key is kept as well, even if identitaetsdaten took
        // nothing from it.
        if (!_text(_wert(eingabe, QString::fromUtf8(name), nullptr)).isEmpty()) continue;
        eingabe[name] = s(_text(_wert(artikel, QString::fromUtf8(name))));
    }
    Json identitaet = identitaet_json(
        bereinigt(produktintelligenz::identitaetsdaten(produktintelligenz::Felder(std::move(eingabe))), titel));

    // The page's side is rated as its record would read back: scrubbed, then trimmed.
    std::optional<produktintelligenz::Identitaetsdaten> referenz;
    // Without an article the reference stays empty, and the page's values are rated with nothing
    // to compare them to.
    if (artikel) referenz = produktintelligenz::identitaetsdaten(produktintelligenz::Felder(*artikel));
    const produktintelligenz::Identitaetsbewertung bewertung =
        produktintelligenz::identitaetsbewertung(getrimmt(bereinigt(seite_daten, titel_seite)), referenz);

    Json felder = Json::array();
    if (feldnachweise.is_array()) {
        for (const Json& eintrag : feldnachweise) {
            if (!eintrag.is_object()) continue;
            // Reads one member of the entry, scrubbed and cut to `maximum` code points; a missing
            // member is treated like null.
            const auto teil = [&](const char* name, int maximum) {
                const auto it = eintrag.find(name);
                return s(text_bereinigen(it == eintrag.end() || it->is_null() ? NICHTS : *it, maximum));
            };
            Json name = teil("name", 120), wert = teil("wert", 500), zustand = teil("status", 160),
                 stelle = teil("preisstelle", 500);
            felder.push_back(objekt({{"name", &name}, {"wert", &wert}, {"status", &zustand}, {"preisstelle", &stelle}}));
        }
    }
    // Also reached when entries were passed but none of them was an object. The list is then built
    // from the reading's values, with empty status and price position.
    if (felder.empty()) {
        // Holds pointers into `felder_werte`, which stays unchanged while they are in use.
        std::vector<std::pair<QString, const Json*>> paare;
        for (auto it = felder_werte.begin(); it != felder_werte.end(); ++it) {
            const QString name = QString::fromStdString(it.key());
            // Keys with two leading underscores are left out of the evidence.
            if (name.startsWith(QStringLiteral("__"))) continue;
            paare.emplace_back(name, &it.value());
        }
        // The list goes into the fingerprint and array order counts there, so sorting by name
        // gives equal readings the same hash whatever order their keys came in.
        std::stable_sort(paare.begin(), paare.end(), [](const auto& a, const auto& b) {
            return basis::codepunkt_vergleich(a.first, b.first) < 0;
        });
        // Cut after sorting, so the choice does not depend on the input order either: of 45
        // fields, the last five by name drop out.
        if (paare.size() > 40) paare.resize(40);
        for (const auto& [name, wert] : paare)
            felder.push_back(Json{{"name", s(text_bereinigen(name, 120))},
                                  {"wert", s(text_bereinigen(*wert, 500))},
                                  {"status", ""},
                                  {"preisstelle", ""}});
    }

    const std::optional<double> zahl = _zahl(preis);
    // Needs both a number and the exact status "ok". A price read with another status is still
    // stored, but the record says "nicht_uebernommen".
    const bool uebernommen = zahl.has_value() && status == QStringLiteral("ok");
    const QString ergebnis_status = text_bereinigen(status, 160);

    // The fingerprint is taken over the canonical text's UTF-8 bytes, which the writer makes
    // valid whatever the values hold. The field list goes on into the record afterwards.
    Json messdaten = Json::object();
    platz(messdaten, 6);
    messdaten["url"] = s(url);
    messdaten["profil"] = s(profil_text);
    messdaten["status"] = s(ergebnis_status);
    messdaten["preis"] = preis_json(zahl);
    // Hashed without the EUR default: an empty currency stays empty in the fingerprint, although
    // the record's "messwert" shows EUR.
    messdaten["waehrung"] = s(_text(waehrung));
    // `felder` is moved from here on; the list is read again only through `messdaten`.
    messdaten["felder"] = std::move(felder);
    const std::string messtext = basis::json_text(messdaten, basis::JsonStil::kanonisch);
    // The byte array only borrows `messtext`, which lives on past the call.
    const QString fingerabdruck =
        quell_hash(QByteArray::fromRawData(messtext.data(), static_cast<qsizetype>(messtext.size())));

    QString waehrung_text = _text(waehrung);
    if (waehrung_text.isEmpty()) waehrung_text = QStringLiteral("EUR");

    // Input for _auszug, which reads title, price, currency and identity values from one flat
    // object. The currency may be empty, as _auszug sets EUR itself.
    Json auszug{{"titel", s(titel)}, {"preis", preis_json(zahl)}, {"waehrung", s(waehrung)}};
    platz(auszug, identitaet.size());
    // Copies the identity, because the record takes over the original by move further down.
    for (auto it = identitaet.begin(); it != identitaet.end(); ++it) auszug[it.key()] = it.value();

    Json nachweis = Json::object();
    platz(nachweis, 12);
    nachweis["schema_version"] = SCHEMA_VERSION;
    nachweis["regel_version"] = s(REGEL_VERSION);
    nachweis["status"] = uebernommen ? "preis_bestaetigt" : "nicht_uebernommen";
    nachweis["ergebnis_status"] = s(ergebnis_status);
    // "fingerabdruck_art" says what the hash covers: "messdaten" is the canonical text of the
    // measured data, while "quelldaten" in the product record is the page source.
    nachweis["quelle"] = Json{{"art", "browser-dom"},
                              {"url", s(url)},
                              {"domain", s(nachweis_domain(url))},
                              {"profil", s(profil_text)},
                              {"sha256", s(fingerabdruck)},
                              {"fingerabdruck_art", "messdaten"}};
    nachweis["messwert"] = Json{{"preis", preis_json(zahl)},
                                {"waehrung", s(waehrung_text)},
                                {"titel", s(titel)},
                                {"rohtext", s(text_bereinigen(rohtext, 500))}};
    nachweis["identitaet"] = std::move(identitaet);
    nachweis["zuordnung"] = zuordnung_json(bewertung);
    // Moves the list out of the hashed object, so this must come after the canonical text was
    // written.
    nachweis["felder"] = std::move(messdaten["felder"]);
    nachweis["entscheidung"] =
        Json{{"uebernommen", uebernommen}, {"grund", uebernommen ? "preisfeld_bestaetigt" : "kein_bestaetigter_preis"}};
    nachweis["textnachweis"] = s(_auszug(auszug));
    return nachweis;
}

// The record for a hit without an own article: the identity is rated on its own. It has no
// "felder", "entscheidung" or "ergebnis_status" section, so readers must not expect them in each
// record.
Json messnachweis_aus_produkt(const Json& treffer, const QByteArray& html, const QString& url, const QString& profil) {
    // A hit that is no object counts as an empty one and still gives a complete record, with a
    // null price and the status "produkt_ohne_preis".
    const Json kopie = treffer.is_object() ? treffer : Json::object();
    // An address passed by the caller takes precedence over the hit's own; either one is scrubbed
    // before it is stored.
    const QString adresse = url_bereinigen(url.isEmpty() ? _text(_wert(kopie, QStringLiteral("url"))) : url);
    const Json identitaet = _identitaet(kopie);
    const produktintelligenz::Identitaetsbewertung bewertung =
        produktintelligenz::identitaetsbewertung(produktintelligenz::Felder(identitaet));
    const std::optional<double> preis = _zahl(_wert(kopie, QStringLiteral("preis"), nullptr));

    QString art = _text(_wert(kopie, QStringLiteral("_quelle")));
    if (art.isEmpty()) art = QStringLiteral("unbekannt");
    QString waehrung = _text(_wert(kopie, QStringLiteral("waehrung")));
    if (waehrung.isEmpty()) waehrung = QStringLiteral("EUR");

    Json nachweis = Json::object();
    nachweis["schema_version"] = SCHEMA_VERSION;
    nachweis["regel_version"] = s(REGEL_VERSION);
    // Depends only on whether a number could be read, so a price of 0 also counts as confirmed.
    nachweis["status"] = preis ? "preis_bestaetigt" : "produkt_ohne_preis";
    nachweis["quelle"] = Json{{"art", s(art)},
                              {"url", s(adresse)},
                              {"domain", s(nachweis_domain(adresse))},
                              {"profil", s(text_bereinigen(profil, 120))},
                              {"sha256", s(quell_hash(html))},
                              {"fingerabdruck_art", "quelldaten"}};
    // Index access on a const object needs an existing key; identitaet_json writes "bezeichnung"
    // in any case.
    nachweis["messwert"] = Json{{"preis", preis_json(preis)}, {"waehrung", s(waehrung)}, {"titel", identitaet["bezeichnung"]}};
    nachweis["identitaet"] = identitaet;
    nachweis["zuordnung"] = zuordnung_json(bewertung);
    // The hit goes in unscrubbed, because _auszug cleans the texts it takes from it.
    nachweis["textnachweis"] = s(_auszug(kopie));
    return nachweis;
}

Json messnachweis_aus_produkt(const Json& treffer, const QString& html, const QString& url, const QString& profil) {
    return messnachweis_aus_produkt(treffer, html.toUtf8(), url, profil);
}

// Checks the form of a record: schema version, fingerprint, price key and rating level. The
// fingerprint is not computed again.
bool nachweis_gueltig(const Json& nachweis) {
    if (!nachweis.is_object()) return false;
    const auto it = nachweis.find("schema_version");
    // Compared as a number, so the same version written in floating point passes, while a version
    // given as text does not.
    if (it == nachweis.end() || !it->is_number() || it->get<double>() != SCHEMA_VERSION) return false;
    // A missing or empty section becomes an empty object and passes at this point; the checks on
    // its required members below then reject the record. A filled section that is no object fails
    // at once.
    const auto teil = [&](const char* name, Json& aus) {
        const auto t = nachweis.find(name);
        if (t == nachweis.end() || !basis::json_wahr(*t)) {
            aus = Json::object();
            return true;
        }
        aus = *t;
        return t->is_object();
    };
    Json quelle, messwert, zuordnung;
    if (!teil("quelle", quelle) || !teil("messwert", messwert) || !teil("zuordnung", zuordnung)) return false;

    // The exact form quell_hash writes; upper-case digits or another length are rejected.
    static const QRegularExpression hex = basis::suchmuster(QStringLiteral("\\A[0-9a-f]{64}\\z"), u"Nachweisprüfung");
    const Json sha = _wert(quelle, QStringLiteral("sha256"), "");
    if (!sha.is_string() || !hex.match(QString::fromStdString(sha.get<std::string>())).hasMatch()) return false;
    // Only the key is required, since records without a readable price hold null there.
    if (!messwert.contains("preis")) return false;
    // A level missing from this list makes the record invalid, so a new level in the rating has to
    // be added here as well.
    static const std::vector<std::string> stufen{"plausibel", "stark", "offen", "schwach", "konflikt", "gut"};
    const Json stufe = _wert(zuordnung, QStringLiteral("stufe"), "");
    return stufe.is_string() && std::find(stufen.begin(), stufen.end(), stufe.get<std::string>()) != stufen.end();
}

}  // namespace messnachweis
