// The preview table and its summary: one row per entry, the status of skipped rows in gray,
// the counts of new, updated and skipped rows, and the import button.
#include "importdialog/importdialog.h"

#include "basis/anzeige.h"
#include "basis/zahlen.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <optional>
#include <vector>

using sprache::t;

namespace importdialog {

namespace {

const QString FEHLT = QStringLiteral("—");

// Every decimal the file gave is shown, as it will be stored ("0,899"); an amount has at least
// two ("14,99", "12,50"), a VAT rate one ("19,0").
QString zahl(const std::optional<double>& wert, int mindest_stellen) {
    return wert ? basis::dezimal_anzeige(*wert, mindest_stellen) : FEHLT;
}
QString text_oder_fehlt(const QString& wert) { return wert.isEmpty() ? FEHLT : wert; }
// The stored key of a price basis in the interface language.
// An update row's cell whose column the file left empty: the stored value stays.
QString bleibt() {
    return t("— (bleibt)");
}

QString basis_text(const std::optional<QString>& wert) {
    return wert ? text_oder_fehlt(vokabular::preisbasis_gezeigt(*wert)) : FEHLT;
}

// The stored outcome as the user reads it: a skip reason and the messages are translated one
// by one, never the stored text as a whole.
QString status_anzeige(const importieren::Importeintrag& e) {
    // The user learns before the import that a new address starts the source afresh.
    if (importieren::ist_aktualisierung(e.status) && e.verlauf_zuruecksetzen)
        return t("{status} – Preisverlauf wird zurückgesetzt", {{u"status", t(e.status)}});
    if (!e.status.startsWith(importieren::STATUS_UEBERSPRUNGEN)) return t(e.status);
    QString grund;
    if (!e.import_fehler.isEmpty()) {
        QStringList teile;
        for (const QString& meldung : e.import_fehler) teile << importieren::meldung_anzeige(meldung);
        grund = teile.join(u' ');
    } else {
        const QString gespeichert = e.status.mid(e.status.indexOf(QStringLiteral(" – ")) + 3);
        // The stored reason keeps its word "Shop"; the interface names the retailer "Händler".
        grund = gespeichert == importieren::GRUND_VORHANDEN ? t("Händler bereits hinterlegt") : t(gespeichert);
    }
    return t("Übersprungen – {grund}", {{u"grund", grund}});
}


// Long names or reasons would push the stretched address column down to a few letters: the
// other columns keep their content width only while the address keeps its own, up to a third
// of the table; beyond that the widest of them are cut to one common width, the name and the
// status no narrower than their text or half the table, the area than its text or a quarter
// (the user can still widen any column by hand). When their titles keep them too wide even
// so, the address gets its width as a fixed one and the table scrolls sideways: the width
// returned.
std::optional<int> spalten_begrenzen(QTableView& tabelle) {
    const int spalten = tabelle.model()->columnCount();
    // Before the window is first shown the table has no width of its own yet: the dialog's
    // width less its margins stands in for it.
    const QWidget* fenster = tabelle.window();
    int breite = tabelle.isVisible() ? tabelle.viewport()->width() : fenster->width() - 40;
    // The rows just filled in may bring the vertical scroll bar, which takes its width then.
    if (!tabelle.verticalScrollBar()->isVisible()) breite -= tabelle.verticalScrollBar()->sizeHint().width();
    // The address column stretches, so its content width is asked for, not its section's.
    const int adresse = std::max(static_cast<const QAbstractItemView&>(tabelle).sizeHintForColumn(SPALTE_ADRESSE),
                                 tabelle.horizontalHeader()->sectionSizeHint(SPALTE_ADRESSE));
    const int wunsch = std::min(adresse, std::max(breite / 3, 120));
    const int platz = breite - wunsch;
    std::vector<int> breiten;
    for (int s = 0; s < spalten; ++s)
        if (s != SPALTE_ADRESSE) breiten.push_back(tabelle.columnWidth(s));
    int summe = 0;
    for (const int b : breiten) summe += b;
    if (summe <= platz || breiten.empty()) return std::nullopt;
    // The common width: the narrow columns stay whole, the rest share what is left.
    std::sort(breiten.begin(), breiten.end());
    int deckel = 0, rest = std::max(platz, 0);
    for (size_t i = 0; i < breiten.size(); ++i) {
        const int anteil = rest / int(breiten.size() - i);
        if (breiten[i] > anteil) {
            deckel = anteil;
            break;
        }
        rest -= breiten[i];
    }
    // Never narrower than a header's few letters, nor than the column's own title, which the
    // header centres and would cut on both sides (the table scrolls sideways instead).
    deckel = std::max(deckel, tabelle.fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")));
    const QHeaderView* kopf = tabelle.horizontalHeader();
    int uebrig = breite;
    for (int s = 0; s < spalten; ++s) {
        if (s == SPALTE_ADRESSE) continue;
        // The name says which article a row is, the status why it is skipped: each keeps its
        // text whole up to half the table, neither at the other's cost.
        // An area ("Tiefkühlung", "Öle & Fette") is a few words: whole up to a quarter.
        const int lesbar = s == SPALTE_BEZEICHNUNG || s == SPALTE_STATUS ? breite / 2 : s == SPALTE_BEREICH ? breite / 4 : 0;
        const int grenze = std::max({deckel, kopf->sectionSizeHint(s), std::min(tabelle.columnWidth(s), lesbar)});
        if (tabelle.columnWidth(s) > grenze) tabelle.setColumnWidth(s, grenze);
        uebrig -= tabelle.columnWidth(s);
    }
    if (uebrig >= wunsch) return std::nullopt;
    return wunsch;
}

}  // namespace

Vorschaumodell::Vorschaumodell(const std::vector<importieren::Importeintrag>& eintraege, QObject* eltern)
    : QAbstractTableModel(eltern), eintraege_(eintraege) {}

void Vorschaumodell::neu_fuellen() {
    beginResetModel();
    zeilen_ = int(eintraege_.size());
    endResetModel();
}

int Vorschaumodell::rowCount(const QModelIndex& eltern) const { return eltern.isValid() ? 0 : zeilen_; }

int Vorschaumodell::columnCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : int(VORSCHAU_SPALTEN().size());
}

QString Vorschaumodell::text(int zeile, int spalte) const {
    // The entries may have been cleared before the view was told.
    if (zeile < 0 || zeile >= zeilen_ || size_t(zeile) >= eintraege_.size()) return {};
    const importieren::Importeintrag& e = eintraege_[size_t(zeile)];
    const bool update = importieren::ist_aktualisierung(e.status);
    switch (spalte) {
    case 0: return e.eigene_nummer;
    case SPALTE_BEZEICHNUNG: return text_oder_fehlt(e.bezeichnung);
    case 2: return text_oder_fehlt(e.bereich);
    case 3: return zahl(e.eigener_preis, 2);
    case 4: return update && !e.hat_vk_preisbasis ? bleibt() : basis_text(e.vk_preisbasis);
    case 5: return update && !e.hat_mwst_satz ? bleibt() : zahl(e.mwst_satz, 1);
    case 6: return update && !e.hat_quell_preisbasis ? bleibt() : basis_text(e.quell_preisbasis);
    case SPALTE_ADRESSE: return e.url;
    case SPALTE_STATUS: return status_anzeige(e);
    default: return {};
    }
}

QVariant Vorschaumodell::data(const QModelIndex& stelle, int rolle) const {
    if (!stelle.isValid()) return {};
    switch (rolle) {
    case Qt::DisplayRole:
    // A narrowed column cuts its text: the whole of it (a skip reason, say) as tool tip.
    case Qt::ToolTipRole: return text(stelle.row(), stelle.column());
    case Qt::ForegroundRole:
        if (stelle.column() == SPALTE_STATUS && stelle.row() < zeilen_ && size_t(stelle.row()) < eintraege_.size() &&
            importieren::ist_uebersprungen(eintraege_[size_t(stelle.row())].status))
            return QBrush(QColor(Qt::gray));
        return {};
    default: return {};
    }
}

QVariant Vorschaumodell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    if (richtung != Qt::Horizontal || abschnitt < 0 || abschnitt >= int(VORSCHAU_SPALTEN().size()))
        return QAbstractTableModel::headerData(abschnitt, richtung, rolle);
    // A column narrowed for the address may cut its title: the tooltip still names it.
    if (rolle == Qt::DisplayRole || rolle == Qt::ToolTipRole) return VORSCHAU_SPALTEN()[abschnitt];
    return {};
}

void ImportDialog::_tabelle_fuellen() {
    vorschau->neu_fuellen();
    int neu = 0, aktualisiert = 0, uebersprungen = 0;
    for (const importieren::Importeintrag& e : eintraege) {
        if (importieren::ist_neu(e.status))
            ++neu;
        else if (importieren::ist_aktualisierung(e.status))
            ++aktualisiert;
        else if (importieren::ist_uebersprungen(e.status))
            ++uebersprungen;
    }
    tabelle->resizeColumnsToContents();
    if (const std::optional<int> adresse = spalten_begrenzen(*tabelle)) {
        tabelle->horizontalHeader()->setSectionResizeMode(SPALTE_ADRESSE, QHeaderView::Interactive);
        tabelle->setColumnWidth(SPALTE_ADRESSE, *adresse);
    } else {
        tabelle->horizontalHeader()->setSectionResizeMode(SPALTE_ADRESSE, QHeaderView::Stretch);
    }

    QString zusammenfassung = t("{neu} neu, {aktualisiert} zu aktualisieren, {uebersprungen} übersprungen.",
                                {{u"neu", basis::ganz_anzeige(neu)},
                                 {u"aktualisiert", basis::ganz_anzeige(aktualisiert)},
                                 {u"uebersprungen", basis::ganz_anzeige(uebersprungen)}});
    if (!_import_hinweis.isEmpty()) zusammenfassung += u'\n' + _import_hinweis;
    zusammenfassung_ = zusammenfassung;
    importierbar_ = neu + aktualisiert > 0;
    _bereitschaft_zeigen();
}

void ImportDialog::_bereitschaft_zeigen() {
    if (zusammenfassung_.isEmpty()) return;
    status->setText(bereitet_vor() ? zusammenfassung_ + u'\n' + t("Der Rückgängig-Schritt wird vorbereitet …")
                                   : zusammenfassung_);
    btn_import->setEnabled(importierbar_ && !bereitet_vor());
}

}  // namespace importdialog
