"""Writes a zip whose bytes depend only on its contents and one date:
entries in the order given, each stamped with that date and plain file
permissions, whatever the files on disk say.

    zip_release.py OUTPUT EPOCH NAME=PATH..."""

import sys
import time
import zipfile


def main():
    output, epoch = sys.argv[1], int(sys.argv[2])
    # Zip dates start in 1980.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(output, "w") as archive:
        for pair in sys.argv[3:]:
            name, path = pair.split("=", 1)
            entry = zipfile.ZipInfo(name, date_time=stamp)
            entry.create_system = 3
            entry.external_attr = 0o100644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                archive.writestr(entry, f.read(), compresslevel=9)


if __name__ == "__main__":
    main()
