// The article list around its loader: the one reload entry with its guard flags, the pieces of
// the counter line and of the one-row-per-source view, the search focus, the filter chips'
// actions and applying a saved filter view.
#include "mainwindow/hauptfenster.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "db/zeile.h"
#include "mainwindow/zoomtabelle.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>

#include <algorithm>
#include <numeric>

using sprache::t;

namespace {

// A JSON value as the text a stored view means by it.
QString json_als_text(const basis::Json& wert) { return basis::json_wert_text(wert, basis::JsonStil::kompakt); }

// The field `name` of a view record, or nullptr when the record lacks it.
const basis::Json* feld_von(const basis::Json& eintrag, const char* name) {
    if (!eintrag.is_object()) return nullptr;
    const auto it = eintrag.find(name);
    return it == eintrag.end() ? nullptr : &*it;
}

// Chooses the combo entry a stored view names. Combo data are texts: a stored value of any
// other kind can match none and selects the first entry, as a vanished value does.
void auswahl_aus_ansicht(QComboBox* feld, const basis::Json& eintrag, const char* name, const QString& standard) {
    if (!feld) return;
    const basis::Json* wert = feld_von(eintrag, name);
    if (!wert) {
        Hauptfenster::_auswahl_setzen(feld, standard);
    } else if (wert->is_string()) {
        Hauptfenster::_auswahl_setzen(feld, QString::fromStdString(wert->get<std::string>()));
    } else {
        feld->setCurrentIndex(0);
    }
}

// Button and menu texts treat "&" as a mnemonic marker; outside names ("H&M") must show
// as they are.
QString ohne_kuerzel(QString text) {
    return text.replace(u'&', QStringLiteral("&&"));
}

// Whether a stored value counts as set: NULL, zero and empty texts or bytes do not.
bool wahr(const db::Wert& wert) {
    switch (db::typ(wert)) {
    case db::Typ::null: return false;
    case db::Typ::ganz: return std::get<qint64>(wert) != 0;
    case db::Typ::zahl: return std::get<double>(wert) != 0.0;
    case db::Typ::text: return !std::get<QString>(wert).isEmpty();
    case db::Typ::blob: return !std::get<QByteArray>(wert).isEmpty();
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reload entry

void Hauptfenster::tabelle_laden() {
    // Operations that change several filters hold the lock and reload once at their end.
    if (_filter_sperre) return;
    _liste_neu_laden([this] { _tabelle_laden(); });
}

void Hauptfenster::_liste_neu_laden(const std::function<void()>& lader) {
    // Restores the state before, so a reload nested inside the loader (a control it sets)
    // does not end the outer one's flag early.
    const bool vorher = _tabelle_baut;
    _tabelle_baut = true;
    try {
        lader();
    } catch (...) {
        _tabelle_baut = vorher;
        throw;
    }
    _tabelle_baut = vorher;
    _haken_stand_veraltet();
    if (!baender.isEmpty()) band_zustand();
    emit liste_geladen();
}

// ---------------------------------------------------------------------------------------------
// Counter line

QString Hauptfenster::gruppenschluessel(const db::Zeile& zeile) {
    // The key the grouped view and the database group by, so the counts match the groups.
    const int stelle = zeile.stelle_von(u"eigene_nummer");
    if (stelle < 0) return QString();
    return db::nummer_schluessel(db::als_text(zeile.wert(stelle)));
}

QString Hauptfenster::mengen_text(qint64 sichtbar, qint64 gesamt, const QString& art) {
    const bool artikel = art == QLatin1String("artikel");
    if (sichtbar != gesamt) {
        const std::initializer_list<sprache::Platzhalter> werte{{u"sichtbar", QString::number(sichtbar)},
                                                                {u"gesamt", QString::number(gesamt)}};
        return artikel ? t("{sichtbar} von {gesamt} Artikeln", werte) : t("{sichtbar} von {gesamt} Quellen", werte);
    }
    if (gesamt == 1) return artikel ? t("1 Artikel") : t("1 Quelle");
    const std::initializer_list<sprache::Platzhalter> werte{{u"zahl", QString::number(gesamt)}};
    return artikel ? t("{zahl} Artikel", werte) : t("{zahl} Quellen", werte);
}

bool Hauptfenster::ist_geaendert(const db::Zeile& zeile) {
    const int stelle = zeile.stelle_von(u"geaendert");
    return stelle >= 0 && wahr(zeile.wert(stelle));
}

qint64 Hauptfenster::geaenderte_anzahl(const std::vector<db::Zeile>& zeilen) {
    return std::count_if(zeilen.begin(), zeilen.end(), [](const db::Zeile& z) { return ist_geaendert(z); });
}

QString Hauptfenster::zaehler_text(const std::vector<db::Zeile>& alle, const std::vector<db::Zeile>& gezeigt,
                                   const QString& ansicht) {
    QSet<QString> artikel_alle;
    QSet<QString> artikel_geaendert;
    qint64 geaendert = 0;
    for (const db::Zeile& z : alle) {
        const QString schluessel = gruppenschluessel(z);
        artikel_alle.insert(schluessel);
        if (ist_geaendert(z)) {
            ++geaendert;
            artikel_geaendert.insert(schluessel);
        }
    }
    QSet<QString> artikel_gezeigt;
    for (const db::Zeile& z : gezeigt) artikel_gezeigt.insert(gruppenschluessel(z));

    const QString artikel_text = mengen_text(artikel_gezeigt.size(), artikel_alle.size(), QStringLiteral("artikel"));
    const QString quellen_text =
        mengen_text(static_cast<qint64>(gezeigt.size()), static_cast<qint64>(alle.size()), QStringLiteral("quelle"));
    const bool gruppiert = ansicht == QLatin1String("gruppe");
    QStringList teile = gruppiert ? QStringList{artikel_text, quellen_text} : QStringList{quellen_text, artikel_text};
    if (geaendert > 0) {
        if (gruppiert) {
            const qint64 n = artikel_geaendert.size();
            teile << (n == 1 ? t("1 Artikel geändert") : t("{zahl} Artikel geändert", {{u"zahl", QString::number(n)}}));
        } else {
            teile << (geaendert == 1 ? t("1 Quelle geändert")
                                     : t("{zahl} Quellen geändert", {{u"zahl", QString::number(geaendert)}}));
        }
    }
    return teile.join(QStringLiteral("   \u00B7   "));
}

// ---------------------------------------------------------------------------------------------
// Single-view pieces

int Hauptfenster::eingerichtete_felder(const std::vector<db::Zeile>& felder) {
    return static_cast<int>(std::count_if(felder.begin(), felder.end(), [](const db::Zeile& f) {
        const int stelle = f.stelle_von(u"selektor");
        return stelle >= 0 && !db::als_text(f.wert(stelle)).isEmpty();
    }));
}

QString Hauptfenster::felder_text(const std::vector<db::Zeile>& felder) {
    if (felder.empty()) return QStringLiteral("0");
    return QString::number(eingerichtete_felder(felder)) + t(" von ") + QString::number(felder.size());
}

QString Hauptfenster::staffel_tooltip_zeile(const QString& menge, double preis) {
    return menge + QStringLiteral(": ") + preise::format_de(std::optional<double>(preis));
}

// ---------------------------------------------------------------------------------------------
// Search focus

void Hauptfenster::suche_umschalten(std::optional<bool> an) {
    if (an.value_or(true)) {
        if (!suche) return;
        suche->setFocus(Qt::ShortcutFocusReason);
        suche->selectAll();
        return;
    }
    // Clearing reloads the list through the field's change signal.
    if (suche) suche->clear();
    if (tabelle) tabelle->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------
// Filter chips

std::vector<Hauptfenster::Filterchip> Hauptfenster::_filterchips_filter() {
    std::vector<Filterchip> chips;
    if (_aktiver_lauffilter_ids) {
        chips.push_back({t("Letzte Abfrage"), _aktiver_lauffilter_name.isEmpty() ? t("Ergebnis") : _aktiver_lauffilter_name,
                         [this] { _lauf_filter_entfernen(); }});
    }
    const std::pair<const char*, QComboBox*> felder[] = {
        {"Händler", filter_shop},
        {"Bereich", filter_bereich},
        {"Markt / Profil", filter_profil},
        {"Zustand", filter_zustand},
    };
    for (const auto& [label, feld] : felder) {
        if (!feld || feld->currentData().toString().isEmpty()) continue;
        // The combo's own change signal reloads the list, which drops this chip.
        QPointer<QComboBox> ziel(feld);
        chips.push_back({t(label), feld->currentText(), [ziel] {
                             if (ziel) ziel->setCurrentIndex(0);
                         }});
    }
    return chips;
}

QPushButton* Hauptfenster::_filterchip_knopf(const Filterchip& chip) {
    auto* knopf = new QPushButton(ohne_kuerzel(chip.label + QStringLiteral(": ") + chip.wert + QStringLiteral("  \u00D7")));
    knopf->setProperty("rolle", QStringLiteral("filterchip"));
    knopf->setToolTip(t("Diesen Filter entfernen"));
    knopf->setMaximumWidth(260);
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

QString Hauptfenster::_ansichtsname(const basis::Json& ansicht) {
    const basis::Json* name = feld_von(ansicht, "name");
    return name ? json_als_text(*name) : QString();
}

std::optional<std::size_t> Hauptfenster::_gleichnamige_ansicht(const basis::Json& ansichten, const QString& name) {
    if (!ansichten.is_array()) return std::nullopt;
    const QString gesucht = basis::falten(name);
    for (std::size_t i = 0; i < ansichten.size(); ++i)
        if (ansichten[i].is_object() && basis::falten(_ansichtsname(ansichten[i])) == gesucht) return i;
    return std::nullopt;
}

basis::Json Hauptfenster::_ansichten_ordnen(const basis::Json& ansichten) {
    if (!ansichten.is_array()) return ansichten;
    std::vector<std::pair<QString, const basis::Json*>> reihe;
    reihe.reserve(ansichten.size());
    for (const basis::Json& a : ansichten) reihe.emplace_back(basis::falten(_ansichtsname(a)), &a);
    std::stable_sort(reihe.begin(), reihe.end(), [](const auto& x, const auto& y) {
        return basis::codepunkt_vergleich(x.first, y.first) < 0;
    });
    basis::Json geordnet = basis::Json::array();
    for (const auto& [schluessel, a] : reihe) geordnet.push_back(*a);
    return geordnet;
}

QAction* Hauptfenster::_filteransicht_eintrag(QMenu* menue, const basis::Json& ansicht) {
    if (!menue) return nullptr;
    QAction* eintrag = menue->addAction(ohne_kuerzel(_ansichtsname(ansicht)));
    // Bound now: the record chosen is the one the menu was built with.
    connect(eintrag, &QAction::triggered, this, [this, ansicht](bool) {
        basis::geschuetzt("filteransicht_anwenden", [&] { filteransicht_anwenden(ansicht); });
    });
    return eintrag;
}

void Hauptfenster::filteransicht_anwenden(const basis::Json& eintrag) {
    // Every control below would reload the list on its own; the lock makes it one reload.
    _filter_sperre = true;
    try {
        const basis::Json* gruppen = feld_von(eintrag, "suchgruppen");
        _suchgruppen = mainwindow::_suchgruppen_normalisieren(gruppen ? *gruppen : basis::Json::array());
        const basis::Json* text = feld_von(eintrag, "suche");
        if (suche) suche->setText(text ? json_als_text(*text) : QString());
        auswahl_aus_ansicht(filter_shop, eintrag, "shop", QString());
        auswahl_aus_ansicht(filter_bereich, eintrag, "bereich", QString());
        auswahl_aus_ansicht(filter_profil, eintrag, "profil", QString());
        auswahl_aus_ansicht(filter_zustand, eintrag, "zustand", QString());
        auswahl_aus_ansicht(ansichtswahl, eintrag, "ansicht", QStringLiteral("gruppe"));
    } catch (...) {
        // What was set so far stays; the list is not reloaded.
        _filter_sperre = false;
        throw;
    }
    _filter_sperre = false;
    tabelle_laden();
    if (meldung) meldung->setText(t("Ansicht „{name}“ geöffnet.", {{u"name", _ansichtsname(eintrag)}}));
}
