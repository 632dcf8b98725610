"""FTP and HTTP servers on a free loopback port, for LoopbackServer.h.

    loopback_servers.py ftp FOLDER FAULT
    loopback_servers.py http FOLDER

Prints the port, then serves until standard input ends.
"""

import email
import email.policy
import http.server
import logging
import os
import pathlib
import sys
import threading

DROP_AFTER_BYTES = 1 << 20


def serve_ftp(folder, fault):
    from pyftpdlib import authorizers, handlers, log, servers

    class Transfer(handlers.DTPHandler):
        def drop_if_due(self):
            if fault == "drop" and self.get_transmitted_bytes() > DROP_AFTER_BYTES:
                self.cmd_channel.close()
                return True
            return False

        def send(self, data):
            return 0 if self.drop_if_due() else super().send(data)

        def handle_read_event(self):
            if not self.drop_if_due():
                super().handle_read()

    class Session(handlers.FTPHandler):
        authorizer = authorizers.DummyAuthorizer()
        dtp_handler = Transfer
        auth_failed_timeout = 0
        use_sendfile = False

        def ftp_REST(self, line):
            if fault == "no-restart":
                self.respond("502 Command not implemented.")
            else:
                super().ftp_REST(line)

        def respond(self, reply, *rest, **named):
            if fault == "full" and reply.startswith("226"):
                reply = "552 Storage allocation exceeded."
            super().respond(reply, *rest, **named)

    log.config_logging(level=logging.CRITICAL)
    Session.authorizer.add_user("operator", "s3cret", folder, perm="elradfmw")
    server = servers.FTPServer(("127.0.0.1", 0), Session)
    return server.address[1], server.serve_forever


def serve_http(folder):
    """Stores request N as N.headers and its parts as N.0 (the envelope) and N.<content id>; answers with the file
    "reply", whose first line is the content type, or not at all while there is no such file."""
    folder = pathlib.Path(folder)

    class Service(http.server.BaseHTTPRequestHandler):
        count = 0

        def do_POST(self):
            self.store(self.rfile.read(int(self.headers["Content-Length"])))
            if not (folder / "reply").exists():
                threading.Event().wait()
            content_type, body = (folder / "reply").read_bytes().split(b"\n", 1)
            self.send_response(200)
            self.send_header("Content-Type", content_type.decode())
            self.end_headers()
            for start in range(0, len(body), 50):
                self.wfile.write(body[start:start + 50])

        def store(self, body):
            Service.count += 1
            (folder / f"{self.count}.headers").write_text("".join(f"{k.lower()}: {v}\n" for k, v in self.headers.items()))
            head = f"Content-Type: {self.headers['Content-Type']}\r\n\r\n".encode()
            message = email.message_from_bytes(head + body, policy=email.policy.HTTP)
            for index, part in enumerate(message.get_payload() if message.is_multipart() else [message]):
                name = part["Content-ID"].strip("<>") if index else "0"
                (folder / f"{self.count}.{name}").write_bytes(part.get_payload(decode=True))

        def log_message(self, *ignored):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Service)
    return server.server_port, server.serve_forever


port, serve = {"ftp": serve_ftp, "http": serve_http}[sys.argv[1]](*sys.argv[2:])
threading.Thread(target=serve, daemon=True).start()
print(port, flush=True)
sys.stdin.read()
os._exit(0)
