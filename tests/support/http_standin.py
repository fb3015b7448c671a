#!/usr/bin/env python3
"""Stand-in HTTP(S) server for the HTTP client's tests. Listens on 127.0.0.1 only, on a free port,
and prints "PORT <n>" as its first line once it accepts connections.

Usage: http_standin.py [--cert CERT --key KEY]

Paths:
  /ok                 200 "hello"
  /status/<code>      that status, body "status <code> body"
  /gzip               200, gzip-encoded body (Content-Encoding: gzip) of "gzip body " * 1000
  /gzip-zeros?bytes=N 200, gzip-encoded body of N zero bytes (small on the wire)
  /sleep?ms=N         waits N ms, then 200 "slept"
  /size?bytes=N       200 with N bytes of 'x' (sent in pieces)
  /redirect           302 to /target on this server
  /target             200 "target" (counted)
  /hits?path=P        200, the number of requests seen for path P
  /echo               200, JSON of method, path, headers (in order) and body
"""
import argparse
import gzip
import json
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

HITS = {}
HITS_LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):  # quiet
        pass

    def send_body(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        url = urlsplit(self.path)
        query = parse_qs(url.query)
        with HITS_LOCK:
            HITS[url.path] = HITS.get(url.path, 0) + 1
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length else b""
        path = url.path
        try:
            if path == "/ok":
                self.send_body(200, b"hello", [("Content-Type", "text/plain"), ("X-Two", "a"), ("X-Two", "b")])
            elif path.startswith("/status/"):
                code = int(path[len("/status/"):])
                self.send_body(code, ("status %d body" % code).encode())
            elif path == "/gzip":
                self.send_body(200, gzip.compress(b"gzip body " * 1000), [("Content-Encoding", "gzip")])
            elif path == "/gzip-zeros":
                n = int(query["bytes"][0])
                self.send_body(200, gzip.compress(b"\0" * n), [("Content-Encoding", "gzip")])
            elif path == "/sleep":
                time.sleep(int(query.get("ms", ["1000"])[0]) / 1000.0)
                self.send_body(200, b"slept")
            elif path == "/size":
                n = int(query["bytes"][0])
                self.send_response(200)
                self.send_header("Content-Length", str(n))
                self.end_headers()
                piece = b"x" * 65536
                left = n
                while left > 0:
                    chunk = piece[: min(left, len(piece))]
                    self.wfile.write(chunk)
                    left -= len(chunk)
            elif path == "/redirect":
                self.send_body(302, b"moved", [("Location", "/target")])
            elif path == "/target":
                self.send_body(200, b"target")
            elif path == "/hits":
                with HITS_LOCK:
                    n = HITS.get(query["path"][0], 0)
                self.send_body(200, str(n).encode())
            elif path == "/echo":
                data = {
                    "method": self.command,
                    "path": self.path,
                    "headers": [[k, v] for k, v in self.headers.items()],
                    "body": body.decode("utf-8", "replace"),
                }
                self.send_body(200, json.dumps(data).encode(), [("Content-Type", "application/json")])
            else:
                self.send_body(404, b"no such path")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = handle_any


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):  # a client that hung up is no error here
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
