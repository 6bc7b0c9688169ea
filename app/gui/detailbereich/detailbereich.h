#pragma once
// The detail pane right of the article list: a vertically scrolling column that holds the
// master-data card "Ausgewählter Artikel" and the tabs with the fields, sources and history
// cards, plus the plausibility card, which the status line places above itself. Everything is
// built empty; the detail display fills it for the selected article or group.
//
// It reports to the status line through `melden`. The window puts it into the main splitter
// and hands the list's selection changes to detail_anzeigen.

#include "db/datenbank.h"
#include "theme/farben.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class Verlaufsdiagramm;

namespace detailbereich {

// A card: frame (rolle "karte") as a child of `eltern` and its layout; a non-empty title
// becomes its first label.
std::pair<QFrame*, QVBoxLayout*> _karte(const QString& titel, QWidget* eltern = nullptr);

// One row of a card: the row layout and its value label.
using Angabe = std::pair<QHBoxLayout*, QLabel*>;
// A label row: name (rolle "hinweis"), stretch, value (rolle "angabe", right-aligned, plain
// text: values come from articles and retailer pages).
Angabe _angabe(const QString& name, const QString& wert = QString());

// One finding of the plausibility card: severity ("gut", "warnung", "fehler": the palette role
// of its colour), title, explanation and the time of day ("HH:MM", or empty).
struct Befund {
    QString schwere;
    QString titel;
    QString text;
    QString zeitpunkt;
};

// What the plausibility card needs of every source, worked out beside the list's read so the
// card walks no source at a reload. Positions are those in the sources it came from.
struct Befundgrundlage {
    std::size_t quellen = 0;
    struct Aenderung {
        std::size_t stelle;
        double prozent;
    };
    // Every source with a price change (a previous price above 0, a last one not 0), the
    // largest change first, equal ones in list order.
    std::vector<Aenderung> aenderungen;
    struct Pruefzeit {
        std::size_t stelle;
        qint64 ms;
    };
    // Every source with a readable time of its last reading, the oldest first, equal ones in
    // list order.
    std::vector<Pruefzeit> pruefzeiten;
    // Sources whose fields name no price location.
    qint64 ohne_preisstelle = 0;
};
Befundgrundlage befundgrundlage(const std::vector<db::Zeile>& quellen, const db::Datenbank::Felderkarte& felder);

class Detailbereich : public QScrollArea {
    Q_OBJECT

public:
    // The column's least width in pixels, and on a narrow screen (below SCHMALER_SCHIRM pixels
    // of available width), where the list needs the room for the cheapest offer.
    static constexpr int MINDESTBREITE = 400;
    static constexpr int MINDESTBREITE_SCHMAL = 300;
    static constexpr int SCHMALER_SCHIRM = 1400;
    static int mindestbreite_fuer(int schirmbreite) {
        return schirmbreite < SCHMALER_SCHIRM ? MINDESTBREITE_SCHMAL : MINDESTBREITE;
    }
    // The characters of a retailer's name the sources table always shows.
    static constexpr int QUELLEN_HAENDLER_ZEICHEN = 16;
    // The sources table's state column.
    static constexpr int QUELLEN_ZUSTANDSSPALTE = 2;

    // Builds the whole pane as children of this column (`eltern` is the column's parent until
    // the window places it). `farben` is the palette in force.
    Detailbereich(db::Datenbank& datenbank, const theme::Palette& farben, QWidget* eltern = nullptr);
    ~Detailbereich() override;

    // The plausibility card; its findings list is the layout named "pruefliste". Starts hidden
    // and without a place: the status line puts it into its panel.
    QFrame* pruefkarte() const { return pruefkarte_; }

    // A new palette for the painted chart.
    void farben_setzen(const theme::Palette& farben);

    // The value label of a master-data row ("nummer", "bereich", "ean", "marke",
    // "prioritaet"); nullptr for an unknown key.
    QLabel* stammwert(const QString& schluessel) const;

    // What the pane asks of the article list and the window. Any of them may be unset while
    // the window is still being built; the pane then skips what needs it.
    struct Anbindung {
        // The marked source ids in table order (Artikelliste::_markierte_ids).
        std::function<QList<qint64>()> markierte_ids;
        // (group key, the group's source ids) when exactly one group row is chosen.
        std::function<std::optional<std::pair<QString, QList<qint64>>>()> gewaehlte_gruppe;
        // The same two for the row the table highlights (Artikelliste::aktuelle_ids,
        // aktuelle_gruppe): the pane shows that row, and the marked rows only while none is.
        std::function<QList<qint64>()> aktuelle_ids;
        std::function<std::optional<std::pair<QString, QList<qint64>>>()> aktuelle_gruppe;
        // "gruppe" or "einzeln".
        std::function<QString()> ansicht;
        // In the grouped view: the table's current row is a source row under a group.
        std::function<bool()> aktuelle_zeile_ist_quelle;
        // The ribbon follows the marking.
        std::function<void()> band_zustand;
        // The currency symbol of the active market country ("€" when unknown).
        std::function<QString()> heim_waehrung;
        // Makes the evidence window for these sources under `eltern`; unset: the real one.
        std::function<QWidget*(const QList<qint64>&, QWidget*)> messnachweise;
        // Every source and the fields of every source as the list last read them, current
        // for the data as they stand (Artikelliste::alle_quellen, alle_felder); unset: the
        // plausibility card reads them itself.
        std::function<std::shared_ptr<const std::vector<db::Zeile>>()> quellen;
        std::function<std::shared_ptr<const db::Datenbank::Felderkarte>()> felder;
        // befundgrundlage() of those, kept with them; unset: worked out at each reload.
        std::function<std::shared_ptr<const Befundgrundlage>()> grundlage;
    };
    void anbinden(Anbindung anbindung);

    // Fills the pane for the highlighted row's article or group (the marked ones while no row
    // is highlighted), or shows its empty state.
    void detail_anzeigen();
    // Refills the plausibility card with at most four findings over all sources (or the one
    // row "Nichts zu beanstanden") and reports how many are not good news.
    void pruefungen_anzeigen();
    // The time of day of a stored date-time text, "HH:MM"; empty for none or an unreadable one.
    static QString _uhrzeit(const QString& zeitpunkt);
    // Shows the fields table, chart and history list or their empty-state hints.
    void _detail_leerzustand();

signals:
    // A one-line message for the status line.
    void melden(const QString& text);
    // The plausibility findings now count `anzahl` warnings (the status line's toggle shows
    // the number).
    void warnungen_gezaehlt(int anzahl);

private slots:
    // Both serve signals with any arguments (they ignore them). The row height of the tier
    // comparison cell follows the value column's width.
    void _staffelvergleich_hoehe_aktualisieren();
    // The fields table shows all its rows without a vertical scroll bar, never lower than
    // 90 px; a horizontal scroll bar that can appear adds its own height.
    void _detailfeldtabelle_hoehe_aktualisieren();

protected:
    // Resizes of the fields table keep room for the values.
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    // The fields table's name column as wide as its names, but at most 55 % of the table, so
    // a value always has room beside its name (a cut name shows whole as tooltip).
    void _feldnamen_begrenzen();
    // The sources table's columns at the table's width: price and state as wide as their
    // contents and captions and the retailer the rest, as long as the retailer keeps its floor
    // (QUELLEN_HAENDLER_ZEICHEN characters of a name); where that does not hold, price and
    // state captions give way. Where even the retailer's floor, the whole prices and the whole
    // states do not fit, the state column hides and each row shows its state under the
    // retailer's name, two lines high.
    void _quellenspalten_einpassen();

    // --- master card, promotion and product hints, product picture ---------------------
    // Fills the card for the source row `artikel` (the group's master data `stamm` when a
    // group is shown); without an article the empty card.
    void _stammkarte_fuellen(const std::optional<db::Zeile>& artikel,
                             const std::optional<db::Datenbank::Stammdaten>& stamm = std::nullopt);
    void _aktion_anzeigen(const std::optional<db::Zeile>& artikel);
    void _produkthinweis_anzeigen(const QList<qint64>& artikel_ids);
    // (address, origin domain or empty) of the picture to show for the row.
    std::pair<QString, QString> _bildquelle(const db::Zeile& artikel);
    void _bild_zeigen(const QString& adresse, const QString& herkunft);
    void _bild_nachladen(const QString& adresse);
    void _bild_setzen(const QString& pfad);

    // --- sources, tier comparison, chart, evidence button -------------------------------
    void _quellen_anzeigen(const QList<qint64>& artikel_ids);
    // The tier comparison of the sources: title, body and tool tip; none when there is none.
    struct Staffeldetail {
        QString titel;
        QString text;
        QString tooltip;
    };
    std::optional<Staffeldetail> _staffelvergleich_detail(const QList<qint64>& artikel_ids);
    void _staffelvergleich_zeile_setzen(int zeile, const Staffeldetail& detail);
    void _verlauf_zeichnen(const db::Zeile& artikel, bool nur_quelle);

    Anbindung a_;

private:
    // Sources as one refresh reads them, once for every part that shows them: the rows still
    // there, in the order asked for, their ids, and the fields of those that have any.
    struct Quellenstand {
        std::vector<db::Zeile> artikel;
        QList<qint64> ids;
        db::Datenbank::Felderkarte felder;
    };
    Quellenstand _quellen_lesen(const QList<qint64>& artikel_ids, bool mit_feldern);
    // The steps behind _quellen_anzeigen and _staffelvergleich_detail, on rows already read.
    void _quellentabelle_fuellen(const std::vector<db::Zeile>& artikel);
    std::optional<Staffeldetail> _staffelvergleich_aus(const Quellenstand& stand);

    // The fields, history and plausibility cards, in this order.
    void _karten_bauen(const theme::Palette& farben);
    // Enables the evidence button when the sources `artikel_ids` have evidence records.
    void _messnachweis_knopf_aktualisieren(const QList<qint64>& artikel_ids);
    // The findings over all sources, in rule order: open product events, the most unusual
    // price change, the oldest stale reading, sources without a price location.
    std::vector<Befund> _befunde();
    // A finding's row: coloured mark, title over explanation, time of day on the right.
    QHBoxLayout* _befundzeile(const Befund& befund);
    void _bild_klick();
    void messnachweise_zeigen();

    db::Datenbank& db_;
    // The palette in force; rows built later take their colours from it.
    theme::Palette farben_;

    // The pane's widget inside the column.
    QWidget* detail_ = nullptr;
    // Master-data card.
    QLabel* artikelbild_ = nullptr;
    // The product picture shown in `artikelbild_` as the decoder gave it; null: none.
    QPixmap bild_;
    // The enlarged-picture popup last opened, or none.
    QPointer<QLabel> bildfenster_;
    QLabel* artikeltitel_ = nullptr;
    QLabel* artikelshop_ = nullptr;
    // Keys "nummer", "bereich", "ean", "marke", "prioritaet", in the order of their rows.
    std::vector<std::pair<QString, Angabe>> stammangaben_;
    QLabel* aktionszeile_ = nullptr;
    QLabel* produkthinweiszeile_ = nullptr;
    QTabWidget* detail_reiter_ = nullptr;
    QTableWidget* quellentabelle_ = nullptr;
    // Fields card.
    QLabel* felder_leer_ = nullptr;
    QTableWidget* feldtabelle_ = nullptr;
    // The tier-comparison cell in column 1 of the fields table: its row and its label.
    struct Staffelvergleich {
        int zeile = 0;
        QPointer<QLabel> marke;
    };
    std::optional<Staffelvergleich> staffelvergleich_widget_;
    // History card. Item data of `zeitraumwahl_`: days back (28, 56, 182), or an invalid
    // QVariant for the whole history.
    QComboBox* zeitraumwahl_ = nullptr;
    QPushButton* btn_messnachweise_ = nullptr;
    Verlaufsdiagramm* diagramm_ = nullptr;
    QLabel* spannenanzeige_ = nullptr;
    QLabel* verlauf_leer_ = nullptr;
    QListWidget* verlauf_liste_ = nullptr;
    // Plausibility card.
    QFrame* pruefkarte_ = nullptr;
    QVBoxLayout* pruefliste_ = nullptr;
};

}  // namespace detailbereich
