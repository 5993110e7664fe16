#!/usr/bin/env python3
# Serves a folder over HTTP on ADDRESS PORT (0: a free port) and says the port on its first
# line. No name is looked up (a test's network answers none), and nothing is logged.
import functools
import http.server
import socketserver
import sys


class Server(http.server.ThreadingHTTPServer):
    def server_bind(self):
        socketserver.TCPServer.server_bind(self)  # not HTTPServer's: it asks for a name
        self.server_name, self.server_port = self.server_address[:2]


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


folder, address, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
with Server((address, port), functools.partial(Quiet, directory=folder)) as s:
    print(f"port {s.server_address[1]}", flush=True)
    s.serve_forever()
