// The shop window's target-market dialog and the console bridge's sorting of page messages;
// the window itself is tested against the test web (test_web_shopfenster).
#include "markttraining/konsole.h"
#include "shopfenster/shopfenster.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>


using markttraining::KonsolenArt;
using shopfenster::MarktzieleDialog;

namespace {

// Decodes as UTF-8 because the literals hold umlauts and dashes; read as Latin-1, the "ü" in "Süd"
// would become two characters and comparisons with real texts would fail.
QString s(const char* t) { return QString::fromUtf8(t); }

// Picks labels by their dynamic property "rolle" instead of by text or position. findChildren
// searches the whole widget tree, and a label without the property yields an empty string, so it
// is skipped.
QList<QLabel*> hinweise(const QWidget& w) {
    QList<QLabel*> liste;
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->property("rolle").toString() == QLatin1String("hinweis"))
            liste.append(l);
    return liste;
}

}  // namespace

// Each slot with a "_data" twin runs once per row of that twin, fetching the columns by name. The
// console tests call free functions and need no window; the dialog tests build a fresh
// MarktzieleDialog per row, so rows share no widget state.
class TestShopfenster : public QObject {
    Q_OBJECT

private slots:
    // --- console marker ---------------------------------------------------------------

    void token_und_prefix() {
        const QString token = markttraining::konsole_token();
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(token).hasMatch(), qPrintable(token));
        // A second call must return the same token: a script is given the prefix once, and its
        // later messages are matched against it.
        QCOMPARE(markttraining::konsole_token(), token);
        QCOMPARE(markttraining::konsole_prefix(), QStringLiteral("__KV_MARKTTRAINING_PREFIX__") + token);
        // The script form is the bare prefix in double quotes. Letters, underscores and hex digits
        // need no escaping inside a JavaScript string.
        QCOMPARE(markttraining::konsole_prefix_js(), QLatin1Char('"') + markttraining::konsole_prefix() + QLatin1Char('"'));
    }

    // The rows cover three outcomes. Text that does not begin with the marker is "fremd"; the
    // marker followed by a wrong token or an unusable payload is "verworfen"; marker, right token
    // and one JSON object give "ereignis" with the parsed data.
    void konsole_lesen_data() {
        QTest::addColumn<QString>("nachricht");
        QTest::addColumn<int>("art");
        QTest::addColumn<QVariantMap>("daten");
        const QString marke = markttraining::KONSOLE_MARKE.toString();
        const QString p = markttraining::konsole_prefix();
        const QString token = markttraining::konsole_token();
        const int fremd = int(KonsolenArt::fremd), ereignis = int(KonsolenArt::ereignis),
                  verworfen = int(KonsolenArt::verworfen);
        const QVariantMap leer;

        QTest::newRow("gewoehnlich") << s("Seite geladen") << fremd << leer;
        QTest::newRow("leer") << QString() << fremd << leer;
        // One blank in front is enough to make the message foreign, even with the right token
        // behind it: the prefix counts only at position 0.
        QTest::newRow("Marke nicht vorn") << (QLatin1Char(' ') + p + s("{}")) << fremd << leer;
        QTest::newRow("alte Marke der Vorlage") << s("__KELVARO_MARKTTRAINING__{\"aktion\":\"klick\"}") << fremd << leer;

        QTest::newRow("Marke ohne Token") << (marke + s("{\"aktion\":\"klick\"}")) << verworfen << leer;
        // 32 zeros have the right length and alphabet, so only comparing the value with the
        // session token can reject them.
        QTest::newRow("geratenes Token") << (marke + QString(32, QLatin1Char('0')) + s("{\"aktion\":\"klick\"}"))
                                         << verworfen << leer;
        QTest::newRow("Token gross geschrieben") << (marke + token.toUpper() + s("{\"a\":1}")) << verworfen << leer;
        // With 31 digits the opening brace of the payload sits where the last token digit belongs.
        QTest::newRow("Token gekuerzt") << (marke + token.left(31) + s("{\"a\":1}")) << verworfen << leer;
        QTest::newRow("kein JSON") << (p + s("{kaputt")) << verworfen << leer;
        QTest::newRow("nichts danach") << p << verworfen << leer;
        // Lists, null and plain strings are valid JSON but still rejected, since an event has to
        // be an object.
        QTest::newRow("Liste") << (p + s("[{\"a\":1}]")) << verworfen << leer;
        QTest::newRow("null") << (p + s("null")) << verworfen << leer;
        QTest::newRow("Text") << (p + s("\"klick\"")) << verworfen << leer;
        // A complete object followed by more content is rejected as a whole; the first object is
        // not delivered on its own.
        QTest::newRow("Objekt und Rest") << (p + s("{\"a\":1} {\"b\":2}")) << verworfen << leer;

        QTest::newRow("Ereignis") << (p + s("{\"aktion\":\"eingabe\",\"selektor\":\"#plz\",\"wert\":\"Süd 60386\"}"))
                                  << ereignis
                                  << QVariantMap{{"aktion", "eingabe"}, {"selektor", "#plz"}, {"wert", s("Süd 60386")}};
        QTest::newRow("leeres Objekt") << (p + s("{}")) << ereignis << leer;
        // Whitespace around the object is tolerated, unlike further content. For a repeated key
        // the last value wins, so "a" ends up as 2.
        QTest::newRow("Leerraum, doppelter Schluessel")
            << (p + s(" {\"a\": 1, \"a\": 2}\n")) << ereignis << QVariantMap{{"a", qint64(2)}};
        // Nested lists and objects become QVariantList and QVariantMap, and a JSON null becomes an
        // invalid QVariant that keeps its place in the list.
        QTest::newRow("verschachtelt")
            << (p + s("{\"l\":[1,2.5,true,null,{\"b\":\"c\"}],\"o\":{\"x\":false}}")) << ereignis
            << QVariantMap{{"l", QVariantList{qint64(1), 2.5, true, QVariant(), QVariantMap{{"b", "c"}}}},
                           {"o", QVariantMap{{"x", false}}}};
    }
    void konsole_lesen() {
        QFETCH(QString, nachricht);
        QFETCH(int, art);
        QFETCH(QVariantMap, daten);
        const markttraining::Konsolennachricht gelesen = markttraining::konsole_lesen(nachricht);
        QCOMPARE(int(gelesen.art), art);
        // Also checked for foreign and rejected rows, whose expected map is empty: such messages
        // must not hand out partly parsed data.
        QCOMPARE(gelesen.daten, daten);
    }

    // QVariant equality compares numbers across numeric types, so the map comparison in
    // konsole_lesen would accept 1.0 for 1. The type ids are therefore checked here.
    void konsole_zahlen_behalten_ihren_typ() {
        const auto gelesen = markttraining::konsole_lesen(markttraining::konsole_prefix() +
                                                          s("{\"g\":-7,\"u\":18446744073709551615,\"f\":1.0}"));
        QCOMPARE(int(gelesen.art), int(KonsolenArt::ereignis));
        QCOMPARE(gelesen.daten.value("g").typeId(), QMetaType::LongLong);
        QCOMPARE(gelesen.daten.value("g").toLongLong(), -7);
        // 18446744073709551615 is 2^64-1, too large for a signed 64-bit integer and not exactly
        // representable as a double, so it has to arrive as unsigned.
        QCOMPARE(gelesen.daten.value("u").typeId(), QMetaType::ULongLong);
        QCOMPARE(gelesen.daten.value("u").toULongLong(), 18446744073709551615ull);
        // 1.0 stays a double although its value is whole; the spelling in the JSON decides the
        // type.
        QCOMPARE(gelesen.daten.value("f").typeId(), QMetaType::Double);
    }

    // The cap counts UTF-8 bytes after the prefix: exactly the cap passes, one byte more not,
    // and a text short in UTF-16 but long in UTF-8 is caught too.
    void konsole_groessengrenze() {
        const QString p = markttraining::konsole_prefix();
        // The empty object text is 8 bytes long, so a value of KONSOLE_MAX_BYTES - 8 ASCII letters
        // fills the cap exactly.
        const qsizetype huelle = QByteArray("{\"x\":\"\"}").size();
        const QString genau = s("{\"x\":\"") + QString(markttraining::KONSOLE_MAX_BYTES - huelle, QLatin1Char('a')) + s("\"}");
        QCOMPARE(genau.toUtf8().size(), markttraining::KONSOLE_MAX_BYTES);
        const auto ok = markttraining::konsole_lesen(p + genau);
        QCOMPARE(int(ok.art), int(KonsolenArt::ereignis));
        QCOMPARE(ok.daten.value("x").toString().size(), markttraining::KONSOLE_MAX_BYTES - huelle);

        const QString zu_lang = s("{\"x\":\"") + QString(markttraining::KONSOLE_MAX_BYTES - huelle + 1, QLatin1Char('a')) + s("\"}");
        QCOMPARE(int(markttraining::konsole_lesen(p + zu_lang).art), int(KonsolenArt::verworfen));

        // U+00E4 is one UTF-16 unit but two UTF-8 bytes. Half the cap in such letters already
        // takes up about the whole cap, and the 8 bytes of wrapping push it over, while the
        // QString stays well below the limit.
        const QString umlaute = s("{\"x\":\"") + QString(markttraining::KONSOLE_MAX_BYTES / 2, QChar(0xe4)) + s("\"}");
        QVERIFY(umlaute.size() < markttraining::KONSOLE_MAX_BYTES);
        QCOMPARE(int(markttraining::konsole_lesen(p + umlaute).art), int(KonsolenArt::verworfen));
    }

    // --- target-market dialog ---------------------------------------------------------

    void ziele_data() {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QStringList>("ziele");
        QTest::newRow("leer") << QString() << QStringList();
        QTest::newRow("nur Leerzeilen") << s("\n  \n\t \t\n") << QStringList();
        // Duplicates are recognised after whitespace is cleaned up: the second line shrinks to
        // "Markt Nord" and is dropped. The comparison is case-sensitive, so "markt nord" remains a
        // target of its own.
        QTest::newRow("Wiederholung mit Blanks, Kleinschreibung bleibt")
            << s("Markt Nord\n   Markt    Nord  \nmarkt nord") << QStringList{s("Markt Nord"), s("markt nord")};
        QTest::newRow("Leerzeilen dazwischen") << s("\n60386\n\n\nMarkt Innenstadt\n\n") << QStringList{s("60386"), s("Markt Innenstadt")};
        // The no-break space and the em space count as whitespace and collapse with their
        // neighbours into one blank, whereas CR LF and U+2028 separate lines. Three targets
        // result.
        QTest::newRow("Tabs und Unicode-Leerraum innen")
            << s("Markt\t\u00a0 Süd\u2003Ost\r\nKöln\u2028Bonn") << QStringList{s("Markt Süd Ost"), s("Köln"), s("Bonn")};
        QStringList sechzig, fuenfzig;
        for (int i = 1; i <= 60; ++i) {
            sechzig << QStringLiteral("Markt %1").arg(i);
            if (i <= 50)
                fuenfzig << QStringLiteral("Markt %1").arg(i);
        }
        // Beyond 50 targets the list is cut, keeping the first ones in input order: "Markt 1" to
        // "Markt 50" stay, the last ten are left out.
        QTest::newRow("60 Zeilen") << sechzig.join('\n') << fuenfzig;
        // Repeats do not count towards the 50.
        QTest::newRow("Wiederholungen zaehlen nicht") << (s("Markt 1\nMarkt 1\n") + sechzig.join('\n')) << fuenfzig;
    }
    void ziele() {
        QFETCH(QString, eingabe);
        QFETCH(QStringList, ziele);
        MarktzieleDialog dialog;
        dialog.text->setPlainText(eingabe);
        // ziele() is called without the dialog being shown or accepted, so it has to work from the
        // current content of the text field.
        QCOMPARE(dialog.ziele(), ziele);
    }

    void zieldialog_aufbau_data() {
        QTest::addColumn<QString>("beispiel");
        QTest::addColumn<QString>("hinweis");
        QTest::newRow("ohne Beispiel") << QString() << QString();
        QTest::newRow("Markt Süd") << s("Markt Süd") << s("Schulungsbeispiel: Markt Süd");
        // Markup and braces in the example must come through literally, neither rendered nor
        // replaced.
        QTest::newRow("Seitentext bleibt Text") << s("<b>{wert}</b>") << s("Schulungsbeispiel: <b>{wert}</b>");
    }
    void zieldialog_aufbau() {
        QFETCH(QString, beispiel);
        QFETCH(QString, hinweis);
        // Declared before the dialog so that it is destroyed after it. In the reverse order the
        // parent would try to delete a child that lives on the stack.
        QWidget eltern;
        MarktzieleDialog dialog(&eltern, beispiel);
        QCOMPARE(dialog.parentWidget(), &eltern);
        QCOMPARE(dialog.windowTitle(), s("Gelernte Marktauswahl anwenden"));
        QCOMPARE(dialog.size(), QSize(560, 430));
        QVERIFY(dialog.text->toPlainText().isEmpty());
        QCOMPARE(dialog.text->placeholderText(), s("Beispiel:\nMarkt Nord\nMarkt Innenstadt\n60386"));
        const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels[0]->text(), s("Eine Zeile je Zielmarkt eingeben – Marktname, Ort oder PLZ. Kelvaro legt für jede "
                                      "Zeile ein getrenntes Marktprofil an, führt die gelernten Schritte aus und prüft "
                                      "anschließend, ob der Zieltext auf der Seite erscheint."));
        QVERIFY(labels[0]->wordWrap());
        const QList<QLabel*> h = hinweise(dialog);
        // Without an example there must be no hint label at all, not merely an empty one.
        if (hinweis.isEmpty()) {
            QVERIFY(h.isEmpty());
        } else {
            QCOMPARE(h.size(), 1);
            QCOMPARE(h[0]->text(), hinweis);
            // QLabel's default format guesses rich text from the content, so "<b>" would be
            // rendered; text() alone would not reveal that.
            QCOMPARE(h[0]->textFormat(), Qt::PlainText);
        }
        auto* knoepfe = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(knoepfe);
        QCOMPARE(knoepfe->button(QDialogButtonBox::Ok)->text(), s("Prüfung starten"));
        QVERIFY(knoepfe->button(QDialogButtonBox::Cancel));
    }

    void zieldialog_antworten_data() {
        QTest::addColumn<QString>("wie");
        QTest::addColumn<int>("ergebnis");
        QTest::newRow("OK") << s("ok") << int(QDialog::Accepted);
        QTest::newRow("Abbrechen") << s("abbrechen") << int(QDialog::Rejected);
        QTest::newRow("Escape") << s("escape") << int(QDialog::Rejected);
        QTest::newRow("Schliessen") << s("schliessen") << int(QDialog::Rejected);
    }
    void zieldialog_antworten() {
        QFETCH(QString, wie);
        QFETCH(int, ergebnis);
        MarktzieleDialog dialog;
        // open() returns at once, whereas exec() would block in its own event loop and the answers
        // below would never be sent.
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* knoepfe = dialog.findChild<QDialogButtonBox*>();
        // The last branch takes whatever is not named here, which is the "schliessen" row. Escape
        // and close() both end in QDialog's reject handling.
        if (wie == QLatin1String("ok"))
            knoepfe->button(QDialogButtonBox::Ok)->click();
        else if (wie == QLatin1String("abbrechen"))
            knoepfe->button(QDialogButtonBox::Cancel)->click();
        else if (wie == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        // Rejected is 0, the same as the result of a dialog not yet answered, so for those rows
        // only the visibility check shows that the answer took effect.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), ergebnis);
    }
};

QTEST_MAIN(TestShopfenster)
#include "test_shopfenster.moc"
