"""--metadata no-location over every format that carries metadata, read back by exiftool.

Sources in JPEG, PNG (its XMP in iTXt, and also in tEXt and in zTXt, as some writers keep
it), WebP, TIFF, HEIC and AVIF, each tagged by exiftool with places, the creator's contact
details and identifiers, in EXIF, XMP (the standard schemas and a drone maker's) and IPTC,
beside what stays on purpose (date, camera, lens, exposure, copyright, artist, title). One
pixmerle-batch run for each of the six output formats, one exiftool -j read of every source
and output: no private value may be left in any output, and every kept tag must be there,
with its value, wherever the output's format carries its block.

usage: no_location_against_exiftool.py PIXMERLE_BATCH FIXTURES_DIR
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

# Each private value is unique, so that finding it anywhere in an output, under any tag
# name, is a failure.
PRIVATE = {
    "GPS:GPSLatitude": 47.1234, "GPS:GPSLongitude": 8.5678, "ExifIFD:ImageUniqueID": "uid-9f3",
    "ExifIFD:SerialNumber": "body-sn-41", "ExifIFD:LensSerialNumber": "lens-sn-42",
    "ExifIFD:OwnerName": "owner-name-43",
    "XMP-exif:GPSLatitude": 47.2345, "XMP-exif:GPSLongitude": 8.6789,
    "XMP-drone-dji:GPSLatitude": 47.3456, "XMP-drone-dji:GPSLongitude": 8.7891,
    "XMP-drone-dji:AbsoluteAltitude": 432.5, "XMP-xmpDM:ShotLocation": "shot-place-44",
    "XMP-photoshop:City": "ps-city-45", "XMP-photoshop:State": "ps-state-46",
    "XMP-photoshop:Country": "ps-country-47", "XMP-iptcCore:Location": "core-place-48",
    "XMP-iptcCore:CountryCode": "core-cc-49", "XMP-iptcCore:CreatorCity": "creator-city-50",
    "XMP-iptcCore:CreatorAddress": "creator-street-51",
    "XMP-iptcCore:CreatorWorkEmail": "creator@mail-52",
    "XMP-iptcCore:CreatorWorkTelephone": "creator-phone-53",
    "XMP-iptcExt:LocationCreatedCity": "created-city-54",
    "XMP-iptcExt:LocationShownSublocation": "shown-place-55",
    "XMP-exif:ImageUniqueID": "xmp-uid-56", "XMP-aux:SerialNumber": "aux-sn-57",
    "IPTC:City": "iptc-city-58", "IPTC:Sub-location": "iptc-place-59",
    "IPTC:Province-State": "iptc-state-60", "IPTC:Country-PrimaryLocationName": "iptc-ctry-61",
}
KEPT = {
    "ExifIFD:DateTimeOriginal": "2024:07:01 10:20:30", "IFD0:Make": "Canon",
    "IFD0:Model": "EOS R5", "ExifIFD:LensModel": "RF24-105mm F4 L", "ExifIFD:ExposureTime": 0.004,
    "ExifIFD:FNumber": 5.6, "IFD0:Copyright": "(c) Jane Doe", "IFD0:Artist": "Jane Doe",
    "XMP-dc:Title": "Holiday", "XMP-dc:Creator": "Jane Doe", "XMP-dc:Rights": "(c) Jane Doe",
    "XMP-xmpRights:Owner": "Jane Doe", "XMP-photoshop:DateCreated": "2024:07:01 10:20:30",
    "XMP-exifEX:LensModel": "RF24-105mm F4 L",
    "IPTC:ObjectName": "Holiday", "IPTC:By-line": "Jane Doe",
    "IPTC:CopyrightNotice": "(c) Jane Doe",
}
# The blocks each output format carries, by exiftool's group names.
CARRIED = {
    "jpg": ("EXIF", "XMP", "IPTC"), "png": ("EXIF", "XMP", "IPTC"), "webp": ("EXIF", "XMP"),
    "tif": ("EXIF", "XMP", "IPTC"), "heic": ("EXIF", "XMP"), "avif": ("EXIF", "XMP"),
}
SOURCES = {  # name in the run: fixture
    "jpeg.jpg": "metadata/tagged.jpg", "png.png": "metadata/tagged.png",
    "webp.webp": "metadata/tagged.webp", "tiff.tif": "metadata/tagged.tif",
    "heic.heic": "metadata/tagged.heic", "avif.avif": "decoders/plain.avif",
}


def block_of(tag):
    group = tag.split(":")[0]
    return "XMP" if group.startswith("XMP") else "IPTC" if group == "IPTC" else "EXIF"


def chunks(data):
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        yield data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def with_xmp_in(png, kind):
    """The PNG with its iTXt XMP packet moved into a tEXt or zTXt chunk."""
    with open(png, "rb") as f:
        data = f.read()
    out = data[:8]
    for chunk_kind, body in chunks(data):
        if chunk_kind == b"iTXt" and body.startswith(b"XML:com.adobe.xmp\0"):
            fields = body[len(b"XML:com.adobe.xmp\0"):]
            compressed, rest = fields[0], fields[2:]
            rest = rest.split(b"\0", 2)[2]  # after the language and translated keyword
            packet = zlib.decompress(rest) if compressed else rest
            body = b"XML:com.adobe.xmp\0" + (
                packet if kind == b"tEXt" else b"\0" + zlib.compress(packet))
            chunk_kind = kind
        out += chunk(chunk_kind, body)
    return out


def main(program, fixtures):
    with tempfile.TemporaryDirectory() as scratch:
        src = os.path.join(scratch, "src")
        os.mkdir(src)
        for name, fixture in SOURCES.items():
            shutil.copy(os.path.join(fixtures, fixture), os.path.join(src, name))
        subprocess.run(["exiftool", "-q", "-q", "-overwrite_original", "-n",
                        *(f"-{tag}={value}" for tag, value in {**PRIVATE, **KEPT}.items()),
                        "-GPS:GPSLatitudeRef=N", "-GPS:GPSLongitudeRef=E",
                        *(os.path.join(src, name) for name in SOURCES)], check=True)
        for kind in (b"tEXt", b"zTXt"):
            with open(os.path.join(src, f"png-{kind.decode()}.png"), "wb") as f:
                f.write(with_xmp_in(os.path.join(src, "png.png"), kind))
        sources = sorted(os.listdir(src))

        outputs = []
        for extension in CARRIED:
            out = os.path.join(scratch, extension)
            subprocess.run([program, "--percent", "50", "--quiet", "--metadata", "no-location",
                            "--format", extension, "--output", out, src], check=True,
                           stdout=subprocess.DEVNULL)
            outputs += [(extension, source,
                         os.path.join(out, "src", os.path.splitext(source)[0] + "." + extension))
                        for source in sources]
        read = subprocess.run(
            ["exiftool", "-j", "-G1", "-n", *(os.path.join(src, s) for s in sources),
             *(path for _, _, path in outputs)], check=True, capture_output=True, text=True)
        tags = {os.path.realpath(entry["SourceFile"]): entry for entry in json.loads(read.stdout)}

        failures = []
        for source in sources:
            held = tags[os.path.realpath(os.path.join(src, source))]
            for tag in ("XMP-drone-dji:GPSLatitude", "XMP-iptcCore:CreatorCity", "XMP-dc:Title"):
                if tag not in held:
                    failures.append(f"source {source} lacks {tag}: the test tags nothing")
        for extension, source, path in outputs:
            found = tags[os.path.realpath(path)]
            held = tags[os.path.realpath(os.path.join(src, source))]
            text = json.dumps(found)
            for tag, value in PRIVATE.items():
                if json.dumps(value) in text or str(value) in text:
                    failures.append(f"{source} to {extension}: {tag} ({value}) is still there")
            for tag, value in KEPT.items():
                if tag in held and block_of(tag) in CARRIED[extension] and found.get(tag) != value:
                    failures.append(f"{source} to {extension}: {tag} is {found.get(tag)!r}, "
                                    f"not {value!r}")
        for failure in failures:
            print(failure)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
