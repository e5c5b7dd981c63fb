// Every entry text of up to four characters over the characters the number
// grammar cares about, and a few it does not, through the whole
// calculation. Prints how many texts it ran and a digest of every result,
// so the host and the 32-bit Windows build can be shown to agree byte for
// byte:
//   sweep [EXPECTED_DIGEST]   exits 1 when the digest differs
//   sweep --list              one line per text instead: the text in hex,
//                             then its two value texts or "refused"
#include "calc/diplexer.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace {

const char ALPHABET[] = "0123456789.+-eEdD \txa,M";
const int ALPHABET_SIZE = sizeof ALPHABET - 1;
const int MAX_LENGTH = 4;
const uint64_t FNV_OFFSET = 0xCBF29CE484222325ull;
const uint64_t FNV_PRIME = 0x100000001B3ull;

uint64_t Mix(uint64_t digest, const char *text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        digest = (digest ^ (unsigned char)text[i]) * FNV_PRIME;
    return digest;
}

bool Listing = false;

void ListResult(const char *entry, const char *inductance, const char *capacitance)
{
    for (const char *p = entry; *p; ++p)
        printf("%02x", (unsigned char)*p);
    if (capacitance != NULL)
        printf("\t%s\t%s\n", inductance, capacitance);
    else
        printf("\t%s\n", inductance);
}

uint64_t MixResult(uint64_t digest, const char *entry)
{
    double f = ParseFrequencyText(entry);
    digest = Mix(digest, entry, strlen(entry) + 1);
    if (!IsFrequencyAccepted(f)) {
        if (Listing)
            ListResult(entry, "refused", NULL);
        return Mix(digest, "refused\n", 8);
    }
    char inductance[VALUE_TEXT_CAPACITY];
    char capacitance[VALUE_TEXT_CAPACITY];
    FormatDiplexerValues(f, inductance, capacitance);
    if (Listing)
        ListResult(entry, inductance, capacitance);
    digest = Mix(digest, inductance, strlen(inductance) + 1);
    return Mix(digest, capacitance, strlen(capacitance) + 1);
}

}  // namespace

int main(int argc, char **argv)
{
    Listing = argc > 1 && strcmp(argv[1], "--list") == 0;
    uint64_t digest = FNV_OFFSET;
    long count = 0;
    for (int length = 0; length <= MAX_LENGTH; ++length) {
        int index[MAX_LENGTH] = {0};
        for (;;) {
            char entry[MAX_LENGTH + 1];
            for (int i = 0; i < length; ++i)
                entry[i] = ALPHABET[index[i]];
            entry[length] = '\0';
            digest = MixResult(digest, entry);
            ++count;
            int i = length - 1;
            while (i >= 0 && ++index[i] == ALPHABET_SIZE)
                index[i--] = 0;
            if (i < 0)
                break;
        }
    }
    char text[17];
    snprintf(text, sizeof text, "%08lx%08lx", (unsigned long)(digest >> 32), (unsigned long)(digest & 0xFFFFFFFFu));
    if (Listing)
        return 0;
    printf("sweep: %ld entry texts, digest %s\n", count, text);
    if (argc > 1 && strcmp(argv[1], text) != 0) {
        printf("sweep: expected digest %s\n", argv[1]);
        return 1;
    }
    return 0;
}
