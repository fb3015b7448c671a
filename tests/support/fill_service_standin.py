#!/usr/bin/env python3
"""Stand-in of the job service's AI endpoints, for the fill's native side. Listens on 127.0.0.1 only,
on two free ports: the service itself and a second host ("other") that a redirect points to. Prints
"PORT <service> <other>" as its first line once both accept connections.

Service port:
  POST /api/v1/fill/plan, POST /api/v1/fill/step   answered as the path's mode says (below)
  POST /__mode     body {"path": P, ...mode}: sets the mode of endpoint P
  GET  /__requests JSON list of every request either port received (not the /__ ones), in order:
                   {"listener", "method", "path", "headers": [[name, value], ...] in wire order, "body"}
  POST /__reset    forgets the requests and sets every mode back to the default

A mode is an object:
  "status"   the status code (200)
  "body"     a JSON value sent as application/json, or, with "html": true, a text sent as text/html
  "gzip"     true: the body goes gzip-encoded (Content-Encoding: gzip)
  "delay_ms" waits that long before answering
  "drop"     true: closes the connection without any answer
  "redirect" true: 302 to the same path on the other port
The default mode answers 200 with a plan (or action) reply that names its model and token counts.
"""
import gzip
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
REQUESTS = []
DEFAULT_MODES = {
    "/api/v1/fill/plan": {"status": 200, "body": {
        "plan": {"items": [{"id": "f1", "source": "name"}]}, "model": "standin-model",
        "usage": {"in": 1200, "hit": 200, "out": 300}}},
    "/api/v1/fill/step": {"status": 200, "body": {
        "action": {"op": "done"}, "model": "standin-model", "usage": {"in": 100, "hit": 0, "out": 20}}},
}
MODES = json.loads(json.dumps(DEFAULT_MODES))
PORTS = {}


def make_handler(listener):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):
            pass

        def send_bytes(self, status, body, headers=()):
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def read_body(self):
            length = int(self.headers.get("Content-Length", "0") or "0")
            return self.rfile.read(length) if length else b""

        def control(self, body):
            global MODES
            if self.path == "/__requests":
                with LOCK:
                    data = json.dumps(REQUESTS).encode()
                self.send_bytes(200, data, [("Content-Type", "application/json")])
            elif self.path == "/__mode":
                mode = json.loads(body or b"{}")
                with LOCK:
                    MODES[mode.pop("path")] = mode
                self.send_bytes(200, b"{}", [("Content-Type", "application/json")])
            elif self.path == "/__reset":
                with LOCK:
                    REQUESTS.clear()
                    MODES = json.loads(json.dumps(DEFAULT_MODES))
                self.send_bytes(200, b"{}", [("Content-Type", "application/json")])
            else:
                self.send_bytes(404, b"no such control")

        def handle_any(self):
            body = self.read_body()
            if listener == "service" and self.path.startswith("/__"):
                self.control(body)
                return
            with LOCK:
                REQUESTS.append({"listener": listener, "method": self.command, "path": self.path,
                                 "headers": [[k, v] for k, v in self.headers.items()],
                                 "body": body.decode("utf-8", "replace")})
                mode = dict(MODES.get(self.path, {"status": 404, "body": {"error": "no such path"}}))
            if listener != "service":
                self.send_bytes(200, b'{"plan":{"from":"other"}}', [("Content-Type", "application/json")])
                return
            if mode.get("delay_ms"):
                time.sleep(mode["delay_ms"] / 1000.0)
            if mode.get("drop"):
                self.close_connection = True
                self.connection.shutdown(2)
                return
            if mode.get("redirect"):
                self.send_bytes(302, b"", [("Location", "http://127.0.0.1:%d%s" % (PORTS["other"], self.path))])
                return
            if mode.get("html"):
                data, ctype = str(mode.get("body", "")).encode(), "text/html; charset=utf-8"
            else:
                data, ctype = json.dumps(mode.get("body"), ensure_ascii=False).encode(), "application/json"
            headers = [("Content-Type", ctype)]
            if mode.get("gzip"):
                data = gzip.compress(data)
                headers.append(("Content-Encoding", "gzip"))
            self.send_bytes(int(mode.get("status", 200)), data, headers)

        do_GET = handle_any
        do_POST = handle_any

    return Handler


def main():
    service = ThreadingHTTPServer(("127.0.0.1", 0), make_handler("service"))
    other = ThreadingHTTPServer(("127.0.0.1", 0), make_handler("other"))
    service.daemon_threads = other.daemon_threads = True
    PORTS["service"] = service.server_address[1]
    PORTS["other"] = other.server_address[1]
    threading.Thread(target=other.serve_forever, daemon=True).start()
    print("PORT %d %d" % (PORTS["service"], PORTS["other"]), flush=True)
    service.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
