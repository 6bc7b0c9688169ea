// The version obligation of the stored remote configuration: a block until the user updates
// or quits, or a recommendation once per program version. Both lead onto the update road.
#include "serverdienste/aktualisierung.h"

#include "basis/programm.h"
#include "db/datenbank.h"
#include "konfig/konfig.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QWidget>

namespace serverdienste {

using sprache::t;

namespace {

const QString GESEHEN = QStringLiteral("konfig_warnung_gesehen");

// The configuration's note, an empty line, then the closing sentence; the note as it came.
QString mit_hinweis(const QString& hinweis, const QString& schluss) {
    return hinweis.isEmpty() ? schluss : hinweis + QStringLiteral("\n\n") + schluss;
}

}  // namespace

void Aktualisierung::_versionspflicht_pruefen() {
    if (!db_offen()) return;
    QString pflicht;
    try {
        pflicht = konfig::update_pflicht(*a_.db, a_.konfig_schluessel);
    } catch (...) {
        // A version that cannot be compared decides nothing.
        return;
    }
    if (pflicht == QLatin1String("sperre")) {
        _versionssperre_zeigen();
        return;
    }
    if (pflicht != QLatin1String("warnung") || a_.db->einstellung(GESEHEN, QString()) == basis::VERSION) return;
    // Seen before the box opens: however it ends, also by quitting, it is not shown again.
    a_.db->einstellung_setzen(GESEHEN, basis::VERSION);
    _versionswarnung_zeigen();
}

void Aktualisierung::_versionswarnung_zeigen() {
    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::information;
    m.titel = t("Aktualisierung empfohlen");
    m.text = t("Für Kelvaro steht eine neuere Version bereit.");
    m.informativ = mit_hinweis(konfig::update_hinweis(*a_.db, a_.konfig_schluessel), t("Bitte aktualisieren Sie bei Gelegenheit."));
    m.eigene_knoepfe = {{t("Jetzt aktualisieren"), QMessageBox::AcceptRole}, {t("Später"), QMessageBox::RejectRole}};
    if (rueckfrage::dienst().meldung_wahl(a_.fenster, m) == 0) nach_updates_suchen();
}

void Aktualisierung::_versionssperre_zeigen() {
    if (!db_offen()) return;
    const QString hinweis = konfig::update_hinweis(*a_.db, a_.konfig_schluessel);
    // The window stays disabled for the rest of the run; the prompts enable themselves.
    if (a_.fenster) a_.fenster->setEnabled(false);
    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::warnung;
    m.titel = t("Aktualisierung erforderlich");
    m.text = t("Diese Version von Kelvaro wird nicht mehr unterstützt.");
    m.informativ = mit_hinweis(hinweis, t("Bitte aktualisieren Sie, um Kelvaro weiter zu nutzen."));
    m.eigene_knoepfe = {{t("Jetzt aktualisieren"), QMessageBox::AcceptRole}, {t("Beenden"), QMessageBox::RejectRole}};
    m.eigene_vorgabe = 0;
    if (rueckfrage::dienst().meldung_wahl(a_.fenster, m) != 0) {
        if (a_.erzwungen_beenden) a_.erzwungen_beenden();
        return;
    }
    // The block comes back when the road ends without an installation; a road already under
    // way is waited for.
    sperre_wartet_ = true;
    nach_updates_suchen();
    if (zustand_ == Zustand::bereit) _ende(false);
}

}  // namespace serverdienste
