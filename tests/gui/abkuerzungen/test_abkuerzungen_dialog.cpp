// The dictionary dialog on a fresh database seeded with the built-in entries: its build, the
// trial field, the filter and counter, saving, changing and deleting entries, the refill, the
// flag `geaendert` and the matcher's active dictionary after each change, refused input, a
// database error in a handler, and the opener used by the competitor search.
#include "abkuerzungen/abkuerzungen_dialog.h"
#include "abkuerzungen/bearbeiten.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "matcher/tabellen.h"
#include "matcher/woerter.h"
#include "sprache/sprache.h"
#include "theme/farben.h"
#include "theme/fluss.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/sprache.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

using abkuerzungen::AbkuerzungenDialog;
using db::Datenbank;

namespace {

// Literals in this file hold umlauts, typographic quotes and dashes as UTF-8 bytes. Reading them
// as Latin-1 would turn each such character into several and every exact text comparison would
// fail.
QString s(const char* t) { return QString::fromUtf8(t); }

// Built-in entries: 125 abbreviations and 18 synonyms.
constexpr int MITGELIEFERT = 143;

// Finds a widget by object name at any depth below `d`. A missing name ends the whole test program
// through qFatal with the name in the message, so callers use the result without a null check. It
// takes a const widget but returns a changeable one, which lets the helpers below type and click
// through the same lookup. Names pass through Latin-1, so object names should stay ASCII.
template <typename W>
W* feld(const QWidget& d, const char* name) {
    auto* w = d.findChild<W*>(QString::fromLatin1(name));
    if (!w) qFatal("widget %s missing", name);
    return w;
}

QString text(const QWidget& d, const char* name) { return feld<QLabel>(d, name)->text(); }

// Collects one column in the order shown, top to bottom, so a comparison with a list checks the
// sorting as well as the content. Every row needs an item in that column, since `item()` gives
// null for an empty cell.
QStringList spalte(const QWidget& d, int nummer) {
    auto* tab = feld<QTableWidget>(d, "tabelle");
    QStringList werte;
    for (int i = 0; i < tab->rowCount(); ++i) werte << tab->item(i, nummer)->text();
    return werte;
}

// Looks a row up by short form and kind together, because the short form alone is not unique: "tk"
// is listed once as abbreviation and once as synonym. `art_name` is the displayed name and so
// depends on the interface language. The number holds only until the table is filled again, and -1
// means the entry is not listed, perhaps just filtered out.
int zeile_von(const QWidget& d, const QString& kurz, const QString& art_name) {
    auto* tab = feld<QTableWidget>(d, "tabelle");
    for (int i = 0; i < tab->rowCount(); ++i)
        if (tab->item(i, 0)->text() == kurz && tab->item(i, 2)->text() == art_name) return i;
    return -1;
}

// Saves the way a user does: fill both fields, choose the kind, press the button. The click runs
// its handler before it returns, so callers can check status, database and matcher on the next
// line. The kind is set on every call, which means leaving out `art` switches the choice back to
// "abkuerzung".
void speichern(QWidget& d, const QString& kurz, const QString& lang, const char* art = "abkuerzung") {
    feld<QLineEdit>(d, "feld_kurz")->setText(kurz);
    feld<QLineEdit>(d, "feld_lang")->setText(lang);
    auto* wahl = feld<QComboBox>(d, "wahl_art");
    // The kind is chosen by its stored key, not its visible text, so this helper also works with
    // the English interface. An unknown key would give index -1 and clear the choice.
    wahl->setCurrentIndex(wahl->findData(QString::fromLatin1(art)));
    feld<QPushButton>(d, "btn_speichern")->click();
}

// Looks into the matcher's table, not the database, to show that a change has reached the active
// dictionary. A missing entry becomes "<fehlt>", so a failed comparison prints something readable
// and the end iterator is never dereferenced. Deletion tests compare with this marker directly.
QString aktiv_lang(const matcher::Tabelle& tabelle, const QString& kurz) {
    const auto it = std::find_if(tabelle.begin(), tabelle.end(), [&](const auto& p) { return p.first == kurz; });
    return it == tabelle.end() ? QStringLiteral("<fehlt>") : it->second;
}

// Asks the database anew, independent of what the dialog lists or filters. `art` is the stored key
// such as "abkuerzung", whereas `zeile_von` wants the displayed "Abkürzung". Tests that apply `->`
// straight to the result rely on the entry being there; where it may be missing they test the
// optional first.
std::optional<db::WoerterbuchEintrag> gespeichert(Datenbank& db, const QString& kurz, const QString& art) {
    for (const auto& e : db.woerterbuch_eintraege())
        if (e.kurz == kurz && e.art == art) return e;
    return std::nullopt;
}

}  // namespace

// Each test builds its own dialog as a local variable on `*db`, so the dialog is destroyed before
// `cleanup` releases the database it refers to. Folder, database and recorded prompts are new for
// every test function and every data row, which is why counts can start at 143 entries and 0 own
// ones.
class TestAbkuerzungenDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<Datenbank> db;
    std::unique_ptr<testbib::Antworten> antworten;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
        antworten = std::make_unique<testbib::Antworten>();
        // Language and active dictionary belong to the whole process, not to the dialog or the
        // database. Without setting them here, a "tkk" saved by one test or an English interface
        // left by another would change the results of the next.
        sprache::waehlen(QStringLiteral("de"));
        matcher::woerterbuch_setzen(matcher::ABKUERZUNGEN(), matcher::SYNONYME());
    }
    void cleanup() {
        // Released in reverse order of creation. The explicit resets matter: assigning in `init`
        // builds the new object before it destroys the old one, so old and new folder or database
        // would otherwise exist side by side for a moment.
        antworten.reset();
        db.reset();
        ordner.reset();
    }

    void aufbau() {
        QList<std::pair<QString, QString>> beschriftet;
        // Stands in for the label factory and notes text and role of every label requested through
        // it. The checks below go by index, so they also fix the order in which the dialog asks
        // for its labels. The returned label carries no role property; only the recorded pair
        // shows the role.
        const abkuerzungen::Beschriftung zaehlend = [&](const QString& t, const QString& rolle) {
            beschriftet.append({t, rolle});
            return new QLabel(t);
        };
        AbkuerzungenDialog d(*db, nullptr, zaehlend);
        QCOMPARE(d.windowTitle(), s("Abkürzungen pflegen"));
        QVERIFY(d.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(d.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(d.isSizeGripEnabled());
        // Read before the dialog is shown, so this is the size set while building it, not one the
        // window system chose.
        QCOMPARE(d.size(), QSize(940, 720));

        // Hints in the faint role, the edit captions named "feldname" explicitly; the German
        // interface says "Händler" where the source text says "Shops".
        QCOMPARE(beschriftet.size(), 5);
        QVERIFY(beschriftet[0].first.contains(s("abgekürzt, Händler schreiben aus.")));
        QCOMPARE(beschriftet[0].second, s("hinweis"));
        QCOMPARE(beschriftet[1].second, s("hinweis"));
        QCOMPARE(beschriftet[2], std::make_pair(s("Kurzform"), s("feldname")));
        QCOMPARE(beschriftet[3], std::make_pair(s("wird gelesen als"), s("feldname")));
        QCOMPARE(beschriftet[4], std::make_pair(s("Art"), s("feldname")));

        auto* tab = feld<QTableWidget>(d, "tabelle");
        QStringList koepfe;
        for (int i = 0; i < tab->columnCount(); ++i) koepfe << tab->horizontalHeaderItem(i)->text();
        QCOMPARE(koepfe, (QStringList{s("Kurzform"), s("wird gelesen als"), s("Art"), s("Herkunft")}));
        QCOMPARE(tab->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        QCOMPARE(tab->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(tab->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(tab->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!tab->verticalHeader()->isVisible());
        // With an empty filter every built-in entry has its row, so this also shows that the fresh
        // database was seeded.
        QCOMPARE(tab->rowCount(), MITGELIEFERT);

        auto* wahl = feld<QComboBox>(d, "wahl_art");
        QCOMPARE(wahl->count(), 2);
        // The item data is the key stored in the database and the item text is the translated
        // name. `speichern` and the selection tests depend on this separation.
        QCOMPARE(wahl->itemData(0).toString(), s("abkuerzung"));
        QCOMPARE(wahl->itemText(1), s("Synonym – beide Seiten"));
        QCOMPARE(wahl->currentIndex(), 0);
        QCOMPARE(feld<QPushButton>(d, "btn_speichern")->property("rolle").toString(), s("haupt"));
        QCOMPARE(feld<QPushButton>(d, "btn_loeschen")->property("rolle").toString(), s("gefahr"));
        QCOMPARE(feld<QWidget>(d, "statusfeld")->property("rolle").toString(), s("statusfeld"));
        QCOMPARE(text(d, "status"), s("Eintrag auswählen oder oben neuen hinzufügen."));
        QCOMPARE(text(d, "zaehler"), s("143 Einträge   ·   0 eigene"));
        QCOMPARE(text(d, "probe_ergebnis"), s("—"));
        QVERIFY(feld<QLineEdit>(d, "feld_kurz")->text().isEmpty());
        QCOMPARE(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->text(), s("Schließen"));
        // Building the dialog fills the table and the choice, and none of that may count as a
        // change.
        QVERIFY(!d.geaendert());
    }

    // Each kind shows whole in the closed choice, in both languages, with the program's style
    // sheet (its padding and font) applied.
    void art_ganz_data() {
        QTest::addColumn<QString>("sprache");
        QTest::newRow("deutsch") << s("de");
        QTest::newRow("englisch") << s("en");
    }
    void art_ganz() {
        QFETCH(QString, sprache);
        const testbib::Sprache gewaehlt(sprache);
        // Clears the style sheet in a destructor because a failing QVERIFY returns from the
        // function at once, which would skip a plain call at the end and leave the sheet on for
        // later tests. It is declared before the dialog, so the sheet goes only after the dialog
        // is destroyed.
        struct Stil {
            Stil() { theme::anwenden(qApp, false); }
            ~Stil() { qApp->setStyleSheet(QString()); }
        } stil;
        AbkuerzungenDialog d(*db, nullptr);
        d.show();
        // Layouts give widgets their final width only once the window is shown; measuring earlier
        // would test a provisional size.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* wahl = feld<QComboBox>(d, "wahl_art");
        // Asks the style for the part of the box that is left for text, after frame, padding and
        // arrow, and compares it with the width of the current text in the box's font. `initFrom`
        // fills only the general style values, so the frame has to be copied by hand.
        const auto ganz = [wahl] {
            QStyleOptionComboBox option;
            option.initFrom(wahl);
            option.frame = wahl->hasFrame();
            const QRect textfeld =
                wahl->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, wahl);
            return textfeld.width() >= wahl->fontMetrics().horizontalAdvance(wahl->currentText());
        };
        for (int i = 0; i < wahl->count(); ++i) {
            wahl->setCurrentIndex(i);
            // Checks repeatedly while events are processed, because a layout change after choosing
            // the entry may arrive only through the event loop. The message names the entry and
            // the box width.
            QTRY_VERIFY2(ganz(), qPrintable(QStringLiteral("„%1“ in %2 px").arg(wahl->currentText()).arg(wahl->width())));
        }
    }

    // Entries are shown as plain text, whatever they hold.
    void eintraege_als_klartext() {
        // The sample is markup on purpose: a label left at Qt's automatic text format would take
        // it for rich text and show a bold x.
        AbkuerzungenDialog d(*db, nullptr, {}, s("<b>x</b>"));
        for (const char* name : {"status", "zaehler", "probe_ergebnis"})
            QCOMPARE(feld<QLabel>(d, name)->textFormat(), Qt::PlainText);
        // No factory is passed here, so these captions are the ones the dialog makes itself.
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->property("rolle").toString() == u"feldname") QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    void probe_data() {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("ergebnis");
        // An empty sample and an unusable one give different answers: nothing typed, or only
        // blanks, shows the dash, while "500 g" holds text but no usable word and gets the message
        // in parentheses.
        QTest::newRow("leer") << s("") << s("—");
        QTest::newRow("nur blanks") << s("   ") << s("—");
        // Three parts joined by dots give three words, TK is read out in full, and 7MM, AV. and
        // 2,5KG leave nothing. The result is spelled with "ue", not "ü".
        QTest::newRow("beispiel") << s("POM.FRI.JULI.7MM TK AV.2,5KG") << s("pommes · frites · julienne · tiefgekuehlt");
        QTest::newRow("nichts verwertbares") << s("500 g") << s("(nichts Verwertbares erkannt)");
    }
    // The sample is read at once, before anything is typed.
    void probe() {
        QFETCH(QString, probe);
        QFETCH(QString, ergebnis);
        AbkuerzungenDialog d(*db, nullptr, {}, probe);
        QCOMPARE(feld<QLineEdit>(d, "feld_probe")->text(), probe);
        QCOMPARE(text(d, "probe_ergebnis"), ergebnis);
    }

    // Typing follows the matcher, whatever its rules.
    void probe_folgt_der_eingabe() {
        AbkuerzungenDialog d(*db);
        // The expected text comes from the matcher itself, so a change to its rules does not break
        // this test. Setting text from code emits textChanged but not textEdited, so the dialog
        // has to listen to the former.
        feld<QLineEdit>(d, "feld_probe")->setText(s(" Pommes TK "));
        QCOMPARE(text(d, "probe_ergebnis"), matcher::woerter(s("Pommes TK")).join(s(" · ")));
        feld<QLineEdit>(d, "feld_probe")->clear();
        QCOMPARE(text(d, "probe_ergebnis"), s("—"));
    }

    void filter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QStringList>("kurz");  // checked when not all are listed
        QTest::addColumn<QString>("zaehler");
        // Sorted by kind, then by short form: two abbreviations, then six synonyms. That is why
        // "tk" appears twice and the list does not look alphabetical as a whole.
        const QStringList tiefgek{s("tiefk"), s("tk"), s("frozen"), s("gefroren"), s("tiefgefroren"),
                                  s("tiefkuehl"), s("tiefkühl"), s("tk")};
        QTest::newRow("lang, nach art und kurz") << s("tiefgek") << 8 << tiefgek << s("8 von 143 angezeigt   ·   0 eigene");
        QTest::newRow("blanks aussen") << s("  tiefgek ") << 8 << tiefgek << s("8 von 143 angezeigt   ·   0 eigene");
        QTest::newRow("grossbuchstaben") << s("TIEFGEK") << 8 << tiefgek << s("8 von 143 angezeigt   ·   0 eigene");
        QTest::newRow("kurz") << s("hae") << 1 << QStringList{s("hae")} << s("1 von 143 angezeigt   ·   0 eigene");
        QTest::newRow("nichts") << s("xyz") << 0 << QStringList{} << s("0 von 143 angezeigt   ·   0 eigene");
        // Nothing is hidden here, so the counter drops its "von 143 angezeigt" form. The list of
        // short forms stays empty because `filter` compares it only when fewer than 143 rows are
        // expected.
        QTest::newRow("alle") << s("%") << MITGELIEFERT << QStringList{} << s("143 Einträge   ·   0 eigene");
    }
    void filter() {
        QFETCH(QString, filter);
        QFETCH(int, anzahl);
        QFETCH(QStringList, kurz);
        QFETCH(QString, zaehler);
        AbkuerzungenDialog d(*db);
        feld<QLineEdit>(d, "feld_suche")->setText(filter);
        QCOMPARE(feld<QTableWidget>(d, "tabelle")->rowCount(), anzahl);
        if (anzahl < MITGELIEFERT) QCOMPARE(spalte(d, 0), kurz);
        QCOMPARE(text(d, "zaehler"), zaehler);
        // The dialog's own list must shrink together with the table; otherwise a row number would
        // point to the wrong entry.
        QCOMPARE(int(d.eintraege().size()), feld<QTableWidget>(d, "tabelle")->rowCount());
        feld<QLineEdit>(d, "feld_suche")->clear();
        QCOMPARE(feld<QTableWidget>(d, "tabelle")->rowCount(), MITGELIEFERT);
        QVERIFY(!d.geaendert());
    }

    // The TKK example: trimmed and lower-cased, stored as own entry, active at once.
    void speichern_neu() {
        AbkuerzungenDialog d(*db);
        d.show();
        // Set before saving to show that the save leaves the filter alone. "tkk" contains "tk", so
        // the new entry remains listed and its row can be checked below.
        feld<QLineEdit>(d, "feld_suche")->setText(s("tk"));
        speichern(d, s(" TKK "), s(" Tiefkühlkost "));

        QCOMPARE(text(d, "status"), s("„tkk“ wird jetzt als „tiefkühlkost“ gelesen."));
        const auto e = gespeichert(*db, s("tkk"), s("abkuerzung"));
        QVERIFY(e);
        QCOMPARE(e->lang, s("tiefkühlkost"));
        QCOMPARE(e->eigen, 1);
        QVERIFY(d.geaendert());
        QCOMPARE(aktiv_lang(matcher::aktive_abkuerzungen(), s("tkk")), s("tiefkühlkost"));
        QVERIFY(feld<QLineEdit>(d, "feld_kurz")->text().isEmpty());
        QVERIFY(feld<QLineEdit>(d, "feld_lang")->text().isEmpty());
        QCOMPARE(d.focusWidget(), static_cast<QWidget*>(feld<QLineEdit>(d, "feld_kurz")));
        // The filter stays; the new entry is listed as own, in bold.
        QCOMPARE(feld<QLineEdit>(d, "feld_suche")->text(), s("tk"));
        const int zeile = zeile_von(d, s("tkk"), s("Abkürzung"));
        // Checked before the row is used, since `item()` with row -1 gives null.
        QVERIFY(zeile >= 0);
        auto* herkunft = feld<QTableWidget>(d, "tabelle")->item(zeile, 3);
        QCOMPARE(herkunft->text(), s("eigener Eintrag"));
        QVERIFY(herkunft->font().bold());
        auto* mitgeliefert = feld<QTableWidget>(d, "tabelle")->item(zeile_von(d, s("tk"), s("Synonym")), 3);
        QCOMPARE(mitgeliefert->text(), s("mitgeliefert"));
        QVERIFY(!mitgeliefert->font().bold());
        // Only the end is compared, because the number of entries matching "tk" is not what this
        // test is about. The total of 144 is the 143 built-in entries plus the new one.
        QVERIFY(text(d, "zaehler").endsWith(s(" von 144 angezeigt   ·   1 eigene")));
    }

    void speichern_mit_return() {
        AbkuerzungenDialog d(*db);
        feld<QLineEdit>(d, "feld_kurz")->setText(s("rdf"));
        feld<QLineEdit>(d, "feld_lang")->setText(s("rindfleisch"));
        // The key goes to the field itself with no click on the button, so pressing Return in the
        // long form has to lead to a save on its own.
        QTest::keyClick(feld<QLineEdit>(d, "feld_lang"), Qt::Key_Return);
        QVERIFY(gespeichert(*db, s("rdf"), s("abkuerzung")));
        QVERIFY(d.geaendert());
        QCOMPARE(text(d, "zaehler"), s("144 Einträge   ·   1 eigene"));
    }

    // Same short form and kind changes the built-in entry into an own one; the other kind
    // adds a second entry beside it.
    void speichern_vorhandenes() {
        AbkuerzungenDialog d(*db);
        speichern(d, s("tk"), s("tiefkühlkost"));
        // The total stays at 143 because the abbreviation "tk" was overwritten, and only its
        // origin moved to own. The second save below adds a synonym "pom" beside the abbreviation,
        // which makes 144 entries with 2 own ones.
        QCOMPARE(text(d, "zaehler"), s("143 Einträge   ·   1 eigene"));
        QCOMPARE(gespeichert(*db, s("tk"), s("abkuerzung"))->eigen, 1);
        QCOMPARE(aktiv_lang(matcher::aktive_abkuerzungen(), s("tk")), s("tiefkühlkost"));
        QCOMPARE(gespeichert(*db, s("tk"), s("synonym"))->lang, s("tiefgekühlt"));

        speichern(d, s("pom"), s("pommes frites"), "synonym");
        QCOMPARE(text(d, "zaehler"), s("144 Einträge   ·   2 eigene"));
        QCOMPARE(gespeichert(*db, s("pom"), s("abkuerzung"))->lang, s("pommes"));
        QCOMPARE(gespeichert(*db, s("pom"), s("synonym"))->lang, s("pommes frites"));
        QCOMPARE(aktiv_lang(matcher::aktive_synonyme(), s("pom")), s("pommes frites"));
        // The kind chosen last stays for the next entry.
        QCOMPARE(feld<QComboBox>(d, "wahl_art")->currentData().toString(), s("synonym"));
    }

    void falsche_eingabe_data() {
        QTest::addColumn<QString>("kurz");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("kurz leer") << s("") << s("tiefkühlkost") << s("Bitte beide Felder ausfüllen.");
        QTest::newRow("lang nur blanks") << s("tkk") << s("   ") << s("Bitte beide Felder ausfüllen.");
        // Both sides become "tkk" once trimmed and lower-cased, so they have to be compared after
        // this clean-up; as typed they differ.
        QTest::newRow("identisch") << s(" TKK") << s("tkk ") << s("Kurz- und Langform sind identisch.");
    }
    // Refused input stores nothing, keeps the typed text and changes neither list nor matcher.
    void falsche_eingabe() {
        QFETCH(QString, kurz);
        QFETCH(QString, lang);
        QFETCH(QString, meldung);
        AbkuerzungenDialog d(*db);
        // A copy, not a reference: a reference to the active table would follow any change and the
        // comparison at the end could never fail.
        const matcher::Tabelle vorher = matcher::aktive_abkuerzungen();
        speichern(d, kurz, lang);
        QCOMPARE(text(d, "status"), meldung);
        // The fields keep the text exactly as typed, outer blanks and capitals included; the
        // cleaned form is not written back.
        QCOMPARE(feld<QLineEdit>(d, "feld_kurz")->text(), kurz);
        QCOMPARE(feld<QLineEdit>(d, "feld_lang")->text(), lang);
        // The pair holds the total first and the own entries second.
        QCOMPARE(db->abkuerzungen_anzahl(), (std::pair<qint64, qint64>(MITGELIEFERT, 0)));
        QCOMPARE(text(d, "zaehler"), s("143 Einträge   ·   0 eigene"));
        QVERIFY(matcher::aktive_abkuerzungen() == vorher);
        QVERIFY(!d.geaendert());
    }

    void auswahl() {
        // Written by SQL because the dialog's choice offers just two kinds. The dialog is built
        // afterwards, so it reads the row while filling its table.
        db->con.ausfuehren(u"INSERT INTO abkuerzung (kurz, art, lang, eigen) VALUES ('aaa', 'fremd', 'xyz', 1)");
        db->con.commit();
        AbkuerzungenDialog d(*db);
        auto* tab = feld<QTableWidget>(d, "tabelle");
        auto* wahl = feld<QComboBox>(d, "wahl_art");
        // Moved away from the first kind beforehand, so that index 0 after the selection is a real
        // result and not the starting state.
        wahl->setCurrentIndex(1);

        // A stored kind without a display name is shown as stored and selects the first kind.
        const int fremd = zeile_von(d, s("aaa"), s("fremd"));
        QVERIFY(fremd >= 0);
        tab->selectRow(fremd);
        QCOMPARE(feld<QLineEdit>(d, "feld_kurz")->text(), s("aaa"));
        QCOMPARE(feld<QLineEdit>(d, "feld_lang")->text(), s("xyz"));
        QCOMPARE(wahl->currentIndex(), 0);

        tab->selectRow(zeile_von(d, s("kaese"), s("Synonym")));
        QCOMPARE(feld<QLineEdit>(d, "feld_kurz")->text(), s("kaese"));
        QCOMPARE(feld<QLineEdit>(d, "feld_lang")->text(), s("käse"));
        QCOMPARE(wahl->currentText(), s("Synonym – beide Seiten"));
        QCOMPARE(text(d, "status"), s("„kaese“ ausgewählt – oben ändern und übernehmen, oder unten löschen."));

        // A reload that drops the selected row loads no other entry into the fields.
        feld<QLineEdit>(d, "feld_suche")->setText(s("xyz"));
        QCOMPARE(feld<QLineEdit>(d, "feld_kurz")->text(), s("kaese"));
        QVERIFY(tab->selectionModel()->selectedRows().isEmpty());
        QVERIFY(!d.geaendert());

        // Changing the selected entry: the save's message stays, no row stays selected.
        feld<QLineEdit>(d, "feld_suche")->clear();
        tab->selectRow(zeile_von(d, s("pom"), s("Abkürzung")));
        QCOMPARE(wahl->currentIndex(), 0);
        feld<QLineEdit>(d, "feld_lang")->setText(s("Pommes Frites"));
        feld<QPushButton>(d, "btn_speichern")->click();
        QCOMPARE(text(d, "status"), s("„pom“ wird jetzt als „pommes frites“ gelesen."));
        // Saving refills the table. If a row became selected in the process, its message would
        // replace the one about the save and its entry would fill the fields just emptied.
        QVERIFY(tab->selectionModel()->selectedRows().isEmpty());
        QVERIFY(feld<QLineEdit>(d, "feld_kurz")->text().isEmpty());
        QCOMPARE(gespeichert(*db, s("pom"), s("abkuerzung"))->lang, s("pommes frites"));
    }

    void loeschen_data() {
        QTest::addColumn<int>("antwort");  // QMessageBox::StandardButton, NoButton: closed
        QTest::addColumn<bool>("geloescht");
        QTest::newRow("ja") << int(QMessageBox::Yes) << true;
        QTest::newRow("nein") << int(QMessageBox::No) << false;
        QTest::newRow("geschlossen") << int(QMessageBox::NoButton) << false;
    }
    void loeschen() {
        QFETCH(int, antwort);
        QFETCH(bool, geloescht);
        AbkuerzungenDialog d(*db);
        feld<QTableWidget>(d, "tabelle")->selectRow(zeile_von(d, s("pom"), s("Abkürzung")));
        // Selecting the row has already written a status message. A refused deletion must leave
        // exactly that text, so it is noted after the selection and before the click.
        const QString status_vorher = text(d, "status");
        // An unanswered question takes the default button, which must be No.
        if (antwort != QMessageBox::NoButton) antworten->knopf(QMessageBox::StandardButton(antwort));
        feld<QPushButton>(d, "btn_loeschen")->click();
        QCOMPARE(antworten->gefragt().size(), 1);
        // Tells a real No from a prompt that was merely closed: both keep the entry, but only the
        // closed one counts as unanswered.
        QCOMPARE(antworten->unbeantwortet(), antwort == QMessageBox::NoButton ? 1 : 0);
        QCOMPARE(antworten->gefragt()[0].titel, s("Eintrag löschen"));
        QCOMPARE(antworten->gefragt()[0].text, s("„pom“ → „pommes“ löschen?"));
        QCOMPARE(antworten->gefragt()[0].meldungsart, rueckfrage::Art::frage);

        QCOMPARE(bool(gespeichert(*db, s("pom"), s("abkuerzung"))), !geloescht);
        QCOMPARE(d.geaendert(), geloescht);
        // Database, matcher, table and status are all checked against the same flag, so a deletion
        // that reaches only some of them fails.
        QCOMPARE(aktiv_lang(matcher::aktive_abkuerzungen(), s("pom")), geloescht ? s("<fehlt>") : s("pommes"));
        QCOMPARE(zeile_von(d, s("pom"), s("Abkürzung")) < 0, geloescht);
        QCOMPARE(text(d, "status"), geloescht ? s("„pom“ gelöscht.") : status_vorher);
        // The row after the deleted one is not taken into the fields.
        QCOMPARE(feld<QLineEdit>(d, "feld_kurz")->text(), s("pom"));
        QCOMPARE(text(d, "zaehler"), geloescht ? s("142 Einträge   ·   0 eigene") : s("143 Einträge   ·   0 eigene"));
    }

    void loeschen_ohne_auswahl() {
        AbkuerzungenDialog d(*db);
        feld<QPushButton>(d, "btn_loeschen")->click();
        QCOMPARE(text(d, "status"), s("Bitte zuerst einen Eintrag in der Liste auswählen."));
        // The missing selection is noticed before any question is asked.
        QVERIFY(antworten->gefragt().isEmpty());
        QCOMPARE(db->abkuerzungen_anzahl().first, MITGELIEFERT);
        QVERIFY(!d.geaendert());
    }

    // A deleted built-in entry comes back as built-in; own entries stay as they are; the
    // message counts every built-in entry, not the ones added.
    void auffuellen() {
        AbkuerzungenDialog d(*db);
        speichern(d, s("tk"), s("tiefkühlkost"));
        feld<QTableWidget>(d, "tabelle")->selectRow(zeile_von(d, s("pom"), s("Abkürzung")));
        // The answer has to be queued before the click, because the question is asked and answered
        // while the click is still running.
        antworten->knopf(QMessageBox::Yes);
        feld<QPushButton>(d, "btn_loeschen")->click();
        QVERIFY(!gespeichert(*db, s("pom"), s("abkuerzung")));

        feld<QPushButton>(d, "btn_standard")->click();
        QCOMPARE(text(d, "status"),
                 s("143 mitgelieferte Einträge geprüft und fehlende ergänzt. Eigene Einträge blieben unverändert."));
        QCOMPARE(gespeichert(*db, s("pom"), s("abkuerzung"))->eigen, 0);
        QCOMPARE(gespeichert(*db, s("tk"), s("abkuerzung"))->lang, s("tiefkühlkost"));
        QCOMPARE(gespeichert(*db, s("tk"), s("abkuerzung"))->eigen, 1);
        QCOMPARE(aktiv_lang(matcher::aktive_abkuerzungen(), s("pom")), s("pommes"));
        QCOMPARE(aktiv_lang(matcher::aktive_abkuerzungen(), s("tk")), s("tiefkühlkost"));
        // The counts along the way: 143 with 0 own, still 143 with 1 own after changing "tk", 142
        // after deleting "pom", and 143 with 1 own again once the gap is filled.
        QCOMPARE(text(d, "zaehler"), s("143 Einträge   ·   1 eigene"));
    }

    void auffuellen_ohne_luecke_setzt_geaendert() {
        AbkuerzungenDialog d(*db);
        feld<QPushButton>(d, "btn_standard")->click();
        // The flag is set by the refill itself, even though the counts below show that nothing was
        // added. Callers must not read it as proof that entries differ.
        QVERIFY(d.geaendert());
        QCOMPARE(db->abkuerzungen_anzahl(), (std::pair<qint64, qint64>(MITGELIEFERT, 0)));
        QVERIFY(text(d, "status").startsWith(s("143 mitgelieferte Einträge geprüft")));
    }

    // After a change the sample is read with the new dictionary at once.
    void probe_nach_aenderung() {
        AbkuerzungenDialog d(*db, nullptr, {}, s("POM TKK"));
        // A word the dictionary does not know passes through in lower case. After the save the
        // same sample reads "tiefkuehlkost" without retyping, although the entry is stored with
        // "ü".
        QCOMPARE(text(d, "probe_ergebnis"), s("pommes · tkk"));
        speichern(d, s("tkk"), s("tiefkühlkost"));
        QCOMPARE(text(d, "probe_ergebnis"), s("pommes · tiefkuehlkost"));
    }

    // Composed texts and the store's refusals are English in the English interface; stored
    // entries stay as they are.
    void englisch() {
        // Chosen before the dialog is built, so that its labels and the kinds in the table come
        // out in English. The lookup below therefore needs "Abbreviation" instead of "Abkürzung".
        sprache::waehlen(QStringLiteral("en"));
        AbkuerzungenDialog d(*db);
        QCOMPARE(text(d, "zaehler"), s("143 entries   ·   0 own"));
        const int zeile = zeile_von(d, s("pom"), s("Abbreviation"));
        QVERIFY(zeile >= 0);
        QCOMPARE(feld<QTableWidget>(d, "tabelle")->item(zeile, 3)->text(), s("built-in"));
        speichern(d, s("tkk"), s(""));
        QCOMPARE(text(d, "status"), s("Please fill in both fields."));
        speichern(d, s("TKK"), s("Tiefkühlkost"));
        QCOMPARE(text(d, "status"), s("“tkk” is now read as “tiefkühlkost”."));
        // Reached only if every check above passed; after an early return, `init` sets German
        // again for the next test.
        sprache::waehlen(QStringLiteral("de"));
    }

    // The slot guard reports a failing statement; the dialog stays open with the input.
    void datenbankfehler_gemeldet() {
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& meldung) { gemeldet << meldung; });
        AbkuerzungenDialog d(*db);
        d.show();
        // Dropped only after the dialog was built, because building it reads the entries. The save
        // is then the first action to hit the missing table.
        db->con.ausfuehren(u"DROP TABLE abkuerzung");
        db->con.commit();
        speichern(d, s("tkk"), s("tiefkühlkost"));
        // Removed before the first check, since the reporter refers to the local list `gemeldet`.
        // A failing check returns at once and would otherwise leave a process-wide reporter
        // pointing to a list that no longer exists.
        basis::fehlermelder_setzen({});
        QCOMPARE(gemeldet.size(), 1);
        QVERIFY(d.isVisible());
        // Fields are emptied only after a successful save, so the input can be sent again.
        QCOMPARE(feld<QLineEdit>(d, "feld_kurz")->text(), s("tkk"));
        QVERIFY(!d.geaendert());
    }

    // The opener shows the dialog modally with the shared labels and reports `geaendert`.
    void oeffner_data() {
        QTest::addColumn<bool>("aendern");
        QTest::newRow("gespeichert") << true;
        QTest::newRow("nur geschlossen") << false;
    }
    void oeffner() {
        QFETCH(bool, aendern);
        QString probe, rolle;
        // The opener blocks until its dialog closes, so the dialog must be operated from a timer
        // started beforehand. If no modal dialog is active yet, the function schedules itself
        // again after 10 ms; it is a std::function because a lambda held in `auto` could not refer
        // to itself by name.
        std::function<void()> bedienen = [&] {
            auto* d = qobject_cast<AbkuerzungenDialog*>(QApplication::activeModalWidget());
            if (!d) {
                QTimer::singleShot(10, bedienen);
                return;
            }
            probe = text(*d, "probe_ergebnis");
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->text() == u"Kurzform") rolle = l->property("rolle").toString();
            if (aendern) speichern(*d, s("tkk"), s("tiefkühlkost"));
            // The Close button ends the modal loop. Without this click `woerterbuch_bearbeiten`
            // would never return and the test would hang.
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
        };
        QTimer::singleShot(0, bedienen);
        QCOMPARE(abkuerzungen::woerterbuch_bearbeiten(*db, nullptr, s("Pommes")), aendern);
        // `probe` and `rolle` were read while the dialog was open, as it is gone by now. Comparing
        // them out here also shows that the timer function really reached the dialog.
        QCOMPARE(probe, matcher::woerter(s("Pommes")).join(s(" · ")));
        QCOMPARE(rolle, s("feldname"));
        QCOMPARE(bool(gespeichert(*db, s("tkk"), s("abkuerzung"))), aendern);
    }
};

// Creates the application object and runs the private slots, pairing each test with its `_data`
// slot. The moc include after it is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestAbkuerzungenDialog)
#include "test_abkuerzungen_dialog.moc"
