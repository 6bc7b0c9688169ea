// The detail pane and the run summary bar at their points of the construction: the pane in
// the main splitter with its remembered position, the splitter in the main column, the bar
// below it (its chips are the run control's).
#include "mainwindow/hauptfenster.h"
#include "mainwindow/rahmen.h"

#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "laufsteuerung/laufleiste.h"
#include "tabellen/zoomtabelle.h"

#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

void Hauptfenster::_abschnitt_detail() {
    detail_ = new detailbereich::Detailbereich(*db, farben(), centralWidget());
    connect(detail_, &detailbereich::Detailbereich::melden, this, &Hauptfenster::_melden);
    detailbereich::Detailbereich::Anbindung a;
    a.markierte_ids = [this] { return liste_->markierte_quellen(); };
    a.gewaehlte_gruppe = [this] { return liste_->_gewaehlte_gruppe(); };
    a.aktuelle_ids = [this] { return liste_->aktuelle_ids(); };
    a.aktuelle_gruppe = [this] { return liste_->aktuelle_gruppe(); };
    a.ansicht = [this] { return liste_->_ansicht(); };
    a.aktuelle_zeile_ist_quelle = [this] { return liste_->aktuelle_zeile_ist_quelle(); };
    a.band_zustand = [this] {
        if (!baender.isEmpty()) band_zustand();
    };
    a.heim_waehrung = [this] { return liste_->_heim_waehrung(); };
    a.quellen = [this] { return liste_->alle_quellen(); };
    a.felder = [this] { return liste_->alle_felder(); };
    const std::size_t grundlage = liste_->auswertung_anmelden<detailbereich::Befundgrundlage>(&detailbereich::befundgrundlage);
    a.grundlage = [this, grundlage] { return liste_->auswertung<detailbereich::Befundgrundlage>(grundlage); };
    detail_->anbinden(std::move(a));
    connect(detail_, &detailbereich::Detailbereich::warnungen_gezaehlt, this, [this](int anzahl) {
        _plausi_warnungen = anzahl;
        _plausi_knopf_setzen();
    });
}

void Hauptfenster::_abschnitt_detailkarten() {
    QSplitter* teiler = hauptteiler;
    teiler->addWidget(detail_);
    teiler->setStretchFactor(0, 4);
    teiler->setStretchFactor(1, 1);
    teiler->setSizes({960, 400});
    // The theme's handle is a 2 px line, hard to catch: this one is a wider, clear strip in
    // the gap between list and pane.
    teiler->setHandleWidth(7);
    teiler->setStyleSheet(
        QStringLiteral("QSplitter#hauptteiler::handle:horizontal { background-color: transparent; width: 7px; }"));

    // A valid remembered state wins over the defaults; an unreadable one is ignored silently.
    _teiler_stand_laden();

    // Connected after the restore, so restoring writes nothing back.
    _teilertakt = new QTimer(this);
    _teilertakt->setObjectName(QStringLiteral("teilertakt"));
    _teilertakt->setSingleShot(true);
    _teilertakt->setInterval(400);
    connect(_teilertakt, &QTimer::timeout, this,
            [this] { basis::geschuetzt("_teiler_stand_sichern", [this] { _teiler_stand_sichern(); }); });
    connect(teiler, &QSplitter::splitterMoved, _teilertakt, [this] { _teilertakt->start(); });

    liste_->_details_knopf_aktualisieren();

    aufbau->addWidget(teiler, 1);
}

void Hauptfenster::_teiler_stand_sichern() {
    if (!hauptteiler) return;
    if (_teilertakt) _teilertakt->stop();
    const QByteArray stand = hauptteiler->saveState();
    db->einstellung_setzen(QStringLiteral("teiler_stand"), QString::fromLatin1(stand.toHex()));
}

bool Hauptfenster::_teiler_stand_laden() {
    if (!hauptteiler) return false;
    const QString gemerkt = db->einstellung(QStringLiteral("teiler_stand"), QString());
    if (gemerkt.isEmpty()) return false;
    const auto bytes = mainwindow::_hex_lesen(gemerkt);
    return bytes && hauptteiler->restoreState(*bytes);
}

void Hauptfenster::_abschnitt_laufleiste() {
    laufleiste_ = new laufsteuerung::Laufleiste(centralWidget());
    aufbau->addWidget(laufleiste_);
}
