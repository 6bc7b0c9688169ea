// The import window: its start state, the preview of a chosen CSV or workbook (cells, gray
// skip statuses, summary, hint, import button), the update option, the refusals of a file,
// and the import run through the article command with its undo step.
#include "importdialog/importdialog.h"

#include "artikelbefehle/artikelbefehle.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "rueckgaengig/schrittverlauf.h"

#include "bib/antworten.h"
#include "bib/sichtbar.h"
#include "bib/sprache.h"
#include "kern/importieren/importdaten.h"
#include "importieren/leser.h"
#include "importieren/spalten.h"

#include "theme/farben.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

using importieren::Importeintrag;
using importtest::s;

namespace {

int zeilen(const QTableView* tabelle) { return tabelle->model()->rowCount(); }
int spalten(const QTableView* tabelle) { return tabelle->model()->columnCount(); }
QString kopf(const QTableView* tabelle, int c) {
    return tabelle->model()->headerData(c, Qt::Horizontal).toString();
}
QVariant zelle(const QTableView* tabelle, int r, int c, int rolle = Qt::DisplayRole) {
    return tabelle->model()->index(r, c).data(rolle);
}

QString zeile(const QTableView* tabelle, int r) {
    QStringList zellen;
    for (int c = 0; c < spalten(tabelle); ++c) {
        const QVariant wert = zelle(tabelle, r, c);
        zellen << (wert.isValid() ? wert.toString() : s("<leer>"));
    }
    return zellen.join(u'|');
}

// Presses the import button and waits until the run, which works its rows from the event loop,
// has ended (done, or failed with the dialog open).
void importieren_und_warten(importdialog::ImportDialog& d) {
    // The button comes on once the undo step has been read beside the window.
    if (!QTest::qWaitFor([&d] { return !d.bereitet_vor(); }, 60000)) qFatal("Der Schritt wird nicht fertig");
    d.btn_import->click();
    if (!QTest::qWaitFor([&d] { return !d.schreibt(); }, 120000)) qFatal("Der Import endet nicht");
}

// Sets the update option and waits until the preview built for it is shown.
void umschalten(importdialog::ImportDialog& d, bool an) {
    QSignalSpy fertig(&d, &importdialog::ImportDialog::vorschau_fertig);
    d.opt_aktualisieren->setChecked(an);
    if (d.baut() && !fertig.wait(60000)) qFatal("Die Vorschau wird nicht fertig");
}

// Every field of an entry in one line, so that two lists of entries compare row by row.
QString eintrag_text(const Importeintrag& e) {
    auto zahl = [](const std::optional<double>& z) { return z ? QString::number(*z, 'g', 17) : s("-"); };
    auto text = [](const std::optional<QString>& t) { return t ? *t : s("-"); };
    QStringList staffel;
    for (const auto& [menge, preis] : e.eigene_staffel) staffel << QString::number(menge) + u'@' + QString::number(preis, 'g', 17);
    return QStringList{e.eigene_nummer, e.url, e.bereich, e.bezeichnung, zahl(e.eigener_preis), text(e.vk_preisbasis),
                       zahl(e.mwst_satz), text(e.quell_preisbasis), QString::number(e.hat_vk_preisbasis),
                       QString::number(e.hat_mwst_satz), QString::number(e.hat_quell_preisbasis),
                       QString::number(e.hat_bereich), e.notiz, e.ean, e.marke, e.hersteller_nr, e.inhalt,
                       e.wichtig ? QString::number(*e.wichtig) : s("-"), staffel.join(u','), e.import_fehler.join(u'/'),
                       e.status, e.vorhanden_id ? QString::number(*e.vorhanden_id) : s("-"),
                       QString::number(e.verlauf_zuruecksetzen)}
        .join(u'|');
}
QStringList eintraege_text(const std::vector<Importeintrag>& eintraege) {
    QStringList zeilen;
    for (const Importeintrag& e : eintraege) zeilen << eintrag_text(e);
    return zeilen;
}

// A large table as users have it, over `gespeichert` sources G-0 ... stored at
// www.shop-g.test/p/<i>: row i cycles through a stored source at its page, a stored number at
// another page of its retailer, a stored number at a further retailer, a new number, a second
// row of an earlier number and retailer in other letter case, a bad price basis, a row without
// address and one with an address that is no web address; prices as people type them.
QByteArray grosse_tabelle(int zeilen, int gespeichert) {
    QByteArray csv = "Artikelnummer;URL;Bezeichnung;Bereich;VK;VK-Preisbasis;MwSt. %;Staffelmenge 1;Staffelpreis 1\n";
    for (int i = 0; i < zeilen; ++i) {
        const QByteArray g = QByteArray::number((i / 8 * 2 + (i % 8 == 1)) % gespeichert), n = QByteArray::number(i);
        const QByteArray preis = QByteArray::number(i % 97) + "," + QByteArray::number(10 + i % 90) + (i % 3 ? " €" : "");
        switch (i % 8) {
        case 0: csv += "G-" + g + ";https://www.shop-g.test/p/" + g + ";Name " + n + ";Bereich;" + preis + ";netto;7;;\n"; break;
        case 1: csv += "G-" + g + ";www.shop-g.test/neu/" + n + ";;;" + preis + ";;;10;" + preis + "\n"; break;
        case 2: csv += "G-" + g + ";https://www.shop-h.test/p/" + n + ";;;;;;;\n"; break;
        case 3: csv += "N-" + n + ";https://www.shop-h.test/n/" + n + ";Neu " + n + ";;" + preis + ";brutto;19;;\n"; break;
        case 4: csv += "n-" + QByteArray::number(i - 1) + ";https://www.shop-h.test/n/x" + n + ";;;;;;;\n"; break;
        case 5: csv += "B-" + n + ";https://www.shop-h.test/b/" + n + ";;;;irgendwie;;;\n"; break;
        case 6: csv += "O-" + n + ";;;;" + preis + ";;;;\n"; break;
        default: csv += "F-" + n + ";ftp://www.shop-h.test/f/" + n + ";;;;;;;\n"; break;
        }
    }
    return csv;
}

// Stores the sources of grosse_tabelle().
void gespeicherte_anlegen(db::Datenbank& db, int gespeichert) {
    db::Arbeitseinheit einheit(db.con);
    for (int i = 0; i < gespeichert; ++i) {
        db::Datenbank::NeuerArtikel a;
        a.eigene_nummer = s("G-%1").arg(i);
        a.url = s("https://www.shop-g.test/p/%1").arg(i);
        db.artikel_anlegen(a);
    }
    einheit.abschliessen();
}

bool grau(const QTableView* tabelle, int r, int c) {
    return zelle(tabelle, r, c, Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::gray);
}

struct Fenster {
    importtest::Bestand bestand;
    testbib::Antworten antworten;
    QTemporaryDir ordner;
    std::unique_ptr<importdialog::ImportDialog> dialog = std::make_unique<importdialog::ImportDialog>(*bestand.db);

    QString datei(const QString& name, const QByteArray& inhalt) {
        const QString pfad = ordner.filePath(name);
        QFile f(pfad);
        if (!f.open(QIODevice::WriteOnly)) qFatal("Testdatei lässt sich nicht schreiben");
        f.write(inhalt);
        return pfad;
    }
    // Chooses `pfad` in the (scripted) file dialog and waits until the window has handled it.
    bool waehlen(const QString& pfad) {
        antworten.datei(pfad);
        QSignalSpy fertig(dialog.get(), &importdialog::ImportDialog::datei_verarbeitet);
        dialog->btn_datei->click();
        return fertig.count() > 0 || fertig.wait(20000);
    }
};

// Headings with a purchase-price column; rows: a new article, a further source of B-1, the
// stored A-1 at its retailer with another page, a bad price basis, a number without address,
// and a duplicate of the first row in other letter case.
const QByteArray CSV = QByteArray(
    "Artikelnummer;URL;Bezeichnung;Bereich;VK;VK-Preisbasis;MwSt. %;EK\n"
    "N-1;www.shop-c.test/n1;Neu;;12,5;;;3\n"
    "B-1;https://www.shop-c.test/b1;;Werkzeug;0;netto;7;\n"
    "A-1;https://www.shop-a.test/anders;Schraube neu;;;;;\n"
    "X-1;https://www.shop-c.test/x;;;;auto;;\n"
    "Y-1;;;;;;;\n"
    "n-1;https://www.shop-c.test/n1b;;;;;;\n");

// The table above with ten rows of long addresses, names and areas, which no narrow column
// holds.
QByteArray mit_langen_zeilen() {
    QByteArray csv = CSV;
    for (int i = 0; i < 10; ++i)
        csv += "L-" + QByteArray::number(i) + ";https://www.shop-c.test/werkzeug/akkuschrauber/zubehoer/" +
               QByteArray::number(i) +
               ";Eine sehr lange Bezeichnung eines Artikels, die in keine schmale Spalte passt;"
               "Werkzeug und Zubehör für Haus und Garten;;auto;;\n";
    return csv;
}

// The article command with a real undo history and the dialog from the factory, run by a
// script in place of the user.
struct Befehl {
    Fenster fenster;
    std::unique_ptr<rueckgaengig::Schrittverlauf> verlauf =
        std::make_unique<rueckgaengig::Schrittverlauf>(*fenster.bestand.db);
    QStringList meldungen;
    QStringList beschreibungen;
    int abgeschlossen = 0;
    int verworfen = 0;
    int aufgenommen = 0;
    int geladen = 0;
    int nebenher_geladen = 0;
    std::function<int(importdialog::ImportDialog&)> ablauf;
    std::unique_ptr<artikelbefehle::Artikelbefehle> befehle;

    // `nebenher`: the window's reload that reads beside it is at hand, as in the program.
    explicit Befehl(bool nebenher = false) {
        artikelbefehle::Artikelbefehle::Dienste d;
        d.melden = [this](const QString& t) { meldungen << t; };
        d.schritt_merken = [this](const QString& beschreibung, const std::optional<QList<qint64>>& ids, bool alle,
                                  bool mit_vorlagen, bool nur_artikel) {
            beschreibungen << beschreibung;
            return verlauf->merken(beschreibung, ids, alle, mit_vorlagen, nur_artikel);
        };
        d.schritt_abschliessen = [this](const rueckgaengig::Eintrag& e) {
            ++abgeschlossen;
            verlauf->abschliessen(e);
        };
        d.schritt_verwerfen = [this](const rueckgaengig::Eintrag&) { ++verworfen; };
        // As the program: the step is read on the dialog's worker and put on the history when
        // the import starts.
        d.schritt_aufnehmen = [this](const rueckgaengig::Eintrag& e) {
            beschreibungen << QString::fromStdString((*e)["beschreibung"].get<std::string>());
            ++aufgenommen;
            verlauf->aufnehmen(e);
        };
        d.tabelle_laden = [this] { ++geladen; };
        if (nebenher) d.tabelle_laden_nebenher = [this] { ++nebenher_geladen; };
        d.importdialog = [this] { return new importdialog::ImportDialog(*fenster.bestand.db); };
        d.modal_ausfuehren = [this](QDialog& dialog) { return ablauf(static_cast<importdialog::ImportDialog&>(dialog)); };
        befehle = std::make_unique<artikelbefehle::Artikelbefehle>(*fenster.bestand.db, std::move(d));
    }
    // Runs the command on `pfad` with updates switched on and the import button pressed.
    void mit_aktualisierung_importieren(const QString& pfad) {
        ablauf = [pfad](importdialog::ImportDialog& d) {
            d.datei_laden(pfad);
            QSignalSpy fertig(&d, &importdialog::ImportDialog::datei_verarbeitet);
            if (d.liest() && !fertig.wait(20000)) return int(QDialog::Rejected);
            umschalten(d, true);
            importieren_und_warten(d);
            return d.result();
        };
        befehle->artikel_importieren();
    }
};

}  // namespace

class TestImportdialog : public QObject {
    Q_OBJECT

private slots:
    void startzustand() {
        Fenster f;
        auto* d = f.dialog.get();
        QCOMPARE(d->windowTitle(), s("Artikel importieren"));
        QCOMPARE(zeilen(d->tabelle), 0);
        QCOMPARE(spalten(d->tabelle), 9);
        QCOMPARE(kopf(d->tabelle, 4), s("VK-Basis"));
        QCOMPARE(kopf(d->tabelle, 8), s("Status"));
        // A title cut for the address is named whole by its tool tip.
        for (int c = 0; c < 9; ++c)
            QCOMPARE(d->tabelle->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(), kopf(d->tabelle, c));
        QCOMPARE(d->tabelle->horizontalHeader()->sectionResizeMode(7), QHeaderView::Stretch);
        QCOMPARE(d->dateiname->text(), s("Noch keine Datei gewählt."));
        QCOMPARE(d->status->text(), s("Bitte zuerst eine Datei auswählen."));
        QVERIFY(!d->btn_import->isEnabled());
        QVERIFY(!d->opt_aktualisieren->isChecked());
        QVERIFY(d->opt_vorlage->isChecked());
        QCOMPARE(d->profilwahl->count(), 1);
        QCOMPARE(d->profilwahl->currentData().toString(), s("Standard"));
        QCOMPARE(d->btn_import->property("rolle").toString(), s("haupt"));
        // No file yet: the option changes nothing.
        d->opt_aktualisieren->setChecked(true);
        QCOMPARE(zeilen(d->tabelle), 0);
        QCOMPARE(d->status->text(), s("Bitte zuerst eine Datei auswählen."));
        // The tour's targets are the dialog's widgets, the disabled import button included.
        const auto schritte = d->_tour_schritte();
        QCOMPARE(int(schritte.size()), 4);
        QCOMPARE(schritte[0].ziel(), static_cast<QWidget*>(d->btn_datei));
        QCOMPARE(schritte[3].ziel(), static_cast<QWidget*>(d->btn_import));
        QVERIFY(!schritte[1].text.contains(s("du ")));
    }

    // The template command: the save dialog's answer gets its ending, the file is written and
    // reads back as an import table; a cancelled dialog writes nothing, a missing folder says so.
    void vorlage_erstellen_data() {
        QTest::addColumn<QString>("antwort");   // relative to the test folder; "-" cancels
        QTest::addColumn<QString>("erwartet");  // the file written, empty for none
        QTest::newRow("Endung angehängt") << s("vorlage") << s("vorlage.xlsx");
        QTest::newRow("Endung in Großbuchstaben bleibt") << s("V.XLSX") << s("V.XLSX");
        QTest::newRow(".xls wird ergänzt") << s("alt.xls") << s("alt.xls.xlsx");
        QTest::newRow("abgebrochen") << s("-") << QString();
        QTest::newRow("Ordner fehlt") << s("fehlt/vorlage.xlsx") << QString();
    }
    void vorlage_erstellen() {
        QFETCH(QString, antwort);
        QFETCH(QString, erwartet);
        Fenster f;
        f.antworten.datei(antwort == s("-") ? QString() : f.ordner.filePath(antwort));
        f.dialog->btn_vorlage->click();
        const auto& gefragt = f.antworten.gefragt();
        QVERIFY(!gefragt.isEmpty());
        QCOMPARE(gefragt[0].art, s("datei_speichern"));
        QCOMPARE(gefragt[0].titel, s("Excel-Importvorlage speichern"));
        if (antwort == s("-")) {
            QCOMPARE(gefragt.size(), 1);
            QCOMPARE(QDir(f.ordner.path()).entryList(QDir::Files), QStringList());
            return;
        }
        QCOMPARE(gefragt.size(), 2);
        if (erwartet.isEmpty()) {
            QCOMPARE(gefragt[1].meldungsart, rueckfrage::Art::kritisch);
            QCOMPARE(gefragt[1].titel, s("Vorlage konnte nicht gespeichert werden"));
            QVERIFY(!gefragt[1].text.isEmpty());
            return;
        }
        const QString pfad = f.ordner.filePath(erwartet);
        QCOMPARE(gefragt[1].meldungsart, rueckfrage::Art::information);
        QCOMPARE(gefragt[1].titel, s("Excel-Vorlage erstellt"));
        QVERIFY2(gefragt[1].text.endsWith(s("\n\n") + QDir::toNativeSeparators(pfad)), qPrintable(gefragt[1].text));
        const importieren::Tabelle tabelle = importieren::datei_lesen(pfad);
        QVERIFY(tabelle.zeilen.empty());
        QCOMPARE(int(importieren::_spalten_zuordnen(tabelle.kopf).size()), 20);
    }

    void vorschau_einer_csv_und_die_option() {
        Fenster f;
        auto* d = f.dialog.get();
        QVERIFY(f.waehlen(f.datei(s("liste.csv"), CSV)));
        QCOMPARE(f.antworten.gefragt().size(), 1);  // the file dialog only
        QCOMPARE(f.antworten.gefragt()[0].art, s("datei_oeffnen"));
        QCOMPARE(d->dateiname->text(), s("liste.csv"));
        QCOMPARE(zeilen(d->tabelle), 6);
        QCOMPARE(zeile(d->tabelle, 0), s("N-1|Neu|—|12,50|brutto|19,0|auto|https://www.shop-c.test/n1|neu"));
        QCOMPARE(zeile(d->tabelle, 1),
                 s("B-1|—|Werkzeug|0,00|netto|7,0|auto|https://www.shop-c.test/b1|neu – weitere Quelle"));
        QCOMPARE(zeile(d->tabelle, 2), s("A-1|Schraube neu|—|—|brutto|19,0|auto|https://www.shop-a.test/anders|"
                                         "Übersprungen – Händler bereits hinterlegt"));
        QCOMPARE(zeile(d->tabelle, 3), s("X-1|—|—|—|—|19,0|auto|https://www.shop-c.test/x|"
                                         "Übersprungen – Preisbasis muss netto, brutto oder automatisch sein."));
        QCOMPARE(zeile(d->tabelle, 4), s("Y-1|—|—|—|brutto|19,0|auto||Übersprungen – keine Adresse"));
        QCOMPARE(zeile(d->tabelle, 5), s("n-1|—|—|—|brutto|19,0|auto|https://www.shop-c.test/n1b|"
                                         "Übersprungen – doppelt in der Datei"));
        // Only the status cell of a skipped row is gray.
        QVERIFY(!grau(d->tabelle, 1, 8));
        QVERIFY(grau(d->tabelle, 2, 8));
        QVERIFY(!grau(d->tabelle, 2, 7));
        QCOMPARE(d->status->text(), s("2 neu, 0 zu aktualisieren, 4 übersprungen.\nEinkaufspreis (EK) wird nicht als "
                                      "eigener VK übernommen. Verwenden Sie dafür eine eigene VK-Spalte."));
        QVERIFY(d->btn_import->isEnabled());

        // The update option: only the stored source's row changes, without reading again; the
        // values the file leaves empty stay as stored, and the new page is said to start its
        // history afresh.
        umschalten(*d, true);
        QCOMPARE(zeilen(d->tabelle), 6);
        QCOMPARE(zeile(d->tabelle, 2), s("A-1|Schraube neu|—|—|— (bleibt)|— (bleibt)|— (bleibt)|"
                                         "https://www.shop-a.test/anders|wird aktualisiert – Preisverlauf wird zurückgesetzt"));
        QVERIFY(!grau(d->tabelle, 2, 8));
        QCOMPARE(zeile(d->tabelle, 0), s("N-1|Neu|—|12,50|brutto|19,0|auto|https://www.shop-c.test/n1|neu"));
        QVERIFY(d->status->text().startsWith(s("2 neu, 1 zu aktualisieren, 3 übersprungen.\n")));
        umschalten(*d, false);
        QVERIFY(d->status->text().startsWith(s("2 neu, 0 zu aktualisieren, 4 übersprungen.\n")));

        // A cancelled file dialog keeps everything (and starts no reading).
        f.antworten.datei(QString());
        d->btn_datei->click();
        QVERIFY(!d->liest());
        QCOMPARE(zeilen(d->tabelle), 6);
        QCOMPARE(d->dateiname->text(), s("liste.csv"));
        QVERIFY(d->status->text().startsWith(s("2 neu")));
    }

    // The read runs in the pool under the wait cursor; the window takes it over afterwards.
    // A small screen: the window within it, the help folded to its title, the preview with
    // rows to see and an address column that long names and reasons cannot squeeze away,
    // also under the program's style sheet (its bold header titles widen the columns).
    void kleiner_bildschirm_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::addColumn<bool>("hilfe_offen");
        QTest::addColumn<int>("zeilen");  // at least this many preview rows in view
        QTest::addColumn<bool>("stil");   // under the program's style sheet
        QTest::newRow("1024x600") << QSize(1024, 570) << false << 5 << false;
        QTest::newRow("1366x768") << QSize(1000, 720) << true << 4 << false;
        QTest::newRow("1024x600 mit stil") << QSize(1024, 570) << false << 5 << true;
        QTest::newRow("1366x768 mit stil") << QSize(1000, 720) << true << 4 << true;
    }
    void kleiner_bildschirm() {
        QFETCH(QSize, groesse);
        QFETCH(bool, hilfe_offen);
        QFETCH(int, zeilen);
        QFETCH(bool, stil);
        if (stil) theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), false);
        const auto ohne_stil = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        Fenster f;
        auto* d = f.dialog.get();
        auto* hilfe = d->findChild<QGroupBox*>();
        QVERIFY(hilfe);
        // The screen here is smaller than the full window: it starts bounded and folded.
        const QSize schirm = QGuiApplication::primaryScreen()->availableGeometry().size();
        QCOMPARE(d->size(), QSize(1000, 720).boundedTo(schirm));
        QCOMPARE(hilfe->isChecked(), schirm.height() >= 760);
        hilfe->setChecked(hilfe_offen);
        d->resize(groesse);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QVERIFY(f.waehlen(f.datei(s("liste.csv"), mit_langen_zeilen())));
        QCoreApplication::processEvents();
        if (!hilfe_offen) {
            // Folded, the box is drawn whole around its title and the file row starts below
            // its frame.
            QCOMPARE(testbib::sichtbar(hilfe), hilfe->rect());
            QVERIFY2(hilfe->height() >= hilfe->sizeHint().height(),
                     qPrintable(s("%1 px of %2").arg(hilfe->height()).arg(hilfe->sizeHint().height())));
            const int unten = hilfe->mapTo(d, QPoint(0, hilfe->height())).y();
            const int datei = d->btn_datei->mapTo(d, QPoint(0, 0)).y();
            QVERIFY2(datei >= unten, qPrintable(s("file row at %1, box ends at %2").arg(datei).arg(unten)));
        }
        QTableView* t = d->tabelle;
        // The summary's wrapped lines settle the layout in a few posted steps after the preview.
        QTRY_VERIFY2_WITH_TIMEOUT(t->viewport()->height() >= zeilen * t->rowHeight(0),
                 qPrintable(s("%1 px für Zeilen von %2 px").arg(t->viewport()->height()).arg(t->rowHeight(0))), 10000);
        // The address keeps its content's width, up to a third of the table.
        const int adresse = t->columnWidth(7);
        QVERIFY2(adresse >= std::min(static_cast<QAbstractItemView*>(t)->sizeHintForColumn(7), t->viewport()->width() / 3) - 1,
                 qPrintable(s("Adresse %1 px von %2 px").arg(adresse).arg(t->viewport()->width())));
        // The help unfolds again with its full text, the preview keeps its rows.
        hilfe->setChecked(true);
        QCoreApplication::processEvents();
        const QList<QLabel*> texte = hilfe->findChildren<QLabel*>();
        QVERIFY(!texte.isEmpty());
        for (const QLabel* l : texte) QVERIFY(l->isVisible());
        QVERIFY(t->viewport()->height() >= t->rowHeight(0));
    }

    // Long names and reasons on a small screen, under the program's style sheet (bold capitals
    // in the header): no column but the address is narrower than its title, which the header
    // centres and would cut on both sides; the table scrolls sideways instead.
    void spaltentitel_bleiben_ganz() {
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), false);
        const auto ohne_stil = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        Fenster f;
        auto* d = f.dialog.get();
        d->resize(1024, 570);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QVERIFY(f.waehlen(f.datei(s("liste.csv"), mit_langen_zeilen())));
        QCoreApplication::processEvents();
        QTableView* t = d->tabelle;
        for (int c = 0; c < spalten(t); ++c) {
            if (c == 7) continue;
            const int titel = t->horizontalHeader()->sectionSizeHint(c);
            QVERIFY2(t->columnWidth(c) >= titel, qPrintable(s("%1: %2 px, title %3 px")
                                                                .arg(kopf(t, c))
                                                                .arg(t->columnWidth(c))
                                                                .arg(titel)));
        }
        // The status is in view without scrolling; it and the name keep their texts whole up
        // to half the table, neither cut for the other; one cut even so reads whole as tool tip.
        QCOMPARE(t->horizontalScrollBar()->value(), 0);
        QCOMPARE(t->columnViewportPosition(8), 0);
        for (const int c : {8, 1}) {
            const int text = std::min(static_cast<QAbstractItemView*>(t)->sizeHintForColumn(c), t->viewport()->width() / 2);
            QVERIFY2(t->columnWidth(c) >= text - 1, qPrintable(s("%1 %2 px von %3 px")
                                                                  .arg(kopf(t, c))
                                                                  .arg(t->columnWidth(c))
                                                                  .arg(text)));
        }
        for (int r = 0; r < zeilen(t); ++r) QCOMPARE(zelle(t, r, 1, Qt::ToolTipRole), zelle(t, r, 1));
        bool uebersprungen = false;
        for (int r = 0; r < zeilen(t); ++r) {
            QCOMPARE(zelle(t, r, 8, Qt::ToolTipRole), zelle(t, r, 8));
            uebersprungen = uebersprungen || zelle(t, r, 8).toString().startsWith(s("Übersprungen – "));
        }
        QVERIFY(uebersprungen);
    }

    // Areas of a few words keep them whole beside long names, addresses and reasons, at both
    // sizes and in both languages, and the address keeps its third; an area longer than a
    // quarter of the table is cut there, not at the name's half.
    void bereich_in_der_vorschau_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QSize>("groesse");
        QTest::addColumn<QStringList>("bereiche");
        QTest::addColumn<bool>("ganz");
        const QStringList kurz{s("Tiefkühlung"), s("Öle & Fette"), s("Dry goods"), s("Obst & Gemüse")};
        for (const char* sprache : {"de", "en"})
            for (const QSize groesse : {QSize(1024, 570), QSize(1000, 720)})
                QTest::addRow("%s %dx%d", sprache, groesse.width(), groesse.height())
                    << s(sprache) << groesse << kurz << true;
        QTest::newRow("überlang") << s("de") << QSize(1024, 570)
                                  << QStringList{s("Werkzeug, Zubehör und Ersatzteile für Haus, Garten, Werkstatt und "
                                                   "Außenbereich")}
                                  << false;
    }
    void bereich_in_der_vorschau() {
        QFETCH(QString, sprache);
        QFETCH(QSize, groesse);
        QFETCH(QStringList, bereiche);
        QFETCH(bool, ganz);
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), false);
        const auto ohne_stil = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        const testbib::Sprache gewaehlt(sprache);
        QByteArray csv = CSV;
        for (int i = 0; i < 12; ++i)
            csv += "K-" + QByteArray::number(i) + ";https://www.grosshandel-fuer-die-gastronomie.test/sortiment/" +
                   QByteArray::number(i) + ";Eine sehr lange Bezeichnung eines Artikels, die in keine schmale Spalte passt;" +
                   bereiche[i % bereiche.size()].toUtf8() + ";;auto;;\n";
        Fenster f;
        auto* d = f.dialog.get();
        d->resize(groesse);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QVERIFY(f.waehlen(f.datei(s("liste.csv"), csv)));
        QCoreApplication::processEvents();
        QTableView* t = d->tabelle;
        const auto* ansicht = static_cast<QAbstractItemView*>(t);
        const int c = importdialog::SPALTE_BEREICH;
        const int breite = t->columnWidth(c), text = ansicht->sizeHintForColumn(c), viertel = t->viewport()->width() / 4;
        if (ganz) {
            QVERIFY2(breite >= text - 1, qPrintable(s("%1 px of %2 px").arg(breite).arg(text)));
        } else {
            QVERIFY(text > viertel);
            QVERIFY2(std::abs(breite - viertel) <= 16, qPrintable(s("%1 px, a quarter is %2 px").arg(breite).arg(viertel)));
        }
        // Beside it, the address still has its third of the table or more.
        QVERIFY(t->columnWidth(importdialog::SPALTE_ADRESSE) >=
                std::min(ansicht->sizeHintForColumn(importdialog::SPALTE_ADRESSE), t->viewport()->width() / 3) - 1);
    }

    // A long import shows how far it is: the bar and the status line step on while the rows
    // are written, the window is painted at each step, and the line is back after it.
    void fortschritt_beim_import() {
        Fenster f;
        auto* d = f.dialog.get();
        QByteArray inhalt = "Artikelnummer;URL\n";
        for (int i = 0; i < 250; ++i) inhalt += QStringLiteral("P-%1;https://www.shop-c.test/p%1\n").arg(i).toUtf8();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QVERIFY(f.waehlen(f.datei(s("lang.csv"), inhalt)));
        QVERIFY(!d->fortschritt->isVisible());
        QList<std::tuple<int, int, bool, QString>> schritte;
        connect(d, &importdialog::ImportDialog::fortschritt_gezeigt, d, [&](int erledigt, int gesamt) {
            schritte << std::tuple{erledigt, gesamt, d->fortschritt->isVisible(), d->status->text()};
        });
        importieren_und_warten(*d);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // 0 % to 100 %, each once.
        QCOMPARE(schritte.size(), 101);
        QCOMPARE(std::get<0>(schritte.first()), 1);
        QCOMPARE(std::get<0>(schritte.last()), 250);
        for (const auto& [erledigt, gesamt, sichtbar, text] : schritte) {
            QCOMPARE(gesamt, 250);
            QVERIFY(sichtbar);
            QCOMPARE(text, s("Zeile %1 von 250 wird übernommen …").arg(erledigt));
        }
        QVERIFY(!d->fortschritt->isVisible());
        QCOMPARE(f.bestand.db->quellen_der_nummer(s("P-249")).size(), size_t(1));
    }

    // The run holds the GUI thread: while rows are written no control may look usable, and a
    // cancel (button, Escape, the window's close) cannot end the dialog half-way. Tried at
    // the first step, in the middle and at the last.
    void kein_abbruch_waehrend_des_schreibens() {
        Fenster f;
        auto* d = f.dialog.get();
        QByteArray inhalt = "Artikelnummer;URL\n";
        for (int i = 0; i < 200; ++i) inhalt += QStringLiteral("P-%1;https://www.shop-c.test/p%1\n").arg(i).toUtf8();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QVERIFY(f.waehlen(f.datei(s("lang.csv"), inhalt)));
        QVERIFY(d->btn_abbrechen->isEnabled());
        QStringList befunde;
        QSignalSpy beendet_spy(d, &QDialog::finished);
        connect(d, &importdialog::ImportDialog::fortschritt_gezeigt, d, [&](int erledigt, int) {
            if (erledigt != 2 && erledigt != 100 && erledigt != 200) return;
            const QString stelle = QString::number(erledigt);
            if (!d->schreibt()) befunde << stelle + s(": schreibt nicht");
            for (QWidget* w : std::initializer_list<QWidget*>{d->btn_abbrechen, d->btn_import, d->btn_datei,
                                                              d->btn_vorlage, d->opt_aktualisieren, d->profilwahl})
                if (w->isEnabled()) befunde << stelle + s(": bedienbar ") + w->metaObject()->className();
            const auto beendet = [&](const char* wie) {
                if (!d->isVisible() || !beendet_spy.isEmpty()) befunde << stelle + s(": beendet durch ") + s(wie);
            };
            d->btn_abbrechen->click();
            beendet("Abbrechen");
            QTest::keyClick(d, Qt::Key_Escape);
            beendet("Escape");
            d->close();
            beendet("Schließen");
        });
        importieren_und_warten(*d);
        QVERIFY2(befunde.isEmpty(), qPrintable(befunde.join(u'\n')));
        QCOMPARE(beendet_spy.size(), 1);
        QCOMPARE(beendet_spy.first().first().toInt(), int(QDialog::Accepted));
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(!d->isVisible());
        QVERIFY(!d->schreibt());
        QCOMPARE(d->ergebnis_text.value_or(QString()), s("200 Quellen zu 200 Artikeln angelegt, 0 Quellen aktualisiert."));
        QCOMPARE(f.bestand.db->quellen_der_nummer(s("P-199")).size(), size_t(1));
        // A click that waited in the queue meets a cancel button that is still off.
        QVERIFY(!d->btn_abbrechen->isEnabled());
    }

    // A run started while the program's connection holds an open unit of work (writes of its
    // caller) joins that unit on the program's connection: a worker's own connection would
    // wait for the unit's lock and fail.
    void import_in_offener_arbeitseinheit() {
        Fenster f;
        auto* d = f.dialog.get();
        db::Datenbank& db = *f.bestand.db;
        db::Arbeitseinheit einheit(db.con);
        db.einstellung_setzen(s("vor_dem_import"), s("1"));
        QVERIFY(db.con.in_transaktion());
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QVERIFY(f.waehlen(f.datei(s("kurz.csv"), "Artikelnummer;URL\nQ-1;https://www.shop-c.test/q1\n")));
        importieren_und_warten(*d);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(d->ergebnis_text.value_or(QString()), s("1 Quelle zu 1 Artikel angelegt, 0 Quellen aktualisiert."));
        einheit.abschliessen();
        QVERIFY(!db.con.in_transaktion());
        QCOMPARE(db.quellen_der_nummer(s("Q-1")).size(), size_t(1));
        QCOMPARE(db.einstellung(s("vor_dem_import")), s("1"));
    }

    // A large table is matched on the worker, with progress in the window and the import
    // button off meanwhile; its entries are those the matching on the window's own connection
    // gives, field by field, with the update option off and on.
    void vorschau_auf_dem_arbeiter_data() {
        QTest::addColumn<bool>("aktualisieren");
        QTest::newRow("ohne Aktualisierung") << false;
        QTest::newRow("mit Aktualisierung") << true;
    }
    void vorschau_auf_dem_arbeiter() {
        QFETCH(bool, aktualisieren);
        Fenster f;
        auto* d = f.dialog.get();
        gespeicherte_anlegen(*f.bestand.db, 400);
        const QString pfad = f.datei(s("gross.csv"), grosse_tabelle(4000, 400));
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        d->opt_aktualisieren->setChecked(aktualisieren);
        // At a row of each build: the window as the user sees it meanwhile.
        std::atomic<int> gesehen{0};
        QStringList befunde;
        d->_im_bau_nach_zeile = [&](size_t n) {
            if (n != 2000) return;
            QSemaphore gezeigt;
            QMetaObject::invokeMethod(d, [&] {
                if (!d->baut()) befunde << s("baut nicht");
                if (d->btn_import->isEnabled()) befunde << s("Import bedienbar");
                if (d->btn_datei->isEnabled()) befunde << s("Dateiwahl bedienbar");
                if (!d->fortschritt->isVisible()) befunde << s("kein Fortschritt");
                if (d->status->text() != s("Die Vorschau wird aufgebaut …")) befunde << d->status->text();
                d->importieren();
                if (d->schreibt()) befunde << s("Import begonnen");
                ++gesehen;
                gezeigt.release();
            });
            gezeigt.acquire();
        };
        QList<int> schritte;
        connect(d, &importdialog::ImportDialog::vorschau_fortschritt, d, [&](int erledigt, int gesamt) {
            QCOMPARE(gesamt, 4000);
            schritte << erledigt;
        });
        QSignalSpy fertig(d, &importdialog::ImportDialog::vorschau_fertig);
        QVERIFY(f.waehlen(pfad));
        QCOMPARE(gesehen.load(), 1);
        QVERIFY2(befunde.isEmpty(), qPrintable(befunde.join(u'\n')));
        QCOMPARE(fertig.size(), 1);
        QVERIFY(!d->baut());
        QVERIFY(!d->fortschritt->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        // A step per percent, in order, up to the last row.
        QCOMPARE(schritte.size(), 101);
        QVERIFY(std::is_sorted(schritte.begin(), schritte.end()));
        QCOMPARE(schritte.last(), 4000);

        const auto annahme = importieren::datei_annehmen(importieren::datei_lesen(pfad));
        const auto erwartet = importieren::eintraege_bilden(*f.bestand.db, annahme.datei, aktualisieren);
        QCOMPARE(int(erwartet.size()), 4000);  // each row has a number
        QCOMPARE(eintraege_text(d->eintraege), eintraege_text(erwartet));
        QCOMPARE(zeilen(d->tabelle), 4000);
        // Every kind of row is there.
        int neu = 0, weitere = 0, aktualisiert = 0, vorhanden = 0, doppelt = 0;
        for (const Importeintrag& e : d->eintraege) {
            neu += e.status == importieren::STATUS_NEU;
            weitere += e.status == importieren::STATUS_WEITERE_QUELLE;
            aktualisiert += e.status == importieren::STATUS_AKTUALISIERT;
            vorhanden += e.status == importieren::STATUS_UEBERSPRUNGEN + importieren::GRUND_VORHANDEN;
            doppelt += e.status == importieren::STATUS_UEBERSPRUNGEN + importieren::GRUND_DOPPELT;
        }
        // Blocks of eight rows, two stored numbers each: the 400 stored sources are met once by
        // the first 200 blocks; the other 300 blocks repeat them, at their retailer and at the
        // further one, and every block repeats its new number.
        QCOMPARE(neu, 500);
        QCOMPARE(weitere, 200);
        QCOMPARE(doppelt, 3 * 300 + 500);
        QCOMPARE(aktualisiert + vorhanden, 400);
        QCOMPARE(aktualisiert, aktualisieren ? 400 : 0);
        QVERIFY(d->btn_import->isEnabled());
        QVERIFY(d->btn_datei->isEnabled());

        // The option flipped on the shown preview: built again on the worker, the same way.
        umschalten(*d, !aktualisieren);
        QCOMPARE(gesehen.load(), 2);
        QVERIFY2(befunde.isEmpty(), qPrintable(befunde.join(u'\n')));
        QCOMPARE(eintraege_text(d->eintraege),
                 eintraege_text(importieren::eintraege_bilden(*f.bestand.db, annahme.datei, !aktualisieren)));
        QVERIFY(d->btn_import->isEnabled());
        QVERIFY(!d->fortschritt->isVisible());
    }

    // Rows the program's own connection has written and not yet committed are seen by the
    // preview: a second connection would not see them, so the rows are matched on the window's.
    void vorschau_in_offener_arbeitseinheit() {
        Fenster f;
        auto* d = f.dialog.get();
        db::Datenbank& db = *f.bestand.db;
        db::Arbeitseinheit einheit(db.con);
        db::Datenbank::NeuerArtikel a;
        a.eigene_nummer = s("U-1");
        a.url = s("https://www.shop-c.test/u1");
        db.artikel_anlegen(a);
        QSignalSpy fertig(d, &importdialog::ImportDialog::vorschau_fertig);
        QVERIFY(f.waehlen(f.datei(s("kurz.csv"), "Artikelnummer;URL\nU-1;https://www.shop-c.test/u1\n")));
        QCOMPARE(fertig.size(), 1);
        QCOMPARE(zelle(d->tabelle, 0, importdialog::SPALTE_STATUS).toString(), s("Übersprungen – Händler bereits hinterlegt"));
        einheit.abschliessen();
    }

    // The window goes, or the program quits, while the preview is built: the worker stops at
    // its next row, nothing of it is taken over, and nothing of it arrives later.
    void schliessen_waehrend_des_aufbaus_data() {
        QTest::addColumn<QString>("wie");
        for (const char* wie : {"Abbrechen", "Escape", "Schließen", "Beenden", "Fenster weg"}) QTest::newRow(wie) << s(wie);
    }
    void schliessen_waehrend_des_aufbaus() {
        QFETCH(QString, wie);
        Fenster f;
        auto* d = f.dialog.get();
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& m) { gemeldet << m; });
        const auto ohne_melder = qScopeGuard([] { basis::fehlermelder_setzen({}); });
        gespeicherte_anlegen(*f.bestand.db, 100);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        std::atomic<size_t> letzte{0};
        std::atomic<bool> getan{false};
        d->_im_bau_nach_zeile = [&](size_t n) {
            letzte = n;
            if (n != 1500 || getan) return;
            getan = true;
            QMetaObject::invokeMethod(d, [&] {
                if (wie == s("Abbrechen")) d->btn_abbrechen->click();
                else if (wie == s("Escape")) QTest::keyClick(d, Qt::Key_Escape);
                else if (wie == s("Schließen")) d->close();
                else if (wie == s("Beenden")) d->beim_beenden();
                else f.dialog.reset();
            });
            // The worker goes on only once the window has called it off.
            while (!d->_bau_abgebrochen()) QThread::yieldCurrentThread();
        };
        QSignalSpy fertig(d, &importdialog::ImportDialog::vorschau_fertig);
        QSignalSpy verarbeitet(d, &importdialog::ImportDialog::datei_verarbeitet);
        d->datei_laden(f.datei(s("gross.csv"), grosse_tabelle(3000, 100)));
        QVERIFY(QTest::qWaitFor([&] { return getan && (!f.dialog || !d->baut()); }, 60000));
        QVERIFY(letzte <= 1501);
        QVERIFY(!QApplication::overrideCursor());
        // Queued steps and the end of the build called off change nothing, and tell nothing.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QVERIFY(f.antworten.gefragt().isEmpty());
        QVERIFY2(gemeldet.isEmpty(), qPrintable(gemeldet.join(u'\n')));
        if (!f.dialog) return;
        QCOMPARE(fertig.size(), 0);
        QVERIFY(d->eintraege.empty());
        QCOMPARE(zeilen(d->tabelle), 0);
        QVERIFY(!d->btn_import->isEnabled());
        QVERIFY(d->fortschritt->isHidden());
        if (wie != s("Beenden")) {
            QVERIFY(!d->isVisible());
            QCOMPARE(d->result(), int(QDialog::Rejected));
            QCOMPARE(verarbeitet.size(), 1);
        }
    }

    // The update option changed while the preview is built: that build is called off, and the
    // one for the option's new state is shown, once.
    void option_waehrend_des_aufbaus() {
        Fenster f;
        auto* d = f.dialog.get();
        gespeicherte_anlegen(*f.bestand.db, 200);
        const QString pfad = f.datei(s("gross.csv"), grosse_tabelle(3000, 200));
        std::atomic<int> umgeschaltet{0};
        d->_im_bau_nach_zeile = [&](size_t n) {
            if (n != 1000 || umgeschaltet > 0) return;
            umgeschaltet = 1;
            QMetaObject::invokeMethod(d, [&] {
                d->opt_aktualisieren->setChecked(true);
                umgeschaltet = 2;
            });
            while (!d->_bau_abgebrochen()) QThread::yieldCurrentThread();
        };
        QSignalSpy fertig(d, &importdialog::ImportDialog::vorschau_fertig);
        QVERIFY(f.waehlen(pfad));
        QCOMPARE(umgeschaltet.load(), 2);
        QCOMPARE(fertig.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(fertig.size(), 1);
        const auto annahme = importieren::datei_annehmen(importieren::datei_lesen(pfad));
        QCOMPARE(eintraege_text(d->eintraege), eintraege_text(importieren::eintraege_bilden(*f.bestand.db, annahme.datei, true)));
        // 3,000 rows: 375 blocks, the first 100 meet the 200 stored sources once.
        QCOMPARE(d->status->text(), s("475 neu, 200 zu aktualisieren, 2.325 übersprungen."));
        QVERIFY(d->btn_import->isEnabled());
    }

    // The option changed while the file is still read: nothing is built over the rows of
    // the file before; the file's preview, when it comes, follows the option.
    void option_waehrend_des_lesens() {
        Fenster f;
        auto* d = f.dialog.get();
        QSemaphore lesen, gelesen;
        d->_vor_dem_lesen = [&] {
            lesen.release();
            gelesen.acquire();
        };
        QSignalSpy fertig(d, &importdialog::ImportDialog::vorschau_fertig);
        QSignalSpy verarbeitet(d, &importdialog::ImportDialog::datei_verarbeitet);
        d->datei_laden(f.datei(s("liste.csv"), CSV));
        lesen.acquire();
        d->opt_aktualisieren->setChecked(true);
        QVERIFY(!d->baut());
        QCoreApplication::processEvents();
        QCOMPARE(fertig.size(), 0);
        QCOMPARE(verarbeitet.size(), 0);
        QCOMPARE(d->status->text(), s("Die Datei wird gelesen …"));
        gelesen.release();
        QVERIFY(verarbeitet.wait(20000));
        QCOMPARE(fertig.size(), 1);
        QCOMPARE(verarbeitet.size(), 1);
        QVERIFY(d->status->text().startsWith(s("2 neu, 1 zu aktualisieren, 3 übersprungen.\n")));
    }

    void lesen_im_hintergrund() {
        Fenster f;
        auto* d = f.dialog.get();
        QSignalSpy fertig(d, &importdialog::ImportDialog::datei_verarbeitet);
        d->datei_laden(f.datei(s("liste.csv"), CSV));
        QVERIFY(d->liest());
        QCOMPARE(d->status->text(), s("Die Datei wird gelesen …"));
        QVERIFY(!d->btn_datei->isEnabled());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        d->btn_import->click();  // nothing to import while reading
        QVERIFY(fertig.wait(20000));
        QVERIFY(!d->liest());
        QVERIFY(d->btn_datei->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(zeilen(d->tabelle), 6);
        QCOMPARE(d->result(), int(QDialog::Rejected));

        // A window closed while its file is read: the job ends into nothing, the cursor is back.
        d->datei_laden(f.datei(s("zwei.csv"), CSV));
        QVERIFY(d->liest());
        f.dialog.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::overrideCursor());
    }

    void vorschau_einer_arbeitsmappe() {
        Fenster f;
        const QString ziel = f.ordner.filePath(s("mappe.xlsx"));
        QProcess p;
        p.start(s(KELVARO_TESTMAPPE), {ziel});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(f.waehlen(ziel));
        auto* d = f.dialog.get();
        QCOMPARE(zeilen(d->tabelle), 2);
        // Number cells are their numbers: 0.899 stays 0.899, not 899.
        QCOMPARE(zeile(d->tabelle, 0), s("A-1|—|—|0,899|brutto|19,0|auto|https://www.shop-a.test/p/1|"
                                         "Übersprungen – Händler bereits hinterlegt"));
        QCOMPARE(zeile(d->tabelle, 1), s("A-2|—|—|1.234,50|brutto|7,5|auto|https://www.shop-b.test/p/2|neu"));
        QCOMPARE(d->status->text(), s("1 neu, 0 zu aktualisieren, 1 übersprungen."));
    }

    // A refused file leaves the window as it was before the choice: the file before it with
    // its preview, summary and import button, or none at all; a box says why.
    void abgewiesene_dateien_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QString>("box");      // title of the box shown
        QTest::addColumn<QString>("boxtext");  // the end of its text, when checked
        QTest::addColumn<bool>("vorher_gut");  // a good file was chosen before
        struct Zeile {
            const char* name;
            const char* datei;
            QByteArray inhalt;
            const char* box;
            QString text;
        };
        const QString lesen = s("Datei konnte nicht gelesen werden");
        const std::vector<Zeile> zeilen = {
            {"leer", "leer.csv", QByteArray(), "Datei konnte nicht gelesen werden", s("Die Datei enthält keine Daten.")},
            {"ohne Adressspalte", "a.csv", QByteArray("Artikelnummer; Preis ;;Bereich\nA;1;;x\n"), "Spalten nicht erkannt",
             s("Gefundene Überschriften: Artikelnummer,  Preis , Bereich")},
            {"leere Kopfzeile", "b.csv", QByteArray(";;\nA;B;C\n"), "Spalten nicht erkannt", s("Gefundene Überschriften: ")},
            {"Text als Mappe", "c.xlsx", QByteArray("kein Zip"), "Datei konnte nicht gelesen werden", QString()},
            {"Nummer zu lang", "d.csv", "SAP;URL\nA;x.test\n" + QByteArray(101, 'n') + ";x.test/2\n",
             "Datei konnte nicht gelesen werden",
             s("Zeile 3: Der Text in der Spalte „SAP“ ist länger als 100 Zeichen. Die Datei wird nicht eingelesen.")},
            {"Zelle zu lang", "e.csv", "SAP;URL;Sonstiges\nA;x.test;" + QByteArray(40000, 'n') + "\n",
             "Datei konnte nicht gelesen werden",
             s("Zeile 2: Eine Zelle enthält mehr als 32.767 Zeichen. Die Datei wird nicht eingelesen.")},
        };
        for (const bool vorher_gut : {true, false})
            for (const Zeile& z : zeilen)
                QTest::addRow("%s%s", z.name, vorher_gut ? " nach guter Datei" : " als erste Datei")
                    << s(z.datei) << z.inhalt << s(z.box) << z.text << vorher_gut;
    }
    void abgewiesene_dateien() {
        QFETCH(QString, name);
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, box);
        QFETCH(QString, boxtext);
        QFETCH(bool, vorher_gut);
        Fenster f;
        auto* d = f.dialog.get();
        if (vorher_gut) QVERIFY(f.waehlen(f.datei(s("gut.csv"), CSV)));
        const QString name_vorher = d->dateiname->text(), status_vorher = d->status->text();
        const int zeilen_vorher = zeilen(d->tabelle);
        const bool import_vorher = d->btn_import->isEnabled();
        const qsizetype gefragt_vorher = f.antworten.gefragt().size();
        QVERIFY(f.waehlen(f.datei(name, inhalt)));
        QCOMPARE(d->dateiname->text(), name_vorher);
        QVERIFY(d->dateiname->text() != name);
        QCOMPARE(d->status->text(), status_vorher);
        QCOMPARE(zeilen(d->tabelle), zeilen_vorher);
        QCOMPARE(d->eintraege.size(), std::size_t(zeilen_vorher));
        QCOMPARE(d->btn_import->isEnabled(), import_vorher);
        QCOMPARE(import_vorher, vorher_gut);
        QVERIFY(d->btn_datei->isEnabled());
        QVERIFY(d->fortschritt->isHidden());
        QVERIFY(!QApplication::overrideCursor());
        const auto& gefragt = f.antworten.gefragt();
        // The file dialog and the box.
        QCOMPARE(gefragt.size(), gefragt_vorher + 2);
        QCOMPARE(gefragt.last().titel, box);
        if (!boxtext.isEmpty()) QVERIFY2(gefragt.last().text.endsWith(boxtext), qPrintable(gefragt.last().text));
        // The option rebuilds the preview of the file before, or nothing without one.
        umschalten(*d, true);
        QCOMPARE(zeilen(d->tabelle), zeilen_vorher);
    }
    // The cells of single entries: number text, missing and kept values, translated reasons.
    void zellen_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("fehler");
        QTest::addColumn<double>("preis");   // -1: none
        QTest::addColumn<bool>("hat_basis");
        QTest::addColumn<QString>("erwartet");  // columns 3 to 6 and 8
        QTest::addColumn<bool>("grau_");
        const QString fb = importieren::FEHLER_PREISBASIS, fs = importieren::FEHLER_STAFFEL;
        QTest::newRow("neu, Preis 0") << s("neu") << QStringList{} << 0.0 << false << s("0,00|netto|19,0|auto|neu") << false;
        QTest::newRow("neu, großer Preis") << s("neu") << QStringList{} << 1e16 << false
                                           << s("1e+16|netto|19,0|auto|neu") << false;
        QTest::newRow("neu, kleiner Preis") << s("neu") << QStringList{} << 5e-05 << false
                                            << s("5e-05|netto|19,0|auto|neu") << false;
        QTest::newRow("Update ohne Basis") << s("wird aktualisiert") << QStringList{} << -1.0 << false
                                           << s("—|— (bleibt)|— (bleibt)|— (bleibt)|wird aktualisiert") << false;
        QTest::newRow("Update mit Basis") << s("wird aktualisiert") << QStringList{} << 1234.5 << true
                                          << s("1.234,50|netto|— (bleibt)|— (bleibt)|wird aktualisiert") << false;
        QTest::newRow("zwei Meldungen") << (s("übersprungen – ") + fb + u' ' + fs) << QStringList{fb, fs} << 0.99
                                        << false << (s("0,99|netto|19,0|auto|Übersprungen – ") + fb + u' ' + fs) << true;
        QTest::newRow("keine Webadresse") << s("übersprungen – keine Webadresse") << QStringList{} << -1.0 << false
                                          << s("—|netto|19,0|auto|Übersprungen – keine Webadresse") << true;
    }
    void zellen() {
        QFETCH(QString, status);
        QFETCH(QStringList, fehler);
        QFETCH(double, preis);
        QFETCH(bool, hat_basis);
        QFETCH(QString, erwartet);
        QFETCH(bool, grau_);
        Fenster f;
        auto* d = f.dialog.get();
        Importeintrag e;
        e.eigene_nummer = s("N");
        e.url = s("https://www.shop-c.test/n");
        if (preis >= 0) e.eigener_preis = preis;
        e.vk_preisbasis = s("netto");
        e.hat_vk_preisbasis = hat_basis;
        e.mwst_satz = 19.0;
        e.quell_preisbasis = s("auto");
        e.import_fehler = fehler;
        e.status = status;
        // An earlier fill with more rows leaves nothing behind.
        d->eintraege = {e, e, e};
        d->_tabelle_fuellen();
        d->eintraege = {e};
        d->_tabelle_fuellen();
        QCOMPARE(zeilen(d->tabelle), 1);
        const QStringList z = zeile(d->tabelle, 0).split(u'|');
        QCOMPARE(QStringList(z.mid(3, 4) + z.mid(8)).join(u'|'), erwartet);
        QCOMPARE(grau(d->tabelle, 0, 8), grau_);
        QCOMPARE(d->btn_import->isEnabled(), !grau_);
    }

    // An update row in English: every cell the file left empty says the stored value stays,
    // in the interface language.
    void zellen_englisch() {
        const testbib::Sprache englisch(s("en"));
        Fenster f;
        auto* d = f.dialog.get();
        Importeintrag e;
        e.eigene_nummer = s("N");
        e.url = s("https://www.shop-c.test/n");
        e.eigener_preis = 1234.5;
        e.vk_preisbasis = s("netto");
        e.hat_vk_preisbasis = true;
        e.mwst_satz = 19.0;
        e.quell_preisbasis = s("auto");
        e.status = s("wird aktualisiert");
        d->eintraege = {e};
        d->_tabelle_fuellen();
        const QStringList z = zeile(d->tabelle, 0).split(u'|');
        QCOMPARE(QStringList(z.mid(3, 4) + z.mid(8)).join(u'|'), s("1,234.50|net|— (unchanged)|— (unchanged)|will be updated"));
    }

    // The import wrote through a connection of its own: the list reloads beside the window,
    // once, and not the way that holds it.
    void importieren_laedt_nebenher() {
        Befehl b(true);
        b.mit_aktualisierung_importieren(b.fenster.datei(s("import.csv"), "Artikelnummer;URL\nN-1;https://www.shop-b.test/n1\n"));
        QCOMPARE(b.abgeschlossen, 1);
        QCOMPARE(b.nebenher_geladen, 1);
        QCOMPARE(b.geladen, 0);
    }

    void importieren_und_zuruecknehmen() {
        Befehl b;
        const QString pfad = b.fenster.datei(
            s("import.csv"),
            "Artikelnummer;URL;Bezeichnung;Staffelmenge 1;Staffelpreis 1\n"
            "A-1;https://www.shop-a.test/p/neu;Schraube neu;;\n"
            "N-1;https://www.shop-b.test/n1;Neu;10;5,99\n");
        b.mit_aktualisierung_importieren(pfad);
        QCOMPARE(b.beschreibungen, QStringList{s("Import aus Datei")});
        QCOMPARE(b.abgeschlossen, 1);
        QCOMPARE(b.verworfen, 0);
        QCOMPARE(b.geladen, 1);
        QCOMPARE(b.meldungen, QStringList{s("1 Quelle zu 1 Artikel angelegt, 1 Quelle aktualisiert.")});
        db::Datenbank& db = *b.fenster.bestand.db;
        QCOMPARE(db.anzahl_artikel(), 3);
        QCOMPARE(db::als_text((*db.artikel(b.fenster.bestand.a1))[u"url"]), s("https://www.shop-a.test/p/neu"));
        QCOMPARE(db.eigene_staffel_holen(s("N-1")), (std::vector<std::pair<int, double>>{{10, 5.99}}));

        // Undo takes the new article, its tiers and the update back.
        QCOMPARE(b.verlauf->zuruecknehmen(), s("Import aus Datei"));
        QCOMPARE(db.anzahl_artikel(), 2);
        QVERIFY(db.quellen_der_nummer(s("N-1")).empty());
        QVERIFY(db.eigene_staffel_holen(s("N-1")).empty());
        const db::Zeile a1 = *db.artikel(b.fenster.bestand.a1);
        QCOMPARE(db::als_text(a1[u"url"]), s("https://www.shop-a.test/p/1"));
        QCOMPARE(db::als_text(a1[u"bezeichnung"]), s("Schraube"));
    }

    // An update that moves a source to another page clears its readings; undo brings every
    // one of them back unchanged. The step notes only that source, not the one whose address
    // stays.
    void neue_adresse_zuruecknehmen() {
        Befehl b;
        db::Datenbank& db = *b.fenster.bestand.db;
        const qint64 a1 = b.fenster.bestand.a1, b1 = b.fenster.bestand.b1;
        for (const qint64 id : {a1, b1}) {
            const qint64 feld = db::als_ganz(db.felder(id).front()["id"]).value_or(0);
            db.feldwert_speichern(feld, s("4,20"), 4.2, s("ok"));
            for (const char* zeit : {"2026-01-01T08:00:00", "2026-01-02T08:00:00"})
                db.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, 4.2, 'ok')",
                                  {id, s(zeit)});
            db.con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, ean) "
                              u"VALUES (?, 'a', 'b', '4001')",
                              {id});
            db.con.ausfuehren(u"INSERT INTO produkt_ereignis (artikel_id, zeitpunkt, art, schwere, schluessel, titel) "
                              u"VALUES (?, 'a', 'ean', 'hoch', 'k', 'EAN geändert')",
                              {id});
            db.con.commit();
            db::Datenbank::Lesung lesung;
            lesung.artikel_id = id;
            lesung.preis = 4.2;
            lesung.status = s("ok");
            db.ergebnis_speichern(lesung);
            const basis::Json beleg = {
                {"alter_preis", 4.0}, {"neuer_preis", 4.2}, {"aenderung_prozent", 5.0}, {"titel", "Schraube"}};
            db.preisbeleg_speichern(id, beleg, QByteArray(), 100, 250);
        }
        // Every row of the source and its readings, with their stored types.
        auto abzug = [&](qint64 id) {
            QStringList zeilen;
            auto text = [](const db::Zeile& z) {
                return QString::fromStdString(basis::json_text(rueckgaengig::_zeile_zu_dict(z), basis::JsonStil::kompakt));
            };
            for (const char* tabelle : {"feld", "verlauf", "preisbeleg", "produkt_snapshot", "produkt_ereignis"})
                for (const db::Zeile& z :
                     db.con.abfrage(QStringLiteral("SELECT * FROM %1 WHERE artikel_id = ? ORDER BY id").arg(QLatin1String(tabelle)),
                                    {id}))
                    zeilen << text(z);
            zeilen << text(*db.artikel(id));
            return zeilen;
        };
        const QStringList vorher_a1 = abzug(a1), vorher_b1 = abzug(b1);
        QVERIFY(vorher_a1.size() >= 8);

        const QString pfad = b.fenster.datei(s("import.csv"),
                                             "Artikelnummer;URL;Bezeichnung\n"
                                             "A-1;https://www.shop-a.test/p/neu;Schraube neu\n"
                                             "B-1;HTTPS://WWW.Shop-B.test:443/p/1;Mutter neu\n");
        b.mit_aktualisierung_importieren(pfad);
        QCOMPARE(b.meldungen, QStringList{s("Keine Quelle angelegt, 2 Quellen aktualisiert.")});
        QCOMPARE(db::als_ganz(db.con.wert(u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?", {a1})), qint64(0));
        QCOMPARE(db::als_ganz(db.con.wert(u"SELECT COUNT(*) FROM preisbeleg WHERE artikel_id = ?", {a1})), qint64(0));
        // The same page in other letter case and with its default port keeps everything.
        QCOMPARE(db::als_ganz(db.con.wert(u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?", {b1})), qint64(3));
        QCOMPARE(db::als_ganz(db.con.wert(u"SELECT COUNT(*) FROM preisbeleg WHERE artikel_id = ?", {b1})), qint64(1));
        const basis::Json& notiert = (*b.verlauf->stapel.back())["abruf"]["felder"];
        QCOMPARE(notiert.size(), std::size_t(1));
        QVERIFY(notiert.contains(std::to_string(a1)));

        QCOMPARE(b.verlauf->zuruecknehmen(), s("Import aus Datei"));
        QCOMPARE(abzug(a1), vorher_a1);
        QCOMPARE(abzug(b1), vorher_b1);
    }

    // A quit of the program amid a long import (the main window calls beim_beenden on its way
    // out, from an event as a close arrives): the worker stops at its next row, nothing of the
    // run stays, its undo step goes while the store is still open, and no step shows after it.
    void beenden_waehrend_des_imports_data() {
        QTest::addColumn<int>("zeile");
        QTest::newRow("nach der ersten Zeile") << 1;
        QTest::newRow("in der Mitte") << 10000;
    }
    void beenden_waehrend_des_imports() {
        QFETCH(int, zeile);
        Befehl b;
        db::Datenbank& db = *b.fenster.bestand.db;
        const qint64 vorher = db.anzahl_artikel();
        constexpr int ZEILEN = 20000;
        QByteArray inhalt = "Artikelnummer;URL\n";
        for (int i = 0; i < ZEILEN; ++i) inhalt += QStringLiteral("Q-%1;https://www.shop-c.test/q%1\n").arg(i).toUtf8();
        const QString pfad = b.fenster.datei(s("gross.csv"), inhalt);

        int schritte_danach = 0;
        bool beendet = false;
        int verworfen_beim_ende = -1;
        std::atomic<int> geschrieben{0};
        QSemaphore weiter;
        bool weiter_erhalten = true;
        b.ablauf = [&](importdialog::ImportDialog& d) {
            d.datei_laden(pfad);
            QSignalSpy fertig(&d, &importdialog::ImportDialog::datei_verarbeitet);
            if (d.liest() && !fertig.wait(20000)) return int(QDialog::Rejected);
            // At the chosen row the worker asks for the quit and waits until the window takes
            // it: the stop then comes with thousands of rows still to go.
            d._im_lauf_nach_zeile = [&](size_t n) {
                geschrieben = int(n);
                if (int(n) != zeile) return;
                QMetaObject::invokeMethod(&d, [&] {
                    weiter.release();
                    d.beim_beenden();
                }, Qt::QueuedConnection);
                weiter_erhalten = weiter.tryAcquire(1, 20000);
            };
            connect(&d, &importdialog::ImportDialog::fortschritt_gezeigt, &d, [&] {
                if (beendet) ++schritte_danach;
            });
            connect(&d, &QDialog::finished, &d, [&] {
                beendet = true;
                verworfen_beim_ende = b.verworfen;
            });
            d.btn_import->click();
            if (!QTest::qWaitFor([&] { return !d.schreibt(); }, 120000)) return int(QDialog::Accepted);
            // Whatever was queued before the end has run once this marker has.
            bool marke = false;
            QTimer::singleShot(0, &d, [&] { marke = true; });
            if (!QTest::qWaitFor([&] { return marke; }, 20000)) return int(QDialog::Accepted);
            return d.result();
        };
        b.befehle->artikel_importieren();
        QVERIFY(weiter_erhalten);
        QVERIFY(beendet);
        QVERIFY2(geschrieben >= zeile && geschrieben < ZEILEN, qPrintable(QString::number(geschrieben)));
        QCOMPARE(schritte_danach, 0);
        QCOMPARE(db.anzahl_artikel(), vorher);
        QVERIFY(db.quellen_der_nummer(s("Q-0")).empty());
        // Nothing is left for a later start to take back either: the store opened anew holds as
        // much, whatever the clock did during the quit.
        {
            db::Datenbank neu(db.pfad);
            QCOMPARE(neu.anzahl_artikel(), vorher);
            QCOMPARE(db::Datenbank::zurueckgenommene_importteile_abholen(), 0);
        }
        // The step went before the dialog ended (the store still open), and only once.
        QCOMPARE(verworfen_beim_ende, 1);
        QCOMPARE(b.verworfen, 1);
        QCOMPARE(b.abgeschlossen, 0);
        QVERIFY(b.meldungen.isEmpty());
        // The store takes the next writes as ever.
        QVERIFY(!db.con.in_transaktion());
        db.einstellung_setzen(s("nach_dem_import"), s("1"));
        QCOMPARE(db.einstellung(s("nach_dem_import")), s("1"));
    }

    // The undo step is read on a worker beside the file's read and the preview, on a read-only
    // connection of its own: the import button stays off and the status says why until both are
    // in, whichever comes first.
    void vorbereitung_haelt_den_import_data() {
        QTest::addColumn<bool>("schritt_zuerst");
        QTest::newRow("Vorschau zuerst") << false;
        QTest::newRow("Schritt zuerst") << true;
    }
    void vorbereitung_haelt_den_import() {
        QFETCH(bool, schritt_zuerst);
        // Before the window: its end waits for the worker, which uses them.
        QSemaphore los;
        std::atomic<bool> eigene_verbindung{false}, nebenher{false};
        Fenster f;
        auto* d = f.dialog.get();
        const std::thread::id fenster_faden = std::this_thread::get_id();
        db::Datenbank* fenster_db = f.bestand.db.get();
        QSignalSpy vorbereitet(d, &importdialog::ImportDialog::vorbereitet);
        d->vorbereiten([&](db::Datenbank& leser, const std::atomic<bool>& abbruch) {
            eigene_verbindung = &leser != fenster_db && leser.anzahl_artikel() == 2;
            nebenher = std::this_thread::get_id() != fenster_faden;
            while (!abbruch && !los.tryAcquire(1, 10)) {
            }
        });
        QVERIFY(d->bereitet_vor());
        if (schritt_zuerst) {
            los.release();
            QVERIFY(vorbereitet.wait(20000));
            QVERIFY(!d->bereitet_vor());
            // Before any file there is nothing to import and the first hint stays.
            QCOMPARE(d->status->text(), s("Bitte zuerst eine Datei auswählen."));
        }
        QVERIFY(f.waehlen(f.datei(s("liste.csv"), CSV)));
        const QString warten = s("Der Rückgängig-Schritt wird vorbereitet …");
        if (!schritt_zuerst) {
            QVERIFY(d->bereitet_vor());
            QVERIFY(!d->btn_import->isEnabled());
            QVERIFY2(d->status->text().startsWith(s("2 neu, 0 zu aktualisieren, 4 übersprungen.")) &&
                         d->status->text().endsWith(u'\n' + warten),
                     qPrintable(d->status->text()));
            // A call past the disabled button writes nothing.
            d->importieren();
            QVERIFY(!d->schreibt());
            los.release();
            QVERIFY(vorbereitet.wait(20000));
        }
        QVERIFY(eigene_verbindung);
        QVERIFY(nebenher);
        QVERIFY(d->btn_import->isEnabled());
        QVERIFY2(!d->status->text().contains(warten), qPrintable(d->status->text()));
        QVERIFY2(d->status->text().startsWith(s("2 neu, 0 zu aktualisieren, 4 übersprungen.")), qPrintable(d->status->text()));
        QCOMPARE(vorbereitet.size(), 1);
    }

    // The dialog goes while the step is read (cancel, the program's quit, the window deleted):
    // the worker is told at its next row and waited for; nothing ends after it.
    void ende_waehrend_der_vorbereitung_data() {
        QTest::addColumn<int>("weg");
        QTest::newRow("Abbrechen") << 0;
        QTest::newRow("Programmende") << 1;
        QTest::newRow("Fenster gelöscht") << 2;
    }
    void ende_waehrend_der_vorbereitung() {
        QFETCH(int, weg);
        std::atomic<bool> angefangen{false}, gesehen{false};
        Fenster f;
        QSignalSpy vorbereitet(f.dialog.get(), &importdialog::ImportDialog::vorbereitet);
        f.dialog->vorbereiten([&](db::Datenbank&, const std::atomic<bool>& abbruch) {
            angefangen = true;
            while (!abbruch) std::this_thread::yield();
            gesehen = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return angefangen.load(); }, 20000));
        if (weg == 0) f.dialog->reject();
        else if (weg == 1) f.dialog->beim_beenden();
        else f.dialog.reset();
        QVERIFY(gesehen);
        if (f.dialog) {
            QVERIFY(!f.dialog->bereitet_vor());
            QVERIFY(!f.dialog->btn_import->isEnabled());
        }
        QCoreApplication::processEvents();
        QCOMPARE(vorbereitet.size(), 0);
    }

    // A second call calls the first worker off and reads afresh, to its end.
    void vorbereitung_erneut() {
        std::atomic<bool> erster_gestoppt{false}, zweiter_ganz{false};
        Fenster f;
        QSignalSpy vorbereitet(f.dialog.get(), &importdialog::ImportDialog::vorbereitet);
        f.dialog->vorbereiten([&](db::Datenbank&, const std::atomic<bool>& abbruch) {
            while (!abbruch) std::this_thread::yield();
            erster_gestoppt = true;
        });
        f.dialog->vorbereiten([&](db::Datenbank& leser, const std::atomic<bool>& abbruch) {
            zweiter_ganz = leser.anzahl_artikel() == 2 && !abbruch;
        });
        QVERIFY(erster_gestoppt);
        QVERIFY(vorbereitet.wait(20000));
        QVERIFY(zweiter_ganz);
        QCOMPARE(vorbereitet.size(), 1);
        QVERIFY(!f.dialog->bereitet_vor());
    }

    // Writes of the program's own connection not yet committed are not seen by a second one: the
    // step is read there and then, before the call returns.
    void vorbereitung_bei_offener_transaktion() {
        Fenster f;
        db::Datenbank& db = *f.bestand.db;
        db.con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'offen'");
        QVERIFY(db.con.in_transaktion());
        db::Datenbank* gelesen_ueber = nullptr;
        bool offen_gesehen = false;
        f.dialog->vorbereiten([&](db::Datenbank& leser, const std::atomic<bool>&) {
            gelesen_ueber = &leser;
            offen_gesehen =
                db::als_ganz(leser.con.wert(u"SELECT COUNT(*) FROM artikel WHERE bezeichnung = 'offen'")).value_or(0) == 2;
        });
        QCOMPARE(gelesen_ueber, &db);
        QVERIFY(offen_gesehen);
        QVERIFY(!f.dialog->bereitet_vor());
        db.con.rollback();
    }

    // Through the command as the program wires it: the step read on the worker is the one the
    // history gets when the import starts, and taking it back restores the store exactly, over
    // a generated stock of sources with readings.
    void schritt_nebenher_nimmt_import_zurueck() {
        Befehl b;
        db::Datenbank& db = *b.fenster.bestand.db;
        for (int i = 0; i < 400; ++i) {
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s("G-%1").arg(i % 50);
            neu.url = s("https://www.shop-%1.test/g/%2").arg(i % 5).arg(i);
            neu.bezeichnung = s("Gen %1").arg(i);
            const qint64 id = db.artikel_anlegen(neu);
            db.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, ?, 'ok')",
                              {id, s("2026-01-01T08:00:00"), 1.0 + i});
        }
        db.con.commit();
        auto abzug = [&] {
            QStringList zeilen;
            for (const char* tabelle : {"artikel", "feld", "verlauf", "eigene_staffel"})
                for (const db::Zeile& z : db.con.abfrage(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(tabelle))))
                    zeilen << QString::fromStdString(basis::json_text(rueckgaengig::_zeile_zu_dict(z), basis::JsonStil::kompakt));
            return zeilen;
        };
        const QStringList vorher = abzug();
        const rueckgaengig::Eintrag erwartet = rueckgaengig::schritt_lesen(db, s("Import aus Datei"), std::nullopt, true, false, true);
        QByteArray csv = "Artikelnummer;URL;Bezeichnung;Staffelmenge 1;Staffelpreis 1\n";
        for (int i = 0; i < 400; i += 3) csv += s("G-%1;https://www.shop-%2.test/g/%3;Neu %3;5;2,5\n").arg(i % 50).arg(i % 5).arg(i).toUtf8();
        for (int i = 0; i < 40; ++i) csv += s("N-%1;https://www.shop-x.test/n/%1;Ganz neu;;\n").arg(i).toUtf8();
        bool bereit_beim_import = false;
        b.ablauf = [&](importdialog::ImportDialog& d) {
            d.datei_laden(b.fenster.datei(s("import.csv"), csv));
            QSignalSpy fertig(&d, &importdialog::ImportDialog::datei_verarbeitet);
            if (d.liest() && !fertig.wait(20000)) return int(QDialog::Rejected);
            umschalten(d, true);
            d.vor_dem_import = [&, weiter = d.vor_dem_import](const std::vector<importieren::Importeintrag>& e) {
                bereit_beim_import = !d.bereitet_vor() && b.verlauf->stapel.empty();
                weiter(e);
            };
            importieren_und_warten(d);
            return d.result();
        };
        b.befehle->artikel_importieren();
        QVERIFY(bereit_beim_import);
        QCOMPARE(b.aufgenommen, 1);
        QCOMPARE(b.abgeschlossen, 1);
        QCOMPARE(b.verlauf->stapel.size(), std::size_t(1));
        QCOMPARE(db.anzahl_artikel(), 402 + 40);
        // The copy of the rows is the one the window's connection reads (time and the import's
        // own notes aside).
        basis::Json genommen = *b.verlauf->stapel.back(), verglichen = *erwartet;
        for (basis::Json* j : {&genommen, &verglichen})
            for (const char* k : {"zeit", "nachher_neu", "staffel_schluessel", "eigene_staffel", "abruf"}) j->erase(k);
        QVERIFY(genommen == verglichen);
        QCOMPARE(b.verlauf->zuruecknehmen(), s("Import aus Datei"));
        QCOMPARE(abzug(), vorher);
    }

    void fehlschlag_und_abbruch_verwerfen_den_schritt_data() {
        QTest::addColumn<bool>("fehlschlag");
        QTest::addColumn<bool>("zweimal");
        QTest::newRow("Import scheitert, dann Abbrechen") << true << false;
        QTest::newRow("Import scheitert zweimal, dann Abbrechen") << true << true;
        QTest::newRow("Abbrechen ohne Import") << false << false;
    }
    void fehlschlag_und_abbruch_verwerfen_den_schritt() {
        QFETCH(bool, fehlschlag);
        QFETCH(bool, zweimal);
        Befehl b;
        db::Datenbank& db = *b.fenster.bestand.db;
        // The store refuses the second new source: the first one must not stay either.
        db.con.ausfuehren(u"CREATE TRIGGER sperre BEFORE INSERT ON artikel WHEN NEW.eigene_nummer = 'N-2' "
                          u"BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        const QString pfad = b.fenster.datei(s("import.csv"),
                                             "Artikelnummer;URL\nN-1;https://www.shop-b.test/n1\n"
                                             "N-2;https://www.shop-b.test/n2\n");
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& m) { gemeldet << m; });
        bool offen_nach_fehler = false;
        b.ablauf = [&](importdialog::ImportDialog& d) {
            d.datei_laden(pfad);
            QSignalSpy fertig(&d, &importdialog::ImportDialog::datei_verarbeitet);
            if (d.liest() && !fertig.wait(20000)) return int(QDialog::Rejected);
            if (fehlschlag) {
                importieren_und_warten(d);
                if (zweimal) importieren_und_warten(d);
                offen_nach_fehler = d.result() != QDialog::Accepted && !d.ergebnis_text && d.btn_import->isEnabled() &&
                                    d.btn_abbrechen->isEnabled() && d.btn_datei->isEnabled() && !d.schreibt();
            }
            d.reject();
            return d.result();
        };
        b.befehle->artikel_importieren();
        basis::fehlermelder_setzen({});
        QCOMPARE(b.abgeschlossen, 0);
        // A step goes on the history only with a started import, once however often it is tried,
        // and goes again with the dialog.
        QCOMPARE(b.aufgenommen, fehlschlag ? 1 : 0);
        QCOMPARE(b.verworfen, fehlschlag ? 1 : 0);
        QCOMPARE(b.verlauf->stapel.size(), std::size_t(fehlschlag ? 1 : 0));
        QCOMPARE(b.geladen, 0);
        QVERIFY(b.meldungen.isEmpty());
        QCOMPARE(db.anzahl_artikel(), 2);
        QVERIFY(db.quellen_der_nummer(s("N-1")).empty());
        if (fehlschlag) {
            QVERIFY(offen_nach_fehler);
            QCOMPARE(gemeldet.size(), zweimal ? 2 : 1);
            QVERIFY2(gemeldet[0].contains(s("gesperrt")), qPrintable(gemeldet[0]));
        } else {
            QVERIFY(gemeldet.isEmpty());
        }
    }
};

QTEST_MAIN(TestImportdialog)
#include "test_importdialog.moc"
