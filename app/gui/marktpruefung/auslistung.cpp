// A market check that found nothing anywhere: when the market-list pass read enough markets
// and nearly all of them led to no product page, the retailer has most likely delisted the
// product (or moved its address), and the user is offered a new search or to deactivate the
// article; otherwise the reasons of every market are listed. Nothing is deleted.
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace marktpruefung {

using sprache::t;
using sprache::t_n;

namespace {

bool enthaelt_eines(const QString& grund, std::initializer_list<const char16_t*> texte) {
    const QString gefaltet = basis::falten(grund);
    return std::any_of(texte.begin(), texte.end(),
                       [&](const char16_t* text) { return gefaltet.contains(QStringView(text)); });
}

bool produktseite_fehlt(const QString& grund) {
    return enthaelt_eines(grund, {u"produktseite nicht gefunden", u"produkt nicht gefunden",
                                  u"product page not found", u"product not found"});
}

}  // namespace

void Marktpruefung::_marktcheck_nichts_gefunden(const Marktlauf& lauf) {
    QList<Eintrag> fehler = lauf.fehler;
    fehler += lauf.auto_fehler;
    fehler += lauf.auto_nicht_verfuegbar;

    const qsizetype gesamt = lauf.auto_maerkte.size();
    const qsizetype fehlend = std::count_if(lauf.auto_fehler.begin(), lauf.auto_fehler.end(),
                                            [](const Eintrag& e) { return produktseite_fehlt(e.second); });
    const qsizetype grenze = std::max<qsizetype>(5, qsizetype(std::trunc(double(gesamt) * 0.8)));
    const bool vermutlich_ausgelistet = gesamt >= 5 && fehlend >= grenze && lauf.auto_nicht_verfuegbar.isEmpty();

    if (vermutlich_ausgelistet) {
        const qsizetype nicht_bestaetigt =
            std::count_if(lauf.auto_fehler.begin(), lauf.auto_fehler.end(),
                          [](const Eintrag& e) { return enthaelt_eines(e.second, {u"nicht bestätigt"}); });
        QString text = t("Die Marktprüfung hat funktioniert: {gesamt} Betriebe wurden aus der Marktliste erkannt und "
                         "nacheinander geprüft.\n\nIn {fehlend} Betrieben führte die gespeicherte Adresse zu keiner "
                         "Produktseite. Der Artikel wurde daher sehr wahrscheinlich ausgelistet oder der Händler hat "
                         "seine Produktadresse geändert.",
                         {{u"gesamt", basis::ganz_anzeige(gesamt)}, {u"fehlend", basis::ganz_anzeige(fehlend)}});
        if (nicht_bestaetigt != 0)
            text += t_n("\n\nBei {n} Betrieb konnte zusätzlich der gewählte Markt nicht eindeutig bestätigt werden.",
                        "\n\nBei {n} Betrieben konnte zusätzlich der gewählte Markt nicht eindeutig bestätigt werden.",
                        nicht_bestaetigt);
        text += t("\n\nKelvaro hat keine bestehenden Preise oder Artikeldaten gelöscht. Empfehlung: den Artikel beim "
                  "Händler neu suchen und die Produktadresse ersetzen – oder den Artikel deaktivieren, falls er nicht "
                  "mehr geführt wird.");
        _melden(t("Marktprüfung abgeschlossen: Artikel vermutlich ausgelistet oder Produktadresse geändert."),
                QStringLiteral("warnung"));

        rueckfrage::Meldung frage;
        frage.art = rueckfrage::Art::information;
        frage.titel = t("Produkt vermutlich nicht mehr gelistet");
        frage.text = text;
        frage.eigene_knoepfe.append({t("Neue Produktadresse suchen …"), QMessageBox::ActionRole});
        const bool mit_deaktivieren = _dialog.artikel_id.has_value();
        if (mit_deaktivieren) frage.eigene_knoepfe.append({t("Artikel deaktivieren"), QMessageBox::DestructiveRole});
        frage.eigene_knoepfe.append({t("Schließen"), QMessageBox::RejectRole});
        // Return closes: deactivating the article takes a deliberate click.
        frage.eigene_vorgabe = int(frage.eigene_knoepfe.size()) - 1;
        QPointer<picker::ArtikelDialog> dialog(&_dialog);
        const int antwort = rueckfrage::dienst().meldung_wahl(&_dialog, frage);
        if (!dialog) return;
        if (antwort == 0) {
            // After the end of the check has returned, and never for a dialog that went.
            basis::einmal(0, &_dialog, basis::geschuetzt_ohne_argumente("Marktpruefung.websuche", [dialog] {
                              if (dialog) dialog->websuche_oeffnen();
                          }));
        } else if (mit_deaktivieren && antwort == 1 && _dialog.db && _dialog.artikel_id) {
            _dialog.db->artikel_aktualisieren(*_dialog.artikel_id, {{QStringLiteral("aktiv"), qint64(0)}});
            _melden(t("Artikel deaktiviert. Vorhandene Daten und der Preisverlauf bleiben erhalten."),
                    QStringLiteral("warnung"));
        }
        return;
    }

    QStringList zeilen;
    for (qsizetype i = 0; i < std::min<qsizetype>(8, fehler.size()); ++i)
        zeilen << QStringLiteral("• ") + fehler.at(i).first + QStringLiteral(": ") + fehler.at(i).second;
    QString details = zeilen.join(u'\n');
    if (fehler.size() > 8)
        details += u'\n' + t("• … und {zahl} weitere", {{u"zahl", basis::ganz_anzeige(fehler.size() - 8)}});
    QString text = lauf.auto_scan_gestartet
                       ? t("In keinem gespeicherten oder temporär geprüften Markt wurde ein eindeutig lesbarer "
                           "Produktpreis gefunden.")
                       : t("In keinem gespeicherten Marktprofil wurde ein eindeutig lesbarer Produktpreis gefunden.");
    if (!details.isEmpty()) text += QStringLiteral("\n\n") + details;
    QString zeile = text;
    zeile.replace(u'\n', QStringLiteral("  "));
    _melden(zeile, QStringLiteral("warnung"));
    rueckfrage::warnung(&_dialog, t("Keine passenden Märkte gefunden"), text);
}

}  // namespace marktpruefung
