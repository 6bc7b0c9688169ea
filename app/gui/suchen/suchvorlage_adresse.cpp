// Learning the search address: the shop's start page is opened, the user searches there for
// the probe word, and the address of the result page is taken over with the word replaced
// by "{suche}". The example search checks an address, or loads the start page of kind
// "feld". Only http and https addresses are loaded.
#include "suchen/suchvorlage_dialog.h"

#include "basis/text.h"
#include "basis/url.h"
#include "haendler/suchadresse.h"
#include "sprache/sprache.h"

#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QWebEngineView>

namespace suchen {

using sprache::t;

namespace {

// Square brackets in an authority must enclose an IPv6 address, as a URL parser demands.
bool klammern_gueltig(const QString& netzort) {
    const qsizetype auf = netzort.indexOf(u'[');
    const qsizetype zu = netzort.indexOf(u']');
    if (auf < 0 && zu < 0) return true;
    if (auf < 0 || zu < auf || netzort.indexOf(u'[', auf + 1) >= 0 || netzort.indexOf(u']', zu + 1) >= 0) return false;
    QHostAddress adresse;
    return adresse.setAddress(netzort.mid(auf + 1, zu - auf - 1)) &&
           adresse.protocol() == QAbstractSocket::IPv6Protocol;
}

QString nur_web(const QString& adresse) {
    return t("Nur http- und https-Adressen lassen sich laden: „{adresse}“", {{u"adresse", adresse}});
}

}  // namespace

QString startadresse(const QString& eingabe, const QString& domain) {
    const QString text = basis::trimmen(eingabe);
    if (!text.isEmpty()) {
        const qsizetype platz = haendler::platzhalter_stelle(text);
        QString vorne = platz < 0 ? text : text.left(platz);
        if (!vorne.contains(QStringLiteral("://"))) vorne.prepend(QStringLiteral("https://"));
        const basis::UrlTeile teile = basis::url_teilen(vorne);
        if (!teile.netzort.isEmpty() && klammern_gueltig(teile.netzort))
            return (teile.schema.isEmpty() ? QStringLiteral("https") : teile.schema) + QStringLiteral("://") +
                   teile.netzort;
    }
    return QStringLiteral("https://www.") + domain;
}

std::optional<QString> adresse_lernen(const QString& adresse, const QString& wort) {
    if (wort.isEmpty()) return std::nullopt;
    const QString formen[] = {
        basis::form_kodieren(wort),
        basis::prozent_kodieren(wort, u"/"),
        wort,
        QString(wort).replace(u' ', u'+'),
        QString(wort).replace(u' ', QStringLiteral("%20")),
        QString(wort).replace(u' ', u'-'),
    };
    for (const QString& form : formen)
        if (adresse.contains(form)) return QString(adresse).replace(form, haendler::platzhalter_gezeigt());
    return std::nullopt;
}

void SuchvorlageDialog::shop_oeffnen() {
    const QString start = startadresse(feld_url->text(), domain);
    if (!basis::ist_web_adresse(start)) {
        _melden(nur_web(start), QStringLiteral("warnung"));
        return;
    }
    QString wort = basis::trimmen(feld_probewort->text());
    if (wort.isEmpty()) wort = t("ananas");
    _beispiel = Beispiel::keins;
    _melden(t(u"{adresse} wird geöffnet. Dort nach „{wort}“ suchen und danach auf „Adresse übernehmen“ drücken.",
              {{u"adresse", start}, {u"wort", wort}}));
    _laden(start);
}

void SuchvorlageDialog::adresse_uebernehmen() {
    const QString adresse = ansicht->url().toString();
    const QString wort = basis::trimmen(feld_probewort->text());
    if (adresse.isEmpty() || adresse == QLatin1String("about:blank")) {
        _melden(t("Es ist noch keine Seite geladen."), QStringLiteral("warnung"));
        return;
    }
    // The engine's own pages, data: and the like are no search address.
    if (!basis::ist_web_adresse(adresse)) {
        _melden(nur_web(adresse), QStringLiteral("warnung"));
        return;
    }
    if (wort.isEmpty()) {
        _melden(t("Bitte oben den Begriff eintragen, nach dem gesucht wurde."), QStringLiteral("warnung"));
        return;
    }
    const std::optional<QString> gelernt = adresse_lernen(adresse, wort);
    if (!gelernt) {
        _melden(t(u"„{wort}“ kommt in der Adresse nicht vor:\n{adresse}\n\nEntweder wurde nach etwas anderem gesucht, "
                  u"oder der Händler verrät den Suchbegriff nicht in der Adresse. Dann oben die Suchart „über das "
                  u"Suchfeld des Händlers“ wählen.",
                  {{u"wort", wort}, {u"adresse", adresse}}),
                QStringLiteral("warnung"));
        return;
    }
    feld_url->setText(*gelernt);
    _melden(t("Adresse übernommen. Jetzt unten den Titel eines Suchergebnisses markieren."), QStringLiteral("gut"));
    for (QPushButton* k : std::as_const(knoepfe)) k->setEnabled(true);
}

void SuchvorlageDialog::beispiel_laden() {
    const QString eingabe = basis::trimmen(feld_url->text());
    if (eingabe.isEmpty()) {
        _melden(t("Bitte zuerst eine Adresse eintragen."), QStringLiteral("warnung"));
        return;
    }
    if (art() == QLatin1String("feld")) {
        const QString adresse = basis::adresse_ergaenzen(eingabe);
        if (!basis::ist_web_adresse(adresse)) {
            _melden(nur_web(adresse), QStringLiteral("warnung"));
            return;
        }
        feld_url->setText(adresse);
        // With a complete template the start page is followed by a search through the
        // marked field, so the template is tried as the competitor search will use it.
        const bool vollstaendig =
            !suchfeld_selektor.isEmpty() && !karte.isEmpty() && !felder.value(QStringLiteral("titel_selektor")).isEmpty();
        _beispiel = vollstaendig ? Beispiel::startseite : Beispiel::keins;
        _melden(t("Startseite wird geladen …"));
        _laden(adresse);
        return;
    }
    if (!haendler::hat_platzhalter(eingabe)) {
        _melden(t("In der Adresse fehlt der Platzhalter {suche}. Bitte den Suchbegriff in der Adresse durch {suche} "
                  "ersetzen.",
                  {{u"suche", haendler::platzhalter_gezeigt()}}),
                QStringLiteral("warnung"));
        return;
    }
    const QString adresse = basis::adresse_ergaenzen(eingabe);
    const QString ziel =
        haendler::platzhalter_fuellen(adresse, basis::form_kodieren(QString::fromLatin1(BEISPIELBEGRIFF)));
    if (!basis::ist_web_adresse(ziel)) {
        _melden(nur_web(adresse), QStringLiteral("warnung"));
        return;
    }
    if (adresse != eingabe) feld_url->setText(adresse);
    _beispiel = Beispiel::keins;
    _melden(t("Beispielsuche wird geladen …"));
    _laden(ziel);
}

}  // namespace suchen
