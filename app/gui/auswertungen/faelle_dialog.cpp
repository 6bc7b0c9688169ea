// The dialog of all open action cases: the full case table, acknowledge all after a question,
// and show the acknowledged ones again.
#include "auswertungen/auswertungen_fenster.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "sprache/sprache.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using sprache::t;

namespace auswertungen {

void AuswertungenFenster::_alle_handlungen_zeigen(const QList<Handlungsfall>& faelle) {
    const QList<Handlungsfall> kopie = faelle;
    const int verdeckt = _handlungs_verdeckt.value_or(0);
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("alle_handlungen"));
    dialog->setWindowTitle(t("Gesamter Handlungsbedarf"));
    dialog->resize(1100, 620);
    auto* spalte = new QVBoxLayout(dialog);
    auto* hinweis = new QLabel(t("Jede Zeile ist einem Artikel zugeordnet. Ein Klick auf die Zeile führt direkt zur "
                                 "Artikelliste, damit Sie Preis, Quellen oder Stammdaten prüfen können."),
                               dialog);
    hinweis->setTextFormat(Qt::PlainText);
    hinweis->setWordWrap(true);
    hinweis->setProperty("rolle", QStringLiteral("hinweis"));
    spalte->addWidget(hinweis);
    spalte->addWidget(_handlungstabelle(kopie, false), 1);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QPushButton* alle = knoepfe->addButton(t("Alle offenen als geprüft markieren"), QDialogButtonBox::ActionRole);
    alle->setObjectName(QStringLiteral("alle_quittieren"));
    alle->setToolTip(t("Blendet alle momentan offenen Befunde aus, ohne Artikel-, Preis- oder Verlaufsdaten zu löschen."));
    QDialog* roh = dialog;
    connect(alle, &QPushButton::clicked, dialog,
            basis::geschuetzt_ohne_argumente("AuswertungenFenster._alle_handlungsfaelle_quittieren",
                                             [this, kopie, roh] { _alle_handlungsfaelle_quittieren(kopie, roh); }));
    QPushButton* wieder =
        knoepfe->addButton(t("{n} geprüfte wieder einblenden", {{u"n", basis::ganz_anzeige(verdeckt)}}), QDialogButtonBox::ResetRole);
    wieder->setObjectName(QStringLiteral("wieder_einblenden"));
    wieder->setVisible(verdeckt != 0);
    connect(wieder, &QPushButton::clicked, dialog,
            basis::geschuetzt_ohne_argumente("AuswertungenFenster._handlungs_quittierungen_loeschen",
                                             [this, roh] { _handlungs_quittierungen_loeschen(roh); }));
    connect(knoepfe, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    spalte->addWidget(knoepfe);

    dialog->exec();
    // Rebuilds during exec() replaced the to-do tile that opened the dialog; nothing of it is
    // touched here. The dialog itself goes now that it is closed.
    delete dialog.data();
}

}  // namespace auswertungen
