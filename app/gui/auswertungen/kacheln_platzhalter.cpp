// Minimal tile bodies until the real tiles replace them.
#include "auswertungen/auswertungen_fenster.h"

#include <QFrame>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace auswertungen {

// Defines the same members as the full tile files, so a program can link only one of the two sets.
// The card is built and filled in one step, without a Kartenplatz or loading hint, and an
// exception from a builder passes on to the caller.
std::pair<QWidget*, int> AuswertungenFenster::_karte(const QString& titel, const QString&, int minh, Bauer bauer,
                                                     const QString& kid) {
    auto* karte = new QFrame;
    karte->setProperty("rolle", "karte");
    karte->setObjectName(kid.isEmpty() ? QStringLiteral("karte") : QStringLiteral("karte_") + kid);
    auto* spalte = new QVBoxLayout(karte);
    auto* kopf = new QLabel(titel, karte);
    kopf->setTextFormat(Qt::PlainText);
    spalte->addWidget(kopf);
    if (bauer) spalte->addWidget((this->*bauer)());
    // Read after the content is in the layout, so the hint includes it; a hint of 60 with a minh
    // of 120 gives 120.
    return {karte, std::max(minh, karte->sizeHint().height())};
}

// Empty is also what the full version returns for a tile without an explanation.
QString AuswertungenFenster::_kachel_info(const QString&) { return QString(); }
std::map<QString, QString> AuswertungenFenster::_kachel_info_texte() { return {}; }

QTableWidget* AuswertungenFenster::_tabelle(const QStringList& spalten) {
    auto* tab = new QTableWidget(0, static_cast<int>(spalten.size()));
    tab->setHorizontalHeaderLabels(spalten);
    return tab;
}

// Cells beyond the last column are skipped: with three columns, a row of five texts fills cells 0
// to 2. The alignment argument is ignored.
void AuswertungenFenster::_tab_fuellen(QTableWidget* tab, const QList<QStringList>& zeilen, int) {
    tab->setRowCount(static_cast<int>(zeilen.size()));
    for (int r = 0; r < zeilen.size(); ++r)
        for (int c = 0; c < zeilen[r].size() && c < tab->columnCount(); ++c)
            tab->setItem(r, c, new QTableWidgetItem(zeilen[r][c]));
}

// No rows still gives a table, with its header alone, so a cast to QTableWidget succeeds here even
// without data.
QWidget* AuswertungenFenster::_tab_widget(const QStringList& spalten, const QList<QStringList>& zeilen, int rechts_ab,
                                         const std::optional<QString>&, std::optional<int>) {
    QTableWidget* tab = _tabelle(spalten);
    _tab_fuellen(tab, zeilen, rechts_ab);
    return tab;
}

// Calls back directly within the click, closes no dialogs and passes an empty kennung on.
void AuswertungenFenster::_artikel_aufrufen(const QString& kennung) {
    if (_oeffnen) _oeffnen(kennung);
}

// The builders return a new empty widget and not null, because _karte puts the result into its
// layout unchecked. Each call needs its own widget, as the card takes it over.
QWidget* AuswertungenFenster::_b_artikel() { return new QWidget; }
QWidget* AuswertungenFenster::_b_quellen() { return new QWidget; }
QWidget* AuswertungenFenster::_b_abdeckung() { return new QWidget; }
QWidget* AuswertungenFenster::_b_letzter() { return new QWidget; }
QWidget* AuswertungenFenster::_b_bewegungen_kpi() { return new QWidget; }
// A dash stands for the age, whatever time is passed in.
QString AuswertungenFenster::_relativ(const QString&) { return QStringLiteral("\u2014"); }
QList<Tagespunkt> AuswertungenFenster::_veraenderungsreihe() { return {}; }
QWidget* AuswertungenFenster::_b_verlauf() { return new QWidget; }
QWidget* AuswertungenFenster::_b_datenqualitaet() { return new QWidget; }
QWidget* AuswertungenFenster::_b_quellenstatus() { return new QWidget; }
Indexreihen AuswertungenFenster::_preisindex_reihen() { return {}; }
QWidget* AuswertungenFenster::_b_preisindex() { return new QWidget; }
QWidget* AuswertungenFenster::_b_position() { return new QWidget; }
QWidget* AuswertungenFenster::_b_bereiche() { return new QWidget; }
QWidget* AuswertungenFenster::_b_top() { return new QWidget; }
QWidget* AuswertungenFenster::_b_auffaellig() { return new QWidget; }

}  // namespace auswertungen
