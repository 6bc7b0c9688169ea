#pragma once
// A test web for the plain-HTTP client: a data folder of its own, and while it lives every
// request of the client goes through this test web and trusts only its CA.

#include "bib/datenordner.h"
#include "bib/testweb.h"
#include "http/http.h"

namespace testbib {

struct Netzweb {
    Datenordner ordner;
    Testweb web;

    Netzweb() { http::netzhaken_setzen(web.proxy_adresse(), web.ca_pem()); }
    ~Netzweb() { http::netzhaken_setzen(QString(), QByteArray()); }
    Netzweb(const Netzweb&) = delete;
    Netzweb& operator=(const Netzweb&) = delete;
};

}  // namespace testbib
