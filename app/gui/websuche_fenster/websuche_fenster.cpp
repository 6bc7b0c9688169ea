/*
 * Shows a window that searches the web for a product page and returns the address and title the
 * user picks. A search loads the engine's page; once it has loaded, a delayed script reads the
 * hits into the list, where a selection previews a page and a double click takes it. The page
 * standing on the right can be taken as well. These steps are asynchronous, so they share a
 * generation counter, stempel_, that makes waiting reads of an earlier step void, and a flag
 * telling a search page's load from other loads. Closing by any way passes through done, which
 * ends pending work and releases the page.
 */
#include "websuche_fenster/websuche_fenster.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/url.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "layouthilfe/layouthilfe.h"
#include "sprache/sprache.h"
#include "symbole/symbole.h"
#include "theme/einrichtung.h"
#include "theme/statuszeile.h"
#include "theme/tooltip.h"
#include "websuche/websuche.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantMap>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace websuche_fenster {

using sprache::t;

namespace {

const QString SYMBOLFARBE = QStringLiteral("#8a94a6");

// Holds the replacement that ausfuehren calls instead of opening the window. As a local static it
// is built on first use, so lauf_setzen may be called at any time, even during static
// initialisation.
Lauf& lauf() {
    static Lauf l;
    return l;
}

QPushButton* knopf(const QString& text, QWidget* eltern) {
    auto* k = new QPushButton(text, eltern);
    // Return in the term field searches; no button may take it and close the window.
    k->setAutoDefault(false);
    k->setDefault(false);
    return k;
}

}  // namespace

// Builds the widgets, connects them and, if a term was given, starts the first search by itself. A
// null or empty palette in `v` falls back to the current theme's.
WebsucheDialog::WebsucheDialog(const Vorgaben& v)
    : QDialog(v.parent), db(v.db), farben(v.farben && !v.farben->empty() ? *v.farben : theme::aktuelle_palette()) {
    setWindowTitle(t("Im Web nach der Produktseite suchen"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1180, 820);
    layouthilfe::fenster_groesse_merken(this, db, QStringLiteral("websuche_fenster_groesse"));

    auto* wurzel = new QVBoxLayout(this);
    wurzel->setContentsMargins(12, 10, 12, 10);
    wurzel->setSpacing(8);

    auto* zeile = new QHBoxLayout;
    feld_begriff = new QLineEdit(v.vorgabe, this);
    feld_begriff->setPlaceholderText(t("z. B. Pommes Frites Julienne 2,5 kg"));
    feld_begriff->setClearButtonEnabled(true);
    auto* shop_marke = new QLabel(t("nur Händler:"), this);
    shop_marke->setProperty("rolle", QStringLiteral("feldname"));
    feld_shop = new QLineEdit(v.shop_vorgabe, this);
    feld_shop->setPlaceholderText(t("z. B. {domain}", {{u"domain", QStringLiteral("metro.de")}}));
    feld_shop->setMaximumWidth(210);
    feld_shop->setToolTip(t("Optional. Eingetragen sucht das Programm nur auf den Seiten dieses Händlers – das trifft die "
                            "Produktseite deutlich sicherer."));
    maschinenwahl = new QComboBox(this);
    // The name is stored as the entry's data too, and suchen reads that data to choose the engine
    // for the address.
    for (const websuche::Maschine& m : websuche::MASCHINEN) maschinenwahl->addItem(m.name, m.name);
    maschinenwahl->setCurrentIndex(0);
    maschinenwahl->setToolTip(t("DuckDuckGo lässt sich am zuverlässigsten auslesen.\nGoogle und Bing wehren sich "
                                "häufiger – dann bleibt die Trefferseite stehen und der Treffer wird von Hand "
                                "angeklickt."));
    theme::klappliste_einrichten({maschinenwahl});
    btn_suchen = knopf(t("Suchen"), this);
    btn_suchen->setProperty("rolle", QStringLiteral("haupt"));
    btn_seite_gross = knopf(t("Seite groß"), this);
    btn_seite_gross->setCheckable(true);
    btn_seite_gross->setIcon(symbole::symbol(QStringLiteral("vollbild"), SYMBOLFARBE, 15));
    btn_seite_gross->setIconSize(QSize(15, 15));
    btn_seite_gross->setToolTip(t("Blendet die Trefferliste aus, damit die Webseite die ganze Breite nutzt. Erneut "
                                  "klicken bringt die Liste zurück."));
    // Uses toggled, not clicked, because it fires on each change of the checked state and hands
    // over the new one.
    connect(btn_seite_gross, &QPushButton::toggled, this,
            basis::geschuetzt_als("Websuche.seite_gross", [this](bool gross) { _seite_gross_schalten(gross); }));
    zeile->addWidget(feld_begriff, 1);
    zeile->addWidget(shop_marke);
    zeile->addWidget(feld_shop);
    zeile->addWidget(maschinenwahl);
    zeile->addWidget(btn_suchen);
    zeile->addWidget(btn_seite_gross);
    wurzel->addLayout(zeile);

    teiler = new QSplitter(Qt::Horizontal, this);
    _links = new QWidget(teiler);
    auto* links = new QVBoxLayout(_links);
    links->setContentsMargins(0, 0, 6, 0);
    links->setSpacing(4);
    auto* kopf = new QLabel(t("Gefundene Seiten"), _links);
    kopf->setProperty("rolle", QStringLiteral("feldname"));
    trefferliste = new QListWidget(_links);
    trefferliste->setToolTip(t("Einfacher Klick zeigt die Seite rechts, Doppelklick übernimmt sie."));
    opt_nur_shop = new QCheckBox(t("Treffer auf den Händler oben beschränken"), _links);
    // The box starts ticked only with a given retailer. While it is unticked, the text in
    // feld_shop affects neither the search address nor the filter of the hits.
    opt_nur_shop->setChecked(!v.shop_vorgabe.isEmpty());
    links->addWidget(kopf);
    links->addWidget(trefferliste, 1);
    links->addWidget(opt_nur_shop);
    ansicht = new QWebEngineView(teiler);
    // A profile name has to be there; an empty one becomes "Standard".
    seite_ = browser::bedienseite(ansicht, v.profil.isEmpty() ? QStringLiteral("Standard") : v.profil);
    ansicht->setPage(seite_);
    // Cleared at the start of a load and set again by _geladen, so that the flag speaks of the
    // page now on the right and not of an earlier one.
    connect(ansicht, &QWebEngineView::loadStarted, this, [this] { fehlerseite_ = false; });
    connect(ansicht, &QWebEngineView::loadFinished, this,
            basis::geschuetzt_als("Websuche.geladen", [this](bool erfolg) { _geladen(erfolg); }));
    // The page keeps every key it is given, Escape included, and hands none back to the
    // window: while it has the focus, Escape closes the window as it does from the fields.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), ansicht, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);
    teiler->addWidget(_links);
    teiler->addWidget(ansicht);
    teiler->setStretchFactor(0, 2);
    teiler->setStretchFactor(1, 5);
    teiler->setSizes({360, 800});
    layouthilfe::teiler_merken(teiler, db, QStringLiteral("websuche_teiler"), QList<int>{360, 800});
    wurzel->addWidget(teiler, 1);

    const theme::Statusfeld statuszeile = theme::statusfeld_bauen(this);
    statusfeld = statuszeile.feld;
    status = statuszeile.zeile;
    wurzel->addWidget(statusfeld);

    auto* unten = new QHBoxLayout;
    btn_diese_seite = knopf(t("Diese Seite übernehmen"), this);
    btn_diese_seite->setToolTip(t("Nimmt die Adresse der Seite, die gerade rechts steht.\nDer Weg, wenn sich eine "
                                  "Suchmaschine nicht auslesen lässt: Treffer rechts anklicken, dann hier drücken."));
    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    btn_abbrechen = knoepfe->button(QDialogButtonBox::Cancel);
    btn_abbrechen->setText(t("Abbrechen"));
    // This button is made by the button box and not by knopf, so the rule that Return must not
    // trigger a button has to be set here again.
    btn_abbrechen->setAutoDefault(false);
    btn_abbrechen->setDefault(false);
    unten->addWidget(btn_diese_seite);
    unten->addStretch(1);
    unten->addWidget(knoepfe);
    wurzel->addLayout(unten);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // One handler serves the button and the Return key; it takes no arguments because clicked
    // sends a bool and returnPressed nothing.
    const auto suche = basis::geschuetzt_ohne_argumente("Websuche.suchen", [this] { suchen(); });
    connect(btn_suchen, &QPushButton::clicked, this, suche);
    connect(feld_begriff, &QLineEdit::returnPressed, this, suche);
    // Fires for the arrow keys as well as for a click, and with a null entry when no item is
    // current any more.
    connect(trefferliste, &QListWidget::currentItemChanged, this,
            basis::geschuetzt_als("Websuche.treffer_zeigen",
                              [this](QListWidgetItem* neu, QListWidgetItem* alt) { _treffer_zeigen(neu, alt); }));
    connect(trefferliste, &QListWidget::itemDoubleClicked, this,
            basis::geschuetzt_als("Websuche.treffer_uebernehmen",
                              [this](QListWidgetItem* eintrag) { _treffer_uebernehmen(eintrag); }));
    connect(btn_diese_seite, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Websuche.uebernehmen", [this] { seite_uebernehmen(); }));
    // Connected after the box is filled and its first entry chosen, so building the window does
    // not set it off.
    connect(maschinenwahl, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_ohne_argumente("Websuche.maschine", [this] { _maschine_gewechselt(); }));

    _melden(t("Suchbegriff eintragen und „Suchen“ drücken."));
    // Starts 250 ms later, when the constructor is done and the caller has had time to show the
    // window. The start belongs to a fresh generation, so a search begun by hand or a closed
    // window in the meantime makes it void.
    if (!v.vorgabe.isEmpty())
        browser::einmal_gestempelt(250, this, stempel_, stempel_.neu(), [this] { suchen(); }, "Websuche.suchen");
}

// True until done has run, and only with a page. Timers, script answers and signals can arrive
// late, so the methods that use the page ask this first.
bool WebsucheDialog::_offen() const { return seite_ && !geloest_; }

void WebsucheDialog::_melden(const QString& text, const QString& art) {
    theme::status_melden(statusfeld, status, farben, text, art);
}

// Only hides the left half; the hits and the current entry stay and are there again when it is
// shown.
void WebsucheDialog::_seite_gross_schalten(bool gross) {
    _links->setVisible(!gross);
    btn_seite_gross->setText(gross ? t("Liste zeigen") : t("Seite groß"));
    btn_seite_gross->setIcon(
        symbole::symbol(gross ? QStringLiteral("pfeil_links") : QStringLiteral("vollbild"), SYMBOLFARBE, 15));
}

// Starts a search with what the fields hold now: checks the term, builds the address, voids
// earlier reads and loads the result page. The hits arrive later by way of _geladen,
// _treffer_lesen and _treffer_anzeigen.
void WebsucheDialog::suchen() {
    if (!_offen()) return;
    const QString begriff = basis::trimmen(feld_begriff->text());
    if (begriff.isEmpty()) {
        _melden(t("Bitte einen Suchbegriff eintragen."), QStringLiteral("warnung"));
        feld_begriff->setFocus();
        return;
    }
    const QString shop = opt_nur_shop->isChecked() ? basis::trimmen(feld_shop->text()) : QString();
    const QString ziel = websuche::adresse_bauen(maschinenwahl->currentData().toString(), begriff, shop);
    // Leaves before anything is changed, so the old hits and a read still waiting for them stay
    // valid.
    if (ziel.isEmpty()) return;
    // A new generation first: clearing the list changes the current item, and a read still
    // waiting for an earlier search must not fill the list.
    stempel_.neu();
    _warte_auf_treffer = false;
    trefferliste->clear();
    _melden(t("Suche läuft: {begriff}", {{u"begriff", begriff}}));
    // Raised only now, after the list is cleared: _geladen takes a finished load for the result
    // page while this is set.
    _warte_auf_treffer = true;
    ansicht->load(QUrl(ziel));
}

// Runs for each load in the view, also for previews and for links the user follows on the right;
// only a load that a search is waiting for goes on to the reading.
void WebsucheDialog::_geladen(bool erfolg) {
    // An error page (also an HTTP error status) is never a product page.
    fehlerseite_ = !erfolg;
    if (!_warte_auf_treffer || !_offen()) return;
    // Lowered at once, so a page opened later from the results is not read as a hit list.
    _warte_auf_treffer = false;
    if (!erfolg) {
        _melden(t("Die Suchseite ließ sich nicht laden."), QStringLiteral("fehler"));
        return;
    }
    // Takes the current generation without starting a new one; a search, a preview or closing
    // within the next 1200 ms raises it and makes this read void. The wait leaves scripts on the
    // result page time to insert hits after the load has finished.
    const quint64 marke = stempel_.stand();
    browser::einmal_gestempelt(
        1200, this, stempel_, marke, [this, marke] { _treffer_lesen(marke); }, "Websuche.treffer_lesen");
}

// The same `marke` guards a second wait, from sending the script to its answer. Checking the timer
// alone would let an answer through that was overtaken while the script ran.
void WebsucheDialog::_treffer_lesen(quint64 marke) {
    if (!_offen()) return;
    browser::skript_gestempelt(
        seite_, this, stempel_, marke, websuche::treffer_lesen_js(),
        [this](const QVariant& antwort) { _treffer_anzeigen(antwort); }, "Websuche.treffer_anzeigen");
}

// Evaluates the raw answer, narrows it to the retailer if asked and fills the list. An empty
// result is reported as a warning that points to picking the page by hand.
void WebsucheDialog::_treffer_anzeigen(const QVariant& rohdaten) {
    QList<websuche::Treffer> treffer = websuche::treffer_auswerten(rohdaten);
    // The retailer's own hosts only, compared by host labels; a filter that matches nothing
    // keeps every hit, so it never empties the list by itself.
    const QString shop = basis::cookie_ziel(basis::trimmen(feld_shop->text()));
    // A hit stays if either its displayed shop or the host of its address belongs to the retailer.
    // Of 10 hits with 3 from the retailer 3 are shown; with none from it all 10 are.
    if (!shop.isEmpty() && opt_nur_shop->isChecked()) {
        QList<websuche::Treffer> passend;
        for (const auto& t : treffer)
            if (basis::host_gehoert_zu(t.shop, shop) || basis::host_gehoert_zu(basis::url_host(t.url), shop))
                passend.append(t);
        if (!passend.isEmpty()) treffer = passend;
    }
    trefferliste->clear();
    for (const auto& t : treffer) {
        // The constructor with the list as parent also inserts the entry, and the list owns and
        // deletes it.
        auto* eintrag = new QListWidgetItem(t.titel + u'\n' + t.shop, trefferliste);
        // Address, title and shop travel with the entry, so the click handlers depend neither on
        // the two-line label nor on the row number.
        eintrag->setData(Qt::UserRole,
                         QVariantMap{{QStringLiteral("titel"), t.titel}, {QStringLiteral("url"), t.url},
                                     {QStringLiteral("shop"), t.shop}});
        eintrag->setToolTip(theme::fremdtext_tooltip(t.url));
    }
    if (!treffer.isEmpty())
        _melden(sprache::t_n("{n} Seite gefunden. Anklicken zeigt sie rechts, Doppelklick übernimmt die Adresse.",
                             "{n} Seiten gefunden. Anklicken zeigt sie rechts, Doppelklick übernimmt die Adresse.",
                             treffer.size()),
                QStringLiteral("gut"));
    else
        _melden(t("Diese Suchmaschine gibt ihre Trefferliste nicht heraus – bei Google und Bing kommt das "
                  "regelmäßig vor. Rechts den passenden Treffer anklicken und unten „Diese Seite übernehmen“ "
                  "drücken, oder oben auf DuckDuckGo umstellen."),
                QStringLiteral("warnung"));
}

// Previews the entry on the right without choosing it. A null entry comes from clearing the list
// and is ignored.
void WebsucheDialog::_treffer_zeigen(QListWidgetItem* eintrag, QListWidgetItem*) {
    if (!eintrag || !_offen()) return;
    const QVariantMap treffer = eintrag->data(Qt::UserRole).toMap();
    const QString url = treffer.value(QStringLiteral("url")).toString();
    if (!websuche::brauchbar(url)) return;
    // A preview is a page step of its own: a read still waiting would read the shop's page.
    stempel_.neu();
    // Without this the preview's own finished load would be taken for the result page if a search
    // was still loading.
    _warte_auf_treffer = false;
    ansicht->load(QUrl(url));
    _melden(t("{shop} – mit Doppelklick übernehmen.", {{u"shop", treffer.value(QStringLiteral("shop")).toString()}}));
}

// Takes address and title from the entry, not from the view, so the preview need not have loaded.
// They are set before accept, as that closes the window and the caller reads them afterwards.
void WebsucheDialog::_treffer_uebernehmen(QListWidgetItem* eintrag) {
    if (!eintrag) return;
    const QVariantMap treffer = eintrag->data(Qt::UserRole).toMap();
    const QString url = treffer.value(QStringLiteral("url")).toString();
    if (!websuche::brauchbar(url)) return;
    adresse = url;
    titel = treffer.value(QStringLiteral("titel")).toString();
    accept();
}

// Searches again only if there is a term and hits are listed, which replaces one engine's hits by
// the other's. Otherwise the new engine merely counts from the next search on.
void WebsucheDialog::_maschine_gewechselt() {
    if (!basis::trimmen(feld_begriff->text()).isEmpty() && trefferliste->count() > 0) suchen();
}

// Takes the page as it stands on the right, wherever the user has browsed since the search. An
// error page or an address that brauchbar refuses leaves the window open with a hint.
void WebsucheDialog::seite_uebernehmen() {
    if (!_offen()) return;
    const QString gezeigt = ansicht->url().toString();
    if (fehlerseite_ || !websuche::brauchbar(gezeigt)) {
        _melden(t("Rechts steht noch die Trefferliste der Suchmaschine. Bitte zuerst den gewünschten Treffer "
                  "anklicken."),
                QStringLiteral("warnung"));
        return;
    }
    adresse = gezeigt;
    // Address and title are read from the view before accept, because done takes the page out of
    // the view.
    titel = basis::trimmen(ansicht->title());
    // Without a <title> the engine reports the address itself.
    if (titel == gezeigt || QUrl(titel) == ansicht->url()) titel.clear();
    accept();
}

// Accept, reject, Escape and the window's close button all end here. The order matters: first the
// waiting reads are made void, then loading stops, then the view lets go of the page. geloest_
// makes a repeated call skip the page part, and through _offen it also turns away late callbacks.
void WebsucheDialog::done(int ergebnis) {
    stempel_.neu();
    _warte_auf_treffer = false;
    if (!geloest_) {
        geloest_ = true;
        if (seite_) seite_->triggerAction(QWebEnginePage::Stop);
        ansicht->setPage(nullptr);
    }
    QDialog::done(ergebnis);
}

// Runs the window modally and returns the choice; a cancelled window gives a result that is not
// accepted, with address and title left empty.
Ergebnis ausfuehren(const Vorgaben& vorgaben) {
    if (lauf()) return lauf()(vorgaben);
    // On the heap: the parent may be closed and delete its children while the window runs.
    QPointer<WebsucheDialog> fenster = new WebsucheDialog(vorgaben);
    const int antwort = fenster->exec();
    Ergebnis e;
    // The QPointer turns null when the window is deleted during exec. Its members are gone then,
    // so the untouched result is returned and nothing is deleted a second time.
    if (!fenster) return e;
    e.angenommen = antwort == QDialog::Accepted;
    if (e.angenommen) {
        e.adresse = fenster->adresse;
        e.titel = fenster->titel;
    }
    // Deleted only after the values have been copied out of it.
    delete fenster.data();
    return e;
}

// Replaces the window for later calls of ausfuehren; a Lauf that tests as false brings the real
// window back.
void lauf_setzen(Lauf l) { lauf() = std::move(l); }

}  // namespace websuche_fenster
