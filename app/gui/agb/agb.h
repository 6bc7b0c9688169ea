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

#include "agbdienst/agbdienst.h"
#include "basis/json.h"
#include "theme/farben.h"

#include <QDialog>
#include <QTextBrowser>
#include <QString>

#include <functional>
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
inline constexpr qint64 MITGELIEFERTE_VERSION = BUNDLED_VERSION;

// The body of the placeholder that stands in for a shipped terms file that cannot be read.
// The start-up gate recognises the placeholder by "konnten nicht geladen".
inline const QString PLATZHALTER_TEXT = QStringLiteral(
    "# Allgemeine Geschäftsbedingungen\n\n"
    "Die AGB konnten nicht geladen werden. Bitte wenden Sie sich an den Anbieter.");

// One version of the terms.
struct Dokument {
    qint64 version = 0;
    QString stand;              // the date line of the text, e.g. "21.12.2026"
    QString aenderungshinweis;  // what changed against the previous version (may be empty)
    QString text;               // Markdown
    // The privacy statement and the English texts, only in a record from the cached signed
    // copy and only those it carries (an empty text counts as carried).
    std::optional<QString> datenschutz;
    std::optional<QString> agb_en;
    std::optional<QString> datenschutz_en;
};

// True when the terms in force are newer than the agreed version. Errors reach the caller.
bool braucht_zustimmung(db::Datenbank& db);

// The terms in force: the verified server copy cached in the settings when its version is
// at least the shipped one, else the shipped document.
Dokument aktuelle(db::Datenbank& db);

// The cached signed copy of the terms, verified again on every read; nullopt when none is
// stored or the stored value no longer parses or verifies (it stays stored).
std::optional<Dokument> server_kopie(db::Datenbank& db);

// Stores a verified signed terms document as the cached copy, unless the stored copy that
// still verifies has a higher version. Database errors reach the caller.
void cache_schreiben(db::Datenbank& db, const basis::Json& dokument);

// The German shipped terms: they alone are agreed to, in every interface language; the
// English text is offered for information only. A missing or unreadable file gives
// PLATZHALTER_TEXT; a file that is not valid UTF-8 throws basis::Eingabefehler.
Dokument mitgeliefert();

// The "**Stand: ...**" label of a terms text; empty when it names none.
QString stand_aus_text(const QString& text);

// The privacy statement (German and English) and the English terms: the field of `dokument`
// when given, else of the cached copy when `db` is given, when it holds more than white space;
// else the shipped file; else the German privacy fallback or empty text. A given `dokument`
// that lacks the field is not completed from the cache.
QString datenschutz_text(db::Datenbank* db = nullptr, const Dokument* dokument = nullptr);
QString agb_text_en(db::Datenbank* db = nullptr, const Dokument* dokument = nullptr);
QString datenschutz_text_en(db::Datenbank* db = nullptr, const Dokument* dokument = nullptr);

// The shipped document read from `pfad` (same rules as mitgeliefert()).
Dokument dokument_aus_datei(const QString& pfad);

// Path of the shipped German terms file.
QString mitgelieferte_datei();

// The agreed version from the settings; 0 when none was stored or the value is not a whole
// number. Database errors reach the caller.
qint64 zugestimmte_version(db::Datenbank& db);

// Records the consent to `dokument`: its version, its date line and the time of consent, in
// one transaction.
void zustimmung_speichern(db::Datenbank& db, const Dokument& dokument);

namespace detail {
// Makes mitgelieferte_datei() answer `pfad` (tests); the empty text restores the shipped one.
void datei_ersetzen(const QString& pfad);
// Makes the cached copy verify with the key `hex` (tests); the empty text restores the build's.
void schluessel_ersetzen(const QString& hex);
}  // namespace detail

// A read-only view of a legal text in Markdown: raw HTML stays text, nothing is loaded (no
// images, no style sheets), and a clicked link opens only when it is an http or https address,
// in the system's browser. Links are drawn in `linkfarbe`.
class Lesefeld : public QTextBrowser {
public:
    Lesefeld(const QString& markdown, const QString& linkfarbe, QWidget* eltern);

    // Not null: the document would otherwise read a local file itself.
    QVariant loadResource(int typ, const QUrl& name) override;
};

// A link label that calls `zeigen` and shows no address: `text` is escaped, it is no markup.
// Drawn in `farbe`: the standard link blue is hard to read on the dark theme's background.
QLabel* link(const QString& text, const QString& tipp, const QString& name, const QString& farbe, QWidget* eltern,
             std::function<void()> zeigen);

// The modal terms dialog. The consent box is enabled only once the text has been scrolled to
// its end (at once when it fits), and the consent button only while the box is ticked. Only
// that button gives QDialog::Accepted (an accept() without consent is ignored); declining,
// Escape and closing reject. The dialog records nothing: the caller stores the consent.
class AGBDialog : public QDialog {
    Q_OBJECT
public:
    // Scroll-bar steps (pixels for the text view) short of the end that still count as the end.
    static constexpr int ENDE_TOLERANZ = 4;

    // `erneut`: an earlier version had been agreed, so the change note of `dokument` is shown.
    explicit AGBDialog(const Dokument& dokument, bool erneut = false, QWidget* parent = nullptr);

    bool ende_erreicht() const { return ende_erreicht_; }

    void done(int ergebnis) override;

protected:
    void showEvent(QShowEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;

private:
    // Keeps the dialog inside the usable area of its screen (small screens such as 1024 x 600):
    // shrinks it to fit and, once it is shown, moves it back inside (`mittig`: into the middle
    // of the area); the text scrolls.
    void in_bildschirm_einpassen(bool mittig = false);
    void ende_pruefen();
    void knopf_aktualisieren();
    // A modal read-only window over the dialog for the privacy statement or an English text.
    void leser_zeigen(const QString& titel, const QString& text, const QString& schliessen);
    // The hint under the text in the colour of palette role `rolle`.
    void lesehinweis_setzen(const QString& text, const char* rolle);

    QTextEdit* text_ = nullptr;
    QLabel* lesehinweis_ = nullptr;
    QCheckBox* box_ = nullptr;
    QPushButton* zustimmen_ = nullptr;
    QPushButton* ablehnen_ = nullptr;
    bool ende_erreicht_ = false;
    Dokument dokument_;      // for the texts the links show
    theme::Palette farben_;  // taken once: the dialog is not recoloured while open
};

}  // namespace agb
