#include "marktpruefung/ergebniswahl.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "marktpreis/kandidaten.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "ressourcen/ressourcen.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

using basis::Json;
using sprache::t;

namespace marktpruefung {

namespace {

constexpr int SPALTEN = 5;
// Index of the row's record in the candidate list, beside the record itself.
constexpr int INDEX_ROLLE = Qt::UserRole + 1;
const QString STRICH = QStringLiteral("—");

QString feld(const Json& fund, const char* schluessel) { return basis::json_feld_text(fund, schluessel); }

bool wahr(const Json& fund, const char* schluessel) {
    if (!fund.is_object()) return false;
    const auto stelle = fund.find(schluessel);
    return stelle != fund.end() && basis::json_wahr(*stelle);
}

QLabel* textlabel(const QString& text, QWidget* eltern) {
    auto* label = new QLabel(text, eltern);
    // Reasons and market names come from shop pages: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

int anzahl(const Json& liste) { return liste.is_array() ? int(liste.size()) : 0; }

ErgebniswahlFabrik& fabrik() {
    static ErgebniswahlFabrik f;
    return f;
}

}  // namespace

QStringList MarktErgebnisDialog::zellen(const Json& fund) {
    const QString preis = feld(fund, "preis");
    const QString quelle = feld(fund, "quelle");
    QString status;
    if (wahr(fund, "preiskonflikt"))
        status = t("Preisprüfung erforderlich");
    else if (wahr(fund, "verfuegbar"))
        status = t("Preis gefunden");
    else
        status = t("Produkt erkannt, Preis unklar");
    return {feld(fund, "markt"), preis.isEmpty() ? STRICH : preis, status,
            quelle.isEmpty() ? t("Dropdown-Markt") : quelle, feld(fund, "nachweis")};
}

QString MarktErgebnisDialog::zusammenfassung(const Json& kandidaten, const Marktlauf& lauf) {
    int preise = 0;
    int pruefen = 0;
    if (kandidaten.is_array()) {
        for (const Json& fund : kandidaten) (wahr(fund, "verfuegbar") ? preise : pruefen) += 1;
    }
    const int geprueft =
        anzahl(lauf.auto_treffer) + int(lauf.auto_nicht_verfuegbar.size()) + int(lauf.auto_fehler.size());
    return t("{geprueft} von {gesamt} Dropdown-Märkten geprüft · {gespeichert} gespeicherte Fund(e) · {preise} "
             "eindeutige Preisfund(e) · {pruefen} mit Prüfbedarf · {fehler} ohne Fund",
             {{u"geprueft", basis::ganz_anzeige(geprueft)},
              {u"gesamt", basis::ganz_anzeige(lauf.auto_maerkte.size())},
              {u"gespeichert", basis::ganz_anzeige(lauf.treffer.size() + lauf.nicht_verfuegbar.size())},
              {u"preise", basis::ganz_anzeige(preise)},
              {u"pruefen", basis::ganz_anzeige(pruefen)},
              {u"fehler", basis::ganz_anzeige(lauf.auto_fehler.size())}});
}

QString MarktErgebnisDialog::haeufigster_grund(const QList<Eintrag>& auto_fehler) {
    // Reasons in the order they first occur, with their counts.
    QStringList reihenfolge;
    QHash<QString, int> zaehler;
    for (const Eintrag& eintrag : auto_fehler) {
        const QString grund = eintrag.second.isEmpty() ? t("Unbekannter Grund") : eintrag.second;
        if (!zaehler.contains(grund)) reihenfolge << grund;
        zaehler[grund] += 1;
    }
    if (reihenfolge.isEmpty()) return {};
    QString bester = reihenfolge.first();
    for (const QString& grund : std::as_const(reihenfolge))
        if (zaehler.value(grund) > zaehler.value(bester)) bester = grund;
    // One pass: a reason that holds "{zahl}" itself stays as it is.
    return t("Häufigster Ablehnungsgrund: {grund} ({zahl}×)",
             {{u"grund", bester}, {u"zahl", basis::ganz_anzeige(zaehler.value(bester))}});
}

MarktErgebnisDialog::MarktErgebnisDialog(const Json& kandidaten, const Marktlauf& lauf, QWidget* eltern)
    : QDialog(eltern), _kandidaten(kandidaten.is_array() ? kandidaten : Json::array()) {
    setWindowTitle(t("Marktvergleich – Kelvaro"));
    setWindowIcon(ressourcen::programm_icon());
    resize(820, 470);
    auto* schicht = new QVBoxLayout(this);

    einleitung = textlabel(
        lauf.vorzeitig_beendet
            ? t("Die restliche Suche wurde auf Wunsch beendet. Angezeigt werden alle bis dahin gefundenen Märkte. "
                "Wählen Sie bewusst den Markt, den dieser Artikel künftig verwenden soll.")
            : t("Der Artikel wurde in einem oder mehreren Betrieben geprüft. Preise können je Betrieb abweichen. "
                "Wählen Sie deshalb bewusst den Markt, den dieser Artikel künftig verwenden soll."),
        this);
    schicht->addWidget(einleitung);

    hinweis = textlabel(t("Ein gespeichertes Marktprofil wird nur zugewiesen. Ein bisher nicht gespeicherter "
                          "Dropdown-Markt wird erst nach Ihrer Auswahl als Profil angelegt. Die übrigen Prüfpreise "
                          "werden weder gespeichert noch in den Preisverlauf geschrieben."),
                        this);
    hinweis->setProperty("rolle", QStringLiteral("hinweis"));
    schicht->addWidget(hinweis);

    auto* filterreihe = new QHBoxLayout;
    filterreihe->addWidget(new QLabel(t("Ergebnisse filtern:"), this));
    suchfeld = new QLineEdit(this);
    suchfeld->setPlaceholderText(t("Markt oder Betrieb suchen …"));
    filterreihe->addWidget(suchfeld, 1);
    filterwahl = new QComboBox(this);
    filterwahl->addItem(t("Alle Ergebnisse"), QStringLiteral("alle"));
    filterwahl->addItem(t("Nur Preisfunde"), QStringLiteral("preis"));
    filterwahl->addItem(t("Nur Prüfbedarf"), QStringLiteral("pruefen"));
    filterwahl->addItem(t("Nur Dropdown-Märkte"), QStringLiteral("dropdown"));
    filterwahl->setCurrentIndex(0);
    theme::klappliste_einrichten({filterwahl});
    filterreihe->addWidget(filterwahl);
    schicht->addLayout(filterreihe);

    const int zeilen = int(_kandidaten.size());
    tabelle = new QTableWidget(zeilen, SPALTEN, this);
    tabelle->setHorizontalHeaderLabels(
        {t("Markt / Betrieb"), t("Erkannter Preis"), t("Status"), t("Quelle"), t("Nachweis")});
    tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->setSortingEnabled(false);
    tabelle->verticalHeader()->hide();
    // Plain items: market names, prices and evidence from shop pages are shown as they are.
    for (int zeile = 0; zeile < zeilen; ++zeile) {
        const Json& fund = _kandidaten[std::size_t(zeile)];
        const QStringList texte = zellen(fund);
        for (int spalte = 0; spalte < SPALTEN; ++spalte) {
            auto* eintrag = new QTableWidgetItem(texte[spalte]);
            if (spalte == 0) {
                eintrag->setData(Qt::UserRole, basis::json_qtext(fund, basis::JsonStil::kompakt));
                eintrag->setData(INDEX_ROLLE, zeile);
            }
            tabelle->setItem(zeile, spalte, eintrag);
        }
    }
    for (int spalte = 0; spalte < SPALTEN - 1; ++spalte)
        tabelle->horizontalHeader()->setSectionResizeMode(spalte, QHeaderView::ResizeToContents);
    tabelle->horizontalHeader()->setSectionResizeMode(SPALTEN - 1, QHeaderView::Stretch);
    schicht->addWidget(tabelle, 1);

    zusammenfassung_label = textlabel(zusammenfassung(_kandidaten, lauf), this);
    schicht->addWidget(zusammenfassung_label);

    const QString grund = haeufigster_grund(lauf.auto_fehler);
    if (!grund.isEmpty()) {
        warnung = textlabel(grund, this);
        warnung->setProperty("rolle", QStringLiteral("warnung"));
        schicht->addWidget(warnung);
    }

    auto* knopfreihe = new QHBoxLayout;
    btn_suchen = new QPushButton(t("Neue Produktadresse suchen …"), this);
    knopfreihe->addWidget(btn_suchen);
    knopfreihe->addStretch(1);
    btn_schliessen = new QPushButton(t("Ohne Änderung schließen"), this);
    knopfreihe->addWidget(btn_schliessen);
    btn_zuweisen = new QPushButton(t("Gewählten Markt zuweisen"), this);
    btn_zuweisen->setProperty("klasse", QStringLiteral("hauptaktion"));
    // The theme styles main actions by this role.
    btn_zuweisen->setProperty("rolle", QStringLiteral("haupt"));
    btn_zuweisen->setEnabled(false);
    knopfreihe->addWidget(btn_zuweisen);
    schicht->addLayout(knopfreihe);
    // Return while typing a filter must not close the dialog through a button the user did
    // not press (a new address search, or a market assigned by accident).
    for (QPushButton* knopf : {btn_suchen, btn_schliessen, btn_zuweisen}) {
        knopf->setAutoDefault(false);
        knopf->setDefault(false);
    }
    suchfeld->setFocus();

    connect(suchfeld, &QLineEdit::textChanged, this,
            basis::geschuetzt_als("MarktErgebnisDialog.filtern", [this](const QString&) { filtern(); }));
    connect(filterwahl, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_als("MarktErgebnisDialog.filtern", [this](int) { filtern(); }));
    connect(tabelle, &QTableWidget::itemSelectionChanged, this,
            basis::geschuetzt_ohne_argumente("MarktErgebnisDialog.auswahl_aktualisieren",
                                             [this] { auswahl_aktualisieren(); }));
    connect(tabelle, &QTableWidget::itemDoubleClicked, this,
            basis::geschuetzt_als("MarktErgebnisDialog.gewaehlt", [this](QTableWidgetItem*) { gewaehlt(); }));
    connect(btn_zuweisen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("MarktErgebnisDialog.gewaehlt", [this] { gewaehlt(); }));
    connect(btn_suchen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("MarktErgebnisDialog.suche_starten", [this] { suche_starten(); }));
    connect(btn_schliessen, &QPushButton::clicked, this, &QDialog::reject);

    // All rows start visible; selecting the first enables the assign button.
    if (zeilen > 0) tabelle->selectRow(0);
}

Json MarktErgebnisDialog::kandidat(int zeile) const {
    const QTableWidgetItem* erster = tabelle->item(zeile, 0);
    if (!erster) return Json::object();
    bool ok = false;
    const int index = erster->data(INDEX_ROLLE).toInt(&ok);
    if (ok && index >= 0 && index < int(_kandidaten.size())) return _kandidaten[std::size_t(index)];
    const std::optional<Json> gelesen = basis::json_versuchen(erster->data(Qt::UserRole).toString().toStdString());
    return gelesen && gelesen->is_object() ? *gelesen : Json::object();
}

void MarktErgebnisDialog::filtern() {
    const QString suche = basis::falten(basis::trimmen(suchfeld->text()));
    QString modus = filterwahl->currentData().toString();
    if (modus.isEmpty()) modus = QStringLiteral("alle");
    // The list-pass source labels as this interface shows them: a translation need not say
    // "dropdown".
    const QString dropdown_markt = t("Dropdown-Markt");
    const QString dropdown_bestaetigt = t("Gespeichert + Dropdown bestätigt");

    for (int zeile = 0; zeile < tabelle->rowCount(); ++zeile) {
        const Json fund = kandidat(zeile);
        QStringList texte;
        for (int spalte = 0; spalte < tabelle->columnCount(); ++spalte) {
            const QTableWidgetItem* eintrag = tabelle->item(zeile, spalte);
            texte << (eintrag ? eintrag->text() : QString());
        }
        bool passt = suche.isEmpty() || basis::falten(texte.join(QLatin1Char(' '))).contains(suche);
        if (modus == QLatin1String("preis")) {
            passt = passt && wahr(fund, "verfuegbar");
        } else if (modus == QLatin1String("pruefen")) {
            passt = passt && !wahr(fund, "verfuegbar");
        } else if (modus == QLatin1String("dropdown")) {
            const QString quelle = feld(fund, "quelle");
            passt = passt
                    && (basis::falten(quelle).contains(QLatin1String("dropdown")) || quelle == dropdown_markt
                        || quelle == dropdown_bestaetigt);
        }
        tabelle->setRowHidden(zeile, !passt);
    }
}

// The selection model, not the view's selected items: those leave out rows the filter hides,
// and a hidden selected row stays the choice.
void MarktErgebnisDialog::auswahl_aktualisieren() {
    btn_zuweisen->setEnabled(!tabelle->selectionModel()->selectedRows().isEmpty());
}

void MarktErgebnisDialog::gewaehlt() {
    const QModelIndexList auswahl = tabelle->selectionModel()->selectedRows();
    if (auswahl.isEmpty()) return;
    _ergebnis.fund = kandidat(auswahl.first().row());
    accept();
}

void MarktErgebnisDialog::suche_starten() {
    _ergebnis.aktion = QStringLiteral("suchen");
    accept();
}

void ergebniswahl_fabrik_setzen(ErgebniswahlFabrik neu) { fabrik() = std::move(neu); }

Ergebniswahl ergebniswahl(QWidget* eltern, const Json& kandidaten, const Marktlauf& lauf) {
    if (fabrik()) return fabrik()(eltern, kandidaten, lauf);
    // On the heap and watched: the modal loop lets everything else go on, and a parent
    // closed meanwhile takes the dialog with it.
    QPointer<MarktErgebnisDialog> dialog = new MarktErgebnisDialog(kandidaten, lauf, eltern);
    dialog->exec();
    if (!dialog) return {};
    Ergebniswahl ergebnis = dialog->ergebnis();
    delete dialog.data();
    return ergebnis;
}

std::optional<Json> Marktpruefung::_marktcheck_auto_ergebnis_waehlen(const Marktlauf& lauf) {
    const Json kandidaten = marktpreis::marktvergleich_kandidaten(lauf.auto_treffer, lauf.auto_nicht_verfuegbar,
                                                                  lauf.treffer, lauf.nicht_verfuegbar);
    if (!kandidaten.is_array() || kandidaten.empty()) return std::nullopt;

    QPointer<Marktpruefung> selbst(this);
    const Ergebniswahl wahl = ergebniswahl(&_dialog, kandidaten, lauf);
    // The modal loop may have closed the article dialog, and this check with it.
    if (!selbst) return std::nullopt;

    if (wahl.aktion == QLatin1String("suchen")) {
        // Later, bound to the article dialog: it opens after the caller's step and never
        // reaches a closed dialog.
        picker::ArtikelDialog* dialog = &_dialog;
        basis::einmal(0, dialog, basis::geschuetzt_ohne_argumente("ArtikelDialog.websuche_oeffnen", [dialog] {
                          dialog->websuche_oeffnen();
                      }));
    }
    return wahl.fund;
}

}  // namespace marktpruefung
