/*
 * Opens a modal table in which the user records a field-test status and a note for each listed
 * retailer, then saves the records or exports the table as CSV. haendler_pruefmatrix has the
 * retailer page filled, zeilen_aus_seite copies its rows into plain structs, and the dialog merges
 * those with the stored records by shop. From then on zeilen_ links a shop to its table row, its
 * combo box and the values found at opening. Saving reads the widgets back through that list,
 * while export walks the table itself, so it also covers edits that have not been saved.
 */
#include "pruefmatrix/pruefmatrix.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "theme/einrichtung.h"
#include "theme/tooltip.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

using sprache::t;

namespace pruefmatrix {

namespace {

// Key and label of the four choices, in the box's order.
std::vector<std::pair<QString, QString>> statuswahl() {
    // Untested has to stay first: the dialog falls back to index 0 when a stored key matches none
    // of these entries.
    return {
        {UNGEPRUEFT, t("Nicht geprüft")},
        {BESTANDEN, t("Bestanden")},
        {TEILWEISE, t("Teilweise")},
        {FEHLGESCHLAGEN, t("Fehlgeschlagen")},
    };
}

QString feld_text(const basis::Json& satz, const char* schluessel) {
    return basis::json_feld_text(satz, schluessel);
}

// Releases the open flag however the opening ends.
struct Freigabe {
    // A reference, so the destructor clears the caller's own variable; that variable must outlive
    // the guard.
    bool& flag;
    ~Freigabe() { flag = false; }
};

}  // namespace

// Table row i shows haendler[i]. A record in staende whose shop is not in haendler gets no row,
// and so is not part of what daten_aus_tabelle returns. fragen may be null and meldung may be
// empty; both are checked at use.
PruefmatrixDialog::PruefmatrixDialog(db::Datenbank& datenbank, const std::vector<Haendlerzeile>& haendler,
                                     const QMap<QString, basis::Json>& staende,
                                     std::function<void(const QString&)> meldung, rueckfrage::Dienst* fragen,
                                     QWidget* eltern)
    : QDialog(eltern), db_(datenbank), meldung_(std::move(meldung)), fragen_(fragen) {
    setWindowTitle(t("Händler-Prüfmatrix"));
    resize(1180, 620);
    auto* aufbau = new QVBoxLayout(this);

    auto* erklaerung = new QLabel(
        t("Anmeldung, Preisstelle, Suche und letzter Abruf werden automatisch aus Kelvaro übernommen. Unter "
          "„Praxistest“ dokumentieren Sie den echten Test beim Händler; so wird ein eingerichteter Händler nicht mit "
          "einem tatsächlich bestandenen Abruf verwechselt."),
        this);
    erklaerung->setWordWrap(true);
    erklaerung->setTextFormat(Qt::PlainText);
    aufbau->addWidget(erklaerung);

    // Kept as a member because the CSV export writes the same headings. The order must match the
    // werte list below and the SPALTE_ constants: shop at 0, six page texts at 1 to 6, then
    // status, time and note at 7 to 9.
    kopf_ = QStringList{t("Händler"),   t("Anmeldung"),      t("Preisstelle"), t("Suche"),
                        t("Quellen"),   t("Letzte Abfrage"), t("Zustand"),     t("Praxistest"),
                        t("Getestet am"), t("Notiz")};
    tabelle_ = new QTableWidget(int(haendler.size()), int(kopf_.size()), this);
    tabelle_->setObjectName(QStringLiteral("pruefmatrix"));
    tabelle_->setHorizontalHeaderLabels(kopf_);
    tabelle_->setAlternatingRowColors(true);
    tabelle_->verticalHeader()->setVisible(false);

    const std::vector<std::pair<QString, QString>> wahl = statuswahl();
    for (int zeile = 0; zeile < int(haendler.size()); ++zeile) {
        const Haendlerzeile& h = haendler[size_t(zeile)];
        // A retailer without a stored record gets an empty object, which has no "status" and
        // therefore opens as untested.
        const basis::Json satz = staende.value(h.shop, basis::Json::object());
        const QString status = satz.contains("status") ? feld_text(satz, "status") : UNGEPRUEFT;
        const QString zeit = feld_text(satz, "zeit");
        const QString anzeige = zeit.isEmpty() ? QString() : basis::gespeicherte_zeit_text(zeit);

        QStringList werte{h.shop};
        // value(i) yields an empty string past the end, so a shorter list leaves blank cells
        // instead of failing.
        for (int i = 0; i < 6; ++i) werte << h.texte.value(i);
        // The empty string holds the place of the status column, so that time and note keep their
        // indexes.
        werte << QString() << anzeige << feld_text(satz, "notiz");
        for (int spalte = 0; spalte < werte.size(); ++spalte) {
            if (spalte == SPALTE_STATUS) continue;
            auto* item = new QTableWidgetItem(werte[spalte]);
            if (spalte != SPALTE_NOTIZ) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // Domains and notes are outside text: the tooltip shows them literally.
            if (spalte == 0 || spalte == SPALTE_NOTIZ) item->setToolTip(theme::fremdtext_tooltip(werte[spalte]));
            tabelle_->setItem(zeile, spalte, item);
        }

        auto* feld = new QComboBox(tabelle_);
        feld->setProperty("kompakt", true);
        // The translated label is only for display; the key travels as item data and is what
        // saving reads back, independent of the interface language.
        for (const auto& [schluessel, text] : wahl) feld->addItem(text, schluessel);
        const int stelle = feld->findData(status);
        // findData returns -1 for an unknown key, and the box then shows untested. The entry
        // pushed below still holds the key as it was stored.
        feld->setCurrentIndex(stelle >= 0 ? stelle : 0);
        connect(feld, &QComboBox::currentIndexChanged, this,
                basis::geschuetzt_als("status_stil", [feld](int) { status_stil(feld); }));
        // The signal was connected after the initial selection, so the first styling has to be
        // done by hand.
        status_stil(feld);
        theme::klappliste_einrichten({feld});
        tabelle_->setCellWidget(zeile, SPALTE_STATUS, feld);

        // Keeps the raw stored time, not the formatted text of the cell. The row number is used
        // later to find the note, so rows must not be reordered while the dialog is open.
        zeilen_.push_back({h.shop, zeile, feld, status, zeit});
    }

    for (int spalte = 0; spalte < kopf_.size(); ++spalte)
        tabelle_->horizontalHeader()->setSectionResizeMode(
            spalte, spalte == SPALTE_NOTIZ ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    // A long domain gives way to the checks beside it, cut as every retailer's name is.
    QStringList haendler_namen;
    for (const Haendlerzeile& h : haendler) haendler_namen << h.shop;
    tabellen::haendlernamen_setzen(tabelle_->model(), 0, haendler_namen);
    tabelle_->setItemDelegateForColumn(0, new tabellen::HaendlerDelegate(tabelle_));
    // The delegate is set first because measuring the contents asks it for its size. The measured
    // width then goes into haendlerspalte_breite below.
    tabelle_->resizeColumnToContents(0);
    // Under ResizeToContents the header would set the width itself, so the mode changes before a
    // width is assigned.
    tabelle_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    tabelle_->setColumnWidth(0, std::max(tabelle_->horizontalHeader()->sectionSizeHint(0),
                                         tabellen::haendlerspalte_breite(tabelle_->fontMetrics(), tabelle_->columnWidth(0))));
    tabelle_->verticalHeader()->setDefaultSectionSize(42);
    // The choice of the field test as wide as its longest entry in the weight of its state (a
    // result stands in bold): the view places the box within the style sheet's cell padding
    // (8 px each side) and the grid line, which the column's measure of the box leaves out.
    if (!zeilen_.empty()) {
        // The first row's box serves as the probe. Only its style property changes, not its
        // selection, so no change signal fires.
        QComboBox* feld = zeilen_.front().feld;
        int breite = 0;
        for (const auto& [schluessel, text] : wahl) {
            feld->setProperty("zustand", schluessel);
            feld->style()->unpolish(feld);
            feld->style()->polish(feld);
            breite = std::max(breite, feld->sizeHint().width());
        }
        // Puts the probe box back to the look of its actual selection after the loop left it in
        // the last state.
        status_stil(feld);
        tabelle_->horizontalHeader()->setSectionResizeMode(SPALTE_STATUS, QHeaderView::Interactive);
        // With a widest box of 120 px this gives 120 + 16 + 1 = 137 px, unless the heading needs
        // more.
        tabelle_->setColumnWidth(SPALTE_STATUS,
                                 std::max(tabelle_->horizontalHeader()->sectionSizeHint(SPALTE_STATUS), breite + 2 * 8 + 1));
    }
    aufbau->addWidget(tabelle_, 1);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close, this);
    QPushButton* speichern = knoepfe->button(QDialogButtonBox::Save);
    speichern->setObjectName(QStringLiteral("speichern"));
    speichern->setText(t("Prüfstände speichern"));
    speichern->setProperty("rolle", QStringLiteral("haupt"));
    QPushButton* schliessen = knoepfe->button(QDialogButtonBox::Close);
    schliessen->setObjectName(QStringLiteral("schliessen"));
    schliessen->setText(t("Schließen"));
    // An ActionRole button triggers neither accepted nor rejected, so it needs its own clicked
    // connection and leaves the dialog open.
    QPushButton* export_knopf = knoepfe->addButton(t("Als CSV exportieren …"), QDialogButtonBox::ActionRole);
    export_knopf->setObjectName(QStringLiteral("exportieren"));
    connect(knoepfe, &QDialogButtonBox::accepted, this,
            basis::geschuetzt_ohne_argumente("speichern_und_schliessen", [this] { speichern_und_schliessen(); }));
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(export_knopf, &QPushButton::clicked, this,
            basis::geschuetzt_als("exportieren", [this](bool) { exportieren(); }));
    aufbau->addWidget(knoepfe);
}

rueckfrage::Dienst& PruefmatrixDialog::fragen() const { return fragen_ ? *fragen_ : rueckfrage::dienst(); }

// Null when the row is out of range or its status cell holds no combo box.
QComboBox* PruefmatrixDialog::status_feld(int zeile) const {
    return qobject_cast<QComboBox*>(tabelle_->cellWidget(zeile, SPALTE_STATUS));
}

// Copies the selected key into the "zustand" property that the style sheet selects on. Qt does not
// re-evaluate such selectors when a property changes, hence the unpolish and polish. An empty key
// counts as untested.
void PruefmatrixDialog::status_stil(QComboBox* feld) {
    if (!feld) return;
    QString schluessel = feld->currentData().toString();
    if (schluessel.isEmpty()) schluessel = UNGEPRUEFT;
    feld->setProperty("zustand", schluessel);
    feld->style()->unpolish(feld);
    feld->style()->polish(feld);
}

// Passes the current key together with the key and time from opening, so datensaetze has both
// sides at hand, plus one common timestamp for the whole save.
basis::Json PruefmatrixDialog::daten_aus_tabelle() const {
    std::vector<Matrixzeile> zeilen;
    zeilen.reserve(zeilen_.size());
    for (const Matrixeintrag& e : zeilen_) {
        const QTableWidgetItem* notiz = tabelle_->item(e.zeile, SPALTE_NOTIZ);
        zeilen.push_back({e.shop, e.feld->currentData().toString(), e.status_beim_oeffnen, e.zeit_beim_oeffnen,
                          notiz ? notiz->text() : QString()});
    }
    return datensaetze(zeilen, basis::jetzt());
}

// Saving comes first: if it throws, neither the success message nor accept() runs, and the edits
// remain in the dialog.
void PruefmatrixDialog::speichern_und_schliessen() {
    speichern(db_, daten_aus_tabelle());
    if (meldung_) meldung_(t("Händler-Prüfstände gespeichert."));
    accept();
}

void PruefmatrixDialog::exportieren() {
    rueckfrage::Dateiwahl wahl;
    wahl.titel = t("Händler-Prüfmatrix exportieren");
    // The field carries a full path, home folder plus suggested file name, not just a folder.
    wahl.ordner = QDir::home().filePath(vorgeschlagener_dateiname(basis::jetzt().date()));
    wahl.filter = t("CSV-Datei (*.csv)");
    const QString pfad = fragen().datei_speichern(this, wahl);
    // An empty path means the file choice was cancelled; nothing is written or reported.
    if (pfad.isEmpty()) return;

    QList<QStringList> zeilen;
    for (int zeile = 0; zeile < tabelle_->rowCount(); ++zeile) {
        QStringList felder;
        for (int spalte = 0; spalte < tabelle_->columnCount(); ++spalte) {
            // The widget is checked before the item because the status column has no item. The
            // exported value is the visible label, not the key. A cell with neither adds an empty
            // field, which keeps later columns under their headings.
            if (const auto* feld = qobject_cast<QComboBox*>(tabelle_->cellWidget(zeile, spalte)))
                felder << feld->currentText();
            else if (const QTableWidgetItem* item = tabelle_->item(zeile, spalte))
                felder << item->text();
            else
                felder << QString();
        }
        zeilen << felder;
    }

    rueckfrage::Meldung m;
    // A returned text is the error to show; no value means the export succeeded.
    if (const std::optional<QString> fehler = csv_exportieren(pfad, kopf_, zeilen)) {
        m.art = rueckfrage::Art::warnung;
        m.titel = t("Export fehlgeschlagen");
        m.text = *fehler;
    } else {
        m.art = rueckfrage::Art::information;
        m.titel = t("Export abgeschlossen");
        m.text = t("Die Prüfmatrix wurde gespeichert unter:") + QStringLiteral("\n\n") + pfad;
    }
    fragen().meldung(this, m);
}

std::vector<Haendlerzeile> zeilen_aus_seite(const QTableWidget& seite) {
    std::vector<Haendlerzeile> zeilen;
    for (int zeile = 0; zeile < seite.rowCount(); ++zeile) {
        const QTableWidgetItem* kopf = seite.item(zeile, 0);
        // An entry row carries its record beside the retailer key.
        if (!kopf || kopf->data(Qt::UserRole + 1).isValid()) continue;
        // The key comes from the item's user data, not from its visible text; rows without one are
        // skipped.
        const QString shop = kopf->data(Qt::UserRole).toString();
        if (shop.isEmpty()) continue;
        Haendlerzeile h{shop, {}};
        // Page columns 2 to 7 become texts 0 to 5, which the dialog shows in its columns 1 to 6;
        // page column 2, for example, ends up in matrix column 1. An absent cell still adds an
        // empty text, otherwise the following ones would shift left.
        for (int spalte = 2; spalte <= 7; ++spalte) {
            const QTableWidgetItem* zelle = seite.item(zeile, spalte);
            h.texte << (zelle ? zelle->text() : QString());
        }
        zeilen.push_back(std::move(h));
    }
    return zeilen;
}

Pruefmatrix::Pruefmatrix(db::Datenbank& datenbank, Anbindung anbindung, QObject* eltern)
    : QObject(eltern), db_(datenbank), a_(std::move(anbindung)) {}

void Pruefmatrix::haendler_pruefmatrix() {
    // The dialog runs its own event loop, so the command can arrive again while it is open; a
    // second call is ignored.
    if (_pruefmatrix_offen) return;
    _pruefmatrix_offen = true;
    Freigabe freigabe{_pruefmatrix_offen};

    // Without a filled page the matrix would open empty, and saving it would drop every
    // stored test record: it stays closed.
    QTableWidget* seite = a_.shoptabelle ? a_.shoptabelle() : nullptr;
    // Loading is tried last, only once a table exists to be filled, and its result decides whether
    // the dialog opens.
    if (!a_.shopliste_laden || !seite || !a_.shopliste_laden()) {
        rueckfrage::Meldung m;
        m.art = rueckfrage::Art::warnung;
        m.titel = t("Händler-Prüfmatrix");
        m.text = t("Die Prüfmatrix kann nicht geöffnet werden, weil die Händlerliste nicht gefüllt werden konnte.");
        (a_.fragen ? *a_.fragen : rueckfrage::dienst()).meldung(a_.eltern, m);
        return;
    }
    // Read only after loading succeeded. The rows are copies, so later changes to the page do not
    // reach the open dialog.
    const std::vector<Haendlerzeile> haendler = zeilen_aus_seite(*seite);
    const QMap<QString, basis::Json> staende = _haendler_praxistests(db_);

    PruefmatrixDialog dialog(db_, haendler, staende, a_.meldung, a_.fragen, a_.eltern);
    // The dialog lives on this stack frame, so a supplied runner must finish with it before
    // returning.
    if (a_.modal_ausfuehren) a_.modal_ausfuehren(dialog);
    else dialog.exec();
}

}  // namespace pruefmatrix
