#include "link_test_support.h"
#include "protocol/frame_codec.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

using test::toHex;

struct LengthCase {
    std::size_t n;
    std::uint8_t l1, l2, l3;
};

TEST(ControlFrame, LengthBytesAndLengthCode) {
    const LengthCase cases[] = {
        {1, 0, 99, 99}, {2, 0, 99, 100}, {17, 0, 100, 98}, {323, 1, 99, 98}, {1433, 4, 107, 103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const auto frame = encodeControlFrame(Bytes(c.n, 'x'));
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->size(), c.n + 27);
        EXPECT_EQ((*frame)[12], c.l1);
        EXPECT_EQ((*frame)[13], c.l2);
        EXPECT_EQ((*frame)[14], c.l3);
        EXPECT_EQ(decodeLengthCode(c.l1, c.l2, c.l3), static_cast<int>(c.n) + 1781);
    }
}

TEST(ControlFrame, OneLetterGoldenBytes) {
    const auto frame = encodeControlFrame(asBytes("a"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(toHex(*frame), "413746333545393143303444"
                             "006363"
                             "61"
                             "443642324538413443334631");
}

TEST(ControlFrame, RefusesEmptyAndOversizedPayloads) {
    EXPECT_FALSE(encodeControlFrame({}));
    EXPECT_TRUE(encodeControlFrame(Bytes(1433, 'x')));
    EXPECT_FALSE(encodeControlFrame(Bytes(1434, 'x')));
    // A fan's report may fill the host's whole receive buffer.
    const Bytes report(maxReportPayload, 'i');
    EXPECT_FALSE(encodeControlFrame(report));
    ASSERT_TRUE(encodeControlFrame(report, maxReportPayload));
    EXPECT_EQ(encodeControlFrame(report, maxReportPayload)->size(), controlReceiveLimit);
    EXPECT_FALSE(encodeControlFrame(Bytes(maxReportPayload + 1, 'i'), maxReportPayload));
}

TEST(ControlFrame, ValidationRoundTrip) {
    for (std::size_t n : {1u, 2u, 17u, 100u, 323u, 1433u}) {
        Bytes payload(n);
        payload[0] = 'i';
        for (std::size_t i = 1; i < n; ++i) {
            payload[i] = static_cast<std::uint8_t>(i * 31);
        }
        const auto frame = validateControlFrame(*encodeControlFrame(payload));
        ASSERT_TRUE(frame) << n;
        EXPECT_EQ(frame->typeLetter, 'i');
        EXPECT_EQ(frame->data, Bytes(payload.begin() + 1, payload.end()));
    }
}

TEST(ControlFrame, ValidationRejects) {
    const Bytes good = *encodeControlFrame(asBytes("ab"));
    Bytes badStart = good;
    badStart[0] = 'B';
    Bytes badEnd = good;
    badEnd.back() = '0';
    Bytes badLength = good;
    badLength[14] = 101;
    const Bytes twoFrames = test::concat({good, good});
    const Bytes truncated(good.begin(), good.end() - 1);
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"greeting", Bytes(controlGreeting().begin(), controlGreeting().end())},
        {"wrong start marker", badStart},
        {"wrong end marker", badEnd},
        {"wrong length code", badLength},
        {"two frames in one read", twoFrames},
        {"truncated", truncated},
        {"too short", Bytes(26, 'A')},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(validateControlFrame(c.bytes)) << c.what;
    }
}

TEST(ControlFrame, EmptyPayloadPassesLengthButHasNoTypeLetter) {
    const Bytes frame = test::concat({asBytes(controlStartMarker), Bytes{0, 99, 98}, asBytes(endMarker)});
    ASSERT_EQ(frame.size(), 27u);
    EXPECT_EQ(decodeLengthCode(frame[12], frame[13], frame[14]), 27 + 1754);
    EXPECT_FALSE(validateControlFrame(frame));
}

TEST(UploadFrame, LengthBytes) {
    const LengthCase cases[] = {{1, 0, 106, 100}, {15, 1, 106, 99}, {16, 1, 106, 100},
                                {18, 1, 107, 99}, {5, 0, 107, 101}, {0, 0, 106, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const auto frame = encodeUploadFrame(Bytes(c.n, 'n'));
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->size(), c.n + 23);
        EXPECT_EQ((*frame)[8], c.l1);
        EXPECT_EQ((*frame)[9], c.l2);
        EXPECT_EQ((*frame)[10], c.l3);
        EXPECT_EQ(decodeUploadLengthCode(c.l1, c.l2, c.l3), static_cast<int>(c.n) + 417);
    }
    EXPECT_FALSE(encodeUploadFrame(Bytes(1438, 'n')));
}

TEST(UploadFrame, NameFrameGoldenBytes) {
    EXPECT_EQ(toHex(*encodeUploadFrame(asBytes("A.BIN"))), "4534413143374239"
                                                           "006B65"
                                                           "412E42494E"
                                                           "443642324538413443334631");
}

TEST(UploadFrame, ParseFromStream) {
    const Bytes frame = *encodeUploadFrame(asBytes("clip.BIN"));
    const Bytes stream = test::concat({frame, asBytes("raw file bytes")});
    for (std::size_t cut = 0; cut < frame.size(); ++cut) {
        const auto partial = parseUploadFrame(ByteView(stream).first(cut));
        EXPECT_EQ(partial.status, UploadFrameParse::Status::NeedMore) << cut;
    }
    const auto whole = parseUploadFrame(stream);
    ASSERT_EQ(whole.status, UploadFrameParse::Status::Frame);
    EXPECT_EQ(whole.consumed, frame.size());
    EXPECT_EQ(asText(whole.payload), "clip.BIN");

    Bytes badEnd = frame;
    badEnd.back() = 'x';
    EXPECT_EQ(parseUploadFrame(badEnd).status, UploadFrameParse::Status::Invalid);
    EXPECT_EQ(parseUploadFrame(asBytes("E4A1C7B0")).status, UploadFrameParse::Status::Invalid);
}

TEST(Greeting, EmptyReadsWithoutABufferNeedMore) {
    // A default span has a null data pointer; nothing may read through it.
    EXPECT_EQ(classifyGreeting(ByteView{}), GreetingKind::NeedMore);
    EXPECT_EQ(parseUploadFrame(ByteView{}).status, UploadFrameParse::Status::NeedMore);
}

TEST(Greeting, Bytes) {
    EXPECT_EQ(asText(controlGreeting()), "A7F35E91C04DD6B2E8A4C3F1");
    EXPECT_EQ(asText(uploadGreeting()), "E4A1C7B9D6B2E8A4C3F1");
}

TEST(Greeting, Classify) {
    struct Case {
        std::string bytes;
        GreetingKind kind;
    } cases[] = {
        {"", GreetingKind::NeedMore},
        {"A7F35E", GreetingKind::NeedMore},
        {"E4A1C7B9D6B2", GreetingKind::NeedMore},
        {"A7F35E91C04DD6B2E8A4C3F1", GreetingKind::Control},
        {"E4A1C7B9D6B2E8A4C3F1", GreetingKind::Upload},
        {"E4A1C7B9D6B2E8A4C3F1E4A1", GreetingKind::Upload},
        {"GET / HTTP/1.1", GreetingKind::Invalid},
        {"A7F35E91C04DD6B2E8A4C3F0", GreetingKind::Invalid},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyGreeting(asBytes(c.bytes)), c.kind) << c.bytes;
    }
}

} // namespace
} // namespace talveros
