#pragma once
// A prompt service that hands every prompt on to another one (usually testbib::Antworten);
// a test derives from it and overrides only the prompts it watches or holds open.
// Creating one installs it; destroying it installs `danach` again (the real dialogs when
// null), so the scripted answers it stood in front of take over.
//
//   testbib::Antworten antworten;
//   struct Zaehler final : testbib::Weiterleitung {
//       using Weiterleitung::Weiterleitung;
//       int menues = 0;
//       QAction* menue(QMenu* m, const QPoint& p) override { ++menues; return Weiterleitung::menue(m, p); }
//   } zaehler(antworten, &antworten);

#include "rueckfrage/rueckfrage.h"

namespace testbib {

class Weiterleitung : public rueckfrage::Dienst {
public:
    explicit Weiterleitung(rueckfrage::Dienst& ziel, rueckfrage::Dienst* danach = nullptr)
        : ziel_(ziel), danach_(danach) {
        rueckfrage::dienst_setzen(this);
    }
    ~Weiterleitung() override { rueckfrage::dienst_setzen(danach_); }
    Weiterleitung(const Weiterleitung&) = delete;
    Weiterleitung& operator=(const Weiterleitung&) = delete;

    QMessageBox::StandardButton meldung(QWidget* e, const rueckfrage::Meldung& m) override {
        return ziel_.meldung(e, m);
    }
    int meldung_wahl(QWidget* e, const rueckfrage::Meldung& m) override { return ziel_.meldung_wahl(e, m); }
    std::optional<QString> text_eingabe(QWidget* e, const rueckfrage::Eingabe& x) override {
        return ziel_.text_eingabe(e, x);
    }
    std::optional<QString> auswahl(QWidget* e, const rueckfrage::Auswahl& a) override { return ziel_.auswahl(e, a); }
    QString datei_oeffnen(QWidget* e, const rueckfrage::Dateiwahl& d) override { return ziel_.datei_oeffnen(e, d); }
    QStringList dateien_oeffnen(QWidget* e, const rueckfrage::Dateiwahl& d) override {
        return ziel_.dateien_oeffnen(e, d);
    }
    QString datei_speichern(QWidget* e, const rueckfrage::Dateiwahl& d) override {
        return ziel_.datei_speichern(e, d);
    }
    QString ordner_waehlen(QWidget* e, const rueckfrage::Dateiwahl& d) override { return ziel_.ordner_waehlen(e, d); }
    QAction* menue(QMenu* m, const QPoint& p) override { return ziel_.menue(m, p); }
    bool desktop_oeffnen(const QUrl& adresse) override { return ziel_.desktop_oeffnen(adresse); }

private:
    rueckfrage::Dienst& ziel_;
    rueckfrage::Dienst* danach_;
};

}  // namespace testbib
