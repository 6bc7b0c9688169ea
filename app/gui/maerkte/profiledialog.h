#pragma once
// The market profiles dialog: one row per browser profile with its articles, retailers,
// browser state, verified retailer access and note; what the selected entry holds; and the
// commands to open a retailer in a profile, copy a profile to try another market, rename,
// annotate and delete it. A profile changes in the database first, then in the browser unit.

#include "rundgang/rundgang.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace db {
class Datenbank;
class Zeile;
}

namespace maerkte {

// The six column captions, translated.
const QStringList& SPALTEN();

// The verified retailer accesses recorded for the profile's storage folder: the domains with
// status "angemeldet", then those with "geprueft", each sorted by code point. A damaged store
// gives two empty lists.
std::pair<QStringList, QStringList> _gepruefte_zugaenge(db::Datenbank& db, const QString& profilname);

// The profile's retailer accesses by the rule the retailer page shows too
// (shopzugang::zugaenge_ermitteln): stored confirmations while the profile holds browser
// state, and a price read by one of its sources. Domains with "angemeldet", then those with
// "geprueft", each sorted by code point.
std::pair<QStringList, QStringList> profilzugaenge(db::Datenbank& db, const QString& profilname);

// Only `url` and `browserprofil` of every source, in the order of the article list unless
// `geordnet` is false: the one narrow read of the sources at every load.
std::vector<db::Zeile> profilquellen(db::Datenbank& db, bool geordnet = true);
// The addresses of the sources read in the profile (an empty profile field: "Standard").
QStringList profiladressen(db::Datenbank& db, const QString& profilname);

// A profile's stored note as shown: the program's own note of "Standard" in the interface
// language, a note the user wrote as it stands.
QString profilnotiz_gezeigt(const QString& notiz);
// The note to store for `eingabe`, typed into a field preset with the shown form of `notiz`:
// the stored note when the field was left as shown, else the input.
QString profilnotiz_gespeichert(const QString& eingabe, const QString& notiz);

class ProfileDialog : public QDialog {
    Q_OBJECT

public:
    using Beschriftung = std::function<QLabel*(const QString& text, const QString& rolle)>;
    using ShopOeffnen = std::function<void(const QString& profilname, const QString& start_url)>;

    ProfileDialog(db::Datenbank& datenbank, QWidget* parent = nullptr, Beschriftung beschriftung = {},
                  ShopOeffnen shop_oeffnen = {});

    // A word-wrapped label carrying the style role.
    static QLabel* beschriftung(const QString& text, const QString& rolle = QStringLiteral("feldname"));

    std::vector<rundgang::Schritt> _tour_schritte();

    // List and details.
    void tabelle_laden();
    std::optional<QString> _gewaehltes_profil() const;
    void _auswahl_geaendert();
    void _inhalt_zeigen(const std::optional<QString>& name);
    void _haendler_vorwaehlen(const std::optional<QString>& profilname);

    // Commands.
    void anmelden();
    void anlegen();
    void umbenennen();
    void notiz_aendern();
    void loeschen();

    // Whether a command waits for the browser engine (a state copy); every command and closing
    // wait for it to end.
    bool gesperrt() const { return _gesperrt; }

    db::Datenbank& db;
    bool geaendert = false;
    ShopOeffnen _shop_oeffnen;
    QTableWidget* tabelle = nullptr;
    QGroupBox* kasten_inhalt = nullptr;
    QLabel* inhaltsliste = nullptr;
    QComboBox* haendlerwahl = nullptr;
    QPushButton* btn_anmelden = nullptr;
    QPushButton* btn_neu = nullptr;
    QPushButton* btn_umbenennen = nullptr;
    QPushButton* btn_notiz = nullptr;
    QPushButton* btn_loeschen = nullptr;
    QFrame* statusfeld = nullptr;
    QLabel* status = nullptr;
    QPushButton* btn_tour = nullptr;

    // The whole rows the table keeps at every window height.
    static constexpr int MINDESTZEILEN = 4;

public slots:
    // Refused while a state copy waits: the copy runs in nested event loops and goes on
    // using the dialog when it returns.
    void done(int ergebnis) override;

private:
    void _haendlerwahl_fuellen();
    void _tabellenhoehe_setzen();
    // The same with the addresses of the profile's sources and its accesses (profilzugaenge),
    // read once by the caller.
    void _inhalt_zeigen(const std::optional<QString>& name, const QStringList& adressen,
                        const std::pair<QStringList, QStringList>& zugaenge);
    void _haendler_vorwaehlen(const std::optional<QString>& profilname, const QStringList& adressen);
    void _sperren(bool an);

    bool _gesperrt = false;
};

}  // namespace maerkte
