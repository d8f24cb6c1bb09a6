#!/usr/bin/env python3
"""Small mail servers on 127.0.0.1 for the mail tests.

  mail_servers.py smtp  --spool DIR [--cert C --key K] [--starttls|--implicit]
                        [--auth USER:PASS] [--drop-after N] [--cut-once-after N]
                        [--stall-seconds S]
  mail_servers.py drop          (greets, answers EHLO, then hangs up)
  mail_servers.py imap          (greets as an IMAP server and waits)
  mail_servers.py silent        (accepts and says nothing, as a TLS-only port)
  mail_servers.py pop3  --cert C --key K --auth USER:PASS --spool DIR [--stall-after-greeting]

Prints "PORT <n>" once listening and serves until stdin closes. The SMTP
server writes each message it accepts as DIR/<n>.eml (envelope recipients
in DIR/<n>.rcpt). It stalls as a server under load does: a recipient whose
address starts with "stall" waits S seconds (60) before its RCPT answer; a
message to one starting with "slow" is answered only S seconds after its
whole body has arrived (and is stored all the same). The POP3 server with
--stall-after-greeting greets and then answers nothing, as a mail server
under load does.
"""
import argparse
import asyncio
import os
import socket
import ssl
import sys
import threading


def wait_for_stdin_close():
    try:
        sys.stdin.read()
    except Exception:
        pass


def tls_context(args):
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(args.cert, args.key)
    return ctx


def run_smtp(args):
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword

    counter = {"n": 0, "cut": False}
    lock = threading.Lock()

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            if any(r.startswith("slow") for r in envelope.rcpt_tos):
                await asyncio.sleep(args.stall_seconds)
            with lock:
                counter["n"] += 1
                n = counter["n"]
            base = os.path.join(args.spool, "%d" % n)
            with open(base + ".rcpt.tmp", "w") as f:
                f.write("\n".join(envelope.rcpt_tos))
            with open(base + ".eml.tmp", "wb") as f:
                f.write(envelope.original_content)
            os.rename(base + ".rcpt.tmp", base + ".rcpt")
            os.rename(base + ".eml.tmp", base + ".eml")
            return "250 OK"

        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address.startswith("refuse"):
                return "550 mailbox unavailable"
            if address.startswith("stall"):
                await asyncio.sleep(args.stall_seconds)
            if args.drop_after is not None and counter["n"] >= args.drop_after:
                # The line breaks off, as when a server goes away mid-run.
                server.transport.close()
                return "250 OK"
            if args.cut_once_after is not None and counter["n"] >= args.cut_once_after and not counter["cut"]:
                # One break in the line; the server is back for the next try.
                counter["cut"] = True
                server.transport.close()
                return "250 OK"
            envelope.rcpt_tos.append(address)
            return "250 OK"

    user, password = (args.auth.split(":", 1) + [""])[:2] if args.auth else (None, None)

    def authenticator(server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword):
            ok = auth_data.login.decode() == user and auth_data.password.decode() == password
            return AuthResult(success=ok, handled=False)
        return AuthResult(success=False, handled=False)

    kwargs = {}
    if args.auth:
        kwargs.update(authenticator=authenticator, auth_required=True)
    if args.starttls:
        kwargs.update(tls_context=tls_context(args), require_starttls=True)
    elif args.auth:
        kwargs.update(auth_require_tls=False)
    if args.implicit:
        kwargs.update(ssl_context=tls_context(args))
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    port = sock.getsockname()[1]
    sock.close()
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print("PORT %d" % port, flush=True)
    wait_for_stdin_close()
    controller.stop()


def run_drop(args):
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(16)
    print("PORT %d" % srv.getsockname()[1], flush=True)

    def serve():
        while True:
            try:
                conn, _ = srv.accept()
            except OSError:
                return
            try:
                conn.sendall(b"220 127.0.0.1 ESMTP\r\n")
                conn.recv(1024)
                conn.sendall(b"250-127.0.0.1\r\n250 8BITMIME\r\n")
                conn.recv(1024)
            except OSError:
                pass
            conn.close()

    threading.Thread(target=serve, daemon=True).start()
    wait_for_stdin_close()
    srv.close()


def run_imap(args, greeting=b"* OK [CAPABILITY IMAP4rev1 SASL-IR LOGIN-REFERRALS ID ENABLE IDLE] ready.\r\n"):
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(16)
    print("PORT %d" % srv.getsockname()[1], flush=True)

    def session(conn):
        try:
            if greeting:
                conn.sendall(greeting)
            # An IMAP server waits for a tagged command; SMTP words get BAD.
            while True:
                data = conn.recv(1024)
                if not data:
                    return
                conn.sendall(b"* BAD Error in IMAP command received by server.\r\n")
        except OSError:
            pass
        finally:
            conn.close()

    def serve():
        while True:
            try:
                conn, _ = srv.accept()
            except OSError:
                return
            threading.Thread(target=session, args=(conn,), daemon=True).start()

    threading.Thread(target=serve, daemon=True).start()
    wait_for_stdin_close()
    srv.close()


def run_pop3(args):
    user, password = args.auth.split(":", 1)
    messages = []
    if args.spool:
        for name in sorted(os.listdir(args.spool)):
            if name.endswith(".eml"):
                with open(os.path.join(args.spool, name), "rb") as f:
                    messages.append(f.read())
    ctx = tls_context(args)
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(16)
    print("PORT %d" % srv.getsockname()[1], flush=True)

    def session(conn):
        f = conn.makefile("rwb")
        tls = False

        def send(line):
            f.write(line + b"\r\n")
            f.flush()

        send(b"+OK POP3 ready")
        if args.stall_after_greeting:
            while f.readline():
                pass
            return
        given_user = None
        authed = False
        while True:
            line = f.readline()
            if not line:
                return
            parts = line.strip().split(b" ")
            cmd = parts[0].upper()
            if cmd == b"CAPA":
                send(b"+OK")
                if not tls:
                    send(b"STLS")
                send(b"USER")
                send(b"TOP")
                send(b".")
            elif cmd == b"STLS" and not tls:
                send(b"+OK begin TLS")
                conn = ctx.wrap_socket(conn, server_side=True)
                f = conn.makefile("rwb")
                tls = True
            elif cmd == b"USER":
                if not tls:
                    send(b"-ERR TLS first")
                else:
                    given_user = parts[1].decode() if len(parts) > 1 else ""
                    send(b"+OK")
            elif cmd == b"PASS":
                if tls and given_user == user and b" ".join(parts[1:]).decode() == password:
                    authed = True
                    send(b"+OK logged in")
                else:
                    send(b"-ERR [AUTH] invalid user or password")
            elif cmd == b"AUTH":
                send(b"-ERR use USER")
            elif cmd == b"STAT" and authed:
                send(b"+OK %d %d" % (len(messages), sum(len(m) for m in messages)))
            elif cmd == b"LIST" and authed:
                send(b"+OK")
                for i, m in enumerate(messages, 1):
                    send(b"%d %d" % (i, len(m)))
                send(b".")
            elif cmd == b"TOP" and authed:
                n = int(parts[1])
                head = messages[n - 1].split(b"\r\n\r\n", 1)[0]
                send(b"+OK")
                for l in head.split(b"\r\n"):
                    send(b"." + l if l.startswith(b".") else l)
                send(b"")
                send(b".")
            elif cmd == b"QUIT":
                send(b"+OK bye")
                return
            else:
                send(b"-ERR unknown")

    def serve():
        while True:
            try:
                conn, _ = srv.accept()
            except OSError:
                return
            def run(c=conn):
                try:
                    session(c)
                except Exception:
                    pass
                finally:
                    c.close()
            threading.Thread(target=run, daemon=True).start()

    threading.Thread(target=serve, daemon=True).start()
    wait_for_stdin_close()
    srv.close()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("mode", choices=["smtp", "drop", "imap", "silent", "pop3"])
    p.add_argument("--spool")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--starttls", action="store_true")
    p.add_argument("--implicit", action="store_true")
    p.add_argument("--auth")
    p.add_argument("--drop-after", type=int)
    p.add_argument("--cut-once-after", type=int)
    p.add_argument("--stall-seconds", type=float, default=60.0)
    p.add_argument("--stall-after-greeting", action="store_true")
    args = p.parse_args()
    modes = {"smtp": run_smtp, "drop": run_drop, "imap": run_imap, "pop3": run_pop3,
             "silent": lambda a: run_imap(a, greeting=b"")}
    modes[args.mode](args)


if __name__ == "__main__":
    main()
