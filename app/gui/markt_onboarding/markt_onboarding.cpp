// The onboarding dialog: frame and layout, the suggestion list, own retailers, accepting and
// skipping, and the tour steps.
#include "markt_onboarding/markt_onboarding.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/wert.h"
#include "haendler/katalog.h"
#include "haendler/markt.h"
#include "haendler/suchadresse.h"
#include "rueckfrage/rueckfrage.h"
#include "rundgang/tour_knopf.h"
#include "sprache/sprache.h"
#include "theme/fluss.h"
#include "theme/tooltip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSizePolicy>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace markt_onboarding {

using sprache::t;

namespace {

// The literals here hold umlauts and other non-ASCII characters, so they are decoded explicitly as
// UTF-8.
QString s(const char* text) { return QString::fromUtf8(text); }

// Outside names in a check box: "&" would turn into a keyboard mnemonic and vanish.
QString knopftext(const QString& text) {
    // The text is const, so the replacement works on a copy. "A & B" becomes "A && B", which the
    // check box paints as "A & B" again. Plain labels do not go through here, because a doubled
    // "&" would show up in them.
    QString ergebnis = text;
    ergebnis.replace(u'&', QStringLiteral("&&"));
    return ergebnis;
}

QLabel* textzeile(const QString& text, QWidget* eltern) {
    auto* label = new QLabel(text, eltern);
    // QLabel otherwise guesses the format and would render text that looks like markup. Retailer
    // names typed by the user reach such a label later through setText, which keeps the format set
    // here, so they appear literally.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Puts a caption above a selector and moves the selector out of its former parent into the new
// box. The size policy takes the width from ten characters rather than from the longest entry, so
// a long caption such as the non-food one cannot force the box wide; it stays between 190 and 300
// pixels.
QWidget* wahlkasten(const QString& beschriftung, QComboBox* wahl, QWidget* eltern) {
    auto* kasten = new QWidget(eltern);
    kasten->setMinimumWidth(190);
    kasten->setMaximumWidth(300);
    auto* aufbau = new QVBoxLayout(kasten);
    aufbau->setContentsMargins(0, 0, 0, 0);
    aufbau->setSpacing(3);
    aufbau->addWidget(textzeile(beschriftung, kasten));
    wahl->setParent(kasten);
    wahl->setMinimumContentsLength(10);
    wahl->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    aufbau->addWidget(wahl);
    return kasten;
}

}  // namespace

// Pairs of display name and code, in the order of the selector. The names stay untranslated in
// this static table and go through t() when the selector is filled, so the first call does not fix
// a language. The remaining logic works on the codes alone.
const std::vector<std::pair<QString, QString>>& LAENDER() {
    static const std::vector<std::pair<QString, QString>> laender{
        {s("Deutschland"), s("DE")}, {s("Österreich"), s("AT")}, {s("Schweiz"), s("CH")}, {s("Anderes Land"), s("XX")}};
    return laender;
}

// Decides in _neu_aufbauen whether suggestions are looked up at all. "XX" is in LAENDER() but not
// here, so choosing it leads to the warning and to own retailers. A new country with suggestions
// needs an entry in both tables.
const QSet<QString>& LAENDER_MIT_HAENDLERN() {
    static const QSet<QString> laender{s("DE"), s("AT"), s("CH")};
    return laender;
}

// The codes are compared with the stored active area and handed to the catalogue for suggestions
// and for completing the onboarding, so they have to match what the catalogue understands. The
// names are translated when the selector is filled.
const std::vector<std::pair<QString, QString>>& BEREICHE() {
    static const std::vector<std::pair<QString, QString>> bereiche{
        {s("Lebensmittel"), s("food")}, {s("Non-Food (Technik, Haushalt …)"), s("nonfood")}, {s("Beides"), s("beides")}};
    return bereiche;
}

// Builds the widgets, fills both selectors, connects the signals and then builds the list once.
// Without a value for dunkel the current theme decides. A non-empty startland selects the fixed
// mode, in which the country cannot be changed and suggestions start unticked.
MarktOnboarding::MarktOnboarding(db::Datenbank& datenbank, QWidget* parent, std::optional<bool> dunkel,
                                 const QString& startland)
    : QDialog(parent), db(datenbank), farben(theme::palette(dunkel.value_or(theme::ist_dunkel()))) {
    // The codes in LAENDER() are upper case and findData compares strings case-sensitively, so
    // "at" has to become "AT" to be found. This has to happen before the mode is read, because the
    // code under fest dereferences _fest_land.
    if (!startland.isEmpty()) _fest_land = startland.toUpper();
    const bool fest = fester_modus();

    setWindowTitle(t("Kelvaro einrichten – Händler"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setMinimumWidth(420);
    resize(620, fest ? 560 : 650);

    auto* aufbau = new QVBoxLayout(this);
    aufbau->setContentsMargins(16, 12, 16, 12);
    aufbau->setSpacing(8);

    auto* kopf = new QHBoxLayout();
    titel = textzeile(t("Welche Händler sollen verglichen werden?"), this);
    titel->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: %1;").arg(theme::farbtext(farben, "schrift")));
    titel->setWordWrap(true);
    titel->setMinimumWidth(0);
    titel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    kopf->addWidget(titel, 1);
    // The tour button keeps the callback and may call it later, so it holds a guarded pointer:
    // once the dialog is gone, the callback returns an empty list of steps instead of using a dead
    // object.
    QPointer<MarktOnboarding> selbst(this);
    btn_tour = rundgang::tour_knopf(this, &db, [selbst] {
        return selbst ? selbst->_tour_schritte() : std::vector<rundgang::Schritt>{};
    });
    kopf->addWidget(btn_tour);
    aufbau->addLayout(kopf);

    einleitung = textzeile(fest ? t("Angezeigt werden nur passende Händler, die noch nicht hinzugefügt wurden. "
                                    "Wählen Sie die gewünschten Einträge aus.")
                                : t("Wählen Sie Land und Bereich – dann schlagen wir passende Händler vor. Sie übernehmen "
                                    "nur die angehakten; weitere können Sie später jederzeit hinzufügen oder den Bereich "
                                    "umschalten."),
                           this);
    einleitung->setWordWrap(true);
    einleitung->setStyleSheet(QStringLiteral("color: %1;").arg(theme::farbtext(farben, "schrift_leise")));
    aufbau->addWidget(einleitung);

    // Both selectors get their entries before they are wired, so construction rebuilds the
    // list exactly once, at its end.
    land_wahl = new QComboBox(this);
    // The translated name is what the user sees, the code travels as item data. _land() reads the
    // data back, so a change of wording or language does not affect the lookup.
    for (const auto& [name, code] : LAENDER()) land_wahl->addItem(t(name), code);
    if (fest) {
        const int treffer = land_wahl->findData(*_fest_land);
        if (treffer >= 0) land_wahl->setCurrentIndex(treffer);
        land_wahl->setEnabled(false);
    }
    bereich_wahl = new QComboBox(this);
    for (const auto& [name, code] : BEREICHE()) bereich_wahl->addItem(t(name), code);
    // findData returns -1 for a code that is not in the list. That index would leave the selector
    // empty and _bereich() without a code, so std::max turns it into 0, the first entry "food". A
    // stored "nonfood" gives 1 and is kept.
    const int bereich_treffer = bereich_wahl->findData(haendler::bereich_aktiv(db));
    bereich_wahl->setCurrentIndex(std::max(bereich_treffer, 0));

    auto* wahlzeile = new QWidget(this);
    auto* wahl_aufbau = new QVBoxLayout(wahlzeile);
    wahl_aufbau->setContentsMargins(0, 0, 0, 0);
    auto* wahlfluss = new Flussbereich(wahlzeile, 0, 10);
    wahl_aufbau->addWidget(wahlfluss);
    if (fest) {
        // The fixed country only carries its code; it is never shown.
        land_wahl->hide();
    } else {
        wahlfluss->addWidget(wahlkasten(t("Land:"), land_wahl, wahlfluss));
    }
    wahlfluss->addWidget(wahlkasten(t("Bereich:"), bereich_wahl, wahlfluss));
    aufbau->addWidget(wahlzeile);

    hinweis = textzeile(QString(), this);
    hinweis->setWordWrap(true);
    hinweis->setStyleSheet(QStringLiteral("color: %1;").arg(theme::farbtext(farben, "warnung")));
    hinweis->hide();
    aufbau->addWidget(hinweis);

    vorhanden_hinweis = textzeile(QString(), this);
    vorhanden_hinweis->setWordWrap(true);
    vorhanden_hinweis->setStyleSheet(QStringLiteral("color: %1;").arg(theme::farbtext(farben, "schrift_leise")));
    vorhanden_hinweis->hide();
    aufbau->addWidget(vorhanden_hinweis);

    bestaetigung = textzeile(QString(), this);
    bestaetigung->setObjectName(QStringLiteral("bestaetigung"));
    bestaetigung->setWordWrap(true);
    bestaetigung->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(theme::farbtext(farben, "gut")));
    bestaetigung->hide();
    aufbau->addWidget(bestaetigung);

    // Created without a parent; adding it to the dialog's layout further down gives it one, and
    // with that its owner. The button strip at the bottom is handled the same way.
    auto* leiste = new Flussbereich(nullptr, 0, 7);
    leiste->addWidget(textzeile(t("Vorgeschlagene Händler:"), leiste));
    leiste->addStretch();
    b_eigen = new QPushButton(t("+ Eigener Händler …"), leiste);
    b_eigen->setToolTip(t("Einen Händler anlegen, der nicht in der Empfehlungsliste steht (eigene Adresse/Name)."));
    b_alle = new QPushButton(t("alle"), leiste);
    b_keine = new QPushButton(t("keine"), leiste);
    for (QPushButton* knopf : {b_eigen, b_alle, b_keine}) leiste->addWidget(knopf);
    aufbau->addWidget(leiste);

    rollbereich = new QScrollArea(this);
    rollbereich->setWidgetResizable(true);
    rollbereich->setFrameShape(QFrame::NoFrame);
    // The container gets its layout before it is handed to the scroll area, as QScrollArea
    // requires: a layout added afterwards would leave the content invisible. setWidget also takes
    // ownership of it. Rows of the list are created as its children.
    _halt = new QWidget();
    liste = new QVBoxLayout(_halt);
    liste->setContentsMargins(2, 2, 6, 2);
    liste->setSpacing(3);
    rollbereich->setWidget(_halt);
    aufbau->addWidget(rollbereich, 1);

    auto* knopfleiste = new Flussbereich(nullptr, 0, 8);
    btn_ok = new QPushButton(t("Ausgewählte hinzufügen"), knopfleiste);
    btn_ok->setProperty("rolle", QStringLiteral("haupt"));
    btn_skip = new QPushButton(fest ? t("Schließen") : t("Ohne Händler fortfahren"), knopfleiste);
    if (!fest)
        // The tab and the button by their own captions, so the hint names them as shown.
        btn_skip->setToolTip(t("Keine Händler übernehmen – Sie können sie später jederzeit im Reiter „{reiter}“ über "
                               "„{knopf}“ ergänzen.",
                               {{u"reiter", t("Händler")}, {u"knopf", t("Händler hinzufügen")}}));
    knopfleiste->addWidget(btn_ok);
    knopfleiste->addWidget(btn_skip);
    aufbau->addWidget(knopfleiste);

    // One handler serves both selectors. It drops the index carried by the signal, since
    // _neu_aufbauen reads both codes from the selectors itself.
    const auto neu = basis::geschuetzt_ohne_argumente("markt_onboarding._neu_aufbauen", [this] { _neu_aufbauen(); });
    connect(land_wahl, &QComboBox::currentIndexChanged, this, neu);
    connect(bereich_wahl, &QComboBox::currentIndexChanged, this, neu);
    connect(b_eigen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("markt_onboarding._eigener_haendler", [this] { _eigener_haendler(); }));
    connect(b_alle, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("markt_onboarding._alle", [this] { _alle(true); }));
    connect(b_keine, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("markt_onboarding._alle", [this] { _alle(false); }));
    connect(btn_ok, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("markt_onboarding._uebernehmen", [this] { _uebernehmen(); }));
    // The two modes leave differently. In fixed mode the button just closes the dialog and the
    // catalogue is not told anything; otherwise _ueberspringen first records the onboarding as
    // completed without retailers.
    if (fest)
        connect(btn_skip, &QPushButton::clicked, this, &QDialog::reject);
    else
        connect(btn_skip, &QPushButton::clicked, this,
                basis::geschuetzt_ohne_argumente("markt_onboarding._ueberspringen", [this] { _ueberspringen(); }));

    _kreuze.clear();
    _eigene.clear();
    _vorhandene.clear();
    _neu_aufbauen();
}

QString MarktOnboarding::_land() const { return land_wahl->currentData().toString(); }
QString MarktOnboarding::_bereich() const { return bereich_wahl->currentData().toString(); }

// A warning replaces an earlier confirmation, so that "was added" does not stay above the message
// about a later refused entry.
void MarktOnboarding::_warnen(const QString& text) {
    bestaetigung->hide();
    hinweis->setText(text);
    hinweis->setVisible(true);
}

// Expects the list to be rebuilt already, because it looks for the row among the boxes of the
// latest build. A domain without a row is ignored.
void MarktOnboarding::_eigenen_zeigen(const QString& domain) {
    QCheckBox* zeile = nullptr;
    for (const auto& [eigen, kreuz] : _eigene_kreuze)
        if (eigen == domain) zeile = kreuz;
    if (!zeile) return;
    // A row added to the shown list would be shown only by a queued call, after the scroll
    // below; shown now, the list's layout that the event loop does next counts it. The row is
    // scrolled to once the list has its new height and scroll range.
    zeile->show();
    // A rebuild before the timer fires deletes the row, which empties this pointer and skips the
    // scroll. The dialog itself is the timer's context, so the call is dropped if the dialog is
    // destroyed first.
    QPointer<QCheckBox> ziel(zeile);
    QTimer::singleShot(0, this, [this, ziel] {
        if (ziel) rollbereich->ensureWidgetVisible(ziel);
    });
}

// --- tour -------------------------------------------------------------------------------------

std::vector<rundgang::Schritt> MarktOnboarding::_tour_schritte() {
    // Each step gets a function that looks up its widget when it is asked for, and yields null
    // once the dialog is gone.
    QPointer<MarktOnboarding> selbst(this);
    auto ziel = [selbst](QWidget* MarktOnboarding::*feld) {
        return [selbst, feld]() -> QWidget* { return selbst ? selbst->*feld : nullptr; };
    };
    // Three nearly equal helpers are needed because a pointer to a QPushButton* or QComboBox*
    // member does not convert to a pointer to a QWidget* member, although the widget pointers
    // themselves convert.
    auto knopf = [selbst](QPushButton* MarktOnboarding::*feld) {
        return [selbst, feld]() -> QWidget* { return selbst ? selbst->*feld : nullptr; };
    };
    auto wahl = [selbst](QComboBox* MarktOnboarding::*feld) {
        return [selbst, feld]() -> QWidget* { return selbst ? selbst->*feld : nullptr; };
    };
    return {
        {wahl(&MarktOnboarding::land_wahl), t("Land"),
         t("Wählen Sie Ihr Land – es bestimmt, welche Händler überhaupt in Frage kommen und in welcher Währung "
           "verglichen wird."),
         {}},
        {wahl(&MarktOnboarding::bereich_wahl), t("Bereich"),
         t("Lebensmittel, Non-Food (Technik/Haushalt) oder beides – die Vorschlagsliste passt sich an."), {}},
        {ziel(&MarktOnboarding::_halt), t("Empfohlene Händler"),
         t("Hier stehen die passenden Händler mit Häkchen. Nur die angehakten werden übernommen – entfernen Sie das "
           "Häkchen bei allem, was Sie nicht brauchen."),
         {}},
        {knopf(&MarktOnboarding::b_eigen), t("Eigener Händler"),
         t("Fehlt ein Händler in der Liste? Hier legen Sie einen eigenen an (Adresse der Suchseite + Name)."), {}},
        {knopf(&MarktOnboarding::btn_ok), t("Hinzufügen"),
         t("Übernimmt die angehakten Händler in den Marktvergleich. Weitere können Sie später jederzeit ergänzen."), {}},
    };
}

// --- list ---------------------------------------------------------------------------------------

void MarktOnboarding::_leeren() {
    // takeAt hands over the layout item but leaves its widget a child of _halt, so both have to be
    // disposed of. A stretch has no widget, and there only the item is deleted.
    while (liste->count() > 0) {
        QLayoutItem* teil = liste->takeAt(0);
        if (QWidget* w = teil->widget()) {
            // Out of sight at once; deleted when control is back in the event loop.
            w->hide();
            w->deleteLater();
        }
        delete teil;
    }
    // The maps hold raw pointers to the boxes just scheduled for deletion, so they are emptied
    // together with the layout. _eigene stays: it is the data from which the own rows are created
    // again.
    _kreuze.clear();
    _eigene_kreuze.clear();
}

// These retailers are already stored, so their boxes are ticked and locked. They go into
// _eigene_kreuze and not into _kreuze, which keeps them out of "alle", "keine" and _gewaehlt().
void MarktOnboarding::_eigene_rendern() {
    for (const Eigener& e : _eigene) {
        auto* kreuz = new QCheckBox(knopftext(e.name) + QStringLiteral("   ") + t("(eigener Händler)"), _halt);
        kreuz->setChecked(true);
        kreuz->setEnabled(false);
        kreuz->setToolTip(theme::fremdtext_tooltip(e.domain));
        liste->addWidget(kreuz);
        _eigene_kreuze.emplace_back(e.domain, kreuz);
    }
}

// Rebuilds the list from the two selectors, the stored retailers and _eigene. Runs at the end of
// construction, on a change of country or area, and after an own retailer was stored. It also sets
// the hints and the enabled state of the buttons, so callers need not do so.
void MarktOnboarding::_neu_aufbauen() {
    _leeren();
    const QString land = _land();
    const QString bereich = _bereich();

    _vorhandene.clear();
    try {
        for (const db::Zeile& zeile : db.haendler_liste()) _vorhandene.insert(db::als_text(zeile[u"domain"]));
    } catch (const std::exception&) {
        // An unreadable table offers every suggestion, as if none were stored yet.
        _vorhandene.clear();
    }

    if (!LAENDER_MIT_HAENDLERN().contains(land)) {
        _warnen(t("Für dieses Land sind noch keine Händler vorbereitet. Sie können unten „Eigener Händler …“ nutzen, "
                  "um selbst welche anzulegen."));
        // Without suggestions _kreuze is empty, and _auswahl_aktualisieren would disable the
        // button in every case. This branch therefore decides by the own retailers and returns
        // before that call: with one own entry the user can still finish.
        btn_ok->setEnabled(!_eigene.empty());
        b_alle->setEnabled(false);
        b_keine->setEnabled(false);
        vorhanden_hinweis->hide();
        _eigene_rendern();
        return;
    }

    hinweis->hide();
    std::vector<haendler::Haendler> fehlende;
    int vorhanden = 0;
    // Splits the suggestions by exact domain. With eight suggestions of which three are stored,
    // vorhanden becomes 3 and five entries move on to fehlende, which feeds the rows below.
    for (haendler::Haendler& h : haendler::vorschlag(bereich, land)) {
        if (_vorhandene.contains(h.domain))
            ++vorhanden;
        else
            fehlende.push_back(std::move(h));
    }

    if (vorhanden > 0) {
        vorhanden_hinweis->setText(t("Bereits hinzugefügt: {zahl}. Angezeigt werden nur noch fehlende Händler.",
                                     {{u"zahl", basis::ganz_anzeige(vorhanden)}}));
        vorhanden_hinweis->show();
    } else {
        vorhanden_hinweis->hide();
    }

    // In fixed mode the user picks additions one by one, so the boxes start empty and the accept
    // button starts disabled. Otherwise every suggestion starts ticked and the user removes what
    // is not wanted.
    const bool angehakt = !fester_modus();
    for (const haendler::Haendler& h : fehlende) {
        QString text = knopftext(h.name);
        if (h.gross) text += QStringLiteral("   ") + t("(Großhandel)");
        auto* kreuz = new QCheckBox(text, _halt);
        // Set before the signal is connected: the initial tick would otherwise run the update for
        // each row while _kreuze is still being filled. The call at the end of the rebuild does it
        // once for all rows.
        kreuz->setChecked(angehakt);
        kreuz->setToolTip(theme::fremdtext_tooltip(h.hinweis.isEmpty() ? h.domain : h.domain + u'\n' + h.hinweis));
        connect(kreuz, &QCheckBox::toggled, this,
                basis::geschuetzt_ohne_argumente("markt_onboarding._auswahl_aktualisieren",
                                                 [this] { _auswahl_aktualisieren(); }));
        liste->addWidget(kreuz);
        _kreuze.emplace_back(h.domain, kreuz);
    }

    // The label is added to the list like a row, so the next _leeren removes it with the rest.
    // With no missing suggestion there is nothing to tick, and the two tick buttons are disabled
    // below.
    if (fehlende.empty()) {
        auto* leer = textzeile(t("Alle empfohlenen Händler dieses Bereichs sind bereits hinzugefügt. Über „Eigener "
                                 "Händler …“ können Sie bei Bedarf einen weiteren ergänzen."),
                               _halt);
        leer->setWordWrap(true);
        leer->setAlignment(Qt::AlignCenter);
        leer->setStyleSheet(QStringLiteral("color: %1; padding: 18px;").arg(theme::farbtext(farben, "schrift_leise")));
        liste->addWidget(leer);
    }

    b_alle->setEnabled(!fehlende.empty());
    b_keine->setEnabled(!fehlende.empty());
    _eigene_rendern();
    // Takes up the spare height, so that a short list stays at the top instead of spreading over
    // the scroll area.
    liste->addStretch();
    _auswahl_aktualisieren();
}

void MarktOnboarding::_alle(bool an) {
    // Each box that really changes emits toggled and so updates the accept button by itself; a box
    // already in the wanted state emits nothing. The call after the loop sets the button once more
    // for the final state.
    for (const auto& [domain, kreuz] : _kreuze) kreuz->setChecked(an);
    _auswahl_aktualisieren();
}

void MarktOnboarding::_auswahl_aktualisieren() { btn_ok->setEnabled(!_gewaehlt().isEmpty()); }

// The boxes themselves hold the choice, so the result reflects their current state, in the order
// of the rows. Own retailers are not part of it.
QStringList MarktOnboarding::_gewaehlt() const {
    QStringList domains;
    for (const auto& [domain, kreuz] : _kreuze)
        if (kreuz->isChecked()) domains << domain;
    return domains;
}

// --- own retailer -------------------------------------------------------------------------------

void MarktOnboarding::_eigener_haendler() {
    // Asks for the address, checks it, asks for the name, and then stores the retailer at once,
    // without waiting for the dialog's accept button. Cancelling either question returns before
    // anything is written.
    rueckfrage::Eingabe adressfrage;
    adressfrage.titel = t("Eigener Händler");
    adressfrage.beschriftung =
        t("Adresse der Suchseite dieses Händlers – mit {suche} anstelle des Suchbegriffs.", {{u"suche", haendler::platzhalter_gezeigt()}}) +
        QStringLiteral("\n\n") +
        t("Beispiel: {adresse}",
          {{u"adresse", QStringLiteral("https://www.mein-shop.example/suche?q=") + haendler::platzhalter_gezeigt()}}) +
        QStringLiteral("\n\n") + t("Oder einfach die Startseite; das Programm liest die Suche dann selbst aus dem Suchformular.");
    adressfrage.vorgabe = QStringLiteral("https://");
    adressfrage.echo = QLineEdit::Normal;
    const std::optional<QString> eingabe = rueckfrage::dienst().text_eingabe(this, adressfrage);
    if (!eingabe) return;
    const QString getippt = basis::trimmen(*eingabe);
    if (getippt.isEmpty()) return;

    // The search can only load web addresses: a bare host gets "https://", anything but
    // http and https is refused before it is stored.
    const QString adresse = basis::adresse_ergaenzen(getippt);
    const QString schema = basis::url_teilen(adresse).schema;
    if (schema != QLatin1String("http") && schema != QLatin1String("https")) {
        _warnen(t("Nur Adressen mit http:// oder https:// sind möglich – diese Adresse kann die Suche nicht öffnen."));
        return;
    }
    // The domain is taken from an address only if it passes the web address check. A failed check
    // and an address without a recognisable domain both end as an empty string and share one
    // warning.
    const QString domain = basis::ist_web_adresse(adresse) ? db::domain_von(adresse) : QString();
    if (domain.isEmpty()) {
        _warnen(t("Diese Adresse konnte ich nicht lesen."));
        return;
    }
    // Compares with the domains read at the latest rebuild. As storing an own retailer is followed
    // by a rebuild, entering the same address a second time is refused here.
    if (_vorhandene.contains(domain)) {
        _warnen(t("{domain} ist bereits hinzugefügt.", {{u"domain", domain}}));
        return;
    }

    rueckfrage::Eingabe namensfrage;
    namensfrage.titel = t("Name");
    namensfrage.beschriftung = t("Wie soll er heißen?");
    namensfrage.vorgabe = haendler::anzeigename(domain);
    namensfrage.echo = QLineEdit::Normal;
    const std::optional<QString> name_eingabe = rueckfrage::dienst().text_eingabe(this, namensfrage);
    if (!name_eingabe) return;

    // A start page identifies the retailer by its domain only; the search reads its form.
    const QString such_url = haendler::hat_platzhalter(adresse) ? haendler::platzhalter_speichern(adresse) : QString();
    QString name = basis::trimmen(*name_eingabe);
    // A name that is empty or consists of spaces falls back to the domain, so the stored entry,
    // the row and the confirmation all have something to show.
    if (name.isEmpty()) name = domain;

    db::Datenbank::Haendlerangaben angaben;
    angaben.name = name;
    angaben.such_url = such_url;
    angaben.eigen = 1;
    angaben.im_vergleich = 1;
    // One transaction: a failure here leaves no entry, and the dialog state below unchanged.
    db.haendler_setzen(domain, angaben);

    // Matters when the stored retailers could not be read: _vorhandene is then empty, the check
    // above lets a domain through again, and without this test it would get a second row.
    const bool bekannt = std::any_of(_eigene.begin(), _eigene.end(), [&](const Eigener& e) { return e.domain == domain; });
    if (!bekannt) _eigene.push_back({domain, name});
    // Set as soon as the entry is stored, not when the dialog is accepted. oeffnen therefore
    // reports a change even if the user then skips or closes the dialog.
    uebernommen = true;
    _neu_aufbauen();
    // Own retailers stand below the suggestions, often out of sight: the new one is brought
    // into view and named, so that the user sees it was taken.
    bestaetigung->setText(t("„{name}“ wurde als eigener Händler hinzugefügt.", {{u"name", name}}));
    // Shown after the rebuild on purpose: for a country without prepared retailers the rebuild
    // ends in _warnen, which hides this label.
    bestaetigung->show();
    _eigenen_zeigen(domain);
}

// --- accepting and skipping --------------------------------------------------------------------------

void MarktOnboarding::_uebernehmen() {
    // Suggestions that are already stored have no box in the list, so they are added here by
    // domain; the catalogue then receives them together with the ticked ones. With three stored
    // and two ticked, five domains are passed on.
    const QString land = _land();
    const QString bereich = _bereich();
    QSet<QString> gewaehlt;
    for (const haendler::Haendler& h : haendler::vorschlag(bereich, land))
        if (_vorhandene.contains(h.domain)) gewaehlt.insert(h.domain);
    for (const QString& domain : _gewaehlt()) gewaehlt.insert(domain);
    // The set removes duplicates but has no dependable order, so the domains are sorted to pass
    // the same selection on in the same order each time.
    QStringList domains(gewaehlt.begin(), gewaehlt.end());
    std::sort(domains.begin(), domains.end());
    // One unit of work in the catalogue: when it throws, nothing is recorded and the dialog
    // stays open.
    haendler::onboarding_abschliessen(db, land, bereich, domains);
    uebernommen = true;
    accept();
}

// Completes the onboarding for the chosen country and area with an empty selection. If that
// throws, reject is not reached and the dialog stays open. uebernommen is left as it is, so an own
// retailer added earlier still counts.
void MarktOnboarding::_ueberspringen() {
    haendler::onboarding_abschliessen(db, _land(), _bereich(), {});
    reject();
}

// Runs the dialog modally and returns whether retailers were stored, not how the dialog was
// closed; the result of exec is not used for that reason. Note that startland and dunkel stand in
// the opposite order in the constructor.
bool oeffnen(QWidget* eltern, db::Datenbank& db, const QString& startland, std::optional<bool> dunkel) {
    MarktOnboarding dialog(db, eltern, dunkel, startland);
    dialog.exec();
    return dialog.uebernommen;
}

}  // namespace markt_onboarding
