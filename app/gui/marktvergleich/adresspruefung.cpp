// One retailer's search-address check against the shop's own search form: its start page is
// loaded in a hidden view, the form script names the form's target and search field, and the
// address built from them is offered to the user in place of the stored one.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/fehler.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "haendler/katalog.h"
#include "haendler/suchadresse.h"
#include "marktvergleich/hintergrundansicht.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "webjs/formular.h"

#include <QUrl>
#include <QWebEngineView>

namespace marktvergleich {

using sprache::t;

void MarktvergleichDialog::suchadresse_pruefen() {
    const QStringList angekreuzt = _angekreuzt();
    if (angekreuzt.size() != 1) {
        _melden(t("Zum Prüfen bitte genau einen Händler ankreuzen – nur diesen einen."), QStringLiteral("warnung"));
        return;
    }
    const QString domain = angekreuzt.front();
    _melden(t("Startseite von {shop} wird geladen …", {{u"shop", haendler::anzeigename(domain)}}));

    // A check still running is replaced: whatever it has pending is stale from here on.
    _pruefung_stoppen();
    const quint64 marke = _pruefstempel.neu();
    _pruef_domain = domain;
    QWebEngineView* ansicht = hintergrundansicht(this, QStringLiteral("marktvergleich_adresspruefung"));
    _pruefansicht = ansicht;
    connect(ansicht, &QWebEngineView::loadFinished, this,
            basis::geschuetzt_als("marktvergleich.pruefseite_geladen", [this, marke](bool erfolg) {
                if (_pruefstempel.gilt(marke)) _pruefseite_geladen(erfolg);
            }));
    const QUrl start(QStringLiteral("https://www.") + domain + u'/');
    if (!start.isValid() || !basis::ist_web_adresse(start.toString())) {
        _pruefseite_geladen(false);
        return;
    }
    ansicht->load(start);
}

void MarktvergleichDialog::_pruefseite_geladen(bool erfolg) {
    if (!_pruefansicht) return;
    if (!erfolg) {
        _pruefung_stoppen();
        _melden(t("Die Startseite dieses Händlers ließ sich nicht laden."), QStringLiteral("fehler"));
        return;
    }
    // The reading belongs to this check's view: a later check, or this one's end, makes it
    // stale, so it can never read another retailer's page for this one.
    const quint64 marke = _pruefstempel.stand();
    const QPointer<QWebEngineView> ansicht = _pruefansicht;
    browser::einmal_gestempelt(
        2500, this, _pruefstempel, marke,
        [this, marke, ansicht] {
            if (!ansicht || ansicht != _pruefansicht) return;
            browser::skript_gestempelt(
                ansicht->page(), this, _pruefstempel, marke, webjs::suchformular_js(),
                [this](const QVariant& wert) { _suchformular_da(wert); }, "marktvergleich.suchformular_da");
        },
        "marktvergleich.pruefung_lesen");
}

void MarktvergleichDialog::_suchformular_da(const QVariant& rohdaten) {
    const basis::Json kandidaten = webjs::suchformular_lesen(rohdaten);
    const QString domain = _pruef_domain;
    // The check is over: its view goes before any box opens, and nothing it still has
    // pending (a second reading after a further load report) may act.
    _pruefung_stoppen();

    std::optional<QString> neu;
    if (!kandidaten.empty()) {
        const basis::Json& erster = kandidaten.front();
        neu = haendler::suchadresse_aus_formular(QString::fromStdString(erster.value("ziel", std::string())),
                                                 QString::fromStdString(erster.value("parameter", std::string())));
    }
    if (!neu) {
        rueckfrage::information(
            this, t("Kein Suchformular gefunden"),
            t("Auf der Startseite war kein Suchfeld zu erkennen.\n\nDann hilft der andere Weg: beim Händler von Hand "
              "nach irgendetwas suchen, die Adresse der Ergebnisseite kopieren und über „Händler hinzufügen“ eintragen – "
              "mit {suche} anstelle des Suchbegriffs.",
              {{u"suche", haendler::platzhalter_gezeigt()}}));
        _melden(t("Kein Suchformular gefunden."), QStringLiteral("warnung"));
        return;
    }

    QString alt;
    if (const auto zeile = db.suchvorlage_holen(domain); zeile && zeile->hat(QStringLiteral("such_url")))
        alt = db::als_text(zeile->wert(QStringLiteral("such_url")));

    if (*neu == alt) {
        rueckfrage::information(
            this, t("Adresse ist in Ordnung"),
            t("Die hinterlegte Suchadresse entspricht dem, was der Händler selbst benutzt:\n\n{adresse}\n\nWenn trotzdem "
              "nichts gefunden wird, liegt es an etwas anderem – meist an einer nötigen Anmeldung oder einem "
              "Cookie-Hinweis.",
              {{u"adresse", *neu}}));
        _melden(t("Suchadresse ist unverändert richtig."), QStringLiteral("gut"));
        return;
    }

    const auto antwort = rueckfrage::frage(
        this, t("Andere Suchadresse gefunden"),
        t("Der Händler benutzt selbst diese Adresse:\n\n{neu}\n\nHinterlegt ist bisher:\n\n{alt}\n\nÜbernehmen?",
          {{u"neu", *neu}, {u"alt", alt.isEmpty() ? QStringLiteral("—") : alt}}),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (antwort != QMessageBox::Yes) return;

    db::Datenbank::Haendlerangaben angaben;
    angaben.such_url = *neu;
    db.haendler_setzen(domain, angaben);
    const QStringList angekreuzt = _angekreuzt();
    _haendler_aufbauen(QSet<QString>(angekreuzt.begin(), angekreuzt.end()));
    _melden(t("Suchadresse für {shop} aktualisiert. Jetzt erneut suchen.", {{u"shop", haendler::anzeigename(domain)}}),
            QStringLiteral("gut"));
}

void MarktvergleichDialog::_pruefung_stoppen() {
    _pruefstempel.neu();
    QWebEngineView* ansicht = _pruefansicht.data();
    _pruefansicht = nullptr;
    ansicht_freigeben(ansicht, this);
}

}  // namespace marktvergleich
