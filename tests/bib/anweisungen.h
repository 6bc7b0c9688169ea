#pragma once
// The statements a connection runs, recorded through SQLite's trace hook with their bound
// values written in, so a test can check what the code really asks (its query plan, how
// often it writes) instead of a copy of its SQL.
#include "db/verbindung.h"
#include "db/zeilen.h"

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <cstring>

namespace testbib {

class Anweisungen {
public:
    explicit Anweisungen(db::Verbindung& con) : con_(con), roh_(con.roh()) {
        sqlite3_trace_v2(roh_, SQLITE_TRACE_STMT, &Anweisungen::rueckruf, this);
    }
    ~Anweisungen() { beenden(); }
    Anweisungen(const Anweisungen&) = delete;
    Anweisungen& operator=(const Anweisungen&) = delete;

    // Stops recording; what was recorded stays.
    void beenden() {
        if (roh_) sqlite3_trace_v2(roh_, 0, nullptr, nullptr);
        roh_ = nullptr;
    }
    const QStringList& alle() const { return liste_; }
    void leeren() { liste_.clear(); }
    // The recorded statements whose text holds `teil` (case ignored).
    QStringList mit(const QString& teil) const {
        QStringList treffer;
        for (const QString& a : liste_)
            if (a.contains(teil, Qt::CaseInsensitive)) treffer << a;
        return treffer;
    }
    // SQLite's plan of a recorded statement, its details joined by " | ".
    QString plan(const QString& anweisung) {
        QStringList teile;
        for (const db::Zeile& z : con_.abfrage(QStringLiteral("EXPLAIN QUERY PLAN ") + anweisung))
            teile << db::text_oder(z, u"detail");
        return teile.join(QStringLiteral(" | "));
    }

private:
    static int rueckruf(unsigned art, void* kontext, void* anweisung, void* x) {
        if (art != SQLITE_TRACE_STMT) return 0;
        const char* text = static_cast<const char*>(x);
        // Statements inside a trigger come as "-- ..." comments: they are no call of the code;
        // neither are the plans plan() asks for.
        if (!text || std::strncmp(text, "--", 2) == 0 || std::strncmp(text, "EXPLAIN ", 8) == 0) return 0;
        auto* selbst = static_cast<Anweisungen*>(kontext);
        char* voll = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(anweisung));
        selbst->liste_ << QString::fromUtf8(voll ? voll : text);
        sqlite3_free(voll);
        return 0;
    }

    db::Verbindung& con_;
    sqlite3* roh_;
    QStringList liste_;
};

}  // namespace testbib
