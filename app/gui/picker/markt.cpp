// The market check of the article dialog and its stored reports.
#include "picker/artikeldialog.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "browser/kopieren.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "marktpruefung/bericht.h"
#include "marktpruefung/berichtsfenster.h"
#include "marktpruefung/marktpruefung.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace picker {

using sprache::t;

// The Marktpruefung object is made on the first call and reused by later ones. It works on this
// dialog, which it receives by reference.
void ArtikelDialog::_profile_pruefen() {
    if (!_marktpruefung) _marktpruefung = new marktpruefung::Marktpruefung(*this);
    _marktpruefung->_profile_pruefen();
}

void ArtikelDialog::_marktberichte_anzeigen() {
    if (!db) return;
    // A second call while the report window is open only brings it forward and reads no reports
    // again. The window deletes itself when closed, so this pointer has to read as null
    // afterwards; otherwise the next call would touch a dead window instead of building a new one.
    if (_marktberichte_fenster) {
        _marktberichte_fenster->raise();
        _marktberichte_fenster->activateWindow();
        return;
    }
    auto* fenster = new marktpruefung::MarktBerichtsFenster(marktpruefung::marktcheck_berichte_lesen(*db), this);
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    _marktberichte_fenster = fenster;
    // Window-modal without a nested event loop: a running check's steps go on meanwhile.
    fenster->open();
}

}  // namespace picker
