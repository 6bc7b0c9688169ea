// The field table: filling and editing it.
#include "picker/artikeldialog.h"

#include "basis/text.h"
#include "db/feldliste.h"
#include "felderwahl/felderwahl.h"
#include "picker/beschriftung.h"
#include "preise/preistext.h"
#include "preise/verifiziert.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"
#include "vokabular/feldwerte.h"
#include "webjs/produktdaten.h"

#include <QColor>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <algorithm>
#include <map>

namespace picker {

namespace {

using sprache::t;

// Used where a Qt string goes into felder, whose JSON strings are std::string; toStdString encodes
// as UTF-8, so umlauts in names survive.
std::string utf8(const QString& text) { return text.toStdString(); }

// Returns a reference, so the map and the empty fallback are static and outlive the call. An
// unknown kind gives the empty string and with it no tool tip.
const QString& quelle_tipp(const QString& art) {
    static const std::map<QString, QString> tipps = {
        {QStringLiteral("daten"), t("Der Wert kommt aus den Produktdaten, die der Händler\n"
                                    "maschinenlesbar mitliefert. Diese Quelle geht auch\n"
                                    "dann nicht kaputt, wenn der Händler sein Aussehen ändert.")},
        {QStringLiteral("seite"), t("Der Wert wird an einer angeklickten Stelle der Seite\n"
                                    "abgelesen. Baut der Händler die Seite um, muss die Stelle\n"
                                    "neu markiert werden.")},
        {QStringLiteral("erkannt"), t("Der Wert wird bei jeder Abfrage im sichtbaren Text der\n"
                                      "Seite erkannt (z. B. ein Streichpreis oder eine Staffeltabelle).\n"
                                      "Baut der Händler die Seite um, kann das Erkennen ihn verfehlen.")},
        {QStringLiteral("offen"), t("Für dieses Feld ist noch nichts festgelegt – es wird\n"
                                    "bei der Abfrage übersprungen.")},
    };
    static const QString leer;
    const auto it = tipps.find(art);
    return it == tipps.end() ? leer : it->second;
}

// Colour kind of a source kind.
QString quelle_farbart(const QString& art) {
    if (art == QLatin1String("daten")) return QStringLiteral("gut");
    if (art == QLatin1String("seite") || art == QLatin1String("erkannt")) return QStringLiteral("neutral");
    // Reached by "offen" and by kinds not named above, so a source nobody handled here stands out
    // as a warning rather than passing as settled.
    return QStringLiteral("warnung");
}

// An amount the reading stored in its German form ("1.234,50 EUR") as the interface language
// writes it; any other text as it stands.
QString seitenbetrag_anzeige(const QString& wert) {
    const preise::Preisfund fund = preise::find_price(wert);
    if (!fund.betrag) return wert;
    // Round trip as a test: the text is rewritten only if formatting the found amount gives back
    // exactly the same text. "1.234,50 EUR" passes and is shown in the interface language; "ab
    // 5,00 EUR" would lose its "ab" and is returned untouched. Trimming removes the blank left
    // over when no currency was found.
    if (basis::trimmen(preise::format_de(fund.betrag) + QLatin1Char(' ') + fund.waehrung) != wert) return wert;
    return basis::trimmen(preise::betrag_anzeige(fund.betrag) + QLatin1Char(' ') + fund.waehrung);
}

// Clears the refill guard however the refill ends.
struct Sperre {
    // Sets the flag to true and on destruction to false, without remembering the earlier value.
    // Two guards on the same flag must therefore not nest: the end of the inner one would lift the
    // outer one too early.
    explicit Sperre(bool& s) : sperre(s) { sperre = true; }
    ~Sperre() { sperre = false; }
    bool& sperre;
};

}  // namespace

// The order is a contract: tabelle_fuellen places its items by the column numbers 0 to 3, and
// _tabelle_geaendert takes 0 for the name and 1 for the price tick. Moving a heading means
// changing both.
const QStringList& FELD_SPALTEN() {
    static const QStringList spalten{t("Feld"), t("als Preis lesen"), t("Quelle"), t("zuletzt gelesen")};
    return spalten;
}

const QString& QUELLE_TEXT(const QString& art) {
    static const std::map<QString, QString> texte = {
        {QStringLiteral("daten"), t("aus Produktdaten")},
        {QStringLiteral("seite"), t("Stelle auf der Seite")},
        {QStringLiteral("erkannt"), t("auf der Seite erkannt")},
        {QStringLiteral("offen"), t("noch nicht festgelegt")},
    };
    static const QString leer;
    const auto it = texte.find(art);
    return it == texte.end() ? leer : it->second;
}

// Derives the source from the selector alone, nothing is stored for it. A missing, non-string or
// empty selector gives "offen", a leading '@' gives "daten" ("@x"), and other text such as "#x"
// gives "seite". The emptiness test has to come first, because front() on an empty string is
// undefined.
QString quelle_von(const basis::Json& feld) {
    const auto it = feld.is_object() ? feld.find("selektor") : feld.end();
    if (it == feld.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return QStringLiteral("offen");
    return it->get_ref<const std::string&>().front() == '@' ? QStringLiteral("daten") : QStringLiteral("seite");
}

// Refines "daten" only: the key behind the '@' is looked up in the given list, so "@x" becomes
// "erkannt" if the list holds "x". The at() and get() calls cannot fail here, since "daten"
// already implies an object with a non-empty string selector.
QString quelle_von(const basis::Json& feld, const QStringList& seitentext) {
    const QString art = quelle_von(feld);
    if (art != QLatin1String("daten")) return art;
    const QString schluessel = QString::fromStdString(feld.at("selektor").get<std::string>()).mid(1);
    return seitentext.contains(schluessel) ? QStringLiteral("erkannt") : art;
}

// Version counter of the field list. A marking session notes it at its start and is dropped when
// the number differs later, and a pending image answer is ignored likewise. Code that adds,
// removes, renames or retypes fields must call this, or a late click could be written into a row
// that now holds another field.
void ArtikelDialog::_felder_geaendert() { ++_felder_stand; }

// Sorts fields into those without a selector and those whose reading failed, using the displayed
// names. A field lands in one list at most; one that was read, or has a selector but no value yet,
// appears in neither. A list that is not an array gives an empty result.
ArtikelDialog::Feldstand ArtikelDialog::_feldstand() const {
    Feldstand stand;
    if (!felder.is_array()) return stand;
    for (const basis::Json& feld : felder) {
        const QString name = vokabular::feldname_gezeigt(_eintragstext(feld, "name"));
        if (_eintragstext(feld, "selektor").isEmpty()) {
            stand.offen << name;
            continue;
        }
        const QString wert = basis::trimmen(_eintragstext(feld, "wert"));
        // Not read yet (empty) is no failed reading. A price value counts as read only where the
        // run would take it as the field's price: a text it refused stays unread.
        const QString selektor = _eintragstext(feld, "selektor");
        // The selector is passed along because the check judges the text together with the place
        // it came from. The emptiness test keeps a price field that was never read from counting
        // as failed.
        const bool ohne_zahl = _eintrag_wahr(feld, "ist_preis") && !wert.isEmpty() &&
                               !preise::find_verified_price(QStringView(wert), QStringView(selektor)).betrag;
        // The marker test applies to text fields as well, while the missing number matters to
        // price fields alone.
        if (vokabular::ist_markerwert(wert) || ohne_zahl) stand.nicht_gelesen << name;
    }
    return stand;
}

// Chooses the number format by the origin of the value: '@' selectors carry machine-written
// numbers, other price fields carry page text, and plain page text goes through without number
// formatting. For the tiers "14.99|12.5" the parts are trimmed and formatted one by one, then
// joined with " | ". A '|' in page text does not count as a tier separator.
QString ArtikelDialog::_wert_anzeige(const basis::Json& feld) {
    const QString wert = _eintragstext(feld, "wert");
    const bool preis = _eintrag_wahr(feld, "ist_preis");
    QString gezeigt = wert;
    if (_eintragstext(feld, "selektor").startsWith(u'@')) {
        // Product data write numbers as "14.99"; tiers as such numbers between '|'.
        if (wert.contains(u'|')) {
            QStringList stufen;
            for (const QString& teil : wert.split(u'|'))
                stufen << preise::datenzahl_anzeige(basis::trimmen(teil), preis ? 2 : 0);
            gezeigt = stufen.join(QStringLiteral(" | "));
        } else {
            gezeigt = preise::datenzahl_anzeige(wert, preis ? 2 : 0);
        }
    } else if (preis) {
        gezeigt = seitenbetrag_anzeige(wert);
    }
    return vokabular::feldwert_gezeigt(gezeigt);
}

// Looks up in two steps, first from the kind to a palette role ("neutral" becomes "schrift"), then
// from the role to a colour. The dialog's own farben wins over the applied palette. An unknown
// kind or a role missing from both gives an empty string.
QString ArtikelDialog::_farbe(const QString& art) const {
    static const std::map<QString, QString> rollen = {
        {QStringLiteral("gut"), QStringLiteral("gut")},
        {QStringLiteral("warnung"), QStringLiteral("warnung")},
        {QStringLiteral("fehler"), QStringLiteral("fehler")},
        {QStringLiteral("neutral"), QStringLiteral("schrift")},
        {QStringLiteral("leise"), QStringLiteral("schrift_leise")},
    };
    const auto rolle = rollen.find(art);
    if (rolle == rollen.end()) return {};
    const auto farbe = farben.find(rolle->second);
    if (farbe != farben.end()) return farbe->second;
    // A dialog whose palette was not handed over yet paints with the one applied.
    const theme::Palette& aktuell = theme::aktuelle_palette();
    const auto ersatz = aktuell.find(rolle->second);
    return ersatz == aktuell.end() ? QString() : ersatz->second;
}

// Rebuilds the table from felder, which is the authority; the cells are just its view. Methods
// that change felder call this afterwards and then set the selection they want.
void ArtikelDialog::tabelle_fuellen() {
    if (!tabelle) return;
    // Guarantees an array for the code below, where indexing by number would throw on an object or
    // a string.
    if (!felder.is_array()) felder = basis::Json::array();
    {
        // While the flag is set, _tabelle_geaendert returns at once, so the cell changes made by
        // this fill are not taken for user edits and written back into felder. The enclosing block
        // ends the guard before the width adjustments and the selection.
        Sperre sperre(_sperre);
        // A chosen row the list no longer has is no choice; the view would otherwise move
        // its current row, and with it the selection, to a neighbour while the rows go.
        const auto gewaehlt = _gewaehlte_zeile();
        // Example: with row 2 of three chosen and two fields left, 2 >= 2 clears the selection and
        // the end of this method picks row 0. With row 1 chosen it stays, and now shows the field
        // that moved up.
        if (gewaehlt && *gewaehlt >= static_cast<int>(felder.size()) && tabelle->selectionModel())
            tabelle->selectionModel()->clear();
        tabelle->setRowCount(static_cast<int>(felder.size()));
        // Leaves out Qt::ItemIsEditable, which a new QTableWidgetItem has by default. Name cells
        // of ordinary fields keep the default flags and can thus be edited in place.
        const Qt::ItemFlags nur_lesen = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        for (int zeile = 0; zeile < static_cast<int>(felder.size()); ++zeile) {
            const basis::Json& feld = felder[static_cast<size_t>(zeile)];
            const bool bild = db::ist_produktbild_feld(feld);

            auto* name = new QTableWidgetItem(vokabular::feldname_gezeigt(_eintragstext(feld, "name")));
            if (bild) {
                name->setFlags(nur_lesen);
                name->setToolTip(t("Standardfeld: wird automatisch aus den Produktdaten oder dem Vorschaubild der Seite gelesen."));
            } else {
                // The whole name also where the column is narrow.
                name->setToolTip(theme::fremdtext_tooltip(name->text()));
            }
            // The table takes ownership of the item and deletes the one that was in this cell
            // before, so refilling needs no cleanup of its own.
            tabelle->setItem(zeile, 0, name);

            auto* preis = new QTableWidgetItem;
            // The picture field still gets a check state below, so its box is drawn, but without
            // the checkable flag the user cannot toggle it.
            preis->setFlags(bild ? nur_lesen : (nur_lesen | Qt::ItemIsUserCheckable));
            preis->setCheckState(_eintrag_wahr(feld, "ist_preis") ? Qt::Checked : Qt::Unchecked);
            preis->setToolTip(t("Aus dem Text wird eine Zahl gelesen (für Preise, Grundpreise, Staffelpreise)."));
            tabelle->setItem(zeile, 1, preis);

            // A key list set on the dialog takes precedence over the built-in one; it decides
            // whether an '@' selector shows as product data or as recognised on the page.
            const QString art = quelle_von(feld, _seitentext_schluessel.value_or(webjs::SEITENTEXT_SCHLUESSEL()));
            auto* quelle = new QTableWidgetItem(QUELLE_TEXT(art));
            quelle->setFlags(nur_lesen);
            quelle->setForeground(QColor(_farbe(quelle_farbart(art))));
            quelle->setToolTip(quelle_tipp(art));
            tabelle->setItem(zeile, 2, quelle);

            const QString selektor = _eintragstext(feld, "selektor");
            // Shown in the interface language; the field keeps the value as read.
            const QString wert = _wert_anzeige(feld);
            // The selector comes from a page: its tool tip shows it literally.
            auto* gelesen = new QTableWidgetItem(wert.isEmpty() ? QStringLiteral("—") : wert);
            // Being read-only, this cell cannot carry the dash that stands for an empty value back
            // into the field.
            gelesen->setFlags(nur_lesen);
            gelesen->setToolTip(selektor.isEmpty() ? t("noch nichts festgelegt") : theme::fremdtext_tooltip(selektor));
            tabelle->setItem(zeile, 3, gelesen);
        }
    }
    _tabellenbreite_anpassen();
    _namenzeilen_anpassen();
    // Keeps a selection that survived the refill and otherwise chooses the first row, so that
    // marking, renaming and removing have a row to work on.
    if (tabelle->rowCount() > 0 && !_gewaehlte_zeile()) tabelle->selectRow(0);
}

// Gives the row as the view knows it, without comparing it to felder. Callers must check it
// against felder.size() before indexing.
std::optional<int> ArtikelDialog::_gewaehlte_zeile() const {
    if (!tabelle || !tabelle->selectionModel()) return std::nullopt;
    // selectedRows() reports a row only when all its columns are selected; a single selected cell
    // counts as no choice.
    const QModelIndexList zeilen = tabelle->selectionModel()->selectedRows();
    if (zeilen.isEmpty()) return std::nullopt;
    return zeilen.first().row();
}

// Carries a user's edit from the cell into felder. Only the name and price columns have an effect,
// and the counter moves only when the stored field really changes.
void ArtikelDialog::_tabelle_geaendert(QTableWidgetItem* eintrag) {
    if (_sperre || !eintrag || !felder.is_array()) return;
    const int zeile = eintrag->row();
    if (zeile < 0 || zeile >= static_cast<int>(felder.size())) return;
    basis::Json& feld = felder[static_cast<size_t>(zeile)];
    if (!feld.is_object()) return;
    // Whatever cell was touched, the picture field gets its fixed name and a false price flag
    // again, and the column handling below is skipped.
    if (db::ist_produktbild_feld(feld)) {
        feld["name"] = utf8(db::PRODUKTBILD_NAME);
        feld["ist_preis"] = false;
        return;
    }
    if (eintrag->column() == 0) {
        const QString name = basis::trimmen(eintrag->text());
        if (name.isEmpty()) {
            // An empty name is refused by putting the stored one back. That setText changes the
            // item again, so the guard keeps this method from treating it as a new edit.
            Sperre sperre(_sperre);
            eintrag->setText(_eintragstext(feld, "name"));
            return;
        }
        // A standard name shows translated; left as shown, it keeps its stored name.
        const QString gespeichert = _eintragstext(feld, "name");
        if (name != gespeichert && name != vokabular::feldname_gezeigt(gespeichert)) {
            feld["name"] = utf8(name);
            // The name decides the field's kind and its data way.
            _felder_geaendert();
        }
    } else if (eintrag->column() == 1) {
        const bool preis = eintrag->checkState() == Qt::Checked;
        // The second condition writes the key for a field that lacks it, even if the tick agrees
        // with how the absence is read. Afterwards the flag is explicit.
        if (preis != _eintrag_wahr(feld, "ist_preis") || !feld.contains("ist_preis")) {
            feld["ist_preis"] = preis;
            _felder_geaendert();
        }
    }
}

void ArtikelDialog::feld_menue() {
    if (!felder.is_array()) felder = basis::Json::array();
    QStringList vorhanden;
    // Collects the stored names, not the translated ones, for the chooser to compare with.
    for (const auto& feld : felder) vorhanden << _eintragstext(feld, "name");

    std::optional<felderwahl::Wahl> auswahl;
    // When this callback is set it replaces the modal chooser; both ways deliver the same optional
    // choice, and the rest of the method does not tell them apart.
    if (felderwahl_oeffnen) {
        auswahl = felderwahl_oeffnen(*this, vorhanden);
    } else {
        // On the heap: when this dialog goes away during the modal run, it takes the chooser
        // with it, and nothing may delete that again.
        QPointer<ArtikelDialog> selbst(this);
        QPointer<felderwahl::FelderWaehlenDialog> wahl = new felderwahl::FelderWaehlenDialog(
            this, vorhanden, [](const QString& text, const QString& rolle) { return beschriftung(text, rolle); });
        const bool angenommen = wahl->exec() == QDialog::Accepted;
        // Must come before any member or the chooser is touched: exec() runs an event loop in
        // which either object can be destroyed, and the QPointers turn null then.
        if (!selbst || !wahl) return;
        if (angenommen) auswahl = wahl->wahl();
        delete wahl.data();
    }
    if (!auswahl) return;
    // What was ticked or typed but is there already, so the box says why it was not created.
    const QStringList& schon_da = auswahl->schon_da;
    const QString schon_da_satz =
        schon_da.isEmpty() ? QString()
                           : sprache::t_n("Schon vorhanden, nicht erneut angelegt: {namen}.",
                                          "Schon vorhanden, nicht erneut angelegt: {namen}.", schon_da.size(),
                                          {{u"namen", schon_da.join(QStringLiteral(", "))}});
    const basis::Json& gewaehlt = auswahl->felder;
    if (!gewaehlt.is_array() || gewaehlt.empty()) {
        // Only what is there already: nothing was created, and the box says so.
        if (!schon_da.isEmpty()) _melden(t("Kein Feld angelegt.") + u' ' + schon_da_satz);
        return;
    }

    QStringList namen;
    QStringList gezeigt;
    for (const auto& eintrag : gewaehlt) {
        const QString name = basis::trimmen(_eintragstext(eintrag, "name"));
        if (name.isEmpty()) continue;
        // The empty selector makes quelle_von report "offen" until marking or recognition fills it
        // in.
        felder.push_back({{"name", utf8(name)},
                          {"selektor", ""},
                          {"selektor_alt", basis::Json::array()},
                          {"ist_preis", _eintrag_wahr(eintrag, "ist_preis")},
                          {"wert", ""}});
        namen << name;
        gezeigt << vokabular::feldname_gezeigt(name);
    }
    if (namen.isEmpty()) return;
    _felder_geaendert();
    tabelle_fuellen();
    // Selects the last new field, since markieren_starten works on the selected row. Three fields
    // plus two new ones select row 4.
    if (tabelle) tabelle->selectRow(static_cast<int>(felder.size()) - 1);
    QString meldung = sprache::t_n("{n} Feld angelegt: {namen}.", "{n} Felder angelegt: {namen}.", namen.size(),
                                   {{u"namen", gezeigt.join(QStringLiteral(", "))}});
    if (!schon_da_satz.isEmpty()) meldung += u' ' + schon_da_satz;
    _melden(meldung + u' ' + t("Jetzt „Felder erkennen und testen“ drücken oder einzeln markieren."));
}

void ArtikelDialog::feld_umbenennen() {
    const auto zeile = _gewaehlte_zeile();
    if (!zeile || *zeile >= static_cast<int>(felder.size())) {
        _melden(t("Bitte zuerst ein Feld in der Liste auswählen."), QStringLiteral("warnung"));
        return;
    }
    if (db::ist_produktbild_feld(felder[static_cast<size_t>(*zeile)])) {
        _melden(t("Produktbild ist ein festes Standardfeld."), QStringLiteral("warnung"));
        return;
    }
    rueckfrage::Eingabe frage;
    frage.titel = t("Feld umbenennen");
    frage.beschriftung = t("Neuer Name:");
    // Offers the stored name, which can differ from the translated one in the table.
    frage.vorgabe = _eintragstext(felder[static_cast<size_t>(*zeile)], "name");
    QPointer<ArtikelDialog> selbst(this);
    const auto antwort = rueckfrage::dienst().text_eingabe(this, frage);
    // The dialog may be gone after the modal question, so selbst is tested before any member is
    // used. A cancelled question leaves the field unchanged.
    if (!selbst || !antwort) return;
    const QString name = basis::trimmen(*antwort);
    // The list may have changed while the question was open (a template taken over).
    if (name.isEmpty() || *zeile >= static_cast<int>(felder.size())) return;
    felder[static_cast<size_t>(*zeile)]["name"] = utf8(name);
    _felder_geaendert();
    tabelle_fuellen();
    if (tabelle) tabelle->selectRow(*zeile);
}

void ArtikelDialog::feld_entfernen() {
    const auto zeile = _gewaehlte_zeile();
    if (!zeile || *zeile >= static_cast<int>(felder.size())) {
        _melden(t("Bitte zuerst ein Feld in der Liste auswählen."), QStringLiteral("warnung"));
        return;
    }
    const basis::Json& feld = felder[static_cast<size_t>(*zeile)];
    if (db::ist_produktbild_feld(feld)) {
        _melden(t("Produktbild bleibt als Standardfeld bestehen. Wird kein Bild gefunden, bleibt sein Wert einfach leer."),
                QStringLiteral("warnung"));
        return;
    }
    // Counts the picture field too, so a list is never emptied from here.
    if (felder.size() == 1) {
        _melden(t("Mindestens ein Feld muss bestehen bleiben."), QStringLiteral("warnung"));
        return;
    }
    // Copied before the erase, because feld refers into the array and is invalid afterwards, while
    // the message still needs the name.
    const QString name = _eintragstext(feld, "name");
    felder.erase(felder.begin() + *zeile);
    _felder_geaendert();
    tabelle_fuellen();
    _melden(t(u"Feld „{name}“ entfernt.", {{u"name", name}}));
}

}  // namespace picker
