/*
 * Answers prompts from queues filled by the test, one queue per kind of answer. A prompt is first
 * logged in gefragt_, then takes the head of its queue; only when that is empty does it count in
 * unbeantwortet_ and fall back to a cancelling answer. Message boxes look for a pending Return
 * before their queue.
 */
#include "bib/antworten.h"

#include "sprache/sprache.h"

#include <QAction>
#include <QMenu>

namespace testbib {

namespace {
QString ohne_kuerzel(QString text) {
    return text.remove(QLatin1Char('&'));
}
}  // namespace

Antworten::Antworten() {
    rueckfrage::dienst_setzen(this);
}

// Sets null, not a service installed earlier, so the lives of two instances must not overlap.
Antworten::~Antworten() {
    rueckfrage::dienst_setzen(nullptr);
}

// A queued state is used up only by a box that has both a check box text and a target; other boxes
// leave it for a later one.
void Antworten::haken_setzen(const rueckfrage::Meldung& m) {
    if (m.kontrollkaestchen.isEmpty() || !m.angehakt) return;
    *m.angehakt = !haken_.isEmpty() && haken_.dequeue();
}

QMessageBox::StandardButton Antworten::meldung(QWidget*, const rueckfrage::Meldung& m) {
    gefragt_.append({QStringLiteral("meldung"), m.titel, m.text, m.art, m.informativ, m.details, {}, m.kontrollkaestchen});
    haken_setzen(m);
    // Uses up one Return and leaves knoepfe_ as it is, so a queued button waits for the next box.
    if (eingabe_faellig()) {
        if (m.vorgabe != QMessageBox::NoButton) return m.vorgabe;
        // Without a default, Return presses the first accepting button (as tried with Qt 6.4:
        // Yes of Yes|No, Ok of Ok|Cancel).
        for (const QMessageBox::StandardButton k :
             {QMessageBox::Ok, QMessageBox::Save, QMessageBox::SaveAll, QMessageBox::Open, QMessageBox::Yes,
              QMessageBox::YesToAll, QMessageBox::Retry, QMessageBox::Ignore})
            if (m.knoepfe.testFlag(k)) return k;
        return QMessageBox::Ok;
    }
    // Handed back without checking that the box offers this button.
    if (!knoepfe_.isEmpty()) return knoepfe_.dequeue();
    ++unbeantwortet_;
    // Yes|No without a default ends at No; Ok is left for boxes with neither Cancel nor No.
    if (m.vorgabe != QMessageBox::NoButton) return m.vorgabe;
    if (m.knoepfe.testFlag(QMessageBox::Cancel)) return QMessageBox::Cancel;
    if (m.knoepfe.testFlag(QMessageBox::No)) return QMessageBox::No;
    return QMessageBox::Ok;
}

int Antworten::meldung_wahl(QWidget*, const rueckfrage::Meldung& m) {
    QStringList texte;
    for (const rueckfrage::Knopf& k : m.eigene_knoepfe) texte << k.text;
    gefragt_.append({QStringLiteral("meldung"), m.titel, m.text, m.art, m.informativ, m.details, texte, m.kontrollkaestchen});
    gefragt_.last().vorgabe_knopf = m.eigene_vorgabe;
    haken_setzen(m);
    if (eingabe_faellig()) {
        // An index outside the list counts as no default.
        if (m.eigene_vorgabe >= 0 && m.eigene_vorgabe < m.eigene_knoepfe.size()) return m.eigene_vorgabe;
        // Without a default, the first button of an accepting role, wherever it was added.
        for (int i = 0; i < m.eigene_knoepfe.size(); ++i) {
            const QMessageBox::ButtonRole rolle = m.eigene_knoepfe.at(i).rolle;
            if (rolle == QMessageBox::AcceptRole || rolle == QMessageBox::YesRole) return i;
        }
        return m.eigene_knoepfe.isEmpty() ? -1 : 0;
    }
    // Numbers have their own queue: a button queued with knopf() is not used here, while pending
    // Returns are shared with meldung().
    if (!nummern_.isEmpty()) return nummern_.dequeue();
    ++unbeantwortet_;
    // Escape picks the reject button when there is exactly one, else closes the box.
    int abbruch = -1;
    // The box's default plays no part here, unlike in meldung(). Roles accept, reject give 1;
    // accept, reject, reject give -1.
    for (int i = 0; i < m.eigene_knoepfe.size(); ++i)
        if (m.eigene_knoepfe.at(i).rolle == QMessageBox::RejectRole) {
            if (abbruch >= 0) return -1;
            abbruch = i;
        }
    return abbruch;
}

std::optional<QString> Antworten::text_eingabe(QWidget*, const rueckfrage::Eingabe& e) {
    Gefragt g{QStringLiteral("eingabe"), e.titel, e.beschriftung};
    g.vorgabe = e.vorgabe;
    gefragt_.append(g);
    // A queued nullopt is a scripted cancel and is not counted, though the caller gets the same
    // value as from an empty queue.
    if (!texte_.isEmpty()) return texte_.dequeue();
    ++unbeantwortet_;
    return std::nullopt;
}

std::optional<QString> Antworten::auswahl(QWidget*, const rueckfrage::Auswahl& a) {
    gefragt_.append({QStringLiteral("auswahl"), a.titel, a.beschriftung});
    gefragt_.last().knoepfe = a.eintraege;
    gefragt_.last().vorgabe_knopf = a.aktuell;
    // The text is not compared with a.eintraege, so a test can return one that is not on offer.
    if (!auswahlen_.isEmpty()) return auswahlen_.dequeue();
    ++unbeantwortet_;
    return std::nullopt;
}

// The open, save and folder dialogs share dateien_, so paths must be queued in the order the
// dialogs appear, whatever their kind.
QStringList Antworten::naechste_dateien(const QString& art, const rueckfrage::Dateiwahl& d) {
    gefragt_.append({art, d.titel, d.ordner});
    gefragt_.last().endung = d.endung;
    gefragt_.last().filter = d.filter;
    if (!dateien_.isEmpty()) return dateien_.dequeue();
    ++unbeantwortet_;
    return {};
}

QString Antworten::datei_oeffnen(QWidget*, const rueckfrage::Dateiwahl& d) {
    // An empty list gives an empty string, the cancelled case; from a longer list only the first
    // path is used.
    return naechste_dateien(QStringLiteral("datei_oeffnen"), d).value(0);
}

QStringList Antworten::dateien_oeffnen(QWidget*, const rueckfrage::Dateiwahl& d) {
    return naechste_dateien(QStringLiteral("dateien_oeffnen"), d);
}

QString Antworten::datei_speichern(QWidget*, const rueckfrage::Dateiwahl& d) {
    return naechste_dateien(QStringLiteral("datei_speichern"), d).value(0);
}

QString Antworten::ordner_waehlen(QWidget*, const rueckfrage::Dateiwahl& d) {
    return naechste_dateien(QStringLiteral("ordner"), d).value(0);
}

QAction* Antworten::menue(QMenu* m, const QPoint&) {
    QStringList texte;
    const QList<QAction*> aktionen = m ? m->actions() : QList<QAction*>{};
    // Disabled actions are logged too, although the search below passes over them.
    for (QAction* a : aktionen)
        if (!a->isSeparator()) texte << ohne_kuerzel(a->text());
    gefragt_.append({QStringLiteral("menue"), m ? ohne_kuerzel(m->title()) : QString(), texte.join(QLatin1Char('|'))});
    if (menues_.isEmpty()) {
        ++unbeantwortet_;
        return nullptr;
    }
    // The entry is used up even if nothing matches; that case returns null without raising
    // unbeantwortet_. Markers are removed on both sides, so "&Open" finds "Open".
    const QString gesucht = ohne_kuerzel(menues_.dequeue());
    for (QAction* a : aktionen)
        if (!a->isSeparator() && a->isEnabled() && ohne_kuerzel(a->text()) == gesucht) {
            // Triggered before returning, so connected slots have already run when the caller
            // receives the action.
            a->trigger();
            return a;
        }
    return nullptr;
}

bool Antworten::desktop_oeffnen(const QUrl& adresse) {
    // Logged even when the test has set the reported result to failure.
    geoeffnet_.append(adresse);
    return desktop_erfolg_;
}

QStringList Antworten::nicht_gebaut() const {
    QStringList texte;
    // Titles were stored as shown, so they are compared with what sprache::t returns at the time
    // of this call.
    for (const Gefragt& g : gefragt_)
        if (g.art == QLatin1String("meldung") && g.titel == sprache::t("Noch nicht verfügbar")) texte << g.text;
    return texte;
}

}  // namespace testbib
