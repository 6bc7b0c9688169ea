// How reliably the price queries ran (Datenbank::zuverlaessigkeit_auswerten).
//
// A period of a month holds about a million readings of a large file, and the evaluations
// window asks twice per refresh. So the readings are streamed, never collected: one pass over
// the covering index verlauf(zeitpunkt, artikel_id, status), each row folded into counters
// at once. What repeats is worked out once: the retailer key per source (from the scope
// query), the state and error text per distinct status, the entry per day. Reading times are
// compared as their UTF-8 bytes, whose order is the code-point order of the texts.

#include "db/datenbank.h"
#include "db/domain.h"
#include "db/zuverlaessigkeit.h"

#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/zeit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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

const QString UNBEKANNT = QStringLiteral("unbekannt");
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

struct Quelle {
    qint64 id = 0;
    int shop = 0;
    bool gelesen = false;
    // The latest reading time, as bytes: kept inside the record while it is as short as the
    // reading store writes it, so that the row loop writes it without touching the heap.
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

struct Tag {
    std::string tag;
    Zaehler zaehler;
};

// Code-point order of two texts.
bool vor(const QString& a, const QString& b) { return basis::codepunkt_vergleich(a, b) < 0; }

}  // namespace

Zuverlaessigkeit Datenbank::zuverlaessigkeit_auswerten(std::optional<qint64> seit_tagen, const QString& bereich,
                                                        const QString& domain, const QString& profil,
                                                        const Zeitgrenze& seit, const Zeitgrenze& bis) {
    // Scope: the active sources that pass the filters, each with its retailer once.
    std::vector<Quelle> quellen;
    std::vector<QString> shops;
    {
        std::unordered_map<QString, int> shop_index;
        const QString b = bereich.isNull() ? QStringLiteral("") : bereich;
        const QString p = profil.isNull() ? QStringLiteral("") : profil;
        con.abfrage_stroemen(
            u"SELECT id, url FROM artikel WHERE aktiv = 1 AND (? = '' OR bereich = ?) "
            u"AND (? = '' OR browserprofil = ? OR (? = 'Standard' AND (browserprofil IS NULL OR browserprofil = '')))",
            {b, b, p, p, p}, [&](const Zeilenblick& z) {
                QString shop = domain_von(als_qtext(z.text(1)));
                if (!domain.isEmpty() && shop != domain) return;
                if (shop.isEmpty()) shop = UNBEKANNT;
                const auto [it, neu] = shop_index.try_emplace(shop, static_cast<int>(shops.size()));
                if (neu) shops.push_back(shop);
                Quelle q;
                q.id = z.ganz(0);
                q.shop = it->second;
                quellen.push_back(std::move(q));
            });
    }

    Zuverlaessigkeit ergebnis;
    ergebnis.artikel = static_cast<qint64>(quellen.size());
    ergebnis.ohne_pruefung = ergebnis.artikel;
    ergebnis.aktualitaet.ueber_24h_oder_ohne = ergebnis.artikel;
    if (quellen.empty()) return ergebnis;

    // Source id -> its place in the scope: a plain table while the ids are dense enough.
    qint64 hoechste_id = 0;
    bool ids_tabellierbar = true;
    for (const Quelle& q : quellen) {
        if (q.id < 0) ids_tabellierbar = false;
        hoechste_id = std::max(hoechste_id, q.id);
    }
    ids_tabellierbar = ids_tabellierbar && hoechste_id <= std::max<qint64>(1 << 20, 16 * qint64(quellen.size()));
    std::vector<int> stelle_je_id;
    std::unordered_map<qint64, int> stelle_je_id_verstreut;
    if (ids_tabellierbar) stelle_je_id.assign(static_cast<size_t>(hoechste_id) + 1, -1);
    for (size_t i = 0; i < quellen.size(); ++i) {
        if (ids_tabellierbar) {
            int& s = stelle_je_id[static_cast<size_t>(quellen[i].id)];
            if (s < 0) s = static_cast<int>(i);
        } else {
            stelle_je_id_verstreut.try_emplace(quellen[i].id, static_cast<int>(i));
        }
    }
    const auto stelle_von = [&](qint64 id) -> int {
        if (ids_tabellierbar) return id >= 0 && id <= hoechste_id ? stelle_je_id[static_cast<size_t>(id)] : -1;
        const auto it = stelle_je_id_verstreut.find(id);
        return it == stelle_je_id_verstreut.end() ? -1 : it->second;
    };

    // Period. An explicit lower bound wins; otherwise the days count back from now, also
    // when an upper bound is given.
    QString untergrenze = grenze_text(seit);
    if (std::holds_alternative<std::monostate>(seit) && seit_tagen && *seit_tagen != 0) {
        const QDateTime beginn = basis::jetzt().addDays(-*seit_tagen);
        untergrenze = beginn.time().msec() ? basis::iso_mikro(beginn) : basis::iso_sekunden(beginn);
    }
    const QString obergrenze = grenze_text(bis);

    // Without a bound the statement has no term for it, so that the index range stays usable.
    QString sql = QStringLiteral("SELECT artikel_id, zeitpunkt, status FROM verlauf");
    std::vector<Wert> parameter;
    QStringList bedingungen;
    if (!untergrenze.isNull()) {
        bedingungen << QStringLiteral("zeitpunkt >= ?");
        parameter.emplace_back(untergrenze);
    }
    if (!obergrenze.isNull()) {
        bedingungen << QStringLiteral("zeitpunkt < ?");
        parameter.emplace_back(obergrenze);
    }
    if (!bedingungen.isEmpty()) sql += QStringLiteral(" WHERE ") + bedingungen.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY zeitpunkt ASC");

    Zaehler gesamt;
    std::vector<Zaehler> je_shop(shops.size());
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
    std::vector<std::vector<qint64>> je_shop_grund(shops.size());

    con.abfrage_stroemen(sql, parameter, [&](const Zeilenblick& z) {
        const int stelle = stelle_von(z.ganz(0));
        if (stelle < 0) return;
        Quelle& quelle = quellen[static_cast<size_t>(stelle)];

        // The status: most rows repeat the one before.
        const std::string_view status = z.text(2);
        if (letzte_statusart < 0 || status != letzter_status) {
            letzter_status.assign(status);
            const auto [it, neu] = status_index.try_emplace(letzter_status, static_cast<int>(statusarten.size()));
            if (neu) {
                const QString text = basis::trimmen(status.empty() ? UNBEKANNTER_FEHLER : als_qtext(status));
                Statusart art;
                art.zustand = zustand_von(text);
                if (art.zustand == Lesezustand::fehler) {
                    const auto [g, neuer_grund] = grund_index.try_emplace(text, static_cast<int>(gruende.size()));
                    if (neuer_grund) {
                        gruende.push_back(text);
                        je_grund.push_back(0);
                    }
                    art.grund = g->second;
                }
                statusarten.push_back(art);
            }
            letzte_statusart = it->second;
        }
        const Statusart& art = statusarten[static_cast<size_t>(letzte_statusart)];

        // The day: the rows come in time order, so it changes seldom.
        const std::string_view zeit = z.text(1);
        const std::string_view tag = tag_von(zeit);
        if (letzter_tag < 0 || tag != tage[static_cast<size_t>(letzter_tag)].tag) {
            const auto [it, neu] = tag_index.try_emplace(std::string(tag), static_cast<int>(tage.size()));
            if (neu) tage.push_back(Tag{std::string(tag), {}});
            letzter_tag = it->second;
        }

        gesamt.zaehlen(art.zustand);
        je_shop[static_cast<size_t>(quelle.shop)].zaehlen(art.zustand);
        tage[static_cast<size_t>(letzter_tag)].zaehler.zaehlen(art.zustand);
        if (!quelle.gelesen || zeit > quelle.letzte()) quelle.letzte_setzen(zeit);
        quelle.gelesen = true;
        if (art.grund >= 0) {
            ++je_grund[static_cast<size_t>(art.grund)];
            std::vector<qint64>& shop_gruende = je_shop_grund[static_cast<size_t>(quelle.shop)];
            if (shop_gruende.size() <= static_cast<size_t>(art.grund)) shop_gruende.resize(gruende.size(), 0);
            ++shop_gruende[static_cast<size_t>(art.grund)];
        }
    });

    if (gesamt.gesamt == 0) return ergebnis;

    ergebnis.gesamt = gesamt.gesamt;
    ergebnis.ok = gesamt.ok();
    ergebnis.auffaellig = gesamt.auffaellig();
    ergebnis.fehler = gesamt.fehler();
    quote_setzen(ergebnis);

    // Per retailer: its sources read, its latest reading, its most frequent error text.
    std::vector<qint64> gelesene_je_shop(shops.size(), 0);
    std::vector<std::string> letzte_je_shop(shops.size());
    std::string letzte_gesamt;
    qint64 gelesen = 0;
    for (const Quelle& q : quellen) {
        if (!q.gelesen) continue;
        ++gelesen;
        ++gelesene_je_shop[static_cast<size_t>(q.shop)];
        std::string& letzte = letzte_je_shop[static_cast<size_t>(q.shop)];
        const std::string_view zeit = q.letzte();
        if (zeit > std::string_view(letzte)) letzte = zeit;
        if (zeit > std::string_view(letzte_gesamt)) letzte_gesamt = zeit;
    }
    ergebnis.ohne_pruefung = ergebnis.artikel - gelesen;
    ergebnis.letzte = als_qtext(letzte_gesamt);

    for (size_t s = 0; s < shops.size(); ++s) {
        const Zaehler& zaehler = je_shop[s];
        if (zaehler.gesamt == 0) continue;
        ZuverlaessigkeitShop eintrag;
        eintrag.shop = shops[s];
        eintrag.gesamt = zaehler.gesamt;
        eintrag.ok = zaehler.ok();
        eintrag.auffaellig = zaehler.auffaellig();
        eintrag.fehler = zaehler.fehler();
        quote_setzen(eintrag);
        eintrag.letzte = als_qtext(letzte_je_shop[s]);
        eintrag.artikel = gelesene_je_shop[s];
        // The highest count; of equal counts the text that comes last.
        const std::vector<qint64>& zaehlung = je_shop_grund[s];
        int bester = -1;
        for (size_t g = 0; g < zaehlung.size(); ++g) {
            if (zaehlung[g] == 0) continue;
            if (bester < 0 || zaehlung[g] > zaehlung[static_cast<size_t>(bester)] ||
                (zaehlung[g] == zaehlung[static_cast<size_t>(bester)] && vor(gruende[static_cast<size_t>(bester)], gruende[g])))
                bester = static_cast<int>(g);
        }
        if (bester >= 0) eintrag.hauptgrund = gruende[static_cast<size_t>(bester)];
        ergebnis.shops.push_back(std::move(eintrag));
    }
    std::sort(ergebnis.shops.begin(), ergebnis.shops.end(),
              [](const ZuverlaessigkeitShop& a, const ZuverlaessigkeitShop& b) {
                  if (a.quote != b.quote) return a.quote < b.quote;
                  if (a.gesamt != b.gesamt) return a.gesamt > b.gesamt;
                  return vor(a.shop, b.shop);
              });

    std::sort(tage.begin(), tage.end(), [](const Tag& a, const Tag& b) { return a.tag < b.tag; });
    for (const Tag& t : tage) {
        ZuverlaessigkeitTag eintrag;
        eintrag.tag = als_qtext(t.tag);
        eintrag.gesamt = t.zaehler.gesamt;
        eintrag.ok = t.zaehler.ok();
        eintrag.auffaellig = t.zaehler.auffaellig();
        eintrag.fehler = t.zaehler.fehler();
        ergebnis.trend.push_back(quote_setzen(eintrag));
    }

    for (size_t g = 0; g < gruende.size(); ++g)
        if (je_grund[g] > 0) ergebnis.fehlergruende.push_back(Fehlergrund{gruende[g], je_grund[g]});
    std::sort(ergebnis.fehlergruende.begin(), ergebnis.fehlergruende.end(),
              [](const Fehlergrund& a, const Fehlergrund& b) {
                  if (a.anzahl != b.anzahl) return a.anzahl > b.anzahl;
                  return vor(a.grund, b.grund);
              });

    // Freshness from the upper bound when it is a moment, else from now.
    const QDateTime* bis_zeit = std::get_if<QDateTime>(&bis);
    const QDateTime bezug = (bis_zeit && bis_zeit->isValid() ? *bis_zeit : basis::jetzt()).toLocalTime();
    const qint64 bezug_ms = wand_ms(bezug.date(), bezug.time());
    Aktualitaet& a = ergebnis.aktualitaet;
    a = Aktualitaet();
    for (const Quelle& q : quellen) {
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

}  // namespace db
