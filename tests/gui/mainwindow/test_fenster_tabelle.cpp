// The main window's article table set-up, its page stack and the status row with the list
// zoom and the plausibility toggle.
#include "artikelliste/artikelliste.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "leistenpruefung.h"
#include "mainwindow/hauptfenster.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"
#include "theme/farben.h"
#include "theme/statuszeile.h"
#include "vokabular/vokabular.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString FEHLT = QStringLiteral("<fehlt>");

// A part of the window by its object name; null when there is none.
template <typename T>
T* teil(const QObject& wurzel, const char* name) {
    return wurzel.findChild<T*>(QString::fromLatin1(name));
}

// Stores settings before the window opens the same database file.
void vorab_setzen(const QString& schluessel, const QString& wert) {
    db::Datenbank datenbank;
    datenbank.einstellung_setzen(schluessel, wert);
}

QStringList kopftexte(QTableWidget* tabelle) {
    QStringList texte;
    for (int i = 0; i < tabelle->columnCount(); ++i)
        texte << tabelle->model()->headerData(i, Qt::Horizontal).toString();
    return texte;
}

// The status row: the nested layout of `aufbau` that holds `meldung`.
QHBoxLayout* statusreihe(Hauptfenster& f) {
    for (int i = 0; i < teil<QVBoxLayout>(f, "aufbau")->count(); ++i)
        if (auto* reihe = qobject_cast<QHBoxLayout*>(teil<QVBoxLayout>(f, "aufbau")->itemAt(i)->layout()))
            if (reihe->indexOf(teil<QLabel>(f, "meldung")) >= 0) return reihe;
    return nullptr;
}

int position_in_aufbau(Hauptfenster& f, QObject* was) {
    auto* aufbau = teil<QVBoxLayout>(f, "aufbau");
    for (int i = 0; i < aufbau->count(); ++i) {
        QLayoutItem* eintrag = aufbau->itemAt(i);
        if (eintrag->widget() == was || eintrag->layout() == was) return i;
    }
    return -1;
}

QShortcut* kopierkuerzel(Hauptfenster& f) {
    for (auto* kuerzel : teil<tabellen::ZoomTabelle>(f, "tabelle")->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
        if (kuerzel->key() == QKeySequence(QKeySequence::Copy)) return kuerzel;
    return nullptr;
}

}  // namespace

class TestFensterTabelle : public QObject {
    Q_OBJECT

private slots:
    void tabelle_eingerichtet() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* tabelle = teil<tabellen::ZoomTabelle>(fenster, "tabelle");
        QVERIFY(tabelle);
        // The first load shows the grouped view: its columns, headed by their display names.
        QCOMPARE(tabelle->rowCount(), 0);
        QCOMPARE(tabelle->columnCount(), int(vokabular::GRUPPEN_SPALTEN().size()));
        QStringList erwartet = vokabular::GRUPPEN_SPALTEN();
        for (QString& text : erwartet) text = vokabular::GRUPPEN_ANZEIGENAMEN().wert(text, text);
        QCOMPARE(kopftexte(tabelle), erwartet);
        QCOMPARE(tabelle->selectionBehavior(), QAbstractItemView::SelectItems);
        QCOMPARE(tabelle->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(tabelle->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!tabelle->alternatingRowColors());
        QVERIFY(tabelle->showGrid());
        QVERIFY(tabelle->verticalHeader()->isHidden());
        QCOMPARE(tabelle->verticalHeader()->defaultSectionSize(), 34);
        QCOMPARE(tabelle->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(tabelle->selectedItems().isEmpty());

        auto* kopf = qobject_cast<tabellen::AuswahlKopf*>(tabelle->horizontalHeader());
        QVERIFY(kopf);
        QCOMPARE(kopf->parent(), tabelle);
        QVERIFY(kopf->sectionsClickable());
        QVERIFY(kopf->sectionsMovable());
        QVERIFY(!kopf->isFirstSectionMovable());
        QCOMPARE(kopf->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(kopf->toolTip(),
                 QStringLiteral("Auf eine Überschrift klicken wählt die ganze Spalte aus – mit Strg+C lässt sie sich "
                                "kopieren.\nRechtsklick auf die Überschrift: Spalten ein-/ausblenden oder linke Spalten "
                                "fixieren.\nRechtsklick auf eine Zeile: bearbeiten, Quelle, Markt, löschen."));
        QCOMPARE(kopf->farben(), theme::palette(false));

        auto* haken = qobject_cast<tabellen::HakenDelegate*>(tabelle->itemDelegateForColumn(vokabular::SPALTE_HAKEN));
        QVERIFY(haken);
        QCOMPARE(haken->parent(), tabelle);
        QCOMPARE(haken->farben(), theme::palette(false));
        QCOMPARE(tabelle->fokusfarbe(), QColor(theme::palette(false).at(QStringLiteral("akzent"))));

        // The column timer belongs to the article list.
        auto* takt = teil<QTimer>(fenster, "spaltentakt");
        QVERIFY(takt);
        QCOMPARE(takt->parent(), teil<QObject>(fenster, "artikelliste"));
        QVERIFY(takt->isSingleShot());
        QCOMPARE(takt->interval(), 400);
        QVERIFY(!takt->isActive());
    }

    void fixieransicht_teilt_modell_und_auswahl() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* tabelle = teil<tabellen::ZoomTabelle>(fenster, "tabelle");
        QTableView* fix = tabelle->fixieransicht;
        QVERIFY(fix);
        QCOMPARE(fix->parent(), tabelle);
        QCOMPARE(fix->objectName(), QStringLiteral("fixierteArtikelspalten"));
        QCOMPARE(fix->model(), tabelle->model());
        QCOMPARE(fix->selectionModel(), tabelle->selectionModel());
        QVERIFY(fix->isHidden());
        QCOMPARE(fix->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(fix->horizontalHeader()->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(fix->horizontalHeader()->toolTip().isEmpty());
        // Its own check boxes, coloured with the window's palette.
        auto* haken = qobject_cast<tabellen::HakenDelegate*>(fix->itemDelegateForColumn(vokabular::SPALTE_HAKEN));
        QVERIFY(haken);
        QVERIFY(haken != fenster.findChild<tabellen::ZoomTabelle*>(QStringLiteral("tabelle"))->itemDelegateForColumn(
                             vokabular::SPALTE_HAKEN));
        QCOMPARE(haken->farben(), theme::palette(false));

        // A selection made in the table is the view's selection.
        tabelle->setRowCount(2);
        tabelle->setItem(1, 3, new QTableWidgetItem(QStringLiteral("x")));
        tabelle->setCurrentCell(1, 3);
        QVERIFY(fix->selectionModel()->isSelected(fix->model()->index(1, 3)));

        tabelle->auswahl_farben_setzen(theme::palette(true));
        QCOMPARE(haken->farben(), theme::palette(true));
        QCOMPARE(tabelle->fokusfarbe(), QColor(theme::palette(true).at(QStringLiteral("akzent"))));
    }

    void seiten_im_stapel() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* stapel = teil<QStackedWidget>(fenster, "stapel");
        auto* shoptabelle = teil<QTableWidget>(fenster, "shoptabelle");
        QCOMPARE(stapel->count(), 3);
        auto* rolle = qobject_cast<QScrollArea*>(stapel->widget(0));
        QVERIFY(rolle);
        QCOMPARE(rolle->widget(), teil<QWidget>(fenster, "leer"));
        QVERIFY(rolle->widgetResizable());
        QCOMPARE(rolle->frameShape(), QFrame::NoFrame);
        QCOMPARE(rolle->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(rolle->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(stapel->widget(1), teil<tabellen::ZoomTabelle>(fenster, "tabelle"));
        QVERIFY(shoptabelle);
        QCOMPARE(stapel->widget(2), shoptabelle);
        QCOMPARE(teil<QSplitter>(fenster, "hauptteiler")->widget(0), stapel);

        QTableWidget* shops = shoptabelle;
        QCOMPARE(kopftexte(shops), vokabular::SHOP_SPALTEN());
        QCOMPARE(shops->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(shops->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(shops->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(shops->alternatingRowColors());
        QVERIFY(!shops->showGrid());
        QVERIFY(!shops->wordWrap());
        QVERIFY(shops->verticalHeader()->isHidden());
    }

    // A long message wraps inside the status row on both screens, at rest, beside a running
    // run's progress bar and after a cancel: whole on further lines, never widening the
    // window, and the list's counter, in the filter bar, stays whole.
    void lange_meldung_umbricht_data() { leistenpruefung::bildschirme(); }
    void lange_meldung_umbricht() {
        QFETCH(QSize, groesse);
        testbib::Datenordner ordner;
        leistenpruefung::laden_anlegen();
        Hauptfenster fenster(false);
        QVERIFY(leistenpruefung::zeigen(fenster, groesse));
        const QString adresse = QStringLiteral("www.gastro-einkaufsgemeinschaft-grosshandel-nord.de");
        leistenpruefung::statuszeile_pruefen(
            fenster,
            {QStringLiteral("Abfrage läuft: 705 von 30.000 Artikeln · ") + adresse + QStringLiteral(" · ") + adresse +
                 QStringLiteral("/produkte/kaffee · der Browser startet noch, die erste Seite dauert etwas länger · "
                                "ca. 705 Min. verbleibend"),
             QStringLiteral("Abfrage abgebrochen. Bereits gelesene Ergebnisse bleiben erhalten. 1.204 Preise geändert, "
                            "37 Quellen mit Problemen, 12 neue Auffälligkeiten, E-Mail-Bericht wird versendet, lokale "
                            "Sicherung erstellt, ") +
                 adresse + QStringLiteral(" meldet eine Sperrseite")});
    }

    // The retailer page at the usual screen size: every caption fits its section, and says
    // itself whole as tooltip where a user narrows the column.
    void haendlerkoepfe_lesbar_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x600") << QSize(1024, 600);
    }
    void haendlerkoepfe_lesbar() {
        QFETCH(QSize, groesse);
        testbib::Datenordner ordner;
        {
            db::Datenbank datenbank;
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = QStringLiteral("A-1");
            neu.url = QStringLiteral("https://www.shop-a.test/milch");
            datenbank.artikel_anlegen(neu);
        }
        Hauptfenster fenster(false);
        fenster.resize(groesse);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        fenster.reiter_waehlen(QStringLiteral("shops"));
        auto* shops = teil<QTableWidget>(fenster, "shoptabelle");
        QTRY_VERIFY(shops->isVisible());
        QHeaderView* kopf = shops->horizontalHeader();
        for (int i = 0; i < shops->columnCount(); ++i) {
            const QString text = shops->horizontalHeaderItem(i)->text();
            QVERIFY2(kopf->sectionSize(i) >= kopf->sectionSizeHint(i),
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(text).arg(kopf->sectionSize(i)).arg(kopf->sectionSizeHint(i))));
            QCOMPARE(shops->horizontalHeaderItem(i)->toolTip(), text);
            QCOMPARE(kopf->sectionResizeMode(i), QHeaderView::Interactive);
        }
        // Cut captions end in "…" at the right instead of losing both ends.
        QCOMPARE(kopf->textElideMode(), Qt::ElideRight);
        QVERIFY(kopf->property("kopfstil").toBool());
    }

    // A right-click on either header opens the column menu through the prompt service; the
    // article menu is not built yet and says so in the status line under its known name.
    void rechtsklicks_data() {
        QTest::addColumn<QString>("quelle");
        QTest::addColumn<bool>("spaltenmenue");
        QTest::newRow("kopf") << "kopf" << true;
        QTest::newRow("fixkopf") << "fixkopf" << true;
        QTest::newRow("tabelle") << "tabelle" << false;
        QTest::newRow("fixieransicht") << "fixieransicht" << false;
    }
    void rechtsklicks() {
        QFETCH(QString, quelle);
        QFETCH(bool, spaltenmenue);
        testbib::Datenordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        auto* tabelle = teil<tabellen::ZoomTabelle>(fenster, "tabelle");
        auto* meldung = teil<QLabel>(fenster, "meldung");
        QWidget* sender = quelle == "kopf"      ? static_cast<QWidget*>(tabelle->horizontalHeader())
                          : quelle == "fixkopf" ? tabelle->fixieransicht->horizontalHeader()
                          : quelle == "tabelle" ? static_cast<QWidget*>(tabelle)
                                                : tabelle->fixieransicht;
        QCOMPARE(meldung->text(), QStringLiteral("Bereit."));
        emit sender->customContextMenuRequested(QPoint(5, 5));
        if (spaltenmenue) {
            QCOMPARE(antworten.gefragt().size(), 1);
            QCOMPARE(antworten.gefragt().first().art, QStringLiteral("menue"));
            QVERIFY2(antworten.gefragt().first().text.contains(QStringLiteral("Angezeigte Spalten")),
                     qPrintable(antworten.gefragt().first().text));
            QCOMPARE(meldung->text(), QStringLiteral("Bereit."));
        } else {
            // The rows' article menu.
            QCOMPARE(antworten.gefragt().size(), 1);
            QCOMPARE(antworten.gefragt().first().art, QStringLiteral("menue"));
            QVERIFY2(antworten.gefragt().first().text.startsWith(QStringLiteral("Marktvergleich – Preise bei Händlern finden …|")),
                     qPrintable(antworten.gefragt().first().text));
            QVERIFY(antworten.nicht_gebaut().isEmpty());
            QCOMPARE(meldung->text(), QStringLiteral("Bereit."));
        }
    }

    void breiten_werden_verzoegert_gesichert() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* tabelle = teil<tabellen::ZoomTabelle>(fenster, "tabelle");
        auto* takt = teil<QTimer>(fenster, "spaltentakt");
        QHeaderView* kopf = tabelle->horizontalHeader();
        QVERIFY(!tabelle->breiten_werden_skaliert());

        // Widths a zoom step sets are not the user's choice.
        QSignalSpy groessen(kopf, &QHeaderView::sectionResized);
        tabelle->zoom_setzen(130);
        QVERIFY(!groessen.isEmpty());
        QVERIFY(!takt->isActive());

        kopf->resizeSection(2, kopf->sectionSize(2) + 40);
        QVERIFY(takt->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!takt->isActive(), 2000);

        // Handing out the free width when the window changes is the program's, not the user's.
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = QStringLiteral("A-1");
        neu.url = QStringLiteral("https://www.shop-a.test/milch");
        fenster.db->artikel_anlegen(neu);
        // Back to widths from the content (the drag above stored the user's).
        auto* liste = teil<artikelliste::Artikelliste>(fenster, "artikelliste");
        liste->_spaltenbreiten_zuruecksetzen();
        QVERIFY(liste->fuell_spalte());
        fenster.resize(1300, 700);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        fenster.resize(1500, 700);
        QTest::qWait(0);
        QVERIFY(!takt->isActive());
        // A column the user drags is stored, and the free width stays where the user put it.
        kopf->resizeSection(*liste->fuell_spalte(), kopf->sectionSize(*liste->fuell_spalte()) + 30);
        QVERIFY(takt->isActive());
        QVERIFY(!liste->fuell_spalte());
    }

    void erste_spalte_schaltet_alle_haken() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* tabelle = teil<tabellen::ZoomTabelle>(fenster, "tabelle");
        auto* meldung = teil<QLabel>(fenster, "meldung");
        teil<QStackedWidget>(fenster, "stapel")->setCurrentIndex(1);
        fenster.resize(1200, 800);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        QHeaderView* kopf = tabelle->horizontalHeader();
        tabelle->setRowCount(1);
        auto* haken = new QTableWidgetItem;
        haken->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        haken->setCheckState(Qt::Unchecked);
        tabelle->setItem(0, vokabular::SPALTE_HAKEN, haken);
        const QPoint mitte(kopf->sectionViewportPosition(0) + kopf->sectionSize(0) / 2, kopf->height() / 2);
        QTest::mousePress(kopf->viewport(), Qt::LeftButton, {}, mitte);
        QTest::mouseRelease(kopf->viewport(), Qt::LeftButton, {}, mitte);
        QCOMPARE(haken->checkState(), Qt::Checked);
        QCOMPARE(meldung->text(), QStringLiteral("Bereit."));
        QVERIFY(tabelle->selectionModel()->selectedIndexes().isEmpty());
    }

    void kopierkuerzel_nur_auf_der_tabellenseite() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* stapel = teil<QStackedWidget>(fenster, "stapel");
        auto* meldung = teil<QLabel>(fenster, "meldung");
        QShortcut* kuerzel = kopierkuerzel(fenster);
        QVERIFY(kuerzel);
        QCOMPARE(kuerzel->context(), Qt::WindowShortcut);

        fenster.resize(1200, 800);
        fenster.show();
        QApplication::setActiveWindow(&fenster);
        QVERIFY(QTest::qWaitForWindowActive(&fenster));

        stapel->setCurrentIndex(0);
        QTest::keySequence(&fenster, QKeySequence(QKeySequence::Copy));
        QCOMPARE(meldung->text(), QStringLiteral("Bereit."));

        // On the table page the key copies what is selected.
        stapel->setCurrentIndex(1);
        auto* tabelle = teil<tabellen::ZoomTabelle>(fenster, "tabelle");
        tabelle->setRowCount(1);
        tabelle->setItem(0, 2, new QTableWidgetItem(QStringLiteral("Mehl")));
        tabelle->setCurrentCell(0, 2);
        QTest::keySequence(&fenster, QKeySequence(QKeySequence::Copy));
        QCOMPARE(meldung->text(),
                 QStringLiteral("1 Zeile kopiert – als Tabelle in Excel, Teams und E-Mail einfügbar."));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Mehl"));
    }

    void statusreihe_aufgebaut() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* aufbau = teil<QVBoxLayout>(fenster, "aufbau");
        auto* pruef_rolle = teil<QScrollArea>(fenster, "pruef_rolle");
        auto* laufzusammenfassung = teil<QFrame>(fenster, "laufzusammenfassung");
        auto* listenzoom = teil<QSlider>(fenster, "listenzoom");
        auto* listenzoom_text = teil<QLabel>(fenster, "listenzoom_text");
        auto* btn_plausi = teil<QPushButton>(fenster, "btn_plausi");
        auto* pruefkarte = teil<QFrame>(fenster, "pruefkarte");
        auto* zoom_speichertakt = teil<QTimer>(fenster, "zoom_speichertakt");
        QHBoxLayout* reihe = statusreihe(fenster);
        QVERIFY(reihe);
        // Last row of the window, the plausibility panel directly above it.
        QCOMPARE(position_in_aufbau(fenster, reihe), aufbau->count() - 1);
        QCOMPARE(position_in_aufbau(fenster, pruef_rolle), aufbau->count() - 2);
        if (laufzusammenfassung)
            QCOMPARE(position_in_aufbau(fenster, laufzusammenfassung), aufbau->count() - 3);

        auto* minus = fenster.findChild<QPushButton*>(QStringLiteral("zoom_minus"));
        auto* plus = fenster.findChild<QPushButton*>(QStringLiteral("zoom_plus"));
        QVERIFY(minus && plus);
        QCOMPARE(reihe->count(), 9);
        QCOMPARE(reihe->itemAt(0)->widget(), teil<QLabel>(fenster, "meldung"));
        QCOMPARE(reihe->stretch(0), 1);
        QCOMPARE(reihe->itemAt(1)->widget(), teil<QProgressBar>(fenster, "balken"));
        QVERIFY(reihe->itemAt(2)->spacerItem());
        QCOMPARE(reihe->itemAt(2)->sizeHint().width(), 8);
        QCOMPARE(reihe->itemAt(3)->widget(), minus);
        QCOMPARE(reihe->itemAt(4)->widget(), listenzoom);
        QCOMPARE(reihe->itemAt(5)->widget(), plus);
        QCOMPARE(reihe->itemAt(6)->widget(), listenzoom_text);
        QVERIFY(reihe->itemAt(7)->spacerItem());
        QCOMPARE(reihe->itemAt(7)->sizeHint().width(), 12);
        QCOMPARE(reihe->itemAt(8)->widget(), btn_plausi);

        QLabel* meldung = teil<QLabel>(fenster, "meldung");
        QCOMPARE(meldung->text(), QStringLiteral("Bereit."));
        QCOMPARE(meldung->property("rolle").toString(), QStringLiteral("hinweis"));
        QCOMPARE(meldung->textFormat(), Qt::PlainText);
        // A long message wraps and asks for no width of its own.
        QVERIFY(meldung->wordWrap());
        QVERIFY(meldung->hasHeightForWidth());
        QCOMPARE(meldung->minimumWidth(), 0);
        QCOMPARE(meldung->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        QCOMPARE(meldung->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);

        QProgressBar* balken = teil<QProgressBar>(fenster, "balken");
        QVERIFY(balken->isHidden());
        QVERIFY(!balken->isTextVisible());
        QCOMPARE(balken->minimumWidth(), 140);
        QCOMPARE(balken->maximumWidth(), 220);
        QCOMPARE(balken->accessibleName(), QStringLiteral("Fortschritt der Preisabfrage"));

        for (auto [knopf, text, tipp] : {std::tuple{minus, QStringLiteral("\u2212"), QStringLiteral("Artikelliste verkleinern")},
                                         std::tuple{plus, QStringLiteral("+"), QStringLiteral("Artikelliste vergrößern")}}) {
            QCOMPARE(knopf->text(), text);
            QCOMPARE(knopf->toolTip(), tipp);
            QCOMPARE(knopf->property("rolle").toString(), QStringLiteral("zoomknopf"));
            QCOMPARE(knopf->minimumSize(), QSize(20, 20));
            QCOMPARE(knopf->maximumSize(), QSize(20, 20));
        }

        QSlider* zoom = listenzoom;
        QCOMPARE(zoom->orientation(), Qt::Horizontal);
        QCOMPARE(zoom->minimum(), 70);
        QCOMPARE(zoom->maximum(), 160);
        QCOMPARE(zoom->singleStep(), 10);
        QCOMPARE(zoom->pageStep(), 10);
        QCOMPARE(zoom->minimumWidth(), 84);
        QCOMPARE(zoom->maximumWidth(), 84);
        QCOMPARE(zoom->toolTip(), QStringLiteral("Größe der Artikelliste. Funktioniert auch mit Strg + Mausrad."));

        QCOMPARE(listenzoom_text->property("rolle").toString(), QStringLiteral("hinweis"));
        // Room for the widest value: a full status row never cuts it.
        QVERIFY(listenzoom_text->minimumWidth() >= listenzoom_text->fontMetrics().horizontalAdvance(QStringLiteral("160 %")));
        QCOMPARE(listenzoom_text->alignment(), Qt::AlignRight | Qt::AlignVCenter);

        QPushButton* plausi = btn_plausi;
        QCOMPARE(plausi->text(), QStringLiteral("▴ Plausibilität"));
        QCOMPARE(plausi->toolTip(),
                 QStringLiteral("Plausibilitätsprüfung ein-/ausklappen (Auffälligkeiten über alle Artikel)."));
        QVERIFY(plausi->isFlat());
        QVERIFY(plausi->isCheckable());
        QVERIFY(!plausi->isChecked());
        QCOMPARE(plausi->cursor().shape(), Qt::PointingHandCursor);

        QScrollArea* rolle = pruef_rolle;
        QVERIFY(rolle->isHidden());
        QCOMPARE(rolle->maximumHeight(), 230);
        QVERIFY(rolle->widgetResizable());
        QCOMPARE(rolle->frameShape(), QFrame::NoFrame);
        QVERIFY(pruefkarte);
        QCOMPARE(rolle->widget(), pruefkarte);

        QVERIFY(zoom_speichertakt);
        QCOMPARE(zoom_speichertakt->parent(), &fenster);
        QVERIFY(zoom_speichertakt->isSingleShot());
        QCOMPARE(zoom_speichertakt->interval(), 300);
        QVERIFY(!zoom_speichertakt->isActive());
    }

    void lange_meldung_verbreitert_nichts() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        const int vorher = fenster.minimumSizeHint().width();
        teil<QLabel>(fenster, "meldung")->setText(QString(2000, QLatin1Char('x')) + QStringLiteral(" <b>kein Markup</b>"));
        QCOMPARE(fenster.minimumSizeHint().width(), vorher);
    }

    void startzoom_data() {
        QTest::addColumn<std::optional<QString>>("gespeichert");
        QTest::addColumn<int>("zoom");
        QTest::newRow("Grundwert") << std::optional<QString>{} << 100;
        QTest::newRow("120") << std::optional<QString>("120") << 120;
        QTest::newRow("125 halb gerade") << std::optional<QString>("125") << 120;
        QTest::newRow("135 halb gerade") << std::optional<QString>("135") << 140;
        QTest::newRow("115 halb gerade") << std::optional<QString>("115") << 120;
        QTest::newRow("99") << std::optional<QString>("99") << 100;
        QTest::newRow("65") << std::optional<QString>("65") << 70;
        QTest::newRow("1000") << std::optional<QString>("1000") << 160;
        QTest::newRow("riesig") << std::optional<QString>("99999999999999999999999") << 160;
        QTest::newRow("-40") << std::optional<QString>("-40") << 70;
        QTest::newRow("mit Leerraum") << std::optional<QString>(" 130\t") << 130;
        QTest::newRow("Plus") << std::optional<QString>("+150") << 150;
        QTest::newRow("Buchstaben") << std::optional<QString>("gross") << 100;
        QTest::newRow("leer") << std::optional<QString>("") << 100;
        QTest::newRow("Dezimal") << std::optional<QString>("12.5") << 100;
    }
    void startzoom() {
        QFETCH(std::optional<QString>, gespeichert);
        QFETCH(int, zoom);
        testbib::Datenordner ordner;
        if (gespeichert) vorab_setzen(QStringLiteral("listen_zoom"), *gespeichert);
        Hauptfenster fenster(false);
        QCOMPARE(teil<QSlider>(fenster, "listenzoom")->value(), zoom);
        QCOMPARE(teil<tabellen::ZoomTabelle>(fenster, "tabelle")->zoom(), zoom);
        QCOMPARE(teil<QLabel>(fenster, "listenzoom_text")->text(), QString::number(zoom) + QStringLiteral(" %"));
        // Construction writes nothing back (a new database holds "100").
        QVERIFY(!teil<QTimer>(fenster, "zoom_speichertakt")->isActive());
        QCOMPARE(fenster.db->einstellung(QStringLiteral("listen_zoom"), FEHLT), gespeichert.value_or(QStringLiteral("100")));
    }

    void listenzoom_setzen_data() {
        QTest::addColumn<int>("eingabe");
        QTest::addColumn<int>("zoom");
        QTest::newRow("gleich") << 100 << 100;
        QTest::newRow("130") << 130 << 130;
        QTest::newRow("125 gerastet") << 125 << 120;
        QTest::newRow("145 gerastet") << 145 << 140;
        QTest::newRow("unter 70") << 40 << 70;
        QTest::newRow("über 160") << 300 << 160;
    }
    void listenzoom_setzen() {
        QFETCH(int, eingabe);
        QFETCH(int, zoom);
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* listenzoom = teil<QSlider>(fenster, "listenzoom");
        // As the slider reports a value, also one it cannot hold or already holds.
        emit listenzoom->valueChanged(eingabe);
        QCOMPARE(listenzoom->value(), zoom);
        QCOMPARE(teil<tabellen::ZoomTabelle>(fenster, "tabelle")->zoom(), zoom);
        QCOMPARE(teil<QLabel>(fenster, "listenzoom_text")->text(), QString::number(zoom) + QStringLiteral(" %"));
        QVERIFY(teil<QTimer>(fenster, "zoom_speichertakt")->isActive());
    }

    void zoom_wird_einmal_gesichert() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* listenzoom = teil<QSlider>(fenster, "listenzoom");
        auto* zoom_speichertakt = teil<QTimer>(fenster, "zoom_speichertakt");
        for (int wert : {110, 120, 130}) listenzoom->setValue(wert);
        QCOMPARE(teil<tabellen::ZoomTabelle>(fenster, "tabelle")->zoom(), 130);
        QCOMPARE(fenster.db->einstellung(QStringLiteral("listen_zoom"), FEHLT), QStringLiteral("100"));
        QTRY_COMPARE_WITH_TIMEOUT(fenster.db->einstellung(QStringLiteral("listen_zoom"), FEHLT), QStringLiteral("130"),
                                  2000);
        QVERIFY(!zoom_speichertakt->isActive());

        // At the upper end the slider does not move, so nothing is applied or stored again.
        listenzoom->setValue(160);
        QTRY_VERIFY_WITH_TIMEOUT(!zoom_speichertakt->isActive(), 2000);
        listenzoom->setValue(listenzoom->value() + 10);
        QCOMPARE(listenzoom->value(), 160);
        QVERIFY(!zoom_speichertakt->isActive());
    }

    void plausi_umschalten_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::addColumn<int>("warnungen");
        QTest::addColumn<bool>("an");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hervorgehoben");
        QTest::newRow("zu, keine") << false << 0 << false << "▴ Plausibilität" << false;
        QTest::newRow("auf, keine") << false << 0 << true << "▾ Plausibilität" << false;
        QTest::newRow("zu, drei") << false << 3 << false << "▴ Plausibilität  (3)" << true;
        QTest::newRow("auf, drei") << false << 3 << true << "▾ Plausibilität  (3)" << false;
        QTest::newRow("dunkel zu, eine") << true << 1 << false << "▴ Plausibilität  (1)" << true;
    }
    void plausi_umschalten() {
        QFETCH(bool, dunkel);
        QFETCH(int, warnungen);
        QFETCH(bool, an);
        QFETCH(QString, text);
        QFETCH(bool, hervorgehoben);
        testbib::Datenordner ordner;
        if (dunkel) vorab_setzen(QStringLiteral("thema"), QStringLiteral("dunkel"));
        Hauptfenster fenster(false);
        auto* btn_plausi = teil<QPushButton>(fenster, "btn_plausi");
        // The detail pane reports the number of warnings among its findings.
        emit teil<detailbereich::Detailbereich>(fenster, "detailspalte")->warnungen_gezaehlt(warnungen);
        // Through the toggle's signal, ending in the wanted state.
        btn_plausi->setChecked(!an);
        btn_plausi->setChecked(an);
        QCOMPARE(btn_plausi->text(), text);
        QCOMPARE(teil<QScrollArea>(fenster, "pruef_rolle")->isHidden(), !an);
        const QString warnfarbe = theme::palette(dunkel).at(QStringLiteral("warnung"));
        QCOMPARE(btn_plausi->styleSheet(),
                 hervorgehoben ? QStringLiteral("color: %1; font-weight: 600;").arg(warnfarbe) : QString());
    }
};

QTEST_MAIN(TestFensterTabelle)
#include "test_fenster_tabelle.moc"
