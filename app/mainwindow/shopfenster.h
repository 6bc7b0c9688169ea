#pragma once
// The shop browser window with its page class and the target-market dialog of the market
// batch. Here stand their frames; the window's work (status line, login data, access check,
// profiles, closing, market training and batch) is added by the units that own it.

#include "browser/seite.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QPlainTextEdit;

namespace db {
class Datenbank;
}

namespace mainwindow {

// The page the shop window gives its browser view: turns the market-training recorder's
// console messages into signals and hands every other message to BrowserSeite.
class MarktBrowserSeite : public browser::BrowserSeite {
    Q_OBJECT
public:
    using browser::BrowserSeite::BrowserSeite;

signals:
    // One recorder event: the JSON object after the session prefix, decoded.
    void marktTrainingEreignis(const QVariantMap& daten);

protected:
    // A message with the session prefix and a JSON object becomes one signal; one that
    // carries the marker without the right token, or no readable object, is dropped (never
    // logged); everything else goes to BrowserSeite. Level, line and source are not looked at.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel stufe, const QString& nachricht, int zeile,
                                  const QString& quelle) override;
};

// Asks for the target markets of a market batch, one per line.
class MarktzieleDialog : public QDialog {
    Q_OBJECT
public:
    // `beispiel`: the market used as example in the training; shown as a hint when not empty.
    explicit MarktzieleDialog(QWidget* parent = nullptr, const QString& beispiel = QString());

    // The editor's lines, each trimmed with inner white-space runs made one blank; empty lines
    // and repeats (case-sensitive) left out; the first 50 in input order.
    QStringList ziele() const;

    QPlainTextEdit* text = nullptr;
};

// Largest number of targets one batch takes.
inline constexpr int MAX_MARKTZIELE = 50;

// The work window with an embedded browser for one retailer's shop.
class ShopFenster : public QDialog {
    Q_OBJECT
public:
    // `dunkel`: the theme; without it the parent's property "dunkel" (light when the parent
    // has none, or there is no parent).
    explicit ShopFenster(QWidget* parent = nullptr, const QString& start_url = QString(),
                         db::Datenbank* datenbank = nullptr, const QString& profilname = QStringLiteral("Standard"),
                         std::optional<bool> dunkel = std::nullopt);

    QString start_url;
    db::Datenbank* db = nullptr;  // not owned; no value: no database
    QString profilname;
    bool dunkel = false;
};

}  // namespace mainwindow
