/*
 * Builds the dictionary dialog and carries its edits to the database, the matcher and the list.
 * The handlers that change entries keep one order: store the change, hand the dictionary to the
 * matcher through _woerterbuch_uebernehmen, then reload the list. _eintraege backs the table row
 * by row, and every lookup of the selection depends on that match. Selecting a row copies its
 * entry into the edit fields, while saving reads the fields alone.
 */
#include "abkuerzungen/abkuerzungen_dialog.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "fenster/rollrahmen.h"
#include "layouthilfe/layouthilfe.h"
#include "matcher/tabellen.h"
#include "matcher/woerter.h"
#include "picker/beschriftung.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace abkuerzungen {

using sprache::t;

namespace {

// The object name lets the label be found from outside, and `eltern` owns it.
QLabel* textfeld(const QString& name, QWidget* eltern) {
    auto* marke = new QLabel(eltern);
    marke->setObjectName(name);
    // Stored entries and typed designations are shown as they are, never as markup.
    marke->setTextFormat(Qt::PlainText);
    return marke;
}

QString art_name(const QString& art) {
    for (const auto& [schluessel, name] : ART_NAME)
        if (art == QLatin1String(schluessel)) return t(name);
    // A kind missing from ART_NAME shows its stored key, so the cell is not left blank.
    return art;
}

// Caption above an input, both in one block of the edit row.
QWidget* block(const Beschriftung& beschriftung, const QString& titel, QWidget* eingabe, int min, int max) {
    // Created without a parent, for the caller to place in a row. Adding the input to this layout
    // makes the block the input's parent, which is why the inputs can be created parentless too.
    auto* rahmen = new QWidget;
    auto* layout = new QVBoxLayout(rahmen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(beschriftung(titel, QStringLiteral("feldname")));
    eingabe->setMinimumWidth(min);
    eingabe->setMaximumWidth(max);
    layout->addWidget(eingabe);
    return rahmen;
}

}  // namespace

// Creates the widgets first, then connects them, then fills the list and the trial result by
// direct calls. Those last calls run outside the guard used for the signals, so an exception from
// the first read leaves the constructor.
AbkuerzungenDialog::AbkuerzungenDialog(db::Datenbank& datenbank, QWidget* parent, Beschriftung beschriftung,
                                       const QString& probetext)
    : QDialog(parent), db(datenbank) {
    // Calling an empty std::function throws, so the default has to be in place before the first
    // caption is made.
    if (!beschriftung)
        beschriftung = [](const QString& text, const QString& rolle) { return picker::beschriftung(text, rolle); };

    setWindowTitle(t("Abkürzungen pflegen"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(940, 720);

    // Everything above the closing row scrolls when the window is lower than its content
    // (a 600-px screen): the list keeps some whole rows and no field is squeezed.
    const fenster::Rollrahmen rahmen = fenster::rollrahmen(this, QMargins(16, 14, 16, 14), 10);
    QVBoxLayout* haupt = rahmen.inhalt;

    auto* titel = new QLabel(t("Abkürzungen pflegen"), this);
    titel->setTextFormat(Qt::PlainText);
    titel->setProperty("rolle", QStringLiteral("ueberschrift"));
    haupt->addWidget(titel);
    haupt->addWidget(beschriftung(t("Eigene Bezeichnungen sind meist abgekürzt, Händler schreiben aus. Je vollständiger "
                                    "dieses Wörterbuch, desto besser findet die Suche den richtigen Artikel."),
                                  QStringLiteral("hinweis")));

    auto* probe = new QGroupBox(t("Ausprobieren"), this);
    auto* probe_raster = new QGridLayout(probe);
    probe_raster->setVerticalSpacing(4);
    // The starting text is set before textChanged is connected and so triggers nothing; the direct
    // call at the end of the constructor shows its reading.
    feld_probe = new QLineEdit(probetext, probe);
    feld_probe->setObjectName(QStringLiteral("feld_probe"));
    feld_probe->setPlaceholderText(t("Eigene Bezeichnung eintragen, z. B. POM.FRI.JULI.7MM TK AV.2,5KG"));
    probe_raster->addWidget(feld_probe, 0, 0);
    probe_ergebnis = textfeld(QStringLiteral("probe_ergebnis"), probe);
    // The reading of a long designation wraps instead of widening the dialog.
    probe_ergebnis->setWordWrap(true);
    probe_ergebnis->setStyleSheet(QStringLiteral("font-weight: 600;"));
    probe_raster->addWidget(probe_ergebnis, 1, 0);
    probe_raster->addWidget(beschriftung(t("So sieht das Programm die Bezeichnung beim Abgleich. Nicht erkannte Kürzel "
                                           "stehen unverändert da – die lohnt es einzutragen."),
                                         QStringLiteral("hinweis")),
                            2, 0);
    haupt->addWidget(probe);

    auto* bearbeiten = new QGroupBox(t("Eintrag hinzufügen oder ändern"), this);
    auto* bearbeiten_layout = new QVBoxLayout(bearbeiten);
    bearbeiten_layout->setContentsMargins(10, 6, 10, 8);
    auto* reihe = new Flussbereich(bearbeiten, 0, 10);
    feld_kurz = new QLineEdit;
    feld_kurz->setObjectName(QStringLiteral("feld_kurz"));
    feld_kurz->setPlaceholderText(t("z. B. tkk"));
    feld_lang = new QLineEdit;
    feld_lang->setObjectName(QStringLiteral("feld_lang"));
    feld_lang->setPlaceholderText(t("z. B. tiefkühlkost"));
    wahl_art = new QComboBox;
    wahl_art->setObjectName(QStringLiteral("wahl_art"));
    // The item data is the stored kind, the caption only its translation. eintrag_speichern passes
    // the data to the database and art_name looks it up in ART_NAME, so these strings must stay
    // equal to the keys there.
    wahl_art->addItem(t("Abkürzung – nur eigene Bezeichnung"), QStringLiteral("abkuerzung"));
    wahl_art->addItem(t("Synonym – beide Seiten"), QStringLiteral("synonym"));
    wahl_art->setMinimumContentsLength(12);
    // The size hint now follows the 12 characters set above, not the longest caption; the real
    // width comes from the limits given to block below.
    wahl_art->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    theme::klappliste_einrichten({wahl_art});
    reihe->addWidget(block(beschriftung, t("Kurzform"), feld_kurz, 140, 220));
    reihe->addWidget(block(beschriftung, t("wird gelesen als"), feld_lang, 180, 320));
    // Each kind whole, in every language.
    const int art_ganz = theme::klappliste_eintragsbreite(wahl_art);
    // The widest caption lifts both limits when needed: 180 gives a range of 210 to 280, 250 gives
    // 250 to 280, and 300 fixes the width at 300.
    reihe->addWidget(block(beschriftung, t("Art"), wahl_art, std::max(210, art_ganz), std::max(280, art_ganz)));
    btn_speichern = new QPushButton(t("Übernehmen"));
    btn_speichern->setObjectName(QStringLiteral("btn_speichern"));
    btn_speichern->setProperty("rolle", QStringLiteral("haupt"));
    reihe->addWidget(btn_speichern);
    bearbeiten_layout->addWidget(reihe);
    haupt->addWidget(bearbeiten);

    auto* suchreihe = new QHBoxLayout;
    feld_suche = new QLineEdit(this);
    feld_suche->setObjectName(QStringLiteral("feld_suche"));
    feld_suche->setPlaceholderText(t("In der Liste suchen …"));
    feld_suche->setClearButtonEnabled(true);
    feld_suche->setMaximumWidth(340);
    suchreihe->addWidget(feld_suche);
    suchreihe->addStretch();
    zaehler = textfeld(QStringLiteral("zaehler"), this);
    zaehler->setProperty("rolle", QStringLiteral("hinweis"));
    suchreihe->addWidget(zaehler);
    haupt->addLayout(suchreihe);

    // The column count comes from SPALTEN, and tabelle_laden fills the columns by fixed index 0 to
    // 3, so a caption added or moved there needs the same change in tabelle_laden.
    tabelle = new QTableWidget(0, int(SPALTEN.size()), this);
    tabelle->setObjectName(QStringLiteral("tabelle"));
    QStringList koepfe;
    for (const char* spalte : SPALTEN) koepfe << t(spalte);
    tabelle->setHorizontalHeaderLabels(koepfe);
    tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited in place: changes go through the edit row, so the table never differs
    // from _eintraege.
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->setAlternatingRowColors(true);
    tabelle->setShowGrid(false);
    tabelle->verticalHeader()->setVisible(false);
    // The long form takes the width the other columns leave over.
    tabelle->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The header and four whole rows at least.
    tabelle->setMinimumHeight(tabelle->horizontalHeader()->sizeHint().height() +
                              4 * tabelle->verticalHeader()->defaultSectionSize() + 2 * tabelle->frameWidth());
    haupt->addWidget(tabelle, 1);

    auto* knopfreihe = new Flussbereich(nullptr, 0, 8);
    btn_loeschen = new QPushButton(t("Eintrag löschen"));
    btn_loeschen->setObjectName(QStringLiteral("btn_loeschen"));
    btn_loeschen->setProperty("rolle", QStringLiteral("gefahr"));
    btn_standard = new QPushButton(t("Mitgelieferte Einträge auffüllen"));
    btn_standard->setObjectName(QStringLiteral("btn_standard"));
    btn_standard->setToolTip(t("Ergänzt fehlende Standardeinträge. Eigene bleiben unverändert."));
    knopfreihe->addWidget(btn_loeschen);
    knopfreihe->addWidget(btn_standard);
    knopfreihe->addStretch();
    haupt->addWidget(knopfreihe);

    statusfeld = new QFrame(this);
    statusfeld->setObjectName(QStringLiteral("statusfeld"));
    statusfeld->setProperty("rolle", QStringLiteral("statusfeld"));
    auto* status_layout = new QVBoxLayout(statusfeld);
    status_layout->setContentsMargins(12, 8, 12, 8);
    status = textfeld(QStringLiteral("status"), statusfeld);
    status->setWordWrap(true);
    status->setText(t("Eintrag auswählen oder oben neuen hinzufügen."));
    status_layout->addWidget(status);
    haupt->addWidget(statusfeld);

    auto* schliessen = new QDialogButtonBox(QDialogButtonBox::Close, this);
    schliessen->button(QDialogButtonBox::Close)->setText(t("Schließen"));
    // Close carries the reject role in Qt, so the button arrives here as rejected. Edits are
    // stored by then, and nothing is rolled back.
    connect(schliessen, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Placed in the outer layout, so the button stays in view while the content scrolls.
    rahmen.aussen->addWidget(schliessen);

    // Database errors of a handler are reported by the guard; the dialog stays usable.
    const auto geschuetzt = [this](const char* ort, void (AbkuerzungenDialog::*arbeit)()) {
        return basis::geschuetzt_ohne_argumente(ort, [this, arbeit] { (this->*arbeit)(); });
    };
    connect(btn_speichern, &QPushButton::clicked, this,
            geschuetzt("AbkuerzungenDialog.eintrag_speichern", &AbkuerzungenDialog::eintrag_speichern));
    connect(feld_lang, &QLineEdit::returnPressed, this,
            geschuetzt("AbkuerzungenDialog.eintrag_speichern", &AbkuerzungenDialog::eintrag_speichern));
    connect(btn_loeschen, &QPushButton::clicked, this,
            geschuetzt("AbkuerzungenDialog.eintrag_loeschen", &AbkuerzungenDialog::eintrag_loeschen));
    connect(btn_standard, &QPushButton::clicked, this,
            geschuetzt("AbkuerzungenDialog.standard_auffuellen", &AbkuerzungenDialog::standard_auffuellen));
    // Each change of the filter text queries the database again; the rows on show are not filtered
    // in place.
    connect(feld_suche, &QLineEdit::textChanged, this,
            geschuetzt("AbkuerzungenDialog.tabelle_laden", &AbkuerzungenDialog::tabelle_laden));
    connect(feld_probe, &QLineEdit::textChanged, this,
            geschuetzt("AbkuerzungenDialog.probe_aktualisieren", &AbkuerzungenDialog::probe_aktualisieren));
    // Also fires when the selection becomes empty, as in every reload with a row selected; the
    // handler then returns at once.
    connect(tabelle, &QTableWidget::itemSelectionChanged, this,
            geschuetzt("AbkuerzungenDialog._auswahl_uebernehmen", &AbkuerzungenDialog::_auswahl_uebernehmen));

    tabelle_laden();
    probe_aktualisieren();
}

// Reads the entries matching the filter and rebuilds the rows so that row i shows entry i. Sorting
// in the view would break this, since _ausgewaehlt uses the row number as an index into
// _eintraege.
void AbkuerzungenDialog::tabelle_laden() {
    // Replacing the vector invalidates every pointer _ausgewaehlt has returned. If the query
    // throws, the assignment does not happen and the old list still matches the old rows.
    _eintraege = db.woerterbuch_eintraege(basis::trimmen(feld_suche->text()));
    // No selection or current row survives a reload: a single-selection view would move
    // them onto a neighbouring row when theirs goes, load another entry into the edit fields
    // over what the user typed, and replace the status message.
    tabelle->selectionModel()->clear();
    tabelle->setRowCount(int(_eintraege.size()));
    QFont fett = tabelle->font();
    fett.setBold(true);
    for (int zeile = 0; zeile < int(_eintraege.size()); ++zeile) {
        const db::WoerterbuchEintrag& e = _eintraege[std::size_t(zeile)];
        // The table owns its items and deletes the one a new item replaces, so reloading needs no
        // cleanup of its own.
        tabelle->setItem(zeile, 0, new QTableWidgetItem(e.kurz));
        tabelle->setItem(zeile, 1, new QTableWidgetItem(e.lang));
        tabelle->setItem(zeile, 2, new QTableWidgetItem(art_name(e.art)));
        auto* herkunft = new QTableWidgetItem(e.eigen != 0 ? t("eigener Eintrag") : t("mitgeliefert"));
        // Bold marks the user's own entries; built-in ones keep the table's font.
        if (e.eigen != 0) herkunft->setFont(fett);
        tabelle->setItem(zeile, 3, herkunft);
    }
    tabelle->resizeColumnsToContents();
    tabelle->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    // These totals take no filter, unlike the rows above.
    const auto [gesamt, eigene] = db.abkuerzungen_anzahl();
    const qint64 gezeigt = qint64(_eintraege.size());
    // With 12 rows out of 340 the text is "12 von 340 angezeigt"; when all 340 are listed, with or
    // without a filter, it is just the number of entries.
    const QString teil = gezeigt != gesamt
        ? t("{gezeigt} von {gesamt} angezeigt",
            {{u"gezeigt", basis::ganz_anzeige(gezeigt)}, {u"gesamt", basis::ganz_anzeige(gesamt)}})
        : sprache::t_n("{n} Einträge", "{n} Einträge", gesamt);
    zaehler->setText(teil + QStringLiteral("   ·   ") + t("{n} eigene", {{u"n", basis::ganz_anzeige(eigene)}}));
}

// Runs on every change of the trial text and after every change of the dictionary, because the
// same text may then be read differently.
void AbkuerzungenDialog::probe_aktualisieren() {
    const QString text = basis::trimmen(feld_probe->text());
    if (text.isEmpty()) {
        // The dash means nothing was typed. A text from which the matcher gets no words has its
        // own message below, so the two cases can be told apart.
        probe_ergebnis->setText(QStringLiteral("\u2014"));
        return;
    }
    const QStringList woerter = matcher::woerter(text);
    probe_ergebnis->setText(woerter.isEmpty() ? t("(nichts Verwertbares erkannt)")
                                              : woerter.join(QStringLiteral(" \u00b7 ")));
}

// The result points into _eintraege and is valid only until the next tabelle_laden; a caller that
// reloads must copy the entry first.
const db::WoerterbuchEintrag* AbkuerzungenDialog::_ausgewaehlt() const {
    const QModelIndexList zeilen = tabelle->selectionModel()->selectedRows();
    if (zeilen.isEmpty()) return nullptr;
    const int zeile = zeilen.first().row();
    // A row without an entry behind it counts as no selection, so no caller indexes past the list.
    if (zeile < 0 || zeile >= int(_eintraege.size())) return nullptr;
    return &_eintraege[std::size_t(zeile)];
}

void AbkuerzungenDialog::_auswahl_uebernehmen() {
    const db::WoerterbuchEintrag* e = _ausgewaehlt();
    // An emptied selection leaves the edit fields and the status message alone, which is what lets
    // a reload pass without disturbing typed text.
    if (!e) return;
    feld_kurz->setText(e->kurz);
    feld_lang->setText(e->lang);
    layouthilfe::_auswahl_setzen(wahl_art, e->art);
    status->setText(t("„{kurz}“ ausgewählt – oben ändern und übernehmen, oder unten löschen.", {{u"kurz", e->kurz}}));
}

void AbkuerzungenDialog::_woerterbuch_uebernehmen() {
    // The change is stored by now, so the opener must rebuild its terms even if handing the
    // tables to the matcher fails below.
    geaendert_ = true;
    matcher::woerterbuch_aus(db);
    // Must follow the handover, or the trial field would still show the reading from the old
    // tables.
    probe_aktualisieren();
}

// Saves what the edit row holds; the selected table row plays no part. The texts go over as typed,
// and the database decides whether to accept them.
void AbkuerzungenDialog::eintrag_speichern() {
    const auto [gespeichert, meldung] =
        db.abkuerzung_setzen(feld_kurz->text(), feld_lang->text(), wahl_art->currentData().toString());
    // The store's answer names both forms as it keeps them, trimmed and in lower case; on a
    // refusal the fields keep what the user typed.
    status->setText(meldung);
    // A refusal ends here: the matcher, the list and geaendert_ stay as they were.
    if (!gespeichert) return;
    // The matcher comes before the list, so it already has the change if the reload fails.
    _woerterbuch_uebernehmen();
    tabelle_laden();
    // Emptied only after a success, with the focus back on the short form, so several entries can
    // be typed in a row. The chosen kind stays.
    feld_kurz->clear();
    feld_lang->clear();
    feld_kurz->setFocus();
}

void AbkuerzungenDialog::eintrag_loeschen() {
    const db::WoerterbuchEintrag* gewaehlt = _ausgewaehlt();
    if (!gewaehlt) {
        status->setText(t("Bitte zuerst einen Eintrag in der Liste auswählen."));
        return;
    }
    const db::WoerterbuchEintrag e = *gewaehlt;  // the reload below replaces the list
    // No is passed as the default answer, and anything other than Yes leaves the entry in place.
    const auto antwort = rueckfrage::frage(this, t("Eintrag löschen"),
                                           t("„{kurz}“ → „{lang}“ löschen?", {{u"kurz", e.kurz}, {u"lang", e.lang}}),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (antwort != QMessageBox::Yes) return;
    // Short form and kind together name the entry to delete; the long form is not needed.
    db.abkuerzung_loeschen(e.kurz, e.art);
    _woerterbuch_uebernehmen();
    tabelle_laden();
    // Comes from the copy, as the reloaded list no longer supplies this entry. Written last so
    // that the message stands after the reload.
    status->setText(t("„{kurz}“ gelöscht.", {{u"kurz", e.kurz}}));
}

// Goes through the same steps even if no entry was missing, so geaendert() is true after any
// refill that does not throw.
void AbkuerzungenDialog::standard_auffuellen() {
    const int anzahl = db.woerterbuch_zuruecksetzen(true);
    _woerterbuch_uebernehmen();
    tabelle_laden();
    status->setText(sprache::t_n("{n} mitgelieferte Einträge geprüft und fehlende ergänzt. Eigene Einträge blieben "
                                 "unverändert.",
                                 "{n} mitgelieferte Einträge geprüft und fehlende ergänzt. Eigene Einträge blieben "
                                 "unverändert.",
                                 anzahl));
}

}  // namespace abkuerzungen
