/*
 * Serves the rows of an evaluation to a table view, ten columns per row, read-only. setzen()
 * replaces rows and palette together; after that the view pulls everything through data() and
 * headerData(). Display text comes from text(), which callers can also use directly, and the
 * tooltips of the outer columns reuse it, so cell and tooltip agree. Colour, alignment and tooltip
 * depend on the column number, so the column order is a contract between the titles, text() and
 * data().
 */
#include "marktposition/abweichungsmodell.h"

#include "basis/anzeige.h"
#include "marktposition/marktposition_dialog.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "theme/einrichtung.h"
#include "theme/tooltip.h"

#include <QBrush>
#include <QColor>

using sprache::t;

namespace marktposition {

namespace {

// Bounds the column checks below. It has to match the ten titles in koepfe_ and the cases 0 to 9
// in text(): a larger value would let headerData() index past the title list.
constexpr int SPALTEN = 10;

}  // namespace

Abweichungsmodell::Abweichungsmodell(QObject* eltern)
    : QAbstractTableModel(eltern),
      koepfe_{t("Artikelnummer"), t("Bezeichnung"), t("Bereich"), t("Eigener VK (brutto)"), t("Markt min."),
              t("Marktmitte"), t("Markt max."), t("Abstand"), t("Position"), t("Marktpreise")} {}

void Abweichungsmodell::setzen(std::vector<db::MarktpositionZeile> zeilen, const theme::Palette& farben) {
    // Rows and palette both change inside the reset, so the view drops its old indexes and never
    // pairs new rows with old colours.
    beginResetModel();
    zeilen_ = std::move(zeilen);
    farben_ = farben;
    endResetModel();
}

int Abweichungsmodell::rowCount(const QModelIndex& eltern) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return eltern.isValid() ? 0 : static_cast<int>(zeilen_.size());
}

int Abweichungsmodell::columnCount(const QModelIndex& eltern) const { return eltern.isValid() ? 0 : SPALTEN; }

QString Abweichungsmodell::text(int zeile, int spalte) const {
    // Unlike data(), this takes bare numbers from its caller, so at() throws on a row out of
    // range.
    const db::MarktpositionZeile& d = zeilen_.at(static_cast<size_t>(zeile));
    QString text;
    switch (spalte) {
    case 0: text = d.eigene_nummer; break;
    case 1: text = d.bezeichnung; break;
    case 2: text = d.bereich; break;
    case 3: text = _geld(d.eigener_preis); break;
    case 4: text = _geld(d.markt_min); break;
    case 5: text = _geld(d.markt_median); break;
    case 6: text = _geld(d.markt_max); break;
    case 7: text = _abstandstext(d.abstand_prozent); break;
    // A position that tests false gives an empty string and so ends as the dash below; the count
    // of market prices does the same.
    case 8: text = d.position ? basis::ganz_anzeige(d.position) : QString(); break;
    case 9: text = d.marktpreise ? basis::ganz_anzeige(d.marktpreise) : QString(); break;
    default: break;
    }
    return text.isEmpty() ? QStringLiteral("\u2014") : text;
}

QVariant Abweichungsmodell::data(const QModelIndex& index, int rolle) const {
    // Checked before the row is fetched, because the unchecked [] below relies on it.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= SPALTEN) return {};
    const int c = index.column();
    const db::MarktpositionZeile& d = zeilen_[static_cast<size_t>(index.row())];
    switch (rolle) {
    case Qt::DisplayRole: return text(index.row(), c);
    case Qt::TextAlignmentRole:
        return c >= 3 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::ForegroundRole: {
        if (c != 7) return {};
        // Only the distance column is coloured. Any position other than the two named here, an
        // empty one included, takes "warnung".
        const char* rolle_name = d.lage == QLatin1String("darunter")   ? "gut"
                                 : d.lage == QLatin1String("darueber") ? "fehler"
                                                                       : "warnung";
        return QBrush(QColor(theme::farbtext(farben_, rolle_name)));
    }
    case Qt::ToolTipRole:
        if (c == 3) {
            // The cell shows the gross comparison value; the tooltip adds the amount as entered,
            // its basis and the VAT rate. Any basis other than "netto" reads as Brutto.
            const QString basis = d.vk_preisbasis == QLatin1String("netto") ? t("Netto") : t("Brutto");
            return t("Eingabe") + QStringLiteral(": ") + _geld(d.eigener_preis_eingabe) + QStringLiteral(" (") + basis +
                   QStringLiteral(")\n") + t("MwSt.") + QStringLiteral(": ") + basis::dezimal_anzeige(d.mwst_satz) +
                   QStringLiteral(" %\n") + t("Vergleichswert brutto") + QStringLiteral(": ") + _geld(d.eigener_preis);
        }
        // Article numbers, names and areas are the user's data: shown literally.
        if (c <= 2 || c >= 8) return theme::fremdtext_tooltip(text(index.row(), c));
        return {};
    default: return {};
    }
}

QVariant Abweichungsmodell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    if (richtung != Qt::Horizontal || abschnitt < 0 || abschnitt >= SPALTEN) return {};
    // The article number, the own price, the market centre, the position and the count of prices give way where the room is short:
    // then they are titled by a shorter word.
    if (rolle == tabellen::KURZTITEL_ROLLE) {
        if (abschnitt == 0) return t("Nummer");
        if (abschnitt == 3) return t("Eigener VK");
        if (abschnitt == 5) return t("Mitte");
        if (abschnitt == 8) return t("Pos.");
        if (abschnitt == 9) return t("Preise");
        // Columns without a shorter word answer the short-title role with an empty value.
        return {};
    }
    if (rolle != Qt::DisplayRole) return {};
    return koepfe_[abschnitt];
}

}  // namespace marktposition
