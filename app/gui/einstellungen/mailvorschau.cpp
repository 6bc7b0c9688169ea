/*
 * Builds and shows a modal window listing the price changes a mail report would contain.
 * mail_vorschau calls mailvorschau_fenster under a wait cursor; that runs the query, writes the
 * heading from the result and then moves the events into a Vorschaumodell. The model owns the
 * events from then on and formats each cell when the table asks for it. An exception while
 * building ends in a warning box, otherwise the window runs until closed and is then deleted.
 */
#include "einstellungen/mailvorschau.h"

#include "auswertungsteile/auswertungsteile.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "fenster/fenster.h"
#include "preise/preistext.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

using benachrichtigungen::Preisereignis;
using sprache::t;

namespace einstellungen {

namespace {

// Must match the number of headings in koepfe_ and the cases in text(); a new column needs all
// three changed, and zahlenspalte if it shifts the numeric ones.
constexpr int SPALTEN = 8;
constexpr int SPALTE_BEZEICHNUNG = 1;

// Columns 4 to 6 hold the old price, the new price and the change in percent, which are
// right-aligned.
bool zahlenspalte(int spalte) { return spalte >= 4 && spalte <= 6; }

}  // namespace

// The headings are translated once here. The rows do not change after construction, so the model
// needs no reset or insert signals.
Vorschaumodell::Vorschaumodell(std::vector<Preisereignis> ereignisse, QObject* eltern)
    : QAbstractTableModel(eltern),
      koepfe_{t("Eigene Nr."), t("Bezeichnung"), t("Bereich"),     t("Händler"),
              t("Vorher"),     t("Jetzt"),       t("Änderung %"), t("Priorisiert")},
      ereignisse_(std::move(ereignisse)) {}

// In a table model cells have no children, so a valid parent must report 0 rows.
int Vorschaumodell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(ereignisse_.size());
}

int Vorschaumodell::columnCount(const QModelIndex& eltern) const { return eltern.isValid() ? 0 : SPALTEN; }

QString Vorschaumodell::text(int zeile, int spalte) const {
    // No range check of its own: data() has already checked the row, and another caller must do
    // the same.
    const Preisereignis& e = ereignisse_[static_cast<size_t>(zeile)];
    switch (spalte) {
    case 0: return e.eigene_nummer;
    case 1: return e.bezeichnung;
    case 2: return e.bereich;
    case 3: return e.shop;
    case 4: return preise::format_de(e.vorher);
    case 5: return preise::format_de(e.jetzt);
    case 6: return vokabular::prozent_de(e.prozent, true);
    case 7: return e.wichtig ? t("Ja") : t("Nein");
    default: return {};
    }
}

QVariant Vorschaumodell::data(const QModelIndex& index, int rolle) const {
    // A valid index has a non-negative row and column, so only the upper bounds are left to test.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= SPALTEN) return {};
    switch (rolle) {
    // Numbers, names and areas are the user's data: the view shows them as plain text.
    case Qt::DisplayRole: return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return zahlenspalte(index.column()) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default: return {};
    }
}

QVariant Vorschaumodell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    // Vertical headers and other roles go to the base class, which numbers the rows from 1. The
    // range test protects the access to koepfe_.
    if (richtung == Qt::Horizontal && rolle == Qt::DisplayRole && abschnitt >= 0 && abschnitt < SPALTEN)
        return koepfe_[abschnitt];
    return QAbstractTableModel::headerData(abschnitt, richtung, rolle);
}

QDialog* mailvorschau_fenster(QWidget* dialog, db::Datenbank& db, const benachrichtigungen::Mailfelder& felder,
                              const QDateTime& jetzt) {
    // The query comes before any widget exists, so a failure leaves no window behind.
    benachrichtigungen::Berichtsvorschau vorschau = benachrichtigungen::berichtsvorschau(db, felder, jetzt);

    // Held by unique_ptr although it has a parent: if a later step throws, the window goes at once
    // and does not linger until the settings dialog is destroyed.
    auto vorschaufenster = std::make_unique<QDialog>(dialog);
    vorschaufenster->setWindowTitle(t("Vorschau des E-Mail-Berichts"));
    vorschaufenster->resize(940, 560);
    auto* layout = new QVBoxLayout(vorschaufenster.get());

    // The heading must be made before the events are moved out of `vorschau` below.
    auto* kopf = new QLabel(benachrichtigungen::vorschau_kopf(vorschau), vorschaufenster.get());
    kopf->setObjectName(QStringLiteral("vorschau_kopf"));
    // QLabel would otherwise detect markup by itself and could render parts of the text as
    // formatting.
    kopf->setTextFormat(Qt::PlainText);
    kopf->setWordWrap(true);
    layout->addWidget(kopf);

    auto* modell = new Vorschaumodell(std::move(vorschau.ereignisse), vorschaufenster.get());
    QTableView* tabelle = auswertungsteile::leseansicht(modell, 0, vorschaufenster.get());
    tabelle->setObjectName(QStringLiteral("vorschau_tabelle"));
    // With the last section fixed, the free width goes to the "Bezeichnung" column alone.
    tabelle->horizontalHeader()->setStretchLastSection(false);
    tabelle->horizontalHeader()->setSectionResizeMode(SPALTE_BEZEICHNUNG, QHeaderView::Stretch);
    layout->addWidget(tabelle, 1);

    auto* hinweis = auswertungsteile::beschriftung(
        t("Die versendete Excel-Datei enthält zusätzlich das Blatt „Zuverlässigkeit“. Diese Vorschau verändert "
          "keine Daten."),
        "hinweis", vorschaufenster.get());
    hinweis->setWordWrap(true);
    layout->addWidget(hinweis);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, vorschaufenster.get());
    knoepfe->button(QDialogButtonBox::Close)->setText(t("Schließen"));
    // The Close button has the reject role, so it arrives as rejected and not as accepted.
    QObject::connect(knoepfe, &QDialogButtonBox::rejected, vorschaufenster.get(), &QDialog::reject);
    layout->addWidget(knoepfe);
    // Ownership passes to the caller while `dialog` stays the Qt parent. The caller must delete
    // the window before `dialog` goes, as the parent would delete it too.
    return vorschaufenster.release();
}

void mail_vorschau(QWidget* dialog, db::Datenbank& db, const benachrichtigungen::Mailfelder& felder) {
    // Declared outside the try block so that the window outlives `sanduhr`, which is destroyed
    // before the window or the warning box appears.
    std::unique_ptr<QDialog> vorschau;
    try {
        const fenster::Sanduhr sanduhr;
        vorschau.reset(mailvorschau_fenster(dialog, db, felder, basis::jetzt()));
    } catch (const std::exception& e) {
        rueckfrage::warnung(dialog, t("Vorschau nicht möglich"),
                            t("Die Preisänderungen für die Vorschau konnten nicht gelesen werden:") +
                                QStringLiteral("\n\n") + basis::fehlertext(e));
        return;
    }
    // Outside the try block, so an error while the window is open is not reported as a failed
    // reading of price changes.
    vorschau->exec();
}

}  // namespace einstellungen
