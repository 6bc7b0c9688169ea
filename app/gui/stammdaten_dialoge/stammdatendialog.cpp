/*
 * Shows the shared data of one own article as a form and works out which values the user changed.
 * The constructor reads the store, builds the fields and only then takes a snapshot through the
 * same readers that later deliver the result, so both sides of a comparison are formed alike.
 * Price, quantity and VAT fields also remember their stored value next to what was first
 * displayed; as long as the display is the same, the stored value is returned. Save runs the input
 * checks, then the optional save hook, and accepts the dialog only if both let it through.
 */
#include "stammdaten_dialoge/stammdatendialog.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "db/stammdatengrenzen.h"
#include "layouthilfe/layouthilfe.h"
#include "picker/beschriftung.h"
#include "preise/preistext.h"
#include "rueckfrage/rueckfrage.h"
#include "stammdaten_dialoge/rahmen.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace stammdaten_dialoge {

using sprache::t;

namespace {

constexpr int MENGE_MAX = db::STAFFELMENGE_HOECHSTENS;
// The least number of tier rows shown, so there is room to enter tiers even when none are stored.
constexpr int STAFFEL_ZEILEN = 3;

QString getrimmt(const QLineEdit* feld) { return basis::trimmen(feld->text()); }

// A stored amount that the form may hand back unchanged: a finite number of 0 or more.
bool brauchbar(std::optional<double> zahl) { return zahl && db::eigener_preis_zulaessig(*zahl); }

}  // namespace

StammdatenDialog::StammdatenDialog(db::Datenbank& db, const QString& nummer, QWidget* parent)
    : QDialog(parent), db_(db), alte_nummer_(nummer) {
    // Without a result `daten_` keeps its default values, and the form is built from those.
    if (auto gelesen = db_.gruppen_stammdaten(nummer)) daten_ = std::move(*gelesen);
    _bauen();
    // Must follow _bauen(), since werte() reads the widgets. Taking the snapshot from the form
    // instead of `daten_` keeps mere normalising from looking like an edit: a stored name with a
    // trailing blank is trimmed here and again later, so the two match.
    anfang_ = werte();
    // Filtered by the same rules as every later call of staffel(), so a stored tier that those
    // rules leave out does not count as a change. The unfiltered list stays in `staffel_gelesen_`.
    staffel_anfang_ = staffel();
}

// The field is created without a parent; adding it to the form layout leads to its ownership by
// the widget that carries the layout.
QLineEdit* StammdatenDialog::_feld(QFormLayout* formular, const QString& beschriftung, const QString& wert) {
    auto* feld = new QLineEdit(wert);
    layouthilfe::anfang_zeigen({feld});
    formular->addRow(beschriftung, feld);
    return feld;
}

void StammdatenDialog::_bauen() {
    auto* aussen = rahmen_einrichten(this, t("Stammdaten des Artikels bearbeiten"), 650, 550);

    auto* rollbereich = new QScrollArea(this);
    rollbereich->setWidgetResizable(true);
    rollbereich->setFrameShape(QFrame::NoFrame);
    auto* inhalt_widget = new QWidget;
    auto* inhalt_layout = new QVBoxLayout(inhalt_widget);
    inhalt_layout->setContentsMargins(0, 0, 0, 0);
    inhalt_layout->setSpacing(12);

    inhalt_layout->addWidget(picker::beschriftung(t("Gemeinsame Artikeldaten"), QStringLiteral("ueberschrift")));
    inhalt_layout->addWidget(picker::beschriftung(
        t("Diese Angaben gehören zum Oberartikel. Eine Änderung gilt automatisch für alle Händlerquellen. "
          "Händleradresse, Marktprofil, Umrechnung und Preisstellen bearbeiten Sie weiterhin an der einzelnen "
          "Quelle."),
        QStringLiteral("hinweis")));

    auto* status = new QFrame;
    status->setProperty("rolle", QStringLiteral("statusfeld"));
    auto* status_layout = new QVBoxLayout(status);
    status_layout->setContentsMargins(11, 8, 11, 8);
    auto* status_text = new QLabel(
        sprache::t_n("Der Artikel hat {n} Händlerquelle.", "Der Artikel hat {n} Händlerquellen.", daten_.ids.size()));
    status_text->setObjectName(QStringLiteral("status_text"));
    status_text->setTextFormat(Qt::PlainText);
    status_text->setWordWrap(true);
    status_text->setMinimumWidth(0);
    status_layout->addWidget(status_text);
    inhalt_layout->addWidget(status);

    auto* formular = new QFormLayout;
    formular->setRowWrapPolicy(QFormLayout::WrapLongRows);
    formular->setHorizontalSpacing(18);
    formular->setVerticalSpacing(9);

    nummer = _feld(formular, t("Eigene Artikelnummer  *"), daten_.eigene_nummer);
    layouthilfe::textgrenze_setzen(nummer, u"eigene_nummer");
    bezeichnung = _feld(formular, t("Bezeichnung"), daten_.bezeichnung);
    layouthilfe::textgrenze_setzen(bezeichnung, u"bezeichnung");
    bereich = _feld(formular, t("Bereich"), daten_.bereich);
    layouthilfe::textgrenze_setzen(bereich, u"bereich");

    // Own price row: price text, its basis and the VAT rate.
    auto* vk_zeile = new QHBoxLayout;
    vk_zeile->setSpacing(8);
    vk = new QLineEdit;
    if (daten_.eigener_preis) {
        vk->setText(preise::betrag_anzeige(daten_.eigener_preis));
        // Only a usable amount is remembered. For any other stored amount _vk_lesen() parses the
        // displayed text, so it has to pass the same rules as typed input.
        if (brauchbar(daten_.eigener_preis)) vk_gespeichert_ = daten_.eigener_preis;
    }
    // Read back from the field so that the later comparison uses exactly the text the field holds.
    // It stays empty when no price is stored.
    vk_anfang_ = vk->text();
    vk->setPlaceholderText(t("z. B. 12,49"));
    vk_zeile->addWidget(vk, 1);

    vk_basis = new QComboBox;
    vk_basis->addItem(t("Brutto"), QStringLiteral("brutto"));
    vk_basis->addItem(t("Netto"), QStringLiteral("netto"));
    // A record without a basis counts as gross, the same default werte() uses when the box yields
    // nothing.
    const QString basis_wert = daten_.vk_preisbasis.isEmpty() ? QStringLiteral("brutto") : daten_.vk_preisbasis;
    daten_waehlen(vk_basis, basis_wert);
    vk_basis->setToolTip(t("Gibt an, ob der eingetragene eigene VK bereits die MwSt. enthält."));
    vk_zeile->addWidget(vk_basis);

    const double satz = daten_.mwst_satz;
    mwst = mwst_feld(t(" % MwSt."), satz);
    // Taken from the box after its rounding and clamping, not from `satz`. A stored 19.04 appears
    // as 19.0; while the box still says 19.0, werte() returns 19.04, and after the user enters 7
    // it returns 7.0.
    mwst_anfang_ = mwst->value();
    // The box shows one decimal; a rate stored with more is handed back as stored.
    if (db::mwst_zulaessig(satz)) mwst_gespeichert_ = satz;
    mwst->setToolTip(t("MwSt.-Satz dieses Artikels. Er bringt Netto- und Bruttopreise vor dem Marktvergleich auf "
                       "dieselbe Basis."));
    vk_zeile->addWidget(mwst);
    formular->addRow(t("Eigener VK"), vk_zeile);

    // Own tiers: three rows, or one per stored tier when more are stored.
    auto* staffel_box = new QVBoxLayout;
    staffel_box->setSpacing(4);
    // Tiers are looked up under the number as the store spells it; the number passed in serves
    // only when the record has none.
    const QString staffel_nummer = daten_.eigene_nummer.isEmpty() ? alte_nummer_ : daten_.eigene_nummer;
    const auto gespeichert = db_.eigene_staffel_holen(staffel_nummer);
    staffel_gelesen_ = gespeichert;
    // One stored tier still gives three rows, five stored tiers give five. Fewer rows than tiers
    // would make staffel() lose the rest.
    const int zeilen = std::max<int>(STAFFEL_ZEILEN, static_cast<int>(gespeichert.size()));
    for (int i = 0; i < zeilen; ++i) {
        auto* zeile = new QHBoxLayout;
        zeile->setSpacing(6);
        Staffelzeile z;
        z.menge = new QSpinBox;
        z.menge->setRange(0, MENGE_MAX);
        // The minimum, 0, stands for "no tier" and is displayed as blank. The text is a single
        // space because Qt treats an empty special text as switched off and would show 0.
        z.menge->setSpecialValueText(QStringLiteral(" "));
        z.menge->setMaximumWidth(90);
        z.menge->setToolTip(t("Ab welcher Menge dieser Preis gilt (leer = keine Stufe)."));
        z.menge->setObjectName(QStringLiteral("staffel_menge_%1").arg(i));
        z.preis = new QLineEdit;
        z.preis->setPlaceholderText(t("z. B. 5,99"));
        z.preis->setObjectName(QStringLiteral("staffel_preis_%1").arg(i));
        if (i < static_cast<int>(gespeichert.size())) {
            const auto& [menge, preis] = gespeichert[static_cast<std::size_t>(i)];
            // The box can only hold a quantity within its range, so the raw quantity is kept
            // beside it. A stored quantity above MENGE_MAX is displayed as MENGE_MAX but is still
            // returned unchanged by menge_lesen() while the box is untouched.
            z.menge->setValue(std::clamp(menge, 0, MENGE_MAX));
            z.menge_gespeichert = menge;
            z.preis->setText(preise::betrag_anzeige(preis));
            if (brauchbar(preis)) z.preis_gespeichert = preis;
        }
        // The starting values are recorded after the stored tier was filled in; recorded earlier,
        // each stored tier would look edited. Rows without a tier start at 0 and an empty text.
        z.menge_anfang = z.menge->value();
        z.preis_anfang = z.preis->text();
        zeile->addWidget(new QLabel(t("ab")));
        zeile->addWidget(z.menge);
        zeile->addWidget(picker::beschriftung(t("Stück  →"), QStringLiteral("hinweis")));
        zeile->addWidget(z.preis, 1);
        staffel_box->addLayout(zeile);
        // The list stores a copy of the row, so everything in `z` has to be set by now. The copy
        // points to the same widgets, which the dialog owns.
        staffelzeilen_.append(z);
    }
    formular->addRow(t("Eigene Staffelpreise"), staffel_box);

    ean = _feld(formular, t("EAN"), daten_.ean);
    layouthilfe::textgrenze_setzen(ean, u"ean");
    marke = _feld(formular, t("Marke"), daten_.marke);
    layouthilfe::textgrenze_setzen(marke, u"marke");
    hersteller = _feld(formular, t("Herstellernummer"), daten_.hersteller_nr);
    layouthilfe::textgrenze_setzen(hersteller, u"hersteller_nr");
    inhalt = _feld(formular, t("Inhalt / Gebinde"), daten_.inhalt);
    layouthilfe::textgrenze_setzen(inhalt, u"inhalt");

    wichtig = new QCheckBox(t("In Berichten priorisieren"));
    wichtig->setToolTip(t("Wird in den Einstellungen ‚Nur priorisierte Artikel‘ gewählt, erscheint dieser "
                          "Oberartikel weiterhin im Tages- oder Wochenbericht."));
    wichtig->setChecked(daten_.wichtig);
    formular->addRow(t("Priorität"), wichtig);

    notiz = _feld(formular, t("Notiz"), daten_.notiz);
    layouthilfe::textgrenze_setzen(notiz, u"notiz");

    // Tests and the guided tour find the fields by the names the program uses for them.
    const std::pair<QWidget*, const char*> namen[] = {
        {nummer, "nummer"}, {bezeichnung, "bezeichnung"}, {bereich, "bereich"}, {vk, "vk"},
        {vk_basis, "vk_basis"}, {mwst, "mwst"}, {ean, "ean"}, {marke, "marke"},
        {hersteller, "hersteller"}, {inhalt, "inhalt"}, {wichtig, "wichtig"}, {notiz, "notiz"}};
    for (const auto& [widget, name] : namen) widget->setObjectName(QString::fromLatin1(name));

    inhalt_layout->addLayout(formular);
    inhalt_layout->addStretch();
    rollbereich->setWidget(inhalt_widget);
    aussen->addWidget(rollbereich, 1);

    // Save leads to _pruefen() and not straight to accept(), so the dialog cannot finish Accepted
    // with input that the checks refuse.
    auto* knoepfe = knopfleiste(this, t("Speichern"), "StammdatenDialog::_pruefen", [this] { _pruefen(); });
    aussen->addWidget(knoepfe);
}

// Brings the text into point notation, checks its form and only then converts it. "1.234,50" loses
// its point and becomes 1234.50, "1,234.56" loses its comma and becomes 1234.56, and "12,5"
// becomes 12.5. A lone comma is never a thousands separator: "1,234" is read as 1.234.
Preislesung StammdatenDialog::_preis_aus(const QString& rohtext) {
    QString text = basis::trimmen(rohtext);
    // Turns "1 234,50" into "1234,50". Only the ordinary blank is removed; another kind of space
    // between digits fails the pattern below.
    text.remove(QLatin1Char(' '));
    if (text.isEmpty()) return Preislesung::kein_wert();
    // With both separators the later one is the decimal separator; a lone comma is one too,
    // while points alone stay as they are ("1.234" is 1.234).
    const qsizetype komma = text.lastIndexOf(QLatin1Char(','));
    const qsizetype punkt = text.lastIndexOf(QLatin1Char('.'));
    if (komma >= 0 && punkt >= 0 && komma > punkt) {
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (komma >= 0 && punkt >= 0) {
        text.remove(QLatin1Char(','));
    } else {
        // Several commas without a point all become points, so "1,2,3" turns into "1.2.3" and is
        // refused by the pattern.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    // Plain ASCII decimal notation only: no "inf", "nan", digit-group underscores or digits
    // of other scripts, which the general number reader would take.
    static const QRegularExpression form(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    // The pattern lets a sign through, so "-5" gets past this point and is refused by the check
    // for negative numbers below.
    if (!form.match(text).hasMatch()) return Preislesung::ungueltig();
    const auto zahl = basis::float_lesen(text);
    // An exponent beyond the double range reads as infinity: no price either.
    if (!zahl || !std::isfinite(*zahl) || *zahl < 0.0) return Preislesung::ungueltig();
    return Preislesung::zahl(*zahl + 0.0);  // "-0" is the price 0, without a sign
}

Preislesung StammdatenDialog::_vk_lesen() const {
    // Compares the text, not the number: retyping the original text also brings back the stored
    // amount, including decimals the display left out.
    if (vk_gespeichert_ && vk->text() == vk_anfang_) return Preislesung::zahl(*vk_gespeichert_);
    return _preis_aus(vk->text());
}

int StammdatenDialog::Staffelzeile::menge_lesen() const {
    if (menge_gespeichert && menge->value() == menge_anfang) return *menge_gespeichert;
    return menge->value();
}

Preislesung StammdatenDialog::Staffelzeile::preis_lesen() const {
    if (preis_gespeichert && preis->text() == preis_anfang) return Preislesung::zahl(*preis_gespeichert);
    return _preis_aus(preis->text());
}

// Hands out the live widgets, not copies; they belong to the dialog and must not be used after it
// is gone.
QList<std::pair<QSpinBox*, QLineEdit*>> StammdatenDialog::staffel_felder() const {
    QList<std::pair<QSpinBox*, QLineEdit*>> felder;
    for (const auto& z : staffelzeilen_) felder.append({z.menge, z.preis});
    return felder;
}

std::vector<std::pair<int, double>> StammdatenDialog::staffel() const {
    std::vector<std::pair<int, double>> stufen;
    for (const auto& z : staffelzeilen_) {
        const int menge = z.menge_lesen();
        const Preislesung preis = z.preis_lesen();
        if (menge >= db::STAFFELMENGE_MINDESTENS && preis.ist_zahl() && db::staffelpreis_zulaessig(preis.wert))
            stufen.emplace_back(menge, preis.wert);
    }
    return stufen;
}

// Translates both texts itself, so callers pass the untranslated source strings.
void StammdatenDialog::_warnen(const char* titel, const char* text) {
    rueckfrage::warnung(this, t(titel), t(text));
}

// Stops at the first problem, names it in a warning and puts the focus on the field concerned, so
// the user sees one message per attempt.
void StammdatenDialog::_pruefen() {
    if (getrimmt(nummer).isEmpty()) {
        _warnen("Angabe fehlt", "Bitte die eigene Artikelnummer eintragen.");
        nummer->setFocus();
        return;
    }
    // Only unreadable text is refused. An empty field reads as `kein_wert`, passes, and is later
    // delivered as NULL, meaning no own price.
    if (_vk_lesen().art == Preislesung::Art::ungueltig) {
        _warnen("Ungültiger Preis", "Bitte den eigenen VK als Zahl eingeben.");
        vk->setFocus();
        vk->selectAll();
        return;
    }
    for (const auto& z : staffelzeilen_) {
        const int menge = z.menge_lesen();
        const Preislesung preis = z.preis_lesen();
        // Quantity and price have to come together. A quantity of 10 with an empty price stops
        // here; a price of 5,99 with a blank quantity (0) or with 1 stops at the next check.
        if (menge >= db::STAFFELMENGE_MINDESTENS && !preis.ist_zahl()) {
            _warnen("Staffelpreis fehlt",
                    "Zu jeder Staffelmenge gehört ein gültiger Preis (oder die Menge leer lassen).");
            z.preis->setFocus();
            return;
        }
        if (preis.ist_zahl() && menge < db::STAFFELMENGE_MINDESTENS) {
            _warnen("Staffelmenge fehlt", "Eine Staffelmenge muss mindestens 2 sein – „ab 1“ gilt der eigene VK oben.");
            z.menge->setFocus();
            return;
        }
    }
    // Without a hook the dialog accepts right away and the caller writes afterwards. With one,
    // writing happens while the dialog is open, so a refusal costs the user no input. Exceptions
    // other than Eingabefehler leave this method before accept() and reach the slot guard set up
    // in knopfleiste().
    if (speichern_) {
        try {
            if (!speichern_()) return;
        } catch (const basis::Eingabefehler& fehler) {
            // The store refused (the number is taken or empty): the user corrects and saves again.
            rueckfrage::warnung(this, t("Stammdaten"), t(fehler.meldung()));
            nummer->setFocus();
            nummer->selectAll();
            return;
        }
    }
    accept();
}

// Compares the current form with the snapshot key by key. If only the name was edited, the result
// is the one pair for `bezeichnung`; if the own price was cleared, it holds `eigener_preis` with
// NULL, which differs from the earlier number. An untouched form gives an empty list.
std::vector<std::pair<QString, db::Wert>> StammdatenDialog::aenderungen() const {
    std::vector<std::pair<QString, db::Wert>> geaendert;
    for (const auto& [name, wert] : werte()) {
        const auto alt = std::find_if(anfang_.begin(), anfang_.end(), [&name = name](const auto& a) { return a.first == name; });
        if (alt == anfang_.end() || !(alt->second == wert)) geaendert.emplace_back(name, wert);
    }
    return geaendert;
}

// Unreadable price text gives NULL here, just like an empty field. The result is therefore only
// fit for writing once _pruefen() has let the price through, which is the case in the save hook
// and after acceptance.
std::vector<std::pair<QString, db::Wert>> StammdatenDialog::werte() const {
    const Preislesung preis = _vk_lesen();
    QString basis_wert = vk_basis->currentIndex() >= 0 ? vk_basis->currentData().toString() : QString();
    if (basis_wert.isEmpty()) basis_wert = QStringLiteral("brutto");
    // Exact comparison of doubles works here because both numbers come from the same box, already
    // rounded to its one decimal.
    const double satz = mwst_gespeichert_ && mwst->value() == mwst_anfang_ ? *mwst_gespeichert_ : mwst->value();
    return {
        {QStringLiteral("eigene_nummer"), getrimmt(nummer)},
        {QStringLiteral("bezeichnung"), getrimmt(bezeichnung)},
        {QStringLiteral("bereich"), getrimmt(bereich)},
        {QStringLiteral("eigener_preis"), preis.ist_zahl() ? db::Wert(preis.wert) : db::Wert()},
        {QStringLiteral("vk_preisbasis"), basis_wert},
        {QStringLiteral("mwst_satz"), satz},
        {QStringLiteral("ean"), getrimmt(ean)},
        {QStringLiteral("marke"), getrimmt(marke)},
        {QStringLiteral("hersteller_nr"), getrimmt(hersteller)},
        {QStringLiteral("inhalt"), getrimmt(inhalt)},
        {QStringLiteral("wichtig"), static_cast<qint64>(wichtig->isChecked() ? 1 : 0)},
        {QStringLiteral("notiz"), getrimmt(notiz)},
    };
}

}  // namespace stammdaten_dialoge
