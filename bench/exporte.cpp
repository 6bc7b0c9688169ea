// The export files on the generated data. Each writes into a temporary folder and checks
// that its file holds a row per source (or per shown row) before the time counts.

#include "bench.h"

#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "exportbefehle/exportbefehle.h"
#include "exporte/schreiber.h"
#include "layouthilfe/layouthilfe.h"
#include "mainwindow/hauptfenster.h"
#include "tabellen/zoomtabelle.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>

#include <cstdio>
#include <optional>

namespace bench {

namespace {

QString ordner_pfad(QTemporaryDir& ordner, const QString& name) {
    if (!ordner.isValid()) throw basis::Laufzeitfehler(QStringLiteral("Es lässt sich kein temporärer Ordner anlegen."));
    return ordner.filePath(name);
}

// Records of a CSV file (CR LF per record; no field of the generated data holds a line break).
qsizetype csv_zeilen(const QString& pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) throw basis::Laufzeitfehler(QStringLiteral("%1 ist nicht lesbar.").arg(pfad));
    return f.readAll().count("\r\n");
}

// One part of a workbook's package; the empty array when it is missing.
QByteArray mappen_teil(const QString& pfad, const QString& name) {
    QuaZip zip(pfad);
    if (!zip.open(QuaZip::mdUnzip)) throw basis::Laufzeitfehler(QStringLiteral("Die Mappe lässt sich nicht öffnen."));
    if (!zip.setCurrentFile(name)) return {};
    QuaZipFile datei(&zip);
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray();
}

void zeilen_pruefen(const char* name, qsizetype hat, qsizetype soll) {
    if (hat != soll)
        throw basis::Laufzeitfehler(QStringLiteral("%1: %2 Zeilen statt %3.").arg(QLatin1String(name)).arg(hat).arg(soll));
}

void csv_messen(Messlauf& lauf, const char* name, bool maschinell) {
    db::Datenbank& datenbank = lauf.datenbank();
    QTemporaryDir ordner;
    const QString ziel = ordner_pfad(ordner, QStringLiteral("export.csv"));
    std::optional<QString> fehler;
    lauf.messen([&] {
        fehler = maschinell ? exporte::maschinen_csv_schreiben(datenbank, ziel) : exporte::csv_schreiben(datenbank, ziel);
    });
    if (fehler) throw basis::Laufzeitfehler(*fehler);
    zeilen_pruefen(name, csv_zeilen(ziel), datenbank.anzahl_artikel() + 1);
}

}  // namespace

void export_xlsx(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    QTemporaryDir ordner;
    const QString ziel = ordner_pfad(ordner, QStringLiteral("export.xlsx"));
    std::optional<QString> fehler;
    lauf.messen([&] { fehler = exporte::xlsx_schreiben(datenbank, ziel); });
    if (fehler) throw basis::Laufzeitfehler(*fehler);
    // The data sheet holds the header and a row per source; the evaluation sheet is the last.
    auto teil = [&](const QString& name) { return mappen_teil(ziel, name); };
    const QByteArray daten = teil(QStringLiteral("xl/worksheets/sheet1.xml"));
    zeilen_pruefen("export_xlsx", daten.count("<row "), datenbank.anzahl_artikel() + 1);
    const QByteArray buch = teil(QStringLiteral("xl/workbook.xml"));
    if (!buch.contains("name=\"Auswertung\"") || teil(QStringLiteral("xl/worksheets/sheet3.xml")).count("<row ") < 20)
        throw basis::Laufzeitfehler(QStringLiteral("Die Mappe hat kein gefülltes Auswertungsblatt."));
}

// The export after a run with the format "beides" and sources marked changed: all four files
// in one folder, each checked for its rows.
void automatischer_export(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    QTemporaryDir ordner;
    const QString pfad = ordner_pfad(ordner, QStringLiteral("auto"));
    datenbank.einstellung_setzen(QStringLiteral("auto_export"), QStringLiteral("1"));
    datenbank.einstellung_setzen(QStringLiteral("auto_export_ordner"), pfad);
    datenbank.einstellung_setzen(QStringLiteral("auto_export_format"), QStringLiteral("beides"));
    if (datenbank.anzahl_geaendert() == 0) {
        datenbank.con.ausfuehren(u"UPDATE artikel SET geaendert = 1 WHERE id % 10 = 0");
        datenbank.con.commit();
    }
    const qint64 geaendert = datenbank.anzahl_geaendert();
    QStringList fehler;
    QStringList dateien;
    lauf.messen([&] {
        dateien = exporte::automatischer_export(
            datenbank, [&](const QString& ziel, const QString& text) { fehler << ziel + QStringLiteral(": ") + text; });
    });
    if (!fehler.isEmpty()) throw basis::Laufzeitfehler(fehler.join(u'\n'));
    if (dateien.size() != 4)
        throw basis::Laufzeitfehler(QStringLiteral("%1 statt 4 Dateien geschrieben.").arg(dateien.size()));
    const qint64 n = datenbank.anzahl_artikel();
    zeilen_pruefen("automatischer_export (xlsx)",
                   mappen_teil(dateien[0], QStringLiteral("xl/worksheets/sheet1.xml")).count("<row "), n + 1);
    zeilen_pruefen("automatischer_export (csv)", csv_zeilen(dateien[1]), n + 1);
    zeilen_pruefen("automatischer_export (aktuell)", csv_zeilen(dateien[2]), n + 1);
    zeilen_pruefen("automatischer_export (aenderungen)", csv_zeilen(dateien[3]), geaendert + 1);
}

void export_csv(Messlauf& lauf) { csv_messen(lauf, "export_csv", false); }
void export_maschinell(Messlauf& lauf) { csv_messen(lauf, "export_maschinell", true); }

// The grouped view with every own article as a row, read as shown and written as CSV, as the
// export menu's entry does after the save dialog.
void liste_wie_angezeigt(Messlauf& lauf) {
    hauptfenster_datei(lauf.datei());
    std::optional<Hauptfenster> fenster;
    fenster.emplace(false);
    erste_fuellung_abwarten(*fenster);
    auto* liste = fenster->findChild<artikelliste::Artikelliste*>(QStringLiteral("artikelliste"));
    auto* wahl = fenster->findChild<QComboBox*>(QStringLiteral("ansichtswahl"));
    auto* befehle = fenster->findChild<exportbefehle::Exportbefehle*>();
    if (!liste || !wahl || !befehle)
        throw basis::Laufzeitfehler(QStringLiteral("Das Hauptfenster hat keine Artikelliste oder keine Exportbefehle."));
    layouthilfe::_auswahl_setzen(wahl, QStringLiteral("gruppe"));
    if (liste->_ansicht() != u"gruppe") throw basis::Laufzeitfehler(QStringLiteral("Die gruppierte Ansicht fehlt."));
    const qint64 zeilen = liste->tabelle()->rowCount();
    if (zeilen != fenster->db->anzahl_gruppen())
        throw basis::Laufzeitfehler(QStringLiteral("Die Tabelle zeigt %1 von %2 Gruppen.").arg(zeilen).arg(fenster->db->anzahl_gruppen()));
    QTemporaryDir ordner;
    const QString ziel = ordner_pfad(ordner, QStringLiteral("liste.csv"));
    std::optional<QString> fehler;
    lauf.messen([&] {
        const exporte::Listenstand stand = befehle->_tabelle_wie_angezeigt(false);
        fehler = exporte::liste_csv_schreiben(stand, exporte::csv_trenner(*fenster->db), ziel);
    });
    if (fehler) throw basis::Laufzeitfehler(*fehler);
    zeilen_pruefen("liste_wie_angezeigt", csv_zeilen(ziel), zeilen + 1);
    fenster.reset();
}

}  // namespace bench
