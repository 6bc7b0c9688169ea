// The frame of the market profiles dialog: layout, retailer chooser, tour steps, wiring.
#include "maerkte/profiledialog.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "fenster/rollrahmen.h"
#include "haendler/katalog.h"
#include "layouthilfe/layouthilfe.h"
#include "rundgang/tour_knopf.h"
#include "sprache/sprache.h"
#include "theme/fluss.h"
#include "theme/kurzwahl.h"
#include "theme/statuszeile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTimer>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace maerkte {

using sprache::t;

const QStringList& SPALTEN() {
    static const QStringList spalten{t("Markt / Anmeldung"), t("Quellen"),        t("Händler darin"),
                                     t("Browserzustand"),    t("Zugang geprüft"), t("Notiz")};
    return spalten;
}

QLabel* ProfileDialog::beschriftung(const QString& text, const QString& rolle) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("rolle", rolle);
    label->setWordWrap(true);
    return label;
}

ProfileDialog::ProfileDialog(db::Datenbank& datenbank, QWidget* parent, Beschriftung beschriftung_fabrik,
                             ShopOeffnen shop_oeffnen)
    : QDialog(parent), db(datenbank), _shop_oeffnen(std::move(shop_oeffnen)) {
    const Beschriftung fabrik = beschriftung_fabrik
                                    ? std::move(beschriftung_fabrik)
                                    : Beschriftung([](const QString& text, const QString& rolle) {
                                          return ProfileDialog::beschriftung(text, rolle);
                                      });

    setWindowTitle(t("Märkte und Anmeldungen"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1020, 620);

    // Below the content's least height (the table's four rows, two lines of each box) the content
    // scrolls and the closing row stays in view.
    const fenster::Rollrahmen rahmen = fenster::rollrahmen(this, QMargins(16, 14, 16, 14), 10);
    QVBoxLayout* aufbau = rahmen.inhalt;

    auto* kopf = new QHBoxLayout();
    auto* titel = new QLabel(t("Märkte und Anmeldungen"), this);
    titel->setTextFormat(Qt::PlainText);
    titel->setProperty("rolle", QStringLiteral("ueberschrift"));
    kopf->addWidget(titel);
    kopf->addStretch();
    QPointer<ProfileDialog> selbst(this);
    btn_tour = rundgang::tour_knopf(this, &db, [selbst] {
        return selbst ? selbst->_tour_schritte() : std::vector<rundgang::Schritt>{};
    });
    kopf->addWidget(btn_tour);
    aufbau->addLayout(kopf);

    // The advice shows its whole text; in a low window the dialog scrolls as a whole, never a
    // box inside it. The table alone takes the spare height.
    auto* hinweiskasten = new QGroupBox(t("Wofür das gut ist"), this);
    auto* hinweis_aufbau = new QVBoxLayout(hinweiskasten);
    hinweis_aufbau->setContentsMargins(12, 8, 12, 8);
    hinweis_aufbau->addWidget(fabrik(
        t("Ein Eintrag hier ist ein eigener angemeldeter Zustand: eigene Anmeldung, eigene Cookies, eigene "
          "Marktauswahl.\n\nSolange alle Artikel im selben Markt verglichen werden, genügt „Standard“ – dann ist hier "
          "nichts zu tun. Ein zweiter Eintrag lohnt genau dann, wenn derselbe Händler in zwei Zuständen gebraucht wird, "
          "etwa dieselbe Kette in zwei Filialen (Stadt A und Stadt B) nebeneinander. Jeder Artikel gehört zu genau "
          "einem Eintrag und wird immer in dessen Zustand abgefragt."),
        QStringLiteral("hinweis")));
    aufbau->addWidget(hinweiskasten);

    tabelle = new QTableWidget(0, static_cast<int>(SPALTEN().size()), this);
    tabelle->setHorizontalHeaderLabels(SPALTEN());
    tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->setAlternatingRowColors(true);
    tabelle->setShowGrid(false);
    tabelle->verticalHeader()->hide();
    tabelle->verticalHeader()->setDefaultSectionSize(32);
    // Its own wish for height would count as much as the boxes' whole texts and press them to
    // a line each: it asks only for its least height (see _tabellenhoehe_setzen) and takes what
    // the boxes leave.
    tabelle->setSizePolicy(tabelle->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    aufbau->addWidget(tabelle, 1);
    connect(tabelle->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            basis::geschuetzt_ohne_argumente("ProfileDialog::_tabellenhoehe_setzen", [this] { _tabellenhoehe_setzen(); }));

    kasten_inhalt = new QGroupBox(t("Was in diesem Eintrag gespeichert ist"), this);
    auto* inhalt_aufbau = new QVBoxLayout(kasten_inhalt);
    inhalt_aufbau->setContentsMargins(12, 8, 12, 8);
    inhaltsliste = new QLabel(kasten_inhalt);
    inhaltsliste->setWordWrap(true);
    // Rich text written by the content box, with every stored value escaped.
    inhaltsliste->setTextFormat(Qt::RichText);
    inhaltsliste->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long list of retailers makes the dialog scroll, not a box of its own.
    inhalt_aufbau->addWidget(inhaltsliste);
    aufbau->addWidget(kasten_inhalt);

    auto* befehle = new Flussbereich(nullptr, 0, 8);
    auto* haendler_label = new QLabel(t("Händler:"), befehle);
    haendler_label->setTextFormat(Qt::PlainText);
    befehle->addWidget(haendler_label);
    // A long retailer name is elided in the middle, so the command row wraps no more than it
    // must; the open list shows every name whole.
    haendlerwahl = new theme::Kurzwahl(befehle);
    static_cast<theme::Kurzwahl*>(haendlerwahl)->haendler_setzen(true);
    haendlerwahl->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    haendlerwahl->setMinimumWidth(240);
    _haendlerwahl_fuellen();
    befehle->addWidget(haendlerwahl);
    btn_anmelden = new QPushButton(t("Händler öffnen und anmelden …"), befehle);
    btn_anmelden->setProperty("rolle", QStringLiteral("haupt"));
    btn_anmelden->setToolTip(t("Öffnet den Händler in diesem Zustand. Dort einmal anmelden, Markt oder Postleitzahl wählen, "
                               "Cookie-Hinweis bestätigen – danach laufen alle Abfragen dieses Eintrags so."));
    btn_neu = new QPushButton(t("Anderen Markt sicher testen …"), befehle);
    btn_neu->setToolTip(t("Kopiert den ausgewählten Markt samt Anmeldung. In der Kopie können andere Standorte "
                          "ausprobiert werden, ohne das Original zu verändern."));
    btn_umbenennen = new QPushButton(t("Umbenennen …"), befehle);
    btn_notiz = new QPushButton(t("Notiz ändern …"), befehle);
    btn_loeschen = new QPushButton(t("Löschen"), befehle);
    btn_loeschen->setProperty("rolle", QStringLiteral("gefahr"));
    for (QPushButton* knopf : {btn_anmelden, btn_neu, btn_umbenennen, btn_notiz, btn_loeschen}) befehle->addWidget(knopf);
    aufbau->addWidget(befehle);

    const theme::Statusfeld statuszeile = theme::statusfeld_bauen(this);
    statusfeld = statuszeile.feld;
    status = statuszeile.zeile;
    aufbau->addWidget(statusfeld);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, this);
    knoepfe->button(QDialogButtonBox::Close)->setText(t("Schließen"));
    rahmen.aussen->addWidget(knoepfe);

    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::accept);
    connect(tabelle, &QTableWidget::itemSelectionChanged, this,
            basis::geschuetzt_ohne_argumente("ProfileDialog::_auswahl_geaendert", [this] { _auswahl_geaendert(); }));
    connect(tabelle, &QTableWidget::doubleClicked, this,
            basis::geschuetzt_ohne_argumente("ProfileDialog::anmelden", [this] { anmelden(); }));
    connect(btn_anmelden, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("ProfileDialog::anmelden", [this] { anmelden(); }));
    connect(btn_neu, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("ProfileDialog::anlegen", [this] { anlegen(); }));
    connect(btn_umbenennen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("ProfileDialog::umbenennen", [this] { umbenennen(); }));
    connect(btn_notiz, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("ProfileDialog::notiz_aendern", [this] { notiz_aendern(); }));
    connect(btn_loeschen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("ProfileDialog::loeschen", [this] { loeschen(); }));

    _tabellenhoehe_setzen();
    tabelle_laden();
    // Once shown and laid out at its width: as high as the boxes' whole texts need beside the
    // table's rows, where the screen allows, so it scrolls only where the screen is low.
    QTimer::singleShot(0, this, [this, flaeche = rahmen.flaeche] {
        const QScreen* schirm = screen();
        if (!isVisible() || !schirm || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
        // What the content lacks of the height it asks for at its width, and no less than the
        // least height the area gives it there: the table's rows count only in that (its wish
        // for height is ignored).
        const QWidget* inhalt = flaeche->widget();
        const int breite = flaeche->viewport()->width();
        int noetig = std::max(inhalt->hasHeightForWidth() ? inhalt->heightForWidth(breite) : inhalt->sizeHint().height(),
                              inhalt->minimumSizeHint().height());
        if (const QLayout* aufbau = inhalt->layout(); aufbau && aufbau->hasHeightForWidth())
            noetig = std::max(noetig, aufbau->minimumHeightForWidth(breite));
        const int fehlt = std::max(0, noetig - flaeche->viewport()->height());
        // The frame as the platform window has it: frameGeometry() lags behind while a window
        // manager frames the window anew (back from maximised), and then reads as no frame.
        int rahmenhoehe = frameGeometry().height() - height();
        if (const QWindow* plattform = windowHandle(); plattform && !plattform->frameMargins().isNull())
            rahmenhoehe = plattform->frameMargins().top() + plattform->frameMargins().bottom();
        // Not framed yet by the window manager: its frame as high as the main window's. A window
        // manager refuses a window whose frame would pass the screen.
        if (rahmenhoehe <= 0 && parentWidget()) {
            const QWidget* haupt = parentWidget()->window();
            rahmenhoehe = haupt->frameGeometry().height() - haupt->height();
        }
        // Still unknown (a window manager frames the window some time after it shows): room for
        // a title bar is kept, as the layout helpers keep it, so the frame never passes the top.
        if (rahmenhoehe <= 0) rahmenhoehe = layouthilfe::RAHMENRESERVE;
        const QRect schirmflaeche = schirm->availableGeometry();
        const int hoehe = std::min(height() + fehlt, schirmflaeche.height() - rahmenhoehe);
        if (hoehe <= height()) return;
        resize(width(), hoehe);
        // Grown downwards: moved up as far as it must to stay on the screen.
        const int rand_unten = windowHandle() ? windowHandle()->frameMargins().bottom() : 0;
        if (const int ueber = std::max(frameGeometry().bottom(), geometry().bottom() + rand_unten) - schirmflaeche.bottom();
            ueber > 0)
            move(x(), std::max(schirmflaeche.top(), y() - ueber));
    });
}

void ProfileDialog::_tabellenhoehe_setzen() {
    // The header as the style sheet draws it, every market's row (never fewer than the rows it
    // keeps) and the frame, and the sideways bar while the columns are wider than the table: the
    // dialog scrolls as a whole, the table never scrolls inside it.
    tabelle->horizontalHeader()->ensurePolished();
    int hoehe = tabelle->horizontalHeader()->sizeHint().height() +
                std::max(MINDESTZEILEN, tabelle->rowCount()) * tabelle->verticalHeader()->defaultSectionSize() +
                2 * tabelle->frameWidth();
    if (tabelle->horizontalScrollBar()->maximum() > 0) hoehe += tabelle->horizontalScrollBar()->sizeHint().height();
    tabelle->setMinimumHeight(hoehe);
}

void ProfileDialog::_haendlerwahl_fuellen() {
    haendlerwahl->addItem(t("Händler auswählen …"), QString());

    // Domain -> display name in the order the domains came in; the catalogue's name wins.
    std::vector<std::pair<QString, QString>> paare;
    auto setzen = [&](const QString& domain, const QString& name, bool ueberschreiben) {
        for (auto& [d, n] : paare)
            if (d == domain) {
                if (ueberschreiben) n = name;
                return;
            }
        paare.emplace_back(domain, name);
    };
    for (const haendler::Haendler& h : haendler::als_dicts()) setzen(h.domain, h.name, true);
    for (const db::Zeile& artikel : profilquellen(db)) {
        const QString domain = db::domain_von(db::als_text(artikel[u"url"]));
        if (!domain.isEmpty()) setzen(domain, domain, false);
    }
    // By folded name, code point order, no language collation; equal keys keep their order.
    std::vector<std::pair<QString, std::pair<QString, QString>>> sortiert;
    sortiert.reserve(paare.size());
    for (const auto& paar : paare) sortiert.push_back({basis::falten(paar.second), paar});
    std::stable_sort(sortiert.begin(), sortiert.end(), [](const auto& a, const auto& b) {
        return basis::codepunkte(a.first) < basis::codepunkte(b.first);
    });
    for (const auto& [schluessel, paar] : sortiert)
        haendlerwahl->addItem(paar.second + QStringLiteral("  \u00b7  ") + paar.first, paar.first);
}

std::vector<rundgang::Schritt> ProfileDialog::_tour_schritte() {
    QPointer<ProfileDialog> selbst(this);
    auto ziel = [selbst](auto ProfileDialog::*glied) -> std::function<QWidget*()> {
        return [selbst, glied]() -> QWidget* { return selbst ? static_cast<QWidget*>(selbst.data()->*glied) : nullptr; };
    };
    return {
        {ziel(&ProfileDialog::tabelle), t("Ihre Märkte / Profile"),
         t("Jede Zeile ist ein getrennter Anmelde- und Marktzustand: eigene Anmeldung, eigene Cookies, eigene "
           "Marktauswahl. „Standard“ genügt, solange alles im selben Markt verglichen wird."),
         {}},
        {ziel(&ProfileDialog::btn_neu), t("Anderen Markt sicher testen"),
         t("Der ausgewählte Zustand wird zuerst kopiert. In der Kopie können Sie einen anderen Betrieb oder Standort "
           "suchen, ohne den bisherigen Markt zu überschreiben."),
         {}},
        {ziel(&ProfileDialog::btn_anmelden), t("Anmelden / Markt wählen"),
         t("Händler oben auswählen und hier öffnen; dort anmelden bzw. den Markt wählen. Der Zustand wird gespeichert "
           "und für alle Artikel dieses Profils genutzt."),
         {}},
    };
}

void ProfileDialog::done(int ergebnis) {
    if (_gesperrt) return;
    QDialog::done(ergebnis);
}

void ProfileDialog::_sperren(bool an) {
    _gesperrt = an;
    for (QWidget* w : std::initializer_list<QWidget*>{tabelle, haendlerwahl, btn_anmelden, btn_neu, btn_umbenennen,
                                                      btn_notiz, btn_loeschen})
        w->setEnabled(!an);
}

}  // namespace maerkte
