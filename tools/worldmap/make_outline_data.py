#!/usr/bin/env python3
"""Writes data/world_rings.bin, the built-in land and country outlines of the world map.

Source: the countries at 1:50m of the npm package world-atlas (TopoJSON derived from Natural
Earth, ISC licence), fetched with `npm pack` into a temporary folder that is removed afterwards.

Output, little-endian: u32 ring count, then per ring a u16 point count and that many
(f32 longitude, f32 latitude) pairs in degrees. Every ring is closed (its first point repeated
as its last), has at least 4 points and reaches north of 56 S; rings wholly south of it are
dropped. Rings come in the order of the package's countries, outer ring first.

Usage: tools/worldmap/make_outline_data.py [--package-dir DIR] [--out data/world_rings.bin]
"""

import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile

PACKAGE = "world-atlas@2.0.2"
SOUTH_LIMIT = -56.0
MAX_POINTS = 0xFFFF


def fetch_package(workdir):
    """npm pack downloads the published tarball only; nothing is installed or run."""
    subprocess.run(["npm", "pack", PACKAGE, "--silent"], cwd=workdir, check=True,
                   stdout=subprocess.DEVNULL)
    tarballs = [f for f in os.listdir(workdir) if f.endswith(".tgz")]
    if len(tarballs) != 1:
        sys.exit("npm pack gave no single tarball")
    with tarfile.open(os.path.join(workdir, tarballs[0])) as tar:
        if hasattr(tarfile, "data_filter"):
            tar.extractall(workdir, filter="data")
        else:
            tar.extractall(workdir)
    return os.path.join(workdir, "package")


def decode_arcs(topology):
    """Quantised, delta-encoded arcs to absolute longitude and latitude."""
    (kx, ky), (dx, dy) = topology["transform"]["scale"], topology["transform"]["translate"]
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for qx, qy in arc:
            x += qx
            y += qy
            points.append((x * kx + dx, y * ky + dy))
        arcs.append(points)
    return arcs


def ring_points(arcs, indices):
    """Joins a ring's arcs; an index ~i walks arc i backwards. Shared end points appear once."""
    points = []
    for index in indices:
        arc = arcs[index] if index >= 0 else list(reversed(arcs[~index]))
        points.extend(arc if not points else arc[1:])
    return points


def country_rings(topology):
    arcs = decode_arcs(topology)
    for geometry in topology["objects"]["countries"]["geometries"]:
        if geometry["type"] == "Polygon":
            polygons = [geometry["arcs"]]
        elif geometry["type"] == "MultiPolygon":
            polygons = geometry["arcs"]
        else:
            continue
        for polygon in polygons:
            for ring in polygon:
                yield ring_points(arcs, ring)


def crosses_antimeridian(ring):
    return any(abs(a[0] - b[0]) > 180 for a, b in zip(ring, ring[1:]))


def clip_half_plane(ring, keep, cut):
    """Sutherland-Hodgman against one vertical line: keep(lon) says which side stays."""
    out = []
    for i, current in enumerate(ring):
        previous = ring[i - 1]
        if keep(current[0]) != keep(previous[0]):
            t = (cut - previous[0]) / (current[0] - previous[0])
            out.append((cut, previous[1] + t * (current[1] - previous[1])))
        if keep(current[0]):
            out.append(current)
    return out


def area(ring):
    return 0.5 * sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(ring, ring[1:] + ring[:1]))


def split_at_antimeridian(ring):
    """A ring that steps across 180 degrees would be drawn as a band across the whole flat map:
    unwrap it east of 180, then cut it there into a western and an eastern part."""
    if not crosses_antimeridian(ring):
        return [ring]
    unwrapped = [(lon + 360 if lon < 0 else lon, lat) for lon, lat in ring[:-1]]
    west = clip_half_plane(unwrapped, lambda lon: lon <= 180, 180.0)
    east = [(lon - 360, lat) for lon, lat in clip_half_plane(unwrapped, lambda lon: lon >= 180, 180.0)]
    return [part + part[:1] for part in (west, east) if len(part) >= 3 and abs(area(part)) > 1e-9]


def usable(ring):
    return ring and max(lat for _, lat in ring) >= SOUTH_LIMIT


def closed(ring):
    ring = [(float(lon), float(lat)) for lon, lat in ring]
    if ring[0] != ring[-1]:
        ring.append(ring[0])
    return ring


def encode(rings):
    out = bytearray(struct.pack("<I", len(rings)))
    for ring in rings:
        out += struct.pack("<H", len(ring))
        for lon, lat in ring:
            out += struct.pack("<ff", lon, lat)
    return bytes(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--package-dir", help="an unpacked world-atlas package (else fetched with npm)")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "..", "data",
                                                      "world_rings.bin"))
    args = parser.parse_args()

    workdir = None
    package_dir = args.package_dir
    if package_dir is None:
        workdir = tempfile.mkdtemp(prefix="world-atlas-")
        package_dir = fetch_package(workdir)
    try:
        with open(os.path.join(package_dir, "countries-50m.json"), encoding="utf-8") as f:
            topology = json.load(f)
        rings = [closed(r) for r in country_rings(topology) if usable(r)]
        rings = [part for r in rings for part in split_at_antimeridian(r) if usable(part)]
        rings = [r for r in rings if len(r) >= 4]
        if any(len(r) > MAX_POINTS for r in rings):
            sys.exit("a ring has more points than its 16-bit count can hold")
        data = encode(rings)
        with open(args.out, "wb") as f:
            f.write(data)
        print(f"{len(rings)} rings, {sum(len(r) for r in rings)} points, {len(data)} bytes -> {args.out}")
    finally:
        if workdir is not None:
            shutil.rmtree(workdir)


if __name__ == "__main__":
    main()
