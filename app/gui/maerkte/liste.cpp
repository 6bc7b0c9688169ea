// The profile table, the selection and what the selected entry holds.
#include "maerkte/profiledialog.h"

#include "basis/anzeige.h"
#include "basis/json.h"
#include "basis/text.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/zeilen.h"
#include "shopzugang/shopzugang.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <map>
#include <set>

namespace maerkte {

using sprache::t;
using sprache::t_n;

// The default note is stored as one fixed text and translated only for display, so it follows the
// language of the program. A note the user wrote is shown as it stands.
QString profilnotiz_gezeigt(const QString& notiz) {
    return notiz == db::STANDARD_PROFILNOTIZ ? t(db::STANDARD_PROFILNOTIZ) : notiz;
}

// Counterpart of profilnotiz_gezeigt. If the user confirms the default note unchanged, `eingabe`
// is its translation, and the stored original is returned; otherwise the translation would be
// saved as a note of the user's own and would no longer follow the language. Any other answer is
// stored as typed.
QString profilnotiz_gespeichert(const QString& eingabe, const QString& notiz) {
    return eingabe == profilnotiz_gezeigt(notiz) ? notiz : eingabe;
}

namespace {

const QString STANDARD = QStringLiteral("Standard");
const QString ZUGANG_SCHLUESSEL = QStringLiteral("shop_zugangsstatus_v1");

// The retailer domains of the sources, without the empty one, in code point order.
QStringList domains_von(const std::vector<const db::Zeile*>& quellen) {
    // The set drops duplicates, so ten sources at one shop give one entry. Its order compares
    // UTF-16 units, which differs from code point order for characters beyond U+FFFF, hence the
    // separate sort below.
    std::set<QString> menge;
    for (const db::Zeile* q : quellen) {
        const QString domain = db::domain_von(db::als_text((*q)[u"url"]));
        if (!domain.isEmpty()) menge.insert(domain);
    }
    QStringList liste(menge.begin(), menge.end());
    basis::codepunkt_sortieren(liste);
    return liste;
}

// The same result as domains_von, for callers that hold plain addresses instead of rows.
QStringList domains_der_adressen(const QStringList& adressen) {
    std::set<QString> menge;
    for (const QString& url : adressen) {
        const QString domain = db::domain_von(url);
        if (!domain.isEmpty()) menge.insert(domain);
    }
    QStringList liste(menge.begin(), menge.end());
    basis::codepunkt_sortieren(liste);
    return liste;
}

// For texts that go into the rich text of inhaltsliste: a "<" or "&" in a stored domain must
// appear as a character and not act as markup.
QStringList maskiert(const QStringList& liste) {
    QStringList aus;
    for (const QString& s : liste) aus << s.toHtmlEscaped();
    return aus;
}

}  // namespace

// Both ways return the same two columns. The plain query is for callers to whom the order of the
// rows does not matter, such as the counting in tabelle_laden.
std::vector<db::Zeile> profilquellen(db::Datenbank& db, bool geordnet) {
    if (!geordnet) return db.con.abfrage(u"SELECT url, browserprofil FROM artikel");
    return db.alle_artikel(u"url, browserprofil");
}

QStringList profiladressen(db::Datenbank& db, const QString& profilname) {
    // An empty or missing profile field counts as "Standard", as profil_von reads it.
    QStringList adressen;
    // For "Standard" this finds rows holding NULL, an empty text or 'Standard'. The CASE never
    // yields an empty text, so an empty `profilname` finds nothing. The name is bound to the
    // placeholder, so an apostrophe in it does no harm to the statement.
    for (const db::Zeile& z : db.con.abfrage(
             u"SELECT url FROM artikel WHERE (CASE WHEN browserprofil IS NULL OR browserprofil = '' THEN 'Standard' "
             u"ELSE browserprofil END) = ?",
             {profilname}))
        adressen << db::als_text(z[0]);
    return adressen;
}

// Reads the stored access states as domain, then profile folder, then an object with "status". For
// example {"laden.example": {"ordner1": {"status": "geprueft"}}} puts laden.example into the
// second list for the profile whose folder is ordner1. Text that cannot be parsed, or whose top
// level is no object, gives two empty lists.
std::pair<QStringList, QStringList> _gepruefte_zugaenge(db::Datenbank& db, const QString& profilname) {
    QString text = db.einstellung(ZUGANG_SCHLUESSEL, QStringLiteral("{}"));
    if (text.isEmpty()) text = QStringLiteral("{}");
    const std::string roh = text.toStdString();
    const std::optional<basis::Json> gelesen = basis::json_versuchen(roh);
    if (!gelesen) return {};
    const basis::Json& wert = *gelesen;
    const QString ordner = db.profil_ordner(profilname);
    if (!wert.is_object()) return {};
    // Entries are keyed by the profile's folder, not its name. Renaming keeps the folder, so a
    // confirmation still belongs to the profile afterwards.
    const std::string schluessel = ordner.toStdString();
    QStringList angemeldet, geprueft;
    for (const auto& [domain, eintraege] : wert.items()) {
        // Each level is checked for its type before it is read, because one malformed entry should
        // cost only itself and not the rest of the list. Later, get_ref relies on the is_string
        // check and would throw without it.
        if (!eintraege.is_object()) continue;
        const auto eintrag = eintraege.find(schluessel);
        if (eintrag == eintraege.end() || !eintrag->is_object()) continue;
        const auto st = eintrag->find("status");
        if (st == eintrag->end() || !st->is_string()) continue;
        const std::string& s = st->get_ref<const std::string&>();
        if (s == "angemeldet") angemeldet << QString::fromStdString(domain);
        else if (s == "geprueft") geprueft << QString::fromStdString(domain);
    }
    basis::codepunkt_sortieren(angemeldet);
    basis::codepunkt_sortieren(geprueft);
    return {angemeldet, geprueft};
}

// Returns the domains with a confirmed login first and those checked without one second. It
// gathers the domains to ask about, from the profile's sources and from the stored confirmations,
// and leaves the verdict on each to shopzugang::zugaenge_ermitteln.
std::pair<QStringList, QStringList> profilzugaenge(db::Datenbank& db, const QString& profilname) {
    const QString name = profilname.isEmpty() ? STANDARD : profilname;
    // Folder to name, with at most this one profile in it. It stays empty while the profile has no
    // browser state, and then no domains are added from the stored confirmations either.
    QMap<QString, QString> eingerichtet;
    if (browser::profil_eingerichtet(name)) eingerichtet.insert(db.profil_ordner(name), name);

    shopzugang::Paarquellen quellen;
    for (const db::Zeile& z : db.con.abfrage(
             u"SELECT id, url FROM artikel WHERE (CASE WHEN browserprofil IS NULL OR browserprofil = '' THEN 'Standard' "
             u"ELSE browserprofil END) = ?",
             {name})) {
        const QString domain = db::domain_von(db::text_oder(z, u"url"));
        if (!domain.isEmpty()) quellen[domain][name].push_back(db::ganz_oder(z, u"id"));
    }
    // Confirmations stored for retailers where the profile has no source yet count as well;
    // a stored key related to a source's domain is already read through that domain.
    const basis::Json daten = shopzugang::_shopzugaenge_laden(&db);
    if (!eingerichtet.isEmpty()) {
        std::vector<QString> quelldomains;
        // Normalised once before the loop, since every stored key is compared with all of them.
        for (const auto& [domain, je_profil] : quellen) quelldomains.push_back(shopzugang::_zugang_domain(domain));
        for (const auto& [schluessel, eintraege] : daten.items()) {
            const QString domain = QString::fromStdString(schluessel);
            const QString normal = shopzugang::_zugang_domain(domain);
            if (normal.isEmpty()) continue;
            if (std::any_of(quelldomains.begin(), quelldomains.end(),
                            [&normal](const QString& q) { return shopzugang::_zugang_verwandt(normal, q); }))
                continue;
            // The subscript alone is the point: it creates the domain with an empty list of source
            // ids, so the evaluation below covers a retailer that has no source in this profile.
            quellen[domain][name];
        }
    }

    QStringList angemeldet, geprueft;
    // `daten` is passed along so that the evaluation works on the same reading of the
    // confirmations that chose the extra domains.
    for (const auto& [domain, karte] : shopzugang::zugaenge_ermitteln(db, quellen, eingerichtet, &daten)) {
        // A domain without a verdict for this profile is left out. Among the others, every status
        // except "angemeldet" lands in the second list.
        const auto status = karte.find(name);
        if (status == karte.end()) continue;
        (status->second == QLatin1String("angemeldet") ? angemeldet : geprueft) << domain;
    }
    basis::codepunkt_sortieren(angemeldet);
    basis::codepunkt_sortieren(geprueft);
    return {angemeldet, geprueft};
}

// Rebuilds all rows, then restores the selection by name, because a row number may mean another
// profile after a change. The name has to be read first: it is stored in the very items that are
// replaced below.
void ProfileDialog::tabelle_laden() {
    const std::optional<QString> gemerkt = _gewaehltes_profil();
    const std::vector<db::Zeile> profile = db.profile();
    // Counts and domain sets do not depend on the order.
    const std::vector<db::Zeile> quellen = profilquellen(db, false);
    // The groups hold pointers into `quellen`, so that vector must stay alive and unchanged until
    // the rows are built. Grouping once avoids a search through all sources for every profile.
    std::map<QString, std::vector<const db::Zeile*>> gruppen;
    for (const db::Zeile& q : quellen) gruppen[db::Datenbank::profil_von(q)].push_back(&q);

    tabelle->setRowCount(static_cast<int>(profile.size()));
    for (int zeile = 0; zeile < static_cast<int>(profile.size()); ++zeile) {
        const db::Zeile& p = profile[static_cast<size_t>(zeile)];
        const QString name = db::als_text(p[u"name"]);
        const auto gruppe = gruppen.find(name);
        const std::vector<const db::Zeile*> artikel = gruppe == gruppen.end() ? std::vector<const db::Zeile*>{} : gruppe->second;
        const QStringList domains = domains_von(artikel);
        const bool zustand = browser::profil_eingerichtet(name);
        const auto [angemeldet, geprueft] = profilzugaenge(db, name);
        const bool zugang = !angemeldet.isEmpty() || !geprueft.isEmpty();

        QString haendler = QStringLiteral("\u2014");
        if (!domains.isEmpty()) {
            haendler = domains.mid(0, 4).join(QStringLiteral(", "));
            // Four names keep the column readable and the rest becomes a number: with seven
            // domains the cell ends in "… (+3)". The tool tip carries the full list.
            if (domains.size() > 4)
                haendler += QStringLiteral(" \u2026 (+%1)").arg(basis::ganz_anzeige(qint64(domains.size()) - 4));
        }
        // The order here is the order of the table's columns; the loop below addresses alignment
        // and tool tips by the same indexes, so a new column means changing both, and the
        // stretched column 5 as well.
        const QStringList texte{
            name,
            artikel.empty() ? QStringLiteral("\u2014") : basis::ganz_anzeige(qint64(artikel.size())),
            haendler,
            zustand ? t("vorhanden") : t("noch nicht"),
            zugang ? t("ja") : t("noch nicht"),
            profilnotiz_gezeigt(db::als_text(p[u"beschreibung"])),
        };
        for (int spalte = 0; spalte < 6; ++spalte) {
            auto* item = new QTableWidgetItem(texte[spalte]);
            if (spalte == 1 || spalte == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (spalte == 2 && !domains.isEmpty()) item->setToolTip(theme::fremdtext_tooltip(domains.join(QLatin1Char('\n'))));
            if (spalte == 3 && !zustand)
                item->setToolTip(t("Hier wurde noch nie ein Händler geöffnet. Solange kein Zustand hinterlegt ist, sehen die "
                                   "Abfragen dieses Eintrags dieselben Seiten wie ein frischer Browser."));
            // The table takes ownership of the item and deletes the one that stood in the cell
            // before.
            tabelle->setItem(zeile, spalte, item);
        }
        // The selection and the searches by name read this value and not the caption, so the shown
        // text can change without breaking them.
        tabelle->item(zeile, 0)->setData(Qt::UserRole, name);
    }

    tabelle->resizeColumnsToContents();
    // Set after the columns were fitted to their contents, so the note column takes whatever width
    // is left over.
    tabelle->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    _tabellenhoehe_setzen();

    if (gemerkt) {
        for (int zeile = 0; zeile < tabelle->rowCount(); ++zeile) {
            const QTableWidgetItem* item = tabelle->item(zeile, 0);
            if (item && item->data(Qt::UserRole).toString() == *gemerkt) {
                tabelle->selectRow(zeile);
                break;
            }
        }
    } else if (tabelle->rowCount() > 0) {
        tabelle->selectRow(0);
    }
    // Called directly, because selecting a row that is already selected sends no signal, while
    // buttons, content box and status line still have to follow the new data.
    _auswahl_geaendert();
}

// Nullopt when no row is selected as a whole, or when the row's first cell has no item or no
// stored name. Callers must therefore check before they dereference.
std::optional<QString> ProfileDialog::_gewaehltes_profil() const {
    const QModelIndexList zeilen = tabelle->selectionModel()->selectedRows(0);
    if (zeilen.isEmpty()) return std::nullopt;
    const QTableWidgetItem* item = tabelle->item(zeilen.first().row(), 0);
    if (!item) return std::nullopt;
    const QVariant daten = item->data(Qt::UserRole);
    if (!daten.isValid()) return std::nullopt;
    return daten.toString();
}

void ProfileDialog::_auswahl_geaendert() {
    const std::optional<QString> name = _gewaehltes_profil();
    // False without a selection too, which is why the buttons for renaming and deleting ask for
    // `name` as well.
    const bool standard = name && *name == STANDARD;
    // A state copy keeps every command locked until it returns.
    if (!_gesperrt) {
        btn_anmelden->setEnabled(name.has_value());
        btn_notiz->setEnabled(name.has_value());
        btn_umbenennen->setEnabled(name && !standard);
        btn_loeschen->setEnabled(name && !standard);
    }
    // One narrow read of the selected profile's sources and one of its accesses serve the
    // content box, the chooser and the status line.
    const bool gewaehlt = name && !name->isEmpty();
    const QStringList adressen = gewaehlt ? profiladressen(db, *name) : QStringList{};
    const auto zugaenge = gewaehlt ? profilzugaenge(db, *name) : std::pair<QStringList, QStringList>{};
    _inhalt_zeigen(name, adressen, zugaenge);
    _haendler_vorwaehlen(name, adressen);

    if (!name) {
        status->setText(t("Einen Eintrag auswählen."));
        return;
    }
    const bool zustand = browser::profil_eingerichtet(*name);
    const auto& [angemeldet, geprueft] = zugaenge;
    // The list is a named variable because three calls share it; its values live until the end of
    // the method.
    const std::initializer_list<sprache::Platzhalter> werte{{u"name", *name}};
    // The strongest finding wins: a confirmed access of either kind comes before mere browser
    // data, and that before an empty profile.
    if (!angemeldet.isEmpty() || !geprueft.isEmpty())
        status->setText(t("„{name}“ hat einen geprüften Händlerzugang. Meldet ein Händler plötzlich einen fehlenden Preis "
                          "oder eine abgelaufene Sitzung, den Händler öffnen und den Zugang erneut prüfen.",
                          werte));
    else if (zustand)
        status->setText(t("Für „{name}“ liegen Browserdaten vor. Eine Anmeldung oder ein sichtbarer Produktpreis wurde "
                          "aber noch nicht ausdrücklich bestätigt.",
                          werte));
    else
        status->setText(t("Für „{name}“ ist noch kein Browserzustand hinterlegt. Oben einen Händler auswählen, öffnen, "
                          "gegebenenfalls anmelden, den Markt wählen und den Zugang auf einer Produktseite prüfen.",
                          werte));
}

// For callers without the data at hand: it reads addresses and accesses itself and passes them to
// the overload below. _auswahl_geaendert calls that overload directly to avoid a second read.
void ProfileDialog::_inhalt_zeigen(const std::optional<QString>& name) {
    if (!name || name->isEmpty()) {
        _inhalt_zeigen(name, {}, {});
        return;
    }
    _inhalt_zeigen(name, profiladressen(db, *name), profilzugaenge(db, *name));
}

void ProfileDialog::_inhalt_zeigen(const std::optional<QString>& name, const QStringList& adressen,
                                   const std::pair<QStringList, QStringList>& zugaenge) {
    if (!name || name->isEmpty()) {
        inhaltsliste->setText(t("Kein Eintrag ausgewählt."));
        return;
    }
    const bool zustand = browser::profil_eingerichtet(*name);
    const auto& [angemeldet, geprueft] = zugaenge;

    // At least one line always results: one for each non-empty list of domains, or, when both are
    // empty, exactly one of the two hints, depending on whether browser data exist.
    QStringList zeilen;
    if (!angemeldet.isEmpty())
        zeilen << QStringLiteral("<b>") + t("Anmeldung bestätigt bei:").toHtmlEscaped() + QStringLiteral("</b> ") +
                      maskiert(angemeldet).join(QStringLiteral(", "));
    if (!geprueft.isEmpty())
        zeilen << QStringLiteral("<b>") + t("Zugang ohne Anmeldung geprüft bei:").toHtmlEscaped() +
                      QStringLiteral("</b> ") + maskiert(geprueft).join(QStringLiteral(", "));
    if (angemeldet.isEmpty() && geprueft.isEmpty() && zustand)
        zeilen << t("Browserdaten sind vorhanden, aber noch kein Händlerzugang wurde auf einer Produktseite geprüft.")
                      .toHtmlEscaped();
    if (!zustand && angemeldet.isEmpty() && geprueft.isEmpty())
        zeilen << t("Noch nichts gespeichert. Den Händler öffnen, gegebenenfalls anmelden, den Markt wählen und den Zugang "
                    "auf einer Produktseite prüfen.")
                      .toHtmlEscaped();

    QStringList teile{(zustand ? t("Browserzustand vorhanden") : t("Noch kein Browserzustand")).toHtmlEscaped()};
    if (!adressen.isEmpty()) {
        const QStringList domains = domains_der_adressen(adressen);
        QString shops = domains.mid(0, 4).join(QStringLiteral(", "));
        if (domains.size() > 4) shops += QStringLiteral(" \u2026");
        // The whole sentence is escaped after the domains are inserted, so they are not passed
        // through maskiert here; doing both would show the escapes as text.
        teile << sprache::t_n("{n} Quelle bei {shops}", "{n} Quellen bei {shops}", adressen.size(), {{u"shops", shops}})
                     .toHtmlEscaped();
    }
    // The leading break leaves a blank line between the findings and this summary.
    zeilen << QStringLiteral("<br><span>") + teile.join(QStringLiteral("&nbsp; \u00b7 &nbsp;")) + QStringLiteral("</span>");
    inhaltsliste->setText(zeilen.join(QStringLiteral("<br>")));
}

void ProfileDialog::_haendler_vorwaehlen(const std::optional<QString>& profilname) {
    _haendler_vorwaehlen(profilname, profilname && !profilname->isEmpty() ? profiladressen(db, *profilname) : QStringList{});
}

void ProfileDialog::_haendler_vorwaehlen(const std::optional<QString>& profilname, const QStringList& adressen) {
    // Back to the "no retailer" entry first, so that no choice from the previously selected
    // profile remains when nothing fits.
    haendlerwahl->setCurrentIndex(0);
    if (!profilname || profilname->isEmpty()) return;
    const QStringList domains = domains_der_adressen(adressen);
    QString haendler;
    // A single domain among the sources settles the choice. With none or several, the profile's
    // name has to give the hint.
    if (domains.size() == 1) {
        haendler = domains.first();
    } else {
        const QString gefaltet = basis::falten(*profilname);
        // Starts at 1 to pass over the placeholder. The caption counts only up to its middle dot:
        // for "Frischmarkt · 3" the part "Frischmarkt" is looked for, and a profile called
        // "Frischmarkt Nord" matches. The first hit in list order wins.
        for (int i = 1; i < haendlerwahl->count(); ++i) {
            const QString daten = haendlerwahl->itemData(i).toString();
            const QString anzeige = basis::trimmen(haendlerwahl->itemText(i).section(QChar(u'\u00b7'), 0, 0));
            const QString d = basis::falten(daten), a = basis::falten(anzeige);
            // An empty part would be found in every name.
            if ((!d.isEmpty() && gefaltet.contains(d)) || (!a.isEmpty() && gefaltet.contains(a))) {
                haendler = daten;
                break;
            }
        }
    }
    if (haendler.isEmpty()) return;
    // A domain taken from the sources may be absent from the chooser; findData then returns -1 and
    // the placeholder stays current.
    const int stelle = haendlerwahl->findData(haendler);
    if (stelle >= 0) haendlerwahl->setCurrentIndex(stelle);
}

}  // namespace maerkte
