#include "exportbefehle/exportbefehle.h"

#include "ablage/ablage.h"
#include "auftraege/auftraege.h"
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "benachrichtigungen/mailbericht.h"
#include "bibliotheken/bibliotheken.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>

#include <cstdio>
#include <exception>

using sprache::t;

namespace exportbefehle {

Exportbefehle::Exportbefehle(db::Datenbank& db, Anbindung anbindung, QObject* eltern)
    : QObject(eltern), db_(db), a_(std::move(anbindung)) {}

Exportbefehle::~Exportbefehle() = default;

void Exportbefehle::melden(const QString& text) {
    if (a_.melden) a_.melden(text);
}

void Exportbefehle::ausgeben(const QString& zeile) {
    const QByteArray bytes = zeile.toUtf8();
    std::fputs(bytes.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// --- menu ----------------------------------------------------------------------------------

QMenu* Exportbefehle::_menue_bauen() {
    auto* menue = new QMenu(a_.fenster);
    menue->setToolTipsVisible(true);
    auto eintrag = [&](const QString& text, const QString& tipp, std::function<void()> befehl) {
        QAction* aktion = menue->addAction(text);
        if (!tipp.isEmpty()) aktion->setToolTip(tipp);
        connect(aktion, &QAction::triggered, this,
                [befehl = std::move(befehl)] { basis::geschuetzt_als("export_menue", befehl)(); });
    };
    eintrag(t("Liste wie angezeigt – Excel (.xlsx)"),
            t("Genau die sichtbaren Spalten, in ihrer Reihenfolge – so, wie die Liste gerade aussieht."),
            [this] { export_liste_xlsx(); });
    eintrag(t("Liste wie angezeigt – CSV (.csv)"), {}, [this] { export_liste_csv(); });
    menue->addSeparator();
    eintrag(t("Alle Daten – Excel (.xlsx), fertig formatiert"), {}, [this] { export_xlsx(); });
    eintrag(t("Alle Daten – CSV (.csv)"), {}, [this] { export_csv(); });
    eintrag(t("Als maschinenlesbare CSV – für Warenwirtschaft und Skripte"),
            t("Feste englische Spaltennamen, Punkt als Dezimaltrenner, ISO-Datum.\nDieses Format ändert sich nicht mehr "
              "– darauf kann sich eine Schnittstelle verlassen."),
            [this] { export_maschinell(); });
    menue->addSeparator();
    eintrag(t("Artikel weitergeben (Paket für Kollegen) …"),
            t("Markierte oder alle Artikel samt Feldmarkierungen in eine Datei schreiben, die jemand anderes einlesen kann"),
            [this] {
                if (a_.paket_erzeugen) a_.paket_erzeugen(false);
            });
    eintrag(t("Vollständige Sicherung erstellen (mit Preisen) …"), {}, [this] {
        if (a_.sicherung_erstellen) a_.sicherung_erstellen();
    });
    // Read at every opening: the remote configuration may have changed since.
    if (!a_.vollpaket_erlaubt || a_.vollpaket_erlaubt()) {
        menue->addSeparator();
        eintrag(t("Alles an Kollegen übergeben – inkl. Anmeldungen …"),
                t("Erstellt EIN Paket mit dem kompletten Datenbestand dieses Rechners: Artikel, Preise, Verlauf UND die "
                  "Browser-Anmeldungen samt Cookies. Der Kollege liest es ein und hat denselben Stand.\nAchtung: Damit "
                  "werden auch Passwörter/Anmeldungen weitergegeben."),
                [this] {
                    if (a_.vollpaket_erzeugen) a_.vollpaket_erzeugen();
                });
    }
    return menue;
}

void Exportbefehle::export_menue() {
    std::unique_ptr<QMenu> menue(_menue_bauen());
    QPushButton* knopf = a_.btn_export ? a_.btn_export() : nullptr;
    const QPoint punkt = knopf ? knopf->mapToGlobal(knopf->rect().bottomLeft()) : QPoint();
    rueckfrage::dienst().menue(menue.get(), punkt);
}

void Exportbefehle::_export_schnell() {
    if (a_.reiter_waehlen) a_.reiter_waehlen(QStringLiteral("import"));
    export_menue();
}

// --- shared steps --------------------------------------------------------------------------

QString Exportbefehle::_ziel_waehlen(const QString& endung, const QString& filter_text) {
    rueckfrage::Dateiwahl d;
    d.titel = t("Speichern");
    d.ordner = QDir(QDir::homePath()).filePath(exporte::standard_dateiname(endung, basis::jetzt()));
    d.filter = filter_text;
    return rueckfrage::dienst().datei_speichern(a_.fenster, d);
}

void Exportbefehle::_schreibfehler(const QString& ziel, const QString& fehler) {
    // The writers' own wording names the file already; the path goes in front only of a text
    // that lacks it, so the status line names the file once.
    const QString gezeigt = QDir::toNativeSeparators(ziel);
    const QString detail = fehler.contains(gezeigt) ? fehler : gezeigt + QStringLiteral(": ") + fehler;
    if (a_.still)
        ausgeben(QStringLiteral("Export fehlgeschlagen: ") + detail);
    else
        rueckfrage::kritisch(a_.fenster, t("Speichern fehlgeschlagen"), detail);
    melden(t("Export fehlgeschlagen – ") + detail);
}

bool Exportbefehle::_ansicht_leer_pruefen() {
    QTableWidget* tabelle = a_.tabelle ? a_.tabelle() : nullptr;
    if (tabelle && tabelle->rowCount() > 0) return false;
    rueckfrage::information(a_.fenster, t("Nichts zu exportieren"), t("Die Liste ist leer."));
    return true;
}

QString Exportbefehle::kopftext(int spalte) {
    QTableWidget* tabelle = a_.tabelle ? a_.tabelle() : nullptr;
    if (tabelle) {
        if (const QTableWidgetItem* item = tabelle->horizontalHeaderItem(spalte)) return item->text();
    }
    const QStringList spalten = a_.aktuelle_spalten ? a_.aktuelle_spalten() : QStringList{};
    return spalte >= 0 && spalte < spalten.size() ? spalten[spalte] : QString();
}

exporte::Listenstand Exportbefehle::_tabelle_wie_angezeigt(bool zahlen) {
    exporte::Listenstand stand;
    QTableWidget* tabelle = a_.tabelle ? a_.tabelle() : nullptr;
    if (!tabelle) return stand;
    const QStringList spalten = a_.aktuelle_spalten ? a_.aktuelle_spalten() : QStringList{};
    const bool gruppe = !a_.ansicht || a_.ansicht() == u"gruppe";
    const int preis = gruppe ? vokabular::GRUPPE_BESTER_PREIS() : vokabular::SPALTE_PREIS;

    QHeaderView* kopf = tabelle->horizontalHeader();
    std::vector<int> sichtbar;
    for (int p = 0; p < kopf->count(); ++p) {
        const int c = kopf->logicalIndex(p);
        if (c == vokabular::SPALTE_HAKEN || c >= spalten.size() || tabelle->isColumnHidden(c)) continue;
        sichtbar.push_back(c);
    }
    const bool mit_preis = std::find(sichtbar.begin(), sichtbar.end(), preis) != sichtbar.end();
    QSet<int> eigene;
    QSet<int> geldspalten;
    QStringList geldnamen;
    for (const char* name : {"Preis", "Eigener VK", "Bester Preis", "Höchster Preis", "Bester Preis netto",
                             "Höchster Preis netto", "Netto", "Brutto"})
        geldnamen << t(name);
    const QString eigener_vk = t("Eigener VK");
    for (const int c : sichtbar) {
        const QString text = kopftext(c);
        stand.kopf << text;
        if (text == eigener_vk) eigene.insert(c);
        if (geldnamen.contains(spalten[c])) geldspalten.insert(c);
    }
    if (mit_preis) stand.kopf << t("Aktionsart");

    // The list's fold arrows and tree prefix. "▲" and "▼" are no marks: they give a price
    // change its direction and stay.
    static const QString MARKEN = QStringLiteral("▶▸▾└─ ");
    static const QStringList ENDUNGEN{QStringLiteral(" netto"), QStringLiteral(" brutto"), QStringLiteral(" net"),
                                      QStringLiteral(" gross")};
    stand.zeilen.reserve(std::size_t(tabelle->rowCount()));
    for (int r = 0; r < tabelle->rowCount(); ++r) {
        std::vector<exporte::Listenzelle> zeile;
        zeile.reserve(sichtbar.size() + 1);
        QString notiz;
        for (const int c : sichtbar) {
            const QTableWidgetItem* item = tabelle->item(r, c);
            QString text = item ? item->text() : QString();
            qsizetype anfang = 0;
            while (anfang < text.size() && MARKEN.contains(text.at(anfang))) ++anfang;
            text = text.mid(anfang).trimmed();
            if (c == preis && text.contains(u'·')) {
                const qsizetype punkt = text.indexOf(u'·');
                notiz = text.mid(punkt + 1).trimmed();
                text = text.left(punkt).trimmed();
            }
            if (eigene.contains(c)) {
                if (text.contains(u'·')) text = text.left(text.indexOf(u'·')).trimmed();
                for (const QString& endung : ENDUNGEN)
                    if (text.endsWith(endung)) text = text.chopped(endung.size()).trimmed();
            }
            // An amount as the list shows it, grouped or not, in the interface language's form.
            const std::optional<double> zahl =
                zahlen && geldspalten.contains(c) ? basis::anzeige_zahl_lesen(text) : std::nullopt;
            if (zahl)
                zeile.emplace_back(*zahl);
            else
                zeile.emplace_back(text);
        }
        if (mit_preis) zeile.emplace_back(notiz);
        stand.zeilen.push_back(std::move(zeile));
    }
    return stand;
}

// --- commands ------------------------------------------------------------------------------

void Exportbefehle::export_liste_csv() {
    if (_ansicht_leer_pruefen()) return;
    const QString ziel = _ziel_waehlen(QStringLiteral("csv"), t("CSV-Datei (*.csv)"));
    if (ziel.isEmpty()) return;
    const exporte::Listenstand stand = _tabelle_wie_angezeigt(false);
    if (const auto fehler = exporte::liste_csv_schreiben(stand, exporte::csv_trenner(db_), ziel))
        return _schreibfehler(ziel, *fehler);
    melden(t("Gespeichert unter {ziel}", {{u"ziel", ziel}}));
}

void Exportbefehle::export_liste_xlsx() {
    if (_ansicht_leer_pruefen()) return;
    if (!bibliotheken::sicherstellen(bibliotheken::XLSX, a_.fenster, t("Excel-Dateien schreiben"))) {
        melden(t("Excel-Export nicht möglich – der CSV-Export steht bereit."));
        return;
    }
    const QString ziel = _ziel_waehlen(QStringLiteral("xlsx"), t("Excel-Datei (*.xlsx)"));
    if (ziel.isEmpty()) return;
    const exporte::Listenstand stand = _tabelle_wie_angezeigt(true);
    if (const auto fehler = exporte::liste_xlsx_schreiben(stand, ziel)) return _schreibfehler(ziel, *fehler);
    melden(t("Gespeichert unter {ziel}", {{u"ziel", ziel}}));
}

void Exportbefehle::export_csv() {
    const QString ziel = _ziel_waehlen(QStringLiteral("csv"), t("CSV-Datei (*.csv)"));
    if (ziel.isEmpty()) return;
    if (const auto fehler = exporte::csv_schreiben(db_, ziel)) return _schreibfehler(ziel, *fehler);
    melden(t("Gespeichert unter {ziel}", {{u"ziel", ziel}}));
}

void Exportbefehle::export_xlsx() {
    if (!bibliotheken::sicherstellen(bibliotheken::XLSX, a_.fenster, t("Excel-Dateien schreiben"))) {
        melden(t("Excel-Export nicht möglich – der CSV-Export steht bereit."));
        return;
    }
    const QString ziel = _ziel_waehlen(QStringLiteral("xlsx"), t("Excel-Datei (*.xlsx)"));
    if (ziel.isEmpty()) return;
    if (const auto fehler = exporte::xlsx_schreiben(db_, ziel)) return _schreibfehler(ziel, *fehler);
    melden(t("Gespeichert unter {ziel}", {{u"ziel", ziel}}));
}

void Exportbefehle::export_maschinell() {
    const QString ziel = _ziel_waehlen(QStringLiteral("csv"), t("CSV-Datei (*.csv)"));
    if (ziel.isEmpty()) return;
    if (const auto fehler = exporte::maschinen_csv_schreiben(db_, ziel)) return _schreibfehler(ziel, *fehler);
    melden(t("Maschinenlesbare Datei geschrieben: ") + ziel);
}

// --- after a price run ---------------------------------------------------------------------

void Exportbefehle::_bericht_melden() {
    const QStringList bericht = exporte::aenderungsbericht(db_);
    if (bericht.isEmpty()) return;
    if (a_.still) {
        ausgeben(QStringLiteral("Preisänderungen:"));
        for (const QString& zeile : bericht) ausgeben(QStringLiteral("    ") + zeile);
        return;
    }
    ablage::Ablage* ablage = a_.ablage ? a_.ablage() : nullptr;
    if (!ablage) return;
    if (a_.sichtbar && a_.sichtbar()) return;
    ablage->nachricht(t("Preise haben sich geändert"), bericht.mid(0, 5).join(QLatin1Char('\n')),
                      QSystemTrayIcon::Information, 12000);
}

QStringList Exportbefehle::automatischer_export() {
    return exporte::automatischer_export(db_, [this](const QString& ziel, const QString& fehler) {
        _schreibfehler(ziel, fehler);
    });
}

laufsteuerung::Mailstart Exportbefehle::_mailbericht_starten() {
    // One report at a time: a run that ends while the last one is still being sent would
    // prepare the same period again and mail it twice.
    if (mailauftrag_) return {};
    if (!benachrichtigungen::faellig(db_)) return {};
    if (!bibliotheken::vorhanden(bibliotheken::XLSX)) {
        const QString text = t("E-Mail-Bericht nicht erstellt: Excel-Baustein fehlt.");
        melden(text);
        return {false, text};
    }
    std::optional<basis::Json> auftrag;
    try {
        if (!a_.versand_vorbereiten)
            throw basis::Laufzeitfehler(vokabular::noch_nicht_gebaut_text(t("E-Mail-Bericht")));
        auftrag = a_.versand_vorbereiten();
    } catch (const std::exception& e) {
        const QString text = t("E-Mail-Bericht nicht versendet: ") + basis::fehlertext(e);
        if (a_.still)
            ausgeben(text);
        else
            melden(text);
        return {false, text};
    }
    if (!auftrag) return {};
    auto* job = new auftraege::MailAuftrag(std::move(*auftrag));
    mailauftrag_ = job->signale;
    connect(job->signale.get(), &auftraege::MailSignale::fertig, this, &Exportbefehle::_mailbericht_fertig);
    QThreadPool::globalInstance()->start(job);
    return {true, {}};
}

void Exportbefehle::_mailbericht_fertig(bool erfolg, const QString& fehler, int anzahl, const QString& zeitpunkt) {
    mailauftrag_.reset();
    // Quitting closed the database while the mail was under way: the program is ending, so
    // there is nothing left to store or report.
    if (!db_.con.offen()) return;
    QString text;
    if (erfolg) {
        db_.einstellung_setzen(QStringLiteral("mail_letzter_versand"), zeitpunkt);
        text = sprache::t_n("E-Mail-Bericht versendet – {n} Preisänderung.", "E-Mail-Bericht versendet – {n} Preisänderungen.",
                            anzahl);
    } else {
        text = t("E-Mail-Bericht nicht versendet: ") + fehler;
    }
    if (a_.still)
        ausgeben(text);
    else
        melden(text);
    if (a_.lauf_fertig_beenden && a_.lauf_fertig_beenden() && a_.still_beenden) a_.still_beenden(500, 0);
}

}  // namespace exportbefehle
