// The hand-over package commands: all data of this computer into one file for a colleague,
// and reading such a file in for the next start.
#include "datenpflegebefehle/datenpflegebefehle.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "konfig/konfig.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "uebergabe/konstanten.h"
#include "uebergabe/paket.h"
#include "uebergabe/pruefung.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <memory>

using sprache::t;

namespace datenpflegebefehle {

namespace {

// A sender's name longer than this is cut in the question: it comes from the package.
constexpr qsizetype ABSENDER_HOECHSTENS = 120;

// kelvaro_uebergabe_2025-03-07.kvvoll in the home folder.
QString vorschlag() {
    const QString name = QStringLiteral("kelvaro_uebergabe_") + basis::jetzt().date().toString(QStringLiteral("yyyy-MM-dd")) +
                         u'.' + uebergabe::DATEIENDUNG;
    return QDir(QDir::homePath()).filePath(name);
}

// "Kelvaro-Vollpaket (*.kvvoll)", and for opening with the earlier extensions beside it.
QString filter(bool lesen) {
    QStringList muster{QStringLiteral("*.") + uebergabe::DATEIENDUNG};
    if (lesen)
        for (const QString& endung : uebergabe::FRUEHERE_DATEIENDUNGEN) muster << QStringLiteral("*.") + endung;
    return t("Kelvaro-Vollpaket") + QStringLiteral(" (") + muster.join(u' ') + u')';
}

// The sender named in a package, fit for one line of a question: control characters become
// blanks, and a very long name is cut. The translation of "einem Kollegen" when none is named.
QString absender(const basis::Json& manifest) {
    QString name;
    const auto it = manifest.find("absender");
    if (it != manifest.end() && it->is_string()) name = QString::fromStdString(it->get<std::string>());
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            c = u' ';
    name = basis::trimmen(name);
    if (name.size() > ABSENDER_HOECHSTENS) name = name.left(ABSENDER_HOECHSTENS - 1) + QStringLiteral("…");
    return name.isEmpty() ? t("einem Kollegen") : name;
}

}  // namespace

void Datenpflegebefehle::vollpaket_erzeugen() {
    const bool erlaubt = a_.vollpaket_erlaubt ? a_.vollpaket_erlaubt() : konfig::vollpaket_erlaubt(db_);
    if (!erlaubt) {
        rueckfrage::information(a_.fenster, t("Nicht verfügbar"),
                                t("Die Weitergabe des Vollpakets mit Anmeldungen wurde vom Anbieter deaktiviert."));
        return;
    }
    if (db_.alle_artikel(u"id").empty()) {
        melden(t("Es gibt noch keine Daten zum Übergeben."));
        return;
    }
    const QString geschaetzt = basis::groesse_anzeige(double(uebergabe::groessen_schaetzung(db_)));

    rueckfrage::Meldung warnung;
    warnung.art = rueckfrage::Art::warnung;
    warnung.titel = t("Alles übergeben – mit Anmeldungen");
    warnung.text = t("Dieses Paket enthält ANMELDEDATEN und COOKIES.");
    warnung.informativ =
        t("Es wird EINE Datei mit dem kompletten Datenbestand dieses Rechners erstellt:\n"
          "  • alle Artikel, Preise und der Verlauf\n"
          "  • alle Einstellungen\n"
          "  • die Browser-Anmeldungen samt Cookies der Händlerseiten\n\n"
          "Wer diese Datei erhält, kann sich bei den Händlern in Ihrem Namen anmelden. Geben Sie das Paket nur an "
          "vertrauenswürdige Kollegen im selben Unternehmen weiter und verschicken Sie es nicht ungeschützt.\n\n"
          "Ungefähre Größe: {groesse}",
          {{u"groesse", geschaetzt}});
    warnung.eigene_knoepfe = {{t("Paket erstellen"), QMessageBox::AcceptRole}, {t("Abbrechen"), QMessageBox::RejectRole}};
    warnung.eigene_vorgabe = 1;
    if (rueckfrage::dienst().meldung_wahl(a_.fenster, warnung) != 0) return;

    rueckfrage::Dateiwahl wahl;
    wahl.titel = t("Übergabe-Paket speichern");
    wahl.ordner = vorschlag();
    wahl.filter = filter(false);
    // The path is used as chosen: a name typed without the extension stays so.
    const QString ziel = rueckfrage::dienst().datei_speichern(a_.fenster, wahl);
    if (ziel.isEmpty()) return;

    QPointer<Datenpflegebefehle> selbst(this);
    auto fehlgeschlagen = [this](const QString& text) { rueckfrage::kritisch(a_.fenster, t("Erstellen fehlgeschlagen"), text); };
    uebergabe::Bauplan plan;
    try {
        // No sender's name is kept anywhere yet: the package names none, and the receiving
        // side says "einem Kollegen".
        plan = uebergabe::bau_planen(db_, ziel, QString());
    } catch (const std::exception& e) {
        fehlgeschlagen(basis::fehlertext(e));
        return;
    }
    // The opened browser profiles write their cookies and storage while the timer runs.
    const int vorlauf = browser::daten_sichern_anstossen() ? FLUSH_MS : 0;
    const Ausgang ausgang = _warten_mit_fortschritt(
        t("Übergabe-Paket"), t("Das Übergabe-Paket wird erstellt – das kann einen Moment dauern …"), vorlauf,
        [plan](const std::atomic<bool>* abbruch, const std::function<void(qint64, qint64)>& fortschritt) {
            uebergabe::paket_schreiben(plan, fortschritt, abbruch);
        });
    if (!selbst) return;
    // A cancel that came too late to stop the work still leaves a finished package.
    if (!ausgang.fehler.isEmpty()) {
        if (ausgang.abgebrochen)
            melden(t("Erstellen abgebrochen – es wurde keine Datei geschrieben."));
        else
            fehlgeschlagen(ausgang.fehler);
        return;
    }
    const QFileInfo datei(ziel);
    const QString groesse = datei.isFile() ? basis::groesse_anzeige(double(datei.size())) : geschaetzt;
    melden(t("Übergabe-Paket gespeichert ({groesse}): {pfad}", {{u"groesse", groesse}, {u"pfad", ziel}}));
}

void Datenpflegebefehle::vollpaket_einlesen() {
    rueckfrage::Dateiwahl wahl;
    wahl.titel = t("Übergabe-Paket auswählen");
    wahl.ordner = QDir::homePath();
    wahl.filter = filter(true);
    const QString pfad = rueckfrage::dienst().datei_oeffnen(a_.fenster, wahl);
    if (pfad.isEmpty()) return;

    QPointer<Datenpflegebefehle> selbst(this);
    auto manifest = std::make_shared<basis::Json>();
    const Ausgang pruefung = _warten_mit_fortschritt(
        t("Übergabe-Paket"), t("Das Übergabe-Paket wird geprüft …"), 0,
        [pfad, manifest](const std::atomic<bool>* abbruch, const std::function<void(qint64, qint64)>& fortschritt) {
            *manifest = uebergabe::paket_pruefen(pfad, fortschritt, abbruch);
        });
    if (!selbst || pruefung.abgebrochen) return;
    if (!pruefung.fehler.isEmpty()) {
        rueckfrage::kritisch(a_.fenster, t("Paket kann nicht gelesen werden"), pruefung.fehler);
        return;
    }

    rueckfrage::Meldung frage;
    frage.art = rueckfrage::Art::warnung;
    frage.titel = t("Alles ersetzen?");
    frage.text = t("Der gesamte Bestand dieses Rechners wird ersetzt.");
    frage.informativ = t("Sie lesen das Vollpaket von {absender} ein. Dabei werden ALLE Artikel, Preise, Einstellungen und "
                         "Anmeldungen dieses Rechners durch die aus dem Paket ERSETZT.\n\n"
                         "Der bisherige Stand wird vorher automatisch gesichert und lässt sich wiederherstellen.\n\n"
                         "Zum Einspielen wird Kelvaro neu gestartet.",
                         {{u"absender", absender(*manifest)}});
    frage.eigene_knoepfe = {{t("Ersetzen und neu starten"), QMessageBox::AcceptRole},
                            {t("Abbrechen"), QMessageBox::RejectRole}};
    frage.eigene_vorgabe = 1;
    if (rueckfrage::dienst().meldung_wahl(a_.fenster, frage) != 0) return;

    const Ausgang staging = _warten_mit_fortschritt(
        t("Übergabe-Paket"), t("Das Übergabe-Paket wird für den nächsten Start vorbereitet …"), 0,
        [pfad](const std::atomic<bool>* abbruch, const std::function<void(qint64, qint64)>& fortschritt) {
            uebergabe::uebernahme_vormerken(pfad, fortschritt, abbruch);
        });
    if (!selbst) return;
    if (staging.abgebrochen) {
        // Staged all the same, just before the cancel came: the user said no.
        if (staging.fehler.isEmpty()) uebergabe::uebernahme_verwerfen();
        return;
    }
    if (!staging.fehler.isEmpty()) {
        rueckfrage::kritisch(a_.fenster, t("Einlesen fehlgeschlagen"), staging.fehler);
        return;
    }
    rueckfrage::information(a_.fenster, t("Bereit zum Einspielen"),
                            t("Das Paket ist vorgemerkt. Kelvaro wird jetzt beendet – beim nächsten Start wird der neue "
                              "Stand eingespielt."));
    if (a_.beenden) a_.beenden();
}

}  // namespace datenpflegebefehle
