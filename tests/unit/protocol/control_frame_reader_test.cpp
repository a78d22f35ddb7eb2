#include "link_test_support.h"
#include "protocol/control_frame_reader.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

using test::concat;

Bytes frameOf(std::string_view payload) {
    return *encodeControlFrame(asBytes(payload));
}

// Feeds `stream` in reads of `readSize` bytes and collects every payload (letter + data) handed out.
std::vector<std::string> readAll(ByteView stream, std::size_t readSize) {
    ControlFrameReader reader;
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < stream.size(); pos += readSize) {
        reader.feed(stream.subspan(pos, std::min(readSize, stream.size() - pos)));
        while (auto frame = reader.next()) {
            out.push_back(std::string(1, static_cast<char>(frame->typeLetter)) + asText(frame->data));
        }
    }
    return out;
}

TEST(ControlFrameReader, OneFramePerRead) {
    EXPECT_EQ(readAll(frameOf("ihello"), 1000), std::vector<std::string>{"ihello"});
}

TEST(ControlFrameReader, TwoFramesInOneReadAreBothDelivered) {
    const Bytes stream = concat({frameOf("ione"), frameOf("rtwo")});
    EXPECT_EQ(readAll(stream, stream.size()), (std::vector<std::string>{"ione", "rtwo"}));
}

TEST(ControlFrameReader, FrameSplitOverReadsIsJoined) {
    const Bytes stream = concat({frameOf("isplit over many reads"), frameOf("ib")});
    for (std::size_t readSize : {1u, 2u, 5u, 11u, 12u, 13u, 27u}) {
        EXPECT_EQ(readAll(stream, readSize), (std::vector<std::string>{"isplit over many reads", "ib"}))
            << readSize;
    }
}

TEST(ControlFrameReader, GarbageAndGreetingsAreSkipped) {
    const Bytes stream = concat({asBytes("noise A7F3 more noise"), controlGreeting(), frameOf("ifirst"),
                                 asBytes("\x01\x02\xff garbage A7F35E91C04"), frameOf("isecond")});
    for (std::size_t readSize : {1u, 3u, 4096u}) {
        EXPECT_EQ(readAll(stream, readSize), (std::vector<std::string>{"ifirst", "isecond"})) << readSize;
    }
}

TEST(ControlFrameReader, OversizedClaimIsDroppedAndNextFrameFound) {
    Bytes oversized = frameOf("ix");
    oversized[12] = 100; // claims far more than 4096 bytes
    const Bytes stream = concat({oversized, frameOf("iafter")});
    EXPECT_EQ(readAll(stream, 7), std::vector<std::string>{"iafter"});
}

TEST(ControlFrameReader, WrongEndMarkerResynchronisesInsideBufferedBytes) {
    // The first frame claims 100 payload bytes but its end is not where the length says: the reader
    // must not lose the real frames that arrived meanwhile.
    Bytes broken = concat({asBytes(controlStartMarker), asBytes("\x00\x64\x65"), asBytes("i")});
    const Bytes stream =
        concat({broken, frameOf("ione"), frameOf("itwo"), Bytes(200, 'z'), frameOf("ithree")});
    EXPECT_EQ(readAll(stream, 4096), (std::vector<std::string>{"ione", "itwo", "ithree"}));
}

TEST(ControlFrameReader, EmptyPayloadFrameIsIgnored) {
    Bytes empty = concat({asBytes(controlStartMarker), Bytes{0, 99, 98}, asBytes(endMarker)});
    const Bytes stream = concat({empty, frameOf("iok")});
    EXPECT_EQ(readAll(stream, 3), std::vector<std::string>{"iok"});
}

// A 4096-byte frame, the largest a host accepts (hosts send at most 1460, fans report up to 4096).
Bytes largestFrame() {
    return concat({asBytes(controlStartMarker), Bytes{12, 110, 104}, asBytes("i"), Bytes(4068, 'n'),
                   asBytes(endMarker)});
}

TEST(ControlFrameReader, TakesTheLargestFrame) {
    const Bytes frame = largestFrame();
    ASSERT_EQ(frame.size(), controlReceiveLimit);
    ASSERT_TRUE(validateControlFrame(frame));
    EXPECT_EQ(readAll(frame, 1000).size(), 1u);
}

TEST(ControlFrameReader, HoldsAtMostOneIncompleteFrame) {
    ControlFrameReader reader;
    Bytes big = largestFrame();
    big.pop_back();
    reader.feed(big);
    EXPECT_FALSE(reader.next());
    EXPECT_LT(reader.bufferedBytes(), controlReceiveLimit);
    reader.feed(Bytes(100000, 'q'));
    EXPECT_FALSE(reader.next());
    EXPECT_LT(reader.bufferedBytes(), controlStartMarker.size());
}

} // namespace
} // namespace talveros
