// The reasons of a template run: stored in German, shown in the interface language with their
// parts carried over (counts, template names, field names, a reason inside a reason), what the
// run learnt after the reason, and any other text as it stands.
#include "vorlagen/laufgruende.h"

#include "sprache/sprache.h"
#include "vokabular/laufzustaende.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// The stored reasons contain umlauts, dashes and typographic quotes, which have to arrive decoded
// to match the patterns.
QString s(const char* text) { return QString::fromUtf8(text); }

using namespace vorlagen;
namespace grund = vorlagen::laufgrund;

// Collects the placeholders, such as {vorlage} or {n}, as a set: a translation may move or repeat
// a part, but may not lose, add or rename one.
QSet<QString> platzhalter(const QString& text) {
    // Static, so the expression is compiled once and not again for each pattern and its
    // translation.
    static const QRegularExpression muster(QStringLiteral("\\{[a-z_]+\\}"));
    QSet<QString> menge;
    for (auto it = muster.globalMatch(text); it.hasNext();) menge.insert(it.next().captured());
    return menge;
}

// Words of the stored German reasons that an English text never holds.
const QRegularExpression DEUTSCH(QStringLiteral("\\b(weder|Vorlage|Feldern?|gelesen|offen|erkannt|gespeichert|"
                                                "bestätigt|Anmeldung|Händler\\w*|Profil|Preis|Staffelpreis|Produktbild|"
                                                "Einzelpreis|Seite|Artikel\\w*|ohne|kein\\w*|nicht|und|von)\\b"),
                                 QRegularExpression::UseUnicodePropertiesOption);

}  // namespace

// A reason is built in German by grund_text or taken as a fixed constant, and grund_gezeigt has to
// recognise the pattern in the finished text to show it in the current language. Two tests walk
// through all patterns of laufgrund_muster, so a newly added one is covered without a row of its
// own; gezeigt checks chosen texts word for word. The language is state of the whole process, so
// init and cleanup frame each test and each row.
class TestVorlagenLaufgruende : public QObject {
    Q_OBJECT

private slots:
    void init() { sprache::programmordner_setzen(QString()); }
    // Also runs after a failed check, which leaves the test function early. The next row of
    // gezeigt therefore starts in German, as its first comparison needs.
    void cleanup() { sprache::waehlen(s("de")); }

    // Every pattern has its English entry with the same parts.
    void jedes_muster_im_katalog() {
        // waehlen returns the language really in effect. Without this check a failed switch would
        // leave German in place, and the comparison of placeholders could not notice it.
        QCOMPARE(sprache::waehlen(s("en")), s("en"));
        // Faults are collected and reported together at the end, so one run names every pattern
        // concerned.
        QStringList fehler;
        for (const QStringView muster : laufgrund_muster()) {
            const QString englisch = sprache::t(muster);
            // The list is filled by the lookup just made, so an entry here means that this very
            // pattern has no translation.
            if (!sprache::fehlende().isEmpty()) {
                fehler << s("kein Eintrag: ") + muster.toString();
                // Choosing the language again is meant to empty the list of missing entries; a
                // leftover would blame every following pattern as well.
                sprache::waehlen(s("en"));
            } else if (platzhalter(englisch) != platzhalter(muster.toString())) {
                fehler << s("andere Platzhalter: ") + englisch;
            }
        }
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler.join(u'\n')));
    }

    // Each row holds the text as stored, its English form and, where it differs from the stored
    // text, its German form.
    void gezeigt_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("englisch");
        QTest::addColumn<QString>("deutsch");  // empty: as stored
        QTest::newRow("fest") << grund::OHNE_ERFOLG.toString()
                              << s("neither a template nor the automatic price search succeeded") << QString();
        // The part {offen} is a list, and each field name in it is translated separately:
        // "Staffelpreis, Produktbild" becomes "Tier price, Product image".
        QTest::newRow("felder offen") << grund_text(grund::FELDER_OFFEN, {{u"gelesen", s("2")}, {u"felder", s("4")},
                                                                          {u"offen", s("Staffelpreis, Produktbild")}})
                                      << s("2 of 4 fields read, open: Tier price, Product image") << QString();
        // The stored text holds the bare digits 1234. Grouping is added only on display, "1,234"
        // in English and "1.234" in German, so this row needs a German column of its own.
        QTest::newRow("grosse zahl") << grund_text(grund::ALLE_FELDER, {{u"felder", s("1234")}})
                                     << s("all 1,234 fields read") << s("alle 1.234 Felder gelesen");
        // A template name made of a known word and a number has the word translated and the number
        // kept: "Einzelpreis 2" is shown as "Single price 2".
        QTest::newRow("eigener vorlagenname") << grund_text(grund::LAYOUT_BESTAETIGT, {{u"vorlage", s("Einzelpreis 2")}})
                                              << s("new page layout confirmed and saved as “Single price 2”") << QString();
        // A profile name is the user's own text and appears unchanged inside the translated
        // sentence.
        QTest::newRow("profil") << grund_text(grund::ANMELDUNG, {{u"profil", s("Filiale Nord")}})
                                << s("login expired or required – open the retailer in profile “Filiale Nord” and log in "
                                     "again")
                                << QString();
        // Patterns that hold "; " themselves, followed by what the run learnt.
        QTest::newRow("angepasst und gelernt")
            << grund_mit_gelerntem(
                   grund_text(grund::ANGEPASST_OFFEN, {{u"vorlage", s("Staffelpreis")}, {u"gelesen", s("3")},
                                                       {u"felder", s("5")}, {u"offen", s("Preis")}}),
                   {grund_text(grund::AUFBAU_ERGAENZT, {{u"art", s("preis")}, {u"n", s("2")}, {u"m", s("1")}})})
            << s("template “Tier price” adjusted by the automatic price search; 3 of 5 fields recognised, open: Price; "
                 "new preis structure added permanently to 1 template(s) after 2 articles") << QString();
        QTest::newRow("ohne layout") << grund::OHNE_LAYOUT.toString()
                                     << s("product fields recognised automatically; no reusable page layout found") << QString();
        // The part {zustand} is itself a stored reason and is translated in turn, while the
        // template name "Aktion", which is no known word, stays.
        QTest::newRow("zustand im grund")
            << grund_text(grund::BEIBEHALTEN, {{u"zustand", grund::OHNE_PRODUKTDATEN.toString()}, {u"vorlage", s("Aktion")}})
            << s("article currently without product data – existing template “Aktion” kept; no price stored") << QString();
        // This text comes from the run states of the vocabulary, not from the patterns of this
        // module; it and the state placed inside it are both translated.
        QTest::newRow("gesperrt") << vokabular::laufzustand::PAUSIERT.mit(vokabular::laufzustand::BLOCKIERT.toString())
                                  << s("Local account protection is pausing this retailer after a security page: Access "
                                       "blocked") << QString();
        QTest::newRow("lauf zustand") << s("Zeitüberschreitung") << s("Time-out") << QString();
        // A text from a page, and a joint with nothing of ours, stay as they are.
        QTest::newRow("fremd") << s("Bitte Cookies erlauben") << s("Bitte Cookies erlauben") << QString();
        // Only the recognised reason before the joint is translated; the remark after it stays in
        // its own language instead of keeping the whole text German.
        QTest::newRow("fremd nach grund") << grund::KEIN_PREIS.toString() + s("; Hinweis der Seite")
                                          << s("no clear product price found automatically; Hinweis der Seite") << QString();
    }
    // English shows the catalogue's words; German shows the stored text, counts in its form.
    void gezeigt() {
        QFETCH(QString, gespeichert);
        QFETCH(QString, englisch);
        QFETCH(QString, deutsch);
        // Has to come before the switch to English. An empty German column means that the stored
        // text is expected back unchanged.
        QCOMPARE(grund_gezeigt(gespeichert), deutsch.isEmpty() ? gespeichert : deutsch);
        QCOMPARE(sprache::waehlen(s("en")), s("en"));
        QCOMPARE(grund_gezeigt(gespeichert), englisch);
    }

    // Filled with sample parts, no pattern shows a German word of its own in English.
    void kein_muster_bleibt_deutsch() {
        QCOMPARE(sprache::waehlen(s("en")), s("en"));
        QStringList deutsch;
        for (const QStringView muster : laufgrund_muster()) {
            // One set of parts serves all patterns: each takes the placeholders it has, and the
            // others find no place in it. Template and field are words with a translation, so a
            // part left in German would be found as well.
            const QString gespeichert =
                grund_text(muster, {{u"n", s("2")}, {u"m", s("1")}, {u"gelesen", s("1")}, {u"felder", s("3")},
                                    {u"vorlage", s("Einzelpreis")}, {u"offen", s("Preis")}, {u"profil", s("Nord")},
                                    {u"art", s("preis")}, {u"zustand", grund::OHNE_PRODUKTDATEN.toString()}});
            const QString gezeigt = grund_gezeigt(gespeichert);
            // The search is case-sensitive: the value "preis" for {art}, which is carried over
            // untranslated, is no hit, whereas a remaining "Preis" is.
            if (DEUTSCH.match(gezeigt).hasMatch()) deutsch << gezeigt;
        }
        QVERIFY2(deutsch.isEmpty(), qPrintable(deutsch.join(u'\n')));
    }
};

// Needs no display: the texts are checked without any window.
QTEST_GUILESS_MAIN(TestVorlagenLaufgruende)
#include "test_vorlagen_laufgruende.moc"
