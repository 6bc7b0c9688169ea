// Entry of kelvaro-bench: reads the command line and runs `erzeugen`, `messen` or
// `operationen`.
// Wrong arguments print the usage text and end with exit code 2; a failure while working
// prints its message and ends with 1.

#include "bench.h"
#include "lokales_web.h"

#include "basis/fehler.h"
#include "basis/zahlen.h"

#include "auftraege/ausgang.h"
#include "browser/profile.h"
#include "plattform/speicher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>
#include <optional>

namespace {

void ausgeben(FILE* ziel, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), ziel);
    std::fputc('\n', ziel);
    std::fflush(ziel);
}

QString nutzungstext() {
    QStringList namen;
    for (const bench::Operation& op : bench::operationen()) namen << op.name;
    return QStringLiteral(
               "Aufruf:\n"
               "  kelvaro-bench erzeugen DATEI [--quellen N] [--verlauf H] [--seed S] [--importzeilen Z]\n"
               "      legt eine neue Datenbank DATEI mit N Quellen (Standard 20000) und H Verlaufszeilen\n"
               "      je Quelle (Standard 200) an; gleicher Startwert S (Standard 1), gleiche Datei.\n"
               "      Daneben eine Importtabelle DATEI-import.xlsx und .csv (Z Zeilen, Standard 20000).\n"
               "  kelvaro-bench messen DATEI [NAME ...] [--laeufe R]\n"
               "      misst die genannten Vorgänge (ohne Namen alle) R-mal (Standard 7) auf einer Kopie\n"
               "      von DATEI; DATEI selbst bleibt unverändert. Mehrere Vorgänge laufen nacheinander,\n"
               "      jeder in einem eigenen Prozess.\n"
               "  kelvaro-bench operationen\n"
               "      nennt jeden Vorgang auf einer Zeile (für Skripte, etwa den Rauchlauf der Tests).\n"
               "Vorgänge: %1")
        .arg(namen.join(QStringLiteral(", ")));
}

struct Aufruffehler {
    QString meldung;
};

// A whole number for an option, inside [kleinste, groesste].
qint64 zahl_lesen(const QString& option, const QString& text, qint64 kleinste, qint64 groesste) {
    const auto wert = basis::ganzzahl_lesen(text);
    if (!wert || *wert < kleinste || *wert > groesste)
        throw Aufruffehler{QStringLiteral("%1 erwartet eine ganze Zahl von %2 bis %3, nicht „%4“.")
                               .arg(option)
                               .arg(kleinste)
                               .arg(groesste)
                               .arg(text)};
    return *wert;
}

// Splits the arguments after the command into positional ones and "--name wert" /
// "--name=wert" options; only the options in `erlaubt` are accepted, each at most once.
struct Zerlegt {
    QStringList positionen;
    QMap<QString, QString> optionen;
};

Zerlegt zerlegen(const QStringList& argumente, const QStringList& erlaubt) {
    Zerlegt z;
    for (qsizetype i = 0; i < argumente.size(); ++i) {
        const QString& a = argumente[i];
        if (!a.startsWith(QLatin1String("--"))) {
            z.positionen << a;
            continue;
        }
        QString name = a;
        std::optional<QString> wert;
        if (const qsizetype gleich = a.indexOf(QLatin1Char('=')); gleich > 0) {
            name = a.left(gleich);
            wert = a.mid(gleich + 1);
        }
        if (!erlaubt.contains(name)) throw Aufruffehler{QStringLiteral("Unbekannte Option „%1“.").arg(name)};
        if (z.optionen.contains(name)) throw Aufruffehler{QStringLiteral("Die Option %1 steht doppelt.").arg(name)};
        if (!wert) {
            if (i + 1 >= argumente.size()) throw Aufruffehler{QStringLiteral("Nach %1 fehlt der Wert.").arg(name)};
            wert = argumente[++i];
        }
        z.optionen.insert(name, *wert);
    }
    return z;
}

int erzeugen_befehl(const QStringList& argumente) {
    const QString quellen = QStringLiteral("--quellen"), verlauf = QStringLiteral("--verlauf"),
                  seed = QStringLiteral("--seed"), importzeilen = QStringLiteral("--importzeilen");
    const Zerlegt z = zerlegen(argumente, {quellen, verlauf, seed, importzeilen});
    if (z.positionen.size() != 1)
        throw Aufruffehler{z.positionen.isEmpty() ? QStringLiteral("Die Datei fehlt.")
                                                  : QStringLiteral("Es wird genau eine Datei erwartet.")};
    bench::ErzeugenOptionen o;
    o.datei = z.positionen.front();
    if (z.optionen.contains(quellen)) o.quellen = zahl_lesen(quellen, z.optionen[quellen], 1, 10'000'000);
    if (z.optionen.contains(verlauf)) o.verlauf = zahl_lesen(verlauf, z.optionen[verlauf], 0, 100'000);
    if (z.optionen.contains(seed))
        o.saat = static_cast<quint64>(zahl_lesen(seed, z.optionen[seed], 0, std::numeric_limits<qint64>::max()));
    if (z.optionen.contains(importzeilen))
        o.importzeilen = zahl_lesen(importzeilen, z.optionen[importzeilen], 1, 1'000'000);
    if (o.quellen * o.verlauf > 2'000'000'000)
        throw Aufruffehler{QStringLiteral("Quellen mal Verlaufszeilen ergeben mehr als 2 Milliarden Zeilen.")};
    const bench::Erzeugt e = bench::erzeugen(o);
    ausgeben(stdout, bench::zusammenfassung(e, o.datei));
    const auto [xlsx, csv] = bench::importtabellen_pfade(o.datei);
    ausgeben(stdout, QStringLiteral("Importtabelle: %1, %2").arg(xlsx, csv));
    return 0;
}

int messen_befehl(const QStringList& argumente) {
    const QString laeufe = QStringLiteral("--laeufe");
    const Zerlegt z = zerlegen(argumente, {laeufe});
    if (z.positionen.isEmpty()) throw Aufruffehler{QStringLiteral("Die Datei fehlt.")};
    const int r = z.optionen.contains(laeufe) ? static_cast<int>(zahl_lesen(laeufe, z.optionen[laeufe], 1, 10'000)) : 7;
    const QStringList namen = z.positionen.mid(1);
    for (const QString& name : namen) {
        bool bekannt = false;
        for (const bench::Operation& op : bench::operationen()) bekannt = bekannt || op.name == name;
        if (!bekannt) throw Aufruffehler{QStringLiteral("Unbekannter Vorgang „%1“.").arg(name)};
    }
    // Work one operation leaves behind (picture fetches queued by a run) must not reach the
    // next: several operations run one after another, each in a process of its own.
    if (namen.size() != 1) return bench::messen_je_prozess(z.positionen.front(), namen, r);
    // Before the operation makes its first web page: the engine reads its proxy once.
    bench::lokales_web_starten();
    bench::messen(z.positionen.front(), namen, r);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // As the program frees memory.
    plattform::freigaben_sofort_zusammenlegen();
    // The window operations build widgets: they need the widget application, always
    // offscreen, so the bench runs without a display and never shows a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever the opened database touches besides the given file (profile folders, caches)
    // lands in a private folder, never in the user's real data folder. The engine writes its
    // caches there until the application object goes: the folder outlives it.
    QTemporaryDir umgebung;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The local web stops after the queued work below has ended (picture fetches go through
    // it) and before the application object goes.
    struct Webende {
        ~Webende() { bench::lokales_web_beenden(); }
    } webende;
    // Work an operation left queued (picture fetches after a run) ends with the program's
    // own way out, before main returns.
    auftraege::Ausgang ausgang;
    // Before any window can make a page: the engine reads its sandbox switches then.
    browser::sandkasten_fuer_root();
    QStringList argumente = QCoreApplication::arguments().mid(1);

    if (argumente.size() == 1 && (argumente[0] == QLatin1String("--hilfe") || argumente[0] == QLatin1String("-h") ||
                                  argumente[0] == QLatin1String("--help"))) {
        ausgeben(stdout, nutzungstext());
        return 0;
    }

    try {
        if (argumente.isEmpty())
            throw Aufruffehler{QStringLiteral("Es fehlt der Befehl (erzeugen, messen oder operationen).")};
        const QString befehl = argumente.takeFirst();
        if (befehl != QLatin1String("erzeugen") && befehl != QLatin1String("messen") &&
            befehl != QLatin1String("operationen"))
            throw Aufruffehler{QStringLiteral("Unbekannter Befehl „%1“.").arg(befehl)};
        if (befehl == QLatin1String("operationen")) {
            if (!argumente.isEmpty()) throw Aufruffehler{QStringLiteral("operationen erwartet keine Argumente.")};
            for (const bench::Operation& op : bench::operationen()) ausgeben(stdout, op.name);
            return 0;
        }

        if (!umgebung.isValid())
            throw basis::Laufzeitfehler(QStringLiteral("Es lässt sich kein temporärer Ordner anlegen."));
        QDir(umgebung.path()).mkpath(QStringLiteral("roaming"));
        QDir(umgebung.path()).mkpath(QStringLiteral("local"));
        qputenv("APPDATA", QFile::encodeName(umgebung.filePath(QStringLiteral("roaming"))));
        qputenv("LOCALAPPDATA", QFile::encodeName(umgebung.filePath(QStringLiteral("local"))));

        if (befehl == QLatin1String("erzeugen")) return erzeugen_befehl(argumente);
        return messen_befehl(argumente);
    } catch (const Aufruffehler& f) {
        ausgeben(stderr, QStringLiteral("Fehler: ") + f.meldung);
        ausgeben(stderr, nutzungstext());
        return 2;
    } catch (const std::exception& e) {
        ausgeben(stderr, QStringLiteral("Fehler: ") + basis::fehlertext(e));
        return 1;
    }
}
