// Bringing the active theme to everything already on screen: the application style sheet, the
// native title bars, the other open windows, the parts of the article table that paint
// themselves, the icons, the chart and the notices bar. Runs at the end of construction and
// after every theme switch.
#include "mainwindow/hauptfenster.h"

#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "detailbereich/detailbereich.h"
#include "mitteilungen/mitteilungsleiste.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/farben.h"

#include <QApplication>
#include <QMetaMethod>
#include <QPushButton>
#include <QWidget>

#include <optional>

using sprache::t;

namespace {

// The window's own restyling slot, when it offers one.
std::optional<QMetaMethod> eigene_aktualisierung(QWidget* fenster) {
    const QMetaObject* meta = fenster->metaObject();
    const int index = meta->indexOfMethod(QMetaObject::normalizedSignature("thema_aktualisieren(bool)").constData());
    if (index < 0) return std::nullopt;
    return meta->method(index);
}

// One other top-level window: its own restyling when it has one, else the palette handed
// down plus its title bar.
void fenster_umfaerben(QWidget* fenster, bool dunkel) {
    if (const auto methode = eigene_aktualisierung(fenster)) {
        methode->invoke(fenster, Qt::DirectConnection, Q_ARG(bool, dunkel));
        return;
    }
    theme::farben_weitergeben(fenster, dunkel);
    theme::titelleiste_faerben(fenster, dunkel);
}

}  // namespace

// Brings the active theme to the application, the title bars, every other top-level window,
// the list, the detail pane, the icons and the notices bar, then reloads the list. A top-level
// window restyles itself when it offers a slot or Q_INVOKABLE `thema_aktualisieren(bool
// dunkel)`; every other one gets the palette handed down. A window whose refresh throws is
// reported and skipped; the others still follow.
void Hauptfenster::thema_anwenden() {
    theme::anwenden(qApp, dunkel_);
    theme::titelleiste_faerben(this, dunkel_);
    if (QPushButton* thema = knopf("btn_thema")) thema->setText(dunkel_ ? t("Hellmodus") : t("Dunkelmodus"));
    farben_ = &theme::palette(dunkel_);
    const theme::Palette& f = *farben_;

    // One broken window must not keep the others on the old theme.
    // A refresh may close other windows: each is checked to be alive before its turn.
    QList<QPointer<QWidget>> fenster;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this) fenster.append(w);
    for (const QPointer<QWidget>& w : fenster) {
        if (!w) continue;
        basis::geschuetzt("thema_aktualisieren", [&] { fenster_umfaerben(w, dunkel_); });
    }

    liste_->farben_setzen(f);
    _zeichen_setzen();
    detail_->farben_setzen(f);
    if (mitteilungsleiste_) mitteilungsleiste_->_mitteilung_anzeigen();
    // The cells take their colours from the palette when they are filled.
    liste_->tabelle_laden();
}
