// Filling the article table from the database: the reload's loader with its counter line, the
// one-row-per-source fill and the grouped fill.
#include "artikelliste/artikelliste.h"

#include "artikelliste/betonung.h"
#include "artikelliste/gruppenansicht.h"
#include "artikelliste/sperre.h"
#include "artikelliste/zaehler.h"
#include "basis/anzeige.h"
#include "basis/bote.h"
#include "basis/fehler.h"
#include "basis/nebeneinander.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/gruppen.h"
#include "db/preisbasis.h"
#include "db/wert.h"
#include "haendler/markt.h"
#include "preise/preistext.h"
#include "preise/staffeln.h"
#include "sprache/sprache.h"
#include "tabellen/kopieren.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"
#include "theme/faltknopf.h"
#include "theme/tooltip.h"
#include "vokabular/vokabular.h"

#include <QComboBox>
#include <QHash>
#include <QDate>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTableWidgetItem>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

using sprache::t;

namespace artikelliste {

using namespace tabellen;
using namespace vokabular;

namespace {

const db::Wert NULLWERT{};
const std::vector<db::Zeile> KEINE_FELDER;

// Column positions of the source rows, looked up once per column list: all rows of one query
// share their list of names, so the lookup runs once per reload instead of once per cell.
struct Quellstellen {
    const QStringList* liste = nullptr;
    int id = -1, nummer = -1, bezeichnung = -1, url = -1, preis = -1, vorher = -1, geaendert = -1, zeit = -1,
        status = -1, waehrung = -1, aktion = -1, staffel = -1, basis = -1, inhalt = -1, bereich = -1, mwst_auto = -1,
        mwst_satz = -1;

    void fuer(const db::Zeile& zeile) {
        if (liste == &zeile.spalten()) return;
        liste = &zeile.spalten();
        id = zeile.stelle_von(u"id");
        nummer = zeile.stelle_von(u"eigene_nummer");
        bezeichnung = zeile.stelle_von(u"bezeichnung");
        url = zeile.stelle_von(u"url");
        preis = zeile.stelle_von(u"letzter_preis");
        vorher = zeile.stelle_von(u"vorheriger_preis");
        geaendert = zeile.stelle_von(u"geaendert");
        zeit = zeile.stelle_von(u"letzte_pruefung");
        status = zeile.stelle_von(u"letzter_status");
        waehrung = zeile.stelle_von(u"letzte_waehrung");
        aktion = zeile.stelle_von(u"letzte_aktion");
        staffel = zeile.stelle_von(u"letzte_staffel");
        basis = zeile.stelle_von(u"quell_preisbasis");
        inhalt = zeile.stelle_von(u"inhalt");
        bereich = zeile.stelle_von(u"bereich");
        mwst_auto = zeile.stelle_von(u"mwst_auto");
        mwst_satz = zeile.stelle_von(u"mwst_satz");
    }
};

struct Feldstellen {
    const QStringList* liste = nullptr;
    int name = -1, wert = -1;

    void fuer(const db::Zeile& feld) {
        if (liste == &feld.spalten()) return;
        liste = &feld.spalten();
        name = feld.stelle_von(u"name");
        wert = feld.stelle_von(u"letzter_wert");
    }
};

const db::Wert& wert_an(const db::Zeile& zeile, int stelle) { return stelle < 0 ? NULLWERT : zeile.wert(stelle); }
QString text_an(const db::Zeile& zeile, int stelle) { return db::als_text(wert_an(zeile, stelle)); }

qint64 id_von(const db::Zeile& zeile, int stelle) { return db::als_ganz(wert_an(zeile, stelle)).value_or(0); }

bool ziffern(QStringView text, qsizetype von, qsizetype anzahl) {
    for (qsizetype i = von; i < von + anzahl; ++i)
        if (text[i] < u'0' || text[i] > u'9') return false;
    return true;
}

int zahl(QStringView text, qsizetype von, qsizetype anzahl) {
    int wert = 0;
    for (qsizetype i = von; i < von + anzahl; ++i) wert = wert * 10 + (text[i].unicode() - u'0');
    return wert;
}

// A query time as "01.05.2024  14:03" ("2024-05-01  14:03" in English); a text that does not read as an ISO 8601 date and time
// stays as stored. The stored form of the program ("2024-05-01T14:03:22") is cut apart
// directly: reading every one of many thousand times through a date-time object costs more
// than the whole row.
QString zeit_text(const QString& roh) {
    if (roh.isEmpty()) return roh;
    if (roh.size() == 19 && ziffern(roh, 0, 4) && roh[4] == u'-' && ziffern(roh, 5, 2) && roh[7] == u'-' &&
        ziffern(roh, 8, 2) && (roh[10] == u'T' || roh[10] == u' ') && ziffern(roh, 11, 2) && roh[13] == u':' &&
        ziffern(roh, 14, 2) && roh[16] == u':' && ziffern(roh, 17, 2)) {
        const int jahr = zahl(roh, 0, 4);
        if (jahr >= 1 && QDate::isValid(jahr, zahl(roh, 5, 2), zahl(roh, 8, 2)) && zahl(roh, 11, 2) <= 23 &&
            zahl(roh, 14, 2) <= 59 && zahl(roh, 17, 2) <= 59) {
            // The interface language's order, as basis::datum_anzeige writes it.
            QString text;
            text.reserve(17);
            if (sprache::aktuell() == QLatin1String("de"))
                text.append(QStringView(roh).mid(8, 2)).append(u'.').append(QStringView(roh).mid(5, 2)).append(u'.')
                    .append(QStringView(roh).mid(0, 4));
            else
                text.append(QStringView(roh).mid(0, 10));
            text.append(QStringLiteral("  ")).append(QStringView(roh).mid(11, 5));
            return text;
        }
        return roh;
    }
    const std::optional<QDateTime> zeit = basis::iso_lesen(roh);
    if (!zeit) return roh;
    // The time as written, not moved into another zone.
    return basis::datum_anzeige(zeit->date()) + QStringLiteral("  ") + zeit->time().toString(QStringLiteral("HH:mm"));
}

// The fields' map and the currency hold for one reload and are given back as they were
// before, also when it fails; a reload nested in another one leaves the outer one's intact.
struct Ladeumfang {
    using Karte = std::shared_ptr<const Felderkarte>;
    Karte& karte;
    std::optional<QString>& waehrung;
    Karte karte_vorher = karte;
    std::optional<QString> waehrung_vorher = waehrung;
    ~Ladeumfang() {
        karte = std::move(karte_vorher);
        waehrung = std::move(waehrung_vorher);
    }
};

// A cell whose content comes from its row's record when asked: a list of many thousand rows
// then costs only the rows the user looks at. `Satz` answers `zellwert(spalte, rolle)`; what
// is set on the cell itself wins.
template <typename Satz, int Typ>
class Spaetzelle final : public QTableWidgetItem {
public:
    static constexpr int TYP = Typ;
    Spaetzelle(std::shared_ptr<const Satz> satz, int spalte)
        : QTableWidgetItem(TYP), satz_(std::move(satz)), spalte_(spalte) {}

    QVariant data(int rolle) const override {
        QVariant eigen = QTableWidgetItem::data(rolle);
        if (eigen.isValid()) return eigen;
        return satz_->zellwert(spalte_, rolle);
    }

    QTableWidgetItem* clone() const override {
        auto* kopie = new Spaetzelle(satz_, spalte_);
        static_cast<QTableWidgetItem&>(*kopie) = *this;
        return kopie;
    }

    // Puts a cell of `satz` at (zeile, spalte). A cell of this kind already there becomes it,
    // as a new cell would be (nothing set on the old one stays): deleting and making many
    // thousand cells at every reload costs more than the rest of it.
    static void setzen(QTableWidget& tabelle, int zeile, int spalte, const std::shared_ptr<const Satz>& satz) {
        QTableWidgetItem* alt = tabelle.item(zeile, spalte);
        if (!alt || alt->type() != TYP) {
            tabelle.setItem(zeile, spalte, new Spaetzelle(satz, spalte));
            return;
        }
        static const QTableWidgetItem LEER(TYP);
        auto* zelle = static_cast<Spaetzelle*>(alt);
        static_cast<QTableWidgetItem&>(*zelle) = LEER;
        zelle->satz_ = satz;
        zelle->spalte_ = spalte;
    }

private:
    std::shared_ptr<const Satz> satz_;
    int spalte_;
};

// Sets the view's column count. Qt inserts or removes a column row by row through its whole
// cell list, which over a hundred thousand rows holds the window for seconds; on an emptied
// table it costs nothing, and the fill writes every row anew anyway.
void spalten_zahl_setzen(QTableWidget& tabelle, int anzahl) {
    if (tabelle.columnCount() == anzahl) return;
    tabelle.setRowCount(0);
    tabelle.setColumnCount(anzahl);
}

// Rows the table takes or gives back in one turn of the event loop at most: Qt makes or
// deletes every cell of a row on the window's thread, and a hundred thousand rows of cells
// take longer than a turn may.
constexpr int ZEILEN_JE_TAKT = 40000;

// Sets the row count where the step is small; otherwise the fill adds the rows as it reaches
// them (Artikelliste::_begonnene_fuellung_bis), and a large cut was made a share per turn
// before the work beside the window was taken over.
void zeilenzahl_setzen(QTableWidget& tabelle, int zeilen) {
    const int jetzt = tabelle.rowCount();
    tabelle.setRowCount(zeilen <= jetzt || zeilen - jetzt <= ZEILEN_JE_TAKT ? zeilen : jetzt + ZEILEN_JE_TAKT);
}

// Announces the cells of rows [von, bis) written with the model's signals blocked.
void fuellung_melden(QTableWidget& tabelle, int von, int bis) {
    QAbstractItemModel* modell = tabelle.model();
    bis = std::min(bis, tabelle.rowCount());
    if (bis > von && tabelle.columnCount() > 0)
        emit modell->dataChanged(modell->index(von, 0), modell->index(bis - 1, tabelle.columnCount() - 1));
}

}  // namespace

void Artikelliste::_fuellung_beginnen(int zeilen, std::function<int(int, int)> schreiben) {
    fuellung_ = std::move(schreiben);
    fuell_stand_ = 0;
    fuell_ende_ = zeilen;
    // The first slice reaches at least the last row in sight.
    int bis = scheibe_;
    if (tabelle_ && tabelle_->isVisible())
        if (const int unten = tabelle_->rowAt(tabelle_->viewport()->height() - 1); unten >= 0) bis = std::max(bis, unten + 1);
    _fuellen_bis(bis);
    if (!fuellung_) return;
    if (!fuelltakt_) {
        fuelltakt_ = new QTimer(this);
        fuelltakt_->setObjectName(QStringLiteral("fuelltakt"));
        fuelltakt_->setSingleShot(true);
        fuelltakt_->setInterval(0);
        // Bound to the table too: a table gone takes no further slice.
        connect(fuelltakt_, &QTimer::timeout, tabelle_ ? static_cast<QObject*>(tabelle_) : this,
                basis::geschuetzt_ohne_argumente("Artikelliste.fuellen", [this] {
                    _fuellen_bis(fuell_stand_ + scheibe_);
                    if (fuellung_) fuelltakt_->start();
                }));
    }
    fuelltakt_->start();
}

void Artikelliste::_fuellen_bis(int bis) const {
    // The rows come out of the work beside the window first.
    _ermittlung_uebernehmen(true);
    _begonnene_fuellung_bis(bis);
}

void Artikelliste::_begonnene_fuellung_abschliessen() const { _begonnene_fuellung_bis(-1); }

void Artikelliste::_begonnene_fuellung_bis(int bis) const {
    if (!fuellung_) return;
    if (bis < 0 || bis > fuell_ende_) bis = fuell_ende_;
    if (bis > fuell_stand_ || fuell_ende_ == 0) {
        // Rows beyond those asked for, for a group that comes with its unfolded sources.
        if (tabelle_ && tabelle_->rowCount() < fuell_ende_)
            tabelle_->setRowCount(std::min(fuell_ende_, std::max(bis, tabelle_->rowCount()) + ZEILEN_JE_TAKT));
        const int von = fuell_stand_;
        fuell_stand_ = std::max(bis, fuellung_(von, bis));
        ++fuellscheiben_;
    }
    if (fuell_stand_ < fuell_ende_) return;
    fuellung_ = nullptr;
    if (fuelltakt_) fuelltakt_->stop();
    for (const std::function<void()>& danach : std::exchange(nach_fuellung_, {})) danach();
}

void Artikelliste::_nach_der_fuellung(std::function<void()> danach) {
    if (fuellung_ || ermittlung_)
        nach_fuellung_.push_back(std::move(danach));
    else
        danach();
}

// What a reload works out of the rows before it writes one: read on the window's thread,
// worked out there or on a worker, taken over on the window's thread.
struct Artikelliste::Ermittlung {
    // What it reads.
    db::Datenbank* db = nullptr;
    std::shared_ptr<const std::vector<db::Zeile>> alle;
    std::shared_ptr<const Felderkarte> karte;
    std::optional<suchgruppen::Suchpruefung> suche;
    Filterwahl wahl;
    std::optional<QSet<qint64>> lauf_ids;
    bool gruppiert = false;
    std::optional<Sortierung> sortierung;
    // The groups the buffer keeps (grouped view), and the store a worker builds others from.
    std::optional<Listenpuffer::GehalteneGruppen> gehalten;
    QString pfad;

    // What it works out: the counts, the rows shown (the single view's in their order), the
    // grouped view's groups with the ids they were built from and their order.
    Zaehlstand stand;
    std::vector<db::Zeile> gezeigt;
    std::shared_ptr<const std::vector<db::Gruppe>> gruppen;
    std::vector<qint64> gruppen_ids;
    std::vector<std::size_t> folge;
    std::exception_ptr fehler;

    // A later reload has taken its place: a worker not yet at it does nothing.
    std::atomic<bool> abgesagt = false;
    std::mutex sperre;
    std::condition_variable fertig_signal;
    bool fertig = false;

    // Which sources pass and the counts, the shown rows in order; the groups where
    // `gruppen_bauen` builds them (else the caller does).
    void rechnen(const std::function<std::shared_ptr<const std::vector<db::Gruppe>>(const std::vector<db::Zeile>&)>&
                     gruppen_bauen);
};

void Artikelliste::Ermittlung::rechnen(
    const std::function<std::shared_ptr<const std::vector<db::Gruppe>>(const std::vector<db::Zeile>&)>& gruppen_bauen) {
    // Each source's number key and whether it passes, worked out on up to four threads: the
    // test reads only the row, its fields and the choices read on the window's thread.
    const std::size_t anzahl = alle->size();
    std::vector<QString> schluessel(anzahl);
    std::vector<char> passt(anzahl, 0);
    basis::in_bloecken(anzahl, [&](std::size_t, std::size_t von, std::size_t bis) {
        Quellstellen st;
        for (std::size_t i = von; i < bis; ++i) {
            const db::Zeile& quelle = (*alle)[i];
            st.fuer(quelle);
            schluessel[i] = db::nummer_schluessel(text_an(quelle, st.nummer));
            const qint64 id = id_von(quelle, st.id);
            const auto felder = karte->find(id);
            passt[i] = passt_zum_filter(*db, quelle, felder == karte->end() ? KEINE_FELDER : felder->second, *suche, wahl) &&
                       (!lauf_ids || lauf_ids->contains(id));
        }
    });
    Quellstellen stellen;
    gezeigt.reserve(anzahl);
    for (std::size_t i = 0; i < anzahl; ++i) {
        const db::Zeile& quelle = (*alle)[i];
        stellen.fuer(quelle);
        stand.zaehlen(schluessel[i], stellen.geaendert >= 0 && db::ist_gesetzt(quelle.wert(stellen.geaendert)));
        if (!passt[i]) continue;
        stand.zeigen(schluessel[i]);
        gezeigt.push_back(quelle);
    }
    if (!gruppiert) {
        gezeigt = daten_sortieren(std::move(gezeigt), sortierung);
        return;
    }
    if (!gruppen_bauen) return;
    gruppen = gruppen_bauen(gezeigt);
    if (gruppen) folge = listen_folge(*gruppen, sortierung);
}

Artikelliste::~Artikelliste() {
    // A work beside the window still under way ends without calling back (the pool waits).
    if (ermittlung_) ermittlung_->abgesagt = true;
}

void Artikelliste::_tabelle_laden() {
    // A work beside the window for the reload before is dropped: this one's rows are the ones
    // to show, and that reload's end follows this one's fill. A fill already begun is written
    // first: its selection and its end belong to it.
    if (ermittlung_) std::exchange(ermittlung_, nullptr)->abgesagt = true;
    _begonnene_fuellung_abschliessen();
    // Another connection's write in a large store is read beside the window: meanwhile the
    // rows as held.
    const bool gehalten = _gehaltenes_geben();
    const auto alle = gehalten ? puffer_.gehaltene_quellen() : puffer_.quellen();

    // A typed but not yet committed text takes part as one more group.
    const QString suchtext = suche_ ? basis::klein(basis::trimmen(suche_->text())) : QString();
    const suchgruppen::Gruppenliste gruppen = suchgruppen::_suchgruppen_normalisieren(suchgruppen_, suchtext);
    bool filter_aktiv = !gruppen.isEmpty() || lauf_filter_ids_.has_value();
    for (const QComboBox* feld : {filter_shop_, filter_bereich_, filter_profil_, filter_zustand_})
        if (feld && !feld->currentData().toString().isEmpty()) filter_aktiv = true;
    if (btn_filter_weg_) btn_filter_weg_->setEnabled(filter_aktiv);
    _filterchips_aktualisieren();

    auto e = std::make_shared<Ermittlung>();
    e->db = &db_;
    e->alle = alle;
    // One query for the fields of every source; the filter, the rows and the unfolded group
    // rows take them from here.
    e->karte = gehalten ? puffer_.gehaltene_felder() : puffer_.felder();
    e->suche.emplace(gruppen);
    e->wahl = _filterwahl();
    e->lauf_ids = lauf_filter_ids_;
    e->gruppiert = _ansicht() == u"gruppe";
    e->sortierung = sortierung_;

    // Many sources are worked out beside the window, where a second connection sees what the
    // own one holds (its groups read from the store). The list keeps its rows meanwhile.
    const bool daneben = tabelle_ && alle->size() >= nebenher_ermitteln_ab &&
                         (!e->gruppiert || (!db_.con.in_transaktion() && QFileInfo(db_.pfad).isFile()));
    if (!daneben) {
        e->rechnen({});
        if (e->gruppiert && tabelle_) {
            e->gruppen = puffer_.gruppen(e->gezeigt);
            e->folge = _liste_sortieren(*e->gruppen);
        }
        _ermittelt_zeigen(*e);
        return;
    }
    if (e->gruppiert) {
        e->gehalten = puffer_.gehaltene_gruppen();
        e->pfad = db_.pfad;
    }
    if (zaehler_) zaehler_->setText(t("Artikelliste wird geladen …"));
    ermittlung_ = e;
    const basis::Bote bote = basis::Bote::an(this);
    ermittler_.start([this, e, bote] {
        if (!e->abgesagt) {
            try {
                e->rechnen([&e](const std::vector<db::Zeile>& auswahl) -> std::shared_ptr<const std::vector<db::Gruppe>> {
                    std::vector<qint64> ids = Listenpuffer::ids_von(auswahl);
                    if (e->gehalten && e->gehalten->ids == ids) return e->gehalten->gruppen;
                    if (e->abgesagt) return nullptr;
                    db::Verbindung leser = db::Verbindung::nur_lesen(e->pfad);
                    auto gebaut = std::make_shared<const std::vector<db::Gruppe>>(
                        db::Datenbank::gruppen_uebersicht(leser, auswahl, *e->karte));
                    e->gruppen_ids = std::move(ids);
                    return gebaut;
                });
            } catch (...) {
                e->fehler = std::current_exception();
            }
        }
        {
            const std::lock_guard<std::mutex> halt(e->sperre);
            e->fertig = true;
        }
        e->fertig_signal.notify_all();
        // An answer the list no longer takes (gone, or the program quits) is dropped here; the
        // read it holds goes with it on this thread.
        if (!e->abgesagt)
            bote.senden([this, e] {
                if (ermittlung_ == e) basis::geschuetzt("Artikelliste.ermitteln", [&] { _ermittlung_uebernehmen(false); });
            });
    });
}

void Artikelliste::_ermittlung_uebernehmen(bool warten) const {
    if (!ermittlung_) return;
    const std::shared_ptr<Ermittlung> e = ermittlung_;
    {
        std::unique_lock<std::mutex> halt(e->sperre);
        if (!e->fertig && !warten) return;
        e->fertig_signal.wait(halt, [&] { return e->fertig; });
    }
    auto* selbst = const_cast<Artikelliste*>(this);
    if (!warten && tabelle_) {
        // Many rows fewer, or another view's columns (the rows go before the columns change):
        // a share of the rows goes per turn, the list answering between.
        const int spalten = static_cast<int>((e->gruppiert ? GRUPPEN_SPALTEN() : SPALTEN()).size());
        const int ziel = tabelle_->columnCount() != spalten ? 0
                         : e->gruppiert ? (e->gruppen ? static_cast<int>(e->gruppen->size()) : 0)
                                        : static_cast<int>(e->gezeigt.size());
        if (tabelle_->rowCount() - ziel > ZEILEN_JE_TAKT) {
            tabelle_->setRowCount(tabelle_->rowCount() - ZEILEN_JE_TAKT);
            QTimer::singleShot(0, selbst, [selbst, e] {
                if (selbst->ermittlung_ == e)
                    basis::geschuetzt("Artikelliste.ermitteln", [&] { selbst->_ermittlung_uebernehmen(false); });
            });
            return;
        }
    }
    ermittlung_.reset();
    try {
        if (e->fehler) std::rethrow_exception(e->fehler);
        if (e->gruppiert) {
            if (e->gruppen) {
                if (!e->gruppen_ids.empty()) selbst->puffer_.gruppen_merken(e->alle, e->gruppen_ids, e->gruppen);
            } else {
                // The worker could not build them (its read failed): built here, as without it.
                e->gruppen = selbst->puffer_.gruppen(e->gezeigt);
                e->folge = selbst->_liste_sortieren(*e->gruppen);
            }
        }
        Sperre baut(selbst->tabelle_baut_);
        selbst->_ermittelt_zeigen(*e);
    } catch (...) {
        // No end follows a failed reload, nor those that waited for it.
        nach_fuellung_.clear();
        throw;
    }
}

void Artikelliste::_ermittelt_zeigen(Ermittlung& e) {
    Ladeumfang umfang{felder_karte_, heim_waehrung_lauf_};
    heim_waehrung_lauf_.reset();
    heim_waehrung_lauf_ = _heim_waehrung();
    // Kept here too: the rows below refer into this map whatever a nested reload does.
    felder_karte_ = e.karte;
    geaenderte_quellen_ = e.stand.geaendert;
    if (zaehler_) zaehler_->setText(zaehler_text(e.stand, _ansicht()));

    if (!tabelle_) return;
    // Of every source, not only of those shown: kept with the read, and a filter changes
    // neither a retailer's cut nor a column's bound.
    const auto spaltenumfang = e.alle == puffer_.gehaltene_quellen() ? puffer_.gehaltener_umfang() : puffer_.umfang();
    haendlernamen_ = spaltenumfang->haendler;
    bereich_woerter_ = spaltenumfang->bereichswoerter;
    laengste_nummern_ = spaltenumfang->laengste_nummern;
    if (e.gruppiert) {
        _gruppen_zeigen(std::move(e.gruppen), std::move(e.folge));
        return;
    }
    _einzeln_zeigen(std::move(e.gezeigt));
}

namespace {

// What every row of one per-source fill shares: the columns' looks, the palette's brushes,
// the fixed words, the fields of every source and the VAT rates worked out so far.
struct Einzelfuellung {
    // One pattern cell per column, holding its emphasis (font, alignment, colour).
    std::vector<QTableWidgetItem> vorlagen;
    QBrush leise, gut, fehler, warnung, zart;
    QString weitere, vorher_text, zweig, staffel_wort, staffel_ab_wort, aktion_wort, geaendert_wort;
    std::shared_ptr<const Felderkarte> karte;
    // The rate depends only on these three values and the VAT rules, which stay the same
    // during a fill: a few categories serve thousands of rows.
    QHash<QString, double> saetze;

    double mwst(const db::Zeile& zeile, const Quellstellen& st) {
        const db::Wert& automatisch = wert_an(zeile, st.mwst_auto);
        const db::Wert& satz = wert_an(zeile, st.mwst_satz);
        const db::Wert& bereich = wert_an(zeile, st.bereich);
        const auto teil = [](const db::Wert& w) { return QChar(u'0' + static_cast<int>(db::typ(w))) + db::als_text(w); };
        const QString schluessel = teil(automatisch) + u'\x1f' + teil(satz) + u'\x1f' + teil(bereich);
        const auto it = saetze.constFind(schluessel);
        if (it != saetze.constEnd()) return *it;
        const double wert = db::Datenbank::_mwst_effektiv(automatisch, satz, bereich);
        saetze.insert(schluessel, wert);
        return wert;
    }
};

// One source row of the per-source view. Its cells are worked out when one of them is first
// shown or read: a list of many thousand sources costs only the rows the user looks at.
struct Einzelzeile {
    static constexpr std::size_t SPALTEN_ANZAHL = 16;
    struct Inhalt {
        std::array<QString, SPALTEN_ANZAHL> texte;
        std::array<const QBrush*, SPALTEN_ANZAHL> farben{};
        std::array<QString, SPALTEN_ANZAHL> tipps;
    };

    std::shared_ptr<Einzelfuellung> fuellung;
    db::Zeile quelle;
    bool folgezeile = false;
    mutable std::optional<Inhalt> inhalt;

    const Inhalt& berechnet() const;
    QVariant zellwert(int spalte, int rolle) const;
};

const Einzelzeile::Inhalt& Einzelzeile::berechnet() const {
    if (inhalt) return *inhalt;
    static const QString STAFFELPREIS = QStringLiteral("Staffelpreis"), STAFFELMENGE = QStringLiteral("Staffelmenge");
    Einzelfuellung& f = *fuellung;
    const db::Zeile& s = quelle;
    Quellstellen st;
    st.fuer(s);
    Feldstellen fst;
    Inhalt neu;
    auto& texte = neu.texte;

    const qint64 id = id_von(s, st.id);
    const QString nummer = text_an(s, st.nummer);
    const auto eintrag = f.karte->find(id);
    const std::vector<db::Zeile>& felder = eintrag == f.karte->end() ? KEINE_FELDER : eintrag->second;
    QString staffelpreis, staffelmenge;
    for (const db::Zeile& feld : felder) {
        fst.fuer(feld);
        const QString name = text_an(feld, fst.name);
        // Of two fields of one name the later one counts.
        if (name == STAFFELPREIS) staffelpreis = text_an(feld, fst.wert);
        else if (name == STAFFELMENGE) staffelmenge = text_an(feld, fst.wert);
    }

    const bool geaendert = st.geaendert >= 0 && db::ist_gesetzt(s.wert(st.geaendert));
    QString status = text_an(s, st.status);
    if (status.isEmpty()) status = QStringLiteral("neu");
    // A stored value that is no number shows as missing instead of failing the list.
    const std::optional<double> vorher = db::als_zahl(wert_an(s, st.vorher));
    const std::optional<double> letzter = db::als_zahl(wert_an(s, st.preis));

    QString aenderung = STRICH;
    const QBrush* aenderung_farbe = nullptr;
    if (geaendert && vorher && letzter) {
        const double differenz = *letzter - *vorher;
        const double prozent = *vorher != 0.0 ? differenz / *vorher * 100.0 : 0.0;
        aenderung = (differenz > 0 ? QStringLiteral("\u25b2 ") : QStringLiteral("\u25bc ")) +
                    preise::betrag_anzeige(std::abs(differenz)) + QStringLiteral(" (") +
                    basis::prozent_mit_vorzeichen(prozent, 1) + u')';
        aenderung_farbe = differenz > 0 ? &f.fehler : &f.gut;
    } else if (geaendert) {
        aenderung = f.geaendert_wort;
        aenderung_farbe = &f.warnung;
    }
    const bool aktion = st.aktion >= 0 && db::ist_gesetzt(s.wert(st.aktion));
    const bool staffel_marke = st.staffel >= 0 && db::ist_gesetzt(s.wert(st.staffel));

    std::vector<preise::Staffel> staffeln = preise::staffeln_aus_text(staffelpreis, staffelmenge);
    if (staffeln.empty() && !staffelpreis.isEmpty()) {
        const std::optional<double> einzeln = preise::find_price(staffelpreis).betrag;
        if (einzeln && *einzeln > 0) staffeln.push_back({basis::trimmen(staffelmenge), *einzeln});
    }
    const preise::Staffel* beste = beste_staffel(staffeln);
    const bool staffel_gezeigt = beste && (!letzter || beste->preis < *letzter);
    const std::optional<double> preis = staffel_gezeigt ? std::optional<double>(beste->preis) : letzter;
    QString menge = staffel_gezeigt ? beste->menge : QString();
    if (menge.isEmpty() && staffel_marke) menge = basis::trimmen(staffelmenge);
    QString zusatz;
    if (staffel_gezeigt)
        zusatz = menge.isEmpty() ? f.staffel_wort : f.staffel_ab_wort + menge;
    else if (aktion)
        zusatz = f.aktion_wort;

    const QString url = text_an(s, st.url);
    std::optional<double> netto, brutto;
    if (preis) {
        const QString basis = st.basis >= 0 ? text_an(s, st.basis) : QStringLiteral("auto");
        // Decided once, so the two conversions need not look at the address again.
        const QString wirksam = db::effektive_preisbasis(basis, url);
        const db::Wert mwst(f.mwst(s, st));
        netto = db::preis_als_netto(preis, wirksam, mwst, url);
        brutto = db::preis_als_brutto(preis, wirksam, mwst, url);
    }
    const QString preis_text = preise::betrag_anzeige(preis);

    texte[SPALTE_NUMMER] = folgezeile ? QString() : nummer;
    const QString name = text_an(s, st.bezeichnung);
    texte[SPALTE_BEZEICHNUNG] = folgezeile ? f.zweig + (name.isEmpty() ? f.weitere : name) : oder_strich(name);
    texte[SPALTE_PREIS] = (preis_text.isEmpty() ? STRICH : preis_text) + zusatz;
    texte[SPALTE_AENDERUNG] = aenderung;
    texte[SPALTE_SHOP] = oder_strich(db::domain_von(url));
    texte[SPALTE_PROFIL] = db::Datenbank::profil_von(s);
    texte[SPALTE_BEREICH] = oder_strich(text_an(s, st.bereich));
    texte[SPALTE_STATUS] = status_mit_symbol(status);
    texte[SPALTE_WAEHRUNG] = text_an(s, st.waehrung);
    texte[SPALTE_FELDER] = felder_text(felder);
    texte[SPALTE_ZEIT] = oder_strich(zeit_text(text_an(s, st.zeit)));
    texte[SPALTE_ADRESSE] = url;
    texte[13] = oder_strich(preise::betrag_anzeige(netto));
    texte[14] = oder_strich(preise::betrag_anzeige(brutto));
    texte[15] = oder_strich(text_an(s, st.inhalt));

    // This view's own marks come after the column's emphasis and win over it.
    if (folgezeile) neu.farben[SPALTE_BEZEICHNUNG] = &f.leise;
    if (aenderung_farbe) {
        neu.farben[SPALTE_AENDERUNG] = aenderung_farbe;
        if (vorher) neu.tipps[SPALTE_AENDERUNG] = QString(f.vorher_text).replace(QStringLiteral("{preis}"), preise::betrag_anzeige(vorher));
    }
    neu.farben[SPALTE_STATUS] = status == u"ok" ? &f.gut : status == u"neu" ? &f.zart : status == u"prüfen" ? &f.warnung : &f.fehler;
    if (!staffeln.empty()) neu.tipps[SPALTE_PREIS] = theme::fremdtext_tooltip(staffel_tooltip(staffeln));
    // The address is outside text: its tooltip shows it literally.
    if (!url.isEmpty()) neu.tipps[SPALTE_ADRESSE] = theme::fremdtext_tooltip(url);
    inhalt = std::move(neu);
    return *inhalt;
}

QVariant Einzelzeile::zellwert(int spalte, int rolle) const {
    const std::size_t stelle = static_cast<std::size_t>(spalte);
    switch (rolle) {
    case Qt::DisplayRole:
    case Qt::EditRole: return berechnet().texte[stelle];
    case Qt::ToolTipRole: {
        const QString& tipp = berechnet().tipps[stelle];
        return tipp.isEmpty() ? QVariant() : QVariant(tipp);
    }
    case Qt::ForegroundRole:
        if (const QBrush* farbe = berechnet().farben[stelle]) return *farbe;
        break;
    default: break;
    }
    // Font and alignment come from the column's pattern.
    return fuellung->vorlagen[stelle].data(rolle);
}

using Einzelzelle = Spaetzelle<Einzelzeile, QTableWidgetItem::UserType + 2>;

}  // namespace

void Artikelliste::_kopf_zeigen(bool gruppe) {
    const QStringList& spalten = gruppe ? GRUPPEN_SPALTEN() : SPALTEN();
    spalten_zahl_setzen(*tabelle_, static_cast<int>(spalten.size()));
    tabelle_->setHorizontalHeaderLabels(spalten);
    if (!gruppe) return;
    for (const auto& [name, anzeige] : GRUPPEN_ANZEIGENAMEN()) {
        const int stelle = static_cast<int>(spalten.indexOf(name));
        if (stelle < 0) continue;
        if (QTableWidgetItem* kopf = tabelle_->horizontalHeaderItem(stelle)) kopf->setText(anzeige);
    }
}

void Artikelliste::_einzeln_zeigen(std::vector<db::Zeile> daten) {
    const QStringList& spalten = SPALTEN();
    const int anzahl = static_cast<int>(spalten.size());
    _kopf_zeigen(false);
    tabelle_->haendlerspalten_setzen({SPALTE_SHOP});
    tabellen::haendlernamen_setzen(tabelle_->model(), SPALTE_SHOP, haendlernamen_);
    zeilenzahl_setzen(*tabelle_, static_cast<int>(daten.size()));

    auto fuellung = std::make_shared<Einzelfuellung>();
    fuellung->vorlagen.resize(static_cast<std::size_t>(anzahl));
    for (int spalte = 0; spalte < anzahl; ++spalte) {
        QTableWidgetItem& vorlage = fuellung->vorlagen[static_cast<std::size_t>(spalte)];
        betonung_fuer(spalte, tabelle_->font(), *farben_).anwenden(vorlage);
        // The fields count stands right of this view's own marks.
        if (spalte == SPALTE_FELDER) vorlage.setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    const auto farbe = [this](const char* rolle) { return pinsel(*farben_, rolle).value_or(QBrush()); };
    fuellung->leise = farbe("schrift_leise");
    fuellung->gut = farbe("gut");
    fuellung->fehler = farbe("fehler");
    fuellung->warnung = farbe("warnung");
    fuellung->zart = farbe("schrift_zart");
    fuellung->weitere = t("weitere Quelle");
    fuellung->vorher_text = t("vorher: {preis}");
    fuellung->zweig = QStringLiteral("\u2514\u2500 ");
    fuellung->staffel_wort = MARKEN_PRAEFIX + t("Staffel");
    fuellung->staffel_ab_wort = fuellung->staffel_wort + u' ' + t("ab") + u' ';
    fuellung->aktion_wort = MARKEN_PRAEFIX + t("Aktion");
    fuellung->geaendert_wort = t("geändert");
    // Held for the life of the cells, whatever a later reload does to the member.
    fuellung->karte = felder_karte_ ? felder_karte_
                                    : std::make_shared<const Felderkarte>();

    // Kept by the slices still to come.
    struct Stand {
        std::vector<db::Zeile> daten;
        Quellstellen st;
        QString schluessel_davor;
    };
    auto stand = std::make_shared<Stand>();
    const int zeilen = static_cast<int>(daten.size());
    stand->daten = std::move(daten);
    _fuellung_beginnen(zeilen, [this, stand, fuellung, anzahl](int von, int bis) {
        const QSignalBlocker sperre(tabelle_->model());
        for (int r = von; r < bis; ++r) {
            const db::Zeile& s = stand->daten[static_cast<std::size_t>(r)];
            stand->st.fuer(s);
            const qint64 id = id_von(s, stand->st.id);
            const QString nummer = text_an(s, stand->st.nummer);
            const QString schluessel = db::nummer_schluessel(nummer);
            auto zeile = std::make_shared<Einzelzeile>();
            zeile->fuellung = fuellung;
            zeile->quelle = s;
            zeile->folgezeile = r > 0 && !schluessel.isEmpty() && schluessel == stand->schluessel_davor;
            stand->schluessel_davor = schluessel;
            // Column 0 gets the check item below.
            for (int spalte = 1; spalte < anzahl; ++spalte) Einzelzelle::setzen(*tabelle_, r, spalte, zeile);
            _haken_setzen(r);
            QTableWidgetItem* haken = tabelle_->item(r, SPALTE_HAKEN);
            haken->setData(Qt::UserRole, id);
            haken->setData(Qt::UserRole + 3, nummer);
        }
        fuellung_melden(*tabelle_, von, bis);
        return bis;
    });
    _spalten_einrichten(spalten, SPALTE_BEZEICHNUNG);
}

namespace {

// What every group row of one grouped fill shares.
struct Gruppenfuellung {
    Gruppenfuellung(const QFont& schrift, const theme::Palette& palette)
        : farben(palette), look(schrift, farben, texte) {}
    theme::Palette farben;
    Gruppentexte texte;
    Gruppenlook look;
    QString heim_waehrung;
    std::shared_ptr<const Felderkarte> karte;
};

// One group row of the grouped view; like a per-source row, its cells are worked out when
// one of them is first shown or read.
struct Gruppensatz {
    std::shared_ptr<const Gruppenfuellung> fuellung;
    std::shared_ptr<const db::Gruppe> gruppe;
    bool offen = false;
    mutable std::optional<Gruppenzeile> inhalt;

    const Gruppenzeile& berechnet() const {
        if (inhalt) return *inhalt;
        const db::Gruppe& g = *gruppe;
        QString haendler;
        if (g.quellen.size() == 1) {
            const db::Zeile& quelle = g.quellen.front();
            const qint64 id = id_von(quelle, quelle.stelle_von(u"id"));
            const auto eintrag = fuellung->karte->find(id);
            if (eintrag != fuellung->karte->end())
                haendler = feldwert(eintrag->second, QStringLiteral("Bezeichnung beim Händler"));
        }
        inhalt = gruppenzeile_bauen(g, haendler, offen, verfuegbarkeit(g, fuellung->farben), fuellung->texte);
        return *inhalt;
    }
    QVariant zellwert(int spalte, int rolle) const;
};

QVariant Gruppensatz::zellwert(int spalte, int rolle) const {
    const Gruppenlook& look = fuellung->look;
    const QTableWidgetItem& vorlage = look.vorlagen[static_cast<std::size_t>(spalte)];
    switch (rolle) {
    case Qt::DisplayRole:
    case Qt::EditRole: return berechnet().texte[spalte];
    case Qt::ToolTipRole: {
        // The price and retailer tooltips are long and rarely shown: made when asked.
        if (spalte == GRUPPE_VK() || spalte == GRUPPE_SHOP() || spalte == GRUPPE_BESTER_PREIS() ||
            spalte == GRUPPE_HOECHSTER()) {
            const QString tipp = gruppen_tooltip(*gruppe, spalte, fuellung->heim_waehrung);
            return tipp.isEmpty() ? QVariant() : QVariant(tipp);
        }
        const QString& tipp = berechnet().tooltips[spalte];
        return tipp.isEmpty() ? vorlage.data(rolle) : QVariant(tipp);
    }
    case Qt::ForegroundRole:
        if (spalte == GRUPPE_VK() && berechnet().vk_gut) return look.gut;
        if (spalte == GRUPPE_VERFUEGBAR() && !berechnet().verfuegbar_farbe.isEmpty())
            return QBrush(QColor(berechnet().verfuegbar_farbe));
        break;
    case Qt::TextAlignmentRole:
        if (spalte == GRUPPE_QUELLEN())
            return QVariant::fromValue(berechnet().quellen_links ? Qt::AlignLeft | Qt::AlignVCenter
                                                                 : Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        if (rolle == KOPIERTEXT_ROLLE) {
            const Gruppenzeile& z = berechnet();
            return z.texte[spalte] != z.kopien[spalte] ? QVariant(z.kopien[spalte]) : QVariant();
        }
        break;
    }
    return vorlage.data(rolle);
}

using Gruppenzelle = Spaetzelle<Gruppensatz, QTableWidgetItem::UserType + 3>;

}  // namespace

void Artikelliste::_gruppen_zeigen(std::shared_ptr<const std::vector<db::Gruppe>> gruppen, std::vector<std::size_t> folge) {
    int zeilen = 0;
    for (const db::Gruppe& g : *gruppen) {
        ++zeilen;
        if (offene_gruppen_.contains(_gruppenschluessel(g))) zeilen += static_cast<int>(g.quellen.size());
    }
    const QStringList& spalten = GRUPPEN_SPALTEN();
    _kopf_zeigen(true);
    tabelle_->haendlerspalten_setzen({GRUPPE_SHOP()});
    tabellen::haendlernamen_setzen(tabelle_->model(), GRUPPE_SHOP(), haendlernamen_);
    zeilenzahl_setzen(*tabelle_, zeilen);

    auto fuellung = std::make_shared<Gruppenfuellung>(tabelle_->font(), *farben_);
    // Digits are equally wide in the own-price column, so its widest text is that of the
    // amount with the most characters: the largest or the smallest one.
    {
        std::optional<double> groesster, kleinster;
        QSet<QString> worte;
        for (const db::Gruppe& g : *gruppen) {
            if (!g.eigener_preis) continue;
            if (!groesster || *g.eigener_preis > *groesster) groesster = g.eigener_preis;
            if (!kleinster || *g.eigener_preis < *kleinster) kleinster = g.eigener_preis;
            worte.insert(g.vk_preisbasis == u"netto" ? fuellung->texte.netto : fuellung->texte.brutto);
        }
        vk_breiteste_.clear();
        for (const std::optional<double>& betrag : {groesster, kleinster})
            if (betrag)
                for (const QString& wort : worte) vk_breiteste_ << preise::betrag_anzeige(betrag) + u' ' + wort;
    }
    fuellung->heim_waehrung = _heim_waehrung();
    // Held for the life of the cells, whatever a later reload does to the member.
    fuellung->karte = felder_karte_ ? felder_karte_
                                    : std::make_shared<const Felderkarte>();
    const int anzahl = static_cast<int>(spalten.size());
    // Kept by the slices still to come: the next group to write.
    auto naechste = std::make_shared<std::size_t>(0);
    _fuellung_beginnen(zeilen, [this, gruppen, folge, naechste, fuellung, anzahl](int von, int bis) {
        const QSignalBlocker sperre(tabelle_->model());
        int zeile = von - 1;
        for (; *naechste < folge.size() && zeile + 1 < bis; ++*naechste) {
            const db::Gruppe& g = (*gruppen)[folge[*naechste]];
            ++zeile;
            const QString schluessel = _gruppenschluessel(g);
            auto satz = std::make_shared<Gruppensatz>();
            satz->fuellung = fuellung;
            satz->gruppe = std::shared_ptr<const db::Gruppe>(gruppen, &g);
            satz->offen = offene_gruppen_.contains(schluessel);
            // Column 0 gets the check item below.
            for (int spalte = 1; spalte < anzahl; ++spalte) Gruppenzelle::setzen(*tabelle_, zeile, spalte, satz);
            _haken_setzen(zeile);
            QTableWidgetItem* haken = tabelle_->item(zeile, SPALTE_HAKEN);
            QVariantList alle;
            alle.reserve(static_cast<qsizetype>(g.ids.size()));
            for (const qint64 id : g.ids) alle << id;
            if (!g.ids.empty()) haken->setData(Qt::UserRole, g.ids.front());
            haken->setData(Qt::UserRole + 1, alle);
            haken->setData(Qt::UserRole + 2, schluessel);
            if (!satz->offen) continue;
            for (const db::Zeile& quelle : g.quellen) _quellenzeile(++zeile, quelle, g);
        }
        fuellung_melden(*tabelle_, von, zeile + 1);
        return zeile + 1;
    });
    _spalten_einrichten(spalten, GRUPPE_BEZEICHNUNG());
}

}  // namespace artikelliste
