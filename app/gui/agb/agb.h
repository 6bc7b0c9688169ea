#pragma once
// Consent to the terms of use. The program runs only after the user has agreed to the
// terms in force; the agreed version is kept in the settings, so a newer terms version
// asks again at the next start.
//
//   if (agb::braucht_zustimmung(db)) {
//       const agb::Dokument dok = agb::aktuelle(db);
//       agb::AGBDialog dialog(dok, agb::zugestimmte_version(db) > 0, fenster);
//       if (dialog.exec() == QDialog::Accepted) agb::zustimmung_speichern(db, dok);
//   }

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace db {
class Datenbank;
}

namespace agb {

// Version of the terms shipped with this program.
inline constexpr qint64 MITGELIEFERTE_VERSION = 1;

// The body of the placeholder that stands in for a shipped terms file that cannot be read.
// The start-up gate recognises the placeholder by "konnten nicht geladen".
inline const QString PLATZHALTER_TEXT = QStringLiteral(
    "Allgemeine Geschäftsbedingungen\n\n"
    "Die AGB konnten nicht geladen werden. Bitte wenden Sie sich an den Anbieter.");

// One version of the terms.
struct Dokument {
    qint64 version = 0;
    QString stand;              // the date line of the text, e.g. "21.12.2026"
    QString aenderungshinweis;  // what changed against the previous version (may be empty)
    QString text;               // plain text, shown as it is
};

// True when the terms in force are newer than the agreed version. Errors reach the caller.
bool braucht_zustimmung(db::Datenbank& db);

// The terms in force: the verified server copy cached in the settings when its version is
// at least the shipped one, else the shipped document.
Dokument aktuelle(db::Datenbank& db);

// The cached, verified server copy of the terms. Fetching and verifying signed documents is
// a unit of its own; until it stores a copy there is none, and this answers nullopt.
std::optional<Dokument> server_kopie(db::Datenbank& db);

// The shipped terms in the interface language (English for "en", else German). A missing or
// unreadable file gives PLATZHALTER_TEXT; a file that is not valid UTF-8 throws
// basis::Eingabefehler.
Dokument mitgeliefert();

// The shipped document read from `pfad` (same rules as mitgeliefert()).
Dokument dokument_aus_datei(const QString& pfad);

// Path of the shipped terms file for the current interface language.
QString mitgelieferte_datei();

// The agreed version from the settings; 0 when none was stored or the value is not a whole
// number. Database errors reach the caller.
qint64 zugestimmte_version(db::Datenbank& db);

// Records the consent to `dokument`: its version, its date line and the time of consent.
void zustimmung_speichern(db::Datenbank& db, const Dokument& dokument);

namespace detail {
// Makes mitgelieferte_datei() answer `pfad` (tests); the empty text restores the shipped one.
void datei_ersetzen(const QString& pfad);
}  // namespace detail

// The modal terms dialog. The consent box is enabled only once the text has been scrolled to
// its end (at once when it fits), and the consent button only while the box is ticked. Only
// that button gives QDialog::Accepted (an accept() without consent is ignored); declining,
// Escape and closing reject.
class AGBDialog : public QDialog {
    Q_OBJECT
public:
    // `erneut`: an earlier version had been agreed, so the heading says the terms changed.
    explicit AGBDialog(const Dokument& dokument, bool erneut = false, QWidget* parent = nullptr);

    bool ende_erreicht() const { return ende_erreicht_; }

    void done(int ergebnis) override;

protected:
    void showEvent(QShowEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;

private:
    // Keeps the dialog inside the usable area of its screen (small screens such as 1024 x 600):
    // shrinks it to fit and, once it is shown, moves it back inside; the text scrolls.
    void in_bildschirm_einpassen();
    void ende_pruefen();
    void knopf_aktualisieren();

    QTextEdit* text_ = nullptr;
    QLabel* lesehinweis_ = nullptr;
    QCheckBox* box_ = nullptr;
    QPushButton* zustimmen_ = nullptr;
    QPushButton* ablehnen_ = nullptr;
    bool ende_erreicht_ = false;
};

}  // namespace agb
