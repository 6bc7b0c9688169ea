// Spreading a source's field layout over the retailer's templates.
#include "artikelbefehle/artikelbefehle.h"

#include "arbeitsfenster/arbeitsfenster.h"
#include "basis/anzeige.h"
#include "bilder/bilder.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "db/wert.h"
#include "rueckfrage/rueckfrage.h"
#include "rueckgaengig/beschreibung.h"
#include "sprache/sprache.h"
#include "vokabular/feldwerte.h"
#include "vokabular/vokabular.h"
#include "wege/wege.h"

#include <QStringList>

#include <algorithm>

using sprache::t;

namespace artikelbefehle {

namespace {

using Json = basis::Json;
using Aufbau = std::vector<std::pair<QString, QString>>;

// A satz that is no object, a missing key and a value that is no string all give an empty text, so
// callers need only one check.
QString text(const Json& satz, const char* schluessel) {
    if (!satz.is_object()) return QString();
    const auto wert = satz.find(schluessel);
    return wert != satz.end() && wert->is_string() ? QString::fromStdString(wert->get<std::string>()) : QString();
}

// Every field in list order, with "" for a missing selector: recognises an existing variant.
Aufbau geordneter_aufbau(const Json& felder) {
    // Stricter than _feldaufbau: order and fields without a selector count here. "Preis" with ".p"
    // followed by "Menge" without a selector differs from "Preis" alone, whereas _feldaufbau
    // treats the two as equal.
    Aufbau aufbau;
    if (felder.is_array())
        for (const Json& f : felder) aufbau.emplace_back(text(f, "name"), text(f, "selektor"));
    return aufbau;
}

// Tells whether a layout is worth keeping as a template: at least one field other than the product
// picture must have a selector.
bool hat_nutzfeld(const Json& felder) {
    if (!felder.is_array()) return false;
    return std::any_of(felder.begin(), felder.end(), [](const Json& f) {
        return !text(f, "selektor").isEmpty() && !db::ist_produktbild_feld(f);
    });
}

// Records which article a template came from. An id that cannot be read as a whole number becomes
// null instead of dropping the record.
Json herkunft_von(const db::Zeile& artikel) {
    Json satz = Json::object();
    const std::optional<qint64> id = db::als_ganz(artikel[u"id"]);
    satz["id"] = id ? Json(*id) : Json(nullptr);
    satz["eigene_nummer"] = db::als_text(artikel[u"eigene_nummer"]).toStdString();
    satz["url"] = db::als_text(artikel[u"url"]).toStdString();
    return satz;
}

}  // namespace

Artikelbefehle::Artikelbefehle(db::Datenbank& datenbank, Dienste dienste, QObject* eltern)
    : QObject(eltern), db_(datenbank), d_(std::move(dienste)) {
    // A window register is created only when the caller supplied none; as a child of this object
    // it is deleted along with it. The check reads d_, since dienste has already been moved from.
    if (!d_.arbeitsfenster) d_.arbeitsfenster = new arbeitsfenster::Register(this);
}

void Artikelbefehle::melden(const QString& text) {
    if (d_.melden) d_.melden(text);
}

// Without the schritt_merken service this returns an empty entry. schritt_schliessen and the
// places that discard a step test for that, so callers need not know whether undo is available.
rueckgaengig::Eintrag Artikelbefehle::schritt_oeffnen(const QString& beschreibung,
                                                      const std::optional<QList<qint64>>& ids, bool alle,
                                                      bool nur_artikel) {
    return d_.schritt_merken ? d_.schritt_merken(beschreibung, ids, alle, false, nur_artikel) : rueckgaengig::Eintrag();
}

void Artikelbefehle::schritt_schliessen(const rueckgaengig::Eintrag& schritt) {
    if (d_.schritt_abschliessen && schritt) d_.schritt_abschliessen(schritt);
}

// Runs after the save and must not make it fail: a vanished article or an empty picture address
// ends it quietly, and exceptions are swallowed.
void Artikelbefehle::bild_vorholen(qint64 artikel_id) {
    const std::optional<db::Zeile> artikel = db_.artikel(artikel_id);
    if (!artikel) return;
    const QString bild = db::als_text((*artikel)[u"bild_url"]);
    if (bild.isEmpty()) return;
    try {
        bilder::holen(bild, db::als_text((*artikel)[u"url"]));
    } catch (...) {
        // A picture that cannot be had is no error of the save; the card says "kein Bild".
    }
}

// Takes parts combined with | and calls the matching services in a fixed order, however the caller
// wrote them: filter lists, table, detail, steps. A service that is not set is skipped. For
// tabelle | detail only the second and third are called.
void Artikelbefehle::auffrischen(int teile) {
    if ((teile & filter) && d_.filterlisten_fuellen) d_.filterlisten_fuellen();
    if ((teile & tabelle) && d_.tabelle_laden) d_.tabelle_laden();
    if ((teile & detail) && d_.detail_anzeigen) d_.detail_anzeigen();
    if ((teile & schritte) && d_.schritte_anzeigen) d_.schritte_anzeigen();
}

// The layout as far as it matters for "has anything changed": fields without a selector are
// dropped and the rest is sorted, so moving fields around is no change.
std::vector<std::pair<QString, QString>> Artikelbefehle::_feldaufbau(const basis::Json& felder) {
    Aufbau aufbau;
    if (!felder.is_array()) return aufbau;
    for (const Json& f : felder) {
        const QString selektor = text(f, "selektor");
        if (!selektor.isEmpty()) aufbau.emplace_back(text(f, "name"), selektor);
    }
    // QString's operator< compares UTF-16 code units, which agrees with code-point order except
    // for characters outside the BMP; no field name or selector of a layout uses them.
    std::sort(aufbau.begin(), aufbau.end());
    return aufbau;
}

// Stores the layout as a template variant of the retailer and then decides what to offer. An
// unchanged layout ends after storing. Several variants lead to the template window or a hint,
// since no single one fits every article. A single one can be transferred to the retailer's other
// sources, which the user has to choose.
void Artikelbefehle::_vorlage_verteilen(const QString& url, const basis::Json& felder, const QString& vorlagenname,
                                        const std::optional<db::Zeile>& artikel,
                                        const std::optional<basis::Json>& vorher_felder,
                                        Vorlagenuebernahme* vorlagen_dialog) {
    if (!hat_nutzfeld(felder)) return;
    const QString domain = db::domain_von(url);
    if (domain.isEmpty()) return;
    // Without a readable id the variant is still saved, but no article is noted as using it.
    const std::optional<qint64> artikel_id = artikel ? db::als_ganz((*artikel)[u"id"]) : std::nullopt;
    const std::optional<Json> herkunft = artikel ? std::optional<Json>(herkunft_von(*artikel)) : std::nullopt;

    db_.varianten_nachziehen(domain);
    const QString art = db::Datenbank::art_erkennen(felder);
    // An edit that leaves the layout as it was only stores the variant again.
    if (vorher_felder && _feldaufbau(*vorher_felder) == _feldaufbau(felder)) {
        // The name given by the caller wins, then the one stored with the article. With neither,
        // nothing is stored, because an unchanged layout is no reason to invent a variant.
        QString name = vorlagenname;
        if (name.isEmpty() && artikel) name = db::als_text((*artikel)[u"vorlage_name"]);
        if (!name.isEmpty()) {
            db_.variante_speichern(domain, name, felder, art, herkunft);
            if (artikel_id) db_.artikel_variante_merken(*artikel_id, name);
        }
        // No question about a transfer either: there is nothing new to spread.
        return;
    }

    const Json varianten = db_.varianten(domain);
    QString name = vorlagenname;
    if (name.isEmpty() && varianten.is_array()) {
        // Without a given name, the first variant with exactly this layout lends its own, so that
        // saving updates it instead of adding a twin under a new name.
        const Aufbau gesucht = geordneter_aufbau(felder);
        for (const Json& v : varianten)
            if (geordneter_aufbau(v.value("felder", Json::array())) == gesucht) {
                name = text(v, "name");
                break;
            }
    }
    if (name.isEmpty()) {
        QStringList vergeben;
        if (varianten.is_array())
            for (const Json& v : varianten) vergeben << text(v, "name");
        const QString grund = art == QLatin1String("staffel") ? QStringLiteral("Staffelpreis") : QStringLiteral("Einzelpreis");
        name = grund;
        // Counts up until a name is free. With "Einzelpreis" and "Einzelpreis 2" taken, n = 2
        // gives a name in use and n = 3 gives "Einzelpreis 3".
        for (int n = 2; vergeben.contains(name); ++n) name = grund + QLatin1Char(' ') + QString::number(n);
    }
    // The name that variante_speichern returns replaces the one asked for; the article and the
    // messages below have to use it.
    name = db_.variante_speichern(domain, name, felder, art, herkunft);
    if (artikel_id) db_.artikel_variante_merken(*artikel_id, name);

    // Read again after the save, because the variant just stored may be the one that turns a
    // single template into several.
    const Json jetzt = db_.varianten(domain);
    if (jetzt.is_array() && jetzt.size() > 1) {
        // A template window that is already open takes the new variant over directly, so the
        // question about starting the check is skipped.
        if (vorlagen_dialog) {
            vorlagen_dialog->vorlage_aus_bearbeitung_uebernommen(domain, name, artikel_id);
            melden(t("Vorlage „{name}“ gespeichert. Im geöffneten Preisstellenfenster kann sie jetzt gezielt auf die "
                     "Problemartikel geprüft werden.",
                     {{u"name", vokabular::vorlagenname_gezeigt(name)}}));
            return;
        }
        // Which template fits which article the template manager finds out: offered only where
        // it can be opened, else a question would lead into a dead end.
        if (!d_.vorlagen_verwalten || !wege::erreichbar(wege::Ziel::preisstelle)) {
            melden(t("Vorlage „{name}“ gespeichert. Für {domain} gibt es jetzt mehrere Vorlagen; die übrigen Artikel "
                     "behalten ihre eingerichteten Felder.",
                     {{u"name", vokabular::vorlagenname_gezeigt(name)}, {u"domain", domain}}));
            return;
        }
        // {name} is filled before {domain}.
        const auto antwort = rueckfrage::frage(
            d_.eltern, t("Mehrere Vorlagen für diesen Händler"),
            t("Gespeichert als „{name}“.\n\nFür {domain} gibt es jetzt mehrere Vorlagen. Welche zu welchem Artikel passt, "
              "lässt sich nicht raten – das Programm kann aber jede Artikelseite öffnen und es ausprobieren.\n\nDas jetzt "
              "starten?",
              {{u"name", vokabular::vorlagenname_gezeigt(name)}, {u"domain", domain}}),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // The template is already saved at this point: "No" only puts off assigning it to the
        // articles.
        if (antwort == QMessageBox::Yes) {
            if (d_.vorlagen_verwalten) d_.vorlagen_verwalten(domain);
        } else {
            melden(t("Vorlage „{name}“ gespeichert. Zuordnen lässt sich das später über Händler → Preisstelle.",
                     {{u"name", vokabular::vorlagenname_gezeigt(name)}}));
        }
        // With several variants the transfer below is never offered, as it would give one layout
        // to articles that may need another.
        return;
    }

    // The transfer goes to the retailer's other sources: the saved one is the template's
    // origin and is neither counted nor written. They are told apart as the transfer of the
    // open ones tells them, so the parts add up to the total and each button's number is
    // what it writes.
    const std::vector<db::Datenbank::Vorlagenziel> ziele = db_.vorlagenziele(domain, artikel_id);
    const qint64 gesamt = static_cast<qint64>(ziele.size());
    // With 5 targets of which 2 are set up, offen is 3: the first button names 3 and the second
    // all 5.
    const qint64 schon_da = std::count_if(ziele.begin(), ziele.end(), [](const auto& z) { return z.eingerichtet; });
    const qint64 offen = gesamt - schon_da;
    // Both counts are 0 only when the retailer has no other source, so there is nothing to ask
    // about.
    if (offen <= 0 && schon_da <= 0) {
        melden(t("Gespeichert. Vorlage für {domain} aktualisiert – neue Artikel dieses Händlers übernehmen sie automatisch.",
                 {{u"domain", domain}}));
        return;
    }

    QStringList namen;
    if (felder.is_array())
        for (const Json& f : felder) namen << vokabular::feldname_gezeigt(text(f, "name"));
    rueckfrage::Meldung frage;
    frage.art = rueckfrage::Art::frage;
    frage.titel = t("Auf den ganzen Händler übertragen?");
    frage.text = t("Vorlage für {domain} gespeichert.", {{u"domain", domain}});
    frage.informativ = t("Felder: {namen}\n\nArtikel dieses Händlers: {gesamt}\ndavon noch nicht eingerichtet: {offen}\nbereits "
                         "eingerichtet: {schon_da}\n\nWorauf soll die Vorlage übertragen werden?",
                         {{u"namen", namen.join(QStringLiteral(", "))},
                          {u"gesamt", basis::ganz_anzeige(gesamt)},
                          {u"offen", basis::ganz_anzeige(offen)},
                          {u"schon_da", basis::ganz_anzeige(schon_da)}});
    // -1 marks a button that is not offered. The indices are taken from the list size before each
    // append, so they follow the buttons really shown: with nothing open and 2 set up, alle is 0,
    // nicht is 1 and nur_offene stays -1.
    int nur_offene = -1, alle = -1;
    if (offen > 0) {
        nur_offene = int(frage.eigene_knoepfe.size());
        frage.eigene_knoepfe.append(
            {sprache::t_n("Nur den noch nicht eingerichteten", "Nur die {n} noch nicht eingerichteten", offen),
             QMessageBox::AcceptRole});
    }
    if (schon_da > 0) {
        alle = int(frage.eigene_knoepfe.size());
        // The singular form depends on gesamt. As at least one target is set up here, a total of 1
        // means that the only article is the one being overwritten.
        frage.eigene_knoepfe.append(
            {sprache::t_n("Den eingerichteten Artikel überschreiben", "Alle {n} – auch eingerichtete überschreiben", gesamt),
             QMessageBox::DestructiveRole});
    }
    const int nicht = int(frage.eigene_knoepfe.size());
    frage.eigene_knoepfe.append({t("Nicht übertragen"), QMessageBox::RejectRole});
    // Enter never overwrites sources that are set up: that takes a deliberate click.
    frage.eigene_vorgabe = nur_offene >= 0 ? nur_offene : nicht;
    const int gewaehlt = rueckfrage::dienst().meldung_wahl(d_.eltern, frage);
    // The check for a negative result is needed on its own: a -1 would otherwise equal the -1 of a
    // button that was not offered and pass as a choice.
    if (gewaehlt < 0 || (gewaehlt != nur_offene && gewaehlt != alle)) {
        melden(wege::erreichbar(wege::Ziel::preisstelle)
                   ? t("Vorlage für {domain} gespeichert, aber nicht übertragen. Nachholen lässt sich das über "
                       "Händler → Preisstelle.",
                       {{u"domain", domain}})
                   : t("Vorlage für {domain} gespeichert, aber nicht übertragen.", {{u"domain", domain}}));
        return;
    }

    // False means that the user chose to overwrite sources already set up as well.
    const bool nur_leere = gewaehlt == nur_offene;
    // The undo step covers every article of the domain with a readable id. That is wider than the
    // transfer, which is told to leave out the saved source.
    QList<qint64> ids;
    for (const db::Zeile& a : db_.artikel_mit_domain(domain))
        if (const std::optional<qint64> id = db::als_ganz(a[u"id"])) ids.append(*id);
    // Opened before the transfer changes any source, and closed once it has run.
    const rueckgaengig::Eintrag schritt =
        schritt_oeffnen(rueckgaengig::beschreibung(rueckgaengig::VORLAGE_UEBERTRAGEN, {{u"domain", domain}}), ids);
    const int anzahl = db_.vorlage_anwenden(domain, nur_leere, artikel_id);
    schritt_schliessen(schritt);
    auffrischen(tabelle | detail);
    // Reports the count vorlage_anwenden returned, not the number on the button, which was worked
    // out before the question was shown.
    melden(sprache::t_n("Vorlage von {domain} auf {n} Artikel übertragen. Mit „Preise aktualisieren“ prüfen, ob überall "
                        "Werte ankommen.",
                        "Vorlage von {domain} auf {n} Artikel übertragen. Mit „Preise aktualisieren“ prüfen, ob überall "
                        "Werte ankommen.",
                        anzahl, {{u"domain", domain}}));
}

}  // namespace artikelbefehle
