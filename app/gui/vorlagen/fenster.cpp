// The template manager's window: its widgets, their connections and the first load.
#include "vorlagen/vorlagen_dialog.h"

#include "basis/fehler.h"
#include "fenster/rollrahmen.h"
#include "rueckfrage/rueckfrage.h"
#include "rundgang/tour_knopf.h"
#include "sprache/sprache.h"
#include "layouthilfe/layouthilfe.h"
#include "tabellen/tabellenklassen.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using sprache::t;

namespace vorlagen {

namespace {

QPushButton* knopf(QWidget* eltern, const QString& text, const QString& tooltip = QString(),
                   const QString& rolle = QString()) {
    auto* k = new QPushButton(text, eltern);
    if (!tooltip.isEmpty()) k->setToolTip(tooltip);
    if (!rolle.isEmpty()) k->setProperty("rolle", rolle);
    return k;
}

QWidget* reiterseite(QTabWidget* reiter, const QString& titel, QVBoxLayout*& aufbau) {
    auto* seite = new QWidget(reiter);
    aufbau = new QVBoxLayout(seite);
    aufbau->setContentsMargins(6, 6, 6, 6);
    aufbau->setSpacing(5);
    reiter->addTab(seite, titel);
    return seite;
}

}  // namespace

QLabel* VorlagenDialog::beschriftung(const QString& text, const QString& rolle) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setProperty("rolle", rolle);
    return l;
}

rueckfrage::Dienst& VorlagenDialog::_rueckfrage() const {
    return dienste_.rueckfragen ? *dienste_.rueckfragen : rueckfrage::dienst();
}

VorlagenDialog::VorlagenDialog(db::Datenbank& datenbank, QWidget* parent, Dienste dienste)
    : QDialog(parent), db(datenbank), dienste_(std::move(dienste)) {
    Beschriftung etikett = dienste_.beschriftung;
    if (!etikett) etikett = [](const QString& text, const QString& rolle) { return beschriftung(text, rolle); };

    setWindowTitle(t("Händler-Vorlagen"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1240, 720);
    // Title, explanation and the three panes scroll on a screen too small for them; the run
    // buttons, the status and "Schließen" stay in view.
    const fenster::Rollrahmen rahmen = fenster::rollrahmen(this, QMargins(16, 14, 16, 14), 10);
    wurzel = rahmen.inhalt;

    // Title row and explanation.
    auto* titelzeile = new QHBoxLayout();
    titel = new QLabel(t("Händler-Vorlagen"), this);
    titel->setProperty("rolle", "ueberschrift");
    titelzeile->addWidget(titel);
    titelzeile->addStretch(1);
    btn_tour = rundgang::tour_knopf(this, &db, [this] { return _tour_schritte(); });
    titelzeile->addWidget(btn_tour);
    wurzel->addLayout(titelzeile);
    erklaerung = etikett(
        t("Eine Vorlage merkt sich, woher bei einem Händler der Preis kommt – damit das nicht bei jedem Artikel neu "
          "festgelegt werden muss.\n\nVorlagen entstehen von selbst: sobald ein Artikel eines Händlers eingerichtet und "
          "gespeichert wird, ist die Vorlage da. Hier wird sie nur noch angesehen und auf die übrigen Artikel des "
          "Händlers übertragen. Ein Händler kann mehrere Vorlagen haben – etwa eine für Staffelartikel und eine für "
          "Einzelpreisartikel. Beim geprüften Übertragen merkt sich Kelvaro wiederkehrende neue Feldwege "
          "automatisch; ein vollständig neues Layout wird erst nach zwei bestätigenden Artikeln als eigene Vorlage "
          "angelegt."),
        QStringLiteral("hinweis"));
    erklaerung->setParent(this);
    wurzel->addWidget(erklaerung);

    // Left pane: the shop table.
    teiler = new QSplitter(Qt::Horizontal, this);
    links = new QWidget(teiler);
    links->setMinimumWidth(250);
    auto* links_aufbau = new QVBoxLayout(links);
    links_aufbau->setContentsMargins(0, 0, 6, 0);
    links_aufbau->setSpacing(4);
    haendler_kopf = etikett(t("Händler"), QStringLiteral("feldname"));
    haendler_kopf->setParent(links);
    links_aufbau->addWidget(haendler_kopf);
    tabelle = new QTableWidget(0, static_cast<int>(SPALTEN().size()), links);
    tabelle->setHorizontalHeaderLabels(SPALTEN());
    tabelle->setItemDelegateForColumn(0, new tabellen::HaendlerDelegate(tabelle));
    tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->setAlternatingRowColors(true);
    tabelle->setShowGrid(false);
    tabelle->verticalHeader()->setVisible(false);
    for (int i = 1; i < tabelle->columnCount(); ++i)
        tabelle->horizontalHeader()->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    // The retailer takes what the other columns leave, never less than about twelve
    // characters: on a small screen the table scrolls sideways instead.
    tabellen::dehnspalte_mit_boden(tabelle, 0, tabellen::haendlerspalte_mindestbreite(tabelle->fontMetrics()));
    tabelle->setMinimumWidth(230);
    for (int i = 0; i < SPALTEN_ERKLAERUNG().size(); ++i)
        if (auto* kopf = tabelle->horizontalHeaderItem(i)) kopf->setToolTip(SPALTEN_ERKLAERUNG().at(i));
    // The pane keeps room for its columns whole, the retailer at its floor, the titles as the
    // style sheet draws them (bold capitals): a small window takes that width from the other
    // panes before the table scrolls sideways and cuts its last title.
    tabelle->horizontalHeader()->ensurePolished();
    int bedarf = tabellen::haendlerspalte_mindestbreite(tabelle->fontMetrics()) + 2 * tabelle->frameWidth() +
                 tabelle->verticalScrollBar()->sizeHint().width() + links_aufbau->contentsMargins().right();
    for (int i = 1; i < tabelle->columnCount(); ++i) bedarf += tabelle->horizontalHeader()->sectionSizeHint(i);
    links->setMinimumWidth(std::max(250, bedarf));
    links_aufbau->addWidget(tabelle, 1);
    teiler->addWidget(links);

    // Middle pane: the shop's templates and their commands.
    mitte = new QWidget(teiler);
    auto* mitte_aufbau = new QVBoxLayout(mitte);
    mitte_aufbau->setContentsMargins(6, 0, 6, 0);
    mitte_aufbau->setSpacing(4);
    vorlagen_kopf = etikett(t("Vorlagen dieses Händlers"), QStringLiteral("feldname"));
    vorlagen_kopf->setParent(mitte);
    mitte_aufbau->addWidget(vorlagen_kopf);
    vorlagenliste = new QListWidget(mitte);
    vorlagenliste->setToolTip(t("Auf eine Vorlage klicken zeigt rechts, woher sie stammt und was sie ausliest."));
    mitte_aufbau->addWidget(vorlagenliste, 1);
    btn_neu_aus_artikel = knopf(mitte, t("Aus Artikel holen …"),
                                t("Nimmt einen bereits eingerichteten Artikel dieses Händlers als Muster und legt "
                                  "daraus eine weitere Vorlage an."));
    btn_umbenennen = knopf(mitte, t("Umbenennen …"));
    btn_zusammenfuehren = knopf(
        mitte, t("Technisch gleiche Vorlagen bereinigen …"),
        t("Vergleicht die tatsächlich gespeicherten Fundstellen und die Seitenstruktur. Nur technisch "
          "übereinstimmende Einzelpreis- beziehungsweise Staffelpreis-Vorlagen werden vorgeschlagen. Alle Fundwege "
          "bleiben erhalten; vor der Änderung erscheint eine Vorschau."));
    btn_loeschen = knopf(mitte, t("Vorlage löschen"), QString(), QStringLiteral("gefahr"));
    for (auto* k : {btn_neu_aus_artikel, btn_umbenennen, btn_zusammenfuehren, btn_loeschen}) mitte_aufbau->addWidget(k);
    theme::beschriftung_sichern({btn_neu_aus_artikel, btn_umbenennen, btn_zusammenfuehren, btn_loeschen});
    teiler->addWidget(mitte);

    // Right pane: origin, fields and the article lists.
    rechts = new QWidget(teiler);
    auto* rechts_aufbau = new QVBoxLayout(rechts);
    rechts_aufbau->setContentsMargins(6, 0, 0, 0);
    rechts_aufbau->setSpacing(6);
    details_teiler = new QSplitter(Qt::Vertical, rechts);
    details_oben = new QWidget(details_teiler);
    auto* details_oben_aufbau = new QVBoxLayout(details_oben);
    details_oben_aufbau->setContentsMargins(0, 0, 0, 0);
    details_oben_aufbau->setSpacing(6);
    kasten_herkunft = new QGroupBox(t("Woher diese Vorlage stammt"), details_oben);
    auto* herkunft_aufbau = new QVBoxLayout(kasten_herkunft);
    // Tighter than other group boxes: the field table below needs the height.
    kasten_herkunft->setStyleSheet(QStringLiteral("QGroupBox { padding: 8px 14px 4px 14px; }"));
    herkunft_aufbau->setContentsMargins(0, 0, 0, 0);
    herkunft_aufbau->setSpacing(2);
    herkunft = new QLabel(QStringLiteral("—"), kasten_herkunft);
    herkunft->setWordWrap(true);
    // Name, change time and use always show, also when the window is only as tall as a small screen:
    // three lines as the label lays out its rich text, which is taller than three font lines.
    herkunft->ensurePolished();
    QTextDocument drei_zeilen;
    drei_zeilen.setDefaultFont(herkunft->font());
    drei_zeilen.setHtml(QStringLiteral("<b>x</b><br>x<br>x"));
    herkunft->setMinimumHeight(std::max(herkunft->fontMetrics().lineSpacing() * 3, int(std::ceil(drei_zeilen.size().height()))));
    herkunft->setTextInteractionFlags(Qt::TextSelectableByMouse);
    herkunft_aufbau->addWidget(herkunft);
    layouthilfe::umbruch_hoehe_halten(herkunft);
    details_oben_aufbau->addWidget(kasten_herkunft);
    felder_kopf = etikett(t("Was ausgelesen wird"), QStringLiteral("feldname"));
    felder_kopf->setParent(details_oben);
    details_oben_aufbau->addWidget(felder_kopf);
    feldtabelle = new QTableWidget(0, 3, details_oben);
    feldtabelle->setHorizontalHeaderLabels({t("Feld"), t("als Preis"), t("Woher der Wert kommt")});
    feldtabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    feldtabelle->verticalHeader()->setVisible(false);
    feldtabelle->setAlternatingRowColors(true);
    feldtabelle->setShowGrid(false);
    // In the narrow pane the titles break into two lines rather than lose their end.
    tabellen::umbruchkopf_einsetzen(feldtabelle)->setSectionResizeMode(2, QHeaderView::Stretch);
    // A header and three whole rows on any screen; below that the window's content scrolls.
    feldtabelle->setMinimumHeight(feldtabelle->horizontalHeader()->sizeHint().height() +
                                  3 * feldtabelle->verticalHeader()->defaultSectionSize() +
                                  2 * feldtabelle->frameWidth());
    details_oben_aufbau->addWidget(feldtabelle, 1);
    details_teiler->addWidget(details_oben);

    artikel_tabs = new QTabWidget(details_teiler);
    // No minimum of its own: an explicit one would stand in for its pages', and a page's list
    // would be squeezed below its rows.
    // The narrow pane: the tight tab padding of the detail column and captions in the normal
    // weight (the accent line marks the chosen one), so the three fit side by side; one that
    // still does not fit is scrolled to whole instead of cut to "Handlun…".
    artikel_tabs->setProperty("rolle", QStringLiteral("detailreiter"));
    artikel_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { font-weight: normal; }"));
    artikel_tabs->setElideMode(Qt::ElideNone);
    artikel_tabs->setUsesScrollButtons(true);
    QVBoxLayout* offen_aufbau = nullptr;
    QVBoxLayout* zugeordnet_aufbau = nullptr;
    QVBoxLayout* problem_aufbau = nullptr;
    offen_tab = reiterseite(artikel_tabs, t("Offen / nicht geprüft"), offen_aufbau);
    zugeordnet_tab = reiterseite(artikel_tabs, t("Mit dieser Vorlage"), zugeordnet_aufbau);
    problem_tab = reiterseite(artikel_tabs, t("Handlungsbedarf (0)"), problem_aufbau);
    offeneliste = new QListWidget(offen_tab);
    offeneliste->setToolTip(t("Artikel mit fehlenden Feldzuordnungen oder ohne erfolgreich bestätigte Vorlage. "
                              "Doppelklick öffnet den Artikel, damit Preisstellen markiert und als Vorlage "
                              "gespeichert werden können."));
    offen_aufbau->addWidget(offeneliste);
    artikelliste = new QListWidget(zugeordnet_tab);
    artikelliste->setToolTip(
        t("Artikel mit der ausgewählten Vorlage; zuletzt zugewiesene und zuletzt geprüfte stehen oben."));
    zugeordnet_aufbau->addWidget(artikelliste);
    problem_hinweis =
        new QLabel(t("Hier erscheinen Artikel, die nach einem Prüflauf noch eine Entscheidung benötigen."), problem_tab);
    problem_hinweis->setTextFormat(Qt::PlainText);
    problem_hinweis->setWordWrap(true);
    problem_aufbau->addWidget(problem_hinweis);
    layouthilfe::umbruch_hoehe_halten(problem_hinweis);
    problemliste = new QListWidget(problem_tab);
    problemliste->setSelectionMode(QAbstractItemView::ExtendedSelection);
    problemliste->setToolTip(
        t("Ein oder mehrere Artikel auswählen. Ein Doppelklick öffnet einen Artikel zur manuellen Korrektur."));
    problem_aufbau->addWidget(problemliste, 1);
    // Three whole rows at least (an item's line and the style's padding of 6 px above and
    // below) beside a sideways scroll bar for long names: a list of one row hides what needs
    // deciding.
    for (QListWidget* liste : {offeneliste, artikelliste, problemliste}) {
        liste->ensurePolished();
        liste->setMinimumHeight(3 * (liste->fontMetrics().lineSpacing() + 2 * 6) + 2 * liste->frameWidth() + 4 +
                                liste->horizontalScrollBar()->sizeHint().height());
    }
    details_teiler->addWidget(artikel_tabs);
    // The field table is what the user reads first; the article lists below keep their
    // minimum and scroll.
    details_teiler->setStretchFactor(0, 3);
    details_teiler->setStretchFactor(1, 2);
    details_teiler->setSizes({300, 160});
    details_teiler->setChildrenCollapsible(false);
    rechts_aufbau->addWidget(details_teiler, 1);

    artikel_aktionen = new Flussbereich(rechts, 0, 5);
    btn_problem_alle = knopf(artikel_aktionen, t("Alle"), t("Alle Artikel im Handlungsbedarf auswählen."));
    btn_problem_neu =
        knopf(artikel_aktionen, t("Neu erkennen …"), t("Die ausgewählten Problemartikel erneut automatisch erkennen."));
    btn_problem_profil =
        knopf(artikel_aktionen, t("Profil zuweisen …"), t("Den ausgewählten Artikeln gemeinsam ein Marktprofil zuweisen."));
    btn_artikel_oeffnen = knopf(artikel_aktionen, t("Artikel öffnen / bearbeiten …"),
                                t("Schließt dieses Fenster und öffnet den gewählten Artikel. Dort lassen sich Felder "
                                  "markieren und anschließend als Vorlage speichern."),
                                QStringLiteral("haupt"));
    btn_artikel_oeffnen->setEnabled(false);
    for (auto* k : {btn_problem_alle, btn_problem_neu, btn_problem_profil, btn_artikel_oeffnen})
        artikel_aktionen->addWidget(k);
    rechts_aufbau->addWidget(artikel_aktionen);
    teiler->addWidget(rechts);

    // Wide enough for the longest command caption, so none of them is cut off.
    int knopfbreite = 205;
    for (auto* k : {btn_neu_aus_artikel, btn_umbenennen, btn_zusammenfuehren, btn_loeschen})
        knopfbreite = std::max(knopfbreite, k->minimumSizeHint().width() + 12);
    mitte->setMinimumWidth(knopfbreite);
    rechts->setMinimumWidth(290);
    teiler->setStretchFactor(0, 3);
    teiler->setStretchFactor(1, 2);
    teiler->setStretchFactor(2, 4);
    teiler->setSizes({400, 260, 560});
    teiler->setChildrenCollapsible(false);
    wurzel->addWidget(teiler, 1);

    // Run buttons and progress.
    knopfzeile = new Flussbereich(this, 0, 6);
    btn_auto = knopf(knopfzeile, t("Vorlagen automatisch erkennen …"),
                     t("Prüft zuerst vorhandene Vorlagen und analysiert nur abweichende Seiten vollständig. Gleiche "
                       "Seitenaufbauten werden gruppiert; eine neue Vorlage entsteht erst nach zwei bestätigenden "
                       "Artikeln."),
                     QStringLiteral("haupt"));
    btn_pruefend = knopf(knopfzeile, t("Auf alle Artikel dieses Händlers anwenden …"),
                         t("Der empfohlene Weg. Öffnet jede Artikelseite dieses Händlers, probiert alle Vorlagen darauf "
                           "aus und speichert jedem Artikel die, die dort wirklich Werte liefert.\nDauert länger, "
                           "trifft dafür bei Staffel- und Einzelpreisartikeln die richtige Wahl."));
    btn_schnell = knopf(knopfzeile, t("Ohne Prüfen kopieren …"),
                        t("Der schnelle, aber ungenaue Weg: kopiert die ausgewählte Vorlage sofort auf die Artikel "
                          "dieses Händlers, ohne die Seiten zu öffnen.\nNur sinnvoll, wenn der Händler wirklich nur einen "
                          "Seitenaufbau hat."));
    btn_stopp = knopf(knopfzeile, t("Abbrechen"));
    btn_stopp->setEnabled(false);
    for (auto* k : {btn_auto, btn_pruefend, btn_schnell, btn_stopp}) knopfzeile->addWidget(k);
    knopfzeile->addStretch(1);
    balken = new QProgressBar(knopfzeile);
    balken->setVisible(false);
    balken->setMaximumWidth(320);
    // Room for its "n von m geprüft" text beside the run buttons.
    balken->setMinimumWidth(200);
    balken->setFormat(t("%v von %m geprüft"));
    knopfzeile->addWidget(balken);
    rahmen.aussen->addWidget(knopfzeile);

    // Status and close button.
    statusfeld = new QFrame(this);
    statusfeld->setProperty("rolle", "statusfeld");
    auto* status_aufbau = new QVBoxLayout(statusfeld);
    status_aufbau->setContentsMargins(12, 8, 12, 8);
    status = new QLabel(t("Einen Händler in der Liste auswählen."), statusfeld);
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    status_aufbau->addWidget(status);
    rahmen.aussen->addWidget(statusfeld);
    knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, this);
    knoepfe->button(QDialogButtonBox::Close)->setText(t("Schließen"));
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::accept);
    rahmen.aussen->addWidget(knoepfe);

    // Connections; every slot runs under the guard that reports store errors.
    auto schuetzen = [](const char* ort, auto f) { return basis::geschuetzt_ohne_argumente(ort, std::move(f)); };
    connect(tabelle, &QTableWidget::itemSelectionChanged, this,
            schuetzen("vorlagen_shop_gewechselt", [this] { _shop_gewechselt(); }));
    connect(vorlagenliste, &QListWidget::currentItemChanged, this,
            schuetzen("vorlagen_vorlage_gewechselt", [this] { _vorlage_gewechselt(); }));
    connect(btn_umbenennen, &QPushButton::clicked, this, schuetzen("vorlagen_umbenennen", [this] { umbenennen(); }));
    connect(btn_neu_aus_artikel, &QPushButton::clicked, this,
            schuetzen("vorlagen_aus_artikel_holen", [this] { aus_artikel_holen(); }));
    connect(btn_loeschen, &QPushButton::clicked, this, schuetzen("vorlagen_loeschen", [this] { loeschen(); }));
    connect(btn_zusammenfuehren, &QPushButton::clicked, this,
            schuetzen("vorlagen_zusammenfuehren", [this] { aehnliche_zusammenfuehren(false); }));
    connect(btn_schnell, &QPushButton::clicked, this,
            schuetzen("vorlagen_schnell_uebertragen", [this] { schnell_uebertragen(); }));
    connect(btn_artikel_oeffnen, &QPushButton::clicked, this,
            schuetzen("vorlagen_artikel_oeffnen", [this] { gewaehlten_artikel_oeffnen(); }));
    // A double click during a run would close the dialog under the run: ignored then.
    for (auto* liste : {offeneliste, artikelliste, problemliste}) {
        connect(liste, &QListWidget::itemDoubleClicked, this, schuetzen("vorlagen_artikel_oeffnen", [this] {
                    if (!lauf) gewaehlten_artikel_oeffnen();
                }));
        connect(liste, &QListWidget::itemSelectionChanged, this,
                schuetzen("vorlagen_artikelauswahl", [this] { _artikel_auswahl_geaendert(); }));
    }
    connect(artikel_tabs, &QTabWidget::currentChanged, this,
            basis::geschuetzt_als("vorlagen_reiter", [this](int index) { _artikel_tab_gewechselt(index); }));

    // First load; the run side connects its buttons last.
    tabelle_laden();
    _artikel_tab_gewechselt(artikel_tabs->currentIndex());
    _laufseite_aufbauen();
}

VorlagenDialog::~VorlagenDialog() = default;

void VorlagenDialog::done(int ergebnis) {
    if (lauf) abbrechen();
    QDialog::done(ergebnis);
}

std::vector<rundgang::Schritt> VorlagenDialog::_tour_schritte() {
    return {
        {[this]() -> QWidget* { return tabelle; }, t("Preisstellen je Händler"),
         t("Eine „Preisstelle“ (Vorlage) merkt sich, wo auf der Produktseite eines Händlers der Preis steht. Hier "
           "sehen Sie je Händler die hinterlegten Vorlagen."),
         {}},
        {[this]() -> QWidget* { return btn_neu_aus_artikel; }, t("Aus einem Artikel holen"),
         t("Übernimmt die Preisstelle aus einem bereits eingerichteten Artikel dieses Händlers – so müssen Sie sie "
           "nicht doppelt festlegen."),
         {}},
        {[this]() -> QWidget* { return btn_pruefend; }, t("Auf alle Artikel anwenden"),
         t("Wendet die Preisstelle geprüft auf alle Artikel dieses Händlers an – neue Artikel übernehmen sie dann "
           "automatisch."),
         {}},
    };
}

}  // namespace vorlagen
