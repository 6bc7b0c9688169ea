// Shop templates: offering the retailer's stored variants on a loaded page, and saving the
// dialog's field layout as a variant.
#include "picker/artikeldialog.h"

#include "basis/anzeige.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "preise/preistext.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "vokabular/feldwerte.h"
#include "vokabular/vokabular.h"
#include "webjs/feldlesen.h"
#include "webjs/seitentext.h"
#include "wege/wege.h"

#include <QLineEdit>
#include <QSet>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace picker {

using basis::Json;
using sprache::t;

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// A missing field and a field holding only blanks both come back as an empty text, so callers need
// a single isEmpty() test.
QString zeilentext(const QLineEdit* feld) { return feld ? basis::trimmen(feld->text()) : QString(); }

// The fall-backs of a template field as a list of texts; a JSON text of a list is decoded,
// anything else counts as none.
Json ausweichwege(const Json& feld) {
    // A null QString compares equal to an empty one, so the next step drops every blank entry and
    // no empty selector is tried as a fall-back.
    QStringList wege = db::wegliste(feld, "selektor_alt");
    wege.removeAll(QString());
    return basis::json_liste(wege);
}

// The result is a reference into `variante` itself, so the variant must outlive its use. A variant
// that is no object, or has no list under "felder", yields the shared empty list, and loops over
// it simply do nothing.
const Json& variantenfelder(const Json& variante) {
    // Static, because a reference to it is handed out and must stay valid after the return.
    static const Json leer = Json::array();
    if (!variante.is_object()) return leer;
    const auto it = variante.find("felder");
    return it != variante.end() && it->is_array() ? *it : leer;
}

QString namen_der(const Json& felder) {
    QStringList namen;
    for (const Json& feld : felder) namen << vokabular::feldname_gezeigt(ArtikelDialog::_eintragstext(feld, "name"));
    return namen.join(QStringLiteral(", "));
}

// The positions of a variant's fields that a trial scores: all but the image field, which
// is read on every page anyway. The question lists and counts exactly these.
std::vector<std::size_t> gezaehlte_felder(const Json& felder) {
    // Positions in the full list are kept, not renumbered: for the fields image, name, price the
    // result is {1, 2}. The trial ids are built from the same positions, so renumbering would
    // match answers to the wrong fields.
    std::vector<std::size_t> gezaehlt;
    for (std::size_t f = 0; f < felder.size(); ++f)
        if (!db::ist_produktbild_feld(felder[f])) gezaehlt.push_back(f);
    return gezaehlt;
}

// The trial answer as id -> text of every record read (`ok` true). Anything that is not a
// JSON list of records counts as nothing read.
std::map<QString, QString> gelesene_texte(const QVariant& rohdaten) {
    // Stays empty on every early return below; the scoring then finds no hits, which leads to the
    // same message as templates that do not fit.
    std::map<QString, QString> gelesen;
    if (rohdaten.typeId() != QMetaType::QString) return gelesen;
    const QString text = rohdaten.toString();
    if (text.isEmpty()) return gelesen;
    std::optional<Json> liste = basis::json_versuchen(text.toStdString());
    if (!liste || !liste->is_array()) return gelesen;
    webjs::feldtexte_lesbar(*liste);
    for (const Json& satz : *liste) {
        if (!satz.is_object()) continue;
        const auto ok = satz.find("ok");
        const auto id = satz.find("id");
        // Only a real boolean true counts; a missing "ok", a number or a text such as "true"
        // leaves the record out.
        if (ok == satz.end() || !ok->is_boolean() || !ok->get<bool>()) continue;
        if (id == satz.end() || !id->is_string()) continue;
        // Should an id occur twice, the later record wins.
        gelesen[q(id->get<std::string>())] = ArtikelDialog::_eintragstext(satz, "text");
    }
    return gelesen;
}

// Score of one variant: points, hits, counted fields (all but the image field), position.
using Bewertung = std::tuple<int, int, int, int>;

// A hit is a counted field with a non-empty text. It earns 3 points for a price field whose text
// holds an amount, 1 for a price field without one, and 2 for any other field. A name and a
// readable price thus give 5 points and 2 hits; with an unreadable price it is 3 points, still 2
// hits.
Bewertung bewerten(const Json& variante, int position, const std::map<QString, QString>& gelesen) {
    int punkte = 0, treffer = 0;
    const Json& felder = variantenfelder(variante);
    const std::vector<std::size_t> gezaehlt = gezaehlte_felder(felder);
    for (const std::size_t f : gezaehlt) {
        const Json& feld = felder[f];
        // Must be built exactly like the id in _vorlage_anbieten: variant position, colon, field
        // position in the full list.
        const auto it = gelesen.find(QStringLiteral("%1:%2").arg(position).arg(f));
        if (it == gelesen.end() || it->second.isEmpty()) continue;
        // The contains() test has to come first: operator[] on a const Json must not be used with
        // a key that is absent.
        const bool preis = feld.is_object() && feld.contains("ist_preis") && basis::json_wahr(feld["ist_preis"]);
        if (preis) punkte += preise::find_price(it->second).betrag ? 3 : 1;
        else punkte += 2;
        ++treffer;
    }
    // Tuples compare from left to right, so the order of these four values is the ranking. The
    // position is unique, which means two variants never tie completely.
    return {punkte, treffer, static_cast<int>(gezaehlt.size()), position};
}

}  // namespace

// Snapshot of what a trial depends on: the list, the detection run, the page and its loads. Taken
// before a wait and compared after it, it shows whether a late answer still applies. Closing the
// dialog raises _auto_lauf, so a snapshot from before that no longer matches.
ArtikelDialog::Vorlagenstand ArtikelDialog::_vorlage_jetzt() const {
    Vorlagenstand stand;
    stand.felder_stand = _felder_stand;
    stand.auto_lauf = _auto_lauf;
    stand.seitenstand = _vorlage_seitenstand;
    // Kept only as an identity to compare; without a view it is null.
    stand.seite = ansicht ? static_cast<QObject*>(ansicht->page()) : nullptr;
    return stand;
}

void ArtikelDialog::_vorlage_seite_beobachten() {
    // One connection per view: without this test each further offer on the same view would add
    // another one, and a single load would be counted several times.
    if (!ansicht || _vorlage_beobachtet.data() == ansicht) return;
    _vorlage_beobachtet = ansicht;
    // A load that starts after a trial makes its answer belong to another page.
    connect(ansicht, &QWebEngineView::loadStarted, this, [this] { ++_vorlage_seitenstand; });
}

// True means that a trial was sent to the page and its answer will arrive in _vorlage_bewerten;
// false means that no trial was started. _vorlage_geprueft keeps later calls from asking again
// once a decision has been made.
bool ArtikelDialog::_vorlage_anbieten() {
    if (!db || _vorlage_geprueft) return false;
    if (db::hat_eingerichtete_nutzfelder(felder)) {
        _vorlage_geprueft = true;
        return false;
    }
    const QString domain = db::domain_von(zeilentext(feld_url));
    // _vorlage_geprueft stays false here, so a later call with a usable address can still make the
    // offer.
    if (domain.isEmpty()) return false;

    db->varianten_nachziehen(domain);
    const Json varianten = db->varianten(domain);
    // Without any template for this domain the automatic detection takes over, after a short delay
    // and outside this call.
    if (!varianten.is_array() || varianten.empty()) {
        _vorlage_geprueft = true;
        basis::einmal(200, this, [this] { auto_suchen(); });
        return false;
    }
    // Set before the answer is in, so a second call during the trial does not start another one.
    // _vorlage_bewerten takes it back when the page or the list has changed meanwhile.
    _vorlage_geprueft = true;
    // Kept for the answer, which comes later: the ids point into exactly this list, and a fresh
    // read from the database could have other positions.
    _vorlagen_kandidaten = varianten;

    // One entry per field of every variant; the ids "v:f" tie the answers back.
    Json auftrag = Json::array();
    for (std::size_t v = 0; v < varianten.size(); ++v) {
        const Json& felder_v = variantenfelder(varianten[v]);
        for (std::size_t f = 0; f < felder_v.size(); ++f) {
            Json eintrag = Json::object();
            // The third field of the second variant gets "1:2". The image field is requested as
            // well; only the scoring leaves it out.
            eintrag["id"] = QStringLiteral("%1:%2").arg(v).arg(f).toStdString();
            eintrag["selektor"] = ArtikelDialog::_eintragstext(felder_v[f], "selektor").toStdString();
            eintrag["selektor_alt"] = basis::json_text(ausweichwege(felder_v[f]), basis::JsonStil::kompakt);
            auftrag.push_back(std::move(eintrag));
        }
    }

    const int anzahl = static_cast<int>(varianten.size());
    const QString meldung = sprache::t_n("{n} Vorlage von {domain} wird auf dieser Seite ausprobiert …",
                                         "{n} Vorlagen von {domain} werden auf dieser Seite ausprobiert …", anzahl,
                                         {{u"domain", domain}});
    _melden(meldung, QStringLiteral("neutral"));

    // Connected before the snapshot is taken, so every load that starts from here on moves the
    // counter away from the value the snapshot holds.
    _vorlage_seite_beobachten();
    // Also marks the trial as open: _vorlage_bewerten empties it, and the callback below ignores
    // answers while it is empty.
    _vorlage_probe = _vorlage_jetzt();
    const quint64 nummer = ++_vorlage_proben;
    _skript(webjs::extract_many_js(auftrag), [this, nummer](const QVariant& antwort) {
        // An answer of an earlier trial (or a second answer of this one) is no answer.
        if (!_vorlage_probe || _vorlage_proben != nummer) return;
        _vorlage_bewerten(antwort);
    });
    return true;
}

void ArtikelDialog::_vorlage_bewerten(const QVariant& rohdaten) {
    if (!_vorlage_probe) return;
    // Copied before the reset because the same snapshot is needed a second time, after the
    // question has been answered.
    const Vorlagenstand probe = *_vorlage_probe;
    _vorlage_probe.reset();
    if (!(probe == _vorlage_jetzt())) {
        // The page or the list changed under the trial: decide again after the next load.
        _vorlage_geprueft = false;
        return;
    }

    const Json varianten = _vorlagen_kandidaten.is_array() ? _vorlagen_kandidaten : Json::array();
    // The scoring below relies on this: std::max_element on an empty list would give an end
    // iterator that must not be read.
    if (varianten.empty()) return;

    const std::map<QString, QString> gelesen = gelesene_texte(rohdaten);
    std::vector<Bewertung> bewertung;
    for (std::size_t v = 0; v < varianten.size(); ++v) bewertung.push_back(bewerten(varianten[v], int(v), gelesen));
    // Most points, then most hits, then most counted fields, then the later variant.
    const Bewertung beste = *std::max_element(bewertung.begin(), bewertung.end());
    // With (5, 2, 3, 0) and (5, 2, 2, 1) points and hits are equal, so the first variant wins
    // through its three counted fields, although the other one stands later.
    const auto [punkte, treffer, pflichtfelder, position] = beste;
    (void)punkte;
    // Every hit brings at least one point, so a best variant without hits means that no variant
    // had any. _vorlage_geprueft stays true, and this dialog does not repeat the trial by itself
    // for the next page.
    if (treffer == 0) {
        _melden(t("Für diesen Händler gibt es zwar Vorlagen, aber keine passt auf diese Seite. Das ist offenbar ein "
                  "weiterer Seitentyp – bitte die Felder markieren und als neue Vorlage speichern."),
                QStringLiteral("warnung"));
        return;
    }

    // A local copy: `felder_v` refers into it and is still used after the question, during which
    // the member list may be replaced.
    const Json variante = varianten[std::size_t(position)];
    const QString name = ArtikelDialog::_eintragstext(variante, "name");
    const Json& felder_v = variantenfelder(variante);
    // The names shown come from the same selection that the hits are counted against, so the list
    // and "x von y" in the question agree.
    Json gezaehlt = Json::array();
    for (const std::size_t f : gezaehlte_felder(felder_v)) gezaehlt.push_back(felder_v[f]);
    const bool vollstaendig = treffer == pflichtfelder;
    const QString frage =
        t("Diese Seite passt zur Vorlage „{name}“.\n\nFelder: {felder}\nAuf dieser Seite gelesen: {treffer} von "
          "{pflicht}\n\n",
          {{u"name", vokabular::vorlagenname_gezeigt(name)},
           {u"felder", namen_der(gezaehlt)},
           {u"treffer", basis::ganz_anzeige(treffer)},
           {u"pflicht", basis::ganz_anzeige(pflichtfelder)}}) +
        (vollstaendig ? t("Soll sie für diesen Artikel übernommen werden?")
                      : t("Nicht alle Felder wurden gefunden – möglicherweise ist es doch ein anderer Seitentyp. "
                          "Trotzdem übernehmen?"));

    // The question runs its own event loop, in which the dialog can be destroyed; no member may be
    // touched before this pointer has been tested.
    QPointer<ArtikelDialog> selbst(this);
    const QMessageBox::StandardButton antwort = rueckfrage::frage(
        this, t("Passende Vorlage gefunden"), frage, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (!selbst) return;
    if (antwort != QMessageBox::Yes) {
        _melden(t("Vorlage nicht übernommen – Felder von Hand markieren."), QStringLiteral("neutral"));
        return;
    }
    // The trial's own snapshot is compared again, since the first check only covers the time until
    // the question opened.
    if (!(probe == _vorlage_jetzt())) {
        // While the question was open the page reloaded or the list changed.
        _vorlage_geprueft = false;
        _melden(t("Die Seite oder die Feldliste hat sich inzwischen geändert – Vorlage nicht übernommen."),
                QStringLiteral("neutral"));
        return;
    }

    // Only the layout is taken over. The value starts empty, so the table shows nothing as read
    // until the test has run on this page.
    Json neu = Json::array();
    for (const Json& feld : felder_v) {
        Json eintrag = Json::object();
        eintrag["name"] = ArtikelDialog::_eintragstext(feld, "name").toStdString();
        eintrag["selektor"] = ArtikelDialog::_eintragstext(feld, "selektor").toStdString();
        eintrag["selektor_alt"] = ausweichwege(feld);
        eintrag["ist_preis"] = feld.is_object() && feld.contains("ist_preis") && basis::json_wahr(feld["ist_preis"]);
        eintrag["wert"] = "";
        neu.push_back(std::move(eintrag));
    }
    felder = db::produktbild_ergaenzen(neu);
    // als_vorlage_speichern proposes this name later, so saving after a correction updates the
    // same template.
    _vorlage_name = name;
    _felder_geaendert();
    tabelle_fuellen();
    _melden(t("Vorlage „{name}“ von {domain} übernommen – die Werte werden gleich getestet.",
              {{u"name", vokabular::vorlagenname_gezeigt(name)},
               {u"domain", db::domain_von(feld_url ? feld_url->text() : QString())}}),
            QStringLiteral("gut"));
    // Taken anew after the takeover, because `probe` describes the list as it was before. If the
    // list, page or detection run changes within the 400 ms, the test is skipped.
    const Vorlagenstand uebernommen = _vorlage_jetzt();
    basis::einmal(400, this, [this, uebernommen] {
        // Only the list just taken over on the page it was offered for.
        if (uebernommen == _vorlage_jetzt()) testen();
    });
}

void ArtikelDialog::als_vorlage_speichern() {
    if (!db) {
        _melden(t("Vorlagen brauchen eine geöffnete Datenbank."), QStringLiteral("warnung"));
        return;
    }
    const QString domain = db::domain_von(zeilentext(feld_url));
    if (domain.isEmpty()) {
        _melden(t("Erst eine gültige Adresse eintragen."), QStringLiteral("warnung"));
        return;
    }
    // At least one field other than the image needs a selector; a located image alone does not
    // make a template.
    const bool eingerichtet = std::any_of(felder.begin(), felder.end(), [](const Json& feld) {
        return !ArtikelDialog::_eintragstext(feld, "selektor").isEmpty() && !db::ist_produktbild_feld(feld);
    });
    if (!eingerichtet) {
        _melden(t("Es ist noch kein Feld eingerichtet – eine leere Vorlage bringt nichts."), QStringLiteral("warnung"));
        return;
    }

    // Fixed before the input opens: the fields named in the question are the ones saved, even if
    // the dialog's list changes meanwhile.
    const Json liste = feldliste();
    const QString art = db::Datenbank::art_erkennen(liste);
    QString vorschlag = !_vorlage_name.isEmpty() ? _vorlage_name
                                                 : (art == QLatin1String("staffel") ? QStringLiteral("Staffelpreis")
                                                                                    : QStringLiteral("Einzelpreis"));
    QSet<QString> vorhanden;
    for (const Json& variante : db->varianten(domain)) vorhanden.insert(ArtikelDialog::_eintragstext(variante, "name"));
    // A name taken over or saved in this dialog is proposed as it is, so saving replaces it.
    if (_vorlage_name.isEmpty() && vorhanden.contains(vorschlag)) {
        // If "Einzelpreis" is taken, "Einzelpreis 2" is tried, then "Einzelpreis 3", until a free
        // name turns up. The numbers are appended to the stem, not to the previous attempt.
        const QString stamm = vorschlag;
        for (int n = 2;; ++n) {
            vorschlag = stamm + QLatin1Char(' ') + QString::number(n);
            if (!vorhanden.contains(vorschlag)) break;
        }
    }

    rueckfrage::Eingabe eingabe;
    eingabe.titel = t("Vorlage speichern");
    eingabe.vorgabe = vokabular::vorlagenname_gezeigt(vorschlag);
    eingabe.beschriftung =
        t("Diese Felder werden als Vorlage für „{domain}“ gemerkt:\n  {felder}\n\nEin Händler kann mehrere Vorlagen haben "
          "– etwa eine für Staffel- und\neine für Einzelpreisartikel. Wie soll diese heißen?",
          {{u"domain", domain}, {u"felder", namen_der(liste)}});
    QPointer<ArtikelDialog> selbst(this);
    const std::optional<QString> eingegeben = rueckfrage::dienst().text_eingabe(this, eingabe);
    // A cancelled input gives no value and ends here with nothing saved; an empty name does the
    // same two lines further on.
    if (!selbst || !eingegeben) return;
    // The input shows the display form of the name, while the database is given the stored form;
    // the proposal is passed along for the way back.
    const QString name = vokabular::vorlagenname_gespeichert(basis::trimmen(*eingegeben), vorschlag);
    if (name.isEmpty()) return;
    const QString gezeigt = vokabular::vorlagenname_gezeigt(name);

    Json herkunft = Json::object();
    // An article that is not stored yet has no id, and null records that.
    herkunft["id"] = artikel_id ? Json(*artikel_id) : Json(nullptr);
    herkunft["eigene_nummer"] = zeilentext(feld_nummer).toStdString();
    herkunft["url"] = zeilentext(feld_url).toStdString();
    db->variante_speichern(domain, name, liste, art, herkunft);
    // A second save in the same dialog now proposes this name unchanged and skips the numbering
    // above.
    _vorlage_name = name;
    if (artikel_id) db->artikel_variante_merken(*artikel_id, name);

    // Counted after saving, so the new template is included, and saving over an existing name does
    // not raise the number. Only when it is the sole template does the question about other
    // articles follow.
    const int anzahl = static_cast<int>(db->varianten(domain).size());
    if (anzahl > 1) {
        // The way to sort the templates out is named only where it can be opened.
        _melden(wege::erreichbar(wege::Ziel::preisstelle)
                    ? t("Vorlage „{name}“ gespeichert. Für {domain} gibt es jetzt {zahl} Vorlagen – welche zu welchem "
                        "Artikel passt, ermittelt „Händler → Preisstelle → Prüfend übertragen“.",
                        {{u"name", gezeigt}, {u"domain", domain}, {u"zahl", basis::ganz_anzeige(anzahl)}})
                    : t("Vorlage „{name}“ gespeichert. Für {domain} gibt es jetzt {zahl} Vorlagen.",
                        {{u"name", gezeigt}, {u"domain", domain}, {u"zahl", basis::ganz_anzeige(anzahl)}}),
                QStringLiteral("gut"));
        return;
    }
    // Writing the template over other stored articles is not undone by closing the dialog:
    // the default answer leaves them alone.
    const QMessageBox::StandardButton antwort = rueckfrage::frage(
        this, t("Vorlage gespeichert"),
        t("Die Vorlage „{name}“ für „{domain}“ wurde gespeichert.\n\nSoll sie auch auf bereits vorhandene Artikel "
          "dieses Händlers angewendet werden, bei denen noch nichts markiert ist?",
          {{u"name", gezeigt}, {u"domain", domain}}),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The template is already saved at this point; the answer decides only about the other
    // articles.
    if (!selbst) return;
    if (antwort == QMessageBox::Yes) {
        const int geschrieben = db->vorlage_anwenden(domain, true);
        _melden(sprache::t_n("Vorlage gespeichert und auf {n} weiteren Artikel von {domain} übertragen.",
                             "Vorlage gespeichert und auf {n} weitere Artikel von {domain} übertragen.", geschrieben,
                             {{u"domain", domain}}),
                QStringLiteral("gut"));
    } else {
        _melden(t("Vorlage für {domain} gespeichert. Neue Artikel dieses Händlers übernehmen sie automatisch.",
                  {{u"domain", domain}}),
                QStringLiteral("gut"));
    }
}

}  // namespace picker
