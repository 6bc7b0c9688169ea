// The trial check: one market run for the current retailer with the test term decides whether
// it counts as set up; a failure is explained and the user chooses how to go on.
#include "shopeinrichtung/assistent.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "browser/profile.h"
#include "haendler/katalog.h"
#include "marktlauf/lauf.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace shopeinrichtung {

using sprache::t;

namespace {

// What most likely went wrong, by the run's state word.
QString rat(const QString& zustand) {
    if (zustand == QLatin1String("zustimmung"))
        return t("Der Cookie-Hinweis steht noch. Bitte im Fenster unten wirklich auf „Zustimmen“ oder „Alle "
                 "akzeptieren“ klicken – das Kreuz oben rechts genügt bei vielen Händlern nicht.");
    if (zustand == QLatin1String("begriff_fehlt"))
        return t("Der Suchbegriff kommt beim Händler nicht an. Bitte Schritt 2 wiederholen: beim Händler suchen und danach "
                 "„Suche übernehmen“ drücken.");
    if (zustand == QLatin1String("nichts_passendes"))
        return t("Es wurden keine eindeutigen Produkt-Treffer erkannt. Falls auf der Seite trotzdem Produkte stehen "
                 "(z. B. der gesuchte Artikel), richten Sie den Händler am besten „von Hand“ ein und klicken eine "
                 "Trefferkarte an. Bei manchen Märkten muss teils zuerst ein Markt/eine PLZ gewählt werden; manche "
                 "Händler zeigen ihr Sortiment erst nach der Anmeldung.");
    if (zustand == QLatin1String("leer")) return t("Die Seite blieb leer. Dieser Händler verlangt vermutlich eine Anmeldung.");
    if (zustand == QLatin1String("nicht_erkannt"))
        return t("Die Trefferliste war nicht zu erkennen. Hier hilft „Suche von Hand einrichten“ – dort lässt sich "
                 "eine Trefferkarte anklicken.");
    return t("Es kam weiterhin nichts heraus.");
}

}  // namespace

void EinrichtungsAssistent::pruefen() {
    const std::optional<QString> domain = _domain();
    if (!domain || pruefung || beendet_ || !pruefdomain_.isEmpty()) return;
    const QString begriff = _begriff();
    const QString name = haendler::anzeigename(*domain);
    _sperren(true);
    // The step after an earlier success must not move the list while this check runs.
    folgestempel_.neu();
    pruefdomain_ = *domain;
    _melden(t("Probesuche bei {shop} läuft …", {{u"shop", name}}));

    // Consent and login given in the view must be in the profile before the run opens the
    // shop in a page of its own. The wait runs the event loop: the window may close meanwhile.
    const QPointer<EinrichtungsAssistent> selbst(this);
    browser::daten_sichern(900);
    if (!selbst) return;
    if (beendet_) {
        pruefdomain_.clear();
        _sperren(false);
        return;
    }

    marktlauf::Laufoptionen optionen;
    optionen.begriff = begriff;
    optionen.domains = QStringList{*domain};
    optionen.warte_ms = 4000;
    optionen.timeout_s = 30;
    optionen.pause_ms = 200;
    optionen.profil = profil;

    marktlauf::Lauf* lauf = nullptr;
    try {
        lauf = marktlauf::erzeugen(db, optionen, this);
        if (!lauf) {
            pruefdomain_.clear();
            _sperren(false);
            _melden(t("Die Probesuche ist in dieser Programmversion nicht verfügbar."), QStringLiteral("warnung"));
            rueckfrage::noch_nicht_gebaut(this, t("3. Prüfen"));
            return;
        }
        pruefung = lauf;
        const QPointer<marktlauf::Lauf> gestartet(lauf);
        connect(lauf, &marktlauf::Lauf::fertig, this,
                basis::geschuetzt_als("EinrichtungsAssistent.pruefung_fertig",
                                      [this, gestartet](const marktlauf::Zusammenfassung& zusammenfassung) {
                                          // Only the end of the check under way counts, and only once.
                                          if (!gestartet || pruefung != gestartet) return;
                                          _pruefung_fertig(zusammenfassung);
                                      }));
        lauf->starten();
    } catch (...) {
        // A run that cannot start leaves the steps usable; the guard reports why.
        if (selbst) {
            if (lauf && pruefung == lauf) {
                QObject::disconnect(lauf, nullptr, this, nullptr);
                lauf->deleteLater();
                pruefung = nullptr;
            }
            pruefdomain_.clear();
            _sperren(false);
        }
        throw;
    }
}

void EinrichtungsAssistent::_sperren(bool laeuft) {
    for (QPushButton* k : {btn_oeffnen, btn_uebernehmen, btn_pruefen, btn_hand, btn_ueberspringen})
        k->setEnabled(!laeuft);
    if (!laeuft) _stufe_setzen(_stufe);
    shopliste->setEnabled(!laeuft);
    balken->setVisible(laeuft);
}

void EinrichtungsAssistent::_pruefung_verwerfen() {
    if (!pruefung) return;
    const QPointer<marktlauf::Lauf> lauf = pruefung;
    pruefung = nullptr;
    pruefdomain_.clear();
    // Its end arrives while the window closes: nothing of it is judged.
    QObject::disconnect(lauf.data(), nullptr, this, nullptr);
    basis::geschuetzt("EinrichtungsAssistent.pruefung_abbrechen", [&] {
        if (lauf) lauf->abbrechen();
    });
    if (lauf) lauf->deleteLater();
    _sperren(false);
}

void EinrichtungsAssistent::_pruefung_fertig(const marktlauf::Zusammenfassung& zusammenfassung) {
    if (pruefung) {
        pruefung->deleteLater();
        pruefung = nullptr;
    }
    // The retailer the run tested, whatever row is current now.
    const QString domain = pruefdomain_.isEmpty() ? _domain().value_or(QString()) : pruefdomain_;
    pruefdomain_.clear();
    _sperren(false);
    if (domain.isEmpty() || beendet_) return;

    const marktlauf::Shopergebnis leer;
    const marktlauf::Shopergebnis& ergebnis =
        zusammenfassung.ergebnisse.empty() ? leer : zusammenfassung.ergebnisse.front();
    int treffer = 0;
    for (const marktlauf::Treffer& eintrag : ergebnis.treffer)
        if (eintrag) ++treffer;
    const QString name = haendler::anzeigename(domain);

    if (treffer > 0) {
        stand[domain] = FERTIG;
        if (!eingerichtet.contains(domain)) eingerichtet.append(domain);
        _liste_fuellen();
        _melden(sprache::t_n("{shop} liefert jetzt {n} Treffer – eingerichtet.",
                             "{shop} liefert jetzt {n} Treffer – eingerichtet.", treffer, {{u"shop", name}}),
                QStringLiteral("gut"));
        browser::einmal_gestempelt(
            900, this, folgestempel_, folgestempel_.neu(),
            [this] {
                // A check started meanwhile keeps its retailer current.
                if (pruefung || beendet_ || !pruefdomain_.isEmpty()) return;
                _naechster_offener();
            },
            "EinrichtungsAssistent.naechster_offener");
        return;
    }

    stand[domain] = GESCHEITERT;
    _liste_fuellen();
    const QString erklaerung = rat(ergebnis.zustand);
    _melden(t("{shop}: {rat}", {{u"shop", name}, {u"rat", erklaerung}}), QStringLiteral("warnung"));

    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::information;
    m.titel = t("Noch nicht geschafft");
    m.text = t("Bei {shop} kam noch nichts heraus.", {{u"shop", name}});
    m.informativ = erklaerung;
    if (!ergebnis.grund.isEmpty())
        m.informativ += QStringLiteral("\n\n") + t("Meldung des Programms: {grund}", {{u"grund", ergebnis.grund}});
    m.eigene_knoepfe = {{t("Von Hand einrichten …"), QMessageBox::AcceptRole},
                        {t("Noch einmal versuchen"), QMessageBox::AcceptRole},
                        {t("Überspringen"), QMessageBox::RejectRole}};
    m.eigene_vorgabe = 0;
    const QPointer<EinrichtungsAssistent> selbst(this);
    const int wahl = rueckfrage::dienst().meldung_wahl(this, m);
    if (!selbst || beendet_) return;
    if (wahl == 0)
        von_hand();
    else if (wahl != 1)
        // Escape and the box's close button count as "Überspringen", its only reject button.
        ueberspringen();
}

}  // namespace shopeinrichtung
