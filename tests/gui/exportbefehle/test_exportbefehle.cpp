// The export menu and its commands, the report of a failed write, the table as shown, and
// the run-end reports: the change notice (tray or standard output) and the mail report's start.
#include "exportbefehle/exportbefehle.h"

#include "ablage/ablage.h"
#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/sprache.h"
#include "bib/zeile_einfuegen.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QSemaphore>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>
#include <unistd.h>

using db::Benannt;
using db::Wert;
using exportbefehle::Exportbefehle;

namespace {

// Builds an Exportbefehle on callbacks into the test object and checks what comes out through
// them: status texts, tray messages, quit requests and the names of the commands called. bauen
// wires the callbacks; init calls it with default settings, and a test that changes a setting
// copied at construction calls it again. Menu choices and file names are laid down in the answer
// recorder before the command runs, and the same recorder lists the dialogs that appeared. Mail
// reports run as jobs, so their tests replace the sending service and wait until no mail is under
// way.
QString s(const char* text) { return QString::fromUtf8(text); }

// The arguments of one tray message, kept so that a test can check them later.
struct Nachricht {
    QString titel;
    QString text;
    QSystemTrayIcon::MessageIcon symbol;
    int dauer_ms;
};

// A tray that shows nothing and keeps its messages in a list. It reports itself as visible, so a
// missing message cannot be put down to a hidden tray icon.
class FalscheAblage final : public ablage::Ablage {
public:
    using Ablage::Ablage;
    QList<Nachricht> nachrichten;
    void tooltip_setzen(const QString&) override {}
    void zeigen() override {}
    void verbergen() override {}
    bool sichtbar() const override { return true; }
    void nachricht(const QString& titel, const QString& text, QSystemTrayIcon::MessageIcon symbol, int dauer_ms) override {
        nachrichten.append({titel, text, symbol, dauer_ms});
    }

protected:
    void menue_anbinden(QMenu*) override {}
};

// What the code under test writes to standard output while the object lives.
class Ausgabe {
public:
    // Redirects descriptor 1 itself, so the capture does not depend on how the code writes to
    // standard output. The flush comes first: text still in the buffer belongs to the old target
    // and would otherwise land in the file.
    Ausgabe() {
        datei_.open();
        std::fflush(stdout);
        // Keeps a second descriptor for the real output; without it there would be no way back.
        alt_ = dup(1);
        dup2(datei_.handle(), 1);
    }
    // Restores the output also when a test leaves before it asked for the text.
    ~Ausgabe() { zurueck(); }
    // Ends the capture and then reads the file from the start through a handle of its own. A
    // second call returns the same text, since nothing is added after the first.
    QString text() {
        zurueck();
        QFile f(datei_.fileName());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

private:
    // Runs from both text() and the destructor, so it does nothing once the output is restored.
    void zurueck() {
        if (alt_ < 0) return;
        // Must come before dup2: buffered text would otherwise go to the real output and be
        // missing from the file.
        std::fflush(stdout);
        dup2(alt_, 1);
        // The copy has done its work; left open, each capture would cost a descriptor.
        close(alt_);
        alt_ = -1;
    }
    QTemporaryFile datei_;
    // The saved descriptor, or -1 when nothing is redirected.
    int alt_ = -1;
};

// Separators have no useful text, so they appear as a dash and can be counted along with the
// entries.
QStringList texte(QMenu* menue) {
    QStringList t;
    for (QAction* a : menue->actions()) t << (a->isSeparator() ? s("—") : a->text());
    return t;
}

}  // namespace

// The plain members are the state the callbacks in bauen read or write. Most can be changed at any
// time, but still and vorbereiten are handed over at construction and need a new bauen call to
// take effect.
class TestExportbefehle : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;
    std::unique_ptr<testbib::Antworten> antworten;
    std::unique_ptr<QWidget> fenster;
    // Owned by fenster and deleted with it.
    QTableWidget* tabelle = nullptr;
    FalscheAblage* ablage = nullptr;
    // The latest status line text. An empty value means that nothing was reported since init.
    QString meldung;
    // Either "einzeln" or "gruppe"; it also picks the captions when spalten is empty.
    QString ansicht;
    QStringList spalten;  // the list's captions; empty: those of the view
    bool still = false;
    bool sichtbar = false;
    bool erlaubt = true;
    bool fertig_beenden = false;
    // The delay of each request to quit, in order; an empty list means that none was made.
    QList<int> beenden_ms;
    // The names of the callbacks that ran, in order, so a test can check sequence and count in one
    // comparison.
    QStringList gerufen;
    // Left empty, it keeps the preparation that Exportbefehle brings along.
    std::function<std::optional<basis::Json>()> vorbereiten;
    // Holds callbacks to the other members and a reference to the database, so cleanup resets it
    // first.
    std::unique_ptr<Exportbefehle> befehle;

    // Replaces the commands object by one with the current settings. The callbacks capture this
    // and look up the members when called, so later changes to ansicht, sichtbar, erlaubt or
    // fertig_beenden need no rebuild.
    void bauen() {
        Exportbefehle::Anbindung a;
        a.fenster = fenster.get();
        a.still = still;
        a.melden = [this](const QString& text) { meldung = text; };
        a.tabelle = [this]() -> QTableWidget* { return tabelle; };
        a.aktuelle_spalten = [this] {
            if (!spalten.isEmpty()) return spalten;
            return ansicht == u"gruppe" ? vokabular::GRUPPEN_SPALTEN() : vokabular::SPALTEN();
        };
        a.ansicht = [this] { return ansicht; };
        a.reiter_waehlen = [this](const QString& k) { gerufen << s("reiter:") + k; };
        a.ablage = [this]() -> ablage::Ablage* { return ablage; };
        a.sichtbar = [this] { return sichtbar; };
        a.lauf_fertig_beenden = [this] { return fertig_beenden; };
        // Notes the delay and does not quit, so the test goes on. The second argument is ignored.
        a.still_beenden = [this](int ms, int) { beenden_ms << ms; };
        a.vollpaket_erlaubt = [this] { return erlaubt; };
        a.paket_erzeugen = [this](bool sicherung) { gerufen << (sicherung ? s("sicherung") : s("paket")); };
        a.sicherung_erstellen = [this] { gerufen << s("sicherung_erstellen"); };
        a.vollpaket_erzeugen = [this] { gerufen << s("vollpaket"); };
        // Assigned only when a test supplies one; an empty function would otherwise overwrite the
        // default that mailbericht_ohne_vorbereitung checks.
        if (vorbereiten) a.versand_vorbereiten = vorbereiten;
        befehle = std::make_unique<Exportbefehle>(*db, std::move(a));
    }
    // Inserts one article and commits. werte is a copy, so the additions do not reach the caller.
    qint64 quelle(const QString& nummer, Benannt werte) {
        werte[s("eigene_nummer")] = nummer;
        // Supplies an address when the caller gave none. Its host is where the "shop-a.test" in
        // the expected change notices comes from.
        if (!werte.finden(s("url"))) werte[s("url")] = s("https://www.shop-a.test/") + nummer;
        const qint64 id = testbib::zeile_einfuegen(db->con, QStringLiteral("artikel"), werte);
        db->con.commit();
        return id;
    }
    // A table of `spalten` columns and the given rows of cell texts (nullptr: no item).
    void tabelle_fuellen(int spalten, const QList<QList<const char*>>& zeilen) {
        // The parameter hides the member spalten: this sets the number of columns, not the
        // captions.
        tabelle->setColumnCount(spalten);
        // With no rows the table keeps its columns and is merely empty, which leere_liste uses.
        tabelle->setRowCount(int(zeilen.size()));
        for (int r = 0; r < zeilen.size(); ++r)
            for (int c = 0; c < zeilen[r].size(); ++c)
                if (zeilen[r][c]) tabelle->setItem(r, c, new QTableWidgetItem(s(zeilen[r][c])));
    }
    QString pfad(const QString& name) const { return QDir(ordner->pfad()).filePath(name); }

private slots:
    // bauen comes last because it passes on the database and the window made above it. The
    // settings are reset before it for the same reason.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>();
        antworten = std::make_unique<testbib::Antworten>();
        fenster = std::make_unique<QWidget>();
        tabelle = new QTableWidget(fenster.get());
        ablage = new FalscheAblage(fenster.get());
        meldung.clear();
        ansicht = s("einzeln");
        spalten.clear();
        still = sichtbar = fertig_beenden = false;
        erlaubt = true;
        beenden_ms.clear();
        gerufen.clear();
        vorbereiten = nullptr;
        bauen();
    }
    // The commands object goes first, as it refers to the window and the database, and the data
    // folder last, after the database in it is closed.
    void cleanup() {
        befehle.reset();
        fenster.reset();
        antworten.reset();
        db.reset();
        ordner.reset();
        // The services are shared by the whole process, and the mail tests replace one of them;
        // this puts the standard set back.
        auftraege::auftragsdienste() = auftraege::standard_auftragsdienste();
    }

    // The entries in order, the hand-over only when allowed, tool tips on 1, 5, 6 and 8.
    void menue_data() {
        QTest::addColumn<bool>("erlaubt_");
        QTest::addColumn<int>("eintraege");
        QTest::addColumn<int>("trenner");
        QTest::newRow("erlaubt") << true << 8 << 3;
        // The hand-over takes its separator along, hence one fewer of each: 8 and 3 become 7 and
        // 2.
        QTest::newRow("vom anbieter gesperrt") << false << 7 << 2;
    }
    void menue() {
        QFETCH(bool, erlaubt_);
        QFETCH(int, eintraege);
        QFETCH(int, trenner);
        erlaubt = erlaubt_;
        // The caller owns the menu that is returned; the unique_ptr deletes it.
        std::unique_ptr<QMenu> m(befehle->_menue_bauen());
        const QStringList t = texte(m.get());
        QCOMPARE(t.size() - t.count(s("—")), eintraege);
        QCOMPARE(t.count(s("—")), trenner);
        QCOMPARE(t[0], s("Liste wie angezeigt – Excel (.xlsx)"));
        QCOMPARE(t.last(), erlaubt_ ? s("Alles an Kollegen übergeben – inkl. Anmeldungen …")
                                    : s("Vollständige Sicherung erstellen (mit Preisen) …"));
        QVERIFY(m->toolTipsVisible());
        QStringList mit_tipp;
        // An action without a tool tip of its own returns its text instead, so a check for an
        // empty tip would count each entry. A tip counts when it differs from the text without its
        // mnemonic mark, which is removed from a copy.
        for (QAction* a : m->actions())
            if (!a->isSeparator() && a->toolTip() != a->text().remove(u'&')) mit_tipp << a->text();
        QCOMPARE(mit_tipp.size(), erlaubt_ ? 4 : 3);
        // The index runs over separators too, so it is not the entry's number in the menu.
        QVERIFY(m->actions()[5]->toolTip().contains(u'\n'));
    }

    // Ctrl+E switches to the page with the button first; the data-care entries reach their
    // commands; dismissing the menu starts nothing.
    void menue_befehle() {
        // Each choice is laid down before the call that opens the menu and serves that one call.
        antworten->menue(s("Artikel weitergeben (Paket für Kollegen) …"));
        befehle->_export_schnell();
        antworten->menue(s("Vollständige Sicherung erstellen (mit Preisen) …"));
        befehle->export_menue();
        antworten->menue(s("Alles an Kollegen übergeben – inkl. Anmeldungen …"));
        befehle->export_menue();
        // No choice was laid down for this call, so the menu counts as dismissed and the list
        // below gains no fifth entry.
        befehle->export_menue();
        QCOMPARE(gerufen, (QStringList{s("reiter:import"), s("paket"), s("sicherung_erstellen"), s("vollpaket")}));
        QCOMPARE(meldung, QString());
    }

    // The list as shown: screen order, hidden and check-mark columns left out, marks
    // stripped, the price note moved to "Aktionsart", numbers only where asked.
    void tabelle_einzeln() {
        // Column 0 holds the check mark and must not be exported, although it is not hidden. The
        // nullptr leaves a cell with no item at all.
        tabelle_fuellen(16, {{"x", "▶ └─A-1", "Milch", "12,99 · Aktion · 2 für 1", "+5 %", "shop-a.test"},
                             {"", "B-2 ", "Brot", "1.234,56", nullptr, "b.test"}});
        tabelle->setHorizontalHeaderItem(1, new QTableWidgetItem(s("Nr.")));
        for (int c = 6; c < 16; ++c) tabelle->setColumnHidden(c, true);
        tabelle->setColumnHidden(5, true);
        // Moves the section from position 2 to 4. The screen order becomes 0, 1, 3, 4, 2, and the
        // export must follow it and not the column numbers.
        tabelle->horizontalHeader()->moveSection(2, 4);  // Bezeichnung to the end
        exporte::Listenstand text = befehle->_tabelle_wie_angezeigt(false);
        // "Aktionsart" is no column of the table: it is added at the end for the notes taken out
        // of the price cells.
        QCOMPARE(text.kopf, (QStringList{s("Nr."), s("Preis"), s("Änderung"), s("Bezeichnung"), s("Aktionsart")}));
        QCOMPARE(text.zeilen.size(), std::size_t(2));
        QCOMPARE(std::get<QString>(text.zeilen[0][0]), s("A-1"));
        // The price cell is cut at its first separator: "12,99" stays and "Aktion · 2 für 1"
        // moves, with its own separator intact.
        QCOMPARE(std::get<QString>(text.zeilen[0][1]), s("12,99"));
        QCOMPARE(std::get<QString>(text.zeilen[0][4]), s("Aktion · 2 für 1"));
        // A cell without an item becomes an empty text, so the following cells keep their places.
        QCOMPARE(std::get<QString>(text.zeilen[1][2]), QString());
        // A row without a note gets an empty cell, which keeps it as long as the heading.
        QCOMPARE(std::get<QString>(text.zeilen[1][4]), QString());
        // The same table again, now asking for numbers: "1.234,56" becomes 1234.56, while "+5 %"
        // stays a text because it is no plain amount.
        const exporte::Listenstand zahlen = befehle->_tabelle_wie_angezeigt(true);
        QCOMPARE(std::get<double>(zahlen.zeilen[0][1]), 12.99);
        QCOMPARE(std::get<double>(zahlen.zeilen[1][1]), 1234.56);
        QCOMPARE(std::get<QString>(zahlen.zeilen[0][2]), s("+5 %"));
        // Without the price column there is no "Aktionsart".
        tabelle->setColumnHidden(3, true);
        QCOMPARE(befehle->_tabelle_wie_angezeigt().kopf, (QStringList{s("Nr."), s("Änderung"), s("Bezeichnung")}));
    }

    // A price change keeps its direction whichever way it went; only the grouped view's fold
    // arrows and tree prefix are marks and go.
    void tabelle_marken_data() {
        // Each row names the view, the column to fill, the cell text and what must be left of it.
        QTest::addColumn<QString>("ansicht_");
        QTest::addColumn<int>("spalte");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        const int aenderung = vokabular::SPALTE_AENDERUNG;
        const int name = vokabular::GRUPPE_BEZEICHNUNG();
        // The arrow belongs to the content here: the amount beside it has no sign, so dropping the
        // arrow would lose the direction.
        QTest::newRow("anstieg") << s("einzeln") << aenderung << s("▲ 0,50 € (+4,2 %)") << s("▲ 0,50 € (+4,2 %)");
        QTest::newRow("rueckgang") << s("einzeln") << aenderung << s("▼ 0,50 € (−4,0 %)") << s("▼ 0,50 € (−4,0 %)");
        QTest::newRow("gruppe zu") << s("gruppe") << name << s("▸  Milch") << s("Milch");
        QTest::newRow("gruppe offen") << s("gruppe") << name << s("▾  Milch") << s("Milch");
        // Both the indentation and the branch sign have to go, not just the sign.
        QTest::newRow("quellenzeile") << s("gruppe") << name << s("        └─  Milch") << s("Milch");
    }
    void tabelle_marken() {
        QFETCH(QString, ansicht_);
        QFETCH(int, spalte);
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        ansicht = ansicht_;
        // The two views have different numbers of columns.
        tabelle->setColumnCount(ansicht == u"gruppe" ? 17 : 16);
        tabelle->setRowCount(1);
        // Leaves the tested column as the one visible column, so its text is the first cell of the
        // exported row. The loop starts at 1 because the check-mark column is left out anyway.
        for (int c = 1; c < tabelle->columnCount(); ++c) tabelle->setColumnHidden(c, c != spalte);
        tabelle->setItem(0, spalte, new QTableWidgetItem(text));
        // Runs with and without number conversion, since neither may touch these texts in another
        // way.
        for (const bool zahlen : {false, true}) {
            const exporte::Listenstand liste = befehle->_tabelle_wie_angezeigt(zahlen);
            QCOMPARE(liste.zeilen.size(), std::size_t(1));
            QCOMPARE(std::get<QString>(liste.zeilen[0].at(0)), erwartet);
        }
    }

    // An amount becomes a number cell however the list writes it: grouped in thousands or not,
    // in the interface language's form; a text of the other language's form stays a text.
    void tabelle_betraege_data() {
        // The type of the expected value is part of the expectation: versions of the same amount
        // can end as a number or as a text, depending on the language.
        QTest::addColumn<QString>("sprachcode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("erwartet");  // double: a number cell; QString: a text cell
        QTest::newRow("de klein") << s("de") << s("999,99") << QVariant(999.99);
        QTest::newRow("de tausend") << s("de") << s("1.000,00") << QVariant(1000.0);
        QTest::newRow("de gruppiert") << s("de") << s("1.234.567,89") << QVariant(1234567.89);
        QTest::newRow("de ungruppiert") << s("de") << s("1234,56") << QVariant(1234.56);
        // The sign is the typographic minus, not the hyphen, and must still give a negative
        // number.
        QTest::newRow("de minus") << s("de") << s("−1.234,50") << QVariant(-1234.5);
        QTest::newRow("en klein") << s("en") << s("14.99") << QVariant(14.99);
        QTest::newRow("en tausend") << s("en") << s("1,000.00") << QVariant(1000.0);
        QTest::newRow("en gruppiert") << s("en") << s("1,234.56") << QVariant(1234.56);
        // Read with English rules this is no valid amount. Keeping the text is better than writing
        // a wrong number into the sheet.
        QTest::newRow("en deutsche form") << s("en") << s("1.234,56") << QVariant(s("1.234,56"));
        QTest::newRow("de englische form") << s("de") << s("1,234.56") << QVariant(s("1,234.56"));
        // In German a point separates thousands and needs three digits after it. With two, "12.34"
        // must not turn into 1234.
        QTest::newRow("de falsche gruppe") << s("de") << s("12.34") << QVariant(s("12.34"));
    }
    void tabelle_betraege() {
        QFETCH(QString, sprachcode);
        QFETCH(QString, text);
        QFETCH(QVariant, erwartet);
        // Needs a name, so that the chosen language holds until the end of the test; a temporary
        // would be gone after this line.
        const testbib::Sprache gewaehlt(sprachcode);
        // The captions as the list of this language names them.
        for (const QString& name : vokabular::SPALTEN_DEUTSCH()) spalten << sprache::t(name);
        tabelle->setColumnCount(16);
        tabelle->setRowCount(1);
        // Hides all columns but the price, which makes it the first exported cell.
        for (int c = 0; c < 16; ++c) tabelle->setColumnHidden(c, c != vokabular::SPALTE_PREIS);
        tabelle->setItem(0, vokabular::SPALTE_PREIS, new QTableWidgetItem(text));
        const exporte::Listenstand liste = befehle->_tabelle_wie_angezeigt(true);
        QCOMPARE(liste.zeilen.size(), std::size_t(1));
        const exporte::Listenzelle& zelle = liste.zeilen[0].at(0);
        // The QVariant's type says which kind of cell the row expects.
        if (erwartet.typeId() == QMetaType::Double) {
            // Checked before the std::get below, which would throw on a text cell instead of
            // naming the amount that failed.
            QVERIFY2(std::holds_alternative<double>(zelle), qPrintable(text));
            QCOMPARE(std::get<double>(zelle), erwartet.toDouble());
        } else {
            QCOMPARE(std::get<QString>(zelle), erwartet.toString());
        }
    }

    // Column 0 is left out, so exported cell n comes from table column n + 1. "−3,5 · Staffel" is
    // split into the number −3.5 and the note "Staffel". "12,99 brutto net · alt" loses its last
    // two parts and stays a text even with numbers asked for, because "brutto" remains.
    void tabelle_gruppe() {
        ansicht = s("gruppe");
        tabelle_fuellen(17, {{"", "Milch", "A-1", "", "12,99 brutto net · alt", "−3,5 · Staffel"}});
        for (int c = 6; c < 17; ++c) tabelle->setColumnHidden(c, true);
        const exporte::Listenstand liste = befehle->_tabelle_wie_angezeigt(true);
        QCOMPARE(liste.kopf.last(), s("Aktionsart"));
        QCOMPARE(std::get<QString>(liste.zeilen[0][3]), s("12,99 brutto"));  // each ending tried once
        QCOMPARE(std::get<double>(liste.zeilen[0][4]), -3.5);
        QCOMPARE(std::get<QString>(liste.zeilen[0][5]), s("Staffel"));
    }

    // A command: the save dialog proposes the default name in the home folder, the file is
    // written, the status line names it.
    void alle_daten_csv() {
        const basis::TestUhr uhr(QDateTime(QDate(2025, 3, 3), QTime(9, 5)));
        quelle(s("A-1"), {});
        const QString ziel = pfad(s("alle.csv"));
        // Two answers are needed, in the order of the dialogs: first the menu entry, then the file
        // name.
        antworten->menue(s("Alle Daten – CSV (.csv)"));
        antworten->datei(ziel);
        befehle->export_menue();
        QCOMPARE(antworten->gefragt().last().art, s("datei_speichern"));
        QCOMPARE(antworten->gefragt().last().titel, s("Speichern"));
        QVERIFY(QFile::exists(ziel));
        QCOMPARE(meldung, s("Gespeichert unter ") + ziel);
        antworten->datei(pfad(s("m.csv")));
        befehle->export_maschinell();
        QCOMPARE(meldung, s("Maschinenlesbare Datei geschrieben: ") + pfad(s("m.csv")));
        // An empty file name is what the save dialog returns when it is cancelled.
        antworten->datei(QString());
        // A known text in the status line shows whether the cancelled export writes there.
        meldung = s("alt");
        befehle->export_xlsx();
        QCOMPARE(meldung, s("alt"));  // cancelled: nothing
    }

    void vorschlag() {
        const basis::TestUhr uhr(QDateTime(QDate(2025, 3, 3), QTime(9, 5)));
        // Cancelled on purpose: the test is about what the dialog proposes, and nothing needs to
        // be written.
        antworten->datei(QString());
        befehle->_ziel_waehlen(s("csv"), s("CSV-Datei (*.csv)"));
        // Date and time come from the fixed clock; 09:05 on 3 March 2025 gives "2025-03-03_0905",
        // with leading zeros and no colon.
        QCOMPARE(exporte::standard_dateiname(s("csv"), basis::jetzt()), s("kelvaro_2025-03-03_0905.csv"));
        // The dialog proposes the name in the home folder, every time anew.
        QCOMPARE(antworten->gefragt().last().art, s("datei_speichern"));
        QCOMPARE(antworten->gefragt().last().text, QDir(QDir::homePath()).filePath(s("kelvaro_2025-03-03_0905.csv")));
        QCOMPARE(antworten->gefragt().last().filter, s("CSV-Datei (*.csv)"));
    }

    // An empty list: the box, no save dialog.
    void leere_liste() {
        // The columns are there, but no rows.
        tabelle_fuellen(16, {});
        befehle->export_liste_csv();
        // The recorder counts file dialogs too, so a single entry means that no save dialog came
        // before or after the box.
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt()[0].titel, s("Nichts zu exportieren"));
        QCOMPARE(antworten->gefragt()[0].text, s("Die Liste ist leer."));
    }

    // A failed write: the box and the status line with the writer's text, which names the
    // file and the reason; the status line names the file once. In quiet mode the console
    // line instead of the box.
    void schreibfehler_data() {
        QTest::addColumn<bool>("still_");
        QTest::newRow("fenster") << false;
        QTest::newRow("still") << true;
    }
    void schreibfehler() {
        QFETCH(bool, still_);
        still = still_;
        // The quiet setting is copied at construction, so the object from init would still have
        // the old one.
        bauen();
        tabelle_fuellen(16, {{"", "A-1", "Milch", "1,00"}});
        // The subfolder does not exist, so the write must fail, and the export must not create the
        // folder itself.
        const QString ziel = pfad(s("fehlt/liste.csv"));
        antworten->datei(ziel);
        Ausgabe ausgabe;
        befehle->export_liste_csv();
        // Ends the capture before the checks, so that the test framework's own messages go to the
        // real output and not into the file.
        const QString konsole = ausgabe.text();
        QVERIFY(meldung.startsWith(s("Export fehlgeschlagen – ")));
        // Removes the status line's lead; what is left must equal the text of the box or of the
        // console line.
        const QString text = meldung.mid(QString(s("Export fehlgeschlagen – ")).size());
        QVERIFY2(text.startsWith(s("Die Datei ") + QDir::toNativeSeparators(ziel) + s(" kann nicht geschrieben werden: ")),
                 qPrintable(text));
        // The lead and the writer's text could each name the file; it may appear once.
        QCOMPARE(meldung.count(QDir::toNativeSeparators(ziel)), 1);
        QVERIFY(text.contains(s("Der Ordner der Datei ist nicht vorhanden")));
        if (still_) {
            QCOMPARE(konsole, s("Export fehlgeschlagen: ") + text + u'\n');
            QCOMPARE(antworten->gefragt().size(), 1);  // the save dialog only
        } else {
            // With a window the box carries the message, and standard output stays empty.
            QCOMPARE(konsole, QString());
            QCOMPARE(antworten->gefragt().last().titel, s("Speichern fehlgeschlagen"));
            QCOMPARE(antworten->gefragt().last().text, text);
            QCOMPARE(antworten->gefragt().last().meldungsart, rueckfrage::Art::kritisch);
        }
        QVERIFY(!QFile::exists(ziel));
    }

    // The change notice: the five largest changes in the tray while the window is hidden,
    // nothing while it is shown, heading, eight lines and the rest count on standard output.
    void aenderungsnotiz_data() {
        QTest::addColumn<bool>("still_");
        QTest::addColumn<bool>("sichtbar_");
        QTest::newRow("verborgen") << false << false;
        QTest::newRow("sichtbar") << false << true;
        QTest::newRow("still") << true << false;
    }
    void aenderungsnotiz() {
        QFETCH(bool, still_);
        QFETCH(bool, sichtbar_);
        still = still_;
        sichtbar = sichtbar_;
        // Needed for the quiet setting, which is fixed at construction; the visibility is asked
        // for at each call.
        bauen();
        // Twelve sources, N01 to N12, rise from 10 by 1 to 12, so the order by size is clear: N12
        // leads with 10,00 to 22,00. Twelve is more than either form of the notice lists.
        for (int i = 1; i <= 12; ++i)
            quelle(QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')),
                   {{s("vorheriger_preis"), 10.0}, {s("letzter_preis"), 10.0 + i}, {s("geaendert"), qint64(1)}});
        Ausgabe ausgabe;
        befehle->_bericht_melden();
        const QStringList zeilen = ausgabe.text().split(u'\n', Qt::SkipEmptyParts);
        if (still_) {
            // One heading, eight changes and one line for the rest: 12 − 8 = 4 are left over.
            QCOMPARE(zeilen.size(), 10);
            QCOMPARE(zeilen[0], s("Preisänderungen:"));
            QVERIFY(zeilen[1].startsWith(s("    ↑ shop-a.test  N12: 10,00 → 22,00")));
            QCOMPARE(zeilen[9], s("    … und 4 weitere"));
            // The quiet run uses standard output in place of the tray, not in addition to it.
            QVERIFY(ablage->nachrichten.isEmpty());
        } else if (sichtbar_) {
            QVERIFY(ablage->nachrichten.isEmpty());
        } else {
            QCOMPARE(ablage->nachrichten.size(), 1);
            const Nachricht& n = ablage->nachrichten[0];
            QCOMPARE(n.titel, s("Preise haben sich geändert"));
            // Five lines for twelve changes: the tray text is cut off without a line for the rest.
            QCOMPARE(n.text.split(u'\n').size(), 5);
            QVERIFY(n.text.startsWith(s("↑ shop-a.test  N12")));
            QCOMPARE(n.symbol, QSystemTrayIcon::Information);
            QCOMPARE(n.dauer_ms, 12000);
        }
    }

    // The mail report: one job at a time, the send time stored after success, the outcome
    // in the status line, the quiet run's quit after the report.
    void mailbericht() {
        const basis::TestUhr uhr(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
        db->einstellung_setzen(s("mail_aktiv"), s("1"));
        // An empty time means that no report has been sent yet, so one is due.
        db->einstellung_setzen(s("mail_letzter_versand"), s(""));
        int vorbereitet = 0;
        // Counts its calls. The time it returns, 07:30, differs from the clock's 09:00, so the
        // check below can tell which of the two was stored.
        vorbereiten = [&]() -> std::optional<basis::Json> {
            ++vorbereitet;
            return basis::Json{{"zeitpunkt", "2024-05-06T07:30:00"}};
        };
        fertig_beenden = true;
        bauen();
        // Takes the place of the real sending. The 3 it returns must reappear as the count in the
        // status line.
        auftraege::auftragsdienste().mail_senden = [](const basis::Json&) { return 3; };
        const laufsteuerung::Mailstart erster = befehle->_mailbericht_starten();
        QVERIFY(erster.gestartet);
        QVERIFY(befehle->mail_unterwegs());
        // A second run's end while the job is in flight prepares and starts nothing.
        const laufsteuerung::Mailstart zweiter = befehle->_mailbericht_starten();
        QVERIFY(!zweiter.gestartet);
        // The refused second start is no failure, so it has no message to show.
        QCOMPARE(zweiter.meldung, QString());
        QCOMPARE(vorbereitet, 1);
        // Runs the event loop until the completion has arrived; the checks below depend on what it
        // stores and reports.
        QTRY_VERIFY(!befehle->mail_unterwegs());
        QCOMPARE(db->einstellung(s("mail_letzter_versand")), s("2024-05-06T07:30:00"));
        QCOMPARE(meldung, s("E-Mail-Bericht versendet – 3 Preisänderungen."));
        // One request to quit, made because fertig_beenden is set and only after the report was
        // finished.
        QCOMPARE(beenden_ms, QList<int>{500});
        // Sent today: not due again.
        QVERIFY(!befehle->_mailbericht_starten().gestartet);
    }

    void mailbericht_fehler_data() {
        // Tells where the failure occurs: in the preparation or, when true, in the sending job.
        QTest::addColumn<bool>("still_");
        QTest::addColumn<bool>("senden_scheitert");
        QTest::newRow("vorbereitung") << false << false;
        QTest::newRow("vorbereitung still") << true << false;
        QTest::newRow("senden still") << true << true;
    }
    // A failing preparation is known at once, so the start itself carries the message. A failing
    // send shows up later: the start counts as successful with an empty message, and the text
    // comes with the completion.
    void mailbericht_fehler() {
        QFETCH(bool, still_);
        QFETCH(bool, senden_scheitert);
        db->einstellung_setzen(s("mail_aktiv"), s("1"));
        still = still_;
        vorbereiten = [&]() -> std::optional<basis::Json> {
            if (!senden_scheitert) throw basis::Eingabefehler(s("Absender fehlt."));
            return basis::Json{{"zeitpunkt", "2024-05-06T07:30:00"}};
        };
        bauen();
        // Used just by the row whose preparation succeeds.
        auftraege::auftragsdienste().mail_senden = [](const basis::Json&) -> int {
            throw basis::Laufzeitfehler(QStringLiteral("Server antwortet nicht."));
        };
        Ausgabe ausgabe;
        const laufsteuerung::Mailstart start = befehle->_mailbericht_starten();
        // Passes at once when the preparation failed, since no job was started then.
        QTRY_VERIFY(!befehle->mail_unterwegs());
        const QString konsole = ausgabe.text();
        const QString text = senden_scheitert ? s("E-Mail-Bericht nicht versendet: Server antwortet nicht.")
                                              : s("E-Mail-Bericht nicht versendet: Absender fehlt.");
        QCOMPARE(start.gestartet, senden_scheitert);
        QCOMPARE(start.meldung, senden_scheitert ? QString() : text);
        // The text goes to one place: standard output in a quiet run, the status line otherwise.
        QCOMPARE(konsole, still_ ? text + u'\n' : QString());
        QCOMPARE(meldung, still_ ? QString() : text);
        // No time may be stored after a failure, or the report would count as sent.
        QCOMPARE(db->einstellung(s("mail_letzter_versand")), QString());
    }

    // A report that comes back after quitting closed the database stores nothing, reports
    // nothing and asks no quiet quit; the guard sees no error either.
    void mailbericht_nach_geschlossener_datenbank_data() {
        // Both outcomes are tried, because success and failure take different ways through the
        // completion and each must respect the closed database.
        QTest::addColumn<bool>("gesendet");
        QTest::newRow("gesendet") << true;
        QTest::newRow("gescheitert") << false;
    }
    void mailbericht_nach_geschlossener_datenbank() {
        QFETCH(bool, gesendet);
        db->einstellung_setzen(s("mail_aktiv"), s("1"));
        // An older time, so that the report is due and an unwanted overwrite would be visible at
        // the end.
        db->einstellung_setzen(s("mail_letzter_versand"), s("2024-05-01T07:00:00"));
        vorbereiten = []() -> std::optional<basis::Json> { return basis::Json{{"zeitpunkt", "2024-05-06T07:30:00"}}; };
        fertig_beenden = true;
        bauen();
        // Shared with the job, whose copy keeps the semaphore alive even if the test function ends
        // before the job does.
        auto halt = std::make_shared<QSemaphore>();
        auftraege::auftragsdienste().mail_senden = [halt, gesendet](const basis::Json&) -> int {
            // Holds the job until the test has closed the database. This fixes the order of the
            // two threads without relying on timing.
            halt->acquire();
            if (!gesendet) throw basis::Laufzeitfehler(QStringLiteral("Server antwortet nicht."));
            return 3;
        };
        QStringList gemeldet;
        // Catches errors that the completion would raise on the closed database and that would
        // otherwise go to the global reporter.
        basis::fehlermelder_setzen([&](const QString&, const QString& m) { gemeldet << m; });
        QVERIFY(befehle->_mailbericht_starten().gestartet);
        db->schliessen();
        halt->release();
        QTRY_VERIFY(!befehle->mail_unterwegs());
        // The reporter refers to the local list, so it is removed before the function ends.
        basis::fehlermelder_setzen({});
        QCOMPARE(gemeldet, QStringList());
        QCOMPARE(meldung, QString());
        QCOMPARE(beenden_ms, QList<int>());
        // db is closed, so the value is read through a new connection to the same data folder.
        QCOMPARE(db::Datenbank().einstellung(s("mail_letzter_versand")), s("2024-05-01T07:00:00"));
    }

    // Until the mail unit arrives the preparation says that it is not part of this version.
    void mailbericht_ohne_vorbereitung() {
        // init left vorbereiten empty, so the preparation that comes with Exportbefehle is the one
        // at work here.
        db->einstellung_setzen(s("mail_aktiv"), s("1"));
        const laufsteuerung::Mailstart start = befehle->_mailbericht_starten();
        QVERIFY(!start.gestartet);
        QCOMPARE(start.meldung, s("E-Mail-Bericht nicht versendet: ") + vokabular::noch_nicht_gebaut_text(s("E-Mail-Bericht")));
        // With the mail report switched off the missing preparation must not be mentioned: no
        // start and no message.
        db->einstellung_setzen(s("mail_aktiv"), s("0"));
        QCOMPARE(befehle->_mailbericht_starten().meldung, QString());
    }
};

QTEST_MAIN(TestExportbefehle)
#include "test_exportbefehle.moc"
