// The ribbon: a row of page tabs above one band of command buttons, of which only the chosen
// page's row is shown. The content table below is the one place that says which pages and
// buttons exist; the construction, the icon painter and the run lock all walk it.
#include "mainwindow/hauptfenster.h"
#include "mainwindow/band.h"

#include "haendlerseite/haendlerseite.h"
#include "hilfebefehle/hilfebefehle.h"
#include "layouthilfe/layouthilfe.h"
#include "pruefmatrix/pruefmatrix.h"
#include "serverdienste/aktualisierung.h"
#include "shopbefehle/shopbefehle.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "symbole/symbole.h"
#include "theme/faltknopf.h"
#include "theme/farben.h"
#include "theme/fluss.h"
#include "theme/tooltip.h"

#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using sprache::t;

namespace {

// The table's captions are literal text with no mnemonics: a button would take a single "&"
// as a shortcut mark and show "AGB _Datenschutz".
QString beschriftung(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace

std::vector<mainwindow::BandSeite> mainwindow::_bandinhalt() {
    auto k = [](const char* attribut, QString text, const char* symbol, bool haupt = false) {
        return mainwindow::BandKnopf{QString::fromLatin1(attribut), std::move(text), QString::fromLatin1(symbol), haupt};
    };
    return {
        {QStringLiteral("artikel"),
         t("Artikel"),
         QStringLiteral("artikel"),
         {k("btn_neu", t("Artikel anlegen"), "plus", true), k("btn_marktvergleich", t("Marktvergleich"), "suchen"),
          k("btn_alle", t("Preise aktualisieren  ▾"), "abfragen"), k("btn_stopp", t("Abbrechen"), "stopp"),
          k("btn_bearbeiten", t("Bearbeiten"), "bearbeiten"), k("btn_quelle", t("Weitere Quelle"), "quelle"),
          k("btn_profil_zuweisen", t("Markt / Profil"), "markt"), k("btn_loeschen", t("Löschen"), "loeschen")}},
        {QStringLiteral("shops"),
         t("Händler"),
         QStringLiteral("shops"),
         {k("btn_shopschritt", t("Händler einrichten"), "shops", true),
          k("btn_haendler_hinzu", t("Händler hinzufügen"), "plus"), k("btn_vorlagen", t("Preisstelle"), "vorlage"),
          k("btn_suchvorlage", t("Suche"), "suchen"), k("btn_maerkte", t("Märkte / Profile"), "markt"),
          k("btn_pruefmatrix", t("Prüfmatrix"), "bericht")}},
        {QStringLiteral("auswertung"),
         t("Auswertung"),
         QStringLiteral("bericht"),
         {k("btn_auswertungshub", t("Auswertungs-Cockpit"), "bericht", true),
          k("btn_zuverlaessigkeit", t("Datenqualität"), "bericht"),
          k("btn_marktposition", t("Marktposition"), "markt"),
          k("btn_aenderungsbericht", t("Preisänderungen"), "bericht"),
          k("btn_quittieren", t("Änderungen gesehen"), "haken")}},
        {QStringLiteral("import"),
         t("Import / Export"),
         QStringLiteral("daten"),
         {k("btn_import", t("Importieren"), "importieren", true), k("btn_export", t("Exportieren"), "export")}},
        {QStringLiteral("hilfe"),
         t("Hilfe"),
         QStringLiteral("hilfe"),
         {k("btn_handbuch", t("Benutzerhandbuch"), "hilfe", true),
          // The help menu is the only way to the first steps and the support package.
          k("btn_hilfe", t("Erste Schritte & Support  ▾"), "hilfe"), k("btn_rundgang", t("Tutorials"), "artikel"),
          k("btn_rechtliches", t("AGB & Datenschutz"), "hilfe"),
          k("btn_update", t("Nach Updates suchen"), "abfragen")}},
    };
}

// Every command button is entered under its name when it is made; a name not entered counts
// as an attribute that does not exist, exactly like a button still to be made.
QPushButton* Hauptfenster::_bandknopf(const QString& attribut) const { return knoepfe_.value(attribut, nullptr); }

void Hauptfenster::_band_bauen(QVBoxLayout* ziel) {
    // 1. The buttons only the ribbon has.
    auto machen = [this](const char* name, const char* befehl, auto arbeit) {
        QPushButton* knopf = _loser_knopf(name);
        connect(knopf, &QPushButton::clicked, this, [befehl, arbeit] { basis::geschuetzt(befehl, arbeit); });
        return knopf;
    };
    // The long explanations wrap instead of spanning the screen.
    QPushButton* maerkte = machen("btn_maerkte", "maerkte_verwalten", [this] { shopbefehle_->maerkte_verwalten(); });
    maerkte->setToolTip(theme::fremdtext_tooltip(
        t("Märkte/Profile sind getrennte Anmelde-Zustände (z. B. zwei Filialen derselben Kette) – NICHT die "
          "Händler selbst. Hier melden Sie sich an und wählen Ihren Markt; die Händler richten Sie links ein.")));
    QPushButton* haendler_hinzu = machen("btn_haendler_hinzu", "haendler_hinzufuegen", [this] { haendlerseite_->haendler_hinzufuegen(); });
    haendler_hinzu->setToolTip(theme::fremdtext_tooltip(
        t("Empfohlene Händler für Ihr Land bzw. Ihren Bereich auswählen und in den Marktvergleich aufnehmen. Für "
          "den Preisvergleich eines Artikels nutzen Sie „Suchen“ bzw. „Weitere Quelle“.")));
    machen("btn_suchvorlage", "shopsuchvorlage_bearbeiten", [this] { haendlerseite_->shopsuchvorlage_bearbeiten(); });
    machen("btn_shopschritt", "shopschritt_ausfuehren", [this] { haendlerseite_->shopschritt_ausfuehren(); });
    machen("btn_pruefmatrix", "haendler_pruefmatrix", [this] { pruefmatrix_->haendler_pruefmatrix(); });
    QPushButton* auswertungshub = machen("btn_auswertungshub", "auswertungen_zeigen", [this] { auswertungen_zeigen(); });
    auswertungshub->setToolTip(theme::fremdtext_tooltip(
        t("Öffnet das Auswertungs-Cockpit: umschaltbare Dashboards (Übersicht, Marktposition, "
          "Preisänderungen), druck- und mailbar.")));
    machen("btn_zuverlaessigkeit", "zuverlaessigkeit_zeigen", [this] { zuverlaessigkeit_zeigen(); });
    machen("btn_marktposition", "marktposition_zeigen", [this] { marktposition_zeigen(); });
    // The change report has no other way in.
    machen("btn_aenderungsbericht", "bericht_zeigen", [this] { bericht_zeigen(); });
    machen("btn_handbuch", "handbuch_zeigen", [this] { hilfebefehle_->handbuch_zeigen(); });
    QPushButton* rundgang = machen("btn_rundgang", "tutorial_hub", [this] { tutorial_hub(); });
    rundgang->setToolTip(theme::fremdtext_tooltip(
        t("Interaktive Tutorials – einzeln startbar (Überblick, Artikel anlegen, Händler, Märkte/Profile).")));
    QPushButton* rechtliches = machen("btn_rechtliches", "rechtstexte_zeigen", [this] { hilfebefehle_->rechtstexte_zeigen(); });
    rechtliches->setToolTip(theme::fremdtext_tooltip(t("Die zugestimmten AGB und die Datenschutzerklärung jederzeit nachlesen (auch in "
                                  "englischer Übersetzung).")));
    // The update check gets no dialog parent and no trigger button.
    machen("btn_update", "nach_updates_suchen", [this] { aktualisierung_->nach_updates_suchen(); });

    // 2. Construction made this one without a connection of its own.
    if (QPushButton* profil_zuweisen = knopf("btn_profil_zuweisen"))
        connect(profil_zuweisen, &QPushButton::clicked, this,
                [this] { basis::geschuetzt("profil_zuweisen", [this] { shopbefehle_->profil_zuweisen(); }); });

    // 3. Tab row.
    auto* reiterzeile = new QFrame(werkzeugleiste);
    reiterzeile->setObjectName(QStringLiteral("reiterzeile"));
    reiterzeile->setProperty("rolle", QStringLiteral("reiterzeile"));
    auto* reiter_aufbau = new QVBoxLayout(reiterzeile);
    reiter_aufbau->setContentsMargins(0, 4, 0, 0);
    reiter_aufbau->setSpacing(0);
    auto* reiterfluss = new Flussbereich(reiterzeile, 0, 2);
    reiter_aufbau->addWidget(reiterfluss);
    if (ziel) ziel->addWidget(reiterzeile);

    // 4.-5. One checkable tab per page.
    reiter.clear();
    baender.clear();
    QWidget* davor = nullptr;
    for (const mainwindow::BandSeite& seite : mainwindow::_bandinhalt()) {
        auto* knopf = new QPushButton(beschriftung(seite.text), reiterfluss);
        knopf->setObjectName(QStringLiteral("reiter_") + seite.schluessel);
        knopf->setProperty("rolle", QStringLiteral("reiter"));
        knopf->setCheckable(true);
        knopf->setCursor(Qt::PointingHandCursor);
        knopf->setIconSize(QSize(16, 16));
        const QString schluessel = seite.schluessel;
        // The clicked signal's checked flag is not handed on.
        connect(knopf, &QPushButton::clicked, this,
                [this, schluessel] { basis::geschuetzt("reiter_waehlen", [&] { reiter_waehlen(schluessel); }); });
        reiterfluss->addWidget(knopf);
        reiter.insert(seite.schluessel, knopf);
        davor = knopf;
    }

    // 6. Band.
    auto* band = new QFrame(werkzeugleiste);
    band->setObjectName(QStringLiteral("band"));
    band->setProperty("rolle", QStringLiteral("band"));
    auto* band_aufbau = new QVBoxLayout(band);
    band_aufbau->setContentsMargins(0, 7, 0, 7);
    band_aufbau->setSpacing(0);
    if (ziel) ziel->addWidget(band);

    // 7. One row per page, read afresh from the table. A button taken over joins the tab
    // order where it now stands: after the tabs, row by row.
    const auto uebernehmen = [&davor](Flussbereich* zeile, QPushButton* knopf) {
        zeile->addWidget(knopf);
        knopf->setVisible(true);
        if (davor) QWidget::setTabOrder(davor, knopf);
        davor = knopf;
    };
    for (const mainwindow::BandSeite& seite : mainwindow::_bandinhalt()) {
        auto* zeile = new Flussbereich(band, 0, 6);
        zeile->setObjectName(QStringLiteral("band_") + seite.schluessel);
        const bool artikelseite = seite.schluessel == QLatin1String("artikel");
        QPushButton* zurueck = knopf("btn_zurueck");
        if (artikelseite && zurueck) {
            uebernehmen(zeile, zurueck);
        } else {
            // Keeps the first buttons of all pages at the same horizontal position.
            auto* platz = new QWidget(zeile);
            platz->setObjectName(QStringLiteral("bandplatz"));
            platz->setFixedSize(38, 34);
            zeile->addWidget(platz);
        }
        for (const mainwindow::BandKnopf& eintrag : seite.knoepfe) {
            QPushButton* knopf = _bandknopf(eintrag.attribut);
            if (!knopf) continue;
            if (artikelseite && eintrag.attribut == QLatin1String("btn_bearbeiten")) {
                auswahllabel = new QLabel(t("Auswahl:"), zeile);
                auswahllabel->setObjectName(QStringLiteral("auswahllabel"));
                auswahllabel->setProperty("rolle", QStringLiteral("bandgruppe"));
                zeile->addSpacing(8);
                zeile->addWidget(auswahllabel);
            }
            knopf->setText(beschriftung(eintrag.text));
            if (eintrag.haupt) knopf->setProperty("rolle", QStringLiteral("haupt"));
            uebernehmen(zeile, knopf);
        }
        // Nothing follows the stretch, so the row stays left-aligned.
        zeile->addStretch();
        // A low window keeps the row on one line: the selection label first takes two lines,
        // then the buttons fold to their icons from the right. The page's main button and the
        // menu buttons keep their captions.
        std::vector<Flussbereich::Faltschritt> schritte;
        if (artikelseite && auswahllabel)
            schritte.push_back([this](bool falten) {
                if (auswahl_zweizeilig_ == falten) return;
                auswahl_zweizeilig_ = falten;
                _auswahllabel_setzen(_band_markierung());
            });
        for (auto eintrag = seite.knoepfe.rbegin(); eintrag != seite.knoepfe.rend(); ++eintrag) {
            auto* faltbar = qobject_cast<Faltknopf*>(_bandknopf(eintrag->attribut));
            if (!faltbar || eintrag->haupt || eintrag->text.contains(QChar(0x25BE))) continue;
            schritte.push_back([faltbar](bool falten) { faltbar->falten(falten); });
        }
        zeile->faltschritte_setzen(std::move(schritte));
        band_aufbau->addWidget(zeile);
        zeile->hide();
        baender.insert(seite.schluessel, zeile);
    }

    // 8. Open the page of the last session.
    QString start = db->einstellung(QStringLiteral("reiter"), QStringLiteral("artikel"));
    if (start.isEmpty()) start = QStringLiteral("artikel");
    reiter_waehlen(start);
}

// Tab and button icons in the current palette (the checked tab stronger), semi-bold tabs wide
// enough for icon and text.
void Hauptfenster::_bandzeichen_setzen() {
    const theme::Palette& f = farben();
    const QString schrift = f.at(QStringLiteral("schrift"));
    const QString leise = f.at(QStringLiteral("schrift_leise"));
    const QString akzent_schrift = f.at(QStringLiteral("akzent_schrift"));
    const QString zart = f.at(QStringLiteral("schrift_zart"));
    for (const mainwindow::BandSeite& seite : mainwindow::_bandinhalt()) {
        if (QPushButton* tab = reiter.value(seite.schluessel)) {
            const bool kompakt = _kompakt.value_or(false);
            // Folded, the tabs show their captions only: they share the header row.
            tab->setIcon(kompakt ? QIcon() : symbole::symbol(seite.symbol, tab->isChecked() ? schrift : leise, 16));
            // Measured in the style sheet's font: before its polish the tab still has the
            // application's smaller one, and the checked tab's bolder text would be cut.
            tab->ensurePolished();
            QFont schriftart = tab->font();
            schriftart.setWeight(QFont::DemiBold);
            tab->setFont(schriftart);
            // Icon 16, gap 8, padding 13 on each side, 6 to spare (folded: no icon, padding 8,
            // 10 to spare); a reserve only ever grows while the layout stays.
            const int noetig = QFontMetrics(schriftart).horizontalAdvance(tab->text()) + (kompakt ? 26 : 56);
            tab->setMinimumWidth(kompakt ? noetig : std::max(tab->minimumWidth(), noetig));
        }
        for (const mainwindow::BandKnopf& eintrag : seite.knoepfe) {
            QPushButton* knopf = _bandknopf(eintrag.attribut);
            if (!knopf) continue;
            const bool haupt = knopf->property("rolle").toString() == QLatin1String("haupt");
            QIcon bild = symbole::symbol(eintrag.symbol, haupt ? akzent_schrift : leise, 16);
            // Qt's own disabled look only greys the normal pixmap, which stays bright on the
            // dark theme's disabled buttons; the icon follows the disabled text instead.
            bild.addPixmap(symbole::symbol(eintrag.symbol, zart, 16).pixmap(QSize(16, 16)), QIcon::Disabled);
            knopf->setIcon(bild);
            knopf->setIconSize(QSize(16, 16));
            layouthilfe::_breite_sichern(knopf);
        }
    }
}
