// Offering the page's structured product data as fields: a field read by its data key
// survives a new shop layout, so it is offered before any position is guessed from labels.
#include "picker/artikeldialog.h"

#include "basis/text.h"
#include "preise/preistext.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QPointer>

#include <map>

namespace picker {

namespace {

using sprache::t;

}  // namespace

bool ArtikelDialog::_daten_anbieten(const basis::Json& vorschlag, const basis::Json& daten) {
    if (!vorschlag.is_array() || vorschlag.empty()) return false;

    QString waehrung = _eintragstext(daten, "currency");
    if (waehrung.isEmpty()) waehrung = QStringLiteral("EUR");
    QStringList zeilen;
    for (const basis::Json& eintrag : vorschlag) {
        QString gezeigt = _eintragstext(eintrag, "wert");
        const bool ist_preis = _eintrag_wahr(eintrag, "ist_preis");
        // A tier list is shown as it stands.
        if (ist_preis && !gezeigt.contains(u'|')) {
            if (const auto betrag = preise::zahl_aus_daten(QStringView(gezeigt)))
                gezeigt = preise::format_de(*betrag) + QLatin1Char(' ') + waehrung;
        }
        zeilen << QStringLiteral("    ") + _eintragstext(eintrag, "name") + QStringLiteral(":  ") +
                      basis::anfang_codepunkte(gezeigt, 70);
    }

    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::information;
    m.titel = t("Produktdaten gefunden");
    m.text = t("Dieser Shop liefert seine Produktdaten maschinenlesbar mit.");
    m.informativ = t("Das ist der beste Fall: die Werte stehen im Quelltext, sind eindeutig benannt und gehen auch "
                     "dann nicht kaputt, wenn der Shop sein Aussehen ändert. Anklicken auf der Seite ist dafür nicht "
                     "nötig.\n\n") +
                   zeilen.join(QLatin1Char('\n')) +
                   sprache::t_n("\n\nDieses Feld übernehmen?", "\n\nDiese Felder übernehmen?", zeilen.size());
    m.eigene_knoepfe = {{t("Felder übernehmen"), QMessageBox::AcceptRole},
                        {t("Lieber selbst markieren"), QMessageBox::RejectRole}};
    m.eigene_vorgabe = 0;

    const QPointer<ArtikelDialog> selbst(this);
    const quint64 stand = _felder_stand;
    const int lauf = _auto_lauf;
    const int wahl = rueckfrage::dienst().meldung_wahl(this, m);
    if (!selbst) return false;
    // The modal box let other work run: a page load that began (its status stays), or a
    // template taken over. The proposal was made for that page and that list only.
    if (lauf != _auto_lauf || stand != _felder_stand) return false;
    if (wahl != 0) {
        _melden(t("Gut – dann Feld auswählen und „Stelle auf der Seite festlegen“ drücken."));
        return false;
    }

    // By name; where names repeat, the last entry is the one found.
    std::map<QString, std::size_t> nach_namen;
    for (std::size_t i = 0; i < felder.size(); ++i) nach_namen[_eintragstext(felder[i], "name")] = i;

    bool angehaengt = false;
    for (const basis::Json& eintrag : vorschlag) {
        if (!eintrag.is_object()) continue;
        const auto gefunden = nach_namen.find(_eintragstext(eintrag, "name"));
        if (gefunden == nach_namen.end()) {
            felder.push_back(eintrag);
            angehaengt = true;
            continue;
        }
        basis::Json& feld = felder[gefunden->second];
        const QString neu = _eintragstext(eintrag, "selektor");
        // The former places stay as fall-backs, in their order; repeats among them stay too.
        basis::Json ausweich = basis::Json::array();
        QStringList alte_wege{_eintragstext(feld, "selektor")};
        alte_wege += _wegliste(feld, "selektor_alt");
        for (const QString& weg : alte_wege)
            if (!weg.isEmpty() && weg != neu) ausweich.push_back(weg.toStdString());
        for (auto it = eintrag.begin(); it != eintrag.end(); ++it) feld[it.key()] = it.value();
        feld["selektor_alt"] = std::move(ausweich);
    }
    // Existing entries keep their positions (the page findings applied next address fields
    // by position); appended ones change the list's shape.
    if (angehaengt) _felder_geaendert();

    tabelle_fuellen();
    _melden(sprache::t_n("{n} Feld aus den Produktdaten übernommen. Dieses Feld kann nicht durch ein neues "
                         "Shop-Layout kaputtgehen.",
                         "{n} Felder aus den Produktdaten übernommen. Diese Felder können nicht durch ein neues "
                         "Shop-Layout kaputtgehen.",
                         qint64(vorschlag.size())),
            QStringLiteral("gut"));
    return true;
}

}  // namespace picker
