"""Loopback HTTP server for the updater tests.

Serves the files of one folder on 127.0.0.1 at an ephemeral port, which it prints as
"PORT <n>" on its first line. Routes:
  /files/<name>    the file, with Content-Length
  /chunked/<name>  the file, in chunked transfer encoding (no size announced)
  /redirect/<name> 302 to /files/<name>
  /status/<code>   an empty-bodied reply with that status
  /stall[/<n>]     announces a body, sends n bytes of it (none by default), then waits
                   for the client to give up
The server exits when its standard input closes, and after ten minutes at the latest.
"""
import http.server
import os
import sys
import threading

ROOT = sys.argv[1]
CHUNK = 64 * 1024


def file_bytes(name):
    if not name or os.path.basename(name) != name or name in (".", ".."):
        return None
    path = os.path.join(ROOT, name)
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        route, _, name = path[1:].partition("/")
        if route == "files":
            data = file_bytes(name)
            if data is None:
                return self.reply(404, b"not found", "text/plain")
            return self.reply(200, data)
        if route == "chunked":
            data = file_bytes(name)
            if data is None:
                return self.reply(404, b"not found", "text/plain")
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for start in range(0, len(data), CHUNK):
                piece = data[start:start + CHUNK]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
            return None
        if route == "redirect":
            self.send_response(302)
            self.send_header("Location", "/files/" + name)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        if route == "status" and name.isdigit():
            return self.reply(int(name), b"", "text/plain")
        if route == "stall" and (name == "" or name.isdigit()):
            self.send_response(200)
            self.send_header("Content-Length", "1000000")
            self.end_headers()
            self.wfile.write(b"x" * int(name or "0"))
            self.wfile.flush()
            self.connection.settimeout(120)
            try:
                self.connection.recv(1)  # returns when the client hangs up
            except OSError:
                pass
            self.close_connection = True
            return None
        return self.reply(404, b"not found", "text/plain")


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)

    def stop_when_parent_goes():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=stop_when_parent_goes, daemon=True).start()
    threading.Timer(600, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
