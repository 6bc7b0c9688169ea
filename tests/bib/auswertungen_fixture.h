#pragma once
// A small store over both dashboard periods, "now" being JETZT on the test clock:
//   1  A-1 "Äpfel" at shop-a.test (Standard, important), own price 1.25 against a market of
//      1.00: 25 % above. Good readings 2.00 (-40 d), 1.00 (-20 d), 1.50 (-10 d), 1.20 (-2 d)
//      and a "prüfen" reading 9.99 (-5 d) in between.
//   2  A-1 at shop-b.test, profile "Filiale 2": 1.00 (-15 d), 1.00 (-3 d), a failed reading (-1 d).
//   3  an inactive source that changed its price (-6 d, -5 d).
//   4  C-3 at shop-a.test: an earlier price of 0 (-8 d), then 1.00 (-4 d), then 1.00005 (-1 d).
//   5  B-2 "Getränke" with an own price and no market price.
#include "db/datenbank.h"

#include <QDateTime>

namespace testfixture {

inline const QDateTime JETZT(QDate(2026, 6, 30), QTime(12, 0));

inline QString vor_tagen(int tage, int stunde = 0) {
    return JETZT.addDays(-tage).addSecs(stunde * 3600).toString(Qt::ISODate);
}

inline qint64 quelle(db::Datenbank& db, const char* nummer, const char* bezeichnung, const char* bereich,
                     const char* url, const char* profil, int aktiv, db::Wert eigener, db::Wert letzter,
                     int wichtig = 0) {
    db.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, bereich, url, browserprofil, aktiv, "
                      u"eigener_preis, letzter_preis, letzter_status, wichtig, letzte_pruefung) "
                      u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'ok', ?, ?)",
                      {QString::fromUtf8(nummer), QString::fromUtf8(bezeichnung), QString::fromUtf8(bereich),
                       QString::fromUtf8(url), QString::fromUtf8(profil), qint64(aktiv), eigener, letzter,
                       qint64(wichtig), vor_tagen(1)});
    return db.con.letzte_id();
}

inline void lesung(db::Datenbank& db, qint64 id, const QString& zeit, db::Wert preis, const char* status = "ok") {
    db.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, ?, ?)",
                      {id, zeit, preis, QString::fromUtf8(status)});
}

inline void fuellen(db::Datenbank& db) {
    const db::Wert nichts;
    const qint64 a = quelle(db, "A-1", "Äpfel", "Obst", "https://www.shop-a.test/p/1", "Standard", 1, 1.25, 1.00, 1);
    lesung(db, a, vor_tagen(40), 2.00);
    lesung(db, a, vor_tagen(20), 1.00);
    lesung(db, a, vor_tagen(10), 1.50);
    lesung(db, a, vor_tagen(5), 9.99, "prüfen");
    lesung(db, a, vor_tagen(2), 1.20);
    const qint64 b = quelle(db, "A-1", "Äpfel", "Obst", "https://shop-b.test/a1", "Filiale 2", 1, 1.25, 1.00);
    lesung(db, b, vor_tagen(15), 1.00);
    lesung(db, b, vor_tagen(3), 1.00);
    lesung(db, b, vor_tagen(1), nichts, "Preis nicht gefunden");
    const qint64 c = quelle(db, "A-1", "Äpfel", "Obst", "https://www.shop-c.test/x", "Standard", 0, 1.25, 3.00);
    lesung(db, c, vor_tagen(6), 1.00);
    lesung(db, c, vor_tagen(5), 3.00);
    const qint64 d = quelle(db, "C-3", "Birnen", "Obst", "https://www.shop-a.test/p/3", "Standard", 1, nichts, 1.00005);
    lesung(db, d, vor_tagen(8), 0.0);
    lesung(db, d, vor_tagen(4), 1.00);
    lesung(db, d, vor_tagen(1), 1.00005);
    quelle(db, "B-2", "Saft", "Getränke", "https://www.shop-a.test/p/2", "Standard", 1, 2.50, nichts);
    db.con.commit();
}

}  // namespace testfixture
