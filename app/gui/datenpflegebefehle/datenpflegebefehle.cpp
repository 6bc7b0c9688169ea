// The data-care commands of the main window: backups, restore, storage upkeep.
#include "datenpflegebefehle/datenpflegebefehle.h"

#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "basis/reste.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "bilder/bilder.h"
#include "browser/profile.h"
#include "browser/verwerfen.h"
#include "db/datenbank.h"
#include "db/nachholen.h"
#include "fenster/warten.h"
#include "matcher/tabellen.h"
#include "rueckfrage/rueckfrage.h"
#include "rueckgaengig/schrittverlauf.h"
#include "sicherungen/sicherungen.h"
#include "speicher/speicher.h"
#include "sprache/sprache.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

using sprache::t;

namespace datenpflegebefehle {

namespace {

const QString EIN = QStringLiteral("1");
// Set while the picture step of the upkeep is owed: the decoder stopped it at the last run.
const QString BILDER_OFFEN = QStringLiteral("speicher_auto_bilder_offen");
// The upkeep's interval: 30 times 24 hours from the stored instant.
constexpr qint64 PFLEGE_ABSTAND_S = 30LL * 24 * 3600;

QString absaetze(const QStringList& teile) { return teile.join(QStringLiteral("\n\n")); }

// Whether the upkeep last completed at `zuletzt` (stored text) is due again at `jetzt`. The
// difference is taken between the two wall times, as they are stored, without a zone; a
// text that is no local time (a word, an offset) counts as no earlier run.
bool pflege_faellig(const QString& zuletzt, const QDateTime& jetzt) {
    if (zuletzt.isEmpty()) return true;
    const std::optional<QDateTime> damals = basis::iso_lesen(zuletzt);
    if (!damals || damals->timeSpec() != Qt::LocalTime) return true;
    const QDateTime a(damals->date(), damals->time(), Qt::UTC);
    const QDateTime b(jetzt.date(), jetzt.time(), Qt::UTC);
    return a.secsTo(b) >= PFLEGE_ABSTAND_S;
}

// The picture address of every article row, one entry per row, in row order.
QStringList bildadressen(db::Datenbank& db) {
    // Only the one column, in no order: on a large store every article's whole row, sorted,
    // held the window (and a quit) for seconds.
    QStringList adressen;
    for (const db::Zeile& zeile : db.con.abfrage(u"SELECT bild_url FROM artikel")) adressen << db::als_text(zeile[0]);
    return adressen;
}

}  // namespace

Datenpflegebefehle::Datenpflegebefehle(db::Datenbank& db, Anbindung anbindung, QObject* eltern)
    : QObject(eltern), db_(db), a_(std::move(anbindung)) {}

Datenpflegebefehle::~Datenpflegebefehle() {
    if (!verdichtung_.joinable()) return;
    verdichtet_->abbruch = true;
    {
        // A worker left to finish writes the store by its path on a connection of its own, whose
        // end the process's end may cut short: the rebuild is one transaction, and its log is
        // copied back at the next opening.
        const std::lock_guard<std::mutex> halt(verdichtet_->sperre);
        verdichtet_->verlassen = true;
    }
    if (verdichtung_belassen_)
        verdichtung_.detach();
    else
        verdichtung_.join();
}

void Datenpflegebefehle::melden(const QString& text) {
    if (a_.melden) a_.melden(text);
}

void Datenpflegebefehle::automatikfehler(const QString& text) {
    melden(text);
    // A quiet start has no one looking at the window: its failures go to standard error.
    if (a_.still) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

QWidget* Datenpflegebefehle::eltern(QWidget* dialog_eltern) const { return dialog_eltern ? dialog_eltern : a_.fenster; }

// --- jobs ------------------------------------------------------------------------------------

Datenpflegebefehle::Ausgang Datenpflegebefehle::_warten(QWidget* eltern, const QString& text,
                                                        std::function<void(const std::atomic<bool>*)> arbeit,
                                                        bool abbrechbar) {
    Warteanzeige anzeige;
    anzeige.eltern = eltern;
    anzeige.titel = t("Datenpflege");
    anzeige.text = text;
    anzeige.name = QStringLiteral("datenpflege_fortschritt");
    // The whole program waits: nothing may write while the file is copied or replaced.
    anzeige.modal = Qt::ApplicationModal;
    anzeige.abbrechbar = abbrechbar;
    return fenster::mit_fortschritt_warten(
        anzeige, [arbeit = std::move(arbeit)](const std::atomic<bool>* abbruch, const fenster::Fortschritt&) { arbeit(abbruch); });
}

Datenpflegebefehle::Ausgang Datenpflegebefehle::_warten_mit_fortschritt(
    const QString& titel, const QString& text, int vorlauf_ms,
    std::function<void(const std::atomic<bool>*, const std::function<void(qint64, qint64)>&)> arbeit) {
    Warteanzeige anzeige;
    anzeige.eltern = a_.fenster;
    anzeige.titel = titel;
    anzeige.text = text;
    anzeige.name = QStringLiteral("vollpaket_fortschritt");
    anzeige.vorlauf_ms = vorlauf_ms;
    return fenster::mit_fortschritt_warten(anzeige, std::move(arbeit));
}

void Datenpflegebefehle::_im_hintergrund(std::function<void()> arbeit, std::function<void(const QString&)> fertig) {
    ++laufend_;
    auto signale = auftraege::detail::signale_neu<Jobsignale>();
    connect(signale.get(), &Jobsignale::fertig, this, [this, signale, fertig = std::move(fertig)](const QString& fehler) {
        basis::geschuetzt("Datenpflege", [&] { fertig(fehler); });
        _job_beendet();
    });
    fenster::im_pool_starten(std::move(arbeit), signale);
}

void Datenpflegebefehle::_job_beendet() {
    if (--laufend_ == 0 && geprueft_) emit ruhig();
}

// --- automatic backup --------------------------------------------------------------------------

bool Datenpflegebefehle::_automatische_sicherung_pruefen(std::function<void(const QString&)> gemacht) {
    const bool erste = !geprueft_;
    geprueft_ = true;
    bool gestartet = false;
    basis::geschuetzt("_automatische_sicherung_pruefen", [&] { gestartet = _sicherung_starten(std::move(gemacht)); });
    if (erste && !gestartet && laufend_ == 0) emit ruhig();
    return gestartet;
}

bool Datenpflegebefehle::_sicherung_starten(std::function<void(const QString&)> gemacht) {
    if (sicherung_laeuft_) return false;
    if (!sicherungen::faellig(db_)) return false;
    const sicherungen::Plan plan = sicherungen::planen(db_, std::nullopt, true);
    sicherung_laeuft_ = true;
    _im_hintergrund([plan, abbruch = sicherung_abbruch_] { sicherungen::kopieren_und_begrenzen(plan, abbruch.get()); },
                    [this, plan, gemacht = std::move(gemacht)](const QString& fehler) {
                        sicherung_laeuft_ = false;
                        // Quitting closed the store before the copy reported: the copy is on
                        // disk; the next start's check makes and records a new one. A copy the
                        // quit stopped is no failure: nothing is recorded or told.
                        if (!db_.con.offen() || *sicherung_abbruch_) return;
                        if (!fehler.isEmpty()) {
                            // No time recorded: the next check tries again.
                            _letzter_sicherungsfehler = fehler;
                            automatikfehler(t("Automatische Sicherung fehlgeschlagen: {fehler}", {{u"fehler", fehler}}));
                            return;
                        }
                        try {
                            sicherungen::vermerken(db_, plan);
                        } catch (const std::exception& e) {
                            _letzter_sicherungsfehler = basis::fehlertext(e);
                            automatikfehler(t("Automatische Sicherung fehlgeschlagen: {fehler}",
                                              {{u"fehler", _letzter_sicherungsfehler}}));
                            return;
                        }
                        _letzter_sicherungsfehler.clear();
                        if (gemacht) gemacht(plan.ziel);
                    });
    return true;
}

// --- backup on demand and the folder ------------------------------------------------------------

std::optional<QString> Datenpflegebefehle::sicherung_jetzt(QWidget* dialog_eltern, const std::optional<QString>& zielordner,
                                                           std::optional<int> maximum) {
    QWidget* fenster = eltern(dialog_eltern);
    std::optional<sicherungen::Plan> plan;
    Ausgang ausgang;
    try {
        // Made by hand: filed and counted as such, kept whatever the limit of the automatic ones.
        plan = sicherungen::planen(db_, std::nullopt, false, zielordner,
                                   maximum ? std::optional<QVariant>(QVariant(*maximum)) : std::nullopt);
        ausgang = _warten(fenster, t("Die Datenbanksicherung wird erstellt …"),
                          [p = *plan](const std::atomic<bool>*) { sicherungen::kopieren_und_begrenzen(p); }, false);
        if (ausgang.fehler.isEmpty()) sicherungen::hand_vermerken(db_, *plan);
    } catch (const std::exception& e) {
        ausgang.fehler = basis::fehlertext(e);
    }
    if (!ausgang.fehler.isEmpty()) {
        rueckfrage::warnung(fenster, t("Sicherung fehlgeschlagen"), ausgang.fehler);
        return std::nullopt;
    }
    rueckfrage::information(fenster, t("Sicherung erstellt"),
                            absaetze({t("Die kompakte Datenbanksicherung wurde gespeichert unter:"), plan->ziel,
                                      t("Browser-Anmeldungen und Kennwörter sind nicht enthalten.")}));
    return plan->ziel;
}

QString Datenpflegebefehle::sicherung_vor_aenderung(QWidget* dialog_eltern) {
    const sicherungen::Plan plan = sicherungen::planen(db_, std::nullopt, false);
    const Ausgang ausgang = _warten(eltern(dialog_eltern), t("Die Sicherheitskopie wird erstellt …"),
                                    [plan](const std::atomic<bool>*) { sicherungen::kopieren_und_begrenzen(plan); }, false);
    // A manual copy leaves no record of the last automatic backup.
    if (!ausgang.fehler.isEmpty()) throw basis::Laufzeitfehler(ausgang.fehler);
    return plan.ziel;
}

void Datenpflegebefehle::sicherungsordner_oeffnen(const std::optional<QString>& zielordner) {
    QString ordner;
    try {
        ordner = sicherungen::ordner(db_, zielordner);
        if (!QDir().mkpath(ordner) || !QFileInfo(ordner).isDir())
            throw basis::Laufzeitfehler(t("Der Sicherungsordner kann nicht angelegt werden: {pfad}", {{u"pfad", ordner}}));
    } catch (const std::exception& e) {
        rueckfrage::warnung(a_.fenster, t("Sicherungsordner"), basis::fehlertext(e));
        return;
    }
    // Only folders inside the program's own folders go to the desktop; for one elsewhere
    // the status line says where it is.
    if (!rueckfrage::lokal_oeffnen(ordner))
        melden(t("Der Sicherungsordner liegt unter: {pfad}", {{u"pfad", QDir::toNativeSeparators(ordner)}}));
}

// --- restore ---------------------------------------------------------------------------------------

bool Datenpflegebefehle::sicherung_wiederherstellen(QWidget* dialog_eltern, const std::optional<QString>& zielordner) {
    rueckfrage::Dateiwahl wahl;
    wahl.titel = t("Sicherung wiederherstellen");
    // A folder that does not exist yet (before the first backup) would make the file dialog
    // start in the home folder with its last part filled in as a file name.
    const QString ordner = sicherungen::ordner(db_, zielordner);
    wahl.ordner = QFileInfo(ordner).isDir() ? ordner : db::data_dir();
    wahl.filter = t("Kelvaro-Datenbank (*.db);;Alle Dateien (*)");
    const QString pfad = rueckfrage::dienst().datei_oeffnen(eltern(dialog_eltern), wahl);
    if (pfad.isEmpty()) return false;
    return datenbank_wiederherstellen(pfad, dialog_eltern);
}

bool Datenpflegebefehle::datenbank_wiederherstellen(const QString& pfad, QWidget* dialog_eltern) {
    QWidget* fenster = eltern(dialog_eltern);
    // A dialog that closes meanwhile (a quit) must not be touched afterwards.
    QPointer<QWidget> dialog(dialog_eltern);
    QPointer<Datenpflegebefehle> selbst(this);
    if (pfad.isEmpty() || !QFileInfo(pfad).isFile()) {
        rueckfrage::warnung(fenster, t("Sicherung nicht gefunden"), t("Die ausgewählte Sicherungsdatei ist nicht mehr vorhanden."));
        return false;
    }
    auto lauf_verweigert = [&] {
        if (!a_.lauf_aktiv || !a_.lauf_aktiv()) return false;
        rueckfrage::warnung(fenster, t("Wiederherstellung nicht möglich"),
                            t("Während einer Preisabfrage kann kein Datenstand wiederhergestellt werden. Warten Sie, bis "
                              "die Abfrage beendet ist, oder brechen Sie sie ab, und versuchen Sie es dann erneut."));
        return true;
    };
    if (lauf_verweigert()) return false;
    try {
        sicherungen::nicht_die_laufende(pfad, db_.pfad);
    } catch (const basis::Fehler& f) {
        rueckfrage::warnung(fenster, t("Wiederherstellung nicht möglich"), f.meldung());
        return false;
    }
    const auto antwort = rueckfrage::frage(
        fenster, t("Datenstand wiederherstellen"),
        absaetze({t("Artikel, Einstellungen und Preisverlauf werden auf den Stand dieser Sicherung zurückgesetzt. Vorher "
                    "legt Kelvaro automatisch eine Notfallkopie des jetzigen Stands an."),
                  t("Fortfahren?")}),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (antwort != QMessageBox::Yes) return false;

    auto fehlgeschlagen = [&](const QString& text) {
        rueckfrage::warnung(dialog ? dialog.data() : a_.fenster, t("Wiederherstellung fehlgeschlagen"), text);
        return false;
    };

    // 1. The check copies, upgrades and reads the whole file: a job that can be cancelled.
    // Only the copy that passed goes in later.
    int seiten = 0;
    try {
        seiten = sicherungen::seitengroesse(db_);
    } catch (const std::exception& e) {
        return fehlgeschlagen(basis::fehlertext(e));
    }
    auto vorbereitet = std::make_shared<std::unique_ptr<basis::Arbeitsrest>>();
    auto ausgelassen = std::make_shared<qint64>(0);
    Ausgang pruefung = _warten(
        fenster, t("Die Sicherungsdatei wird geprüft …"),
        [pfad, seiten, vorbereitet, ausgelassen](const std::atomic<bool>* abbruch) {
            *vorbereitet = sicherungen::vorbereiten(pfad, seiten, abbruch, ausgelassen.get());
        },
        true);
    if (!selbst) return false;
    if (pruefung.abgebrochen) return false;
    if (!pruefung.fehler.isEmpty()) return fehlgeschlagen(pruefung.fehler);
    if (!*vorbereitet) return false;

    // 2. The emergency copy of the current data, planned here, written in a job. A
    // cancelled one is removed: no half-made safety copy is left to be mistaken for one.
    sicherungen::Plan plan;
    try {
        plan = sicherungen::notkopie_planen(db_);
    } catch (const std::exception& e) {
        return fehlgeschlagen(basis::fehlertext(e));
    }
    Ausgang kopie = _warten(fenster, t("Die Notfallkopie des jetzigen Stands wird angelegt …"),
                            [plan](const std::atomic<bool>*) { sicherungen::kopieren_und_begrenzen(plan); }, true);
    if (!selbst) return false;
    if (kopie.abgebrochen) {
        QFile::remove(plan.ziel);
        return false;
    }
    if (!kopie.fehler.isEmpty()) return fehlgeschlagen(kopie.fehler);

    // 3. A scheduled run may have started while the jobs ran.
    if (lauf_verweigert()) {
        QFile::remove(plan.ziel);
        return false;
    }

    // 4. The restore itself, on the window's connection. Work windows show data that is
    // about to be replaced; they close first.
    if (a_.arbeitsfenster_schliessen) a_.arbeitsfenster_schliessen();
    bool kopiert = false;
    try {
        sicherungen::einspielen(db_, (*vorbereitet)->pfad(), plan.ziel, &kopiert, pfad);
    } catch (const std::exception& e) {
        // Replaced data whose upkeep failed still must not meet the window's old state:
        // undo steps of the replaced rows would write them into the restored ones.
        if (kopiert) _nach_wiederherstellung();
        return fehlgeschlagen(basis::fehlertext(e));
    }
    _nach_wiederherstellung();
    // The status line spoke of the data that is gone now.
    const QString ergebnis = sicherungen::wiederhergestellt_meldung(*ausgelassen);
    melden(ergebnis);

    QStringList text{t("Die Daten wurden wiederhergestellt. Ihre vorherigen Daten liegen als Notfallkopie unter:"), plan.ziel};
    // Rows of sources that the file no longer holds: said where the user looks.
    if (*ausgelassen > 0) text << ergebnis;
    text << t("Die Programmversion wurde nicht verändert. Starten Sie Kelvaro neu, damit alle "
              "wiederhergestellten Einstellungen gelten.");
    rueckfrage::information(dialog ? dialog.data() : a_.fenster, t("Datenstand wiederhergestellt"),
                            absaetze(text));
    // The calling dialog's fields still show the settings from before: closed as accepted,
    // without its own saving.
    if (auto* d = qobject_cast<QDialog*>(dialog.data())) d->accept();
    return true;
}

void Datenpflegebefehle::_nach_wiederherstellung() {
    auto schritt = [](const char* ort, const std::function<void()>& f) { basis::geschuetzt(ort, f); };
    schritt("ordnerzuordnung", [this] { browser::ordnerzuordnung_aus(db_); });
    schritt("woerterbuch", [this] { matcher::woerterbuch_aus(db_); });
    schritt("user_agent", [this] { browser::user_agent_setzen(db_.einstellung(QStringLiteral("user_agent"), QString())); });
    schritt("bilder_laden", [this] {
        browser::bilder_laden_setzen(db_.einstellung(QStringLiteral("bilder_laden"), QStringLiteral("0")) == EIN);
    });
    // Steps recorded before the restore name rows of the replaced data.
    if (a_.schritte) a_.schritte->leeren();
    const std::pair<const char*, const std::function<void()>*> ansichten[] = {
        {"_filterlisten_fuellen", &a_.filterlisten_fuellen}, {"tabelle_laden", &a_.tabelle_laden},
        {"shopliste_laden", &a_.shopliste_laden},           {"detail_anzeigen", &a_.detail_anzeigen},
        {"zeitplan_anzeigen", &a_.zeitplan_anzeigen},       {"schritte_anzeigen", &a_.schritte_anzeigen},
        {"_zurueck_anzeigen", &a_.zurueck_anzeigen},
    };
    for (const auto& [ort, f] : ansichten)
        if (*f) schritt(ort, *f);
}

// --- storage upkeep ------------------------------------------------------------------------------

void Datenpflegebefehle::_automatische_speicherpflege_pruefen() {
    if (db_.einstellung(QStringLiteral("speicher_auto"), EIN) != EIN) return;
    const bool faellig = pflege_faellig(db_.einstellung(QStringLiteral("speicher_auto_zuletzt"), QString()), basis::jetzt());
    // A picture step the decoder stopped last time comes again at this start, alone when the
    // rest of the upkeep is not due.
    const bool bilder_offen = db_.einstellung(BILDER_OFFEN, QString()) == EIN;
    if (!faellig && !bilder_offen) return;
    auto misslungen = [this](const QString& fehler) {
        _letzter_speicherfehler = fehler;
        automatikfehler(t("Automatische Speicherpflege fehlgeschlagen: {fehler}", {{u"fehler", fehler}}));
    };
    // A store held by an import or another process is no failure of the upkeep: it comes again
    // once the store is free, without a word.
    auto besetzt = [this](const std::exception& e) {
        if (!db::besetzt(e)) return false;
        basis::einmal(db::NACHHOLEN_MS, this, [this] {
            db::nach_dem_import(this, db_.pfad, [this] {
                basis::geschuetzt("_automatische_speicherpflege_pruefen", [this] { _automatische_speicherpflege_pruefen(); });
            });
        });
        return true;
    };
    QStringList adressen;
    try {
        adressen = bildadressen(db_);
    } catch (const std::exception& e) {
        if (!besetzt(e)) misslungen(basis::fehlertext(e));
        return;
    }
    // The image cache is files only: its trimming runs in a job. The browser caches, the
    // evidence folder (whose rows decide) and the database follow on this thread.
    auto bildhinweis = std::make_shared<QString>();
    _im_hintergrund(
        [adressen, bildhinweis] {
            // Stopped at the way out: the upkeep counts as not done and is tried at the next start.
            const bilder::Bereinigung b = bilder::bereinigen(adressen);
            // A decoder that fails picture after picture says nothing of the other steps: they
            // run, the upkeep counts as done, and the picture step alone is owed.
            if (!b.meldung.isEmpty()) {
                *bildhinweis = b.meldung;
                return;
            }
            if (!b.vollstaendig) throw basis::Laufzeitfehler(t("Die Bereinigung der Produktvorschaubilder wurde unterbrochen."));
        },
        [this, misslungen, besetzt, bildhinweis, faellig](const QString& fehler) {
            if (!fehler.isEmpty()) {
                misslungen(fehler);
                return;
            }
            // What became of the picture step: done (nothing owed any more) or stopped by the
            // decoder (owed at the next start, and said so).
            const auto bilder_vermerken = [this, bildhinweis]() -> QString {
                db_.einstellung_setzen(BILDER_OFFEN, bildhinweis->isEmpty() ? QString() : EIN);
                if (bildhinweis->isEmpty()) return QString();
                _letzter_speicherfehler = *bildhinweis;
                return *bildhinweis + u' ' + t("Dieser Schritt wird beim nächsten Start nachgeholt.");
            };
            if (!faellig) {
                QString hinweis;
                try {
                    hinweis = bilder_vermerken();
                } catch (const std::exception& e) {
                    if (!besetzt(e)) misslungen(basis::fehlertext(e));
                    return;
                }
                if (hinweis.isEmpty()) {
                    _letzter_speicherfehler.clear();
                    melden(t("Speicherpflege: Die Produktvorschaubilder wurden nachträglich bereinigt."));
                } else {
                    automatikfehler(t("Speicherpflege: {hinweis}", {{u"hinweis", hinweis}}));
                }
                return;
            }
            auto erledigt = [this, bilder_vermerken] {
                db_.einstellung_setzen(QStringLiteral("speicher_auto_zuletzt"), basis::iso_jetzt());
                _letzter_speicherfehler.clear();
                speicherhinweis_ = bilder_vermerken();
            };
            try {
                browser::cache_leeren();
                db_.preisbelege_platz();
                // A large file takes seconds to rebuild: in a worker, which a quit stops.
                if (db_.verdichten_nebenher_vorbereiten()) {
                    _verdichten_nebenher(erledigt, misslungen);
                    return;
                }
                erledigt();
                if (!speicherhinweis_.isEmpty())
                    automatikfehler(t("Speicherpflege abgeschlossen. {hinweis}", {{u"hinweis", std::exchange(speicherhinweis_, QString())}}));
            } catch (const std::exception& e) {
                if (!besetzt(e)) misslungen(basis::fehlertext(e));
            }
        });
}

void Datenpflegebefehle::_verdichten_nebenher(std::function<void()> erledigt, std::function<void(const QString&)> misslungen) {
    if (verdichtung_.joinable()) return;
    ++laufend_;
    melden(t("Speicherpflege: Die Datenbank wird verdichtet …"));
    auto v = std::make_shared<Verdichtung>();
    v->haken = _im_verdichten;
    v->teil_haken = _im_zurueckschreiben;
    verdichtet_ = v;
    verdichtung_belassen_ = false;
    verdichtung_erledigt_ = std::move(erledigt);
    verdichtung_misslungen_ = std::move(misslungen);
    verdichtung_ = std::thread([this, v, pfad = db_.pfad] {
        try {
            const db::Groessen g = db::Datenbank::verdichten_nebenher(
                pfad, v->abbruch,
                [v] {
                    if (v->haken) v->haken(v->abbruch);
                },
                [v] {
                    if (v->teil_haken) v->teil_haken(v->abbruch);
                });
            v->frei = g.frei;
            v->log_leer = g.log_leer;
        } catch (const db::Verdichtungsabbruch&) {
            v->abgebrochen = true;
        } catch (const db::Verdichtung_verschoben&) {
            v->verschoben = true;
        } catch (...) {
            v->fehler = std::current_exception();
        }
        const std::lock_guard<std::mutex> halt(v->sperre);
        v->ende.set_value();
        if (v->verlassen) return;
        QMetaObject::invokeMethod(
            this,
            [this, v] {
                // A quit may have taken the worker's end already.
                if (verdichtet_ == v && verdichtung_.joinable()) _verdichtung_auswerten(true);
            },
            Qt::QueuedConnection);
    });
}

void Datenpflegebefehle::_verdichtung_auswerten(bool melden_wenn_ruhig) {
    verdichtung_.join();
    verdichtung_belassen_ = false;
    const std::shared_ptr<Verdichtung> v = verdichtet_;
    // What the status line and the record say is what the worker did: done (also just before a
    // stop), stopped and rolled back, or failed.
    basis::geschuetzt("Datenpflege", [&] {
        try {
            if (v->fehler) std::rethrow_exception(v->fehler);
            if (v->abgebrochen) {
                // Seen when the window went only to the tray or the quit was called off; the
                // next start tries again.
                melden(t("Speicherpflege unterbrochen; sie wird beim nächsten Start nachgeholt."));
                return;
            }
            if (v->verschoben) {
                melden(t("Speicherpflege verschoben: Die Datenbank wurde währenddessen geändert; sie wird beim nächsten Start nachgeholt."));
                return;
            }
            verdichtung_erledigt_();
            // A log another program's reader kept is emptied here once it is free; what the
            // store gave back is told either way.
            if (!v->log_leer) db_.log_leeren();
            const QString text = t("Speicherpflege abgeschlossen, {groesse} freigegeben.", {{u"groesse", speicher::lesbar(double(v->frei))}});
            // The picture step the decoder stopped is said with it, once.
            const QString hinweis = std::exchange(speicherhinweis_, QString());
            if (hinweis.isEmpty())
                melden(text);
            else
                automatikfehler(text + u' ' + hinweis);
        } catch (const std::exception& e) {
            verdichtung_misslungen_(basis::fehlertext(e));
        }
    });
    // No "quiet" signal on the way out: the program is leaving already, or goes on with
    // nothing left to wait for.
    if (melden_wenn_ruhig)
        _job_beendet();
    else
        --laufend_;
}

void Datenpflegebefehle::programmende() {
    *sicherung_abbruch_ = true;
    if (verdichtung_belassen_ && db_.con.offen()) db_.con.wartezeit_setzen(0);
}

bool Datenpflegebefehle::verdichtung_abwarten(std::chrono::milliseconds hoechstens) {
    if (!verdichtung_.joinable()) return true;
    verdichtet_->abbruch = true;
    if (verdichtet_->geendet.wait_for(hoechstens) != std::future_status::ready) return false;
    {
        const std::lock_guard<std::mutex> halt(verdichtet_->sperre);
        verdichtet_->verlassen = true;
    }
    verdichtung_.join();
    verdichtung_belassen_ = false;
    --laufend_;
    return true;
}

void Datenpflegebefehle::beim_beenden() {
    if (!verdichtung_.joinable() || verdichtung_belassen_) return;
    verdichtet_->abbruch = true;
    // The copy and the write-back stop between two of their steps, within moments; the log of
    // a finished write-back is copied into the file to its end, which the close waits for no
    // longer than this.
    if (verdichtet_->geendet.wait_for(std::chrono::milliseconds(1500)) != std::future_status::ready) {
        verdichtung_belassen_ = true;
        return;
    }
    _verdichtung_auswerten(false);
}

}  // namespace datenpflegebefehle
