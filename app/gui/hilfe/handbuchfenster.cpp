#include "hilfe/handbuchfenster.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "handbuch/handbuch.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "symbole/symbole.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace hilfe {

namespace {

using sprache::t;

constexpr int ROLLE_TITEL = Qt::UserRole;
constexpr int ROLLE_STELLE = Qt::UserRole + 1;

// The form in which a chapter title and a rendered heading are compared: the Markdown reader
// drops a closing run of "#" and the marks of emphasis and code, so both sides lose them.
QString vergleichsform(const QString& text) {
    QString s = basis::trimmen(text);
    int ende = s.size();
    while (ende > 0 && s.at(ende - 1) == u'#') --ende;
    if (ende < s.size() && (ende == 0 || s.at(ende - 1).isSpace())) s.truncate(ende);
    s.remove(u'*');
    s.remove(u'_');
    s.remove(u'`');
    s.remove(u'~');
    return basis::trimmen(s);
}

struct Kopfblock {
    int stelle = 0;
    int ebene = 0;
    QString text;
};

QList<Kopfblock> kopfbloecke(const QTextDocument& dokument) {
    QList<Kopfblock> liste;
    for (QTextBlock b = dokument.begin(); b.isValid(); b = b.next()) {
        const int ebene = b.blockFormat().headingLevel();
        if (ebene > 0) liste.append({b.position(), ebene, vergleichsform(b.text())});
    }
    return liste;
}

void kein_vorgabeknopf(QPushButton* knopf) {
    knopf->setAutoDefault(false);
    knopf->setDefault(false);
}

// Wraps a title at the list's width instead of eliding it: the contents list is narrow at
// small screens and a chapter's title says what it holds only whole.
class Umbruchdelegat : public QStyledItemDelegate {
public:
    explicit Umbruchdelegat(QListWidget* liste) : QStyledItemDelegate(liste), liste_(liste) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem umbrochen(option);
        // The list gives its items no width to wrap at: the visible width is that width.
        umbrochen.rect = QRect(0, 0, std::max(1, liste_->viewport()->width()), 1);
        umbrochen.features |= QStyleOptionViewItem::WrapText;
        return QStyledItemDelegate::sizeHint(umbrochen, index);
    }

private:
    QListWidget* liste_;
};

}  // namespace

QString _handbuchpfad() {
    for (const QString& code : {sprache::aktuell(), QStringLiteral("de"), QStringLiteral("en")}) {
        const QString pfad = QFileInfo(handbuch::datei(code)).absoluteFilePath();
        if (QFileInfo::exists(pfad)) return pfad;
    }
    return {};
}

QString handbuch_text() {
    const QString pfad = _handbuchpfad();
    if (pfad.isEmpty()) return {};
    if (QFileInfo(pfad).isDir()) return {};
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = datei.readAll();
    if (datei.error() != QFileDevice::NoError) return {};
    // A byte-order mark stays the first character, as the file holds it.
    QStringDecoder dekodierer(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString text = dekodierer.decode(bytes);
    // Bytes that are no UTF-8 would show as replacement characters: treated as unreadable.
    if (dekodierer.hasError()) return {};
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

HandbuchFenster::HandbuchFenster(QWidget* eltern, const QString& kapitel, hilfe::Aktionen aktionen)
    : QDialog(eltern), aktionen_(std::move(aktionen)) {
    setWindowTitle(t("Benutzerhandbuch"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1040, 780);

    auto* haupt = new QVBoxLayout(this);
    haupt->setContentsMargins(14, 12, 14, 12);
    haupt->setSpacing(8);

    auto* kopf = new QHBoxLayout();
    auto* titel = new QLabel(t("Benutzerhandbuch"), this);
    titel->setProperty("rolle", QStringLiteral("ueberschrift"));
    kopf->addWidget(titel);
    kopf->addStretch();

    feld_suche_ = new QLineEdit(this);
    feld_suche_->setPlaceholderText(t("Im Handbuch suchen …"));
    feld_suche_->setClearButtonEnabled(true);
    feld_suche_->setMaximumWidth(260);
    feld_suche_->setFocusPolicy(Qt::StrongFocus);
    kopf->addWidget(feld_suche_);

    const auto pfeilknopf = [this](const char* symbolname, const QString& tipp) {
        auto* k = new QPushButton(this);
        k->setIcon(symbole::symbol(QLatin1String(symbolname), QStringLiteral("#8a94a6"), 14));
        k->setIconSize(QSize(14, 14));
        k->setFixedWidth(30);
        k->setToolTip(tipp);
        // Return in the search field must only search, never press an arrow.
        kein_vorgabeknopf(k);
        return k;
    };
    btn_zurueck_treffer_ = pfeilknopf("pfeil_links", t("Vorheriger Treffer"));
    btn_vor_treffer_ = pfeilknopf("pfeil_rechts", t("Nächster Treffer"));
    connect(btn_zurueck_treffer_, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("handbuch_treffer_zurueck", [this] { _treffer_gehen(-1); }));
    connect(btn_vor_treffer_, &QPushButton::clicked, this,
            basis::geschuetzt_ohne_argumente("handbuch_treffer_vor", [this] { _treffer_gehen(1); }));
    kopf->addWidget(btn_zurueck_treffer_);
    kopf->addWidget(btn_vor_treffer_);

    treffer_zahl_ = new QLabel(QString(), this);
    treffer_zahl_->setMinimumWidth(78);
    treffer_zahl_->setProperty("rolle", QStringLiteral("hinweis"));
    kopf->addWidget(treffer_zahl_);

    treffer_.clear();
    treffer_idx_ = -1;
    btn_zurueck_treffer_->setEnabled(false);
    btn_vor_treffer_->setEnabled(false);
    haupt->addLayout(kopf);

    auto* teiler = new QSplitter(Qt::Horizontal, this);
    inhalt_ = new QListWidget(teiler);
    inhalt_->setMinimumWidth(230);
    // Long titles take a second line, never an ellipsis; the items follow the list's width.
    inhalt_->setWordWrap(true);
    inhalt_->setTextElideMode(Qt::ElideNone);
    inhalt_->setResizeMode(QListView::Adjust);
    inhalt_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    inhalt_->setItemDelegate(new Umbruchdelegat(inhalt_));
    text_ = new QTextBrowser(teiler);
    text_->setOpenLinks(false);
    text_->setOpenExternalLinks(false);
    connect(text_, &QTextBrowser::anchorClicked, this,
            basis::geschuetzt_als("handbuch_link", [this](const QUrl& url) { _link_geklickt(url); }));
    teiler->addWidget(inhalt_);
    teiler->addWidget(text_);
    teiler->setStretchFactor(0, 1);
    teiler->setStretchFactor(1, 3);
    teiler->setSizes({250, 780});
    teiler->setChildrenCollapsible(false);
    haupt->addWidget(teiler, 1);

    auto* fuss = new QHBoxLayout();
    fuss->addStretch();
    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* schliessen = knoepfe->button(QDialogButtonBox::Close);
    schliessen->setText(t("Schließen"));
    kein_vorgabeknopf(schliessen);
    // The Close button sends `rejected`; closing from it counts as finished reading.
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::accept);
    fuss->addWidget(knoepfe);
    haupt->addLayout(fuss);

    roh_ = handbuch_text();
    const QString anzeige = roh_.isEmpty() ? t("Das Handbuch wurde nicht gefunden.") : roh_;
#if QT_CONFIG(textmarkdownreader)
    text_->setMarkdown(anzeige);
    // The reader gives headings no anchor names; the manual's "#anker" links need them.
    if (!roh_.isEmpty()) handbuch::anker_setzen(*text_->document(), handbuch::ueberschriften(roh_));
#else
    text_->setPlainText(anzeige);
#endif

    _inhalt_aufbauen();

    connect(inhalt_, &QListWidget::currentItemChanged, this,
            basis::geschuetzt_als("handbuch_kapitel", [this](QListWidgetItem* neu, QListWidgetItem* alt) { _springen(neu, alt); }));
    connect(feld_suche_, &QLineEdit::returnPressed, this, basis::geschuetzt_ohne_argumente("handbuch_suchen", [this] { _suchen(); }));
    connect(feld_suche_, &QLineEdit::textChanged, this,
            basis::geschuetzt_als("handbuch_suchfeld", [this](const QString& neu) { _suchen_wenn_leer(neu); }));

    if (!kapitel.isEmpty()) zu_kapitel(kapitel);
}

void HandbuchFenster::_inhalt_aufbauen() {
    inhalt_->clear();
    if (roh_.isEmpty()) return;

    struct Titel {
        int ebene;
        QString titel;
    };
    QList<Titel> titel;
    for (const handbuch::Ueberschrift& u : handbuch::ueberschriften(roh_))
        if (u.ebene <= 2) titel.append({u.ebene, u.titel});

    // Each title is looked for among the heading blocks after the one its predecessor took, at
    // the same level: two chapters of one title get their own headings, and a "#" line that
    // renders as no heading (inside a code block) is passed over without holding back the rest.
    const QList<Kopfblock> koepfe = kopfbloecke(*text_->document());
    qsizetype ab = 0;
    for (const Titel& eintrag : titel) {
        int stelle = 0;
        const QString gesucht = vergleichsform(eintrag.titel);
        for (qsizetype i = ab; i < koepfe.size(); ++i) {
            if (koepfe[i].ebene == eintrag.ebene && koepfe[i].text == gesucht) {
                stelle = koepfe[i].stelle;
                ab = i + 1;
                break;
            }
        }
        auto* item = new QListWidgetItem(eintrag.ebene == 2 ? QStringLiteral("      ") + eintrag.titel : eintrag.titel);
        if (eintrag.ebene == 1) {
            QFont schrift = item->font();
            schrift.setBold(true);
            item->setFont(schrift);
        }
        item->setToolTip(eintrag.titel);
        item->setData(ROLLE_TITEL, eintrag.titel);
        item->setData(ROLLE_STELLE, stelle);
        inhalt_->addItem(item);
    }
}

void HandbuchFenster::_springen(QListWidgetItem* eintrag, QListWidgetItem*) {
    if (!eintrag) return;
    const QVariant stelle = eintrag->data(ROLLE_STELLE);
    if (!stelle.isValid()) {
        zu_kapitel(eintrag->data(ROLLE_TITEL).toString());
        return;
    }
    _zu_stelle(stelle.toInt());
}

void HandbuchFenster::_zu_stelle(int stelle) {
    QTextDocument* dokument = text_->document();
    QTextCursor cursor(dokument);
    cursor.setPosition(std::clamp(stelle, 0, std::max(0, dokument->characterCount() - 1)));
    text_->setTextCursor(cursor);
    // From the end the view scrolls up just far enough: the heading stands at the top edge.
    QScrollBar* leiste = text_->verticalScrollBar();
    leiste->setValue(leiste->maximum());
    text_->setTextCursor(cursor);
    text_->ensureCursorVisible();
}

void HandbuchFenster::zu_kapitel(const QString& titel) {
    if (titel.isEmpty()) return;
    for (int i = 0; i < inhalt_->count(); ++i) {
        QListWidgetItem* item = inhalt_->item(i);
        if (item->data(ROLLE_TITEL).toString() != titel) continue;
        if (inhalt_->currentRow() == i)
            _springen(item);  // already current: the list sends no change, the text still moves
        else
            inhalt_->setCurrentRow(i);
        return;
    }
    text_->moveCursor(QTextCursor::Start);
    text_->find(titel);
}

void HandbuchFenster::_link_geklickt(const QUrl& url) {
    const QString schema = url.scheme().toLower();
    if (schema == u"kv") {
        QString schluessel = url.host();
        if (schluessel.isEmpty()) {
            schluessel = url.path();
            while (schluessel.startsWith(u'/')) schluessel.remove(0, 1);
        }
        schluessel = basis::trimmen(schluessel);
        const auto it = aktionen_.find(schluessel);
        if (it == aktionen_.end() || !it->second) return;
        // A copy: closing may let the caller drop this window and its map.
        const std::function<void()> aktion = it->second;
        accept();
        aktion();
        return;
    }
    if (schema == u"http" || schema == u"https") {
        rueckfrage::web_oeffnen(url.toString(QUrl::FullyEncoded));
        return;
    }
    QString anker = url.fragment();
    if (anker.isEmpty()) {
        anker = url.toString();
        while (anker.startsWith(u'#')) anker.remove(0, 1);
    }
    if (!anker.isEmpty()) text_->scrollToAnchor(anker);
}

}  // namespace hilfe
