// The change report window's content: the read of a period, its narrowing by area, retailer
// and profile, the cards, the table's rows, and opening a row's product page.
#include "aenderungsbericht/aenderungsbericht_dialog.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/url.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "fenster/fenster.h"
#include "preise/preistext.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "theme/tooltip.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableView>

#include <algorithm>
#include <cmath>

using benachrichtigungen::Preisereignis;
using sprache::t;

namespace aenderungsbericht {

namespace {

const QString STRICH = QStringLiteral("\u2014");
const QString STANDARD = QStringLiteral("Standard");

// Column numbers are written out as literals in several places: the titles in texte_lesen, the
// cases of zelltext, the roles in data, farben_geaendert and the retailer names in _aktualisieren,
// and the delegate and widths set up for the table. Moving or adding a column means changing them
// together.
constexpr int SPALTEN = 9;

// An event without a profile belongs to "Standard", as everywhere.
const QString& profil_von(const Preisereignis& e) { return e.profil.isEmpty() ? STANDARD : e.profil; }

}  // namespace

// Without the sign the magnitude is shown: -12.5 reads as 12.5 percent. The card of the largest
// change uses that form, the table's cells the signed one.
QString _prozent_text(double prozent, bool mit_vorzeichen) {
    return mit_vorzeichen ? basis::prozent_mit_vorzeichen(prozent, 1) : basis::prozent_anzeige(std::abs(prozent), 1);
}

// ---- the table's rows

Ereignismodell::Ereignismodell(const std::vector<Preisereignis>& daten, const theme::Palette& farben, QObject* eltern)
    : QAbstractTableModel(eltern), daten_(daten), farben_(farben) {
    texte_lesen();
}

// The translated texts are fetched once and kept, so painting a cell looks up no translation.
// After a change of language they stay as they are until this runs again.
void Ereignismodell::texte_lesen() {
    // A title's position is its column number, in the order of the cases in zelltext.
    kopf_ = {t("Zeitpunkt"), t("Eigene Nr."), t("Bezeichnung"), t("Bereich"),    t("Händler"),
             t("Vorher"),    t("Jetzt"),      t("Änderung %"),  t("Priorisiert")};
    ja_ = t("Ja");
    nein_ = t("Nein");
    doppelklick_ = t("Doppelklick öffnet diese Produktseite:");
}

// `aendern` must make its change to the event list inside this call: the views drop their indexes
// at the start of the reset and read rows again only after its end.
void Ereignismodell::neu_setzen(const std::function<void()>& aendern) {
    beginResetModel();
    try {
        aendern();
    } catch (...) {
        // An exception must not leave the reset open, or the views would go on waiting for its
        // end. The caller still receives the exception.
        endResetModel();
        throw;
    }
    endResetModel();
}

void Ereignismodell::farben_geaendert() {
    // With no rows the last index below would be row -1, which is no valid range.
    if (daten_.empty()) return;
    // Only the change in percent is painted from the palette, so that column alone is announced,
    // and only for its colour.
    emit dataChanged(index(0, 7), index(rowCount() - 1, 7), {Qt::ForegroundRole});
}

int Ereignismodell::rowCount(const QModelIndex& eltern) const {
    // A flat table: a valid parent is a cell, and cells have no children.
    return eltern.isValid() ? 0 : static_cast<int>(daten_.size());
}

int Ereignismodell::columnCount(const QModelIndex& eltern) const { return eltern.isValid() ? 0 : SPALTEN; }

// An empty field, such as an event without an area, gives a dash, in the cell as in its tool tip.
QString Ereignismodell::zelltext(const Preisereignis& e, int spalte) const {
    QString text;
    switch (spalte) {
    case 0: text = basis::gespeicherte_zeit_text(e.zeitpunkt); break;
    case 1: text = e.eigene_nummer; break;
    case 2: text = e.bezeichnung; break;
    case 3: text = e.bereich; break;
    case 4: text = e.shop; break;
    case 5: text = preise::betrag_anzeige(e.vorher); break;
    case 6: text = preise::betrag_anzeige(e.jetzt); break;
    case 7: text = _prozent_text(e.prozent); break;
    case 8: text = e.wichtig ? ja_ : nein_; break;
    default: break;
    }
    return text.isEmpty() ? STRICH : text;
}

QVariant Ereignismodell::data(const QModelIndex& index, int rolle) const {
    // The row indexes the vector unchecked further down, so a stale or foreign index has to end
    // here.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() || index.column() < 0 ||
        index.column() >= SPALTEN)
        return {};
    const Preisereignis& e = daten_[static_cast<std::size_t>(index.row())];
    const int spalte = index.column();
    switch (rolle) {
    case Qt::DisplayRole: return zelltext(e, spalte);
    case Qt::ToolTipRole:
        // Names, numbers and addresses are outside text: shown literally.
        if (spalte == 4) return theme::fremdtext_tooltip(doppelklick_ + u'\n' + e.url);
        // The full text, since a narrow column may cut it in the cell.
        return theme::fremdtext_tooltip(zelltext(e, spalte));
    case Qt::TextAlignmentRole:
        if (spalte >= 5 && spalte <= 7) return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case Qt::ForegroundRole:
        // A rise is bad news for a buyer and takes the error colour; every other value takes the
        // good one.
        if (spalte == 7) return QBrush(QColor(theme::farbtext(farben_, e.prozent > 0 ? "fehler" : "gut")));
        return {};
    default: return {};
    }
}

QVariant Ereignismodell::headerData(int abschnitt, Qt::Orientation richtung, int rolle) const {
    if (richtung == Qt::Horizontal && rolle == Qt::DisplayRole && abschnitt >= 0 && abschnitt < kopf_.size())
        return kopf_[abschnitt];
    // Row headers and other roles get Qt's defaults, for rows their number counted from 1.
    return QAbstractTableModel::headerData(abschnitt, richtung, rolle);
}

// ---- the dialog's content

void AenderungsberichtDialog::_aktualisieren() {
    // Each filter's change leads here, so a list that has no entries yet must not start a read.
    if (zeitraum->count() == 0 || bereich->count() == 0 || haendler->count() == 0 || profil->count() == 0) return;
    // Every choice reads anew up to this moment: readings stored while the window is open
    // show with the next choice, and "now" is the moment of the choice.
    const int tage = zeitraum->currentData().toInt();
    const QDateTime bis = basis::jetzt();
    // A choice of 7 reads from seven days before `bis`; 0 means the whole history, by starting in
    // 1970.
    const QDateTime seit = tage != 0 ? bis.addDays(-tage) : QDateTime(QDate(1970, 1, 1), QTime(0, 0));
    // Nothing is touched before the read returns: a failure leaves every display, and the
    // next choice reads again.
    std::vector<Preisereignis> periode;
    {
        const fenster::Sanduhr sanduhr;
        // Counted before the read, so a failed one counts too.
        ++abfragen_;
        periode = benachrichtigungen::preisereignisse(db, seit, bis, 0.0, false);
    }

    const QString wahl_bereich = bereich->currentData().toString();
    const QString wahl_haendler = haendler->currentData().toString();
    const QString wahl_profil = profil->currentData().toString();
    // `periode` is moved from in here and holds nothing usable afterwards.
    modell->neu_setzen([&] {
        // An empty choice means no restriction; with all three empty the whole period is taken
        // over without a pass through it.
        if (wahl_bereich.isEmpty() && wahl_haendler.isEmpty() && wahl_profil.isEmpty()) {
            _daten = std::move(periode);
            return;
        }
        _daten.clear();
        // The filters combine: an event stays only if it passes each one that is set. The profile
        // is compared through profil_von, so choosing "Standard" also finds events stored without
        // a profile.
        for (Preisereignis& e : periode)
            if ((wahl_bereich.isEmpty() || e.bereich == wahl_bereich) &&
                (wahl_haendler.isEmpty() || e.shop == wahl_haendler) &&
                (wahl_profil.isEmpty() || profil_von(e) == wahl_profil))
                _daten.push_back(std::move(e));
    });
    QSet<QString> haendler_namen;
    // The set keeps each retailer once, and only those among the rows left by the filters.
    for (const Preisereignis& e : _daten) haendler_namen.insert(e.shop);
    tabellen::haendlernamen_setzen(modell, 4, QStringList(haendler_namen.cbegin(), haendler_namen.cend()));
    _anzeigen();
}

void AenderungsberichtDialog::_anzeigen() {
    // Before the test for an empty list, so that the cards then show zeros and a dash instead of
    // the previous figures.
    _karten_fuellen();
    if (_daten.empty()) {
        btn_oeffnen->setEnabled(false);
        return;
    }
    // The reset has cleared the current row; the first one becomes current, so the button has a
    // row to act on.
    tabelle->selectRow(0);
    _auswahl_geaendert();
}

void AenderungsberichtDialog::_karten_fuellen() {
    qint64 hoeher = 0, niedriger = 0;
    // Stays empty without events, which tells "nothing to show" from a largest change of 0.
    // Changes of +5 and -12 give one rise, one fall and a largest change of 12; a change of 0
    // counts in the total alone.
    std::optional<double> groesste;
    for (const Preisereignis& e : _daten) {
        if (e.prozent > 0) ++hoeher;
        if (e.prozent < 0) ++niedriger;
        groesste = std::max(groesste.value_or(0.0), std::abs(e.prozent));
    }
    karten.value(QStringLiteral("gesamt"))->setText(basis::ganz_anzeige(static_cast<long long>(_daten.size())));
    QLabel* teurer = karten.value(QStringLiteral("hoeher"));
    teurer->setText(basis::ganz_anzeige(hoeher));
    // The colour is fixed in the style sheet, which is why farben_setzen fills the cards again. At
    // a count of 0 the empty sheet returns the label to its usual colour.
    teurer->setStyleSheet(hoeher ? QStringLiteral("color:") + theme::farbtext(farben, "fehler") + u';' : QString());
    QLabel* guenstiger = karten.value(QStringLiteral("niedriger"));
    guenstiger->setText(basis::ganz_anzeige(niedriger));
    guenstiger->setStyleSheet(niedriger ? QStringLiteral("color:") + theme::farbtext(farben, "gut") + u';' : QString());
    karten.value(QStringLiteral("groesste"))->setText(groesste ? _prozent_text(*groesste, false) : STRICH);
}

void AenderungsberichtDialog::_auswahl_geaendert() {
    // Without a current row the index is invalid and its row is -1, which disables the button.
    const int zeile = tabelle->currentIndex().row();
    btn_oeffnen->setEnabled(zeile >= 0 && zeile < static_cast<int>(_daten.size()) &&
                            !_daten[static_cast<std::size_t>(zeile)].url.isEmpty());
}

void AenderungsberichtDialog::_haendler_oeffnen(std::optional<int> zeile) {
    // A double click passes its row, the button none. A double click does not depend on the button
    // being enabled, so row and address are tested here again.
    const int r = zeile.value_or(tabelle->currentIndex().row());
    if (r < 0 || r >= static_cast<int>(_daten.size())) return;
    const Preisereignis& e = _daten[static_cast<std::size_t>(r)];
    // Copies: the opener may show a window whose events reach this dialog.
    const QString adresse = basis::trimmen(e.url);
    const QString profilname = profil_von(e);
    // Only http and https leave the program, in a page or to the desktop; anything else
    // stays here without a word.
    if (!basis::ist_web_adresse(adresse)) return;
    // Without an opener the address goes to the general web opening, which is not given the
    // profile.
    if (shop_oeffnen)
        shop_oeffnen(profilname, adresse);
    else
        rueckfrage::web_oeffnen(adresse);
}

}  // namespace aenderungsbericht
