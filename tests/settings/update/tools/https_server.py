#!/usr/bin/env python3
"""A small HTTPS server on 127.0.0.1 for the update tests.

Serves files below ROOT. A request for PATH may be shaped by a file beside it:
  PATH.302      answer 302 with the file's text as Location
  PATH.huge     claim a Content-Length of 1 GiB and send zeros until the client goes
  PATH.endless  send zeros without any Content-Length until the client goes
  PATH.stall    send the headers and 10 bytes of a 1000-byte body, then nothing
  PATH.nolength send the file without a Content-Length (the connection end marks the end)
Every request is noted in ROOT/requests.log as "PATH USER-AGENT".
Prints the port it listens on as the first line of its output.
"""
import http.server
import os
import ssl
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        root = self.server.root
        with open(os.path.join(root, "requests.log"), "a") as log:
            log.write("%s %s\n" % (self.path, self.headers.get("User-Agent", "")))
        path = os.path.normpath(os.path.join(root, self.path.split("?")[0].lstrip("/")))
        if not path.startswith(root):
            self.send_error(404)
            return
        try:
            if os.path.exists(path + ".302"):
                with open(path + ".302") as f:
                    self.send_response(302)
                    self.send_header("Location", f.read().strip())
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                return
            if os.path.exists(path + ".huge") or os.path.exists(path + ".endless"):
                self.send_response(200)
                if os.path.exists(path + ".huge"):
                    self.send_header("Content-Length", str(1 << 30))
                self.end_headers()
                block = b"\0" * 65536
                while True:
                    self.wfile.write(block)
            if os.path.exists(path + ".stall"):
                self.send_response(200)
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(b"0123456789")
                self.wfile.flush()
                time.sleep(120)
                return
            with open(path, "rb") as f:
                data = f.read()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            return
        except OSError:
            self.send_error(404)
            return
        self.send_response(200)
        if not os.path.exists(path + ".nolength"):
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        try:
            self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


def main():
    root, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.root = os.path.realpath(root)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
