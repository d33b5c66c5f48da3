#!/usr/bin/env python3
"""Stand-ins for the online services on 127.0.0.1, for screenshots and for
trying the program's online features by hand (Python standard library only).

    python3 tools/online/loopback_services.py --port 8765

then start the program with
    ORVANE_SOUNDCLOUD_API_URL=http://127.0.0.1:8765
    ORVANE_SOUNDCLOUD_CONNECT_URL=http://127.0.0.1:8765
    ORVANE_PARTY_URL=http://127.0.0.1:8765/party/api/

Served:
    GET  /connect               a page with one button that signs in
    POST /connect               the button: redirects to the desktop page
    GET  /desktop               the page the sign-in lands on
                                (/desktop?code=...#access_token=...)
    GET  /me.json               the account (needs oauth_token): an object of
                                kind "user" naming /avatar.png
    GET  /me/connections.json   the account's sharing connections: a list of
                                objects of kind "connection"
    GET  /avatar.png            the account's picture
    POST /tracks.json           a track upload (multipart/form-data); answers
                                a link on 127.0.0.1
    GET  /uploads.json          the track uploads received so far: title and
                                the audio file's size and kind, oldest first
    GET  /party/api/dj/<uid>                   the DJ's private id
    GET  /party/api/<private>/playlist/        whether a party is active
    PUT  /party/api/<private>/playlist/upload  publishes the party (JSON)
    GET  /p/<code>              the published party's page
Plain http to this machine only: the program allows plain http for loopback
hosts and nothing else.
"""
import argparse
import email.parser
import hashlib
import html
import json
import re
import struct
import sys
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

TOKEN = "loopback-token-0001"
USER = {"kind": "user", "id": 4711, "username": "DJ Loopback", "permalink": "dj-loopback"}
CONNECTIONS = [{"kind": "connection", "id": 1, "type": "twitter", "service": "twitter",
                "display_name": "@djloopback"}]
MAX_BODY = 512 * 1024 * 1024  # a recording may be large; it is read in pieces
PARTIES = {}  # private id -> party
UPLOADS = []  # the track uploads received, oldest first


def png_avatar(size=64):
    """A small PNG: a diagonal two-colour pattern."""
    rows = b""
    for y in range(size):
        rows += b"\x00" + b"".join(
            bytes((0x2A, 0x7F, 0xD4)) if (x + y) // 8 % 2 else bytes((0xF2, 0x8C, 0x28))
            for x in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


class Handler(BaseHTTPRequestHandler):
    server_version = "OrvaneLoopback/1"

    # ------------------------------------------------------------ helpers
    def base(self):
        return "http://127.0.0.1:%d" % self.server.server_port

    def send(self, status, body, content_type="application/json; charset=utf-8"):
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode("utf-8")
        elif isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def query(self):
        return urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)

    def path_only(self):
        return urllib.parse.urlsplit(self.path).path

    def signed_in(self):
        if self.query().get("oauth_token", [""])[0] == TOKEN:
            return True
        self.send(401, {"errors": [{"error_message": "401 - Unauthorized"}]})
        return False

    def read_body(self, spool):
        length = int(self.headers.get("Content-Length", "0") or 0)
        if length < 0 or length > MAX_BODY:
            raise ValueError("body too large")
        digest = hashlib.sha256()
        remaining = length
        while remaining:
            piece = self.rfile.read(min(remaining, 1 << 20))
            if not piece:
                break
            digest.update(piece)
            if spool is not None:
                spool.append(piece)
            remaining -= len(piece)
        return length - remaining, digest.hexdigest()

    # ------------------------------------------------------------ pages
    def do_GET(self):
        path = self.path_only()
        if path == "/connect":
            page = ("<!doctype html><html><head><meta charset='utf-8'><title>Connect</title></head>"
                    "<body style='font-family:sans-serif;text-align:center;padding-top:60px'>"
                    "<h2>Connect ORVANE 40 to your account</h2>"
                    "<p>%s</p>"
                    "<form action='/connect' method='post'>"
                    "<button type='submit' style='font-size:18px;padding:8px 24px'>Connect</button>"
                    "</form></body></html>") % html.escape(USER["username"])
            self.send(200, page, "text/html; charset=utf-8")
        elif path == "/desktop":
            self.send(200, "<!doctype html><html><body>Connected. You may close this window.</body></html>",
                      "text/html; charset=utf-8")
        elif path == "/me.json":
            if self.signed_in():
                self.send(200, dict(USER, avatar_url=self.base() + "/avatar.png"))
        elif path == "/me/connections.json":
            if self.signed_in():
                self.send(200, CONNECTIONS)
        elif path == "/uploads.json":
            self.send(200, UPLOADS)
        elif path == "/avatar.png":
            self.send(200, png_avatar(), "image/png")
        elif path.startswith("/p/"):
            code = path[3:]
            party = next((p for p in PARTIES.values() if p["code"] == code), None)
            if party is None:
                self.send(404, "<html><body>No such party</body></html>", "text/html; charset=utf-8")
            else:
                items = "".join("<li>%s - %s (%s)</li>" % (html.escape(t.get("artist", "")),
                                                          html.escape(t.get("title", "")),
                                                          html.escape(t.get("time", "")))
                                for t in party["pistes"])
                self.send(200, "<html><body><h2>%s</h2><ol>%s</ol></body></html>"
                          % (html.escape(party["name"]), items), "text/html; charset=utf-8")
        else:
            self.party_get(path)

    def party_get(self, path):
        match = re.fullmatch(r"/party/api/dj/([0-9a-fA-F-]{1,64})", path)
        if match:
            private = hashlib.sha256(match.group(1).encode()).hexdigest()[:16]
            self.send(200, {"uniq_code": private})
            return
        match = re.fullmatch(r"/party/api/([0-9a-f]{1,64})/playlist/", path)
        if match:
            party = PARTIES.get(match.group(1))
            if party is None:
                self.send(200, {"is_actived": False})
            else:
                self.send(200, {"is_actived": True, "short_url": party["short_url"], "code": party["code"],
                                "name": party["name"]})
            return
        self.send(404, {"error": "not found"})

    # ------------------------------------------------------------ uploads
    def do_POST(self):
        if self.path_only() == "/connect":
            # The button: on to the desktop page with the code and the token.
            self.read_body(None)
            code = hashlib.sha1(self.client_address[0].encode()).hexdigest()[:12]
            self.send_response(302)
            self.send_header("Location", "/desktop?code=%s#access_token=%s&scope=non-expiring" % (code, TOKEN))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path_only() != "/tracks.json":
            self.send(404, {"error": "not found"})
            return
        spool = []
        try:
            self.read_body(spool)
        except ValueError:
            self.send(413, {"error": "too large"})
            return
        content_type = self.headers.get("Content-Type", "")
        message = email.parser.BytesParser().parsebytes(
            b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + b"".join(spool))
        if not message.is_multipart():
            self.send(422, {"error": "multipart/form-data expected"})
            return
        fields = {}
        for part in message.get_payload():
            name = part.get_param("name", header="content-disposition")
            if name:
                fields[name] = part
        token = (fields.get("oauth_token").get_payload(decode=True) or b"").decode() if "oauth_token" in fields else ""
        if token != TOKEN:
            self.send(401, {"error": "not signed in"})
            return
        title_part = fields.get("track[title]")
        title = (title_part.get_payload(decode=True) or b"").decode("utf-8", "replace") if title_part else ""
        sharing_part = fields.get("track[sharing]")
        sharing = (sharing_part.get_payload(decode=True) or b"").decode() if sharing_part else "public"
        slug = re.sub(r"[^a-z0-9]+", "-", title.lower()).strip("-") or "untitled"
        audio_part = fields.get("track[asset_data]")
        audio = (audio_part.get_payload(decode=True) or b"") if audio_part else b""
        kind = "ogg" if audio.startswith(b"OggS") else "other"
        UPLOADS.append({"title": title, "bytes": len(audio), "kind": kind})
        sys.stderr.write("track upload \"%s\": %d bytes of audio (%s)\n" % (title, len(audio), kind))
        answer = {"id": 90000 + len(slug), "title": title, "sharing": sharing,
                  "permalink_url": "%s/%s/%s" % (self.base(), USER["permalink"], slug)}
        if sharing.lower() == "private":
            answer["secret_token"] = "s-" + hashlib.sha1(title.encode()).hexdigest()[:5]
        self.send(201, answer)

    def do_PUT(self):
        match = re.fullmatch(r"/party/api/([0-9a-f]{1,64})/playlist/upload", self.path_only())
        if not match:
            self.send(404, {"error": "not found"})
            return
        spool = []
        self.read_body(spool)
        try:
            party = json.loads(b"".join(spool).decode("utf-8"))
        except (ValueError, UnicodeDecodeError):
            self.send(400, {"error": "JSON expected"})
            return
        if not isinstance(party, dict):
            self.send(400, {"error": "object expected"})
            return
        code = hashlib.sha1(match.group(1).encode()).hexdigest()[:6].upper()
        party = {"name": str(party.get("name", "")), "pistes": list(party.get("pistes", []))[:10000],
                 "code": code, "short_url": "%s/p/%s" % (self.base(), code)}
        PARTIES[match.group(1)] = party
        self.send(200, {"short_url": party["short_url"], "code": code})

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        sys.stderr.write("%s %s\n" % (self.command, self.path.split("?")[0]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, required=True, help="port on 127.0.0.1")
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    print("serving on http://127.0.0.1:%d" % server.server_port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
