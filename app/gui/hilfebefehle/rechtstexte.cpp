// The legal texts viewer: the terms in force with their date and the recorded consent, and
// from there the privacy statement and the English texts. It only reads.
#include "hilfebefehle/hilfebefehle.h"

#include "agb/agb.h"
#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

using sprache::t;

namespace hilfebefehle {

namespace {

QString linkfarbe() { return theme::farbtext(theme::aktuelle_palette(), "akzent"); }

// A link label that runs `zeigen`, whatever its target, reachable by mouse and keyboard.
QLabel* link(const QString& name, const QString& text, QWidget* eltern, std::function<void()> zeigen) {
    QLabel* l = agb::link(text, QString(), name, linkfarbe(), eltern,
                          basis::geschuetzt_ohne_argumente("Rechtstext", std::move(zeigen)));
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return l;
}

}  // namespace

QString Hilfebefehle::_rechtstext_kopfzeile(const QString& stand, const QString& zug_ver, const QString& zug_zeit) {
    QStringList teile;
    if (!stand.isEmpty()) teile << t("Stand: {stand}", {{u"stand", basis::dokumentdatum_anzeige(stand)}});
    // The agreed version is not compared with the terms shown: the line says only that and
    // when the user agreed. A time without a version never stands alone.
    if (!zug_ver.isEmpty())
        teile << (zug_zeit.isEmpty() ? t("Zugestimmt") : t("Zugestimmt am {datum}", {{u"datum", zug_zeit}}));
    return teile.join(QStringLiteral("   "));
}

std::unique_ptr<QDialog> Hilfebefehle::_rechtstexte_dialog() {
    const agb::Dokument dok = agb::aktuelle(*a_.db);
    const QString zug_ver = a_.db->einstellung_wert(QString::fromLatin1(agb::ZUGESTIMMT_VERSION)).value_or(QString());
    // The date part of the stored ISO time, in the interface's date form; a stored text that
    // does not read as a date stays as it is.
    const QString zug_zeit = basis::gespeichertes_datum_text(
        a_.db->einstellung_wert(QString::fromLatin1(agb::ZUGESTIMMT_ZEIT)).value_or(QString()).left(10));

    auto dialog = std::make_unique<QDialog>(a_.fenster);
    QDialog* d = dialog.get();
    d->setObjectName(QStringLiteral("rechtstexte"));
    d->setWindowTitle(t("AGB & Datenschutz"));
    d->setModal(true);
    d->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    d->resize(720, 640);
    auto* layout = new QVBoxLayout(d);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(12);

    auto* ueberschrift = new QLabel(t("Allgemeine Geschäftsbedingungen"), d);
    ueberschrift->setObjectName(QStringLiteral("rechtstexte_ueberschrift"));
    ueberschrift->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: 700;"));
    layout->addWidget(ueberschrift);

    // The date line comes from the terms document (a signed server copy may carry it).
    const QString zeile = _rechtstext_kopfzeile(dok.stand, zug_ver, zug_zeit);
    if (!zeile.isEmpty()) {
        auto* kopf = new QLabel(zeile, d);
        kopf->setObjectName(QStringLiteral("rechtstexte_kopf"));
        kopf->setTextFormat(Qt::PlainText);
        kopf->setWordWrap(true);
        kopf->setProperty("rolle", QStringLiteral("hinweis"));
        layout->addWidget(kopf);
    }

    auto* ansicht = new agb::Lesefeld(dok.text, linkfarbe(), d);
    ansicht->setObjectName(QStringLiteral("rechtstexte_ansicht"));
    layout->addWidget(ansicht, 1);

    // Which English links exist is decided now; a link reads its text again when it is used.
    auto* links = new QHBoxLayout;
    links->setSpacing(14);
    db::Datenbank* db = a_.db;
    QPointer<Hilfebefehle> selbst(this);
    links->addWidget(link(QStringLiteral("link_ds"), t("Datenschutzerklärung ansehen"), d, [selbst, db] {
        if (selbst) selbst->_rechtstext_leser(t("Datenschutzerklärung"), agb::datenschutz_text(db), t("Schließen"));
    }));
    if (!basis::trimmen(agb::agb_text_en(db)).isEmpty())
        links->addWidget(link(QStringLiteral("link_agb_en"), QStringLiteral("Terms in English"), d, [selbst, db] {
            if (selbst)
                selbst->_rechtstext_leser(QStringLiteral("Terms and Conditions (English)"), agb::agb_text_en(db),
                                          QStringLiteral("Close"));
        }));
    if (!basis::trimmen(agb::datenschutz_text_en(db)).isEmpty())
        links->addWidget(link(QStringLiteral("link_ds_en"), QStringLiteral("Privacy Policy (English)"), d, [selbst, db] {
            if (selbst)
                selbst->_rechtstext_leser(QStringLiteral("Privacy Policy (English)"), agb::datenschutz_text_en(db),
                                          QStringLiteral("Close"));
        }));
    links->addStretch(1);
    layout->addLayout(links);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, d);
    knoepfe->setObjectName(QStringLiteral("rechtstexte_knoepfe"));
    knoepfe->button(QDialogButtonBox::Close)->setText(t("Schließen"));
    QObject::connect(knoepfe, &QDialogButtonBox::rejected, d, &QDialog::accept);
    layout->addWidget(knoepfe);
    return dialog;
}

namespace {

// Runs `dialog` modally and deletes it, unless its parent took it down meanwhile.
void ausfuehren(std::unique_ptr<QDialog> dialog) {
    QPointer<QDialog> d(dialog.release());
    d->exec();
    delete d.data();
}

}  // namespace

void Hilfebefehle::rechtstexte_zeigen() { ausfuehren(_rechtstexte_dialog()); }

std::unique_ptr<QDialog> Hilfebefehle::_rechtstext_leser_dialog(const QString& titel, const QString& text,
                                                                const QString& schliessen_text) {
    auto leser = std::make_unique<QDialog>(a_.fenster);
    QDialog* d = leser.get();
    d->setObjectName(QStringLiteral("rechtstext_leser"));
    d->setWindowTitle(titel);
    d->setModal(true);
    d->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    d->resize(700, 620);
    auto* layout = new QVBoxLayout(d);
    layout->setContentsMargins(16, 14, 16, 12);
    auto* ansicht = new agb::Lesefeld(text, linkfarbe(), d);
    ansicht->setObjectName(QStringLiteral("rechtstext_leser_ansicht"));
    layout->addWidget(ansicht, 1);
    auto* zeile = new QHBoxLayout;
    zeile->addStretch(1);
    auto* schliessen = new QPushButton(schliessen_text, d);
    schliessen->setObjectName(QStringLiteral("rechtstext_leser_schliessen"));
    QObject::connect(schliessen, &QPushButton::clicked, d, &QDialog::accept);
    zeile->addWidget(schliessen);
    layout->addLayout(zeile);
    return leser;
}

void Hilfebefehle::_rechtstext_leser(const QString& titel, const QString& text, const QString& schliessen_text) {
    ausfuehren(_rechtstext_leser_dialog(titel, text, schliessen_text));
}

}  // namespace hilfebefehle
