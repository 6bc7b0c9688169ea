// The article package commands: passing articles on, the safety copy with prices and history,
// and reading a package in as one undo step.
#include "datenpflegebefehle/datenpflegebefehle.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "browser/profile.h"
#include "db/artikelzahl.h"
#include "db/datenbank.h"
#include "paket/exportdialog.h"
#include "paket/importdialog.h"
#include "paket/paket.h"
#include "rueckfrage/rueckfrage.h"
#include "rueckgaengig/beschreibung.h"
#include "sprache/sprache.h"

#include <QDir>
#include <QEventLoop>
#include <QPointer>

using sprache::t;

namespace datenpflegebefehle {

namespace {

// The proposed file: kelvaro_artikel_2025-03-03.kvpaket in the home folder.
QString vorschlag(bool sicherung) {
    const QString name = QStringLiteral("kelvaro_%1_%2.%3")
                             .arg(sicherung ? QStringLiteral("sicherung") : QStringLiteral("artikel"),
                                  basis::jetzt().date().toString(QStringLiteral("yyyy-MM-dd")), paket::DATEIENDUNG);
    return QDir(QDir::homePath()).filePath(name);
}

// "Kelvaro-Paket (*.kvpaket *.hvpaket);;JSON-Datei (*.json)"
QString lesefilter() {
    QStringList frueher;
    for (const QString& endung : paket::FRUEHERE_DATEIENDUNGEN) frueher << QStringLiteral("*.") + endung;
    return t("Kelvaro-Paket ({muster})", {{u"muster", QStringLiteral("*.") + paket::DATEIENDUNG + u' ' + frueher.join(u' ')}}) +
           QStringLiteral(";;") + t("JSON-Datei (*.json)");
}

}  // namespace

bool Datenpflegebefehle::paket_erzeugen(bool sicherung) {
    // A safety copy always holds all rows; marks only choose what is passed on.
    std::vector<db::Zeile> zeilen;
    const QList<qint64> markiert = (!sicherung && a_.markierte_ids) ? a_.markierte_ids() : QList<qint64>{};
    if (!markiert.isEmpty()) {
        for (qint64 id : markiert)
            if (auto zeile = db_.artikel(id)) zeilen.push_back(std::move(*zeile));
    } else {
        zeilen = db_.alle_artikel();
    }
    if (zeilen.empty()) {
        melden(t("Es gibt keine Artikel zum Speichern."));
        return false;
    }

    paket::PaketExportDialog dialog(db::artikel_anzahl(zeilen), a_.fenster, a_.beschriftung, sicherung);
    if (dialog.exec() != QDialog::Accepted) return false;
    const paket::Bauoptionen umfang = dialog.umfang();

    rueckfrage::Dateiwahl wahl;
    wahl.titel = t("Datei speichern");
    wahl.ordner = vorschlag(sicherung);
    wahl.filter = t("Kelvaro-Paket ({muster})", {{u"muster", QStringLiteral("*.") + paket::DATEIENDUNG}});
    wahl.endung = paket::DATEIENDUNG;
    const QString ziel = rueckfrage::dienst().datei_speichern(a_.fenster, wahl);
    if (ziel.isEmpty()) return false;

    // The sender's name is not kept anywhere yet: the package says "ohne Angabe".
    auto* lauf = new paket::PaketExportLauf(a_.fenster, db_.pfad, std::move(zeilen), QString(), umfang, ziel);
    bool geschrieben = false;
    QEventLoop warten;
    connect(lauf, &paket::PaketExportLauf::fertig, &warten,
            [&](paket::PaketExportLauf::Ende ende, const QString& text) {
                geschrieben = ende == paket::PaketExportLauf::Ende::gespeichert;
                // The failure is shown in its box already, and a cancel needs no words.
                if (geschrieben) melden(text);
                warten.quit();
            });
    // The window closing takes the job with it; the wait must end then too.
    connect(lauf, &QObject::destroyed, &warten, &QEventLoop::quit);
    lauf->starten();
    if (lauf->laeuft()) warten.exec();
    return geschrieben;
}

bool Datenpflegebefehle::sicherung_erstellen() { return paket_erzeugen(true); }

void Datenpflegebefehle::paket_einlesen() {
    auto lauf_verweigert = [this] {
        if (!a_.lauf_aktiv || !a_.lauf_aktiv()) return false;
        rueckfrage::warnung(a_.fenster, t("Einlesen nicht möglich"),
                            t("Während einer Preisabfrage kann kein Artikelpaket eingelesen werden. Warten Sie, bis die "
                              "Abfrage beendet ist, oder brechen Sie sie ab, und versuchen Sie es dann erneut."));
        return true;
    };
    if (lauf_verweigert()) return;

    rueckfrage::Dateiwahl wahl;
    wahl.titel = t("Artikelpaket auswählen");
    wahl.ordner = QDir::homePath();
    wahl.filter = lesefilter();
    const QString pfad = rueckfrage::dienst().datei_oeffnen(a_.fenster, wahl);
    if (pfad.isEmpty()) return;

    QPointer<Datenpflegebefehle> selbst(this);
    paket::Paketlesen::starten(pfad, a_.fenster, [selbst, pfad, lauf_verweigert](paket::Paketinhalt inhalt) {
        // Queued: the reader and its progress dialog are deleted first, else the dialog's
        // show timer could still bring it up over the import window's modal loop.
        if (!selbst) return;
        QMetaObject::invokeMethod(
            selbst, [selbst, pfad, lauf_verweigert, inhalt = std::move(inhalt)] {
                // A scheduled run may have started while the file was read.
                if (!selbst || lauf_verweigert()) return;
                basis::geschuetzt_als("paket_einlesen", [&] { selbst->_paket_uebernehmen(inhalt, pfad); })();
            },
            Qt::QueuedConnection);
    });
}

void Datenpflegebefehle::_paket_uebernehmen(const paket::Paketinhalt& inhalt, const QString& pfad) {
    const rueckgaengig::Eintrag schritt =
        a_.schritt_merken ? a_.schritt_merken(rueckgaengig::beschreibung(rueckgaengig::PAKET_EINGELESEN)) : rueckgaengig::Eintrag{};
    QString ergebnis;
    {
        paket::PaketImportDialog dialog(db_, inhalt, pfad, a_.fenster, a_.beschriftung);
        if (dialog.exec() != QDialog::Accepted) {
            if (schritt && a_.schritt_verwerfen) a_.schritt_verwerfen(schritt);
            return;
        }
        ergebnis = dialog.ergebnis_text;
    }
    if (schritt && a_.schritt_abschliessen) a_.schritt_abschliessen(schritt);

    // Profiles the takeover created become known to the browser with their folders.
    browser::ordnerzuordnung_aus(db_);

    if (a_.filterlisten_fuellen) a_.filterlisten_fuellen();
    if (a_.tabelle_laden) a_.tabelle_laden();
    melden(ergebnis);
}

}  // namespace datenpflegebefehle
