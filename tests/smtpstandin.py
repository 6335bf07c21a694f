#!/usr/bin/python3
"""A mail server on 127.0.0.1 for the tests (python3-aiosmtpd).

  smtpstandin.py --port N --log FILE [--tls starttls|implicit|none]
                 [--cert PEM --key PEM] [--user NAME --password WORD]

Writes a line to FILE for each thing a client does, with whether the
connection was encrypted by then:
  AUTH <user> ok|denied tls=<True|False>
  MAIL <from> tls=...
  DATA <to> tls=...   followed by the message, base64 on one line
Prints "ready PORT" once it listens; --port 0 takes any free port.
"""
import argparse
import base64
import signal
import socket
import ssl

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

args = argparse.ArgumentParser()
args.add_argument("--port", type=int, required=True)
args.add_argument("--log", required=True)
args.add_argument("--tls", default="starttls", choices=["starttls", "implicit", "none"])
args.add_argument("--cert")
args.add_argument("--key")
args.add_argument("--user", default="trader")
args.add_argument("--password", default="mail-secret")
opts = args.parse_args()


def note(line):
    with open(opts.log, "a") as log:
        log.write(line + "\n")


def encrypted(server):
    return server.transport.get_extra_info("ssl_object") is not None


class Recorder:
    async def handle_MAIL(self, server, session, envelope, address, options):
        note(f"MAIL {address} tls={encrypted(server)}")
        envelope.mail_from = address
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        message = base64.b64encode(envelope.original_content).decode()
        note(f"DATA {','.join(envelope.rcpt_tos)} tls={encrypted(server)}")
        note(message)
        return "250 2.0.0 Ok: queued as STANDIN"


def authenticator(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login.decode() == opts.user \
        and data.password.decode() == opts.password
    login = data.login.decode() if isinstance(data, LoginPassword) else "?"
    note(f"AUTH {login} {'ok' if ok else 'denied'} tls={encrypted(server)}")
    return AuthResult(success=ok, handled=False)


context = None
if opts.tls != "none":
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(opts.cert, opts.key)


class Server(Controller):
    def factory(self):
        return SMTP(self.handler, hostname="standin.tallowick.example",
                    tls_context=context if opts.tls == "starttls" else None,
                    require_starttls=False, authenticator=authenticator,
                    # Implicit TLS is encrypted from the start.
                    auth_require_tls=opts.tls != "implicit", auth_required=False)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


# Blocked before the server's thread starts, so that only this one takes them.
ending = {signal.SIGTERM, signal.SIGINT}
signal.pthread_sigmask(signal.SIG_BLOCK, ending)
port = opts.port or free_port()
server = Server(Recorder(), hostname="127.0.0.1", port=port,
                ssl_context=context if opts.tls == "implicit" else None)
server.start()
print(f"ready {port}", flush=True)
signal.sigwait(ending)
server.stop()
