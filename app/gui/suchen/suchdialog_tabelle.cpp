// The hit table of the competitor search and the re-scoring of its hits.
#include "suchen/suchdialog.h"
#include "basis/anzeige.h"
#include "suchen/suchdialog_felder.h"

#include "basis/url.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "einheiten/einheiten.h"
#include "einheiten/inhalt_json.h"
#include "matcher/passung.h"
#include "matcher/trefferlisten.h"
#include "preise/preistext.h"
#include "produktintelligenz/identitaet.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>

namespace suchen {

using sprache::t;

namespace {

std::optional<double> zahl(const basis::Json& satz, const char* name) {
    const auto it = satz.find(name);
    if (it == satz.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// The matcher's reason texts are German data; one with a value keeps the value as it is.
QString gruende_text(const basis::Json& treffer) {
    const auto it = treffer.find("gruende");
    if (it == treffer.end() || !it->is_array()) return {};
    QStringList texte;
    for (const basis::Json& grund : *it)
        if (grund.is_string()) texte << matcher::grund_anzeige(QString::fromStdString(grund.get<std::string>()));
    return texte.join(QStringLiteral(" · "));
}

// Item tool tips are rich text when they look like it: page texts go in escaped, always as
// rich text, so neither markup nor an ampersand can change what is shown.
QString tipp(const QString& text) {
    return QStringLiteral("<p style=\"white-space: pre-wrap;\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString preis_anzeige(const basis::Json& treffer) {
    if (const std::optional<double> preis = zahl(treffer, "preis"))
        return (preise::betrag_anzeige(*preis) + QLatin1Char(' ') + feld_text(treffer, "waehrung")).trimmed();
    const QString roh = feld_text(treffer, "preis_text");
    return roh.isEmpty() ? QStringLiteral("—") : roh;
}

}  // namespace

QString inhalt_text(const basis::Json& inhalt) {
    const std::optional<einheiten::Inhaltsangabe> angabe = einheiten::inhalt_aus_json(inhalt);
    if (!angabe) return {};
    return angabe->einheit.isEmpty() ? angabe->text : einheiten::als_text(*angabe);
}

basis::Json zuordnungsanzeige(const basis::Json& treffer, const basis::Json& vergleich) {
    // The identity rating reads the content as text: the part of the title it was read from.
    basis::Json daten = treffer;
    if (daten.is_object() && daten.contains("inhalt"))
        daten["inhalt"] = daten["inhalt"].is_object() ? daten["inhalt"].value("text", basis::Json("")) : basis::Json("");
    const produktintelligenz::Identitaetsanzeige a = produktintelligenz::identitaetsanzeige(
        produktintelligenz::Felder(daten), produktintelligenz::Felder(vergleich),
        [](const QString& text) { return t(text); });
    return basis::Json{{"stufe", a.stufe.toStdString()}, {"grund", a.grund.toStdString()},
                       {"code", a.code.toStdString()},   {"warnen", a.warnen},
                       {"badge", a.badge.toStdString()}, {"kurz", a.kurz.toStdString()},
                       {"erklaerung", a.erklaerung.toStdString()}};
}

void SuchDialog::_tabelle_fuellen() {
    _sichtbar.clear();
    const bool abgelehnte = opt_abgelehnte->isChecked();
    for (int i = 0; i < static_cast<int>(treffer.size()); ++i)
        if (abgelehnte || feld_text(treffer[static_cast<size_t>(i)], "entscheidung") != QLatin1String("abgelehnt"))
            _sichtbar.push_back(i);

    tabelle->setRowCount(static_cast<int>(_sichtbar.size()));
    const QColor gut(theme::farbtext(farben, "gut"));
    const QColor warnung(theme::farbtext(farben, "warnung"));
    const QColor fehler(theme::farbtext(farben, "fehler"));
    const QColor leise(theme::farbtext(farben, "schrift_leise"));
    const QString punkte_tipp =
        t("Wie ähnlich dieser Suchtreffer dem gesuchten Artikel ist. Das ist noch kein Identitätsnachweis.");
    basis::Json vergleich;
    for (int zeile = 0; zeile < static_cast<int>(_sichtbar.size()); ++zeile) {
        const basis::Json& hit = treffer[static_cast<size_t>(_sichtbar[static_cast<size_t>(zeile)])];
        basis::Json anzeige = hit.value("_zuordnungsanzeige", basis::Json());
        if (!anzeige.is_object() || anzeige.empty()) {
            if (vergleich.is_null()) vergleich = vergleichsdatensatz();
            anzeige = zuordnungsanzeige(hit, vergleich);
        }
        const qint64 punkte = feld_punkte(hit);
        const QString inhalt = inhalt_text(hit.value("inhalt", basis::Json()));
        const QString url = feld_text(hit, "url");
        const bool fremd = bei_anderem_haendler(url, treffer_domain);
        QString begruendung = gruende_text(hit);
        if (fremd) {
            const QString hinweis = t("bei einem anderen Händler: {host}", {{u"host", basis::url_host(url)}});
            begruendung = begruendung.isEmpty() ? hinweis : hinweis + QStringLiteral(" · ") + begruendung;
        }
        const std::array<QString, 6> texte = {basis::prozent_anzeige(punkte, 0),
                                              feld_text(anzeige, "badge"),
                                              feld_text(hit, "titel"),
                                              preis_anzeige(hit),
                                              inhalt.isEmpty() ? QStringLiteral("—") : inhalt,
                                              begruendung};
        const QString entscheidung = feld_text(hit, "entscheidung");
        const auto warn_feld = anzeige.find("warnen");
        const bool warnen = warn_feld != anzeige.end() && warn_feld->is_boolean() && warn_feld->get<bool>();
        for (int spalte = 0; spalte < static_cast<int>(texte.size()); ++spalte) {
            auto* zelle = new QTableWidgetItem(texte[static_cast<size_t>(spalte)]);
            if (spalte == 0) {
                zelle->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                zelle->setForeground(punkte >= 70 ? gut : punkte >= 45 ? warnung : fehler);
                zelle->setToolTip(punkte_tipp);
            } else if (spalte == 1) {
                zelle->setForeground(warnen ? warnung : gut);
                zelle->setToolTip(tipp(feld_text(anzeige, "kurz") + QLatin1Char('\n') + feld_text(anzeige, "erklaerung")));
            } else if (spalte == 2) {
                zelle->setToolTip(tipp(texte[2]));
            } else if (spalte == 5 && fremd) {
                zelle->setForeground(warnung);
                zelle->setToolTip(tipp(t("Dieser Treffer führt zu {host}, nicht zu {domain}. Er lässt sich nicht als "
                                         "Quelle bei {domain} übernehmen.",
                                         {{u"host", basis::url_host(url)}, {u"domain", treffer_domain}})));
            }
            if (entscheidung == QLatin1String("abgelehnt")) {
                zelle->setForeground(leise);
            } else if (entscheidung == QLatin1String("bestaetigt")) {
                QFont schrift = zelle->font();
                schrift.setBold(true);
                zelle->setFont(schrift);
            }
            tabelle->setItem(zeile, spalte, zelle);
        }
    }
    tabelle->resizeColumnsToContents();
    tabelle->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    tabelle->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    if (!_sichtbar.empty()) tabelle->selectRow(0);
    _auswahl_geaendert();
}

void SuchDialog::_treffer_neu_bewerten() {
    const basis::Json vergleich = vergleichsdatensatz();
    // The decisions of the retailer the hits were searched at, not of the one chosen now.
    const QMap<QString, QString> entscheidungen =
        db.match_entscheidungen(db::text_oder(artikel, "eigene_nummer"), treffer_domain);
    basis::Json neu = matcher::treffer_bewerten(vergleich, treffer);
    for (basis::Json& hit : neu) {
        text_setzen(hit, "entscheidung", entscheidungen.value(feld_text(hit, "url")));
        hit["_zuordnungsanzeige"] = zuordnungsanzeige(hit, vergleich);
    }
    treffer = std::move(neu);
    _tabelle_fuellen();
}

}  // namespace suchen
