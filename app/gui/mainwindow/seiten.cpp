// The body of the window: the main splitter, the empty page stack and its first page, the
// start page shown while the database holds no article.
#include "mainwindow/hauptfenster.h"

#include "artikelbefehle/artikelbefehle.h"
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "picker/beschriftung.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

using sprache::t;

namespace {

struct Schritt {
    const char* was;
    const char* warum;
};

constexpr Schritt START_SCHRITTE[] = {
    {"Suchen", "Ein Begriff, alle Händler auf einmal."},
    {"Treffer übernehmen", "Adresse und Preisstelle kommen mit – nichts einzurichten."},
    {"Abfragen", "Ab jetzt holt Kelvaro die Preise, auf Knopfdruck oder nach Zeitplan."},
};

}  // namespace

void Hauptfenster::_abschnitt_seiten() {
    // Placed by later sections: the splitter into the main column, the stack into the
    // splitter, the start page's scroll area as page 0 of the stack.
    hauptteiler = new QSplitter(Qt::Horizontal, centralWidget());
    hauptteiler->setObjectName(QStringLiteral("hauptteiler"));
    stapel = new QStackedWidget(centralWidget());
    stapel->setObjectName(QStringLiteral("stapel"));

    // The start page is always as wide as the visible area and scrolls only vertically.
    leer_rolle = new QScrollArea(stapel);
    leer_rolle->setObjectName(QStringLiteral("leer_rolle"));
    leer_rolle->setWidgetResizable(true);
    leer_rolle->setFrameShape(QFrame::NoFrame);
    leer_rolle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    leer = new QWidget(leer_rolle);
    leer->setObjectName(QStringLiteral("leer"));
    auto* leer_rand = new QHBoxLayout(leer);
    leer_rand->setContentsMargins(30, 26, 30, 26);
    leer_rand->addStretch(0);
    auto* spalte = new QWidget(leer);
    spalte->setMaximumWidth(660);
    auto* leer_aufbau = new QVBoxLayout(spalte);
    leer_aufbau->setContentsMargins(0, 0, 0, 0);
    leer_aufbau->setSpacing(0);
    // The column takes its full width before the margins grow, so the search field shows its
    // whole example; beyond that the free space is split on both sides.
    leer_rand->addWidget(spalte, 1);
    leer_rand->addStretch(0);
    leer_aufbau->addStretch(0);

    auto* leer_titel = new QLabel(t("Welchen Artikel kaufen Sie ein?"), spalte);
    leer_titel->setProperty("rolle", QStringLiteral("gross"));
    leer_titel->setWordWrap(true);
    QLabel* leer_text = picker::beschriftung(
        t("Bezeichnung eintippen. Kelvaro sucht bei allen Händlern gleichzeitig und legt die Treffer mit Preis "
          "nebeneinander."),
        QStringLiteral("hinweis"));
    leer_aufbau->addWidget(leer_titel);
    leer_aufbau->addSpacing(6);
    leer_aufbau->addWidget(leer_text);
    leer_aufbau->addSpacing(18);
    start_begriff = new QLineEdit(spalte);
    start_begriff->setObjectName(QStringLiteral("start_begriff"));
    start_begriff->setPlaceholderText(t("z. B. Vollmilch 3,5 % 1 l  oder  Beyond Burger"));
    start_begriff->setMinimumHeight(40);
    start_begriff->setProperty("rolle", QStringLiteral("gross"));
    auto* start_suchen = new QPushButton(t("Suchen"), spalte);
    start_suchen->setProperty("rolle", QStringLiteral("haupt"));
    start_suchen->setMinimumHeight(40);
    start_suchen->setMinimumWidth(130);
    auto* suchzeile = new QHBoxLayout;
    suchzeile->setSpacing(8);
    suchzeile->addWidget(start_begriff, 1);
    suchzeile->addWidget(start_suchen, 0);
    leer_aufbau->addLayout(suchzeile);
    leer_aufbau->addSpacing(28);

    // The card of the three steps (the window's own `schritte` is the undo history).
    auto* schrittkarte = new QFrame(spalte);
    schrittkarte->setProperty("rolle", QStringLiteral("statusfeld"));
    auto* schritt_spalte = new QVBoxLayout(schrittkarte);
    schritt_spalte->setContentsMargins(16, 13, 16, 13);
    schritt_spalte->setSpacing(9);
    schritt_spalte->addWidget(
        picker::beschriftung(t("So läuft das – drei Schritte, dann arbeitet es allein"), QStringLiteral("feldname")));
    int nummer = 0;
    for (const Schritt& schritt : START_SCHRITTE) {
        auto* zeile = new QHBoxLayout;
        zeile->setSpacing(10);
        auto* ziffer = new QLabel(basis::ganz_anzeige(nummer + 1), schrittkarte);
        ziffer->setProperty("rolle", QStringLiteral("ziffer"));
        ziffer->setFixedWidth(22);
        ziffer->setAlignment(Qt::AlignCenter);
        zeile->addWidget(ziffer, 0, Qt::AlignTop);
        auto* text = new QLabel(
            QStringLiteral("<b>") + t(schritt.was) + QStringLiteral("</b> &nbsp;\u00B7&nbsp; ") + t(schritt.warum),
            schrittkarte);
        text->setWordWrap(true);
        zeile->addWidget(text, 1);
        schritt_spalte->addLayout(zeile);
        ++nummer;
    }
    leer_aufbau->addWidget(schrittkarte);
    leer_aufbau->addSpacing(12);
    leer_aufbau->addWidget(picker::beschriftung(
        t("Großhandel zeigt Preise oft erst nach einer einmaligen Anmeldung – das Programm sagt Ihnen genau dann, "
          "wann."),
        QStringLiteral("hinweis")));
    leer_aufbau->addSpacing(20);
    leer_aufbau->addWidget(picker::beschriftung(t("Lieber anders anfangen?"), QStringLiteral("hinweis")));
    leer_aufbau->addSpacing(6);

    auto* andere = new QHBoxLayout;
    andere->setSpacing(8);
    leer_knopf = new QPushButton(t("Von Hand anlegen"), spalte);
    leer_knopf->setObjectName(QStringLiteral("leer_knopf"));
    auto* start_import = new QPushButton(t("Aus Excel übernehmen"), spalte);
    theme::beschriftung_sichern({leer_knopf, start_import});  // after the texts, before placing
    andere->addWidget(leer_knopf);
    andere->addWidget(start_import);
    andere->addStretch(0);
    leer_aufbau->addLayout(andere);
    leer_aufbau->addStretch(0);

    connect(start_suchen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("_start_suche", [this] { befehle_->_start_suche(start_begriff); }));
    connect(start_begriff, &QLineEdit::returnPressed, this,
            basis::geschuetzt_ohne_argumente("_start_suche", [this] { befehle_->_start_suche(start_begriff); }));
    connect(start_import, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("artikel_importieren", [this] { befehle_->artikel_importieren(); }));
}
