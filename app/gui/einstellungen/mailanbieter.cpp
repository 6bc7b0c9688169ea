// The mail block kept consistent while the user types: the provider recognised from the
// address fills server, port and security; port and security stay paired; the password hint
// and its help page follow the provider. Nothing here is stored.
#include "einstellungen/einstellungen.h"

#include "basis/fehler.h"
#include "basis/fremdhosts.h"
#include "basis/text.h"
#include "benachrichtigungen/mail_einstellungen.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace einstellungen {

using sprache::t;

namespace {

// A missing key or a value that is no string gives an empty QString, so callers can pass the
// result on without checking. The is_string test comes before get because get would throw on
// another type.
QString feld(const basis::Json& anbieter, const char* name) {
    const auto it = anbieter.find(name);
    return it != anbieter.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Sets the flag while `aendern` runs, and clears it also when `aendern` throws.
template <typename F>
void gekoppelt(bool& flag, F aendern) {
    // setValue and setCurrentIndex emit their signals synchronously, so the coupling slots run
    // while the flag is true and return at once. The flag ends as false, not as its former value,
    // so calls must not be nested. If it stayed true after an exception, port and security would
    // no longer follow each other.
    flag = true;
    try {
        aendern();
    } catch (...) {
        flag = false;
        throw;
    }
    flag = false;
}

// An empty `adresse` means that there is no help page, and the help button is then hidden.
struct Hilfe {
    QString text;
    QString adresse;
};

// The hint and help page of a provider's help key; the general hint for any other key.
Hilfe hilfe_fuer(const QString& schluessel) {
    if (schluessel == QLatin1String("gmail"))
        return {t("Gmail verlangt ein App-Passwort mit 16 Zeichen: Schalten Sie zuerst in Ihrem Google-Konto die "
                  "Bestätigung in zwei Schritten ein, erstellen Sie dann ein App-Passwort für Kelvaro und tragen Sie "
                  "dieses hier ein, nicht das normale Passwort des Kontos."),
                basis::fremdhosts::HILFE_GMAIL};
    if (schluessel == QLatin1String("icloud"))
        return {t("iCloud Mail verlangt ein app-spezifisches Passwort: Erstellen Sie es in Ihrem Apple-Account und "
                  "tragen Sie es hier statt des normalen Passworts ein."),
                basis::fremdhosts::HILFE_ICLOUD};
    if (schluessel == QLatin1String("gmx"))
        return {t("Verwenden Sie das Passwort Ihres GMX-Postfachs. Schalten Sie vorher in den GMX-Einstellungen den "
                  "Zugriff für E-Mail-Programme (POP3/IMAP) ein."),
                basis::fremdhosts::HILFE_GMX};
    if (schluessel == QLatin1String("webde"))
        return {t("Verwenden Sie das Passwort Ihres WEB.DE-Postfachs. Schalten Sie vorher in den WEB.DE-Einstellungen "
                  "den Zugriff für E-Mail-Programme (POP3/IMAP) ein."),
                basis::fremdhosts::HILFE_WEBDE};
    // Reached for an unknown help key and also for the empty key passed when no provider was
    // recognised.
    return {t("Verwenden Sie das SMTP-Kennwort Ihres Anbieters. Manche Anbieter verlangen dafür ein eigenes "
              "App-Passwort oder eine Freigabe für E-Mail-Programme."),
            QString()};
}

}  // namespace

// Needs the mail controls to exist already, and must run once for each dialog: a second call would
// connect every slot twice.
void EinstellungenDialog::_mail_verbinden() {
    connect(btn_mail_erkennen, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("SMTP erkennen", [this] { _mail_automatisch_erkennen(true); }));
    connect(btn_mail_hilfe, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Kennwort-Anleitung", [this] { _mail_hilfe_oeffnen(); }));
    // One handler serves both address fields, because _mail_adresse reads both. editingFinished
    // comes on Return or loss of focus, not on each key, so a half-typed address is not looked up.
    auto geaendert = basis::geschuetzt_ohne_argumente("Mail-Adresse", [this] { _mail_adresse_geaendert(); });
    connect(mail_benutzer, &QLineEdit::editingFinished, this, geaendert);
    connect(mail_absender, &QLineEdit::editingFinished, this, geaendert);
    connect(mail_sicherheit, &QComboBox::currentIndexChanged, this,
            basis::geschuetzt_als("Mail-Sicherheit", [this](int i) { _mail_sicherheit_gewechselt(i); }));
    connect(mail_port, &QSpinBox::valueChanged, this,
            basis::geschuetzt_als("Mail-Port", [this](int port) { _mail_port_gewechselt(port); }));
    _mail_kopplung_aktiv = false;
    _mail_hilfe_url.clear();
    // No signal has fired yet at this point, so the hint and its button get their first state
    // here.
    _mail_hilfe_aktualisieren();
}

QString EinstellungenDialog::_mail_adresse() const {
    // The sender wins over the login name, and a text counts only with exactly one "@". With the
    // sender left empty and the login "a@b", the login is returned; "a" or "a@b@c" is skipped. An
    // empty result means that neither field holds an address.
    for (const QLineEdit* f : {mail_absender, mail_benutzer}) {
        const QString text = basis::trimmen(f->text());
        if (text.count(QLatin1Char('@')) == 1) return text;
    }
    return QString();
}

// The quiet path: it fills the server data only while the server field is empty, and it shows no
// message box.
void EinstellungenDialog::_mail_adresse_geaendert() { _mail_automatisch_erkennen(false); }

void EinstellungenDialog::_mail_automatisch_erkennen(bool ausdruecklich) {
    const QString adresse = _mail_adresse();
    const auto anbieter = benachrichtigungen::smtp_anbieter(adresse);
    if (!anbieter) {
        // The address may have just changed from a known provider to an unknown one, so the old
        // provider's hint must go even though no server data is touched.
        _mail_hilfe_aktualisieren();
        if (ausdruecklich)
            rueckfrage::information(this, t("SMTP automatisch erkennen"),
                                    t("Für diese E-Mail-Domain sind keine sicheren Standardwerte hinterlegt. Bitte "
                                      "verwenden Sie die Angaben Ihres E-Mail-Anbieters."));
        return;
    }
    // Leaving an address field must not overwrite a server the user entered, so only the button
    // replaces existing data. Server, port and security share this one condition and so come from
    // the same provider.
    if (ausdruecklich || basis::trimmen(mail_server->text()).isEmpty()) {
        // Without the flag the slots would correct the provider's values halfway through: with
        // port 587 set, choosing "ssl" would turn the port into 465.
        gekoppelt(_mail_kopplung_aktiv, [&] {
            mail_server->setText(feld(*anbieter, "server"));
            const auto port = anbieter->find("port");
            // A missing or non-integer port leaves the spin box as it is.
            if (port != anbieter->end() && port->is_number_integer()) mail_port->setValue(port->get<int>());
            const int i = mail_sicherheit->findData(feld(*anbieter, "sicherheit"));
            // findData gives -1 for a value the list does not hold; the current choice then stays,
            // instead of being cleared by index -1.
            if (i >= 0) mail_sicherheit->setCurrentIndex(i);
        });
        // setText does not emit editingFinished, so this does not start another recognition.
        if (basis::trimmen(mail_benutzer->text()).isEmpty()) mail_benutzer->setText(adresse);
    }
    // Runs even when the server data was kept, since the hint depends on the address and not on
    // the server field.
    _mail_hilfe_aktualisieren();
    if (ausdruecklich)
        rueckfrage::information(this, t("SMTP automatisch erkennen"),
                                t("Die SMTP-Einstellungen für {anbieter} wurden eingetragen.",
                                  {{u"anbieter", feld(*anbieter, "name")}}));
}

// Moves the port only if it is a standard port of another mode: 587 becomes 465 on choosing "ssl",
// while a custom port such as 2525 stays. The choice is read from the item's data, so the index
// argument is not needed.
void EinstellungenDialog::_mail_sicherheit_gewechselt(int) {
    if (_mail_kopplung_aktiv) return;
    const QString sicherheit = mail_sicherheit->currentData().toString();
    const int port = mail_port->value();
    int neu = port;
    if (sicherheit == QLatin1String("ssl") && (port == 25 || port == 587))
        neu = 465;
    else if (sicherheit == QLatin1String("starttls") && (port == 25 || port == 465))
        neu = 587;
    else if (sicherheit == QLatin1String("keine") && (port == 465 || port == 587))
        neu = 25;
    if (neu != port) gekoppelt(_mail_kopplung_aktiv, [&] { mail_port->setValue(neu); });
}

// The reverse direction knows only the two ports that imply encryption. Port 25 and custom ports
// leave the security choice alone, so entering 25 does not switch encryption off. With keyboard
// tracking on, the QSpinBox default, typing 587 also reports 5 and 58, which fall through to the
// return.
void EinstellungenDialog::_mail_port_gewechselt(int port) {
    if (_mail_kopplung_aktiv) return;
    QString sicherheit;
    if (port == 465)
        sicherheit = QStringLiteral("ssl");
    else if (port == 587)
        sicherheit = QStringLiteral("starttls");
    else
        return;
    const int i = mail_sicherheit->findData(sicherheit);
    if (i >= 0 && i != mail_sicherheit->currentIndex())
        gekoppelt(_mail_kopplung_aktiv, [&] { mail_sicherheit->setCurrentIndex(i); });
}

// Hint text, address and button visibility are set together, so the button is visible just when
// there is a page to open. The address fields are read again on each call, so callers need not
// pass anything.
void EinstellungenDialog::_mail_hilfe_aktualisieren() {
    const auto anbieter = benachrichtigungen::smtp_anbieter(_mail_adresse());
    const Hilfe hilfe = hilfe_fuer(anbieter ? feld(*anbieter, "hilfe") : QString());
    mail_kennwort_hilfe->setText(hilfe.text);
    _mail_hilfe_url = hilfe.adresse;
    btn_mail_hilfe->setVisible(!_mail_hilfe_url.isEmpty());
}

void EinstellungenDialog::_mail_hilfe_oeffnen() {
    // The address comes from the constants in hilfe_fuer, not from what was typed into the fields.
    if (!_mail_hilfe_url.isEmpty()) rueckfrage::web_oeffnen(_mail_hilfe_url);
}

}  // namespace einstellungen
