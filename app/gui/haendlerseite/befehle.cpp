// The retailer page's commands: the next-step button, the context menu with the removal of
// one entry, adding retailers and the two template entry points.
#include "haendlerseite/haendlerseite.h"

#include "basis/anzeige.h"
#include "haendler/markt.h"
#include "layouthilfe/layouthilfe.h"
#include "rueckfrage/rueckfrage.h"
#include "suchen/suchvorlage_dialog.h"

#include "db/datenbank.h"
#include "db/domain.h"
#include "db/zeilen.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

using sprache::t;

namespace haendlerseite {

namespace {

// Holds a replacement for the search template dialog, set through suchvorlage_oeffnen_setzen().
// While it is empty, shopsuchvorlage_bearbeiten() opens the built-in dialog.
SuchvorlageOeffnen& suchvorlage_oeffnen() {
    static SuchvorlageOeffnen oeffnen;
    return oeffnen;
}

// The entry record's count; a missing or unreadable one counts as 0.
int anzahl_von(const QVariantMap& eintrag) {
    bool ok = false;
    const int n = eintrag.value(QStringLiteral("artikel")).toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

void suchvorlage_oeffnen_setzen(SuchvorlageOeffnen oeffnen) { suchvorlage_oeffnen() = std::move(oeffnen); }

// --- Next set-up step.

std::map<QString, std::pair<QString, QString>> Haendlerseite::_schrittworte() const {
    // The keys are the step names _naechster_schritt() hands out; a renamed one must change in
    // both places. "anmelden" has to stay, since the step button falls back to it and the fill
    // quotes its caption in the access hint.
    return {
        {QStringLiteral("anmelden"),
         {t("Zugang prüfen"), t("Öffnet den Händler im eingebauten Browser. Wählen Sie den Markt und melden Sie sich an, "
                                "falls der Händler es verlangt. Öffnen Sie eine Produktseite mit Preis und bestätigen Sie "
                                "danach den Zugang.")}},
        {QStringLiteral("preisstelle"),
         {t("Preisstelle festlegen"), t("Zeigen Sie einmal, wo auf einer Artikelseite dieses Händlers der Preis steht. "
                                        "Danach gilt das für alle Artikel dieses Händlers.")}},
        {QStringLiteral("suche"),
         {t("Suche einrichten"), t("Freiwillig: Wenn das Programm auch bei diesem Händler suchen können soll, führen Sie "
                                   "eine Suche einmal vor.")}},
        {QStringLiteral("fertig"),
         {t("Händler öffnen"), t("Alles eingerichtet. Der Knopf öffnet den Händler, etwa um eine abgelaufene Anmeldung zu "
                                 "erneuern.")}},
    };
}

// Without a selected retailer, or with one the last fill did not know, the step stays empty, finds
// no caption and ends at "anmelden".
void Haendlerseite::_schrittknopf_beschriften() {
    QPushButton* knopf = a_.schrittknopf ? a_.schrittknopf() : nullptr;
    if (!knopf) return;
    const std::optional<QString> wirt = gewaehlter_shop();
    QString schritt;
    if (wirt) {
        const auto stand = _shopstand.find(*wirt);
        if (stand != _shopstand.end()) schritt = stand->second.schritt;
    }
    const auto worte = _schrittworte();
    auto eintrag = worte.find(schritt);
    if (eintrag == worte.end()) eintrag = worte.find(QStringLiteral("anmelden"));
    knopf->setText(eintrag->second.first);
    knopf->setToolTip(theme::fremdtext_tooltip(eintrag->second.second));
    // Locked without a retailer and while a retailer window is open; a missing callback counts as
    // no open window.
    knopf->setEnabled(wirt.has_value() && !(a_.shop_oeffnet && a_.shop_oeffnet()));
    layouthilfe::_breite_sichern(knopf);
}

// Follows the same step the button shows, taken from the state of the last fill. Both "anmelden"
// and "fertig" end in opening the retailer, because renewing an expired login is the same action
// as the first check.
void Haendlerseite::shopschritt_ausfuehren() {
    const std::optional<QString> wirt = gewaehlter_shop();
    QString schritt = QStringLiteral("anmelden");
    if (wirt) {
        const auto stand = _shopstand.find(*wirt);
        if (stand != _shopstand.end() && !stand->second.schritt.isEmpty()) schritt = stand->second.schritt;
    }
    if (schritt == QLatin1String("preisstelle"))
        shopvorlage_bearbeiten();
    else if (schritt == QLatin1String("suche"))
        shopsuchvorlage_bearbeiten();
    else if (a_.shop_oeffnen)
        a_.shop_oeffnen();
}

// --- Context menu and removal.

void Haendlerseite::shopmenue_zeigen(const QPoint& punkt) {
    // rowAt() gives -1 below the last row, where there is nothing to act on.
    const int zeile = shoptabelle->rowAt(punkt.y());
    if (zeile < 0) return;
    // The open command is called without a retailer, so the clicked row becomes the selection
    // first.
    shoptabelle->selectRow(zeile);
    QTableWidgetItem* zelle = shoptabelle->item(zeile, 0);
    if (!zelle) return;
    const QString wirt = zelle->data(Qt::UserRole).toString();
    // The rows written by _shopkindzeile() carry this second value; a retailer's own row leaves it
    // invalid and gets the menu for folding and opening.
    const QVariant daten = zelle->data(Qt::UserRole + 1);

    QMenu menue(a_.eltern);
    if (!daten.isValid()) {
        QAction* umklappen =
            menue.addAction(_offene_shops.contains(wirt) ? t("Einträge zuklappen") : t("Einträge anzeigen"));
        menue.addSeparator();
        QAction* oeffnen = menue.addAction(t("Öffnen und anmelden"));
        QAction* gewaehlt = rueckfrage::dienst().menue(&menue, shoptabelle->viewport()->mapToGlobal(punkt));
        if (gewaehlt == umklappen)
            shop_umklappen(zeile, 0);
        else if (gewaehlt == oeffnen && a_.shop_oeffnen)
            a_.shop_oeffnen();
        return;
    }
    const QVariantMap eintrag = daten.toMap();
    // The name is outside text: a "&" in it must not become a shortcut mark.
    QString name = eintrag.value(QStringLiteral("name")).toString();
    // Just this copy is changed: "A&B" becomes "A&&B" for the menu, while the entry goes to
    // shopeintrag_entfernen() with its plain name, which is compared with the stored profile names
    // there.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* entfernen = menue.addAction(t("„{name}“ entfernen …", {{u"name", name}}));
    if (rueckfrage::dienst().menue(&menue, shoptabelle->viewport()->mapToGlobal(punkt)) == entfernen)
        shopeintrag_entfernen(wirt, eintrag);
}

// Refuses, asks, changes the database and refreshes, in that order. The entry map comes from the
// last fill and its "art" picks the branch: "markt", "preisstelle", and anything else is treated
// as the search set-up.
void Haendlerseite::shopeintrag_entfernen(const QString& wirt, const QVariantMap& eintrag) {
    const QString art = eintrag.value(QStringLiteral("art")).toString();
    const int anzahl = anzahl_von(eintrag);
    const QString name = eintrag.value(QStringLiteral("name")).toString();
    const QString zahl = basis::ganz_anzeige(anzahl);

    // Sources without a profile name count as "Standard", and removing another assignment moves
    // its sources there, so this one has no place to fall back to.
    if (art == QLatin1String("markt") && name == QLatin1String("Standard")) {
        rueckfrage::information(a_.eltern, t("Markt / Anmeldung"),
                                t("„Standard“ lässt sich nicht entfernen – es ist der Zustand, auf den alles "
                                  "zurückfällt."));
        return;
    }

    QString frage;
    if (art == QLatin1String("markt")) {
        frage = t("Zuweisung „{name}“ für {shop} entfernen?\n\n", {{u"name", name}, {u"shop", wirt}}) +
                (anzahl != 0 ? sprache::t_n("{n} Artikel dieses Händlers läuft darüber und fällt auf „Standard“ zurück.",
                                            "{n} Artikel dieses Händlers laufen darüber und fallen auf „Standard“ zurück.",
                                            anzahl, {{u"n", zahl}})
                             : t("Kein Artikel dieses Händlers läuft darüber.")) +
                QLatin1Char('\n') +
                t("Die Anmeldung „{name}“ selbst bleibt erhalten und kann anderen Händlern weiter dienen. Ganz löschen "
                  "können Sie sie im Bereich „Märkte / Anmeldungen“.",
                  {{u"name", name}});
    } else if (art == QLatin1String("preisstelle")) {
        frage = t("Preisstelle für „{name}“ entfernen?\n\n", {{u"name", name}}) +
                (anzahl != 0 ? sprache::t_n("{n} Artikel dieses Händlers nutzt sie.", "{n} Artikel dieses Händlers nutzen sie.",
                                            anzahl, {{u"n", zahl}})
                             : t("Kein Artikel nutzt sie derzeit.")) +
                QLatin1Char('\n') +
                t("Bereits eingerichtete Artikel behalten ihre Felder. Neue Artikel dieses Händlers müssten die Preisstelle "
                  "wieder einzeln bekommen.");
    } else {
        frage = t("Sucheinrichtung für „{name}“ entfernen?\n\n", {{u"name", name}}) +
                t("Das Programm kann diesen Händler danach nicht mehr von sich aus durchsuchen. Preise werden weiterhin "
                  "abgefragt.");
    }
    // No is the preselected answer, and whatever is not a Yes leaves the database as it was.
    if (rueckfrage::frage(a_.eltern, t("Entfernen"), frage, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
        QMessageBox::Yes)
        return;

    if (art == QLatin1String("markt")) {
        // The profile move and the release are one change: both or neither.
        QList<qint64> ids;
        // The sources are looked up afresh instead of relying on the count in the question. With
        // "Nord" to be removed, a source of this retailer on "Nord" is collected; one with an
        // empty profile reads as "Standard" and stays, as does one on "Nord" at another retailer.
        for (const db::Zeile& artikel : db_.alle_artikel()) {
            if (db::domain_von(db::text_oder(artikel, u"url")) != wirt) continue;
            QString profil = db::Datenbank::profil_von(artikel);
            if (profil.isEmpty()) profil = QStringLiteral("Standard");
            if (profil == name) ids << db::ganz_oder(artikel, u"id");
        }
        {
            // abschliessen() must stay the last step: an exception from either write leaves the
            // block before it. Without sources to move, the release alone is written.
            db::Arbeitseinheit einheit(db_.con);
            if (!ids.isEmpty()) db_.artikel_profil_setzen(ids, QStringLiteral("Standard"));
            db_.zuordnung_loesen(wirt, name);
            einheit.abschliessen();
        }
        _profilstand_verwerfen();
        QString text = t("Zuordnung von {shop} zu „{name}“ entfernt – die Anmeldung „{name}“ selbst bleibt erhalten.");
        text.replace(QStringLiteral("{name}"), name);
        text.replace(QStringLiteral("{shop}"), wirt);
        _melden(text);
    } else if (art == QLatin1String("preisstelle")) {
        db_.vorlage_loeschen(wirt);
        _melden(t("Preisstelle für {name} entfernt.", {{u"name", wirt}}));
    } else {
        db_.suchvorlage_loeschen(wirt);
        _melden(t("Sucheinrichtung für {name} entfernt.", {{u"name", wirt}}));
    }
    // The removal can change what the window's other lists show, so they reload before this page;
    // both callbacks may be unset.
    if (a_.filterlisten_fuellen) a_.filterlisten_fuellen();
    if (a_.tabelle_laden) a_.tabelle_laden();
    shopliste_laden();
}

// --- Adding retailers and the template entry points.

void Haendlerseite::haendler_hinzufuegen() {
    // The flag is up while onboarding_oeffnen() runs, so a second call that arrives meanwhile
    // returns at once instead of opening the selection twice.
    if (_haendler_hinzu_offen) return;
    if (!a_.onboarding_oeffnen) {
        rueckfrage::noch_nicht_gebaut(a_.eltern, t("Händler hinzufügen"));
        return;
    }
    _haendler_hinzu_offen = true;
    bool uebernommen = false;
    try {
        const QString land = haendler::land_aktiv(db_);
        uebernommen = a_.onboarding_oeffnen(land);
    } catch (...) {
        // Without this reset an exception would leave the flag up and lock the command for as long
        // as the page lives.
        _haendler_hinzu_offen = false;
        throw;
    }
    _haendler_hinzu_offen = false;
    try {
        shopliste_laden();
    } catch (const std::exception&) {
        // The choice is stored; a failed reload must not hide the result.
    }
    _melden(uebernommen ? t("Empfohlene Händler aktualisiert. Im Marktvergleich („Suchen“) stehen sie sofort bereit; in "
                            "dieser Liste erscheinen sie, sobald ein Artikel bei ihnen angelegt ist.")
                        : t("Händlerauswahl unverändert."));
}

void Haendlerseite::shopvorlage_bearbeiten() {
    const std::optional<QString> wirt = gewaehlter_shop();
    // No selection is allowed here and passed on as an empty text, unlike the search set-up below.
    if (a_.vorlagen_verwalten) a_.vorlagen_verwalten(wirt.value_or(QString()));
    shopliste_laden();
}

void Haendlerseite::shopsuchvorlage_bearbeiten() {
    const std::optional<QString> wirt = gewaehlter_shop();
    if (!wirt || wirt->isEmpty()) {
        _melden(t("Bitte zuerst einen Händler auswählen."));
        return;
    }
    // Both ways are followed by a reload, since neither result is looked at and the retailer's
    // next step may have changed.
    if (suchvorlage_oeffnen()) {
        suchvorlage_oeffnen()(db_, *wirt, a_.eltern);
    } else {
        suchen::SuchvorlageDialog dialog(db_, *wirt, a_.eltern);
        dialog.exec();
    }
    shopliste_laden();
}

}  // namespace haendlerseite
