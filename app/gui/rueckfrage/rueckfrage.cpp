#include "rueckfrage/rueckfrage.h"

#include "basis/url.h"
#include "db/datenbank.h"
#include "fenster/rollrahmen.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTreeView>

namespace rueckfrage {

namespace {

QMessageBox::Icon symbol_fuer(Art art) {
    switch (art) {
    case Art::frage: return QMessageBox::Question;
    case Art::warnung: return QMessageBox::Warning;
    case Art::kritisch: return QMessageBox::Critical;
    case Art::information: break;
    }
    return QMessageBox::Information;
}

// An input box's question breaks into lines: one unbroken line of a long question makes
// the box wider than a small screen, and its field and buttons leave the screen.
void zeilen_umbrechen(QInputDialog* kasten) {
    for (QLabel* marke : kasten->findChildren<QLabel*>()) marke->setWordWrap(true);
}

// Lines of an informative text that a box shows whole; a longer text (a list of many
// profiles) scrolls within that height, so the box and its buttons stay on a low screen.
constexpr int INFORMATIV_ZEILEN = 14;

// Shows the box's informative text in a scroll area at the place of its label in the box's
// grid; the label itself stays hidden. Qt's box sets that label's size policy each time it
// measures itself (to Ignored, then never narrower than the text's preferred width), which
// would leave the area without height or cut long lines: the area holds a copy of its own.
// Qt's box takes a fixed height from its layout, so the area asks for no more than the lines above.
void informativ_rollen(QMessageBox& box, QLabel* label) {
    auto* gitter = qobject_cast<QGridLayout*>(box.layout());
    const int index = gitter ? gitter->indexOf(label) : -1;
    if (index < 0) return;
    int zeile = 0, spalte = 0, zeilen = 0, spalten = 0;
    gitter->getItemPosition(index, &zeile, &spalte, &zeilen, &spalten);
    gitter->removeWidget(label);
    label->hide();
    auto* text = new QLabel(label->text());
    text->setObjectName(QStringLiteral("informativtext"));
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(label->textInteractionFlags());
    // The area is never wider than the box gives it: long lines wrap instead.
    text->setWordWrap(true);
    QScrollArea* flaeche = fenster::rolltext(text, INFORMATIV_ZEILEN, &box, INFORMATIV_ZEILEN);
    gitter->addWidget(flaeche, zeile, spalte, zeilen, spalten);
}

// Outside data may stand in any of the texts: never let Qt guess rich text.
void einrichten(QMessageBox& box, const Meldung& m) {
    bedienbar_machen(&box);
    box.setTextFormat(Qt::PlainText);
    if (!m.informativ.isEmpty()) box.setInformativeText(m.informativ);
    if (!m.details.isEmpty()) box.setDetailedText(m.details);
    if (!m.kontrollkaestchen.isEmpty()) box.setCheckBox(new QCheckBox(m.kontrollkaestchen, &box));
    // After the calls above, which may lay the box out anew.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        // The informative label has no format setter of its own; it follows the main one
        // only for auto-detection, so force plain text on it as well.
        label->setTextFormat(Qt::PlainText);
        if (m.informativ.count(u'\n') + 1 > INFORMATIV_ZEILEN) informativ_rollen(box, label);
    }
}

// The check box's state once the box has been answered.
void haken_melden(const QMessageBox& box, const Meldung& m) {
    if (m.angehakt && box.checkBox()) *m.angehakt = box.checkBox()->isChecked();
}

// The keys go back to the window the user was in before a box opened over it, once it has
// closed: a window manager gives them to the box's parent instead (the main window behind a
// work window), and without one no window is active at all.
class Rueckkehr {
public:
    Rueckkehr() : fenster_(QApplication::activeWindow()), feld_(fenster_ ? fenster_->focusWidget() : nullptr) {}
    ~Rueckkehr() {
        if (!fenster_ || !fenster_->isVisible() || fenster_->isMinimized()) return;
        // Not past a modal window that is open now (one the answer opened).
        if (const QWidget* modal = QApplication::activeModalWidget(); modal && modal != fenster_) return;
        if (feld_ && feld_->window() == fenster_ && feld_->isVisible() && feld_->isEnabled())
            feld_->setFocus(Qt::ActiveWindowFocusReason);
        if (QApplication::activeWindow() == fenster_) return;
        fenster_->raise();
        fenster_->activateWindow();
    }
    Rueckkehr(const Rueckkehr&) = delete;
    Rueckkehr& operator=(const Rueckkehr&) = delete;

private:
    QPointer<QWidget> fenster_;
    QPointer<QWidget> feld_;
};

// The chosen paths, none when the user cancels. One dialog for every kind (the static
// functions give no hold on its size); saving adds `endung` to a name without one.
QStringList waehlen(QWidget* eltern, const Dateiwahl& d, QFileDialog::FileMode modus,
                    QFileDialog::AcceptMode annahme = QFileDialog::AcceptOpen) {
    const Rueckkehr zurueck;
    QPointer<QFileDialog> dialog = new QFileDialog(eltern, d.titel, d.ordner, d.filter);
    dialog->setFileMode(modus);
    dialog->setAcceptMode(annahme);
    if (modus == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!d.endung.isEmpty()) dialog->setDefaultSuffix(d.endung);
    bedienbar_machen(dialog);
    dateidialog_einpassen(dialog, eltern);
    const int antwort = dialog->exec();
    // The parent may have gone while the dialog was open, and the dialog with it.
    if (!dialog) return {};
    const QStringList pfade = antwort == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    delete dialog.data();
    return pfade;
}

class Dialoge final : public Dienst {
public:
    QMessageBox::StandardButton meldung(QWidget* eltern, const Meldung& m) override {
        const Rueckkehr zurueck;
        // On the heap: the parent may go while the box is open, and the box with it.
        QPointer<QMessageBox> box = new QMessageBox(symbol_fuer(m.art), m.titel, m.text, m.knoepfe, eltern);
        einrichten(*box, m);
        if (m.vorgabe != QMessageBox::NoButton) box->setDefaultButton(m.vorgabe);
        const auto antwort = static_cast<QMessageBox::StandardButton>(box->exec());
        if (!box) return QMessageBox::NoButton;
        haken_melden(*box, m);
        delete box.data();
        return antwort;
    }

    int meldung_wahl(QWidget* eltern, const Meldung& m) override {
        const Rueckkehr zurueck;
        QPointer<QMessageBox> box = new QMessageBox(symbol_fuer(m.art), m.titel, m.text, QMessageBox::NoButton, eltern);
        einrichten(*box, m);
        QList<QAbstractButton*> knoepfe;
        for (const Knopf& k : m.eigene_knoepfe) knoepfe.append(box->addButton(k.text, k.rolle));
        if (m.eigene_vorgabe >= 0 && m.eigene_vorgabe < knoepfe.size())
            box->setDefaultButton(qobject_cast<QPushButton*>(knoepfe.at(m.eigene_vorgabe)));
        box->exec();
        if (!box) return -1;
        haken_melden(*box, m);
        const int wahl = static_cast<int>(knoepfe.indexOf(box->clickedButton()));
        delete box.data();
        return wahl;
    }

    std::optional<QString> text_eingabe(QWidget* eltern, const Eingabe& e) override {
        const Rueckkehr zurueck;
        // The label may quote outside text (a page title): shown literally, never as markup.
        QPointer<QInputDialog> kasten = new QInputDialog(eltern);
        kasten->setWindowTitle(e.titel);
        kasten->setLabelText(e.beschriftung);
        kasten->setTextEchoMode(e.echo);
        kasten->setTextValue(e.vorgabe);
        bedienbar_machen(kasten);
        zeilen_umbrechen(kasten);
        for (QLabel* marke : kasten->findChildren<QLabel*>()) marke->setTextFormat(Qt::PlainText);
        const int antwort = kasten->exec();
        // The parent may have gone while the box was open, and the box with it.
        if (!kasten) return std::nullopt;
        const QString wert = kasten->textValue();
        delete kasten.data();
        if (antwort != QDialog::Accepted) return std::nullopt;
        return wert;
    }

    std::optional<QString> auswahl(QWidget* eltern, const Auswahl& a) override {
        const Rueckkehr zurueck;
        // The same dialog as QInputDialog::getItem, made here so that it can enable itself.
        QPointer<QInputDialog> kasten = new QInputDialog(eltern);
        kasten->setWindowTitle(a.titel);
        kasten->setLabelText(a.beschriftung);
        kasten->setComboBoxItems(a.eintraege);
        kasten->setComboBoxEditable(a.editierbar);
        if (a.aktuell >= 0 && a.aktuell < a.eintraege.size()) kasten->setTextValue(a.eintraege.at(a.aktuell));
        kasten->setInputMethodHints(Qt::ImhNone);
        bedienbar_machen(kasten);
        zeilen_umbrechen(kasten);
        const int antwort = kasten->exec();
        if (!kasten) return std::nullopt;
        const QString wert = kasten->textValue();
        delete kasten.data();
        if (antwort != QDialog::Accepted) return std::nullopt;
        return wert;
    }

    QString datei_oeffnen(QWidget* eltern, const Dateiwahl& d) override {
        return waehlen(eltern, d, QFileDialog::ExistingFile).value(0);
    }

    QStringList dateien_oeffnen(QWidget* eltern, const Dateiwahl& d) override {
        return waehlen(eltern, d, QFileDialog::ExistingFiles);
    }

    QString datei_speichern(QWidget* eltern, const Dateiwahl& d) override {
        return waehlen(eltern, d, QFileDialog::AnyFile, QFileDialog::AcceptSave).value(0);
    }

    QString ordner_waehlen(QWidget* eltern, const Dateiwahl& d) override {
        return waehlen(eltern, d, QFileDialog::Directory).value(0);
    }

    QAction* menue(QMenu* m, const QPoint& position) override {
        return m ? m->exec(position) : nullptr;
    }

    bool desktop_oeffnen(const QUrl& adresse) override {
        return QDesktopServices::openUrl(adresse);
    }
};

Dialoge& echte_dialoge() {
    static Dialoge d;
    return d;
}

Dienst* aktiver = nullptr;

void zeigen(QWidget* eltern, Art art, const QString& titel, const QString& text) {
    dienst().meldung(eltern, Meldung{art, titel, text, QMessageBox::Ok, QMessageBox::Ok});
}

}  // namespace

void bedienbar_machen(QWidget* kasten) {
    if (kasten) kasten->setEnabled(true);
}

void dateidialog_einpassen(QFileDialog* dialog, const QWidget* eltern) {
    if (!dialog) return;
    const QScreen* schirm = eltern ? eltern->screen() : QGuiApplication::primaryScreen();
    if (schirm) {
        // Room for a window manager's frame around it.
        const QSize platz = schirm->availableGeometry().size() - QSize(40, 60);
        dialog->resize(QSize(1000, 640).boundedTo(platz).expandedTo(dialog->minimumSizeHint().boundedTo(platz)));
    }
    // Qt's own dialog only: a native one has no such view.
    if (auto* ansicht = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* kopf = ansicht->header();
        kopf->setStretchLastSection(false);
        kopf->setSectionResizeMode(QHeaderView::ResizeToContents);
        kopf->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

Dienst& dienst() {
    return aktiver ? *aktiver : echte_dialoge();
}

void dienst_setzen(Dienst* d) {
    aktiver = d;
}

QMessageBox::StandardButton frage(QWidget* eltern, const QString& titel, const QString& text,
                                  QMessageBox::StandardButtons knoepfe, QMessageBox::StandardButton vorgabe) {
    return dienst().meldung(eltern, Meldung{Art::frage, titel, text, knoepfe, vorgabe});
}

void information(QWidget* eltern, const QString& titel, const QString& text) {
    zeigen(eltern, Art::information, titel, text);
}

void warnung(QWidget* eltern, const QString& titel, const QString& text) {
    zeigen(eltern, Art::warnung, titel, text);
}

void kritisch(QWidget* eltern, const QString& titel, const QString& text) {
    zeigen(eltern, Art::kritisch, titel, text);
}

void noch_nicht_gebaut(QWidget* eltern, const QString& befehl) {
    zeigen(eltern, Art::information, sprache::t("Noch nicht verfügbar"), vokabular::noch_nicht_gebaut_text(befehl));
}

bool web_oeffnen(const QString& adresse) {
    if (!basis::ist_web_adresse(adresse)) return false;
    // TolerantMode would rewrite the text; the address goes out as it was checked.
    const QUrl url(adresse, QUrl::StrictMode);
    if (!url.isValid()) return false;
    return dienst().desktop_oeffnen(url);
}

namespace {

// Whether `pfad` (canonical) is `ordner` itself or lies below it.
bool liegt_in(const QString& pfad, const QString& ordner) {
    const QString basis = QFileInfo(ordner).canonicalFilePath();
    if (basis.isEmpty()) return false;
    return pfad == basis || pfad.startsWith(basis.endsWith(u'/') ? basis : basis + u'/');
}

}  // namespace

bool lokal_oeffnen(const QString& pfad) {
    if (pfad.isEmpty()) return false;
    const QString echt = QFileInfo(pfad).canonicalFilePath();  // empty when missing
    if (echt.isEmpty() || !(liegt_in(echt, db::data_dir()) || liegt_in(echt, db::lokal_dir()))) return false;
    return dienst().desktop_oeffnen(QUrl::fromLocalFile(echt));
}

}  // namespace rueckfrage
