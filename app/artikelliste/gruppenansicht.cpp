// Grouped article list: the row rules (availability, tier marks and lines, fold-arrow zone, the
// content of a source row), writing a source row into the table and the per-source field
// look-ups the rows need.
#include "artikelliste/gruppenansicht.h"

#include "theme/tooltip.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/preisbasis.h"
#include "db/wert.h"
#include "mainwindow/kopieren.h"
#include "mainwindow/vokabular.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVariantList>

#include <algorithm>
#include <array>
#include <cmath>

using sprache::t;

namespace artikelliste {

using mainwindow::GRUPPE_BESTER_NETTO;
using mainwindow::GRUPPE_BESTER_PREIS;
using mainwindow::GRUPPE_BEZEICHNUNG;
using mainwindow::GRUPPE_HOECHSTER;
using mainwindow::GRUPPE_QUELLEN;
using mainwindow::GRUPPE_SHOP;
using mainwindow::GRUPPE_SHOPNUMMER;
using mainwindow::GRUPPE_SPANNE;
using mainwindow::GRUPPE_VERFUEGBAR;
using mainwindow::GRUPPE_VK;
using mainwindow::GRUPPEN_SPALTEN;
using mainwindow::KOPIERTEXT_ROLLE;
using mainwindow::SPALTE_HAKEN;


namespace {

QString farbe(const theme::Palette& farben, const char* rolle) {
    const auto it = farben.find(QString::fromLatin1(rolle));
    return it == farben.end() ? QString() : it->second;
}

// A column of the source row, or NULL when the row has no such column (older rows, records
// built by hand).
db::Wert spalte(const db::Zeile& zeile, const char* name) {
    const QLatin1String n(name);
    return zeile.hat(n) ? zeile.wert(n) : db::Wert{};
}

// The first `anzahl` characters (code points, so no surrogate pair is split).
QString anfang(const QString& text, int anzahl) {
    const std::u32string punkte = basis::codepunkte(text);
    if (punkte.size() <= static_cast<size_t>(anzahl)) return text;
    return basis::aus_codepunkten(punkte.substr(0, static_cast<size_t>(anzahl)));
}

// Words of a page's availability text that mean the article cannot be had.
bool nicht_lieferbar(const QString& text) {
    static const std::array<QString, 6> woerter = {
        QStringLiteral("out"),        QStringLiteral("nicht"),   QStringLiteral("ausverkauft"),
        QStringLiteral("vergriffen"), QStringLiteral("soldout"), QStringLiteral("sold out")};
    const QString klein = basis::klein(text);
    for (const QString& wort : woerter)
        if (klein.contains(wort)) return true;
    return false;
}

// Pack factor as the group figures use it: missing, empty, 0 or unreadable count as 1, so the
// fallback price here agrees with the group's own comparison prices.
double faktor_von(const db::Zeile& quelle) {
    const auto f = db::als_zahl(spalte(quelle, "faktor"));
    if (!f || *f == 0.0 || std::isnan(*f)) return 1.0;
    return *f;
}

}  // namespace

std::pair<QString, QString> verfuegbarkeit(const db::Gruppe& gruppe, const theme::Palette& farben) {
    if (gruppe.preis_veraltet) return {t("\u25cf letzter Stand"), farbe(farben, "warnung")};
    const QString gelesen = basis::trimmen(gruppe.verfuegbarkeit);
    if (!gelesen.isEmpty())
        return {anfang(gelesen, VERFUEGBARKEIT_LAENGE), farbe(farben, nicht_lieferbar(gelesen) ? "fehler" : "gut")};
    if (gruppe.anzahl_quellen != 0 && gruppe.mit_preis == gruppe.anzahl_quellen)
        return {t("\u25cf OK"), farbe(farben, "gut")};
    if (gruppe.mit_preis != 0) return {t("\u25cf teilweise"), farbe(farben, "warnung")};
    return {t("\u25cf keine Daten"), farbe(farben, "schrift_zart")};
}

QString staffelzusatz(const QString& menge) {
    if (menge.isEmpty()) return QString();
    if (menge.endsWith(u'+')) {
        const QString ab = basis::trimmen(QStringView(menge).chopped(1));
        if (!ab.isEmpty()) return MARKEN_PRAEFIX + QStringLiteral("Staffel ab ") + ab;
    }
    return MARKEN_PRAEFIX + QStringLiteral("Staffel ") + menge;
}

QString staffel_zeilen(const db::Stufen& staffeln) {
    QStringList zeilen;
    for (const db::Stufe& stufe : staffeln) zeilen << stufe.menge + QStringLiteral(": ") + preise::format_de(stufe.preis);
    return zeilen.join(u'\n');
}

bool pfeil_getroffen(const QRect& zelle, int x, int zoom) {
    if (zoom <= 0) zoom = 100;
    const long long abstand = static_cast<long long>(x) - zelle.left();
    // In whole numbers, so the right edge of the zone is exact at every zoom.
    return abstand >= 0 && abstand * 100 <= static_cast<long long>(PFEIL_ZONE) * zoom;
}

Quellenzeile quellenzeile_bauen(const db::Zeile& quelle, const db::Gruppe& gruppe, const QString& haendler_name,
                                const QString& shopnummer, const QString& heim_waehrung) {
    Quellenzeile z;
    z.id = db::als_ganz(spalte(quelle, "id")).value_or(0);
    z.url = db::als_text(spalte(quelle, "url"));

    const double faktor = faktor_von(quelle);
    const std::optional<double> preis = db::als_zahl(spalte(quelle, "letzter_preis"));
    QString basis = db::als_text(spalte(quelle, "quell_preisbasis"));
    if (basis.isEmpty()) basis = QStringLiteral("auto");

    // Comparison values the group computed for this source; only priced sources have them.
    std::optional<double> brutto, netto, normal_brutto, vorteil;
    bool staffel = false, aktion = false;
    QString staffelmenge;
    db::Stufen staffeln;
    if (const auto it = gruppe.quell_werte.find(z.id); it != gruppe.quell_werte.end()) {
        const db::QuellWerte& w = it->second;
        brutto = w.brutto;
        netto = w.netto;
        staffel = w.staffel;
        aktion = w.aktion;
        staffelmenge = w.staffelmenge;
        staffeln = w.staffeln;
        normal_brutto = w.normal_brutto;
        vorteil = w.staffel_vorteil_prozent;
    }
    if (!brutto) {
        const std::optional<double> roh = preis ? std::optional<double>(*preis * faktor) : std::nullopt;
        brutto = db::preis_als_brutto(roh, basis, db::Wert(gruppe.mwst_satz), z.url);
    }
    z.bester_preis = brutto && gruppe.bester_preis && std::abs(*brutto - *gruppe.bester_preis) < BESTPREIS_TOLERANZ;

    const QString bezeichnung = db::als_text(spalte(quelle, "bezeichnung"));
    z.name = !haendler_name.isEmpty() ? haendler_name
             : !bezeichnung.isEmpty() ? bezeichnung
                                      : t("Quelle ohne Bezeichnung");

    const db::Wert status = spalte(quelle, "letzter_status");
    z.gelesen_ok = db::ist_text(status) && std::get<QString>(status) == u"ok";

    // A promotion hides the tier mark.
    QString marke;
    if (aktion) {
        marke = MARKEN_PRAEFIX + t("Aktion");
    } else if (staffel) {
        marke = MARKEN_PRAEFIX + t("Staffel");
        if (!staffelmenge.isEmpty()) marke += u' ' + t("ab") + u' ' + staffelmenge;
    }

    z.texte = QStringList(GRUPPEN_SPALTEN().size(), QString());
    z.texte[GRUPPE_BEZEICHNUNG()] = BAUM_PRAEFIX + z.name;
    z.texte[GRUPPE_SHOPNUMMER()] = shopnummer;
    z.texte[GRUPPE_SHOP()] = db::domain_von(z.url);
    z.texte[GRUPPE_BESTER_PREIS()] = brutto ? preise::format_de(brutto) + marke : STRICH;
    z.texte[GRUPPE_BESTER_NETTO()] = preise::format_de(netto);
    z.texte[GRUPPE_VERFUEGBAR()] = z.gelesen_ok ? t("\u25cf OK") : t("\u25cf keine Daten");

    if (preis) {
        QString waehrung = db::als_text(spalte(quelle, "letzte_waehrung"));
        if (waehrung.isEmpty()) waehrung = heim_waehrung;
        const QString trenner = QStringLiteral(": ");
        QStringList zeilen;
        zeilen << t("Gelesen") + trenner + preise::format_de(preis) + u' ' + waehrung + QStringLiteral(" (") +
                      db::effektive_preisbasis(basis, z.url) + u')';
        zeilen << t("Gebindefaktor") + trenner + preise::format_de(faktor);
        zeilen << t("Vergleich brutto") + trenner + preise::format_de(brutto) + u' ' + heim_waehrung;
        if (!staffeln.empty()) {
            zeilen << QString() << t("Preisstaffeln:");
            zeilen << staffel_zeilen(staffeln);
        }
        if (normal_brutto && staffel) {
            zeilen << QString() << t("Staffelvergleich derselben Quelle:");
            zeilen << t("Regulärer Preis brutto") + trenner + preise::format_de(normal_brutto) + u' ' + heim_waehrung;
            zeilen << t("Staffelpreis brutto") + trenner + preise::format_de(brutto) + u' ' + heim_waehrung;
            zeilen << t("Staffelmenge") + trenner + (staffelmenge.isEmpty() ? STRICH : staffelmenge);
            zeilen << t("Ersparnis") + trenner + mainwindow::prozent_de(vorteil);
        }
        z.preis_tooltip = zeilen.join(u'\n');
    }
    return z;
}


void haken_setzen(QTableWidget& tabelle, int zeile) {
    auto* haken = new QTableWidgetItem(QString());
    haken->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    haken->setCheckState(Qt::Unchecked);
    haken->setTextAlignment(Qt::AlignCenter);
    tabelle.setItem(zeile, SPALTE_HAKEN, haken);
}

void quellenzeile_schreiben(QTableWidget& tabelle, int zeile, const Quellenzeile& inhalt, const theme::Palette& farben) {
    const QColor leise(farbe(farben, "schrift_leise"));
    const int rechts[] = {GRUPPE_BESTER_PREIS(), GRUPPE_VK(), GRUPPE_SPANNE(), GRUPPE_HOECHSTER(), GRUPPE_QUELLEN()};
    for (int spalte = 0; spalte < inhalt.texte.size(); ++spalte) {
        auto* zelle = new QTableWidgetItem(inhalt.texte[spalte]);
        if (spalte == GRUPPE_BEZEICHNUNG()) zelle->setData(KOPIERTEXT_ROLLE, inhalt.name);
        if (std::find(std::begin(rechts), std::end(rechts), spalte) != std::end(rechts))
            zelle->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        zelle->setForeground(leise);
        if (spalte == GRUPPE_BESTER_PREIS() && inhalt.bester_preis) {
            QFont fett = tabelle.font();
            fett.setBold(true);
            zelle->setFont(fett);
        }
        if (spalte == GRUPPE_VERFUEGBAR())
            zelle->setForeground(QColor(farbe(farben, inhalt.gelesen_ok ? "gut" : "schrift_zart")));
        // Address, currency and tier quantities come from outside.
        const bool preiszelle = spalte == GRUPPE_BESTER_PREIS() && !inhalt.preis_tooltip.isEmpty();
        zelle->setToolTip(theme::fremdtext_tooltip(preiszelle ? inhalt.preis_tooltip : inhalt.url));
        tabelle.setItem(zeile, spalte, zelle);
    }
    haken_setzen(tabelle, zeile);
    QTableWidgetItem* haken = tabelle.item(zeile, SPALTE_HAKEN);
    haken->setData(Qt::UserRole, inhalt.id);
    haken->setData(Qt::UserRole + 1, QVariantList{inhalt.id});
}

QString feldwert(db::Datenbank& datenbank, const db::Zeile& quelle, const QString& feldname) {
    const auto id = db::als_ganz(quelle.hat(u"id") ? quelle.wert(u"id") : db::Wert{});
    if (!id) return QString();
    for (const db::Zeile& feld : datenbank.felder(*id))
        if (db::als_text(feld.wert(u"name")) == feldname) return basis::trimmen(db::als_text(feld.wert(u"letzter_wert")));
    return QString();
}

}  // namespace artikelliste
