// The process's own open files: a file counts while a handle on it is open, through a link
// too, and no longer once the handle is closed.
#include "plattform/offene_dateien.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestOffeneDateien : public QObject {
    Q_OBJECT

private slots:
    void offen_und_geschlossen() {
        QTemporaryDir ordner;
        const QString a = ordner.filePath(QStringLiteral("a.db"));
        const QString b = ordner.filePath(QStringLiteral("b.db"));
        const QString verweis = ordner.filePath(QStringLiteral("verweis.db"));
        for (const QString& pfad : {a, b}) {
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(b, verweis));
        const QString fehlt = ordner.filePath(QStringLiteral("fehlt.db"));
        const QStringList alle{a, b, verweis, fehlt};
        QCOMPARE(plattform::selbst_offen(alle), std::optional<QStringList>(QStringList()));

        QFile halten(b);
        QVERIFY(halten.open(QIODevice::ReadOnly));
        QCOMPARE(plattform::selbst_offen(alle), std::optional<QStringList>(QStringList({b, verweis})));
        halten.close();
        QCOMPARE(plattform::selbst_offen(alle), std::optional<QStringList>(QStringList()));
    }
};

QTEST_GUILESS_MAIN(TestOffeneDateien)
#include "test_offene_dateien.moc"
