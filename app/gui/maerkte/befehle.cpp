// The commands of the market profiles dialog: open a retailer in a profile, copy a profile
// into a new one, rename, annotate, delete.
#include "maerkte/profiledialog.h"

#include "basis/text.h"
#include "basis/titelschrift.h"
#include "browser/kopieren.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace maerkte {

using sprache::t;
using sprache::t_n;

namespace {

// Profile that sources without a profile entry belong to. It is the copy source when nothing is
// selected, and umbenennen and loeschen return early for it.
const QString STANDARD = QStringLiteral("Standard");

// Nullopt ends the calling command with nothing changed. An empty string is still an answer, and
// each caller judges it: anlegen and umbenennen stop there, notiz_aendern takes it as a cleared
// note.
std::optional<QString> eingabe(QWidget* eltern, const QString& titel, const QString& beschriftung,
                               const QString& vorgabe) {
    rueckfrage::Eingabe e;
    e.titel = titel;
    e.beschriftung = beschriftung;
    e.vorgabe = vorgabe;
    return rueckfrage::dienst().text_eingabe(eltern, e);
}

}  // namespace

void ProfileDialog::anmelden() {
    if (_gesperrt) return;
    const std::optional<QString> name = _gewaehltes_profil();
    if (!name || !_shop_oeffnen) return;
    // The chooser's entry 0 stands for "no retailer": it carries no domain, so the empty string
    // read here leads to the hint instead of an opened shop.
    const QString domain = haendlerwahl->currentData().toString();
    if (domain.isEmpty()) {
        status->setText(t("Bitte zuerst neben dem Knopf einen Händler auswählen."));
        return;
    }
    QString start_url;
    // The first source of this domain with a non-blank address gives the start page. The lookup
    // goes by domain alone, so that source may belong to another profile than the selected one.
    for (const db::Zeile& artikel : db.artikel_mit_domain(domain)) {
        const QString url = basis::trimmen(db::als_text(artikel[u"url"]));
        if (!url.isEmpty()) {
            start_url = url;
            break;
        }
    }
    if (start_url.isEmpty()) start_url = QStringLiteral("https://www.") + domain + QStringLiteral("/");
    _shop_oeffnen(*name, start_url);
    // What the visit leaves behind can change the state and access columns, so the table is read
    // again; this also refreshes the content box and the status line.
    tabelle_laden();
}

void ProfileDialog::anlegen() {
    if (_gesperrt) return;
    // Without a selection the state of "Standard" is copied.
    const QString quelle = _gewaehltes_profil().value_or(STANDARD);
    const QString domain = haendlerwahl->currentData().toString();
    // Only the part before the first dot goes into the suggestion: for "laden.example" that is
    // "laden", put into title case.
    const QString vorschlag = domain.isEmpty() ? QStringLiteral("Neuer Markt \u2013 in Prüfung")
                                               : basis::titelschrift(domain.section(QLatin1Char('.'), 0, 0)) +
                                                     QStringLiteral(" \u2013 neuer Markt");
    const std::optional<QString> antwort =
        eingabe(this, t("Anderen Markt sicher testen"),
                t("Der Zustand von „{quelle}“ wird kopiert. In der Kopie können Sie Standorte durchprobieren, ohne den "
                  "bisherigen Markt zu verändern. Der Arbeitsname lässt sich später umbenennen.\n\nName:",
                  {{u"quelle", quelle}}),
                vorschlag);
    if (!antwort) return;
    const QString neu = basis::trimmen(*antwort);
    if (neu.isEmpty()) return;

    // Record and folder map together, so the copy below writes into the new profile's own folder.
    const auto [angelegt, meldung] = browser::profil_anlegen(db, neu);
    if (!angelegt) {
        rueckfrage::information(this, t("Nicht angelegt"), meldung);
        return;
    }

    // The copy waits for the engine in nested event loops: no second command may start
    // meanwhile, and the dialog may not close under it.
    QPointer<ProfileDialog> selbst(this);
    _sperren(true);
    std::pair<bool, QString> kopie;
    try {
        kopie = browser::profilzustand_kopieren(quelle, neu);
    } catch (...) {
        if (selbst) selbst->_sperren(false);
        // Has to follow the unlocking: _auswahl_geaendert leaves the buttons untouched while
        // _gesperrt is set. The pointer is asked again before each call because the dialog may
        // have gone during the wait.
        if (selbst) selbst->_auswahl_geaendert();
        throw;
    }
    // With the dialog destroyed, `this` is dangling, so nothing below may run, not even the
    // unlocking.
    if (!selbst) return;
    _sperren(false);

    // The new record exists whatever the copy reported, so the change is noted without asking
    // kopie.first; the copy's own message reaches the user through the status line.
    geaendert = true;
    tabelle_laden();
    // tabelle_laden brings back the earlier selection, which is the source profile, so the new row
    // has to be looked up by its name.
    for (int zeile = 0; zeile < tabelle->rowCount(); ++zeile) {
        const QTableWidgetItem* item = tabelle->item(zeile, 0);
        if (item && item->data(Qt::UserRole).toString() == neu) {
            tabelle->setCurrentCell(zeile, 0);
            break;
        }
    }
    // Written last, because tabelle_laden ends in _auswahl_geaendert, which puts its own text into
    // the status line.
    status->setText(meldung + QLatin1Char(' ') + kopie.second + QLatin1Char(' ') +
                    // The button by its own caption, so the hint names it as shown.
                    t("Der neue Eintrag ist ausgewählt: jetzt „{knopf}“ drücken. Dort kann der andere Standort "
                      "gefahrlos gesucht werden; „{quelle}“ bleibt unverändert.",
                      {{u"knopf", btn_anmelden->text()}, {u"quelle", quelle}}));
}

void ProfileDialog::umbenennen() {
    if (_gesperrt) return;
    const std::optional<QString> alt = _gewaehltes_profil();
    if (!alt || *alt == STANDARD) return;
    const std::optional<QString> antwort = eingabe(this, t("Umbenennen"), t("Neuer Name:"), *alt);
    if (!antwort) return;
    const QString neu = basis::trimmen(*antwort);
    // An unchanged name ends quietly; passed on, it would collide with the profile's own record.
    if (neu.isEmpty() || neu == *alt) return;
    // Record, sources, registry entries and folder map move together; the folder stays.
    if (!browser::profil_umbenennen(db, *alt, neu)) {
        rueckfrage::information(this, t("Name nicht möglich"), t("Der Name ist leer oder schon vergeben."));
        return;
    }
    geaendert = true;
    tabelle_laden();
    status->setText(t("Heißt jetzt „{name}“. Die Anmeldung bleibt erhalten.", {{u"name", neu}}));
}

void ProfileDialog::notiz_aendern() {
    if (_gesperrt) return;
    const std::optional<QString> name = _gewaehltes_profil();
    if (!name) return;
    // The stored text is needed twice: shown as the default, and handed to
    // profilnotiz_gespeichert, which compares the answer with it.
    QString notiz;
    for (const db::Zeile& p : db.profile())
        if (db::als_text(p[u"name"]) == *name) {
            notiz = db::als_text(p[u"beschreibung"]);
            break;
        }
    const std::optional<QString> antwort =
        eingabe(this, t("Notiz"), t("Kurze Notiz zu diesem Eintrag – etwa Kundennummer oder Markt:"),
                profilnotiz_gezeigt(notiz));
    if (!antwort) return;
    // An emptied field clears the note, so unlike a name an empty answer is not refused here.
    db.profil_notiz_setzen(*name, profilnotiz_gespeichert(basis::trimmen(*antwort), notiz));
    geaendert = true;
    tabelle_laden();
}

void ProfileDialog::loeschen() {
    if (_gesperrt) return;
    const std::optional<QString> name = _gewaehltes_profil();
    if (!name || *name == STANDARD) return;
    // Counts sources, not retailers: three addresses at one shop give 3. They have to be counted
    // before the deletion, since the question names how many will move to "Standard".
    const qint64 anzahl = profiladressen(db, *name).size();
    QString text = t("„{name}“ löschen?", {{u"name", *name}}) + QStringLiteral("\n\n");
    if (anzahl != 0)
        text += sprache::t_n("{n} Quelle läuft danach über „Standard“ und wird im dortigen Zustand abgefragt.",
                             "{n} Quellen laufen danach über „Standard“ und werden im dortigen Zustand abgefragt.", anzahl) +
                QStringLiteral("\n\n");
    text += t("Die hinterlegte Anmeldung geht dabei verloren.");
    if (rueckfrage::frage(this, t("Eintrag löschen"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    // A refused deletion leaves geaendert as it was, but its message is shown just the same, after
    // the reload so that it is not overwritten.
    const auto [ok, meldung] = db.profil_loeschen(*name);
    if (ok) geaendert = true;
    tabelle_laden();
    status->setText(meldung);
}

}  // namespace maerkte
