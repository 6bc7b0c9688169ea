// The notices of the document service in the main window: the result of every notices check,
// the count and icon on the notices button, the bar with the first unread notice, and the
// list of all active notices after a check the user asked for.
#include "serverdienste/serverdienste.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/nachholen.h"
#include "mitteilungen/mitteilungsleiste.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "symbole/symbole.h"

#include <QPushButton>

#include <algorithm>

using sprache::t;

namespace serverdienste {

mitteilungen::Mitteilungsleiste* Serverdienste::mitteilungen_einrichten(QWidget* eltern, QPushButton* knopf,
                                                                       std::function<const theme::Palette&()> farben) {
    farben_ = std::move(farben);
    knopf_ = knopf;
    if (!db_) return nullptr;
    leiste_ = new mitteilungen::Mitteilungsleiste(*db_, _mitteilungen_offen, farben_, eltern);
    return leiste_;
}

void Serverdienste::mitteilungen_anzeigen() {
    if (_mitteilungsauftrag) {
        // The running check stays what it was: no list follows an automatic one.
        rueckfrage::information(fenster_, t("Mitteilungen"), t("Mitteilungen werden bereits abgerufen."));
        return;
    }
    _mitteilungen_manuell = true;
    _mitteilungen_pruefen(true);
    // No job could start (the database is gone): the button must not stay disabled.
    if (!_mitteilungsauftrag) _mitteilungen_manuell = false;
    if (knopf_) knopf_->setEnabled(!_mitteilungen_manuell);
    _mitteilungsknopf_zeichnen();
}

void Serverdienste::_mitteilungen_fertig(bool erfolg, const QVariant& eintraege, const QString& fehler) {
    _mitteilungsauftrag.reset();
    const bool manuell = _mitteilungen_manuell;
    _mitteilungen_manuell = false;
    // Quitting closed the database before the job reported: the window is on its way out.
    if (!datenbank_offen()) return;
    if (knopf_) knopf_->setEnabled(true);
    if (!erfolg) {
        // Count, icon, bar and stamp keep their values; the next trigger tries again. The tool
        // tip names no count that this check could not confirm.
        _mitteilungsknopf_zeichnen();
        if (knopf_) knopf_->setToolTip(t("Mitteilungen"));
        if (manuell) rueckfrage::warnung(fenster_, t("Mitteilungen nicht abrufbar"), fehler);
        return;
    }
    // The stamp waits for a busy store, silently.
    db::nachholend_schreiben(this, *db_, "Mitteilungen anzeigen", [this, zeit = basis::iso_jetzt()] {
        if (datenbank_offen()) db_->einstellung_setzen(QStringLiteral("mitteilungen_letzte_pruefung"), zeit);
    });

    std::vector<basis::Json> liste;
    if (eintraege.isValid()) {
        const basis::Json roh = eintraege.value<basis::Json>();
        if (roh.is_array()) liste.assign(roh.begin(), roh.end());
    }
    _mitteilungen_anzahl = static_cast<int>(liste.size());
    _mitteilungsknopf_zeichnen();

    const basis::Json gelesen = mitteilungen::gelesene_ids(*db_);
    _mitteilungen_offen.clear();
    for (const basis::Json& m : liste)
        if (std::find(gelesen.begin(), gelesen.end(), mitteilungen::kennung(m)) == gelesen.end())
            _mitteilungen_offen.push_back(m);
    if (leiste_) leiste_->kritische_vergessen();
    _mitteilung_anzeigen();
    // Modal after the critical box, if one opened: the list follows once that is closed.
    if (manuell) _mitteilungsdialog_zeigen(liste);
}

void Serverdienste::_mitteilung_anzeigen() {
    if (leiste_) leiste_->_mitteilung_anzeigen();
}

void Serverdienste::_mitteilungsknopf_zeichnen() {
    if (!knopf_ || !farben_) return;
    const theme::Palette& f = farben_();
    const int anzahl = mitteilungen_anzahl();
    knopf_->setIcon(symbole::symbol(QStringLiteral("mitteilungen"),
                                    f.at(anzahl != 0 ? QStringLiteral("akzent") : QStringLiteral("schrift_leise")), 17));
    // A repaint during a manual check (a theme change) keeps saying that it runs.
    if (_mitteilungen_manuell && _mitteilungsauftrag)
        knopf_->setToolTip(t("Mitteilungen werden aktualisiert …"));
    else
        knopf_->setToolTip(anzahl != 0 ? t("Mitteilungen ({anzahl})", {{u"anzahl", basis::ganz_anzeige(anzahl)}})
                                       : t("Mitteilungen"));
}

void Serverdienste::_mitteilungsdialog_zeigen(const std::vector<basis::Json>& eintraege) {
    QString text;
    if (eintraege.empty()) {
        text = t("Derzeit gibt es keine aktiven Mitteilungen.");
    } else {
        using mitteilungen::feld;
        const QString trenner = QStringLiteral("\n\n") + QString(12, QChar(0x2014)) + QStringLiteral("\n\n");
        QStringList bloecke;
        for (const basis::Json& m : eintraege) {
            QString block = feld(m, "titel") + u'\n' + feld(m, "text") + u'\n' + feld(m, "von") +
                            QStringLiteral(" \u2013 ") + feld(m, "bis");
            const QString link = feld(m, "link");
            if (!link.isEmpty()) block += u'\n' + link;
            bloecke << block;
        }
        text = bloecke.join(trenner);
    }
    // Nothing is marked read here; the texts come from outside and are shown as plain text.
    rueckfrage::information(fenster_, t("Mitteilungen"), text);
}

}  // namespace serverdienste
