#!/usr/bin/env python3
"""Reads a multipart/form-data body with Python's email package and prints
its parts as JSON: for each part its headers (name and raw value, in order),
its body's size and SHA-256, and its body as text when that is UTF-8.

Usage: multipart_parts.py <content type> <body file>
"""
import email.parser
import hashlib
import json
import sys


def main():
    content_type, body_path = sys.argv[1], sys.argv[2]
    with open(body_path, "rb") as f:
        body = f.read()
    message = email.parser.BytesParser().parsebytes(
        b"Content-Type: " + content_type.encode("ascii") + b"\r\n\r\n" + body)
    if not message.is_multipart():
        print(json.dumps({"error": "not multipart"}))
        return 1
    parts = []
    for part in message.get_payload():
        payload = part.get_payload(decode=True) or b""
        try:
            text = payload.decode("utf-8")
        except UnicodeDecodeError:
            text = None
        headers = [[k, v.encode("ascii", "surrogateescape").decode("utf-8", "replace")
                    if isinstance(v, str) else str(v)] for k, v in part.items()]
        parts.append({
            "headers": headers,
            "name": part.get_param("name", header="content-disposition"),
            "size": len(payload),
            "sha256": hashlib.sha256(payload).hexdigest(),
            "text": text,
        })
    print(json.dumps({"parts": parts, "defects": [str(d) for d in message.defects]}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
