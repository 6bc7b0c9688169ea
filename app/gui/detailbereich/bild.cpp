// The product picture of the master card: which picture belongs to the shown article, shown
// from the picture cache or fetched into it in the background, and its enlarged popup.
#include "detailbereich/detailbereich.h"

#include "basis/uhr.h"
#include "bilder/bilder.h"
#include "db/domain.h"
#include "db/wert.h"
#include "db/zeilen.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <limits>

using sprache::t;

namespace detailbereich {

namespace {

// The address whose picture the pane waits for; kept on the label, so an answer for an
// address that is no longer wanted is dropped.
const char* const GEWUENSCHT = "bild_gewuenscht";

// Sorting price of a source's picture: the cheapest successfully read source goes first.
double bildpreis(const db::Zeile& quelle) {
    const std::optional<double> preis = db::als_zahl(db::wert_oder(quelle, u"letzter_preis"));
    if (!preis || db::text_oder(quelle, u"letzter_status") != u"ok") return std::numeric_limits<double>::infinity();
    double faktor = db::als_zahl(db::wert_oder(quelle, u"faktor")).value_or(1.0);
    if (faktor == 0.0) faktor = 1.0;
    return *preis * faktor;
}

// The enlarged picture: any press on it closes it.
class Bildfenster final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent* /*ereignis*/) override { close(); }
};

}  // namespace

std::pair<QString, QString> Detailbereich::_bildquelle(const db::Zeile& artikel) {
    const QString eigene = db::text_oder(artikel, u"bild_url");
    if (!eigene.isEmpty()) return {eigene, QString()};
    const QString ansicht = a_.ansicht ? a_.ansicht() : QStringLiteral("gruppe");
    if (ansicht != u"gruppe") return {};
    std::vector<db::Zeile> quellen = db_.quellen_der_nummer(db::text_oder(artikel, u"eigene_nummer"));
    if (quellen.size() <= 1) return {};
    std::stable_sort(quellen.begin(), quellen.end(),
                     [](const db::Zeile& x, const db::Zeile& y) { return bildpreis(x) < bildpreis(y); });
    for (const db::Zeile& q : quellen) {
        const QString url = db::text_oder(q, u"bild_url");
        if (!url.isEmpty()) return {url, db::domain_von(db::text_oder(q, u"url"))};
    }
    return {};
}

void Detailbereich::_bild_zeigen(const QString& adresse, const QString& herkunft) {
    if (!artikelbild_) return;
    // The picture asked for before is no longer wanted: neither its fetch nor its decode
    // holds the one asked for now. The same picture asked for again (the card filled anew)
    // keeps its fetch under way, which a slow shop would otherwise never finish.
    if (artikelbild_->property(GEWUENSCHT).toString() != adresse) bilder::zurueckziehen(this);
    artikelbild_->setPixmap(QPixmap());
    bild_ = QPixmap();
    artikelbild_->setCursor(Qt::ArrowCursor);
    if (bildfenster_) bildfenster_->close();
    bildfenster_ = nullptr;
    artikelbild_->setProperty(GEWUENSCHT, adresse);

    QString hinweis;
    if (!herkunft.isEmpty()) hinweis = t("Produktbild von {shop}", {{u"shop", herkunft}}) + u'\n';
    hinweis += adresse;
    // Address and retailer come from pages: shown literally.
    artikelbild_->setToolTip(theme::fremdtext_tooltip(hinweis));

    if (adresse.isEmpty()) {
        artikelbild_->setText(t("kein\nBild"));
        return;
    }
    QString da;
    try {
        da = bilder::vorhanden(adresse);
    } catch (const std::exception&) {
        // No picture folder: no picture, as for any other failure.
        artikelbild_->setText(t("kein\nBild"));
        return;
    }
    if (!da.isEmpty()) {
        _bild_setzen(da);
        return;
    }
    artikelbild_->setText(t("lädt …"));
    basis::einmal(60, this, [this, adresse] { _bild_nachladen(adresse); });
}

void Detailbereich::_bild_nachladen(const QString& adresse) {
    const auto gewuenscht = [this] { return artikelbild_ ? artikelbild_->property(GEWUENSCHT).toString() : QString(); };
    if (gewuenscht() != adresse) return;
    // The page of a source that names the picture: a shop on a local server may serve its
    // own picture. Without one the cache's own rules alone decide.
    QString seite;
    try {
        seite = db::als_text(db_.con.wert(u"SELECT url FROM artikel WHERE bild_url = ? ORDER BY id LIMIT 1", {adresse}));
    } catch (const std::exception&) {
    }
    // The fetch runs in the background; the answer is dropped when another picture has
    // been asked for meanwhile.
    bilder::holen(adresse, seite, this, [this, adresse, gewuenscht](const QString& pfad) {
        if (gewuenscht() != adresse) return;
        if (pfad.isEmpty()) {
            artikelbild_->setText(t("kein\nBild"));
            return;
        }
        _bild_setzen(pfad);
    });
}

void Detailbereich::_bild_setzen(const QString& pfad) {
    if (!artikelbild_) return;
    // The cached file is decoded in the helper, off this thread: whatever lies in the folder
    // costs the window nothing. The answer is dropped when another picture was asked for.
    const QString adresse = artikelbild_->property(GEWUENSCHT).toString();
    artikelbild_->setText(QString());
    bilder::zeigen(pfad, this, [this, adresse](const QImage& bild) {
        if (!artikelbild_ || artikelbild_->property(GEWUENSCHT).toString() != adresse) return;
        if (bild.isNull()) {
            bild_ = QPixmap();
            artikelbild_->setCursor(Qt::ArrowCursor);
            artikelbild_->setText(t("kein\nBild"));
            return;
        }
        bild_ = QPixmap::fromImage(bild);
        const int kante = artikelbild_->width() - 8;
        artikelbild_->setText(QString());
        artikelbild_->setPixmap(bild_.scaled(kante, kante, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        artikelbild_->setCursor(Qt::PointingHandCursor);
    });
}

void Detailbereich::_bild_klick() {
    if (bildfenster_ && bildfenster_->isVisible()) {
        bildfenster_->close();
        bildfenster_ = nullptr;
        return;
    }
    if (bild_.isNull() || !artikelbild_) return;
    const QPixmap& bild = bild_;

    QWidget* fenster = window();
    QScreen* schirm = fenster ? fenster->screen() : nullptr;
    if (!schirm) schirm = QGuiApplication::primaryScreen();
    const bool mit_flaeche = schirm != nullptr;
    const QRect flaeche = schirm ? schirm->availableGeometry() : QRect();
    const int kante = mit_flaeche ? std::min(560, flaeche.height() - 140) : 560;

    auto* popup = new Bildfenster(fenster);
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAlignment(Qt::AlignCenter);
    popup->setPixmap(bild.scaled(kante, kante, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    popup->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; padding: 10px;")
                             .arg(theme::farbtext(farben_, "flaeche"), theme::farbtext(farben_, "rand")));
    popup->setToolTip(t("Zum Schließen klicken"));
    popup->adjustSize();

    QPoint ort = artikelbild_->mapToGlobal(artikelbild_->rect().topRight()) + QPoint(10, 0);
    if (mit_flaeche) {
        ort.setX(std::min(ort.x(), flaeche.right() - popup->width() - 8));
        // The bottom margin wins over the top one when the popup is too tall.
        ort.setY(std::min(std::max(ort.y(), flaeche.top() + 8), flaeche.bottom() - popup->height() - 8));
    }
    popup->move(ort);
    bildfenster_ = popup;
    popup->show();
}

}  // namespace detailbereich
