// The guard on the permission to store retailer web logins: switching it on needs a
// confirmed warning; switching it off is never asked about.
#include "einstellungen/einstellungen.h"

#include "anmeldedaten/anmeldedaten.h"
#include "anmeldedaten_dialoge/verwaltungsdialog.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace einstellungen {

using sprache::t;

void EinstellungenDialog::_web_anmeldedaten_laden() {
    const bool verfuegbar = anmeldedaten::verfuegbar();
    web_anmeldedaten->setText(t("Benutzername und Passwort im {speicher} speichern erlauben",
                                {{u"speicher", anmeldedaten::speichername()}}));
    web_anmeldedaten->setChecked(db && db->einstellung(QStringLiteral("web_anmeldedaten_aktiv"), QStringLiteral("0")) ==
                                           QLatin1String("1"));
    _web_anmeldedaten_anfangsstand = web_anmeldedaten->isChecked();
    web_anmeldedaten->setEnabled(verfuegbar);
    btn_anmeldedaten_verwalten->setEnabled(verfuegbar);
    connect(btn_anmeldedaten_verwalten, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("Anmeldedaten verwalten", [this] { _web_anmeldedaten_verwalten(); }));
    // Last, so that loading the state asks nothing.
    connect(web_anmeldedaten, &QCheckBox::toggled, this,
            basis::geschuetzt_als("Web-Anmeldedaten", [this](bool aktiv) { _web_anmeldedaten_umschalten(aktiv); }));
}

void EinstellungenDialog::_web_anmeldedaten_umschalten(bool aktiv) {
    if (!aktiv || _web_anmeldedaten_anfangsstand) return;
    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::warnung;
    m.titel = t("Sichere Anmeldedaten aktivieren");
    m.text = t("Diese Einstellung speichert künftig auf Ihren ausdrücklichen Befehl Händler-Benutzernamen und "
               "-Passwörter im {speicher}.",
               {{u"speicher", anmeldedaten::speichername()}});
    m.informativ = t("Aktivieren Sie sie nur auf Ihrem persönlichen Benutzerkonto und nur, wenn Ihr Arbeitgeber die "
                     "lokale Speicherung des betreffenden Händlerzugangs erlaubt. Die Daten werden nicht in "
                     "Kelvaro-Backups oder Exporte aufgenommen. Formulare werden nie automatisch abgesendet.") +
                   QStringLiteral("\n\n") + t("Möchten Sie die Funktion aktivieren?");
    m.eigene_knoepfe = {{t("Verstanden, aktivieren"), QMessageBox::AcceptRole},
                        {t("Nicht aktivieren"), QMessageBox::RejectRole}};
    m.eigene_vorgabe = 1;
    if (rueckfrage::dienst().meldung_wahl(this, m) == 0) return;
    const QSignalBlocker sperre(web_anmeldedaten);
    web_anmeldedaten->setChecked(false);
}

void EinstellungenDialog::_web_anmeldedaten_verwalten() {
    const auto namen = db ? anmeldedaten_dialoge::profilnamen_von(*db) : QHash<QString, QString>{};
    anmeldedaten_dialoge::VerwaltungDialog dialog(namen, this, web_anmeldedaten->isChecked());
    dialog.exec();
}

}  // namespace einstellungen
