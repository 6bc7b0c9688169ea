// Brand logo from the document service: fetched once per start, cached in the data folder,
// applied as the program icon at once when it is new.
#include "serverdienste/serverdienste.h"

#include "auftraege/auftraege.h"
#include "ressourcen/ressourcen.h"

#include <QApplication>
#include <QFile>
#include <QThreadPool>
#include <QUrl>
#include <QWidget>

namespace serverdienste {

QString logo_adresse(const QString& basis) {
    QString b = basis.trimmed();
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    const QUrl url(b, QUrl::StrictMode);
    if (b.isEmpty() || !url.isValid() || url.host().isEmpty()) return QString();
    return b + QStringLiteral("/logo");
}

void Serverdienste::_logo_vom_server_aktualisieren() {
    const QString adresse = logo_adresse(basisadresse_);
    if (adresse.isEmpty()) return;
    auto* auftrag = new auftraege::LogoAuftrag(adresse);
    connect(auftrag->signale.get(), &auftraege::LogoSignale::fertig, this, &Serverdienste::_logo_server_fertig);
    _logo_auftrag = auftrag->signale;
    QThreadPool::globalInstance()->start(auftrag);
}

void Serverdienste::_logo_server_fertig(const QVariant& daten, const QString& typ) {
    if (!daten.isValid()) return;
    const QByteArray bytes = daten.toByteArray();
    if (bytes.isEmpty()) return;
    const QString bisher = ressourcen::logo_cache_suchen();
    if (!bisher.isEmpty()) {
        QFile datei(bisher);
        // An unreadable cache counts as different: the received logo replaces it.
        if (datei.open(QIODevice::ReadOnly) && datei.readAll() == bytes) return;
    }
    const QString pfad = ressourcen::logo_speichern(bytes, typ);
    if (pfad.isEmpty()) return;
    const QIcon icon = ressourcen::programm_icon();
    if (icon.isNull()) return;
    if (fenster_) fenster_->setWindowIcon(icon);
    if (QCoreApplication::instance()) QApplication::setWindowIcon(icon);
    emit logo_gesetzt(pfad);
}

}  // namespace serverdienste
