// Counted texts read right in both languages at one, at zero and at many: the German singular
// and plural, and the English catalogue's "one" and "other" for the same text.
#include "sprache/sprache.h"

#include <QtTest>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

}  // namespace

class TestZaehltexte : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { sprache::waehlen(s("de")); }

    void zaehltexte_data() {
        QTest::addColumn<QString>("eins");
        QTest::addColumn<QString>("mehr");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("deutsch");
        QTest::addColumn<QString>("englisch");
        const auto zeilen = [](const char* name, const char* eins, const char* mehr,
                               std::initializer_list<std::tuple<qint64, const char*, const char*>> faelle) {
            for (const auto& [n, deutsch, englisch] : faelle)
                QTest::addRow("%s %lld", name, static_cast<long long>(n))
                    << s(eins) << s(mehr) << n << s(deutsch) << s(englisch);
        };
        zeilen("paket", "{n} Artikel wird in eine Datei geschrieben. Was soll enthalten sein?",
               "{n} Artikel werden in eine Datei geschrieben. Was soll enthalten sein?",
               {{1, "1 Artikel wird in eine Datei geschrieben. Was soll enthalten sein?",
                 "1 article will be written to a file. What should it contain?"},
                {2, "2 Artikel werden in eine Datei geschrieben. Was soll enthalten sein?",
                 "2 articles will be written to a file. What should it contain?"}});
        zeilen("mail", "E-Mail-Bericht versendet – {n} Preisänderung.", "E-Mail-Bericht versendet – {n} Preisänderungen.",
               {{0, "E-Mail-Bericht versendet – 0 Preisänderungen.", "E-mail report sent – 0 price changes."},
                {1, "E-Mail-Bericht versendet – 1 Preisänderung.", "E-mail report sent – 1 price change."},
                {7, "E-Mail-Bericht versendet – 7 Preisänderungen.", "E-mail report sent – 7 price changes."}});
        zeilen("profil", "{n} Quelle nutzt ihn", "{n} Quellen nutzen ihn",
               {{1, "1 Quelle nutzt ihn", "1 source uses it"}, {3, "3 Quellen nutzen ihn", "3 sources use it"},
                // The count takes the language's grouping.
                {30000, "30.000 Quellen nutzen ihn", "30,000 sources use it"}});
        zeilen("gespeichert", "{n} Artikel gespeichert unter {ziel}", "{n} Artikel gespeichert unter {ziel}",
               {{1, "1 Artikel gespeichert unter {ziel}", "1 article saved to {ziel}"},
                {4, "4 Artikel gespeichert unter {ziel}", "4 articles saved to {ziel}"}});
        zeilen("gesehen", "{n} Quelle als gesehen markiert.", "{n} Quellen als gesehen markiert.",
               {{1, "1 Quelle als gesehen markiert.", "1 source marked as seen."},
                {2, "2 Quellen als gesehen markiert.", "2 sources marked as seen."}});
        zeilen("nichts geliefert", "{n} Händler hat nichts geliefert:", "{n} Händler haben nichts geliefert:",
               {{1, "1 Händler hat nichts geliefert:", "1 retailer delivered nothing:"},
                {2, "2 Händler haben nichts geliefert:", "2 retailers delivered nothing:"}});
        zeilen("kein treffer", "Bei {n} Händler kam nichts heraus.", "Bei {n} Händlern kam nichts heraus.",
               {{1, "Bei 1 Händler kam nichts heraus.", "1 retailer yielded nothing."},
                {3, "Bei 3 Händlern kam nichts heraus.", "3 retailers yielded nothing."}});
        zeilen("profilwechsel", "{n} Artikel läuft jetzt über das Profil „{name}“.",
               "{n} Artikel laufen jetzt über das Profil „{name}“.",
               {{1, "1 Artikel läuft jetzt über das Profil „{name}“.", "1 article now runs through the profile “{name}”."},
                {2, "2 Artikel laufen jetzt über das Profil „{name}“.",
                 "2 articles now run through the profile “{name}”."}});
        zeilen("bericht", "{n} fehlgeschlagene Abfrage", "{n} fehlgeschlagene Abfragen",
               {{1, "1 fehlgeschlagene Abfrage", "1 failed check"}, {12, "12 fehlgeschlagene Abfragen", "12 failed checks"}});
        zeilen("zeitbudget", "Zeitbudget erreicht – {n} Händler übersprungen.",
               "Zeitbudget erreicht – {n} Händler übersprungen.",
               {{1, "Zeitbudget erreicht – 1 Händler übersprungen.", "Time budget reached – 1 retailer skipped."},
                {2, "Zeitbudget erreicht – 2 Händler übersprungen.", "Time budget reached – 2 retailers skipped."}});
        zeilen("paket übernommen", "{n} Händler-Vorlage übernommen", "{n} Händler-Vorlagen übernommen",
               {{1, "1 Händler-Vorlage übernommen", "1 retailer template taken over"},
                {3, "3 Händler-Vorlagen übernommen", "3 retailer templates taken over"}});
    }
    void zaehltexte() {
        QFETCH(QString, eins);
        QFETCH(QString, mehr);
        QFETCH(qint64, n);
        QFETCH(QString, deutsch);
        QFETCH(QString, englisch);
        QCOMPARE(sprache::t_n(eins, mehr, n), deutsch);
        sprache::waehlen(s("en"));
        QCOMPARE(sprache::t_n(eins, mehr, n), englisch);
    }
};

QTEST_GUILESS_MAIN(TestZaehltexte)
#include "test_zaehltexte.moc"
