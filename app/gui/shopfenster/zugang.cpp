// The shop window's access check: saving the browser state, the page diagnosis with its
// repetitions while the page still loads, and the verdict that records the access.
#include "shopfenster/shopfenster.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/url.h"
#include "basis/zeit.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "fenster/fenster.h"
#include "rueckfrage/rueckfrage.h"
#include "shopzugang/shopzugang.h"
#include "sprache/sprache.h"
#include "webjs/produktdaten.h"
#include "webjs/zugangsdiagnose.h"

#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace shopfenster {

using sprache::t;

namespace {

// Diagnoses of one check at most; the last one goes to the verdict whatever it shows.
constexpr int HOECHSTE_VERSUCHE = 7;
constexpr int WIEDERHOLUNG_MS = 800;
constexpr int SICHERN_MS = 350;

// A missing key, or one of another kind, counts as false.
bool wahr(const QVariantMap& diagnose, const char* schluessel) {
    const QVariant wert = diagnose.value(QLatin1String(schluessel));
    return wert.typeId() == QMetaType::Bool && wert.toBool();
}

QString text_von(const QVariantMap& diagnose, const char* schluessel) {
    const QVariant wert = diagnose.value(QLatin1String(schluessel));
    return wert.typeId() == QMetaType::QString ? wert.toString() : QString();
}

// An ISO 8601 date or date and time in the interface's form, the wall time as stored; any
// other text unchanged.
QString zeit_zeigen(const QString& zeit) {
    const QString gelesen = basis::trimmen(zeit);
    return basis::iso_lesen(gelesen) ? basis::gespeicherte_zeit_text(gelesen, u" ") : zeit;
}

// What the status line and the box say of the page that was judged: its domain, or its
// address when it has none.
QString seite_nennen(const QString& adresse) {
    const QString domain = basis::ist_web_adresse(adresse) ? db::domain_von(adresse) : QString();
    return domain.isEmpty() ? adresse.left(300) : domain;
}

}  // namespace

void ShopFenster::anmeldung_sichern() {
    if (_beendet) return;
    const QString name = _aktuelles_profil();
    const QString aktueller = _gezeigter_shop_domain();
    if (aktueller.isEmpty()) {
        _browser_melden(t("Zuerst oben einen Händler auswählen und öffnen."), QStringLiteral("warnung"));
        return;
    }
    if (btn_sichern) {
        btn_sichern->setEnabled(false);
        btn_sichern->setText(t("Zugang wird geprüft …"));
    }
    const int pruefung_id = ++_zugangspruefung_id;

    QPointer<ShopFenster> selbst(this);
    QVariantMap stand;
    try {
        const fenster::Sanduhr sanduhr;
        // Runs an event loop: the window may be closed, or a newer check started, meanwhile.
        browser::daten_sichern(SICHERN_MS);
        if (!selbst || pruefung_id != _zugangspruefung_id) return;
        stand.insert(QStringLiteral("eingerichtet"), browser::profil_eingerichtet(name));
    } catch (const std::exception& fehler) {
        if (!selbst || pruefung_id != _zugangspruefung_id) return;
        // The button must not stay disabled: the user can try again after the message.
        _zugangspruefung_abschliessen();
        const QString text =
            t("Der Browserzustand konnte nicht gespeichert werden. Der Zugang wurde nicht geprüft.") +
            QStringLiteral("\n\n") + basis::fehlertext(fehler);
        _browser_melden(text, QStringLiteral("fehler"));
        rueckfrage::warnung(this, t("Zugang nicht geprüft"), text);
        return;
    }
    _zugangsdiagnose_starten(pruefung_id, name, aktueller, stand, 1);
}

void ShopFenster::_zugangsdiagnose_starten(int pruefung_id, const QString& name, const QString& aktueller,
                                           const QVariantMap& stand, int versuch) {
    if (pruefung_id != _zugangspruefung_id || _beendet) return;
    QWebEnginePage* seite = ansicht ? ansicht->page() : nullptr;
    if (!seite) {
        // No page to ask: the same as a page that never answers.
        _zugangsdiagnose_erhalten(pruefung_id, name, aktueller, stand, versuch, QVariantMap());
        return;
    }
    QPointer<ShopFenster> selbst(this);
    seite->runJavaScript(
        webjs::ZUGANGSDIAGNOSE_JS, webjs::DATEN_WELT,
        basis::geschuetzt_als("ShopFenster._zugangsdiagnose_erhalten",
                              [selbst, pruefung_id, name, aktueller, stand, versuch](const QVariant& antwort) {
                                  if (!selbst) return;
                                  selbst->_zugangsdiagnose_erhalten(pruefung_id, name, aktueller, stand, versuch,
                                                                    webjs::zugangsdiagnose_lesen(antwort));
                              }));
}

void ShopFenster::_zugangsdiagnose_erhalten(int pruefung_id, const QString& name, const QString& aktueller,
                                            const QVariantMap& stand, int versuch, const QVariantMap& diagnose) {
    if (pruefung_id != _zugangspruefung_id || _beendet) return;
    if (!webjs::zugangsdiagnose_entscheidend(diagnose) && versuch < HOECHSTE_VERSUCHE) {
        _browser_melden(t("Die Produktseite lädt noch. Zugang wird erneut geprüft ({aktuell}/{gesamt}) …",
                          {{u"aktuell", basis::ganz_anzeige(versuch)}, {u"gesamt", basis::ganz_anzeige(HOECHSTE_VERSUCHE)}}),
                        QStringLiteral("hinweis"));
        _spaeter(WIEDERHOLUNG_MS, [this, pruefung_id, name, aktueller, stand, versuch] {
            _zugangsdiagnose_starten(pruefung_id, name, aktueller, stand, versuch + 1);
        });
        return;
    }
    _anmeldung_auswerten(name, aktueller, stand, diagnose);
}

void ShopFenster::_zugangspruefung_abschliessen() {
    if (!btn_sichern) return;
    btn_sichern->setEnabled(true);
    btn_sichern->setText(t("Zugang bestätigen"));
}

void ShopFenster::_anmeldung_auswerten(const QString& profilname, const QString& aktueller, const QVariantMap& stand,
                                       const QVariantMap& diagnose) {
    _zugangspruefung_abschliessen();
    const QString name = profilname.isEmpty() ? QStringLiteral("Standard") : profilname;
    QPointer<ShopFenster> selbst(this);

    // The verdict belongs to the shop whose page was judged. A page of another retailer (a
    // link followed, a pop-up) must neither confirm nor take back this shop's access.
    const QString seite = text_von(diagnose, "url");
    if (!seite.isEmpty()) {
        const QString gefragt = shopzugang::_zugang_domain(aktueller);
        const QString gezeigt =
            basis::ist_web_adresse(seite) ? shopzugang::_zugang_domain(db::domain_von(seite)) : QString();
        if (gefragt.isEmpty() || gezeigt.isEmpty() || !shopzugang::_zugang_verwandt(gezeigt, gefragt)) {
            const QString text =
                t("Die geprüfte Seite gehört nicht zu {shop}, sondern zu {seite}. Es wurde nichts gespeichert. Bitte "
                  "eine Seite von {shop} öffnen und den Zugang erneut bestätigen.",
                  {{u"shop", aktueller}, {u"seite", seite_nennen(seite)}});
            _browser_melden(text, QStringLiteral("warnung"));
            rueckfrage::warnung(this, t("Andere Seite geprüft"), text);
            return;
        }
    }

    const bool passwortfeld = wahr(diagnose, "passwortfeld");
    const bool loginhinweis = wahr(diagnose, "loginhinweis");
    const bool login_knopf = wahr(diagnose, "loginKnopf");
    const bool fehler = wahr(diagnose, "fehler");
    const bool abmelden = wahr(diagnose, "abmelden");
    const bool konto = wahr(diagnose, "kontoBestaetigt");
    const bool preis = wahr(diagnose, "preisSichtbar");

    const bool start_zugang = shopzugang::START_ZUGANGS_DOMAINS.contains(shopzugang::_zugang_domain(aktueller));
    const bool ausstehend =
        passwortfeld || loginhinweis || fehler || (start_zugang && login_knopf && !abmelden && !konto);

    if (ausstehend) {
        shopzugang::_shopzugang_setzen(db, aktueller, name, QString());
        _stand_zeigen();
        _schritte_malen(3);
        QString text = t("Die Anmeldung bei {shop} ist noch nicht abgeschlossen.", {{u"shop", aktueller}});
        if (fehler) text += t(" Die Seite meldet außerdem, dass die Anmeldung fehlgeschlagen ist.");
        text += QStringLiteral("\n\n") +
                t("Im Browser ist weiterhin ein Anmeldeformular oder der Hinweis „Bitte anmelden, um Preise zu sehen“ "
                  "sichtbar. Erst wenn dieser Hinweis verschwunden ist, kann Kelvaro die Anmeldung bestätigen.");
        _browser_melden(text, QStringLiteral("fehler"));
        rueckfrage::warnung(this, t("Anmeldung noch nicht abgeschlossen"), text);
        return;
    }

    const bool login_beleg = abmelden || konto;
    const bool preis_beleg = preis;
    QString frueher;
    std::optional<db::Zeile> nachweis;
    if (db) {
        frueher = shopzugang::zugangsstatus_von(shopzugang::_shopzugaenge_fuer(db, aktueller), name);
        nachweis = db->profil_preisnachweis(aktueller, name);
    }
    const bool frueher_beleg = !frueher.isEmpty() || nachweis.has_value();
    const bool bestaetigt = login_beleg || preis_beleg || frueher_beleg;

    if (!stand.value(QStringLiteral("eingerichtet")).toBool() && !bestaetigt) {
        shopzugang::_shopzugang_setzen(db, aktueller, name, QString());
        _stand_zeigen();
        _schritte_malen(3);
        const QString text = t("Für diesen Händler wurde noch kein Browserzustand gespeichert. Bitte anmelden, den "
                               "Markt wählen und danach erneut prüfen.");
        _browser_melden(text, QStringLiteral("warnung"));
        rueckfrage::information(this, t("Noch nichts gespeichert"), text);
        return;
    }

    if (login_beleg || preis_beleg)
        shopzugang::_shopzugang_setzen(db, aktueller, name,
                           login_beleg ? QStringLiteral("angemeldet") : QStringLiteral("geprueft"));
    else if (nachweis && frueher.isEmpty())
        shopzugang::_shopzugang_setzen(db, aktueller, name, QStringLiteral("geprueft"));
    // Otherwise the store stays as it is: an inconclusive page takes no recorded access back.

    _stand_zeigen();
    _schritte_malen(bestaetigt ? 4 : 3);

    QString urteil;
    if (login_beleg) {
        urteil = t("✓ {shop} ist dem Profil „{name}“ zugeordnet. Der gespeicherte Zustand (Anmeldung/Markt) wird "
                   "künftig für die zugewiesenen Artikel benutzt.",
                   {{u"shop", aktueller}, {u"name", name}});
    } else if (preis_beleg) {
        urteil = t("✓ Der Zugang zu {shop} ist im Profil „{name}“ geprüft: Ein Produktpreis ist sichtbar. Eine "
                   "Anmeldung ist auf dieser Seite nicht nachweisbar und wird deshalb auch nicht als Anmeldung "
                   "angezeigt.",
                   {{u"shop", aktueller}, {u"name", name}});
    } else if (frueher_beleg) {
        QString beleg;
        if (nachweis) {
            const QString zeit = zeit_zeigen(db::als_text((*nachweis)[u"zeitpunkt"]));
            beleg = t("ein erfolgreicher Produktpreisabruf vom {zeit}", {{u"zeit", zeit.isEmpty() ? t("früher") : zeit}});
        } else {
            beleg = t("eine frühere eindeutige Zugangsprüfung");
        }
        urteil = t("✓ Der Zugang zu {shop} im Profil „{name}“ bleibt bestätigt: {beleg}. Die gerade sichtbare Seite "
                   "lieferte beim Nachprüfen noch kein eindeutiges Ergebnis. Ein uneindeutiger Ladezustand setzt "
                   "einen belegten Zugang nicht zurück.",
                   {{u"shop", aktueller}, {u"name", name}, {u"beleg", beleg}});
    } else {
        urteil = t("Der Browserzustand unter „{name}“ wurde gespeichert, aber {shop} zeigt weder einen eindeutigen "
                   "Anmeldenachweis noch einen Produktpreis. Der Zugang bleibt deshalb als „nicht bestätigt“ markiert. "
                   "Öffnen Sie am besten eine Produktseite mit Preis und prüfen Sie danach erneut.",
                   {{u"name", name}, {u"shop", aktueller}});
    }
    _browser_melden(urteil, bestaetigt ? QStringLiteral("gut") : QStringLiteral("warnung"));

    QString details = t("Geprüft wurde die aktuell sichtbare Seite im Profil „{name}“.", {{u"name", name}});
    const QString titel = text_von(diagnose, "titel");
    if (!titel.isEmpty()) details += QStringLiteral("\n") + t("Seitentitel: ") + titel.left(160);
    if (!seite.isEmpty()) details += QStringLiteral("\n") + t("Adresse: ") + seite.left(300);

    if (!bestaetigt) {
        rueckfrage::warnung(this, t("Zugang nicht bestätigt"), urteil + QStringLiteral("\n\n") + details);
        return;
    }

    QList<qint64> andere;
    if (db && !aktueller.isEmpty()) {
        for (const db::Zeile& artikel : db->artikel_mit_domain(aktueller)) {
            if (db::Datenbank::profil_von(artikel) == name) continue;
            if (const std::optional<qint64> id = db::als_ganz(artikel[u"id"])) andere.append(*id);
        }
    }

    rueckfrage::Meldung box;
    box.art = rueckfrage::Art::information;
    box.titel = t("Zugang geprüft");
    box.text = urteil;
    if (andere.isEmpty()) {
        box.informativ = details;
        rueckfrage::dienst().meldung(this, box);
        return;
    }
    const qint64 zahl = andere.size();
    box.informativ = details + QStringLiteral("\n\n") +
                     sprache::t_n("Es gibt {n} Artikel bei {shop}, der noch über einen anderen Markt abgefragt wird. "
                                  "Soll er künftig „{name}“ benutzen?",
                                  "Es gibt {n} Artikel bei {shop}, die noch über einen anderen Markt abgefragt werden. "
                                  "Sollen sie künftig „{name}“ benutzen?",
                                  zahl, {{u"shop", aktueller}, {u"name", name}});
    box.eigene_knoepfe = {{t("Ja, diese Artikel zuweisen"), QMessageBox::AcceptRole},
                          {t("Nein, so lassen"), QMessageBox::RejectRole}};
    box.eigene_vorgabe = 1;
    const int gewaehlt = rueckfrage::dienst().meldung_wahl(this, box);
    if (!selbst || _beendet || gewaehlt != 0) return;

    try {
        db->artikel_profil_setzen(andere, name);
    } catch (const std::exception& fehler_beim_zuweisen) {
        rueckfrage::warnung(this, t("Nicht zugewiesen"),
                            t("Die Artikel konnten dem Profil „{name}“ nicht zugewiesen werden.", {{u"name", name}}) +
                                QStringLiteral("\n\n") + basis::fehlertext(fehler_beim_zuweisen));
        return;
    }
    zugewiesen = static_cast<int>(andere.size());
    // The state line counts the profile's articles.
    _stand_zeigen();
    _browser_melden(urteil + QStringLiteral("\n") +
                        sprache::t_n("Zusätzlich wurde {n} Artikel diesem Profil zugewiesen.",
                                     "Zusätzlich wurden {n} Artikel diesem Profil zugewiesen.", zahl),
                    QStringLiteral("gut"));
    rueckfrage::information(this, t("Zugewiesen"),
                            sprache::t_n("{n} Artikel wird künftig über „{name}“ abgefragt.",
                                         "{n} Artikel werden künftig über „{name}“ abgefragt.", zahl, {{u"name", name}}));
}

}  // namespace shopfenster
