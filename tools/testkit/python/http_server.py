"""usage: http_server.py DIRECTORY http|https

Prints its origin, then a line for each request.

  /files/NAME     the file NAME of the directory
  /cut/NAME       promises all of it, sends half and hangs up
  /stall/NAME     sends half of it and then nothing more
  /redirect/URL   leads to URL
  /status/CODE    answers with that code
  /silent         never answers
  /endless/LENGTH announces LENGTH bytes, or no length for "-", and sends zeros until the client hangs up

The parts of the Nth form that is posted, to any of these, are stored as N/FIELD or N/FIELD/FILENAME.
"""
import email
import itertools
import os
import ssl
import subprocess
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

directory, scheme = Path(sys.argv[1]), sys.argv[2]
form_numbers = itertools.count(1)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        form = email.message_from_bytes(f"Content-Type: {self.headers['Content-Type']}\r\n\r\n".encode() + body)
        folder = directory / str(next(form_numbers))
        for part in form.get_payload():
            path = folder / part.get_param("name", header="Content-Disposition") / part.get_filename("")
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(part.get_payload(decode=True))
        self.do_GET()

    def do_GET(self):
        os.write(1, f"{self.command} {self.path}\n".encode())
        route, _, argument = self.path[1:].partition("/")
        if route == "status":
            self.start_answer(int(argument), 0)
        elif route == "redirect":
            self.start_answer(302, 0, Location=argument)
        elif route in ("files", "cut", "stall"):
            contents = (directory / argument).read_bytes()
            self.start_answer(200, len(contents))
            self.wfile.write(contents if route == "files" else contents[: len(contents) // 2])
        elif route == "endless":
            self.send_response_only(200)
            self.send_header("Connection", "close")
            if argument != "-":
                self.send_header("Content-Length", argument)
            self.end_headers()
            zeros = bytes(1 << 16)
            try:
                while True:
                    self.wfile.write(zeros)
            except OSError:
                pass
        if route in ("stall", "silent"):
            threading.Event().wait()

    def start_answer(self, status, length, **headers):
        self.send_response_only(status)
        for name, value in {"Content-Length": length, "Connection": "close", **headers}.items():
            self.send_header(name, value)
        self.end_headers()


def with_self_signed_certificate(socket):
    pem = directory / "certificate.pem"
    request = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=127.0.0.1".split()
    subprocess.run([*request, "-keyout", pem, "-out", pem], check=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(pem)
    return context.wrap_socket(socket, server_side=True)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
if scheme == "https":
    server.socket = with_self_signed_certificate(server.socket)
print(f"{scheme}://127.0.0.1:{server.server_port}", flush=True)
server.serve_forever()
