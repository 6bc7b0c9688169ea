// The main window's vocabulary built in the English interface: the defaults of the grouped
// view's first layout keep their two old captions as stored, while every other entry follows
// the language, so an untouched stored state of that layout still equals them entry by entry.
// Its own program: the tables are built once per process, in the language of that moment.
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace vokabular;

class TestVokabularEnglisch : public QObject {
    Q_OBJECT

    QTemporaryDir programm;

private slots:
    void initTestCase() {
        QVERIFY(QDir(programm.path()).mkpath(QStringLiteral("app/sprachen")));
        QFile datei(QDir(programm.path()).filePath(QStringLiteral("app/sprachen/en.json")));
        QVERIFY(datei.open(QIODevice::WriteOnly));
        // Entries for the two old captions too: translating them would show here.
        datei.write(R"({"Eigene Nr.": "Own no.", "Bezeichnung": "Description", "Bereich": "Category",
            "Inhalt": "Contents", "Quellen": "Sources", "Bester Preis": "Best price",
            "Höchster Preis": "Highest price", "Spanne": "Range", "Eigener VK": "Own price",
            "Position": "Rank", "Verfügbar": "Available", "Notiz": "Note",
            "Günstigster Händler": "Cheapest retailer", "Händler-Art.-Nr.": "Retailer item no.",
            "Shop-Art.-Nr.": "Shop item no.", "Günstigster Shop": "Cheapest shop"})");
        datei.close();
        sprache::programmordner_setzen(programm.path());
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        vokabular_aufbauen();
    }
    void cleanupTestCase() {
        sprache::waehlen(QStringLiteral("de"));
        sprache::programmordner_setzen(QString());
    }

    void alte_reihenfolge_in_englisch() {
        QCOMPARE(ALTE_GRUPPEN_REIHENFOLGE(),
                 (QStringList{"", "Own no.", "Shop-Art.-Nr.", "Description", "Category", "Contents", "Sources",
                              "Günstigster Shop", "Best price", "Highest price", "Range", "Own price", "Rank",
                              "Available", "Note"}));
        // The translated entries are captions of today's grouped view in this language; the two
        // old ones name columns that no longer exist under these captions.
        const QSet<QString> heute(GRUPPEN_SPALTEN().begin(), GRUPPEN_SPALTEN().end());
        for (const QString& eintrag : ALTE_GRUPPEN_REIHENFOLGE()) {
            const bool alt = eintrag == u"Shop-Art.-Nr." || eintrag == u"Günstigster Shop";
            QVERIFY2(heute.contains(eintrag) != alt, qPrintable(eintrag));
        }
        QVERIFY(GRUPPEN_SPALTEN().contains(QStringLiteral("Retailer item no.")));
        QVERIFY(GRUPPEN_SPALTEN().contains(QStringLiteral("Cheapest retailer")));
    }

    void alte_versteckte_in_englisch() {
        QCOMPARE(ALTE_LEISE_GRUPPEN_SPALTEN(), (QStringList{"Highest price", "Rank", "Note"}));
        // Each is a caption of the view and hidden in today's defaults as well.
        for (const QString& eintrag : ALTE_LEISE_GRUPPEN_SPALTEN()) {
            QVERIFY2(GRUPPEN_SPALTEN().contains(eintrag), qPrintable(eintrag));
            QVERIFY2(LEISE_GRUPPEN_SPALTEN().contains(eintrag), qPrintable(eintrag));
        }
    }
};

QTEST_MAIN(TestVokabularEnglisch)
#include "test_vokabular_englisch.moc"
