"""The sweep's digest worked out from the rules alone: every entry text of
up to four characters over the sweep's alphabet, mixed into the same
64-bit FNV-1a digest that the sweep program prints.

    sweep_reference.py [SWEEP_OUTPUT_LINE]   exits 1 when the digests differ"""

import itertools
import sys

from window_rules import window_texts

ALPHABET = "0123456789.+-eEdD \txa,M"
FNV_OFFSET = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3
MASK = (1 << 64) - 1


def mix(digest, data):
    for byte in data:
        digest = ((digest ^ byte) * FNV_PRIME) & MASK
    return digest


def main():
    digest, count = FNV_OFFSET, 0
    for length in range(5):
        for letters in itertools.product(ALPHABET, repeat=length):
            entry = "".join(letters)
            digest = mix(digest, entry.encode() + b"\0")
            texts = window_texts(entry)
            if texts is None:
                digest = mix(digest, b"refused\n")
            else:
                for text in texts:
                    digest = mix(digest, text.encode() + b"\0")
            count += 1
    line = "sweep: %d entry texts, digest %016x" % (count, digest)
    print("reference " + line)
    if len(sys.argv) > 1 and sys.argv[1].strip() != line:
        print("the sweep printed: " + sys.argv[1].strip())
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
