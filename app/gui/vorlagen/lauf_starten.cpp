// Starting and controlling template runs from the template manager: automatic detection,
// the checking transfer and the re-check of problem articles with one template, the progress
// slot, the stop button, the lock of the dialog while a run is under way, and stopping the
// run when the window closes.
#include "vorlagen/vorlagen_dialog.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "db/zeilen.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"
#include "vorlagen/handlungsbedarf.h"
#include "vorlagen/laufbericht.h"
#include "vorlagenlauf/vorlagenlauf.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <set>

namespace vorlagen {

using basis::Json;
using sprache::t;

void VorlagenDialog::_laufseite_aufbauen() {
    status->setTextFormat(Qt::PlainText);
    auto schuetzen = [](const char* ort, auto f) { return basis::geschuetzt_ohne_argumente(ort, std::move(f)); };
    connect(btn_auto, &QPushButton::clicked, this,
            schuetzen("vorlagen_automatisch_erkennen", [this] { automatisch_erkennen(); }));
    connect(btn_pruefend, &QPushButton::clicked, this,
            schuetzen("vorlagen_pruefend_uebertragen", [this] { pruefend_uebertragen(); }));
    connect(btn_stopp, &QPushButton::clicked, this, schuetzen("vorlagen_abbrechen", [this] { abbrechen(); }));
    connect(btn_problem_alle, &QPushButton::clicked, this,
            schuetzen("vorlagen_problem_alle", [this] { _problem_alle_auswaehlen(); }));
    connect(btn_problem_neu, &QPushButton::clicked, this,
            schuetzen("vorlagen_problem_neu", [this] { _problem_neu_erkennen(); }));
    connect(btn_problem_profil, &QPushButton::clicked, this,
            schuetzen("vorlagen_problem_profil", [this] { _problem_profil_zuweisen(); }));
}

void VorlagenDialog::_lauf_starten(const QString& domain, const std::vector<db::Zeile>& ziele, const Json& varianten,
                                   bool entdecken, bool pause_kappen) {
    // Read before locking: nothing after the lock may fail and leave the dialog locked
    // without a run. An unreadable setting takes its default.
    const Laufzeiten zeiten = laufzeiten_lesen(db, pause_kappen);
    _lauf_offene_merken(domain);

    _sperren(true);
    balken->setVisible(true);
    balken->setRange(0, static_cast<int>(ziele.size()));
    balken->setValue(0);
    _lauf_live = live_neu(static_cast<qint64>(ziele.size()));

    vorlagenlauf::Vorlagenlauf* neu = nullptr;
    try {
        neu = new vorlagenlauf::Vorlagenlauf(db, domain, ziele, varianten, zeiten.warte_ms, zeiten.timeout_s,
                                             zeiten.pause_ms, zeiten.nachfassen_ms, entdecken, this);
    } catch (...) {
        _lauf_live.reset();
        _lauf_problem_basis = Json::array();
        balken->setVisible(false);
        _sperren(false);
        throw;
    }
    lauf = neu;
    connect(neu, &vorlagenlauf::Vorlagenlauf::fortschritt, this,
            basis::geschuetzt_als("vorlagen_fortschritt",
                                  [this](int erledigt, int gesamt, const QString& text) { _fortschritt(erledigt, gesamt, text); }));
    connect(neu, &vorlagenlauf::Vorlagenlauf::artikel_fertig, this,
            basis::geschuetzt_als("vorlagen_artikel_fertig", [this](const Json& e) { _artikel_live_fertig(e); }));
    connect(neu, &vorlagenlauf::Vorlagenlauf::fertig, this,
            basis::geschuetzt_als("vorlagen_lauf_fertig", [this](const Json& z) { _lauf_fertig(z); }));
    neu->starten();
}

void VorlagenDialog::_automatik_lauf_starten(const QString& domain, const std::vector<db::Zeile>& ziele,
                                             const std::optional<Json>& problem_basis) {
    if (domain.isEmpty() || ziele.empty() || lauf) return;
    _lauf_problem_basis = problem_basis && problem_basis->is_array() ? *problem_basis : Json::array();
    _lauf_starten(domain, ziele, db.varianten(domain), true, true);
}

void VorlagenDialog::automatisch_erkennen() {
    const QString domain = _gewaehlte_domain().value_or(QString());
    if (domain.isEmpty() || lauf) return;
    std::vector<db::Zeile> alle, offene;
    {
        // One read of the shop's sources and fields, let go before the run starts: a run that
        // ends at once writes, and the refresh at its end must read what it wrote.
        Auffrischung auffrischung(*this);
        alle = _zielartikel(domain, false, true);
        if (alle.empty()) return;
        offene = _zielartikel(domain, true, true);
    }

    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::frage;
    m.titel = t("Vorlagen automatisch erkennen");
    m.text = t("Kelvaro soll die Seitenaufbauten von {domain} selbst erkennen.", {{u"domain", domain}});
    m.informativ =
        t("Vorhandene Vorlagen werden zuerst in einem schnellen, geprüften Durchgang getestet. Nur bei Abweichungen oder "
          "Mehrdeutigkeit sucht Kelvaro Preis sowie Bezeichnung oder Artikelnummer frei. Gleiche Feldwege werden "
          "gruppiert. Eine neue Vorlage entsteht erst, wenn mindestens zwei verschiedene Artikel denselben Aufbau "
          "bestätigen.") +
        QStringLiteral("\n\n") +
        t("Artikel mit einem einmaligen oder nicht eindeutig erkennbaren Aufbau bleiben unter „Offen / nicht geprüft“ "
          "und können von Hand geöffnet werden.");
    int nur_offene = -1;
    if (!offene.empty()) {
        nur_offene = m.eigene_knoepfe.size();
        m.eigene_knoepfe.append({t("Nur die {n} offenen / nicht geprüften", {{u"n", basis::ganz_anzeige(offene.size())}}),
                                 QMessageBox::AcceptRole});
    }
    const int alle_knopf = m.eigene_knoepfe.size();
    m.eigene_knoepfe.append(
        {t("Alle {n} Artikel neu untersuchen", {{u"n", basis::ganz_anzeige(alle.size())}}), QMessageBox::AcceptRole});
    m.eigene_knoepfe.append({t("Abbrechen"), QMessageBox::RejectRole});
    m.eigene_vorgabe = 0;
    const int wahl = _rueckfrage().meldung_wahl(this, m);
    if (wahl == nur_offene && nur_offene >= 0)
        _automatik_lauf_starten(domain, offene);
    else if (wahl == alle_knopf)
        _automatik_lauf_starten(domain, alle);
}

void VorlagenDialog::pruefend_uebertragen() {
    const QString domain = _gewaehlte_domain().value_or(QString());
    if (domain.isEmpty() || lauf) return;
    const Json varianten = db.varianten(domain);
    if (!varianten.is_array() || varianten.empty()) return;
    std::vector<db::Zeile> offene, alle;
    {
        // As in automatisch_erkennen: the read ends before the run starts.
        Auffrischung auffrischung(*this);
        offene = _zielartikel(domain, true, true);
        alle = _zielartikel(domain, false, true);
    }

    QStringList namen;
    for (const Json& v : varianten)
        namen << t("„{name}“", {{u"name", vokabular::vorlagenname_gezeigt(basis::json_feld_text(v, "name"))}});
    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::frage;
    m.titel = t("Prüfend übertragen");
    m.text = t("Artikelseiten von {domain} öffnen und die passende Vorlage ermitteln.", {{u"domain", domain}});
    m.informativ = t("Geprüft wird gegen: {namen}.", {{u"namen", namen.join(QStringLiteral(", "))}}) +
                   QStringLiteral("\n\n") +
                   t("Jede Seite wird einmal geladen. Bei vielen Artikeln dauert das entsprechend lange – der Vorgang "
                     "lässt sich jederzeit abbrechen, bereits geprüfte Artikel bleiben zugeordnet.");
    int nur_offene = -1, alle_knopf = -1;
    if (!offene.empty()) {
        nur_offene = m.eigene_knoepfe.size();
        m.eigene_knoepfe.append({t("Nur die {n} noch nicht erfolgreich geprüften", {{u"n", basis::ganz_anzeige(offene.size())}}),
                                 QMessageBox::AcceptRole});
    }
    if (!alle.empty()) {
        alle_knopf = m.eigene_knoepfe.size();
        m.eigene_knoepfe.append({t("Alle {n} Artikel", {{u"n", basis::ganz_anzeige(alle.size())}}), QMessageBox::AcceptRole});
    }
    m.eigene_knoepfe.append({t("Abbrechen"), QMessageBox::RejectRole});
    m.eigene_vorgabe = nur_offene >= 0 ? nur_offene : alle_knopf;
    const int wahl = _rueckfrage().meldung_wahl(this, m);
    if (wahl < 0 || (wahl != nur_offene && wahl != alle_knopf)) return;
    _lauf_starten(domain, wahl == nur_offene ? offene : alle, varianten, false, false);
}

void VorlagenDialog::_problem_mit_vorlage_pruefen(const QString& domain, const QString& variantenname,
                                                  const QList<qint64>& ids) {
    if (lauf) return;
    Json variante;
    for (const Json& v : db.varianten(domain))
        if (basis::json_feld_text(v, "name") == variantenname) {
            variante = v;
            break;
        }
    if (variante.is_null()) return;
    std::vector<db::Zeile> ziele;
    std::set<qint64> gefunden;
    for (qint64 id : ids)
        if (std::optional<db::Zeile> artikel = db.artikel(id)) {
            gefunden.insert(id);
            ziele.push_back(std::move(*artikel));
        }
    if (ziele.empty()) return;
    _lauf_problem_basis = problem_ohne(_problem_ergebnisse, gefunden);
    _lauf_starten(domain, ziele, Json::array({variante}), false, true);
}

void VorlagenDialog::_fortschritt(int erledigt, int /*gesamt*/, const QString& text) {
    if (!lauf) return;  // a late report must not overwrite the run's summary
    balken->setValue(erledigt);
    // Once the first result is counted, the status line belongs to the live view.
    if (!_lauf_live || json_ganz(*_lauf_live, "geprueft") == 0) status->setText(text);
}

void VorlagenDialog::abbrechen() {
    // The run ends inside its abbrechen(): `fertig` reaches _lauf_fertig before this returns.
    if (auto* l = qobject_cast<vorlagenlauf::Vorlagenlauf*>(lauf.data())) l->abbrechen();
}

void VorlagenDialog::_sperren(bool laeuft) {
    for (QPushButton* k : {btn_auto, btn_pruefend, btn_schnell, btn_umbenennen, btn_loeschen, btn_neu_aus_artikel,
                           btn_zusammenfuehren, btn_problem_alle, btn_problem_neu, btn_problem_profil})
        k->setEnabled(!laeuft);
    btn_artikel_oeffnen->setEnabled(!laeuft && _listen_artikel_id().has_value());
    btn_stopp->setEnabled(laeuft);
    tabelle->setEnabled(!laeuft);
    knoepfe->setEnabled(!laeuft);
}

void VorlagenDialog::closeEvent(QCloseEvent* ereignis) {
    if (lauf) abbrechen();
    QDialog::closeEvent(ereignis);
}

}  // namespace vorlagen
