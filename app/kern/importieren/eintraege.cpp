#include "importieren/eintraege.h"

#include "basis/text.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "preise/preistext.h"

#include <cmath>
#include <set>

namespace importieren {

bool ist_uebersprungen(const QString& status) { return status.startsWith(u"übersprungen"); }
bool ist_neu(const QString& status) { return status.startsWith(u"neu"); }
bool ist_aktualisierung(const QString& status) { return status == STATUS_AKTUALISIERT; }

Dateiannahme datei_annehmen(Tabelle tabelle) {
    Dateiannahme annahme;
    if (tabelle.kopf.empty()) return annahme;
    Zuordnung zuordnung = _spalten_zuordnen(tabelle.kopf);
    if (!zuordnung.count(QStringLiteral("eigene_nummer")) || !zuordnung.count(QStringLiteral("url"))) {
        QStringList gefunden;
        for (const Zellwert& zelle : tabelle.kopf)
            if (!zelle_nichtig(zelle)) gefunden << zelltext(zelle);
        annahme.ergebnis = Dateipruefung::spalten_fehlen;
        annahme.gefunden = gefunden.join(QStringLiteral(", "));
        return annahme;
    }
    static const QStringList EINKAUF = {QStringLiteral("ek"), QStringLiteral("einkaufspreis"),
                                        QStringLiteral("purchase price"), QStringLiteral("cost price")};
    for (const Zellwert& zelle : tabelle.kopf)
        if (EINKAUF.contains(_kopfname(zelle))) annahme.datei.einkaufspreis_spalte = true;
    annahme.ergebnis = Dateipruefung::angenommen;
    annahme.datei.rohzeilen = std::move(tabelle.zeilen);
    annahme.datei.zuordnung = std::move(zuordnung);
    return annahme;
}

namespace {

const Zellwert* zelle(const Zeile& zeile, const Zuordnung& zuordnung, const QString& feld) {
    const auto it = zuordnung.find(feld);
    if (it == zuordnung.end() || it->second < 0 || size_t(it->second) >= zeile.size()) return nullptr;
    return &zeile[size_t(it->second)];
}

}  // namespace

QString hole(const Zeile& zeile, const Zuordnung& zuordnung, const QString& feld) {
    const Zellwert* z = zelle(zeile, zuordnung, feld);
    return z ? basis::trimmen(zelltext(*z)) : QString();
}

std::optional<double> betrag(const Zeile& zeile, const Zuordnung& zuordnung, const QString& feld) {
    const Zellwert* z = zelle(zeile, zuordnung, feld);
    if (!z) return std::nullopt;
    // A stored number is taken as it is: turned into text, 0.899 would read as 899 under the
    // price reader's thousands rule.
    std::optional<double> wert = zellzahl(*z);
    if (!wert) wert = preise::find_price(basis::trimmen(zelltext(*z))).betrag;
    if (wert && !std::isfinite(*wert)) return std::nullopt;
    return wert;
}

std::optional<std::pair<int, double>> _staffel(const Zeile& zeile, const Zuordnung& zuordnung, int i) {
    const QString n = QString::number(i);
    const auto menge = betrag(zeile, zuordnung, QStringLiteral("staffelmenge_") + n);
    const auto preis = betrag(zeile, zuordnung, QStringLiteral("staffelpreis_") + n);
    if (!menge || !preis) return std::nullopt;
    if (*menge < 2 || *menge != std::floor(*menge) || *menge > 2147483647.0 || !(*preis > 0)) return std::nullopt;
    return std::make_pair(int(*menge), *preis);
}

std::vector<Importeintrag> eintraege_bilden(db::Datenbank& datenbank, const Importdatei& datei, bool aktualisieren) {
    const Zuordnung& karte = datei.zuordnung;
    auto f = [](const char* name) { return QString::fromLatin1(name); };
    std::vector<Importeintrag> eintraege;
    eintraege.reserve(datei.rohzeilen.size());
    // (own-number key, retailer key) of the rows that reached the store lookup.
    std::set<std::pair<QString, QString>> schluessel;

    for (const Zeile& zeile : datei.rohzeilen) {
        const QString nummer = hole(zeile, karte, f("eigene_nummer"));
        const QString adresse = hole(zeile, karte, f("url"));
        if (nummer.isEmpty() && adresse.isEmpty()) continue;

        Importeintrag e;
        e.eigene_nummer = nummer;
        e.url = adresse.isEmpty() ? QString() : basis::adresse_ergaenzen(adresse);
        e.bereich = hole(zeile, karte, f("bereich"));
        e.hat_bereich = karte.count(f("bereich")) > 0;
        e.bezeichnung = hole(zeile, karte, f("bezeichnung"));
        e.eigener_preis = betrag(zeile, karte, f("eigener_preis"));
        const QString vk_basis = hole(zeile, karte, f("vk_preisbasis"));
        e.vk_preisbasis = _preisbasis(Zellwert(vk_basis), QStringLiteral("brutto"));
        const QString mwst = hole(zeile, karte, f("mwst_satz"));
        e.mwst_satz = mwst.isEmpty() ? std::optional<double>(19.0) : betrag(zeile, karte, f("mwst_satz"));
        const QString quell_basis = hole(zeile, karte, f("quell_preisbasis"));
        e.quell_preisbasis = _preisbasis(Zellwert(quell_basis), QStringLiteral("auto"));
        e.hat_vk_preisbasis = !vk_basis.isEmpty();
        e.hat_mwst_satz = !mwst.isEmpty();
        e.hat_quell_preisbasis = !quell_basis.isEmpty();
        e.notiz = hole(zeile, karte, f("notiz"));
        e.ean = hole(zeile, karte, f("ean"));
        e.marke = hole(zeile, karte, f("marke"));
        e.hersteller_nr = hole(zeile, karte, f("hersteller_nr"));
        e.inhalt = hole(zeile, karte, f("inhalt"));
        if (karte.count(f("wichtig"))) e.wichtig = _wahrheitswert(Zellwert(hole(zeile, karte, f("wichtig"))));
        for (int i = 1; i <= 3; ++i)
            if (const auto stufe = _staffel(zeile, karte, i)) e.eigene_staffel.push_back(*stufe);

        if (!e.vk_preisbasis || !e.quell_preisbasis) e.import_fehler << FEHLER_PREISBASIS;
        for (int i = 1; i <= 3; ++i) {
            const QString n = QString::number(i);
            const bool leer = hole(zeile, karte, QStringLiteral("staffelmenge_") + n).isEmpty() &&
                              hole(zeile, karte, QStringLiteral("staffelpreis_") + n).isEmpty();
            if (!leer && !_staffel(zeile, karte, i)) e.import_fehler << FEHLER_STAFFEL;
        }

        if (!e.import_fehler.isEmpty()) {
            e.status = STATUS_UEBERSPRUNGEN + e.import_fehler.join(u' ');
        } else if (nummer.isEmpty()) {
            e.status = STATUS_UEBERSPRUNGEN + GRUND_KEINE_NUMMER;
        } else if (adresse.isEmpty()) {
            e.status = STATUS_UEBERSPRUNGEN + GRUND_KEINE_ADRESSE;
        } else if (!basis::ist_web_adresse(e.url)) {
            e.status = STATUS_UEBERSPRUNGEN + GRUND_KEINE_WEBADRESSE;
        } else {
            const QString domain = db::domain_von(e.url);
            if (!schluessel.insert({db::nummer_schluessel(nummer), domain}).second) {
                e.status = STATUS_UEBERSPRUNGEN + GRUND_DOPPELT;
            } else {
                const std::vector<db::Zeile> quellen = datenbank.quellen_der_nummer(nummer);
                std::optional<qint64> vorhanden;
                for (const db::Zeile& q : quellen) {
                    if (db::domain_von(db::als_text(q[u"url"])) == domain) {
                        vorhanden = db::als_ganz(q[u"id"]);
                        break;
                    }
                }
                if (vorhanden && aktualisieren) {
                    e.status = STATUS_AKTUALISIERT;
                    e.vorhanden_id = vorhanden;
                } else if (vorhanden) {
                    e.status = STATUS_UEBERSPRUNGEN + GRUND_VORHANDEN;
                } else if (!quellen.empty()) {
                    e.status = STATUS_WEITERE_QUELLE;
                } else {
                    e.status = STATUS_NEU;
                }
            }
        }
        eintraege.push_back(std::move(e));
    }
    return eintraege;
}

}  // namespace importieren
