// The support package: a file of anonymous diagnostics that the user may pass on himself.
#include "hilfebefehle/hilfebefehle.h"

#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/uhr.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "support/support.h"

#include <QDir>
#include <QStandardPaths>

using sprache::t;

namespace hilfebefehle {

QString Hilfebefehle::_supportpaket_vorschlag() {
    // The desktop's documents folder: on Linux it need not be "Documents" under the home folder.
    const QString ordner = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = basis::PROGRAMM + QStringLiteral("-Support-") +
                         basis::jetzt().toString(QStringLiteral("yyyyMMdd-HHmm")) + support::ENDUNG;
    return ordner.isEmpty() ? name : QDir(ordner).filePath(name);
}

void Hilfebefehle::supportpaket_erstellen() {
    rueckfrage::Dateiwahl wahl;
    wahl.titel = t("Supportpaket speichern");
    wahl.ordner = _supportpaket_vorschlag();
    wahl.filter = t("Kelvaro-Supportpaket (*.kvsupport)");
    // The dialog adds the suffix itself, so its question before overwriting covers the name
    // the package is written under.
    wahl.endung = support::ENDUNG.mid(1);
    const QString gewaehlt = rueckfrage::dienst().datei_speichern(a_.fenster, wahl);
    if (gewaehlt.isEmpty()) return;

    QString pfad;
    try {
        pfad = support::paket_erstellen(*a_.db, gewaehlt).first;
    } catch (const basis::Fehler& e) {
        // Too large a record or a file that cannot be written: the package's own text says which.
        rueckfrage::warnung(a_.fenster, t("Supportpaket nicht erstellt"), basis::fehlertext(e));
        return;
    }
    rueckfrage::information(
        a_.fenster, t("Supportpaket erstellt"),
        t("Das Paket wurde lokal gespeichert:\n\n{pfad}\n\nEs enthält technische Summen, aber keine Artikel, Preise, "
          "Adressen, Anmeldungen, E-Mail-Daten oder Passwörter; von den Händlern nur deren Domain. Versendet wird es "
          "nur, wenn Sie es selbst weitergeben.",
          {{u"pfad", QDir::toNativeSeparators(pfad)}}));
}

}  // namespace hilfebefehle
