#include "marktpruefung/berichtsfenster.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "ressourcen/ressourcen.h"
#include "sprache/sprache.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using basis::Json;
using sprache::t;

namespace marktpruefung {

namespace {

constexpr int SPALTEN = 7;
const QString STRICH = QStringLiteral("—");

// A member of a stored report; stored reports are read as they stand, so every reader
// allows for a missing member or one of the wrong kind.
const Json* feld(const Json& bericht, const char* schluessel) {
    if (!bericht.is_object()) return nullptr;
    const auto stelle = bericht.find(schluessel);
    return stelle == bericht.end() ? nullptr : &*stelle;
}

QString text(const Json& bericht, const char* schluessel) {
    const Json* w = feld(bericht, schluessel);
    if (!w || w->is_null()) return {};
    return basis::json_wert_text(*w, basis::JsonStil::python_roh);
}

qint64 ganz(const Json& bericht, const char* schluessel) {
    const Json* w = feld(bericht, schluessel);
    if (!w) return 0;
    if (w->is_number_integer()) return w->get<qint64>();
    if (w->is_number_float() && std::isfinite(w->get<double>()) && std::fabs(w->get<double>()) < 9e15)
        return qint64(std::trunc(w->get<double>()));
    return 0;
}

QString statuslabel(const Json& bericht) {
    const QString status = text(bericht, "status");
    if (status == QLatin1String("abgeschlossen")) return t("Abgeschlossen");
    if (status == QLatin1String("abgebrochen")) return t("Abgebrochen");
    if (status == QLatin1String("vorzeitig_beendet")) return t("Mit Preisfund beendet");
    return status;
}

QString dauer(qint64 sekunden) {
    if (sekunden < 0) sekunden = 0;
    return QStringLiteral("%1:%2 min")
        .arg(basis::ganz_anzeige(sekunden / 60), basis::ganz_anzeige(sekunden % 60).rightJustified(2, u'0'));
}

}  // namespace

QStringList MarktBerichtsFenster::zellen(const Json& bericht) {
    QString zeit = text(bericht, "zeit");
    zeit.replace(QLatin1Char('T'), QLatin1Char(' '));
    zeit.truncate(16);

    const qint64 artikel = ganz(bericht, "artikel_id");
    const Json* voll = feld(bericht, "vollstaendig");
    const Json* funde = feld(bericht, "preisfunde");
    const QString markt = text(bericht, "ausgewaehlter_markt");
    const qint64 anzahl = funde && (funde->is_array() || funde->is_object()) ? qint64(funde->size()) : 0;
    return {
        zeit,
        statuslabel(bericht),
        artikel ? basis::ganz_anzeige(artikel) : STRICH,
        dauer(ganz(bericht, "dauer_sekunden")),
        QStringLiteral("%1 + %2 %3")
            .arg(basis::ganz_anzeige(ganz(bericht, "gespeicherte_profile")))
            .arg(basis::ganz_anzeige(ganz(bericht, "temporare_maerkte")))
            .arg(voll && basis::json_wahr(*voll) ? t("vollständig") : t("unvollständig")),
        basis::ganz_anzeige(anzahl),
        markt.isEmpty() ? STRICH : markt,
    };
}

QString MarktBerichtsFenster::details_text(const Json& bericht) {
    QStringList teile;
    const Json* gruende = feld(bericht, "fehler_nach_grund");
    if (gruende && gruende->is_object()) {
        for (auto it = gruende->begin(); it != gruende->end(); ++it)
            teile << basis::json_wert_text(it.value(), basis::JsonStil::python_roh) + QStringLiteral("× ")
                         + QString::fromStdString(it.key());
    }
    const QString adresse = text(bericht, "adresse");
    return t("Adresse: {url}\nFehlergründe: {gruende}",
             {{u"url", adresse.isEmpty() ? STRICH : adresse},
              {u"gruende", teile.isEmpty() ? t("keine") : teile.join(QStringLiteral("; "))}});
}

MarktBerichtsFenster::MarktBerichtsFenster(const Json& berichte, QWidget* parent) : QDialog(parent) {
    const Json liste = berichte.is_array() ? berichte : Json::array();
    setWindowTitle(t("Prüfprotokolle der Marktsuche – Kelvaro"));
    setWindowIcon(ressourcen::programm_icon());
    resize(980, 560);

    auto* schicht = new QVBoxLayout(this);
    auto* erklaerung = new QLabel(t("Die Protokolle zeigen, ob eine Marktsuche vollständig war, wie lange sie dauerte "
                                    "und warum Märkte keinen Preis geliefert haben."),
                                  this);
    erklaerung->setWordWrap(true);
    schicht->addWidget(erklaerung);

    tabelle = new QTableWidget(int(liste.size()), SPALTEN, this);
    schicht->addWidget(tabelle, 1);

    details = new QLabel(t("Noch kein Prüfprotokoll ausgewählt."), this);
    // Addresses and reasons come from shop pages: plain text only.
    details->setTextFormat(Qt::PlainText);
    details->setWordWrap(true);
    details->setProperty("rolle", QStringLiteral("hinweis"));
    schicht->addWidget(details);

    auto* reihe = new QHBoxLayout;
    reihe->addStretch(1);
    auto* schliessen = new QPushButton(t("Schließen"), this);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    reihe->addWidget(schliessen);
    schicht->addLayout(reihe);

    tabelle->setHorizontalHeaderLabels(
        {t("Zeitpunkt"), t("Status"), t("Artikel"), t("Dauer"), t("Geprüft"), t("Preisfunde"), t("Auswahl")});
    tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->verticalHeader()->hide();

    // Items show their text as it is: market names and statuses from stored reports are never
    // read as markup.
    for (int zeile = 0; zeile < int(liste.size()); ++zeile) {
        const Json& bericht = liste[std::size_t(zeile)];
        const QStringList texte = zellen(bericht);
        for (int spalte = 0; spalte < SPALTEN; ++spalte) {
            auto* eintrag = new QTableWidgetItem(texte[spalte]);
            if (spalte == 0)
                eintrag->setData(Qt::UserRole, QString::fromStdString(basis::json_text(bericht, basis::JsonStil::kompakt)));
            tabelle->setItem(zeile, spalte, eintrag);
        }
    }
    for (int spalte = 0; spalte < SPALTEN - 1; ++spalte)
        tabelle->horizontalHeader()->setSectionResizeMode(spalte, QHeaderView::ResizeToContents);
    tabelle->horizontalHeader()->setSectionResizeMode(SPALTEN - 1, QHeaderView::Stretch);

    connect(tabelle, &QTableWidget::itemSelectionChanged, this,
            basis::geschuetzt_ohne_argumente("MarktBerichtsFenster.details_zeigen", [this] { details_zeigen(); }));

    if (!liste.empty()) tabelle->selectRow(0);
    else
        details->setText(t("Noch keine Marktprüfung gespeichert. Nach dem nächsten Lauf erscheint hier automatisch ein "
                           "Protokoll."));
}

void MarktBerichtsFenster::details_zeigen() {
    const QList<QTableWidgetItem*> gewaehlt = tabelle->selectedItems();
    if (gewaehlt.isEmpty()) return;
    const QTableWidgetItem* erster = tabelle->item(gewaehlt.first()->row(), 0);
    Json bericht = Json::object();
    if (erster) {
        const std::optional<Json> gelesen = basis::json_versuchen(erster->data(Qt::UserRole).toString().toStdString());
        if (gelesen && gelesen->is_object()) bericht = *gelesen;
    }
    details->setText(details_text(bericht));
}

}  // namespace marktpruefung
