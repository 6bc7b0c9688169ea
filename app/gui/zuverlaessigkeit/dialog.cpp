// The cockpit's frame: header, explanation, filter bar, the content grid with cards, charts,
// tables and repair frame, and the footnote.
#include "zuverlaessigkeit/zuverlaessigkeit_dialog.h"

#include "auswertungsteile/auswertungsteile.h"
#include "basis/fehler.h"
#include "fenster/rollrahmen.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "theme/fluss.h"
#include "zuverlaessigkeit/balkendiagramm.h"
#include "zuverlaessigkeit/trenddiagramm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

using sprache::t;

namespace zuverlaessigkeit {

using auswertungsteile::beschriftung;

// The order of the three calls matters. _bauen creates the widgets and hands the palette to the
// charts, so farben must be set first. _filter_fuellen then fills the combo boxes with their
// signals blocked, and _aktualisieren runs the one evaluation for that choice. The dialog keeps
// only a reference to the database, which must outlive it.
ZuverlaessigkeitsDialog::ZuverlaessigkeitsDialog(db::Datenbank& datenbank, std::optional<bool> dunkel, QWidget* parent)
    : QDialog(parent), db(datenbank) {
    farben = theme::palette(dunkel.value_or(theme::ist_dunkel()));
    setWindowTitle(t("Zuverlässigkeits-Cockpit"));
    // OR-ing keeps the dialog's own window type and only adds the buttons. Changing the flags of a
    // visible window hides it, so this belongs here, before the first show.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1180, 700);
    _bauen();
    _filter_fuellen();
    _aktualisieren();
}

// Only the dialog's own palette changes, and nothing is repainted. The trend chart holds its own
// copy and has its own farben_setzen.
void ZuverlaessigkeitsDialog::farben_setzen(const theme::Palette& neue) { farben = neue; }

// The list is either empty or has exactly two entries, the action key and then the domain, so a
// reader must check for empty before indexing.
QStringList ZuverlaessigkeitsDialog::reparatur_liste() const {
    if (!reparatur) return {};
    return {reparatur->first, reparatur->second};
}

// Expects to run once, before anything is filled or evaluated, because the other methods use the
// widget pointers set here without checking them. Signals are connected along the way, but the
// tables stay empty until the first evaluation, so no slot meets a half-built dialog.
void ZuverlaessigkeitsDialog::_bauen() {
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(18, 16, 18, 18);

    auto* kopf = new QHBoxLayout();
    kopf->addWidget(beschriftung(t("Zuverlässigkeits-Cockpit"), "gross", this));
    kopf->addStretch(1);
    btn_vollbild = new QPushButton(t("Maximieren"), this);
    btn_vollbild->setObjectName(QStringLiteral("btn_vollbild"));
    btn_vollbild->setToolTip(t("Vergrößert das Cockpit auf die verfügbare Bildschirmfläche."));
    connect(btn_vollbild, &QPushButton::clicked, this, [this] { _vollbild_umschalten(); });
    kopf->addWidget(btn_vollbild);
    aussen->addLayout(kopf);

    auto* erklaerung =
        beschriftung(t("Erkennt auf einen Blick, welche Händler und Abfragen zuverlässig laufen."), "hinweis", this);
    erklaerung->setWordWrap(true);
    erklaerung->setMinimumWidth(0);
    aussen->addWidget(erklaerung);

    // The fields go into the inner row while the outer bar goes into the dialog's layout. Each
    // _filter call also connects its combo box to a refresh, which is why later filling has to
    // block signals.
    const auto [leiste, zeile] = auswertungsteile::filterleiste(this);
    zeitraum = _filter(zeile, t("Zeitraum"));
    zeitraum->setObjectName(QStringLiteral("zeitraum"));
    bereich = _filter(zeile, t("Bereich"));
    bereich->setObjectName(QStringLiteral("bereich"));
    shop = _filter(zeile, t("Händler"));
    shop->setObjectName(QStringLiteral("shop"));
    profil = _filter(zeile, t("Profil"));
    profil->setObjectName(QStringLiteral("profil"));
    auto* aktualisieren = new QPushButton(t("Aktualisieren"), zeile);
    aktualisieren->setObjectName(QStringLiteral("aktualisieren"));
    // Clicks go through the guard because a refresh can throw while reading the database. The
    // constructor calls _aktualisieren directly, without it.
    connect(aktualisieren, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("ZuverlaessigkeitsDialog._aktualisieren", [this] { _aktualisieren(); }));
    zeile->addWidget(aktualisieren);
    aussen->addWidget(leiste);

    // Created without a parent: the scroll area takes ownership in setWidget below. Widgets added
    // to the grid become children of this widget because the grid is installed on it.
    auto* inhalt = new QWidget();
    raster = new QGridLayout(inhalt);
    raster->setContentsMargins(0, 8, 0, 0);
    raster->setHorizontalSpacing(12);
    raster->setVerticalSpacing(12);

    // Runs parallel to KARTEN, so order and length must match: index 2 pairs this label with the
    // key "auffaellig". A key added there without a label here would read past the end of the
    // array.
    const std::array<QString, 5> beschriftungen = {t("Erfolgsquote"), t("Abfrageversuche"), t("Plausibilität prüfen"),
                                                   t("Fehler"), t("Ohne Abfrage im Zeitraum")};
    // Card k takes column k of row 0, so the five cards define the five columns that the rows
    // below span.
    for (qsizetype k = 0; k < KARTEN.size(); ++k) {
        auto [rahmen, wert] = _karte(beschriftungen[static_cast<std::size_t>(k)]);
        rahmen->setObjectName(QStringLiteral("karte_") + KARTEN[k]);
        wert->setObjectName(QStringLiteral("kennzahl_") + KARTEN[k]);
        kartenrahmen.append(rahmen);
        kennzahlen.insert(KARTEN[k], wert);
        raster->addWidget(rahmen, 0, static_cast<int>(k));
    }

    // The trend chart copies the palette at this point, so a later change to the dialog's farben
    // does not reach it.
    balken = new Balkendiagramm(farben);
    balken->setObjectName(QStringLiteral("balken"));
    trend = new Trenddiagramm(farben);
    trend->setObjectName(QStringLiteral("trend"));
    balkengruppe = _gruppe(t("Erfolgsquote je Händler"), balken);
    trendgruppe = _gruppe(t("Erfolgsquote im Zeitverlauf"), trend);
    // Charts and tables share the same split: the left group spans columns 0 to 2 and the right
    // one columns 3 and 4. With equal column stretch this aims at three fifths to two fifths of
    // the width.
    raster->addWidget(balkengruppe, 1, 0, 1, 3);
    raster->addWidget(trendgruppe, 1, 3, 1, 2);

    // _ausgewaehlter_shop uses the row number as an index into _shopdaten, so the rows must not be
    // sorted independently of that vector. The delegate below is tied to column 0, so the retailer
    // has to stay first.
    shoptabelle = _tabelle({t("Händler"), t("Artikel"), t("Abfragen"), t("OK"), t("Auffällig"), t("Fehler"),
                            t("Erfolgsquote"), t("Letzte Prüfung"), t("Empfehlung")});
    shoptabelle->setObjectName(QStringLiteral("shoptabelle"));
    shoptabelle->setItemDelegateForColumn(0, new tabellen::HaendlerDelegate(shoptabelle));
    shoptabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    // The slot takes nothing from the signal; it reads the table's current row itself, and without
    // a valid row it disables the repair buttons.
    connect(shoptabelle, &QTableWidget::itemSelectionChanged, this, [this] { _reparatur_aktualisieren(); });
    shopgruppe = _gruppe(t("Händlerdetails"), shoptabelle);
    raster->addWidget(shopgruppe, 2, 0, 1, 3);

    fehlerliste = _tabelle({t("Grund"), t("Anzahl")});
    fehlerliste->setObjectName(QStringLiteral("fehlerliste"));
    fehlerliste->setWordWrap(true);
    fehlerliste->setTextElideMode(Qt::ElideNone);
    // Only the reason takes the spare width: a stretched last column would halve it.
    fehlerliste->horizontalHeader()->setStretchLastSection(false);
    fehlerliste->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    fehlerliste->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Row heights must follow the wrapped text, otherwise a reason running over several lines
    // would be cut off after the first.
    fehlerliste->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    fehlergruppe = _gruppe(t("Häufigste Fehlergründe"), fehlerliste);
    raster->addWidget(fehlergruppe, 2, 3, 1, 2);

    reparaturrahmen = new QFrame();
    reparaturrahmen->setObjectName(QStringLiteral("reparaturrahmen"));
    reparaturrahmen->setProperty("rolle", QStringLiteral("karte"));
    auto* rahmenlayout = new QVBoxLayout(reparaturrahmen);
    rahmenlayout->setContentsMargins(12, 10, 12, 10);
    auto* titel = beschriftung(t("Ausgewählten Händler reparieren"), "feldname", reparaturrahmen);
    titel->setWordWrap(true);
    titel->setMinimumWidth(0);
    rahmenlayout->addWidget(titel);
    // Domains and stored reasons go into this line: plain text.
    reparatur_hinweis = beschriftung(QString(), "hinweis", reparaturrahmen);
    reparatur_hinweis->setObjectName(QStringLiteral("reparatur_hinweis"));
    reparatur_hinweis->setWordWrap(true);
    rahmenlayout->addWidget(reparatur_hinweis);
    auto* knopfzeile = new Flussbereich(reparaturrahmen, 0, 8);
    // Must follow the order of REPARATUREN: "anmeldung", "preisstelle", "suche". If the two drift
    // apart, a button labelled for one repair would start another.
    const std::array<std::pair<QString, QString>, 3> knoepfe = {
        {{t("Händler öffnen"), t("Anmeldung, Cookie-Hinweis oder Marktauswahl erneuern.")},
         {t("Preisstelle prüfen"), t("Gespeicherte Preisstellen ansehen und prüfend übertragen.")},
         {t("Suche einrichten"), t("Die Produktsuche dieses Händlers erneut vorführen.")}}};
    for (qsizetype i = 0; i < REPARATUREN.size(); ++i) {
        // A copy of its own, because the click handler captures it and runs long after this loop
        // has ended.
        const QString aktion = REPARATUREN[i];
        const auto& [text, tipp] = knoepfe[static_cast<std::size_t>(i)];
        auto* knopf = new QPushButton(text, knopfzeile);
        knopf->setObjectName(QStringLiteral("reparatur_") + aktion);
        knopf->setToolTip(tipp);
        // Accepting runs the main window's repair step, which reads and opens windows.
        connect(knopf, &QPushButton::clicked, this,
                basis::geschuetzt_ohne_argumente("ZuverlaessigkeitsDialog._reparatur_starten",
                                                 [this, aktion] { _reparatur_starten(aktion); }));
        knopfzeile->addWidget(knopf);
        // _reparatur_aktualisieren looks a button up by the key from _reparatur_fuer and uses the
        // pointer unchecked, so each non-empty key returned there needs an entry here.
        reparatur_knoepfe.insert(aktion, knopf);
    }
    rahmenlayout->addWidget(knopfzeile);
    raster->addWidget(reparaturrahmen, 3, 0, 1, 5);

    for (int spalte = 0; spalte < 5; ++spalte) raster->setColumnStretch(spalte, 1);

    scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scroll"));
    // Lets the content follow the viewport's width instead of staying at its own size hint, so the
    // grid's stretch factors take effect.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inhalt);
    // The stretch gives spare height to the scroll area; the header, filters and footnote lie
    // outside it and stay in view while the content scrolls.
    aussen->addWidget(scroll, 1);

    auto* fussnote = beschriftung(t("Die Auswertung verwendet nur die vorhandene Abfragehistorie und belegt keinen "
                                    "zusätzlichen Speicher."),
                                  "hinweis", this);
    fussnote->setWordWrap(true);
    aussen->addWidget(fussnote);
    // Maximised, the title bar's box may be out of reach; the window closes from here too.
    aussen->addWidget(fenster::schliessleiste(this));

    // An empty mode stands for "not arranged yet". The arrangement comes last because it needs
    // both the filled grid and the scroll area whose viewport it measures.
    _layoutmodus.clear();
    _anordnung_anpassen();
}

// The grid gives cards and groups their parent.
std::pair<QFrame*, QLabel*> ZuverlaessigkeitsDialog::_karte(const QString& text) {
    return auswertungsteile::karte(text, 14);
}

QFrame* ZuverlaessigkeitsDialog::_gruppe(const QString& titel, QWidget* inhalt) {
    return auswertungsteile::gruppe(titel, inhalt);
}

QTableWidget* ZuverlaessigkeitsDialog::_tabelle(const QStringList& spalten) {
    return auswertungsteile::lesetabelle(spalten, 190);
}

}  // namespace zuverlaessigkeit
