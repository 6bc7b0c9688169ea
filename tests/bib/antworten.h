#pragma once
// Scripted answers for every prompt of the program, and the record of what was asked and
// which addresses were handed to the desktop. Creating one installs it; destroying it
// restores the real dialogs.
//
//   testbib::Antworten antworten;
//   antworten.knopf(QMessageBox::Yes);          // the next message box answers Yes
//   antworten.datei("/tmp/x.xlsx");             // the next file dialog returns this path
//   befehl();
//   QCOMPARE(antworten.gefragt().size(), 1);
//
// `eingabetaste()` answers the next box as the Return key does: with its default button, so
// a test sees what a user gets who confirms a box without looking.
//
// A prompt without a queued answer is answered like a user who presses Escape: the default
// button (or Ok/Cancel), cancel for inputs and dialogs, no action for menus. It is counted in
// `unbeantwortet()`, so a test can insist that nothing unexpected was asked.

#include "rueckfrage/rueckfrage.h"

#include <QList>
#include <QQueue>

#include <functional>

namespace testbib {

class Antworten final : public rueckfrage::Dienst {
public:
    struct Gefragt {
        QString art;    // "meldung", "eingabe", "auswahl", "datei_oeffnen", "dateien_oeffnen",
                        // "datei_speichern", "ordner", "menue"
        QString titel;
        QString text;   // message text, label, or the menu's action texts joined by "|"
        rueckfrage::Art meldungsart = rueckfrage::Art::information;
        QString informativ;  // informative and detailed text of a message box
        QString details;
        QStringList knoepfe;  // texts of a box's own buttons, or a choice's items
        QString kontrollkaestchen;  // text of a box's check box
        QString vorgabe;  // preset text of an input
        int vorgabe_knopf = -1;  // index of a box's own default button, or a choice's preset item
        QString endung;   // the suffix a save dialog adds
        QString filter;   // a file dialog's filter text
    };

    Antworten();
    ~Antworten() override;
    Antworten(const Antworten&) = delete;
    Antworten& operator=(const Antworten&) = delete;

    void knopf(QMessageBox::StandardButton b) { knoepfe_.enqueue(b); }
    // For boxes with own buttons: the index of the button to click (-1 closes the box).
    void knopf_nummer(int n) { nummern_.enqueue(n); }
    // The next message box, of standard or of own buttons, is answered by the Return key
    // (before any queued button): with its default button, or without one with the first
    // button of an accepting role, which QMessageBox then presses.
    void eingabetaste() { ++eingaben_; }
    void text(std::optional<QString> t) { texte_.enqueue(std::move(t)); }
    void auswahl(std::optional<QString> t) { auswahlen_.enqueue(std::move(t)); }
    void datei(const QString& pfad) { dateien_.enqueue({pfad}); }
    void dateien(const QStringList& pfade) { dateien_.enqueue(pfade); }
    // The next menu chooses the action with this text (the "&" markers ignored).
    void menue(const QString& aktionstext) { menues_.enqueue(aktionstext); }
    // The state the next box with a check box leaves it in (unticked without one queued).
    void haken(bool an) { haken_.enqueue(an); }

    const QList<Gefragt>& gefragt() const { return gefragt_; }
    int unbeantwortet() const { return unbeantwortet_; }
    const QList<QUrl>& geoeffnet() const { return geoeffnet_; }
    // What `desktop_oeffnen` reports back.
    void desktop_erfolg(bool ok) { desktop_erfolg_ = ok; }

    QMessageBox::StandardButton meldung(QWidget* eltern, const rueckfrage::Meldung& m) override;
    int meldung_wahl(QWidget* eltern, const rueckfrage::Meldung& m) override;
    std::optional<QString> text_eingabe(QWidget* eltern, const rueckfrage::Eingabe& e) override;
    std::optional<QString> auswahl(QWidget* eltern, const rueckfrage::Auswahl& a) override;
    QString datei_oeffnen(QWidget* eltern, const rueckfrage::Dateiwahl& d) override;
    QStringList dateien_oeffnen(QWidget* eltern, const rueckfrage::Dateiwahl& d) override;
    QString datei_speichern(QWidget* eltern, const rueckfrage::Dateiwahl& d) override;
    QString ordner_waehlen(QWidget* eltern, const rueckfrage::Dateiwahl& d) override;
    QAction* menue(QMenu* menue, const QPoint& position) override;
    bool desktop_oeffnen(const QUrl& adresse) override;

    // The texts of the boxes that reported a command as not built yet, in order.
    QStringList nicht_gebaut() const;

private:
    void haken_setzen(const rueckfrage::Meldung& m);
    bool eingabe_faellig() {
        if (eingaben_ == 0) return false;
        --eingaben_;
        return true;
    }
    QStringList naechste_dateien(const QString& art, const rueckfrage::Dateiwahl& d);

    QQueue<QMessageBox::StandardButton> knoepfe_;
    QQueue<int> nummern_;
    int eingaben_ = 0;  // Returns queued for the next message boxes
    QQueue<std::optional<QString>> texte_;
    QQueue<std::optional<QString>> auswahlen_;
    QQueue<QStringList> dateien_;
    QQueue<QString> menues_;
    QQueue<bool> haken_;
    QList<Gefragt> gefragt_;
    QList<QUrl> geoeffnet_;
    int unbeantwortet_ = 0;
    bool desktop_erfolg_ = true;
};

}  // namespace testbib
