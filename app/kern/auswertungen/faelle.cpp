#include "auswertungen/faelle.h"

#include "basis/nebeneinander.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/stammdatengrenzen.h"
#include "sprache/sprache.h"

#include <QCryptographicHash>
#include <QHash>

#include <algorithm>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <cmath>
#include <utility>

using sprache::t;

namespace auswertungen {

namespace {

basis::Json text_json(const QString& text) { return basis::Json(text.toStdString()); }

QString json_als_text(const basis::Json& wert) {
    return wert.is_string() ? QString::fromStdString(wert.get<std::string>()) : QString();
}

// A stored value as an SQL-free JSON value: numbers stay numbers, other values become text.
basis::Json wert_json(const db::Wert& wert) {
    if (db::ist_null(wert)) return nullptr;
    if (db::ist_ganz(wert)) return std::get<qint64>(wert);
    if (db::ist_zahl(wert)) return std::get<double>(wert);
    return text_json(db::als_text(wert));
}

// ISO local time as the first-seen map keeps it: to the second, with the fraction when there is one.
QString iso_form(const QDateTime& zeit) {
    return zeit.time().msec() != 0 ? basis::iso_mikro(zeit) : basis::iso_sekunden(zeit);
}

// The first-seen form of a readable time text: ISO local time, to the second, with the
// fraction when there is one. A text already in that form is taken as it is, without a trip
// through the time zone (the cost of the derivation lay there).
std::optional<QString> zeit_normal(const QString& text) {
    const auto ziffern = [&](qsizetype von, qsizetype n) {
        int wert = 0;
        for (qsizetype i = von; i < von + n; ++i) {
            const char16_t z = text[i].unicode();
            if (z < u'0' || z > u'9') return -1;
            wert = wert * 10 + (z - u'0');
        }
        return wert;
    };
    if ((text.size() == 19 || text.size() == 26) && text[4] == u'-' && text[7] == u'-' && text[10] == u'T' &&
        text[13] == u':' && text[16] == u':' && (text.size() == 19 || text[19] == u'.')) {
        const int jahr = ziffern(0, 4), monat = ziffern(5, 2), tag = ziffern(8, 2);
        const int stunde = ziffern(11, 2), minute = ziffern(14, 2), sekunde = ziffern(17, 2);
        const bool bruch_ok = text.size() == 19 || ziffern(20, 6) >= 0;
        if (jahr > 0 && bruch_ok && QDate::isValid(jahr, monat, tag) && QTime::isValid(stunde, minute, sekunde))
            return text;
    }
    const auto zeit = zeitwert(text);
    if (!zeit) return std::nullopt;
    return iso_form(*zeit);
}

// A JSON object as a list with an index: nlohmann's ordered object looks names up one by
// one, which makes a map of thousands of first-seen times quadratic to work on. The entries
// point into the object they were read from (which must outlive the list); only new and
// changed values are held here.
struct Namenskarte {
    struct Eintrag {
        std::string_view name;
        const basis::Json* alt = nullptr;  // the value read, unless `neu` replaced it
        basis::Json neu;
        bool ersetzt = false;
        bool gesehen = false;  // named in the running derivation
        const basis::Json& wert() const { return ersetzt ? neu : *alt; }
    };
    std::vector<Eintrag> eintraege;
    std::unordered_map<std::string_view, std::size_t> index;
    std::deque<std::string> neue_namen;  // names of added entries; a deque keeps the views valid

    explicit Namenskarte(const basis::Json& karte) {
        if (!karte.is_object()) return;
        eintraege.reserve(karte.size());
        index.reserve(karte.size());
        for (auto it = karte.begin(); it != karte.end(); ++it) {
            const std::string& name = it.key();
            const auto [platz, neu] = index.try_emplace(std::string_view(name), eintraege.size());
            // Parsing keeps the last of duplicate names, so there are none; kept safe anyway.
            if (!neu) {
                eintraege[platz->second].alt = &it.value();
                continue;
            }
            Eintrag e;
            e.name = name;
            e.alt = &it.value();
            eintraege.push_back(std::move(e));
        }
    }
    Eintrag* finden(std::string_view name) {
        const auto it = index.find(name);
        return it != index.end() ? &eintraege[it->second] : nullptr;
    }
    const basis::Json* wert(std::string_view name) const {
        const auto it = index.find(name);
        return it != index.end() ? &eintraege[it->second].wert() : nullptr;
    }
    Eintrag& setzen(std::string_view name, basis::Json wert) {
        Eintrag* e = finden(name);
        if (!e) {
            neue_namen.emplace_back(name);
            Eintrag neu;
            neu.name = neue_namen.back();
            index.emplace(neu.name, eintraege.size());
            eintraege.push_back(std::move(neu));
            e = &eintraege.back();
        }
        e->neu = std::move(wert);
        e->ersetzt = true;
        return *e;
    }
    basis::Json als_json() const {
        basis::Json karte = basis::Json::object();
        // The names are unique: appended as they stand, without the object's search per name.
        auto& objekt = karte.get_ref<basis::Json::object_t&>();
        objekt.reserve(eintraege.size());
        for (const Eintrag& e : eintraege) objekt.emplace_back(std::string(e.name), e.wert());
        return karte;
    }
};

// Oldest unseen entries out until ENTSTEHUNGEN_BEHALTEN remain; nothing below the limit.
void beschneiden(Namenskarte& karte) {
    if (karte.eintraege.size() <= ENTSTEHUNGEN_GRENZE) return;
    std::vector<std::size_t> kandidaten;
    for (std::size_t i = 0; i < karte.eintraege.size(); ++i)
        if (!karte.eintraege[i].gesehen) kandidaten.push_back(i);
    static const std::string leer;
    const auto text = [&](std::size_t i) -> const std::string& {
        const basis::Json& w = karte.eintraege[i].wert();
        return w.is_string() ? w.get_ref<const std::string&>() : leer;
    };
    // Oldest first; equal times keep the map's order. Byte order of UTF-8 is code point order.
    std::stable_sort(kandidaten.begin(), kandidaten.end(), [&](std::size_t a, std::size_t b) { return text(a) < text(b); });
    const std::size_t zu_viel = karte.eintraege.size() - ENTSTEHUNGEN_BEHALTEN;
    std::vector<bool> weg(karte.eintraege.size(), false);
    for (std::size_t n = 0; n < zu_viel && n < kandidaten.size(); ++n) weg[kandidaten[n]] = true;
    std::vector<Namenskarte::Eintrag> bleiben;
    bleiben.reserve(karte.eintraege.size());
    for (std::size_t i = 0; i < karte.eintraege.size(); ++i)
        if (!weg[i]) bleiben.push_back(std::move(karte.eintraege[i]));
    karte.eintraege = std::move(bleiben);
    karte.index.clear();
    for (std::size_t i = 0; i < karte.eintraege.size(); ++i) karte.index.emplace(karte.eintraege[i].name, i);
}

// signatur_name as UTF-8 bytes, without the detours through QByteArray and QString.
std::string signatur_name_roh(const QString& signatur) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(signatur.toUtf8());
    const QByteArrayView summe = hash.resultView();
    static constexpr char ZIFFERN[] = "0123456789abcdef";
    std::string hex(static_cast<std::size_t>(summe.size()) * 2, '0');
    for (qsizetype i = 0; i < summe.size(); ++i) {
        const auto b = static_cast<unsigned char>(summe[i]);
        hex[static_cast<std::size_t>(2 * i)] = ZIFFERN[b >> 4];
        hex[static_cast<std::size_t>(2 * i + 1)] = ZIFFERN[b & 0xF];
    }
    return hex;
}

// Whether a stored value is the text `wert`.
bool ist_text(const basis::Json* gespeichert, const QString& wert) {
    if (!gespeichert || !gespeichert->is_string()) return false;
    const std::string& text = gespeichert->get_ref<const std::string&>();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())) == wert;
}

// A small list is searched as it stands; from this many entries on a set keeps the search short.
constexpr qsizetype LISTE_MIT_MENGE_AB = 12;

// Adds `text` to `liste` unless it holds it already; `menge` mirrors a long list.
bool neu_aufnehmen(QStringList& liste, QSet<QString>& menge, const QString& text) {
    if (liste.size() < LISTE_MIT_MENGE_AB) {
        if (liste.contains(text)) return false;
        liste << text;
        if (liste.size() == LISTE_MIT_MENGE_AB) menge = QSet<QString>(liste.cbegin(), liste.cend());
        return true;
    }
    if (menge.contains(text)) return false;
    menge.insert(text);
    liste << text;
    return true;
}

// A reason text whose placeholders ("{name}") are found once, then filled in one pass per
// case: a period may hold tens of thousands of price changes. That gives what replacing one
// name after the other gives as long as neither the text around the placeholders nor a value
// holds a brace; otherwise the names are replaced one after the other.
class Vorlage {
public:
    Vorlage(QString text, std::initializer_list<const char*> namen) : text_(std::move(text)) {
        for (const char* name : namen) schluessel_.push_back(u'{' + QLatin1String(name) + u'}');
        qsizetype i = 0;
        while (true) {
            qsizetype naechste = -1;
            int platz = -1;
            for (std::size_t k = 0; k < schluessel_.size(); ++k) {
                const qsizetype p = text_.indexOf(schluessel_[k], i);
                if (p >= 0 && (naechste < 0 || p < naechste)) {
                    naechste = p;
                    platz = static_cast<int>(k);
                }
            }
            if (naechste < 0) break;
            stuecke_.push_back({text_.mid(i, naechste - i), platz});
            i = naechste + schluessel_[static_cast<std::size_t>(platz)].size();
        }
        rest_ = text_.mid(i);
        einfach_ = !klammer(rest_);
        for (const Stueck& s : stuecke_) einfach_ = einfach_ && !klammer(s.davor);
    }

    // The values in the order of the names.
    QString fuellen(std::initializer_list<QString> werte) const {
        const QString* wert = werte.begin();
        bool einfach = einfach_;
        for (const QString& w : werte) einfach = einfach && !klammer(w);
        if (!einfach) {
            QString text = text_;
            for (std::size_t k = 0; k < schluessel_.size() && k < werte.size(); ++k)
                text.replace(schluessel_[k], wert[k]);
            return text;
        }
        QString ergebnis;
        ergebnis.reserve(text_.size() + 32);
        for (const Stueck& s : stuecke_) {
            ergebnis += s.davor;
            if (static_cast<std::size_t>(s.platz) < werte.size()) ergebnis += wert[s.platz];
        }
        ergebnis += rest_;
        return ergebnis;
    }

private:
    static bool klammer(const QString& text) { return text.contains(u'{') || text.contains(u'}'); }
    struct Stueck {
        QString davor;
        int platz = 0;
    };
    QString text_;
    std::vector<QString> schluessel_;
    std::vector<Stueck> stuecke_;
    QString rest_;
    bool einfach_ = true;
};

// One finding of a derivation, with what it says worked out.
struct Befund {
    QString kennung;
    QString schluessel;  // fallschluessel(kennung)
    QString bezeichnung;
    const QString* problem = nullptr;
    QString grund;
    double rang = 0.0;
    int status = 0;
    QString signatur;
    std::string name;                  // signatur_name_roh(signatur)
    std::optional<QString> quellzeit;  // the source time in first-seen form, when readable
};

}  // namespace

QString fallschluessel(const QString& kennung) { return db::nummer_schluessel(kennung); }

const char* fallrolle(int status) { return status == 2 ? "fehler" : status == 1 ? "warnung" : "akzent"; }

int befundstufe(double prozent) {
    const double betrag = std::fabs(prozent);
    if (betrag >= 20) return 2;
    if (betrag >= 10) return 1;
    return 0;
}

QList<Auffaelligkeit> auffaelligkeiten(const db::MarktpositionErgebnis& mp, const Preisereignisse& ev) {
    // By the own-number key; of two rows with one key the later counts.
    std::map<QString, const db::MarktpositionZeile*> markt;
    for (const db::MarktpositionZeile& z : mp.details) markt.insert_or_assign(db::nummer_schluessel(z.eigene_nummer), &z);

    // First the best event of every key, by index; the records are copied once at the end.
    struct Bester {
        std::size_t ereignis;
        const db::MarktpositionZeile* markt;
        double punkte;
    };
    std::vector<Bester> beste;
    std::unordered_map<qint64, std::size_t> nach_id;  // source id -> index in `beste`
    QHash<QString, std::size_t> nach_nummer;          // own number -> index in `beste`
    QHash<QString, const db::MarktpositionZeile*> markt_je_nummer;
    for (std::size_t i = 0; i < ev.size(); ++i) {
        const benachrichtigungen::Preisereignis& e = ev[i];
        const db::MarktpositionZeile* satz = nullptr;
        if (!e.eigene_nummer.isEmpty()) {
            auto gefunden = markt_je_nummer.constFind(e.eigene_nummer);
            if (gefunden == markt_je_nummer.constEnd()) {
                const auto treffer = markt.find(db::nummer_schluessel(e.eigene_nummer));
                gefunden = markt_je_nummer.insert(e.eigene_nummer, treffer != markt.end() ? treffer->second : nullptr);
            }
            satz = *gefunden;
        }
        const double punkte = std::max(std::fabs(e.prozent), satz ? std::fabs(satz->abstand_prozent.value_or(0.0)) : 0.0);
        std::size_t stelle = beste.size();
        bool neu = true;
        if (e.artikel_id) {
            const auto [it, eingefuegt] = nach_id.try_emplace(e.artikel_id, beste.size());
            stelle = it->second;
            neu = eingefuegt;
        } else if (!e.eigene_nummer.isEmpty()) {
            const auto it = nach_nummer.constFind(e.eigene_nummer);
            if (it != nach_nummer.constEnd()) {
                stelle = *it;
                neu = false;
            } else {
                nach_nummer.insert(e.eigene_nummer, beste.size());
            }
        }  // else a key of its own: "ereignis-" and its position
        if (neu)
            beste.push_back({i, satz, punkte});
        else if (punkte > beste[stelle].punkte)
            beste[stelle] = {i, satz, punkte};
    }
    std::stable_sort(beste.begin(), beste.end(), [](const Bester& a, const Bester& b) { return a.punkte > b.punkte; });
    QList<Auffaelligkeit> liste;
    liste.reserve(static_cast<qsizetype>(beste.size()));
    for (const Bester& b : beste) {
        Auffaelligkeit a;
        a.ereignis = ev[b.ereignis];
        if (b.markt) a.markt = *b.markt;
        a.punkte = b.punkte;
        liste.append(std::move(a));
    }
    return liste;
}

basis::Json fallkarte_lesen(const QString& gespeichert) {
    const QString text = gespeichert.isEmpty() ? QStringLiteral("{}") : gespeichert;
    const std::optional<basis::Json> wert = basis::json_versuchen(text.toStdString());
    if (!wert || !wert->is_object()) return basis::Json::object();
    return *wert;
}

basis::Json fallkarte(db::Datenbank& db, const QString& schluessel) {
    return fallkarte_lesen(db.einstellung(schluessel, QStringLiteral("{}")));
}

void fallkarte_schreiben(db::Datenbank& db, const QString& schluessel, const basis::Json& karte) {
    QString text = basis::json_qtext(karte, basis::JsonStil::kompakt);
    // A setting holds no more than a restore takes: the oldest entries go first (the map keeps
    // the order its entries were last set in).
    if (text.size() > db::LANGTEXT_HOECHSTENS && karte.is_object()) {
        basis::Json kurz = karte;
        while (text.size() > db::LANGTEXT_HOECHSTENS && !kurz.empty()) {
            const qsizetype je_eintrag = std::max<qsizetype>(1, text.size() / qsizetype(kurz.size()));
            const qsizetype weg = std::min<qsizetype>(qsizetype(kurz.size()),
                                                      (text.size() - db::LANGTEXT_HOECHSTENS) / je_eintrag + 1);
            basis::Json rest = basis::Json::object();
            auto& paare = static_cast<basis::Json::object_t::Container&>(rest.get_ref<basis::Json::object_t&>());
            paare.reserve(kurz.size() - size_t(weg));
            qsizetype stelle = 0;
            for (auto it = kurz.begin(); it != kurz.end(); ++it, ++stelle)
                if (stelle >= weg) paare.emplace_back(it.key(), std::move(it.value()));
            kurz = std::move(rest);
            text = basis::json_qtext(kurz, basis::JsonStil::kompakt);
        }
    }
    db.einstellung_setzen(schluessel, text);
}

QString signatur_name(const QString& signatur) { return QString::fromStdString(signatur_name_roh(signatur)); }

std::optional<QDateTime> zeitwert(const QString& text) {
    const QString rein = basis::trimmen(text);
    if (rein.isEmpty()) return std::nullopt;
    std::optional<QDateTime> zeit = basis::iso_lesen(rein);
    if (!zeit || !zeit->isValid()) return std::nullopt;
    if (zeit->timeSpec() != Qt::LocalTime) zeit = zeit->toLocalTime();
    return zeit;
}

void entstehungen_beschneiden(basis::Json& karte, const QSet<QString>& gesehen) {
    if (!karte.is_object() || karte.size() <= ENTSTEHUNGEN_GRENZE) return;
    const basis::Json gelesen = std::move(karte);
    Namenskarte liste(gelesen);
    for (Namenskarte::Eintrag& e : liste.eintraege)
        e.gesehen = gesehen.contains(QString::fromUtf8(e.name.data(), static_cast<qsizetype>(e.name.size())));
    beschneiden(liste);
    karte = liste.als_json();
}

Fallableitung faelle_ableiten(const db::MarktpositionErgebnis& mp, const QList<Auffaelligkeit>& auffaellig,
                              const std::function<QString(const QString&)>& gruppenstand,
                              const basis::Json& entstehungen_gelesen, const basis::Json& quittierungen,
                              const std::map<QString, QString>& farben, const Fallformate& formate,
                              const std::optional<QDateTime>& jetzt) {
    const QString jetzt_text = basis::iso_sekunden(jetzt ? *jetzt : basis::jetzt());
    Namenskarte entstehungen(entstehungen_gelesen);
    const Namenskarte quittiert(quittierungen);
    bool geaendert = false;

    // Translated once: a period may hold tens of thousands of price changes.
    const QString vk_pruefen = t("VK prüfen"), markt_fehlt = t("Marktpreis fehlt"), aenderung = t("Preisänderung prüfen");
    const Vorlage vk_grund(t("Eigener VK {vk} · Marktmitte {markt} · {abstand}"), {"vk", "markt", "abstand"});
    const QString fehlt_grund = t("Keine aktuelle Händlerquelle im gewählten Zeitraum und Filter.");
    const Vorlage aenderung_grund(t("{haendler}: {vorher} → {jetzt} · {prozent}"),
                                  {"haendler", "vorher", "jetzt", "prozent"});
    const QString kritisch = t("Kritisch"), warnung = t("Warnung"), beobachten = t("Beobachten");

    // The findings in the order the cases take them up: own prices above the market, articles
    // without a market price, price changes. What each one says needs nothing of the cases and
    // is the bulk of the work, so it is worked out first, side by side.
    std::vector<const db::MarktpositionZeile*> vk_zeilen;
    for (const db::MarktpositionZeile& z : mp.details)
        if (z.lage == QLatin1String("darueber")) vk_zeilen.push_back(&z);
    std::vector<const benachrichtigungen::Preisereignis*> aenderungen;
    for (const Auffaelligkeit& a : auffaellig)
        if (a.ereignis.prozent != 0) aenderungen.push_back(&a.ereignis);
    const std::size_t luecken = mp.ohne_markt_details.size();
    std::vector<Befund> befunde(vk_zeilen.size() + luecken + aenderungen.size());
    basis::nebeneinander(befunde.size(), [&](std::size_t i) {
        Befund& b = befunde[i];
        if (i < vk_zeilen.size()) {
            const db::MarktpositionZeile& z = *vk_zeilen[i];
            const double abstand = std::fabs(z.abstand_prozent.value_or(0.0));
            b.status = befundstufe(abstand);
            b.rang = b.status * 1000 + abstand;
            b.kennung = z.eigene_nummer;
            b.bezeichnung = z.bezeichnung;
            b.problem = &vk_pruefen;
            b.grund = vk_grund.fuellen(
                {formate.geld(z.eigener_preis), formate.geld(z.markt_median), formate.proz(z.abstand_prozent)});
            basis::Json werte = basis::Json::array();
            werte.push_back(z.eigener_preis);
            werte.push_back(z.markt_median);
            werte.push_back(z.abstand_prozent ? basis::Json(*z.abstand_prozent) : basis::Json(nullptr));
            b.signatur = QStringLiteral("vk:") + basis::json_qtext(werte, basis::JsonStil::kompakt);
        } else if (i < vk_zeilen.size() + luecken) {
            const db::MarktpositionLuecke& l = mp.ohne_markt_details[i - vk_zeilen.size()];
            b.status = 1;
            b.rang = 1500;
            b.kennung = l.eigene_nummer;
            b.bezeichnung = l.bezeichnung;
            b.problem = &markt_fehlt;
            b.grund = fehlt_grund;
            b.signatur = QStringLiteral("markt-fehlt:") + gruppenstand(l.eigene_nummer);
        } else {
            const benachrichtigungen::Preisereignis& e = *aenderungen[i - vk_zeilen.size() - luecken];
            const double betrag = std::fabs(e.prozent);
            b.status = befundstufe(betrag);
            b.rang = b.status * 1000 + betrag;
            b.kennung = e.eigene_nummer.isEmpty() ? QString::number(e.artikel_id) : e.eigene_nummer;
            b.bezeichnung = e.bezeichnung;
            b.problem = &aenderung;
            b.grund = aenderung_grund.fuellen(
                {e.shop.isEmpty() ? QStringLiteral("\u2014") : e.shop, formate.geld(e.vorher), formate.geld(e.jetzt),
                 formate.proz(e.prozent)});
            basis::Json werte = basis::Json::array();
            werte.push_back(e.artikel_id);
            werte.push_back(e.zeitpunkt.toStdString());
            werte.push_back(e.vorher);
            werte.push_back(e.jetzt);
            b.signatur = QStringLiteral("aenderung:") + basis::json_qtext(werte, basis::JsonStil::kompakt);
            b.quellzeit = zeit_normal(e.zeitpunkt);
        }
        if (b.kennung.isEmpty()) return;
        b.schluessel = fallschluessel(b.kennung);
        b.name = signatur_name_roh(b.signatur);
    });

    // The first-seen time of a finding's signature: a readable source time wins, else the
    // stored time, else now.
    auto entstanden = [&](const Befund& b) {
        Namenskarte::Eintrag* eintrag = entstehungen.finden(b.name);
        const basis::Json* gespeichert = eintrag ? &eintrag->wert() : nullptr;
        QString wert;
        if (b.quellzeit) {
            wert = *b.quellzeit;
        } else {
            wert = gespeichert ? json_als_text(*gespeichert) : QString();
            if (!zeit_normal(wert)) wert = jetzt_text;
        }
        if (!ist_text(gespeichert, wert)) {
            eintrag = &entstehungen.setzen(b.name, wert.toStdString());
            geaendert = true;
        }
        eintrag->gesehen = true;
        return wert;
    };

    std::vector<Handlungsfall> faelle;
    std::vector<QString> schluessel_je_fall;
    std::unordered_map<QString, std::size_t> fall_je_schluessel;
    std::vector<QStringList> zeiten;  // per case: first-seen time of each signature
    // Per case, what it holds already, once its lists grow long: an article with many price
    // changes has many of each.
    std::vector<QSet<QString>> hat_signatur, hat_grund;
    QHash<QString, std::size_t> fall_je_kennung;

    for (const Befund& b : befunde) {
        if (b.kennung.isEmpty()) continue;
        auto bekannt = fall_je_kennung.constFind(b.kennung);
        if (bekannt == fall_je_kennung.constEnd()) {
            auto [platz, neu] = fall_je_schluessel.try_emplace(b.schluessel, faelle.size());
            if (neu) {
                Handlungsfall f;
                f.kennung = b.kennung;
                f.bezeichnung = b.bezeichnung.isEmpty() ? QStringLiteral("\u2014") : b.bezeichnung;
                f.rang = b.rang;
                f.status = b.status;
                faelle.push_back(std::move(f));
                schluessel_je_fall.push_back(b.schluessel);
                zeiten.emplace_back();
                hat_signatur.emplace_back();
                hat_grund.emplace_back();
            }
            bekannt = fall_je_kennung.insert(b.kennung, platz->second);
        }
        const std::size_t stelle = *bekannt;
        Handlungsfall& f = faelle[stelle];
        if (!f.probleme.contains(*b.problem)) f.probleme << *b.problem;
        if (!b.grund.isEmpty()) neu_aufnehmen(f.gruende, hat_grund[stelle], b.grund);
        f.rang = std::max(f.rang, b.rang);
        f.status = std::max(f.status, b.status);
        if (neu_aufnehmen(f.signaturen, hat_signatur[stelle], b.signatur)) {
            const QString zeit = entstanden(b);
            zeiten[stelle] << zeit_normal(zeit).value_or(zeit);
        }
    }

    auto farbe = [&](const char* rolle) {
        const auto it = farben.find(QString::fromLatin1(rolle));
        return it != farben.end() ? it->second : QString();
    };
    basis::nebeneinander(faelle.size(), [&](std::size_t i) {
        Handlungsfall& f = faelle[i];
        f.status_text = f.status == 2 ? kritisch : f.status == 1 ? warnung : beobachten;
        f.farbe = farbe(fallrolle(f.status));
        QStringList sortiert = f.signaturen;
        basis::codepunkt_sortieren(sortiert);
        f.fingerabdruck = basis::json_qtext(basis::json_liste(sortiert), basis::JsonStil::kompakt);
        // Every time here is in the first-seen form, whose text order is its time order.
        for (const QString& zeit : zeiten[i])
            if (f.entstanden_am.isEmpty() || zeit > f.entstanden_am) f.entstanden_am = zeit;
    });

    Fallableitung ergebnis;
    if (geaendert) {
        beschneiden(entstehungen);
        ergebnis.entstehungen = entstehungen.als_json();
    }
    std::vector<std::pair<QString, Handlungsfall*>> offen;  // case key, case
    offen.reserve(faelle.size());
    for (std::size_t stelle = 0; stelle < faelle.size(); ++stelle) {
        Handlungsfall& f = faelle[stelle];
        const QString& schluessel = schluessel_je_fall[stelle];
        const basis::Json* q = quittiert.wert(schluessel.toStdString());
        if (q && q->is_string() && quittiert_mit(json_als_text(*q), f.fingerabdruck))
            ++ergebnis.verdeckt;
        else
            offen.emplace_back(schluessel, &f);
    }
    std::sort(offen.begin(), offen.end(), [](const auto& a, const auto& b) {
        if (a.second->rang != b.second->rang) return a.second->rang > b.second->rang;
        return basis::codepunkt_vergleich(a.first, b.first) < 0;
    });
    ergebnis.offen.reserve(static_cast<qsizetype>(offen.size()));
    for (auto& [schluessel, f] : offen) ergebnis.offen.append(std::move(*f));
    return ergebnis;
}

std::map<QString, QString> luecken_staende(db::Datenbank& db, const db::MarktpositionErgebnis& mp) {
    QSet<QString> ohne_markt;
    for (const db::MarktpositionLuecke& l : mp.ohne_markt_details) ohne_markt.insert(db::nummer_schluessel(l.eigene_nummer));
    // All of them from one query.
    return ohne_markt.isEmpty() ? std::map<QString, QString>{} : gruppenstaende(db, ohne_markt);
}

Fallableitung faelle_aus_daten(const db::MarktpositionErgebnis& mp, const Preisereignisse& ev,
                               const std::map<QString, QString>& staende, const basis::Json& entstehungen,
                               const basis::Json& quittierungen, const Fallvorgaben& vorgaben,
                               const std::optional<QDateTime>& jetzt) {
    const auto gruppenstand = [&](const QString& nummer) {
        const auto it = staende.find(db::nummer_schluessel(nummer));
        return it != staende.end() ? it->second : QStringLiteral("[]");
    };
    return faelle_ableiten(mp, auffaelligkeiten(mp, ev), gruppenstand, entstehungen, quittierungen, vorgaben.farben,
                           vorgaben.formate, jetzt);
}

std::map<QString, QString> gruppenstaende(db::Datenbank& db, const std::optional<QSet<QString>>& nur) {
    std::map<QString, basis::Json> listen;
    // One query for all own articles; ids ascending is the sorted order of the tuples.
    db.con.abfrage_stroemen(
        u"SELECT nummer_schluessel(eigene_nummer), id, letzte_pruefung, letzter_status, letzter_preis FROM artikel "
        u"ORDER BY id",
        {}, [&](const db::Zeilenblick& z) {
            const QString schluessel = db::als_text(z.wert(0));
            if (nur && !nur->contains(schluessel)) return;
            basis::Json eintrag = basis::Json::array();
            for (int i = 1; i <= 4; ++i) eintrag.push_back(wert_json(z.wert(i)));
            auto [platz, neu] = listen.try_emplace(schluessel, basis::Json::array());
            platz->second.push_back(std::move(eintrag));
        });
    std::map<QString, QString> texte;
    for (const auto& [schluessel, liste] : listen)
        texte.emplace(schluessel, basis::json_qtext(liste, basis::JsonStil::python_roh));
    return texte;
}

QString gruppenstand_signatur(db::Datenbank& db, const QString& eigene_nummer) {
    const QString schluessel = db::nummer_schluessel(eigene_nummer);
    const auto texte = gruppenstaende(db, QSet<QString>{schluessel});
    const auto it = texte.find(schluessel);
    return it != texte.end() ? it->second : QStringLiteral("[]");
}

QString fingerabdruck_kurz(const QString& fingerabdruck) {
    return QString::fromStdString(signatur_name_roh(fingerabdruck).substr(0, 16));
}

bool quittiert_mit(const QString& gespeichert, const QString& fingerabdruck) {
    // Maps of earlier versions hold the whole fingerprint.
    if (gespeichert.size() == 16 && gespeichert != fingerabdruck) return gespeichert == fingerabdruck_kurz(fingerabdruck);
    return gespeichert == fingerabdruck;
}

basis::Json quittierungen_setzen(basis::Json karte, const QList<Handlungsfall>& faelle) {
    if (!karte.is_object()) karte = basis::Json::object();
    // The cases' entries go anew at the end: the map is cut from its oldest entries
    // (fallkarte_schreiben). A later case with the same key wins.
    std::vector<std::pair<std::string, std::string>> neu;
    std::unordered_map<std::string, std::size_t> stelle;
    neu.reserve(std::size_t(faelle.size()));
    for (const Handlungsfall& f : faelle) {
        std::string schluessel = fallschluessel(f.kennung).toStdString();
        std::string wert = fingerabdruck_kurz(f.fingerabdruck).toStdString();
        const auto [it, frisch] = stelle.try_emplace(schluessel, neu.size());
        if (frisch)
            neu.emplace_back(std::move(schluessel), std::move(wert));
        else
            neu[it->second].second = std::move(wert);
    }
    // Each name once already: appended without the map's own search, which goes through all.
    basis::Json aus = basis::Json::object();
    auto& paare = static_cast<basis::Json::object_t::Container&>(aus.get_ref<basis::Json::object_t&>());
    paare.reserve(karte.size() + neu.size());
    for (auto it = karte.begin(); it != karte.end(); ++it)
        if (!stelle.count(it.key())) paare.emplace_back(it.key(), std::move(it.value()));
    for (auto& [schluessel, wert] : neu) paare.emplace_back(std::move(schluessel), basis::Json(std::move(wert)));
    return aus;
}

Fallzahlen fallzahlen(const QList<Handlungsfall>& offen) {
    Fallzahlen z;
    for (const Handlungsfall& f : offen) {
        if (f.status == 2) ++z.kritisch;
        if (f.status == 1) ++z.warnung;
    }
    return z;
}

Fallzahlen fallzahlen(const QList<Auffaelligkeit>& liste) {
    Fallzahlen z;
    for (const Auffaelligkeit& a : liste) {
        const int stufe = befundstufe(a.punkte);
        if (stufe == 2) ++z.kritisch;
        if (stufe == 1) ++z.warnung;
    }
    return z;
}

}  // namespace auswertungen
