// Rules over template field lists: what a field reads (by its name or by how it is read),
// the comparable form of selectors, whether two variants of one shop read the page in the
// same technical way, and the field list a group of such variants is united into.

#include "db/datenbank.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "db/feldliste.h"
#include "preisstellen_reparatur/preisstellen_reparatur.h"
#include "sprache/sprache.h"

#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <vector>

namespace db {

using basis::Json;

namespace {

// Shared null for missing keys. It lives as long as the program, so a reference to it can be
// handed out without a lifetime question.
const Json NICHTS = nullptr;

// Returns a reference into the record itself, valid only while that record lives unchanged. A
// missing key and a stored null look the same to the caller. The lookup goes through find, so
// reading never adds a key.
const Json& eintrag(const Json& satz, const char* schluessel) {
    if (!satz.is_object()) return NICHTS;
    const auto it = satz.find(schluessel);
    return it == satz.end() ? NICHTS : *it;
}

// get_ref throws when the value is no text, so callers in these rules test is_string first. The
// length is passed explicitly, which keeps text with an embedded null character whole.
QString qtext(const Json& w) {
    const std::string& s = w.get_ref<const std::string&>();
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool preisfeld(const Json& feld) { return basis::json_wahr(eintrag(feld, "ist_preis")); }

// Plain substring tests: the words also hit inside longer words and across joined ways.
bool enthaelt_eines(const QString& text, std::initializer_list<const char16_t*> woerter) {
    for (const char16_t* w : woerter)
        if (text.contains(QStringView(w))) return true;
    return false;
}

// With Unicode properties, \w and \b treat umlauts as word characters, so a class such as ".größe"
// is matched whole and not cut at the first non-ASCII letter. Callers keep the result in a static
// so that each pattern is built once.
QRegularExpression muster(const char16_t* text) {
    return QRegularExpression(QString::fromUtf16(text), QRegularExpression::UseUnicodePropertiesOption);
}

// A way written with the heading type selector h1 or h2 (lower case, as stored).
bool ist_ueberschrift(const QStringList& wege) {
    // The tag must stand at the start or after a combinator. "div > h1" and "h2.title" match,
    // while ".h1" and "h10" do not.
    static const QRegularExpression UEBERSCHRIFT = muster(u"(^|[ >+~])h[12](?:\\b|[.#:\\[])");
    return std::any_of(wege.begin(), wege.end(), [](const QString& w) { return UEBERSCHRIFT.match(w).hasMatch(); });
}

// A variant without a field list is read as one with no fields, so it ends up with no roles and
// the kind "unbekannt" instead of raising an error.
const Json& felder_von(const Json& variante) {
    static const Json LEER = Json::array();
    const Json& f = eintrag(variante, "felder");
    return f.is_array() ? f : LEER;
}

// The page positions of a role: its signatures that are no structured-data keys.
std::set<QString> dom(const Datenbank::Rollensignaturen& karte, const QString& rolle) {
    // Relies on _selektor_signatur returning data ways unchanged, with their leading "@". An
    // unknown role and a role read only from structured data both give the empty set, which the
    // likeness test takes as "nothing to compare".
    std::set<QString> raus;
    const auto it = karte.find(rolle);
    if (it == karte.end()) return raus;
    for (const QString& s : it->second)
        if (!s.startsWith(u'@')) raus.insert(s);
    return raus;
}

// False as soon as one side is empty, so missing positions never count as agreement.
bool gemeinsam(const std::set<QString>& a, const std::set<QString>& b) {
    return std::any_of(a.begin(), a.end(), [&](const QString& s) { return b.contains(s); });
}

// Roles that are reported as evidence of likeness. Their order here is the order of the returned
// list.
const QStringList& NACHWEISROLLEN() {
    static const QStringList ROLLEN = {QStringLiteral("preis"), QStringLiteral("staffelpreis"),
                                       QStringLiteral("staffelmenge"), QStringLiteral("bezeichnung"),
                                       QStringLiteral("nummer")};
    return ROLLEN;
}

// The rank sorts the united field list, with smaller values first.
struct Rollenwissen {
    int rang;
    const char16_t* name;
    const char16_t* datenweg;  // leads the united field; nullptr: none
};

// Place, standard name and preferred data way of the named roles of a united field list.
const std::map<QString, Rollenwissen>& ROLLEN() {
    static const std::map<QString, Rollenwissen> KARTE = {
        {QStringLiteral("preis"), {0, u"Preis", nullptr}},
        {QStringLiteral("bezeichnung"), {1, u"Bezeichnung beim Händler", nullptr}},
        {QStringLiteral("nummer"), {2, u"Artikelnummer des Händlers", nullptr}},
        {QStringLiteral("staffelpreis"), {3, u"Staffelpreis", u"@staffelpreis"}},
        {QStringLiteral("staffelmenge"), {4, u"Staffelmenge", u"@staffelmenge"}},
        {QStringLiteral("grundpreis"), {5, u"Grundpreis", nullptr}},
        {QStringLiteral("inhalt"), {6, u"Inhalt / Einheit", nullptr}},
        {QStringLiteral("verfuegbar"), {7, u"Verfügbarkeit", nullptr}},
        {QStringLiteral("aktion"), {8, u"Aktionshinweis", u"@aktion_text"}},
        {QStringLiteral("bild"), {9, u"Produktbild", u"@image"}},
    };
    return KARTE;
}

// Roles outside the table, such as "sonst:.foo", get 100 and therefore follow all named roles,
// whose ranks run from 0 to 9.
int rang(const QString& rolle) {
    const auto it = ROLLEN().find(rolle);
    return it == ROLLEN().end() ? 100 : it->second.rang;
}

}  // namespace

// ---- Field roles ----------------------------------------------------------------------

QString Datenbank::_vorlagen_feldrolle(const Json& feld) {
    // The one rule lives with the price-location repair. It reads a name that is set but
    // false (0, false) as its text; here such a name counts as no name.
    const Json& name = eintrag(feld, "name");
    if (!name.is_null() && !name.is_string() && !basis::json_wahr(name)) {
        Json kopie = feld;
        kopie["name"] = "";
        return preisstellen_reparatur::vorlagen_feldrolle(kopie);
    }
    return preisstellen_reparatur::vorlagen_feldrolle(feld);
}

// Derives the role from the ways and the price flag alone; the field's name plays no part. All
// ways are joined into one text and the first matching test wins, so the order of the tests is
// their precedence. A price field with the ways "@price" and ".unit-price" becomes "grundpreis",
// because that test runs before the plain "preis" answer.
QString Datenbank::_technische_feldrolle(const Json& feld) {
    const QStringList wege = _feld_wege(feld);
    const QString technisch = basis::falten(wege.join(u' '));
    // Comes before the price flag is looked at: a field whose ways name a tier quantity stays a
    // quantity even when it is marked as a price.
    if (enthaelt_eines(technisch, {u"@staffelmenge", u"bulk_quantity", u"bulk-quantity", u"tier_quantity",
                                   u"tier-quantity", u"staffelmenge", u"quantity_text", u"quantity-text"}))
        return QStringLiteral("staffelmenge");
    // A field marked as a price always leaves inside this block, so the tests further down see
    // only fields without that mark.
    if (preisfeld(feld)) {
        if (enthaelt_eines(technisch, {u"@staffelpreis", u"bulk_tier", u"bulk-tier", u"tier_price", u"tier-price",
                                       u"staffelpreis", u"mengenpreis"}))
            return QStringLiteral("staffelpreis");
        if (enthaelt_eines(technisch, {u"@grundpreis", u"@unitprice", u"@unit_price", u"grundpreis", u"base-price",
                                       u"base_price", u"unit-price", u"unit_price"}))
            return QStringLiteral("grundpreis");
        return QStringLiteral("preis");
    }
    if (enthaelt_eines(technisch, {u"@image", u"#mainimage", u"product-image", u"product_image", u"article-image",
                                   u"article_image"}))
        return QStringLiteral("bild");
    if (enthaelt_eines(technisch, {u"@aktion_text", u"promotion-label", u"promotion_label", u"offer-label", u"aktion"}))
        return QStringLiteral("aktion");
    if (enthaelt_eines(technisch, {u"@availability", u"availability", u"stock-status", u"lieferbar", u"verfueg"}))
        return QStringLiteral("verfuegbar");
    // Tested before the product name, so a field whose ways mention both "sku" and "product-name"
    // counts as the number.
    if (enthaelt_eines(technisch, {u"@sku", u"@gtin", u"@mpn", u"articlenumber", u"article-number", u"article_number",
                                   u"product-number", u"product_number", u"sku", u"gtin"}))
        return QStringLiteral("nummer");
    if (enthaelt_eines(technisch, {u"@name", u"product-title", u"product_title", u"product-name", u"product_name",
                                   u"article-title", u"article_title"}) ||
        ist_ueberschrift(wege))
        return QStringLiteral("bezeichnung");
    if (enthaelt_eines(technisch, {u"@content", u"@weight", u"product-content", u"product_weight", u"net-weight",
                                   u"net_weight", u"package-size", u"package_size"}))
        return QStringLiteral("inhalt");
    // For an unrecognised field the first way with a usable signature becomes part of the role.
    // Two such fields share a role when these signatures are equal, whatever the fields are
    // called.
    for (const QString& weg : wege) {
        const QString sig = _selektor_signatur(weg);
        if (!sig.isEmpty()) return QStringLiteral("sonst:") + sig;
    }
    // No way carries an id, class, attribute or known tag, for example "div span", so the whole
    // folded text has to tell the fields apart.
    return QStringLiteral("sonst:") + technisch;
}

// ---- Ways and signatures ----------------------------------------------------------------

QStringList Datenbank::_feld_wege(const Json& feld) {
    // Unlike preisstellen_reparatur::feld_wege, which the repair uses to try positions, this
    // compares stored layouts: a blank way counts, a plain text or a non-list JSON value in
    // `selektor_alt` is no alternative, and non-text entries are skipped, not converted.
    QStringList wege;
    // Keeps the order of arrival and drops repeats. With the selector ".price" and the
    // alternatives ".price" and "@price", the result is ".price", "@price".
    const auto nehmen = [&](const Json& w) {
        if (!w.is_string()) return;
        const QString weg = qtext(w);
        if (!weg.isEmpty() && !wege.contains(weg)) wege.push_back(weg);
    };
    // The main selector is taken first, because callers read the order as preference.
    nehmen(eintrag(feld, "selektor"));
    const Json& alt = eintrag(feld, "selektor_alt");
    if (!basis::json_wahr(alt)) return wege;
    if (alt.is_string()) {
        // The alternatives may be stored as a JSON list inside a text, so that text is parsed
        // before its entries are taken.
        const std::optional<Json> gelesen = basis::json_versuchen(alt.get_ref<const std::string&>());
        if (gelesen && gelesen->is_array())
            for (const Json& w : *gelesen) nehmen(w);
    } else if (alt.is_array()) {
        for (const Json& w : alt) nehmen(w);
    }
    return wege;
}

// Reduces a selector to the marks that identify a place, so that small layout differences do not
// matter. "div.price.active > span:nth-child(2)" becomes ".price", and "h1.title:first-child"
// becomes "tag:h1|.title". An empty result means the way offers nothing to compare, and callers
// skip it.
QString Datenbank::_selektor_signatur(const QString& weg) {
    static const QRegularExpression NTH = muster(u":nth-(?:child|of-type)\\([^)]*\\)");
    static const QRegularExpression ERSTE_LETZTE = muster(u":first-(?:child|of-type)|:last-(?:child|of-type)");
    static const QRegularExpression MIT_TAG =
        muster(u"#[\\w-]+|\\.[\\w-]+|\\[[^\\]]+\\]|(?:^|[ >+~])(h[1-6]|img|meta)\\b");
    static const QRegularExpression MARKEN = muster(u"#[\\w-]+|\\.[\\w-]+|\\[[^\\]]+\\]");
    // Classes a page toggles while it is looked at; they say nothing about the position.
    static const QStringList ZUSTAENDE = {QStringLiteral("active"),  QStringLiteral("open"),
                                          QStringLiteral("selected"), QStringLiteral("visible"),
                                          QStringLiteral("focus"),    QStringLiteral("hover"),
                                          QStringLiteral("promotion")};

    QString text = basis::falten(basis::trimmen(weg));
    if (text.isEmpty()) return QStringLiteral("");
    // Data ways are compared as a whole, and their leading "@" is what dom() uses to tell them
    // from page positions.
    if (text.startsWith(u'@')) return text;
    text.remove(NTH);
    text.remove(ERSTE_LETZTE);

    QStringList teile;
    // Ids, classes and attributes take part in this scan so that a tag name inside them
    // ("div#img") is no tag.
    for (auto it = MIT_TAG.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Group 1 is set only when the tag alternative matched; for an id, class or attribute its
        // start is -1.
        if (m.capturedStart(1) >= 0) teile.push_back(QStringLiteral("tag:") + m.captured(1));
    }
    // The second scan collects the marks after all tags, so ".box h1" gives "tag:h1|.box".
    for (auto it = MARKEN.globalMatch(text); it.hasNext();) {
        const QString marke = it.next().captured(0);
        // The class name is compared whole: ".active" is dropped, while ".active-price" and the id
        // "#active" stay.
        if (marke.startsWith(u'.') && ZUSTAENDE.contains(marke.mid(1))) continue;
        teile.push_back(marke);
    }
    // Only repeats are removed, nothing is sorted. ".a .b" and ".b .a" therefore keep different
    // signatures.
    teile.removeDuplicates();
    return teile.isEmpty() ? QStringLiteral("") : teile.join(u'|');
}

// Fields with the same role pool their signatures. A role whose ways yield no signature still gets
// an entry with an empty set, so a key in the map does not prove that there is something to
// compare.
Datenbank::Rollensignaturen Datenbank::_rollen_signaturen(const Json& variante) {
    Rollensignaturen karte;
    for (const Json& feld : felder_von(variante)) {
        std::set<QString>& menge = karte[_technische_feldrolle(feld)];
        for (const QString& weg : _feld_wege(feld)) {
            const QString sig = _selektor_signatur(weg);
            if (!sig.isEmpty()) menge.insert(sig);
        }
    }
    return karte;
}

// Tier roles win over a plain price: a variant with both "preis" and "staffelpreis" is "staffel",
// and a tier quantity alone is enough. A variant with only a base price stays "unbekannt".
QString Datenbank::_technische_variantenart(const Json& variante) {
    std::set<QString> rollen;
    for (const Json& feld : felder_von(variante)) rollen.insert(_technische_feldrolle(feld));
    if (rollen.contains(QStringLiteral("staffelpreis")) || rollen.contains(QStringLiteral("staffelmenge")))
        return QStringLiteral("staffel");
    if (rollen.contains(QStringLiteral("preis"))) return QStringLiteral("einzel");
    return QStringLiteral("unbekannt");
}

// ---- Likeness of variants -------------------------------------------------------------

std::pair<bool, QStringList> Datenbank::_varianten_technisch_aehnlich(const Json& links, const Json& rechts) {
    // Likeness is decided in two stages. Contradicting page positions rule a pair out first, then
    // shared positions must positively prove the match. The returned roles name that proof.
    const std::pair<bool, QStringList> NEIN{false, {}};
    const QString art = _technische_variantenart(links);
    // Variants of different kinds are never alike, and two of unknown kind are not either.
    if (art == u"unbekannt" || _technische_variantenart(rechts) != art) return NEIN;

    const Rollensignaturen a = _rollen_signaturen(links);
    const Rollensignaturen b = _rollen_signaturen(rechts);

    // Where both read a role from the page, at least one such role must agree.
    const auto pruefen = [&](const QStringList& rollen) {
        // Stays false when no listed role has page positions on both sides. The check then passes,
        // because a missing position is no contradiction; the proof further down still has to be
        // met.
        bool vergleichbar = false;
        for (const QString& r : rollen) {
            const std::set<QString> da = dom(a, r), db_ = dom(b, r);
            if (da.empty() || db_.empty()) continue;
            vergleichbar = true;
            if (gemeinsam(da, db_)) return true;
        }
        return !vergleichbar;
    };
    const QStringList preisrollen = art == u"einzel"
                                        ? QStringList{QStringLiteral("preis")}
                                        : QStringList{QStringLiteral("staffelpreis"), QStringLiteral("preis")};
    if (!pruefen(preisrollen)) return NEIN;
    if (!pruefen({QStringLiteral("bezeichnung"), QStringLiteral("nummer")})) return NEIN;

    std::set<QString> gleich;
    // Only page positions count here. Two variants that both read "@sku" do not gain "nummer" as a
    // shared role from that.
    for (const auto& [rolle, _] : a)
        if (b.contains(rolle) && gemeinsam(dom(a, rolle), dom(b, rolle))) gleich.insert(rolle);
    // A shared price position alone could come from different layouts, so the product name or
    // number must also be read from a common place.
    const bool identitaet =
        gleich.contains(QStringLiteral("bezeichnung")) || gleich.contains(QStringLiteral("nummer"));

    bool belegt;
    if (art == u"einzel") {
        belegt = gleich.contains(QStringLiteral("preis")) && identitaet;
    } else {
        // Agreement on the plain price was enough to pass the contradiction check, but the proof
        // for tier variants needs the tier price itself.
        belegt = gleich.contains(QStringLiteral("staffelpreis")) && identitaet;
        // Tier quantities read from different page positions speak against one layout.
        const QString menge = QStringLiteral("staffelmenge");
        // Applies only when both sides have page positions for the quantity. If one side has none,
        // the verdict stands.
        if (!dom(a, menge).empty() && !dom(b, menge).empty() && !gleich.contains(menge)) belegt = false;
    }
    // The list can be filled even when the flag is false, so callers must look at the flag first.
    // Shared roles outside the evidence list, such as "bild", are left out.
    QStringList rollen;
    for (const QString& r : NACHWEISROLLEN())
        if (gleich.contains(r)) rollen.push_back(r);
    return {belegt, rollen};
}

// ---- Uniting variant fields -------------------------------------------------------------

Json Datenbank::_variantenfelder_vereinen(const Json& varianten, const QString& zielname) {
    // At least one variant is needed, since the leading one is accessed by index below.
    if (!varianten.is_array() || varianten.empty())
        throw basis::Eingabefehler(sprache::t("Keine Varianten zum Vereinen."));

    // The first variant with the target name leads; without a match the first in the list does.
    size_t fuehrend = 0;
    for (size_t i = 0; i < varianten.size(); ++i) {
        const Json& name = eintrag(varianten[i], "name");
        if (name.is_string() && qtext(name) == zielname) {
            fuehrend = i;
            break;
        }
    }
    // Pointers into the passed list, which must stay unchanged until the result is built. The
    // leading variant comes first and the others keep their order, which later decides the order
    // of the ways and which field serves as the model.
    std::vector<const Json*> geordnet{&varianten[fuehrend]};
    for (size_t i = 0; i < varianten.size(); ++i)
        if (i != fuehrend) geordnet.push_back(&varianten[i]);

    struct Gruppe {
        std::vector<const Json*> felder;
        QStringList wege;
    };
    std::map<QString, Gruppe> rollen;
    // The leading variant's first field of each role: its main selector leads.
    std::map<QString, const Json*> ziel_felder;
    for (size_t v = 0; v < geordnet.size(); ++v) {
        // Stricter than felder_von: a missing list raises an error here, since skipping the
        // variant would silently lose its fields from the union. An empty list is accepted.
        const Json& felder = eintrag(*geordnet[v], "felder");
        if (!felder.is_array())
            throw basis::Eingabefehler(sprache::t("Eine Variante hat keine Feldliste."));
        for (const Json& feld : felder) {
            // Fields are grouped by how they read the page, so differently named fields with the
            // same role become one.
            const QString rolle = _technische_feldrolle(feld);
            Gruppe& g = rollen[rolle];
            g.felder.push_back(&feld);
            for (const QString& weg : _feld_wege(feld))
                if (!g.wege.contains(weg)) g.wege.push_back(weg);
            // try_emplace keeps the first field when the leading variant has several of one role.
            if (v == 0) ziel_felder.try_emplace(rolle, &feld);
        }
    }

    std::vector<QString> reihenfolge;
    for (const auto& [rolle, _] : rollen) reihenfolge.push_back(rolle);
    // Named roles follow their rank. The remaining ones share rank 100 and are ordered by code
    // point, which makes the result independent of the order of the variants.
    std::stable_sort(reihenfolge.begin(), reihenfolge.end(), [](const QString& x, const QString& y) {
        const int rx = rang(x), ry = rang(y);
        if (rx != ry) return rx < ry;
        return basis::codepunkt_vergleich(x, y) < 0;
    });

    Json raus = Json::array();
    for (const QString& rolle : reihenfolge) {
        const Gruppe& g = rollen.at(rolle);
        // The first field collected, which belongs to the leading variant whenever that variant
        // has the role.
        const Json& vorbild = *g.felder.front();
        QStringList wege = g.wege;
        const auto wissen = ROLLEN().find(rolle);
        const bool bekannt = wissen != ROLLEN().end();
        QString haupt;
        // The preferred data way leads even if no variant contained it. Removing it first avoids a
        // repeat: ".bulk", "@staffelpreis" turns into "@staffelpreis" with ".bulk" as the
        // alternative.
        if (bekannt && wissen->second.datenweg) {
            haupt = QString::fromUtf16(wissen->second.datenweg);
            wege.removeAll(haupt);
            wege.prepend(haupt);
        } else {
            const auto z = ziel_felder.find(rolle);
            if (z != ziel_felder.end()) {
                const Json& sel = eintrag(*z->second, "selektor");
                if (sel.is_string()) haupt = qtext(sel);
            }
            // Reached with an empty selector when the leading variant lacks the role or its field
            // has no usable main selector. The first collected way then leads; without any way the
            // selector stays empty.
            if (haupt.isEmpty() && !wege.isEmpty()) haupt = wege.front();
        }
        // Every way other than the main one is kept as an alternative, so uniting drops no way of
        // reading the field.
        Json rest = Json::array();
        for (const QString& w : wege)
            if (w != haupt) rest.push_back(w.toStdString());

        QString name;
        // Named roles get their standard name, replacing whatever the variants called the field.
        if (bekannt) {
            name = QString::fromUtf16(wissen->second.name);
        } else {
            const Json& n = eintrag(vorbild, "name");
            name = n.is_string() ? qtext(n) : basis::json_wert_text(n, basis::JsonStil::python_roh);
            // An empty name, or a value such as 0 or false, is replaced so that the united field
            // always has a name.
            if (name.isEmpty() || !basis::json_wahr(n)) name = QStringLiteral("Feld");
        }
        Json satz = Json::object();
        satz["name"] = name.toStdString();
        satz["selektor"] = haupt.toStdString();
        satz["selektor_alt"] = std::move(rest);
        // Only "staffelmenge" can mix fields with and without the price mark, since its test
        // ignores the mark. In that case the model field decides.
        satz["ist_preis"] = preisfeld(vorbild);
        raus.push_back(std::move(satz));
    }
    return produktbild_ergaenzen(raus);
}

}  // namespace db
