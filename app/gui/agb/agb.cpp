#include "agb/agb.h"

#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "ressourcen/ressourcen.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace agb {

namespace {

QMutex ersatz_sperre;
QString& ersatz_datei() {
    static QString pfad;
    return pfad;
}

// The date line: "Stand: 21.12.2026" (German) or "As of: 21.12.2026" (English), also with
// Markdown emphasis around the label.
QString stand_aus_text(const QString& text) {
    static const QRegularExpression muster(
        QStringLiteral(R"(^[ \t]*[*_]*(?:Stand|As of):[*_]*[ \t]*(.*?)[*_ \t]*$)"),
        QRegularExpression::MultilineOption);
    const auto treffer = muster.match(text);
    return treffer.hasMatch() ? treffer.captured(1) : QString();
}

}  // namespace

void detail::datei_ersetzen(const QString& pfad) {
    QMutexLocker lock(&ersatz_sperre);
    ersatz_datei() = pfad;
}

QString mitgelieferte_datei() {
    {
        QMutexLocker lock(&ersatz_sperre);
        if (!ersatz_datei().isEmpty()) return ersatz_datei();
    }
    const QString name = sprache::aktuell() == QLatin1String("en") ? QStringLiteral("agb_en.md")
                                                                   : QStringLiteral("agb_de.md");
    return ressourcen::pfad({QStringLiteral("app"), QStringLiteral("rechtstexte"), name});
}

Dokument dokument_aus_datei(const QString& pfad) {
    Dokument dok;
    dok.version = MITGELIEFERTE_VERSION;

    QByteArray roh;
    bool gelesen = false;
    QFile datei(pfad);
    if (QFileInfo(pfad).isFile() && datei.open(QIODevice::ReadOnly)) {
        roh = datei.readAll();
        gelesen = datei.error() == QFileDevice::NoError;
    }
    if (!gelesen) {
        dok.text = PLATZHALTER_TEXT;
        return dok;
    }

    QStringDecoder dekoder(QStringDecoder::Utf8);
    QString text = dekoder(roh);
    if (dekoder.hasError())
        throw basis::Eingabefehler(sprache::t("Die mitgelieferte AGB-Datei ist kein gültiger UTF-8-Text."));
    // Line ends as a text-mode read gives them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    dok.stand = stand_aus_text(text);
    dok.text = text;
    return dok;
}

Dokument mitgeliefert() {
    return dokument_aus_datei(mitgelieferte_datei());
}

std::optional<Dokument> server_kopie(db::Datenbank&) {
    return std::nullopt;
}

Dokument aktuelle(db::Datenbank& db) {
    Dokument eigen = mitgeliefert();
    if (auto server = server_kopie(db); server && server->version >= eigen.version) return *server;
    return eigen;
}

qint64 zugestimmte_version(db::Datenbank& db) {
    const QString wert = basis::trimmen(db.einstellung(QStringLiteral("agb_zugestimmt_version"), QStringLiteral("0")));
    if (wert.isEmpty()) return 0;
    return basis::ganzzahl_lesen(wert).value_or(0);
}

bool braucht_zustimmung(db::Datenbank& db) {
    return aktuelle(db).version > zugestimmte_version(db);
}

void zustimmung_speichern(db::Datenbank& db, const Dokument& dokument) {
    // The version goes last: it alone decides whether the gate asks again, so a write that
    // fails half-way leaves no consent behind.
    db.einstellung_setzen(QStringLiteral("agb_zugestimmt_stand"), dokument.stand);
    db.einstellung_setzen(QStringLiteral("agb_zugestimmt_am"), basis::iso_jetzt());
    db.einstellung_setzen(QStringLiteral("agb_zugestimmt_version"), QString::number(dokument.version));
}

// ---------------------------------------------------------------------------------------

AGBDialog::AGBDialog(const Dokument& dokument, bool erneut, QWidget* parent) : QDialog(parent) {
    setModal(true);
    // The desktop adds the program's name to the title (Qt appends the application's display
    // name on X11, Wayland and Windows), so the title itself does not carry it.
    setWindowTitle(sprache::t("Allgemeine Geschäftsbedingungen"));
    resize(760, 640);

    auto* layout = new QVBoxLayout(this);

    auto* ueberschrift = new QLabel(this);
    ueberschrift->setObjectName(QStringLiteral("agb_ueberschrift"));
    ueberschrift->setTextFormat(Qt::PlainText);
    ueberschrift->setText(erneut ? sprache::t("Die AGB wurden aktualisiert")
                                 : sprache::t("Allgemeine Geschäftsbedingungen"));
    QFont gross = ueberschrift->font();
    gross.setPointSizeF(gross.pointSizeF() * 1.4);
    gross.setBold(true);
    ueberschrift->setFont(gross);
    layout->addWidget(ueberschrift);

    auto* einleitung = new QLabel(this);
    einleitung->setTextFormat(Qt::PlainText);
    einleitung->setWordWrap(true);
    einleitung->setText(
        erneut ? sprache::t("Bitte lesen Sie die neue Fassung und stimmen Sie ihr zu, um {programm} weiter zu nutzen.",
                            {{u"programm", basis::PROGRAMM}})
               : sprache::t("Bitte lesen Sie die Bedingungen und stimmen Sie ihnen zu, um {programm} zu nutzen.",
                            {{u"programm", basis::PROGRAMM}}));
    layout->addWidget(einleitung);

    if (!dokument.stand.isEmpty()) {
        auto* stand = new QLabel(this);
        stand->setObjectName(QStringLiteral("agb_stand"));
        stand->setTextFormat(Qt::PlainText);
        stand->setText(sprache::t("Stand: {stand}", {{u"stand", dokument.stand}}));
        layout->addWidget(stand);
    }
    if (!basis::trimmen(dokument.aenderungshinweis).isEmpty()) {
        auto* hinweis = new QLabel(this);
        hinweis->setObjectName(QStringLiteral("agb_aenderungshinweis"));
        hinweis->setTextFormat(Qt::PlainText);
        hinweis->setWordWrap(true);
        hinweis->setText(dokument.aenderungshinweis);
        layout->addWidget(hinweis);
    }

    // Plain text: the document may come from outside, nothing in it is markup.
    text_ = new QTextEdit(this);
    text_->setObjectName(QStringLiteral("agb_text"));
    text_->setReadOnly(true);
    text_->setAcceptRichText(false);
    text_->setLineWrapMode(QTextEdit::WidgetWidth);
    text_->setPlainText(dokument.text);
    layout->addWidget(text_, 1);

    lesehinweis_ = new QLabel(this);
    lesehinweis_->setObjectName(QStringLiteral("agb_lesehinweis"));
    lesehinweis_->setTextFormat(Qt::PlainText);
    lesehinweis_->setWordWrap(true);
    lesehinweis_->setText(sprache::t("Bitte lesen Sie den Text bis zum Ende, um zustimmen zu können."));
    layout->addWidget(lesehinweis_);

    box_ = new QCheckBox(sprache::t("Ich habe die Allgemeinen Geschäftsbedingungen gelesen und stimme ihnen zu."), this);
    box_->setObjectName(QStringLiteral("agb_zustimmung_box"));
    box_->setEnabled(false);
    layout->addWidget(box_);

    auto* knoepfe = new QDialogButtonBox(this);
    ablehnen_ = knoepfe->addButton(sprache::t("Ablehnen"), QDialogButtonBox::RejectRole);
    ablehnen_->setObjectName(QStringLiteral("agb_ablehnen"));
    zustimmen_ = knoepfe->addButton(sprache::t("Zustimmen"), QDialogButtonBox::AcceptRole);
    zustimmen_->setObjectName(QStringLiteral("agb_zustimmen"));
    zustimmen_->setEnabled(false);
    layout->addWidget(knoepfe);

    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(box_, &QCheckBox::toggled, this, [this] { knopf_aktualisieren(); });
    QScrollBar* leiste = text_->verticalScrollBar();
    connect(leiste, &QScrollBar::valueChanged, this, [this] { ende_pruefen(); });
    connect(leiste, &QScrollBar::rangeChanged, this, [this] { ende_pruefen(); });

    // Sized for the parent's screen already, so the dialog is centred at its final size.
    in_bildschirm_einpassen();
}

void AGBDialog::in_bildschirm_einpassen() {
    // Before it is shown the dialog opens where its parent is.
    QScreen* bildschirm = !isVisible() && parentWidget() ? parentWidget()->screen() : screen();
    if (!bildschirm) bildschirm = QGuiApplication::primaryScreen();
    if (!bildschirm) return;
    const QRect nutzbar = bildschirm->availableGeometry();

    // Title bar and borders take room on the screen as well. Until the window system has
    // framed the dialog (and on systems that draw no frame) they read 0; a title bar's height
    // is kept free then.
    const QRect innen = geometry();
    const QRect aussen = frameGeometry();
    QMargins rahmen(innen.left() - aussen.left(), innen.top() - aussen.top(), aussen.right() - innen.right(),
                    aussen.bottom() - innen.bottom());
    if (rahmen.isNull()) rahmen.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));

    const int breite = std::min(width(), nutzbar.width() - rahmen.left() - rahmen.right());
    const int hoehe = std::min(height(), nutzbar.height() - rahmen.top() - rahmen.bottom());
    if (breite < width() || hoehe < height()) resize(std::max(breite, minimumWidth()), std::max(hoehe, minimumHeight()));

    // Only a shown dialog is moved: before that the dialog centres itself over its parent.
    if (!isVisible()) return;
    const QRect jetzt = geometry().marginsAdded(rahmen);
    const int x = std::clamp(jetzt.left(), nutzbar.left(), std::max(nutzbar.left(), nutzbar.right() + 1 - jetzt.width()));
    const int y = std::clamp(jetzt.top(), nutzbar.top(), std::max(nutzbar.top(), nutzbar.bottom() + 1 - jetzt.height()));
    // move() places the frame; where the frame is not known yet, the window itself.
    const QPoint versatz = frameGeometry().topLeft() - jetzt.topLeft();
    if (x != jetzt.left() || y != jetzt.top()) move(QPoint(x, y) + versatz);
}

void AGBDialog::showEvent(QShowEvent* ereignis) {
    QDialog::showEvent(ereignis);
    in_bildschirm_einpassen();
    // After the layout has given the text its size: a text that fits counts as read.
    QTimer::singleShot(0, this, [this] { ende_pruefen(); });
}

void AGBDialog::resizeEvent(QResizeEvent* ereignis) {
    QDialog::resizeEvent(ereignis);
    ende_pruefen();
}

void AGBDialog::ende_pruefen() {
    if (ende_erreicht_ || !isVisible()) return;
    const QRect sicht = text_->viewport()->rect();
    if (sicht.height() <= 0) return;
    // The end of the text itself must be in view, not merely the scroll bar at its maximum:
    // the layout of a long text may still grow the range.
    QTextCursor ende(text_->document());
    ende.movePosition(QTextCursor::End);
    const QScrollBar* leiste = text_->verticalScrollBar();
    if (leiste->value() < leiste->maximum() || text_->cursorRect(ende).bottom() > sicht.bottom()) return;

    ende_erreicht_ = true;
    box_->setEnabled(true);
    lesehinweis_->setVisible(false);
    knopf_aktualisieren();
}

void AGBDialog::knopf_aktualisieren() {
    zustimmen_->setEnabled(ende_erreicht_ && box_->isChecked());
}

void AGBDialog::done(int ergebnis) {
    // Accepted only through a given consent, whatever asked for it; without one the dialog
    // stays open.
    if (ergebnis == QDialog::Accepted && !(ende_erreicht_ && box_->isChecked())) return;
    QDialog::done(ergebnis);
}

}  // namespace agb
