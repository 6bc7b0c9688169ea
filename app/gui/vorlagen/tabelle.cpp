// The shop table: one row per retailer with its article count and what is still to check,
// and the unit's shared vocabulary.
#include "vorlagen/vorlagen_dialog.h"

#include "basis/anzeige.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTableWidgetItem>

using sprache::t;

namespace vorlagen {

// Fills the shop table and supplies the captions, page-kind labels and time texts used around it.
// The first cell of each row carries the domain under Qt::UserRole, and reading the selection,
// choosing a shop and restoring it after a reload go by that value, not by the displayed text. A
// reload remembers the chosen domain, rewrites the rows, selects the domain again and ends in
// _shop_gewechselt. The captions and labels are function-local statics, translated on first call,
// so a later change of language does not reach them.
const QStringList& SPALTEN() {
    static const QStringList spalten{t("Händler"), t("Artikel"), t("zu prüfen")};
    return spalten;
}

const QStringList& SPALTEN_ERKLAERUNG() {
    static const QStringList erklaerung{
        t("Der Händler. Unterdomains gelten als derselbe Händler."),
        t("Wie viele Artikel dieses Händlers in der Liste stehen."),
        t("Artikel dieses Händlers, deren Vorlage noch nicht erfolgreich auf der echten Produktseite geprüft wurde. "
          "Eine Null heißt: dieser Händler ist vollständig bestätigt."),
    };
    return erklaerung;
}

const QList<std::pair<QString, QString>>& ART_TEXT() {
    static const QList<std::pair<QString, QString>> texte{
        {QStringLiteral("staffel"), t("Staffelpreis-Seite")},
        {QStringLiteral("einzel"), t("Einzelpreis-Seite")},
        {QStringLiteral("unbekannt"), t("Seitentyp offen")},
    };
    return texte;
}

QString art_text(const QString& art) {
    for (const auto& [schluessel, text] : ART_TEXT())
        if (schluessel == art) return text;
    return art;
}

QString _zeitpunkt(const QString& roh) {
    if (roh.isEmpty()) return QStringLiteral("—");
    QString text = roh.trimmed();
    // A date alone counts as midnight; an offset or "Z" is read but not converted.
    QDateTime zeit;
    // Ten characters after trimming are tried as a plain date only; if that fails, the original
    // text is returned untrimmed.
    if (text.size() == 10) {
        QDate tag = QDate::fromString(text, Qt::ISODate);
        if (tag.isValid()) zeit = QDateTime(tag, QTime(0, 0));
    } else {
        QString ohne_zone = text;
        static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d{2}:?\\d{2})$"));
        // "2024-03-05 14:30:00+02:00" loses its offset and gets a "T", so it shows 14:30, the time
        // as stored.
        ohne_zone.remove(zone);
        ohne_zone.replace(QLatin1Char(' '), QLatin1Char('T'));
        zeit = QDateTime::fromString(ohne_zone, Qt::ISODateWithMs);
        if (!zeit.isValid()) zeit = QDateTime::fromString(ohne_zone, Qt::ISODate);
    }
    if (!zeit.isValid()) return roh;
    return basis::datum_uhrzeit_anzeige(zeit.date(), zeit.time(), u"  ");
}

QString _zeitpunkt(const db::Wert& roh) {
    if (db::ist_null(roh)) return QStringLiteral("—");
    // A number or other non-text value is shown as it is, with no attempt to read it as a time.
    if (!db::ist_text(roh)) return db::als_text(roh);
    return _zeitpunkt(std::get<QString>(roh));
}

// Gives nullopt without a selected row or first cell. A cell with no stored domain gives an empty
// string instead, so callers test for both.
std::optional<QString> VorlagenDialog::_gewaehlte_domain() const {
    const auto zeilen = tabelle->selectionModel()->selectedRows();
    if (zeilen.isEmpty()) return std::nullopt;
    auto* zelle = tabelle->item(zeilen.first().row(), 0);
    if (!zelle) return std::nullopt;
    return zelle->data(Qt::UserRole).toString();
}

// Compares the domain exactly, including case; without a match the selection stays as it was.
bool VorlagenDialog::shop_waehlen(const QString& domain) {
    for (int r = 0; r < tabelle->rowCount(); ++r) {
        auto* zelle = tabelle->item(r, 0);
        if (zelle && zelle->data(Qt::UserRole).toString() == domain) {
            tabelle->selectRow(r);
            tabelle->scrollToItem(zelle);
            return true;
        }
    }
    return false;
}

void VorlagenDialog::tabelle_laden() {
    const std::optional<QString> vorher = _gewaehlte_domain();
    basis::Json uebersicht = db.variantenuebersicht();
    for (auto& eintrag : uebersicht) {
        // Only shops without variants are topped up, and they are read again only when
        // varianten_nachziehen reports true; otherwise the list stays empty and the tooltip counts
        // 0 templates.
        if (!eintrag["varianten"].empty()) continue;
        const QString domain = basis::json_feld_text(eintrag, "domain");
        if (db.varianten_nachziehen(domain)) eintrag["varianten"] = db.varianten(domain);
    }

    tabelle->setRowCount(static_cast<int>(uebersicht.size()));
    QStringList haendler_namen;
    // Built in the order of the overview, which is also the row order below, so name and row stay
    // in step.
    for (const auto& eintrag : uebersicht) haendler_namen << basis::json_feld_text(eintrag, "domain");
    tabellen::haendlernamen_setzen(tabelle->model(), 0, haendler_namen);
    int r = 0;
    for (const auto& eintrag : uebersicht) {
        const QString domain = basis::json_feld_text(eintrag, "domain");
        const qint64 artikel = eintrag.value("artikel", qint64(0));
        const qint64 offen = eintrag.value("offen", qint64(0));
        const qint64 ungeprueft = eintrag.value("ungeprueft", qint64(0));
        const qint64 varianten = eintrag.contains("varianten") ? static_cast<qint64>(eintrag["varianten"].size()) : 0;
        // 3 sources not set up and 2 never checked show as 5; a sum of 0 shows the dash.
        const qint64 zu_pruefen = offen + ungeprueft;
        const QString tip = t("{domain}\n{artikel}\n{vorlagen}\n{offen} noch nicht eingerichtet\n{ungeprueft} eingerichtet, "
                              "aber nie geprüft",
                              {{u"domain", domain},
                               {u"artikel", sprache::t_n("{n} Artikel", "{n} Artikel", artikel)},
                               {u"vorlagen", sprache::t_n("{n} Vorlage", "{n} Vorlagen", varianten)},
                               {u"offen", basis::ganz_anzeige(offen)},
                               {u"ungeprueft", basis::ganz_anzeige(ungeprueft)}});
        const QString texte[3] = {domain, basis::ganz_anzeige(artikel),
                                  zu_pruefen ? basis::ganz_anzeige(zu_pruefen) : QStringLiteral("—")};
        for (int c = 0; c < 3; ++c) {
            auto* zelle = new QTableWidgetItem(texte[c]);
            if (c != 0) zelle->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            zelle->setToolTip(tip);
            // The table takes ownership of the item and deletes the one it replaces, so reloading
            // does not pile up cells.
            tabelle->setItem(r, c, zelle);
        }
        // Has to follow the loop above, since item(r, 0) is null in a new row until its cell is
        // set.
        tabelle->item(r, 0)->setData(Qt::UserRole, domain);
        ++r;
    }
    for (int i = 0; i < SPALTEN_ERKLAERUNG().size(); ++i)
        if (auto* kopf = tabelle->horizontalHeaderItem(i)) kopf->setToolTip(SPALTEN_ERKLAERUNG().at(i));

    // Restored by domain because a reload can put another shop at the old row number. If the shop
    // is gone, no row is chosen here.
    if (vorher && !vorher->isEmpty()) {
        for (int z = 0; z < tabelle->rowCount(); ++z) {
            auto* zelle = tabelle->item(z, 0);
            if (zelle && zelle->data(Qt::UserRole).toString() == *vorher) {
                tabelle->selectRow(z);
                break;
            }
        }
    }
    // Called directly because selecting a row that is already selected raises no selection signal,
    // and the details would keep their old contents.
    _shop_gewechselt();
}

}  // namespace vorlagen
