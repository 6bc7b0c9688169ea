// Selection-dependent states of the ribbon: the selection label, the edit button's caption and
// the buttons that act on the marked rows, each disabled one explaining why.
#include "mainwindow/hauptfenster.h"
#include "mainwindow/band.h"

#include "layouthilfe/layouthilfe.h"

#include "artikelliste/artikelliste.h"
#include "haendlerseite/haendlerseite.h"
#include "sprache/sprache.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

using sprache::t;

mainwindow::Markierung Hauptfenster::_band_markierung() const {
    mainwindow::Markierung m;
    if (!liste_ || !liste_->tabelle()) return m;
    // The list owns the marked-rows rule and the counting, so the ribbon and the commands
    // always agree on what is marked.
    const auto [artikel, quellen] = liste_->_markierung_zaehlen();
    m.artikel = artikel;
    m.quellen = quellen;
    m.eine_zeile = liste_->_eine_auswahlzeile().has_value();
    m.gruppe_gewaehlt = liste_->_gewaehlte_gruppe().has_value();
    return m;
}

// The label is as wide as its widest text from the start, so the buttons after it keep their
// places whatever is marked. On a short row it puts the sources on a second line.
void Hauptfenster::_auswahllabel_setzen(const mainwindow::Markierung& m) {
    if (!auswahllabel) return;
    const auto markiert = [this](int artikel, int quellen) {
        const QString artikeltext = sprache::t_n("{n} Artikel", "{n} Artikel", artikel);
        const QString quellentext = sprache::t_n("{n} Quelle", "{n} Quellen", quellen);
        if (auswahl_zweizeilig_)
            return t("Markiert: {artikel}", {{u"artikel", artikeltext}}) + QLatin1Char('\n') + quellentext;
        return t("Markiert: {artikel} · {quellen}", {{u"artikel", artikeltext}, {u"quellen", quellentext}});
    };
    const QString text = m.quellen != 0 ? markiert(m.artikel, m.quellen) : t("Auswahl:");
    int breit = 0;
    for (const QString& zeile : (markiert(8888, 8888) + QLatin1Char('\n') + text).split(QLatin1Char('\n')))
        breit = std::max(breit, auswahllabel->fontMetrics().horizontalAdvance(zeile));
    // A fixed width, not a minimum: the label keeps the size hint it computed under its last
    // minimum (the one-line width, say, while it now takes two lines) until its text changes,
    // and the row would reserve that width and wrap.
    auswahllabel->setFixedWidth(breit + 4);
    auswahllabel->setText(text);
}

void Hauptfenster::band_zustand() {
    // 1. The retailer page's next-step button follows the selected retailer.
    if (haendlerseite_) haendlerseite_->_schrittknopf_beschriften();

    // 2. During a price run the run's lock decides.
    if (lauf) return;

    const mainwindow::Markierung m = _band_markierung();
    const QString grund = t("Dafür zuerst eine Zeile in der Liste auswählen.");

    _auswahllabel_setzen(m);

    if (QPushButton* bearbeiten = knopf("btn_bearbeiten")) {
        for (const QString& text : {t("Stammdaten bearbeiten"), t("Händlerquelle bearbeiten")}) {
            bearbeiten->setText(text);
            layouthilfe::_breite_sichern(bearbeiten);
        }
        bearbeiten->setText(m.gruppe_gewaehlt ? t("Stammdaten bearbeiten") : t("Händlerquelle bearbeiten"));
    }

    const std::pair<const char*, bool> regeln[] = {
        {"btn_bearbeiten", m.eine_zeile},
        {"btn_quelle", m.quellen > 0},
        {"btn_profil_zuweisen", m.quellen > 0},
        {"btn_loeschen", m.quellen > 0},
    };
    for (const auto& [name, an] : regeln) {
        QPushButton* knopf = _bandknopf(QString::fromLatin1(name));
        if (!knopf) continue;
        knopf->setEnabled(an);
        if (!an)
            knopf->setToolTip(grund);
        else if (knopf->toolTip() == grund)
            // Only the reason goes; a tool tip set elsewhere stays.
            knopf->setToolTip(QString());
    }
}
