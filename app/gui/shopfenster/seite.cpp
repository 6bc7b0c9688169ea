// The shop window's browser page and navigation: the page in the chosen profile, pop-ups kept
// in the one view, load reactions, the address line, the status line and the guide line, and
// the end of the window's work.
#include "shopfenster/shopfenster.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/url.h"
#include "browser/seite.h"
#include "db/domain.h"
#include "sprache/sprache.h"
#include "theme/statuszeile.h"
#include "webjs/produktdaten.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>

namespace shopfenster {

using sprache::t;

void ShopFenster::_browserseite_setzen(const QString& profilname) {
    if (!ansicht) return;
    QPointer<QWebEnginePage> alt = ansicht->page();
    auto* seite = static_cast<MarktBrowserSeite*>(
        browser::bedienseite(ansicht, profilname, browser::seitenklasse<MarktBrowserSeite>()));
    connect(seite, &MarktBrowserSeite::marktTrainingEreignis, this,
            basis::geschuetzt_als("ShopFenster._markttraining_ereignis",
                                  [this](const QVariantMap& ereignis) { _markttraining_ereignis(ereignis); }));
    // Shop scripts may open windows, so their pop-ups reach us as new-window requests.
    seite->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    connect(seite, &QWebEnginePage::newWindowRequested, this,
            basis::geschuetzt_als("ShopFenster._neues_browserfenster",
                                  [this](QWebEngineNewWindowRequest& anfrage) { _neues_browserfenster(anfrage); }));
    connect(seite, &QWebEnginePage::loadStarted, this, basis::geschuetzt_ohne_argumente("ShopFenster.laden", [this] {
                _browser_melden(t("Seite wird geladen …"));
            }));
    connect(seite, &QWebEnginePage::loadingChanged, this,
            basis::geschuetzt_als("ShopFenster._formularseite_neu", [this](const QWebEngineLoadingInfo& info) {
                // The engine's "cache miss": the page was the answer to a form, and is no more kept.
                constexpr int NICHT_IM_SPEICHER = -400;
                if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.errorCode() == NICHT_IM_SPEICHER)
                    _formularseite_neu(info.url());
                else if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && info.url() != _formular_neu_geladen)
                    _formular_neu_geladen.clear();
            }));
    connect(seite, &QWebEnginePage::loadFinished, this,
            basis::geschuetzt_als("ShopFenster._seite_geladen", [this](bool erfolg) { _seite_geladen(erfolg); }));
    ansicht->setPage(seite);
    // The view may have deleted its own default page already; the guard notices that.
    if (alt && alt.data() != seite) alt->deleteLater();
}

void ShopFenster::_neues_browserfenster(QWebEngineNewWindowRequest& anfrage) {
    QWebEnginePage* seite = ansicht ? ansicht->page() : nullptr;
    const QUrl ziel = anfrage.requestedUrl();
    // A pop-up of the shop (as a rule its login) replaces the view's content, in the same
    // profile; only web addresses are followed.
    if (!basis::ist_web_adresse(ziel.toString())) return;
    if (seite) {
        anfrage.openIn(seite);
        _browser_melden(t("Die Anmeldeseite wurde im selben Fenster geöffnet."));
        return;
    }
    if (ansicht) ansicht->setUrl(ziel);
}

void ShopFenster::_formularseite_neu(const QUrl& adresse) {
    if (_beendet || !ansicht || !basis::ist_web_adresse(adresse.toString())) return;
    if (_formular_neu_geladen == adresse) return;
    _formular_neu_geladen = adresse;
    _formularende_uebergehen = true;
    _browser_melden(t("Diese Seite war die Antwort auf ein abgeschicktes Formular (etwa eine Anmeldung). Kelvaro "
                      "schickt es nicht noch einmal ab und öffnet die Seite neu."));
    // After the engine's own end of the failed step, which follows at once.
    _spaeter(0, [this, adresse] {
        if (!_beendet && ansicht) ansicht->load(adresse);
    });
}

void ShopFenster::_seite_geladen(bool erfolg) {
    if (_beendet || !ansicht) return;
    // The form's answer opened anew in its place: its failed step is no failure of the page.
    if (std::exchange(_formularende_uebergehen, false) && !erfolg) return;
    if (!erfolg) {
        _browser_melden(t("Die Seite konnte nicht geladen werden. Händlerauswahl, Internetverbindung oder "
                          "Browserkennung prüfen."),
                        QStringLiteral("fehler"));
        return;
    }
    const QString domain = _seitendomain(ansicht->url());
    const QString shop = domain.isEmpty() ? t("Die Seite") : domain;
    // {shop} is filled before {name}.
    const QString text = t("{shop} ist im Profil „{name}“ geöffnet. Jetzt gegebenenfalls anmelden und den Markt "
                           "wählen; danach unten auf „Zugang bestätigen“ klicken. Achtung: Eine geänderte Marktauswahl "
                           "wird in diesem Profil sofort gespeichert. Soll der bisherige Markt erhalten bleiben, vorher "
                           "„Anderen Markt sicher testen“ verwenden.",
                           {{u"shop", shop}, {u"name", _aktuelles_profil()}});
    _browser_melden(text);

    _spaeter(250, [this] { _anmeldedaten_einfuellen(); });
    _spaeter(900, [this] { _anmeldedaten_einfuellen(); });

    if (_markttraining_aktiv) {
        // The copy's page puts the recorder into each document as it is made; running it again
        // here is a second safeguard and costs nothing, since the script installs itself once.
        const QString skript = _markttraining_skript();
        if (!skript.isEmpty() && ansicht->page()) ansicht->page()->runJavaScript(skript, webjs::DATEN_WELT);
    }

    if (_marktstapel) {
        // Stamped with batch and target: a late timer never acts on the next target.
        const int nummer = _marktstapel->nummer;
        const int fortschritt = _marktstapel_fortschritt();
        if (_marktstapel->phase == QLatin1String("laden"))
            _spaeter(550, [this, nummer, fortschritt] { _marktstapel_wiedergabe(nummer, fortschritt); });
        else if (_marktstapel->phase == QLatin1String("wiedergabe"))
            _spaeter(900, [this, nummer, fortschritt] { _marktstapel_pruefen(nummer, fortschritt); });
    }
}

void ShopFenster::_browser_url_geaendert(const QUrl& neu) {
    // A fresh page reports an empty address when it enters the view; keeping the line then
    // lets a profile change load the same address again in the new profile.
    if (adresse && !neu.isEmpty()) adresse->setText(neu.toString());
    if (_aktueller_login_host() != _anmeldedaten_host) _anmeldedaten_knopf_aktualisieren();
    if (!_markttraining_aktiv && !_marktstapel) _markttraining_status();
}

void ShopFenster::_browser_melden(const QString& text, const QString& art) {
    if (!browserstatus || !browsermeldung) return;
    theme::status_melden(browserstatus, browsermeldung, farben, text, art);
}

void ShopFenster::_oeffnen() {
    if (_beendet || !ansicht || !adresse) return;
    QString ziel = basis::trimmen(adresse->text());
    if (ziel.isEmpty() || ziel == QLatin1String("https://")) {
        const QString domain = shopwahl ? shopwahl->currentData().toString() : QString();
        if (domain.isEmpty()) {
            _browser_melden(t("Bitte zuerst einen Händler auswählen."), QStringLiteral("warnung"));
            return;
        }
        ziel = _shop_startadresse(domain);
        adresse->setText(ziel);
    }
    // Only an address without a scheme gets https:// in front ("HTTP://x" stays as typed);
    // one with another scheme ("file:///x") is no shop page and is not loaded.
    ziel = basis::adresse_ergaenzen(ziel);
    if (!basis::ist_web_adresse(ziel)) {
        _browser_melden(t("Nur http- und https-Adressen lassen sich öffnen."), QStringLiteral("warnung"));
        return;
    }
    const QUrl url(ziel);
    ansicht->setUrl(url);
    _spaeter(1200, [this] { _schritte_malen(3); });
}

QString schritte_html(int stufe, const theme::Palette& farben) {
    const QStringList texte{t("Markt wählen"), t("Händler öffnen und anmelden"), t("Zugang bestätigen")};
    QStringList teile;
    for (int n = 1; n <= texte.size(); ++n) {
        const QString& text = texte[n - 1];
        if (n < stufe)
            teile.append(QStringLiteral("<span style=\"color:") + farben.at(QStringLiteral("gut")) +
                         QStringLiteral("\">&#10003; ") + text + QStringLiteral("</span>"));
        else if (n == stufe)
            teile.append(QStringLiteral("<b>") + basis::ganz_anzeige(n) + QStringLiteral(". ") + text +
                         QStringLiteral("</b>"));
        else
            teile.append(QStringLiteral("<span style=\"color:") + farben.at(QStringLiteral("schrift_leise")) +
                         QStringLiteral("\">") + basis::ganz_anzeige(n) + QStringLiteral(". ") + text +
                         QStringLiteral("</span>"));
    }
    return teile.join(QStringLiteral("  &#8250;  "));
}

void ShopFenster::_schritte_malen(int stufe) {
    if (schrittzeile) schrittzeile->setText(schritte_html(stufe, farben));
}

void ShopFenster::_beenden() {
    if (_beendet) return;
    _beendet = true;
    ++_zugangspruefung_id;
    ++_marktstapel_nummer;
    _marktstapel.reset();
    _markttraining_aktiv = false;
    // Pending delays die with their context.
    delete _takt.data();
    if (ansicht) {
        ansicht->stop();
        QWebEnginePage* seite = ansicht->page();
        // No signal of the detached page or of the view reaches a window that is going away.
        if (seite) seite->disconnect(this);
        ansicht->setPage(nullptr);
        if (seite && seite->parent() == ansicht) seite->deleteLater();
    }
    if (!_markttraining_temp_profil.isEmpty()) _markttraining_temp_aufraeumen(false);
}

}  // namespace shopfenster
