#!/usr/bin/python3
"""A real SMTP peer for the mail tests (aiosmtpd), on 127.0.0.1 only.

    smtp_gegenstelle.py --ordner DIR [--modus klar|starttls|tls] [--zertifikat PEM --schluessel PEM]
                        [--benutzer U --passwort P] [--ablehnen ADRESSE] [--halten DATEI]

Prints "PORT <n>" once it listens, then serves until its standard input closes. Every accepted
message is parsed with Python's own e-mail parser and written as DIR/<n>.json; DIR/protokoll.txt
gets one line per command seen ("EHLO tls=0", "STARTTLS", "AUTH max tls=1", "RCPT a@b",
"DATA", "QUIT").
  klar      no TLS at all, STARTTLS not offered
  starttls  STARTTLS offered and required before anything else
  tls       TLS from the first byte
With --benutzer, AUTH is required and offered only over TLS. --ablehnen refuses that recipient
with 550. --halten keeps the answer to the message's data back until DATEI exists (the
protocol already shows "DATA"), so a test can act while the sender waits.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import logging
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    # The peer's own complaints (refused handshakes, auth without TLS in the implicit mode) are
    # expected by the tests; the test reads the protocol file instead.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    p = argparse.ArgumentParser()
    p.add_argument("--ordner", required=True)
    p.add_argument("--modus", default="klar", choices=["klar", "starttls", "tls"])
    p.add_argument("--zertifikat")
    p.add_argument("--schluessel")
    p.add_argument("--benutzer")
    p.add_argument("--passwort")
    p.add_argument("--ablehnen")
    p.add_argument("--halten")
    a = p.parse_args()

    kontext = None
    if a.modus != "klar":
        kontext = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        kontext.load_cert_chain(a.zertifikat, a.schluessel)

    protokoll = open(os.path.join(a.ordner, "protokoll.txt"), "a", buffering=1, encoding="utf-8")
    zaehler = [0]

    def mit_tls(server, session):
        return bool(session.ssl) or a.modus == "tls"

    class Handler:
        async def handle_EHLO(self, server, session, envelope, hostname, responses):
            protokoll.write("EHLO tls=%d\n" % mit_tls(server, session))
            session.host_name = hostname
            return responses

        # Called (not awaited) once the upgrade's handshake is done.
        def handle_STARTTLS(self, server, session, envelope):
            protokoll.write("STARTTLS\n")
            return True

        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            protokoll.write("RCPT %s\n" % address)
            if a.ablehnen and address == a.ablehnen:
                return "550 5.1.1 Empfaenger unbekannt"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            protokoll.write("DATA\n")
            while a.halten and not os.path.exists(a.halten):
                await asyncio.sleep(0.02)
            roh = envelope.original_content or envelope.content
            m = email.message_from_bytes(roh, policy=email.policy.default)
            teile = list(m.iter_parts()) if m.is_multipart() else []
            anhaenge = []
            text = None
            for t in teile:
                if t.get_content_disposition() == "attachment":
                    anhaenge.append({
                        "dateiname": t.get_filename(),
                        "typ": t.get_content_type(),
                        "daten": base64.b64encode(t.get_payload(decode=True)).decode("ascii"),
                    })
                elif t.get_content_type() == "text/plain":
                    text = t.get_content()
            zaehler[0] += 1
            ergebnis = {
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "anmeldung": session.auth_data.login.decode("utf-8") if isinstance(session.auth_data, LoginPassword) else None,
                "tls": mit_tls(server, session),
                "kopfnamen": list(m.keys()),
                "subject": str(m["Subject"]),
                "from": str(m["From"]),
                "to": str(m["To"]),
                "typ": m.get_content_type(),
                "text": text,
                "anhaenge": anhaenge,
                "defekte": [str(d) for d in m.defects] + [str(d) for t in teile for d in t.defects],
            }
            with open(os.path.join(a.ordner, "%d.json" % zaehler[0]), "w", encoding="utf-8") as f:
                json.dump(ergebnis, f, ensure_ascii=False)
            return "250 Message accepted"

        async def handle_QUIT(self, server, session, envelope):
            protokoll.write("QUIT\n")
            return "221 Bye"

    def pruefen(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == a.benutzer.encode("utf-8")
              and auth_data.password == a.passwort.encode("utf-8"))
        protokoll.write("AUTH %s tls=%d %s\n" % (auth_data.login.decode("utf-8", "replace") if isinstance(auth_data, LoginPassword) else "?",
                                                mit_tls(server, session), "ok" if ok else "abgelehnt"))
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    def fabrik():
        optionen = dict(hostname="kelvaro-test", enable_SMTPUTF8=True)
        if a.modus == "starttls":
            optionen.update(tls_context=kontext, require_starttls=True)
        if a.benutzer:
            # Implicit TLS has no STARTTLS for aiosmtpd to see: the connection is encrypted anyway.
            optionen.update(auth_required=True, auth_require_tls=a.modus != "tls", authenticator=pruefen)
        else:
            optionen.update(auth_require_tls=False)
        return SMTP(Handler(), **optionen)

    schleife = asyncio.new_event_loop()
    asyncio.set_event_loop(schleife)
    server = schleife.run_until_complete(
        schleife.create_server(fabrik, "127.0.0.1", 0, ssl=kontext if a.modus == "tls" else None))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)

    # Ends when the test closes standard input (or goes away).
    schleife.add_reader(sys.stdin.fileno(), lambda: sys.stdin.buffer.read1(4096) or schleife.stop())
    schleife.run_forever()
    server.close()


if __name__ == "__main__":
    main()
