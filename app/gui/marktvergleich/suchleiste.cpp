// The head area's content: heading, hint, product row, criteria row and wanted properties,
// the pre-fill from the article, and the lock a running search puts on these inputs.
#include "marktvergleich/marktvergleich_dialog.h"

#include "db/wert.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"
#include "theme/tooltip.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace marktvergleich {

using sprache::t;

namespace {

// Holds the property's fixed key beside its German caption. The caption goes through t() only when
// the box is built, because the table below is constexpr and exists before any language is chosen.
struct Eigenschaft {
    const char* schluessel;
    const char* text;
};

// The keys are the property names the search side and the matcher use.
constexpr Eigenschaft EIGENSCHAFTEN[] = {
    {"vegan", "Vegan"},         {"vegetarisch", "Vegetarisch"}, {"glutenfrei", "Glutenfrei"},
    {"laktosefrei", "Laktosefrei"}, {"zuckerfrei", "Zuckerfrei"}, {"bio", "Bio"},
    {"pflanzlich", "Pflanzlich"},
};

// The parent may stay null: the layout that takes the label in gives it one. Plain text format
// keeps a caption containing "<" or "&" from being read as markup.
QLabel* feldname(const QString& text, QWidget* eltern = nullptr) {
    auto* marke = new QLabel(text, eltern);
    marke->setTextFormat(Qt::PlainText);
    marke->setProperty("rolle", QStringLiteral("feldname"));
    return marke;
}

// A minimum width of 0 means that none is set and Qt's own size hint decides.
QLineEdit* textfeld(const QString& platzhalter, int mindestbreite = 0) {
    auto* feld = new QLineEdit();
    feld->setPlaceholderText(platzhalter);
    feld->setClearButtonEnabled(true);
    if (mindestbreite > 0) feld->setMinimumWidth(mindestbreite);
    return feld;
}

}  // namespace

// Needs _kopf and _kopf_bereich to exist already. It fills the widget members that
// _kriterien_vorbelegen, _gewuenschte_eigenschaften and _sperren use without a null check, so it
// must run before any of them.
void MarktvergleichDialog::_suchleiste_bauen() {
    // 1. Heading.
    auto* ueberschrift = new QLabel(t("Marktvergleich"), _kopf_bereich);
    ueberschrift->setTextFormat(Qt::PlainText);
    ueberschrift->setProperty("rolle", QStringLiteral("ueberschrift"));
    _kopf->addWidget(ueberschrift);

    // 2. Hint, through the caller's label factory.
    QLabel* hinweis = _beschriftung(
        t("Einen Begriff eintippen, Händler ankreuzen, suchen. Das Programm ruft die Trefferlisten nacheinander "
          "auf und stellt zusammen, was es findet. Ein übernommener Treffer wird als Wettbewerbsquelle angelegt "
          "und läuft ab dann bei jeder Abfrage mit."),
        QStringLiteral("hinweis"));
    _kopf->addWidget(hinweis);

    // 3. Product row.
    auto* zeile = new QHBoxLayout();
    zeile->addWidget(feldname(t("Produkt:")));
    feld_begriff = textfeld(t("Pflicht, z. B. Eis  ·  Marke/Modell/EAN unten getrennt eintragen"));
    // Stretch 1 gives the row's spare width to the search term; the buttons keep their own size.
    zeile->addWidget(feld_begriff, 1);

    btn_begriff = new QPushButton(t("Nächster Vorschlag"));
    btn_begriff->setToolTip(theme::fremdtext_tooltip(
        t("Bildet aus EAN, Herstellernummer, Marke und Bezeichnung des Artikels nacheinander Suchbegriffe – vom "
          "Genauen zum Allgemeinen.")));
    zeile->addWidget(btn_begriff);

    btn_suchen = new QPushButton(t("Suchen"));
    btn_suchen->setProperty("rolle", QStringLiteral("haupt"));
    btn_suchen->setMinimumWidth(130);
    btn_suchen->setToolTip(theme::fremdtext_tooltip(
        t("Durchsucht die angekreuzten Händler im eingebauten Browser mit Ihrer eigenen Sitzung (mehrere "
          "gleichzeitig). Das ist der zuverlässige Weg – reines Abrufen sperren die großen Ketten. Dauert je nach "
          "Zahl der Händler etwas.")));
    zeile->addWidget(btn_suchen);

    btn_browser = new QPushButton(t("Im Browser laden"));
    btn_browser->setToolTip(theme::fremdtext_tooltip(
        t("Lädt die Händler, bei denen die schnelle Suche nichts holen konnte (gesperrte oder reine "
          "JavaScript-Seiten, Händler mit Anmeldung), im eingebauten Browser mit Ihrer eigenen Sitzung gründlich "
          "nach. Zuverlässiger, aber langsamer.")));
    // An explicit hide() survives the showing of the window, so the button appears only after its
    // own show() or setVisible(true). Until then the row reserves no room for it.
    btn_browser->hide();
    zeile->addWidget(btn_browser);

    btn_stopp = new QPushButton(t("Abbrechen"));
    // Matches the idle state that _sperren(false) produces: stop disabled, the search inputs
    // enabled.
    btn_stopp->setEnabled(false);
    zeile->addWidget(btn_stopp);
    _kopf->addLayout(zeile);

    // 4. Criteria row: wraps into further rows in a narrow window.
    auto* kriterien = new Flussbereich(nullptr, 0, 12);
    feld_marke = textfeld(t("Marke (optional)"), 150);
    feld_modell = textfeld(t("Modell / EAN / Art.-Nr. (optional)"), 190);
    feld_menge = textfeld(t("Menge/Größe, z. B. 1 l (optional)"), 150);
    // The placeholder vanishes once a field holds text, which the pre-fill can cause right away.
    // The separate label keeps telling which field is which.
    const std::pair<QString, QLineEdit*> zellen[] = {
        {t("Marke"), feld_marke}, {t("Modell/EAN"), feld_modell}, {t("Menge/Größe"), feld_menge}};
    for (const auto& [text, feld] : zellen) {
        // Label and field share one cell widget, so a line wrap moves both together and never
        // parts a label from its field.
        auto* zelle = new QWidget();
        auto* aufbau = new QHBoxLayout(zelle);
        aufbau->setContentsMargins(0, 0, 0, 0);
        aufbau->setSpacing(4);
        aufbau->addWidget(feldname(text));
        aufbau->addWidget(feld);
        kriterien->addWidget(zelle);
    }
    _kopf->addWidget(kriterien);

    // 5. Wanted properties.
    _eigkasten = new QGroupBox(t("Gewünschte Eigenschaften"));
    auto* gruppe = new QVBoxLayout(_eigkasten);
    gruppe->setContentsMargins(10, 4, 10, 6);
    gruppe->setSpacing(4);
    auto* boxen = new Flussbereich(nullptr, 0, 12);
    // The list holds bare pointers beside the keys; starting empty keeps one entry per property in
    // the order of the table.
    eig_boxen.clear();
    for (const auto& e : EIGENSCHAFTEN) {
        auto* box = new QCheckBox(t(e.text));
        // The key, not the translated caption, is stored with the box, so a selection means the
        // same in each language.
        eig_boxen.emplace_back(QString::fromLatin1(e.schluessel), box);
        boxen->addWidget(box);
    }
    gruppe->addWidget(boxen);
    opt_nur_bestaetigt = new QCheckBox(t("Nur bestätigte Eigenschaften"));
    opt_nur_bestaetigt->setToolTip(theme::fremdtext_tooltip(
        t("Zeigt nur Treffer, bei denen die gewünschten Eigenschaften ausdrücklich bestätigt werden konnten.")));
    gruppe->addWidget(opt_nur_bestaetigt);
    _kopf->addWidget(_eigkasten);

    // The property boxes are taken from eig_boxen, so this must come after the loop that fills it.
    QList<QWidget*> sichern{btn_begriff, btn_suchen, btn_browser, btn_stopp, opt_nur_bestaetigt};
    for (const auto& [schluessel, box] : eig_boxen) sichern << box;
    theme::beschriftung_sichern(sichern);

    // Comes last because it writes into the three criteria fields created above.
    _kriterien_vorbelegen();
}

// Without an article the criteria stay as they are. With one, the three fields are overwritten,
// also by an empty text when the article lacks the value; the product term is left alone.
void MarktvergleichDialog::_kriterien_vorbelegen() {
    if (!artikel) return;
    // As stored, untrimmed: the search trims when it reads the fields.
    feld_marke->setText(_artikel_text("marke"));
    const QString ean = _artikel_text("ean");
    // One field serves two numbers, and the EAN wins. With EAN "12345670" and manufacturer number
    // "AB-12" it shows "12345670"; with an empty EAN it shows "AB-12".
    feld_modell->setText(!ean.isEmpty() ? ean : _artikel_text("hersteller_nr"));
    feld_menge->setText(_artikel_text("inhalt"));
}

// Returns keys in the order of the boxes. With "Vegan" and "Bio" ticked the result is {"vegan",
// "bio"}; with none ticked it is an empty list.
QStringList MarktvergleichDialog::_gewuenschte_eigenschaften() const {
    QStringList schluessel;
    for (const auto& [name, box] : eig_boxen)
        if (box->isChecked()) schluessel << name;
    return schluessel;
}

// One switch for both directions: true when a search starts, false when it ends. _gesperrt keeps
// the state for code that has to ask for it later.
void MarktvergleichDialog::_sperren(bool laeuft) {
    _gesperrt = laeuft;
    for (QWidget* w : std::initializer_list<QWidget*>{btn_suchen, btn_browser, feld_begriff, feld_marke, feld_modell,
                                                      feld_menge})
        w->setEnabled(!laeuft);
    // Runs opposite to the other controls: stopping makes sense only while a search is running.
    btn_stopp->setEnabled(laeuft);
    for (const auto& [name, box] : eig_boxen) box->setEnabled(!laeuft);
    opt_nur_bestaetigt->setEnabled(!laeuft);
    // An entry may hold no checkbox, hence the test before the pointer is used.
    for (const auto& [domain, kreuz] : kreuze)
        if (kreuz) kreuz->setEnabled(!laeuft);
}

}  // namespace marktvergleich
