#!/usr/bin/env python3
"""Local stand-in of the VPN service's JSON API, for tests and for trying the client.

Serves the six calls over plain HTTP with state (accounts, devices and their limit, tokens that
expire, exits, relays), lets a test script failures through /_control/, and records every API
request it receives. Python 3 standard library only; see README.md for the command line.
"""

import argparse
import base64
import json
import os
import secrets
import signal
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

DEFAULT_ACCOUNT = "1234567890123456"

DEFAULT_EXITS = [
    {"id": 101, "country": "France", "country_code": "fr", "city": "Paris", "moniker": "seine-1",
     "state": "provisioned", "peers": 12, "residential": False, "asn": "AS16276", "lat": 48.8566, "lon": 2.3522},
    {"id": 102, "country": "Germany", "country_code": "de", "city": "Frankfurt", "moniker": "main-2",
     "state": "provisioned", "peers": 4, "residential": False, "asn": "AS24940", "lat": 50.1109, "lon": 8.6821},
    {"id": 103, "country": "Japan", "country_code": "jp", "city": "Tokyo", "moniker": "sumida-1",
     "state": "provisioned", "peers": 7, "residential": True, "asn": "AS2516", "lat": 35.6762, "lon": 139.6503},
    {"id": 104, "country": "United States", "country_code": "us", "city": "New York", "moniker": "hudson-3",
     "state": "provisioned", "peers": 30, "residential": None, "asn": None, "lat": 40.7128, "lon": -74.006},
    {"id": 105, "country": "Brazil", "country_code": "br", "city": "São Paulo", "moniker": "tiete-1",
     "state": "provisioning", "peers": 0, "residential": True, "lat": -23.5505, "lon": -46.6333},
    {"id": 106, "country": "Australia", "country_code": "au", "city": "Sydney", "moniker": "harbour-1",
     "state": "provisioned", "peers": 2, "residential": False, "asn": "AS13335", "lat": -33.8688, "lon": 151.2093},
    {"id": 107, "country": "Canada", "country_code": "ca", "city": "Montréal", "moniker": "fleuve-2",
     "state": "provisioned", "peers": 5, "residential": True},
]

ADJECTIVES = ["amber", "brisk", "calm", "dusky", "eager", "fair", "gentle", "hazy", "icy", "jolly"]
ANIMALS = ["otter", "heron", "lynx", "marten", "puffin", "stoat", "tern", "vole", "wren", "yak"]


def json_bytes(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False).encode("utf-8")


class State:
    """Accounts, devices, tokens, exits, relays, scripted failures and the request record."""

    def __init__(self, args, data):
        self.lock = threading.Lock()
        self.token_ttl = args.token_ttl
        self.accounts = {}
        for account in data.get("accounts") or [{"number": args.account}]:
            self.accounts[account["number"]] = {
                "expires_at": account.get("expires_at", "2031-01-01T00:00:00Z"),
                "active": account.get("active", True),
                "max_devices": account.get("max_devices", args.max_devices),
                "devices": [],
            }
        self.exits = data.get("exits", DEFAULT_EXITS)
        self.relays = data.get("relays") or [{
            "country": args.relay_country, "city": args.relay_city, "endpoint": args.relay_endpoint,
            "port": args.relay_port, "public_key": args.relay_public_key,
            "latitude": args.relay_latitude, "longitude": args.relay_longitude,
        }]
        self.tokens = {}  # token -> [account number, device id, expiry (monotonic)]
        self.chosen_exits = {}  # device id -> exit id
        self.next_device_id = 1
        self.rules = []
        self.requests = []
        self.relay_netns = args.relay_netns
        self.relay_interface = args.relay_interface

    def relay_peer(self, *wg_args):
        """Changes the peers of the entry relay (wireguard-go in its own namespace), as a real
        service does before it hands out a device: True when done or when no relay is managed."""
        if not (self.relay_netns and self.relay_interface):
            return True
        command = ["ip", "netns", "exec", self.relay_netns, "wg", "set", self.relay_interface, "peer", *wg_args]
        return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=10).returncode == 0

    def new_device(self, public_key):
        n = self.next_device_id
        self.next_device_id += 1
        return {
            "id": n,
            "name": f"{ADJECTIVES[n % len(ADJECTIVES)]} {ANIMALS[(n // len(ADJECTIVES)) % len(ANIMALS)]}",
            "public_key": public_key,
            "tunnel_ip": f"10.64.{n // 250}.{n % 250 + 2}",
            "tunnel_ip6": f"fc00:bbbb:bbbb:bb01::{n // 250:x}:{n % 250 + 2:x}",
        }

    def session_of(self, headers):
        """The (account, device) of a valid bearer token, or None."""
        value = headers.get("Authorization", "")
        if not value.startswith("Bearer "):
            return None
        entry = self.tokens.get(value[len("Bearer "):])
        if entry is None or time.monotonic() >= entry[2]:
            return None
        account = self.accounts.get(entry[0])
        device = next((d for d in account["devices"] if d["id"] == entry[1]), None) if account else None
        return (account, device) if device else None

    def take_rule(self, method, path):
        for rule in self.rules:
            if rule.get("path", path) == path and rule.get("method", method) == method:
                times = rule.get("times", 1)
                if times == 0:
                    continue
                if times > 0:
                    rule["times"] = times - 1
                return dict(rule)
        return None

    # The six calls: each returns (status, body value or None).
    def login(self, request, body):
        try:
            value = json.loads(body)
            number, public_key = value["account_number"], value["public_key"]
            assert isinstance(number, str) and isinstance(public_key, str)
        except Exception:
            return 400, {"error": "Malformed request."}
        account = self.accounts.get(number)
        if account is None:
            return 404, {"error": "Invalid account number."}
        device = next((d for d in account["devices"] if d["public_key"] == public_key), None)
        if device is None:
            if len(account["devices"]) >= account["max_devices"]:
                return 403, {"error": "Too many devices.", "devices": account["devices"]}
            device = self.new_device(public_key)
            allowed = device["tunnel_ip"] + "/32," + device["tunnel_ip6"] + "/128"
            if not self.relay_peer(public_key, "allowed-ips", allowed):
                return 500, {"error": "The relay refused the device."}
            account["devices"].append(device)
        token = secrets.token_hex(16)
        self.tokens[token] = [number, device["id"], time.monotonic() + self.token_ttl]
        return 200, {"token": token, "device": device}

    def account(self, request, body):
        session = self.session_of(request.headers)
        if session is None:
            return 401, {"error": "Session expired."}
        account = session[0]
        return 200, {"expires_at": account["expires_at"], "active": account["active"],
                     "devices": len(account["devices"]), "max_devices": account["max_devices"]}

    def list_relays(self, request, body):
        return 200, self.relays

    def list_exits(self, request, body):
        if self.session_of(request.headers) is None:
            return 401, {"error": "Session expired."}
        return 200, self.exits

    def select_exit(self, request, body):
        session = self.session_of(request.headers)
        if session is None:
            return 401, {"error": "Session expired."}
        try:
            exit_id = json.loads(body)["exit_id"]
        except Exception:
            return 400, {"error": "Malformed request."}
        if exit_id is not None and not any(e.get("id") == exit_id for e in self.exits):
            return 404, {"error": "Unknown exit."}
        self.chosen_exits[session[1]["id"]] = exit_id
        return 200, {}

    def logout(self, request, body):
        session = self.session_of(request.headers)
        if session is None:
            return 401, {"error": "Session expired."}
        account, device = session
        account["devices"].remove(device)
        self.relay_peer(device["public_key"], "remove")
        self.chosen_exits.pop(device["id"], None)
        self.tokens = {t: e for t, e in self.tokens.items() if e[1] != device["id"]}
        return 204, None

    def snapshot(self):
        return {"accounts": self.accounts, "chosen_exits": {str(k): v for k, v in self.chosen_exits.items()},
                "tokens": len(self.tokens)}


ROUTES = {
    ("POST", "/api/v1/login"): State.login,
    ("GET", "/api/v1/account"): State.account,
    ("GET", "/api/v1/relays"): State.list_relays,
    ("GET", "/api/v1/exits"): State.list_exits,
    ("POST", "/api/v1/exit"): State.select_exit,
    ("POST", "/api/v1/logout"): State.logout,
}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "demo-service"
    sys_version = ""

    def log_message(self, format, *args):
        pass

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def send(self, status, payload, content_type="application/json", declared_length=None, body_delay=0.0,
             extra_headers=None):
        self.send_response(status)
        for name, value in (extra_headers or {}).items():
            self.send_header(name, value)
        if payload is not None or declared_length is not None:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(payload or b"") if declared_length is None else declared_length))
        self.end_headers()
        self.wfile.flush()
        if body_delay:
            time.sleep(body_delay)
        if payload:
            self.wfile.write(payload)
        self.wfile.flush()

    def handle_any(self, method):
        state = self.server.state
        path = self.path
        body = self.read_body()
        if path.startswith("/_control/"):
            return self.control(method, path, body)
        with state.lock:
            state.requests.append({
                "method": method, "path": path, "version": self.request_version,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": body.decode("utf-8", "replace"),
                "connection": self.client_address[1],
            })
            rule = state.take_rule(method, path)
            route = ROUTES.get((method, path))
            if rule is None and route is not None:
                status, value = route(state, self, body)
        if rule is not None:
            return self.scripted(rule)
        if route is None:
            return self.send(404, json_bytes({"error": "No such call."}))
        self.send(status, None if value is None else json_bytes(value))

    def scripted(self, rule):
        time.sleep(rule.get("delay", 0))
        if "body_base64" in rule:
            payload = base64.b64decode(rule["body_base64"])
        elif "json" in rule:
            payload = json_bytes(rule["json"])
        else:
            payload = rule.get("body", "").encode("utf-8")
        declared = None
        if rule.get("truncate"):
            declared = len(payload) + 100  # the body breaks off: the connection closes early
            self.close_connection = True
        self.send(rule.get("status", 200), payload, rule.get("content_type", "application/json"),
                  declared, rule.get("body_delay", 0), rule.get("headers"))

    def control(self, method, path, body):
        state = self.server.state
        reply = {}
        with state.lock:
            if path == "/_control/fail" and method == "POST":
                state.rules.append(json.loads(body))
            elif path == "/_control/clear" and method == "POST":
                state.rules.clear()
                state.requests.clear()
            elif path == "/_control/requests":
                reply = state.requests
            elif path == "/_control/expire-tokens" and method == "POST":
                for entry in state.tokens.values():
                    entry[2] = 0
            elif path == "/_control/state":
                reply = state.snapshot()
            elif path == "/_control/shutdown" and method == "POST":
                threading.Thread(target=self.server.shutdown, daemon=True).start()
            else:
                return self.send(404, json_bytes({"error": "No such control."}))
        self.send(200, json_bytes(reply))

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def do_PUT(self):
        self.handle_any("PUT")

    def do_DELETE(self):
        self.handle_any("DELETE")


class DemoServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that gave up (a time-out under test) is no fault of the service.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def watch_parent(server, parent):
    while os.getppid() == parent:
        time.sleep(0.5)
    server.shutdown()


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    p.add_argument("--port", type=int, default=0, help="port to listen on; 0 picks a free one (default)")
    p.add_argument("--account", default=DEFAULT_ACCOUNT, help="the demo account number (16 digits)")
    p.add_argument("--max-devices", type=int, default=5, help="devices allowed per account (default 5)")
    p.add_argument("--token-ttl", type=float, default=3600.0, help="seconds a token stays valid (default 3600)")
    p.add_argument("--relay-endpoint", default="127.0.0.1", help="host of the entry relay")
    p.add_argument("--relay-port", type=int, default=51820, help="UDP port of the entry relay")
    p.add_argument("--relay-public-key", default="A" * 43 + "=", help="WireGuard public key of the entry relay")
    p.add_argument("--relay-country", default="Sweden")
    p.add_argument("--relay-city", default="Stockholm")
    p.add_argument("--relay-latitude", type=float, default=59.3293)
    p.add_argument("--relay-longitude", type=float, default=18.0686)
    p.add_argument("--relay-netns", help="network namespace of the entry relay (wireguard-go); with "
                   "--relay-interface, a new device is added to it as a peer before its login is answered")
    p.add_argument("--relay-interface", help="WireGuard interface of the entry relay")
    p.add_argument("--data", help="JSON file with any of \"accounts\", \"relays\" and \"exits\"")
    p.add_argument("--exit-with-parent", action="store_true",
                   help="end when the process that started the service is gone (for tests)")
    return p.parse_args(argv)


def main(argv):
    args = parse_args(argv)
    data = {}
    if args.data:
        with open(args.data, encoding="utf-8") as f:
            data = json.load(f)
    server = DemoServer((args.host, args.port), Handler)
    server.state = State(args, data)
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown, daemon=True).start())
    signal.signal(signal.SIGINT, lambda *_: threading.Thread(target=server.shutdown, daemon=True).start())
    if args.exit_with_parent:
        threading.Thread(target=watch_parent, args=(server, os.getppid()), daemon=True).start()
    print(f"demo service listening on http://{args.host}:{server.server_address[1]}", flush=True)
    for number in server.state.accounts:
        print(f"demo account number: {number}", flush=True)
    server.serve_forever()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
