// Construction of the comparison window: state, window, head area, status line, close row,
// signal wiring, opening actions, the status line itself and the close path.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/wert.h"
#include "haendler/markt.h"
#include "matcher/suchbegriffe.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "vokabular/vokabular.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marktvergleich {

using sprache::t;

namespace {

// An explicit choice wins, even when it is false; only an empty optional falls back to what
// theme::ist_dunkel() reports. That is why the test asks has_value() and not the value itself.
const theme::Palette& palette_fuer(std::optional<bool> dunkel) {
    return theme::palette(dunkel.has_value() ? *dunkel : theme::ist_dunkel());
}

}  // namespace

// The label is created without a parent, so the caller must put it into a layout or give it one,
// otherwise nobody deletes it. The text is shown literally, markup included, and the "rolle"
// property is what a style sheet can select it by.
QLabel* beschriftung(const QString& text, const QString& rolle) {
    auto* marke = new QLabel(text);
    marke->setTextFormat(Qt::PlainText);
    marke->setProperty("rolle", rolle);
    marke->setWordWrap(true);
    return marke;
}

// The order of the build steps is part of the layout and of the logic: parts are appended to
// _wurzel in call order, so the status line ends up above the close row. _verbinden() needs the
// finished widgets, and _eroeffnen() comes last because it fills the term field, changes retailer
// boxes and writes to the status line.
MarktvergleichDialog::MarktvergleichDialog(db::Datenbank& datenbank, QWidget* parent,
                                           std::optional<db::Zeile> artikel_, std::optional<bool> dunkel,
                                           Beschriftung beschriftung_, const QString& begriff, Suchfunktion suche_,
                                           Shopleser shopleser)
    : QDialog(parent), db(datenbank), artikel(std::move(artikel_)), farben(palette_fuer(dunkel)),
      suche(std::move(suche_)) {
    // Settled before the builders run, so they always find a callable labelling function. The
    // trailing underscore of the parameter matters: without it the parameter would hide the free
    // function beschriftung() that the fallback lambda calls.
    _beschriftung = beschriftung_ ? std::move(beschriftung_) : Beschriftung([](const QString& text, const QString& rolle) {
        return beschriftung(text, rolle);
    });
    _startbegriff = basis::trimmen(begriff);
    shopleser_setzen(std::move(shopleser));

    _fenster_einrichten();
    _kopf_bauen();
    _suchleiste_bauen();

    // Seeded once per opening and before the retailer list is first read: its count is the
    // one the first message announces, and a later rebuild must not bring back a retailer the
    // user has just removed.
    _neu_angelegt = haendler::grundstock_anlegen(db);

    _haendlerspalte_bauen();
    _ergebnisbereich_bauen();
    _statuszeile_bauen();
    _knoepfe_bauen();
    _verbinden();
    _eroeffnen();
}

MarktvergleichDialog::~MarktvergleichDialog() = default;

void MarktvergleichDialog::suche_setzen(Suchfunktion suche_) { suche = std::move(suche_); }

// No article and a missing column both give an empty string, so callers can ask for a field
// without checking first. In a window opened without an article, _artikel_text("url") is simply
// empty.
QString MarktvergleichDialog::_artikel_text(const char* spalte) const {
    if (!artikel || !artikel->hat(QLatin1String(spalte))) return QString();
    return db::als_text(artikel->wert(QLatin1String(spalte)));
}

// Must be the first build step: it creates _wurzel, to which the head area, the status line and
// the close row are added.
void MarktvergleichDialog::_fenster_einrichten() {
    setWindowTitle(t("Marktvergleich – bei mehreren Händlern suchen"));
    // The flags are added to the existing ones; replacing them would drop the dialog window type.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(theme::auf_bildschirm(QSize(1280, 820), parentWidget()));

    _wurzel = new QVBoxLayout(this);
    _wurzel->setContentsMargins(16, 14, 16, 14);
    _wurzel->setSpacing(9);
}

// Creates an empty, scrollable head. Its content goes into the layout _kopf, while _wurzel only
// ever sees the surrounding scroll area.
void MarktvergleichDialog::_kopf_bauen() {
    _kopf_bereich = new QWidget(this);
    _kopf = new QVBoxLayout(_kopf_bereich);
    _kopf->setContentsMargins(0, 0, 0, 0);
    _kopf->setSpacing(9);

    _kopf_scroll = new QScrollArea(this);
    // The content widget already has its layout here; Qt does not show a scroll area's widget
    // properly if the layout is only set afterwards. The scroll area also takes ownership of the
    // widget.
    _kopf_scroll->setWidget(_kopf_bereich);
    _kopf_scroll->setWidgetResizable(true);
    _kopf_scroll->setFrameShape(QFrame::NoFrame);
    _kopf_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _kopf_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The head may take between 90 and 360 pixels. Content 500 pixels high therefore scrolls
    // inside it and does not squeeze the results below.
    _kopf_scroll->setMinimumHeight(90);
    _kopf_scroll->setMaximumHeight(360);
    _kopf_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _wurzel->addWidget(_kopf_scroll, 0);
}

void MarktvergleichDialog::_statuszeile_bauen() {
    statusfeld = new QFrame(this);
    // _melden() selects the frame by exactly this property value; if one changes, the other must
    // follow, or the coloured edge disappears.
    statusfeld->setProperty("rolle", QStringLiteral("statusfeld"));
    auto* aufbau = new QVBoxLayout(statusfeld);
    aufbau->setContentsMargins(12, 8, 12, 8);
    status = new QLabel(statusfeld);
    // Messages carry retailer names and page texts: never read as markup.
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    aufbau->addWidget(status);
    _wurzel->addWidget(statusfeld, 0);
}

void MarktvergleichDialog::_knoepfe_bauen() {
    knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, this);
    knoepfe->button(QDialogButtonBox::Close)->setText(t("Schließen"));
    _wurzel->addWidget(knoepfe, 0);
}

// Runs once, after all parts are built: the loop over the buttons reaches only those that exist by
// now, and a button added later would keep its auto-default behaviour.
void MarktvergleichDialog::_verbinden() {
    // The close button has the reject role; it ends the window as accepted.
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::accept);
    // Enter in the term field starts the search; no button may take it as the dialog's
    // default (the close button would end the window, the proposal button swap the term).
    for (QPushButton* knopf : findChildren<QPushButton*>()) knopf->setAutoDefault(false);

    // Shorthand for buttons whose handler is a member function without arguments. The handler
    // pointer is captured by value because the connection outlives this call; the bool that
    // clicked() carries is dropped.
    const auto knopf = [this](QPushButton* k, const char* ort, void (MarktvergleichDialog::*handler)()) {
        connect(k, &QPushButton::clicked, this, basis::geschuetzt_ohne_argumente(ort, [this, handler] { (this->*handler)(); }));
    };
    connect(btn_alle, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktvergleich.alle", [this] { _alle_setzen(true); }));
    connect(btn_keine, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktvergleich.keine", [this] { _alle_setzen(false); }));
    knopf(btn_einzel, "marktvergleich.nur_einzelhandel", &MarktvergleichDialog::_nur_einzelhandel);
    knopf(btn_haendler_neu, "marktvergleich.haendler_hinzufuegen", &MarktvergleichDialog::haendler_hinzufuegen);
    knopf(btn_haendler_weg, "marktvergleich.haendler_entfernen", &MarktvergleichDialog::haendler_entfernen);
    knopf(btn_adresse, "marktvergleich.suchadresse_pruefen", &MarktvergleichDialog::suchadresse_pruefen);
    // Qt reports a null entry when the list loses its current one, for instance on clearing, and
    // it is passed on as it comes.
    connect(haendlerstand, &QListWidget::currentItemChanged, this,
            basis::geschuetzt_als("marktvergleich.stand_erklaeren",
                              [this](QListWidgetItem* eintrag, QListWidgetItem*) { _stand_erklaeren(eintrag); }));
    connect(haendlerstand, &QListWidget::itemDoubleClicked, this,
            basis::geschuetzt_als("marktvergleich.shop_einrichten", [this](QListWidgetItem* eintrag) { _shop_einrichten(eintrag); }));

    // The filters pass whatever their signals carry; the handler takes none of it.
    const auto filtern = basis::geschuetzt_ohne_argumente("marktvergleich.filtern", [this] { _engine_filtern_anzeigen(); });
    // One handler serves three signals carrying an int, a text and a bool. It runs on every
    // change, so typing in the exclusion field filters again with each keystroke, without a new
    // search.
    connect(feld_mindest, &QSpinBox::valueChanged, this, filtern);
    connect(feld_ausschluss, &QLineEdit::textChanged, this, filtern);
    connect(opt_merch, &QCheckBox::toggled, this, filtern);
    knopf(btn_oeffnen, "marktvergleich.treffer_oeffnen", &MarktvergleichDialog::treffer_oeffnen);
    knopf(btn_uebernehmen, "marktvergleich.treffer_uebernehmen", &MarktvergleichDialog::treffer_uebernehmen);
    knopf(btn_ablehnen, "marktvergleich.treffer_ablehnen", &MarktvergleichDialog::treffer_ablehnen);
    knopf(btn_neuer_artikel, "marktvergleich.als_neuen_artikel", &MarktvergleichDialog::als_neuen_artikel);
    connect(tabelle, &QTableWidget::itemSelectionChanged, this,
            basis::geschuetzt_ohne_argumente("marktvergleich.auswahl", [this] { _auswahl_geaendert(); }));
    connect(tabelle, &QTableWidget::doubleClicked, this,
            basis::geschuetzt_ohne_argumente("marktvergleich.treffer_oeffnen", [this] { treffer_oeffnen(); }));

    connect(btn_suchen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktvergleich.browser_suche", [this] { browser_suche(); }));
    // Enter takes the same way as the search button and does not depend on that button being
    // enabled; browser_suche() itself returns while a search is running.
    connect(feld_begriff, &QLineEdit::returnPressed, this,
            basis::geschuetzt_ohne_argumente("marktvergleich.browser_suche", [this] { browser_suche(); }));
    // Unlike a new search, this continues with the retailers in _browser_offen and keeps the hits
    // found so far.
    connect(btn_browser, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktvergleich.browser_nachladen", [this] { browser_nachladen(); }));
    connect(btn_stopp, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktvergleich.abbrechen", [this] { abbrechen(); }));
    connect(btn_begriff, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("marktvergleich.naechster_begriff", [this] { naechster_begriff(); }));
}

// Prepares the first view: search terms from the article, its own retailer unticked, then the
// opening message. Without an article the term list stays empty and the term field is left as the
// builders set it.
void MarktvergleichDialog::_eroeffnen() {
    _begriffe.clear();
    _begriff_nummer = 0;
    if (artikel) {
        // All four keys are always present; a field the article lacks goes in as an empty string.
        basis::Json angaben = basis::Json::object();
        angaben["ean"] = _artikel_text("ean").toStdString();
        angaben["hersteller_nr"] = _artikel_text("hersteller_nr").toStdString();
        angaben["marke"] = _artikel_text("marke").toStdString();
        angaben["bezeichnung"] = _artikel_text("bezeichnung").toStdString();
        _begriffe = matcher::suchbegriffe(angaben);
        if (!_begriffe.isEmpty()) feld_begriff->setText(_begriffe.front());

        // The article's own retailer is not searched by default; only the box changes.
        const QString eigene = db::domain_von(_artikel_text("url"));
        // An article without a usable address yields no domain, and then every box keeps its
        // state.
        if (!eigene.isEmpty()) {
            for (const auto& [domain, kreuz] : kreuze)
                if (domain == eigene && kreuz) kreuz->setChecked(false);
        }
    }
    btn_begriff->setEnabled(!_begriffe.isEmpty());

    // With no terms and three newly seeded addresses, the message asks for a term and appends,
    // after two spaces, the plural sentence with 3. With a count of 0 the second sentence is left
    // out.
    QString text = _begriffe.isEmpty() ? t("Suchbegriff eintragen und „Suchen“ drücken.")
                                       : t("Suchbegriff prüfen und „Suchen“ drücken.");
    if (_neu_angelegt > 0)
        text += QStringLiteral("  ") +
                sprache::t_n("{n} Suchadresse wurde mitgeliefert und wird beim ersten Lauf geprüft.",
                             "{n} Suchadressen wurden mitgeliefert und werden beim ersten Lauf geprüft.", _neu_angelegt);
    _melden(text);
}

// Maps the message kind to a palette role. An unknown or empty kind ends at the accent colour, so
// only these four role names ever reach the theme.
QString MarktvergleichDialog::_farbe_fuer(const QString& art) const {
    const char* rolle = "akzent";
    if (art == QLatin1String("gut")) rolle = "gut";
    else if (art == QLatin1String("warnung")) rolle = "warnung";
    else if (art == QLatin1String("fehler")) rolle = "fehler";
    return theme::farbtext(farben, rolle);
}

void MarktvergleichDialog::_melden(const QString& text, const QString& art) {
    const QString farbe = _farbe_fuer(art);
    // The property in the selector keeps the edge on the frame alone: QLabel derives from QFrame,
    // so a bare QFrame rule would also draw it on the status label inside.
    statusfeld->setStyleSheet(QStringLiteral("QFrame[rolle=\"statusfeld\"] { border-left: 4px solid ") + farbe +
                              QStringLiteral("; }"));
    status->setStyleSheet(QStringLiteral("color: ") + farbe + QStringLiteral("; font-weight: 600;"));
    status->setText(text);
}

// _browser_starten() ends here when a search text is given but no market run could be built.
void MarktvergleichDialog::_noch_nicht(const QString& befehl) {
    _melden(vokabular::noch_nicht_gebaut_text(befehl), QStringLiteral("warnung"));
}

// Counts a running address repair as a search too, so browser_suche() cannot start a second one
// meanwhile. _browser_starten() checks the other three states itself but leaves out the repair
// counter, since it is called as the follow-up of that repair.
bool MarktvergleichDialog::_suche_laeuft() const {
    return lauf || _browser_aktiv || _engine_auftrag != nullptr || _repair_aktiv > 0;
}

// accept() and reject() both end here, so the close button and Escape stop running work the same
// way. Stopping comes before the base call, which hides the window and reports the result to
// listeners.
void MarktvergleichDialog::done(int ergebnis) {
    basis::geschuetzt("marktvergleich.done", [this] { _alles_stoppen(); });
    QDialog::done(ergebnis);
}

void MarktvergleichDialog::closeEvent(QCloseEvent* ereignis) {
    // A visible window ends through reject() and so through done(); a hidden one is never
    // passed there by the base class, yet its work must stop just the same.
    if (!isVisible()) basis::geschuetzt("marktvergleich.closeEvent", [this] { _alles_stoppen(); });
    QDialog::closeEvent(ereignis);
}

}  // namespace marktvergleich
