#!/usr/bin/env python3
"""Writes data/country_names.tsv: one line per code, "code<TAB>English name<CR><LF>".

The rows are the ISO 3166-1 alpha-2 countries from Debian's iso-codes package
(/usr/share/iso-codes/json/iso_3166-1.json) under their short names, with the names
the client shows in place of some of them, the codes that carry two names, and the
further two-letter and longer codes that exit locations use. Lines are in ascending
byte order of the code; the two lines of a code keep the order given here.

Run again with:  tools/make_country_names.py [output]
"""
import json
import sys
from pathlib import Path

ISO_CODES = Path("/usr/share/iso-codes/json/iso_3166-1.json")

# iso-codes writes these three as "Name, qualifier"; the standard's short names are these.
SHORT_NAMES = {
    "va": "Holy See",
    "vg": "Virgin Islands (British)",
    "vi": "Virgin Islands (U.S.)",
}

# The names the client shows instead of the standard's short name.
SHOWN_NAMES = {
    "ax": "Aland Islands",
    "bo": "Bolivia",
    "cg": "Republic of the Congo",
    "fk": "Falkland Islands",
    "fm": "Federated States of Micronesia",
    "ir": "Iran",
    "kp": "North Korea",
    "la": "Laos",
    "md": "Moldova",
    "mf": "Saint Martin",
    "ps": "State of Palestine",
    "sx": "Sint Maarten",
    "sy": "Syria",
    "tw": "Taiwan",
    "tz": "Tanzania",
    "ve": "Venezuela",
    "vn": "Vietnam",
}

# Codes on two lines: the first name is the one shown, the second is also recognised.
TWO_NAMES = {
    "bn": ["Brunei", "Brunei Darussalam"],
    "cd": ["Congo (DRC)", "Democratic Republic of the Congo"],
    "cz": ["Czech Republic", "Czechia"],
    "gb": ["UK", "United Kingdom"],
    "kr": ["South Korea", "South Korea"],
    "mo": ["Macao", "Macau"],
    "nl": ["Netherlands", "The Netherlands"],
    "ru": ["Russia", "Russia"],
    "tr": ["Turkey", "Türkiye"],
    "us": ["United States", "United States of America"],
}

# Two-letter codes the standard does not assign.
UNASSIGNED = {
    "cp": "Clipperton Island",
    "dg": "Diego Garcia",
    "eu": "Europe",
    "ic": "Canary Islands",
    "pc": "Pacific Community",
    "un": "United Nations",
    "xk": "Kosovo",
    "xx": "Unknown",
}

# Regions, organisations and subdivisions under longer codes.
LONGER = {
    "arab": "League of Arab States",
    "asean": "Association of Southeast Asian Nations",
    "cefta": "Central European Free Trade Agreement",
    "eac": "East African Community",
    "es-ct": "Catalonia",
    "es-ga": "Galicia",
    "es-pv": "Basque Country",
    "gb-eng": "England",
    "gb-nir": "Northern Ireland",
    "gb-sct": "Scotland",
    "gb-wls": "Wales",
    "sh-ac": "Ascension Island",
    "sh-hl": "Saint Helena",
    "sh-ta": "Tristan da Cunha",
}

EXPECTED_LINES = 281
EXPECTED_BYTES = 4408


def rows():
    countries = json.loads(ISO_CODES.read_text(encoding="utf-8"))["3166-1"]
    table = {}
    for country in countries:
        code = country["alpha_2"].lower()
        table[code] = [SHOWN_NAMES.get(code, SHORT_NAMES.get(code, country["name"]))]
    assert len(table) == 249, f"iso-codes lists {len(table)} countries, expected 249"
    for code in list(SHOWN_NAMES) + list(SHORT_NAMES) + list(TWO_NAMES):
        assert code in table, f"{code} is not an ISO 3166-1 code"
    table.update(TWO_NAMES)
    for code, name in list(UNASSIGNED.items()) + list(LONGER.items()):
        assert code not in table, f"{code} is already assigned"
        table[code] = [name]
    return table


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data" / "country_names.tsv"
    table = rows()
    text = b"".join(
        f"{code}\t{name}\r\n".encode("utf-8")
        for code in sorted(table, key=lambda c: c.encode("ascii"))
        for name in table[code]
    )
    lines = text.count(b"\r\n")
    assert (lines, len(text)) == (EXPECTED_LINES, EXPECTED_BYTES), f"{lines} lines, {len(text)} bytes"
    out.write_bytes(text)
    print(f"{out}: {lines} lines, {len(text)} bytes")


if __name__ == "__main__":
    main()
