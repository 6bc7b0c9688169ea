#include "suchen/suchvorlage_dialog.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "fenster/rollrahmen.h"
#include "haendler/suchadresse.h"
#include "layouthilfe/layouthilfe.h"
#include "picker/beschriftung.h"
#include "sprache/sprache.h"
#include "suchen/einrichten.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"
#include "theme/statuszeile.h"
#include "webjs/produktdaten.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace suchen {

using sprache::t;

namespace {

// On a low screen the page keeps this height at least, and the steps above it scroll from
// this height on.
constexpr int SEITE_MINDESTHOEHE = 240;
constexpr int STUFEN_MINDESTHOEHE = 120;

// The captions of the mark buttons, by part key.
QString knopftext(const QString& teil) {
    if (teil == QLatin1String("titel_selektor")) return t("Titel markieren");
    if (teil == QLatin1String("preis_selektor")) return t("Preis markieren");
    if (teil == QLatin1String("link_selektor")) return t("Link markieren (optional)");
    if (teil == QLatin1String("marke_selektor")) return t("Marke markieren (optional)");
    return t("Artikelnummer markieren (optional)");
}

QPushButton* knopf(const QString& text, QWidget* eltern, const QString& rolle = QString()) {
    auto* k = new QPushButton(text, eltern);
    k->setAutoDefault(false);
    if (!rolle.isEmpty()) k->setProperty("rolle", rolle);
    return k;
}

}  // namespace

SuchvorlageDialog::SuchvorlageDialog(db::Datenbank& datenbank, const QString& domain_, QWidget* parent,
                                     const QString& profil, std::optional<bool> dunkel)
    : QDialog(parent), db(datenbank), domain(domain_), farben(theme::palette(dunkel.value_or(theme::ist_dunkel()))) {
    for (const char* teil : TEILSCHLUESSEL) felder.insert(QString::fromLatin1(teil), QString());
    // Page steps before the first finished load carry a valid stamp too.
    _seitenstempel.neu();

    const QString titel = t("Suche einrichten – {domain}", {{u"domain", domain}});
    setWindowTitle(titel);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1240, 880);

    auto* wurzel = new QVBoxLayout(this);
    wurzel->setContentsMargins(12, 10, 12, 10);
    wurzel->setSpacing(8);
    // The heading and the two steps above the page: on a low screen they scroll, so that the
    // page the user marks in keeps its height.
    auto* oben = new QWidget(this);
    auto* stufen = new QVBoxLayout(oben);
    stufen->setContentsMargins(0, 0, 0, 0);
    stufen->setSpacing(8);
    auto* kopf = picker::beschriftung(titel, QStringLiteral("ueberschrift"));
    kopf->setParent(oben);
    stufen->addWidget(kopf);

    // Step 1: how the shop is searched.
    auto* schritt1 = new QGroupBox(t("Schritt 1  –  wie wird bei diesem Händler gesucht?"), oben);
    auto* s1 = new QVBoxLayout(schritt1);
    s1->setSpacing(6);
    auto* zeile_art = new QHBoxLayout;
    wahl_art = new QComboBox(schritt1);
    wahl_art->addItem(t("über die Adresse der Suchergebnisse"), QStringLiteral("url"));
    wahl_art->addItem(t("über das Suchfeld des Händlers"), QStringLiteral("feld"));
    wahl_art->setMinimumWidth(300);
    theme::klappliste_einrichten({wahl_art});
    zeile_art->addWidget(picker::beschriftung(t("Suchart"), QStringLiteral("feldname")));
    zeile_art->addWidget(wahl_art);
    zeile_art->addStretch(1);
    s1->addLayout(zeile_art);
    hinweis_art = picker::beschriftung(QString(), QStringLiteral("hinweis"));
    s1->addWidget(hinweis_art);

    auto* zeile_probe = new QHBoxLayout;
    feld_probewort = new QLineEdit(t("ananas"), schritt1);
    feld_probewort->setMaximumWidth(150);
    feld_probewort->setToolTip(
        t("Irgendein Begriff, nach dem es Treffer gibt. Er wird gleich durch den Platzhalter ersetzt."));
    btn_shop_oeffnen = knopf(t("Händler öffnen und dort suchen"), schritt1);
    btn_shop_oeffnen->setToolTip(t("Öffnet den Händler unten im Fenster. Dort ganz normal nach dem Begriff suchen."));
    btn_adresse_uebernehmen = knopf(t("Adresse übernehmen"), schritt1, QStringLiteral("haupt"));
    btn_adresse_uebernehmen->setToolTip(
        t("Nimmt die Adresse der angezeigten Ergebnisseite und setzt den Platzhalter automatisch ein."));
    zeile_probe->addWidget(picker::beschriftung(t("Beim Händler suchen nach"), QStringLiteral("feldname")));
    zeile_probe->addWidget(feld_probewort);
    zeile_probe->addWidget(btn_shop_oeffnen);
    zeile_probe->addWidget(btn_adresse_uebernehmen);
    zeile_probe->addStretch(1);
    s1->addLayout(zeile_probe);
    s1->addWidget(picker::beschriftung(
        t("Oder die Adresse von Hand eintragen und den Suchbegriff durch {suche} ersetzen:", {{u"suche", haendler::platzhalter_gezeigt()}}), QStringLiteral("hinweis")));
    auto* zeile_url = new QHBoxLayout;
    feld_url = new QLineEdit(schritt1);
    btn_laden = knopf(t("Beispielsuche laden"), schritt1, QStringLiteral("haupt"));
    zeile_url->addWidget(feld_url, 1);
    zeile_url->addWidget(btn_laden);
    s1->addLayout(zeile_url);
    stufen->addWidget(schritt1);

    // The stored template, before the kind box is wired: pre-selecting its kind must not
    // count as a change.
    if (const auto satz = db.suchvorlage_holen(domain)) {
        const auto text = [&](const char* spalte) {
            return satz->hat(spalte) ? db::als_text(satz->wert(spalte)) : QString();
        };
        feld_url->setText(haendler::platzhalter_zeigen(text("such_url")));
        karte = text("treffer_selektor");
        suchfeld_selektor = text("suchfeld_selektor");
        // A missing or unknown kind selects the first entry, "url".
        layouthilfe::_auswahl_setzen(wahl_art, text("such_art"));
        for (const char* teil : TEILSCHLUESSEL) felder[QString::fromLatin1(teil)] = text(teil);
    }

    // Step 2: one hit marked.
    auto* schritt2 = new QGroupBox(t("Schritt 2  –  einen Treffer markieren"), oben);
    auto* s2 = new QVBoxLayout(schritt2);
    s2->setSpacing(6);
    s2->addWidget(picker::beschriftung(t("Auf den Titel eines Suchergebnisses klicken. Daraus wird abgeleitet, wie eine "
                                         "Trefferkarte aufgebaut ist – die Markierung gilt dann für alle Treffer."),
                                       QStringLiteral("hinweis")));
    auto* reihe = new Flussbereich(schritt2, 0, 8);
    btn_suchfeld = knopf(t("Suchfeld markieren"), reihe);
    btn_suchfeld->setEnabled(false);
    btn_suchfeld->setToolTip(
        t("Nur bei der Suchart „über das Suchfeld“: einmal auf das Suchfeld des Händlers klicken"));
    reihe->addWidget(btn_suchfeld);
    for (const char* schluessel : TEILSCHLUESSEL) {
        const QString teil = QString::fromLatin1(schluessel);
        auto* k = knopf(knopftext(teil), reihe);
        k->setEnabled(false);
        knoepfe.insert(teil, k);
        reihe->addWidget(k);
    }
    reihe->addStretch(1);
    s2->addWidget(reihe);
    s2->addSpacing(8);
    const theme::Statusfeld statuszeile = theme::statusfeld_bauen(schritt2, QMargins(10, 6, 10, 6));
    statusfeld = statuszeile.feld;
    status = statuszeile.zeile;
    status->setText(t("Zuerst eine Beispielsuche laden."));
    statuszeile.aufbau->setSpacing(2);
    status_detail = picker::beschriftung(QString(), QStringLiteral("hinweis"));
    status_detail->setParent(statusfeld);
    statuszeile.aufbau->addWidget(status_detail);
    s2->addWidget(statusfeld);
    stufen->addWidget(schritt2);
    wurzel->addWidget(fenster::rollteil(oben, STUFEN_MINDESTHOEHE, this));

    ansicht = new QWebEngineView(this);
    ansicht->setPage(browser::bedienseite(ansicht, profil.isEmpty() ? QStringLiteral("Standard") : profil));
    ansicht->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ansicht->setMinimumHeight(SEITE_MINDESTHOEHE);
    wurzel->addWidget(ansicht, 1);

    auto* unten = new QHBoxLayout;
    btn_abbrechen = knopf(t("Abbrechen"), this);
    btn_speichern = knopf(t("Speichern"), this, QStringLiteral("haupt"));
    unten->addStretch(1);
    unten->addWidget(btn_abbrechen);
    unten->addWidget(btn_speichern);
    wurzel->addLayout(unten);

    connect(btn_suchfeld, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Suchvorlage.suchfeld_markieren", [this] { suchfeld_markieren(); }));
    for (auto it = knoepfe.cbegin(); it != knoepfe.cend(); ++it) {
        const QString teil = it.key();
        connect(it.value(), &QPushButton::clicked, this,
                basis::geschuetzt_ohne_argumente("Suchvorlage.markieren", [this, teil] { markieren_starten(teil); }));
    }
    connect(ansicht, &QWebEngineView::loadFinished, this,
            basis::geschuetzt_als("Suchvorlage.geladen", [this](bool erfolg) { _geladen(erfolg); }));
    connect(btn_laden, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Suchvorlage.beispiel_laden", [this] { beispiel_laden(); }));
    connect(btn_shop_oeffnen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Suchvorlage.shop_oeffnen", [this] { shop_oeffnen(); }));
    connect(btn_adresse_uebernehmen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Suchvorlage.adresse_uebernehmen", [this] { adresse_uebernehmen(); }));
    connect(wahl_art, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_ohne_argumente("Suchvorlage.art", [this] { _art_gewechselt(); }));
    connect(btn_abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_speichern, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Suchvorlage.speichern", [this] { speichern(); }));

    _art_gewechselt();
    // After the layout: on a small screen the minimum leaves room for a window frame.
    layouthilfe::mindesthoehe_setzen(this, 580);
}

SuchvorlageDialog::~SuchvorlageDialog() {
    // A page that goes answers its pending scripts: with the stamps moved on and the view
    // gone before the members, none of those answers reaches this half-destroyed window.
    _seitenstempel.neu();
    _markierstempel.neu();
    delete ansicht;
    ansicht = nullptr;
}

QString SuchvorlageDialog::art() const { return wahl_art->currentData().toString(); }

void SuchvorlageDialog::_art_gewechselt() {
    const bool feld = art() == QLatin1String("feld");
    btn_suchfeld->setVisible(feld);
    if (feld) {
        hinweis_art->setText(t("Für Händler ohne brauchbare Suchadresse: Startseite des Händlers eintragen, laden, dann "
                               "„Suchfeld markieren“ und einmal auf das Suchfeld klicken. Das Programm tippt später "
                               "selbst hinein."));
        feld_url->setPlaceholderText(t("https://www.beispiel-shop.de"));
        btn_laden->setText(t("Startseite laden"));
    } else {
        hinweis_art->setText(t("Beim Händler einmal nach irgendetwas suchen, dann die Adresse der Ergebnisseite hier "
                               "einfügen und den Suchbegriff durch {suche} ersetzen. Das ist der zuverlässigere Weg.",
                               {{u"suche", haendler::platzhalter_gezeigt()}}));
        feld_url->setPlaceholderText(t("https://www.beispiel-shop.de/suche?q={suche}", {{u"suche", haendler::platzhalter_gezeigt()}}));
        btn_laden->setText(t("Beispielsuche laden"));
    }
    _stand_zeigen();
}

void SuchvorlageDialog::_stand_zeigen() {
    int markiert = 0;
    for (const QString& wert : std::as_const(felder))
        if (!wert.isEmpty()) ++markiert;
    QStringList teile;
    if (art() == QLatin1String("feld"))
        teile << t("Suchfeld: {selektor}",
                   {{u"selektor", suchfeld_selektor.isEmpty() ? t("(noch keins)") : suchfeld_selektor}});
    teile << t("Trefferkarte: {karte}", {{u"karte", karte.isEmpty() ? t("(noch keine)") : karte}});
    teile << t("markiert: {n} von 5", {{u"n", basis::ganz_anzeige(markiert)}});
    status_detail->setText(teile.join(QStringLiteral("   ·   ")));
}

void SuchvorlageDialog::_melden(const QString& text, const QString& art) {
    theme::status_melden(statusfeld, status, farben, text, art);
    _stand_zeigen();
}

void SuchvorlageDialog::done(int ergebnis) {
    // Every way out passes here (Speichern, Abbrechen, Escape, the close button): nothing
    // started for this window may still act on it or on the page.
    _beispiel = Beispiel::keins;
    _seitenstempel.neu();
    _markieren_beenden();
    if (ansicht) ansicht->stop();
    QDialog::done(ergebnis);
}

void SuchvorlageDialog::_skript(const QString& js) {
    if (ansicht && ansicht->page()) ansicht->page()->runJavaScript(js, webjs::DATEN_WELT);
}

void SuchvorlageDialog::_skript(const browser::Stempel& stempel, quint64 marke, const QString& js,
                                std::function<void(const QVariant&)> antwort, const char* ort) {
    if (!ansicht) return;
    browser::skript_gestempelt(ansicht->page(), this, stempel, marke, js, std::move(antwort), ort);
}

void SuchvorlageDialog::_laden(const QString& adresse) { ansicht->setUrl(QUrl(adresse)); }

bool suchvorlage_einrichten(db::Datenbank& datenbank, const QString& domain, QWidget* eltern, const QString& profil,
                            std::optional<bool> dunkel) {
    // On the heap: the parent may be closed and delete its children while the window runs.
    QPointer<SuchvorlageDialog> fenster = new SuchvorlageDialog(datenbank, domain, eltern, profil, dunkel);
    const bool gespeichert = fenster->exec() == QDialog::Accepted;
    delete fenster.data();
    return gespeichert;
}

}  // namespace suchen
