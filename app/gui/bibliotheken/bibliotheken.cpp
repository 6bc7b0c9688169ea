#include "bibliotheken/bibliotheken.h"

#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <xlsxwriter.h>

namespace bibliotheken {

const std::map<QString, Baustein>& BEKANNT() {
    static const std::map<QString, Baustein> tabelle{
        {XLSX, {QStringLiteral("xlsxwriter>=3.1"), QStringLiteral("Excel-Dateien lesen und schreiben")}},
    };
    return tabelle;
}

bool vorhanden(const QString& modul) {
    // Linked in: the library answers for itself.
    if (modul == XLSX) return lxw_version() != nullptr;
    return false;
}

bool sicherstellen(const QString& modul, QWidget* eltern, const QString& zweck) {
    if (vorhanden(modul)) return true;

    QString anzeigezweck = zweck;
    if (anzeigezweck.isEmpty())
        if (const auto it = BEKANNT().find(modul); it != BEKANNT().end()) anzeigezweck = it->second.zweck;

    // Code is never downloaded or installed at run time, so the box only explains what is
    // missing. The line with the name and purpose stays untranslated, as the callers give it.
    QString bedarf = QStringLiteral("Gebraucht wird: ") + modul;
    if (!anzeigezweck.isEmpty()) bedarf += QStringLiteral(" (") + anzeigezweck + QLatin1Char(')');
    bedarf += QStringLiteral(".\n\n");
    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::warnung;
    m.titel = sprache::t("Baustein fehlt");
    m.text = sprache::t("Für diesen Schritt fehlt noch ein Baustein.");
    m.informativ = bedarf + sprache::t("Er gehört zum Programm und wird nicht aus dem Internet nachgeladen. "
                                       "Eine vollständige Neuinstallation des Programms bringt ihn mit.");
    rueckfrage::dienst().meldung(eltern, m);
    return false;
}

}  // namespace bibliotheken
