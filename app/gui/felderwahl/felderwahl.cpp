/*
 * Builds the dialog that offers suggested fields and turns the ticks and typed names into records
 * for new fields. The constructor first collects the existing names in lower case, because that
 * list decides which suggestion boxes are locked while they are being made. The quick choices
 * differ only in the rule they pass to one setter, which leaves locked boxes alone and then
 * restores the link between tier price and quantity. Nothing is stored on confirming: the result
 * is worked out from the boxes and the text line whenever it is asked for.
 */
#include "felderwahl/felderwahl.h"

#include "db/feldliste.h"
#include "sprache/sprache.h"
#include "theme/fluss.h"
#include "vokabular/feldwerte.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace felderwahl {

namespace {

// Keys of the dynamic properties that tie a box to its suggestion. The box text is translated, so
// the stored name and the price flag have to be read from these and not from the caption.
const char* const IST_PREIS = "ist_preis";
const char* const NAME = "name";
const QString HINWEIS = QStringLiteral("hinweis");

}  // namespace

// The text format is fixed to plain text because QLabel would otherwise guess, and a text that
// looks like markup would be rendered instead of shown as written.
QLabel* FelderWaehlenDialog::beschriftung(const QString& text, const QString& rolle) {
    auto* marke = new QLabel(text);
    marke->setTextFormat(Qt::PlainText);
    marke->setWordWrap(true);
    marke->setProperty("rolle", rolle);
    return marke;
}

FelderWaehlenDialog::FelderWaehlenDialog(QWidget* parent, const QStringList& vorhanden, Beschriftung fabrik)
    : QDialog(parent) {
    using sprache::t;
    setWindowTitle(t("Felder hinzufügen"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setMinimumWidth(420);

    // A field counts by the name it has and by the one the interface shows for it.
    for (const QString& name : vorhanden) vorhanden_klein_ << name.toLower() << vokabular::feldname_gezeigt(name).toLower();
    // Must be settled before the first hint is made: calling an empty std::function throws.
    if (!fabrik) fabrik = [](const QString& text, const QString& rolle) { return beschriftung(text, rolle); };

    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(16, 14, 16, 14);
    aussen->setSpacing(11);

    auto* kopf = new QLabel(t("Felder hinzufügen"));
    kopf->setTextFormat(Qt::PlainText);
    kopf->setProperty("rolle", QStringLiteral("ueberschrift"));
    aussen->addWidget(kopf);
    aussen->addWidget(fabrik(t("Alles auswählen, was von der Seite gelesen werden soll. Bereits vorhandene Felder sind ausgegraut."), HINWEIS));

    auto* vorschlaege = new QGroupBox(t("Vorschläge"));
    auto* vorschlaege_innen = new QVBoxLayout(vorschlaege);
    vorschlaege_innen->setContentsMargins(10, 6, 10, 8);
    auto* fluss = new Flussbereich(vorschlaege, 0, 14);
    for (const auto& [name, ist_preis] : db::FELD_VORSCHLAEGE()) {
        // The box shows the name in the interface language; the field gets the stored one.
        auto* k = new QCheckBox(vokabular::feldname_gezeigt(name));
        k->setProperty(IST_PREIS, ist_preis);
        k->setProperty(NAME, name);
        // Ticked and disabled together mark an existing field. wahl() relies on this pair to
        // report the name instead of creating the field again.
        if (ist_vorhanden(name)) {
            k->setChecked(true);
            k->setEnabled(false);
            k->setToolTip(t("Dieses Feld ist bereits angelegt. Entfernen lässt es sich in der Feldliste über „Feld entfernen“."));
        } else if (name == QLatin1String("Preis")) {
            k->setChecked(true);  // a source without a price rarely wants to stay so
        }
        fluss->addWidget(k);
        kaestchen_.push_back(k);
    }
    // Looked up only now that all boxes exist. Either pointer stays null when the suggestions lack
    // that name, so each use checks it.
    staffelpreis_ = kaestchen_von(QStringLiteral("Staffelpreis"));
    staffelmenge_ = kaestchen_von(QStringLiteral("Staffelmenge"));
    if (staffelpreis_) {
        connect(staffelpreis_, &QCheckBox::toggled, this, &FelderWaehlenDialog::_staffelmenge_bei_preis);
        // The ticks above fired nothing: a source that has tier prices but no quantities
        // starts with the quantities ticked.
        _staffelmenge_bei_preis(staffelpreis_->isChecked());
    }
    vorschlaege_innen->addWidget(fluss);
    aussen->addWidget(vorschlaege);

    auto* alle = new QPushButton(t("Alle auswählen"));
    auto* preise = new QPushButton(t("Nur Preisfelder"));
    auto* keine = new QPushButton(t("Auswahl aufheben"));
    connect(alle, &QPushButton::clicked, this, &FelderWaehlenDialog::alle_waehlen);
    connect(preise, &QPushButton::clicked, this, &FelderWaehlenDialog::nur_preisfelder);
    connect(keine, &QPushButton::clicked, this, &FelderWaehlenDialog::keine_waehlen);
    Flussbereich* schnellwahl = theme::knopfzeile({alle, preise, keine}, 8);
    schnellwahl->addStretch();
    aussen->addWidget(schnellwahl);

    auto* eigene_gruppe = new QGroupBox(t("Eigene Felder"));
    auto* eigene_innen = new QVBoxLayout(eigene_gruppe);
    eigene_innen->setSpacing(4);
    eigene_ = new QLineEdit;
    eigene_->setPlaceholderText(t("z. B. Mindestbestellmenge, Lieferzeit"));
    eigene_innen->addWidget(eigene_);
    eigene_innen->addWidget(fabrik(t("Mehrere Namen mit Komma trennen. Diese Felder werden als Text gelesen; der Haken „als Preis "
                                     "lesen“ lässt sich später in der Liste setzen."),
                                   HINWEIS));
    aussen->addWidget(eigene_gruppe);

    // Names the article dialog's detection button, which places all new fields at once.
    auto* info = new QFrame;
    info->setProperty("rolle", QStringLiteral("statusfeld"));
    auto* info_innen = new QVBoxLayout(info);
    info_innen->setContentsMargins(12, 9, 12, 9);
    info_innen->addWidget(fabrik(t("Nach dem Hinzufügen lassen sich alle Felder mit einem Druck auf „Felder erkennen und testen“ auf "
                                   "einmal zuordnen."),
                                 HINWEIS));
    aussen->addWidget(info);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* ok = knoepfe->button(QDialogButtonBox::Ok);
    ok->setText(t("Hinzufügen"));
    ok->setProperty("rolle", QStringLiteral("haupt"));
    knoepfe->button(QDialogButtonBox::Cancel)->setText(t("Abbrechen"));
    // Accepting tests nothing: with no tick and no typed name the dialog still closes as accepted,
    // and the selection is then an empty array.
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    aussen->addWidget(knoepfe);
}

// Compares the stored name exactly, including case, and not the translated caption; null when no
// suggestion has that name.
QCheckBox* FelderWaehlenDialog::kaestchen_von(const QString& name) const {
    for (QCheckBox* k : kaestchen_)
        if (k->property(NAME).toString() == name) return k;
    return nullptr;
}

// The list holds both forms of each existing field, so either form is found. With "Grundpreis"
// present and an English interface it contains "grundpreis" and "unit price", and a typed "Unit
// price" counts as present.
bool FelderWaehlenDialog::ist_vorhanden(const QString& name) const {
    return vorhanden_klein_.contains(name.toLower()) || vorhanden_klein_.contains(vokabular::feldname_gezeigt(name).toLower());
}

// Only the tier price's toggling leads here, so the user can still untick the quantities by hand
// while the price stays ticked.
void FelderWaehlenDialog::_staffelmenge_bei_preis(bool an) {
    if (an && staffelmenge_ && staffelmenge_->isEnabled()) staffelmenge_->setChecked(true);
}

void FelderWaehlenDialog::_setzen(const std::function<bool(const QCheckBox*)>& regel) {
    for (QCheckBox* k : kaestchen_)
        if (k->isEnabled()) k->setChecked(regel(k));
    // The loop may have unticked the quantities after their tier price was ticked.
    _staffelmenge_bei_preis(staffelpreis_ && staffelpreis_->isChecked());
}

void FelderWaehlenDialog::alle_waehlen() {
    _setzen([](const QCheckBox*) { return true; });
}

// With a locked, ticked tier price and a free quantity box, the rule first unticks the quantities
// and the closing step in _setzen ticks them again, so that box stays selected.
void FelderWaehlenDialog::keine_waehlen() {
    _setzen([](const QCheckBox*) { return false; });
}

// The tier quantity ends up ticked whenever the tier price is, whatever its own price flag says.
void FelderWaehlenDialog::nur_preisfelder() {
    _setzen([](const QCheckBox* k) { return k->property(IST_PREIS).toBool(); });
}

basis::Json FelderWaehlenDialog::auswahl() const {
    return wahl().felder;
}

Wahl FelderWaehlenDialog::wahl() const {
    Wahl w;
    QStringList gewaehlt;
    // Records the field together with its lower-case name, so that a later typed duplicate is
    // recognised in any spelling of upper and lower case.
    const auto nehmen = [&](const QString& name, bool ist_preis) {
        w.felder.push_back({{"name", name.toStdString()}, {"selektor", ""}, {"ist_preis", ist_preis}});
        gewaehlt << name.toLower();
    };
    for (QCheckBox* k : kaestchen_) {
        if (!k->isChecked()) continue;
        if (!k->isEnabled()) {
            w.schon_da << k->text();
            continue;
        }
        nehmen(k->property(NAME).toString(), k->property(IST_PREIS).toBool());
    }
    // Empty parts are kept by the split and dropped further down: "Lieferzeit, , lieferzeit" gives
    // three parts but one record, spelled as typed first.
    for (const QString& teil : eigene_->text().split(QLatin1Char(','))) {
        QString name = teil.trimmed();
        bool ist_preis = false;
        // A suggestion typed by its shown name is that suggestion.
        for (QCheckBox* k : kaestchen_)
            if (name.compare(k->text(), Qt::CaseInsensitive) == 0 ||
                name.compare(k->property(NAME).toString(), Qt::CaseInsensitive) == 0) {
                // From here on the stored name counts, so the checks below see one spelling. The
                // price flag comes from the box even if it is not ticked; a name that matches no
                // suggestion stays a text field.
                name = k->property(NAME).toString();
                ist_preis = k->property(IST_PREIS).toBool();
            }
        // Runs after the replacement above: with the box "Preis" ticked, a typed "preis" becomes
        // "Preis" and is dropped here. The last test keeps a locked box's name from being reported
        // a second time.
        if (name.isEmpty() || gewaehlt.contains(name.toLower()) || w.schon_da.contains(vokabular::feldname_gezeigt(name)))
            continue;
        if (ist_vorhanden(name)) {
            w.schon_da << vokabular::feldname_gezeigt(name);
            continue;
        }
        nehmen(name, ist_preis);
    }
    return w;
}

}  // namespace felderwahl
