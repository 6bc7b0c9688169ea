/*
 * Shows the stored evidence of price queries for a set of articles: a table with one row per query
 * and, below it, the full explanation of the selected row. The constructor builds the widgets,
 * connects them and then loads; loading selects the first row, and that selection fills the detail
 * text. Row i of the table belongs to element i of eintraege, and this index is the only link
 * between them, so neither may be sorted or shortened alone. The evidence is JSON that may be
 * absent or malformed; such an entry is treated as an old one and described from its database
 * columns. The wish for technical details is kept apart from the checkbox, which is switched off
 * for old entries.
 */
#include "messnachweise_dialog/messnachweise_dialog.h"

#include "basis/fehler.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "preisbelege/preisbelege_dialog.h"
#include "preise/preistext.h"
#include "produktintelligenz/identitaet.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "theme/fluss.h"
#include "theme/tooltip.h"


#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

using sprache::t;

namespace messnachweise_dialog {

namespace {

// Stands in table cells and detail lines wherever a value is missing, so that a gap is visible as
// such.
const QString STRICH = QStringLiteral("\u2014");
const QString TRENNER = QStringLiteral(" \u00B7 ");

// A column of an entry, NULL when the row lacks it.
db::Wert feld(const db::Zeile& zeile, const char* name) {
    const int stelle = zeile.stelle_von(QLatin1String(name));
    return stelle >= 0 ? zeile.wert(stelle) : db::Wert();
}

// A missing column reads the same as a NULL one here, so callers need no separate check for it.
QString feldtext(const db::Zeile& zeile, const char* name) { return db::als_text(feld(zeile, name)); }

// A sub-record of the evidence: an object, or an empty object for anything else.
basis::Json teil(const basis::Json& satz, const char* schluessel) {
    // Always yields an object, which lets callers look up keys without testing the shape first: if
    // "messwert" is missing, each lookup in it simply finds nothing.
    if (!satz.is_object()) return basis::Json::object();
    const auto it = satz.find(schluessel);
    if (it == satz.end() || !it->is_object()) return basis::Json::object();
    return *it;
}

// Value of a key, null when absent (also when the record is no object).
basis::Json wert_von(const basis::Json& satz, const char* schluessel) {
    // An absent key and a key stored as null look alike in the result. Where the difference
    // matters, as for the price in _laden, the caller asks contains() instead.
    if (!satz.is_object()) return nullptr;
    const auto it = satz.find(schluessel);
    return it == satz.end() ? basis::Json() : *it;
}

// Only a JSON true counts as taken over: a writer that stores anything else has not
// confirmed the take-over.
bool uebernommen_von(const basis::Json& entscheidung) {
    // The type is tested before the value is read. The number 1 and the text "true" therefore both
    // give false.
    const basis::Json w = wert_von(entscheidung, "uebernommen");
    return w.is_boolean() && w.get<bool>();
}

// Plain text of a set record value, else the empty text.
QString json_anzeige(const basis::Json& w) {
    return basis::json_wahr(w) ? basis::json_wert_text(w, basis::JsonStil::python_roh) : QString();
}

// The amount of a stored price: a number in German form; a stored text that is no number
// is shown as it stands; null, booleans, lists and objects give the empty text (no price).
QString betrag_aus_json(const basis::Json& preis) {
    // A stored text such as " 12,50 " comes back as "12,50", trimmed but not reformatted.
    if (preis.is_number()) return preise::betrag_anzeige(std::optional<double>(preis.get<double>()));
    if (preis.is_string()) return QString::fromStdString(preis.get<std::string>()).trimmed();
    return {};
}

// The column counterpart of betrag_aus_json: whatever reads as a number gets the German form, and
// only the rest falls back to its trimmed text.
QString betrag_aus_wert(const db::Wert& preis) {
    if (const auto zahl = db::als_zahl(preis)) return preise::betrag_anzeige(zahl);
    return db::als_text(preis).trimmed();
}

// Without an amount the currency is dropped too: "" with "EUR" gives the dash, not a lone "EUR".
// With an amount but no currency, trimming removes the blank left at the end.
QString preistext(const QString& betrag, const QString& waehrung) {
    if (betrag.isEmpty()) return STRICH;
    return (betrag + QLatin1Char(' ') + waehrung).trimmed();
}

// Null has to be caught first so that it becomes an empty text and not the written form of a null.
// _laden also uses this for the badge text.
QString waehrung_aus_json(const basis::Json& w) {
    return w.is_null() ? QString() : basis::json_wert_text(w, basis::JsonStil::python_roh);
}

// A function with exactly one parameter, to be handed over as the translation callback; t itself
// can also be called with placeholders.
QString uebersetzt(const QString& text) { return t(text); }

// Only the label is translated here, so pass it untranslated; the value must already be in its
// final form.
QString beschriftet(const QString& label, const QString& wert) { return t(label) + QStringLiteral(": ") + wert; }

QString oder_strich(const QString& text) { return text.isEmpty() ? STRICH : text; }

// A stored result status in words. The program's short codes are named; the other statuses
// are German sentences already and stand as stored.
QString status_text(const QString& status) {
    // An empty status matches no code and is returned empty, which callers then turn into the
    // dash.
    if (status == u"ok") return t("in Ordnung");
    if (status == u"prüfen") return t("auffällig – bitte prüfen");
    if (status == u"neu") return t("noch nicht abgefragt");
    if (status == u"leer") return t("kein Wert gelesen");
    return status;
}

// Where the reading came from, in words; an unknown kind stands as stored.
QString quellenart_text(const QString& art) {
    if (art == u"browser-dom") return t("Seite im Browser");
    if (art == u"unbekannt") return t("unbekannt");
    return art;
}

// A field value read from the product data is a number as data writes it ("14.99"); the
// evidence keeps it so, the reader sees it as the field table shows it.
QString feldwert_text(const QString& wert, const QString& stelle) {
    // The leading "@" of the price location marks a value from the product data. With an empty
    // location, or one starting otherwise, the text stays as it was read.
    return stelle.startsWith(u'@') ? preise::datenzahl_anzeige(wert) : wert;
}

}  // namespace

MessnachweiseDialog::MessnachweiseDialog(db::Datenbank& datenbank, const QList<qint64>& ids, QWidget* parent)
    : QDialog(parent), db(datenbank) {
    // The set only detects repeats, while the list keeps the caller's order: {7, 3, 7} becomes {7,
    // 3}. Both the evidence query and the count of price records use this list.
    std::set<qint64> gesehen;
    for (const qint64 id : ids) {
        if (gesehen.insert(id).second) artikel_ids.append(id);
    }

    setWindowTitle(t("Prüfnachweise der Abfragen"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Closing deletes the dialog, so it must be created with new, and a caller may not use its
    // pointer after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    resize(1040, 720);
    setMinimumSize(620, 440);

    auto* layout = new QVBoxLayout(this);

    auto* hinweis = new QLabel(t("Jede Zeile zeigt, welcher Wert gelesen wurde, warum er übernommen oder verworfen "
                                 "wurde und worauf die Produktzuordnung beruht. Die Nachweise liegen ausschließlich "
                                 "auf diesem Rechner."),
                               this);
    hinweis->setWordWrap(true);
    hinweis->setProperty("rolle", QStringLiteral("hinweis"));
    layout->addWidget(hinweis);

    auto* teiler = new QSplitter(Qt::Vertical, this);
    teiler->setObjectName(QStringLiteral("messnachweise_teiler"));

    // The six columns are matched by position with the cells built in _laden. The retailer
    // column's index 2 also appears in the resize mode, the delegate and the name list, so moving
    // a column means changing all of these.
    tabelle = new QTableWidget(0, 6, teiler);
    tabelle->setObjectName(QStringLiteral("messnachweise_tabelle"));
    tabelle->setHorizontalHeaderLabels({t("Zeitpunkt"), t("Eigene Nr."), t("Händler / Profil"), t("Ergebnis"),
                                        t("Preis"), t("Produktzuordnung")});
    tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->verticalHeader()->setVisible(false);
    QHeaderView* kopf = tabelle->horizontalHeader();
    // Sets all six columns first; the two stretch calls below then override theirs and would be
    // undone if they came before the loop.
    for (int spalte = 0; spalte < 6; ++spalte) kopf->setSectionResizeMode(spalte, QHeaderView::ResizeToContents);
    kopf->setSectionResizeMode(2, QHeaderView::Stretch);
    kopf->setSectionResizeMode(3, QHeaderView::Stretch);
    // A long domain gives way as every retailer's name does, the profile after it stays.
    tabelle->setItemDelegateForColumn(2, new tabellen::HaendlerDelegate(tabelle));
    teiler->addWidget(tabelle);

    details = new QPlainTextEdit(teiler);
    details->setObjectName(QStringLiteral("messnachweise_details"));
    details->setReadOnly(true);
    details->setPlaceholderText(t("Kein Nachweis ausgewählt."));
    teiler->addWidget(details);
    // The sizes go to the children in the order they were added, table first, and act as
    // proportions when the real height differs.
    teiler->setSizes({330, 300});
    layout->addWidget(teiler, 1);

    auto* knopfzeile = new Flussbereich(this, 0, 8);

    chk_technik = new QCheckBox(t("Technische Details anzeigen"), knopfzeile);
    chk_technik->setObjectName(QStringLiteral("messnachweise_technik"));
    // Only a stored "1" switches the details on; a missing setting counts as "0".
    _technik_gewuenscht = db.einstellung(QStringLiteral("messnachweise_technik"), QStringLiteral("0")) ==
                          QLatin1String("1");
    // Done before toggled is connected further down, so restoring the setting does not write it
    // back or ask for a detail text while the table is still empty.
    chk_technik->setChecked(_technik_gewuenscht);
    chk_technik->setToolTip(t("Zeigt technische Preisstellen und den Fingerabdruck der geprüften Daten. Für "
                              "Alteinträge sind diese Angaben nicht vorhanden."));

    btn_quelle = new QPushButton(t("Produktseite öffnen"), knopfzeile);
    btn_quelle->setObjectName(QStringLiteral("messnachweise_quelle"));
    btn_kopieren = new QPushButton(t("Nachweis kopieren"), knopfzeile);
    btn_kopieren->setObjectName(QStringLiteral("messnachweise_kopieren"));
    btn_preisbelege = new QPushButton(t("Preisänderungsbelege"), knopfzeile);
    btn_preisbelege->setObjectName(QStringLiteral("messnachweise_preisbelege"));

    connect(btn_quelle, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Produktseite öffnen", [this] { _quelle_oeffnen(); }));
    connect(btn_kopieren, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Nachweis kopieren", [this] { _kopieren(); }));
    connect(btn_preisbelege, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Preisänderungsbelege", [this] { _preisbelege_oeffnen(); }));
    connect(chk_technik, &QCheckBox::toggled, this,
            basis::geschuetzt_als("Technische Details", [this](bool aktiv) { _technik_geaendert(aktiv); }));

    knopfzeile->addWidget(chk_technik);
    knopfzeile->addWidget(btn_quelle);
    knopfzeile->addWidget(btn_kopieren);
    knopfzeile->addWidget(btn_preisbelege);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, knopfzeile);
    knoepfe->setObjectName(QStringLiteral("messnachweise_knoepfe"));
    // The Close button has the reject role, so its click arrives as rejected().
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QWidget::close);
    knopfzeile->addWidget(knoepfe);
    layout->addWidget(knopfzeile);

    // Must be connected before _laden runs: the row selected there is what fills the detail text
    // for the first time.
    connect(tabelle, &QTableWidget::itemSelectionChanged, this,
            basis::geschuetzt_ohne_argumente("Prüfnachweis anzeigen", [this] { _detail_anzeigen(); }));

    _laden();
}

// Hands out a copy of the entry behind the current row, or nothing when no row is current (index
// -1) or the index lies beyond the loaded entries.
std::optional<db::Zeile> MessnachweiseDialog::_aktuell() const {
    const int zeile = tabelle->currentRow();
    if (zeile >= 0 && zeile < static_cast<int>(eintraege.size())) return eintraege[static_cast<size_t>(zeile)];
    return std::nullopt;
}

void MessnachweiseDialog::_quelle_oeffnen() {
    const auto eintrag = _aktuell();
    if (!eintrag) return;
    const QString adresse = feldtext(*eintrag, "url");
    if (adresse.isEmpty()) return;
    // Only http and https leave the program; a stored "javascript:" or "file:" stays here.
    rueckfrage::web_oeffnen(adresse);
}

// Copies just what the detail area shows, so technical lines are included only while their box is
// ticked. With no text the clipboard keeps its content; the placeholder is not part of the text.
void MessnachweiseDialog::_kopieren() {
    const QString text = details->toPlainText();
    if (text.isEmpty()) return;
    QApplication::clipboard()->setText(text);
}

// Concerns all articles of the dialog, not the selected row. The count is asked again at the click
// because the button's state dates from loading.
void MessnachweiseDialog::_preisbelege_oeffnen() {
    if (db.preisbelege_anzahl(artikel_ids) == 0) return;
    // The dialog as parent bounds the window's life: it goes when it is closed, or at the latest
    // together with this dialog.
    auto* fenster = new preisbelege::PreisbelegeDialog(db, artikel_ids, this);
    _preisdialog = fenster;
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    fenster->show();
}

QString MessnachweiseDialog::_zeit(const db::Wert& wert) {
    // Only a stored text is read as a time; any other value is shown as its text.
    return db::ist_text(wert) ? basis::gespeicherte_zeit_text(db::als_text(wert)) : db::als_text(wert);
}

// Gives an empty object for NULL, empty, unparsable or non-object content. Callers read
// satz.empty() as "old entry without evidence", and a stored "{}" falls under that as well.
basis::Json MessnachweiseDialog::_json(const db::Wert& text) {
    if (!db::ist_text(text) && !db::ist_blob(text)) return basis::Json::object();
    const QByteArray roh = db::als_blob(text);
    if (roh.isEmpty()) return basis::Json::object();
    // The view only points into roh, which therefore has to stay alive until parsing is done.
    const auto satz = basis::json_versuchen(std::string_view(roh.constData(), static_cast<size_t>(roh.size())));
    if (satz && satz->is_object()) return *satz;
    return basis::Json::object();
}

// A known reason code decides the sentence regardless of the flag; a missing, non-text or unknown
// code leaves it to `uebernommen`.
QString MessnachweiseDialog::_entscheidung_text(const basis::Json& code, bool uebernommen) {
    const std::string c = code.is_string() ? code.get<std::string>() : std::string();
    if (c == "preisfeld_bestaetigt") return t("Preisfeld lieferte einen numerischen, bestätigten Wert.");
    if (c == "kein_bestaetigter_preis") return t("Kein bestätigter Preis wurde als aktueller Wert übernommen.");
    return uebernommen ? t("Der Messwert wurde übernommen.") : t("Der Messwert wurde nicht übernommen.");
}

void MessnachweiseDialog::_laden() {
    // Loads at most 500 entries for all articles together. The list must be set before the table
    // is filled, since a selection looks its entry up there.
    eintraege = db.messnachweise(artikel_ids, 500);
    tabelle->setRowCount(static_cast<int>(eintraege.size()));
    QStringList haendler_namen;

    for (size_t i = 0; i < eintraege.size(); ++i) {
        const db::Zeile& eintrag = eintraege[i];
        const basis::Json satz = _json(feld(eintrag, "nachweis_json"));
        const basis::Json messwert = teil(satz, "messwert");
        const basis::Json entscheidung = teil(satz, "entscheidung");
        const basis::Json zuordnung = teil(satz, "zuordnung");

        // The presence of the key decides, not its value. With "preis": null in the evidence and
        // 14.99 in the column the cell shows the dash, because the evidence explicitly says that
        // there was no price; the column serves only when the key is absent.
        const QString betrag = messwert.contains("preis") ? betrag_aus_json(messwert["preis"])
                                                          : betrag_aus_wert(feld(eintrag, "preis"));
        const QString waehrung = messwert.contains("waehrung") ? waehrung_aus_json(messwert["waehrung"])
                                                               : feldtext(eintrag, "waehrung");
        const QString preis = preistext(betrag, waehrung);

        QString ergebnis;
        QString zuordnungstext;
        // With evidence the result column tells the decision; an old entry has none, so its stored
        // status is shown in words and the match column names it as old.
        if (!satz.empty()) {
            ergebnis = uebernommen_von(entscheidung) ? t("Übernommen") : t("Nicht übernommen");
            const basis::Json anzeige = produktintelligenz::identitaetsanzeige_aus_bewertung(zuordnung, uebersetzt);
            zuordnungstext = waehrung_aus_json(wert_von(anzeige, "badge"));
        } else {
            ergebnis = oder_strich(status_text(feldtext(eintrag, "status")));
            zuordnungstext = t("Alteintrag");
        }

        const QString profil = feldtext(eintrag, "browserprofil");
        const QString url = feldtext(eintrag, "url");
        const QString domain = url.isEmpty() ? QString() : db::domain_von(url);
        // Appended for each row, also when the domain is empty, so that position i in the list
        // stays row i of the table.
        haendler_namen << domain;
        QString shop = domain;
        if (!profil.isEmpty()) shop += TRENNER + profil;

        const QStringList zellen = {_zeit(feld(eintrag, "zeitpunkt")), oder_strich(feldtext(eintrag, "eigene_nummer")),
                                    oder_strich(shop), ergebnis, preis, zuordnungstext};
        for (int spalte = 0; spalte < zellen.size(); ++spalte) {
            auto* zelle = new QTableWidgetItem(zellen[spalte]);
            // Stored texts are outside data: the tooltip shows them literally.
            zelle->setToolTip(theme::fremdtext_tooltip(zellen[spalte]));
            // The visible text may also contain the profile, so the bare domain is stored beside
            // it under a role of its own.
            if (spalte == 2) zelle->setData(tabellen::HAENDLERNAME_ROLLE, domain);
            tabelle->setItem(static_cast<int>(i), spalte, zelle);
        }
    }
    tabellen::haendlernamen_setzen(tabelle->model(), 2, haendler_namen);

    // Selecting the first row triggers _detail_anzeigen. An empty table sends no selection change,
    // so the buttons that need an entry are switched off by hand.
    if (!eintraege.empty()) {
        tabelle->selectRow(0);
    } else {
        btn_quelle->setEnabled(false);
        btn_kopieren->setEnabled(false);
    }
    // Depends on the articles, not on the loaded entries: price records can be opened even when
    // the table is empty.
    btn_preisbelege->setEnabled(db.preisbelege_anzahl(artikel_ids) > 0);
}

// Rebuilds the whole text from the current entry. It runs on a change of selection and again after
// the technical box is toggled.
void MessnachweiseDialog::_detail_anzeigen() {
    const auto eintrag = _aktuell();
    if (!eintrag) {
        _technik_verfuegbarkeit_setzen(false);
        details->clear();
        return;
    }
    const basis::Json satz = _json(feld(*eintrag, "nachweis_json"));
    // Has to precede the reading of chk_technik further down, because it sets the box to what
    // applies to this entry.
    _technik_verfuegbarkeit_setzen(!satz.empty());
    btn_quelle->setEnabled(!feldtext(*eintrag, "url").isEmpty());

    QStringList zeilen;
    // An old entry is described from its columns alone, including the raw text that was read. The
    // return keeps it out of the evidence part, where nearly each line would be a dash.
    if (satz.empty()) {
        zeilen << t("Älterer Verlaufseintrag") << QString()
               << t("Für diesen Abruf wurde noch kein strukturierter Prüfnachweis gespeichert.")
               << beschriftet(QStringLiteral("Status"), oder_strich(status_text(feldtext(*eintrag, "status"))))
               << beschriftet(QStringLiteral("Preis"),
                              preistext(betrag_aus_wert(feld(*eintrag, "preis")), feldtext(*eintrag, "waehrung")))
               << beschriftet(QStringLiteral("Rohtext"), oder_strich(feldtext(*eintrag, "rohtext")));
        details->setPlainText(zeilen.join(QLatin1Char('\n')));
        return;
    }

    const basis::Json quelle = teil(satz, "quelle");
    const basis::Json messwert = teil(satz, "messwert");
    const basis::Json identitaet = teil(satz, "identitaet");
    const basis::Json zuordnung = teil(satz, "zuordnung");
    const basis::Json entscheidung = teil(satz, "entscheidung");
    const basis::Json anzeige = produktintelligenz::identitaetsanzeige_aus_bewertung(zuordnung, uebersetzt);
    const bool uebernommen = uebernommen_von(entscheidung);

    // The first set value of the record, else of the entry, else the dash; `wort` names it.
    const auto mit_rueckfall = [&](const basis::Json& wert, const char* spalte,
                                   QString (*wort)(const QString&) = nullptr) {
        // The wording function runs before the dash is chosen, so an empty text still ends as the
        // dash. If "ergebnis_status" is missing and the column holds "ok", the line reads "in
        // Ordnung"; a null `spalte` means there is no column to fall back on.
        QString text = json_anzeige(wert);
        if (text.isEmpty() && spalte) {
            const db::Wert w = feld(*eintrag, spalte);
            if (db::ist_gesetzt(w)) text = db::als_text(w);
        }
        return oder_strich(wort ? wort(text) : text);
    };

    // The label "Warum" appears twice on purpose of the order: the first gives the reason for the
    // decision above it, the second explains the product match above it.
    zeilen << beschriftet(QStringLiteral("Entscheidung"), uebernommen ? t("Übernommen") : t("Nicht übernommen"))
           << beschriftet(QStringLiteral("Warum"), _entscheidung_text(wert_von(entscheidung, "grund"), uebernommen))
           << beschriftet(QStringLiteral("Status"), mit_rueckfall(wert_von(satz, "ergebnis_status"), "status", status_text))
           << beschriftet(QStringLiteral("Preis"), preistext(betrag_aus_json(wert_von(messwert, "preis")),
                                                             waehrung_aus_json(wert_von(messwert, "waehrung"))))
           << beschriftet(QStringLiteral("Produkt"), mit_rueckfall(wert_von(messwert, "titel"), "bezeichnung"))
           << beschriftet(QStringLiteral("Produktzuordnung"), oder_strich(json_anzeige(wert_von(anzeige, "kurz"))))
           << beschriftet(QStringLiteral("Warum"), oder_strich(json_anzeige(wert_von(anzeige, "erklaerung"))))
           << beschriftet(QStringLiteral("Quelle"), mit_rueckfall(wert_von(quelle, "art"), nullptr, quellenart_text))
           << beschriftet(QStringLiteral("Markt / Profil"), mit_rueckfall(wert_von(quelle, "profil"), nullptr))
           << QStringLiteral("URL: ") + mit_rueckfall(wert_von(quelle, "url"), "url");

    // The order here is the order of display. Keys without a value are skipped, and the heading
    // appears only if at least one line remains.
    const std::pair<const char*, QString> merkmale[] = {
        {"ean", QStringLiteral("EAN/GTIN")},
        {"hersteller_nr", t("Herstellernummer")},
        {"haendler_nr", t("Händler-Artikelnummer")},
        {"marke", t("Marke")},
        {"inhalt", t("Inhalt")},
    };
    QStringList merkmalzeilen;
    for (const auto& [schluessel, label] : merkmale) {
        const QString wert = json_anzeige(wert_von(identitaet, schluessel));
        if (!wert.isEmpty()) merkmalzeilen << QStringLiteral("  ") + label + QStringLiteral(": ") + wert;
    }
    if (!merkmalzeilen.isEmpty()) zeilen << QString() << t("Identitätsmerkmale") << merkmalzeilen;

    // Entries that are no objects carry nothing to show.
    std::vector<basis::Json> felder;
    if (const basis::Json liste = wert_von(satz, "felder"); liste.is_array()) {
        for (const basis::Json& f : liste) {
            if (f.is_object()) felder.push_back(f);
        }
    }
    // Already combines the user's wish with the availability, so no further test for old entries
    // is needed.
    const bool technik = chk_technik->isChecked();
    if (!felder.empty()) {
        zeilen << QString() << t("Geprüfte Felder");
        for (const basis::Json& f : felder) {
            QString name = json_anzeige(wert_von(f, "name"));
            if (name.isEmpty()) name = t("Feld");
            const QString stelle = json_anzeige(wert_von(f, "preisstelle"));
            // A field named "Inhalt" with value "1 l", status "ok" and no price location gives "
            // Inhalt: 1 l  [in Ordnung]". A missing value or status shows as the dash in its
            // place.
            zeilen << QStringLiteral("  ") + name + QStringLiteral(": ") +
                          oder_strich(feldwert_text(json_anzeige(wert_von(f, "wert")), stelle)) + QStringLiteral("  [") +
                          oder_strich(status_text(json_anzeige(wert_von(f, "status")))) + QStringLiteral("]");
            if (!stelle.isEmpty() && technik) zeilen << QStringLiteral("    ") + beschriftet(QStringLiteral("Preisstelle"), stelle);
        }
    }

    if (technik) {
        const basis::Json art = wert_von(quelle, "fingerabdruck_art");
        // Only the exact text "messdaten" selects the measured data; an absent or different kind
        // is shown as source data.
        const bool messdaten = art.is_string() && art.get<std::string>() == "messdaten";
        zeilen << QString() << t("Technische Details")
               << QStringLiteral("  ") +
                      beschriftet(QStringLiteral("Fingerabdruck"), oder_strich(json_anzeige(wert_von(quelle, "sha256"))))
               << QStringLiteral("  ") + beschriftet(QStringLiteral("Fingerabdruck bezieht sich auf"),
                                                     messdaten ? t("Messdaten") : t("Quelldaten"));
    }

    details->setPlainText(zeilen.join(QLatin1Char('\n')));
}

// Ticks the box only if details exist and are wanted. With the wish on, an old entry shows it
// unticked and disabled, and the next entry with evidence shows it ticked again.
void MessnachweiseDialog::_technik_verfuegbarkeit_setzen(bool verfuegbar) {
    // Without the block, setChecked would send toggled and reach _technik_geaendert: merely
    // visiting an old entry would store the wish as off and start the detail display a second time
    // from within itself.
    const bool vorher = chk_technik->blockSignals(true);
    chk_technik->setEnabled(verfuegbar);
    chk_technik->setChecked(verfuegbar && _technik_gewuenscht);
    // Puts back the earlier blocking state instead of assuming that signals were free before.
    chk_technik->blockSignals(vorher);
    chk_technik->setToolTip(verfuegbar ? t("Zeigt technische Preisstellen und den Fingerabdruck der geprüften Daten.")
                                       : t("Für diesen Alteintrag wurde noch kein strukturierter Prüfnachweis "
                                           "gespeichert; technische Details sind daher nicht verfügbar."));
}

void MessnachweiseDialog::_technik_geaendert(bool aktiv) {
    // The wish must be updated before the text is rebuilt: _detail_anzeigen sets the box from it
    // again, and an old value there would undo the click.
    _technik_gewuenscht = aktiv;
    db.einstellung_setzen(QStringLiteral("messnachweise_technik"), aktiv ? QStringLiteral("1") : QStringLiteral("0"));
    _detail_anzeigen();
}

}  // namespace messnachweise_dialog
