// The end of a search, the login question after it, and closing the window.
#include "marktsuche/marktsuche_dialog.h"

#include "haendler/katalog.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWebEngineView>

#include <exception>

namespace marktsuche {

using sprache::t;
using sprache::t_n;

// Marks the run as over before the widgets go back to idle: handlers such as _status_geklickt and
// _land_gewechselt return early while _laeuft is set. Both outcomes share this path; abgebrochen
// only picks the message and suppresses the login question.
void MarktSucheDialog::_fertig(bool abgebrochen) {
    _laeuft = false;
    _google_queue.clear();
    // Whatever of the run is still pending is stale from here on.
    _stempel.neu();
    _settle->stop();
    _frist->stop();
    _ladeschirm_verbergen();
    btn_captcha->hide();
    btn_suchen->setEnabled(true);
    btn_stopp->setEnabled(false);
    feld->setEnabled(true);
    for (const auto& [domain, kreuz] : kreuze) kreuz->setEnabled(true);
    balken->hide();
    balken_text->hide();

    const qint64 n = static_cast<qint64>(treffer.size());
    if (abgebrochen)
        _melden(t_n("Abgebrochen. {n} Artikel gefunden.", "Abgebrochen. {n} Artikel gefunden.", n),
                QStringLiteral("warnung"));
    else if (!treffer.empty())
        _melden(t_n("Fertig – {n} Artikel gefunden.", "Fertig – {n} Artikel gefunden.", n), QStringLiteral("gut"));
    else
        _melden(t("Nichts gefunden. Anderen Begriff versuchen oder prüfen, ob die Händler den Artikel online führen."),
                QStringLiteral("warnung"));
    // Comes last because the question can outlive the window: after this call no member may be
    // touched. A cancelled run does not ask.
    if (!abgebrochen) _login_aufforderung();
}

void MarktSucheDialog::_login_aufforderung() {
    if (_login_noetig.empty()) return;
    QStringList anmeldung;
    // A required login takes precedence over a missing market. With a.de recorded as "markt" and
    // b.de as "Anmeldung", the question names b.de alone and b.de becomes the target; a.de is not
    // mentioned.
    for (const auto& [domain, bedarf] : _login_noetig)
        if (bedarf == QLatin1String("Anmeldung")) anmeldung << domain;
    QString ziel;
    QString text;
    auto namen = [this](const QStringList& domains) {
        QStringList n;
        for (const QString& d : domains) n << _haendler_name(d);
        return n.join(QStringLiteral(", "));
    };
    if (!anmeldung.isEmpty()) {
        // Several retailers may be named in the question, but a yes opens the preview for just the
        // first recorded one.
        ziel = anmeldung.first();
        // German needs no plural here; English says "requires" or "require".
        text = t_n("Bei {shops} ist eine Anmeldung nötig, um Preise zu sehen.\n\nJetzt im Vorschaufenster anmelden? "
                   "Die Anmeldung bleibt danach gespeichert und die Preise erscheinen beim nächsten Suchlauf.",
                   "Bei {shops} ist eine Anmeldung nötig, um Preise zu sehen.\n\nJetzt im Vorschaufenster anmelden? Die "
                   "Anmeldung bleibt danach gespeichert und die Preise erscheinen beim nächsten Suchlauf.",
                   anmeldung.size(), {{u"shops", namen(anmeldung)}});
    } else {
        QStringList alle;
        for (const auto& [domain, bedarf] : _login_noetig) alle << domain;
        ziel = alle.first();
        text = t_n("Bei {shops} fehlt der gewählte Markt für Preise.\n\nJetzt im Vorschaufenster den Markt wählen?",
                   "Bei {shops} fehlt der gewählte Markt für Preise.\n\nJetzt im Vorschaufenster den Markt wählen?",
                   alle.size(), {{u"shops", namen(alle)}});
    }
    // The need recorded for the target goes on to the preview with it, so that both branches above
    // can share the question and the call below.
    QString bedarf;
    for (const auto& [domain, b] : _login_noetig)
        if (domain == ziel) bedarf = b;

    // The QPointer turns null when the dialog is destroyed, so it has to be tested before any
    // member is used again.
    const QPointer<MarktSucheDialog> selbst(this);
    const auto antwort =
        rueckfrage::frage(this, t("Anmeldung nötig"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // The window may have been closed while the question was open.
    if (!selbst || antwort != QMessageBox::Yes) return;
    _shop_einrichten_vorschau(ziel, bedarf);
}

// Stops the search itself instead of leaving it to done(). The base handler rejects a visible
// dialog, which leads into done(); as _laeuft is already false by then, the stopping block there
// is skipped.
void MarktSucheDialog::closeEvent(QCloseEvent* ereignis) {
    _abbruch = true;
    _laeuft = false;
    // A new mark makes page answers and timer firings still under way count as stale, so they
    // cannot act on the closing window.
    _stempel.neu();
    _mv_auswahl_speichern();
    try {
        _settle->stop();
        _frist->stop();
        ansicht->stop();
        ansicht->setPage(nullptr);
    } catch (const std::exception&) {
    }
    QDialog::closeEvent(ereignis);
}

void MarktSucheDialog::done(int ergebnis) {
    // "Schließen" and Escape end the dialog without a close event: a search still running
    // must not go on driving pages behind a finished window.
    if (_laeuft) {
        _abbruch = true;
        _laeuft = false;
        _queue.clear();
        _google_queue.clear();
        _stempel.neu();
        _settle->stop();
        _frist->stop();
        _ladeschirm_verbergen();
        if (ansicht) ansicht->stop();
    }
    // The base call ends the dialog and announces the result, so it follows the stopping of the
    // run: whoever reacts to the end finds no search active.
    QDialog::done(ergebnis);
}

}  // namespace marktsuche
