// Counted texts read right in both languages at one, at zero and at many: the German singular
// and plural, and the English catalogue's "one" and "other" for the same text.
#include "sprache/sprache.h"

#include <QtTest>

namespace {

// The literals hold umlauts, en dashes and typographic quotes as UTF-8 bytes. They are input to
// t_n as well as expected text, so decoding them any other way would alter both the text that is
// looked up and the result it is compared with.
QString s(const char* text) { return QString::fromUtf8(text); }

}  // namespace

class TestZaehltexte : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each row, also when a comparison failed and left the test early.
    // The test ends in English, so without this step the next row would make its German comparison
    // in the wrong language. Nothing runs before the first row, which therefore counts on German
    // being the language at start.
    void cleanup() { sprache::waehlen(s("de")); }

    // The column names and types have to agree with the QFETCH lines in zaehltexte, and their
    // order with the order in which zeilen streams the values; Qt Test stops the run when a type
    // does not match.
    void zaehltexte_data() {
        QTest::addColumn<QString>("eins");
        QTest::addColumn<QString>("mehr");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("deutsch");
        QTest::addColumn<QString>("englisch");
        // Turns one pair of texts into a row per count, so the pair is written once. A row is
        // named after the group and its number, such as "mail 0", "mail 1" and "mail 7", which
        // tells from a failure report which form went wrong.
        const auto zeilen = [](const char* name, const char* eins, const char* mehr,
                               std::initializer_list<std::tuple<qint64, const char*, const char*>> faelle) {
            // addRow formats its name like printf, where %lld expects a long long; the cast makes
            // the argument fit. The value streamed further down stays a qint64, because the column
            // "n" was declared with that type.
            for (const auto& [n, deutsch, englisch] : faelle)
                QTest::addRow("%s %lld", name, static_cast<long long>(n))
                    << s(eins) << s(mehr) << n << s(deutsch) << s(englisch);
        };
        // Both forms are full sentences, since more than the noun can depend on the number. Here
        // the German noun stays "Artikel" and the verb moves from "wird" to "werden", while in
        // English the noun changes and "will be" stays. A rule that only swapped the noun would
        // fail in German.
        zeilen("paket", "{n} Artikel wird in eine Datei geschrieben. Was soll enthalten sein?",
               "{n} Artikel werden in eine Datei geschrieben. Was soll enthalten sein?",
               {{1, "1 Artikel wird in eine Datei geschrieben. Was soll enthalten sein?",
                 "1 article will be written to a file. What should it contain?"},
                {2, "2 Artikel werden in eine Datei geschrieben. Was soll enthalten sein?",
                 "2 articles will be written to a file. What should it contain?"}});
        // Zero takes the plural form in both languages: 0 gives "Preisänderungen" and "changes",
        // as 7 does. Just 1 selects the singular, so choosing the plural by n > 1 would break the
        // first case.
        zeilen("mail", "E-Mail-Bericht versendet – {n} Preisänderung.", "E-Mail-Bericht versendet – {n} Preisänderungen.",
               {{0, "E-Mail-Bericht versendet – 0 Preisänderungen.", "E-mail report sent – 0 price changes."},
                {1, "E-Mail-Bericht versendet – 1 Preisänderung.", "E-mail report sent – 1 price change."},
                {7, "E-Mail-Bericht versendet – 7 Preisänderungen.", "E-mail report sent – 7 price changes."}});
        zeilen("profil", "{n} Quelle nutzt ihn", "{n} Quellen nutzen ihn",
               {{1, "1 Quelle nutzt ihn", "1 source uses it"}, {3, "3 Quellen nutzen ihn", "3 sources use it"},
                // The count takes the language's grouping.
                {30000, "30.000 Quellen nutzen ihn", "30,000 sources use it"}});
        // t_n fills {n} and leaves {ziel} as it is, so any other placeholder has to be filled
        // separately. The two German forms are equal, yet English needs "article" for 1 and
        // "articles" for 4: the form must be picked by the count and not by whether the German
        // texts differ.
        zeilen("gespeichert", "{n} Artikel gespeichert unter {ziel}", "{n} Artikel gespeichert unter {ziel}",
               {{1, "1 Artikel gespeichert unter {ziel}", "1 article saved to {ziel}"},
                {4, "4 Artikel gespeichert unter {ziel}", "4 articles saved to {ziel}"}});
        zeilen("gesehen", "{n} Quelle als gesehen markiert.", "{n} Quellen als gesehen markiert.",
               {{1, "1 Quelle als gesehen markiert.", "1 source marked as seen."},
                {2, "2 Quellen als gesehen markiert.", "2 sources marked as seen."}});
        zeilen("nichts geliefert", "{n} Händler hat nichts geliefert:", "{n} Händler haben nichts geliefert:",
               {{1, "1 Händler hat nichts geliefert:", "1 retailer delivered nothing:"},
                {2, "2 Händler haben nichts geliefert:", "2 retailers delivered nothing:"}});
        // The preposition asks for the dative, so the plural is "Händlern" and not the "Händler"
        // of the group above. The English text is built differently and starts with the number,
        // which shows that the place of {n} comes from the translation and not from the German
        // text.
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
        zeilen("preisnachweise geloescht", "{n} Preisnachweis wurde gelöscht.",
               "{n} Preisnachweise wurden gelöscht.",
               {{0, "0 Preisnachweise wurden gelöscht.",
                 "0 price evidence entries were deleted."},
                {1, "1 Preisnachweis wurde gelöscht.",
                 "1 price evidence entry was deleted."},
                {2, "2 Preisnachweise wurden gelöscht.",
                 "2 price evidence entries were deleted."}});
        zeilen("nachweise", "{n} Nachweis",
               "{n} Nachweise",
               {{0, "0 Nachweise",
                 "0 evidence entries"},
                {1, "1 Nachweis",
                 "1 evidence entry"},
                {2, "2 Nachweise",
                 "2 evidence entries"}});
        zeilen("bilder", "{n} Bild",
               "{n} Bilder",
               {{0, "0 Bilder",
                 "0 pictures"},
                {1, "1 Bild",
                 "1 picture"},
                {2, "2 Bilder",
                 "2 pictures"}});
        // The German side reads alike for 0, 1 and 2 apart from the number, so only the English
        // comparison can catch a wrong choice between the forms: "1 article" against "0 articles".
        zeilen("artikel", "{n} Artikel",
               "{n} Artikel",
               {{0, "0 Artikel",
                 "0 articles"},
                {1, "1 Artikel",
                 "1 article"},
                {2, "2 Artikel",
                 "2 articles"}});
        zeilen("vorlagen", "{n} Vorlage",
               "{n} Vorlagen",
               {{0, "0 Vorlagen",
                 "0 templates"},
                {1, "1 Vorlage",
                 "1 template"},
                {2, "2 Vorlagen",
                 "2 templates"}});
        zeilen("verlauf", "{n} Verlaufseintrag",
               "{n} Verlaufseinträge",
               {{0, "0 Verlaufseinträge",
                 "0 history entries"},
                {1, "1 Verlaufseintrag",
                 "1 history entry"},
                {2, "2 Verlaufseinträge",
                 "2 history entries"}});
        zeilen("preisnachweise", "{n} Preisnachweis",
               "{n} Preisnachweise",
               {{0, "0 Preisnachweise",
                 "0 price evidence entries"},
                {1, "1 Preisnachweis",
                 "1 price evidence entry"},
                {2, "2 Preisnachweise",
                 "2 price evidence entries"}});
        zeilen("maerkte", "{n} Markt",
               "{n} Märkte",
               {{0, "0 Märkte",
                 "0 markets"},
                {1, "1 Markt",
                 "1 market"},
                {2, "2 Märkte",
                 "2 markets"}});
        zeilen("web-zugaenge", "{n} sicher gespeicherter Web-Zugang",
               "{n} sicher gespeicherte Web-Zugänge",
               {{0, "0 sicher gespeicherte Web-Zugänge",
                 "0 securely stored web logins"},
                {1, "1 sicher gespeicherter Web-Zugang",
                 "1 securely stored web login"},
                {2, "2 sicher gespeicherte Web-Zugänge",
                 "2 securely stored web logins"}});
        // Here the English difference reaches past the noun: 1 takes "its field set-up" and 0 or 2
        // takes "their field set-up", though the German text has no such word. {quellen} stays
        // unfilled in both languages.
        zeilen("artikel mit quellen", "{n} Artikel mit {quellen} samt Feldeinrichtung",
               "{n} Artikel mit {quellen} samt Feldeinrichtung",
               {{0, "0 Artikel mit {quellen} samt Feldeinrichtung", "0 articles with {quellen} and their field set-up"},
                {1, "1 Artikel mit {quellen} samt Feldeinrichtung", "1 article with {quellen} and its field set-up"},
                {2, "2 Artikel mit {quellen} samt Feldeinrichtung", "2 articles with {quellen} and their field set-up"}});
        zeilen("haendler-vorlagen", "{n} Händler-Vorlage",
               "{n} Händler-Vorlagen",
               {{0, "0 Händler-Vorlagen",
                 "0 retailer templates"},
                {1, "1 Händler-Vorlage",
                 "1 retailer template"},
                {2, "2 Händler-Vorlagen",
                 "2 retailer templates"}});
        zeilen("suchadressen", "{n} Suchadresse wurde mitgeliefert und wird beim ersten Lauf geprüft.",
               "{n} Suchadressen wurden mitgeliefert und werden beim ersten Lauf geprüft.",
               {{0, "0 Suchadressen wurden mitgeliefert und werden beim ersten Lauf geprüft.",
                 "0 search addresses were supplied and will be checked on the first run."},
                {1, "1 Suchadresse wurde mitgeliefert und wird beim ersten Lauf geprüft.",
                 "1 search address was supplied and will be checked on the first run."},
                {2, "2 Suchadressen wurden mitgeliefert und werden beim ersten Lauf geprüft.",
                 "2 search addresses were supplied and will be checked on the first run."}});
        // The singular is the accusative "gefundenen Markt", because the market is what gets
        // chosen. 1524 checks that four digits already take a separator, "1.524" and "1,524",
        // where the earlier case of 30000 has five.
        zeilen("gefundene maerkte", "{n} gefundenen Markt jetzt auswählen …",
               "{n} gefundene Märkte jetzt auswählen …",
               {{1, "1 gefundenen Markt jetzt auswählen …",
                 "Choose 1 found market now …"},
                {2, "2 gefundene Märkte jetzt auswählen …",
                 "Choose 2 found markets now …"},
                {1524, "1.524 gefundene Märkte jetzt auswählen …",
                 "Choose 1,524 found markets now …"}});
        zeilen("kritische bewegungen", "{n} kritische Bewegung",
               "{n} kritische Bewegungen",
               {{0, "0 kritische Bewegungen",
                 "0 critical movements"},
                {1, "1 kritische Bewegung",
                 "1 critical movement"},
                {2, "2 kritische Bewegungen",
                 "2 critical movements"}});
        zeilen("einstellungen beibehalten", "{n} Einstellung dieses Computers beibehalten",
               "{n} Einstellungen dieses Computers beibehalten",
               {{0, "0 Einstellungen dieses Computers beibehalten",
                 "0 settings of this computer kept"},
                {1, "1 Einstellung dieses Computers beibehalten",
                 "1 setting of this computer kept"},
                {2, "2 Einstellungen dieses Computers beibehalten",
                 "2 settings of this computer kept"}});
        zeilen("treffer bisher", "{n} Treffer bisher",
               "{n} Treffer bisher",
               {{0, "0 Treffer bisher",
                 "0 hits so far"},
                {1, "1 Treffer bisher",
                 "1 hit so far"},
                {2, "2 Treffer bisher",
                 "2 hits so far"}});
        zeilen("treffer gefunden", "{n} Treffer gefunden.",
               "{n} Treffer gefunden.",
               {{0, "0 Treffer gefunden.",
                 "0 hits found."},
                {1, "1 Treffer gefunden.",
                 "1 hit found."},
                {2, "2 Treffer gefunden.",
                 "2 hits found."}});
        zeilen("treffer insgesamt", "Fertig – {n} Treffer insgesamt.",
               "Fertig – {n} Treffer insgesamt.",
               {{0, "Fertig – 0 Treffer insgesamt.",
                 "Done – 0 hits in total."},
                {1, "Fertig – 1 Treffer insgesamt.",
                 "Done – 1 hit in total."},
                {2, "Fertig – 2 Treffer insgesamt.",
                 "Done – 2 hits in total."}});
        zeilen("empfaenger", "Die Auswertung wurde an {n} Empfänger gesendet.",
               "Die Auswertung wurde an {n} Empfänger gesendet.",
               {{1, "Die Auswertung wurde an 1 Empfänger gesendet.",
                 "The evaluation was sent to 1 recipient."},
                {2, "Die Auswertung wurde an 2 Empfänger gesendet.",
                 "The evaluation was sent to 2 recipients."}});
        // Only the part before the semicolon follows {n}: "verliert", "seine" and "wird" for 1,
        // "verlieren", "ihre" and "werden" for 2. The clause after it is the same in both forms
        // and does not depend on the count.
        zeilen("letzte quelle", "{n} Artikel verliert damit seine letzte Quelle und wird ganz gelöscht; die übrigen behalten weitere Quellen.",
               "{n} Artikel verlieren damit ihre letzte Quelle und werden ganz gelöscht; die übrigen behalten weitere Quellen.",
               {{1, "1 Artikel verliert damit seine letzte Quelle und wird ganz gelöscht; die übrigen behalten weitere Quellen.",
                 "1 article thereby loses its last source and is deleted entirely; the others keep further sources."},
                {2, "2 Artikel verlieren damit ihre letzte Quelle und werden ganz gelöscht; die übrigen behalten weitere Quellen.",
                 "2 articles thereby lose their last source and are deleted entirely; the others keep further sources."}});
        // The singular text equals the one in the group "artikel" and the plural differs by the
        // dative ending, so it takes the pair as a whole to tell the two apart. Both lead to the
        // same English words.
        zeilen("artikeln", "{n} Artikel",
               "{n} Artikeln",
               {{0, "0 Artikeln",
                 "0 articles"},
                {1, "1 Artikel",
                 "1 article"},
                {2, "2 Artikeln",
                 "2 articles"}});
    }
    void zaehltexte() {
        QFETCH(QString, eins);
        QFETCH(QString, mehr);
        QFETCH(qint64, n);
        QFETCH(QString, deutsch);
        QFETCH(QString, englisch);
        // German is active here, set by the cleanup of the row before, so the expected result is
        // eins or mehr with the number put in. A failed comparison returns from the function at
        // once, and the English half of that row is then not checked.
        QCOMPARE(sprache::t_n(eins, mehr, n), deutsch);
        // The switch is global: the next call has the very same arguments and still has to answer
        // in English. It must come after the German comparison.
        sprache::waehlen(s("en"));
        QCOMPARE(sprache::t_n(eins, mehr, n), englisch);
    }
};

QTEST_GUILESS_MAIN(TestZaehltexte)
#include "test_zaehltexte.moc"
