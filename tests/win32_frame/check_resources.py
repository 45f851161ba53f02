#!/usr/bin/env python3
"""Reads the compiled Windows resources back and checks them.

  check_resources.py WINDRES RESOURCES ICON_FILE FILE_NAME

windres turns RESOURCES (the resource object of the Windows build, or the executable itself)
back into a .res file, whose entries are read here: the manifest (assembly identity,
administrator rights, no UI access, the reason given), the version block (the executable's file
name FILE_NAME and its stem as internal name, version 0.1.0.0) and icon group 1 with its ten
images, byte for byte those of the icon file.
"""
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ICON_SIZES = [16, 20, 24, 32, 40, 48, 64, 96, 128, 256]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def read_id(data, pos):
    """A resource type or name: an ordinal (0xFFFF, id) or a NUL-terminated UTF-16 string."""
    if struct.unpack_from("<H", data, pos)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def read_res(data):
    entries = {}
    pos = 0
    while pos < len(data):
        size, header_size = struct.unpack_from("<II", data, pos)
        kind, p = read_id(data, pos + 8)
        name, p = read_id(data, p)
        body = pos + header_size
        if size:
            entries[(kind, name)] = data[body:body + size]
        pos = (body + size + 3) & ~3
    return entries


def check_manifest(text):
    ns = {"a1": "urn:schemas-microsoft-com:asm.v1", "a3": "urn:schemas-microsoft-com:asm.v3"}
    root = ET.fromstring(text)
    identity = root.find("a1:assemblyIdentity", ns)
    check(identity is not None and identity.get("name") == "com.OstrelVPN.ostrel", "assembly identity name")
    level = root.find("a3:trustInfo/a3:security/a3:requestedPrivileges/a3:requestedExecutionLevel", ns)
    check(level is not None and level.get("level") == "requireAdministrator", "requireAdministrator")
    check(level is not None and level.get("uiAccess") == "false", "uiAccess false")
    check(b"privileged" in text and b"<!--" in text, "the manifest's comment gives the reason")


def version_strings(block):
    """Every String of a StringFileInfo, as {key: value}."""
    strings = {}

    def walk(pos, end):
        while pos < end:
            length, value_length, kind = struct.unpack_from("<HHH", block, pos)
            key_end = pos + 6
            while struct.unpack_from("<H", block, key_end)[0] != 0:
                key_end += 2
            key = block[pos + 6:key_end].decode("utf-16-le")
            value_pos = (key_end + 2 + 3) & ~3
            if key in ("StringFileInfo", "VarFileInfo") or (len(key) == 8 and kind == 1 and value_length == 0):
                walk(value_pos, pos + length)
            elif kind == 1 and value_length:
                strings[key] = block[value_pos:value_pos + 2 * value_length].decode("utf-16-le").rstrip("\0")
            pos = (pos + length + 3) & ~3

    length, value_length, _ = struct.unpack_from("<HHH", block, 0)
    fixed = 40  # after the key "VS_VERSION_INFO", NUL and padding
    check(block[6:36].decode("utf-16-le") == "VS_VERSION_INFO", "version block key")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", block, fixed)
    check(signature == 0xFEEF04BD, "fixed file info signature")
    check((file_ms, file_ls) == (0x00000001, 0x00000000), f"file version {file_ms:#x} {file_ls:#x}")
    check((product_ms, product_ls) == (0x00000001, 0x00000000), "product version")
    walk((fixed + value_length + 3) & ~3, length)
    return strings


def icon_file_images(data):
    count = struct.unpack_from("<HHH", data, 0)[2]
    images = []
    for i in range(count):
        _, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        images.append(data[offset:offset + size])
    return images


def check_icons(entries, icon_file):
    group = entries.get((RT_GROUP_ICON, 1))
    check(group is not None, "icon group 1")
    if group is None:
        return
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    check(kind == 1 and count == len(ICON_SIZES), f"icon group of {count} images")
    expected_images = icon_file_images(icon_file)
    for i in range(count):
        width, height, _, _, planes, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        side = ICON_SIZES[i] if i < len(ICON_SIZES) else -1
        check((width or 256, height or 256) == (side, side), f"image {i}: {width} x {height}")
        check(bits == 32 and planes == 1, f"image {i}: {bits} bits per pixel")
        image = entries.get((RT_ICON, icon_id), b"")
        check(len(image) == size, f"image {i}: size")
        check(i < len(expected_images) and image == expected_images[i], f"image {i}: bytes of the icon file")
        if side == 256:
            check(image.startswith(b"\x89PNG\r\n\x1a\n"), "the 256-pixel image is PNG")
        else:
            header = struct.unpack_from("<IiiHH", image, 0)
            check(header == (40, side, 2 * side, 1, 32), f"image {i}: bitmap header {header}")


def main():
    windres, obj, icon, file_name = sys.argv[1], sys.argv[2], Path(sys.argv[3]), sys.argv[4]
    with tempfile.TemporaryDirectory() as scratch:
        res = Path(scratch) / "resources.res"
        subprocess.run([windres, "-i", obj, "-O", "res", "-o", str(res)], check=True)
        entries = read_res(res.read_bytes())
    manifest = entries.get((RT_MANIFEST, 1))
    check(manifest is not None, "manifest resource 1")
    if manifest is not None:
        check_manifest(manifest)
    version = entries.get((RT_VERSION, 1))
    check(version is not None, "version block")
    if version is not None:
        strings = version_strings(version)
        check(strings.get("OriginalFilename") == file_name,
              f"file name {strings.get('OriginalFilename')}, the executable is {file_name}")
        check(strings.get("InternalName") == Path(file_name).stem, f"internal name {strings.get('InternalName')}")
        check(strings.get("FileVersion") == "0.1.0.0", f"file version text {strings.get('FileVersion')}")
    check_icons(entries, icon.read_bytes())
    for f in failures:
        print("FAILED:", f)
    print("resources checked:", "failed" if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
