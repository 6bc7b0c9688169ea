// The frame's helpers that need no window, and the close handling.
#include "mainwindow/hauptfenster.h"
#include "mainwindow/rahmen.h"

#include "ablage/ablage.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "datenpflegebefehle/datenpflegebefehle.h"
#include "db/datenbank.h"
#include "db/zeile.h"
#include "laufsteuerung/laufsteuerung.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QMetaObject>
#include <QPointer>
#include <QSaveFile>
#include <QStringList>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

using sprache::t;

QString mainwindow::_uhrzeit(const QString& zeitpunkt) {
    if (zeitpunkt.isEmpty()) return QString();
    const auto zeit = basis::iso_lesen(zeitpunkt);
    if (!zeit) return QString();
    return zeit->time().toString(QStringLiteral("HH:mm"));
}

namespace {

// How long each of the quit's own writes waits for a store that another process writes.
constexpr int BEENDEN_WARTEN_MS = 250;
// How long the quit waits in all for a busy store to take the readings that wait for it.
constexpr int BEENDEN_NACHHOLEN_MS = 3000;

mainwindow::Feldaufbau sortiert(mainwindow::Feldaufbau paare) {
    std::sort(paare.begin(), paare.end(), [](const auto& a, const auto& b) {
        if (const int c = basis::codepunkt_vergleich(a.first, b.first); c != 0) return c < 0;
        return basis::codepunkt_vergleich(a.second, b.second) < 0;
    });
    return paare;
}

QString json_text_von(const basis::Json& w) { return basis::json_wert_text(w, basis::JsonStil::python_roh); }

}  // namespace

mainwindow::Feldaufbau mainwindow::_feldaufbau(const basis::Json& felder) {
    Feldaufbau paare;
    if (!felder.is_array()) return paare;
    for (const basis::Json& f : felder) {
        if (!f.is_object()) continue;
        const auto sel = f.find("selektor");
        if (sel == f.end()) continue;
        const QString selektor = json_text_von(*sel);
        if (selektor.isEmpty()) continue;
        const auto name = f.find("name");
        paare.emplace_back(name == f.end() ? QString() : json_text_von(*name), selektor);
    }
    return sortiert(std::move(paare));
}

mainwindow::Feldaufbau mainwindow::_feldaufbau(const std::vector<db::Zeile>& felder) {
    Feldaufbau paare;
    for (const db::Zeile& f : felder) {
        if (!f.hat("selektor")) continue;
        const QString selektor = db::als_text(f["selektor"]);
        if (selektor.isEmpty()) continue;
        paare.emplace_back(f.hat("name") ? db::als_text(f["name"]) : QString(), selektor);
    }
    return sortiert(std::move(paare));
}

mainwindow::Feldaufbau mainwindow::_feldaufbau(const std::optional<std::vector<db::Zeile>>& felder) {
    return felder ? mainwindow::_feldaufbau(*felder) : Feldaufbau{};
}

QString mainwindow::_beenden_folgen(const Beendenlage& lage) {
    QStringList folgen;
    if (lage.import_verworfen)
        folgen << t("Der laufende Import wird verworfen: Die Artikel bleiben, wie sie vor dem Import waren.");
    if (lage.ungespeichert.size() == 1)
        folgen << t("Ein gelesenes Ergebnis wartet noch auf die Datenbank und geht beim Beenden verloren: {nummer}",
                    {{u"nummer", lage.ungespeichert.first()}});
    else if (!lage.ungespeichert.isEmpty())
        folgen << t("{anzahl} gelesene Ergebnisse warten noch auf die Datenbank und gehen beim Beenden verloren: "
                    "{nummern}",
                    {{u"anzahl", basis::zahl_anzeige(double(lage.ungespeichert.size()), 0)},
                     {u"nummern", lage.ungespeichert.join(QStringLiteral(", "))}});
    return folgen.join(QLatin1Char('\n'));
}

namespace {

// Beside the store, so that a store another process holds does not keep the note out.
QString verlustdatei(const QString& datenbankpfad) {
    return QFileInfo(datenbankpfad).absoluteDir().filePath(QStringLiteral("kelvaro-beenden.json"));
}

// More is no note of this program's.
constexpr qint64 VERLUST_HOECHSTENS_BYTES = 4 * 1024 * 1024;

std::optional<mainwindow::Beendenlage> verlust_lesen(const QString& datei) {
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly) || f.size() > VERLUST_HOECHSTENS_BYTES) return std::nullopt;
    const QJsonDocument d = QJsonDocument::fromJson(f.read(VERLUST_HOECHSTENS_BYTES));
    if (!d.isObject()) return std::nullopt;
    mainwindow::Beendenlage lage;
    lage.import_verworfen = d.object().value(QStringLiteral("import_verworfen")).toBool();
    for (const QJsonValue& n : d.object().value(QStringLiteral("ungespeichert")).toArray())
        if (n.isString() && !n.toString().isEmpty()) lage.ungespeichert << n.toString();
    return lage;
}

}  // namespace

QString mainwindow::_verlust_text(const Beendenlage& verlust) {
    QStringList teile;
    if (verlust.import_verworfen)
        teile << t("Beim letzten Beenden wurde ein laufender Import verworfen: Die Artikel blieben, wie sie vor dem "
                   "Import waren.");
    if (verlust.ungespeichert.size() == 1)
        teile << t("Beim letzten Beenden wartete ein gelesenes Ergebnis auf die Datenbank und wurde nicht "
                   "gespeichert: {nummer}",
                   {{u"nummer", verlust.ungespeichert.first()}});
    else if (!verlust.ungespeichert.isEmpty())
        teile << t("Beim letzten Beenden warteten {anzahl} gelesene Ergebnisse auf die Datenbank und wurden nicht "
                   "gespeichert: {nummern}",
                   {{u"anzahl", basis::zahl_anzeige(double(verlust.ungespeichert.size()), 0)},
                    {u"nummern", verlust.ungespeichert.join(QStringLiteral(", "))}});
    return teile.join(QLatin1Char(' '));
}

void mainwindow::_verlust_merken(const QString& datenbankpfad, const Beendenlage& verlust) {
    if ((!verlust.import_verworfen && verlust.ungespeichert.isEmpty()) || !QFileInfo(datenbankpfad).isFile()) return;
    const QString datei = verlustdatei(datenbankpfad);
    // A note the next start has not collected yet stays in it.
    Beendenlage gesamt = verlust_lesen(datei).value_or(Beendenlage{});
    gesamt.import_verworfen = gesamt.import_verworfen || verlust.import_verworfen;
    gesamt.ungespeichert << verlust.ungespeichert;
    QJsonObject o;
    o.insert(QStringLiteral("import_verworfen"), gesamt.import_verworfen);
    o.insert(QStringLiteral("ungespeichert"), QJsonArray::fromStringList(gesamt.ungespeichert));
    QSaveFile f(datei);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    f.commit();
}

std::optional<QString> mainwindow::_verlust_abholen(const QString& datenbankpfad) {
    if (!QFileInfo(datenbankpfad).isFile()) return std::nullopt;
    const QString datei = verlustdatei(datenbankpfad);
    if (!QFileInfo::exists(datei)) return std::nullopt;
    const std::optional<Beendenlage> verlust = verlust_lesen(datei);
    QFile::remove(datei);
    if (!verlust) return std::nullopt;
    const QString text = _verlust_text(*verlust);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

rueckfrage::Meldung mainwindow::_beenden_frage(const Beendenlage& lage) {
    rueckfrage::Meldung frage;
    frage.art = rueckfrage::Art::frage;
    frage.titel = t("Kelvaro beenden");
    frage.text = t("Möchten Sie Kelvaro wirklich beenden?");
    frage.informativ = _beenden_folgen(lage);
    frage.eigene_knoepfe = {{t("Beenden"), QMessageBox::AcceptRole}, {t("Abbrechen"), QMessageBox::RejectRole}};
    frage.eigene_vorgabe = 1;
    frage.kontrollkaestchen = t("Nicht mehr nachfragen");
    return frage;
}

void Hauptfenster::_hilfe_beim_start() {}

void Hauptfenster::closeEvent(QCloseEvent* ereignis) {
    // No exception may leave the event handler; a failure keeps the window open.
    if (!basis::geschuetzt("closeEvent", [&] { _schliessen(ereignis); })) ereignis->ignore();
}

// Store the geometry, ask about a running run, hide to the tray for the schedule, confirm,
// then quit.
void Hauptfenster::_schliessen(QCloseEvent* ereignis) {
    // A compaction of the store holds its write lock for seconds: every write from here on
    // would wait for its end. It stops at once and is tried again at the next start, also when
    // the window only goes to the tray or the quit is called off.
    if (datenpflege_) datenpflege_->beim_beenden();
    // The window's size, and a splitter move or a zoom of the last moments, are stored on every
    // way out of here, not lost with the pending timer. On the way to the quit they follow the
    // end of a long write of another window (the import): until then they would wait for it.
    const auto zustand_sichern = [this] {
        _fenstergroesse_merken();
        if (_teilertakt && _teilertakt->isActive()) {
            try {
                _teiler_stand_sichern();
            } catch (...) {
                // Only costs the splitter's place on the next start.
            }
        }
        if (_zoom_speichertakt && _zoom_speichertakt->isActive()) {
            try {
                db->einstellung_setzen(QStringLiteral("listen_zoom"), listenzoom->value());
            } catch (...) {
                // Only costs the zoom on the next start.
            }
        }
    };
    auto beim_verlassen = qScopeGuard(zustand_sichern);
    const QString ein = QStringLiteral("1");

    // While a question of the quit is open, a window amid a long write (the import) holds it
    // before its next step: an answer given later finds it as the question's words said. It
    // goes on when the quit is called off.
    QList<QPointer<QWidget>> angehalten;
    mainwindow::Beendenlage lage;
    const auto anhalten = [&] {
        if (!angehalten.isEmpty()) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == this || w->metaObject()->indexOfMethod("arbeit_anhalten()") < 0) continue;
            bool gehalten = false;
            QMetaObject::invokeMethod(w, "arbeit_anhalten", Qt::DirectConnection, Q_RETURN_ARG(bool, gehalten));
            if (!gehalten) continue;
            angehalten.append(w);
            lage.import_verworfen = true;
        }
        if (steuerung_) lage.ungespeichert = steuerung_->ungespeicherte_nummern();
    };
    auto fortsetzen = qScopeGuard([&] {
        for (const QPointer<QWidget>& w : angehalten)
            if (w) QMetaObject::invokeMethod(w, "arbeit_fortsetzen", Qt::DirectConnection);
    });
    // Over the window the quit key came from: the modal dialog that holds the program, or the
    // work window the user is in. A window manager hands the keys back to the question's parent
    // when it closes, not to the main window behind.
    QWidget* ueber = QApplication::activeModalWidget();
    if (QWidget* aktiv = QApplication::activeWindow(); !ueber && aktiv && aktiv != this && aktiv->isVisible())
        ueber = aktiv;
    if (!ueber) ueber = this;
    // Ctrl+Q and the header's button quit for real; only the tray's "Beenden" skips the question.
    const bool befohlen = _beenden_befohlen;

    // Whether the user chose to cancel the run and quit: then nothing more is asked.
    bool abbruch = false;
    if (!lauf.isNull() && !beenden_erzwungen && !still_) {
        anhalten();
        rueckfrage::Meldung frage;
        frage.art = rueckfrage::Art::frage;
        frage.titel = t("Abfrage läuft");
        frage.text = t("Es läuft noch eine Preisabfrage. Soll sie im Hintergrund weiterlaufen oder wirklich "
                       "abgebrochen und Kelvaro beendet werden?");
        frage.informativ =
            ablage ? t("Beim Weiterlaufen bleibt der aktuelle Fortschritt erhalten. Sie können Kelvaro über das "
                       "Symbol neben der Uhr wieder anzeigen.")
                   : t("Beim Weiterlaufen bleibt der aktuelle Fortschritt erhalten. Kelvaro wird minimiert und "
                       "bleibt über die Taskleiste erreichbar.");
        if (const QString folgen = mainwindow::_beenden_folgen(lage); !folgen.isEmpty())
            frage.informativ += QStringLiteral("\n\n") + folgen;
        frage.eigene_knoepfe = {{t("Im Hintergrund weiterlaufen"), QMessageBox::AcceptRole},
                                {t("Abfrage abbrechen und beenden"), QMessageBox::DestructiveRole},
                                {t("Nicht schließen"), QMessageBox::RejectRole}};
        frage.eigene_vorgabe = 0;
        const int wahl = rueckfrage::dienst().meldung_wahl(ueber, frage);
        if (wahl == 0) {
            ereignis->ignore();
            if (ablage) {
                hide();
                _ablage_nachricht(basis::PROGRAMM,
                                  t("Die Preisabfrage läuft im Hintergrund weiter.\nDoppelklicken Sie auf das "
                                    "Symbol, um Kelvaro wieder anzuzeigen."));
            } else {
                showMinimized();
            }
            return;
        }
        if (wahl != 1) {
            ereignis->ignore();
            return;
        }
        abbruch = true;
    }

    // The schedule only fires while the program runs: closing hides it to the tray.
    if (ablage && !beenden_erzwungen && !befohlen && !abbruch && !still_ &&
        db->einstellung(QStringLiteral("in_ablage_minimieren"), ein) == ein &&
        db->einstellung(QStringLiteral("zeitplan_aktiv"), QStringLiteral("0")) == ein) {
        ereignis->ignore();
        hide();
        _ablage_nachricht(basis::PROGRAMM, t("Läuft im Hintergrund weiter, damit der Zeitplan greift.\n"
                                             "Beenden über das Symbol neben der Uhr."));
        return;
    }

    bool nicht_mehr = false;
    if (!abbruch && !beenden_erzwungen && !still_ &&
        db->einstellung(QStringLiteral("schliessen_bestaetigen"), ein) == ein) {
        anhalten();
        rueckfrage::Meldung frage = mainwindow::_beenden_frage(lage);
        frage.angehakt = &nicht_mehr;
        if (rueckfrage::dienst().meldung_wahl(ueber, frage) != 0) {
            ereignis->ignore();
            return;
        }
    }

    // Quitting. A window amid a long write (the import) ends it first, so that nothing on the
    // way out waits for it, and the store is still open for what it undoes. Also without a
    // question the quit learns what it drops.
    anhalten();
    fortsetzen.dismiss();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || w->metaObject()->indexOfMethod("beim_beenden()") < 0) continue;
        try {
            QMetaObject::invokeMethod(w, "beim_beenden", Qt::DirectConnection);
        } catch (...) {
            // Its run is stopped all the same: the worker ends with the window.
        }
    }
    beim_verlassen.dismiss();
    // Readings that wait for the store are stored now that the import no longer holds it,
    // within a bound; what is lost is named in the log and at the next start.
    mainwindow::Beendenlage verlust;
    verlust.import_verworfen = lage.import_verworfen;
    if (steuerung_ && db && db->con.offen())
        verlust.ungespeichert = steuerung_->beim_beenden_speichern(BEENDEN_NACHHOLEN_MS);
    if (verlust.import_verworfen)
        qWarning().noquote() << t("Beim Beenden wurde ein laufender Import verworfen: Die Artikel bleiben, wie sie vor "
                                  "dem Import waren.");
    if (db) mainwindow::_verlust_merken(db->pfad, verlust);
    // From here on the quit's own writes (the answer, the window's state) wait for another
    // process's write by moments, not for the store's usual seconds: the program ends whatever
    // they meet.
    if (db && db->con.offen()) db->con.wartezeit_setzen(std::min(db->con.wartezeit(), BEENDEN_WARTEN_MS));
    // Written now that the import no longer holds the store. Where it is still busy (another
    // process writes) the answer is dropped: it costs one more question at the next quit,
    // while a failure here would keep the program running against the user's answer.
    if (nicht_mehr) {
        try {
            db->einstellung_setzen(QStringLiteral("schliessen_bestaetigen"), QStringLiteral("0"));
        } catch (...) {
        }
    }
    if (datenpflege_) datenpflege_->programmende();
    zustand_sichern();
    // Nothing of the start-up schedule runs from here on: its checks would meet the
    // closed store, and a message box of theirs would hold the program on its way out.
    emit beenden_angefordert(0);
    delete startplan_;
    startplan_ = nullptr;
    // The runs are taken out first, the price run and the start-up access check, so that no
    // result or end of theirs reaches a closing window.
    for (QPointer<QObject>* zeiger : {&lauf, &_zugangscheck_lauf}) {
        QObject* laufend = zeiger->data();
        if (!laufend) continue;
        *zeiger = nullptr;
        QObject::disconnect(laufend, nullptr, this, nullptr);
        if (steuerung_) QObject::disconnect(laufend, nullptr, steuerung_, nullptr);
        if (laufend->metaObject()->indexOfMethod("abbrechen()") >= 0)
            QMetaObject::invokeMethod(laufend, "abbrechen", Qt::DirectConnection);
    }
    // A run's end under way still closes its reset point with everything the run noted.
    if (steuerung_) steuerung_->beim_beenden();
    if (ablage) ablage->verbergen();
    beenden_erzwungen = true;
    QList<QPointer<QWidget>> andere;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this) andere.append(w);
    for (const QPointer<QWidget>& w : andere) {
        if (w.isNull()) continue;  // gone with an earlier one
        try {
            w->close();
        } catch (...) {
            // One window that fails to close must not keep the program alive.
        }
    }
    // No timer of the window or of its dialogs fires any more.
    for (QTimer* takt : findChildren<QTimer*>()) takt->stop();
    if (db) db->schliessen();
    ereignis->accept();
    basis::einmal(0, this, [] { QCoreApplication::quit(); });
}
