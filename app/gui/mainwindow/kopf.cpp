// The header bar: central widget and its row layout, the header frame with logo, name block,
// schedule status and the four small controls, and the header's buttons that live in no
// layout (the ribbon and the menus take them by name). Also the icon recolouring, the theme
// switch and the back button's state, which all act on these widgets.
#include "mainwindow/hauptfenster.h"

#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "db/datenbank.h"
#include "serverdienste/serverdienste.h"
#include "sprache/sprache.h"
#include "symbole/symbole.h"
#include "theme/faltknopf.h"
#include "theme/farben.h"
#include "theme/fluss.h"
#include "theme/schalter.h"

#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

using sprache::t;

QPushButton* Hauptfenster::_loser_knopf(const char* name, const QString& text) {
    // Any of them may stand in the ribbon, where a short row folds its buttons to their icons.
    auto* knopf = new Faltknopf(text, this);
    knopf->setObjectName(QString::fromLatin1(name));
    knopf->hide();
    knoepfe_.insert(knopf->objectName(), knopf);
    return knopf;
}

void Hauptfenster::_abschnitt_kopf() {
    auto* zentral = new QWidget(this);
    aufbau = new QVBoxLayout(zentral);
    aufbau->setObjectName(QStringLiteral("aufbau"));
    aufbau->setContentsMargins(16, 14, 16, 12);
    aufbau->setSpacing(12);
    setCentralWidget(zentral);

    QPushButton* hilfe = _loser_knopf("btn_hilfe", t("Hilfe"));
    hilfe->setToolTip(t("Benutzerhandbuch und erste Schritte (F1)"));

    werkzeugleiste = new QFrame(zentral);
    werkzeugleiste->setObjectName(QStringLiteral("werkzeugleiste"));
    werkzeugleiste->setProperty("rolle", QStringLiteral("leiste"));
    leistenrahmen = new QVBoxLayout(werkzeugleiste);
    leistenrahmen->setObjectName(QStringLiteral("leistenrahmen"));
    leistenrahmen->setContentsMargins(12, 7, 12, 0);
    leistenrahmen->setSpacing(0);
    auto* marke = new Flussbereich(werkzeugleiste, 0, 8);
    marke->setObjectName(QStringLiteral("marke"));
    leistenrahmen->addWidget(marke);

    _loser_knopf("btn_thema");

    logo = new QLabel(marke);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setFixedSize(30, 30);
    marke->addWidget(logo);

    auto* namensblock = new QWidget(marke);
    namensblock->setObjectName(QStringLiteral("namensblock"));
    auto* namen = new QVBoxLayout(namensblock);
    namen->setContentsMargins(0, 0, 0, 0);
    namen->setSpacing(0);
    auto* titel = new QLabel(basis::PROGRAMM.toUpper(), namensblock);
    titel->setProperty("rolle", QStringLiteral("wortmarke"));
    auto* unterzeile = new QLabel(t("Den Markt kennen. Preise sicher festlegen."), namensblock);
    unterzeile->setProperty("rolle", QStringLiteral("unterzeile"));
    namen->addWidget(titel);
    namen->addWidget(unterzeile);
    // Measured once: the block keeps this width when the row wraps and across theme changes.
    namensblock->setFixedWidth(namensblock->sizeHint().width() + 18);
    marke->addWidget(namensblock);
    marke->addStretch();

    // Shown by the ribbon's article page, which takes it over.
    QPushButton* zurueck = _loser_knopf("btn_zurueck");
    zurueck->setEnabled(false);
    zurueck->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    zurueck->setFixedSize(38, 34);
    zurueck->setIconSize(QSize(17, 17));
    zurueck->setToolTip(t("Letzten Vorgang zurücknehmen (Strg+Z)"));

    QPushButton* artikel = _loser_knopf("btn_artikel", t("Artikel  ▾"));
    artikel->setProperty("rolle", QStringLiteral("haupt"));
    artikel->setToolTip(t("Anlegen, suchen, importieren, bearbeiten"));
    QPushButton* abfrage = _loser_knopf("btn_abfrage", t("Abfragen  ▾"));
    abfrage->setProperty("rolle", QStringLiteral("haupt"));
    abfrage->setToolTip(t("Preise jetzt abrufen"));
    QPushButton* stopp = _loser_knopf("btn_stopp", t("Abbrechen"));
    stopp->setEnabled(false);
    QPushButton* shops = _loser_knopf("btn_shops", t("Händler  ▾"));
    shops->setToolTip(t("Anmeldungen, Märkte und Händler-Vorlagen"));
    QPushButton* exportknopf = _loser_knopf("btn_export", t("Export  ▾"));
    exportknopf->setToolTip(t("Excel, CSV, Weitergabe und Sicherung"));

    QPushButton* suche = _loser_knopf("btn_suche", t("Suchen"));
    suche->setCheckable(true);
    suche->setMinimumWidth(suche->sizeHint().width());
    suche->setToolTip(t("Liste durchsuchen (Strg+F). Klappt eine Suchleiste auf."));

    zeitplananzeige = new QLabel(marke);
    zeitplananzeige->setObjectName(QStringLiteral("zeitplananzeige"));
    zeitplananzeige->setProperty("rolle", QStringLiteral("kopfstatus"));
    zeitplananzeige->setMaximumWidth(190);
    // It shows stored setting texts as they are.
    zeitplananzeige->setTextFormat(Qt::PlainText);
    zeitplananzeige->setToolTip(t("Status der automatischen Abfrage"));

    marke->addWidget(zeitplananzeige);
    marke->addSpacing(10);
    auto* kopftrenner = new QFrame(marke);
    kopftrenner->setFixedSize(1, 22);
    kopftrenner->setProperty("rolle", QStringLiteral("kopftrenner"));
    marke->addWidget(kopftrenner);
    marke->addSpacing(6);
    // Made in their row's order, which is their tab order.
    btn_mitteilungen = new QPushButton(t("Mitteilungen"), marke);
    btn_mitteilungen->setObjectName(QStringLiteral("btn_mitteilungen"));
    btn_mitteilungen->setToolTip(t("Mitteilungen abrufen und anzeigen"));
    marke->addWidget(btn_mitteilungen);
    schalter_thema = new theme::Themenschalter(farben(), marke);
    schalter_thema->setObjectName(QStringLiteral("schalter_thema"));
    schalter_thema->setToolTip(t("Zwischen hellem und dunklem Erscheinungsbild wechseln"));
    schalter_thema->setChecked(dunkel_);
    marke->addWidget(schalter_thema);
    btn_einstellungen = new QPushButton(t("Einstellungen"), marke);
    btn_einstellungen->setObjectName(QStringLiteral("btn_einstellungen"));
    marke->addWidget(btn_einstellungen);
    // The quit beside the other program commands: without a window manager there is no title
    // bar to close the window with.
    auto* beenden = new QPushButton(t("Beenden"), marke);
    beenden->setObjectName(QStringLiteral("btn_beenden"));
    marke->addWidget(beenden);

    aufbau->addWidget(werkzeugleiste);
}

void Hauptfenster::_zeichen_setzen() {
    const theme::Palette& f = farben();
    const QString leise = f.at(QStringLiteral("schrift_leise"));
    if (logo) logo->setPixmap(symbole::logo(26, f.at(QStringLiteral("akzent")), f.at(QStringLiteral("schrift"))));
    if (QPushButton* zurueck = knopf("btn_zurueck")) zurueck->setIcon(symbole::symbol(QStringLiteral("rueckgaengig"), leise, 17));
    if (btn_mitteilungen) {
        // Icon and tooltip follow the notices count of the services.
        serverdienste_->_mitteilungsknopf_zeichnen();
        btn_mitteilungen->setText(QString());
        btn_mitteilungen->setFixedSize(34, 34);
        btn_mitteilungen->setIconSize(QSize(17, 17));
    }
    if (btn_einstellungen) {
        btn_einstellungen->setIcon(symbole::symbol(QStringLiteral("einstellungen"), leise, 17));
        btn_einstellungen->setToolTip(t("Einstellungen"));
        btn_einstellungen->setText(QString());
        btn_einstellungen->setFixedSize(34, 34);
        btn_einstellungen->setIconSize(QSize(17, 17));
    }
    // Quits the program, as Ctrl+Q does from any window of it; both ask first where the quit
    // question is on.
    if (auto* beenden = findChild<QPushButton*>(QStringLiteral("btn_beenden"))) {
        beenden->setIcon(symbole::symbol(QStringLiteral("beenden"), leise, 17));
        beenden->setToolTip(t("Kelvaro beenden (Strg+Q)"));
        beenden->setText(QString());
        beenden->setFixedSize(34, 34);
        beenden->setIconSize(QSize(17, 17));
    }
    if (liste_) liste_->zeichen_setzen(f);
    if (schalter_thema) {
        // Mirrors the theme; must not report a toggle of its own.
        const bool alt = schalter_thema->blockSignals(true);
        schalter_thema->setChecked(dunkel_);
        schalter_thema->blockSignals(alt);
        schalter_thema->farben_setzen(f);
    }
    _bandzeichen_setzen();
}

void Hauptfenster::thema_wechseln() {
    const bool neu = !dunkel_;
    // Stored first: a theme that cannot be kept is not shown, and the switch, which the user
    // may have flipped already, goes back to what the window shows.
    try {
        db->einstellung_setzen(QStringLiteral("thema"), neu ? QStringLiteral("dunkel") : QStringLiteral("hell"));
    } catch (const std::exception& e) {
        if (schalter_thema) {
            const bool alt = schalter_thema->blockSignals(true);
            schalter_thema->setChecked(dunkel_);
            schalter_thema->blockSignals(alt);
        }
        _melden(t("Das Erscheinungsbild konnte nicht gespeichert werden und bleibt unverändert: {fehler}",
                  {{u"fehler", basis::fehlertext(e)}}));
        return;
    }
    dunkel_ = neu;
    thema_anwenden();
}

void Hauptfenster::_thema_geschaltet(bool dunkel) {
    if (dunkel != dunkel_) thema_wechseln();
}
