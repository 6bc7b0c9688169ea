// The run control's frame: the run pointers, the run factory and the access-problem map.
#include "laufsteuerung/laufsteuerung.h"

#include "basis/programm.h"
#include "db/datenbank.h"
#include "lauf/abfragelauf.h"
#include "laufsteuerung/laufleiste.h"
#include "sprache/sprache.h"

#include <QDebug>
#include <QFileInfo>
#include <QLabel>

#include <cstdio>

namespace laufsteuerung {

using sprache::t;

// Both halves of the pair must match, so one domain in two profiles makes two entries. The pointer
// leads into the vector: do not keep it across hinzufuegen or setzen, which may move the entries.
const Zugangsproblem* Problemkarte::finden(const Paar& paar) const {
    for (const auto& [schluessel, problem] : eintraege_)
        if (schluessel == paar) return &problem;
    return nullptr;
}

// The first record of a pair wins; a later one is dropped. Use setzen where the newer record
// should count.
bool Problemkarte::hinzufuegen(const Paar& paar, Zugangsproblem problem) {
    if (finden(paar)) return false;
    eintraege_.emplace_back(paar, std::move(problem));
    return true;
}

// Overwriting in place keeps the order: with A and B stored, setting A again gives the new A, then
// B.
void Problemkarte::setzen(const Paar& paar, Zugangsproblem problem) {
    for (auto& [schluessel, vorhanden] : eintraege_) {
        if (schluessel == paar) {
            vorhanden = std::move(problem);
            return;
        }
    }
    eintraege_.emplace_back(paar, std::move(problem));
}

// Returns copies, so the list stays valid when the map changes afterwards.
std::vector<Zugangsproblem> Problemkarte::werte() const {
    std::vector<Zugangsproblem> liste;
    liste.reserve(eintraege_.size());
    for (const auto& [schluessel, problem] : eintraege_) liste.push_back(problem);
    return liste;
}

// Fills the three pointers the frame left null with the controller's own members, which is why
// lauf(), laeuft() and the setters dereference them without a check. The default factory is
// installed here too, so lauf_erzeugen works before lauferzeuger_setzen is called.
Laufsteuerung::Laufsteuerung(Anbindung anbindung, QObject* eltern) : QObject(eltern), a_(std::move(anbindung)) {
    if (!a_.lauf) a_.lauf = &eigener_lauf_;
    if (!a_.zugangscheck_lauf) a_.zugangscheck_lauf = &eigener_zugangscheck_;
    if (!a_.ausstehende_zugangsprobleme) a_.ausstehende_zugangsprobleme = &eigene_ausstehende_;
    if (a_.laufleiste)
        connect(a_.laufleiste, &Laufleiste::lauf_filter_gewaehlt, this, &Laufsteuerung::_lauf_filter_anwenden);
    erzeuger_ = [](const Laufwerte& w, QObject* eltern) {
        // The move empties the shared postings even though `w` is const, so one Laufwerte with
        // `vorbereitet` set can make only one run.
        lauf::Laufposten posten =
            w.vorbereitet ? std::move(*w.vorbereitet) : lauf::Abfragelauf::vorbereiten(w.posten);
        return new lauf::Abfragelauf(std::move(posten), w.standard_warte_ms, w.timeout_s, w.pause_ms, w.nachfassen_ms,
                                     eltern, w.beleg_modus, w.beleg_schwelle.value_or(QVariant(5.0)));
    };
}

Laufsteuerung::~Laufsteuerung() {
    // A preparation under way stops on its worker; its answer finds no window.
    if (abbruch_) abbruch_->store(true);
    if (zugang_abbruch_) zugang_abbruch_->store(true);
    // Readings the store never took before the quit are named in the run's log.
    for (const QString& nummer : ungespeicherte_nummern())
        qWarning().noquote() << t("Abfrage: Ergebnis von {nummer} beim Beenden nicht gespeichert (die Datenbank war belegt).",
                                  {{u"nummer", nummer}});
}

void Laufsteuerung::lauferzeuger_setzen(Lauferzeuger erzeuger) { erzeuger_ = std::move(erzeuger); }

lauf::Abfragelauf* Laufsteuerung::lauf() const { return qobject_cast<lauf::Abfragelauf*>(a_.lauf->data()); }

// The QPointer turns null by itself when the run object is destroyed, so this becomes false then
// even if nobody called lauf_setzen(nullptr).
bool Laufsteuerung::laeuft() const { return !a_.lauf->isNull(); }

lauf::Abfragelauf* Laufsteuerung::zugangscheck_lauf() const {
    return qobject_cast<lauf::Abfragelauf*>(a_.zugangscheck_lauf->data());
}

// Writes through the pointer, so a frame that supplied its own sees the change at once. Ownership
// does not pass: the run belongs to its QObject parent.
void Laufsteuerung::lauf_setzen(QObject* lauf) { *a_.lauf = lauf; }

void Laufsteuerung::zugangscheck_setzen(QObject* lauf) { *a_.zugangscheck_lauf = lauf; }

void Laufsteuerung::melden(const QString& text) {
    if (a_.meldung) a_.meldung->setText(text);
}

// The lock belongs to the folder of the store file, so two stores in one folder share it. Without
// a store the answer is false and no message appears. After true, the lock must be given back
// through _laufsperre_freigeben.
bool Laufsteuerung::_laufsperre_nehmen() {
    if (!a_.db) return false;
    const QString ordner = QFileInfo(a_.db->pfad).absolutePath();
    // The lock object is reused from run to run and made anew only when the store now lies in
    // another folder.
    if (!laufsperre_ || QFileInfo(laufsperre_->datei()).absolutePath() != ordner)
        laufsperre_ = std::make_unique<plattform::Laufsperre>(ordner);
    if (laufsperre_->nehmen()) return true;
    if (a_.still) {
        // The quiet start's own line when another instance runs; the scheduler's log shows it.
        const QByteArray zeile =
            t("{programm} läuft bereits; der automatische Lauf entfällt.", {{u"programm", basis::PROGRAMM}}).toUtf8();
        std::fputs(zeile.constData(), stdout);
        std::fputc('\n', stdout);
        // Flushed at once, because stdout may be buffered when it goes to a log instead of a
        // terminal.
        std::fflush(stdout);
    }
    melden(t("Ein anderer {programm}-Prozess fragt gerade Preise mit diesen Daten ab. Die Abfrage startet nicht, "
             "solange er läuft.",
             {{u"programm", basis::PROGRAMM}}));
    return false;
}

// Does nothing when no lock was ever created. The object itself is kept for the next run.
void Laufsteuerung::_laufsperre_freigeben() {
    if (laufsperre_) laufsperre_->freigeben();
}

lauf::Abfragelauf* Laufsteuerung::lauf_erzeugen(const Laufwerte& werte) {
    // The parent deletes the run with itself if the run still exists then. Both casts are needed,
    // as QWidget* and Laufsteuerung* share no type the conditional could pick on its own.
    return erzeuger_(werte, a_.fenster ? static_cast<QObject*>(a_.fenster) : static_cast<QObject*>(this));
}

const std::map<QString, QSet<qint64>>& Laufsteuerung::_letzte_lauf_kategorien() const { return kategorien_; }

}  // namespace laufsteuerung
