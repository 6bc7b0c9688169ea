// The loading screen over the browser view, one status line per retailer, and the message
// line.
#include "marktsuche/marktsuche_dialog.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/url.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "haendler/katalog.h"
#include "haendler/suchadresse.h"
#include "sprache/sprache.h"
#include "theme/statuszeile.h"

#include <QBrush>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace marktsuche {

using sprache::t;

namespace {

// The animation has four phases, so one full round takes 4 × 450 = 1800 ms.
constexpr int LADE_TAKT_MS = 450;

}  // namespace

// Translates a message kind into a palette role; only "neutral" differs in name, as it takes the
// accent colour. _ampel and _melden drop a message whose kind yields nullopt, so a new kind needs
// an entry here before it is used.
std::optional<QString> MarktSucheDialog::_farbe_fuer(const QString& art) const {
    const char* rolle = nullptr;
    if (art == QLatin1String("neutral")) rolle = "akzent";
    else if (art == QLatin1String("gut")) rolle = "gut";
    else if (art == QLatin1String("warnung")) rolle = "warnung";
    else if (art == QLatin1String("fehler")) rolle = "fehler";
    if (!rolle) return std::nullopt;
    return theme::farbtext(farben, rolle);
}

// Returns a frame without a parent, which the caller has to place. The colours are written into
// the style sheets here, so farben must be filled beforehand. The labels and the clock created
// here are used unchecked by the show, hide and tick methods, so this must run before them.
QFrame* MarktSucheDialog::_ladeschirm_bauen() {
    auto* rahmen = new QFrame();
    rahmen->setStyleSheet(QStringLiteral("QFrame { background: %1; }").arg(theme::farbtext(farben, "grund")));
    rahmen->setAttribute(Qt::WA_StyledBackground, true);
    auto* aufbau = new QVBoxLayout(rahmen);
    aufbau->setAlignment(Qt::AlignCenter);

    lade_titel = new QLabel(t("Suche läuft …"), rahmen);
    // Plain text keeps Qt from interpreting anything in the text as markup.
    lade_titel->setTextFormat(Qt::PlainText);
    lade_titel->setAlignment(Qt::AlignCenter);
    lade_titel->setStyleSheet(
        QStringLiteral("font-size: 20px; font-weight: 600; color: %1;").arg(theme::farbtext(farben, "schrift")));
    lade_unter = new QLabel(t("Bitte einen Moment – die Händler werden abgefragt."), rahmen);
    lade_unter->setTextFormat(Qt::PlainText);
    lade_unter->setAlignment(Qt::AlignCenter);
    lade_unter->setWordWrap(true);
    lade_unter->setStyleSheet(QStringLiteral("color: %1;").arg(theme::farbtext(farben, "schrift_leise")));
    _lade_punkte = new QLabel(QStringLiteral("●  ●  ●"), rahmen);
    _lade_punkte->setTextFormat(Qt::PlainText);
    _lade_punkte->setAlignment(Qt::AlignCenter);
    _lade_punkte->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(theme::farbtext(farben, "akzent")));

    // This stretch and the one at the end share the spare height, which keeps the block in the
    // vertical middle.
    aufbau->addStretch();
    aufbau->addWidget(lade_titel);
    aufbau->addSpacing(8);
    aufbau->addWidget(lade_unter);
    aufbau->addSpacing(12);
    aufbau->addWidget(_lade_punkte);
    aufbau->addStretch();

    // A repeating step on the program clock: each firing draws one frame and books the next.
    _lade_takt = std::make_unique<basis::Takt>(this, [this](quint64) {
        basis::geschuetzt("marktsuche._lade_tick", [this] { _lade_tick(); });
        _lade_takt->start(LADE_TAKT_MS);
    });
    // The label starts with three filled dots; the first tick raises the phase to 1 and leaves one
    // filled.
    _lade_phase = 0;
    return rahmen;
}

void MarktSucheDialog::_lade_tick() {
    // Runs 1, 2, 3, 0 and round again. Phase 2 gives two filled dots and an empty one, phase 0
    // gives three empty ones.
    _lade_phase = (_lade_phase + 1) % 4;
    QStringList punkte;
    for (int i = 0; i < 3; ++i) punkte << (i < _lade_phase ? QStringLiteral("●") : QStringLiteral("○"));
    _lade_punkte->setText(punkte.join(QStringLiteral("   ")));
}

// An unset argument leaves the text from the previous showing in place, so a caller that needs
// fresh wording must pass it.
void MarktSucheDialog::_ladeschirm_zeigen(const std::optional<QString>& titel, const std::optional<QString>& unter) {
    if (titel) lade_titel->setText(*titel);
    if (unter) lade_unter->setText(*unter);
    ladeschirm->show();
    ladeschirm->raise();
    // Showing it again while it runs keeps the rhythm.
    if (!_lade_takt->aktiv()) _lade_takt->start(LADE_TAKT_MS);
}

void MarktSucheDialog::_balken_zeigen(int gesamt) {
    // With gesamt 0 the range is 0 to 0, which Qt draws as a busy indicator without progress.
    balken->setRange(0, gesamt);
    balken->setValue(0);
    // setValue(0) reports nothing when the bar stood at 0 already.
    balken_text->setText(_balken_angabe(0, gesamt));
    balken->show();
    balken_text->show();
}

QString MarktSucheDialog::_balken_angabe(int i, int n) {
    // The plural form follows n, the total, and not i: 1 of 5 still takes the plural form.
    return sprache::t_n("{i} von {n} Händler", "{i} von {n} Händlern", n, {{u"i", basis::ganz_anzeige(i)}});
}

void MarktSucheDialog::_ladeschirm_verbergen() {
    // The clock re-arms itself on each firing, so hiding the frame alone would leave it ticking.
    // The phase is kept, and the next showing continues from it.
    _lade_takt->stop();
    ladeschirm->hide();
}

namespace {

// A step text with the number of hits so far, when there are any.
QString mit_anzahl(const QString& text, std::size_t n) {
    // Zero hits leave the text untouched; with 3 hits "  ·  3 gefunden" is appended.
    return n > 0 ? text + t("  ·  {n} gefunden", {{u"n", basis::ganz_anzeige(n)}}) : text;
}

}  // namespace

void MarktSucheDialog::_ladeschirm_stand(const QString& text) {
    // Visible inside the window; the window itself may not be on screen yet.
    if (ladeschirm->isHidden()) return;
    // The count covers the hits of the whole search so far, not those of the current retailer.
    lade_unter->setText(mit_anzahl(text, treffer.size()));
}

void MarktSucheDialog::_stand_melden(const QString& text) {
    _ladeschirm_stand(text);
    // The message line too: the loading screen covers only the view, and the line must not
    // go on asking for a term while the search runs.
    _melden(mit_anzahl(text, treffer.size()), QStringLiteral("neutral"));
}

// Keeps one line per retailer: the first report for a domain creates it, later ones overwrite its
// text and colour. The pattern's {shop} is replaced by the name shown in this window.
void MarktSucheDialog::_ampel(const QString& domain, const QString& zeichen, const QString& muster,
                              const QString& art) {
    const auto farbe = _farbe_fuer(art);
    if (!farbe) return;
    QString zeile = muster;
    zeile.replace(QStringLiteral("{shop}"), _haendler_name(domain));
    QListWidgetItem* eintrag = _status_zeilen.value(domain, nullptr);
    if (!eintrag) {
        eintrag = new QListWidgetItem();
        status_liste->addItem(eintrag);
        // The list widget owns the item and the hash holds a bare pointer to it, so whoever clears
        // the list must clear the hash as well.
        _status_zeilen.insert(domain, eintrag);
        status_liste->show();
    }
    eintrag->setText(zeichen + QStringLiteral("  ") + zeile);
    eintrag->setForeground(QBrush(QColor(*farbe)));
    // The domain travels with the item because the visible text holds only the display name;
    // _status_geklickt reads it back from here.
    eintrag->setData(Qt::UserRole, domain);
    status_liste->scrollToBottom();
}

// An empty result covers three cases: no stored template, a template without an address, and an
// address without a placeholder, which could not carry the term.
QString MarktSucheDialog::_such_url(const QString& domain) {
    const auto vorlage = db.suchvorlage_holen(domain);
    if (!vorlage || !vorlage->hat("such_url")) return QString();
    const QString adresse = db::als_text(vorlage->wert("such_url"));
    if (!haendler::hat_platzhalter(adresse)) return QString();
    // The term is encoded before it is inserted, since a raw space or "&" would change the meaning
    // of the address.
    return haendler::platzhalter_fuellen(adresse, basis::form_kodieren(_begriff));
}

void MarktSucheDialog::_status_geklickt(QListWidgetItem* eintrag) {
    if (!eintrag) return;
    const QString domain = eintrag->data(Qt::UserRole).toString();
    // Ignored during a run, because loading here would replace the page the search is working
    // with.
    if (domain.isEmpty() || _laeuft) return;
    QString adresse = _such_url(domain);
    if (adresse.isEmpty()) adresse = QStringLiteral("https://www.") + domain + u'/';
    // Stored search addresses also come from imports and the catalogue.
    if (!basis::ist_web_adresse(adresse)) {
        _melden(t("Die Suchadresse von {shop} ist keine Webadresse (http/https) und wird nicht geöffnet.",
                  {{u"shop", _haendler_name(domain)}}),
                QStringLiteral("warnung"));
        return;
    }
    ansicht->load(QUrl(adresse));
}

void MarktSucheDialog::_melden(const QString& text, const QString& art) {
    // An unknown kind leaves the previous message standing.
    if (!_farbe_fuer(art)) return;
    theme::status_melden(statusfeld, statuszeile, farben, text, art);
}

}  // namespace marktsuche
