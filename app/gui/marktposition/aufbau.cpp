// The market-position window's frame: heading, filter row, the cards and their reflow, the
// chart group and the table group.
#include "marktposition/marktposition_dialog.h"

#include "auswertungsteile/auswertungsteile.h"
#include "basis/fehler.h"
#include "fenster/rollrahmen.h"
#include "marktposition/abweichungsmodell.h"
#include "marktposition/bereichsdiagramm.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "theme/fluss.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using sprache::t;

namespace marktposition {

using auswertungsteile::beschriftung;

MarktpositionDialog::MarktpositionDialog(db::Datenbank& datenbank, std::optional<bool> dunkel, QWidget* parent)
    : QDialog(parent), db(datenbank) {
    const bool ist_dunkel = dunkel.value_or(theme::ist_dunkel());
    farben = theme::palette(ist_dunkel);
    setWindowTitle(t("Marktposition"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1180, 700);
    _bauen();
    _filter_fuellen();
    _aktualisieren();
}

void MarktpositionDialog::farben_setzen(const theme::Palette& neue) { farben = neue; }

void MarktpositionDialog::_bauen() {
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(18, 16, 18, 18);
    aussen->addWidget(beschriftung(t("Marktposition"), "gross"));
    auto* erklaerung = beschriftung(t("Vergleicht Ihre eigenen Verkaufspreise mit der robusten Marktmitte. Netto- und "
                                      "Bruttopreise werden dafür mit der Artikel-MwSt. auf Bruttowerte normalisiert."),
                                    "hinweis");
    erklaerung->setWordWrap(true);
    aussen->addWidget(erklaerung);

    const auto [leiste, zeile] = auswertungsteile::filterleiste(this);
    zeitraum = _filter(zeile, t("Zeitraum"));
    zeitraum->setObjectName(QStringLiteral("zeitraum"));
    bereich = _filter(zeile, t("Bereich"));
    bereich->setObjectName(QStringLiteral("bereich"));
    shop = _filter(zeile, t("Vergleichshändler"));
    shop->setObjectName(QStringLiteral("shop"));
    profil = _filter(zeile, t("Profil"));
    profil->setObjectName(QStringLiteral("profil"));
    aktualisieren = new QPushButton(t("Aktualisieren"), zeile);
    aktualisieren->setObjectName(QStringLiteral("aktualisieren"));
    zeile->addWidget(aktualisieren);
    connect(aktualisieren, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("MarktpositionDialog._aktualisieren", [this] { _aktualisieren(); }));
    aussen->addWidget(leiste);

    scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* inhalt = new QWidget(scroll);
    auto* spalte = new QVBoxLayout(inhalt);
    spalte->setContentsMargins(0, 8, 0, 0);
    spalte->setSpacing(12);

    kennzahlenraster = new QGridLayout();
    kennzahlenraster->setHorizontalSpacing(12);
    kennzahlenraster->setVerticalSpacing(12);
    const QStringList beschriftungen = {t("Vergleichbare Artikel"), t("Ø Abstand zur Marktmitte"), t("Unter Marktmitte"),
                                        t("Auf Marktniveau"),       t("Über Marktmitte"),          t("Fehlende Vergleichsdaten")};
    for (qsizetype i = 0; i < KARTEN.size(); ++i) {
        auto [rahmen, wert] = _karte(beschriftungen[i]);
        rahmen->setObjectName(QStringLiteral("karte_") + KARTEN[i]);
        wert->setObjectName(QStringLiteral("kennzahl_") + KARTEN[i]);
        kennzahlen.insert(KARTEN[i], wert);
        kartenrahmen.append(rahmen);
    }
    spalte->addLayout(kennzahlenraster);

    diagramm = new Bereichsdiagramm(farben);
    diagramm->setObjectName(QStringLiteral("diagramm"));
    spalte->addWidget(_gruppe(t("Durchschnittlicher Abstand je Bereich"), diagramm));
modell = new Abweichungsmodell(this);
    tabelle = auswertungsteile::leseansicht(modell, MINDESTHOEHE_TABELLE);
    tabelle->setObjectName(QStringLiteral("tabelle"));
    // The numbers' titles break into two lines, so those columns are as wide as their cells
    // or the title's longer half, not its whole line.
    tabellen::umbruchkopf_einsetzen(tabelle)->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The name takes what the numbers leave, down to a readable floor: the deviation and the
    // position, what the table is for, stay in view beside it, and its title stays whole.
    // While the name is cut, the article number gives way first, then the position, the market
    // centre, the count of market prices and the own price: their cells are short, their titles
    // long. Where the name would still fall below its floor, the area is cut, down to about eight
    // characters: the name tells the article.
    const QFontMetrics masse = tabelle->fontMetrics();
    const int rand = tabellen::zellrand(tabelle);
    tabellen::dehnspalte_mit_boden(
        tabelle, 1, std::max(tabellen::textbreite(masse, 26) + rand, tabelle->horizontalHeader()->sectionSizeHint(1)),
        {0, 8, 5, 9, 3}, {{2, tabellen::textbreite(masse, 8) + rand}});
    tabelle->setTextElideMode(Qt::ElideRight);
    tabellengruppe = _gruppe(t("Artikel mit größter Abweichung"), tabelle);
    spalte->addWidget(tabellengruppe, 1);
    scroll->setWidget(inhalt);
    // Scrolled down to the table, the table fills the view: on a low screen it shows as many rows
    // as fit, not the few of its least height inside the scroll.
    scroll->viewport()->installEventFilter(this);
    aussen->addWidget(scroll, 1);

    auto* notiz = beschriftung(t("Marktmitte = Median. Einzelne Ausreißer beeinflussen die Einordnung dadurch kaum; "
                                 "±2 % gelten als Marktniveau."),
                               "hinweis");
    notiz->setWordWrap(true);
    // The note beside the close button: one row less on a small screen.
    auto* fuss = new QHBoxLayout();
    fuss->setSpacing(12);
    fuss->addWidget(notiz, 1);
    fuss->addWidget(fenster::schliessleiste(this), 0, Qt::AlignBottom);
    aussen->addLayout(fuss);

    _karten_spalten = 0;
    _karten_anordnen();
}

QComboBox* MarktpositionDialog::_filter(Flussbereich* zeile, const QString& name) {
    QComboBox* liste = auswertungsteile::filterfeld(zeile, name);
    connect(liste, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_ohne_argumente("MarktpositionDialog._aktualisieren", [this] { _aktualisieren(); }));
    return liste;
}

// The reflow puts a card into the card grid, which gives it its parent.
std::pair<QFrame*, QLabel*> MarktpositionDialog::_karte(const QString& text) { return auswertungsteile::karte(text, 13); }

QFrame* MarktpositionDialog::_gruppe(const QString& titel, QWidget* inhalt) { return auswertungsteile::gruppe(titel, inhalt); }

int MarktpositionDialog::spalten_fuer(int dialogbreite) {
    const int nutzbar = std::max(1, dialogbreite - 36);
    if (nutzbar >= 1050) return 6;
    if (nutzbar >= 680) return 3;
    if (nutzbar >= 450) return 2;
    return 1;
}

void MarktpositionDialog::_karten_anordnen() {
    if (!kennzahlenraster) return;
    const int spalten = spalten_fuer(width());
    if (spalten == _karten_spalten) return;
    _karten_spalten = spalten;
    auswertungsteile::karten_legen(kennzahlenraster, kartenrahmen, spalten, 6);
}

bool MarktpositionDialog::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (scroll && objekt == scroll->viewport() && ereignis->type() == QEvent::Resize) _tabellenhoehe_setzen();
    return QDialog::eventFilter(objekt, ereignis);
}

void MarktpositionDialog::_tabellenhoehe_setzen() {
    // The group's heading and margins above and below the table.
    int rahmen = 0;
    if (const auto* aufbau = qobject_cast<const QBoxLayout*>(tabellengruppe->layout())) {
        const QMargins raender = aufbau->contentsMargins();
        rahmen = raender.top() + raender.bottom() + aufbau->spacing();
        for (int i = 0; i < aufbau->count(); ++i)
            if (const QWidget* w = aufbau->itemAt(i)->widget(); w && w != tabelle) rahmen += w->sizeHint().height();
    }
    const int hoehe = std::max(MINDESTHOEHE_TABELLE, scroll->viewport()->height() - rahmen);
    if (tabelle->minimumHeight() != hoehe) tabelle->setMinimumHeight(hoehe);
}

void MarktpositionDialog::resizeEvent(QResizeEvent* ereignis) {
    QDialog::resizeEvent(ereignis);
    _karten_anordnen();
}

}  // namespace marktposition
