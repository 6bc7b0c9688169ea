#pragma once
// The SMTP test peer (smtp_gegenstelle.py, aiosmtpd from the Debian package python3-aiosmtpd)
// as one process per object on 127.0.0.1: it listens once constructed (`port` 0 when it could
// not start) and ends when the object goes. Every accepted message lies as the peer's e-mail
// parser read it in `nachricht(n)`; `protokoll()` lists the commands it saw.
//
//   testbib::Gegenstelle peer(QStringLiteral("starttls"));
//   QVERIFY(peer.port);
//   ... send to 127.0.0.1:peer.port, trusting testbib::test_ca_pem() ...
//   const auto m = peer.nachricht();   // "subject", "from", "to", "text", "anhaenge", ...

#include "basis/json.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace testbib {

// The first Python that has aiosmtpd; empty when there is none.
QString smtp_python();

class Gegenstelle {
public:
    // `modus`: "klar", "starttls" or "tls"; `mehr`: further arguments of the script
    // ("--benutzer", "--passwort", "--ablehnen", "--halten"); `host`: the name its certificate is made for.
    explicit Gegenstelle(const QString& modus, const QStringList& mehr = {},
                         const QString& host = QStringLiteral("127.0.0.1"));
    ~Gegenstelle();
    Gegenstelle(const Gegenstelle&) = delete;
    Gegenstelle& operator=(const Gegenstelle&) = delete;

    QStringList protokoll() const;
    // The n-th accepted message as the peer parsed it.
    std::optional<basis::Json> nachricht(int n = 1) const;

    QTemporaryDir ordner;
    quint16 port = 0;

private:
    QProcess prozess_;
};

}  // namespace testbib
