#include "agb/agb.h"

#include "basis/anzeige.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "ressourcen/ressourcen.h"
#include "rueckfrage/rueckfrage.h"
#include "signatur/dokument.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFragment>
#include <QUrl>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace agb {

namespace {

QMutex ersatz_sperre;
QString& ersatz_datei() {
    static QString pfad;
    return pfad;
}
QString& ersatz_schluessel() {
    static QString hex;
    return hex;
}

QString rechtstext_pfad(const QString& dateiname) {
    return ressourcen::pfad({QStringLiteral("app"), QStringLiteral("rechtstexte"), dateiname});
}

// The whole file, or nullopt when it cannot be opened or read.
std::optional<QByteArray> roh_lesen(const QString& pfad) {
    QFile datei(pfad);
    if (!QFileInfo(pfad).isFile() || !datei.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray roh = datei.readAll();
    if (datei.error() != QFileDevice::NoError) return std::nullopt;
    return roh;
}

// Strict UTF-8 with line ends as a text-mode read gives them; nullopt for anything else.
std::optional<QString> als_text(const QByteArray& roh) {
    QStringDecoder dekoder(QStringDecoder::Utf8);
    QString text = dekoder(roh);
    if (dekoder.hasError()) return std::nullopt;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::optional<basis::Json> cache_lesen(db::Datenbank& db) {
    const QString wert = db.einstellung(QString::fromLatin1(CACHE_SCHLUESSEL));
    if (wert.isEmpty()) return std::nullopt;
    const std::optional<basis::Json> daten = signatur::json_lesen(wert.toUtf8());
    if (!daten) return std::nullopt;
    QString hex;
    {
        QMutexLocker lock(&ersatz_sperre);
        hex = ersatz_schluessel();
    }
    try {
        return dokument_pruefen(*daten, hex);
    } catch (const basis::Eingabefehler&) {
        return std::nullopt;
    }
}

QString text_von(const basis::Json& wert) { return QString::fromStdString(wert.get<std::string>()); }

std::optional<QString> info_feld(const basis::Json& dok, const char* name) {
    if (dok.contains(name) && dok.at(name).is_string()) return text_von(dok.at(name));
    return std::nullopt;
}

QString info_text(std::optional<QString> Dokument::*feld, const char* name, const QString& dateiname, db::Datenbank* db,
                  const Dokument* dokument, const QString& ersatz) {
    std::optional<QString> wert;
    if (dokument) {
        wert = dokument->*feld;
    } else if (db) {
        if (const std::optional<basis::Json> kopie = cache_lesen(*db)) wert = info_feld(*kopie, name);
    }
    if (wert && !basis::trimmen(*wert).isEmpty()) return *wert;
    // A shipped file that is not UTF-8 counts as unreadable here: these texts are only shown.
    if (const std::optional<QByteArray> roh = roh_lesen(rechtstext_pfad(dateiname)))
        if (const std::optional<QString> text = als_text(*roh)) return *text;
    return ersatz;
}

// Gives every link of `dokument` the colour `farbe`: Markdown links otherwise keep the standard
// link blue, hard to read on the dark theme's background.
void links_faerben(QTextDocument* dokument, const QColor& farbe) {
    QList<std::pair<int, int>> stellen;
    for (QTextBlock block = dokument->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextFragment teil = it.fragment(); teil.isValid() && teil.charFormat().isAnchor())
                stellen.append({teil.position(), teil.length()});
    QTextCharFormat format;
    format.setForeground(farbe);
    QTextCursor cursor(dokument);
    for (const auto& [anfang, laenge] : stellen) {
        cursor.setPosition(anfang);
        cursor.setPosition(anfang + laenge, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
}

// A word-wrapped label of plain text: the date line and the change note come from the terms
// document.
QLabel* schild(const QString& text, const char* name, QWidget* eltern, const QString& stil = QString()) {
    auto* l = new QLabel(text, eltern);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!stil.isEmpty()) l->setStyleSheet(stil);
    return l;
}

}  // namespace

Lesefeld::Lesefeld(const QString& markdown, const QString& linkfarbe, QWidget* eltern) : QTextBrowser(eltern) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
#if QT_CONFIG(textmarkdownreader)
    document()->setMarkdown(markdown, QTextDocument::MarkdownNoHTML);
#else
    setPlainText(markdown);
#endif
    links_faerben(document(), QColor(linkfarbe));
    moveCursor(QTextCursor::Start);  // reading starts at the top
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& ziel) {
        const QString schema = ziel.scheme().toLower();
        if (schema == QLatin1String("http") || schema == QLatin1String("https")) rueckfrage::web_oeffnen(ziel.toString());
    });
}

QVariant Lesefeld::loadResource(int, const QUrl&) { return QByteArray(); }

namespace {

// A label of one link that the keyboard reaches: one stop of Tab (not one for the label and
// another for its link), opened by Return as by a click. The style sheet rings it while it has
// the focus.
class Verweis : public QLabel {
public:
    using QLabel::QLabel;

protected:
    bool focusNextPrevChild(bool weiter) override { return QWidget::focusNextPrevChild(weiter); }
    void keyPressEvent(QKeyEvent* ereignis) override {
        if (ereignis->key() == Qt::Key_Return || ereignis->key() == Qt::Key_Enter || ereignis->key() == Qt::Key_Space) {
            ereignis->accept();
            emit linkActivated(QStringLiteral("#"));
            return;
        }
        QLabel::keyPressEvent(ereignis);
    }
};

}  // namespace

QLabel* link(const QString& text, const QString& tipp, const QString& name, const QString& farbe, QWidget* eltern,
             std::function<void()> zeigen) {
    auto* l = new Verweis(QStringLiteral("<a href='#' style='color: %1;'>").arg(farbe) + text.toHtmlEscaped() +
                              QStringLiteral("</a>"),
                          eltern);
    l->setObjectName(name);
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    l->setFocusPolicy(Qt::StrongFocus);
    l->setProperty("verweis", true);
    l->setToolTip(tipp);
    QObject::connect(l, &QLabel::linkActivated, eltern, [zeigen = std::move(zeigen)] { zeigen(); });
    return l;
}

void detail::datei_ersetzen(const QString& pfad) {
    QMutexLocker lock(&ersatz_sperre);
    ersatz_datei() = pfad;
}

void detail::schluessel_ersetzen(const QString& hex) {
    QMutexLocker lock(&ersatz_sperre);
    ersatz_schluessel() = hex;
}

QString stand_aus_text(const QString& text) {
    static const QRegularExpression muster(QStringLiteral(R"(\*\*Stand:\s*([^*]+?)\s*\*\*)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const auto treffer = muster.match(text);
    return treffer.hasMatch() ? basis::trimmen(treffer.captured(1)) : QString();
}

QString mitgelieferte_datei() {
    {
        QMutexLocker lock(&ersatz_sperre);
        if (!ersatz_datei().isEmpty()) return ersatz_datei();
    }
    return rechtstext_pfad(QStringLiteral("agb_de.md"));
}

Dokument dokument_aus_datei(const QString& pfad) {
    Dokument dok;
    dok.version = MITGELIEFERTE_VERSION;
    const std::optional<QByteArray> roh = roh_lesen(pfad);
    if (!roh) {
        dok.text = PLATZHALTER_TEXT;
        return dok;
    }
    const std::optional<QString> text = als_text(*roh);
    if (!text) throw basis::Eingabefehler(sprache::t("Die mitgelieferte AGB-Datei ist kein gültiger UTF-8-Text."));
    dok.stand = stand_aus_text(*text);
    dok.text = *text;
    return dok;
}

Dokument mitgeliefert() {
    return dokument_aus_datei(mitgelieferte_datei());
}

std::optional<Dokument> server_kopie(db::Datenbank& db) {
    const std::optional<basis::Json> kopie = cache_lesen(db);
    if (!kopie) return std::nullopt;
    Dokument dok;
    dok.version = kopie->at("version").get<qint64>();
    dok.stand = text_von(kopie->at("stand"));
    dok.aenderungshinweis = text_von(kopie->at("aenderungshinweis"));
    dok.text = text_von(kopie->at("text"));
    dok.datenschutz = info_feld(*kopie, "datenschutz");
    dok.agb_en = info_feld(*kopie, "agb_en");
    dok.datenschutz_en = info_feld(*kopie, "datenschutz_en");
    return dok;
}

void cache_schreiben(db::Datenbank& db, const basis::Json& dokument) {
    if (!dokument.is_object() || dokument.empty()) return;
    const auto version = [](const basis::Json& d) {
        return d.contains("version") && d.at("version").is_number_integer() ? d.at("version").get<qint64>() : 0;
    };
    // A cached copy is never replaced by a lower version; an equal one replaces it.
    if (const std::optional<basis::Json> alt = cache_lesen(db); alt && version(*alt) > version(dokument)) return;
    db.einstellung_setzen(QString::fromLatin1(CACHE_SCHLUESSEL), basis::json_qtext(dokument, basis::JsonStil::python_roh));
}

Dokument aktuelle(db::Datenbank& db) {
    Dokument eigen = mitgeliefert();
    if (auto server = server_kopie(db); server && server->version >= eigen.version) return *server;
    return eigen;
}

QString datenschutz_text(db::Datenbank* db, const Dokument* dokument) {
    return info_text(&Dokument::datenschutz, "datenschutz", QStringLiteral("datenschutz_de.md"), db, dokument,
                     QStringLiteral("# Datenschutzerklärung\n\n"
                                    "Bitte sehen Sie die aktuelle Fassung auf der Website des Anbieters ein."));
}

QString agb_text_en(db::Datenbank* db, const Dokument* dokument) {
    return info_text(&Dokument::agb_en, "agb_en", QStringLiteral("agb_en.md"), db, dokument, QString());
}

QString datenschutz_text_en(db::Datenbank* db, const Dokument* dokument) {
    return info_text(&Dokument::datenschutz_en, "datenschutz_en", QStringLiteral("datenschutz_en.md"), db, dokument,
                     QString());
}

qint64 zugestimmte_version(db::Datenbank& db) {
    const QString wert = basis::trimmen(db.einstellung(QString::fromLatin1(ZUGESTIMMT_VERSION), QStringLiteral("0")));
    if (wert.isEmpty()) return 0;
    return basis::ganzzahl_lesen(wert).value_or(0);
}

bool braucht_zustimmung(db::Datenbank& db) {
    return aktuelle(db).version > zugestimmte_version(db);
}

void zustimmung_speichern(db::Datenbank& db, const Dokument& dokument) {
    // One transaction: a failing write leaves no half consent behind.
    db.einstellungen_setzen({{QString::fromLatin1(ZUGESTIMMT_VERSION), QString::number(dokument.version)},
                             {QString::fromLatin1(ZUGESTIMMT_STAND), dokument.stand},
                             {QString::fromLatin1(ZUGESTIMMT_ZEIT), basis::iso_jetzt()}});
}

// ---------------------------------------------------------------------------------------

AGBDialog::AGBDialog(const Dokument& dokument, bool erneut, QWidget* parent)
    : QDialog(parent), dokument_(dokument), farben_(theme::aktuelle_palette()) {
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The desktop adds the program's name to the title (Qt appends the application's display
    // name on X11, Wayland and Windows), so the title itself does not carry it.
    setWindowTitle(sprache::t("Allgemeine Geschäftsbedingungen"));
    setMinimumSize(520, 460);
    resize(720, 640);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(12);

    auto* ueberschrift = schild(sprache::t("Allgemeine Geschäftsbedingungen"), "agb_ueberschrift", this,
                                QStringLiteral("font-size: 15pt; font-weight: 700;"));
    ueberschrift->setProperty("rolle", QStringLiteral("ueberschrift"));
    layout->addWidget(ueberschrift);

    QString einleitung_text = sprache::t("Bitte lesen Sie die AGB und stimmen Sie zu, um Kelvaro zu nutzen.");
    if (!dokument.stand.isEmpty())
        einleitung_text += QStringLiteral("   (") + sprache::t("Stand") + QStringLiteral(": ") + basis::dokumentdatum_anzeige(dokument.stand) +
                           QLatin1Char(')');
    auto* einleitung = schild(einleitung_text, "agb_einleitung", this);
    einleitung->setProperty("rolle", QStringLiteral("hinweis"));
    layout->addWidget(einleitung);

    const QString linkfarbe = theme::farbtext(farben_, "akzent");
    // The English terms are offered for information; the German text is the one agreed to.
    if (!basis::trimmen(agb_text_en(nullptr, &dokument_)).isEmpty())
        layout->addWidget(link(QStringLiteral("Read these terms in English"),
                               QStringLiteral("Convenience translation for information only – the German version remains legally binding."),
                               QStringLiteral("link_agb_en"), linkfarbe, this, [this] {
                                   leser_zeigen(QStringLiteral("Terms and Conditions (English)"), agb_text_en(nullptr, &dokument_),
                                                QStringLiteral("Close"));
                               }));

    // Only a renewed consent names what changed, in a frame of its own above the text.
    const QString aenderung = basis::trimmen(dokument.aenderungshinweis);
    if (erneut && !aenderung.isEmpty()) {
        auto* feld = new QFrame(this);
        feld->setObjectName(QStringLiteral("agb_aenderungsfeld"));
        feld->setProperty("rolle", QStringLiteral("statusfeld"));
        // By name, so the labels inside keep their own look.
        feld->setStyleSheet(QStringLiteral("QFrame#agb_aenderungsfeld { background-color: %1; border: 1px solid %2; "
                                           "border-radius: 6px; }")
                                .arg(theme::farbtext(farben_, "hinweis_grund"), theme::farbtext(farben_, "warnung")));
        auto* innen = new QVBoxLayout(feld);
        innen->setContentsMargins(12, 9, 12, 9);
        innen->setSpacing(3);
        innen->addWidget(schild(sprache::t("Die AGB wurden aktualisiert – das ist neu:"), "agb_aenderungstitel", feld,
                                QStringLiteral("font-weight: 700; color: %1;").arg(theme::farbtext(farben_, "warnung"))));
        innen->addWidget(schild(aenderung, "agb_aenderungshinweis", feld,
                                QStringLiteral("color: %1;").arg(theme::farbtext(farben_, "schrift"))));
        layout->addWidget(feld);
    }

    text_ = new Lesefeld(dokument.text, linkfarbe, this);
    text_->setObjectName(QStringLiteral("agb_text"));
    layout->addWidget(text_, 1);
    // The keys scroll the text from the start (Page Down, End); Tab goes on from there.
    text_->setFocus(Qt::OtherFocusReason);

    lesehinweis_ = schild(QString(), "agb_lesehinweis", this);
    lesehinweis_->setProperty("rolle", QStringLiteral("hinweis"));
    lesehinweis_setzen(sprache::t("Bitte lesen Sie die AGB vollständig – der Bestätigungshaken wird am Ende freigegeben."),
                       "warnung");
    layout->addWidget(lesehinweis_);

    box_ = new QCheckBox(sprache::t("Ich habe die AGB gelesen und stimme ihnen zu."), this);
    box_->setObjectName(QStringLiteral("agb_zustimmung_box"));
    box_->setEnabled(false);
    // As wide as its caption: the focus ring goes round box and words, not across the dialog.
    layout->addWidget(box_, 0, Qt::AlignLeft);

    auto* links = new QHBoxLayout;
    links->setSpacing(14);
    links->addWidget(link(sprache::t("Datenschutzerklärung ansehen"),
                          sprache::t("Zur Information – eine Zustimmung ist hier nicht erforderlich."),
                          QStringLiteral("link_datenschutz"), linkfarbe, this, [this] {
                              leser_zeigen(sprache::t("Datenschutzerklärung"), datenschutz_text(nullptr, &dokument_),
                                           sprache::t("Schließen"));
                          }));
    if (!basis::trimmen(datenschutz_text_en(nullptr, &dokument_)).isEmpty())
        // Named in full: beside the German link it must not read as the terms' translation.
        links->addWidget(link(QStringLiteral("Read the privacy policy in English"),
                              QStringLiteral("Convenience translation for information only – the German version remains authoritative."),
                              QStringLiteral("link_datenschutz_en"), linkfarbe, this, [this] {
                                  leser_zeigen(QStringLiteral("Privacy Policy (English)"), datenschutz_text_en(nullptr, &dokument_),
                                               QStringLiteral("Close"));
                              }));
    links->addStretch(1);
    layout->addLayout(links);

    // Declining ends the program, so it sits apart at the left.
    auto* knoepfe = new QHBoxLayout;
    ablehnen_ = new QPushButton(sprache::t("Ablehnen und beenden"), this);
    ablehnen_->setObjectName(QStringLiteral("agb_ablehnen"));
    knoepfe->addWidget(ablehnen_);
    knoepfe->addStretch(1);
    zustimmen_ = new QPushButton(sprache::t("Zustimmen und fortfahren"), this);
    zustimmen_->setObjectName(QStringLiteral("agb_zustimmen"));
    zustimmen_->setProperty("rolle", QStringLiteral("haupt"));
    zustimmen_->setDefault(true);
    zustimmen_->setEnabled(false);
    knoepfe->addWidget(zustimmen_);
    layout->addLayout(knoepfe);

    connect(ablehnen_, &QPushButton::clicked, this, &QDialog::reject);
    connect(zustimmen_, &QPushButton::clicked, this, &QDialog::accept);
    connect(box_, &QCheckBox::toggled, this, [this] { knopf_aktualisieren(); });
    QScrollBar* leiste = text_->verticalScrollBar();
    connect(leiste, &QScrollBar::valueChanged, this, [this] { ende_pruefen(); });
    connect(leiste, &QScrollBar::rangeChanged, this, [this] { ende_pruefen(); });

    // Sized for the parent's screen already, so the dialog is centred at its final size.
    in_bildschirm_einpassen();
}

void AGBDialog::lesehinweis_setzen(const QString& text, const char* rolle) {
    lesehinweis_->setText(text);
    lesehinweis_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::farbtext(farben_, rolle)));
}

void AGBDialog::leser_zeigen(const QString& titel, const QString& text, const QString& schliessen) {
    QDialog leser(this);
    leser.setObjectName(QStringLiteral("agb_leser"));
    leser.setWindowTitle(titel);
    leser.resize(700, 620);
    auto* layout = new QVBoxLayout(&leser);
    layout->setContentsMargins(16, 14, 16, 12);
    auto* ansicht = new Lesefeld(text, theme::farbtext(farben_, "akzent"), &leser);
    ansicht->setObjectName(QStringLiteral("agb_leser_text"));
    layout->addWidget(ansicht, 1);
    auto* zeile = new QHBoxLayout;
    zeile->addStretch(1);
    auto* zu = new QPushButton(schliessen, &leser);
    connect(zu, &QPushButton::clicked, &leser, &QDialog::accept);
    zeile->addWidget(zu);
    layout->addLayout(zeile);
    leser.exec();
}

void AGBDialog::in_bildschirm_einpassen(bool mittig) {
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
    int x = jetzt.left();
    int y = jetzt.top();
    if (mittig) {
        x = nutzbar.left() + (nutzbar.width() - jetzt.width()) / 2;
        y = nutzbar.top() + (nutzbar.height() - jetzt.height()) / 2;
    }
    x = std::clamp(x, nutzbar.left(), std::max(nutzbar.left(), nutzbar.right() + 1 - jetzt.width()));
    y = std::clamp(y, nutzbar.top(), std::max(nutzbar.top(), nutzbar.bottom() + 1 - jetzt.height()));
    // move() places the frame; where the frame is not known yet, the window itself.
    const QPoint versatz = frameGeometry().topLeft() - jetzt.topLeft();
    if (x != jetzt.left() || y != jetzt.top()) move(QPoint(x, y) + versatz);
}

void AGBDialog::showEvent(QShowEvent* ereignis) {
    QDialog::showEvent(ereignis);
    // Over a parent that is not on screen yet (the main window at the first start) the dialog
    // would be centred on a window nobody sees: the screen's middle instead.
    const QWidget* oben = parentWidget() ? parentWidget()->window() : nullptr;
    in_bildschirm_einpassen(!oben || !oben->isVisible());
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
    // The last few pixels need no scrolling: the last line is readable ENDE_TOLERANZ short of
    // the maximum. A text that fits has a maximum of 0.
    const QScrollBar* leiste = text_->verticalScrollBar();
    if (leiste->value() < leiste->maximum() - ENDE_TOLERANZ) return;
    // The end of the text itself must be in view as well (within the same tolerance), not
    // merely the scroll bar near its maximum: the layout of a long text may still grow the range.
    QTextCursor ende(text_->document());
    ende.movePosition(QTextCursor::End);
    if (text_->cursorRect(ende).bottom() > sicht.bottom() + ENDE_TOLERANZ) return;

    ende_erreicht_ = true;
    box_->setEnabled(true);
    lesehinweis_setzen(sprache::t("Sie sind am Ende angelangt. Bitte bestätigen Sie unten, dass Sie die AGB gelesen haben."),
                       "gut");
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
