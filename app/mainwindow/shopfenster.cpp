/*
 * Sorts the console output of the embedded page, collects the target markets of a batch and sets
 * the shop window's starting state. A console message goes through konsole_lesen, whose verdict
 * decides between the base page, a signal and silence. The dialog builds its editor in the
 * constructor, and ziele() later reads that editor back as a cleaned list. The shop window's
 * constructor stores its arguments and settles the theme; it loads nothing itself.
 */
#include "mainwindow/shopfenster.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "markttraining/konsole.h"
#include "sprache/sprache.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

namespace mainwindow {

void MarktBrowserSeite::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel stufe, const QString& nachricht,
                                                 int zeile, const QString& quelle) {
    markttraining::Konsolennachricht gelesen = markttraining::konsole_lesen(nachricht);
    switch (gelesen.art) {
    case markttraining::KonsolenArt::fremd:
        BrowserSeite::javaScriptConsoleMessage(stufe, nachricht, zeile, quelle);
        break;
    case markttraining::KonsolenArt::ereignis:
        // The engine calls in from its own dispatch: no exception of a receiver may pass.
        basis::geschuetzt("MarktBrowserSeite.marktTrainingEreignis", [&] { emit marktTrainingEreignis(gelesen.daten); });
        break;
    case markttraining::KonsolenArt::verworfen:
        break;
    }
}

MarktzieleDialog::MarktzieleDialog(QWidget* parent, const QString& beispiel) : QDialog(parent) {
    setWindowTitle(sprache::t("Gelernte Marktauswahl anwenden"));
    resize(560, 430);
    auto* aufbau = new QVBoxLayout(this);

    auto* erklaerung = new QLabel(sprache::t("Eine Zeile je Zielmarkt eingeben – Marktname, Ort oder PLZ. Kelvaro legt "
                                             "für jede Zeile ein getrenntes Marktprofil an, führt die gelernten Schritte "
                                             "aus und prüft anschließend, ob der Zieltext auf der Seite erscheint."));
    erklaerung->setWordWrap(true);
    aufbau->addWidget(erklaerung);

    if (!beispiel.isEmpty()) {
        // The example comes from a recorded page: plain text.
        auto* hinweis = new QLabel(sprache::t("Schulungsbeispiel: {wert}", {{u"wert", beispiel}}));
        // Without this the label would detect markup in the example by itself and render it as
        // rich text.
        hinweis->setTextFormat(Qt::PlainText);
        hinweis->setProperty("rolle", QStringLiteral("hinweis"));
        aufbau->addWidget(hinweis);
    }

    // Created without a parent; adding it to the layout hands it to the dialog, which then deletes
    // it. ziele() reads from this same editor.
    text = new QPlainTextEdit;
    text->setPlaceholderText(sprache::t("Beispiel:\nMarkt Nord\nMarkt Innenstadt\n60386"));
    aufbau->addWidget(text, 1);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Only the caption changes; the button keeps its accept role, so accepted still fires.
    knoepfe->button(QDialogButtonBox::Ok)->setText(sprache::t("Prüfung starten"));
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    aufbau->addWidget(knoepfe);
}

QStringList MarktzieleDialog::ziele() const {
    QStringList ergebnis;
    QSet<QString> gesehen;
    // Every kind of line break (also those of pasted text) ends a line.
    static const QRegularExpression zeilenende(QStringLiteral("\r\n|[\n\r\v\f\x1c\x1d\x1e\u0085\u2028\u2029]"));
    const QStringList zeilen = text->toPlainText().split(zeilenende);
    for (const QString& zeile : zeilen) {
        // Normalising comes before the duplicate test, so lines that differ only in spacing count
        // as one target: "Markt  Nord", "Markt Nord", an empty line and "60386" give two entries.
        const QString ziel = basis::woerter_teilen(zeile).join(QLatin1Char(' '));
        if (ziel.isEmpty() || gesehen.contains(ziel))
            continue;
        gesehen.insert(ziel);
        ergebnis.append(ziel);
        // Tested after the append, so the list ends at exactly 50; skipped lines do not use up the
        // limit.
        if (ergebnis.size() == MAX_MARKTZIELE)
            break;
    }
    return ergebnis;
}

ShopFenster::ShopFenster(QWidget* parent, const QString& start_url_, db::Datenbank* datenbank,
                         const QString& profilname_, std::optional<bool> dunkel_)
    : QDialog(parent), start_url(start_url_), db(datenbank), profilname(profilname_) {
    // Tests whether a value was given, not what it is: an explicit false keeps the window light
    // even under a dark parent.
    if (dunkel_)
        dunkel = *dunkel_;
    else if (parent)
        dunkel = parent->property("dunkel").toBool();  // an absent property is invalid: false
}

}  // namespace mainwindow
