// The package import window's preview and the import run.
#include "paket/importdialog.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "fenster/fenster.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>

using sprache::t;

namespace paket {

namespace {

constexpr int SPALTE_BEZEICHNUNG = 1;
constexpr int SPALTE_STATUS = 5;
const QString STRICH = QStringLiteral("\u2014");

QString text_oder_strich(const QString& text) { return text.isEmpty() ? STRICH : text; }

// "2 von 3": how many of the record's fields bring a selector (one of blanks counts).
QString felder_text(const basis::Json& satz) {
    qint64 gesamt = 0;
    qint64 mit_selektor = 0;
    if (satz.is_object()) {
        const auto felder = satz.find("felder");
        if (felder != satz.end() && felder->is_array()) {
            gesamt = qint64(felder->size());
            for (const basis::Json& feld : *felder)
                if (!basis::json_feld_text(feld, "selektor").isEmpty()) ++mit_selektor;
        }
    }
    return t("{n} von {gesamt}", {{u"n", basis::ganz_anzeige(mit_selektor)}, {u"gesamt", basis::ganz_anzeige(gesamt)}});
}

}  // namespace

QString status_text(Urteil urteil) {
    switch (urteil) {
        case Urteil::unvollstaendig: return t("übersprungen – unvollständig");
        case Urteil::adresse_abgelehnt: return t("übersprungen – keine Webadresse");
        case Urteil::neu: return t("neu");
        case Urteil::ueberschreiben: return t("wird überschrieben");
        case Urteil::vorhanden: return t("übersprungen – Nummer vorhanden");
    }
    return {};
}

bool uebersprungen(Urteil urteil) {
    return urteil == Urteil::unvollstaendig || urteil == Urteil::adresse_abgelehnt || urteil == Urteil::vorhanden;
}

QString ergebnis_zeile(const Bericht& b) {
    const auto zahl = [](int n) { return basis::ganz_anzeige(n); };
    QStringList teile{t("{n} neu angelegt", {{u"n", zahl(b.neu)}}), t("{n} aktualisiert", {{u"n", zahl(b.aktualisiert)}})};
    if (b.vorlagen) teile << sprache::t_n("{n} Händler-Vorlage übernommen", "{n} Händler-Vorlagen übernommen", b.vorlagen);
    if (b.preise) teile << sprache::t_n("{n} Artikel mit Preisen", "{n} Artikel mit Preisen", b.preise);
    if (b.verlauf) teile << sprache::t_n("{n} Verlaufspunkt übernommen", "{n} Verlaufspunkte übernommen", b.verlauf);
    if (b.einstellungen) teile << sprache::t_n("{n} Einstellung", "{n} Einstellungen", b.einstellungen);
    // Records and keys the import passed over for safety are named, not silently dropped.
    if (b.adresse_abgelehnt) teile << t("{n} ohne Webadresse übersprungen", {{u"n", zahl(b.adresse_abgelehnt)}});
    if (b.einstellungen_ausgelassen)
        teile << sprache::t_n("{n} Einstellung dieses Computers beibehalten", "{n} Einstellungen dieses Computers beibehalten",
                              b.einstellungen_ausgelassen);
    return teile.join(QStringLiteral(", ")) + u'.';
}

void PaketImportDialog::vorschau_aufbauen() {
    if (laeuft_) return;
    const fenster::Sanduhr sanduhr;
    const basis::Json leer = basis::Json::array();
    const basis::Json& daten = paket.daten;
    const basis::Json& artikel =
        daten.is_object() && daten.contains("artikel") && daten.at("artikel").is_array() ? daten.at("artikel") : leer;
    const Einspieloptionen o = optionen();
    const QStringList namen = db.profilnamen();
    const QSet<QString> profile(namen.begin(), namen.end());

    tabelle->setUpdatesEnabled(false);
    tabelle->setRowCount(0);
    tabelle->setRowCount(int(artikel.size()));
    neu_ = 0;
    ueberschreiben_ = 0;
    int vorhanden = 0;
    int abgelehnt = 0;
    int zeile = 0;
    fehlerhaft_ = 0;
    for (const basis::Json& satz : artikel) {
        Zuordnung z;
        std::optional<QString> fehler;
        try {
            z = zuordnen(db, satz, o, profile);
        } catch (const basis::Eingabefehler& f) {
            // The import stops at such a record with this very message: say so now.
            fehler = f.meldung();
        }
        if (fehler) {
            ++fehlerhaft_;
        } else {
            switch (z.urteil) {
                case Urteil::neu: ++neu_; break;
                case Urteil::ueberschreiben: ++ueberschreiben_; break;
                case Urteil::vorhanden: ++vorhanden; break;
                case Urteil::adresse_abgelehnt: ++abgelehnt; break;
                case Urteil::unvollstaendig: break;
            }
        }
        // Everything here comes from the package: items show it as plain text.
        const QString zellen[] = {
            basis::trimmen(basis::json_feld_text(satz, "eigene_nummer")),
            text_oder_strich(basis::json_feld_text(satz, "bezeichnung")),
            text_oder_strich(basis::json_feld_text(satz, "bereich")),
            // An address the import refuses names no retailer.
            !fehler && z.urteil == Urteil::adresse_abgelehnt
                ? STRICH
                : text_oder_strich(basis::trimmen(db::domain_von(basis::json_feld_text(satz, "url")))),
            felder_text(satz),
            fehler ? t("fehlerhaft") : status_text(z.urteil),
        };
        for (int spalte = 0; spalte < int(std::size(zellen)); ++spalte) {
            auto* item = new QTableWidgetItem(zellen[spalte]);
            if (spalte == SPALTE_STATUS) {
                if (fehler) {
                    item->setForeground(QColor(Qt::red));
                    item->setToolTip(theme::fremdtext_tooltip(*fehler));
                } else if (uebersprungen(z.urteil)) {
                    item->setForeground(QColor(Qt::gray));
                }
            }
            tabelle->setItem(zeile, spalte, item);
        }
        ++zeile;
    }
    tabelle->resizeColumnsToContents();
    tabelle->horizontalHeader()->setSectionResizeMode(SPALTE_BEZEICHNUNG, QHeaderView::Stretch);
    tabelle->setUpdatesEnabled(true);

    // Each record is one retailer's source: new or present is decided per source, and every
    // count of the line names that unit.
    QString text = t("{neu}, {vorhanden} bereits vorhanden.",
                     {{u"neu", sprache::t_n("{n} neue Händlerquelle", "{n} neue Händlerquellen", neu_)},
                      {u"vorhanden", basis::ganz_anzeige(ueberschreiben_ + vorhanden)}}) +
                   u' ' + (o.aktualisieren ? t("Vorhandene werden überschrieben.") : t("Vorhandene bleiben unverändert."));
    if (abgelehnt)
        text += u' ' + sprache::t_n("{n} Händlerquelle ohne Webadresse wird übersprungen.",
                                    "{n} Händlerquellen ohne Webadresse werden übersprungen.", abgelehnt);
    if (fehlerhaft_)
        text += u' ' + sprache::t_n("{n} Händlerquelle ist fehlerhaft, so kann das Paket nicht übernommen werden.",
                                    "{n} Händlerquellen sind fehlerhaft, so kann das Paket nicht übernommen werden.",
                                    fehlerhaft_);
    status->setText(text);
    knopf_pruefen();
}

void PaketImportDialog::bedienbar(bool an) {
    for (QWidget* w : std::initializer_list<QWidget*>{opt_aktualisieren, profilwahl, btn_abbrechen}) w->setEnabled(an);
    opt_vorlagen->setEnabled(an && vorlagen_frei_);
    opt_preise->setEnabled(an && preise_frei_);
    opt_einstellungen->setEnabled(an && einstellungen_frei_);
}

void PaketImportDialog::fortschritt_zeigen(size_t erledigt, size_t gesamt) {
    // A step per percent: a package of 100,000 sources repaints a hundred times, not 100,000.
    const int schritt = gesamt ? int(erledigt * 100 / gesamt) : 100;
    if (schritt == gezeigt_) return;
    gezeigt_ = schritt;
    fortschritt->setRange(0, 100);
    fortschritt->setValue(schritt);
    // The unit the preview counts: each record is one retailer source.
    status->setText(t("Händlerquelle {n} von {gesamt} wird übernommen …",
                      {{u"n", basis::ganz_anzeige(erledigt)}, {u"gesamt", basis::ganz_anzeige(gesamt)}}));
    // The import holds the GUI thread and the connection: the window is painted now, without
    // handing control to the event loop, so nothing else can act or write in between.
    statusfeld->repaint();
    emit fortschritt_gezeigt(int(erledigt), int(gesamt));
}

void PaketImportDialog::uebernehmen() {
    if (laeuft_) return;
    const Einspieloptionen o = optionen();
    const QString vorher = status->text();
    laeuft_ = true;
    gezeigt_ = -1;
    btn_ok->setEnabled(false);
    bedienbar(false);
    fortschritt->setValue(0);
    fortschritt->setVisible(true);
    // Also when the import fails: the window is as it was, with its options.
    struct Zurueck {
        PaketImportDialog* d;
        QString text;
        ~Zurueck() {
            d->laeuft_ = false;
            d->fortschritt->setVisible(false);
            d->status->setText(text);
            d->bedienbar(true);
            d->knopf_pruefen();
        }
    } zurueck{this, vorher};
    Bericht bericht;
    {
        const fenster::Sanduhr sanduhr;
        bericht = einspielen(db, paket, o, [this](size_t erledigt, size_t gesamt) { fortschritt_zeigen(erledigt, gesamt); });
    }
    uebernommen = bericht.neu + bericht.aktualisiert;
    ergebnis_text = ergebnis_zeile(bericht);
    if (!bericht.profile.isEmpty())
        rueckfrage::information(
            this, t("Neue Profile angelegt"),
            t("Folgende Markt-Profile wurden angelegt und sind noch leer:") + QStringLiteral("\n\n  ") +
                bericht.profile.join(QStringLiteral("\n  ")) +
                t("\n\nBitte über „Händler öffnen“ das jeweilige Profil auswählen, beim Händler anmelden und den Markt "
                  "wählen. Erst danach liefern diese Artikel Werte."));
    accept();
}

}  // namespace paket
