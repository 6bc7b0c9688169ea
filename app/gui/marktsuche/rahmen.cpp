// Construction of the market comparison window and its label factory.
#include "marktsuche/marktsuche_dialog.h"

#include "basis/fehler.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "basis/text.h"
#include "db/wert.h"
#include "rundgang/rundgang.h"
#include "sprache/sprache.h"

#include <QLabel>
#include <QLineEdit>
#include <QWebEngineView>

namespace marktsuche {

using sprache::t;

// The label comes back without a parent, so the caller must put it into a layout or own it. The
// constructor falls back to this function when it is given no factory.
QLabel* _beschriftung(const QString& text, const QString& rolle) {
    auto* marke = new QLabel(text);
    // Without a fixed format Qt guesses from the content, and a text containing something like
    // "<b>" would be rendered as markup instead of being shown as written.
    marke->setTextFormat(Qt::PlainText);
    marke->setProperty("rolle", rolle);
    marke->setWordWrap(true);
    return marke;
}

MarktSucheDialog::MarktSucheDialog(db::Datenbank& datenbank, QWidget* parent, std::optional<db::Zeile> artikel_,
                                   std::optional<bool> dunkel, Beschriftung beschriftung, const QString& begriff)
    : QDialog(parent), db(datenbank), artikel(std::move(artikel_)) {
    // An absent mode only picks the colours; onboardings opened from here get the light one.
    _dunkel = dunkel.value_or(false);
    farben = theme::palette(dunkel.has_value() ? *dunkel : theme::ist_dunkel());
    uebernommen = 0;
    beschr = beschriftung ? std::move(beschriftung) : Beschriftung([](const QString& text, const QString& rolle) {
        return _beschriftung(text, rolle);
    });

    setWindowTitle(t("Marktvergleich – Artikel bei Händlern finden"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1180, 780);

    _aufbauen();
    _haendler_fuellen();

    // Must be settled before _seite_aufsetzen() below, which uses _profil when called without a
    // name. A profile stored with the article replaces the standard one; an empty one does not.
    _profil = browser::STANDARD;
    if (artikel) {
        const QString profil = db::Datenbank::profil_von(*artikel);
        if (!profil.isEmpty()) _profil = profil;
    }

    connect(ansicht, &QWebEngineView::loadFinished, this,
            basis::geschuetzt_als("marktsuche._geladen", [this](bool ok) { _geladen(ok); }));
    _seite_aufsetzen();

    // The mark handed to start() comes back in the callback, which passes it on so that the step
    // can be matched to the load it was started for.
    _settle = std::make_unique<basis::Takt>(this, [this](quint64 marke) {
        basis::geschuetzt("marktsuche._nach_settle", [&] { _nach_settle(marke); });
    });
    _frist = std::make_unique<basis::Takt>(this, [this](quint64 marke) {
        basis::geschuetzt("marktsuche._shop_zeit_aus", [&] { _shop_zeit_aus(marke); });
    });

    // A search term passed in wins over the article's own name. With neither, the field is left as
    // it is.
    if (!begriff.isEmpty()) {
        feld->setText(begriff);
    } else if (artikel && artikel->hat("bezeichnung")) {
        feld->setText(basis::trimmen(db::als_text(artikel->wert("bezeichnung"))));
    }
}

MarktSucheDialog::~MarktSucheDialog() {
    // Timers first: nothing of a page step may reach a half-destroyed window.
    if (_settle) _settle->stop();
    if (_frist) _frist->stop();
    if (_lade_takt) _lade_takt->stop();
    // Deleted in the destructor's body, while the members still exist: the tour's end callback
    // writes to _tour.
    if (_tour) delete _tour.data();
}

}  // namespace marktsuche
