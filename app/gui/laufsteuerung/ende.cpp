// The run end, the cancel command and the run summary.
#include "laufsteuerung/laufsteuerung.h"

#include "ablage/ablage.h"
#include "basis/anzeige.h"
#include "basis/bote.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "db/bildstand.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "db/feldliste.h"
#include "db/nachholen.h"
#include "lauf/abfragelauf.h"
#include "laufsteuerung/laufleiste.h"
#include "produktintelligenz/fehlerklasse.h"
#include "rueckfrage/rueckfrage.h"
#include "rueckgaengig/schrittverlauf.h"
#include "sprache/sprache.h"
#include "zeitplan/zeitplan.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

using basis::Json;
using sprache::t;

namespace laufsteuerung {

namespace {

// The most conspicuous entries the warning box lists by name.
constexpr int PRUEFLISTE_ZEILEN = 12;

// One step of the run end: an error is reported and the remaining steps still run.
void schritt(const char* ort, const std::function<void()>& arbeit) { basis::geschuetzt(ort, arbeit); }

QString zahl(qint64 n) { return basis::ganz_anzeige(n); }

QString ergebniszeile(bool abgebrochen, const QStringList& teile) {
    if (abgebrochen) {
        QString zeile = t("Abfrage abgebrochen. Bereits gelesene Ergebnisse bleiben erhalten.");
        if (!teile.isEmpty()) zeile += QLatin1Char(' ') + teile.join(QStringLiteral(", "));
        return zeile;
    }
    if (!teile.isEmpty()) return t("Abfrage fertig – ") + teile.join(QStringLiteral(", "));
    return t("Abfrage abgeschlossen – keine Änderungen.");
}

}  // namespace

void Laufsteuerung::ergebnis_nachtragen(const QString& teil) {
    // Only while the line is still the run's own: a later message is not overwritten.
    if (!a_.meldung || _letzte_zeile.isEmpty() || a_.meldung->text() != _letzte_zeile) return;
    _letzte_teile.append(teil);
    _letzte_zeile = ergebniszeile(_letzte_abgebrochen, _letzte_teile);
    melden(_letzte_zeile);
}

void Laufsteuerung::_lauf_vermerken() {
    if (!a_.db) return;
    // Written later, silently, when the store is busy; meanwhile the schedule does not take
    // the old stamp for a run that is due.
    vermerk_offen_ = true;
    db::Datenbank* db = a_.db;
    db::nachholend_schreiben(
        this, *db, "lauf_vermerken", [db, zeitpunkt = basis::iso_jetzt()] { zeitplan::lauf_vermerken(*db, zeitpunkt); },
        [this] {
            vermerk_offen_ = false;
            basis::geschuetzt("zeitplan_anzeigen", [this] { zeitplan_anzeigen(); });
        });
}

namespace {

// The run's undo step handed to the worker that packs it, which takes `daten` only when it
// gets to it first (`genommen`); otherwise the window packs them itself. `gepackt` stays
// empty when packing failed.
struct Packen {
    std::mutex sperre;
    std::condition_variable fertig_meldung;
    bool genommen = false;
    bool fertig = false;
    Json daten;
    QByteArray gepackt;
    std::function<QByteArray(const Json&)> packer;
    // The reset point the packed step closes: beside the window it is written on a connection
    // of the packer's own (the step of a large run is tens of megabytes, and its commit would
    // hold the window); `geschrieben` once that is done. Without `pfad` the window writes it.
    QString pfad, kennung, status;
    bool geschrieben = false;
};

}  // namespace

// What the first half of a run's end hands to the rest, and the run's undo step while a
// worker packs it.
struct Laufsteuerung::Laufende {
    bool abgebrochen = false;
    std::vector<Zugangsproblem> zugangsprobleme;
    QPointer<QObject> beendet;
    // The run's entry on the history, its reset point and the end's status; `schritt_offen`
    // until the reset point is closed.
    rueckgaengig::Eintrag schritt;
    QString kennung;
    QString status;
    bool schritt_offen = false;
    std::shared_ptr<Packen> packen;
};

namespace {

// True for the side that packs: the first to ask.
bool nehmen(Packen& p) {
    const std::lock_guard<std::mutex> lock(p.sperre);
    return !std::exchange(p.genommen, true);
}

// Packs the step and, `beiseite` of the window, writes it into the reset point.
void packen(Packen& p, bool beiseite) {
    QByteArray gepackt;
    bool geschrieben = false;
    try {
        gepackt = p.packer ? p.packer(p.daten) : rueckgaengig::Schrittverlauf::abschlussdaten(p.daten);
    } catch (...) {
        // The window packs the step itself then.
    }
    if (beiseite && !gepackt.isEmpty() && !p.pfad.isEmpty()) {
        try {
            const db::Nebenarbeit neben;
            db::Datenbank eigene(db::Datenbank::Nebenschreiber{}, p.pfad);
            rueckgaengig::Schrittverlauf::abruf_daten_schreiben(eigene, p.kennung, p.status, gepackt);
            geschrieben = true;
        } catch (...) {
            // The window writes it on its own connection then.
        }
    }
    {
        const std::lock_guard<std::mutex> lock(p.sperre);
        p.gepackt = std::move(gepackt);
        p.geschrieben = geschrieben;
        p.fertig = true;
    }
    p.fertig_meldung.notify_all();
}

// Until the step is packed; packed on the calling thread when the worker has not begun, and
// `beiseite` of the window also written.
void fertig_abwarten(Packen& p, bool beiseite) {
    if (nehmen(p)) packen(p, beiseite);
    std::unique_lock<std::mutex> lock(p.sperre);
    p.fertig_meldung.wait(lock, [&p] { return p.fertig; });
}

// What the worker packed, waited for, on the window's thread.
QByteArray gepackt_abwarten(Packen& p) {
    fertig_abwarten(p, false);
    const std::lock_guard<std::mutex> lock(p.sperre);
    return std::move(p.gepackt);
}

}  // namespace

void Laufsteuerung::_lauf_beendet() {
    // Readings that wait for the store come first: the run's words and counts say only what
    // was stored. The end follows the last one.
    if (!warteschlange_.empty()) {
        ende_wartet_ = true;
        melden(_wartehinweis());
        return;
    }
    // 1. The run's facts, taken before the run object goes.
    auto ende = std::make_shared<Laufende>();
    ende->beendet = a_.lauf->data();
    if (const lauf::Abfragelauf* l = lauf()) {
        ende->abgebrochen = l->abgebrochen();
        _nachgefasst = l->nachgefasst();
        _beschleunigt = l->beschleunigt();
        _vorab_uebersprungen = l->vorab_uebersprungen();
    } else {
        _nachgefasst = _beschleunigt = _vorab_uebersprungen = 0;
    }
    ende->zugangsprobleme = stand_._lauf_zugangsprobleme.werte();

    // 2.-5. Idle again; the controls come back before anything that may fail.
    lauf_setzen(nullptr);
    _laufsperre_freigeben();
    schritt("_profilstand_verwerfen", [this] {
        if (a_.profilstand_verwerfen) a_.profilstand_verwerfen();
    });
    if (a_.balken) a_.balken->setVisible(false);
    schritt("_knoepfe_sperren", [this] { _knoepfe_sperren(false); });

    // 6. Only an automatic run moves the schedule on.
    if (stand_._lauf_automatisch) _lauf_vermerken();

    // 7. The undo step and the persistent reset point. The stored form of a step over many
    // sources takes about a second at 100,000: a worker makes it, and the rest of the end
    // follows when it is in.
    if (stand_._lauf_schritt) {
        schritt("_schritt_abschliessen", [this] {
            if (a_.schritte) a_.schritte->abschliessen(stand_._lauf_schritt);
        });
        ende->schritt = std::exchange(stand_._lauf_schritt, nullptr);
        ende->kennung = stand_._lauf_ruecksetzkennung;
        ende->status = ende->abgebrochen ? QStringLiteral("abgebrochen") : QStringLiteral("abgeschlossen");
        ende->schritt_offen = true;
        const Json& eintrag = *ende->schritt;
        const auto ids = eintrag.is_object() ? eintrag.find("vorher_ids") : eintrag.end();
        const bool gross = ids != eintrag.end() && ids->is_array() && qint64(ids->size()) >= posten_nebenher_ab_;
        if (a_.schritte && gross && !ende->kennung.isEmpty() && eintrag.value("abruf_kennung", Json()) == ende->kennung.toStdString()) {
            _schritt_nebenher_packen(ende);
            return;
        }
        _schritt_fertigstellen(*ende);
    }
    _ende_fortsetzen(*ende);
}

void Laufsteuerung::_schritt_nebenher_packen(const std::shared_ptr<Laufende>& ende) {
    ende_ = ende;
    // The worker gets the step itself; the history holds a stand-in with its description
    // meanwhile, and a take-back or a look at the reset point finishes the end first.
    auto p = std::make_shared<Packen>();
    p->packer = packer_;
    Json& eintrag = *ende->schritt;
    Json vertreter = Json::object();
    for (const char* s : {"beschreibung", "zeit", "abruf_kennung"})
        if (const auto it = eintrag.find(s); it != eintrag.end()) vertreter[s] = *it;
    p->daten = std::exchange(eintrag, std::move(vertreter));
    // A store that is no file, or writes of the window still open, leave the reset point to
    // the window.
    if (a_.db && QFileInfo(a_.db->pfad).isFile() && !a_.db->con.in_transaktion()) p->pfad = a_.db->pfad;
    p->kennung = ende->kennung;
    p->status = ende->status;
    ende->packen = p;
    QPointer<Laufsteuerung> selbst(this);
    const std::weak_ptr<Laufende> schwach = ende;
    a_.schritte->ausstehend = [selbst, schwach] {
        if (const auto e = schwach.lock(); selbst && e) selbst->_schritt_fertigstellen(*e);
    };
    // A take-back waits for the packing beside the window, so that the window's own finish
    // then only takes the result.
    a_.schritte->ausstehend_abwarten = [p] { fertig_abwarten(*p, true); };
    const basis::Bote bote = basis::Bote::an(this);
    QThreadPool::globalInstance()->start([p, bote, selbst, schwach] {
        if (nehmen(*p)) packen(*p, true);
        bote.senden([selbst, schwach] {
            // An end that was finished meanwhile (a quit, a new run) has nothing left.
            if (const auto e = schwach.lock(); selbst && e && selbst->ende_ == e)
                basis::geschuetzt("_lauf_beendet", [&] { selbst->_ende_abwarten(); });
        });
    });
}

void Laufsteuerung::_schritt_fertigstellen(Laufende& ende) {
    if (!ende.schritt_offen) return;
    ende.schritt_offen = false;
    QByteArray daten;
    bool geschrieben = false;
    if (ende.packen) {
        if (a_.schritte) {
            a_.schritte->ausstehend = nullptr;
            a_.schritte->ausstehend_abwarten = nullptr;
        }
        daten = gepackt_abwarten(*ende.packen);
        geschrieben = ende.packen->geschrieben;
        *ende.schritt = std::move(ende.packen->daten);
        ende.packen.reset();
    }
    schritt("_schritt_abschliessen", [this] {
        if (a_.zurueck_anzeigen) a_.zurueck_anzeigen();
    });
    if (!a_.schritte) return;
    // The reset point only documents the run; failing to close it is not worth a word. A
    // step the worker could not pack is packed here.
    try {
        if (geschrieben)
            a_.schritte->abruf_beendet(ende.kennung);
        else if (!daten.isEmpty())
            a_.schritte->abruf_daten_abschliessen(ende.kennung, ende.status, daten);
        else
            a_.schritte->abruf_abschliessen(ende.kennung, ende.status, ende.schritt);
    } catch (...) {
    }
    // The history holds the step from here: a take-back lets go of it beside the window, and
    // this end's share must not be the last one.
    ende.schritt.reset();
}

void Laufsteuerung::_ende_abwarten() {
    if (!ende_) return;
    const std::shared_ptr<Laufende> ende = std::move(ende_);
    _schritt_fertigstellen(*ende);
    _ende_fortsetzen(*ende);
}

void Laufsteuerung::beim_beenden() {
    if (!ende_) return;
    const std::shared_ptr<Laufende> ende = std::move(ende_);
    _schritt_fertigstellen(*ende);
}

void Laufsteuerung::_ende_fortsetzen(const Laufende& ende) {
    const bool abgebrochen = ende.abgebrochen;
    // 8. Views. The reload beside the window refills the filter choices itself, from what it
    // worked out beside.
    if (!a_.tabelle_laden_nebenher)
        schritt("_filterlisten_fuellen", [this] {
            if (a_.filterlisten_fuellen) a_.filterlisten_fuellen();
        });
    // The detail pane and the step bar read what the reload works out of every source: after it.
    const auto ansichten = [selbst = QPointer<Laufsteuerung>(this)] {
        if (!selbst) return;
        schritt("detail_anzeigen", [&] {
            if (selbst->a_.detail_anzeigen) selbst->a_.detail_anzeigen();
        });
        schritt("schritte_anzeigen", [&] {
            if (selbst && selbst->a_.schritte_anzeigen) selbst->a_.schritte_anzeigen();
        });
    };
    if (a_.tabelle_laden_nebenher) {
        schritt("tabelle_laden", [&] { a_.tabelle_laden_nebenher(ansichten); });
    } else {
        schritt("tabelle_laden", [this] {
            if (a_.tabelle_laden) a_.tabelle_laden();
        });
        ansichten();
    }
    schritt("zeitplan_anzeigen", [this] { zeitplan_anzeigen(); });
    schritt("_laufzusammenfassung_anzeigen", [this] { _laufzusammenfassung_anzeigen(); });

    // 9. Problem sources by cause.
    int problemquellen = 0;
    std::vector<std::pair<QString, int>> ursachen;
    schritt("problemquellen", [&] {
        if (!a_.db) return;
        std::map<QString, int> zaehler;
        for (const qint64 id : stand_._lauf_bearbeitet_ids) {
            const auto zeile = a_.db->artikel(id);
            if (!zeile) continue;
            const QString status = db::als_text(zeile->wert("letzter_status"));
            if (status == QStringLiteral("ok") || status == QStringLiteral("neu")) continue;
            ++zaehler[produktintelligenz::fehlerklasse(status)];
            ++problemquellen;
        }
        ursachen.assign(zaehler.begin(), zaehler.end());
        std::stable_sort(ursachen.begin(), ursachen.end(), [](const auto& a, const auto& b) {
            if (a.second != b.second) return a.second > b.second;
            return basis::codepunkt_vergleich(a.first, b.first) < 0;
        });
    });

    // 10. The sources this run changed: the same set as the summary bar's chip, so the result
    // line, the chip and the tray notice give one number. Changes of earlier runs that are
    // still marked are not this run's result.
    const qint64 geaendert = qint64(stand_._lauf_geaendert_ids.size());

    // 11. Result parts.
    QStringList teile;
    auto teil = [&](bool bedingung, const char* text, qint64 n) {
        if (bedingung) teile.append(t(text, {{u"zahl", zahl(n)}}));
    };
    const qint64 auffaellig = qint64(stand_._pruefliste.size());
    if (geaendert > 0) teile.append(sprache::t_n("{n} Artikel mit geändertem Wert", "{n} Artikel mit geändertem Wert", geaendert));
    teil(auffaellig > 0, "{zahl} auffällig", auffaellig);
    // Fields whose value was found by one of their fall-back places, which is now their place.
    if (stand_._ausweichwege != 0)
        teile.append(sprache::t_n("{n} Wert stand an anderer Stelle der Seite (Stelle angepasst)",
                                  "{n} Werte standen an anderer Stelle der Seite (Stelle angepasst)", stand_._ausweichwege));
    // Fields that only a later read of the same page found.
    if (_nachgefasst != 0)
        teile.append(sprache::t_n("{n} Wert erst nach kurzem Warten gelesen", "{n} Werte erst nach kurzem Warten gelesen",
                                  _nachgefasst));
    // Postings that ended before their wait ran out: all there, or the rest known to be missing.
    if (_beschleunigt != 0)
        teile.append(sprache::t_n("{n} Seite früher fertig (nichts mehr zu erwarten)",
                                  "{n} Seiten früher fertig (nichts mehr zu erwarten)", _beschleunigt));
    // Postings not loaded because the pre-test of their retailer and profile already failed.
    if (_vorab_uebersprungen != 0)
        teile.append(sprache::t_n("{n} Seite übersprungen (Zugang zum Händler bereits gescheitert)",
                                  "{n} Seiten übersprungen (Zugang zum Händler bereits gescheitert)", _vorab_uebersprungen));
    teil(problemquellen > 0, "{zahl} mit Problemen", problemquellen);
    if (problemquellen > 0) {
        QStringList erste;
        for (std::size_t i = 0; i < ursachen.size() && i < 2; ++i) {
            // Mid-sentence: an English cause name in lower case ("Causes: other 2"); German
            // nouns keep their capitals.
            QString name = t(ursachen[i].first);
            if (sprache::aktuell() != QLatin1String("de")) name = name.toLower();
            erste.append(name + QLatin1Char(' ') + zahl(ursachen[i].second));
        }
        teile.append(t("Ursachen: ") + erste.join(QStringLiteral(", ")));
    }

    // 12. Follow-up jobs; after a cancel only the backup check.
    Mailstart mail;
    if (!abgebrochen) {
        schritt("_bericht_melden", [this] {
            if (a_.bericht_melden) a_.bericht_melden();
        });
        QStringList dateien;
        schritt("automatischer_export", [&] {
            if (a_.automatischer_export) dateien = a_.automatischer_export();
        });
        if (!dateien.isEmpty()) teile.append(sprache::t_n("{n} Datei abgelegt", "{n} Dateien abgelegt", dateien.size()));
        schritt("_mailbericht_starten", [&] {
            if (a_.mailbericht_starten) mail = a_.mailbericht_starten();
        });
        if (mail.gestartet)
            teile.append(t("E-Mail-Bericht wird versendet"));
        else if (!mail.meldung.isEmpty())
            teile.append(mail.meldung);
    }
    bool gesichert = false;
    schritt("_automatische_sicherung_pruefen", [&] {
        if (a_.automatische_sicherung_pruefen) gesichert = a_.automatische_sicherung_pruefen();
    });
    if (gesichert) teile.append(t("lokale Sicherung erstellt"));

    // 13. and 14. The result line and its causes.
    _letzte_teile = teile;
    _letzte_abgebrochen = abgebrochen;
    _letzte_zeile = ergebniszeile(abgebrochen, teile);
    melden(_letzte_zeile);
    if (a_.meldung) {
        QString tipp;
        if (problemquellen > 0) {
            QStringList zeilen{t("Probleme der letzten Abfrage nach Ursache:")};
            for (const auto& [klasse, anzahl] : ursachen)
                zeilen.append(QStringLiteral("• ") + t(klasse) + QStringLiteral(": ") + zahl(anzahl));
            tipp = zeilen.join(QLatin1Char('\n'));
        }
        a_.meldung->setToolTip(tipp);
    }

    // 15. Tray notice while the window is hidden.
    schritt("ablage", [&] {
        if (geaendert <= 0) return;
        ablage::Ablage* ablage = a_.ablage ? a_.ablage() : nullptr;
        if (!ablage || (a_.fenster && a_.fenster->isVisible())) return;
        ablage->nachricht(basis::PROGRAMM,
                          sprache::t_n("{n} Artikel mit geändertem Wert", "{n} Artikel mit geändertem Wert", geaendert),
                          QSystemTrayIcon::Information, 8000);
    });

    // 16. Conspicuous prices.
    if (!stand_._pruefliste.empty() && !a_.still) {
        schritt("auffaellige_preise", [&] {
            QStringList zeilen;
            int gezeigt = 0;
            for (const auto& [id, notiz] : stand_._pruefliste) {
                if (gezeigt == PRUEFLISTE_ZEILEN) break;
                QString nummer = QStringLiteral("?");
                if (a_.db) {
                    if (const auto quelle = a_.db->artikel(id)) nummer = db::als_text(quelle->wert("eigene_nummer"));
                }
                zeilen.append(QStringLiteral("  ") + nummer + QStringLiteral("  –  ") + notiz);
                ++gezeigt;
            }
            QString text =
                sprache::t_n("Bei {n} Artikel hat sich der Preis stärker geändert als eingestellt:\n\n",
                             "Bei {n} Artikeln hat sich der Preis stärker geändert als eingestellt:\n\n", auffaellig) +
                zeilen.join(QLatin1Char('\n'));
            if (auffaellig > PRUEFLISTE_ZEILEN)
                text += t("\n  … und {zahl} weitere", {{u"zahl", zahl(auffaellig - PRUEFLISTE_ZEILEN)}});
            text += t("\n\nHäufigste Ursache: Es wurde ein Grundpreis oder ein Aktionspreis gelesen statt des üblichen "
                      "Preises.\nDiese Artikel stehen als „auffällig“ in der Liste – bitte im Zweifel die Markierung prüfen.");
            rueckfrage::Meldung m;
            m.art = rueckfrage::Art::warnung;
            m.titel = t("Auffällige Preise");
            m.text = text;
            m.knoepfe = QMessageBox::Ok;
            rueckfrage::dienst().meldung(a_.fenster, m);
        });
    }

    // 17. Access problems, bound now.
    if (!ende.zugangsprobleme.empty()) {
        basis::einmal(0, this, [this, zugangsprobleme = ende.zugangsprobleme] { _zugangsprobleme_nach_lauf_anzeigen(zugangsprobleme); });
    }

    // 18. Waiting sources, or the quiet run's quit. Always reached, so that a quiet run never
    // stays behind invisibly.
    schritt("lauf_abschluss", [&] {
        if (!_marktzuordnung_abrufe.isEmpty()) {
            basis::einmal(0, this, [this] { _marktzuordnung_abrufen(); });
        } else if (a_.lauf_fertig_beenden && a_.lauf_fertig_beenden() && !mail.gestartet) {
            // A quiet run that could store nothing of what it read has failed, whatever it read.
            const bool nichts_gespeichert = stand_._lauf_gespeichert == 0 && stand_._lauf_nicht_gespeichert > 0;
            if (nichts_gespeichert && a_.still)
                basis::fehler_melden(QStringLiteral("lauf_abschluss"),
                                     t("Kein Ergebnis dieses Laufs wurde gespeichert ({anzahl} nicht gespeichert).",
                                       {{u"anzahl", basis::ganz_anzeige(stand_._lauf_nicht_gespeichert)}}));
            if (a_.still_beenden) a_.still_beenden(1500, nichts_gespeichert ? 1 : 0);
        }
    });

    if (ende.beendet) ende.beendet->deleteLater();
    emit lauf_beendet();
}

void Laufsteuerung::abfrage_abbrechen() {
    if (start_vorbereitet_) {
        _vorbereitung_abbrechen();
        return;
    }
    lauf::Abfragelauf* l = lauf();
    if (!l) return;
    melden(t("Abfrage abgebrochen. Bereits gelesene Ergebnisse bleiben erhalten."));
    l->abbrechen();
}

void Laufsteuerung::_laufzusammenfassung_anzeigen() {
    const QSet<qint64> bearbeitet = stand_._lauf_bearbeitet_ids;
    if (bearbeitet.isEmpty()) {
        if (a_.laufleiste) a_.laufleiste->hide();
        return;
    }

    QSet<qint64> bild_fehlt;
    if (a_.db) {
        // The rule the detail pane colours the image field by.
        for (const qint64 id : bearbeitet)
            if (db::produktbild_fehlt(a_.db->felder(id))) bild_fehlt.insert(id);
    }

    kategorien_ = {
        {QStringLiteral("alle"), bearbeitet},
        {QStringLiteral("erfolgreich"), stand_._lauf_erfolgreich_ids},
        {QStringLiteral("geaendert"), stand_._lauf_geaendert_ids},
        {QStringLiteral("auffaellig"), stand_._lauf_auffaellig_ids},
        {QStringLiteral("probleme"), stand_._lauf_problem_ids},
        {QStringLiteral("bild_fehlt"), bild_fehlt},
    };
    if (!a_.laufleiste) return;
    a_.laufleiste->kategorien_setzen(kategorien_);

    const std::pair<const char*, const char*> beschriftungen[] = {
        {"alle", "Geprüft"},        {"erfolgreich", "Erfolgreich"},     {"geaendert", "Preis/Wert geändert"},
        {"auffaellig", "Auffällig"}, {"probleme", "Mit Problemen"}, {"bild_fehlt", "Bild fehlt"},
    };
    for (const auto& [schluessel_latin, beschriftung] : beschriftungen) {
        const QString schluessel = QString::fromLatin1(schluessel_latin);
        QPushButton* knopf = a_.laufleiste->chip(schluessel);
        if (!knopf) continue;
        const auto stelle = kategorien_.find(schluessel);
        const qsizetype n = stelle != kategorien_.end() ? stelle->second.size() : 0;
        knopf->setText(t(beschriftung) + QStringLiteral("  ") + basis::ganz_anzeige(n));
        knopf->setEnabled(n > 0);
        knopf->setToolTip(t("Nur diese Quellen aus der letzten Abfrage anzeigen"));
    }
    if (a_.laufleiste->titel()) a_.laufleiste->titel()->setText(t("Letzte Abfrage"));
    a_.laufleiste->show();
}

void Laufsteuerung::_laufzusammenfassung_verwerfen() {
    for (QSet<qint64>* ids : {&stand_._lauf_bearbeitet_ids, &stand_._lauf_erfolgreich_ids, &stand_._lauf_geaendert_ids,
                              &stand_._lauf_auffaellig_ids, &stand_._lauf_problem_ids})
        ids->clear();
    kategorien_.clear();
    if (!a_.laufleiste) return;
    a_.laufleiste->kategorien_setzen({});
    a_.laufleiste->hide();
}

}  // namespace laufsteuerung
