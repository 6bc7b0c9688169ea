// The article list's filter side: the search field and the filter bar with its choices, the
// view switch and the details button; the reload entry with its guard flags, the search focus,
// resetting the filters, the last-run filter, the filter chips' actions and applying a saved
// filter view.
#include "artikelliste/artikelliste.h"

#include "artikelliste/ansichten.h"
#include "artikelliste/sperre.h"
#include "artikelliste/zaehlerzeile.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "layouthilfe/layouthilfe.h"
#include "sprache/sprache.h"
#include "symbole/symbole.h"
#include "tabellen/zoomtabelle.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"
#include "theme/kurzwahl.h"
#include "theme/platzhalter.h"
#include "theme/tooltip.h"
#include "vokabular/kuerzel.h"
#include "vokabular/vokabular.h"

#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

using sprache::t;

namespace artikelliste {

namespace {

// Chooses the combo entry a stored view names. Combo data are texts: a stored value of any
// other kind can match none and selects the first entry, as a vanished value does.
void auswahl_aus_ansicht(QComboBox* feld, const basis::Json& eintrag, const char* name, const QString& standard) {
    if (!feld) return;
    const basis::Json* wert = ansichtsfeld(eintrag, name);
    if (!wert) {
        layouthilfe::_auswahl_setzen(feld, standard);
    } else if (wert->is_string()) {
        layouthilfe::_auswahl_setzen(feld, QString::fromStdString(wert->get<std::string>()));
    } else {
        feld->setCurrentIndex(0);
    }
}

QComboBox* auswahl(QWidget* eltern, const char* name) {
    // Within its cap a long entry (a retailer's address) is elided in the middle.
    auto* feld = new theme::Kurzwahl(eltern);
    feld->setObjectName(QString::fromLatin1(name));
    // Its width follows the current text (see _breiten_setzen), not the longest entry: a
    // choice of short "all" entries keeps the row from wrapping more than it must.
    feld->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return feld;
}

}  // namespace

Artikelliste::Artikelliste(db::Datenbank& datenbank, const theme::Palette& farben, QWidget* eltern)
    : QObject(eltern), db_(datenbank), farben_(&farben) {
    setObjectName(QStringLiteral("artikelliste"));
    _filterlisten_anmelden();

    filterleiste_ = new QWidget(eltern);
    filterleiste_->setObjectName(QStringLiteral("filterleiste"));
    auto* rahmen_filter = new QVBoxLayout(filterleiste_);
    rahmen_filter->setContentsMargins(0, 8, 0, 2);
    rahmen_filter->setSpacing(8);
    auto* suchzeile = new Flussbereich(filterleiste_, 0, 8);
    rahmen_filter->addWidget(suchzeile);

    filterzeichen_ = new QLabel(suchzeile);
    filterzeichen_->setObjectName(QStringLiteral("filterzeichen"));
    filterzeichen_->setFixedSize(20, 20);
    filterzeichen_->setToolTip(t("Filter"));
    suchzeile->addWidget(filterzeichen_);

    suche_ = new QLineEdit(suchzeile);
    suche_->setObjectName(QStringLiteral("suche"));
    suche_->setClearButtonEnabled(true);
    // The field's least width holds a short hint only: the longest form that fits is shown,
    // never a cut one.
    theme::platzhalter_formen(suche_, {t("Suchen und Enter für mehrere Begriffe (Nummer, Bezeichnung …) …"),
                                       t("Suchen und Enter für mehrere Begriffe …"), t("Suchen …"), t("Suchen"),
                                       QString()});
    suche_->setToolTip(t("Enter übernimmt einen Suchbegriff und leert das Feld. Einzelne Suchkästchen sind "
                         "Alternativen (ODER). Ziehen Sie zwei Kästchen aufeinander, wenn beide Kriterien passen "
                         "müssen (UND).") +
                       QStringLiteral("\n\n") +
                       t("Rechtsklick auf ein Suchkästchen: „Enthält“ oder „Ist genau“ wählen."));
    suche_->setMinimumWidth(220);
    auto* leeren = new QShortcut(QKeySequence(Qt::Key_Escape), suche_);
    leeren->setContext(Qt::WidgetShortcut);
    connect(leeren, &QShortcut::activated, suche_, &QLineEdit::clear);
    suchzeile->addWidget(suche_);

    // The three data-driven choices get their "all" entry now; the filter-list fill replaces
    // their contents and keeps the chosen value.
    filter_shop_ = auswahl(suchzeile, "filter_shop");
    static_cast<theme::Kurzwahl*>(filter_shop_)->haendler_setzen(true);
    filter_shop_->addItem(t("Alle Händler"), QString());
    filter_shop_->setMinimumWidth(140);
    filter_shop_->setToolTip(t("Nur Artikel eines bestimmten Händlers anzeigen"));
    suchzeile->addWidget(filter_shop_);

    filter_bereich_ = auswahl(suchzeile, "filter_bereich");
    filter_bereich_->addItem(t("Alle Bereiche"), QString());
    filter_bereich_->setMinimumWidth(130);
    suchzeile->addWidget(filter_bereich_);

    ansichtswahl_ = auswahl(suchzeile, "ansichtswahl");
    ansichtswahl_->addItem(t("Zusammengefasst"), QStringLiteral("gruppe"));
    ansichtswahl_->addItem(t("Einzelne Quellen"), QStringLiteral("einzeln"));
    ansichtswahl_->setMinimumWidth(160);
    ansichtswahl_->setToolTip(t("Zusammengefasst: eine Zeile je eigener Artikelnummer, mit\n"
                                "günstigstem Händler, Preisspanne und Abstand zum eigenen VK."));
    suchzeile->addWidget(ansichtswahl_);

    filter_profil_ = auswahl(suchzeile, "filter_profil");
    filter_profil_->addItem(t("Alle Profile"), QString());
    filter_profil_->setMinimumWidth(140);
    filter_profil_->setToolTip(t("Nur Artikel eines bestimmten Marktprofils"));
    suchzeile->addWidget(filter_profil_);

    filter_zustand_ = auswahl(suchzeile, "filter_zustand");
    filter_zustand_->addItem(t("Alle Zustände"), QString());
    filter_zustand_->addItem(t("Nur geänderte"), QStringLiteral("geaendert"));
    filter_zustand_->addItem(t("Nur auffällige"), QStringLiteral("pruefen"));
    filter_zustand_->addItem(t("Nur mit Problemen"), QStringLiteral("fehler"));
    filter_zustand_->addItem(t("Offen / nicht geprüft"), QStringLiteral("unmarkiert"));
    filter_zustand_->setToolTip(t("Zeigt fehlende oder nur teilweise zugeordnete Felder sowie Vorlagen, die auf der "
                                  "Artikelseite nicht bestätigt werden konnten."));
    filter_zustand_->setMinimumWidth(165);
    suchzeile->addWidget(filter_zustand_);

    btn_filter_weg_ = new QPushButton(t("Zurücksetzen"), suchzeile);
    btn_filter_weg_->setObjectName(QStringLiteral("btn_filter_weg"));
    btn_filter_weg_->setToolTip(t("Alle Filter und die Suche leeren"));
    suchzeile->addWidget(btn_filter_weg_);
    btn_filter_ansichten_ = new QPushButton(t("Ansichten  \u25BE"), suchzeile);
    btn_filter_ansichten_->setObjectName(QStringLiteral("btn_filter_ansichten"));
    btn_filter_ansichten_->setToolTip(t("Aktuelle Filter speichern oder eine gespeicherte Ansicht öffnen"));
    suchzeile->addWidget(btn_filter_ansichten_);
    // What follows stands flush right, on the last row once the bar wraps.
    suchzeile->addStretch();

    // Exact text comparison: anything but "1" means the user hid the details.
    details_gewuenscht_ =
        db_.einstellung(QStringLiteral("details_sichtbar"), QStringLiteral("1")) == QStringLiteral("1");
    btn_details_ = new QPushButton(suchzeile);
    btn_details_->setObjectName(QStringLiteral("btn_details"));
    btn_details_->setCheckable(true);
    btn_details_->setChecked(details_gewuenscht_);  // before its toggled connection: writes nothing
    suchzeile->addWidget(btn_details_);

    // The counter ends the row. It is never cut mid-word: where the row leaves it less than
    // its whole line, it drops its last parts (the whole line as tool tip), and the row wraps
    // before it only when even its first part does not fit.
    zaehler_ = new Zaehlerzeile(suchzeile);
    zaehler_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    zaehler_->setObjectName(QStringLiteral("zaehler"));
    zaehler_->setProperty("rolle", QStringLiteral("hinweis"));
    suchzeile->addWidget(zaehler_);

    // The least widths above; a choice widens from there for its current text, up to the cap.
    for (QComboBox* feld : {ansichtswahl_, filter_shop_, filter_bereich_, filter_profil_, filter_zustand_}) {
        feld->setProperty("grundbreite", feld->minimumWidth());
        feld->setMaximumWidth(theme::AUSWAHL_HOECHSTBREITE);
    }
    _breiten_setzen();
    theme::klappliste_einrichten({ansichtswahl_, filter_shop_, filter_bereich_, filter_profil_, filter_zustand_});

    // The chips stand in the bar's row after its buttons, before the right-aligned tail, while
    // there are any (_filterchips_aktualisieren): a chosen filter adds no band of its own as
    // long as the row has room.
    filterchips_ = new Flussbereich(suchzeile, 0, 6);
    filterchips_->setObjectName(QStringLiteral("filterchips"));
    filterchips_->hide();

    connect(btn_filter_weg_, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("filter_zuruecksetzen", [this] { filter_zuruecksetzen(); }));
    connect(btn_filter_ansichten_, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("filteransichten_menue", [this] { filteransichten_menue(); }));
    connect(btn_details_, &QPushButton::toggled, this, [this](bool sichtbar) {
        basis::geschuetzt("_details_umschalten", [&] { _details_umschalten(sichtbar); });
    });
    // Another entry may be longer: the choice widens to show it, up to its cap.
    for (QComboBox* feld : {ansichtswahl_, filter_shop_, filter_bereich_, filter_zustand_, filter_profil_})
        connect(feld, &QComboBox::currentTextChanged, this, [this] { _breiten_setzen(); });
    // Connected only now, so that adding the items above loaded nothing.
    for (QComboBox* feld : {filter_shop_, filter_bereich_, filter_zustand_, filter_profil_})
        connect(feld, &QComboBox::currentIndexChanged, this,
                basis::geschuetzt_ohne_argumente("tabelle_laden", [this] { tabelle_laden(); }));
    connect(ansichtswahl_, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_ohne_argumente("_ansicht_gewechselt", [this] { _ansicht_gewechselt(); }));
    // The typed text is read by the load itself.
    connect(suche_, &QLineEdit::textChanged, this, basis::geschuetzt_ohne_argumente("Suche", [this] { tabelle_laden(); }));
    connect(suche_, &QLineEdit::returnPressed, this,
            basis::geschuetzt_ohne_argumente("Suchbegriff", [this] { _such_begriff_festschreiben(); }));
}

void Artikelliste::zeichen_setzen(const theme::Palette& farben) {
    const QString leise = farben.at(QStringLiteral("schrift_leise"));
    filterzeichen_->setPixmap(symbole::symbol(QStringLiteral("filter"), leise, 17).pixmap(17, 17));
}

QString Artikelliste::_ansicht() const { return ansichtswahl_->currentData().toString(); }

void Artikelliste::_ansicht_gewechselt() { tabelle_laden(); }

void Artikelliste::_details_umschalten(bool sichtbar) {
    details_gewuenscht_ = sichtbar;
    db_.einstellung_setzen(QStringLiteral("details_sichtbar"), sichtbar ? QStringLiteral("1") : QStringLiteral("0"));
    emit details_umgeschaltet(sichtbar);
}

void Artikelliste::_breiten_setzen() {
    // A choice keeps room for its current text whole up to the cap; a longer text (a
    // retailer's long address) is elided in the middle there (theme::Kurzwahl), and the open
    // list shows every entry in full.
    for (QComboBox* feld : {ansichtswahl_, filter_shop_, filter_bereich_, filter_profil_, filter_zustand_}) {
        const int text = std::min(theme::klappliste_textbreite(feld), theme::AUSWAHL_HOECHSTBREITE);
        feld->setMinimumWidth(std::max(text, feld->property("grundbreite").toInt()));
    }
}

void Artikelliste::_details_knopf_aktualisieren() {
    btn_details_->setText(details_gewuenscht_ ? t("Details ausblenden") : t("Details anzeigen"));
    btn_details_->setToolTip(t("Schafft mehr Platz für die Liste; die Auswahl bleibt erhalten."));
}

void Artikelliste::filter_zuruecksetzen() {
    {
        Sperre sperre(filter_sperre_);
        suchgruppen_.clear();
        suche_->clear();
        for (QComboBox* feld : {filter_shop_, filter_bereich_, filter_profil_, filter_zustand_})
            feld->setCurrentIndex(0);
        lauf_filter_ids_.reset();
        lauf_filter_name_.clear();
    }
    tabelle_laden();
}

void Artikelliste::lauf_filter_setzen(const QSet<qint64>& ids, const QString& name) {
    // Under the lock the intermediate changes do not reload the list.
    Sperre sperre(filter_sperre_);
    suche_->clear();
    for (QComboBox* feld : {filter_shop_, filter_bereich_, filter_profil_, filter_zustand_}) feld->setCurrentIndex(0);
    lauf_filter_ids_ = ids;
    lauf_filter_name_ = name;
}

void Artikelliste::_lauf_filter_entfernen() {
    lauf_filter_ids_.reset();
    lauf_filter_name_.clear();
    tabelle_laden();
}

// ---------------------------------------------------------------------------------------------
// Reload entry

void Artikelliste::tabelle_laden() {
    // Operations that change several filters hold the lock and reload once at their end; the
    // end of the first read beside the window reloads with the filters then chosen.
    if (filter_sperre_ || erstes_laden_) return;
    _liste_neu_laden([this] { _tabelle_laden(); });
}

void Artikelliste::_liste_neu_laden(const std::function<void()>& lader) {
    {
        // A reload nested inside the loader (a control it sets) keeps the outer one's mark.
        Sperre baut(tabelle_baut_);
        lader();
    }
    _nach_der_fuellung([this] {
        puffer_.entsorgen();
        _haken_stand_veraltet();
        emit liste_geladen();
    });
}

// ---------------------------------------------------------------------------------------------
// Search focus

void Artikelliste::_suche_ansteuern() {
    suche_->setFocus(Qt::ShortcutFocusReason);
    suche_->selectAll();
}

void Artikelliste::suche_umschalten(std::optional<bool> an) {
    if (an.value_or(true)) {
        _suche_ansteuern();
        return;
    }
    // Clearing reloads the list through the field's change signal.
    suche_->clear();
    if (tabelle_) tabelle_->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------
// Filter chips

std::vector<Artikelliste::Filterchip> Artikelliste::_filterchips_filter() {
    std::vector<Filterchip> chips;
    if (lauf_filter_ids_) {
        chips.push_back({t("Letzte Abfrage"), lauf_filter_name_.isEmpty() ? t("Ergebnis") : lauf_filter_name_,
                         [this] { _lauf_filter_entfernen(); }});
    }
    const std::pair<const char*, QComboBox*> felder[] = {
        {"Händler", filter_shop_},
        {"Bereich", filter_bereich_},
        {"Markt / Profil", filter_profil_},
        {"Zustand", filter_zustand_},
    };
    for (const auto& [label, feld] : felder) {
        if (feld->currentData().toString().isEmpty()) continue;
        // The combo's own change signal reloads the list, which drops this chip.
        QPointer<QComboBox> ziel(feld);
        chips.push_back({t(label), feld->currentText(),
                         [ziel] {
                             if (ziel) ziel->setCurrentIndex(0);
                         },
                         feld == filter_shop_});
    }
    return chips;
}

QPushButton* Artikelliste::_filterchip_knopf(const Filterchip& chip) {
    const auto beschriftung = [&chip](const QString& wert) {
        return vokabular::ohne_kuerzel(chip.label + QStringLiteral(": ") + wert + QStringLiteral("  \u00D7"));
    };
    auto* knopf = new QPushButton(beschriftung(chip.wert));
    knopf->setProperty("rolle", QStringLiteral("filterchip"));
    knopf->setToolTip(t("Diesen Filter entfernen"));
    knopf->setMaximumWidth(FILTERCHIP_HOECHSTBREITE);
    if (chip.haendler) {
        // A name too long for the chip is cut as the choice beside it cuts it, in about the
        // room the choice gives its text, and the chip leaves its count to the counter line:
        // one long retailer then costs the bar no row of its own.
        knopf->ensurePolished();
        const QFontMetrics masse = knopf->fontMetrics();
        const int rest = knopf->sizeHint().width() - masse.horizontalAdvance(knopf->text());
        const QString name = theme::Kurzwahl::ohne_anzahl(chip.wert);
        if (rest + masse.horizontalAdvance(knopf->text()) > FILTERCHIP_HOECHSTBREITE) {
            const int platz = std::min(FILTERCHIP_HOECHSTBREITE - rest - masse.horizontalAdvance(beschriftung(QString())),
                                       theme::AUSWAHL_HOECHSTBREITE - 40);
            QStringList namen;
            for (int i = 1; i < filter_shop_->count(); ++i) namen << theme::Kurzwahl::ohne_anzahl(filter_shop_->itemText(i));
            knopf->setText(beschriftung(vokabular::haendler_gekuerzt(name, masse, platz, vokabular::haendler_nachbarn(namen))));
            // The polish fixed the least width to the whole caption's: the cut one's now.
            knopf->setMinimumWidth(0);
            knopf->setMaximumWidth(FILTERCHIP_HOECHSTBREITE);
            knopf->setToolTip(theme::fremdtext_tooltip(chip.wert) + theme::fremdtext_tooltip(knopf->toolTip()));
        }
    }
    // The click's checked flag means nothing to the action.
    connect(knopf, &QPushButton::clicked, this, [aktion = chip.aktion](bool) {
        basis::geschuetzt("Filterchip", [&] {
            if (aktion) aktion();
        });
    });
    return knopf;
}

// ---------------------------------------------------------------------------------------------
// Saved filter views

QAction* Artikelliste::_filteransicht_eintrag(QMenu* menue, const basis::Json& ansicht) {
    if (!menue) return nullptr;
    QAction* eintrag = menue->addAction(vokabular::ohne_kuerzel(_ansichtsname(ansicht)));
    // Bound now: the record chosen is the one the menu was built with.
    connect(eintrag, &QAction::triggered, this, [this, ansicht](bool) {
        basis::geschuetzt("filteransicht_anwenden", [&] { filteransicht_anwenden(ansicht); });
    });
    return eintrag;
}

void Artikelliste::filteransicht_anwenden(const basis::Json& eintrag) {
    // Every control below would reload the list on its own; the lock makes it one reload.
    // After a failure what was set so far stays, and the list is not reloaded.
    {
        Sperre sperre(filter_sperre_);
        const basis::Json* gruppen = ansichtsfeld(eintrag, "suchgruppen");
        suchgruppen_ = suchgruppen::_suchgruppen_normalisieren(gruppen ? *gruppen : basis::Json::array());
        const basis::Json* text = ansichtsfeld(eintrag, "suche");
        suche_->setText(text ? ansichtstext(*text) : QString());
        auswahl_aus_ansicht(filter_shop_, eintrag, "shop", QString());
        auswahl_aus_ansicht(filter_bereich_, eintrag, "bereich", QString());
        auswahl_aus_ansicht(filter_profil_, eintrag, "profil", QString());
        auswahl_aus_ansicht(filter_zustand_, eintrag, "zustand", QString());
        auswahl_aus_ansicht(ansichtswahl_, eintrag, "ansicht", QStringLiteral("gruppe"));
    }
    tabelle_laden();
    emit melden(t("Ansicht „{name}“ geöffnet.", {{u"name", _ansichtsname(eintrag)}}));
}

}  // namespace artikelliste
