// The shop search set-up without page loads: the checks before a save and what a save
// writes, the address learnt from the probe word, the start page opened for a typed
// address, the window filled from a stored template, the kind switch, the status line, the
// card answers taken over, and addresses of other schemes refused.
#include "basis/uhr.h"
#include "bib/sprache.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "suchen/suchvorlage_dialog.h"
#include "theme/farben.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <memory>

using suchen::SuchvorlageDialog;

namespace {

// Decodes the literal as UTF-8, so umlauts, the euro sign and the middle dots in the expected
// texts compare correctly whatever the system's locale is. It also turns the const char* constants
// below into QString where QCOMPARE needs the same type on both sides.
QString s(const char* text) { return QString::fromUtf8(text); }

const QString DOMAIN = QStringLiteral("vorlagen-shop.test");

// Kept as const char* because QTest turns a streamed C string into a QString column value. Passing
// it to QCOMPARE against a QString needs s() around it.
const char* PLATZHALTER_FEHLT = "In der Adresse fehlt der Platzhalter {suche}.";
// The German interface names every shop a retailer ("Händler").
const char* SUCHFELD_FEHLT = "Bitte das Suchfeld des Händlers markieren.";
// Expected when the title is missing and also when the card is missing: the row "titel ohne karte"
// has a title and still gets this text.
const char* TITEL_FEHLT = "Bitte mindestens den Titel eines Treffers markieren.";

}  // namespace

// Each private slot is one test, and a slot with the same name plus _data fills the table that
// QFETCH reads row by row. The tests set and read the dialog's members directly and call its
// handlers themselves, so no click and no finished page is needed. What they share is the
// database, which lasts for one row only.
class TestSuchvorlage : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner;
    // Declared after the directory so that it is also destroyed first if cleanup does not run: the
    // database file lies inside that directory.
    std::unique_ptr<db::Datenbank> datenbank;

    // Builds the window on the current database, so the stored state is read at this call and rows
    // must be written before it. The dialog gets the database by dereferenced pointer; the
    // returned object has to be gone before cleanup resets the database, which holding it in a
    // local variable of the test ensures, even when a failed QCOMPARE returns early. The light
    // palette is the default; melden passes its own choice.
    std::unique_ptr<SuchvorlageDialog> dialog(std::optional<bool> dunkel = false) {
        return std::make_unique<SuchvorlageDialog>(*datenbank, DOMAIN, nullptr, QStringLiteral("Standard"), dunkel);
    }

    // Reads the row anew from the database instead of asking the dialog, so it proves what was
    // written. A missing row gives "<keine Zeile>", which keeps it apart from a row whose column
    // is empty. Comparing with QString() therefore means "row there, column empty", since Qt
    // treats null and empty strings as equal.
    QString gespeichert(const char* spalte) {
        const auto satz = datenbank->suchvorlage_holen(DOMAIN);
        return satz ? db::als_text(satz->wert(spalte)) : s("<keine Zeile>");
    }

private slots:
    // QTest calls this before every data row, not just once per test function, so a row never sees
    // what an earlier one stored.
    void init() {
        ordner = std::make_unique<QTemporaryDir>();
        datenbank = std::make_unique<db::Datenbank>(ordner->filePath(s("k.db")));
    }
    // The database goes first: its file must be closed before the directory is removed, or the
    // removal can fail on systems that lock open files.
    void cleanup() {
        datenbank.reset();
        ordner.reset();
    }

    // The rows fix which inputs count for which kind, and the order of the checks. Kind "url"
    // needs the placeholder, kind "feld" the search field, and both need card and title. Where two
    // things are missing, the kind's own requirement is reported first. An empty warning means the
    // template may be saved.
    void pruefen_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("suchfeld");
        QTest::addColumn<QString>("karte");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("warnung");
        const QString url = s("https://www.x.test/s?q={suche}");
        QTest::newRow("vollständig") << "url" << url << "" << "li.t" << "h3" << "";
        QTest::newRow("zweimal platzhalter") << "url" << s("https://x.test/{suche}?q={suche}") << "" << "li" << "h3" << "";
        // The token is matched with its exact case, so "{Suche}" counts as missing.
        QTest::newRow("großes S") << "url" << s("https://x.test/?q={Suche}") << "" << "li" << "h3" << PLATZHALTER_FEHLT;
        QTest::newRow("leere adresse") << "url" << "" << "" << "li" << "h3" << PLATZHALTER_FEHLT;
        // Placeholder, card and title are all missing here; the expected text shows that the
        // placeholder is checked before the title.
        QTest::newRow("platzhalter vor titel") << "url" << s("https://x.test/") << "" << "" << "" << PLATZHALTER_FEHLT;
        // Kind "feld" accepts an empty address, which speichern relies on later when it saves with
        // a cleared field.
        QTest::newRow("feld ohne adresse") << "feld" << "" << "#q" << "li" << "h3" << "";
        QTest::newRow("feld ohne platzhalter") << "feld" << s("https://x.test/") << "#q" << "li" << "h3" << "";
        QTest::newRow("feld ohne suchfeld") << "feld" << s("https://x.test/") << "" << "li" << "h3" << SUCHFELD_FEHLT;
        QTest::newRow("suchfeld vor titel") << "feld" << "" << "" << "" << "" << SUCHFELD_FEHLT;
        // A search field left over from the other kind is no obstacle for "url".
        QTest::newRow("url mit suchfeld") << "url" << url << "#q" << "li" << "h3" << "";
        QTest::newRow("karte ohne titel") << "url" << url << "" << "li" << "" << TITEL_FEHLT;
        QTest::newRow("titel ohne karte") << "feld" << "" << "#q" << "" << "h3" << TITEL_FEHLT;
    }
    void pruefen() {
        QFETCH(QString, art);
        QFETCH(QString, adresse);
        QFETCH(QString, suchfeld);
        QFETCH(QString, karte);
        QFETCH(QString, titel);
        QFETCH(QString, warnung);
        QCOMPARE(suchen::vorlage_pruefen(art, adresse, suchfeld, karte, titel), warnung);
    }

    // The probe word is looked for in the forms it can take inside an address, and what is found
    // becomes "{suche}". The rest of the address must come back unchanged, as "&seite=2" does in
    // the first row.
    void adresse_lernen_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("wort");
        QTest::addColumn<QString>("erwartet");  // "-" for not found
        QTest::newRow("abfrage") << s("https://x.test/suche?q=ananas&seite=2") << s("ananas")
                                 << s("https://x.test/suche?q={suche}&seite=2");
        // Every occurrence is replaced, not just the first: path and query both end up with the
        // token.
        QTest::newRow("pfad und abfrage") << s("https://x.test/s/ananas?q=ananas") << s("ananas")
                                          << s("https://x.test/s/{suche}?q={suche}");
        // The next four rows cover one word pair with its space written as plus, as %20, as a
        // plain space and as a hyphen. All of them must collapse into a single token.
        QTest::newRow("plus") << s("https://x.test/?q=rote+bete") << s("rote bete") << s("https://x.test/?q={suche}");
        QTest::newRow("prozent 20") << s("https://x.test/?q=rote%20bete") << s("rote bete") << s("https://x.test/?q={suche}");
        QTest::newRow("leerzeichen") << s("https://x.test/?q=rote bete") << s("rote bete") << s("https://x.test/?q={suche}");
        QTest::newRow("bindestrich") << s("https://x.test/rote-bete/") << s("rote bete") << s("https://x.test/{suche}/");
        QTest::newRow("umlaut kodiert") << s("https://x.test/?q=k%C3%A4se") << s("käse") << s("https://x.test/?q={suche}");
        QTest::newRow("umlaut roh") << s("https://x.test/?q=käse") << s("käse") << s("https://x.test/?q={suche}");
        // A slash inside the word is matched as it stands, so "a/b" covers two path segments and
        // both are replaced by one token.
        QTest::newRow("schrägstrich im pfad") << s("https://x.test/a/b") << s("a/b") << s("https://x.test/{suche}");
        // The comparison is case-sensitive: "Ananas" is not found in an address that holds
        // "ananas".
        QTest::newRow("andere schreibung") << s("https://x.test/?q=ananas") << s("Ananas") << s("-");
        QTest::newRow("nicht da") << s("https://x.test/?q=birne") << s("ananas") << s("-");
    }
    void adresse_lernen() {
        QFETCH(QString, adresse);
        QFETCH(QString, wort);
        QFETCH(QString, erwartet);
        // The function returns an optional; "-" stands in for the empty one so that both outcomes
        // fit a single QString column.
        QCOMPARE(suchen::adresse_lernen(adresse, wort).value_or(s("-")), erwartet);
    }

    // The result is scheme plus host part, with path, query and fragment cut off. Input that
    // yields no usable host falls back to the shop's own domain, so the caller gets an address in
    // every row.
    void startadresse_data() {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("start");
        const QString rueckfall = s("https://www.vorlagen-shop.test");
        QTest::newRow("leer") << s("   ") << rueckfall;
        // The outer spaces are dropped, the missing scheme becomes https, and "/suche?q={suche}"
        // is cut away.
        QTest::newRow("ohne schema") << s(" www.x.test/suche?q={suche} ") << s("https://www.x.test");
        QTest::newRow("http bleibt") << s("http://x.test/a?b=1#c") << s("http://x.test");
        QTest::newRow("port und nutzer") << s("https://u:p@x.test:8443/s") << s("https://u:p@x.test:8443");
        // The scheme is put into lower case while the host keeps the spelling that was typed.
        QTest::newRow("schema klein") << s("HTTP://X.test/a") << s("http://X.test");
        // Here the token sits in the host itself, so no host is left to open and the fallback is
        // used. In the path, as two rows above it in "ohne schema", it is simply cut off.
        QTest::newRow("platzhalter vorne") << s("{suche}.x.test/") << rueckfall;
        QTest::newRow("ipv6") << s("https://[::1]:8080/x") << s("https://[::1]:8080");
        // Brackets must be closed and must hold an IPv6 address. This row breaks the first rule
        // and the next one the second; both give the fallback.
        QTest::newRow("klammer offen") << s("https://[::1/x") << rueckfall;
        QTest::newRow("keine ipv6") << s("https://[wer]/x") << rueckfall;
        // A foreign scheme passes through unchanged at this stage. The refusal comes when loading,
        // as the row "ftp öffnen" of fremde_schemata shows.
        QTest::newRow("fremdes schema") << s("ftp://x.test/a") << s("ftp://x.test");
    }
    void startadresse() {
        QFETCH(QString, eingabe);
        QFETCH(QString, start);
        QCOMPARE(suchen::startadresse(eingabe, DOMAIN), start);
    }

    // Without a template: example address as placeholder, kind "url", no search-field
    // button, mark buttons disabled, the empty state line.
    void ohne_vorlage() {
        auto d = dialog();
        QCOMPARE(d->windowTitle(), s("Suche einrichten – vorlagen-shop.test"));
        QCOMPARE(d->art(), s("url"));
        QCOMPARE(d->feld_url->text(), QString());
        QCOMPARE(d->feld_url->placeholderText(), s("https://www.beispiel-shop.de/suche?q={suche}"));
        // isHidden() instead of isVisible(): the window is not shown in this test, so isVisible()
        // would be false for every child and prove nothing.
        QVERIFY(d->btn_suchfeld->isHidden());
        QCOMPARE(d->btn_laden->text(), s("Beispielsuche laden"));
        QCOMPARE(d->feld_probewort->text(), s("ananas"));
        QCOMPARE(d->btn_shop_oeffnen->text(), s("Händler öffnen und dort suchen"));
        QCOMPARE(d->status->text(), s("Zuerst eine Beispielsuche laden."));
        // Plain text keeps Qt from reading markup in a message. melden passes "<b>Seite</b>" and
        // expects it back literally.
        QCOMPARE(d->status->textFormat(), Qt::PlainText);
        QCOMPARE(d->status_detail->text(), s("Trefferkarte: (noch keine)   ·   markiert: 0 von 5"));
        // The "5" is the number of parts that can be marked and matches the five buttons counted
        // in the next check.
        QCOMPARE(d->knoepfe.size(), 5);
        for (QPushButton* k : std::as_const(d->knoepfe)) QVERIFY(!k->isEnabled());
        QVERIFY(!d->btn_suchfeld->isEnabled());
        // Opening the window must not start a load by itself.
        QVERIFY(d->ansicht->url().isEmpty());
    }

    // The expected line mentions the search field only for kind "feld". "2 von 5" comes from the
    // title and price paths that the test stores; the card is shown on its own and not counted.
    void mit_vorlage_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("suchfeld");
        QTest::addColumn<QString>("gewaehlt");
        QTest::addColumn<QString>("zeile");
        QTest::newRow("feld") << "feld" << "#q" << "feld"
                              << "Suchfeld: #q   ·   Trefferkarte: li.treffer   ·   markiert: 2 von 5";
        QTest::newRow("feld ohne suchfeld") << "feld" << "" << "feld"
                                            << "Suchfeld: (noch keins)   ·   Trefferkarte: li.treffer   ·   markiert: 2 von 5";
        QTest::newRow("url mit suchfeld") << "url" << "#q" << "url" << "Trefferkarte: li.treffer   ·   markiert: 2 von 5";
        // A stored kind that the window does not know is treated as "url", so the search field
        // stays out of the line.
        QTest::newRow("unbekannte art") << "quatsch" << "#q" << "url" << "Trefferkarte: li.treffer   ·   markiert: 2 von 5";
    }
    void mit_vorlage() {
        QFETCH(QString, art);
        QFETCH(QString, suchfeld);
        QFETCH(QString, gewaehlt);
        QFETCH(QString, zeile);
        // Written straight to the database, past the dialog's checks. That way the table can also
        // hold an unknown kind, or "feld" without a search field, which a save in the window would
        // refuse.
        datenbank->suchvorlage_speichern(DOMAIN, {{"such_url", "https://www.vorlagen-shop.test/"},
                                                  {"such_art", art.toStdString()},
                                                  {"suchfeld_selektor", suchfeld.toStdString()},
                                                  {"treffer_selektor", "li.treffer"},
                                                  {"titel_selektor", "h3"},
                                                  {"preis_selektor", "span.preis"}});
        auto d = dialog();
        QCOMPARE(d->art(), gewaehlt);
        QCOMPARE(d->feld_url->text(), s("https://www.vorlagen-shop.test/"));
        QCOMPARE(d->karte, s("li.treffer"));
        // The search field is loaded for kind "url" too, although the state line does not show it.
        // Without this a later save would lose it.
        QCOMPARE(d->suchfeld_selektor, suchfeld);
        QCOMPARE(d->felder.value(s("titel_selektor")), s("h3"));
        QCOMPARE(d->felder.value(s("preis_selektor")), s("span.preis"));
        // value() yields an empty string for a part that has no path and, unlike operator[], adds
        // no entry to the map.
        QCOMPARE(d->felder.value(s("link_selektor")), QString());
        QCOMPARE(d->status_detail->text(), zeile);
        QCOMPARE(d->btn_suchfeld->isHidden(), gewaehlt != s("feld"));
        // Even when the button is visible for kind "feld" it stays disabled, because no page has
        // been loaded in which something could be marked.
        QVERIFY(!d->btn_suchfeld->isEnabled());
        QCOMPARE(d->btn_laden->text(), gewaehlt == s("feld") ? s("Startseite laden") : s("Beispielsuche laden"));
    }

    // Switching the kind back and forth changes hint, placeholder, caption, button and state
    // line, and keeps what was typed and gathered.
    void art_wechseln() {
        // Index 0 of the choice is "url" and index 1 is "feld". The values are set before the
        // switch, so the checks after it show both that they survive and that the state line is
        // rebuilt from them.
        auto d = dialog();
        d->feld_url->setText(s("getippt"));
        d->karte = s("li");
        d->suchfeld_selektor = s("#such");
        // Kept for comparison so the test does not depend on the wording of the hint, only on it
        // changing and coming back.
        const QString hinweis_url = d->hinweis_art->text();
        d->wahl_art->setCurrentIndex(1);
        QCOMPARE(d->art(), s("feld"));
        QVERIFY(!d->btn_suchfeld->isHidden());
        QCOMPARE(d->btn_laden->text(), s("Startseite laden"));
        QCOMPARE(d->feld_url->placeholderText(), s("https://www.beispiel-shop.de"));
        QVERIFY(d->hinweis_art->text() != hinweis_url);
        QVERIFY(d->status_detail->text().startsWith(s("Suchfeld: #such   ·   Trefferkarte: li")));
        d->wahl_art->setCurrentIndex(0);
        QCOMPARE(d->hinweis_art->text(), hinweis_url);
        QVERIFY(d->btn_suchfeld->isHidden());
        QCOMPARE(d->feld_url->text(), s("getippt"));
        QCOMPARE(d->karte, s("li"));
        // The search field is still held although the line below no longer names it: hiding and
        // forgetting are different things here.
        QCOMPARE(d->suchfeld_selektor, s("#such"));
        QCOMPARE(d->status_detail->text(), s("Trefferkarte: li   ·   markiert: 0 von 5"));
    }

    // The column "rolle" is the colour role expected for each kind of message. The kinds share
    // their name with the role, except "neutral", which uses "akzent".
    void melden_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("rolle");
        QTest::newRow("neutral hell") << false << "neutral" << "akzent";
        QTest::newRow("gut") << false << "gut" << "gut";
        QTest::newRow("warnung dunkel") << true << "warnung" << "warnung";
        QTest::newRow("fehler") << false << "fehler" << "fehler";
    }
    void melden() {
        QFETCH(bool, dunkel);
        QFETCH(QString, art);
        QFETCH(QString, rolle);
        auto d = dialog(dunkel);
        d->karte = s("li");
        d->_melden(s("<b>Seite</b>"), art);
        // The expected colour is asked of the theme for the same palette, so a changed palette
        // does not break the test while a wrong role does.
        const QString farbe = theme::farbtext(theme::palette(dunkel), rolle);
        // Without this check an unknown role that gave an empty text on both sides would let the
        // style comparisons pass.
        QVERIFY(!farbe.isEmpty());
        QCOMPARE(d->statusfeld->styleSheet(), s("QFrame[rolle=\"statusfeld\"] { border-left: 4px solid %1; }").arg(farbe));
        QCOMPARE(d->status->styleSheet(), s("color: %1; font-weight: 600;").arg(farbe));
        QCOMPARE(d->status->text(), s("<b>Seite</b>"));
        // The card was set as a bare member before the call, so its appearance here shows that a
        // message also rebuilds the state line.
        QCOMPARE(d->status_detail->text(), s("Trefferkarte: li   ·   markiert: 0 von 5"));
    }

    // A refused save keeps the window open and stores nothing; a save trims the address,
    // writes the whole working state, keeps the retailer entry and accepts.
    void speichern() {
        // The clock is fixed because geaendert_am is compared to the second. It must exist before
        // the first save and stay alive through the second.
        basis::TestUhr uhr(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 5)));
        db::Datenbank::Haendlerangaben angaben;
        angaben.name = s("Vorlagen-Shop");
        // Both flags are the opposite of the defaults that speichern_neue_zeile expects (gross 0,
        // im_vergleich 1). A save that reset the entry to defaults would therefore be noticed.
        angaben.gross = 1;
        angaben.im_vergleich = 0;
        QVERIFY(datenbank->haendler_setzen(DOMAIN, angaben));

        auto d = dialog();
        // Needed for the isVisible() checks: in a window that was never shown they could not tell
        // a refused save from an accepted one.
        d->show();
        d->feld_url->setText(s("  https://www.vorlagen-shop.test/suche.html?q={suche}  "));
        d->karte = s("li.treffer");
        d->speichern();
        QCOMPARE(d->status->text(), s(TITEL_FEHLT));
        QVERIFY(d->isVisible());
        // The row already exists through the retailer entry, so the column is empty instead of
        // "<keine Zeile>". The card set above must not have been written by the refused save.
        QCOMPARE(gespeichert("treffer_selektor"), QString());

        d->felder[s("titel_selektor")] = s("h3");
        d->felder[s("nummer_selektor")] = s("span.nr");
        // Set although the kind is "url": the save stores it all the same, so switching to "feld"
        // later finds it again.
        d->suchfeld_selektor = s("#q");
        d->speichern();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(!d->isVisible());
        QCOMPARE(gespeichert("such_url"), s("https://www.vorlagen-shop.test/suche.html?q={suche}"));
        QCOMPARE(gespeichert("such_art"), s("url"));
        QCOMPARE(gespeichert("suchfeld_selektor"), s("#q"));
        QCOMPARE(gespeichert("treffer_selektor"), s("li.treffer"));
        QCOMPARE(gespeichert("titel_selektor"), s("h3"));
        // A part that was not marked is stored empty; it does not block the save, as only card and
        // title are required.
        QCOMPARE(gespeichert("preis_selektor"), QString());
        QCOMPARE(gespeichert("nummer_selektor"), s("span.nr"));
        QCOMPARE(gespeichert("anzeige_name"), s("Vorlagen-Shop"));
        QCOMPARE(gespeichert("gross"), s("1"));
        QCOMPARE(gespeichert("im_vergleich"), s("0"));
        QCOMPARE(gespeichert("geaendert_am"), s("2026-03-02T09:30:05"));

        // Opened again and saved as kind "feld" with an empty address: one row, moved on.
        uhr.vorspulen(60000);
        // The second window gets its card, title and search field from the row just saved. That is
        // why the save below passes for kind "feld" although this test sets none of them again.
        auto wieder = dialog();
        QCOMPARE(wieder->karte, s("li.treffer"));
        wieder->wahl_art->setCurrentIndex(1);
        wieder->feld_url->clear();
        wieder->speichern();
        QCOMPARE(wieder->result(), int(QDialog::Accepted));
        // The domain identifies the row, so saving again replaces its values and adds no second
        // row.
        QCOMPARE(datenbank->suchvorlagen().size(), size_t(1));
        QCOMPARE(gespeichert("such_url"), QString());
        QCOMPARE(gespeichert("such_art"), s("feld"));
        QCOMPARE(gespeichert("anzeige_name"), s("Vorlagen-Shop"));
        // The clock was moved on by 60000 ms, so 09:30:05 becomes 09:31:05. The old time here
        // would mean that the update did not touch the stamp.
        QCOMPARE(gespeichert("geaendert_am"), s("2026-03-02T09:31:05"));
    }

    // The term's token in the interface language: the window names and offers it, a typed
    // token of either language is taken, the store keeps "{suche}", and the address comes back
    // with the token of the language the window is opened in.
    void platzhalter_in_sprache_data() {
        // "getippt" is what goes into the field, "gezeigt" the token the window itself uses. The
        // second and fourth rows mix the languages: typed in one, shown in the other.
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("gezeigt");
        QTest::addColumn<QString>("fehlt");
        const QString fehlt_en = s("The placeholder {query} is missing in the address.");
        QTest::newRow("deutsch") << "de" << "{suche}" << "{suche}" << s(PLATZHALTER_FEHLT);
        QTest::newRow("deutsch, englisch getippt") << "de" << "{query}" << "{suche}" << s(PLATZHALTER_FEHLT);
        QTest::newRow("englisch") << "en" << "{query}" << "{query}" << fehlt_en;
        QTest::newRow("englisch, deutsch getippt") << "en" << "{suche}" << "{query}" << fehlt_en;
    }
    void platzhalter_in_sprache() {
        QFETCH(QString, sprache);
        QFETCH(QString, getippt);
        QFETCH(QString, gezeigt);
        QFETCH(QString, fehlt);
        // Declared before the windows, so the language is set when they build their texts, and the
        // object outlives them until the row ends.
        const testbib::Sprache gewaehlt(sprache);
        auto d = dialog();
        QVERIFY2(d->feld_url->placeholderText().endsWith(gezeigt), qPrintable(d->feld_url->placeholderText()));
        QVERIFY2(d->hinweis_art->text().contains(gezeigt), qPrintable(d->hinweis_art->text()));
        // The check is a free function, yet its message follows the interface language and names
        // that language's token.
        QCOMPARE(suchen::vorlage_pruefen(s("url"), s("https://x.test/?q=milch"), {}, s("li"), s("h3")), fehlt);

        d->feld_url->setText(s("https://www.vorlagen-shop.test/s?q=") + getippt);
        d->karte = s("li");
        d->felder[s("titel_selektor")] = s("h3");
        d->speichern();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // The stored form does not depend on the language. For "en", "{query}" typed at the end of
        // the address is stored as "{suche}".
        QCOMPARE(gespeichert("such_url"), s("https://www.vorlagen-shop.test/s?q={suche}"));

        // Opened again and saved untouched: the store holds what it held.
        auto wieder = dialog();
        QCOMPARE(wieder->feld_url->text(), s("https://www.vorlagen-shop.test/s?q=") + gezeigt);
        // For "en" the field now shows "{query}" while the store holds "{suche}", so even an
        // untouched save has to translate back. Otherwise the stored address would change with the
        // language in use.
        wieder->speichern();
        QCOMPARE(gespeichert("such_url"), s("https://www.vorlagen-shop.test/s?q={suche}"));
    }

    // A new domain's row gets the retailer entry's defaults.
    void speichern_neue_zeile() {
        // No retailer entry is set beforehand, so the save itself has to create the row.
        auto d = dialog();
        d->feld_url->setText(s("https://www.vorlagen-shop.test/?q={suche}"));
        d->karte = s("li");
        d->felder[s("titel_selektor")] = s("h3");
        d->speichern();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(gespeichert("anzeige_name"), QString());
        QCOMPARE(gespeichert("gross"), s("0"));
        QCOMPARE(gespeichert("eigen"), s("0"));
        QCOMPARE(gespeichert("im_vergleich"), s("1"));
    }

    // The card answer: a known card stays, the part takes the answer's path (a fallback's
    // empty one too), anything unreadable warns and changes nothing.
    void karte_setzen_data() {
        // Each row starts with the price path "alt". The column "preis" thus shows whether the
        // answer replaced it, emptied it or left it alone.
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<QString>("karte");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<QString>("meldung");
        const QString keine = s("An dieser Stelle ließ sich keine wiederkehrende Trefferkarte erkennen. Bitte direkt auf "
                                "den Titel eines Suchergebnisses klicken, nicht auf Kopfzeile oder Filter.");
        const QString genommen = s("Preis übernommen: „2,49 €“ – 4 Treffer auf der Seite erkannt.");
        // "text" is "x" on purpose: the success message quotes the text handed to _karte_setzen,
        // not the one in the answer. The count 4 in the message comes from "anzahl".
        const QVariant fund(s(R"({"karte":"li.treffer","anzahl":4,"feld":"span.preis","rueckfall":false,"text":"x"})"));
        QTest::newRow("erste karte") << "" << fund << "li.treffer" << "span.preis" << genommen;
        // The answer names "li.treffer", but the card already chosen wins; only the price path is
        // taken over.
        QTest::newRow("karte bleibt") << "div.alt" << fund << "div.alt" << "span.preis" << genommen;
        QTest::newRow("rückfall leert teil")
            << "" << QVariant(s(R"({"karte":"span.preis","anzahl":4,"feld":"","rueckfall":true,"text":"x"})"))
            << "span.preis" << "" << genommen;
        // The four unreadable forms differ: valid JSON that is no object, an invalid QVariant,
        // broken JSON, and an object without a card. The explicit QVariant is needed because QTest
        // insists on the column's exact type.
        QTest::newRow("null") << "" << QVariant(s("null")) << "" << "alt" << keine;
        QTest::newRow("keine antwort") << "" << QVariant() << "" << "alt" << keine;
        QTest::newRow("kein json") << "" << QVariant(s("{karte")) << "" << "alt" << keine;
        QTest::newRow("leeres objekt") << "" << QVariant(s("{}")) << "" << "alt" << keine;
    }
    void karte_setzen() {
        QFETCH(QString, vorher);
        QFETCH(QVariant, antwort);
        QFETCH(QString, karte);
        QFETCH(QString, preis);
        QFETCH(QString, meldung);
        auto d = dialog();
        d->karte = vorher;
        d->felder[s("preis_selektor")] = s("alt");
        d->_karte_setzen(antwort, s("preis_selektor"), s("2,49 €"));
        QCOMPARE(d->karte, karte);
        QCOMPARE(d->felder.value(s("preis_selektor")), preis);
        QCOMPARE(d->status->text(), meldung);
    }

    // Addresses of other schemes are never loaded, whichever button is used.
    void fremde_schemata_data() {
        // Here "art" is the index in the choice box, 0 for "url" and 1 for "feld", not the kind's
        // name as in the tables further up.
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<bool>("oeffnen");  // the shop button, else the example button
        QTest::addColumn<QString>("meldung");
        // The shop button reports the address already cut to its start page, while the example
        // button in the next row reports it in full with the token still in place.
        QTest::newRow("ftp öffnen") << 0 << s("ftp://x.test/{suche}") << true
                                    << s("Nur http- und https-Adressen lassen sich laden: „ftp://x.test“");
        QTest::newRow("ftp beispiel") << 0 << s("ftp://x.test/?q={suche}") << false
                                      << s("Nur http- und https-Adressen lassen sich laden: „ftp://x.test/?q={suche}“");
        // Kind "feld" asks for no placeholder, so it is the scheme check that answers here. The
        // text before the colon counts as a scheme even without "//" and is not completed with
        // https.
        QTest::newRow("javascript startseite")
            << 1 << s("javascript:alert(1)") << false
            << s("Nur http- und https-Adressen lassen sich laden: „javascript:alert(1)“");
        QTest::newRow("file startseite") << 1 << s("file:///etc/passwd") << false
                                         << s("Nur http- und https-Adressen lassen sich laden: „file:///etc/passwd“");
    }
    void fremde_schemata() {
        QFETCH(int, art);
        QFETCH(QString, eingabe);
        QFETCH(bool, oeffnen);
        QFETCH(QString, meldung);
        auto d = dialog();
        d->wahl_art->setCurrentIndex(art);
        d->feld_url->setText(eingabe);
        if (oeffnen)
            d->shop_oeffnen();
        else
            d->beispiel_laden();
        QCOMPARE(d->status->text(), meldung);
        // A refused address stays in the field as typed so that it can be corrected.
        QCOMPARE(d->feld_url->text(), eingabe);
        // Loading runs through the event loop. The wait gives a load started by mistake time to
        // show up in the view's address before it is checked.
        QTest::qWait(100);
        QVERIFY(d->ansicht->url().isEmpty());
    }

    // The example search refuses what it cannot load, and completes a typed address.
    void beispiel_pruefungen_data() {
        // "feld" is the text expected in the address field afterwards: refused input stays
        // untouched, accepted input is replaced by the completed address.
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("meldung");
        // Only spaces count as empty, and they are left in the field.
        QTest::newRow("leer") << 0 << s("  ") << s("  ") << s("Bitte zuerst eine Adresse eintragen.");
        QTest::newRow("ohne platzhalter")
            << 0 << s("https://x.test/") << s("https://x.test/")
            << s("In der Adresse fehlt der Platzhalter {suche}. Bitte den Suchbegriff in der Adresse durch {suche} "
                 "ersetzen.");
        QTest::newRow("url ergänzt") << 0 << s("www.vorlagen-shop.test/suche.html?q={suche}")
                                     << s("https://www.vorlagen-shop.test/suche.html?q={suche}")
                                     << s("Beispielsuche wird geladen …");
        // Spaces are trimmed as well, and no placeholder is asked for because this kind loads the
        // start page.
        QTest::newRow("feld ergänzt") << 1 << s(" www.vorlagen-shop.test/ ") << s("https://www.vorlagen-shop.test/")
                                      << s("Startseite wird geladen …");
        // The scheme is recognised whatever its case, so no second one is put in front, and the
        // spelling is kept.
        QTest::newRow("feld groß geschrieben") << 1 << s("HTTPS://www.vorlagen-shop.test/")
                                               << s("HTTPS://www.vorlagen-shop.test/") << s("Startseite wird geladen …");
    }
    void beispiel_pruefungen() {
        QFETCH(int, art);
        QFETCH(QString, eingabe);
        QFETCH(QString, feld);
        QFETCH(QString, meldung);
        auto d = dialog();
        d->wahl_art->setCurrentIndex(art);
        d->feld_url->setText(eingabe);
        d->beispiel_laden();
        // Compared directly after the call, before the test hands control to the event loop, so it
        // is the message for the started load that is seen and not one for its result.
        QCOMPARE(d->status->text(), meldung);
        QCOMPARE(d->feld_url->text(), feld);
        // The accepted rows have begun a real load; it is stopped before the window and its view
        // are destroyed.
        d->ansicht->stop();
    }
};

// The moc file is included after it because the class with Q_OBJECT is defined in this source file
// and not in a header; its generated code needs the full class definition above.
KELVARO_WEBTEST_MAIN(TestSuchvorlage)
#include "test_suchvorlage.moc"
