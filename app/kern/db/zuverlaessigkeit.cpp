// How reliably the price queries ran (Datenbank::zuverlaessigkeit_auswerten).
//
// A period of a month holds about a million readings of a large file, and the evaluations
// window counts two periods per refresh. So the readings are streamed, never collected, each
// row folded into counters at once: on its own over the covering index
// verlauf(zeitpunkt, artikel_id, status, preis), or fed from the history's time-ordered stream that
// other folds share (Zuverlaessigkeitszaehlung). What repeats is worked out once: the
// retailer key per source (from the scope query), the state and error text per distinct
// status, the entry per day. Reading times are compared as their UTF-8 bytes, whose order is
// the code-point order of the texts.

#include "db/datenbank.h"
#include "db/domain.h"
#include "db/zeitfolge.h"
#include "db/zuverlaessigkeit.h"
#include "db/zuverlaessigkeit_quellen.h"

#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "sprache/sprache.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace db {

Lesezustand zustand_von(QStringView status) {
    const QString text = basis::falten(basis::trimmen(status));
    if (text == u"ok") return Lesezustand::ok;
    if (text == u"prüfen" || text == u"pruefen" || text == u"auffällig" || text == u"auffaellig")
        return Lesezustand::auffaellig;
    return Lesezustand::fehler;
}

namespace {

// The active sources that pass the area and profile filters (each given twice, the profile
// three times); an empty profile field is "Standard".
const QString UMFANG_BEDINGUNG = QStringLiteral(
    "aktiv = 1 AND (? = '' OR bereich = ?) "
    "AND (? = '' OR browserprofil = ? OR (? = 'Standard' AND (browserprofil IS NULL OR browserprofil = '')))");

std::vector<Wert> umfang_parameter(const QString& bereich, const QString& profil) {
    const QString b = bereich.isNull() ? QStringLiteral("") : bereich;
    const QString p = profil.isNull() ? QStringLiteral("") : profil;
    return {b, b, p, p, p};
}

const QString UNBEKANNTER_FEHLER = QStringLiteral("Unbekannter Fehler");

struct Zaehler {
    qint64 gesamt = 0;
    std::array<qint64, 3> je_zustand{};  // in the order of Lesezustand

    void zaehlen(Lesezustand z) {
        ++gesamt;
        ++je_zustand[static_cast<size_t>(z)];
    }
    qint64 ok() const { return je_zustand[0]; }
    qint64 auffaellig() const { return je_zustand[1]; }
    qint64 fehler() const { return je_zustand[2]; }
};

// A bound as the text it is compared as; a null text for none.
QString grenze_text(const Zeitgrenze& grenze) {
    if (const auto* text = std::get_if<QString>(&grenze)) return text->isNull() ? QStringLiteral("") : *text;
    if (const auto* zeit = std::get_if<QDateTime>(&grenze)) {
        if (!zeit->isValid()) return QString();
        // The fraction only when there is one: a bound of a whole second then equals the text
        // of a reading stored in that second.
        return zeit->time().msec() ? basis::iso_mikro(*zeit) : basis::iso_sekunden(*zeit);
    }
    return QString();
}

// The first ten characters of a time text (the date); the whole text when shorter.
std::string_view tag_von(std::string_view zeit) {
    if (zeit.size() <= 10) return zeit;
    size_t bytes = 0;
    for (int zeichen = 0; zeichen < 10 && bytes < zeit.size(); ++zeichen) {
        const auto c = static_cast<unsigned char>(zeit[bytes]);
        // The length of a UTF-8 sequence by its lead byte; a stray byte counts as one.
        bytes += c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    }
    return zeit.substr(0, std::min(bytes, zeit.size()));
}

QString als_qtext(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A moment's date and time as milliseconds of a clock without zones and clock changes, so
// that two local times subtract as their wall times do.
qint64 wand_ms(const QDate& datum, const QTime& zeit) {
    return datum.toJulianDay() * 86'400'000LL + zeit.msecsSinceStartOfDay();
}

// The wall time of a stored reading time, or none when it is no ISO 8601 time or carries a
// zone (which cannot be set against the local reference time).
std::optional<qint64> lesezeit_ms(std::string_view text) {
    const auto ziffer = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    // The form the reading store writes, read without the general parser.
    if (text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' &&
        text[16] == ':') {
        bool ziffern = true;
        for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) ziffern = ziffern && ziffer(i);
        if (ziffern) {
            const auto zahl = [&](size_t von, size_t n) {
                int x = 0;
                for (size_t i = von; i < von + n; ++i) x = x * 10 + (text[i] - '0');
                return x;
            };
            const QDate datum(zahl(0, 4), zahl(5, 2), zahl(8, 2));
            const QTime zeit(zahl(11, 2), zahl(14, 2), zahl(17, 2));
            if (!datum.isValid() || !zeit.isValid() || datum.year() < 1) return std::nullopt;
            return wand_ms(datum, zeit);
        }
    }
    const auto gelesen = basis::iso_lesen(als_qtext(text));
    if (!gelesen || !gelesen->isValid() || gelesen->timeSpec() != Qt::LocalTime) return std::nullopt;
    return wand_ms(gelesen->date(), gelesen->time());
}

// What one distinct status text of the history stands for.
struct Statusart {
    Lesezustand zustand = Lesezustand::fehler;
    int grund = -1;  // index of its error text; -1 unless failed
};

// A source's latest reading time, as bytes: kept inside the record while it is as short as
// the reading store writes it, so that the row loop writes it without touching the heap.
struct Lesestand {
    bool gelesen = false;
    std::uint8_t kurz_laenge = 0;
    std::array<char, 32> kurz{};
    std::string lang;
    bool ist_lang = false;

    void letzte_setzen(std::string_view zeit) {
        if (zeit.size() <= kurz.size()) {
            std::memcpy(kurz.data(), zeit.data(), zeit.size());
            kurz_laenge = static_cast<std::uint8_t>(zeit.size());
            ist_lang = false;
        } else {
            lang.assign(zeit);
            ist_lang = true;
        }
    }
    std::string_view letzte() const { return ist_lang ? std::string_view(lang) : std::string_view(kurz.data(), kurz_laenge); }
};

// The sources in scope, each with its retailer once; shared by the counts of several periods.
struct Umfang {
    std::vector<qint64> ids;
    std::vector<int> shop;  // per source, its place in `shops`
    std::vector<QString> shops;
    Stellen stellen{{}};
};

struct Tag {
    std::string tag;
    Zaehler zaehler;
};

// Code-point order of two texts.
bool vor(const QString& a, const QString& b) { return basis::codepunkt_vergleich(a, b) < 0; }

}  // namespace

struct Zuverlaessigkeitszaehlung::Stand {
    std::shared_ptr<const Umfang> umfang;
    std::optional<qint64> seit_tagen;
    Zeitgrenze bis;
    QString untergrenze, obergrenze;
    std::string unter_bytes, ober_bytes;

    std::vector<Lesestand> lesestand;
    Zaehler gesamt;
    std::vector<Zaehler> je_shop;
    std::vector<Tag> tage;
    std::unordered_map<std::string, int> tag_index;
    int letzter_tag = -1;

    std::vector<Statusart> statusarten;
    std::unordered_map<std::string, int> status_index;
    std::string letzter_status;
    int letzte_statusart = -1;
    std::vector<QString> gruende;
    std::unordered_map<QString, int> grund_index;
    std::vector<qint64> je_grund;
    std::vector<std::vector<qint64>> je_shop_grund;

    Stand(std::shared_ptr<const Umfang> u, std::optional<qint64> tage_, const Zeitgrenze& seit, const Zeitgrenze& bis_)
        : umfang(std::move(u)), seit_tagen(tage_), bis(bis_) {
        // An explicit lower bound wins; otherwise the days count back from now, also when an
        // upper bound is given.
        untergrenze = grenze_text(seit);
        if (std::holds_alternative<std::monostate>(seit) && seit_tagen && *seit_tagen != 0) {
            const QDateTime beginn = basis::jetzt().addDays(-*seit_tagen);
            untergrenze = beginn.time().msec() ? basis::iso_mikro(beginn) : basis::iso_sekunden(beginn);
        }
        obergrenze = grenze_text(bis);
        unter_bytes = untergrenze.toStdString();
        ober_bytes = obergrenze.toStdString();
        lesestand.resize(umfang->ids.size());
        je_shop.resize(umfang->shops.size());
        je_shop_grund.resize(umfang->shops.size());
    }
};

Zuverlaessigkeitszaehlung::Zuverlaessigkeitszaehlung(Datenbank& db, std::optional<qint64> seit_tagen,
                                                     const QString& bereich, const QString& domain,
                                                     const QString& profil, const Zeitgrenze& seit,
                                                     const Zeitgrenze& bis) {
    // Scope: the active sources that pass the filters, each with its retailer once.
    auto umfang = std::make_shared<Umfang>();
    std::unordered_map<QString, int> shop_index;
    db.con.abfrage_stroemen(
        QStringLiteral("SELECT id, url FROM artikel WHERE ") + UMFANG_BEDINGUNG, umfang_parameter(bereich, profil),
        [&](const Zeilenblick& z) {
            QString shop = domain_von(als_qtext(z.text(1)));
            if (!domain.isEmpty() && shop != domain) return;
            if (shop.isEmpty()) shop = OHNE_HAENDLER;
            const auto [it, neu] = shop_index.try_emplace(shop, static_cast<int>(umfang->shops.size()));
            if (neu) umfang->shops.push_back(shop);
            umfang->ids.push_back(z.ganz(0));
            umfang->shop.push_back(it->second);
        });
    umfang->stellen = Stellen(umfang->ids);
    s_ = std::make_unique<Stand>(std::move(umfang), seit_tagen, seit, bis);
}

Zuverlaessigkeitszaehlung::Zuverlaessigkeitszaehlung(std::unique_ptr<Stand> stand) : s_(std::move(stand)) {}
Zuverlaessigkeitszaehlung::~Zuverlaessigkeitszaehlung() = default;
Zuverlaessigkeitszaehlung::Zuverlaessigkeitszaehlung(Zuverlaessigkeitszaehlung&&) noexcept = default;
Zuverlaessigkeitszaehlung& Zuverlaessigkeitszaehlung::operator=(Zuverlaessigkeitszaehlung&&) noexcept = default;

Zuverlaessigkeitszaehlung Zuverlaessigkeitszaehlung::zeitraum(const Zeitgrenze& seit, const Zeitgrenze& bis) const {
    return Zuverlaessigkeitszaehlung(std::make_unique<Stand>(s_->umfang, s_->seit_tagen, seit, bis));
}

const QString& Zuverlaessigkeitszaehlung::untergrenze() const { return s_->untergrenze; }
const QString& Zuverlaessigkeitszaehlung::obergrenze() const { return s_->obergrenze; }

void Zuverlaessigkeitszaehlung::zeile(qint64 artikel_id, std::string_view zeit, std::string_view status) {
    Stand& s = *s_;
    if (!s.untergrenze.isNull() && zeit < std::string_view(s.unter_bytes)) return;
    if (!s.obergrenze.isNull() && !(zeit < std::string_view(s.ober_bytes))) return;
    const int stelle = s.umfang->stellen.von(artikel_id);
    if (stelle < 0) return;

    // The status: most rows repeat the one before.
    if (s.letzte_statusart < 0 || status != s.letzter_status) {
        s.letzter_status.assign(status);
        const auto [it, neu] = s.status_index.try_emplace(s.letzter_status, static_cast<int>(s.statusarten.size()));
        if (neu) {
            const QString text = basis::trimmen(status.empty() ? UNBEKANNTER_FEHLER : als_qtext(status));
            Statusart art;
            art.zustand = zustand_von(text);
            if (art.zustand == Lesezustand::fehler) {
                const auto [g, neuer_grund] = s.grund_index.try_emplace(text, static_cast<int>(s.gruende.size()));
                if (neuer_grund) {
                    s.gruende.push_back(text);
                    s.je_grund.push_back(0);
                }
                art.grund = g->second;
            }
            s.statusarten.push_back(art);
        }
        s.letzte_statusart = it->second;
    }
    const Statusart& art = s.statusarten[static_cast<size_t>(s.letzte_statusart)];

    // The day: the rows come in time order, so it changes seldom.
    const std::string_view tag = tag_von(zeit);
    if (s.letzter_tag < 0 || tag != s.tage[static_cast<size_t>(s.letzter_tag)].tag) {
        const auto [it, neu] = s.tag_index.try_emplace(std::string(tag), static_cast<int>(s.tage.size()));
        if (neu) s.tage.push_back(Tag{std::string(tag), {}});
        s.letzter_tag = it->second;
    }

    const int shop = s.umfang->shop[static_cast<size_t>(stelle)];
    s.gesamt.zaehlen(art.zustand);
    s.je_shop[static_cast<size_t>(shop)].zaehlen(art.zustand);
    s.tage[static_cast<size_t>(s.letzter_tag)].zaehler.zaehlen(art.zustand);
    Lesestand& quelle = s.lesestand[static_cast<size_t>(stelle)];
    if (!quelle.gelesen || zeit > quelle.letzte()) quelle.letzte_setzen(zeit);
    quelle.gelesen = true;
    if (art.grund >= 0) {
        ++s.je_grund[static_cast<size_t>(art.grund)];
        std::vector<qint64>& shop_gruende = s.je_shop_grund[static_cast<size_t>(shop)];
        if (shop_gruende.size() <= static_cast<size_t>(art.grund)) shop_gruende.resize(s.gruende.size(), 0);
        ++shop_gruende[static_cast<size_t>(art.grund)];
    }
}

Zuverlaessigkeit Zuverlaessigkeitszaehlung::ergebnis() const {
    const Stand& s = *s_;
    const Umfang& u = *s.umfang;
    Zuverlaessigkeit ergebnis;
    ergebnis.artikel = static_cast<qint64>(u.ids.size());
    ergebnis.ohne_pruefung = ergebnis.artikel;
    ergebnis.aktualitaet.ueber_24h_oder_ohne = ergebnis.artikel;
    if (s.gesamt.gesamt == 0) return ergebnis;

    ergebnis.gesamt = s.gesamt.gesamt;
    ergebnis.ok = s.gesamt.ok();
    ergebnis.auffaellig = s.gesamt.auffaellig();
    ergebnis.fehler = s.gesamt.fehler();
    quote_setzen(ergebnis);

    // Per retailer: its sources read, its latest reading, its most frequent error text.
    std::vector<qint64> gelesene_je_shop(u.shops.size(), 0);
    std::vector<std::string> letzte_je_shop(u.shops.size());
    std::string letzte_gesamt;
    qint64 gelesen = 0;
    for (size_t i = 0; i < u.ids.size(); ++i) {
        const Lesestand& q = s.lesestand[i];
        if (!q.gelesen) continue;
        ++gelesen;
        const size_t shop = static_cast<size_t>(u.shop[i]);
        ++gelesene_je_shop[shop];
        std::string& letzte = letzte_je_shop[shop];
        const std::string_view zeit = q.letzte();
        if (zeit > std::string_view(letzte)) letzte = zeit;
        if (zeit > std::string_view(letzte_gesamt)) letzte_gesamt = zeit;
    }
    ergebnis.ohne_pruefung = ergebnis.artikel - gelesen;
    ergebnis.letzte = als_qtext(letzte_gesamt);

    for (size_t shop = 0; shop < u.shops.size(); ++shop) {
        const Zaehler& zaehler = s.je_shop[shop];
        if (zaehler.gesamt == 0) continue;
        ZuverlaessigkeitShop eintrag;
        eintrag.shop = u.shops[shop];
        eintrag.gesamt = zaehler.gesamt;
        eintrag.ok = zaehler.ok();
        eintrag.auffaellig = zaehler.auffaellig();
        eintrag.fehler = zaehler.fehler();
        quote_setzen(eintrag);
        eintrag.letzte = als_qtext(letzte_je_shop[shop]);
        eintrag.artikel = gelesene_je_shop[shop];
        // The highest count; of equal counts the text that comes last.
        const std::vector<qint64>& zaehlung = s.je_shop_grund[shop];
        int bester = -1;
        for (size_t g = 0; g < zaehlung.size(); ++g) {
            if (zaehlung[g] == 0) continue;
            if (bester < 0 || zaehlung[g] > zaehlung[static_cast<size_t>(bester)] ||
                (zaehlung[g] == zaehlung[static_cast<size_t>(bester)] && vor(s.gruende[static_cast<size_t>(bester)], s.gruende[g])))
                bester = static_cast<int>(g);
        }
        if (bester >= 0) eintrag.hauptgrund = s.gruende[static_cast<size_t>(bester)];
        ergebnis.shops.push_back(std::move(eintrag));
    }
    std::sort(ergebnis.shops.begin(), ergebnis.shops.end(),
              [](const ZuverlaessigkeitShop& a, const ZuverlaessigkeitShop& b) {
                  if (a.quote != b.quote) return a.quote < b.quote;
                  if (a.gesamt != b.gesamt) return a.gesamt > b.gesamt;
                  return vor(a.shop, b.shop);
              });

    std::vector<const Tag*> tage;
    for (const Tag& t : s.tage) tage.push_back(&t);
    std::sort(tage.begin(), tage.end(), [](const Tag* a, const Tag* b) { return a->tag < b->tag; });
    for (const Tag* t : tage) {
        ZuverlaessigkeitTag eintrag;
        eintrag.tag = als_qtext(t->tag);
        eintrag.gesamt = t->zaehler.gesamt;
        eintrag.ok = t->zaehler.ok();
        eintrag.auffaellig = t->zaehler.auffaellig();
        eintrag.fehler = t->zaehler.fehler();
        ergebnis.trend.push_back(quote_setzen(eintrag));
    }

    for (size_t g = 0; g < s.gruende.size(); ++g)
        if (s.je_grund[g] > 0) ergebnis.fehlergruende.push_back(Fehlergrund{s.gruende[g], s.je_grund[g]});
    std::sort(ergebnis.fehlergruende.begin(), ergebnis.fehlergruende.end(),
              [](const Fehlergrund& a, const Fehlergrund& b) {
                  if (a.anzahl != b.anzahl) return a.anzahl > b.anzahl;
                  return vor(a.grund, b.grund);
              });

    // Freshness from the upper bound when it is a moment, else from now.
    const QDateTime* bis_zeit = std::get_if<QDateTime>(&s.bis);
    const QDateTime bezug = (bis_zeit && bis_zeit->isValid() ? *bis_zeit : basis::jetzt()).toLocalTime();
    const qint64 bezug_ms = wand_ms(bezug.date(), bezug.time());
    Aktualitaet& a = ergebnis.aktualitaet;
    a = Aktualitaet();
    for (const Lesestand& q : s.lesestand) {
        const std::optional<qint64> zeit = q.gelesen ? lesezeit_ms(q.letzte()) : std::nullopt;
        if (!zeit) {
            ++a.ueber_24h_oder_ohne;
            continue;
        }
        const double stunden = std::max(0.0, static_cast<double>(bezug_ms - *zeit) / 1000.0 / 3600.0);
        if (stunden >= 24.0) ++a.ueber_24h_oder_ohne;
        else if (stunden < 1.0) ++a.unter_1h;
        else if (stunden < 6.0) ++a.von_1_bis_6h;
        else ++a.von_6_bis_24h;
    }
    return ergebnis;
}

Zuverlaessigkeit Datenbank::zuverlaessigkeit_auswerten(std::optional<qint64> seit_tagen, const QString& bereich,
                                                        const QString& domain, const QString& profil,
                                                        const Zeitgrenze& seit, const Zeitgrenze& bis) {
    Zuverlaessigkeitszaehlung zaehlung(*this, seit_tagen, bereich, domain, profil, seit, bis);
    if (zaehlung.ergebnis().artikel == 0) return zaehlung.ergebnis();

    // Without a bound the statement has no term for it, so that the index range stays usable.
    QString sql = QStringLiteral("SELECT artikel_id, zeitpunkt, status FROM verlauf");
    std::vector<Wert> parameter;
    QStringList bedingungen;
    if (!zaehlung.untergrenze().isNull()) {
        bedingungen << QStringLiteral("zeitpunkt >= ?");
        parameter.emplace_back(zaehlung.untergrenze());
    }
    if (!zaehlung.obergrenze().isNull()) {
        bedingungen << QStringLiteral("zeitpunkt < ?");
        parameter.emplace_back(zaehlung.obergrenze());
    }
    if (!bedingungen.isEmpty()) sql += QStringLiteral(" WHERE ") + bedingungen.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY zeitpunkt ASC");
    con.abfrage_stroemen(sql, parameter, [&](const Zeilenblick& z) { zaehlung.zeile(z.ganz(0), z.text(1), z.text(2)); });
    return zaehlung.ergebnis();
}

QString haendler_gezeigt(const QString& shop) {
    return shop == OHNE_HAENDLER ? sprache::t("unbekannt") : shop;
}

std::vector<std::pair<QString, QString>> quellen_ohne_haendler(Datenbank& db, const QString& bereich,
                                                               const QString& profil) {
    std::vector<std::pair<QString, QString>> quellen;
    for (const Zeile& z : db.con.abfrage(QStringLiteral("SELECT url, eigene_nummer, bezeichnung FROM artikel WHERE ") +
                                             UMFANG_BEDINGUNG + QStringLiteral(" ORDER BY id"),
                                         umfang_parameter(bereich, profil)))
        if (domain_von(als_text(z[0])).isEmpty()) quellen.emplace_back(als_text(z[1]), als_text(z[2]));
    return quellen;
}

}  // namespace db
