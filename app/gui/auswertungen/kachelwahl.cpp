// The tile catalogue, the presets and each preset's stored tile choice, with the chooser.
#include "auswertungen/auswertungen_fenster.h"

#include "auswertungen/filter.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using sprache::t;

namespace auswertungen {

// k_quellen and k_auffaellig read both markt and verlauf (the default).
std::vector<std::pair<QString, AuswertungenFenster::Kachel>> AuswertungenFenster::_katalog() {
    using F = AuswertungenFenster;
    // The ids are written into the stored tile choices and named again in _presets(), so an id
    // changed here has to change there too and then no longer matches choices already stored. The
    // order of the entries is the order of the check boxes in _kacheln_waehlen and of the list
    // that dialog saves.
    return {
        {QStringLiteral("k_artikel"),
         {t("Artikel überwacht"), QStringLiteral("kennzahl"), 1, 78, &F::_b_artikel, teil::markt}},
        {QStringLiteral("k_quellen"),
         {t("Aktive Händler / Quellen"), QStringLiteral("kennzahl"), 1, 78, &F::_b_quellen}},
        {QStringLiteral("k_abdeckung"),
         {t("Datenabdeckung"), QStringLiteral("kennzahl"), 1, 78, &F::_b_abdeckung, teil::verlauf}},
        {QStringLiteral("k_letzter"),
         {t("Letzte Abfrage"), QStringLiteral("kennzahl"), 1, 78, &F::_b_letzter, teil::verlauf}},
        {QStringLiteral("k_bewegungen"),
         {t("Preisänderungen im Zeitraum"), QStringLiteral("kennzahl"), 1, 78, &F::_b_bewegungen_kpi, teil::verlauf}},
        {QStringLiteral("k_auffaellig"), {t("Auffälligkeiten"), QStringLiteral("kennzahl"), 1, 78, &F::_b_auffaellig}},
        {QStringLiteral("datenqualitaet"),
         {t("Datenqualität"), QStringLiteral("erfassung"), 2, 150, &F::_b_datenqualitaet, teil::verlauf}},
        {QStringLiteral("quellenstatus"),
         {t("Quellenstatus"), QStringLiteral("erfassung"), 2, 150, &F::_b_quellenstatus, teil::verlauf}},
        {QStringLiteral("position"),
         {t("Marktposition"), QStringLiteral("position"), 3, 120, &F::_b_position, teil::markt}},
        {QStringLiteral("bereiche"),
         {t("Eigener VK zur Marktmitte je Warengruppe"), QStringLiteral("diagramm"), 2, 96, &F::_b_bereiche, teil::markt}},
        {QStringLiteral("top_abweichler"),
         {t("Größte Artikelabweichungen"), QStringLiteral("diagramm"), 2, 96, &F::_b_top, teil::markt}},
        {QStringLiteral("preisindex"),
         {t("Preisentwicklung · Index 100"), QStringLiteral("diagramm"), 4, 190, &F::_b_preisindex, teil::index}},
        {QStringLiteral("verlauf"),
         {t("Preisänderungen pro Tag"), QStringLiteral("diagramm"), 2, 170, &F::_b_verlauf, teil::verlauf}},
        {QStringLiteral("todo"), {t("Handlungsbedarf"), QStringLiteral("tabelle"), 4, 140, &F::_b_todo, teil::faelle}},
    };
}

// The first member of each pair is the value _preset holds. It is stored as the chosen preset and
// also forms the end of the settings key for that preset's tiles, so renaming it cuts the link to
// both stored values. The ids in the third member are the preset's default tiles and have to be
// spelled as in _katalog().
std::vector<std::pair<QString, AuswertungenFenster::Preset>> AuswertungenFenster::_presets() {
    return {
        {QStringLiteral("ueberblick"),
         {t("Preis-Monitoring"), t("Preisentwicklung, Datenqualität und Marktauffälligkeiten im Überblick"),
          {QStringLiteral("k_artikel"), QStringLiteral("k_quellen"), QStringLiteral("k_abdeckung"),
           QStringLiteral("k_letzter"), QStringLiteral("k_bewegungen"), QStringLiteral("k_auffaellig"),
           QStringLiteral("datenqualitaet"), QStringLiteral("quellenstatus"), QStringLiteral("preisindex"),
           QStringLiteral("position"), QStringLiteral("top_abweichler"), QStringLiteral("todo")}}},
        {QStringLiteral("preisaenderungen"),
         {t("Preisänderungen"),
          t("Beobachtung der Bewegungen: Verlauf der Änderungen und die größten Preissprünge im Zeitraum."),
          {QStringLiteral("k_bewegungen"), QStringLiteral("k_auffaellig"), QStringLiteral("verlauf"),
           QStringLiteral("todo")}}},
    };
}

// The key is not checked against _presets(). _preset has to be set before anything reads the tile
// choice, because _auswahl_lesen builds its settings key from it.
void AuswertungenFenster::_preset_setzen(const QString& preset) {
    _preset = preset;
    db.einstellung_setzen(QStringLiteral("dash_preset3"), preset);
    _neu_aufbauen();
}

// Gathers three things for auswahl_aus_text: the stored text of the current preset, the ids the
// catalogue knows and the preset's default tiles. With _preset at "ueberblick" the text comes from
// "dash_kacheln_v4_ueberblick". A _preset that matches no entry leaves the default list empty.
QStringList AuswertungenFenster::_auswahl_lesen() {
    QStringList katalog;
    for (const auto& [kid, kachel] : _katalog()) katalog << kid;
    QStringList standard;
    for (const auto& [schluessel, preset] : _presets())
        if (schluessel == _preset) standard = preset.standard;
    return auswahl_aus_text(db.einstellung(QStringLiteral("dash_kacheln_v4_") + _preset, QString()), katalog, standard);
}

// The key has to be put together exactly as in _auswahl_lesen, or a saved choice is not found
// again. Each preset has its own key, so saving for one leaves the choice of the other as it was.
void AuswertungenFenster::_auswahl_speichern(const QStringList& kacheln) {
    db.einstellung_setzen(QStringLiteral("dash_kacheln_v4_") + _preset, auswahl_speicherform(kacheln));
}

// Runs the chooser for the current preset and blocks until it is closed. Settings and tiles change
// after OK alone; Cancel leaves both as they were.
void AuswertungenFenster::_kacheln_waehlen() {
    Preset aktiv;
    for (const auto& [schluessel, preset] : _presets())
        if (schluessel == _preset) aktiv = preset;
    const QStringList gewaehlt = _auswahl_lesen();

    // The dialog lives on the stack and owns the widgets created below, so the raw pointers to
    // them hold until this method returns.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("kachelwahl"));
    dialog.setWindowTitle(t("Kacheln wählen"));
    auto* spalte = new QVBoxLayout(&dialog);
    auto* frage = new QLabel(t("Welche Kacheln sollen in „{name}“ erscheinen?", {{u"name", aktiv.titel}}), &dialog);
    // The preset title is inserted into this text; as plain text it is shown literally, even if it
    // contained markup characters.
    frage->setTextFormat(Qt::PlainText);
    frage->setWordWrap(true);
    spalte->addWidget(frage);
    // Keeps each box beside its id in catalogue order, for the reset button and for collecting the
    // result.
    std::vector<std::pair<QString, QCheckBox*>> kaestchen;
    for (const auto& [kid, kachel] : _katalog()) {
        auto* k = new QCheckBox(kachel.titel, &dialog);
        k->setObjectName(QStringLiteral("wahl_") + kid);
        k->setChecked(gewaehlt.contains(kid));
        spalte->addWidget(k);
        kaestchen.emplace_back(kid, k);
    }
    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The reset role neither accepts nor rejects the dialog, so it stays open after a click and
    // the user can still change the ticks or cancel.
    QPushButton* standard = knoepfe->addButton(t("Standard"), QDialogButtonBox::ResetRole);
    standard->setObjectName(QStringLiteral("btn_standard"));
    // Capturing by reference works because exec() below keeps this method's variables alive as
    // long as the button can be clicked. The handler changes ticks and stores nothing.
    connect(standard, &QPushButton::clicked, &dialog, [&] {
        QStringList vorgabe;
        for (const auto& [schluessel, preset] : _presets())
            if (schluessel == _preset) vorgabe = preset.standard;
        for (auto& [kid, k] : kaestchen) k->setChecked(vorgabe.contains(kid));
    });
    connect(knoepfe, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    spalte->addWidget(knoepfe);
    if (dialog.exec() != QDialog::Accepted) return;
    // The result follows the catalogue, not the preset's default order: for "ueberblick" the
    // default names preisindex before position, while here position comes first. With no box
    // ticked the list is empty and is saved like any other.
    QStringList liste;
    for (auto& [kid, k] : kaestchen)
        if (k->isChecked()) liste << kid;
    // Saved before the rebuild, so that a rebuild reading the choice finds the new one.
    _auswahl_speichern(liste);
    _neu_aufbauen();
}

}  // namespace auswertungen
