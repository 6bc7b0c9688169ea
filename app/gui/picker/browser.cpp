// The browser pane: loading, navigation, the large shop view.
#include "picker/artikeldialog.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/url.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "rundgang/rundgang.h"
#include "sprache/sprache.h"
#include "webjs/picker.h"
#include "webjs/produktdaten.h"
#include "wege/wege.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <array>

namespace picker {

using sprache::t;

namespace {

// Words that mark a shop's login or identity page, sought in the whole case-folded address.
constexpr std::array<QStringView, 13> LOGIN_WOERTER = {
    u"/login", u"/signin", u"/sign-in", u"/anmelden", u"/auth/", u"/oauth", u"/sso/",
    u"accounts.", u"identity.", u"auth.", u"sso.", u"keycloak", u"openid-connect"};

}  // namespace

// With no usable page this returns without running the script and without calling `antwort`, so a
// caller must not rely on the answer to reset its own state. The same holds for an answer dropped
// as stale below.
void ArtikelDialog::_skript(const QString& skript, std::function<void(const QVariant&)> antwort) {
    if (!_seite_da()) return;
    QWebEnginePage* seite = ansicht->page();
    if (!antwort) {
        seite->runJavaScript(skript, webjs::DATEN_WELT);
        return;
    }
    // The answer arrives later from the event loop, when the dialog or the page may be gone. Both
    // are therefore held as QPointer, and a deleted page turns null instead of being mistaken for
    // a new page at the same address.
    QPointer<ArtikelDialog> selbst(this);
    QPointer<QWebEnginePage> gefragt(seite);
    seite->runJavaScript(skript, webjs::DATEN_WELT, [selbst, gefragt, antwort = std::move(antwort)](const QVariant& wert) {
        // An answer of a page the pane no longer shows (the profile was switched) is stale.
        if (!selbst || !gefragt || !selbst->_seite_da() || selbst->ansicht->page() != gefragt.data()) return;
        basis::geschuetzt("ArtikelDialog._skript", [&] { antwort(wert); });
    });
}

bool ArtikelDialog::_seite_da() const { return ansicht && !_seite_geloest; }

QString ArtikelDialog::_gewaehltes_profil() const {
    // The name is read from the entry's data, not from its shown text. A missing combo box, no
    // current entry and an entry without data all end in "Standard".
    const QString name = feld_profil ? feld_profil->currentData().toString() : QString();
    return name.isEmpty() ? QStringLiteral("Standard") : name;
}

// The counter rises even when no detection is running, because a template trial read is tied to
// `_auto_lauf` too. An answer started under run 4 finds 5 here and is dropped. The button's
// enabled state is not touched; `_seite_bereit` sets it with the next load.
void ArtikelDialog::_erkennung_abbrechen() {
    ++_auto_lauf;
    if (_auto_aktiv) {
        _auto_aktiv = false;
        if (btn_auto) btn_auto->setText(t("Felder erkennen und testen"));
    }
}

QWebEnginePage* ArtikelDialog::_neue_seite(const QString& name) {
    browser::BrowserSeite* seite = browser::bedienseite(ansicht, name);
    // The connection belongs to the page, not to the view, so each page made for another profile
    // needs its own. It stands before `setPage` so that the first load already hides the bubble.
    connect(seite, &QWebEnginePage::loadStarted, this, [this] {
        if (_hinweisblase) _hinweisblase->hide();
    });
    ansicht->setPage(seite);
    return seite;
}

void ArtikelDialog::seite_laden() {
    QString adresse = feld_url ? basis::trimmen(feld_url->text()) : QString();
    if (adresse.isEmpty()) {
        // The status panel stands at the foot of step 2, out of sight from the address row.
        _melden_bei(btn_laden, t("Bitte zuerst die Adresse der Produktseite eintragen."));
        if (feld_url) feld_url->setFocus();
        return;
    }
    // Only an address without any scheme gets "https://"; "file:///x" is not read as the
    // host "file" but refused, as nothing but a web address reaches the pane.
    const QString vollstaendig = basis::adresse_ergaenzen(adresse);
    if (!basis::ist_web_adresse(vollstaendig)) {
        _melden(t("Diese Adresse kann nicht geladen werden: nur Adressen mit http:// oder https://."),
                QStringLiteral("warnung"));
        if (feld_url) feld_url->setFocus();
        return;
    }
    if (vollstaendig != adresse) {
        adresse = vollstaendig;
        // The completed address goes back into the field, so the form shows what is really loaded.
        // `feld_url` cannot be null here: without the field the address was empty and the method
        // has already returned.
        feld_url->setText(adresse);
    }
    // Remembered before the load starts, because `_geladen` compares this target with the address
    // the pane ended at to notice a diversion to a login page.
    _produkt_ziel_url = adresse;
    _login_rueckkehr_laeuft = false;
    // Comes before the load so that answers still on their way from the old page are already
    // outdated when they arrive.
    _erkennung_abbrechen();
    _melden(t("Seite wird geladen …"));
    if (_seite_da()) ansicht->load(QUrl(adresse));
}

void ArtikelDialog::adresse_uebernehmen() {
    const QString adresse = _seite_da() ? ansicht->url().toString() : QString();
    if (adresse.isEmpty() || adresse == QLatin1String("about:blank")) {
        _melden_bei(btn_adresse_uebernehmen, t("Es wird noch keine Seite angezeigt."));
        return;
    }
    // view-source:, data:, the engine's own pages and a page that failed to load are no
    // product page.
    if (!basis::ist_web_adresse(adresse) || _fehlerseite) {
        _melden_bei(btn_adresse_uebernehmen,
                    t("Die angezeigte Seite ist keine gültige Produktseite (nur http- und https-Seiten, keine "
                      "Fehlerseite) – die Adresse wird nicht übernommen."));
        return;
    }
    if (feld_url) feld_url->setText(adresse);
    // The domain only serves the message; if none can be found, the whole address is shown
    // instead.
    const QString domain = db::domain_von(adresse);
    _melden(t("Adresse übernommen: {shop}", {{u"shop", domain.isEmpty() ? adresse : domain}}), QStringLiteral("gut"));
}

// The detection has to end before the buttons are set, since `_seite_bereit` looks at
// `_auto_aktiv`. Both page buttons then stay disabled until `_geladen` reports a usable page.
void ArtikelDialog::_navigation_gestartet() {
    if (_auto_aktiv) _erkennung_abbrechen();
    // What a detection learned about the page's sources belongs to the page that goes.
    _seitentext_schluessel.reset();
    _seite_bereit(false);
}

// The cases are checked in a fixed order, and the first that applies ends the method: diversion to
// a login, failed load, return from the login, market setup, large view. Only a load that passes
// all of them gets the picker script and the template offer, so neither disturbs a user who is
// logging in or choosing a market.
void ArtikelDialog::_geladen(bool erfolg) {
    if (_takt) _takt->stop();
    _fehlerseite = !erfolg;
    const QString geladen = _seite_da() ? ansicht->url().toString() : QString();
    // The address last loaded on request wins over the field's text, which the user may have
    // edited since.
    const QString ziel =
        !_produkt_ziel_url.isEmpty() ? _produkt_ziel_url : (feld_url ? basis::trimmen(feld_url->text()) : QString());

    // The shop diverted to its login: wait there, whether that page loaded or not.
    if (!ziel.isEmpty() && !geladen.isEmpty() && ziel != geladen && _ist_login_adresse(geladen)) {
        // The flag stays set across several login pages in a row, for example a password page
        // followed by a code page. The page buttons are not enabled on this path, so nothing can
        // be marked on a login form. A target that is itself the loaded address never gets here,
        // even if it contains one of the login words.
        _login_rueckkehr_ausstehend = true;
        _melden(t("Bitte anmelden. Danach kehrt Kelvaro automatisch zur Produktseite zurück; das Fenster muss nicht "
                  "geschlossen werden."),
                QStringLiteral("warnung"));
        return;
    }
    if (!erfolg) {
        _seite_bereit(false);
        // The main window's way to the shop is named only where it exists.
        _melden(wege::erreichbar(wege::Ziel::haendler_oeffnen)
                    ? t("Seite konnte nicht geladen werden. Adresse prüfen oder im Hauptfenster über „Händler öffnen“ "
                        "anmelden.")
                    : t("Seite konnte nicht geladen werden. Bitte die Adresse prüfen."),
                QStringLiteral("fehler"));
        return;
    }
    _seite_bereit(true);
    _browser_navigation_aktualisieren();
    _login_rueckkehr_laeuft = false;

    // Back on the shop after the login: the product page again, a moment later.
    if (!ziel.isEmpty() && _login_rueckkehr_ausstehend && !geladen.isEmpty() && !_ist_login_adresse(geladen)) {
        const QString shop = db::domain_von(geladen);
        // Only a page of the target's own shop counts as the end of the login. A stop at another
        // domain, such as an external identity service, leaves the flag set and falls through to
        // the ordinary cases, so a later load can still trigger the return. An empty domain never
        // counts as a match.
        if (!shop.isEmpty() && shop == db::domain_von(ziel)) {
            // Cleared before the delay, so another load finishing within the 450 ms does not
            // schedule a second return.
            _login_rueckkehr_ausstehend = false;
            _melden(t("Anmeldung erkannt – Produktseite wird wieder geöffnet …"), QStringLiteral("gut"));
            basis::einmal(450, this, [this] { _zur_produktseite_zurueck(); });
            return;
        }
    }
    // Stands before the large view's case, so its message wins when both modes are on.
    if (_markt_einrichtung_aktiv) {
        _melden(t("Markt wird eingerichtet: Händlerseite und Standort normal bedienen. Die Felderkennung pausiert. Sobald der "
                  "richtige Markt gewählt ist, speichern oder „Felder erkennen und testen“ drücken."),
                QStringLiteral("gut"));
        return;
    }
    if (_browser_an) {
        _melden(t("Händler-Großansicht aktiv: Händlerseite normal bedienen und den passenden Standort suchen. Zurück, Vorwärts, Neu "
                  "laden, „Zur Artikelseite“ und „Marktname ändern“ stehen oben bereit. Die automatische Felderkennung ist "
                  "ausgeschaltet."),
                QStringLiteral("gut"));
        return;
    }
    // A script lives only as long as its document, so the picker and the hint have to be put in
    // again after every load.
    _skript(webjs::PICKER_JS);
    _skript(webjs::klickhinweis_js(_klickhinweis()));
    // Picking is asked for only while a field has no place or was not read.
    _melden(_feldstand().alles_gelesen()
                ? t("Seite geladen. Alle Felder haben eine Stelle – „Felder erkennen und testen“ prüft, ob sie auf "
                    "dieser Seite gelesen werden.")
                : t("Seite geladen. Feld auswählen und „Stelle auf der Seite festlegen“ drücken."),
            QStringLiteral("gut"));
    basis::einmal(600, this, [this] { _vorlage_anbieten(); });
}

void ArtikelDialog::_seite_bereit(bool bereit) {
    if (btn_markieren) btn_markieren->setEnabled(bereit);
    // A ready page alone does not free this button: while a detection runs it stays disabled, so
    // no second run can be started from it.
    if (btn_auto) btn_auto->setEnabled(bereit && !_auto_aktiv);
}

// Back and forward depend on the history of the page now shown, so this has to run after each load
// and each change of view. The rename buttons are updated along with them, and an empty profile
// choice counts as "Standard".
void ArtikelDialog::_browser_navigation_aktualisieren() {
    if (!_seite_da()) return;
    QWebEngineHistory* verlauf = ansicht->history();
    if (btn_browser_zurueck) btn_browser_zurueck->setEnabled(verlauf && verlauf->canGoBack());
    if (btn_browser_vor) btn_browser_vor->setEnabled(verlauf && verlauf->canGoForward());
    // The default profile keeps its name.
    const bool umbenennbar = _gewaehltes_profil() != QLatin1String("Standard");
    if (btn_profil_umbenennen) btn_profil_umbenennen->setEnabled(umbenennbar);
    if (btn_profil_umbenennen_klein) btn_profil_umbenennen_klein->setEnabled(umbenennbar);
}

bool ArtikelDialog::_ist_login_adresse(const QString& adresse) {
    // Folding the address first means the words in the list must be lower case to match. The
    // search covers the query part too, so a product address that carries "/login" in a parameter
    // also counts as a login page. The closing slash in "/auth/" keeps a path such as "/author"
    // from matching.
    const QString gefaltet = basis::falten(adresse);
    for (QStringView wort : LOGIN_WOERTER)
        if (gefaltet.contains(wort)) return true;
    return false;
}

void ArtikelDialog::_zur_produktseite_zurueck() {
    QString ziel =
        !_produkt_ziel_url.isEmpty() ? _produkt_ziel_url : (feld_url ? basis::trimmen(feld_url->text()) : QString());
    if (ziel.isEmpty()) {
        _melden(t("Keine Produktadresse gespeichert."), QStringLiteral("warnung"));
        return;
    }
    ziel = basis::adresse_ergaenzen(ziel);
    if (!basis::ist_web_adresse(ziel)) {
        _melden(t("Diese Adresse kann nicht geladen werden: nur Adressen mit http:// oder https://."),
                QStringLiteral("warnung"));
        return;
    }
    _produkt_ziel_url = ziel;
    // Cleared because this load is itself the return; otherwise the product page's arrival would
    // trigger another one. If the shop diverts to its login again, `_geladen` sets the flag anew.
    _login_rueckkehr_ausstehend = false;
    _login_rueckkehr_laeuft = true;
    _melden(t("Anmeldung übernommen – Produktseite wird wieder geladen …"));
    if (_seite_da()) ansicht->load(QUrl(ziel));
}

void ArtikelDialog::_browsermodus(bool an) {
    // Set first, because `_kurzinfo_aktualisieren` and the hint script below read the new state.
    _browser_an = an;
    if (_browser_an) {
        // Marking and the guided tour both depend on the form, which is hidden a few lines further
        // down, so they end before that.
        _auswahlmodus_beenden();
        if (auto* tour = qobject_cast<rundgang::Rundgang*>(_artikel_tour.data())) tour->beenden();
    }
    if (_oben_rolle) _oben_rolle->setVisible(!_browser_an);
    if (btn_vollseite) btn_vollseite->setText(_browser_an ? t("Bearbeitung zeigen") : t("Händler groß anzeigen"));
    for (QWidget* knopf : std::initializer_list<QWidget*>{btn_browser_zurueck, btn_browser_vor, btn_browser_neu,
                                                          btn_profil_umbenennen, btn_browser_artikel})
        if (knopf) knopf->setVisible(_browser_an);
    if (btn_tour) {
        // The help setting is read again at each switch, so a change takes effect the next time
        // the form is shown. Without a database, or with nothing stored, the button is shown.
        const bool gewuenscht = !db || db->einstellung(QStringLiteral("hilfe_knoepfe"), QStringLiteral("1")) == QLatin1String("1");
        btn_tour->setVisible(!_browser_an && gewuenscht);
        btn_tour->setEnabled(!_browser_an);
    }
    _browser_navigation_aktualisieren();
    _kurzinfo_aktualisieren();
    // In the large view the shop is used as it is: no hint about the form's button.
    _skript(webjs::klickhinweis_js(_browser_an ? QString() : _klickhinweis()));
}

QString ArtikelDialog::_klickhinweis() const {
    return t("Zum Festlegen zuerst {ort} „Stelle auf der Seite festlegen“ drücken, dann hier auf den Wert klicken.",
             {{u"ort", _formularort()}});
}

void ArtikelDialog::_auswahlmodus_beenden() {
    // The timer stops before the target is cleared, and the script that ends picking in the page
    // comes last; it does nothing when the page is already detached.
    if (_takt) _takt->stop();
    _ziel.reset();
    // A page already gone makes this a no-op.
    _skript(webjs::PICKER_STOP_JS);
}

// The line has text only in the large view, where it stands in for the hidden form. With "Preis"
// and "EAN" unplaced and "Marke" unread, its last part becomes "noch offen: Preis, EAN; nicht
// gelesen: Marke".
void ArtikelDialog::_kurzinfo_aktualisieren() {
    if (!kurzinfo) return;
    if (!_browser_an) {
        kurzinfo->setText(QString());
        return;
    }
    const QString nummer = feld_nummer ? basis::trimmen(feld_nummer->text()) : QString();
    const QString bezeichnung = feld_bezeichnung ? basis::trimmen(feld_bezeichnung->text()) : QString();
    const QString domain = feld_url ? db::domain_von(basis::trimmen(feld_url->text())) : QString();
    QStringList teile;
    teile << (nummer.isEmpty() ? t("(ohne Nummer)") : nummer);
    if (!bezeichnung.isEmpty()) teile << bezeichnung;
    if (!domain.isEmpty()) teile << domain;
    const Feldstand feldstand = _feldstand();
    QStringList fehlt;
    if (!feldstand.offen.isEmpty()) fehlt << t("noch offen: ") + feldstand.offen.join(QStringLiteral(", "));
    if (!feldstand.nicht_gelesen.isEmpty())
        fehlt << t("nicht gelesen: ") + feldstand.nicht_gelesen.join(QStringLiteral(", "));
    const QString stand = fehlt.isEmpty() ? t("alle Felder markiert") : fehlt.join(QStringLiteral("; "));
    // Number, designation and field names can contain markup characters, which must appear as
    // typed.
    kurzinfo->setTextFormat(Qt::PlainText);
    kurzinfo->setText(teile.join(QStringLiteral("  \u00b7  ")) + QStringLiteral("   \u2014   ") + stand);
}

void ArtikelDialog::keyPressEvent(QKeyEvent* ereignis) {
    // The field has already loaded the page through its returnPressed; the event only came
    // up here because the line edit leaves Return to the dialog.
    const bool eingabe = ereignis->key() == Qt::Key_Return || ereignis->key() == Qt::Key_Enter;
    if (eingabe && feld_url && feld_url->hasFocus()) {
        ereignis->accept();
        return;
    }
    QDialog::keyPressEvent(ereignis);
}

// Sets a minimum width from the frame, the fixed columns and the stretching ones. Example: a frame
// of 1, fixed columns needing 60 and 80, and two stretching columns with titles of 90 and 120 give
// 2 + 140 + 2 * 120 = 382. The widest title counts for both, because stretching columns all get
// the same share.
void ArtikelDialog::_tabellenbreite_anpassen() {
    if (!tabelle) return;
    QHeaderView* kopf = tabelle->horizontalHeader();
    int breite = 2 * tabelle->frameWidth();
    int dehnbar = 0;
    int dehnbare = 0;
    for (int spalte = 0; spalte < tabelle->columnCount(); ++spalte) {
        const int titel = kopf->sectionSizeHint(spalte);
        if (kopf->sectionResizeMode(spalte) == QHeaderView::Stretch) {
            dehnbar = std::max(dehnbar, titel);
            ++dehnbare;
        } else {
            // The cast is needed because QTableView makes `sizeHintForColumn` protected while the
            // base class has it public; the virtual call still reaches the table's own version.
            breite += std::max(titel, static_cast<const QAbstractItemView*>(tabelle)->sizeHintForColumn(spalte));
        }
    }
    // The stretching columns share what is left evenly; each must still hold its title.
    tabelle->setMinimumWidth(breite + dehnbare * dehnbar);
}

void ArtikelDialog::_namenzeilen_anpassen() {
    if (!tabelle) return;
    const int breite = tabelle->columnWidth(0);
    const int normal = tabelle->verticalHeader()->defaultSectionSize();
    const QFontMetrics masse = tabelle->fontMetrics();
    for (int zeile = 0; zeile < tabelle->rowCount(); ++zeile) {
        // Starting from the default height lets a row shrink back once its name fits on one line
        // again.
        int hoehe = normal;
        if (const QTableWidgetItem* name = tabelle->item(zeile, 0)) {
            // What the cell needs beyond its text on one line, as the style draws it.
            const int einzeilig = tabelle->sizeHintForIndex(tabelle->model()->index(zeile, 0)).width();
            // The cell's margins, which the wrapped text cannot use. Example: a column of 120, a
            // one-line hint of 200 and a text of 190 leave a margin of 10, so the name wraps
            // within 110.
            const int rand = std::max(0, einzeilig - masse.horizontalAdvance(name->text()));
            if (einzeilig > breite) {
                // The height of 100000 is simply large enough that only the width limits the
                // wrapping, and the lower bound of 1 keeps the rectangle valid in a very narrow
                // column.
                const QRect platz = masse.boundingRect(QRect(0, 0, std::max(1, breite - rand), 100000),
                                                       Qt::TextWordWrap, name->text());
                // The wrapped text keeps the vertical padding of a normal row. With a default
                // height of 30, a line height of 16 and a wrapped text of 48, the row becomes 48 +
                // 14 = 62.
                hoehe = std::max(normal, platz.height() + std::max(0, normal - masse.height()));
            }
        }
        if (tabelle->rowHeight(zeile) != hoehe) tabelle->setRowHeight(zeile, hoehe);
    }
    // Must follow the loop, since the table's height is computed from the row heights just set.
    _tabellenhoehe_anpassen();
}

void ArtikelDialog::_tabellenhoehe_anpassen() {
    if (!tabelle) return;
    const int zeile = tabelle->verticalHeader()->defaultSectionSize();
    const int kopf = tabelle->horizontalHeader()->height();
    const int anzahl = felder.is_array() ? static_cast<int>(felder.size()) : 0;
    // Rows a wrapped name made taller count with their height.
    int zusatz = 0;
    // `felder` and the table can differ in length while the table is being refilled, so only rows
    // present in both are measured.
    for (int z = 0; z < std::min(anzahl, tabelle->rowCount()); ++z) zusatz += std::max(0, tabelle->rowHeight(z) - zeile);
    const int gewollt = kopf + zeile * std::max(2, anzahl) + zusatz + 10;
    // With a header of 25 and rows of 30, one field wants 25 + 60 + 10 = 95 and gets the floor of
    // 96, five get 185, and eight want 275 but are held at 210 and scroll. Extra height from
    // wrapped names raises the cap by the same amount.
    const int hoehe = std::max(96, std::min(gewollt, 210 + zusatz));
    // Equal minimum and maximum fix the height, so the layout can neither stretch nor squeeze the
    // table.
    tabelle->setMinimumHeight(hoehe);
    tabelle->setMaximumHeight(hoehe);
}

}  // namespace picker
