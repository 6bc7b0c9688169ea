#pragma once
// Sets (or, with nullopt, removes) one environment variable for the life of the object and
// restores the former state afterwards.
//
//   const testbib::Umgebung ohne("XDG_RUNTIME_DIR", std::nullopt);
//   const testbib::Umgebung pfad("PATH", bin.path());

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace testbib {

class Umgebung {
public:
    Umgebung(const char* name, const std::optional<QByteArray>& wert) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) alt_ = qgetenv(name);
        if (wert)
            qputenv(name, *wert);
        else
            qunsetenv(name);
    }
    Umgebung(const char* name, const std::optional<QString>& wert)
        : Umgebung(name, wert ? std::optional<QByteArray>(QFile::encodeName(*wert)) : std::nullopt) {}
    Umgebung(const char* name, const QString& wert) : Umgebung(name, std::optional<QString>(wert)) {}
    Umgebung(const char* name, const QByteArray& wert) : Umgebung(name, std::optional<QByteArray>(wert)) {}
    Umgebung(const char* name, const char* wert) : Umgebung(name, std::optional<QByteArray>(QByteArray(wert))) {}
    Umgebung(const char* name, std::nullopt_t) : Umgebung(name, std::optional<QByteArray>()) {}
    ~Umgebung() {
        if (alt_)
            qputenv(name_, *alt_);
        else
            qunsetenv(name_);
    }
    Umgebung(const Umgebung&) = delete;
    Umgebung& operator=(const Umgebung&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> alt_;
};

}  // namespace testbib
