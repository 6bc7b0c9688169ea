// The notices bar under the header, the window's find and quick-export shortcuts, and the
// hidden command buttons behind the main commands.
#include "mainwindow/hauptfenster.h"
#include "exportbefehle/exportbefehle.h"

#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "mitteilungen/mitteilungsleiste.h"
#include "serverdienste/serverdienste.h"
#include "sprache/sprache.h"

#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

using sprache::t;

void Hauptfenster::_abschnitt_leisten() {
    // The services fill the bar and label the header's notices button; the palette is read at
    // every showing.
    mitteilungsleiste_ = serverdienste_->mitteilungen_einrichten(
        centralWidget(), btn_mitteilungen, [this]() -> const theme::Palette& { return farben(); });
    aufbau->addWidget(mitteilungsleiste_);

    // The search field belongs to the article list, which the next section builds.
    auto* finden = new QShortcut(QKeySequence::Find, this);
    connect(finden, &QShortcut::activated, this, basis::geschuetzt_als("_suche_ansteuern", [this] {
                if (liste_) liste_->_suche_ansteuern();
            }));
    auto* export_kurz = new QShortcut(QKeySequence(QStringLiteral("Ctrl+E")), this);
    connect(export_kurz, &QShortcut::activated, this,
            basis::geschuetzt_als("_export_schnell", [this] { exportbefehle_->_export_schnell(); }));

    _loser_knopf("btn_neu", t("Artikel anlegen"));
    _loser_knopf("btn_suchen", t("Bei Händler suchen"));
    _loser_knopf("btn_marktvergleich", t("Marktvergleich"));
    _loser_knopf("btn_quelle", t("Weitere Quelle"));
    _loser_knopf("btn_import", t("Importieren"));
    _loser_knopf("btn_bearbeiten", t("Bearbeiten"));
    _loser_knopf("btn_loeschen", t("Löschen"));
    _loser_knopf("btn_vorlagen", t("Händler-Vorlagen"));
    _loser_knopf("btn_shop", t("Händler öffnen"));
    _loser_knopf("btn_alle", t("Alle abfragen"));
    _loser_knopf("btn_auswahl", t("Auswahl abfragen"));
    _loser_knopf("btn_profil_zuweisen", t("Markt / Profil zuweisen"));
}

void Hauptfenster::_mitteilung_anzeigen() { serverdienste_->_mitteilung_anzeigen(); }
