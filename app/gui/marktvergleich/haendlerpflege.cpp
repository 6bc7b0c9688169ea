// Adding and removing retailers: a further shop from the address of its search page, or one
// retailer taken out of the comparison.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/text.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "haendler/katalog.h"
#include "haendler/suchadresse.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QPointer>

namespace marktvergleich {

using sprache::t;

namespace {

// Only web addresses are searched; the test ignores letter case ("HTTP://" stays as typed).
bool web_schema(const QString& adresse) {
    const QString schema = basis::url_teilen(adresse).schema;
    return schema == QLatin1String("http") || schema == QLatin1String("https");
}

// The display name in a box caption: everything before the first mark (each mark begins
// with three blanks).
QString name_aus_beschriftung(const QString& beschriftung) {
    // "Beispiel-Shop   netto" gives "Beispiel-Shop"; a caption without a mark is returned whole.
    const qsizetype ende = beschriftung.indexOf(QStringLiteral("   "));
    return ende < 0 ? beschriftung : beschriftung.left(ende);
}

}  // namespace

// Asks for address, name and wholesale in turn and stores only after the last answer, so leaving
// the address or name question early changes nothing. The address is checked before the name is
// asked. At the end the boxes are rebuilt with the user's ticks kept.
void MarktvergleichDialog::haendler_hinzufuegen() {
    rueckfrage::Eingabe frage_adresse;
    frage_adresse.titel = t("Händler hinzufügen");
    frage_adresse.beschriftung =
        t("Adresse der Suchseite dieses Händlers.\n\nAm einfachsten: beim Händler nach irgendetwas suchen, die Adresse "
          "aus der Adresszeile\nkopieren und den Suchbegriff darin durch {suche} ersetzen.\n\nBeispiel:",
          {{u"suche", haendler::platzhalter_gezeigt()}}) +
        QStringLiteral("  https://www.beispiel-shop.example/suche?q=") + haendler::platzhalter_gezeigt();
    frage_adresse.vorgabe = QStringLiteral("https://");
    // The questions let events run while they are open, and the dialog may be destroyed meanwhile.
    // The QPointer then becomes null, and no member may be touched after that. This is why selbst
    // is tested after each question that is followed by more work.
    QPointer<MarktvergleichDialog> selbst(this);
    const std::optional<QString> eingabe = rueckfrage::dienst().text_eingabe(this, frage_adresse);
    if (!selbst || !eingabe) return;
    QString adresse = basis::trimmen(*eingabe);
    if (adresse.isEmpty()) return;

    if (!haendler::hat_platzhalter(adresse)) {
        rueckfrage::information(this, t("Platzhalter fehlt"),
                                t("In der Adresse muss {suche} vorkommen – an der Stelle setzt das Programm den "
                                  "Suchbegriff ein.\n\nAus\n  …/suche?q=vollmilch\nwird also\n  …/suche?q={suche}",
                                  {{u"suche", haendler::platzhalter_gezeigt()}}));
        return;
    }
    // The check above works on the address as typed; from here on it has the form in which the
    // database keeps it.
    adresse = haendler::platzhalter_speichern(adresse);
    // A typed address without a scheme could never be loaded as stored: it gets "https://".
    // Any other scheme (ftp:, file:, javascript:) is no shop's search page.
    adresse = basis::adresse_ergaenzen(adresse);
    // Has to come after the scheme was completed: an address typed as
    // "beispiel-shop.example/suche" would otherwise be refused for having no scheme at all.
    if (!web_schema(adresse)) {
        rueckfrage::information(this, t("Keine Webadresse"),
                                t("Als Suchadresse taugt nur eine Webadresse, die mit http:// oder https:// beginnt."));
        return;
    }
    // The domain is the key of the entry. A second search page of the same domain therefore
    // replaces the address of the first instead of adding another retailer.
    const QString domain = db::domain_von(adresse);
    if (domain.isEmpty() || !basis::ist_shopdomain(domain)) {
        rueckfrage::information(this, t("Adresse unklar"), t("Aus dieser Adresse lässt sich kein Händler ableiten."));
        return;
    }
    // Must be found out before saving and rebuilding. Afterwards the new domain has a box of its
    // own, and every retailer would look as if it had been there already.
    bool schon_da = false;
    for (const auto& [vorhanden, kreuz] : kreuze)
        if (vorhanden == domain) schon_da = true;

    rueckfrage::Eingabe frage_name;
    frage_name.titel = t("Name des Händlers");
    frage_name.beschriftung = t("Wie soll er in der Liste heißen?");
    frage_name.vorgabe = haendler::anzeigename(domain);
    const std::optional<QString> name_eingabe = rueckfrage::dienst().text_eingabe(this, frage_name);
    if (!selbst || !name_eingabe) return;
    QString name = basis::trimmen(*name_eingabe);
    // A name that was cleared or holds only blanks falls back to the domain, so the list never
    // gets an entry without a caption.
    if (name.isEmpty()) name = domain;

    // Any answer other than Yes counts as "not wholesale" and goes on to save; this question is no
    // way to cancel.
    const bool gross =
        rueckfrage::frage(this, t("Großhandel?"),
                          t("Zeigt {name} Netto-Preise (Großhandel)?\n\nDas ändert nichts an der Suche – die Tabelle "
                            "weist die Preise dann nur als netto aus, damit sie nicht versehentlich mit Bruttopreisen "
                            "verglichen werden.",
                            {{u"name", name}}),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    if (!selbst) return;

    db::Datenbank::Haendlerangaben angaben;
    angaben.name = name;
    angaben.such_url = adresse;
    angaben.gross = gross;
    angaben.eigen = true;
    angaben.im_vergleich = true;
    db.haendler_setzen(domain, angaben);

    // The ticks are collected before the rebuild and handed to it, with the new retailer added.
    // Without them the rebuild would go back to the stored default ticks, and the user's choice
    // for this search would be lost.
    const QStringList haken = _angekreuzt();
    QSet<QString> neu(haken.begin(), haken.end());
    neu.insert(domain);
    _haendler_aufbauen(neu);

    // Only now is the address really updated: a cancel above leaves the entry as it was.
    if (schon_da) {
        rueckfrage::information(
            this, t("Schon vorhanden"),
            t("{domain} steht bereits in der Liste. Die Suchadresse wurde aktualisiert.", {{u"domain", domain}}));
        if (!selbst) return;
    }
    _melden(t("{name} aufgenommen. Beim nächsten Suchen ist er dabei.", {{u"name", name}}), QStringLiteral("gut"));
}

// Removes the one retailer that is ticked. The ticks also choose the shops to search, so with none
// or several ticked it is unclear which one is meant, and the method only reports that.
void MarktvergleichDialog::haendler_entfernen() {
    QString domain;
    QCheckBox* box = nullptr;
    int angekreuzt = 0;
    for (const auto& [d, kreuz] : kreuze) {
        if (!kreuz->isChecked()) continue;
        ++angekreuzt;
        // Holds the last ticked entry, which is the wanted one only if the count ends at exactly
        // 1. The test below must therefore come before any use of box, which is still null when
        // nothing is ticked.
        domain = d;
        box = kreuz;
    }
    if (angekreuzt != 1) {
        _melden(t("Zum Entfernen bitte genau einen Händler ankreuzen – nur diesen einen."), QStringLiteral("warnung"));
        return;
    }
    // Taken from the caption before the question opens, so the box itself is no longer needed once
    // events have run or the boxes have been rebuilt.
    const QString name = name_aus_beschriftung(box->text());

    QPointer<MarktvergleichDialog> selbst(this);
    const auto antwort = rueckfrage::frage(
        this, t("Händler entfernen"),
        t("{name} aus dem Marktvergleich nehmen?\n\nArtikel dieses Händlers bleiben unberührt – hier geht es nur um die "
          "Suche. Mitgelieferte Händler kommen beim nächsten Start wieder.",
          {{u"name", name}}),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The test for the dialog comes first, since db belongs to it. No is the preset button, so a
    // hasty Enter removes nothing.
    if (!selbst || antwort != QMessageBox::Yes) return;

    db.haendler_loeschen(domain);
    // Every box back to its stored default tick.
    _haendler_aufbauen(std::nullopt);
    _melden(t("{name} entfernt.", {{u"name", name}}));
}

}  // namespace marktvergleich
