/*
 * Measures and frees disk space for the settings dialog and deletes price evidence on request. The
 * clean-up asks first, measures the storage, trims the image cache in a job and then runs the
 * browser and database steps on the calling thread, ending with a second measurement. That second
 * value is also the mark of success: while it is empty, the outcome is a warning or a cancel note.
 * Small scope objects put the button and cursor back on every way out, including exceptions.
 */
#include "einstellungen/speicherbereich.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/zahlen.h"
#include "bilder/bilder.h"
#include "browser/verwerfen.h"
#include "db/wert.h"
#include "db/zeile.h"
#include "fenster/warten.h"
#include "rueckfrage/rueckfrage.h"
#include "speicher/speicher.h"
#include "sprache/sprache.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>

namespace einstellungen {

using sprache::t;

namespace {

// The wait cursor and the disabled button for exactly as long as the object lives, however
// the work ends.
class Wartezeit {
public:
    // Qt keeps override cursors on a stack, so each set here needs exactly one restore. `knopf`
    // may be null when only the cursor is wanted.
    explicit Wartezeit(QPushButton* knopf) : knopf_(knopf) {
        if (knopf_) knopf_->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Wartezeit() { beenden(); }
    void beenden() {
        // Makes ending early harmless: the destructor then does nothing, where a second restore
        // could take away a cursor set by someone else.
        if (!aktiv_) return;
        aktiv_ = false;
        QApplication::restoreOverrideCursor();
        if (knopf_) knopf_->setEnabled(true);
    }
    // A copy would restore the cursor a second time.
    Wartezeit(const Wartezeit&) = delete;
    Wartezeit& operator=(const Wartezeit&) = delete;

private:
    // Becomes null if the button is destroyed while the work runs, so beenden does not touch a
    // dead widget.
    QPointer<QPushButton> knopf_;
    bool aktiv_ = true;
};

// How the image cache's clean-up in its job ended.
struct Bildpflege {
    bool abgebrochen = false;
    QString fehler;  // empty on success
};

// The image cache trimmed to `adressen` in a pool job, while a progress dialog over `eltern`
// counts its files and offers to stop; returns when the job has ended.
Bildpflege bilder_bereinigen(QWidget* eltern, const QStringList& adressen) {
    fenster::Warteanzeige anzeige;
    anzeige.eltern = eltern;
    anzeige.titel = t("Speicher sicher optimieren");
    anzeige.text = t("Produktvorschaubilder werden geprüft …");
    anzeige.name = QStringLiteral("speicher_fortschritt");
    anzeige.modal = Qt::ApplicationModal;
    anzeige.titel_ganz = true;
    // The job captures its own copy of the address list and shares no list object with the GUI
    // thread.
    const fenster::Wartausgang aus = fenster::mit_fortschritt_warten(
        anzeige, [adressen](const std::atomic<bool>* abbruch, const fenster::Fortschritt& melden) {
            // The callback runs after progress in the clean-up and returns false once the atomic
            // cancel flag is set, which asks the clean-up to stop.
            const bilder::Bereinigung b = bilder::bereinigen(adressen, bilder::CACHE_MAX_BYTES, [&](int erledigt, int gesamt) {
                melden(erledigt, gesamt);
                return !abbruch->load();
            });
            // The decoder failing again and again stops the optimisation with its reason.
            if (!b.meldung.isEmpty()) throw basis::Laufzeitfehler(b.meldung);
        });
    return {aus.abgebrochen, aus.fehler};
}

}  // namespace

// Measures anew on each call; a null label is accepted and simply not filled.
void speicher_aktualisieren(db::Datenbank& db, QLabel* speicher_stand) {
    const QString text = speicher::uebersicht(speicher::stand(db));
    if (speicher_stand) speicher_stand->setText(text);
}

void speicher_optimieren(QWidget* eltern, db::Datenbank& db, QPushButton* knopf, QLabel* speicher_stand) {
    const auto antwort = rueckfrage::frage(
        eltern, t("Speicher sicher optimieren"),
        t("Kelvaro entfernt ausschließlich erneut ladbare Cachedateien, verwaiste Produktvorschaubilder und freien "
          "Platz innerhalb der Datenbank.\n\nArtikel, Preisverlauf, Preisnachweise, Cookies, Anmeldungen und "
          "Einstellungen bleiben erhalten.\n\nJetzt optimieren?"));
    if (antwort != QMessageBox::Yes) return;

    // Must be taken before the first removal, as the freed amount is the difference from it. The
    // button is still enabled here, so an exception needs nothing undone.
    const speicher::Stand vorher = speicher::stand(db);
    // Stays empty until every step has finished, and is tested below to tell success from failure.
    std::optional<speicher::Stand> nachher;
    int cache_spaeter = 0;
    {
        // The progress dialog processes events while waiting, so the button could be destroyed
        // meanwhile; QPointer notices that. It is declared before `wieder`, which refers to it and
        // so must be destroyed first.
        QPointer<QPushButton> knopf_da(knopf);
        if (knopf) knopf->setEnabled(false);
        // Enables the button again on the cancel return, the warning return, normal completion and
        // exceptions that no handler below catches.
        struct Wieder {
            QPointer<QPushButton>& k;
            ~Wieder() {
                if (k) k->setEnabled(true);
            }
        } wieder{knopf_da};
        QString fehler;
        try {
            QStringList adressen;
            // Every article adds an entry, an empty one if its row has no image address. The list
            // says which images are still in use, so leaving articles out could cost them their
            // cached pictures.
            for (const db::Zeile& zeile : db.alle_artikel())
                adressen << (zeile.hat(u"bild_url") ? db::als_text(zeile[u"bild_url"]) : QString());
            const Bildpflege pflege = bilder_bereinigen(eltern, adressen);
            // A cancel that also brought an error skips this branch and ends in the warning. The
            // overview is measured again because part of the cache may already be gone.
            if (pflege.abgebrochen && pflege.fehler.isEmpty()) {
                speicher_aktualisieren(db, speicher_stand);
                rueckfrage::information(eltern, t("Optimierung abgebrochen"),
                                        t("Die Optimierung wurde abgebrochen. Was bis dahin entfernt wurde, bleibt entfernt."));
                return;
            }
            fehler = pflege.fehler;
            if (fehler.isEmpty()) {
                // Given no button, because `wieder` already looks after it. Its scope ends before
                // any message box, so those appear without the wait cursor.
                Wartezeit warten(nullptr);
                cache_spaeter = browser::cache_leeren().beim_naechsten_start;
                db.preisbelege_platz();  // for its tidying of stray evidence files only
                db.datenbank_optimieren();
                // Measured last, so that the result includes what each step freed.
                nachher = speicher::stand(db);
            }
        } catch (const basis::Laufzeitfehler& e) {
            fehler = e.meldung();
        } catch (const std::filesystem::filesystem_error& e) {
            // what() returns narrow text, which is read here in the local 8-bit encoding.
            fehler = QString::fromLocal8Bit(e.what());
        }
        if (!nachher) {
            rueckfrage::warnung(eltern, t("Optimierung nicht abgeschlossen"), fehler);
            return;
        }
    }
    speicher_aktualisieren(db, speicher_stand);
    // Other files may grow in the meantime: 500 bytes before and 510 after would give -10, which
    // is shown as 0.
    const qint64 frei = std::max<qint64>(0, vorher.gesamt - nachher->gesamt);
    QString text = t("Freigegeben: {groesse}\n\nAlle dauerhaft gespeicherten Daten sind erhalten geblieben.",
                     {{u"groesse", speicher::lesbar(double(frei))}});
    // The engine holds the cache of a profile in use; emptied now, it would lose the logins.
    if (cache_spaeter > 0)
        text += QStringLiteral("\n\n") + t("Der Cache der geöffneten Browserprofile wird beim nächsten Start des "
                                            "Programms geleert, damit ihre Anmeldungen erhalten bleiben.");
    rueckfrage::information(eltern, t("Speicher optimiert"), text);
}

// 1048576 is 1024 * 1024, so 1572864 bytes give 1.5 before formatting. The counts go through t_n
// to get the singular or plural form.
QString preisbeleg_stand_text(const db::Datenbank::Belegplatz& platz) {
    return t("Derzeit: {nachweise}, {bilder}, {groesse} MB",
             {{u"nachweise", sprache::t_n("{n} Nachweis", "{n} Nachweise", platz.eintraege)},
              {u"bilder", sprache::t_n("{n} Bild", "{n} Bilder", platz.bilder)},
              {u"groesse", basis::zahl_anzeige(double(platz.bytes) / 1048576.0, 1, false)}});
}

QString preisbelege_geloescht_text(qint64 anzahl) {
    return sprache::t_n("{n} Preisnachweis wurde gelöscht.", "{n} Preisnachweise wurden gelöscht.", anzahl);
}

void preisbelege_loeschen(QWidget* eltern, db::Datenbank& db, QLabel* preisbeleg_stand) {
    // Reading the figures also removes stray evidence files.
    if (db.preisbelege_platz().eintraege == 0) {
        rueckfrage::information(eltern, t("Preisnachweise"), t("Es sind keine Preisnachweise gespeichert."));
        return;
    }
    const auto antwort = rueckfrage::frage(
        eltern, t("Alle Preisnachweise löschen"),
        t("Alle gespeicherten Text- und Bildnachweise löschen?\n\nPreisverlauf und aktuelle Preise bleiben unverändert."));
    if (antwort != QMessageBox::Yes) return;
    // The message uses the number reported by the deletion itself, not the count read before the
    // question.
    const int entfernt = db.preisbelege_loeschen();
    // Not measured again: a picture that could not be removed is no entry any more.
    if (preisbeleg_stand) preisbeleg_stand->setText(preisbeleg_stand_text({}));
    rueckfrage::information(eltern, t("Preisnachweise gelöscht"),
                            preisbelege_geloescht_text(entfernt));
}

void ordner_oeffnen() { rueckfrage::lokal_oeffnen(db::data_dir()); }

}  // namespace einstellungen
