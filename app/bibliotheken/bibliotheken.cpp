/*
 * Answers whether a component can be used and, if it can't, leads the user through a request to
 * obtain it. The entry point first asks the silent check, and a component that is present passes
 * without any box. Otherwise the table of known components supplies the requirement and a default
 * purpose, the user is asked, and on consent the install step runs under a wait cursor. Its
 * outcome is either confirmed by a second check or shown in a warning box.
 */
#include "bibliotheken/bibliotheken.h"

#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QApplication>
#include <QCursor>

#include <xlsxwriter.h>

namespace bibliotheken {

namespace {

// Restores the override cursor on every way out, also when an error passes through.
class Wartezeiger {
public:
    // Override cursors form a stack in Qt, so the flag records whether one was really pushed; the
    // destructor then pops exactly that one.
    explicit Wartezeiger(bool aktiv) : aktiv_(aktiv && QApplication::instance()) {
        if (aktiv_) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~Wartezeiger() {
        if (aktiv_) QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time and pop one set elsewhere.
    Wartezeiger(const Wartezeiger&) = delete;
    Wartezeiger& operator=(const Wartezeiger&) = delete;

private:
    bool aktiv_;
};

bool nachladen_erlaubt(QWidget* eltern, const QString& modul, const QString& zweck) {
    // Only the last sentence is translated; the component's name and purpose stay as given.
    QString bedarf = QStringLiteral("Gebraucht wird: ") + modul;
    if (!zweck.isEmpty()) bedarf += QStringLiteral(" (") + zweck + QLatin1Char(')');
    bedarf += QStringLiteral(".\n\n");
    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::frage;
    m.titel = sprache::t("Ergänzung wird gebraucht");
    m.text = sprache::t("Für diesen Schritt fehlt noch ein Baustein.");
    m.informativ = bedarf + sprache::t("Das Programm kann ihn jetzt selbst nachladen. Dafür ist eine "
                                       "Internetverbindung nötig, es dauert meist unter einer Minute.");
    // The order matters: result 0 stands for the first button and is the only one taken as
    // consent.
    m.eigene_knoepfe = {{sprache::t("Jetzt nachladen"), QMessageBox::AcceptRole},
                        {sprache::t("Abbrechen"), QMessageBox::RejectRole}};
    m.eigene_vorgabe = 0;
    return rueckfrage::dienst().meldung_wahl(eltern, m) == 0;
}

void fehlschlag_melden(QWidget* eltern, const QString& modul, const QString& meldung) {
    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::warnung;
    m.titel = sprache::t("Nachladen fehlgeschlagen");
    m.text = QStringLiteral("„") + modul + QStringLiteral("“ konnte nicht nachgeladen werden.");
    m.informativ = sprache::t("Meist liegt es an fehlender Internetverbindung oder an einer Firewall.\n\n"
                              "Ein Neustart über start.bat holt fehlende Bausteine ebenfalls nach.");
    m.details = meldung;
    rueckfrage::dienst().meldung(eltern, m);
}

}  // namespace

const std::map<QString, Baustein>& BEKANNT() {
    static const std::map<QString, Baustein> tabelle{
        {XLSX, {QStringLiteral("xlsxwriter>=3.1"), QStringLiteral("Excel-Dateien lesen und schreiben")}},
    };
    return tabelle;
}

// The comparison is exact, and an entry in BEKANNT alone doesn't make a component present.
bool vorhanden(const QString& modul) {
    // Linked in: the library answers for itself.
    if (modul == XLSX) return lxw_version() != nullptr;
    return false;
}

bool sicherstellen(const QString& modul, QWidget* eltern, const QString& zweck) {
    if (vorhanden(modul)) return true;

    // An unknown name serves as its own requirement; with no purpose from the caller either, the
    // question leaves out the parentheses.
    Baustein eintrag{modul, QString()};
    if (const auto it = BEKANNT().find(modul); it != BEKANNT().end()) eintrag = it->second;
    const QString anzeigezweck = zweck.isEmpty() ? eintrag.zweck : zweck;

    if (!nachladen_erlaubt(eltern, modul, anzeigezweck)) return false;

    // The inner block ends the wait cursor before the failure box opens.
    Ergebnis ergebnis;
    {
        const Wartezeiger zeiger(eltern != nullptr);
        ergebnis = detail::installer_aufrufen(eintrag.anforderung);
    }
    QString meldung = ergebnis.second;
    if (ergebnis.first) {
        if (vorhanden(modul)) return true;
        meldung = QStringLiteral("Das Modul ließ sich nach der Installation nicht laden.");
    }
    fehlschlag_melden(eltern, modul, meldung);
    return false;
}

Ergebnis detail::installer_aufrufen(const QString&) {
    // Code is never downloaded or installed at run time; the program ships what it needs.
    return {false, QStringLiteral("Das Nachladen von Bausteinen ist in dieser Ausgabe nicht vorgesehen.")};
}

}  // namespace bibliotheken
