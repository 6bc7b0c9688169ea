#pragma once
// The settings dialog's preview of the next mail report: the price changes that the report
// would list with the interval, threshold and priority filter shown in the dialog now, saved
// or not, over the period ending now. Nothing is sent or stored.

#include "benachrichtigungen/mailprobe.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QStringList>

#include <vector>

class QDialog;
class QWidget;

namespace db {
class Datenbank;
}

namespace einstellungen {

// The preview's table over its changes; a cell's text is made when the view asks for it.
class Vorschaumodell : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit Vorschaumodell(std::vector<benachrichtigungen::Preisereignis> ereignisse, QObject* eltern = nullptr);

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation richtung, int rolle) const override;

private:
    QString text(int zeile, int spalte) const;

    QStringList koepfe_;
    std::vector<benachrichtigungen::Preisereignis> ereignisse_;
};

// The preview window for the period ending `jetzt`, filled and not shown; a child of `dialog`
// that the caller deletes. The heading label is named "vorschau_kopf", the table
// "vorschau_tabelle". The errors of the history query pass up.
QDialog* mailvorschau_fenster(QWidget* dialog, db::Datenbank& db, const benachrichtigungen::Mailfelder& felder,
                              const QDateTime& jetzt);

// Shows the preview of the period ending now modally and returns when it is closed. A failing
// history query is reported in a box titled "Vorschau nicht möglich" instead.
void mail_vorschau(QWidget* dialog, db::Datenbank& db, const benachrichtigungen::Mailfelder& felder);

}  // namespace einstellungen
