#include "schrittbefehle/schrittbefehle.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "fenster/warten.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QFileInfo>
#include <QPushButton>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <memory>

using sprache::t;

namespace schrittbefehle {

Schrittbefehle::Schrittbefehle(rueckgaengig::Schrittverlauf& schritte, QPushButton* knopf, Anbindung anbindung,
                               QObject* eltern)
    : QObject(eltern), schritte_(schritte), knopf_(knopf), a_(std::move(anbindung)) {}

rueckgaengig::Eintrag Schrittbefehle::_schritt_merken(const QString& beschreibung,
                                                      const std::optional<QList<qint64>>& artikel_ids, bool alle,
                                                      bool mit_vorlagen, bool nur_artikel) {
    return schritte_.merken(beschreibung, artikel_ids, alle, mit_vorlagen, nur_artikel);
}

void Schrittbefehle::_schritt_abschliessen(const rueckgaengig::Eintrag& eintrag) {
    schritte_.abschliessen(eintrag);
    _zurueck_anzeigen();
}

void Schrittbefehle::_schritt_verwerfen(const rueckgaengig::Eintrag& eintrag) {
    auto& stapel = schritte_.stapel;
    stapel.erase(std::remove(stapel.begin(), stapel.end(), eintrag), stapel.end());
    _zurueck_anzeigen();
}

void Schrittbefehle::_zurueck_anzeigen() {
    if (!knopf_) return;
    const bool moeglich = schritte_.moeglich();
    knopf_->setEnabled(moeglich && !(a_.lauf_aktiv && a_.lauf_aktiv()));
    knopf_->setToolTip(moeglich ? t("Zurücknehmen: {name} (Strg+Z)", {{u"name", schritte_.naechste_beschreibung()}})
                                : t("Es gibt nichts zurückzunehmen."));
}

namespace {

fenster::Warteanzeige anzeige_fuer(QWidget* eltern, const QString& text) {
    fenster::Warteanzeige anzeige;
    anzeige.eltern = eltern;
    anzeige.titel = t("Rückgängig");
    anzeige.text = text;
    anzeige.name = QStringLiteral("zuruecknehmen_fortschritt");
    // Nothing may write or take back meanwhile; the take-back is one commit and has no way back.
    anzeige.modal = Qt::ApplicationModal;
    anzeige.abbrechbar = false;
    return anzeige;
}

qint64 abgedeckt(const rueckgaengig::Eintrag& eintrag) {
    if (!eintrag || !eintrag->is_object()) return 0;
    const auto it = eintrag->find("artikel");
    return it != eintrag->end() && it->is_object() ? qint64(it->size()) : 0;
}

}  // namespace

void Schrittbefehle::entsorgen(std::vector<rueckgaengig::Eintrag> schritte) {
    // The copies of a large step are freed in a worker: a run over many sources holds the row of
    // every source, and freeing them takes the window a while.
    QThreadPool::globalInstance()->start([schritte = std::move(schritte)]() mutable { schritte.clear(); });
}

void Schrittbefehle::_ausstehendes_abwarten() {
    if (auto warten = schritte_.ausstehend_abwarten)
        fenster::mit_fortschritt_warten(anzeige_fuer(a_.eltern, t("Der letzte Abruf wird abgeschlossen …")),
                                        [warten](const std::atomic<bool>*, const fenster::Fortschritt&) { warten(); });
    schritte_.ausstehendes_fertigstellen();
}

bool Schrittbefehle::_beiseite(qint64 quellen) const {
    const db::Datenbank& db = *schritte_.db;
    return quellen >= nebenher_ab && QFileInfo(db.pfad).isFile() && !db.con.in_transaktion();
}

std::optional<QString> Schrittbefehle::_ausfuehren(const QString& text, bool beiseite, const Arbeit& arbeit) {
    db::Datenbank& db = *schritte_.db;
    if (!beiseite) return arbeit(db, {});
    // Shared with the job: a quit may leave the dialog's loop before the job has reported.
    struct Ausgang {
        QString beschreibung;
        std::exception_ptr fehler;
    };
    auto ausgang = std::make_shared<Ausgang>();
    const fenster::Wartausgang warte = fenster::mit_fortschritt_warten(
        anzeige_fuer(a_.eltern, text),
        [ausgang, arbeit, pfad = db.pfad](const std::atomic<bool>*, const fenster::Fortschritt& melden) {
            try {
                const db::Nebenarbeit neben(db::Nebenarbeit::AmStueck{});
                db::Datenbank eigene(db::Datenbank::Nebenschreiber{}, pfad);
                ausgang->beschreibung = arbeit(eigene, melden);
            } catch (...) {
                ausgang->fehler = std::current_exception();
            }
        });
    // A quit ended the wait: nothing is known of the work yet, so nothing is told or changed.
    if (warte.unvollendet) return std::nullopt;
    if (ausgang->fehler) std::rethrow_exception(ausgang->fehler);
    if (!warte.fehler.isEmpty()) throw basis::Laufzeitfehler(warte.fehler);
    return ausgang->beschreibung;
}

void Schrittbefehle::_ansichten_laden(bool beiseite, bool mit_shopliste, std::function<void()> danach) {
    const auto shopliste = [&] {
        if (mit_shopliste && a_.shopliste_laden) a_.shopliste_laden();
    };
    if (beiseite && a_.tabelle_laden_nebenher) {
        shopliste();
        QPointer<Schrittbefehle> selbst(this);
        a_.tabelle_laden_nebenher([selbst, danach = std::move(danach)] {
            if (selbst && selbst->a_.detail_anzeigen) selbst->a_.detail_anzeigen();
            if (selbst && danach) danach();
        });
        return;
    }
    if (a_.filterlisten_fuellen) a_.filterlisten_fuellen();
    if (a_.tabelle_laden) a_.tabelle_laden();
    shopliste();
    if (a_.detail_anzeigen) a_.detail_anzeigen();
    if (danach) danach();
}

void Schrittbefehle::schritt_zurueck() {
    if (!schritte_.moeglich()) return;
    if (a_.lauf_aktiv && a_.lauf_aktiv()) {
        rueckfrage::information(a_.eltern, t("Abruf läuft"),
                                t("Während eine Preisabfrage läuft, lässt sich nichts zurücknehmen. Bitte warten Sie, bis "
                                  "sie beendet ist."));
        return;
    }
    const QString beschreibung = schritte_.naechste_beschreibung();
    if (rueckfrage::frage(a_.eltern, t("Rückgängig"),
                          t("Diesen Vorgang zurücknehmen?\n\n  {beschreibung}", {{u"beschreibung", beschreibung}}),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return;
    // The reload a run's end asks for while its step is finished or taken back waits for the
    // take-back's own.
    std::shared_ptr<void> halt = a_.nebenher_zurueckhalten ? a_.nebenher_zurueckhalten() : nullptr;
    // A failed take-back leaves the data as they were and reaches the caller's guard.
    _ausstehendes_abwarten();
    if (!schritte_.moeglich()) return;
    rueckgaengig::Eintrag eintrag = schritte_.stapel.back();
    const bool beiseite = _beiseite(abgedeckt(eintrag));
    // The work sees the step through this share, which the window holds until it is done: no
    // copy of the share may be the last one let go on the window's thread.
    const basis::Json* schritt = eintrag.get();
    const std::optional<QString> name =
        _ausfuehren(t("„{beschreibung}“ wird zurückgenommen …", {{u"beschreibung", beschreibung}}), beiseite,
                    [schritt](db::Datenbank& datenbank, const std::function<void(qint64, qint64)>& melden) {
                        static const basis::Json leer;
                        return rueckgaengig::schritt_zuruecknehmen(datenbank, schritt ? *schritt : leer, melden);
                    });
    if (!name) {
        // The program quits while the work still reads the step: it stays held to the end.
        new rueckgaengig::Eintrag(std::move(eintrag));
        return;
    }
    schritte_.zurueckgenommen(eintrag);
    entsorgen({std::move(eintrag)});
    _zurueck_anzeigen();
    if (a_.melden) a_.melden(t("Zurückgenommen: {name}", {{u"name", *name}}));
    halt.reset();
    _ansichten_laden(beiseite, false, {});
}

}  // namespace schrittbefehle
