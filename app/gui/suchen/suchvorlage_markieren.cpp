// Marking the shop's search field and the parts of one hit card by a click into the page.
//
// Each marking is one session with a fresh random token: the picker scripts run in the
// program's own script world, only the user's own click ends the session, and a poll answer
// counts only when it carries the session's token. The poll runs every 150 ms on the
// program's clock while a marking waits; every poll, its answer and the activation carry the
// marking stamp, so a new marking, a finished load or the window's close drops them all.
#include "suchen/suchvorlage_dialog.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "sprache/sprache.h"
#include "webjs/formular.h"
#include "webjs/picker.h"
#include "webjs/suchskripte.h"

#include <QPushButton>

namespace suchen {

using sprache::t;
using sprache::t_n;

namespace {

constexpr int TAKT_MS = 150;

// The label of a part in the confirmation.
QString teilname(const QString& teil) {
    if (teil == QLatin1String("titel_selektor")) return t("Titel");
    if (teil == QLatin1String("preis_selektor")) return t("Preis");
    if (teil == QLatin1String("link_selektor")) return t("Link");
    if (teil == QLatin1String("marke_selektor")) return t("Marke");
    return t("Artikelnummer");
}

QString text_von(const basis::Json& satz, const char* schluessel) {
    const auto it = satz.find(schluessel);
    return it != satz.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

void SuchvorlageDialog::_geladen(bool erfolg) {
    const quint64 marke = _seitenstempel.neu();
    // A marking under way stops: the new document has marking mode off. Its target stays.
    _takt_anhalten();
    _skript(webjs::PICKER_JS);
    for (QPushButton* k : std::as_const(knoepfe)) k->setEnabled(true);
    btn_suchfeld->setEnabled(true);
    if (!erfolg) {
        _beispiel = Beispiel::keins;
        // Controls by their own captions: the dialog's button, and the way to a login that the
        // main window always offers (the retailer row's context menu).
        _melden(t("Der Händler hat die Adresse abgewiesen. Häufigste Ursachen:\n"
                  "• falscher Adressaufbau – dann besser „{knopf}“ und die Adresse übernehmen lassen\n"
                  "• der Händler verlangt eine Anmeldung – dann zuerst im Hauptfenster im Reiter „{reiter}“ mit "
                  "Rechtsklick auf den Händler „{eintrag}“ wählen und dort anmelden\n"
                  "• falsches Teilsystem – Produktseiten und Suche liegen manchmal auf verschiedenen Adressen",
                  {{u"knopf", btn_shop_oeffnen->text()}, {u"reiter", t("Händler")}, {u"eintrag", t("Öffnen und anmelden")}}),
                QStringLiteral("fehler"));
        return;
    }
    if (_beispiel != Beispiel::keins) {
        _beispiel_weiter(marke);
        return;
    }
    _melden(t("Seite geladen. Jetzt „Titel markieren“ drücken und auf den Titel eines Suchergebnisses klicken."),
            QStringLiteral("gut"));
}

void SuchvorlageDialog::suchfeld_markieren() { markieren_starten(QLatin1String(SUCHFELD_ZIEL)); }

void SuchvorlageDialog::markieren_starten(const QString& feld) {
    // A target under way is replaced: only one click is ever taken for one target.
    _takt_anhalten();
    _ziel = feld;
    _markier_token = webjs::markier_token();
    _skript(_markierstempel, _markierstempel.stand(), webjs::PICKER_JS,
            [this](const QVariant&) { _markiermodus_aktivieren(); }, "Suchvorlage.markiermodus");
    _melden(t("Auswahl aktiv – auf die passende Stelle in einem Suchergebnis klicken."));
}

void SuchvorlageDialog::_markiermodus_aktivieren() {
    if (!_ziel) return;
    _skript(webjs::picker_start_js(_markier_token));
    _takt_starten();
}

void SuchvorlageDialog::_auswahl_pruefen() {
    _skript(_markierstempel, _takt_marke, webjs::POLL_JS,
            [this](const QVariant& antwort) { _auswahl_uebernehmen(antwort); }, "Suchvorlage.auswahl");
}

void SuchvorlageDialog::_auswahl_uebernehmen(const QVariant& rohdaten) {
    if (!_ziel) return;
    const auto markierung = webjs::markierung_pruefen(rohdaten, _markier_token);
    if (!markierung) {
        // This session's click, but on nothing a selector can name (the page body): the
        // page has left marking mode, so polling on would wait for ever.
        if (webjs::markierung_beendet(rohdaten, _markier_token)) {
            _markieren_beenden();
            _melden(t("An dieser Stelle lässt sich nichts markieren. Bitte die Schaltfläche erneut drücken und direkt "
                      "auf die gewünschte Stelle klicken."),
                    QStringLiteral("warnung"));
        }
        return;  // nothing clicked yet, or an answer of another session
    }
    const QString ziel = *_ziel;
    _markieren_beenden();
    if (ziel == QLatin1String(SUCHFELD_ZIEL)) {
        suchfeld_selektor = markierung->selektor;
        _melden(t("Suchfeld übernommen. Jetzt beim Händler selbst einmal suchen, damit eine Trefferliste erscheint – danach "
                  "den Titel eines Treffers markieren."),
                QStringLiteral("gut"));
        return;
    }
    // The answer belongs to this part and this click, whatever is marked meanwhile; it is
    // dropped only when the page changes.
    const QString text = markierung->text;
    _skript(_seitenstempel, _seitenstempel.stand(), webjs::karte_erkennen_js(markierung->selektor),
            [this, ziel, text](const QVariant& antwort) { _karte_setzen(antwort, ziel, text); }, "Suchvorlage.karte");
}

void SuchvorlageDialog::_karte_setzen(const QVariant& rohdaten, const QString& feld, const QString& text) {
    const std::optional<basis::Json> fund = webjs::karte_lesen(rohdaten);
    if (!fund || !felder.contains(feld)) {
        _melden(t("An dieser Stelle ließ sich keine wiederkehrende Trefferkarte erkennen. Bitte direkt auf den Titel "
                  "eines Suchergebnisses klicken, nicht auf Kopfzeile oder Filter."),
                QStringLiteral("warnung"));
        return;
    }
    // A card already known (marked before or stored) stays, whichever card this answer names.
    if (karte.isEmpty()) karte = text_von(*fund, "karte");
    felder[feld] = text_von(*fund, "feld");
    const qint64 anzahl = fund->value("anzahl", qint64(0));
    _melden(t(u"{teil} übernommen: „{text}“ – {n} Treffer auf der Seite erkannt.",
              {{u"teil", teilname(feld)}, {u"text", text}, {u"n", basis::ganz_anzeige(anzahl)}}),
            QStringLiteral("gut"));
}

bool SuchvorlageDialog::takt_laeuft() const { return _markierstempel.gilt(_takt_marke); }

void SuchvorlageDialog::_takt_starten() {
    // A new generation: a poll chain already running starts its interval anew.
    _takt_marke = _markierstempel.neu();
    _takt_planen(_takt_marke);
}

void SuchvorlageDialog::_takt_planen(quint64 marke) {
    browser::einmal_gestempelt(
        TAKT_MS, this, _markierstempel, marke,
        [this, marke] {
            _takt_planen(marke);
            _auswahl_pruefen();
        },
        "Suchvorlage.takt");
}

void SuchvorlageDialog::_takt_anhalten() {
    // Drops the running poll with its pending answers and an activation still awaited.
    _markierstempel.neu();
    _takt_marke = 0;
}

void SuchvorlageDialog::_markieren_beenden() {
    _takt_anhalten();
    _ziel.reset();
    _skript(webjs::PICKER_STOP_JS);
}

void SuchvorlageDialog::_beispiel_weiter(quint64 marke) {
    if (_beispiel == Beispiel::startseite) {
        _beispiel = Beispiel::ergebnis;
        _melden(t(u"Startseite geladen. Über das markierte Suchfeld wird nach „{begriff}“ gesucht …",
                  {{u"begriff", QLatin1String(BEISPIELBEGRIFF)}}));
        _skript(
            _seitenstempel, marke, webjs::suche_ausfuehren_js(suchfeld_selektor, QLatin1String(BEISPIELBEGRIFF)),
            [this](const QVariant& antwort) {
                const basis::Json ergebnis = webjs::suchfeld_lesen(antwort);
                if (basis::json_wahr(ergebnis["ok"])) return;  // the result page's load follows
                _beispiel = Beispiel::keins;
                if (text_von(ergebnis, "fehler") == QLatin1String("suchfeld_fehlt"))
                    _melden(t("Das markierte Suchfeld ist auf dieser Seite nicht zu finden. Bitte „Suchfeld markieren“ "
                              "drücken und das Suchfeld erneut anklicken."),
                            QStringLiteral("warnung"));
                else
                    _melden(t("Die Suche über das Suchfeld ließ sich auf dieser Seite nicht ausführen."),
                            QStringLiteral("warnung"));
            },
            "Suchvorlage.suchfeld");
        return;
    }
    _beispiel = Beispiel::keins;
    basis::Json vorlage = basis::Json::object();
    vorlage["treffer_selektor"] = karte.toStdString();
    for (auto it = felder.cbegin(); it != felder.cend(); ++it) vorlage[it.key().toStdString()] = it.value().toStdString();
    _skript(_seitenstempel, marke, webjs::treffer_lesen_js(vorlage),
            [this](const QVariant& antwort) {
                const qsizetype anzahl = webjs::vorlagen_treffer_lesen(antwort, 30).size();
                if (anzahl > 0)
                    _melden(t_n("Beispielsuche: {n} Treffer mit der Markierung gelesen.",
                                "Beispielsuche: {n} Treffer mit der Markierung gelesen.", anzahl),
                            QStringLiteral("gut"));
                else
                    _melden(t("Beispielsuche: Mit der Markierung wurde auf der Ergebnisseite kein Treffer gelesen. "
                              "Bitte den Titel eines Treffers erneut markieren."),
                            QStringLiteral("warnung"));
            },
            "Suchvorlage.beispieltreffer");
}

}  // namespace suchen
