#include "felderwahl/felderwahl.h"

#include "db/feldliste.h"
#include "sprache/sprache.h"
#include "theme/fluss.h"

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

const char* const IST_PREIS = "ist_preis";
const QString HINWEIS = QStringLiteral("hinweis");

}  // namespace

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

    for (const QString& name : vorhanden) vorhanden_klein_ << name.toLower();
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
        // Field names stay as stored: the box's text is the name the new field gets.
        auto* k = new QCheckBox(name);
        k->setProperty(IST_PREIS, ist_preis);
        if (vorhanden_klein_.contains(name.toLower())) {
            k->setChecked(true);
            k->setEnabled(false);
            k->setToolTip(t("Dieses Feld ist bereits angelegt. Entfernen lässt es sich in der Feldliste über „Feld entfernen“."));
        } else if (name == QLatin1String("Preis")) {
            k->setChecked(true);  // a source without a price rarely wants to stay so
        }
        fluss->addWidget(k);
        kaestchen_.push_back(k);
    }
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
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    aussen->addWidget(knoepfe);
}

QCheckBox* FelderWaehlenDialog::kaestchen_von(const QString& name) const {
    for (QCheckBox* k : kaestchen_)
        if (k->text() == name) return k;
    return nullptr;
}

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

void FelderWaehlenDialog::keine_waehlen() {
    _setzen([](const QCheckBox*) { return false; });
}

void FelderWaehlenDialog::nur_preisfelder() {
    _setzen([](const QCheckBox* k) { return k->property(IST_PREIS).toBool(); });
}

basis::Json FelderWaehlenDialog::auswahl() const {
    basis::Json liste = basis::Json::array();
    QStringList gewaehlt;
    for (QCheckBox* k : kaestchen_) {
        if (!k->isEnabled() || !k->isChecked()) continue;
        liste.push_back({{"name", k->text().toStdString()}, {"selektor", ""}, {"ist_preis", k->property(IST_PREIS).toBool()}});
        gewaehlt << k->text().toLower();
    }
    for (const QString& teil : eigene_->text().split(QLatin1Char(','))) {
        const QString name = teil.trimmed();
        const QString klein = name.toLower();
        if (name.isEmpty() || vorhanden_klein_.contains(klein) || gewaehlt.contains(klein)) continue;
        liste.push_back({{"name", name.toStdString()}, {"selektor", ""}, {"ist_preis", false}});
        gewaehlt << klein;
    }
    return liste;
}

}  // namespace felderwahl
