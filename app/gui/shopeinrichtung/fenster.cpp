// The wizard's window: layout, retailer list, status line, closing, and its hand-over to the
// comparison window.
#include "shopeinrichtung/assistent.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "browser/seite.h"
#include "haendler/katalog.h"
#include "marktlauf/lauf.h"
#include "marktvergleich/assistent.h"
#include "sprache/sprache.h"
#include "suchen/einrichten.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"
#include "theme/statuszeile.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace shopeinrichtung {

using sprache::t;

namespace {

QPushButton* knopf(const QString& text, QWidget* eltern) {
    auto* k = new QPushButton(text, eltern);
    // Enter in the term field must not press a step button.
    k->setAutoDefault(false);
    return k;
}

}  // namespace

// Plain text keeps a "<" in a name or address from being read as markup. The label has no parent
// here; the layout that takes it in gives it one.
QLabel* EinrichtungsAssistent::beschriftung(const QString& text, const QString& rolle) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setProperty("rolle", rolle);
    return l;
}

// Members are initialised in the order the class declares them, not in the order written here.
// farben is built from dunkel, so dunkel must stay declared before it. The body then creates the
// widgets, lays them out, connects them, and only at the end fills the list and selects a row,
// because that selection already runs a handler that needs the finished window.
EinrichtungsAssistent::EinrichtungsAssistent(db::Datenbank& datenbank, const QStringList& domains_, QWidget* parent,
                                             const QString& profil_, const QString& begriff,
                                             std::optional<bool> dunkel_, Beschriftung beschriftung_fabrik)
    : QDialog(parent),
      db(datenbank),
      domains(domains_),
      profil(profil_.isEmpty() ? QStringLiteral("Standard") : profil_),
      dunkel(dunkel_.value_or(theme::ist_dunkel())),
      farben(theme::palette(dunkel)),
      einrichten(suchen::suchvorlage_einrichten),
      beschriftung_(beschriftung_fabrik ? std::move(beschriftung_fabrik) : Beschriftung(&EinrichtungsAssistent::beschriftung)) {
    // Every domain gets an entry at the start, so the map and the list cover the same retailers.
    for (const QString& domain : domains) stand.insert(domain, OFFEN);
    const auto caption = [this](const QString& text, const QString& rolle = QStringLiteral("feldname")) {
        // A caller's factory that makes nothing must not leave a hole in the layout.
        QLabel* label = beschriftung_(text, rolle);
        return label ? label : beschriftung(text, rolle);
    };

    setWindowTitle(t("Händler einrichten"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(theme::auf_bildschirm(QSize(1300, 900), parent));
    setMinimumHeight(620);

    auto* wurzel = new QVBoxLayout(this);
    wurzel->setContentsMargins(14, 12, 14, 12);
    wurzel->setSpacing(8);
    auto* titel = new QLabel(t("Händler einrichten"), this);
    titel->setProperty("rolle", QStringLiteral("ueberschrift"));
    wurzel->addWidget(titel);
    wurzel->addWidget(caption(t("Bei diesen Händlern kam nichts heraus. Statt zu raten, woran es liegt, führen Sie die "
                                "Suche einmal selbst vor – so wie beim Anlegen eines Artikels der Preis angeklickt "
                                "wird. Danach weiß das Programm, wie dieser Händler durchsucht wird."),
                              QStringLiteral("hinweis")));

    // Widgets in the order the window's parts use them.
    shopliste = new QListWidget(this);
    kasten = new QGroupBox(t("Für diesen Händler"), this);
    for (QLabel*& schritt : schritte) {
        schritt = new QLabel(kasten);
        // The guide's lines are rich text; their names and the term are escaped when drawn.
        schritt->setTextFormat(Qt::RichText);
        schritt->setWordWrap(true);
    }
    // Blanks alone count as no term: "  " becomes "milch", while " eier " becomes "eier".
    QString start = basis::trimmen(begriff);
    feld_begriff = new QLineEdit(start.isEmpty() ? QStringLiteral("milch") : start, kasten);
    feld_begriff->setMaximumWidth(220);
    feld_begriff->setToolTip(
        t("Nach diesem Wort suchen Sie gleich beim Händler. Es sollte etwas sein, das der Händler sicher führt."));
    btn_oeffnen = knopf(t("1. Händler öffnen"), kasten);
    btn_uebernehmen = knopf(t("2. Suche übernehmen"), kasten);
    btn_pruefen = knopf(t("3. Prüfen"), kasten);
    btn_pruefen->setProperty("rolle", QStringLiteral("haupt"));
    btn_hand = knopf(t("Von Hand einrichten …"), kasten);
    btn_hand->setToolTip(t("Für Händler, die den Suchbegriff nicht in der Adresse zeigen. Dort lassen sich Suchfeld und "
                           "Trefferkarte anklicken."));
    btn_ueberspringen = knopf(t("Überspringen"), kasten);
    balken = new QProgressBar(kasten);
    balken->setMaximumWidth(200);
    // Minimum and maximum both 0 turn the bar into a busy indicator without a percentage. It stays
    // hidden until a step shows it.
    balken->setRange(0, 0);
    balken->hide();
    adresse = new QLineEdit(this);
    adresse->setReadOnly(true);
    ansicht = new QWebEngineView(this);
    // Page and view are held separately because done() takes the page out of the view and deletes
    // it while the window object lives on.
    seite_ = browser::bedienseite(ansicht, profil);
    ansicht->setPage(seite_);
    ansicht->setMinimumHeight(180);
    const theme::Statusfeld statuszeile = theme::statusfeld_bauen(this);
    statusfeld = statuszeile.feld;
    status = statuszeile.zeile;

    // The splitter: retailers on the left, steps and the shop's page on the right.
    auto* teiler = new QSplitter(Qt::Horizontal, this);
    auto* links = new QWidget(teiler);
    links->setMinimumWidth(240);
    auto* links_aufbau = new QVBoxLayout(links);
    links_aufbau->setContentsMargins(0, 0, 8, 0);
    links_aufbau->setSpacing(4);
    links_aufbau->addWidget(caption(t("Einzurichten")));
    links_aufbau->addWidget(shopliste, 1);

    auto* rechts = new QWidget(teiler);
    auto* rechts_aufbau = new QVBoxLayout(rechts);
    rechts_aufbau->setContentsMargins(8, 0, 0, 0);
    rechts_aufbau->setSpacing(8);

    auto* kasten_aufbau = new QVBoxLayout(kasten);
    kasten_aufbau->setContentsMargins(12, 8, 12, 10);
    kasten_aufbau->setSpacing(5);
    for (QLabel* schritt : schritte) kasten_aufbau->addWidget(schritt);
    auto* begriffzeile = new QHBoxLayout;
    begriffzeile->addWidget(caption(t("Testbegriff:")));
    begriffzeile->addWidget(feld_begriff);
    begriffzeile->addStretch(1);
    kasten_aufbau->addLayout(begriffzeile);
    // Built without a parent like the captions above; adding it to the layout of kasten makes it a
    // child of kasten.
    auto* knopfbereich = new Flussbereich(nullptr, 0, 8);
    knopfbereich->addWidget(btn_oeffnen);
    knopfbereich->addWidget(btn_uebernehmen);
    knopfbereich->addWidget(btn_pruefen);
    theme::beschriftung_sichern({btn_oeffnen, btn_uebernehmen, btn_pruefen, btn_hand, btn_ueberspringen});
    kasten_aufbau->addWidget(knopfbereich);
    auto* nebenbereich = new Flussbereich(nullptr, 0, 8);
    nebenbereich->addWidget(btn_hand);
    nebenbereich->addWidget(btn_ueberspringen);
    nebenbereich->addWidget(balken);
    kasten_aufbau->addWidget(nebenbereich);

    rechts_aufbau->addWidget(kasten);
    auto* adresszeile = new QHBoxLayout;
    adresszeile->addWidget(caption(t("Adresse:")));
    adresszeile->addWidget(adresse, 1);
    rechts_aufbau->addLayout(adresszeile);
    rechts_aufbau->addWidget(ansicht, 1);

    teiler->addWidget(links);
    teiler->addWidget(rechts);
    // Extra width is shared 1 to 4 when the window grows. The sizes 250 and 1000 set the same
    // ratio at the start and are scaled to the width there is.
    teiler->setStretchFactor(0, 1);
    teiler->setStretchFactor(1, 4);
    teiler->setSizes({250, 1000});
    // Neither side can be dragged down to nothing, so the retailer list keeps at least its 240
    // pixels.
    teiler->setChildrenCollapsible(false);
    wurzel->addWidget(teiler, 1);
    wurzel->addWidget(statusfeld);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The standard Close button has the reject role whatever its text says, so a click on "Fertig"
    // arrives as the box's rejected signal.
    btn_fertig = knoepfe->button(QDialogButtonBox::Close);
    btn_fertig->setText(t("Fertig"));
    // The style's close glyph is drawn dark and vanishes on the dark palette.
    btn_fertig->setIcon(QIcon());
    wurzel->addWidget(knoepfe);
    // "Fertig" ends the modal run as accepted; Escape and the close button reject it.
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::accept);

    // Connected before the list is filled, so that selecting the first row at the end of the
    // constructor reaches _shop_gewechselt.
    connect(shopliste, &QListWidget::currentRowChanged, this,
            basis::geschuetzt_als("EinrichtungsAssistent.shop_gewechselt", [this](int zeile) { _shop_gewechselt(zeile); }));
    connect(btn_oeffnen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("EinrichtungsAssistent.shop_oeffnen", [this] { shop_oeffnen(); }));
    connect(btn_uebernehmen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("EinrichtungsAssistent.suche_uebernehmen", [this] { suche_uebernehmen(); }));
    connect(btn_pruefen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("EinrichtungsAssistent.pruefen", [this] { pruefen(); }));
    connect(btn_hand, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("EinrichtungsAssistent.von_hand", [this] { von_hand(); }));
    connect(btn_ueberspringen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("EinrichtungsAssistent.ueberspringen", [this] { ueberspringen(); }));
    // Follows redirects and clicks inside the page too, so the field shows where the page really
    // is. With the field as context object the connection ends when the field is destroyed.
    connect(ansicht, &QWebEngineView::urlChanged, adresse, [this](const QUrl& url) { adresse->setText(url.toString()); });

    _liste_fuellen();
    // Moves the row from -1 to 0 and thereby sets up the steps for the first retailer. Without
    // domains no row is current and _domain() returns nothing.
    if (!domains.isEmpty()) shopliste->setCurrentRow(0);
}

// Covers deletion without a preceding done(). The follow-up step is invalidated first, then a
// running check is cut off and cancelled, and the view goes last, all while the members still
// exist.
EinrichtungsAssistent::~EinrichtungsAssistent() {
    folgestempel_.neu();
    // A check still under way (the window went without a close) must not call back into this
    // half-destroyed window while the children go.
    if (pruefung) {
        QObject::disconnect(pruefung, nullptr, this, nullptr);
        // The disconnect only cuts the signals to this window; the blocker also silences the check
        // towards other receivers while it is being cancelled.
        const QSignalBlocker still(pruefung.data());
        // An exception that leaves a destructor ends the program, so the cancel runs inside the
        // guard.
        basis::geschuetzt("EinrichtungsAssistent.abbau", [this] { pruefung->abbrechen(); });
    }
    // Left to the base class, the view would be destroyed only after this class's members, among
    // them seite_, are gone.
    delete ansicht;
    ansicht = nullptr;
}

// With an empty field the result is "milch", or an empty string when `ersatz` is false, which lets
// a caller notice that nothing was typed.
QString EinrichtungsAssistent::_begriff(bool ersatz) const {
    const QString begriff = basis::trimmen(feld_begriff->text());
    return begriff.isEmpty() && ersatz ? QStringLiteral("milch") : begriff;
}

void EinrichtungsAssistent::_laden(const QString& ziel) {
    // The page is gone once the window has closed: nothing loads behind it any more.
    if (seite_) seite_->setUrl(QUrl(ziel));
}

void EinrichtungsAssistent::_melden(const QString& text, const QString& art) {
    theme::status_melden(statusfeld, status, farben, text, art);
}

// Rebuilds all entries from domains and stand and puts the selection back on the same row number.
// That is enough because domains is constant and its order never changes.
void EinrichtungsAssistent::_liste_fuellen() {
    const int zeile = shopliste->currentRow();
    {
        // Keeps clear() from reporting a row change to -1, which would tell the steps that no
        // retailer is selected in the middle of the rebuild.
        const QSignalBlocker still(shopliste);
        shopliste->clear();
        for (const QString& domain : domains) {
            // The state is the index into both tables, so a new Stand value needs an entry in
            // each. FERTIG is 1 and gives "✓" with the role "gut"; OFFEN is 0 and gives "○" in the
            // list's own colour.
            const Stand s = stand.value(domain, OFFEN);
            auto* eintrag = new QListWidgetItem(QString::fromUtf16(STAND_ZEICHEN[s]) + QStringLiteral("  ") +
                                                haendler::anzeigename(domain));
            // The visible text holds the mark and the display name, so the domain itself is stored
            // here for _domain() to read back.
            eintrag->setData(Qt::UserRole, domain);
            if (const char* rolle = STAND_FARBE[s]) eintrag->setForeground(QColor(theme::farbtext(farben, rolle)));
            shopliste->addItem(eintrag);
        }
    }
    // The blocker is gone by now and clear() left no current row, so this reports a row change and
    // _shop_gewechselt runs again. On the first fill the remembered row is -1 and nothing is
    // selected.
    if (zeile >= 0 && zeile < shopliste->count()) shopliste->setCurrentRow(zeile);
}

// Empty when no row is current, which is different from an empty domain, so callers must test the
// optional first.
std::optional<QString> EinrichtungsAssistent::_domain() const {
    const QListWidgetItem* eintrag = shopliste->currentItem();
    if (!eintrag) return std::nullopt;
    return eintrag->data(Qt::UserRole).toString();
}

void EinrichtungsAssistent::closeEvent(QCloseEvent* ereignis) {
    // The close handling itself is in done(), which this reaches through reject().
    QDialog::closeEvent(ereignis);
}

void EinrichtungsAssistent::done(int ergebnis) {
    // "Fertig", Escape and the close button all pass here: nothing started for this window
    // may go on acting on it, its page or its list.
    beendet_ = true;
    // Comes before the check is dropped, so a move to the next retailer that is already scheduled
    // finds an outdated stamp.
    folgestempel_.neu();
    _pruefung_verwerfen();
    // A second pass through done() finds seite_ null and leaves the view alone.
    if (ansicht && seite_) {
        ansicht->stop();
        ansicht->setPage(nullptr);
        // Deleted by the event loop and not at once, so code of the page still on the call stack
        // can finish. The pointer would stay set until then, so it is cleared by hand and _laden
        // does nothing from here on.
        seite_->deleteLater();
        seite_ = nullptr;
    }
    // Last, because it hides the window, ends exec() and emits the closing signals: whoever
    // receives them finds the check dropped and the page detached.
    QDialog::done(ergebnis);
}

// Hands the comparison window a function that runs the wizard modally and returns the domains set
// up in it. The list is empty when none succeeded or the window was destroyed meanwhile; this
// function never returns an empty optional.
void installieren() {
    marktvergleich::assistent_fabrik_setzen([](const marktvergleich::Assistentauftrag& auftrag) -> std::optional<QStringList> {
        // On the heap: the calling window may be closed, and its children with it, meanwhile.
        QPointer<EinrichtungsAssistent> fenster =
            new EinrichtungsAssistent(auftrag.db, auftrag.domains, auftrag.eltern, auftrag.profil, auftrag.begriff,
                                      auftrag.dunkel, auftrag.beschriftung);
        fenster->exec();
        // exec() runs an event loop of its own in which the parent can delete the wizard. The
        // guarded pointer is then null and must not be read.
        if (!fenster) return QStringList();
        // Taken out before the delete, because the list is a member of the window.
        const QStringList eingerichtet = fenster->eingerichtet;
        delete fenster.data();
        return eingerichtet;
    });
}

}  // namespace shopeinrichtung
