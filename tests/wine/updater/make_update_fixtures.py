#!/usr/bin/env python3
"""Signed update fixtures for the Windows update-road tests, made at build
time with throwaway minisign keys (the product's key is never involved).

usage: make_update_fixtures.py INSTALLER_EXE OUT_DIR

Writes OUT_DIR/fixtures.json: the trusted public key (base64 of the .pub
file), the bodies (zip files beside it) and their signatures (base64 of the
.minisig files) by name.
"""
import base64
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zipfile

MSI_MAGIC = bytes.fromhex("D0CF11E0A1B11AE1")


def make_key(folder):
    folder.mkdir()
    subprocess.run(["minisign", "-G", "-W", "-p", str(folder / "key.pub"), "-s", str(folder / "key.sec")],
                   check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    return folder


def sign(key, body_path, comment):
    signature = body_path.with_suffix(".minisig")
    subprocess.run(["minisign", "-S", "-s", str(key / "key.sec"), "-m", str(body_path), "-x", str(signature),
                    "-t", comment], check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    text = signature.read_bytes()
    signature.unlink()
    return base64.b64encode(text).decode()


def write_zip(path, entries):
    with zipfile.ZipFile(path, "w") as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def main():
    installer, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    bodies = {
        "setup": [("notes.txt", b"release notes"), ("Larkvault_1.0.11_x64-setup.exe", installer.read_bytes())],
        "package": [("Larkvault_1.0.11_x64_en-US.msi", MSI_MAGIC + b" package")],
        "escape": [("notes.txt", b"n"), ("../evil.exe", b"MZ evil")],
    }
    for name, entries in bodies.items():
        write_zip(out / (name + ".zip"), entries)

    with tempfile.TemporaryDirectory() as scratch:
        trusted = make_key(pathlib.Path(scratch) / "trusted")
        other = make_key(pathlib.Path(scratch) / "other")
        setup = out / "setup.zip"
        fixtures = {
            "pubkey": base64.b64encode((trusted / "key.pub").read_bytes()).decode(),
            "bodies": {name: name + ".zip" for name in bodies},
            "signatures": {
                "setup": sign(trusted, setup, "timestamp:1\tfile:setup.zip\tversion:1.0.11"),
                "setup by another key": sign(other, setup, "timestamp:1\tfile:setup.zip"),
                "setup signed for 1.0.12": sign(trusted, setup, "timestamp:1\tversion:1.0.12"),
                "package": sign(trusted, out / "package.zip", "timestamp:1\tfile:package.zip"),
                "escape": sign(trusted, out / "escape.zip", "timestamp:1\tfile:escape.zip"),
            },
        }
    (out / "fixtures.json").write_text(json.dumps(fixtures, indent=1))


if __name__ == "__main__":
    main()
