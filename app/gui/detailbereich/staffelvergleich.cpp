// The tier comparison row of the fields table: when the group's best competing price is a
// tier price, it is set against the regular price of the same source.
#include "detailbereich/detailbereich.h"

#include "basis/fehler.h"
#include "db/gruppen.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"
#include "vokabular/vokabular.h"

#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

using sprache::t;

namespace detailbereich {

namespace {

// Both hooks are protected in Qt; the height fit needs the option exactly as the table and
// its delegate would paint the cell.
struct OffeneTabelle : QTableWidget {
    using QTableWidget::initViewItemOption;
};
struct OffenerDelegat : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

// A plain text as rich text: escaped, line breaks kept.
QString als_html(const QString& klartext) {
    return klartext.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

}  // namespace

std::optional<Detailbereich::Staffeldetail> Detailbereich::_staffelvergleich_detail(const QList<qint64>& artikel_ids) {
    return _staffelvergleich_aus(_quellen_lesen(artikel_ids, true));
}

std::optional<Detailbereich::Staffeldetail> Detailbereich::_staffelvergleich_aus(const Quellenstand& stand) {
    if (stand.artikel.empty()) return std::nullopt;
    // Given these sources' fields, the overview does not read every source's.
    const std::vector<db::Gruppe> gruppen = db_.gruppen_uebersicht(stand.artikel, stand.felder);
    if (gruppen.size() != 1) return std::nullopt;
    const db::Gruppe& g = gruppen.front();
    if (!g.bester_staffel || !g.staffel_quelle_normalpreis || !g.bester_preis || !g.staffel_vorteil_prozent)
        return std::nullopt;

    const QString menge = g.beste_staffelmenge.trimmed();
    QString mengentext = menge.isEmpty() ? QStringLiteral("—") : menge;
    if (menge.endsWith(QLatin1Char('+'))) {
        const QString vorher = menge.chopped(1).trimmed();
        if (!vorher.isEmpty()) mengentext = t("ab {menge}", {{u"menge", vorher}});
    }
    QString waehrung = a_.heim_waehrung ? a_.heim_waehrung() : QString();
    if (waehrung.isEmpty()) waehrung = QStringLiteral("€");
    const auto geld = [&](double betrag) { return preise::betrag_anzeige(betrag) + QLatin1Char(' ') + waehrung; };
    const QString normal = geld(*g.staffel_quelle_normalpreis);
    const QString staffel = geld(*g.bester_preis);
    const QString vorteil = vokabular::prozent_de(*g.staffel_vorteil_prozent);

    Staffeldetail detail;
    detail.titel = t("Staffelvergleich");
    detail.text = QStringList{t("Regulär: {wert}", {{u"wert", normal}}),
                              t("Staffel: {wert} {menge}", {{u"wert", staffel}, {u"menge", mengentext}}),
                              t("Vorteil: {wert}", {{u"wert", vorteil}})}
                      .join(QLatin1Char('\n'));
    const QString domain = g.staffel_quelle_domain.isEmpty() ? QStringLiteral("—") : g.staffel_quelle_domain;
    detail.tooltip = QStringList{t("Staffelvergleich derselben Quelle:"),
                                 t("Händler") + QStringLiteral(": ") + domain,
                                 t("Regulärer Preis brutto") + QStringLiteral(": ") + normal,
                                 t("Staffelpreis brutto") + QStringLiteral(": ") + staffel,
                                 t("Staffelmenge") + QStringLiteral(": ") + (menge.isEmpty() ? QStringLiteral("—") : menge),
                                 t("Ersparnis") + QStringLiteral(": ") + vorteil}
                         .join(QLatin1Char('\n'));
    return detail;
}

void Detailbereich::_staffelvergleich_zeile_setzen(int zeile, const Staffeldetail& detail) {
    // The tier quantity and the domain come from retailer pages: the tool tip and the rich
    // text of the cell show them literally.
    const QString tooltip = theme::fremdtext_tooltip(detail.tooltip);
    auto* titel = new QTableWidgetItem(detail.titel);
    titel->setToolTip(tooltip);
    feldtabelle_->setItem(zeile, 0, titel);
    auto* wert = new QTableWidgetItem;
    wert->setData(Qt::UserRole, detail.text);
    wert->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    wert->setToolTip(tooltip);
    feldtabelle_->setItem(zeile, 1, wert);

    auto* marke = new QLabel(feldtabelle_);
    marke->setTextFormat(Qt::RichText);
    marke->setText(als_html(detail.text));
    marke->setWordWrap(true);
    marke->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    marke->setContentsMargins(10, 6, 8, 6);
    marke->setToolTip(tooltip);
    // Clicks and selection belong to the table; the row's background shows through.
    marke->setAttribute(Qt::WA_TransparentForMouseEvents);
    marke->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    marke->setStyleSheet(QStringLiteral("background: transparent;"));
    feldtabelle_->setCellWidget(zeile, 1, marke);
    staffelvergleich_widget_ = Staffelvergleich{zeile, marke};

    // The column widths are final only once the current event is through.
    QTimer::singleShot(0, this, basis::geschuetzt_ohne_argumente("_staffelvergleich_hoehe_aktualisieren",
                                                                 [this] { _staffelvergleich_hoehe_aktualisieren(); }));
}

void Detailbereich::_staffelvergleich_hoehe_aktualisieren() {
    if (!staffelvergleich_widget_ || !feldtabelle_) return;
    const int zeile = staffelvergleich_widget_->zeile;
    QLabel* marke = staffelvergleich_widget_->marke;
    // Emptied or refilled without the row since: forget it.
    if (!marke || zeile >= feldtabelle_->rowCount() || feldtabelle_->cellWidget(zeile, 1) != marke) {
        staffelvergleich_widget_.reset();
        return;
    }
    QStyleOptionViewItem option;
    (feldtabelle_->*(&OffeneTabelle::initViewItemOption))(&option);
    option.rect = QRect(0, 0, feldtabelle_->columnWidth(1), 1000);
    const QModelIndex index = feldtabelle_->model()->index(zeile, 1);
    if (auto* delegat = qobject_cast<QStyledItemDelegate*>(feldtabelle_->itemDelegateForIndex(index)))
        (delegat->*(&OffenerDelegat::initStyleOption))(&option, index);
    const QRect textfeld = feldtabelle_->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, feldtabelle_);
    const int breite = std::max(1, textfeld.width() - 1);
    const int rand = option.rect.height() - textfeld.height();
    const int hoehe = std::max(feldtabelle_->verticalHeader()->defaultSectionSize(), marke->heightForWidth(breite) + rand + 2);
    feldtabelle_->setRowHeight(zeile, hoehe);
    _detailfeldtabelle_hoehe_aktualisieren();
}

}  // namespace detailbereich
