// The shop window's use of stored web logins: when they may be used, the login host of the
// shown page, the login button and its info line, the login dialog, and filling a stored login
// into the page's visible form (never submitted).
#include "shopfenster/shopfenster.h"

#include "anmeldedaten/anmeldedaten.h"
#include "anmeldedaten_dialoge/anmeldedialog.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "webjs/anmeldung_fuellen.h"
#include "webjs/produktdaten.h"
#include "wege/wege.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <optional>

namespace shopfenster {

using sprache::t;

bool ShopFenster::_anmeldedaten_erlaubt() {
    return db && db->einstellung(QStringLiteral("web_anmeldedaten_aktiv"), QStringLiteral("0")) == QLatin1String("1");
}

bool ShopFenster::_anmeldedaten_aktiv() { return _anmeldedaten_erlaubt() && anmeldedaten::verfuegbar(); }

QString ShopFenster::_aktueller_login_host() {
    // An ended window has detached its page; asking the view then would make a new one.
    if (_beendet || !ansicht) return QString();
    return anmeldedaten::host_normalisieren(ansicht->url().host());
}

void ShopFenster::_anmeldedaten_knopf_aktualisieren() {
    if (!btn_anmeldedaten) return;
    // The store is asked once: on Linux every question is a call to the session bus.
    const bool verfuegbar = anmeldedaten::verfuegbar();
    const bool aktiv = verfuegbar && _anmeldedaten_erlaubt();
    const QString host = _aktueller_login_host();
    _anmeldedaten_host = host;
    // The setting takes no part: with it off the button explains itself when clicked.
    btn_anmeldedaten->setEnabled(db && verfuegbar && !host.isEmpty());

    QString hinweis;
    if (!verfuegbar)
        hinweis = t("Der {speicher} ist nicht verfügbar.", {{u"speicher", anmeldedaten::speichername()}});
    else if (!aktiv)
        hinweis = wege::erreichbar(wege::Ziel::einstellungen)
                      ? t("Zuerst unter Einstellungen → Erweitert ausdrücklich erlauben.")
                      : t("Das Speichern von Login-Daten ist nicht freigegeben; die Freigabe ist in dieser "
                          "Programmversion noch nicht verfügbar.");
    else if (host.isEmpty())
        hinweis = t("Zuerst die Anmeldeseite des Händlers öffnen.");
    else
        hinweis = t("Sicher für die exakte Login-Domain {domain} und das aktuell gewählte Marktprofil speichern. "
                    "Das Formular wird niemals automatisch abgesendet.",
                    {{u"domain", host}});
    btn_anmeldedaten->setToolTip(hinweis);

    if (anmeldedaten_info) {
        QString profil_id;
        try {
            if (db) profil_id = db->profil_ordner(_aktuelles_profil());
        } catch (const basis::Eingabefehler&) {
            // A damaged profile record names no folder: no stored login can belong to it.
        }
        anmeldedaten_info->setText(anmeldedaten::status_text(profil_id, host, aktiv));
    }
}

void ShopFenster::_anmeldedaten_oeffnen() {
    if (_beendet) return;
    if (!_anmeldedaten_aktiv()) {
        rueckfrage::information(
            this, t("Anmeldedaten nicht aktiviert"),
            wege::erreichbar(wege::Ziel::einstellungen)
                ? t("Aktivieren Sie die sichere Speicherung zuerst unter Einstellungen → Erweitert.")
                : t("Die sichere Speicherung ist nicht freigegeben. Die Freigabe gehört zu den Einstellungen, die "
                    "in dieser Programmversion noch nicht verfügbar sind."));
        return;
    }
    const QString host = _aktueller_login_host();
    if (host.isEmpty()) {
        rueckfrage::information(this, t("Keine Login-Domain"),
                                t("Öffnen Sie zuerst die tatsächliche Anmeldeseite des Händlers und versuchen Sie es "
                                  "dort erneut."));
        return;
    }
    const QString profilname = _aktuelles_profil();
    const QString profil_id = db->profil_ordner(profilname);

    // On the heap: the window (its parent) may be closed and deleted while the dialog runs,
    // and takes the dialog with it.
    QPointer<ShopFenster> selbst(this);
    QPointer<anmeldedaten_dialoge::AnmeldedatenDialog> dialog =
        new anmeldedaten_dialoge::AnmeldedatenDialog(profil_id, profilname, host, this);
    const int ergebnis = dialog->exec();
    const bool gespeichert = dialog && ergebnis == QDialog::Accepted && dialog->gespeichert();
    delete dialog.data();
    if (!selbst || _beendet) return;

    _anmeldedaten_knopf_aktualisieren();
    if (!gespeichert) return;
    _browser_melden(t("Anmeldedaten wurden sicher im {speicher} gespeichert. Sie werden nur auf dieser "
                      "Login-Domain eingefügt und nie automatisch abgesendet.",
                      {{u"speicher", anmeldedaten::speichername()}}),
                    QStringLiteral("gut"));
    _anmeldedaten_einfuellen();
}

void ShopFenster::_anmeldedaten_einfuellen() {
    if (_beendet) return;
    if (!_anmeldedaten_aktiv()) return;
    const QString host = _aktueller_login_host();
    if (host.isEmpty()) return;
    // Logins go only to the origin they are stored for: https, the exact host and its default
    // port (another port is another server). The script checks the same again in the page,
    // which may have moved on by the time it runs.
    const QUrl seitenadresse = ansicht->url();
    if (seitenadresse.scheme() != QLatin1String("https") || seitenadresse.port(443) != 443) return;
    QWebEnginePage* seite = ansicht->page();
    if (!seite) return;

    const QString profil_id = db->profil_ordner(_aktuelles_profil());
    std::optional<anmeldedaten::Anmeldung> anmeldung;
    try {
        anmeldung = anmeldedaten::laden(profil_id, host);
    } catch (const basis::Laufzeitfehler&) {
        return;  // the info line shows the store's state
    } catch (const basis::Eingabefehler&) {
        return;
    }
    if (!anmeldung) return;
    QString skript = webjs::anmeldung_fuellen_js(host, anmeldung->benutzer, anmeldung->passwort);
    // From here on only the script holds the login.
    anmeldung->passwort.fill(QChar(u'\0'));
    anmeldung.reset();

    QPointer<ShopFenster> selbst(this);
    seite->runJavaScript(skript, webjs::DATEN_WELT,
                         basis::geschuetzt_als("ShopFenster.eingefuegt", [selbst](const QVariant& anzahl) {
                             if (selbst) selbst->eingefuegt(anzahl);
                         }));
    skript.fill(u' ');
}

void ShopFenster::eingefuegt(const QVariant& anzahl) {
    if (_beendet) return;
    if (webjs::anmeldung_fuellen_lesen(anzahl) <= 0) return;
    _browser_melden(t("Anmeldedaten wurden aus dem {speicher} eingefügt. Bitte prüfen und die Anmeldung selbst "
                      "absenden.",
                      {{u"speicher", anmeldedaten::kurzname()}}),
                    QStringLiteral("warnung"));
}

}  // namespace shopfenster
