// The shipped user manual (German and English) and the helpers that list its headings and give
// them anchors: the files are found beside the program, their program links name only actions
// the help map knows, their chapter links reach a heading, and both languages have one outline.
#include "handbuch/handbuch.h"
#include "ressourcen/ressourcen.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>
#include <QtTest>

using handbuch::Ueberschrift;

namespace {

// The keys of the main window's help actions, the only ones a "kv:" link may name.
const QSet<QString> AKTIONEN{QStringLiteral("artikel_anlegen"), QStringLiteral("shop_oeffnen"),
                             QStringLiteral("marktvergleich"), QStringLiteral("haendler"),
                             QStringLiteral("aktualisieren")};

QString lesen(const QString& pfad) {
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = datei.readAll();
    // A byte-order mark is kept as a character, as the manual's reader keeps it.
    QStringDecoder dekoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = dekoder(bytes);
    return dekoder.hasError() ? QString() : text;
}

// Every link of the rendered document, as the manual window's text browser hands it on.
QStringList verweise(const QTextDocument& dokument) {
    QStringList liste;
    for (QTextBlock block = dokument.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty() &&
                (liste.isEmpty() || liste.last() != format.anchorHref()))
                liste << format.anchorHref();
        }
    return liste;
}

// Anchor names the document carries, as QTextBrowser::scrollToAnchor looks for them.
QSet<QString> ankernamen(const QTextDocument& dokument) {
    QSet<QString> namen;
    for (QTextBlock block = dokument.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor())
                for (const QString& n : format.anchorNames()) namen.insert(n);
        }
    return namen;
}

// The anchor name each heading block carries, in document order ("" for none).
QStringList ueberschriftsanker(const QTextDocument& dokument) {
    QStringList liste;
    for (QTextBlock block = dokument.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0) continue;
        QString name;
        for (auto it = block.begin(); !it.atEnd() && name.isEmpty(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorNames().isEmpty()) name = format.anchorNames().first();
        }
        liste << name;
    }
    return liste;
}

// The chapter list's own rule for finding its titles in the rendered text: strictly in order,
// one pending title compared with each block. Returns the titles never met.
QStringList nicht_gefunden(const QTextDocument& dokument, const QList<Ueberschrift>& liste) {
    QStringList offen;
    for (const Ueberschrift& u : liste)
        if (u.ebene <= 2) offen << u.titel;
    for (QTextBlock block = dokument.begin(); block.isValid() && !offen.isEmpty(); block = block.next())
        if (block.text().trimmed() == offen.first()) offen.removeFirst();
    return offen;
}

QString liste_text(const QList<Ueberschrift>& liste) {
    QStringList teile;
    for (const Ueberschrift& u : liste)
        teile << QStringLiteral("%1|%2|%3").arg(u.ebene).arg(u.titel, u.anker);
    return teile.join(QLatin1Char('\n'));
}

}  // namespace

class TestHandbuch : public QObject {
    Q_OBJECT

private slots:
    void anker_data() {
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("blanks") << "Eine Abfrage starten" << "eine-abfrage-starten";
        QTest::newRow("umlauts") << "Händler, Märkte und Anmeldungen" << "haendler-maerkte-und-anmeldungen";
        QTest::newRow("capital umlaut") << "Übergabe an einen Öko-Händler" << "uebergabe-an-einen-oeko-haendler";
        QTest::newRow("sharp s") << "Große Straße" << "grosse-strasse";
        QTest::newRow("punctuation run") << "Preise abrufen & prüfen!" << "preise-abrufen-pruefen";
        QTest::newRow("dash and slash") << "Import / Export – Überblick" << "import-export-ueberblick";
        QTest::newRow("digits") << "Schritt 2: 10 Felder" << "schritt-2-10-felder";
        QTest::newRow("accent") << "Café Crème" << "cafe-creme";
        QTest::newRow("decomposed umlaut") << QString::fromUtf8("Ma\u0308rkte") << "maerkte";
        QTest::newRow("edges") << "  …Einstellungen?  " << "einstellungen";
        QTest::newRow("nothing left") << "★ – ★" << "kapitel";
        QTest::newRow("ascii kept") << "kv-links" << "kv-links";
    }
    void anker() {
        QFETCH(QString, titel);
        QFETCH(QString, erwartet);
        QCOMPARE(handbuch::anker(titel), erwartet);
    }

    void ueberschriften_data() {
        QTest::addColumn<QString>("roh");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("levels") << "# Eins\ntext\n## Zwei\n### Drei\n#### Vier\n"
                                << "1|Eins|eins\n2|Zwei|zwei\n3|Drei|drei\n4|Vier|vier";
        QTest::newRow("judged per line") << "#Ohne Blank\n  # Eingerückt\nTitel\n=====\n```\n# im Code\n```\n"
                                         << "1|Ohne Blank|ohne-blank\n1|im Code|im-code";
        QTest::newRow("closing run stays") << "## Titel ##" << "2|Titel ##|titel";
        QTest::newRow("only marks") << "#\n###   \n# \t\n" << "";
        // QString::fromUtf8 would drop the mark; the manual's reader keeps it.
        QTest::newRow("bom hides first line") << QString(QChar(0xFEFF)) + QStringLiteral("# Anfang\n# Weiter")
                                              << "1|Weiter|weiter";
        QTest::newRow("line ends") << "# A\r\n## B\r### C\n" << "1|A|a\n2|B|b\n3|C|c";
        QTest::newRow("repeated titles") << "# Hilfe\n## Hilfe\n# Hilfe 1\n# Hilfe"
                                         << "1|Hilfe|hilfe\n2|Hilfe|hilfe-1\n1|Hilfe 1|hilfe-1-1\n1|Hilfe|hilfe-2";
        QTest::newRow("taken name skipped") << "# x-1\n# x\n# x" << "1|x-1|x-1\n1|x|x\n1|x|x-2";
    }
    void ueberschriften() {
        QFETCH(QString, roh);
        QFETCH(QString, erwartet);
        QCOMPARE(liste_text(handbuch::ueberschriften(roh)), erwartet);
    }

    // The anchors land on the heading blocks, and a heading that is not met in the rendered
    // text (code block, closing run, inline markup) holds back none of the later ones.
    void anker_setzen() {
        const QString roh = QStringLiteral(
            "# Start\n\nText.\n\n```\n# Kein Kapitel\n```\n\n## Titel ##\n\n## *Betont*\n\n"
            "## Zweimal\n\nA\n\n## Zweimal\n\nB\n\n### Drei\n\n# Ende\n");
        QTextDocument dokument;
        dokument.setMarkdown(roh);
        const QString vorher = dokument.toPlainText();
        const QList<Ueberschrift> liste = handbuch::ueberschriften(roh);
        QCOMPARE(handbuch::anker_setzen(dokument, liste), 5);
        QCOMPARE(ueberschriftsanker(dokument),
                 QStringList({"start", "", "", "zweimal", "zweimal-1", "drei", "ende"}));
        QCOMPARE(dokument.toPlainText(), vorher);
        QCOMPARE(ankernamen(dokument), QSet<QString>({"start", "zweimal", "zweimal-1", "drei", "ende"}));
    }

    void datei_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("de") << "de";
        QTest::newRow("en") << "en";
    }
    // The shipped file, read where the program reads it, as the manual window renders it.
    void datei() {
        QFETCH(QString, code);
        const QString pfad = handbuch::datei(code);
        QCOMPARE(QFileInfo(pfad).absolutePath(), QFileInfo(ressourcen::pfad({QStringLiteral("app"), QStringLiteral("handbuch")})).absoluteFilePath());
        QCOMPARE(QFileInfo(pfad).fileName(), QStringLiteral("handbuch_") + code + QStringLiteral(".md"));
        QVERIFY2(QFileInfo(pfad).isFile(), qPrintable(pfad));
        const QString roh = lesen(pfad);
        QVERIFY2(!roh.isEmpty(), "missing, empty or not UTF-8");
        QVERIFY(!roh.startsWith(QChar(0xFEFF)));
        QVERIFY(!roh.contains(QLatin1Char('\r')));

        const QList<Ueberschrift> liste = handbuch::ueberschriften(roh);
        QVERIFY(!liste.isEmpty());
        QCOMPARE(liste.first().ebene, 1);
        QCOMPARE(roh.section(QLatin1Char('\n'), 0, 0), QStringLiteral("# ") + liste.first().titel);
        for (const Ueberschrift& u : liste) QVERIFY2(u.ebene <= 3, qPrintable(u.titel));

        QTextDocument dokument;
        dokument.setMarkdown(roh);
        // Every chapter of the list is found in the text, so choosing it moves the view.
        QCOMPARE(nicht_gefunden(dokument, liste), QStringList());
        QCOMPARE(handbuch::anker_setzen(dokument, liste), int(liste.size()));

        QSet<QString> anker;
        for (const Ueberschrift& u : liste) anker.insert(u.anker);
        const QSet<QString> im_dokument = ankernamen(dokument);
        QSet<QString> aktionen;
        int kapitelverweise = 0;
        const QStringList alle = verweise(dokument);
        QVERIFY(!alle.isEmpty());
        for (const QString& ziel : alle) {
            const QUrl url(ziel);
            const QString schema = url.scheme().toLower();
            if (schema == QLatin1String("kv")) {
                const QString schluessel = (url.host().isEmpty() ? url.path().mid(url.path().startsWith(QLatin1Char('/')) ? 1 : 0) : url.host()).trimmed();
                QVERIFY2(AKTIONEN.contains(schluessel), qPrintable(ziel));
                aktionen.insert(schluessel);
            } else if (ziel.startsWith(QLatin1Char('#'))) {
                const QString name = url.fragment();
                QVERIFY2(anker.contains(name), qPrintable(ziel));
                QVERIFY2(im_dokument.contains(name), qPrintable(ziel));
                ++kapitelverweise;
            } else {
                QVERIFY2(schema == QLatin1String("https"), qPrintable(ziel));
            }
        }
        // Each action is reachable from the manual, and chapters point at each other.
        QCOMPARE(aktionen, AKTIONEN);
        QVERIFY(kapitelverweise >= 3);
    }

    // Both languages have one outline: the same levels in the same order.
    void gleiche_gliederung() {
        const QList<Ueberschrift> de = handbuch::ueberschriften(lesen(handbuch::datei(u"de")));
        const QList<Ueberschrift> en = handbuch::ueberschriften(lesen(handbuch::datei(u"en")));
        QVERIFY(!de.isEmpty());
        QStringList ebenen_de, ebenen_en;
        for (const Ueberschrift& u : de) ebenen_de << QString::number(u.ebene);
        for (const Ueberschrift& u : en) ebenen_en << QString::number(u.ebene);
        QCOMPARE(ebenen_en.join(QLatin1Char(' ')), ebenen_de.join(QLatin1Char(' ')));
    }

    // The German interface says "Händler", never "Shop", and addresses the reader as "Sie".
    void deutsche_wortwahl() {
        const QString roh = lesen(handbuch::datei(u"de"));
        QVERIFY(!roh.isEmpty());
        const QRegularExpression shop(QStringLiteral("\\bShop"), QRegularExpression::UseUnicodePropertiesOption);
        const QRegularExpression du(QStringLiteral("\\b([Dd]u|[Dd]ich|[Dd]ir|[Dd]ein\\w*)\\b"),
                                    QRegularExpression::UseUnicodePropertiesOption);
        QVERIFY2(!shop.match(roh).hasMatch(), qPrintable(shop.match(roh).captured(0)));
        const auto treffer = du.match(roh);
        QVERIFY2(!treffer.hasMatch(), qPrintable(treffer.captured(0)));
    }
};

QTEST_MAIN(TestHandbuch)
#include "test_handbuch.moc"
