#pragma once
// The modal dialog that saves, replaces or deletes the stored web login (user name and
// password) of one browser profile and one exact login host in the system's secret store.
//
//   anmeldedaten_dialoge::AnmeldedatenDialog dlg(ordner, profilname, host, this);
//   if (dlg.exec() == QDialog::Accepted && dlg.gespeichert()) ...  // saved; accepted
//                                                                  // without it: deleted
//
// A stored password is never shown: an existing login shows its user name, and an empty
// password field keeps the stored password. Store errors are shown with the store's own
// message and the dialog stays open for a correction.

#include "anmeldedaten/anmeldedaten.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace anmeldedaten_dialoge {

using anmeldedaten::speichername;

class AnmeldedatenDialog : public QDialog {
    Q_OBJECT

public:
    // `profil_id`: the profile's storage folder name (the key of its stored logins);
    // `profilname`: its display name, shown only; `host`: the login host.
    AnmeldedatenDialog(const QString& profil_id, const QString& profilname, const QString& host,
                       QWidget* parent = nullptr);
    ~AnmeldedatenDialog() override;

    // The profile id in cleaned form and the host in normalised form (empty when unusable).
    const QString& profil_id() const { return profil_id_; }
    const QString& host() const { return host_; }
    // True only after a successful save; read it after the dialog has closed.
    bool gespeichert() const { return gespeichert_; }
    // Whether a stored login was found when the dialog was built.
    bool hat_vorhanden() const { return vorhanden_.has_value(); }
    QLineEdit* benutzer() const { return benutzer_; }
    QLineEdit* passwort() const { return passwort_; }
    // The delete button; null when no stored login was found.
    QPushButton* loeschknopf() const { return loeschknopf_; }

private:
    void _speichern();
    void _loeschen();
    void vorhanden_vergessen();

    QString profil_id_;
    QString host_;
    bool gespeichert_ = false;
    // The login as it was stored when the dialog was built; its password serves only to keep
    // it when the password field is left empty.
    std::optional<anmeldedaten::Anmeldung> vorhanden_;
    QLineEdit* benutzer_ = nullptr;
    QLineEdit* passwort_ = nullptr;
    QPushButton* loeschknopf_ = nullptr;
};

}  // namespace anmeldedaten_dialoge
