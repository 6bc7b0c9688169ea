// The action cases of the dashboard: their derivation from the snapshot, the to-do tile with
// its badges, and the acknowledging commands.
#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/faelle.h"
#include "auswertungen/faelle_umsetzung.h"
#include "auswertungen/zahltexte.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using sprache::t;

namespace auswertungen {

namespace faelle_intern {

AuswertungenFenster::Handlungsfall fenster_fall(const Handlungsfall& f) {
    return {f.kennung, f.bezeichnung,   f.probleme,      f.gruende,       f.rang,      f.status,
            f.status_text, f.farbe,     f.fingerabdruck, f.entstanden_am, f.signaturen};
}

Handlungsfall kern_fall(const AuswertungenFenster::Handlungsfall& f) {
    return {f.kennung, f.bezeichnung,   f.probleme,      f.gruende,       f.rang,      f.status,
            f.status_text, f.farbe,     f.fingerabdruck, f.entstanden_am, f.signaturen};
}

QList<AuswertungenFenster::Handlungsfall> fenster_faelle(const QList<Handlungsfall>& faelle) {
    QList<AuswertungenFenster::Handlungsfall> liste;
    liste.reserve(faelle.size());
    for (const Handlungsfall& f : faelle) liste.append(fenster_fall(f));
    return liste;
}

QList<Handlungsfall> kern_faelle(const QList<AuswertungenFenster::Handlungsfall>& faelle) {
    QList<Handlungsfall> liste;
    liste.reserve(faelle.size());
    for (const auto& f : faelle) liste.append(kern_fall(f));
    return liste;
}

QString geld(std::optional<double> wert) {
    if (!wert) return QStringLiteral("\u2014");
    return _zahl(wert, 2) + QStringLiteral(" €");
}

Fallformate formate() { return {geld, [](std::optional<double> w) { return _proz(w); }}; }

QString datumstext(const QString& zeit) {
    const auto gelesen = zeitwert(zeit);
    if (!gelesen) return QStringLiteral("\u2014");
    return basis::datum_anzeige(gelesen->date());
}

}  // namespace faelle_intern

using namespace faelle_intern;

QList<AuswertungenFenster::Handlungsfall> AuswertungenFenster::_handlungsfaelle() {
    const basis::Json& entstehungen = _entstehungen_gelesen();
    return _faelle_uebernehmen(
        faelle_aus_daten(_mp, _ev, luecken_staende(db, _mp), entstehungen, _handlungs_quittierungen(), _fallvorgaben()));
}

Fallvorgaben AuswertungenFenster::_fallvorgaben() const {
    return {farben ? *farben : theme::aktuelle_palette(), formate()};
}

QList<AuswertungenFenster::Handlungsfall> AuswertungenFenster::_faelle_uebernehmen(Fallableitung ergebnis) {
    if (ergebnis.entstehungen) {
        fallkarte_schreiben(db, ENTSTEHUNGEN_SCHLUESSEL, *ergebnis.entstehungen);
        _entstehungen_karte = std::move(*ergebnis.entstehungen);
        _entstehungen_text = db.einstellung(ENTSTEHUNGEN_SCHLUESSEL, QStringLiteral("{}"));
    }
    _handlungs_verdeckt = ergebnis.verdeckt;
    return fenster_faelle(ergebnis.offen);
}

QList<AuswertungenFenster::Handlungsfall> AuswertungenFenster::_faelle_des_aufbaus() {
    if (!_aufbau_faelle) _aufbau_faelle = _handlungsfaelle();
    return *_aufbau_faelle;
}

QString AuswertungenFenster::_gruppenstand_signatur(const QString& eigene_nummer) {
    return gruppenstand_signatur(db, eigene_nummer);
}

QWidget* AuswertungenFenster::_handlungs_badges() { return _badge_reihe(fallzahlen(kern_faelle(_faelle_des_aufbaus()))); }

QWidget* AuswertungenFenster::_auffaelligkeits_badges() { return _badge_reihe(_auffaelligkeits_zaehler()); }

QWidget* AuswertungenFenster::_badge_reihe(const Fallzahlen& zahlen) const {
    const theme::Palette& p = farben ? *farben : theme::aktuelle_palette();
    auto* leiste = new QWidget;
    leiste->setObjectName(QStringLiteral("handlungs_badges"));
    auto* reihe = new QHBoxLayout(leiste);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(6);
    const auto pille = [&](const char* name, int anzahl, const QString& wort, const char* rolle) {
        auto* label = new QLabel(QStringLiteral("●  %1 ").arg(basis::ganz_anzeige(anzahl)) + wort, leiste);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color:") + theme::farbtext(p, rolle) + QStringLiteral(";background:") +
                             theme::farbtext(p, "flaeche_alt") + QStringLiteral(";border:1px solid ") +
                             theme::farbtext(p, "rand") +
                             QStringLiteral(";border-radius:8px;padding:2px 7px;font-size:8pt;font-weight:700"));
        reihe->addWidget(label);
    };
    pille("badge_kritisch", zahlen.kritisch, t("Kritisch"), "fehler");
    pille("badge_warnung", zahlen.warnung, t("Warnung"), "warnung");
    return leiste;
}

QWidget* AuswertungenFenster::_b_todo() {
    const QList<Handlungsfall> faelle = _faelle_des_aufbaus();
    const int verdeckt = _handlungs_verdeckt.value_or(0);
    auto* inhalt = new QWidget;
    inhalt->setObjectName(QStringLiteral("todo"));
    auto* spalte = new QVBoxLayout(inhalt);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(7);
    if (faelle.isEmpty()) {
        auto* gut = new QLabel(t("Alles im grünen Bereich – keine offenen Punkte."), inhalt);
        gut->setObjectName(QStringLiteral("todo_leer"));
        gut->setTextFormat(Qt::PlainText);
        const theme::Palette& p = farben ? *farben : theme::aktuelle_palette();
        gut->setStyleSheet(QStringLiteral("color:%1;font-weight:700").arg(theme::farbtext(p, "gut")));
        spalte->addWidget(gut);
    } else {
        spalte->addWidget(_handlungstabelle(faelle.mid(0, 5)));
    }
    if (faelle.size() > 5) {
        auto* alle =
            new QPushButton(t("Alle {n} Handlungspunkte anzeigen …", {{u"n", basis::ganz_anzeige(faelle.size())}}), inhalt);
        alle->setObjectName(QStringLiteral("todo_alle"));
        alle->setCursor(Qt::PointingHandCursor);
        // The dialog's rebuilds replace this tile while the dialog runs: the handler holds
        // only the window and its own copy of the list, and touches nothing of the tile.
        connect(alle, &QPushButton::clicked, this,
                basis::geschuetzt_ohne_argumente("AuswertungenFenster._alle_handlungen_zeigen",
                                                 [this, faelle] { _alle_handlungen_zeigen(faelle); }));
        spalte->addWidget(alle, 0, Qt::AlignRight);
    }
    if (verdeckt != 0) {
        auto* wieder = new QPushButton(t("{n} geprüfte wieder einblenden", {{u"n", basis::ganz_anzeige(verdeckt)}}), inhalt);
        wieder->setObjectName(QStringLiteral("todo_wieder"));
        // The rebuild replaces this button; it runs once the click has been handled.
        connect(wieder, &QPushButton::clicked, this, [this] {
            basis::einmal(0, this, basis::geschuetzt_ohne_argumente("AuswertungenFenster._handlungs_quittierungen_loeschen",
                                                                    [this] { _handlungs_quittierungen_loeschen(); }));
        });
        spalte->addWidget(wieder, 0, Qt::AlignRight);
    }
    spalte->addStretch(1);
    return inhalt;
}

void AuswertungenFenster::_handlungsfall_quittieren(const Handlungsfall& fall, QTableWidget* tabelle) {
    _handlungs_quittierung_speichern(fall);
    if (tabelle) {
        // Only this case's rows: two articles with the same prices share a fingerprint.
        const QString schluessel = fallschluessel(fall.kennung);
        for (int r = tabelle->rowCount() - 1; r >= 0; --r) {
            const QTableWidgetItem* zelle = tabelle->item(r, 0);
            if (zelle && zelle->data(Qt::UserRole).toString() == fall.fingerabdruck &&
                fallschluessel(zelle->data(KENNUNG_ROLLE).toString()) == schluessel)
                tabelle->removeRow(r);
        }
    }
    basis::einmal(0, this, basis::geschuetzt_ohne_argumente("AuswertungenFenster._neu_aufbauen", [this] { _neu_aufbauen(); }));
}

void AuswertungenFenster::_alle_handlungsfaelle_quittieren(const QList<Handlungsfall>& faelle_, QDialog* dialog) {
    const QList<Handlungsfall> faelle = faelle_;
    if (faelle.isEmpty()) return;
    const auto antwort = rueckfrage::frage(
        this, t("Handlungsbedarf leeren"),
        t("Sollen alle {n} derzeit offenen Befunde als geprüft markiert werden? Es werden keine Artikel, Preise oder "
          "Verlaufsdaten gelöscht. Neue oder veränderte Befunde erscheinen automatisch wieder.",
          {{u"n", basis::ganz_anzeige(faelle.size())}}),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (antwort != QMessageBox::Yes) return;
    _handlungs_quittierungen_speichern(faelle);
    if (dialog) dialog->accept();
    basis::einmal(0, this, basis::geschuetzt_ohne_argumente("AuswertungenFenster._neu_aufbauen", [this] { _neu_aufbauen(); }));
}

}  // namespace auswertungen
