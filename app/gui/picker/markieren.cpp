// Click-to-mark picking: the user clicks the place of a field's value in the page.
//
// Each marking is one session with a fresh random token. The picker scripts run in the
// program's own JavaScript world, where page code cannot see the token; a session started
// with it counts only the user's own (trusted) click, and a poll answer counts only when it
// carries the session's token. So neither a result the page plants nor a click it dispatches,
// nor a late answer of an earlier session, reaches a field.
#include "picker/artikeldialog.h"

#include "basis/text.h"
#include "basis/url.h"
#include "db/feldliste.h"
#include "preise/preistext.h"
#include "preise/verifiziert.h"
#include "sprache/sprache.h"
#include "webjs/picker.h"
#include "webjs/produktdaten.h"

#include <QTableWidget>
#include <QTimer>

namespace picker {

namespace {

using sprache::t;

// Longest image address kept for a source.
constexpr qsizetype HOECHSTENS_BILDADRESSE = 500;

}  // namespace

void ArtikelDialog::markieren_starten() {
    _markt_einrichtung_aktiv = false;
    const auto zeile = _gewaehlte_zeile();
    if (!zeile || !felder.is_array() || *zeile >= static_cast<int>(felder.size())) {
        _melden(t("Bitte zuerst ein Feld in der Liste auswählen."), QStringLiteral("warnung"));
        return;
    }
    const int z = *zeile;
    _ziel = z;
    _markier_token_ = webjs::markier_token();
    _markier_stand_ = _felder_stand;
    _skript(webjs::PICKER_JS, [this, z](const QVariant&) { _markiermodus_aktivieren(z); });
    _melden(t(u"Festlegen für „{name}“ – {ort} auf die passende Stelle der Seite klicken. Verweise auf der Seite "
              u"reagieren solange nicht.",
              {{u"name", _eintragstext(felder[static_cast<size_t>(z)], "name")}, {u"ort", _seitenort()}}));
}

void ArtikelDialog::_markiermodus_aktivieren(int zeile) {
    // Marking was moved to another row or ended meanwhile.
    if (!_ziel || *_ziel != zeile) return;
    _skript(webjs::picker_start_js(_markier_token_));
    if (_takt) _takt->start();
}

void ArtikelDialog::_auswahl_pruefen() {
    _skript(webjs::POLL_JS, [this](const QVariant& antwort) { _auswahl_uebernehmen(antwort); });
}

void ArtikelDialog::_markieren_beenden_ohne_ergebnis(const QString& meldung) {
    if (_takt) _takt->stop();
    _ziel.reset();
    _skript(webjs::PICKER_STOP_JS);
    if (!meldung.isEmpty()) _melden(meldung, QStringLiteral("warnung"));
}

void ArtikelDialog::_auswahl_uebernehmen(const QVariant& rohdaten) {
    if (!_ziel || !rohdaten.isValid() || rohdaten.isNull()) return;
    // The list changed its shape since marking started: the row may name another field now.
    if (_felder_stand != _markier_stand_) {
        _markieren_beenden_ohne_ergebnis(QString());
        return;
    }
    const auto markierung = webjs::markierung_pruefen(rohdaten, _markier_token_);
    if (!markierung) {
        // This session's click, but on nothing a selector can name (the page body): the
        // page has left marking mode, so polling on would wait for ever.
        if (webjs::markierung_beendet(rohdaten, _markier_token_)) {
            _markieren_beenden_ohne_ergebnis(
                t("An dieser Stelle lässt sich nichts festlegen. Bitte erneut „Stelle auf der Seite festlegen“ drücken "
                  "und direkt auf den Wert klicken."));
        }
        return;  // nothing yet, another session's answer, or no answer of ours
    }
    if (_takt) _takt->stop();
    const int zeile = *_ziel;
    _ziel.reset();
    _skript(webjs::PICKER_STOP_JS);
    if (!felder.is_array() || zeile >= static_cast<int>(felder.size())) return;

    basis::Json& feld = felder[static_cast<size_t>(zeile)];
    feld["selektor"] = markierung->selektor.toStdString();
    feld["selektor_alt"] = basis::json_liste(markierung->varianten);
    const QString text = markierung->text;
    const QString name = _eintragstext(feld, "name");

    if (db::ist_produktbild_feld(feld)) {
        const quint64 stand = _felder_stand;
        _skript(webjs::extract_js(markierung->selektor), [this, zeile, stand](const QVariant& antwort) {
            if (stand != _felder_stand) return;
            _bildauswahl_uebernehmen(zeile, antwort);
        });
        return;
    }
    if (_eintrag_wahr(feld, "ist_preis")) {
        // The run's decision on the marked place: what it refuses stays the raw text, unread.
        const preise::Preisfund fund =
            preise::find_verified_price(text, markierung->selektor, markierung->selektor.startsWith(u'@'));
        if (!fund.betrag || !(*fund.betrag > 0)) {
            feld["wert"] = text.toStdString();
            tabelle_fuellen();
            if (tabelle) tabelle->selectRow(zeile);
            _melden(preise::find_price(text).betrag
                        ? t(u"„{name}“ markiert, aber der Preis darin ist nicht sicher lesbar: „{text}“",
                            {{u"name", name}, {u"text", text}})
                        : t(u"„{name}“ markiert, aber darin steht keine Zahl: „{text}“", {{u"name", name}, {u"text", text}}),
                    QStringLiteral("warnung"));
            return;
        }
        feld["wert"] = basis::trimmen(preise::format_de(fund.betrag) + QLatin1Char(' ') + fund.waehrung).toStdString();
    } else {
        feld["wert"] = text.toStdString();
    }
    const QString wert = _wert_anzeige(feld);
    tabelle_fuellen();
    if (tabelle) tabelle->selectRow(zeile);
    _melden(t(u"„{name}“ erkannt: {wert}", {{u"name", name}, {u"wert", wert}}), QStringLiteral("gut"));
}

void ArtikelDialog::_bildauswahl_uebernehmen(int zeile, const QVariant& rohdaten) {
    const webjs::Einzelwert antwort = webjs::einzelwert_pruefen(rohdaten);
    if (!felder.is_array() || zeile < 0 || zeile >= static_cast<int>(felder.size())) return;
    basis::Json& feld = felder[static_cast<size_t>(zeile)];
    const QString text = antwort.ok ? basis::trimmen(antwort.text) : QString();
    QString meldung;
    QString art;
    if (antwort.ok && basis::ist_web_adresse(text)) {
        const QString adresse = basis::anfang_codepunkte(text, HOECHSTENS_BILDADRESSE);
        feld["wert"] = adresse.toStdString();
        _bild_url = adresse;
        meldung = t(u"„{name}“ erkannt: {wert}", {{u"name", db::PRODUKTBILD_NAME}, {u"wert", adresse}});
        art = QStringLiteral("gut");
    } else {
        feld["wert"] = "";
        meldung = t("An dieser Stelle wurde keine Bildadresse erkannt. Bitte direkt auf das Produktfoto klicken; das Feld "
                    "bleibt bis dahin leer.");
        art = QStringLiteral("warnung");
    }
    tabelle_fuellen();
    if (tabelle) tabelle->selectRow(zeile);
    _melden(meldung, art);
}

}  // namespace picker
