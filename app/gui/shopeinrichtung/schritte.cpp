// The wizard's set-up steps: the step guide, choosing a retailer, opening its shop, taking the
// search address over from the address line, the set-up by hand, skipping, and moving on.
#include "shopeinrichtung/assistent.h"

#include "basis/anzeige.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "haendler/katalog.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWebEnginePage>

namespace shopeinrichtung {

using sprache::t;

namespace {

const QString PLATZHALTER = QStringLiteral("{suche}");

// The ways a shop may have written the term into its address, in the order they are tried.
QStringList formen(const QString& begriff) {
    return {
        basis::form_kodieren(begriff),
        basis::prozent_kodieren(begriff, u"/"),
        begriff,
        QString(begriff).replace(u' ', u'+'),
        QString(begriff).replace(u' ', QStringLiteral("%20")),
        QString(begriff).replace(u' ', u'-'),
        begriff.toLower(),
        begriff.toUpper(),
    };
}

struct Aussehen {
    const char* zeichen;
    const char* rolle;
    const char* gewicht;
};

Aussehen aussehen(int nummer, int stufe) {
    if (nummer < stufe) return {"✓", "gut", "400"};
    if (nummer == stufe) return {"▶", "akzent", "600"};
    return {"○", "schrift_leise", "400"};
}

}  // namespace

Ableitung muster_ableiten(const QString& adresse, const QString& begriff, const QString& domain) {
    Ableitung ergebnis;
    const int doppelpunkt = adresse.indexOf(u':');
    if (!basis::ist_web_adresse(adresse) || !basis::host_gehoert_zu(basis::url_host(adresse), domain) ||
        QStringView(adresse).mid(doppelpunkt, 3) != u"://") {
        ergebnis.art = Ableitung::Art::fremde_adresse;
        return ergebnis;
    }
    if (begriff.isEmpty()) return ergebnis;
    // Scheme, host and port stay as read: a term that also stands in the host name ("milch"
    // in "milchhof.de") must not turn the shop's own name into the placeholder.
    const int anfang = doppelpunkt + 3 + int(basis::url_teilen(adresse).netzort.size());
    const QString kopf = adresse.left(anfang);
    const QString rest = adresse.mid(anfang);
    for (const QString& form : formen(begriff)) {
        if (form.isEmpty() || !rest.contains(form)) continue;
        ergebnis.art = Ableitung::Art::muster;
        ergebnis.muster = kopf + QString(rest).replace(form, PLATZHALTER);
        return ergebnis;
    }
    return ergebnis;
}

void EinrichtungsAssistent::_stufe_setzen(int stufe) {
    _stufe = stufe;
    const std::optional<QString> domain = _domain();
    const QString name = domain ? haendler::anzeigename(*domain) : QString();
    const QString texte[4] = {
        t("{shop} öffnen. Dabei den Cookie-Hinweis bestätigen – und falls der Händler eine Anmeldung verlangt, sich "
          "anmelden.",
          {{u"shop", name}}),
        t("Beim Händler ganz normal nach „{begriff}“ suchen, so wie Sie es immer tun. Die Trefferliste muss unten zu sehen "
          "sein.",
          {{u"begriff", _begriff()}}),
        t("„Suche übernehmen“ drücken. Das Programm liest aus der Adresszeile ab, wie dieser Händler seine Suche aufruft."),
        t("„Prüfen“ drücken. Erst wenn die Probesuche Treffer bringt, gilt der Händler als eingerichtet."),
    };
    for (int i = 0; i < 4; ++i) {
        const int nummer = i + 1;
        const Aussehen a = aussehen(nummer, stufe);
        // Rich text: the retailer's name and the typed term are outside text.
        schritte[i]->setText(QStringLiteral("<div style=\"color:") + theme::farbtext(farben, a.rolle) +
                             QStringLiteral("; font-weight:") + QLatin1String(a.gewicht) + QStringLiteral("\">") +
                             QString::fromUtf8(a.zeichen) + QStringLiteral("&nbsp;&nbsp;") + basis::ganz_anzeige(nummer) +
                             QStringLiteral(". ") + texte[i].toHtmlEscaped() + QStringLiteral("</div>"));
    }
    btn_uebernehmen->setEnabled(stufe >= 2);
    btn_pruefen->setEnabled(stufe >= 3);
}

void EinrichtungsAssistent::_shop_gewechselt(int) {
    const std::optional<QString> domain = _domain();
    if (!domain) return;
    const QString name = haendler::anzeigename(*domain);
    _laden(QStringLiteral("about:blank"));
    kasten->setTitle(t("Für {shop}", {{u"shop", name}}));
    _stufe_setzen(stand.value(*domain, OFFEN) == FERTIG ? 4 : 1);
    _melden(t("{shop} ausgewählt. Jetzt „1. Händler öffnen“ drücken.", {{u"shop", name}}));
}

void EinrichtungsAssistent::shop_oeffnen() {
    const std::optional<QString> domain = _domain();
    if (!domain) return;
    const QString ziel = QStringLiteral("https://www.") + *domain + QStringLiteral("/");
    // A stored domain that would be more than a host ("x.de/pfad", "x.de@y.de") opens nothing.
    if (basis::url_host(ziel) != (QStringLiteral("www.") + *domain).toLower() || !basis::ist_web_adresse(ziel)) {
        _melden(t("„{domain}“ ist keine gültige Händleradresse und wird nicht geöffnet.", {{u"domain", *domain}}),
                QStringLiteral("warnung"));
        return;
    }
    _laden(ziel);
    _stufe_setzen(2);
    _melden(t("{shop} wird geladen. Jetzt den Cookie-Hinweis bestätigen und anschließend beim Händler nach „{begriff}“ "
              "suchen.",
              {{u"shop", haendler::anzeigename(*domain)}, {u"begriff", _begriff()}}));
}

void EinrichtungsAssistent::suche_uebernehmen() {
    const std::optional<QString> domain = _domain();
    const QString gelesen = seite_ ? seite_->url().toString() : QString();
    const QString begriff = _begriff(false);
    if (!domain || gelesen.isEmpty() || gelesen == QLatin1String("about:blank")) {
        _melden(t("Es ist noch keine Seite geladen."), QStringLiteral("warnung"));
        return;
    }
    if (begriff.isEmpty()) {
        _melden(t("Bitte oben einen Testbegriff eintragen."), QStringLiteral("warnung"));
        return;
    }
    const Ableitung ableitung = muster_ableiten(gelesen, begriff, *domain);
    if (ableitung.art == Ableitung::Art::fremde_adresse) {
        _melden(t("Die angezeigte Seite gehört nicht zu {shop}:\n{adresse}\n\nVermutlich ist noch eine Zustimmungs- "
                  "oder Anmeldeseite offen. Bitte unten bei {shop} nach „{begriff}“ suchen und danach erneut "
                  "„2. Suche übernehmen“ drücken.",
                  {{u"shop", haendler::anzeigename(*domain)}, {u"adresse", gelesen}, {u"begriff", begriff}}),
                QStringLiteral("warnung"));
        return;
    }
    if (ableitung.art == Ableitung::Art::nicht_gefunden) {
        rueckfrage::Meldung m;
        m.art = rueckfrage::Art::information;
        m.titel = t("Suchbegriff steht nicht in der Adresse");
        m.text = t("„{begriff}“ kommt in der Adresse nicht vor.", {{u"begriff", begriff}});
        m.informativ = t("Die Adresse lautet:\n{adresse}\n\nEntweder wurde noch nicht gesucht – dann bitte unten beim "
                         "Händler suchen und es erneut versuchen. Oder dieser Händler verrät seinen Suchbegriff nicht in "
                         "der Adresse; dann hilft „Suche von Hand einrichten“.",
                         {{u"adresse", gelesen}});
        m.eigene_knoepfe = {{t("Von Hand einrichten …"), QMessageBox::AcceptRole},
                            {t("Noch einmal suchen"), QMessageBox::RejectRole}};
        m.eigene_vorgabe = -1;
        const QPointer<EinrichtungsAssistent> selbst(this);
        const int wahl = rueckfrage::dienst().meldung_wahl(this, m);
        if (selbst && !beendet_ && wahl == 0) von_hand();
        return;
    }
    db::Datenbank::Haendlerangaben angaben;
    angaben.such_url = ableitung.muster;
    db.haendler_setzen(*domain, angaben);
    _stufe_setzen(4);
    _melden(t("Suchadresse übernommen:\n{muster}\n\nJetzt „3. Prüfen“ drücken.", {{u"muster", ableitung.muster}}),
            QStringLiteral("gut"));
}

void EinrichtungsAssistent::von_hand() {
    const std::optional<QString> domain = _domain();
    if (!domain || !einrichten) return;
    const QPointer<EinrichtungsAssistent> selbst(this);
    // A copy: the dialog runs modally, and a test may replace the member meanwhile.
    const Handeinrichtung oeffnen = einrichten;
    const bool gespeichert = oeffnen(db, *domain, this, profil, dunkel);
    if (!selbst || beendet_ || !gespeichert) return;
    _stufe_setzen(4);
    _melden(t("Eingerichtet. Jetzt „3. Prüfen“ drücken."), QStringLiteral("gut"));
}

void EinrichtungsAssistent::ueberspringen() {
    const std::optional<QString> domain = _domain();
    if (!domain) return;
    stand[*domain] = UEBERSPRUNGEN;
    _liste_fuellen();
    _naechster_offener();
}

void EinrichtungsAssistent::_naechster_offener() {
    for (int zeile = 0; zeile < domains.size(); ++zeile) {
        const Stand s = stand.value(domains.at(zeile), OFFEN);
        if (s != OFFEN && s != GESCHEITERT) continue;
        shopliste->setCurrentRow(zeile);
        shop_oeffnen();
        return;
    }
    _melden(t("Alle Händler abgearbeitet. Mit „Fertig“ schließen – die eingerichteten Händler werden dann direkt "
              "durchsucht."),
            QStringLiteral("gut"));
}

}  // namespace shopeinrichtung
