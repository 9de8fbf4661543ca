#!/usr/bin/env python3
"""A folder served as static hosts with "clean URLs" serve it: any address of an index.html is
redirected to its folder's (keeping the query), which serves that index.html. Otherwise Python's
own http.server, whose output it keeps: python3 -u static-host.py DIRECTORY, on a free port of
127.0.0.1."""
import functools
import http.server
import sys

kIndex = 'index.html'


class CleanUrlHandler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path, mark, query = self.path.partition('?')
        if path.endswith('/' + kIndex):
            self.send_response(301)
            self.send_header('Location', path[:-len(kIndex)] + mark + query)
            self.send_header('Content-Length', '0')
            self.end_headers()
            return None
        return super().send_head()


def main():
    handler = functools.partial(CleanUrlHandler, directory=sys.argv[1])
    with http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler) as server:
        print(f'Serving HTTP on 127.0.0.1 port {server.server_address[1]}', flush=True)
        server.serve_forever()


if __name__ == '__main__':
    main()
