// The retailer column: group "Händler" with the collapse arrow, bulk ticking, the per-retailer
// result list, the upkeep buttons, the retailer boxes, the search-engine fallback and the
// postcode; and the expand arrow that heads the result column while the column is collapsed.
#include "marktvergleich/marktvergleich_dialog.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "haendler/markt.h"
#include "haendler/suchadresse.h"
#include "sprache/sprache.h"
#include "symbole/symbole.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"
#include "theme/tooltip.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace marktvergleich {

using sprache::t;

// In a dialog Qt makes push buttons react to Enter by default, so that finishing a text field with
// Enter could press one of them. Switching autoDefault off prevents this. The button has no parent
// yet; the layout it is added to gives it one.
QPushButton* MarktvergleichDialog::_knopf(const QString& text, const QString& tooltip) {
    auto* k = new QPushButton(text);
    k->setAutoDefault(false);
    if (!tooltip.isEmpty()) k->setToolTip(theme::fremdtext_tooltip(tooltip));
    return k;
}

// Shared by the collapse and the expand arrow, so both look alike. It switches autoDefault off for
// the same reason as _knopf; the connection to a handler is left to the caller.
QPushButton* MarktvergleichDialog::_klapp_pfeil(const QString& icon_name, const QString& tooltip) {
    auto* pfeil = new QPushButton();
    pfeil->setFlat(true);
    pfeil->setAutoDefault(false);
    pfeil->setIcon(symbole::symbol(icon_name, QStringLiteral("#8a94a6"), 13));
    pfeil->setIconSize(QSize(13, 13));
    pfeil->setFixedSize(18, 18);
    pfeil->setCursor(Qt::PointingHandCursor);
    if (!tooltip.isEmpty()) pfeil->setToolTip(theme::fremdtext_tooltip(tooltip));
    return pfeil;
}

// Builds the left column and puts it into the splitter first, which makes it index 0. It also
// creates the right half and its header row, but only as far as the expand arrow.
// _ergebnisbereich_bauen fills both and must therefore run afterwards.
void MarktvergleichDialog::_haendlerspalte_bauen() {
    teiler = new QSplitter(Qt::Horizontal, this);

    _haendler_kasten = new QGroupBox(t("Händler"));
    auto* kasten_aufbau = new QVBoxLayout(_haendler_kasten);
    kasten_aufbau->setContentsMargins(10, 4, 10, 8);
    kasten_aufbau->setSpacing(3);

    auto* hkopf = new QHBoxLayout();
    hkopf->setContentsMargins(0, 0, 0, 0);
    hkopf->addStretch();
    btn_haendler_zu = _klapp_pfeil(QStringLiteral("pfeil_links"), t("Händler-Spalte ausblenden"));
    // Collapsing hides the whole group, this arrow included; the way back is the second arrow in
    // the result header.
    connect(btn_haendler_zu, &QPushButton::clicked, this, [this] { _haendler_umschalten(false); });
    hkopf->addWidget(btn_haendler_zu);
    kasten_aufbau->addLayout(hkopf);

    auto* wahlbereich = new Flussbereich(nullptr, 0, 6);
    btn_alle = _knopf(t("alle"));
    btn_keine = _knopf(t("keine"));
    btn_einzel = _knopf(t("nur Einzelhandel"));
    for (QPushButton* k : {btn_alle, btn_keine, btn_einzel}) wahlbereich->addWidget(k);
    kasten_aufbau->addWidget(wahlbereich);

    haendlerstand = new QListWidget();
    haendlerstand->setToolTip(theme::fremdtext_tooltip(
        t("Ergebnis je Händler. Anklicken zeigt unten den Grund, Doppelklick öffnet den Händler – etwa um einen "
          "Cookie-Hinweis zu bestätigen oder sich anzumelden.")));
    // Caps the result list so that with many retailers it does not push the boxes below out of the
    // column; beyond this height it scrolls.
    haendlerstand->setMaximumHeight(150);
    haendlerstand->hide();
    kasten_aufbau->addWidget(haendlerstand);

    auto* pflegebereich = new Flussbereich(nullptr, 0, 6);
    // The sign {suche} in the text is itself filled in from platzhalter_gezeigt(), so the help
    // names the same placeholder that haendler_hinzufuegen asks for.
    btn_haendler_neu = _knopf(t("Hinzufügen …"), t("Einen weiteren Händler in den Vergleich aufnehmen – Adresse der\n"
                                                  "Suchseite eintragen, den Suchbegriff durch {suche} ersetzen.",
                                                  {{u"suche", haendler::platzhalter_gezeigt()}}));
    btn_adresse = _knopf(t("Adresse prüfen …"), t("Ruft die Startseite des Händlers auf und liest aus seinem eigenen\n"
                                                 "Suchformular ab, welchen Parameter die Suche erwartet.\n"
                                                 "Damit lässt sich eine veraltete Suchadresse reparieren."));
    btn_haendler_weg = _knopf(t("Entfernen"), t("Nimmt den zuletzt angeklickten Händler aus dem Vergleich.\n"
                                               "Artikel dieses Händlers bleiben unberührt."));
    for (QPushButton* k : {btn_haendler_neu, btn_adresse, btn_haendler_weg}) pflegebereich->addWidget(k);
    kasten_aufbau->addWidget(pflegebereich);

    auto* rollbereich = new QScrollArea();
    // Lets the inner widget follow the width of the column; without it the content would keep its
    // own size inside the scroll area.
    rollbereich->setWidgetResizable(true);
    rollbereich->setFrameShape(QFrame::NoFrame);
    rollbereich->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* inhalt = new QWidget();
    haendlerwahl = new QVBoxLayout(inhalt);
    haendlerwahl->setContentsMargins(0, 0, 6, 0);
    haendlerwahl->setSpacing(2);
    rollbereich->setWidget(inhalt);
    // The only part of the column with a stretch: spare height goes to the retailer boxes, while
    // the rows above and below keep their size.
    kasten_aufbau->addWidget(rollbereich, 1);

    opt_suchmaschine = new QCheckBox(t("Notfalls Suchmaschine"));
    opt_suchmaschine->setToolTip(theme::fremdtext_tooltip(
        t("Liefert ein Händler nichts, sucht das Programm bei DuckDuckGo nach „Händler Begriff“, öffnet die "
          "gefundenen Seiten und liest dort den Preis.\nDas dauert je Händler einige Sekunden länger, ist aber der "
          "einzige Weg bei Händlern ohne eigene Produktsuche.")));
    // Stored as text like the preview option: "1" is on, anything else is off, and without a
    // stored value the fallback is on.
    opt_suchmaschine->setChecked(db.einstellung(QStringLiteral("vergleich_suchmaschine"), QStringLiteral("1")) ==
                                 QLatin1String("1"));
    theme::beschriftung_sichern({opt_suchmaschine});
    kasten_aufbau->addWidget(opt_suchmaschine);

    auto* plz_zeile = new QHBoxLayout();
    auto* plz_marke = new QLabel(t("PLZ für Marktpreise"));
    plz_marke->setTextFormat(Qt::PlainText);
    plz_zeile->addWidget(plz_marke);
    feld_plz = new QLineEdit();
    feld_plz->setPlaceholderText(t("z. B. 31134 – leer = aus"));
    feld_plz->setToolTip(theme::fremdtext_tooltip(
        t("Optional. Diese Postleitzahl trägt das Programm auf Händlerseiten ein, die ein sichtbares "
          "PLZ-/Standortfeld haben, damit echte Preise erscheinen.\nBei Händlern mit mehrstufiger Marktauswahl den "
          "Markt dort einmal von Hand über „Adresse prüfen …“ wählen.")));
    // Five characters, the length of a German postcode. The limit counts every character, not only
    // digits; _plz_sichern takes out the rest.
    feld_plz->setMaxLength(5);
    feld_plz->setFixedWidth(130);
    feld_plz->setText(db.einstellung(QStringLiteral("standort_plz"), QString()));
    // editingFinished comes on Enter or when the field loses the focus, so the database is not
    // written at every key. Filling in the stored value above does not trigger it.
    connect(feld_plz, &QLineEdit::editingFinished, this,
            basis::geschuetzt_ohne_argumente("marktvergleich.plz_sichern", [this] { _plz_sichern(); }));
    plz_zeile->addWidget(feld_plz);
    plz_zeile->addStretch();
    kasten_aufbau->addLayout(plz_zeile);

    // Both are emptied before the first build, so that _haendler_aufbauen starts without boxes or
    // state from before.
    kreuze.clear();
    _eingerichtet.reset();
    _haendler_aufbauen();

    teiler->addWidget(_haendler_kasten);

    // Created here although it belongs to the result column, because the expand arrow has to be
    // the first item of that header. Both widgets are still without a parent;
    // _ergebnisbereich_bauen places the header in rechts and rechts in the splitter.
    rechts = new QWidget();
    auto* trefferkopf = new Flussbereich(nullptr, 0, 7);
    _trefferkopf = trefferkopf;
    btn_haendler_auf = _klapp_pfeil(QStringLiteral("pfeil_rechts"), t("Händler-Spalte einblenden"));
    // Hidden explicitly, so it does not appear along with its parent when the window is shown. The
    // column starts expanded, and the arrow is needed only once it is collapsed.
    btn_haendler_auf->hide();
    connect(btn_haendler_auf, &QPushButton::clicked, this, [this] { _haendler_umschalten(true); });
    trefferkopf->addWidget(btn_haendler_auf);
}

// Group and expand arrow are set to opposite states, so exactly one of them is switched on after
// the call and the column can always be brought back.
void MarktvergleichDialog::_haendler_umschalten(bool an) {
    _haendler_kasten->setVisible(an);
    btn_haendler_auf->setVisible(!an);
}

// Goes over the boxes that exist now; a later rebuild may set the ticks anew.
void MarktvergleichDialog::_alle_setzen(bool an) {
    for (const auto& [domain, kreuz] : kreuze) kreuz->setChecked(an);
}

void MarktvergleichDialog::_nur_einzelhandel() {
    // Read afresh: the wholesale flag may have changed since the boxes were built. Without
    // seeding: it ran when the window opened.
    for (const haendler::Eintrag& e : haendler::eintraege(db)) {
        // Boxes are matched to entries by domain: a retailer is ticked, a wholesaler unticked,
        // whatever was ticked before. A box whose domain is not among the entries keeps its tick.
        for (const auto& [domain, kreuz] : kreuze)
            if (domain == e.domain) kreuz->setChecked(!e.gross);
    }
}

// Reduces the field to digits and stores the result. "D-311" becomes "311"; a text without digits
// becomes empty, which switches the postcode off. The length is not checked, so a postcode with
// fewer than five digits is stored as it is.
void MarktvergleichDialog::_plz_sichern() {
    const QString text = feld_plz->text();
    QString ziffern;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9') ziffern += c;
    ziffern.truncate(5);
    // Written back only if something was removed, since setText also moves the cursor to the end.
    // The user then sees exactly the value that is stored.
    if (ziffern != text) feld_plz->setText(ziffern);
    db.einstellung_setzen(QStringLiteral("standort_plz"), ziffern);
}

}  // namespace marktvergleich
