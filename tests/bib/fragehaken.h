#pragma once
// The scripted answers of an Antworten, with a look at each box with own buttons before it
// is answered (while it would be open in the real program). Creating one installs it in front
// of the Antworten; destroying it hands the prompts back to them.
//
//   testbib::Antworten antworten;
//   testbib::Fragehaken haken(antworten);
//   haken.vorher = [&](QWidget* eltern, const rueckfrage::Meldung& m) { gesehen = m.text; };

#include "bib/antworten.h"
#include "rueckfrage/rueckfrage.h"

#include <functional>

namespace testbib {

class Fragehaken final : public rueckfrage::Dienst {
public:
    explicit Fragehaken(Antworten& a) : a_(a) { rueckfrage::dienst_setzen(this); }
    ~Fragehaken() override { rueckfrage::dienst_setzen(&a_); }
    Fragehaken(const Fragehaken&) = delete;
    Fragehaken& operator=(const Fragehaken&) = delete;

    // The box's parent and the box.
    std::function<void(QWidget*, const rueckfrage::Meldung&)> vorher;

    QMessageBox::StandardButton meldung(QWidget* e, const rueckfrage::Meldung& m) override { return a_.meldung(e, m); }
    int meldung_wahl(QWidget* e, const rueckfrage::Meldung& m) override {
        if (vorher) vorher(e, m);
        return a_.meldung_wahl(e, m);
    }
    std::optional<QString> text_eingabe(QWidget* e, const rueckfrage::Eingabe& x) override { return a_.text_eingabe(e, x); }
    std::optional<QString> auswahl(QWidget* e, const rueckfrage::Auswahl& x) override { return a_.auswahl(e, x); }
    QString datei_oeffnen(QWidget* e, const rueckfrage::Dateiwahl& x) override { return a_.datei_oeffnen(e, x); }
    QStringList dateien_oeffnen(QWidget* e, const rueckfrage::Dateiwahl& x) override { return a_.dateien_oeffnen(e, x); }
    QString datei_speichern(QWidget* e, const rueckfrage::Dateiwahl& x) override { return a_.datei_speichern(e, x); }
    QString ordner_waehlen(QWidget* e, const rueckfrage::Dateiwahl& x) override { return a_.ordner_waehlen(e, x); }
    QAction* menue(QMenu* m, const QPoint& p) override { return a_.menue(m, p); }
    bool desktop_oeffnen(const QUrl& u) override { return a_.desktop_oeffnen(u); }

private:
    Antworten& a_;
};

}  // namespace testbib
