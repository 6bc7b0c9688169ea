// The market check's two windows: the progress dialog, whose Escape and close button only
// ask to cancel while cancelling can be switched off, and the report viewer over a stored
// report list (cells, details, outside text shown literally, a damaged list).
#include "basis/json.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "marktpruefung/bericht.h"
#include "marktpruefung/berichtsfenster.h"
#include "marktpruefung/fortschritt.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

using basis::Json;
using marktpruefung::MarktBerichtsFenster;
using marktpruefung::MarktPruefDialog;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// JSON written with ' for " so that it stays a plain literal (moc reads no raw strings; a
// "//" inside one would start a comment for it).
QString j(const char* t) { return QString::fromUtf8(t).replace(u'\'', u'"'); }

// A report as the writer stores it.
Json bericht(const char* zeit, const char* status, Json artikel_id, int dauer, const char* markt, Json gruende) {
    return Json{{"zeit", zeit},
                {"status", status},
                {"artikel_id", std::move(artikel_id)},
                {"adresse", "https://www.shop-a.test/p/1?a=<b>"},
                {"dauer_sekunden", dauer},
                {"gespeicherte_profile", 3},
                {"temporare_maerkte", 12},
                {"preisfunde", Json::array({Json::object(), Json::object()})},
                {"produktfunde_ohne_preis", Json::array()},
                {"vollstaendig", true},
                {"fehler_nach_grund", std::move(gruende)},
                {"fehler_beispiele", Json::array()},
                {"ausgewaehlter_markt", markt},
                {"zuordnungsfehler", ""}};
}

QStringList zeile(const QTableWidget* tabelle, int z) {
    QStringList texte;
    for (int sp = 0; sp < tabelle->columnCount(); ++sp) texte << tabelle->item(z, sp)->text();
    return texte;
}

}  // namespace

class TestMarktpruefungFenster : public QObject {
    Q_OBJECT

private slots:
    // --- Progress dialog

    void dialog_aufbau() {
        QWidget eltern;
        MarktPruefDialog d(s("Marktprüfung wird vorbereitet …"), 0, 4, &eltern);
        QCOMPARE(d.windowTitle(), s("Gespeicherte Märkte prüfen"));
        QCOMPARE(d.windowModality(), Qt::WindowModal);
        QCOMPARE(d.minimumWidth(), 430);
        QCOMPARE(d.labelText(), s("Marktprüfung wird vorbereitet …"));
        QCOMPARE(d.value(), 0);
        QCOMPARE(d.maximum(), 4);
        QVERIFY(d.fundknopf->isHidden());
        QCOMPARE(d.fundknopf->property("rolle").toString(), s("haupt"));
        QCOMPARE(d.abbrechen->text(), s("Abbrechen"));
        QVERIFY(d.abbruchErlaubt());
        d.setMaximum(12);
        d.setValue(5);
        QCOMPARE(d.maximum(), 12);
        QCOMPARE(d.value(), 5);
        // The minimum stays where it was.
        QCOMPARE(d.findChild<QProgressBar*>()->minimum(), 0);
        // Profile names in the status text are never read as markup.
        d.setLabelText(s("<b>Markt</b>"));
        QCOMPARE(d.findChild<QLabel*>()->textFormat(), Qt::PlainText);
        QCOMPARE(d.labelText(), s("<b>Markt</b>"));
    }

    // Button, Escape and the window's close button: each asks exactly once while cancelling is
    // allowed, none closes the dialog, and none asks once cancelling is switched off.
    void dialog_abbruch_data() {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<bool>("erlaubt");
        QTest::addColumn<int>("meldungen");
        for (const char* weg : {"knopf", "escape", "schliessen"}) {
            QTest::newRow(qPrintable(s("%1-erlaubt").arg(weg))) << s(weg) << true << 1;
            QTest::newRow(qPrintable(s("%1-gesperrt").arg(weg))) << s(weg) << false << 0;
        }
    }
    void dialog_abbruch() {
        QFETCH(QString, weg);
        QFETCH(bool, erlaubt);
        QFETCH(int, meldungen);
        MarktPruefDialog d(s("läuft"), 0, 2);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.setAbbruchErlaubt(erlaubt);
        QCOMPARE(d.abbrechen->isEnabled(), erlaubt);
        QSignalSpy spion(&d, &MarktPruefDialog::canceled);
        if (weg == QLatin1String("knopf")) QTest::mouseClick(d.abbrechen, Qt::LeftButton);
        else if (weg == QLatin1String("escape")) QTest::keyClick(&d, Qt::Key_Escape);
        else QVERIFY(!d.close());
        QCOMPARE(spion.count(), meldungen);
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), 0);
    }

    // The switch takes the truth of its argument and can be turned back on.
    void dialog_abbruch_wieder_erlaubt() {
        MarktPruefDialog d(s("läuft"), 0, 2);
        QSignalSpy spion(&d, &MarktPruefDialog::canceled);
        d.setAbbruchErlaubt(0);
        d.reject();
        QCOMPARE(spion.count(), 0);
        d.setAbbruchErlaubt(1);
        QVERIFY(d.abbrechen->isEnabled());
        d.reject();
        QCOMPARE(spion.count(), 1);
    }

    // The owner closes the dialog with its signals blocked: then Escape and close work in the
    // ordinary way and nothing is emitted.
    void dialog_blockiert_schliesst() {
        for (const bool escape : {false, true}) {
            MarktPruefDialog d(s("läuft"), 0, 2);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QSignalSpy spion(&d, &MarktPruefDialog::canceled);
            d.blockSignals(true);
            if (escape) QTest::keyClick(&d, Qt::Key_Escape);
            else QVERIFY(d.close());
            QVERIFY(!d.isVisible());
            QCOMPARE(d.result(), int(QDialog::Rejected));
            // A click on the (hidden) cancel button after that asks nothing either.
            d.abbrechen->click();
            QCOMPARE(spion.count(), 0);
        }
    }

    // The run's end answers a cancel by hiding, closing and deleting the dialog later, inside
    // the emission: the dialog survives until the event loop runs again.
    void dialog_ende_im_signal() {
        QPointer<MarktPruefDialog> d = new MarktPruefDialog(s("läuft"), 0, 2);
        d->show();
        int enden = 0;
        QObject::connect(d, &MarktPruefDialog::canceled, [&] {
            ++enden;
            d->hide();
            d->blockSignals(true);
            d->close();
            d->deleteLater();
        });
        QTest::keyClick(d, Qt::Key_Escape);
        QCOMPARE(enden, 1);
        QVERIFY(d);
        QVERIFY(!d->isVisible());
        // A second request while it waits for deletion is not passed on.
        d->abbrechen->click();
        QCOMPARE(enden, 1);
        QTRY_VERIFY(!d);
    }

    // --- Report viewer

    void zellen_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("texte");
        QTest::newRow("voll") << j("{'zeit': '2025-03-14T09:05:27+01:00', 'status': 'abgebrochen', 'artikel_id': 17, 'dauer_sekunden': 125, 'gespeicherte_profile': 3, 'temporare_maerkte': 12, 'vollstaendig': true, 'preisfunde': [{}, {}, {}], 'ausgewaehlter_markt': 'Köln-Süd'}")
                              << QStringList{s("2025-03-14 09:05"), s("Abgebrochen"), s("17"),    s("2:05 min"),
                                             s("3 + 12 vollständig"), s("3"), s("Köln-Süd")};
        QTest::newRow("leer") << s("{}")
                              << QStringList{s(""), s(""), s("—"), s("0:00 min"), s("0 + 0 unvollständig"), s("0"), s("—")};
        QTest::newRow("null-und-fremder-status")
            << j("{'zeit': '2025-03-14T09:05', 'status': 'xyz', 'artikel_id': null, 'dauer_sekunden': 3725, 'vollstaendig': false, 'ausgewaehlter_markt': ''}")
            << QStringList{s("2025-03-14 09:05"), s("xyz"), s("—"), s("62:05 min"), s("0 + 0 unvollständig"), s("0"), s("—")};
        QTest::newRow("59s-id-0") << j("{'status': 'vorzeitig_beendet', 'artikel_id': 0, 'dauer_sekunden': 59}")
                                  << QStringList{s(""), s("Mit Preisfund beendet"), s("—"), s("0:59 min"),
                                                 s("0 + 0 unvollständig"), s("0"), s("—")};
        QTest::newRow("60s") << j("{'status': 'abgeschlossen', 'dauer_sekunden': 60}")
                             << QStringList{s(""), s("Abgeschlossen"), s("—"), s("1:00 min"), s("0 + 0 unvollständig"),
                                            s("0"), s("—")};
        // Fields of the wrong kind show as empty, never as a crash.
        QTest::newRow("falsche-arten") << j("{'dauer_sekunden': 'lang', 'preisfunde': 4, 'artikel_id': 'x'}")
                                       << QStringList{s(""), s(""), s("—"), s("0:00 min"), s("0 + 0 unvollständig"),
                                                      s("0"), s("—")};
        QTest::newRow("kein-objekt") << s("[1, 2]")
                                     << QStringList{s(""), s(""), s("—"), s("0:00 min"), s("0 + 0 unvollständig"),
                                                    s("0"), s("—")};
    }
    void zellen() {
        QFETCH(QString, json);
        QFETCH(QStringList, texte);
        QCOMPARE(MarktBerichtsFenster::zellen(basis::json_lesen(json.toStdString())), texte);
    }

    void details_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("gruende") << j("{'adresse': 'https://a.test/p', 'fehler_nach_grund': {'Zeitüberschreitung': 2, 'kein Preis gefunden': 1}}")
                                 << s("Adresse: https://a.test/p\nFehlergründe: 2× Zeitüberschreitung; 1× kein Preis gefunden");
        QTest::newRow("ohne-fehler") << j("{'adresse': 'https://a.test/p', 'fehler_nach_grund': {}}")
                                     << s("Adresse: https://a.test/p\nFehlergründe: keine");
        QTest::newRow("ohne-adresse") << s("{}") << s("Adresse: —\nFehlergründe: keine");
        // A placeholder inside an address is not filled again.
        QTest::newRow("platzhalter-in-adresse") << j("{'adresse': 'https://a.test/{gruende}'}")
                                                << s("Adresse: https://a.test/{gruende}\nFehlergründe: keine");
    }
    void details() {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QCOMPARE(MarktBerichtsFenster::details_text(basis::json_lesen(json.toStdString())), text);
    }

    // The stored list as the viewer shows it: newest first, row 0 selected at once, the
    // details follow the selection, outside texts literally.
    void fenster_mit_berichten() {
        const Json liste = Json::array(
            {bericht("2026-01-15T10:00:07+01:00", "abgeschlossen", 42, 125, "<i>Köln</i>",
                     Json{{"Zeitüberschreitung", 2}, {"kein Preis gefunden", 1}}),
             bericht("2026-01-14T08:30:00+01:00", "abgebrochen", nullptr, 59, "", Json::object())});
        MarktBerichtsFenster f(liste);
        QCOMPARE(f.windowTitle(), s("Prüfprotokolle der Marktsuche – Kelvaro"));
        QCOMPARE(f.size(), QSize(980, 560));
        auto* t = f.tabelle;
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->columnCount(), 7);
        QStringList koepfe;
        for (int sp = 0; sp < 7; ++sp) koepfe << t->horizontalHeaderItem(sp)->text();
        QCOMPARE(koepfe, (QStringList{s("Zeitpunkt"), s("Status"), s("Artikel"), s("Dauer"), s("Geprüft"), s("Preisfunde"),
                                      s("Auswahl")}));
        QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(t->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(t->verticalHeader()->isHidden());
        QCOMPARE(zeile(t, 0), (QStringList{s("2026-01-15 10:00"), s("Abgeschlossen"), s("42"), s("2:05 min"),
                                           s("3 + 12 vollständig"), s("2"), s("<i>Köln</i>")}));
        QCOMPARE(zeile(t, 1).mid(1, 3), (QStringList{s("Abgebrochen"), s("—"), s("0:59 min")}));
        // Plain items: the market name stays literal (items have no rich-text mode of their own;
        // the viewer never sets widgets or delegates that would render markup).
        QVERIFY(!t->cellWidget(0, 6));

        QCOMPARE(f.details->property("rolle").toString(), s("hinweis"));
        QCOMPARE(f.details->textFormat(), Qt::PlainText);
        QCOMPARE(f.details->text(), s("Adresse: https://www.shop-a.test/p/1?a=<b>\nFehlergründe: 2× Zeitüberschreitung; 1× "
                                      "kein Preis gefunden"));
        t->selectRow(1);
        QCOMPARE(f.details->text(), s("Adresse: https://www.shop-a.test/p/1?a=<b>\nFehlergründe: keine"));
        // Deselecting keeps the text.
        t->clearSelection();
        QCOMPARE(f.details->text(), s("Adresse: https://www.shop-a.test/p/1?a=<b>\nFehlergründe: keine"));
        // The first cell carries the whole record.
        const Json satz = basis::json_lesen(t->item(1, 0)->data(Qt::UserRole).toString().toStdString());
        QVERIFY(satz == liste[1]);
    }

    // No reports, and a stored value the viewer cannot use: an empty table and the hint.
    void fenster_ohne_berichte_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::newRow("fehlt") << QString();
        QTest::newRow("leere-liste") << s("[]");
        QTest::newRow("leerer-text") << s("");
        QTest::newRow("kaputt") << s("[{\"zeit\": ");
        QTest::newRow("objekt") << j("{'zeit': '2026-01-15'}");
    }
    void fenster_ohne_berichte() {
        QFETCH(QString, gespeichert);
        testbib::Datenordner ordner;
        db::Datenbank db(ordner.datei(s("roaming/test.db")));
        if (!gespeichert.isNull()) db.einstellung_setzen(marktpruefung::BERICHTE_SCHLUESSEL, gespeichert);
        MarktBerichtsFenster f(marktpruefung::marktcheck_berichte_lesen(db));
        QCOMPARE(f.tabelle->rowCount(), 0);
        QCOMPARE(f.details->text(),
                 s("Noch keine Marktprüfung gespeichert. Nach dem nächsten Lauf erscheint hier automatisch ein Protokoll."));
    }

    // A list with one unusable element among reports still opens; that row shows empty cells.
    void fenster_fremdes_element() {
        const Json liste = Json::array({5, bericht("2026-01-15T10:00:07+01:00", "abgeschlossen", 1, 1, "M", Json::object())});
        MarktBerichtsFenster f(liste);
        QCOMPARE(f.tabelle->rowCount(), 2);
        QCOMPARE(f.details->text(), s("Adresse: —\nFehlergründe: keine"));
        f.tabelle->selectRow(1);
        QCOMPARE(f.tabelle->item(1, 6)->text(), s("M"));
    }

    // "Schließen" closes the viewer.
    void fenster_schliessen() {
        MarktBerichtsFenster f(Json::array());
        f.show();
        QPushButton* knopf = nullptr;
        for (auto* k : f.findChildren<QPushButton*>())
            if (k->text() == s("Schließen")) knopf = k;
        QVERIFY(knopf);
        knopf->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestMarktpruefungFenster)
#include "test_marktpruefung_fenster.moc"
