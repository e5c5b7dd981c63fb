// The growing text and the buffered sink: what each holds and what is
// passed on, piece by piece, with the sizes worked out by hand.
#include "num/buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Collect(void *context, const char *text, size_t length)
{
    ((std::vector<std::string> *)context)->push_back(std::string(text, length));
}

}  // namespace

TEST(GrowingText, HoldsEveryPieceAndItsTerminator)
{
    GrowingText text;
    StartGrowingText(&text);
    EXPECT_EQ(text.text, nullptr);
    TextSink sink = GrowingTextSink(&text);
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        std::string piece(i % 7 + 1, (char)('a' + i % 26));
        WriteText(&sink, piece.c_str());
        expected += piece;
    }
    ASSERT_FALSE(text.failed);
    EXPECT_EQ(text.length, expected.size());
    EXPECT_EQ(std::string(text.text), expected);
    // Doubled as it grows: the room is less than twice what it holds.
    EXPECT_LT(text.capacity, 2 * (expected.size() + 1));
    size_t capacity = text.capacity;
    ClearGrowingText(&text);
    EXPECT_EQ(std::string(text.text), "");
    EXPECT_EQ(text.capacity, capacity);
    EXPECT_TRUE(AppendGrowing(&text, "14", 2));
    EXPECT_EQ(std::string(text.text), "14");
    FreeGrowingText(&text);
    EXPECT_EQ(text.text, nullptr);
}

TEST(BufferedSink, PassesWholeBuffersOnAndLargePiecesStraight)
{
    std::vector<std::string> passed;
    char buffer[8];
    BufferedSink buffered;
    StartBufferedSink(&buffered, buffer, sizeof buffer, Collect, &passed);
    TextSink sink = BufferedTextSink(&buffered);
    WriteText(&sink, "abc");
    WriteText(&sink, "defg");
    EXPECT_TRUE(passed.empty());
    // The next would not fit: what is gathered goes first.
    WriteText(&sink, "hi");
    EXPECT_EQ(passed, (std::vector<std::string>{"abcdefg"}));
    // As large as the buffer: after what is gathered, straight on.
    WriteText(&sink, "12345678");
    EXPECT_EQ(passed, (std::vector<std::string>{"abcdefg", "hi", "12345678"}));
    WriteText(&sink, "");
    WriteText(&sink, "xyz");
    FlushBufferedSink(&buffered);
    FlushBufferedSink(&buffered);
    EXPECT_EQ(passed, (std::vector<std::string>{"abcdefg", "hi", "12345678", "xyz"}));
}

TEST(BufferedSink, WithoutABufferEveryPiecePassesOn)
{
    std::vector<std::string> passed;
    BufferedSink buffered;
    StartBufferedSink(&buffered, NULL, 65536, Collect, &passed);
    TextSink sink = BufferedTextSink(&buffered);
    WriteText(&sink, "a");
    WriteText(&sink, "");
    WriteText(&sink, "bc");
    FlushBufferedSink(&buffered);
    EXPECT_EQ(passed, (std::vector<std::string>{"a", "bc"}));
}
