// Renaming and deleting a template, and taking a further one from a set-up article.
#include "vorlagen/vorlagen_dialog.h"

#include "db/feldliste.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "vokabular/feldwerte.h"
#include "vokabular/vokabular.h"

#include <QLabel>
#include <QSet>

using sprache::t;

namespace vorlagen {

namespace {

// The fields' names as the interface shows them.
QStringList feldnamen(const basis::Json& felder) {
    QStringList namen;
    for (const auto& f : felder) namen << vokabular::feldname_gezeigt(basis::json_feld_text(f, "name"));
    return namen;
}

}  // namespace

// Shop and template come from the current rows of the two lists; without a shop, a template or a
// stored name the command ends quietly. Together with the domain, the stored name alt tells the
// store which template is meant, so it is read before the user is asked.
void VorlagenDialog::umbenennen() {
    const QString domain = _gewaehlte_domain().value_or(QString());
    const auto variante = _gewaehlte_variante();
    if (domain.isEmpty() || !variante) return;
    const QString alt = basis::json_feld_text(*variante, "name");
    if (alt.isEmpty()) return;
    rueckfrage::Eingabe e;
    e.titel = t("Vorlage umbenennen");
    e.beschriftung = t("Ein sprechender Name hilft später:\n„Staffelpreis“, „Einzelpreis“, „Aktionsware“ …");
    // The box shows the display form of the name while alt keeps the stored form. The two can
    // differ, which is why the answer is turned back into a stored name before it reaches the
    // store.
    e.vorgabe = vokabular::vorlagenname_gezeigt(alt);
    const std::optional<QString> eingabe = _rueckfrage().text_eingabe(this, e);
    if (!eingabe) return;
    // Left as shown, the name stays as stored.
    const QString neu = vokabular::vorlagenname_gespeichert(*eingabe, alt);
    // Empty and taken names are not tested beforehand: the store's false result stands for both,
    // hence the one message naming both reasons. On this path geaendert and the table are left as
    // they were.
    if (!db.variante_umbenennen(domain, alt, neu)) {
        rueckfrage::Meldung m;
        m.titel = t("Name nicht möglich");
        m.text = t("Der Name ist leer oder für diesen Händler schon vergeben.");
        _rueckfrage().meldung(this, m);
        return;
    }
    geaendert = true;
    // Reload first, status second: a selection change during the reload runs _shop_gewechselt,
    // which writes its own text to the status line and would cover this one.
    tabelle_laden();
    status->setText(
        t("Vorlage heißt jetzt „{name}“.", {{u"name", vokabular::vorlagenname_gezeigt(neu.trimmed())}}));
}

void VorlagenDialog::loeschen() {
    const QString domain = _gewaehlte_domain().value_or(QString());
    const auto variante = _gewaehlte_variante();
    if (domain.isEmpty() || !variante) return;
    const QString name = basis::json_feld_text(*variante, "name");
    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::frage;
    m.titel = t("Vorlage löschen");
    m.text = t("Die Vorlage „{name}“ für {domain} löschen?\n\nBereits eingerichtete Artikel bleiben unverändert.",
               {{u"name", vokabular::vorlagenname_gezeigt(name)}, {u"domain", domain}});
    m.knoepfe = QMessageBox::Yes | QMessageBox::No;
    // No is preselected, and any answer other than Yes ends the command before the store is
    // touched.
    m.vorgabe = QMessageBox::No;
    if (_rueckfrage().meldung(this, m) != QMessageBox::Yes) return;
    db.variante_loeschen(domain, name);
    geaendert = true;
    tabelle_laden();
    status->setText(t("Vorlage „{name}“ gelöscht.", {{u"name", vokabular::vorlagenname_gezeigt(name)}}));
}

void VorlagenDialog::aus_artikel_holen() {
    const QString domain = _gewaehlte_domain().value_or(QString());
    if (domain.isEmpty()) return;

    // The selected article provides both the fields and the origin record. If none is selected,
    // muster stays empty and an origin is looked up just before saving.
    std::optional<db::Zeile> muster;
    basis::Json felder = basis::Json::array();
    if (const auto ausgewaehlt = _listen_artikel_id()) {
        muster = db.artikel(*ausgewaehlt);
        for (const auto& feld : db.felder(*ausgewaehlt)) {
            const db::Wert& sel = feld["selektor"];
            // A field whose selector is null or empty has no place to read from, so it stays out
            // of the template: of three fields with one unset, two are taken over.
            if (db::ist_null(sel) || db::als_text(sel).isEmpty()) continue;
            felder.push_back(db::feld_als_json(feld));
        }
    }
    // Reached without a selected article, or when none of its fields has a selector. The result is
    // taken only if it is an array, so felder remains an array and the second empty test decides
    // whether there is anything to save.
    if (felder.empty()) {
        const basis::Json ersatz = db.vorlage_fuer_domain(domain);
        if (ersatz.is_array()) felder = ersatz;
    }
    if (felder.empty()) {
        rueckfrage::Meldung m;
        m.titel = t("Kein Muster gefunden");
        m.text = t("Für {domain} ist noch kein Artikel eingerichtet.\n\nBitte zuerst einen Artikel dieses Händlers "
                   "öffnen, die Felder markieren und speichern.",
                   {{u"domain", domain}});
        _rueckfrage().meldung(this, m);
        return;
    }

    const QString art = db::Datenbank::art_erkennen(felder);
    // The suggestion is left untranslated because it is compared with stored names below; it is
    // turned into its display form only for the input box.
    const QString vorschlag = art == QStringLiteral("staffel") ? QStringLiteral("Staffelpreis") : QStringLiteral("Einzelpreis");
    QSet<QString> vorhandene;
    for (const auto& v : db.varianten(domain)) vorhandene.insert(basis::json_feld_text(v, "name"));
    QString name = vorschlag;
    // Counting starts at 2 because the bare name is the first: with "Einzelpreis" and "Einzelpreis
    // 2" stored, the loop stops at "Einzelpreis 3".
    for (int zaehler = 2; vorhandene.contains(name); ++zaehler)
        name = vorschlag + QLatin1Char(' ') + QString::number(zaehler);

    const QString namen = feldnamen(felder).join(QStringLiteral(", "));
    rueckfrage::Eingabe e;
    e.titel = t("Neue Vorlage");
    e.beschriftung = t("Aus dem eingerichteten Artikel entsteht eine Vorlage mit den Feldern:\n  {felder}\n\nWie soll "
                       "sie heißen?",
                       {{u"felder", namen}});
    e.vorgabe = vokabular::vorlagenname_gezeigt(name);
    const std::optional<QString> eingabe = _rueckfrage().text_eingabe(this, e);
    // Cancelling and entering only blanks both end without a message; umbenennen instead leaves a
    // blank name for the store to refuse.
    if (!eingabe || eingabe->trimmed().isEmpty()) return;
    const QString neu = vokabular::vorlagenname_gespeichert(eingabe->trimmed(), name);

    // A typed name that the shop has already would replace that template without a word.
    if (vorhandene.contains(neu)) {
        rueckfrage::Meldung m;
        m.art = rueckfrage::Art::frage;
        m.titel = t("Vorlage überschreiben");
        m.text = t("Die Vorlage „{name}“ gibt es für {domain} schon. Soll sie durch die Felder dieses Artikels "
                   "ersetzt werden?",
                   {{u"name", vokabular::vorlagenname_gezeigt(neu)}, {u"domain", domain}});
        m.knoepfe = QMessageBox::Yes | QMessageBox::No;
        m.vorgabe = QMessageBox::No;
        if (_rueckfrage().meldung(this, m) != QMessageBox::Yes) return;
    }

    // Without a selected article, the first one of the shop that has set-up fields becomes the
    // origin. If none qualifies, herkunft stays empty and the template is saved all the same.
    if (!muster) {
        for (const auto& artikel : db.artikel_mit_domain(domain)) {
            if (db::hat_eingerichtete_nutzfelder(db.felder(db::als_ganz(artikel["id"]).value_or(0)))) {
                muster = artikel;
                break;
            }
        }
    }
    std::optional<basis::Json> herkunft;
    if (muster) herkunft = db::feld_als_json(*muster);
    db.variante_speichern(domain, neu, felder, art, herkunft);
    geaendert = true;
    tabelle_laden();
    status->setText(t("Vorlage „{name}“ für {domain} angelegt: {felder}",
                      {{u"name", vokabular::vorlagenname_gezeigt(neu)}, {u"domain", domain}, {u"felder", namen}}));
}

}  // namespace vorlagen
