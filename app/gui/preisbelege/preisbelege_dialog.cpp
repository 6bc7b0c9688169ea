#include "preisbelege/preisbelege_dialog.h"

#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "bilder/bilder.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "preise/preistext.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "theme/fluss.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QGridLayout>
#include <QVariant>

#include <algorithm>
#include <set>

namespace preisbelege {

using sprache::t;

namespace {

const QString STRICH = QStringLiteral("\u2014");

QString kein_bild_text() { return t("Kein Seitenbild für diesen Nachweis gespeichert."); }

QString feldtext(const db::Zeile& zeile, const char* spalte) {
    return zeile.hat(spalte) ? db::als_text(zeile[spalte]) : QString();
}

// The palette of the opener when it carries one, else the theme's current one.
theme::Palette palette_von(QWidget* eltern) {
    if (eltern) {
        const QVariant wert = eltern->property("farben");
        if (wert.isValid() && wert.canConvert<theme::Palette>()) {
            theme::Palette eigene = wert.value<theme::Palette>();
            if (!eigene.empty()) return eigene;
        }
    }
    return theme::aktuelle_palette();
}

QColor farbe(const theme::Palette& farben, const QString& rolle) {
    const auto treffer = farben.find(rolle);
    if (treffer != farben.end()) return QColor(treffer->second);
    return QColor(theme::aktuelle_palette().at(rolle));
}

// True when `pfad` resolves (links followed) to a file inside the receipts folder.
bool im_belegordner(const QString& pfad) {
    const QString echt = QFileInfo(pfad).canonicalFilePath();
    if (echt.isEmpty()) return false;
    const QString ordner = QFileInfo(db::Datenbank::_preisbeleg_ordner()).canonicalFilePath();
    if (ordner.isEmpty()) return false;
    const QString rel = QDir(ordner).relativeFilePath(echt);
    return !rel.isEmpty() && !rel.startsWith(QStringLiteral("..")) && !QDir::isAbsolutePath(rel) &&
           QFileInfo(echt).isFile();
}

// Bounds on a receipt's picture, which the program writes itself as a JPEG of the page of
// at most 960 x 675: well above any it writes.
constexpr qint64 BELEG_MAX_BYTES = 4LL * 1024 * 1024;
constexpr int BELEG_KANTE = 1024;

// Whether the picture of a receipt may be shown: a file the program wrote, in the receipts
// folder, small, and in the plain form of its writer (bilder::kopfgroesse: no text chunks a
// reader inflates, no more compressed data than its pixels can need, no more scans than a
// writer makes). Anything else another program put there is not shown. The format comes from
// the content, not the name.
bool belegbild_zeigbar(const QString& pfad) {
    if (!im_belegordner(pfad)) return false;
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly) || datei.size() > BELEG_MAX_BYTES) return false;
    return bilder::kopfgroesse(datei.read(BELEG_MAX_BYTES)).isValid();
}

}  // namespace

PreisbelegeDialog::PreisbelegeDialog(db::Datenbank& datenbank, const QList<qint64>& artikel_ids, QWidget* parent)
    : QDialog(parent), db(datenbank), farben(palette_von(parent)) {
    setWindowTitle(t("Nachweise von Preisänderungen"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(980, 720);
    setMinimumSize(520, 420);

    auto* layout = new QVBoxLayout(this);

    auto* hinweis = new QLabel(t("Diese Nachweise wurden nur bei Preisänderungen oberhalb Ihrer eingestellten "
                                 "Schwelle gespeichert. Alles liegt ausschließlich auf diesem Rechner."),
                               this);
    hinweis->setWordWrap(true);
    hinweis->setProperty("rolle", QStringLiteral("hinweis"));
    layout->addWidget(hinweis);

    auto* teiler = new QSplitter(Qt::Vertical, this);

    tabelle = new QTableWidget(0, 5, teiler);
    tabelle->setHorizontalHeaderLabels({t("Zeitpunkt"), t("Händler"), t("Änderung"), t("Preis"), t("Nachweis")});
    tabelle->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tabelle->setSortingEnabled(false);
    tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->verticalHeader()->setVisible(false);
    teiler->addWidget(tabelle);

    auto* detail = new QWidget(teiler);
    auto* raster = new QGridLayout(detail);
    bild = new QLabel(kein_bild_text(), detail);
    bild->setTextFormat(Qt::PlainText);
    bild->setAlignment(Qt::AlignCenter);
    bild->setWordWrap(true);
    bild->setMinimumWidth(0);
    bild->setMinimumHeight(230);
    // Ignored horizontally: a wide picture never widens the column or the window.
    bild->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    bild->setStyleSheet(QStringLiteral("border:1px solid palette(mid); border-radius:6px;"));
    raster->addWidget(bild, 0, 0);
    text = new QPlainTextEdit(detail);
    text->setReadOnly(true);
    text->setPlaceholderText(t("Kein Textnachweis gespeichert."));
    raster->addWidget(text, 0, 1);
    raster->setColumnStretch(0, 1);
    raster->setColumnStretch(1, 1);
    teiler->addWidget(detail);
    teiler->setSizes({250, 390});
    layout->addWidget(teiler, 1);

    auto* knopfreihe = new Flussbereich(this, 0, 8);
    btn_quelle = new QPushButton(t("Produktseite öffnen"), knopfreihe);
    btn_bild = new QPushButton(t("Bilddatei öffnen"), knopfreihe);
    connect(btn_quelle, &QPushButton::clicked, this, &PreisbelegeDialog::_quelle_oeffnen);
    connect(btn_bild, &QPushButton::clicked, this, &PreisbelegeDialog::_bild_oeffnen);
    auto* schliessen = new QDialogButtonBox(QDialogButtonBox::Close, knopfreihe);
    connect(schliessen, &QDialogButtonBox::rejected, this, &QDialog::reject);
    knopfreihe->addWidget(btn_quelle);
    knopfreihe->addWidget(btn_bild);
    knopfreihe->addWidget(schliessen);
    layout->addWidget(knopfreihe);

    connect(tabelle, &QTableWidget::itemSelectionChanged, this, &PreisbelegeDialog::_detail_anzeigen);

    _laden(artikel_ids);
}

void PreisbelegeDialog::farben_setzen(const theme::Palette& neue) { farben = neue; }

QString PreisbelegeDialog::_zeit(const QString& zeitpunkt) { return basis::gespeicherte_zeit_text(zeitpunkt); }

QString PreisbelegeDialog::_aenderung(double prozent) { return basis::prozent_mit_vorzeichen(prozent, 1); }

QString PreisbelegeDialog::_preis(const db::Zeile& beleg) {
    const auto zahl = [&](const char* spalte) -> std::optional<double> {
        return beleg.hat(spalte) ? db::als_zahl(beleg[spalte]) : std::nullopt;
    };
    const QString ergebnis = preise::betrag_anzeige(zahl("alter_preis")) + QStringLiteral(" \u2192 ") +
                             preise::betrag_anzeige(zahl("neuer_preis")) + QLatin1Char(' ') + feldtext(beleg, "waehrung");
    return ergebnis.trimmed();
}

void PreisbelegeDialog::_laden(const QList<qint64>& artikel_ids) {
    std::set<qint64> gesehen;
    for (const qint64 id : artikel_ids) {
        if (!gesehen.insert(id).second) continue;
        const std::optional<db::Zeile> artikel = db.artikel(id);
        if (!artikel) continue;
        const QString shop = db::domain_von(feldtext(*artikel, "url"));
        for (const db::Zeile& beleg : db.preisbelege(id)) {
            eintraege.push_back(Eintrag{beleg, shop, db.preisbeleg_bildpfad(beleg)});
        }
    }
    // Newest first over all articles: the ISO time text, then the higher id.
    const auto schluessel = [](const Eintrag& e) {
        return std::make_pair(feldtext(e.zeile, "zeitpunkt"),
                              e.zeile.hat("id") ? db::als_ganz(e.zeile["id"]).value_or(0) : qint64(0));
    };
    std::stable_sort(eintraege.begin(), eintraege.end(),
                     [&](const Eintrag& a, const Eintrag& b) { return schluessel(a) > schluessel(b); });

    tabelle->setRowCount(static_cast<int>(eintraege.size()));
    const QColor steigt = farbe(farben, QStringLiteral("fehler"));
    const QColor faellt = farbe(farben, QStringLiteral("gut"));
    for (int i = 0; i < static_cast<int>(eintraege.size()); ++i) {
        const Eintrag& e = eintraege[static_cast<std::size_t>(i)];
        const double aenderung =
            e.zeile.hat("aenderung_prozent") ? db::als_zahl(e.zeile["aenderung_prozent"]).value_or(0.0) : 0.0;
        QStringList nachweis;
        if (!feldtext(e.zeile, "textnachweis").isEmpty()) nachweis << t("Text");
        if (!e.bildpfad.isEmpty()) nachweis << t("Bild");
        const QStringList werte{_zeit(feldtext(e.zeile, "zeitpunkt")),
                                e.shop.isEmpty() ? STRICH : e.shop,
                                _aenderung(aenderung),
                                _preis(e.zeile),
                                nachweis.isEmpty() ? STRICH : nachweis.join(QStringLiteral(" + "))};
        for (int spalte = 0; spalte < werte.size(); ++spalte) {
            auto* zelle = new QTableWidgetItem(werte[spalte]);
            if (spalte == 2) zelle->setForeground(QBrush(aenderung > 0 ? steigt : faellt));
            tabelle->setItem(i, spalte, zelle);
        }
    }
    for (const int spalte : {0, 2, 3, 4}) tabelle->resizeColumnToContents(spalte);

    if (!eintraege.empty()) {
        tabelle->selectRow(0);
    } else {
        btn_quelle->setEnabled(false);
        btn_bild->setEnabled(false);
    }
}

std::optional<Eintrag> PreisbelegeDialog::_aktuell() const {
    const int zeile = tabelle->currentRow();
    if (zeile < 0 || zeile >= static_cast<int>(eintraege.size())) return std::nullopt;
    return eintraege[static_cast<std::size_t>(zeile)];
}

void PreisbelegeDialog::_detail_anzeigen() {
    const std::optional<Eintrag> e = _aktuell();
    _bild_original = QPixmap();
    bild->setPixmap(QPixmap());  // also removes the pane's text
    if (!e) {
        text->clear();
        return;
    }
    text->setPlainText(feldtext(e->zeile, "textnachweis"));
    const QString pfad = e->bildpfad;
    btn_quelle->setEnabled(!feldtext(e->zeile, "url").isEmpty());
    btn_bild->setEnabled(!pfad.isEmpty());
    if (pfad.isEmpty() || !belegbild_zeigbar(pfad)) {
        bilder::zeigen_zurueckziehen(this);
        bild->setText(kein_bild_text());
        return;
    }
    // Decoded in the helper, off this thread, like any picture from outside: whatever lies in
    // the folder costs the window nothing. The receipt asked for before is withdrawn.
    bild->setText(t("lädt …"));
    bilder::Ansicht ansicht;
    ansicht.kante = BELEG_KANTE;
    ansicht.max_bytes = BELEG_MAX_BYTES;
    ansicht.verworfene_loeschen = false;
    bilder::zeigen(
        pfad, this,
        [this](const QImage& gelesen) {
            if (gelesen.isNull()) {
                bild->setText(kein_bild_text());
            } else {
                bild->setText(QString());
                _bild_original = QPixmap::fromImage(gelesen);
                _bild_skalieren();
            }
            emit bild_gelesen();
        },
        ansicht);
}

void PreisbelegeDialog::_bild_skalieren() {
    if (!bild || _bild_original.isNull()) return;
    const QSize ziel = bild->contentsRect().size();
    if (ziel.width() <= 1 || ziel.height() <= 1) return;
    // Always from the unscaled picture, so shrinking and growing loses no sharpness.
    bild->setPixmap(_bild_original.scaled(ziel, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void PreisbelegeDialog::resizeEvent(QResizeEvent* ereignis) {
    QDialog::resizeEvent(ereignis);
    _bild_skalieren();
}

void PreisbelegeDialog::_quelle_oeffnen() {
    const std::optional<Eintrag> e = _aktuell();
    if (!e) return;
    const QString adresse = feldtext(e->zeile, "url");
    if (adresse.isEmpty()) return;
    // Only web addresses leave the program; a stored "javascript:" or "file:" stays here.
    rueckfrage::web_oeffnen(adresse);
}

void PreisbelegeDialog::_bild_oeffnen() {
    const std::optional<Eintrag> e = _aktuell();
    if (!e || e->bildpfad.isEmpty()) return;
    // Only a file that really lies in the receipts folder goes to the desktop (a link placed
    // there pointing elsewhere does not).
    if (!im_belegordner(e->bildpfad)) return;
    rueckfrage::lokal_oeffnen(QFileInfo(e->bildpfad).canonicalFilePath());
}

}  // namespace preisbelege
