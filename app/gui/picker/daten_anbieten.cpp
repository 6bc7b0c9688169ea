// Offering the page's product data record as fields: a field read by its data key survives
// a new shop layout, so it is offered before any position is guessed from labels. The offer
// names where each value came from: the structured product data, or the page itself (a
// struck-through price, a tier table); only a page with structured data is said to have it.
#include "picker/artikeldialog.h"

#include "basis/text.h"
#include "preise/preistext.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "vokabular/feldwerte.h"
#include "webjs/produktdaten.h"
#include "db/feldliste.h"

#include <QPointer>

#include <map>

namespace picker {

namespace {

using sprache::t;

// Longest value shown in the list; a tier list is shown whole up to the longer limit.
constexpr qsizetype HOECHSTENS_GEZEIGT = 70;
constexpr qsizetype HOECHSTENS_STAFFEL_GEZEIGT = 400;

// The record key a proposal entry reads ("@price" -> "price").
QString schluessel_von(const basis::Json& eintrag) {
    const QString weg = ArtikelDialog::_eintragstext(eintrag, "selektor");
    return weg.startsWith(u'@') ? weg.mid(1) : QString();
}

// An amount as the list shows it: German, with the page's currency (or the one the text
// names, else EUR); a text without an amount as it stands.
QString betrag_gezeigt(const QString& wert, const QString& waehrung) {
    const auto betrag = preise::zahl_aus_daten(QStringView(wert));
    if (!betrag) return wert;
    QString zeichen = preise::find_price(wert).waehrung;
    if (zeichen.isEmpty()) zeichen = waehrung;
    return preise::betrag_anzeige(*betrag) + QLatin1Char(' ') + zeichen;
}

}  // namespace

bool ArtikelDialog::_aus_seitentext(const basis::Json& eintrag, const basis::Json& daten) {
    return webjs::seitentext_schluessel(daten).contains(schluessel_von(eintrag));
}

basis::Json ArtikelDialog::_angebot_aus(const basis::Json& vorschlag, const basis::Json& daten) {
    basis::Json angebot = basis::Json::array();
    if (!vorschlag.is_array()) return angebot;
    bool strukturiert = false;
    for (const basis::Json& eintrag : vorschlag)
        if (eintrag.is_object() && !_aus_seitentext(eintrag, daten)) strukturiert = true;
    for (const basis::Json& eintrag : vorschlag) {
        if (!eintrag.is_object()) continue;
        // Without structured data, the picture the page shows is read anyway: no reason to ask.
        if (!strukturiert && schluessel_von(eintrag) == QLatin1String("image")) continue;
        angebot.push_back(eintrag);
    }
    return angebot;
}

bool ArtikelDialog::_daten_anbieten(const basis::Json& vorschlag, const basis::Json& daten) {
    if (!vorschlag.is_array() || vorschlag.empty()) return false;

    QString waehrung = _eintragstext(daten, "currency");
    if (waehrung.isEmpty()) waehrung = QStringLiteral("EUR");
    QStringList zeilen;
    bool strukturiert = false;
    bool vom_text = false;
    for (const basis::Json& eintrag : vorschlag) {
        const QString wert = _eintragstext(eintrag, "wert");
        QString gezeigt = wert;
        if (_eintrag_wahr(eintrag, "ist_preis")) {
            if (wert.contains(u'|')) {
                // Every tier, each amount as the others are shown.
                QStringList stufen;
                for (const QString& teil : wert.split(u'|')) {
                    const QString stufe = basis::trimmen(teil);
                    if (!stufe.isEmpty()) stufen << betrag_gezeigt(stufe, waehrung);
                }
                gezeigt = basis::anfang_codepunkte(stufen.join(QStringLiteral(" | ")), HOECHSTENS_STAFFEL_GEZEIGT);
            } else {
                gezeigt = basis::anfang_codepunkte(betrag_gezeigt(wert, waehrung), HOECHSTENS_GEZEIGT);
            }
        } else {
            gezeigt = basis::anfang_codepunkte(vokabular::feldwert_gezeigt(gezeigt),
                                               wert.contains(u'|') ? HOECHSTENS_STAFFEL_GEZEIGT : HOECHSTENS_GEZEIGT);
        }
        const bool seitentext = _aus_seitentext(eintrag, daten);
        (seitentext ? vom_text : strukturiert) = true;
        QString quelle = seitentext ? t("auf der Seite erkannt") : t("aus den Produktdaten");
        if (schluessel_von(eintrag) == QLatin1String("streichpreis"))
            quelle = t("Listen- bzw. Streichpreis, {quelle}", {{u"quelle", quelle}});
        zeilen << QStringLiteral("    ") + vokabular::feldname_gezeigt(_eintragstext(eintrag, "name")) +
                      QStringLiteral(":  ") + gezeigt +
                      QStringLiteral("  (") + quelle + QLatin1Char(')');
    }

    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::information;
    if (strukturiert) {
        m.titel = t("Produktdaten gefunden");
        m.text = t("Dieser Händler liefert seine Produktdaten maschinenlesbar mit.");
        m.informativ = t("Das ist der beste Fall: die Werte stehen im Quelltext, sind eindeutig benannt und gehen "
                         "auch dann nicht kaputt, wenn der Händler sein Aussehen ändert. Anklicken auf der Seite ist "
                         "dafür nicht nötig.\n\n") +
                       zeilen.join(QLatin1Char('\n'));
        if (vom_text)
            m.informativ += t("\n\nWerte, die auf der Seite erkannt wurden, liest Kelvaro bei jeder Abfrage aus dem "
                              "sichtbaren Text der Seite; bitte kurz prüfen.");
    } else {
        m.titel = t("Werte auf der Seite erkannt");
        m.text = t("Diese Seite liefert keine maschinenlesbaren Produktdaten, aber diese Werte wurden auf ihr "
                   "erkannt.");
        m.informativ = t("Kelvaro sucht sie bei jeder Abfrage erneut im sichtbaren Text der Seite. Baut der Händler die "
                         "Seite um, kann das Erkennen sie verfehlen. Bitte kurz prüfen, ob sie stimmen.\n\n") +
                       zeilen.join(QLatin1Char('\n'));
    }
    m.informativ += sprache::t_n("\n\nDieses Feld übernehmen?", "\n\nDiese Felder übernehmen?", zeilen.size());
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
        alte_wege += db::wegliste(feld, "selektor_alt");
        for (const QString& weg : alte_wege)
            if (!weg.isEmpty() && weg != neu) ausweich.push_back(weg.toStdString());
        for (auto it = eintrag.begin(); it != eintrag.end(); ++it) feld[it.key()] = it.value();
        feld["selektor_alt"] = std::move(ausweich);
    }
    // Existing entries keep their positions (the page findings applied next address fields
    // by position); appended ones change the list's shape.
    if (angehaengt) _felder_geaendert();

    tabelle_fuellen();
    const qint64 anzahl = qint64(vorschlag.size());
    if (!vom_text)
        _melden(sprache::t_n("{n} Feld aus den Produktdaten übernommen. Dieses Feld kann nicht durch ein neues "
                             "Händler-Layout kaputtgehen.",
                             "{n} Felder aus den Produktdaten übernommen. Diese Felder können nicht durch ein neues "
                             "Händler-Layout kaputtgehen.",
                             anzahl),
                QStringLiteral("gut"));
    else if (strukturiert)
        _melden(sprache::t_n("{n} Feld übernommen, auf der Seite erkannt. Bitte den Wert in der Liste kurz prüfen.",
                             "{n} Felder übernommen, davon einige auf der Seite erkannt. Bitte die Werte in der Liste "
                             "kurz prüfen.",
                             anzahl),
                QStringLiteral("gut"));
    else
        _melden(sprache::t_n("{n} auf der Seite erkanntes Feld übernommen. Bitte den Wert in der Liste kurz prüfen.",
                             "{n} auf der Seite erkannte Felder übernommen. Bitte die Werte in der Liste kurz prüfen.",
                             anzahl),
                QStringLiteral("gut"));
    return true;
}

}  // namespace picker
