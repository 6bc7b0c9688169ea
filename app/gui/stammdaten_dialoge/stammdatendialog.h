#pragma once
// The master-data dialog of one own article: what all retailer sources of one own number
// share (number, name, category, own price with basis and VAT, own tiers, identity fields,
// priority, note). It stores nothing itself; the caller reads what the user changed
// (`aenderungen`, `staffel_geaendert`) against what the dialog read (`gelesen`,
// `staffel_gelesen`) and writes it, either from a save hook (`speichern_lassen`) while the
// dialog is still open, or after the dialog finished Accepted.

#include "db/datenbank.h"
#include "db/wert.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;

namespace stammdaten_dialoge {

// The outcome of reading one price text: nothing typed, something that is no number of 0
// or more, or such a number.
struct Preislesung {
    enum class Art { kein_wert, ungueltig, zahl };
    Art art = Art::kein_wert;
    double wert = 0.0;  // only for Art::zahl

    static Preislesung kein_wert() { return {}; }
    static Preislesung ungueltig() { return {Art::ungueltig, 0.0}; }
    static Preislesung zahl(double w) { return {Art::zahl, w}; }
    bool ist_zahl() const { return art == Art::zahl; }
    bool operator==(const Preislesung&) const = default;
};

class StammdatenDialog : public QDialog {
    Q_OBJECT

public:
    // Reads the group's master data and own tiers of `nummer` once; a number no source
    // carries opens an empty form. Store errors are not caught.
    StammdatenDialog(db::Datenbank& db, const QString& nummer, QWidget* parent = nullptr);

    // The number the dialog was opened for, exactly as passed.
    const QString& alte_nummer() const { return alte_nummer_; }

    // Reads a price as the user typed it: German ("1.234,50", "12,5") or point form
    // ("12.49", "1,234.56"), blanks between digit groups allowed. Static, no dialog state.
    static Preislesung _preis_aus(const QString& rohtext);

    // The twelve master-data keys in their order: eigene_nummer, bezeichnung, bereich,
    // eigener_preis (NULL when empty), vk_preisbasis, mwst_satz, ean, marke, hersteller_nr,
    // inhalt, wichtig (1 or 0), notiz. Texts trimmed. Values left untouched come back as
    // stored, not as their rounded display.
    std::vector<std::pair<QString, db::Wert>> werte() const;
    // The tier rows with a quantity of 2 or more and a price above 0, in row order.
    std::vector<std::pair<int, double>> staffel() const;

    // The keys of `werte` whose value differs from what the dialog showed when it opened, in
    // the same order: what the user changed here, and only that is to be written.
    std::vector<std::pair<QString, db::Wert>> aenderungen() const;
    // Whether `staffel` differs from the tier list the dialog opened with.
    bool staffel_geaendert() const { return staffel() != staffel_anfang_; }
    // The group's master data and own tiers as the dialog read them at opening.
    const db::Datenbank::Stammdaten& gelesen() const { return daten_; }
    const std::vector<std::pair<int, double>>& staffel_gelesen() const { return staffel_gelesen_; }

    // The tier rows in display order (quantity box, price field): at least three, more when
    // more tiers are stored, so that saving never drops a stored tier unseen.
    QList<std::pair<QSpinBox*, QLineEdit*>> staffel_felder() const;

    // Called after every input rule passed, before the dialog accepts. A basis::Eingabefehler
    // it throws (the store refusing the number) is shown as a warning "Stammdaten" and keeps
    // the dialog open with all input; false (the hook has told the user why: the article is
    // gone, a question was cancelled) keeps it open too; true: the dialog accepts.
    void speichern_lassen(std::function<bool()> speichern) { speichern_ = std::move(speichern); }

private:
    void _bauen();
    QLineEdit* _feld(QFormLayout* formular, const QString& beschriftung, const QString& wert);
    Preislesung _vk_lesen() const;
    void _pruefen();
    void _warnen(const char* titel, const char* text);

    // One tier row with what it showed when the dialog opened.
    struct Staffelzeile {
        QSpinBox* menge = nullptr;
        QLineEdit* preis = nullptr;
        std::optional<int> menge_gespeichert;
        std::optional<double> preis_gespeichert;
        int menge_anfang = 0;
        QString preis_anfang;
        int menge_lesen() const;
        Preislesung preis_lesen() const;
    };

    db::Datenbank& db_;  // read while the dialog is built, never written
    QString alte_nummer_;
    // The group's master data as the store gave it; empty when no source has the number.
    db::Datenbank::Stammdaten daten_;
    std::function<bool()> speichern_;
    // What `werte` and `staffel` gave when the dialog was built, and the tiers as stored then.
    std::vector<std::pair<QString, db::Wert>> anfang_;
    std::vector<std::pair<int, double>> staffel_anfang_;
    std::vector<std::pair<int, double>> staffel_gelesen_;

    QLineEdit* nummer = nullptr;
    QLineEdit* bezeichnung = nullptr;
    QLineEdit* bereich = nullptr;
    QLineEdit* vk = nullptr;
    QComboBox* vk_basis = nullptr;
    QDoubleSpinBox* mwst = nullptr;
    QList<Staffelzeile> staffelzeilen_;
    QLineEdit* ean = nullptr;
    QLineEdit* marke = nullptr;
    QLineEdit* hersteller = nullptr;
    QLineEdit* inhalt = nullptr;
    QCheckBox* wichtig = nullptr;
    QLineEdit* notiz = nullptr;

    // Stored values the display rounds, kept so that an untouched field saves them as stored.
    std::optional<double> vk_gespeichert_;
    QString vk_anfang_;
    std::optional<double> mwst_gespeichert_;
    double mwst_anfang_ = 19.0;
};

}  // namespace stammdaten_dialoge
