// The article import on the generated data: an import table (half its rows the stored
// sources, half new articles at the stored retailers) as workbook and CSV, read back into
// rows, and an import run of updates and new articles on the working copy inside the undo
// step the import command takes. Besides, a hostile workbook: one cell of 200 million
// characters packed to some 200 KB, and a hostile text file of some 133 MiB in one cell, each
// refused by the cell cap, with the reader's peak memory.

#include "bench.h"

#include "basis/anzeige.h"
#include "basis/csv.h"
#include "basis/fehler.h"
#include "basis/mappe.h"
#include "basis/zahlen.h"
#include "importdialog/importdialog.h"
#include "importieren/eintraege.h"
#include "importieren/lauf.h"
#include "importieren/leser.h"
#include "rueckgaengig/schrittverlauf.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include <quazip.h>
#include <quazipfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace bench {

namespace {

// The headings of the import template, in its order.
const QStringList& KOPF() {
    static const QStringList k = {
        QStringLiteral("Artikelnummer"), QStringLiteral("URL"), QStringLiteral("Bezeichnung"), QStringLiteral("Bereich"),
        QStringLiteral("Eigener VK"), QStringLiteral("VK-Preisbasis"), QStringLiteral("MwSt. %"),
        QString::fromUtf8("Händlerpreisbasis"), QStringLiteral("EAN"), QStringLiteral("Marke"),
        QStringLiteral("Herstellernummer"), QStringLiteral("Inhalt"), QStringLiteral("Wichtig"), QStringLiteral("Notiz"),
        QStringLiteral("Staffelmenge 1"), QStringLiteral("Staffelpreis 1"), QStringLiteral("Staffelmenge 2"),
        QStringLiteral("Staffelpreis 2"), QStringLiteral("Staffelmenge 3"), QStringLiteral("Staffelpreis 3")};
    return k;
}

// Positions of the number columns: own price, VAT, tiers.
bool zahlspalte(int spalte) { return spalte == 4 || spalte == 6 || spalte >= 14; }

struct Tabellenzeile {
    QStringList texte;          // one per heading; numbers as point decimals, "" empty
};

std::vector<Tabellenzeile> zeilen_bilden(db::Datenbank& datenbank, qint64 anzahl) {
    const qint64 vorhanden = anzahl / 2;
    std::vector<Tabellenzeile> zeilen;
    zeilen.reserve(size_t(anzahl));
    Zufall zufall(65);
    const auto preis = [&](double von, double bis) { return basis::float_text(std::round(zufall.zahl(von, bis) * 100) / 100); };

    // The first sources by id, each once: their number and address as stored, new master data.
    const std::vector<db::Zeile> quellen = datenbank.con.abfrage(
        u"SELECT eigene_nummer, url, bezeichnung, bereich FROM artikel ORDER BY id LIMIT ?", {vorhanden});
    for (const db::Zeile& q : quellen) {
        Tabellenzeile z;
        z.texte = {db::als_text(q[0]), db::als_text(q[1]), db::als_text(q[2]) + QStringLiteral(" (neu)"),
                   db::als_text(q[3]), preis(1, 80), QStringLiteral("netto"), QStringLiteral("7"), QString(), QString(),
                   QString(), QString(), QString(), zufall.chance(0.2) ? QStringLiteral("ja") : QString(), QString(),
                   QStringLiteral("10"), preis(1, 50), QString(), QString(), QString(), QString()};
        zeilen.push_back(std::move(z));
    }
    // New own articles at the stored retailers.
    std::vector<QString> domains;
    for (const auto& [domain, n] : datenbank.alle_domains()) domains.push_back(domain);
    if (domains.empty()) throw basis::Laufzeitfehler(QStringLiteral("Die Datenbank hat keine Händler."));
    for (qint64 i = 0; qint64(zeilen.size()) < anzahl; ++i) {
        Tabellenzeile z;
        const QString nummer = QStringLiteral("IMP-%1").arg(i, 6, 10, QLatin1Char('0'));
        z.texte = {nummer, QStringLiteral("https://www.%1/import/%2").arg(zufall.waehle(domains)).arg(i),
                   QStringLiteral("Importartikel %1").arg(i), QStringLiteral("Import"), preis(1, 80), QString(),
                   QStringLiteral("19"), QString(), ean13(QStringLiteral("40%1").arg(i, 10, 10, QLatin1Char('0'))),
                   QStringLiteral("Marke %1").arg(i % 50), QString(), QStringLiteral("1 kg"),
                   i % 10 == 0 ? QStringLiteral("x") : QString(), QString(), QStringLiteral("5"), preis(1, 50),
                   QStringLiteral("20"), preis(1, 40), QString(), QString()};
        zeilen.push_back(std::move(z));
    }
    return zeilen;
}

QString temp_pfad(QTemporaryDir& ordner, const QString& name) {
    if (!ordner.isValid()) throw basis::Laufzeitfehler(QStringLiteral("Es lässt sich kein temporärer Ordner anlegen."));
    return ordner.filePath(name);
}

void zeilen_pruefen(const char* name, qint64 hat, qint64 soll) {
    if (hat != soll)
        throw basis::Laufzeitfehler(QStringLiteral("%1: %2 statt %3.").arg(QLatin1String(name)).arg(hat).arg(soll));
}

// The workbook form of the import table for the preview operations, written once per
// measured file (not timed).
QString vorschau_mappe(Messlauf& lauf) {
    static std::unique_ptr<QTemporaryDir> ordner;
    static QString von;
    if (von != lauf.datei() || !ordner) {
        ordner = std::make_unique<QTemporaryDir>();
        importtabellen_schreiben(lauf.datenbank(), temp_pfad(*ordner, QStringLiteral("import.xlsx")),
                                 temp_pfad(*ordner, QStringLiteral("import.csv")));
        von = lauf.datei();
    }
    return ordner->filePath(QStringLiteral("import.xlsx"));
}

// The dialog's own way: the file read in a pool job, the window waiting for its signal.
void laden_und_warten(importdialog::ImportDialog& dialog, const QString& pfad) {
    QEventLoop warten;
    QObject::connect(&dialog, &importdialog::ImportDialog::datei_verarbeitet, &warten, &QEventLoop::quit);
    dialog.datei_laden(pfad);
    if (dialog.liest()) warten.exec();
}

// The table's rows of stored sources: half the table, or every source of a smaller file (the
// tests' smoke run).
qint64 gespeicherte_zeilen(db::Datenbank& datenbank) {
    return std::min<qint64>(IMPORT_ZEILEN / 2, datenbank.anzahl_artikel());
}

int aktualisierungen(const importdialog::ImportDialog& dialog) {
    int n = 0;
    for (const auto& e : dialog.eintraege) n += importieren::ist_aktualisierung(e.status) ? 1 : 0;
    return n;
}

// Writes `n` letters to `ziel` in blocks of 1 MiB, never the whole run in memory at once;
// false when a write falls short.
bool buchstaben_schreiben(QIODevice& ziel, qint64 n) {
    const QByteArray block(1 << 20, 'x');
    for (qint64 rest = n; rest > 0; rest -= block.size()) {
        const qint64 stueck = std::min<qint64>(rest, block.size());
        if (ziel.write(block.constData(), stueck) != stueck) return false;
    }
    return true;
}

// Characters of the one cell of the hostile workbook.
constexpr qint64 RIESENZELLE = 200'000'000;

// A workbook whose active sheet has the headings "Artikelnummer" and "URL" and in row 2 one
// cell of RIESENZELLE letters, as a shared text or as an inline text; written once per
// process and form (not timed). The sheet's and the texts' parts are written in blocks.
QString riesenmappe(bool geteilt) {
    static std::map<bool, std::unique_ptr<QTemporaryDir>> ordner;
    std::unique_ptr<QTemporaryDir>& hier = ordner[geteilt];
    if (hier) return hier->filePath(QStringLiteral("riesig.xlsx"));
    hier = std::make_unique<QTemporaryDir>();
    const QString pfad = temp_pfad(*hier, QStringLiteral("riesig.xlsx"));

    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const QByteArray kopf = geteilt ? "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                                    : "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Artikelnummer</t></is></c>"
                                      "<c r=\"B1\" t=\"inlineStr\"><is><t>URL</t></is></c></row>";
    // (name, start, letters, end): the letters written between start and end.
    struct Teil {
        const char* name;
        QByteArray anfang;
        qint64 buchstaben;
        QByteArray ende;
    };
    std::vector<Teil> teile = {
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>", 0, {}},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"" + rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>",
         0, {}},
        {"xl/workbook.xml",
         "<workbook " + ns + "><sheets><sheet name=\"Artikel\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>", 0, {}},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
             "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>",
         0, {}},
    };
    if (geteilt) {
        teile.push_back({"xl/sharedStrings.xml", "<sst " + ns + "><si><t>Artikelnummer</t></si><si><t>URL</t></si><si><t>",
                         RIESENZELLE, "</t></si></sst>"});
        teile.push_back({"xl/worksheets/sheet1.xml",
                         "<worksheet " + ns + "><sheetData>" + kopf +
                             "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c></row></sheetData></worksheet>",
                         0, {}});
    } else {
        teile.push_back({"xl/sharedStrings.xml", "<sst " + ns + "/>", 0, {}});
        teile.push_back({"xl/worksheets/sheet1.xml",
                         "<worksheet " + ns + "><sheetData>" + kopf + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>",
                         RIESENZELLE, "</t></is></c></row></sheetData></worksheet>"});
    }

    QuaZip zip(pfad);
    if (!zip.open(QuaZip::mdCreate)) throw basis::Laufzeitfehler(QStringLiteral("Die Mappe lässt sich nicht anlegen."));
    for (const Teil& teil : teile) {
        QuaZipFile datei(&zip);
        bool gut = datei.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(teil.name)));
        gut = gut && datei.write(teil.anfang) == teil.anfang.size();
        gut = gut && buchstaben_schreiben(datei, teil.buchstaben);
        gut = gut && datei.write(teil.ende) == teil.ende.size();
        datei.close();
        if (!gut || datei.getZipError() != 0)
            throw basis::Laufzeitfehler(QStringLiteral("Die Mappe lässt sich nicht schreiben."));
    }
    zip.close();
    if (zip.getZipError() != 0) throw basis::Laufzeitfehler(QStringLiteral("Die Mappe lässt sich nicht schreiben."));
    return pfad;
}

// Characters of the one cell of the hostile text file: some 133 MiB of it.
constexpr qint64 RIESENZELLE_CSV = 140'000'000;

// A text file with the headings "Artikelnummer" and "URL" and in row 2 one field of
// RIESENZELLE_CSV letters; written once per process (not timed), in blocks.
QString riesencsv() {
    static std::unique_ptr<QTemporaryDir> ordner;
    if (ordner) return ordner->filePath(QStringLiteral("riesig.csv"));
    ordner = std::make_unique<QTemporaryDir>();
    const QString pfad = temp_pfad(*ordner, QStringLiteral("riesig.csv"));
    QFile datei(pfad);
    bool gut = datei.open(QIODevice::WriteOnly);
    gut = gut && datei.write("Artikelnummer;URL\r\nA-1;") > 0;
    gut = gut && buchstaben_schreiben(datei, RIESENZELLE_CSV);
    gut = gut && datei.write("\r\n") == 2;
    datei.close();
    if (!gut || datei.error() != QFileDevice::NoError)
        throw basis::Laufzeitfehler(QStringLiteral("Die Textdatei lässt sich nicht schreiben."));
    return pfad;
}

// Reads a hostile file: it must be refused by the cell cap in row 2 (not as damaged, not
// unopened); prints its size, the characters of its cell and the peak growth of the resident
// memory, with `ziel_mb` the goal for that growth (0: none).
void riesenzelle_lesen(Messlauf& lauf, const QString& pfad, const char* name, const char* groesse, qint64 zeichen,
                       qint64 ziel_mb) {
    const importieren::Lesegrenzen grenzen;
    QString meldung;
    speicherspitze_zuruecksetzen();
    const qint64 vorher_kb = speicher_kb("VmRSS");
    lauf.messen([&] {
        try {
            importieren::datei_lesen(pfad, grenzen);
        } catch (const basis::Eingabefehler& e) {
            meldung = e.meldung();
        }
    });
    const qint64 spitze_kb = speicher_kb("VmHWM");
    const QString erwartet =
        sprache::t("Zeile {zeile}: Eine Zelle enthält mehr als {grenze} Zeichen. Die Datei wird nicht eingelesen.",
                   {{u"zeile", basis::ganz_anzeige(2)}, {u"grenze", basis::ganz_anzeige(grenzen.zelle)}});
    if (meldung != erwartet)
        throw basis::Laufzeitfehler(QStringLiteral("%1: nicht an der Zellgrenze abgewiesen (%2).")
                                        .arg(QLatin1String(name), meldung.isEmpty() ? QStringLiteral("gelesen") : meldung));
    const QByteArray ziel = ziel_mb > 0 ? QByteArray(", Ziel höchstens +") + QByteArray::number(ziel_mb) + " MB" : QByteArray();
    std::fprintf(stdout, "  %s: %lld Bytes%s, %lld Zeichen in einer Zelle abgewiesen, Speicher +%lld MB (Spitze%s)\n",
                 name, static_cast<long long>(QFileInfo(pfad).size()), groesse, static_cast<long long>(zeichen),
                 static_cast<long long>((spitze_kb - vorher_kb) / 1024), ziel.constData());
    std::fflush(stdout);
}

}  // namespace

std::pair<QString, QString> importtabellen_pfade(const QString& datei) {
    const QFileInfo info(datei);
    const QString stamm = info.dir().filePath(info.completeBaseName() + QStringLiteral("-import"));
    return {stamm + QStringLiteral(".xlsx"), stamm + QStringLiteral(".csv")};
}

void importtabellen_schreiben(db::Datenbank& datenbank, const QString& xlsx, const QString& csv, qint64 zeilen) {
    const std::vector<Tabellenzeile> tabelle = zeilen_bilden(datenbank, zeilen);

    basis::Arbeitsmappe mappe;
    basis::Arbeitsblatt& blatt = mappe.blatt(QStringLiteral("Artikel"));
    for (int s = 0; s < KOPF().size(); ++s) blatt.text(0, s, KOPF()[s]);
    QList<QStringList> csv_zeilen = {KOPF()};
    for (size_t r = 0; r < tabelle.size(); ++r) {
        QStringList csv_zeile;
        for (int s = 0; s < KOPF().size(); ++s) {
            const QString& wert = tabelle[r].texte[s];
            if (!wert.isEmpty()) {
                if (zahlspalte(s))
                    blatt.zahl(int(r) + 1, s, wert.toDouble());
                else
                    blatt.text(int(r) + 1, s, wert);
            }
            // A German spreadsheet writes decimal commas.
            csv_zeile << (zahlspalte(s) ? QString(wert).replace(u'.', u',') : wert);
        }
        csv_zeilen << csv_zeile;
    }
    if (auto fehler = mappe.speichern(xlsx)) throw basis::Laufzeitfehler(*fehler);
    if (auto fehler = basis::csv_schreiben(csv, csv_zeilen, {u';', true, false})) throw basis::Laufzeitfehler(*fehler);
}

void import_lesen(Messlauf& lauf) {
    QTemporaryDir ordner;
    const QString xlsx = temp_pfad(ordner, QStringLiteral("import.xlsx"));
    importtabellen_schreiben(lauf.datenbank(), xlsx, temp_pfad(ordner, QStringLiteral("import.csv")));
    importieren::Tabelle tabelle;
    lauf.messen([&] { tabelle = importieren::datei_lesen(xlsx); });
    zeilen_pruefen("import_lesen", qint64(tabelle.zeilen.size()), IMPORT_ZEILEN);
    zeilen_pruefen("import_lesen Spalten", qint64(tabelle.kopf.size()), KOPF().size());
}

void import_riesenzelle_geteilt(Messlauf& lauf) {
    riesenzelle_lesen(lauf, riesenmappe(true), "import_riesenzelle_geteilt", " gepackt", RIESENZELLE, 0);
}
void import_riesenzelle_eingebettet(Messlauf& lauf) {
    riesenzelle_lesen(lauf, riesenmappe(false), "import_riesenzelle_eingebettet", " gepackt", RIESENZELLE, 0);
}
void import_riesenzelle_csv(Messlauf& lauf) {
    const QString pfad = riesencsv();
    // The reader may hold the file's bytes and what the caps allow beside them: at most twice
    // the file's size.
    riesenzelle_lesen(lauf, pfad, "import_riesenzelle_csv", "", RIESENZELLE_CSV, 2 * QFileInfo(pfad).size() / (1024 * 1024));
}

// The preview shows what the entries say: its row count, and every row's number and status
// as the entries give them.
void vorschau_pruefen(const char* name, const importdialog::ImportDialog& dialog, qint64 zeilen) {
    const QAbstractItemModel& modell = *dialog.tabelle->model();
    zeilen_pruefen(name, modell.rowCount(), zeilen);
    zeilen_pruefen((std::string(name) + " Einträge").c_str(), qint64(dialog.eintraege.size()), zeilen);
    for (int r = 0; r < modell.rowCount(); ++r) {
        const QString nummer = modell.index(r, 0).data().toString();
        const QString status = modell.index(r, importdialog::SPALTE_STATUS).data().toString();
        if (nummer != dialog.eintraege[size_t(r)].eigene_nummer || status.isEmpty())
            throw basis::Laufzeitfehler(QStringLiteral("%1: Zeile %2 zeigt „%3“ / „%4“ statt der Nummer „%5“.")
                                            .arg(QLatin1String(name))
                                            .arg(r)
                                            .arg(nummer, status, dialog.eintraege[size_t(r)].eigene_nummer));
    }
}

void import_vorschau(Messlauf& lauf) {
    const QString xlsx = vorschau_mappe(lauf);
    importdialog::ImportDialog dialog(lauf.datenbank());
    lauf.messen([&] { laden_und_warten(dialog, xlsx); });
    vorschau_pruefen("import_vorschau", dialog, IMPORT_ZEILEN);
}

namespace {

// The rows of the large import table: 100,000 (2,000 on the smoke run's small file).
qint64 grosse_zeilen(Messlauf& lauf) {
    return std::min<qint64>(100000, 20 * std::max<qint64>(lauf.datenbank().anzahl_artikel(), 100));
}

// The large import table as CSV, written once per measured file (not timed).
QString grosse_tabelle(Messlauf& lauf) {
    static std::unique_ptr<QTemporaryDir> ordner;
    static QString von;
    if (von != lauf.datei() || !ordner) {
        ordner = std::make_unique<QTemporaryDir>();
        importtabellen_schreiben(lauf.datenbank(), temp_pfad(*ordner, QStringLiteral("gross.xlsx")),
                                 temp_pfad(*ordner, QStringLiteral("gross.csv")), grosse_zeilen(lauf));
        von = lauf.datei();
    }
    return ordner->filePath(QStringLiteral("gross.csv"));
}

// The large table's rows of stored sources: the first by id, as many as there are, at most half.
qint64 grosse_gespeicherte(Messlauf& lauf) { return std::min(grosse_zeilen(lauf) / 2, lauf.datenbank().anzahl_artikel()); }

// Every row matched: the stored sources' rows skipped as already there, the others new.
void abgleich_pruefen(const char* name, const importdialog::ImportDialog& dialog, qint64 vorhanden) {
    qint64 neu = 0, uebersprungen = 0;
    for (const auto& e : dialog.eintraege) {
        neu += e.status == importieren::STATUS_NEU ? 1 : 0;
        uebersprungen += e.status == importieren::STATUS_UEBERSPRUNGEN + importieren::GRUND_VORHANDEN ? 1 : 0;
    }
    zeilen_pruefen((std::string(name) + " vorhanden").c_str(), uebersprungen, vorhanden);
    zeilen_pruefen((std::string(name) + " neu").c_str(), neu, qint64(dialog.eintraege.size()) - vorhanden);
}

}  // namespace

// The preview of a table of 100,000 rows (2,000 on the smoke run's small file), from the file
// read on to the filled table, with the window's longest pause meanwhile.
void import_vorschau_gross(Messlauf& lauf) {
    const QString csv = grosse_tabelle(lauf);
    const qint64 zeilen = grosse_zeilen(lauf);
    importdialog::ImportDialog dialog(lauf.datenbank());
    qint64 laengste = 0;
    lauf.messen([&] {
        laengste = laengster_stillstand([&] { dialog.datei_laden(csv); }, [&] { return !dialog.liest(); });
    });
    vorschau_pruefen("import_vorschau_gross", dialog, zeilen);
    abgleich_pruefen("import_vorschau_gross", dialog, grosse_gespeicherte(lauf));
    std::printf("import_vorschau_gross: längste Pause des Fensters %lld ms\n", static_cast<long long>(laengste));
}

// The import's whole way through its window over the large table, as the import command takes
// it: the dialog opens at once while its worker reads the undo step over every source, the
// preview (to both the preview and the step being in), the import button to the dialog's end
// (the step put on the history, its notes, the run on its worker, the commit), the step closed.
// The figure is the whole way; the window's longest pause in each phase is printed beside it.
// The run is taken back afterwards (not timed), so every run starts from the same sources.
void import_gang(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const QString csv = grosse_tabelle(lauf);
    const qint64 zeilen = grosse_zeilen(lauf);
    const qint64 vorhanden = grosse_gespeicherte(lauf);
    const qint64 vorher = datenbank.anzahl_artikel();
    rueckgaengig::Schrittverlauf verlauf(datenbank);
    auto schritt = std::make_shared<rueckgaengig::Eintrag>();
    std::unique_ptr<importdialog::ImportDialog> dialog;
    qint64 oeffnen = 0, vorschau = 0, import = 0, schliessen = 0;
    QElapsedTimer uhr;
    std::vector<qint64> dauer;
    lauf.messen([&] {
        uhr.start();
        *schritt = nullptr;
        oeffnen = laengster_stillstand(
            [&] {
                dialog = std::make_unique<importdialog::ImportDialog>(datenbank);
                dialog->vorbereiten([schritt](db::Datenbank& leser, const std::atomic<bool>& abbruch) {
                    *schritt = rueckgaengig::schritt_lesen(leser, QStringLiteral("Import aus Datei"), std::nullopt,
                                                           true, false, true, [&abbruch] { return !abbruch; });
                });
                dialog->vor_dem_import = [&, schritt](const std::vector<importieren::Importeintrag>& eintraege) {
                    verlauf.aufnehmen(*schritt);
                    importieren::im_schritt_vormerken(datenbank, *schritt, eintraege);
                };
            },
            [] { return true; });
        dauer = {uhr.restart()};
        vorschau = laengster_stillstand([&] { dialog->datei_laden(csv); },
                                        [&] { return !dialog->liest() && !dialog->bereitet_vor(); });
        dauer.push_back(uhr.restart());
        import = laengster_stillstand([&] { dialog->btn_import->click(); }, [&] { return !dialog->schreibt(); });
        dauer.push_back(uhr.restart());
        verlauf.abschliessen(*schritt);
        schliessen = uhr.elapsed();
        dauer.push_back(schliessen);
    });
    // The step really holds every source the store had before.
    if (!*schritt || verlauf.stapel.empty() || verlauf.stapel.back() != *schritt)
        throw basis::Laufzeitfehler(QStringLiteral("import_gang: kein Rückgängig-Schritt auf dem Verlauf."));
    zeilen_pruefen("import_gang Schritt", qint64((**schritt)["artikel"].size()), vorher);
    vorschau_pruefen("import_gang", *dialog, zeilen);
    abgleich_pruefen("import_gang", *dialog, vorhanden);
    if (dialog->result() != QDialog::Accepted)
        throw basis::Laufzeitfehler(QStringLiteral("import_gang: der Dialog endete nicht mit dem Import."));
    zeilen_pruefen("import_gang Quellen", datenbank.anzahl_artikel() - vorher, zeilen - vorhanden);
    std::printf("import_gang: längste Pause des Fensters beim Öffnen %lld ms, in der Vorschau %lld ms, im Import %lld ms, "
                "beim Abschluss %lld ms; Dauer der Schritte %lld / %lld / %lld / %lld ms\n",
                static_cast<long long>(oeffnen), static_cast<long long>(vorschau), static_cast<long long>(import),
                static_cast<long long>(schliessen), static_cast<long long>(dauer[0]), static_cast<long long>(dauer[1]),
                static_cast<long long>(dauer[2]), static_cast<long long>(dauer[3]));
    dialog.reset();
    verlauf.zuruecknehmen();
    zeilen_pruefen("import_gang zurückgenommen", datenbank.anzahl_artikel(), vorher);
}

void import_vorschau_umschalten(Messlauf& lauf) {
    // A preview of the table (not timed), then one flip of the option: rebuild and refill.
    // Half the table's rows are stored sources.
    importdialog::ImportDialog dialog(lauf.datenbank());
    laden_und_warten(dialog, vorschau_mappe(lauf));
    zeilen_pruefen("import_vorschau_umschalten vorher", aktualisierungen(dialog), 0);
    // The entries are matched again on a worker: up to their being shown.
    lauf.messen([&] {
        QEventLoop warten;
        QObject::connect(&dialog, &importdialog::ImportDialog::vorschau_fertig, &warten, &QEventLoop::quit);
        dialog.opt_aktualisieren->setChecked(true);
        if (dialog.baut()) warten.exec();
    });
    vorschau_pruefen("import_vorschau_umschalten", dialog, IMPORT_ZEILEN);
    zeilen_pruefen("import_vorschau_umschalten Aktualisierungen", aktualisierungen(dialog),
                   gespeicherte_zeilen(lauf.datenbank()));
}

namespace {

// The entries of the import runs, once per working copy (not timed): 2,500 updates of stored
// sources at their stored address, 2,500 new articles. `nummer` counts the runs on the copy.
struct Importvorrat {
    std::vector<importieren::Importeintrag> eintraege;
    qint64 aktualisierbar = 2500;
    QString von;
    int nummer = 0;
};

// The entries of the next run: each run's new articles get numbers of their own, so that
// every run creates 2,500 and updates as many as the first.
std::vector<importieren::Importeintrag> naechster_import(Messlauf& lauf, Importvorrat& vorrat, const char* name) {
    db::Datenbank& datenbank = lauf.datenbank();
    if (vorrat.von != lauf.datei()) {
        vorrat.von = lauf.datei();
        vorrat.nummer = 0;
        vorrat.aktualisierbar = std::min<qint64>(2500, gespeicherte_zeilen(datenbank));
        QTemporaryDir ordner;
        const QString xlsx = temp_pfad(ordner, QStringLiteral("import.xlsx"));
        importtabellen_schreiben(datenbank, xlsx, temp_pfad(ordner, QStringLiteral("import.csv")));
        const auto annahme = importieren::datei_annehmen(importieren::datei_lesen(xlsx));
        const auto alle = importieren::eintraege_bilden(datenbank, annahme.datei, true);
        std::vector<importieren::Importeintrag> auswahl;
        int neu = 0, aktualisiert = 0;
        for (const auto& e : alle) {
            if (importieren::ist_aktualisierung(e.status) && aktualisiert < vorrat.aktualisierbar) {
                auswahl.push_back(e);
                ++aktualisiert;
            } else if (e.status == importieren::STATUS_NEU && neu < 2500) {
                auswahl.push_back(e);
                ++neu;
            }
        }
        zeilen_pruefen(qPrintable(QStringLiteral("%1 Aktualisierungen").arg(QLatin1String(name))), aktualisiert, vorrat.aktualisierbar);
        zeilen_pruefen(qPrintable(QStringLiteral("%1 neue Zeilen").arg(QLatin1String(name))), neu, 2500);
        vorrat.eintraege = std::move(auswahl);
    }
    ++vorrat.nummer;
    std::vector<importieren::Importeintrag> eintraege = vorrat.eintraege;
    for (auto& e : eintraege)
        if (importieren::ist_neu(e.status)) e.eigene_nummer += QStringLiteral("-L%1").arg(vorrat.nummer);
    return eintraege;
}

// The saves of the program's beside the run of import_nebenher over all its runs: how many, how
// many the run's transaction refused, the longest.
double laengste_speicherung_ms = 0;
qint64 speicherungen = 0;
qint64 abgewiesen = 0;

}  // namespace

void import_ausfuehren(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    static Importvorrat vorrat;
    const std::vector<importieren::Importeintrag> eintraege = naechster_import(lauf, vorrat, "import_ausfuehren");
    const qint64 aktualisierbar = vorrat.aktualisierbar;

    const qint64 vorher = datenbank.anzahl_artikel();
    importieren::Importergebnis ergebnis;
    // What the import command does: the undo step over every article row (no child
    // tables), what the run changes beyond them noted, the run, the step closed.
    rueckgaengig::Schrittverlauf verlauf(datenbank);
    rueckgaengig::Eintrag schritt;
    lauf.messen([&] {
        schritt = verlauf.merken(QStringLiteral("Import aus Datei"), std::nullopt, true, false, true);
        importieren::im_schritt_vormerken(datenbank, schritt, eintraege);
        ergebnis = importieren::importieren(datenbank, eintraege, {true, QString()});
        verlauf.abschliessen(schritt);
    });
    zeilen_pruefen("import_ausfuehren angelegt", ergebnis.angelegt, 2500);
    zeilen_pruefen("import_ausfuehren aktualisiert", ergebnis.aktualisiert, aktualisierbar);
    zeilen_pruefen("import_ausfuehren Quellen", datenbank.anzahl_artikel() - vorher, 2500);
    // The step holds every source before the run and the run's new ones.
    if (!schritt || !schritt->is_object())
        throw basis::Laufzeitfehler(QStringLiteral("import_ausfuehren: kein Rückgängig-Schritt."));
    zeilen_pruefen("import_ausfuehren Schritt vorher", qint64((*schritt)["artikel"].size()), vorher);
    zeilen_pruefen("import_ausfuehren Schritt neu", qint64((*schritt)["nachher_neu"].size()), 2500);
    // Taken back (not timed), so that every run starts from the same sources and its step
    // copies as many rows as the first one did; it also shows the step holds the import.
    verlauf.zuruecknehmen();
    zeilen_pruefen("import_ausfuehren zurückgenommen", datenbank.anzahl_artikel(), vorher);
}

namespace {

// The run of import_nebenher; `speichern`: the window's connection saves beside it.
void nebenher_importieren(Messlauf& lauf, Importvorrat& vorrat, bool speichern) {
    db::Datenbank& datenbank = lauf.datenbank();
    const std::vector<importieren::Importeintrag> eintraege = naechster_import(lauf, vorrat, "import_nebenher");
    const qint64 aktualisierbar = vorrat.aktualisierbar;
    const qint64 vorher = datenbank.anzahl_artikel();
    rueckgaengig::Schrittverlauf verlauf(datenbank);
    rueckgaengig::Eintrag schritt;
    importieren::Importergebnis ergebnis;
    lauf.messen([&] {
        schritt = verlauf.merken(QStringLiteral("Import aus Datei"), std::nullopt, true, false, true);
        importieren::im_schritt_vormerken(datenbank, schritt, eintraege);
        // As the import window runs it for a store in a file: a worker on a connection of its
        // own, while the window's connection saves a setting every 20 ms.
        std::atomic<bool> nie{false}, fertig{false};
        auto arbeiter = std::async(std::launch::async, [&] {
            const auto r = importieren::importieren_nebenher(datenbank.pfad, eintraege, {true, QString()}, nie);
            fertig = true;
            return r;
        });
        while (speichern && !fertig) {
            const auto beginn = std::chrono::steady_clock::now();
            // Beside the run's one transaction a save waits a moment and is refused with the
            // import's reason; any other failure ends the bench.
            try {
                datenbank.einstellung_setzen(QStringLiteral("bench_neben"), qint64(++speicherungen));
            } catch (const db::SqlFehler& f) {
                if (!f.ist_busy()) throw;
                ++abgewiesen;
            }
            laengste_speicherung_ms = std::max(
                laengste_speicherung_ms,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - beginn).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ergebnis = arbeiter.get();
        verlauf.abschliessen(schritt);
    });
    // After the run a save gets in at once.
    if (speichern) datenbank.einstellung_setzen(QStringLiteral("bench_neben"), qint64(++speicherungen));
    zeilen_pruefen("import_nebenher angelegt", ergebnis.angelegt, 2500);
    zeilen_pruefen("import_nebenher aktualisiert", ergebnis.aktualisiert, aktualisierbar);
    zeilen_pruefen("import_nebenher Quellen", datenbank.anzahl_artikel() - vorher, 2500);
    if (speichern)
        zeilen_pruefen("import_nebenher Speicherung daneben",
                       db::als_ganz(datenbank.con.wert(u"SELECT wert FROM einstellungen WHERE schluessel = 'bench_neben'")).value_or(0),
                       speicherungen);
    zeilen_pruefen("import_nebenher Teile verworfen",
                   db::als_ganz(datenbank.con.wert(u"SELECT COUNT(*) FROM teilruecknahme")).value_or(-1), 0);
    verlauf.zuruecknehmen();
    zeilen_pruefen("import_nebenher zurückgenommen", datenbank.anzahl_artikel(), vorher);
}

}  // namespace

void import_nebenher(Messlauf& lauf) {
    static Importvorrat vorrat;
    nebenher_importieren(lauf, vorrat, true);
}

void import_nebenher_allein(Messlauf& lauf) {
    static Importvorrat vorrat;
    nebenher_importieren(lauf, vorrat, false);
}

void import_nebenher_abschluss(const std::vector<double>&) {
    std::printf("  import_nebenher: %lld Speicherungen daneben, %lld davon abgewiesen, die längste %.1f ms\n",
                static_cast<long long>(speicherungen), static_cast<long long>(abgewiesen), laengste_speicherung_ms);
}

}  // namespace bench
