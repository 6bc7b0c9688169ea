// Generates a large database that looks like years of real use: own food-service articles
// with one to five retailer sources each, their fields and last values, and a price
// history per source (a random walk with occasional promotions and failed readings).
// Everything follows from the seed: the same options give the same file.

#include "bench.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/zahlen.h"
#include "vokabular/laufzustaende.h"

#include <QCryptographicHash>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <future>
#include <thread>

namespace bench {

QString ean13(const QString& zwoelf_ziffern) {
    int summe = 0;
    for (qsizetype i = 0; i < zwoelf_ziffern.size(); ++i)
        summe += (zwoelf_ziffern[i].unicode() - u'0') * (i % 2 ? 3 : 1);
    return zwoelf_ziffern + QChar(u'0' + (10 - summe % 10) % 10);
}

namespace {

using db::Wert;

// The newest run of the history. Fixed, so that the file depends on the seed only.
const QDate STICHTAG(2026, 12, 1);
constexpr int STICHTAG_SEKUNDE = 6 * 3600;

// ---------------------------------------------------------------------------------------
// Vocabulary

struct Packung {
    const char* text;  // as it stands in the name, "2,5 kg"
    double menge;      // in the unit of the base price
};

struct Produkt {
    const char* name;
    const char* bereich;
    const char* einheit;  // unit of the base price: "kg", "l" or "Stk."
    double preis_je_einheit;
    std::vector<Packung> packungen;
};

const std::vector<Produkt>& produkte() {
    static const std::vector<Produkt> liste = {
        {"Sonnenblumenöl", "Öle & Fette", "l", 2.4, {{"5 l Kanister", 5}, {"10 l Kanister", 10}, {"1 l", 1}}},
        {"Rapsöl raffiniert", "Öle & Fette", "l", 2.1, {{"10 l Kanister", 10}, {"5 l", 5}}},
        {"Olivenöl nativ extra", "Öle & Fette", "l", 9.8, {{"5 l Kanister", 5}, {"1 l", 1}, {"0,75 l", 0.75}}},
        {"Frittierfett flüssig", "Öle & Fette", "l", 2.9, {{"10 l", 10}, {"15 l", 15}}},
        {"Butter mildgesäuert", "Molkereiprodukte", "kg", 8.9, {{"250 g", 0.25}, {"1 kg", 1}, {"5 kg Block", 5}}},
        {"Schlagsahne 30 %", "Molkereiprodukte", "l", 4.6, {{"1 l", 1}, {"5 l Bag-in-Box", 5}}},
        {"Mozzarella gerieben", "Molkereiprodukte", "kg", 7.2, {{"1 kg", 1}, {"2 kg", 2}, {"2,5 kg", 2.5}}},
        {"Gouda jung in Scheiben", "Molkereiprodukte", "kg", 8.1, {{"1 kg", 1}, {"500 g", 0.5}}},
        {"Crème fraîche", "Molkereiprodukte", "kg", 5.4, {{"1 kg", 1}, {"5 kg Eimer", 5}}},
        {"H-Milch 3,5 %", "Molkereiprodukte", "l", 1.15, {{"12 x 1 l", 12}, {"1 l", 1}}},
        {"Pommes frites 9 mm", "Tiefkühlung", "kg", 1.9, {{"2,5 kg", 2.5}, {"4 x 2,5 kg", 10}}},
        {"Kroketten", "Tiefkühlung", "kg", 2.6, {{"2,5 kg", 2.5}, {"1 kg", 1}}},
        {"Blattspinat gehackt", "Tiefkühlung", "kg", 2.2, {{"2,5 kg", 2.5}, {"1 kg", 1}}},
        {"Erbsen fein", "Tiefkühlung", "kg", 2.4, {{"2,5 kg", 2.5}, {"1 kg", 1}}},
        {"Backcamembert", "Tiefkühlung", "kg", 9.5, {{"1 kg", 1}, {"40 x 50 g", 2}}},
        {"Hähnchenbrustfilet", "Fleisch & Wurst", "kg", 8.9, {{"2,5 kg", 2.5}, {"1 kg", 1}, {"5 kg", 5}}},
        {"Schweineschnitzel", "Fleisch & Wurst", "kg", 9.9, {{"2 kg", 2}, {"5 kg", 5}}},
        {"Rinderhackfleisch", "Fleisch & Wurst", "kg", 10.5, {{"1 kg", 1}, {"2,5 kg", 2.5}}},
        {"Kochschinken in Scheiben", "Fleisch & Wurst", "kg", 12.9, {{"1 kg", 1}, {"500 g", 0.5}}},
        {"Wiener Würstchen", "Fleisch & Wurst", "kg", 8.4, {{"1 kg", 1}, {"2,5 kg", 2.5}}},
        {"Basmati-Reis", "Trockensortiment", "kg", 2.9, {{"5 kg", 5}, {"10 kg", 10}, {"1 kg", 1}}},
        {"Spaghetti", "Trockensortiment", "kg", 1.7, {{"5 kg", 5}, {"3 kg", 3}, {"500 g", 0.5}}},
        {"Penne rigate", "Trockensortiment", "kg", 1.8, {{"5 kg", 5}, {"3 kg", 3}}},
        {"Weizenmehl Type 405", "Trockensortiment", "kg", 0.9, {{"10 kg", 10}, {"25 kg Sack", 25}, {"1 kg", 1}}},
        {"Zucker fein", "Trockensortiment", "kg", 1.2, {{"10 kg", 10}, {"1 kg", 1}}},
        {"Tomaten gehackt", "Trockensortiment", "kg", 1.6, {{"2,55 kg Dose", 2.55}, {"6 x 2,55 kg", 15.3}}},
        {"Kichererbsen", "Trockensortiment", "kg", 2.1, {{"2,5 kg Dose", 2.5}, {"800 g", 0.8}}},
        {"Semmelbrösel", "Trockensortiment", "kg", 2.3, {{"5 kg", 5}, {"1 kg", 1}}},
        {"Gemüsebrühe pastös", "Gewürze & Saucen", "kg", 11.5, {{"1 kg", 1}, {"2,5 kg", 2.5}}},
        {"Rinderfond", "Gewürze & Saucen", "l", 6.9, {{"1 l", 1}, {"2,5 l", 2.5}}},
        {"Mayonnaise 80 %", "Gewürze & Saucen", "l", 4.2, {{"5 l Eimer", 5}, {"1 l", 1}}},
        {"Tomatenketchup", "Gewürze & Saucen", "l", 3.1, {{"5 l", 5}, {"875 ml", 0.875}}},
        {"Senf mittelscharf", "Gewürze & Saucen", "kg", 3.4, {{"5 kg Eimer", 5}, {"1 kg", 1}}},
        {"Pfeffer schwarz gemahlen", "Gewürze & Saucen", "kg", 24.0, {{"1 kg", 1}, {"500 g", 0.5}}},
        {"Paprika edelsüß", "Gewürze & Saucen", "kg", 19.0, {{"1 kg", 1}, {"500 g", 0.5}}},
        {"Jodsalz", "Gewürze & Saucen", "kg", 0.6, {{"25 kg Sack", 25}, {"1 kg", 1}}},
        {"Kartoffeln festkochend", "Obst & Gemüse", "kg", 1.1, {{"12,5 kg Sack", 12.5}, {"25 kg Sack", 25}}},
        {"Zwiebeln", "Obst & Gemüse", "kg", 1.0, {{"10 kg Sack", 10}, {"5 kg", 5}}},
        {"Zitronen", "Obst & Gemüse", "kg", 2.9, {{"5 kg Kiste", 5}, {"1 kg", 1}}},
        {"Eisbergsalat", "Obst & Gemüse", "Stk.", 0.99, {{"10 Stk. Kiste", 10}, {"1 Stk.", 1}}},
        {"Espresso Bohnen", "Kaffee & Tee", "kg", 17.5, {{"1 kg", 1}, {"6 x 1 kg", 6}}},
        {"Kaffee Crema Bohnen", "Kaffee & Tee", "kg", 15.2, {{"1 kg", 1}, {"8 x 1 kg", 8}}},
        {"Schwarztee Beutel", "Kaffee & Tee", "Stk.", 0.04, {{"100 Stk.", 100}, {"500 Stk.", 500}}},
        {"Kakao Instant", "Kaffee & Tee", "kg", 6.8, {{"1 kg", 1}, {"10 kg", 10}}},
        {"Mineralwasser still", "Getränke", "l", 0.45, {{"12 x 1 l", 12}, {"24 x 0,5 l", 12}}},
        {"Apfelsaft klar", "Getränke", "l", 1.35, {{"6 x 1 l", 6}, {"5 l Bag-in-Box", 5}}},
        {"Cola", "Getränke", "l", 1.25, {{"12 x 1 l", 12}, {"24 x 0,33 l", 7.92}}},
        {"Orangensaft", "Getränke", "l", 1.6, {{"6 x 1 l", 6}, {"1 l", 1}}},
        {"Servietten 3-lagig 40 x 40 cm", "Non-Food", "Stk.", 0.035, {{"250 Stk.", 250}, {"1000 Stk.", 1000}}},
        {"Alufolie 30 cm", "Non-Food", "Stk.", 9.9, {{"1 Rolle 150 m", 1}, {"3 Rollen", 3}}},
        {"Frischhaltefolie 45 cm", "Non-Food", "Stk.", 8.5, {{"1 Rolle 300 m", 1}}},
        {"Spülmittel konzentriert", "Non-Food", "l", 2.7, {{"10 l Kanister", 10}, {"1 l", 1}}},
        {"Einweghandschuhe Nitril M", "Non-Food", "Stk.", 0.06, {{"100 Stk.", 100}, {"1000 Stk.", 1000}}},
        {"Pizzakarton 32 x 32 cm", "Non-Food", "Stk.", 0.22, {{"100 Stk.", 100}, {"200 Stk.", 200}}},
    };
    return liste;
}

const std::vector<QString> MARKEN = {
    QStringLiteral("Küchenmeister"), QStringLiteral("Gastrofein"), QStringLiteral("Nordtafel"),
    QStringLiteral("Hofgut Lindenau"), QStringLiteral("Bella Cucina"), QStringLiteral("Kaffeewerk"),
    QStringLiteral("Profiküche"), QStringLiteral("Frischehof"), QStringLiteral("Alpenmolkerei"),
    QStringLiteral("Goldkorn"), QStringLiteral("Sternkoch"), QStringLiteral("Hausmarke"),
};

struct Haendler {
    const char* name;  // label of the domain
    bool netto;        // wholesale: prices without VAT
    bool markt;        // the price depends on the chosen market: sources use market profiles
    bool grundpreis;   // the shop shows a base price
    bool staffel;      // the shop shows tier prices on some pages
    const char* preis_selektor;
    double fehlerquote;
};

const std::vector<Haendler>& haendler() {
    static const std::vector<Haendler> liste = {
        {"gastrofuchs", false, false, true, true, "@price", 0.03},
        {"kuechenprofi24", false, false, true, false, ".product-price .price", 0.02},
        {"grossmarkt-nordlicht", true, true, true, true, ".price-box .price", 0.06},
        {"frischelager", true, false, false, true, "@offers.price", 0.04},
        {"hotelbedarf-direkt", false, false, true, false, "span.preis", 0.02},
        {"gastro-kontor", true, false, true, true, "@price", 0.03},
        {"vorratsprofi", false, false, true, false, ".price-current", 0.05},
        {"kochhandel", false, false, false, false, "#artikelpreis", 0.02},
        {"cateringwelt", true, false, true, true, ".product-detail-price", 0.03},
        {"fachmarkt-gastro", true, false, true, false, "@price", 0.04},
        {"tafelgut", false, false, true, false, ".price", 0.02},
        {"bistro-bedarf", false, false, false, true, "div.price-wrapper strong", 0.03},
        {"gastroversand24", false, false, true, false, "@offers.price", 0.02},
        {"feinkost-depot", false, false, true, false, ".preis-aktuell", 0.03},
        {"profikueche-shop", false, false, true, true, "@price", 0.02},
        {"grosshandel-sued", true, true, true, true, ".price--default", 0.07},
        {"gastrolieferant", true, false, false, true, ".price", 0.03},
        {"markthalle-online", false, true, true, false, "[itemprop=price]", 0.05},
        {"kuechenkontor", false, false, true, false, ".product-price", 0.02},
        {"gastro-einkauf", true, false, true, true, "@price", 0.03},
        {"vollsortiment-gastro", true, false, true, false, ".price-final", 0.04},
        {"frischekurier", false, false, true, false, "@offers.price", 0.08},
        {"gastrodiscount", false, false, true, true, ".price .value", 0.03},
        {"kantinenbedarf", true, false, false, false, "td.preis", 0.02},
        {"grossverbraucher-shop", true, false, true, true, ".product--price", 0.03},
        {"backstuben-bedarf", false, false, true, false, ".price", 0.02},
        {"getraenke-depot24", false, false, true, true, "@price", 0.03},
        {"gastrohof", false, false, true, false, "span[data-price]", 0.02},
        {"vorteilsmarkt-gastro", true, true, true, true, ".price-box .price", 0.06},
        {"kuechenlager", false, false, true, false, "@offers.price", 0.02},
    };
    return liste;
}

struct Marktprofil {
    const char* name;
    const char* ordner;
};

const std::vector<Marktprofil> MARKTPROFILE = {
    {"Markt Hamburg-Altona", "browser_markt_hamburg_altona"},
    {"Markt Berlin-Spandau", "browser_markt_berlin_spandau"},
    {"Markt München-Riem", "browser_markt_muenchen_riem"},
    {"Markt Köln-Porz", "browser_markt_koeln_porz"},
};

// States of failed readings, as the price run stores them, with their share among failures.
// The first is a page that loaded without a price.
const std::vector<QString> FEHLERTEXTE = {
    QStringLiteral("nicht gefunden"),
    vokabular::laufzustand::ZEIT.toString(),
    vokabular::laufzustand::NICHT_GEFUNDEN.mit(QStringLiteral("404")),
    vokabular::laufzustand::UNERREICHBAR.toString(),
    vokabular::laufzustand::SITZUNG_ABGELAUFEN.toString(),
    QStringLiteral("Sicherheitsabfrage des Händlers aktiv"),
};
const std::vector<double> FEHLERGEWICHTE = {45, 30, 10, 8, 4, 3};

// ---------------------------------------------------------------------------------------
// Small helpers

// Lower-case ASCII slug of a product name, umlauts spelled out.
QString slug(const QString& text) {
    QString aus;
    bool strich = false;
    for (const QChar c : text.toLower()) {
        QString teil;
        switch (c.unicode()) {
        case u'ä': teil = QStringLiteral("ae"); break;
        case u'ö': teil = QStringLiteral("oe"); break;
        case u'ü': teil = QStringLiteral("ue"); break;
        case u'ß': teil = QStringLiteral("ss"); break;
        case u'é': case u'è': case u'ê': teil = QStringLiteral("e"); break;
        case u'î': teil = QStringLiteral("i"); break;
        default:
            if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) teil = c;
        }
        if (teil.isEmpty()) {
            strich = !aus.isEmpty();
            continue;
        }
        if (strich) aus += u'-';
        strich = false;
        aus += teil;
    }
    return aus;
}

// A shelf price: to ten cents, minus one cent ("4.49", "12.99"), never below 0.19.
double ladenpreis(double x) {
    const double p = basis::runden(basis::runden(x, 1) - 0.01, 2);
    return std::max(p, 0.19);
}

QString euro(double x) { return basis::zahl_de(x, 2) + QStringLiteral(" €"); }

// Seconds of naive local wall time counted from Julian day 0, so that dates are plain
// arithmetic; formatting gives the stored ISO form.
qint64 sekunden_von(const QDate& tag, int sekunde) { return tag.toJulianDay() * 86400 + sekunde; }

QString iso(qint64 s) {
    const QDate tag = QDate::fromJulianDay(s / 86400);
    int rest = static_cast<int>(s % 86400);
    int stunde = rest / 3600;
    // The hour that the change to summer time skips (last Sunday of March, 02:xx) does
    // not exist in German local time; a reading then counts as one hour later.
    if (stunde == 2 && tag.month() == 3 && tag.dayOfWeek() == 7 && tag.day() > 24) stunde = 3;
    char puffer[24];
    std::snprintf(puffer, sizeof puffer, "%04d-%02d-%02dT%02d:%02d:%02d", tag.year(), tag.month(), tag.day(), stunde,
                  rest / 60 % 60, rest % 60);
    return QString::fromLatin1(puffer);
}

QString sha256_hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString json(const basis::Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kompakt); }

Wert text_oder_null(const std::optional<QString>& t) { return t ? Wert(*t) : Wert(); }
Wert zahl_oder_null(const std::optional<double>& x) { return x ? Wert(*x) : Wert(); }

// ---------------------------------------------------------------------------------------
// The model

struct EigenerArtikel {
    QString nummer;
    QString bezeichnung;
    QString bereich;
    QString marke;
    QString ean;
    QString hersteller_nr;
    QString inhalt;
    QString vk_basis;
    QString notiz;
    double eigener_preis = 0;
    bool wichtig = false;
    bool mwst_auto = true;
    double mwst_satz = 19;
    const Produkt* produkt = nullptr;
    double menge = 1;    // pack size in the unit of the base price
    double richtpreis = 0;  // regular pack price at an average retailer
};

// A field's last value as the reading store keeps it.
struct Feldstand {
    qint64 id = 0;
    std::optional<QString> wert;
    std::optional<double> zahl;
    std::optional<QString> vorheriger_wert;
    std::optional<double> vorherige_zahl;
    QString status = QStringLiteral("neu");

    void gelesen(const QString& neu, std::optional<double> neue_zahl) {
        if (wert && *wert != neu) {
            vorheriger_wert = wert;
            vorherige_zahl = zahl;
        }
        wert = neu;
        zahl = neue_zahl;
        status = QStringLiteral("ok");
    }
};

struct Quelle {
    explicit Quelle(quint64 saat) : zufall(saat) {}

    Zufall zufall;  // the source's own stream: its history does not depend on the others
    qint64 id = 0;
    size_t eigen = 0;  // index into the own articles
    const Haendler* shop = nullptr;
    QString url;
    QString bild_url;
    QString profil;
    double faktor = 1;
    bool grundpreis = false;
    bool staffel = false;
    int staffel_ab = 0;
    int warte_ms = 0;
    bool aktiv = true;
    QString alt_selektoren;

    // Random walk: the regular price and a running promotion.
    double untergrenze = 0, obergrenze = 0;
    double preis = 0;
    int aktion_rest = 0;
    double aktionspreis = 0;

    // Last values.
    std::optional<double> letzter_preis;
    std::optional<QString> letzter_rohtext;
    std::optional<double> vorheriger_preis;
    bool letzte_aktion = false;
    std::optional<double> streichpreis;
    QString letzte_pruefung;
    QString letzter_status = QStringLiteral("neu");
    qint64 letzte_aenderung = -1;  // run of the last price change

    Feldstand f_preis, f_grundpreis, f_staffel, f_bild;
};

class Erzeuger {
public:
    explicit Erzeuger(const ErzeugenOptionen& o) : o_(o), zufall_(o.saat) {}

    void planen();
    void schreiben(db::Datenbank& datenbank);
    Erzeugt ergebnis() const;

private:
    void profile_schreiben(db::Verbindung& con);
    void haendlereintraege_schreiben(db::Verbindung& con);
    void artikel_schreiben(db::Verbindung& con);
    void verlauf_schreiben(db::Verbindung& con);
    void letzte_werte_schreiben(db::Verbindung& con);
    void vorlagen_schreiben(db::Datenbank& datenbank);
    std::vector<Wert> lesung(Quelle& q, qint64 lauf, qint64 zeit) const;
    void lauf_berechnen(qint64 lauf, std::vector<std::vector<Wert>>& zeilen);

    const ErzeugenOptionen& o_;
    Zufall zufall_;
    std::vector<EigenerArtikel> eigene_;
    std::vector<Quelle> quellen_;
    std::vector<qint64> laufbeginn_;  // start of every run, oldest first
    qint64 felder_ = 0;
    qint64 verlaufszeilen_ = 0;
    qint64 varianten_ = 0;
};

void Erzeuger::planen() {
    const auto& katalog = produkte();
    const auto& shops = haendler();
    // Own numbers ascend with small gaps, as after years of adding and removing articles.
    qint64 nummer = 10000;
    std::vector<size_t> shopfolge(shops.size());
    quellen_.reserve(static_cast<size_t>(o_.quellen));

    while (static_cast<qint64>(quellen_.size()) < o_.quellen) {
        EigenerArtikel a;
        nummer += zufall_.ganz(1, 3);
        a.nummer = QStringLiteral("A-%1").arg(nummer);
        a.produkt = &katalog[static_cast<size_t>(zufall_.ganz(0, static_cast<qint64>(katalog.size()) - 1))];
        const Packung& pack = zufall_.waehle(a.produkt->packungen);
        a.menge = pack.menge;
        a.inhalt = QString::fromUtf8(pack.text);
        a.bezeichnung = QString::fromUtf8(a.produkt->name) + u' ' + a.inhalt;
        if (zufall_.chance(0.12)) a.bezeichnung = QStringLiteral("Bio ") + a.bezeichnung;
        a.bereich = QString::fromUtf8(a.produkt->bereich);
        if (zufall_.chance(0.9)) a.marke = zufall_.waehle(MARKEN);
        // German GS1 prefixes 400 to 440, nine more digits, the check digit.
        QString ziffern = QString::number(zufall_.ganz(400, 440));
        for (int i = 0; i < 9; ++i) ziffern += QChar(u'0' + static_cast<int>(zufall_.ganz(0, 9)));
        if (zufall_.chance(0.92)) a.ean = ean13(ziffern);
        if (!a.marke.isEmpty() && zufall_.chance(0.6))
            a.hersteller_nr = a.marke.left(2).toUpper() + QStringLiteral("-%1").arg(zufall_.ganz(10000, 99999));
        a.richtpreis = a.produkt->preis_je_einheit * a.menge * zufall_.zahl(0.8, 1.3);
        a.vk_basis = zufall_.chance(0.3) ? QStringLiteral("netto") : QStringLiteral("brutto");
        a.eigener_preis = ladenpreis(a.richtpreis * zufall_.zahl(1.05, 1.3));
        a.wichtig = zufall_.chance(0.1);
        if (zufall_.chance(0.05)) {
            a.mwst_auto = false;
            a.mwst_satz = (a.bereich == QLatin1String("Non-Food") || a.bereich == QLatin1String("Getränke")) ? 19 : 7;
        }
        if (zufall_.chance(0.03))
            a.notiz = zufall_.chance(0.5) ? QStringLiteral("Nur im Großgebinde vergleichen.")
                                          : QStringLiteral("Lieferant wechselt Verpackung, bitte prüfen.");
        const size_t eigen = eigene_.size();
        eigene_.push_back(std::move(a));
        const EigenerArtikel& e = eigene_.back();

        // One to five sources, each at another retailer.
        const qint64 offen = o_.quellen - static_cast<qint64>(quellen_.size());
        const qint64 anzahl = std::min<qint64>(offen, static_cast<qint64>(zufall_.gewichtet({20, 30, 25, 15, 10})) + 1);
        for (size_t i = 0; i < shopfolge.size(); ++i) shopfolge[i] = i;
        for (size_t i = 0; i < static_cast<size_t>(anzahl); ++i)
            std::swap(shopfolge[i], shopfolge[static_cast<size_t>(zufall_.ganz(static_cast<qint64>(i),
                                                                           static_cast<qint64>(shopfolge.size()) - 1))]);
        const QString name_slug = slug(e.bezeichnung);
        for (qint64 k = 0; k < anzahl; ++k) {
            // Streams of neighbouring sources start far apart (splitmix spreads the seed).
            Quelle q(o_.saat * 0x9e3779b97f4a7c15ULL + static_cast<quint64>(quellen_.size()) + 1);
            q.eigen = eigen;
            q.shop = &shops[shopfolge[static_cast<size_t>(k)]];
            const QString domain = QStringLiteral("www.%1.de").arg(QLatin1String(q.shop->name));
            const qint64 artikelnummer = zufall_.ganz(100000, 999999);
            q.url = QStringLiteral("https://%1/p/%2-%3").arg(domain, name_slug).arg(artikelnummer);
            q.bild_url = QStringLiteral("https://%1/media/catalog/product/%2-%3.jpg").arg(domain, name_slug).arg(artikelnummer);
            q.profil = q.shop->markt ? QString::fromUtf8(MARKTPROFILE[static_cast<size_t>(zufall_.ganz(
                                           0, static_cast<qint64>(MARKTPROFILE.size()) - 1))].name)
                                     : QStringLiteral("Standard");
            // A source sometimes sells another pack than the own article: half or double.
            if (zufall_.chance(0.07)) q.faktor = zufall_.chance(0.5) ? 0.5 : 2.0;
            q.grundpreis = q.shop->grundpreis && zufall_.chance(0.7);
            q.staffel = q.shop->staffel && zufall_.chance(0.25);
            if (q.staffel) q.staffel_ab = static_cast<int>(zufall_.waehle(std::vector<qint64>{3, 5, 6, 10, 12}));
            if (zufall_.chance(0.1)) q.warte_ms = zufall_.chance(0.5) ? 1500 : 3000;
            q.aktiv = zufall_.chance(0.97);
            if (q.shop->preis_selektor[0] != '@' && zufall_.chance(0.3))
                q.alt_selektoren = json(basis::Json::array({".price", "[itemprop=price]"}));
            const double netto = q.shop->netto ? 1 / (1 + e.mwst_satz / 100) : 1.0;
            const double start = e.richtpreis * zufall_.zahl(0.85, 1.15) * netto / q.faktor;
            q.preis = ladenpreis(start);
            q.untergrenze = start * 0.75;
            q.obergrenze = start * 1.6;
            quellen_.push_back(std::move(q));
        }
    }

    // Runs go back from the fixed newest one, a few hours to a day apart.
    laufbeginn_.resize(static_cast<size_t>(o_.verlauf));
    qint64 t = sekunden_von(STICHTAG, STICHTAG_SEKUNDE);
    for (qint64 r = o_.verlauf - 1; r >= 0; --r) {
        laufbeginn_[static_cast<size_t>(r)] = t;
        t -= zufall_.ganz(3 * 3600, 24 * 3600);
    }
}

// Shop templates for two retailers of three and search templates for every second one, so
// the retailer page meets every set-up step.
void Erzeuger::haendlereintraege_schreiben(db::Verbindung& con) {
    const QString geaendert = iso(sekunden_von(STICHTAG.addDays(-200), 10 * 3600));
    const auto& shops = haendler();
    for (size_t i = 0; i < shops.size(); ++i) {
        const QString domain = QStringLiteral("%1.de").arg(QLatin1String(shops[i].name));
        if (i % 3 != 2) {
            basis::Json felder = basis::Json::array();
            felder.push_back({{"name", "Preis"}, {"selektor", shops[i].preis_selektor}, {"selektor_alt", basis::Json::array()},
                              {"ist_preis", true}});
            felder.push_back({{"name", "Produktbild"}, {"selektor", "@image"}, {"selektor_alt", basis::Json::array()},
                              {"ist_preis", false}});
            con.ausfuehren(u"INSERT INTO shop_vorlage (domain, felder_json, geaendert_am) VALUES (?, ?, ?)",
                           {domain, basis::json_qtext(felder, basis::JsonStil::python), geaendert});
        }
        if (i % 2 == 0)
            con.ausfuehren(u"INSERT INTO shop_suche (domain, such_url, such_art, geaendert_am) VALUES (?, ?, 'url', ?)",
                           {domain, QStringLiteral("https://www.%1/suche?q={suche}").arg(domain), geaendert});
    }
}

void Erzeuger::profile_schreiben(db::Verbindung& con) {
    const QString angelegt = iso(sekunden_von(STICHTAG.addDays(-400), 9 * 3600));
    // The opening stamped "Standard" with the current time; the file is to depend on the
    // seed only.
    con.ausfuehren(u"UPDATE browserprofil SET angelegt_am = ? WHERE name = 'Standard'", {angelegt});
    for (const Marktprofil& p : MARKTPROFILE) {
        const QString name = QString::fromUtf8(p.name);
        con.ausfuehren(u"INSERT INTO browserprofil (name, ordner, beschreibung, angelegt_am) VALUES (?, ?, ?, ?)",
                       {name, QString::fromUtf8(p.ordner),
                        QStringLiteral("Marktauswahl %1").arg(name.mid(name.indexOf(u' ') + 1)), angelegt});
    }
}

void Erzeuger::artikel_schreiben(db::Verbindung& con) {
    for (Quelle& q : quellen_) {
        const EigenerArtikel& e = eigene_[q.eigen];
        con.ausfuehren(
            u"INSERT INTO artikel (eigene_nummer, nummer_schluessel, bezeichnung, bereich, browserprofil, url, warte_ms, "
            u"wichtig, eigener_preis, vk_preisbasis, mwst_satz, mwst_auto, letzte_staffel, ean, marke, hersteller_nr, "
            u"inhalt, notiz, faktor, quell_preisbasis, bild_url, aktiv) "
            u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {e.nummer, db::nummer_schluessel(e.nummer), e.bezeichnung, e.bereich, q.profil, q.url, qint64{q.warte_ms}, qint64{e.wichtig},
             e.eigener_preis, e.vk_basis, e.mwst_satz, qint64{e.mwst_auto}, qint64{q.staffel}, e.ean, e.marke,
             e.hersteller_nr, e.inhalt, e.notiz, q.faktor, QString::fromUtf8(q.shop->netto ? "netto" : "auto"),
             q.bild_url, qint64{q.aktiv}});
        q.id = con.letzte_id();

        qint64 stelle = 0;
        const auto feld = [&](Feldstand& f, const QString& name, const QString& selektor, const QString& alt,
                              bool ist_preis) {
            con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, selektor_alt, ist_preis, sortierung) "
                           u"VALUES (?, ?, ?, ?, ?, ?)",
                           {q.id, name, selektor, alt, qint64{ist_preis}, stelle++});
            f.id = con.letzte_id();
            ++felder_;
        };
        feld(q.f_preis, QStringLiteral("Preis"), QString::fromUtf8(q.shop->preis_selektor), q.alt_selektoren, true);
        if (q.grundpreis) feld(q.f_grundpreis, QStringLiteral("Grundpreis"), QStringLiteral(".base-price"), {}, false);
        if (q.staffel) feld(q.f_staffel, QStringLiteral("Staffelpreis"), QStringLiteral(".tier-prices"), {}, false);
        feld(q.f_bild, db::PRODUKTBILD_NAME, QStringLiteral("@image"), {}, false);
        // The image address is known from the moment the source is added.
        q.f_bild.wert = q.bild_url;
        q.f_bild.status = QStringLiteral("ok");
    }
}

// One reading of one source in run `lauf` at time `zeit`: moves the price on, updates the
// last values and gives the history row.
std::vector<Wert> Erzeuger::lesung(Quelle& q, qint64 lauf, qint64 zeit) const {
    const EigenerArtikel& e = eigene_[q.eigen];
    const QString zeitpunkt = iso(zeit);
    q.letzte_pruefung = zeitpunkt;

    // The price moves whether or not the page could be read.
    if (q.zufall.chance(0.05))
        q.preis = ladenpreis(std::clamp(q.preis * q.zufall.zahl(0.95, 1.08), q.untergrenze, q.obergrenze));
    bool aktion = false;
    if (q.aktion_rest > 0) {
        --q.aktion_rest;
        aktion = true;
    } else if (q.zufall.chance(0.015)) {
        q.aktion_rest = static_cast<int>(q.zufall.ganz(1, 7));
        q.aktionspreis = ladenpreis(q.preis * q.zufall.zahl(0.75, 0.9));
        aktion = true;
    }
    const double preis = aktion ? q.aktionspreis : q.preis;

    const bool fehler = q.zufall.chance(q.shop->fehlerquote);
    const QString mwst = QString::fromUtf8(q.shop->netto ? " zzgl. MwSt." : " inkl. MwSt.");
    const auto nachweis = [&](const QString& auszug) {
        basis::Json n = basis::Json::object();
        n["schema"] = 1;
        n["sha256"] = sha256_hex(q.url + u'\n' + zeitpunkt + u'\n' + auszug).toStdString();
        n["auszug"] = auszug.toStdString();
        return json(n);
    };

    if (fehler) {
        const size_t art = q.zufall.gewichtet(FEHLERGEWICHTE);
        const QString& status = FEHLERTEXTE[art];
        q.letzter_status = status;
        q.f_preis.status = status;
        if (q.grundpreis) q.f_grundpreis.status = status;
        if (q.staffel) q.f_staffel.status = status;
        if (art != 0) {
            // The page itself failed: nothing was read.
            q.f_bild.status = status;
            return {q.id, zeitpunkt, Wert(), Wert(), Wert(), status, Wert(), Wert(), qint64{0}};
        }
        // The page loaded but showed no price.
        basis::Json werte = basis::Json::object();
        werte["Preis"] = "";
        if (q.grundpreis) werte["Grundpreis"] = "";
        if (q.staffel) werte["Staffelpreis"] = "";
        werte[db::PRODUKTBILD_NAME.toStdString()] = q.bild_url.toStdString();
        q.f_bild.gelesen(q.bild_url, std::nullopt);
        return {q.id, zeitpunkt, Wert(), Wert(), Wert(), status, json(werte),
                nachweis(e.bezeichnung + QStringLiteral(" – Preis auf Anfrage")), qint64{0}};
    }

    const QString rohtext = euro(preis);
    basis::Json werte = basis::Json::object();
    werte["Preis"] = rohtext.toStdString();
    q.f_preis.gelesen(rohtext, preis);
    if (q.grundpreis) {
        const double je_einheit = basis::runden(preis * q.faktor / e.menge, 2);
        const QString text = euro(je_einheit) + u'/' + QString::fromUtf8(e.produkt->einheit);
        werte["Grundpreis"] = text.toStdString();
        q.f_grundpreis.gelesen(text, je_einheit);
    }
    if (q.staffel) {
        const double staffelpreis = ladenpreis(preis * 0.95);
        const QString text = QStringLiteral("ab %1 Stk. je ").arg(q.staffel_ab) + euro(staffelpreis);
        werte["Staffelpreis"] = text.toStdString();
        q.f_staffel.gelesen(text, staffelpreis);
    }
    werte[db::PRODUKTBILD_NAME.toStdString()] = q.bild_url.toStdString();
    q.f_bild.gelesen(q.bild_url, std::nullopt);
    if (aktion) werte["__aktionsart__"] = "aktion";

    if (q.letzter_preis && *q.letzter_preis != preis) {
        q.vorheriger_preis = q.letzter_preis;
        q.letzte_aenderung = lauf;
    }
    q.letzter_preis = preis;
    q.letzter_rohtext = rohtext;
    q.letzte_aktion = aktion;
    q.streichpreis = aktion ? std::optional<double>(q.preis) : std::nullopt;
    q.letzter_status = QStringLiteral("ok");

    return {q.id, zeitpunkt, preis, QStringLiteral("EUR"), rohtext, QStringLiteral("ok"), json(werte),
            nachweis(e.bezeichnung + u' ' + rohtext + mwst), qint64{aktion}};
}

// The rows of one run, computed on several threads: each source touches only its own
// state and random stream, so the result is the same for any number of threads.
void Erzeuger::lauf_berechnen(qint64 lauf, std::vector<std::vector<Wert>>& zeilen) {
    const qint64 n = static_cast<qint64>(quellen_.size());
    const qint64 beginn = laufbeginn_[static_cast<size_t>(lauf)];
    zeilen.resize(quellen_.size());
    const qint64 faeden = std::clamp<qint64>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::exception_ptr> fehler(static_cast<size_t>(faeden));
    std::vector<std::thread> arbeiter;
    for (qint64 k = 0; k < faeden; ++k)
        arbeiter.emplace_back([&, k] {
            try {
                for (qint64 i = k * n / faeden; i < (k + 1) * n / faeden; ++i)
                    zeilen[static_cast<size_t>(i)] = lesung(quellen_[static_cast<size_t>(i)], lauf, beginn + i * 3600 / n);
            } catch (...) {
                fehler[static_cast<size_t>(k)] = std::current_exception();
            }
        });
    for (std::thread& t : arbeiter) t.join();
    for (const std::exception_ptr& f : fehler)
        if (f) std::rethrow_exception(f);
}

// History rows, a hundred per statement: SQLite's work per statement (among it the
// AUTOINCREMENT counter) then falls on a hundred rows. The rest goes one by one.
void zeilen_einfuegen(db::Verbindung& con, const std::vector<std::vector<Wert>>& zeilen) {
    static const QString kopf = QStringLiteral("INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, rohtext, "
                                               "status, werte_json, nachweis_json, aktion) VALUES ");
    static const QString einzeln = kopf + QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    constexpr size_t BLOCK = 100;
    static const QString block = [] {
        QStringList teile;
        for (size_t i = 0; i < BLOCK; ++i) teile << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        return kopf + teile.join(u',');
    }();
    std::vector<Wert> werte;
    size_t i = 0;
    for (; i + BLOCK <= zeilen.size(); i += BLOCK) {
        werte.clear();
        for (size_t k = i; k < i + BLOCK; ++k) werte.insert(werte.end(), zeilen[k].begin(), zeilen[k].end());
        con.ausfuehren(block, werte);
    }
    if (i < zeilen.size())
        con.ausfuehren_viele(einzeln, std::vector<std::vector<Wert>>(zeilen.begin() + static_cast<std::ptrdiff_t>(i), zeilen.end()));
}

void Erzeuger::verlauf_schreiben(db::Verbindung& con) {
    if (o_.verlauf == 0) return;
    // The history indexes are built once after the rows instead of growing with every
    // insert, which takes half the time. The file then holds them densely packed, as after
    // the program's own optimisation (VACUUM); the definitions are the ones the schema
    // upkeep created, read back from the file.
    const auto indexe = con.abfrage(u"SELECT name, sql FROM sqlite_master "
                                    u"WHERE type = 'index' AND tbl_name = 'verlauf' AND sql IS NOT NULL");
    for (const db::Zeile& z : indexe)
        con.ausfuehren(QStringLiteral("DROP INDEX \"%1\"").arg(db::als_text(z[0]).replace(u'"', QStringLiteral("\"\""))));

    // Run by run, as the program appends them: the rows of one source lie spread over the
    // table, as in a file that has been in use for months. The next run is computed while
    // this one is written.
    std::vector<std::vector<Wert>> jetzt, naechste;
    lauf_berechnen(0, jetzt);
    for (qint64 lauf = 0; lauf < o_.verlauf; ++lauf) {
        std::future<void> vorarbeit;
        if (lauf + 1 < o_.verlauf)
            vorarbeit = std::async(std::launch::async, [&, lauf] { lauf_berechnen(lauf + 1, naechste); });
        zeilen_einfuegen(con, jetzt);
        verlaufszeilen_ += static_cast<qint64>(jetzt.size());
        if (vorarbeit.valid()) vorarbeit.get();
        std::swap(jetzt, naechste);
    }

    for (const db::Zeile& z : indexe) con.ausfuehren(db::als_text(z[1]));
}

void Erzeuger::letzte_werte_schreiben(db::Verbindung& con) {
    for (Quelle& q : quellen_) {
        // An unacknowledged change: the price moved in one of the last runs.
        const bool geaendert = q.letzte_aenderung >= o_.verlauf - 3 && zufall_.chance(0.7);
        con.ausfuehren(
            u"UPDATE artikel SET letzter_preis = ?, letzte_waehrung = ?, letzter_rohtext = ?, letzte_pruefung = ?, "
            u"letzter_status = ?, vorheriger_preis = ?, geaendert = ?, letzte_aktion = ?, letzter_streichpreis = ?, "
            u"letzter_aktion_text = ?, letzte_aktionsart = ? WHERE id = ?",
            {zahl_oder_null(q.letzter_preis), q.letzter_preis ? Wert(QStringLiteral("EUR")) : Wert(),
             text_oder_null(q.letzter_rohtext), q.letzte_pruefung.isEmpty() ? Wert() : Wert(q.letzte_pruefung),
             q.letzter_status, zahl_oder_null(q.vorheriger_preis), qint64{geaendert}, qint64{q.letzte_aktion},
             zahl_oder_null(q.streichpreis), q.letzte_aktion ? QStringLiteral("Aktion") : QString(),
             q.letzte_aktion ? QStringLiteral("aktion") : QStringLiteral("regulaer"), q.id});
        for (Feldstand* f : {&q.f_preis, &q.f_grundpreis, &q.f_staffel, &q.f_bild}) {
            if (!f->id) continue;
            con.ausfuehren(u"UPDATE feld SET letzter_wert = ?, letzte_zahl = ?, vorheriger_wert = ?, vorherige_zahl = ?, "
                           u"letzter_status = ? WHERE id = ?",
                           {text_oder_null(f->wert), zahl_oder_null(f->zahl), text_oder_null(f->vorheriger_wert),
                            zahl_oder_null(f->vorherige_zahl), f->status, f->id});
        }
    }
}

// Two or three template variants per retailer and the template binding of its sources, as
// the template manager meets them after months of use: a single-price layout, a tier-price
// layout where the shop shows tiers (else a promotion page read at another place), and at
// the retailers with more sources than the median a second single-price variant that is
// technically the same as the first, so that the merge plan has work. Most sources are bound
// to the variant of their layout and were checked in one of the later runs; some were never
// checked, a few have no template yet.
//
// The variants go through the store's own save, which slims the fields and judges the page
// kind, without dragging the shop template along (as a price run stores the variant of a
// repaired page): the retailers without a shop template keep having none. The binding is
// the store's own update with fixed times instead of "now", as are the variants' stamps,
// so that the file depends on the seed only. Drawn from a stream of its own, so that every
// other row of the file stays as before.
void Erzeuger::vorlagen_schreiben(db::Datenbank& datenbank) {
    const auto& shops = haendler();
    std::vector<std::vector<const Quelle*>> je_shop(shops.size());
    for (const Quelle& q : quellen_) je_shop[static_cast<size_t>(q.shop - shops.data())].push_back(&q);
    std::vector<size_t> anzahlen;
    for (const auto& liste : je_shop) anzahlen.push_back(liste.size());
    std::sort(anzahlen.begin(), anzahlen.end());
    const size_t median = anzahlen.empty() ? 0 : anzahlen[anzahlen.size() / 2];

    Zufall zufall(o_.saat * 0xd1b54a32d192ed03ULL + 0x5eed);
    const auto feld = [](const char* name, const QString& selektor, const basis::Json& alt, bool preis) {
        basis::Json f = basis::Json::object();
        f["name"] = name;
        f["selektor"] = selektor.toStdString();
        f["selektor_alt"] = alt;
        f["ist_preis"] = preis;
        return f;
    };
    const auto herkunft_von = [&](const Quelle* q) {
        basis::Json h = basis::Json::object();
        h["id"] = q->id;
        h["eigene_nummer"] = eigene_[q->eigen].nummer.toStdString();
        h["url"] = q->url.toStdString();
        return h;
    };
    // A check time: during one of the last 60 runs, or some days before the newest run
    // when the file has no history.
    const auto pruefzeit = [&]() {
        if (laufbeginn_.empty())
            return iso(sekunden_von(STICHTAG, STICHTAG_SEKUNDE) - zufall.ganz(1, 60) * 86400 - zufall.ganz(0, 3599));
        const qint64 erster = std::max<qint64>(0, static_cast<qint64>(laufbeginn_.size()) - 60);
        const qint64 lauf = zufall.ganz(erster, static_cast<qint64>(laufbeginn_.size()) - 1);
        return iso(laufbeginn_[static_cast<size_t>(lauf)] + zufall.ganz(0, 3599));
    };

    db::Arbeitseinheit einheit(datenbank.con);
    std::vector<std::vector<Wert>> bindungen;
    for (size_t i = 0; i < shops.size(); ++i) {
        const Haendler& h = shops[i];
        const std::vector<const Quelle*>& quellen = je_shop[i];
        const QString domain = QStringLiteral("%1.de").arg(QLatin1String(h.name));
        const QString preis = QString::fromUtf8(h.preis_selektor);
        // The price by the shop's way with two page positions to fall back on; the
        // designation from the page heading, which tells another product's page.
        const basis::Json alt = basis::Json::array({".price", "[itemprop=price]"});
        const basis::Json bezeichnung =
            feld("Bezeichnung beim Händler", QStringLiteral("h1.product-title"), basis::Json::array(), false);
        const basis::Json bild = feld("Produktbild", QStringLiteral("@image"), basis::Json::array(), false);
        const basis::Json grundpreis = feld("Grundpreis", QStringLiteral(".base-price"), basis::Json::array(), false);
        const bool zweite = quellen.size() > median;

        struct Plan {
            QString name;
            basis::Json felder;
            const Quelle* herkunft;
        };
        std::vector<Plan> plaene;
        const auto erste_mit = [&](auto passt) -> const Quelle* {
            for (const Quelle* q : quellen)
                if (passt(*q)) return q;
            return quellen.empty() ? nullptr : quellen.front();
        };
        basis::Json einzel = basis::Json::array({feld("Preis", preis, alt, true), bezeichnung});
        if (h.grundpreis) einzel.push_back(grundpreis);
        einzel.push_back(bild);
        plaene.push_back({QStringLiteral("Einzelpreis"), einzel, erste_mit([](const Quelle& q) { return !q.staffel; })});
        if (h.staffel) {
            basis::Json staffel = basis::Json::array({feld("Preis", preis, alt, true), bezeichnung});
            if (h.grundpreis) staffel.push_back(grundpreis);
            staffel.push_back(feld("Staffelpreis", QStringLiteral(".tier-prices"), basis::Json::array(), false));
            staffel.push_back(bild);
            plaene.push_back({QStringLiteral("Staffelpreis"), staffel, erste_mit([](const Quelle& q) { return q.staffel; })});
        } else {
            plaene.push_back({QStringLiteral("Aktionsseite"),
                              basis::Json::array({feld("Preis", QStringLiteral(".special-price .price"),
                                                       basis::Json::array({".old-price + .price"}), true),
                                                  bild}),
                              erste_mit([](const Quelle& q) { return !q.grundpreis; })});
        }
        if (zweite) {
            // Saved again from another article under a new name: the same page positions of
            // price and designation, without the fall-backs.
            const QString seitenweg = h.preis_selektor[0] == '@' ? QStringLiteral("[itemprop=price]") : preis;
            basis::Json nochmal =
                basis::Json::array({feld("Preis", seitenweg, basis::Json::array(), true), bezeichnung, bild});
            const Quelle* von = erste_mit([](const Quelle& q) { return !q.staffel && !q.grundpreis; });
            plaene.push_back({QStringLiteral("Einzelpreis 2"), nochmal, von});
        }

        // Stamps: the first variant when the retailer was set up, the others later; some
        // were changed afterwards.
        const qint64 eingerichtet = sekunden_von(STICHTAG.addDays(-380 + static_cast<qint64>(i) * 5), 9 * 3600);
        for (size_t k = 0; k < plaene.size(); ++k) {
            const Plan& p = plaene[k];
            const std::optional<basis::Json> herkunft =
                p.herkunft ? std::optional<basis::Json>(herkunft_von(p.herkunft)) : std::nullopt;
            const QString name = datenbank.variante_speichern(domain, p.name, p.felder, QString(), herkunft, false);
            if (name != p.name)
                throw basis::Laufzeitfehler(QStringLiteral("Die Vorlage „%1“ für %2 wurde nicht gespeichert.").arg(p.name, domain));
            const qint64 angelegt = eingerichtet + static_cast<qint64>(k) * 41 * 86400 + static_cast<qint64>(k) * 1800;
            const qint64 geaendert = (i + k) % 3 == 0 ? angelegt + (20 + static_cast<qint64>(i)) * 86400 : angelegt;
            datenbank.con.ausfuehren(u"UPDATE vorlage_variante SET angelegt_am = ?, geaendert_am = ? WHERE domain = ? AND name = ?",
                                     {iso(angelegt), iso(geaendert), domain, name});
            ++varianten_;
        }

        for (const Quelle* q : quellen) {
            QString name;
            QString geprueft;
            if (!zufall.chance(0.06)) {
                if (q->staffel)
                    name = QStringLiteral("Staffelpreis");
                else if (zweite && !q->grundpreis && zufall.chance(0.4))
                    name = QStringLiteral("Einzelpreis 2");
                else if (!h.staffel && zufall.chance(0.08))
                    name = QStringLiteral("Aktionsseite");
                else
                    name = QStringLiteral("Einzelpreis");
                if (zufall.chance(0.82)) geprueft = pruefzeit();
            }
            bindungen.push_back({name, geprueft, q->id});
        }
    }
    datenbank.con.ausfuehren_viele(u"UPDATE artikel SET vorlage_name = ?, vorlage_geprueft = ? WHERE id = ?", bindungen);
    einheit.abschliessen();
}

void Erzeuger::schreiben(db::Datenbank& datenbank) {
    db::Verbindung& con = datenbank.con;
    db::Transaktion t(con);
    profile_schreiben(con);
    haendlereintraege_schreiben(con);
    artikel_schreiben(con);
    verlauf_schreiben(con);
    letzte_werte_schreiben(con);
    if (!laufbeginn_.empty())
        con.ausfuehren(u"UPDATE einstellungen SET wert = ? WHERE schluessel = 'letzter_lauf'",
                       {iso(laufbeginn_.back() + 3600)});
    t.fertig();
    con.commit();
    // After the rest: the store's variant functions commit on their own, which would end
    // the transaction above early.
    vorlagen_schreiben(datenbank);
}

Erzeugt Erzeuger::ergebnis() const {
    Erzeugt e;
    e.eigene_artikel = static_cast<qint64>(eigene_.size());
    e.quellen = static_cast<qint64>(quellen_.size());
    e.felder = felder_;
    e.verlaufszeilen = verlaufszeilen_;
    std::vector<const Haendler*> shops;
    for (const Quelle& q : quellen_) shops.push_back(q.shop);
    std::sort(shops.begin(), shops.end());
    e.haendler = std::unique(shops.begin(), shops.end()) - shops.begin();
    e.profile = 1 + static_cast<qint64>(MARKTPROFILE.size());
    e.varianten = varianten_;
    return e;
}

void dateien_entfernen(const QString& datei) {
    for (const QString& endung : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(datei + endung);
}

}  // namespace

Erzeugt erzeugen(const ErzeugenOptionen& optionen) {
    const QFileInfo info(optionen.datei);
    if (info.exists() || info.isSymLink())
        throw basis::Eingabefehler(
            QStringLiteral("Die Datei „%1“ gibt es schon; erzeugt wird nur eine neue Datei.").arg(optionen.datei));

    QElapsedTimer uhr;
    uhr.start();
    Erzeuger erzeuger(optionen);
    erzeuger.planen();
    try {
        {
            db::Datenbank datenbank(optionen.datei);
            // Only this connection: a large page cache keeps the one big transaction in
            // memory; neither setting is stored in the file.
            datenbank.con.ausfuehren(u"PRAGMA cache_size = -524288");
            // A file left half-written by a crash is removed anyway: no waiting for the disk.
            datenbank.con.ausfuehren(u"PRAGMA synchronous = OFF");
            erzeuger.schreiben(datenbank);
            datenbank.schliessen();
        }
        // The next start of the program: its opening settles whatever it would add, so
        // that every opening measured later is a repeated one.
        db::Datenbank naechster(optionen.datei);
        const auto [xlsx, csv] = importtabellen_pfade(optionen.datei);
        importtabellen_schreiben(naechster, xlsx, csv, optionen.importzeilen > 0 ? optionen.importzeilen : IMPORT_ZEILEN);
        naechster.schliessen();
    } catch (...) {
        dateien_entfernen(optionen.datei);
        throw;
    }
    Erzeugt e = erzeuger.ergebnis();
    e.sekunden = static_cast<double>(uhr.elapsed()) / 1000;
    e.bytes = QFileInfo(optionen.datei).size();
    return e;
}

QString zusammenfassung(const Erzeugt& e, const QString& datei) {
    return QStringLiteral("%1: %2 eigene Artikel, %3 Quellen, %4 Felder, %5 Verlaufszeilen, %6 Händler, "
                          "%7 Vorlagen, %8 Browserprofile, %9 MB in %10 s")
        .arg(datei, basis::ganz_de(e.eigene_artikel), basis::ganz_de(e.quellen), basis::ganz_de(e.felder),
             basis::ganz_de(e.verlaufszeilen), basis::ganz_de(e.haendler), basis::ganz_de(e.varianten),
             basis::ganz_de(e.profile), basis::zahl_de(static_cast<double>(e.bytes) / (1024.0 * 1024.0), 1))
        .arg(basis::zahl_de(e.sekunden, 1));
}

}  // namespace bench
