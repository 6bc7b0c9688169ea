// The target markets of a market batch, one per line. The dialog validates and stores
// nothing; the batch reads the cleaned list once after acceptance.
#include "shopfenster/shopfenster.h"

#include "basis/text.h"
#include "sprache/sprache.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

namespace shopfenster {

namespace {

MarktzieleFabrik& fabrik() {
    static MarktzieleFabrik f;
    return f;
}

}  // namespace

void marktziele_fabrik_setzen(MarktzieleFabrik neu) { fabrik() = std::move(neu); }

std::unique_ptr<MarktzieleDialog> marktziele_dialog(QWidget* parent, const QString& beispiel) {
    if (fabrik()) return fabrik()(parent, beispiel);
    return std::make_unique<MarktzieleDialog>(parent, beispiel);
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
        hinweis->setTextFormat(Qt::PlainText);
        hinweis->setProperty("rolle", QStringLiteral("hinweis"));
        aufbau->addWidget(hinweis);
    }

    text = new QPlainTextEdit;
    text->setPlaceholderText(sprache::t("Beispiel:\nMarkt Nord\nMarkt Innenstadt\n60386"));
    aufbau->addWidget(text, 1);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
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
        const QString ziel = basis::woerter_teilen(zeile).join(QLatin1Char(' '));
        if (ziel.isEmpty() || gesehen.contains(ziel))
            continue;
        gesehen.insert(ziel);
        ergebnis.append(ziel);
        if (ergebnis.size() == MAX_MARKTZIELE)
            break;
    }
    return ergebnis;
}

}  // namespace shopfenster
