#include "hilfe/einrichtungshilfe.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "hilfe/handbuchfenster.h"
#include "sprache/sprache.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hilfe {

using sprache::t;

QList<EinrichtungsHilfe::Schritt> EinrichtungsHilfe::_schritte() {
    return {
        {t("Willkommen bei Kelvaro"),
         t("Kelvaro liest Preise von Händlerseiten aus und schreibt sie in eine Liste – so sehen Sie auf einen Blick, wo Ihr "
           "Artikel am günstigsten ist. Diese kurze Tour zeigt die Reihenfolge. Sie können jederzeit „Später“ drücken und sie "
           "über „Hilfe → Erste Schritte & Support → Erste Schritte …“ erneut öffnen.\n\nLieber direkt im Programm "
           "geführt werden? Öffnen Sie die interaktiven Tutorials (einzeln startbar)."),
         t("Interaktive Tutorials öffnen"), QStringLiteral("__rundgang__")},
        {t("Schritt 1 — Ersten Artikel anlegen"),
         t("Eigene Artikelnummer und die Adresse der Produktseite beim Händler eintragen. Die Adresse müssen Sie nicht "
           "kennen: im Artikelfenster gibt es „Im Web suchen“."),
         t("Artikel anlegen …"), QStringLiteral("artikel_anlegen")},
        {t("Schritt 2 — Festlegen, wo der Preis steht"),
         t("Im selben Fenster auf „Felder erkennen und testen“ drücken. Liefert der Händler seine Produktdaten "
           "maschinenlesbar mit (die meisten tun das), ist es erledigt. Sonst ein Feld auswählen und die Stelle auf der "
           "Seite anklicken.\n\nDas ist nur beim ERSTEN Artikel eines Händlers nötig – daraus wird eine Vorlage für alle "
           "weiteren Artikel desselben Händlers."),
         QString(), QString()},
        {t("Schritt 3 — Preise aktualisieren"),
         t("Über „Artikel → Preise aktualisieren“ öffnet das Programm jede Seite und schreibt die aktuellen Preise in die "
           "Liste. Danach zeigt die Übersicht den günstigsten Händler und den Abstand zu Ihrem eigenen Preis."),
         QString(), QString()},
        {t("Schritt 4 — Nur bei Bedarf: anmelden"),
         t("Zeigt ein Händler ohne Anmeldung keine Preise (viele Großhändler) oder verlangt er die Wahl eines Marktes, "
           "dann einmal „Händler → Märkte / Profile“ öffnen, dort „Händler öffnen und anmelden …“ drücken und "
           "anmelden/Markt wählen. Das bleibt gespeichert."),
         t("Händler öffnen …"), QStringLiteral("shop_oeffnen")},
    };
}

EinrichtungsHilfe::EinrichtungsHilfe(db::Datenbank& datenbank, QWidget* eltern, hilfe::Aktionen aktionen)
    : QDialog(eltern), db_(datenbank), aktionen_(std::move(aktionen)), schritte_(_schritte()) {
    setWindowTitle(t("Erste Schritte"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(640, 460);

    auto* wurzel = new QVBoxLayout(this);
    wurzel->setContentsMargins(20, 18, 20, 14);
    wurzel->setSpacing(12);

    fortschritt_ = new QLabel(this);
    fortschritt_->setTextFormat(Qt::PlainText);
    fortschritt_->setProperty("rolle", QStringLiteral("hinweis"));
    wurzel->addWidget(fortschritt_);

    stapel_ = new QStackedWidget(this);
    for (const Schritt& schritt : schritte_) {
        auto* seite = new QWidget(stapel_);
        auto* lay = new QVBoxLayout(seite);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(10);
        auto* titel = new QLabel(schritt.ueberschrift, seite);
        titel->setTextFormat(Qt::PlainText);
        titel->setProperty("rolle", QStringLiteral("ueberschrift"));
        titel->setWordWrap(true);
        lay->addWidget(titel);
        auto* text = new QLabel(schritt.text, seite);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setProperty("rolle", QStringLiteral("hinweis"));
        lay->addWidget(text);
        if (!schritt.cta.isEmpty() && !schritt.schluessel.isEmpty()) {
            auto* knopf = new QPushButton(QStringLiteral("▶  ") + schritt.cta, seite);
            knopf->setProperty("rolle", QStringLiteral("haupt"));
            knopf->setToolTip(t("Bringt Sie direkt an diese Stelle im Programm."));
            const QString schluessel = schritt.schluessel;
            connect(knopf, &QPushButton::clicked, this,
                    basis::geschuetzt_ohne_argumente("erste_schritte_cta", [this, schluessel] { _jetzt_zeigen(schluessel); }));
            auto* reihe = new QHBoxLayout();
            reihe->addWidget(knopf);
            reihe->addStretch();
            lay->addLayout(reihe);
        }
        lay->addStretch();
        stapel_->addWidget(seite);
    }
    wurzel->addWidget(stapel_, 1);

    auto* fuss = new QHBoxLayout();
    btn_handbuch_ = new QPushButton(t("Handbuch"), this);
    connect(btn_handbuch_, &QPushButton::clicked, this, basis::geschuetzt_ohne_argumente("erste_schritte_handbuch", [this] { _handbuch(); }));
    fuss->addWidget(btn_handbuch_);
    fuss->addStretch();
    btn_zurueck_ = new QPushButton(t("◂ Zurück"), this);
    connect(btn_zurueck_, &QPushButton::clicked, this, basis::geschuetzt_ohne_argumente("erste_schritte_zurueck", [this] { _blaettern(-1); }));
    fuss->addWidget(btn_zurueck_);
    btn_weiter_ = new QPushButton(t("Weiter ▸"), this);
    btn_weiter_->setProperty("rolle", QStringLiteral("haupt"));
    connect(btn_weiter_, &QPushButton::clicked, this, basis::geschuetzt_ohne_argumente("erste_schritte_weiter", [this] { _blaettern(1); }));
    fuss->addWidget(btn_weiter_);
    btn_spaeter_ = new QPushButton(t("Später"), this);
    connect(btn_spaeter_, &QPushButton::clicked, this, basis::geschuetzt_ohne_argumente("erste_schritte_spaeter", [this] { accept(); }));
    fuss->addWidget(btn_spaeter_);
    wurzel->addLayout(fuss);

    stapel_->setCurrentIndex(0);
    _stand_zeigen();
}

void EinrichtungsHilfe::_stand_zeigen() {
    const int i = stapel_->currentIndex();
    const int n = stapel_->count();
    // The welcome page is no step: the steps count from the first real one, as their headings do.
    fortschritt_->setText(i == 0 ? t("Überblick")
                                 : t("Schritt {a} von {b}", {{u"a", basis::ganz_anzeige(i)}, {u"b", basis::ganz_anzeige(n - 1)}}));
    btn_zurueck_->setEnabled(i > 0);
    btn_weiter_->setText(i == n - 1 ? t("Fertig") : t("Weiter ▸"));
}

void EinrichtungsHilfe::_blaettern(int richtung) {
    const int i = stapel_->currentIndex() + richtung;
    if (i < 0) return;
    if (i >= stapel_->count()) {
        accept();
        return;
    }
    stapel_->setCurrentIndex(i);
    _stand_zeigen();
}

void EinrichtungsHilfe::_jetzt_zeigen(const QString& schluessel) {
    _merken();
    if (schluessel == u"__rundgang__") {
        done(ERGEBNIS_RUNDGANG);
        return;
    }
    const auto it = aktionen_.find(schluessel);
    if (it != aktionen_.end() && it->second) {
        const std::function<void()> aktion = it->second;
        // The guide is not modal: while the action waits on a prompt the user may close it.
        const QPointer<EinrichtungsHilfe> selbst(this);
        beendet_ = false;
        aktion();
        if (!selbst || beendet_) return;
    }
    // The action has usually opened a window over the guide.
    raise();
    activateWindow();
    _blaettern(1);
}

void EinrichtungsHilfe::_handbuch() {
    if (handbuch_) {
        handbuch_->raise();
        handbuch_->activateWindow();
        return;
    }
    // Non-modal beside the guide, so that the windows its links open take input; its parent
    // is the guide's own, so it outlives a guide that closes meanwhile.
    auto* fenster = new HandbuchFenster(parentWidget(), QString(), aktionen_);
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    handbuch_ = fenster;
    fenster->show();
    fenster->raise();
    fenster->activateWindow();
}

void EinrichtungsHilfe::_merken() { db_.einstellung_setzen(QStringLiteral("tour_gemacht"), QStringLiteral("1")); }

void EinrichtungsHilfe::done(int ergebnis) {
    beendet_ = true;
    QDialog::done(ergebnis);
}

void EinrichtungsHilfe::accept() {
    _merken();
    QDialog::accept();
}

void EinrichtungsHilfe::reject() {
    _merken();
    QDialog::reject();
}

}  // namespace hilfe
