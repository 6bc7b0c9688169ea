#pragma once
// The main window's commands that change the catalogue of own articles: creating and editing
// articles, adding and overwriting retailer sources, master data, deleting, search entry
// points, and spreading a source's field layout over the retailer's templates. The window
// keeps one object of this class and forwards its commands; everything the commands need of
// the window comes in through `Dienste`, every question through the prompt service.

#include "db/datenbank.h"
#include "rueckgaengig/schrittverlauf.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace picker {
class ArtikelDialog;
}

namespace artikelbefehle {

// The open template manager, when an edit started from it: it takes a template saved by the
// edit over into its own checks.
class Vorlagenuebernahme {
public:
    virtual ~Vorlagenuebernahme() = default;
    virtual void vorlage_aus_bearbeitung_uebernommen(const QString& domain, const QString& name,
                                                     std::optional<qint64> artikel_id) = 0;
};

// What a finished article dialog hands over; read before the dialog is deleted.
struct Dialogergebnis {
    basis::Json werte = basis::Json::object();   // the sixteen article values
    basis::Json felder = basis::Json::array();   // {name, selektor, selektor_alt, ist_preis, wert}
    std::vector<std::pair<int, double>> staffel;  // own tiers (quantity, price)
    QString vorlage_name;
    std::optional<qint64> aktualisiere_id;
    std::optional<qint64> springe_zu;
};
Dialogergebnis ergebnis_von(const picker::ArtikelDialog& dialog);

class Artikelbefehle : public QObject {
    Q_OBJECT

public:
    // What the commands ask of the main window. Unset functions are skipped.
    struct Dienste {
        // Parent of every box and dialog.
        QWidget* eltern = nullptr;
        // The status line: one line per command.
        std::function<void(const QString&)> melden;
        // Opens an undo step (description, source ids, all, with templates, sources only) and
        // closes it again (which also refreshes the back button).
        std::function<rueckgaengig::Eintrag(const QString&, const std::optional<QList<qint64>>&, bool, bool, bool)>
            schritt_merken;
        std::function<void(const rueckgaengig::Eintrag&)> schritt_abschliessen;
        std::function<void()> filterlisten_fuellen;
        std::function<void()> tabelle_laden;
        std::function<void()> detail_anzeigen;
        std::function<void()> schritte_anzeigen;
        // The template manager for a domain.
        std::function<void(const QString&)> vorlagen_verwalten;
        // The retailer list keeps the address's retailer open and reloads when shown.
        std::function<void(const QString&)> shopliste_nach_artikelaenderung;
    };

    Artikelbefehle(db::Datenbank& datenbank, Dienste dienste, QObject* eltern = nullptr);

    // The comparable form of a field layout: (name, selector) of every field with a non-empty
    // selector, sorted by name, then selector (code point order).
    static std::vector<std::pair<QString, QString>> _feldaufbau(const basis::Json& felder);

    // Keeps the retailer's templates in step with a source's field list that has just been
    // stored: stores it as a variant of the domain, links the source, and while the domain has
    // one variant only, offers to copy it onto the retailer's other sources (one undo step).
    void _vorlage_verteilen(const QString& url, const basis::Json& felder, const QString& vorlagenname = QString(),
                            const std::optional<db::Zeile>& artikel = std::nullopt,
                            const std::optional<basis::Json>& vorher_felder = std::nullopt,
                            Vorlagenuebernahme* vorlagen_dialog = nullptr);

    // Writes a finished dialog's values and fields into the existing source it names
    // (`aktualisiere_id`) instead of creating one, as one undo step.
    void _quelle_aktualisieren(const Dialogergebnis& dialog);

private:
    void melden(const QString& text);
    // The dialog's values as the store's named column values.
    static std::vector<std::pair<QString, db::Wert>> spaltenwerte(const basis::Json& werte);

    db::Datenbank& db_;
    Dienste d_;
};

}  // namespace artikelbefehle
