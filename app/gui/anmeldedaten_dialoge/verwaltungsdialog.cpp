/*
 * Lists the stored web logins in a table and lets the user edit one, delete one or delete them
 * all. Each row carries its complete record as item data in its first cell, and the edit and
 * delete handlers work from that record, not from the visible text. The deletions that were
 * attempted, and each closed edit dialog, end in _laden(), which reads the store again and
 * rebuilds the table, the status line and the button states. The table is therefore only a
 * snapshot, and an entry may have vanished from the store by the time it is acted on.
 */
#include "anmeldedaten_dialoge/verwaltungsdialog.h"

#include "anmeldedaten/anmeldedaten.h"
#include "anmeldedaten_dialoge/anmeldedialog.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QVariantMap>

#include <optional>

using sprache::t;

namespace anmeldedaten_dialoge {

namespace {

// A listed login as the row's item data: every key of the record (never a password), with the
// key the entry is stored under.
QVariantMap als_daten(const anmeldedaten::Anmeldung& a) {
    // The names used here must match those in aus_daten(): a key missing from a QVariantMap reads
    // back as empty text without any error, and the deletion would then get an incomplete record.
    return {{QStringLiteral("profil_id"), a.profil_id},
            {QStringLiteral("host"), a.host},
            {QStringLiteral("benutzer"), a.benutzer},
            {QStringLiteral("ziel"), a.schluessel.ziel},
            {QStringLiteral("schluessel_profil"), a.schluessel.profil},
            {QStringLiteral("schluessel_host"), a.schluessel.host}};
}

// Reverses als_daten() so that a row can be passed to eintrag_loeschen(). The password is not part
// of the row data and stays at its default.
anmeldedaten::Anmeldung aus_daten(const QVariantMap& d) {
    anmeldedaten::Anmeldung a;
    a.profil_id = d.value(QStringLiteral("profil_id")).toString();
    a.host = d.value(QStringLiteral("host")).toString();
    a.benutzer = d.value(QStringLiteral("benutzer")).toString();
    a.schluessel.ziel = d.value(QStringLiteral("ziel")).toString();
    a.schluessel.profil = d.value(QStringLiteral("schluessel_profil")).toString();
    a.schluessel.host = d.value(QStringLiteral("schluessel_host")).toString();
    return a;
}

}  // namespace

// Maps each profile's folder name, which is the key its logins are stored under, to its display
// name. If a folder occurred twice, the later row would win.
QHash<QString, QString> profilnamen_von(db::Datenbank& datenbank) {
    QHash<QString, QString> namen;
    for (const db::Zeile& z : datenbank.profile())
        namen.insert(db::als_text(z.wert(QStringLiteral("ordner"))), db::als_text(z.wert(QStringLiteral("name"))));
    return namen;
}

VerwaltungDialog::VerwaltungDialog(const QHash<QString, QString>& profilnamen, QWidget* parent,
                                   bool bearbeiten_erlaubt)
    : QDialog(parent), profilnamen_(profilnamen), bearbeiten_erlaubt_(bearbeiten_erlaubt) {
    setWindowTitle(t("Gespeicherte Web-Anmeldedaten"));
    resize(720, 430);

    auto* aussen = new QVBoxLayout(this);
    auto* hinweis = new QLabel(
        t("Kennwörter werden niemals angezeigt. Diese Liste stammt direkt aus dem {speicher} und ist nicht "
          "Teil der Kelvaro-Datenbank oder einer Sicherung.",
          {{u"speicher", speichername()}}),
        this);
    hinweis->setObjectName(QStringLiteral("hinweis"));
    hinweis->setTextFormat(Qt::PlainText);
    hinweis->setWordWrap(true);
    aussen->addWidget(hinweis);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    aussen->addWidget(status_);

    // Starts without rows; _laden() sets their number. Column 0 also holds the row's record, so
    // aktueller_eintrag() depends on the profile staying in that column.
    tabelle_ = new QTableWidget(0, 3, this);
    tabelle_->setHorizontalHeaderLabels({t("Markt / Profil"), t("Login-Domain"), t("Benutzername / E-Mail")});
    tabelle_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle_->verticalHeader()->setVisible(false);
    tabelle_->horizontalHeader()->setStretchLastSection(true);
    aussen->addWidget(tabelle_, 1);

    auto* aktionen = new QHBoxLayout;
    bearbeiten_ = new QPushButton(t("Bearbeiten …"), this);
    bearbeiten_->setToolTip(
        t("Zum Bearbeiten muss die sichere Speicherung unter Einstellungen → Erweitert erlaubt sein."));
    entfernen_ = new QPushButton(t("Ausgewählten Zugang löschen"), this);
    alle_ = new QPushButton(t("Alle gespeicherten Zugänge löschen"), this);
    aktionen->addWidget(bearbeiten_);
    aktionen->addWidget(entfernen_);
    aktionen->addWidget(alle_);
    aussen->addLayout(aktionen);

    auto* unten = new QHBoxLayout;
    auto* aktualisieren = new QPushButton(t("Aktualisieren"), this);
    auto* schliessen = new QPushButton(t("Schließen"), this);
    aktualisieren->setObjectName(QStringLiteral("aktualisieren"));
    schliessen->setObjectName(QStringLiteral("schliessen"));
    // Enter in the table must not close the dialog.
    aktualisieren->setAutoDefault(false);
    schliessen->setAutoDefault(false);
    // Push buttons in a QDialog are auto-default unless told otherwise. If one of these kept that
    // setting, Enter could press it and start an edit or a deletion.
    for (QPushButton* k : {bearbeiten_, entfernen_, alle_}) k->setAutoDefault(false);
    unten->addWidget(aktualisieren);
    unten->addStretch(1);
    unten->addWidget(schliessen);
    aussen->addLayout(unten);

    connect(bearbeiten_, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("VerwaltungDialog._ausgewaehlt_bearbeiten",
                                             [this] { _ausgewaehlt_bearbeiten(); }));
    connect(entfernen_, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("VerwaltungDialog._ausgewaehlt_loeschen",
                                             [this] { _ausgewaehlt_loeschen(); }));
    connect(alle_, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("VerwaltungDialog._alle_loeschen", [this] { _alle_loeschen(); }));
    connect(aktualisieren, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("VerwaltungDialog._laden", [this] { _laden(); }));
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(tabelle_, &QTableWidget::itemSelectionChanged, this, [this] { _auswahl_aktualisieren(); });

    // Comes last because it writes to the status line and the table and switches the action
    // buttons, which must all exist by then. A read error is reported from here, before the dialog
    // is shown.
    _laden();
}

// Falls back to the id for a login whose profile is not in the map. With only "p1" mapped to
// "Markt A", "p1" gives "Markt A" and "p2" gives "p2".
QString VerwaltungDialog::anzeigename(const QString& profil_id) const {
    const auto it = profilnamen_.constFind(profil_id);
    return it != profilnamen_.cend() ? *it : profil_id;
}

// Reads the store anew and replaces everything shown. After a read error the table is emptied too,
// so no outdated row remains that could be edited or deleted.
void VerwaltungDialog::_laden() {
    QString fehlertext;
    std::vector<anmeldedaten::Anmeldung> liste;
    try {
        liste = anmeldedaten::auflisten();
    } catch (const basis::Fehler& f) {
        rueckfrage::warnung(this, t("Anmeldedaten nicht lesbar"), f.meldung());
        fehlertext = t("Die gespeicherten Login-Daten konnten nicht gelesen werden. Bitte erneut aktualisieren.");
        liste.clear();
    }

    // The error is tested first because the list is empty in that case as well; the other way
    // round, a failed read would be reported as "nothing stored yet".
    if (!fehlertext.isEmpty())
        status_->setText(fehlertext);
    else if (!liste.empty())
        status_->setText(sprache::t_n("{n} gespeicherter Web-Zugang. Angezeigt werden nur ausdrücklich gespeicherte "
                                      "Benutzernamen und Login-Domains, nicht angemeldete Browser-Sitzungen.",
                                      "{n} gespeicherte Web-Zugänge. Angezeigt werden nur ausdrücklich gespeicherte "
                                      "Benutzernamen und Login-Domains, nicht angemeldete Browser-Sitzungen.",
                                      qint64(liste.size())));
    else
        status_->setText(
            t("Noch keine Login-Daten gespeichert. Eine Anmeldung auf der Händlerseite speichert nur die Sitzung. "
              "Unter Einstellungen → Erweitert die Speicherung erlauben; dann im Händlerfenster das Marktprofil "
              "und die tatsächliche Anmeldeseite öffnen und „Login-Daten speichern …“ verwenden."));

    // Surplus rows disappear here together with their items. In the remaining rows setItem() takes
    // ownership of the new item and deletes the one it replaces.
    tabelle_->setRowCount(static_cast<int>(liste.size()));
    for (int i = 0; i < static_cast<int>(liste.size()); ++i) {
        const anmeldedaten::Anmeldung& a = liste[static_cast<std::size_t>(i)];
        auto* profil = new QTableWidgetItem(anzeigename(a.profil_id));
        // The whole record goes into the first cell, because the visible text is not enough to
        // find the entry again: column 0 may show a display name in place of the profile id.
        profil->setData(Qt::UserRole, als_daten(a));
        tabelle_->setItem(i, 0, profil);
        tabelle_->setItem(i, 1, new QTableWidgetItem(a.host));
        tabelle_->setItem(i, 2, new QTableWidgetItem(a.benutzer));
    }
    tabelle_->resizeColumnsToContents();
    alle_->setEnabled(!liste.empty());
    // Called directly, since refilling the rows need not change the selection and so need not
    // raise itemSelectionChanged.
    _auswahl_aktualisieren();
}

// The buttons follow the selection, whereas the handlers read the current row. A row can be
// current without being selected, and then both buttons are off. Editing also needs the permission
// given to the constructor; deleting does not.
void VerwaltungDialog::_auswahl_aktualisieren() {
    const bool gewaehlt = !tabelle_->selectedItems().isEmpty();
    bearbeiten_->setEnabled(gewaehlt && bearbeiten_erlaubt_);
    entfernen_->setEnabled(gewaehlt);
}

namespace {

// The record of the table's current row, nullopt without one.
std::optional<QVariantMap> aktueller_eintrag(const QTableWidget* tabelle) {
    // currentRow() is -1 when no cell is current, for example in an empty table.
    const int zeile = tabelle->currentRow();
    if (zeile < 0) return std::nullopt;
    const QTableWidgetItem* item = tabelle->item(zeile, 0);
    if (!item) return std::nullopt;
    const QVariant daten = item->data(Qt::UserRole);
    if (!daten.isValid()) return std::nullopt;
    return daten.toMap();
}

}  // namespace

void VerwaltungDialog::_ausgewaehlt_bearbeiten() {
    // Repeats the condition that disables the button, so the permission holds however this method
    // is called.
    if (!bearbeiten_erlaubt_) return;
    const auto eintrag = aktueller_eintrag(tabelle_);
    if (!eintrag) return;
    const QString profil_id = eintrag->value(QStringLiteral("profil_id")).toString();
    {
        // The inner block destroys the dialog, and with it overwrites its copy of the stored
        // password, before the list is reloaded. The dialog looks the login up again by profile id
        // and host, as the row holds no password.
        AnmeldedatenDialog dialog(profil_id, anzeigename(profil_id), eintrag->value(QStringLiteral("host")).toString(),
                                  this);
        dialog.exec();
    }
    // Runs whatever the result of the dialog was: even a cancelled one may follow a change made
    // elsewhere.
    _laden();
}

void VerwaltungDialog::_ausgewaehlt_loeschen() {
    const auto eintrag = aktueller_eintrag(tabelle_);
    if (!eintrag) return;
    if (rueckfrage::frage(this, t("Gespeicherten Zugang löschen"), t("Diesen gespeicherten Web-Zugang wirklich löschen?"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    bool geloescht = false;
    try {
        // The record, including the key the entry is stored under, is rebuilt from the row, so the
        // deletion does not depend on the display name. An exception means the deletion failed,
        // whereas false means there was nothing left to delete.
        geloescht = anmeldedaten::eintrag_loeschen(aus_daten(*eintrag));
    } catch (const basis::Fehler& f) {
        rueckfrage::warnung(this, t("Löschen fehlgeschlagen"), f.meldung());
        return;
    }
    if (!geloescht)
        // Removed elsewhere meanwhile: say so rather than let the vanished row look deleted here.
        rueckfrage::information(this, t("Gespeicherten Zugang löschen"),
                                t("Dieser Zugang war nicht mehr gespeichert."));
    _laden();
}

// Works on a fresh list rather than on the table, so logins saved since the last refresh are
// included. Those saved while the question is open are not, because the list was read before it.
void VerwaltungDialog::_alle_loeschen() {
    std::vector<anmeldedaten::Anmeldung> liste;
    try {
        liste = anmeldedaten::auflisten();
    } catch (const basis::Fehler& f) {
        rueckfrage::warnung(this, t("Anmeldedaten nicht lesbar"), f.meldung());
        return;
    }
    if (liste.empty()) return;
    if (rueckfrage::frage(this, t("Alle gespeicherten Zugänge löschen"),
                          t("Alle von Kelvaro im {speicher} gespeicherten Web-Zugänge löschen?", {{u"speicher", speichername()}}),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    try {
        // The first exception ends the loop: if the second of three entries fails, the first is
        // gone and the third was not tried. An entry that had already vanished is passed over
        // without a message.
        for (const anmeldedaten::Anmeldung& a : liste) anmeldedaten::eintrag_loeschen(a);
    } catch (const basis::Fehler& f) {
        rueckfrage::warnung(this, t("Löschen fehlgeschlagen"), f.meldung());
    }
    // Also needed after a failure, so that the table shows what a partly finished run has left.
    _laden();
}

}  // namespace anmeldedaten_dialoge
