/*
 * Builds a form around one profile and host, fills in a stored login if one can be read, and
 * passes saving and deleting to the anmeldedaten functions. The constructor reads the store once;
 * the handlers then work with that copy and with the cleaned key, so all calls address the same
 * entry. A failed store call leaves the dialog open with its input, while a finished one closes
 * it. The copied password is overwritten after a deletion that raised no error and again on
 * destruction.
 */
#include "anmeldedaten_dialoge/anmeldedialog.h"

#include "basis/fehler.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using sprache::t;

namespace anmeldedaten_dialoge {

namespace {

// Plain text is forced because a QLabel otherwise guesses the format: a profile named "<b>A</b>"
// would show as a bold A instead of its literal characters. The parent owns the returned label.
QLabel* textzeile(const QString& text, QWidget* eltern) {
    auto* l = new QLabel(text, eltern);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

}  // namespace

// Both key parts are cleaned before anything is shown or read, so the displayed host is exactly
// the one that laden(), speichern() and loeschen() receive.
AnmeldedatenDialog::AnmeldedatenDialog(const QString& profil_id, const QString& profilname,
                                       const QString& host, QWidget* parent)
    : QDialog(parent),
      profil_id_(anmeldedaten::_sauber(profil_id)),
      host_(anmeldedaten::host_normalisieren(host)) {
    setWindowTitle(t("Anmeldedaten sicher speichern"));
    setMinimumWidth(560);

    auto* aussen = new QVBoxLayout(this);

    auto* warnung = textzeile(
        t("⚠ WICHTIG: Das Passwort wird im {speicher} des aktuellen Benutzers gespeichert. Verwenden Sie "
          "diese Funktion nicht auf gemeinsam genutzten oder fremdverwalteten Rechnern und nur, wenn die "
          "Richtlinien Ihres Arbeitgebers dies erlauben.",
          {{u"speicher", speichername()}}),
        this);
    warnung->setObjectName(QStringLiteral("warnung"));
    warnung->setStyleSheet(
        QStringLiteral("font-weight: 700; padding: 10px; border: 2px solid #d97706; border-radius: 6px;"));
    aussen->addWidget(warnung);

    auto* erklaerung = textzeile(
        t("Kelvaro füllt die Daten ausschließlich für diese exakte Login-Domain und dieses Browserprofil ein. "
          "Das Formular wird niemals automatisch abgesendet; eine Zwei-Faktor-Anmeldung bleibt vollständig "
          "manuell. Wichtig: Die unten angezeigte Domain muss die tatsächliche Anmeldeseite sein. Falls Sie "
          "bereits auf einer Produktseite sind, abbrechen und zuerst die Anmeldeseite öffnen."),
        this);
    erklaerung->setObjectName(QStringLiteral("erklaerung"));
    aussen->addWidget(erklaerung);

    auto* formular = new QFormLayout;
    // The profile name and the host come from stored data and pages: plain text only.
    auto* profilzeile = textzeile(profilname.isEmpty() ? QStringLiteral("Standard") : profilname, this);
    profilzeile->setWordWrap(false);
    profilzeile->setObjectName(QStringLiteral("profilname"));
    auto* hostzeile = textzeile(host_.isEmpty() ? QStringLiteral("\u2014") : host_, this);
    hostzeile->setWordWrap(false);
    hostzeile->setObjectName(QStringLiteral("host"));
    benutzer_ = new QLineEdit(this);
    benutzer_->setObjectName(QStringLiteral("benutzer"));
    passwort_ = new QLineEdit(this);
    passwort_->setObjectName(QStringLiteral("passwort"));
    passwort_->setEchoMode(QLineEdit::Password);
    formular->addRow(t("Markt / Profil"), profilzeile);
    formular->addRow(t("Exakte Login-Domain"), hostzeile);
    formular->addRow(t("Benutzername / E-Mail"), benutzer_);
    formular->addRow(t("Passwort"), passwort_);
    aussen->addLayout(formular);

    // Pre-fill: a store that cannot be used or read, or an unusable profile or host, opens the
    // dialog as for a new login.
    try {
        // Must run before the hint and the delete button are set up below, since both depend on
        // whether a login was found.
        vorhanden_ = anmeldedaten::laden(profil_id_, host_);
    } catch (const basis::Fehler&) {
        vorhanden_.reset();
    }
    if (vorhanden_) {
        benutzer_->setText(vorhanden_->benutzer);
        // Only a hint is set, never the password itself, so an untouched field reads as empty and
        // _speichern() can tell "keep" from "replace".
        passwort_->setPlaceholderText(t("leer lassen = gespeichertes Passwort beibehalten"));
    }

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    knoepfe->button(QDialogButtonBox::Save)->setText(t("Sicher speichern"));
    knoepfe->button(QDialogButtonBox::Cancel)->setText(t("Abbrechen"));
    connect(knoepfe, &QDialogButtonBox::accepted, this,
            basis::geschuetzt_ohne_argumente("AnmeldedatenDialog._speichern", [this] { _speichern(); }));
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (vorhanden_) {
        // A button with DestructiveRole triggers neither accepted nor rejected of the box, so its
        // click needs a connection of its own. Without a stored login the pointer stays null.
        loeschknopf_ = knoepfe->addButton(t("Gespeicherten Zugang löschen"), QDialogButtonBox::DestructiveRole);
        loeschknopf_->setObjectName(QStringLiteral("loeschen"));
        connect(loeschknopf_, &QPushButton::clicked, this,
                basis::geschuetzt_ohne_argumente("AnmeldedatenDialog._loeschen", [this] { _loeschen(); }));
    }
    aussen->addWidget(knoepfe);
}

// Covers the ways of closing that do not pass through _loeschen(), such as cancelling or saving.
AnmeldedatenDialog::~AnmeldedatenDialog() { vorhanden_vergessen(); }

// May be called repeatedly. Only the password is emptied; vorhanden_ itself stays set, so
// hat_vorhanden() keeps its answer.
void AnmeldedatenDialog::vorhanden_vergessen() {
    if (!vorhanden_) return;
    // Do not leave the stored password lying in freed memory longer than needed.
    vorhanden_->passwort.fill(QChar(u'\0'));
    // Has to follow fill(), which overwrites the characters at their current length; after clear()
    // there would be none left to overwrite.
    vorhanden_->passwort.clear();
}

void AnmeldedatenDialog::_speichern() {
    QString kennwort = passwort_->text();
    // With "abc" stored, an empty field saves "abc" again, perhaps under a changed user name,
    // while "xyz" replaces it. With nothing stored, the empty text goes to speichern() as it is.
    if (kennwort.isEmpty() && vorhanden_) kennwort = vorhanden_->passwort;
    try {
        anmeldedaten::speichern(profil_id_, host_, benutzer_->text(), kennwort);
    } catch (const basis::Fehler& f) {
        // The store's texts never contain the password.
        rueckfrage::warnung(this, t("Anmeldedaten nicht gespeichert"), f.meldung());
        return;
    }
    passwort_->clear();
    // Set before accept(), because slots connected to the dialog's accepted or finished signal
    // already run inside that call.
    gespeichert_ = true;
    accept();
}

void AnmeldedatenDialog::_loeschen() {
    const auto antwort = rueckfrage::frage(
        this, t("Gespeicherten Zugang löschen"),
        t("Benutzername und Passwort für diese Login-Domain aus dem {speicher} löschen?", {{u"speicher", speichername()}}),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (antwort != QMessageBox::Yes) return;
    bool geloescht = false;
    try {
        geloescht = anmeldedaten::loeschen(profil_id_, host_);
    } catch (const basis::Fehler& f) {
        rueckfrage::warnung(this, t("Löschen fehlgeschlagen"), f.meldung());
        // Both passwords are still untouched here, so the open dialog can go on to save with an
        // empty field.
        return;
    }
    passwort_->clear();
    vorhanden_vergessen();
    if (!geloescht) {
        // The login was removed elsewhere meanwhile: nothing was deleted here, so the dialog
        // does not close as if it had been.
        rueckfrage::information(this, t("Gespeicherten Zugang löschen"),
                                t("Für dieses Profil und diese Login-Domain war kein Zugang mehr gespeichert."));
        reject();
        return;
    }
    accept();
}

}  // namespace anmeldedaten_dialoge
