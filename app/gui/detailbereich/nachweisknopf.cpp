// The evidence button of the history card: its label counts the stored readings of the
// marked sources, a click opens one more evidence window for them.
#include "detailbereich/detailbereich.h"

#include "basis/anzeige.h"
#include "messnachweise_dialog/messnachweise_dialog.h"
#include "sprache/sprache.h"

#include <QPushButton>

using sprache::t;

namespace detailbereich {

namespace {

// The evidence windows now open, in the order they were opened. A child of the pane, so a
// window destroyed while the pane itself goes finds either the list alive or its connection
// gone with it. The property "fenster" mirrors the list for anyone who asks.
class Fensterliste final : public QObject {
public:
    explicit Fensterliste(QObject* eltern) : QObject(eltern) { setObjectName(QStringLiteral("_messnachweis_dialoge")); }
    void aufnehmen(QObject* fenster) {
        fenster_.append(fenster);
        spiegeln();
    }
    void vergessen(QObject* fenster) {
        if (fenster_.removeOne(fenster)) spiegeln();
    }

private:
    void spiegeln() { setProperty("fenster", QVariant::fromValue(fenster_)); }
    QObjectList fenster_;
};

}  // namespace

void Detailbereich::_messnachweis_knopf_aktualisieren(const QList<qint64>& artikel_ids) {
    if (!btn_messnachweise_) return;
    const qint64 anzahl = db_.messnachweise_anzahl(artikel_ids);
    btn_messnachweise_->setEnabled(anzahl > 0);
    btn_messnachweise_->setText(anzahl > 0 ? t("Nachweise ({anzahl})", {{u"anzahl", basis::ganz_anzeige(anzahl)}})
                                           : t("Nachweise"));
}

void Detailbereich::messnachweise_zeigen() {
    const QList<qint64> ids = a_.markierte_ids ? a_.markierte_ids() : QList<qint64>{};
    if (ids.isEmpty()) return;
    auto* liste = dynamic_cast<Fensterliste*>(
        findChild<QObject*>(QStringLiteral("_messnachweis_dialoge"), Qt::FindDirectChildrenOnly));
    if (!liste) liste = new Fensterliste(this);
    QWidget* fenster = a_.messnachweise ? a_.messnachweise(ids, this)
                                        : new messnachweise_dialog::MessnachweiseDialog(db_, ids, this);
    if (!fenster) return;
    liste->aufnehmen(fenster);
    connect(fenster, &QObject::destroyed, liste, [liste, fenster] { liste->vergessen(fenster); });
    fenster->show();
}

}  // namespace detailbereich
