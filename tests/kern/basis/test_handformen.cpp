// Numbers and dates reach the screen through the display functions of basis/anzeige.h only. The
// sources are searched for the forms that used to be written by hand (a German date pattern, a
// fixed-point number beside a per cent sign or inside a text's placeholder, an ISO date made for
// the eye, a count turned into text by hand in a shown text) and the English catalogue for German
// number and date forms; the places that write a machine form on purpose are listed with their
// reason.
#include "bib/testdaten.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <vector>

#include "zaehlscan.h"

namespace {

// absolutePath resolves the ".." parts and leaves no trailing slash, which is why the callers
// append "/app" with its own leading slash.
QString quellwurzel() { return QDir(testbib::testdaten(u"/../..")).absolutePath(); }

// The name doubles as a key: ERLAUBT refers to a pattern by it and the rows of muster_greifen_data
// expect it, so renaming a pattern means changing all three places together.
struct Muster {
    const char* name;
    // Searched with match(), so it may hit anywhere within a single source line; no anchors tie it
    // to the start or end.
    QRegularExpression ausdruck;
};

// Built on the first call and then shared, so the expressions are constructed once although they
// are tried on thousands of lines. The order matters to muster_greifen, which keeps the last
// pattern that matches. In the number patterns, [^;]* keeps the search for 'f' inside the
// statement that holds QString::number.
const std::vector<Muster>& muster() {
    static const std::vector<Muster> liste{
        // "dd.MM.yyyy" and its kin in any literal: the German date written by hand.
        {"deutsches Datum", QRegularExpression(QStringLiteral(R"re("dd\.MM)re"))},
        // QString::number(x, 'f', n) next to a per cent sign or filling a text's placeholder.
        {"Prozent von Hand", QRegularExpression(QStringLiteral(R"re(QString::number\([^;]*'f'.*%|%.*QString::number\([^;]*'f')re"))},
        {"Zahl von Hand im Text", QRegularExpression(QStringLiteral(R"re(\{u"\w+",\s*QString::number\([^;]*'f')re"))},
        // An ISO date made from a date value.
        {"ISO-Datum", QRegularExpression(QStringLiteral(R"re(toString\((Qt::ISODate|(QStringLiteral\()?u?"yyyy-MM-dd))re"))},
    };
    return liste;
}

// Files that write a machine form with one of the patterns on purpose.
struct Erlaubt {
    // Compared for equality with the keys of Quelltexte::texte, so it needs forward slashes, no
    // leading slash and the exact case, as in "kern/basis/zeit.cpp".
    const char* datei;  // below app/
    // Must equal a Muster::name byte for byte. A name that fits no pattern frees nothing, and the
    // line it was meant for still turns up as a finding.
    const char* muster;
    // Written for whoever reads the list; the checks compare datei and muster only.
    const char* grund;
};
// An entry frees a whole file, but from one pattern only: kern/basis/zeit.cpp may write ISO dates
// on any line, while a literal starting with "dd.MM" there is still reported. A file that needs
// two patterns needs two entries.
constexpr Erlaubt ERLAUBT[] = {
    {"kern/basis/anzeige.cpp", "deutsches Datum", "the display functions themselves"},
    {"kern/basis/zeit.cpp", "ISO-Datum", "the stored ISO 8601 forms"},
    {"kern/exporte/exportdaten.cpp", "deutsches Datum", "export files keep their German form"},
    {"kern/benachrichtigungen/aenderungsbericht_mappe.cpp", "deutsches Datum", "workbook cells of the German report"},
    {"kern/importieren/zellen.cpp", "ISO-Datum", "a workbook cell's date as the import reads it"},
    {"kern/mitteilungen/mitteilungen.cpp", "ISO-Datum", "the day key of a read notice"},
    {"kern/support/support.cpp", "ISO-Datum", "a field of the diagnostics record"},
    {"kern/plattform/aufgabe.cpp", "ISO-Datum", "the scheduled task's start in its XML"},
    {"kern/pruefmatrix/praxistests.cpp", "ISO-Datum", "a stored time and a file name"},
    {"kern/sicherungen/sicherungen.cpp", "ISO-Datum", "a backup's file name"},
    {"kern/uebergabe/uebernahme.cpp", "ISO-Datum", "a folder name"},
    {"kern/exporte/schreiber.cpp", "ISO-Datum", "an export's file name"},
    {"kern/benachrichtigungen/mailauftrag.cpp", "ISO-Datum", "the attachment's file name"},
    {"kern/auswertungen/bericht_regeln.cpp", "ISO-Datum", "the report's file name"},
    {"gui/datenpflegebefehle/pakete.cpp", "ISO-Datum", "the package's proposed file name"},
    {"gui/datenpflegebefehle/vollpaket.cpp", "ISO-Datum", "the hand-over package's file name"},
};

// Places that turn a number into text by hand on purpose: the file below app/, a text of the
// line the count stands on, and why it keeps its machine form. Every entry must still match.
struct Zaehlung {
    // Same form as Erlaubt::datei. A file may have several entries, as kern/basis/json.cpp has,
    // one for each kind of line.
    const char* datei;
    // Looked for as a plain substring of the finding's text, so blanks and quotes count.
    // Reformatting the source line separates it from its entry, and the test then reports both the
    // line and the unused entry.
    const char* zeile;
    const char* grund;
};
// Unlike ERLAUBT, this list frees single lines, so a new count in a listed file is still reported
// unless its line contains one of the texts. Keep a text long enough to name its line: a short one
// such as "zahl(" frees each finding in that file that contains it.
constexpr Zaehlung ZAEHLUNG_ERLAUBT[] = {
    {"gui/artikelbefehle/vorlage_verteilen.cpp", "name = grund + QLatin1Char(' ') + QString::number(n)", "a template's name, stored as typed"},
    {"gui/picker/vorlage.cpp", "vorschlag = stamm + QLatin1Char(' ') + QString::number(n)", "a template's name, stored as typed"},
    {"gui/vorlagen/befehle.cpp", "name = vorschlag + QLatin1Char(' ') + QString::number(zaehler)", "a template's name, stored as typed"},
    {"gui/vorlagenlauf/entdeckung_regeln.cpp", "\"Automatisch erkannt \") + QString::number(n)", "a template's name, stored as typed"},
    {"kern/markttraining/rezepte.cpp", "QLatin1Char(' ') + QString::number(n)", "a recipe's name, stored as typed"},
    {"kern/rueckgaengig/beschreibung.cpp", "const QString zahl = QString::number(n);", "an undo description's stored form; shown through its display function"},
    {"gui/browser/lesen.cpp", ".arg(ergebnis->html.size())", "a line of the reading log"},
    {"gui/marktsuche/motor_lesen.cpp", "QString::number(_nachschlag)", "a line of the market search's diagnostic log"},
    {"kern/marktsuche/diagnose.cpp", "zahl(", "the market search's diagnostic log"},
    {"gui/einstellungen/speichern.cpp", "return QString::number(z->value()", "a setting's stored value"},
    {"gui/lauf/abfragelauf.cpp", "QString::number(http_status_)", "an HTTP status code"},
    {"kern/http/http.cpp", "QString::number(antwort.status)", "an HTTP status code"},
    {"kern/shopregeln/dienst.cpp", "QString::number(f.status)", "an HTTP status code"},
    {"kern/signatur/dokument.cpp", "QString::number(f.status)", "an HTTP status code"},
    {"kern/updater/updater.cpp", "QString::number(status)", "an HTTP status code"},
    {"kern/agbdienst/agbdienst.cpp", "{{u\"code\", QString::number(code)}}", "an HTTP status code"},
    {"kern/konfig/konfig.cpp", "{{u\"code\", QString::number(code)}}", "an HTTP status code"},
    {"kern/mitteilungen/mitteilungen.cpp", "{{u\"code\", QString::number(code)}}", "an HTTP status code"},
    {"kern/steuersaetze/steuersaetze.cpp", "{{u\"code\", QString::number(code)}}", "an HTTP status code"},
    {"kern/uebergabe/paket.cpp", "QString::number(code)", "an archive error code"},
    {"kern/support/support.cpp", "QString::number(zip.getZipError())", "an archive error code"},
    {"kern/plattform/geheimnisse_windows.cpp", "QString::number(code)", "an operating system error code"},
    {"kern/plattform/geheimnisse_linux.cpp", "QString::number(code)", "an operating system error code"},
    {"kern/plattform/mailschutz_windows.cpp", "QString::number(code)", "an operating system error code"},
    {"kern/plattform/aufgabe.cpp", "QString::number(e.exitcode)", "a process exit code"},
    {"kern/bilder/dekoder.cpp", "setArguments({QString::number(HELFER_SPEICHER), QString::number(HOECHSTENS_MS / 1000)})", "the picture decoder's arguments"},
    {"kern/plattform/aufgabe.cpp", ".arg(plan.stunden)", "the interval in the scheduled task's XML and timer unit"},
    {"kern/paket/paket.cpp", "{u\"zeile\", QString::number(zeile)}", "a line number of the file"},
    {"kern/importieren/leser_csv.cpp", "{u\"zeile\", QString::number(zeile)}", "a line number of the file"},
    {"kern/basis/json.cpp", "{u\"zeile\", QString::number(zeile)}", "a line of the document"},
    {"kern/basis/json.cpp", "{u\"spalte\", QString::number(spalte)}", "a column of the document"},
    {"kern/basis/json.cpp", "return QString::number(wert.get<std::", "a JSON number as text"},
    {"kern/auswertungen/filter.cpp", "return QString::number(", "a filter value compared with the stored entries"},
    {"kern/auswertungen/faelle.cpp", "QString::number(e.artikel_id)", "an article's id as its key"},
    {"kern/auswertungen/kacheln_kennzahlen.cpp", "QString::number(e.artikel_id)", "an article's id as its key"},
    {"gui/laufsteuerung/ergebnis.cpp", "nummer = QString::number(artikel_id)", "an article's id for an article without a number"},
    {"gui/laufsteuerung/ergebnis.cpp", "lesung.nummer = QString::number(artikel_id)", "an article's id for a waiting reading whose number the busy store did not give"},
    {"kern/basis/mappe.cpp", ".arg(int(c.unicode()))", "a character reference in the workbook's XML"},
    {"kern/basis/mappe.cpp", "return buchstaben + QString::number(zeile + 1)", "a cell address"},
    {"kern/basis/mappe.cpp", "return QString::number(qint64(x))", "a number in the workbook's XML"},
    {"kern/db/beobachtung.cpp", "QString::asprintf(", "the identity watch's stored reasons"},
    {"kern/db/verbindung.cpp", "case Typ::ganz: return QString::number(", "a stored whole number as text"},
    {"kern/db/verbindung.cpp", ".arg(stelle)", "a programming fault's column index"},
    {"kern/db/verbindung.cpp", ".arg(groesse())", "a programming fault's column count"},
    {"kern/db/verbindung.cpp", ".arg(n)", "a programming fault's parameter count"},
    {"kern/db/verbindung.cpp", ".arg(parameter.size())", "a programming fault's parameter count"},
    {"kern/exporte/exportdaten.cpp", "Staffelmenge %1\").arg(i)", "export column headers keep their German form"},
    {"kern/exporte/schreiber.cpp", "QString::number(*x, 'f', 4)", "a number of the CSV file"},
    {"kern/exporte/schreiber.cpp", "QString::number(std::fabs(x), 'f', 2)", "a cell's width estimate"},
    {"kern/exporte/schreiber.cpp", "QString::number(n).size()", "a cell's width estimate"},
    {"kern/importieren/eintraege.cpp", "const QString n = QString::number(i)", "a tier field's key"},
    {"kern/importieren/spalten.cpp", "const QString n = QString::number(i)", "a tier field's key and column names"},
    {"kern/importieren/zellen.cpp", "return QString::number(n)", "a workbook cell's whole number as the import reads it"},
    {"kern/messnachweis/bereinigen.cpp", "QString::number(wert, 'f', 2)", "the stored text evidence"},
    {"kern/paket/einspielen.cpp", "QString::number(*preis, 'g', 17)", "a comparison key of a package's row"},
    {"kern/suchmaschine/jsonld.cpp", "weiter << QString::number(i)", "a path through the structured data"},
    {"kern/support/support.cpp", "QStringLiteral(\".%1\").arg(ms * 1000", "the microseconds of a diagnostics time stamp"},
};

// Every header's declarations, and those of each folder, as the scan needs them.
struct Quelltexte {
    // Keyed by relative path; the sorted map also makes the findings come out in the same order on
    // each run.
    std::map<QString, QString> texte;  // below app/
    // Full paths, kept so that a file that cannot be read fails keine_handformen_in_quellen
    // instead of silently going unsearched.
    QStringList unlesbar;              // found but could not be opened
    // Filled from all headers together, so a member declared in one folder is known when a source
    // in another folder is scanned.
    zaehlscan::Typen global;
    // Keyed by the folder part of the path, "kern/basis" for "kern/basis/anzeige.h". A folder
    // without a header has no entry, which the lookup in keine_anzahlen_von_hand has to allow for.
    std::map<QString, zaehlscan::Typen> ordner;
};

// Both tests that walk the sources share this one result. The tree is read at the first call, so
// files changed during the run are not seen, and callers get a const reference that stays valid
// until the program ends.
const Quelltexte& quelltexte() {
    static const Quelltexte q = [] {
        Quelltexte q;
        const QString app = quellwurzel() + QStringLiteral("/app");
        // A missing app folder simply yields no files here and raises no error; the checks for
        // more than 100 texts are what turn that into a failure.
        QDirIterator it(app, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // next() moves the iterator on, so it is called once per round and its result kept for
            // both the open and the key.
            const QString pfad = it.next();
            QFile f(pfad);
            if (f.open(QIODevice::ReadOnly))
                q.texte[QDir(app).relativeFilePath(pfad)] = QString::fromUtf8(f.readAll());
            else
                q.unlesbar << pfad;
        }
        // A second pass over the sorted map rather than work done while reading: the directory
        // iterator promises no order, and this way the declarations are always collected in path
        // order.
        for (const auto& [datei, text] : q.texte) {
            // Declarations in .cpp files are left out of the shared types, so a local name of one
            // source does not influence the scan of another.
            if (!datei.endsWith(QLatin1String(".h"))) continue;
            const QString code = zaehlscan::zerlegen(text).code;
            zaehlscan::typen_sammeln(code, q.global);
            // section(u'/', 0, -2) drops the last part, the file name. The lookup in
            // keine_anzahlen_von_hand builds its key with the same call; change one and the folder
            // types are no longer found.
            zaehlscan::typen_sammeln(code, q.ordner[datei.section(u'/', 0, -2)]);
        }
        return q;
    }();
    return q;
}

// File and pattern must both agree within one entry, so a file listed for "ISO-Datum" is not
// excused for "deutsches Datum".
bool erlaubt(const QString& datei, const char* name) {
    for (const Erlaubt& e : ERLAUBT)
        if (datei == QLatin1String(e.datei) && qstrcmp(e.muster, name) == 0) return true;
    return false;
}

}  // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data first to
// supply the rows. Two tests try the searches on short literals, so that an empty result from the
// real sources means something; the others read the source tree, its allow-lists and the
// catalogue.
class TestHandformen : public QObject {
    Q_OBJECT

private slots:
    // The patterns find what they are meant to find, and the allow-list names real files.
    void muster_greifen_data() {
        // Column names and types have to agree with the QFETCH lines in muster_greifen, otherwise
        // the test aborts at run time.
        QTest::addColumn<QString>("zeile");
        QTest::addColumn<QString>("name");  // empty: no pattern matches
        QTest::newRow("datum") << QStringLiteral(R"(t.toString(QStringLiteral("dd.MM.yyyy  HH:mm")))") << "deutsches Datum";
        // The literal needs no year: the pattern asks only for a quote directly followed by dd.MM,
        // so short axis labels are caught too.
        QTest::newRow("achse") << QStringLiteral(R"(tag.toString(u"dd.MM."))") << "deutsches Datum";
        // Here the per cent sign follows the number; the second half of the expression covers the
        // opposite order.
        QTest::newRow("prozent") << QStringLiteral(R"(QString::number(q, 'f', 1) + QStringLiteral(" %"))")
                                 << "Prozent von Hand";
        // There is no per cent sign in this line, so only the placeholder pattern matches and the
        // expected name is unambiguous.
        QTest::newRow("platzhalter") << QStringLiteral(R"({u"schwelle", QString::number(v.schwelle, 'f', 1)}})")
                                     << "Zahl von Hand im Text";
        QTest::newRow("iso") << QStringLiteral(R"(d.toString(Qt::ISODate))") << "ISO-Datum";
        // Covers the other branch of the ISO pattern, with the optional QStringLiteral( in front
        // of the quote.
        QTest::newRow("iso literal") << QStringLiteral(R"(d.toString(QStringLiteral("yyyy-MM-dd")))") << "ISO-Datum";
        // Without 'f' this is a whole number, which these patterns leave to the count scan further
        // down.
        QTest::newRow("ganze zahl") << QStringLiteral(R"(QString::number(n) + u'%')") << QString();
        // Reading an ISO date is allowed: "fromString(" does not contain "toString(", which the
        // pattern requires.
        QTest::newRow("iso lesen") << QStringLiteral(R"(QDate::fromString(text, Qt::ISODate))") << QString();
        // A fixed-point number alone is no finding; with neither a per cent sign nor a {u"...",
        // opening beside it, as in this style sheet size, nothing matches.
        QTest::newRow("stil") << QStringLiteral(R"(QString::number(punkte, 'f', 2) + QStringLiteral("pt;"))") << QString();
    }
    void muster_greifen() {
        QFETCH(QString, zeile);
        QFETCH(QString, name);
        // Stays empty when no pattern matches, which is what the rows with an empty name expect.
        QString gefunden;
        // There is no break, so a line hit by two patterns would show the later one's name. A new
        // row should therefore match a single pattern.
        for (const Muster& m : muster())
            if (m.ausdruck.match(zeile).hasMatch()) gefunden = QString::fromUtf8(m.name);
        QCOMPARE(gefunden, name);
    }

    // A moved or deleted file leaves its entry pointing nowhere; this makes the list follow the
    // sources. It checks existence only, not whether the file still contains the permitted form.
    void erlaubte_dateien_gibt_es() {
        for (const Erlaubt& e : ERLAUBT)
            QVERIFY2(QFile::exists(quellwurzel() + QStringLiteral("/app/") + QLatin1String(e.datei)), e.datei);
    }

    void keine_handformen_in_quellen() {
        const Quelltexte& q = quelltexte();
        // Checked before the search, because a result without findings says nothing about files
        // that were never read.
        QVERIFY2(q.unlesbar.isEmpty(), qPrintable(q.unlesbar.join(u'\n')));
        // Guards against a wrong root: with no texts the loop would find nothing and the test
        // would pass.
        QVERIFY(q.texte.size() > 100);
        // Collected instead of failing at the first hit, so one run lists all the places to
        // change.
        QStringList funde;
        for (const auto& [datei, text] : q.texte) {
            const QStringList zeilen = text.split(u'\n');
            for (qsizetype n = 0; n < zeilen.size(); ++n) {
                // Trimming serves the comment check below and the message; it also removes the
                // carriage return of a CR LF file. The patterns do not depend on the indentation.
                const QString zeile = zeilen[n].trimmed();
                // Skips lines that are wholly a comment. A comment behind code on the same line is
                // still searched, as are the inner lines of a block comment.
                if (zeile.startsWith(QStringLiteral("//"))) continue;
                for (const Muster& m : muster())
                    if (m.ausdruck.match(zeile).hasMatch() && !erlaubt(datei, m.name))
                        funde << QStringLiteral("%1:%2 (%3): %4").arg(datei).arg(n + 1).arg(QString::fromUtf8(m.name), zeile);
            }
        }
        QVERIFY2(funde.isEmpty(), qPrintable(funde.join(u'\n')));
    }

    // The count scan on small pieces of source: what it must find and what it must let pass.
    void zaehlungen_finden_data() {
        QTest::addColumn<QString>("quelle");
        QTest::addColumn<QString>("kopf");  // a header of the program that declares members
        // Line numbers count from 1, in the order the scan returns its findings; an empty list
        // means the piece must pass.
        QTest::addColumn<QList<int>>("zeilen");
        const QList<int> keine;
        QTest::newRow("platzhalter") << QStringLiteral(R"q(label->setText(t("{n} Artikel", {{u"n", QString::number(anzahl)}}));)q")
                                     << QString() << QList<int>{1};
        QTest::newRow("arg über zeilen") << QStringLiteral("const int n = 3;\nconst QString s = QStringLiteral(\"Abfrage von %1 Artikeln\")\n    .arg(n);")
                                         << QString() << QList<int>{3};
        // The counterpart to the row above: name is declared as a QString, so filling a
        // placeholder with it is no count.
        QTest::newRow("arg mit text") << QStringLiteral("void f(const QString& name) {\n    s = QStringLiteral(\"Profil %1\").arg(name);\n}")
                                      << QString() << keine;
        QTest::newRow("arg mit größe") << QStringLiteral(R"q(beschriftung += QStringLiteral(" (+%1)").arg(gruppe.size() - 2);)q")
                                       << QString() << QList<int>{1};
        QTest::newRow("arg mit breite") << QStringLiteral("QString dauer(qint64 s) {\n    return QStringLiteral(\"%1:%2 min\").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));\n}")
                                        << QString() << QList<int>{2};
        QTest::newRow("zwei texte") << QStringLiteral(R"q(return QStringLiteral("%1 %2").arg(zahl, einheit);)q") << QString() << keine;
        // The source alone does not tell what darunter is; the type comes from the header in the
        // kopf column, as it does from Quelltexte in the real scan.
        QTest::newRow("glied aus kopf") << QStringLiteral(R"q(luecken->setText(QStringLiteral("(%1)").arg(e.darunter));)q")
                                        << QStringLiteral("struct Stand {\n    qint64 darunter = 0;\n};") << QList<int>{1};
        QTest::newRow("helfer") << QStringLiteral("QString zahl(qint64 n) { return QString::number(n); }\n\nvoid f(qint64 n) {\n    teile.append(t(text, {{u\"zahl\", zahl(n)}}));\n}")
                                << QString() << QList<int>{4};
        QTest::newRow("helfer als lambda") << QStringLiteral("const auto zahl = [](int n) { return QString::number(n); };\nteile << t(\"{n} neu\", {{u\"n\", zahl(b.neu)}});")
                                           << QString() << QList<int>{2};
        QTest::newRow("helfer über helfer") << QStringLiteral("QString zahl(qint64 n) { return QString::number(n); }\nconst auto n = [&](const char* k) { return zahl(wert(k)); };\ntext = t(\"{a} von {b}\", {{u\"a\", n(\"a\")}, {u\"b\", n(\"b\")}});")
                                            << QString() << QList<int>{3};
        QTest::newRow("satz ohne t") << QStringLiteral(R"q(beschreibung = QString::number(artikel) + QStringLiteral(" Artikel gelöscht");)q")
                                     << QString() << QList<int>{1};
        // Markup around the number does not excuse it: the span is shown text, unlike the
        // attribute value in the row "xml", which must pass.
        QTest::newRow("prozent in stil") << QStringLiteral("text = QStringLiteral(\"<span style=\\\"color:red\\\">\") + QString::number(n) + QStringLiteral(\"</span>\");")
                                         << QString() << QList<int>{1};
        QTest::newRow("asprintf") << QStringLiteral(R"q(gruende << QString::asprintf("%.2f", a);)q") << QString() << QList<int>{1};
        // A literal ending in a colon looks like a key, as in the row "schlüssel", but here it
        // goes into setText and is therefore shown.
        QTest::newRow("schlüssel mit anzeige") << QStringLiteral(R"q(label->setText(QStringLiteral("x:") + QString::number(n));)q")
                                               << QString() << QList<int>{1};
        // Machine forms by rule.
        QTest::newRow("sql") << QStringLiteral("void f(int seiten) {\n    con.ausfuehren(QStringLiteral(\"PRAGMA page_size = %1\").arg(seiten));\n}")
                             << QString() << keine;
        QTest::newRow("xml") << QStringLiteral("void f(int r) {\n    x += QStringLiteral(\"<row r=\\\"%1\\\">\").arg(r + 1);\n}") << QString() << keine;
        // The same shape as "schlüssel mit anzeige", but the result is only stored in a variable,
        // so it passes as a key.
        QTest::newRow("schlüssel") << QStringLiteral(R"q(const QString k = QStringLiteral("artikel:") + QString::number(id);)q") << QString()
                                   << keine;
        QTest::newRow("objektname") << QStringLiteral(R"q(z->setObjectName(QStringLiteral("staffel_menge_%1").arg(i + 1));)q") << QString()
                                    << keine;
        QTest::newRow("einstellung") << QStringLiteral(R"q(db.einstellung_setzen(schluessel, QString::number(wert));)q") << QString() << keine;
        // Base 16 marks a machine form; a count for a reader would be decimal.
        QTest::newRow("sechzehner") << QStringLiteral(R"q(return QString::number(uint(c), 16).rightJustified(4, u'0');)q") << QString() << keine;
        QTest::newRow("protokoll") << QStringLiteral(R"q(qWarning() << QStringLiteral("Lauf %1 beendet").arg(n + 1);)q") << QString() << keine;
        QTest::newRow("dateiname") << QStringLiteral(R"q(return QStringLiteral("preisbeleg-%1.jpg").arg(id + 0);)q") << QString() << keine;
        QTest::newRow("gezeigt") << QStringLiteral(R"q(label->setText(basis::ganz_anzeige(n));)q") << QString() << keine;
        // Covers both kinds of comment, each holding a call that would be a finding as code.
        QTest::newRow("kommentar") << QStringLiteral("// label->setText(QString::number(n));\n/* QString::number(n) */") << QString() << keine;
        // Source text inside a string literal is data, so the call quoted there must not be
        // reported.
        QTest::newRow("im literal") << QStringLiteral(R"q(const char* k = "label->setText(QString::number(n));";)q") << QString() << keine;
    }
    void zaehlungen_finden() {
        QFETCH(QString, quelle);
        QFETCH(QString, kopf);
        QFETCH(QList<int>, zeilen);
        zaehlscan::Typen global;
        // Only the row "glied aus kopf" supplies a header; for the others the types stay as
        // constructed and the scan relies on the source itself.
        zaehlscan::typen_sammeln(zaehlscan::zerlegen(kopf).code, global);
        QList<int> gefunden;
        // Folder types are not passed here, in contrast to keine_anzahlen_von_hand. The list keeps
        // order and repeats, so a line reported twice would fail the comparison.
        for (const zaehlscan::Fund& f : zaehlscan::finden(quelle, global)) gefunden << f.zeile;
        QCOMPARE(gefunden, zeilen);
    }

    // Every count shown on screen or in a report takes the language's form; what keeps its
    // machine form is listed by its line, and every entry still names such a line.
    void keine_anzahlen_von_hand() {
        const Quelltexte& q = quelltexte();
        QVERIFY(q.texte.size() > 100);
        // One counter per entry, at the same index as in ZAEHLUNG_ERLAUBT; those still at zero
        // after the scan are reported below.
        std::vector<int> benutzt(std::size(ZAEHLUNG_ERLAUBT), 0);
        QStringList funde;
        for (const auto& [datei, text] : q.texte) {
            const auto ordner = q.ordner.find(datei.section(u'/', 0, -2));
            // Stands in for a folder that has no header of its own. It is a named object so that
            // both branches of the conditional below are const objects of one type and no types
            // are copied.
            const zaehlscan::Typen leer;
            // The whole text goes in, not line by line as for the patterns, because a literal and
            // its .arg may stand on different lines.
            for (const zaehlscan::Fund& f : zaehlscan::finden(text, q.global, ordner == q.ordner.end() ? leer : ordner->second)) {
                bool frei = false;
                // Runs through all entries without a break so that each one that fits is counted.
                // In gui/laufsteuerung/ergebnis.cpp, "lesung.nummer = QString::number(artikel_id)"
                // also contains the shorter "nummer = QString::number(artikel_id)" and raises both
                // counters.
                for (std::size_t i = 0; i < std::size(ZAEHLUNG_ERLAUBT); ++i) {
                    const Zaehlung& z = ZAEHLUNG_ERLAUBT[i];
                    if (datei == QLatin1String(z.datei) && f.text.contains(QString::fromUtf8(z.zeile))) {
                        ++benutzt[i];
                        frei = true;
                    }
                }
                // The source text goes in last, together with the kind, through the two-string
                // arg, which replaces both places at once. Source lines often contain "%1"
                // themselves; inserted earlier, such a marker would be filled by a later arg.
                if (!frei) funde << QStringLiteral("%1:%2 (%3): %4").arg(datei).arg(f.zeile).arg(f.art, f.text);
            }
        }
        // An entry that freed nothing is an error too; left standing, it could later excuse a new
        // line that happens to contain its text.
        for (std::size_t i = 0; i < std::size(ZAEHLUNG_ERLAUBT); ++i)
            if (benutzt[i] == 0)
                funde << QStringLiteral("unbenutzt: %1: %2").arg(QLatin1String(ZAEHLUNG_ERLAUBT[i].datei),
                                                                 QString::fromUtf8(ZAEHLUNG_ERLAUBT[i].zeile));
        QVERIFY2(funde.isEmpty(), qPrintable(funde.join(u'\n')));
    }

    // The English texts write English numbers and dates, the German ones no decimal point
    // before a per cent sign.
    void katalog_ohne_fremde_formen() {
        // The keys of this catalogue are the German texts and the values their English versions,
        // so one file serves for checking both languages.
        QFile datei(quellwurzel() + QStringLiteral("/app/sprachen/en.json"));
        QVERIFY(datei.open(QIODevice::ReadOnly));
        // Invalid JSON gives a null document and so an empty object, which the size check on the
        // next line rejects.
        const QJsonObject katalog = QJsonDocument::fromJson(datei.readAll()).object();
        QVERIFY(katalog.size() > 100);
        // Finds "12,5 %" and "12,5%" in an English text, where "12.5%" is expected.
        static const QRegularExpression komma_prozent(QStringLiteral(R"(\d,\d+\s?%)"));
        // Matches "31.12.2024" and the short "31.12." when white space or the end of the text
        // follows. A plain decimal such as "12.50" does not match, as it lacks the second dot.
        static const QRegularExpression deutsches_datum(QStringLiteral(R"(\b\d{2}\.\d{2}\.(\d{4})?(\s|$))"));
        // The mirror image of komma_prozent, applied to the German keys: "12.5 %" is reported,
        // "12,5 %" is not.
        static const QRegularExpression punkt_prozent(QStringLiteral(R"(\d\.\d+\s?%)"));
        QStringList funde;
        for (auto it = katalog.begin(); it != katalog.end(); ++it) {
            if (punkt_prozent.match(it.key()).hasMatch()) funde << QStringLiteral("deutsch: ") + it.key();
            QStringList englisch;
            // A text with plural forms is an object with "one" and "other", and both are checked.
            // A form that is absent reads as an empty string, which matches neither pattern.
            if (it.value().isObject())
                englisch << it.value()[QStringLiteral("one")].toString() << it.value()[QStringLiteral("other")].toString();
            else
                englisch << it.value().toString();
            // A text that breaks both rules is listed once, since the two patterns are joined by
            // "or".
            for (const QString& text : englisch)
                if (komma_prozent.match(text).hasMatch() || deutsches_datum.match(text).hasMatch())
                    funde << QStringLiteral("englisch: ") + text;
        }
        QVERIFY2(funde.isEmpty(), qPrintable(funde.join(u'\n')));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include has to follow
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestHandformen)
#include "test_handformen.moc"
