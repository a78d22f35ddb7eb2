#include "protocol/control_frame_reader.h"
#include "sim/send_shaper.h"

#include <gtest/gtest.h>

namespace talveros::sim {
namespace {

Bytes concatenated(const std::vector<Send>& sends) {
    Bytes all;
    for (const auto& send : sends) {
        all.insert(all.end(), send.bytes.begin(), send.bytes.end());
    }
    return all;
}

TEST(SendShaper, ShapesSendsAsEachFaultSaysWhileTheFramesStayReadable) {
    const std::vector<Bytes> frames = {*encodeControlFrame(asBytes("i0123456789abcdef0")),
                                       *encodeControlFrame(asBytes("i0123456789abcdef1")),
                                       *encodeControlFrame(asBytes("rsecret"))};
    struct Case {
        std::string fault;
        bool control;
        std::size_t sends;
        std::size_t pauses;
        bool sameBytes; // the sends carry exactly the frames, nothing added
    };
    const Case cases[] = {
        {"", true, 3, 0, true},         {"split", true, 6, 3, true},     {"coalesce", true, 2, 0, true},
        {"garbage", true, 3, 0, false}, {"coalesce", false, 3, 0, true}, {"garbage", false, 3, 0, true},
        {"split", false, 6, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault + (c.control ? " on control" : " on upload"));
        Faults faults;
        if (!c.fault.empty()) {
            ASSERT_TRUE(addFault(faults, c.fault));
        }
        SendShaper shaper(faults);
        const auto sends = shaper.shape(frames, c.control);
        EXPECT_EQ(sends.size(), c.sends);
        EXPECT_EQ(std::count_if(sends.begin(), sends.end(), [](const Send& s) { return s.pauseAfter; }),
                  static_cast<long>(c.pauses));
        const Bytes all = concatenated(sends);
        Bytes plain;
        for (const auto& f : frames) {
            plain.insert(plain.end(), f.begin(), f.end());
        }
        EXPECT_EQ(all == plain, c.sameBytes);
        ControlFrameReader reader;
        reader.feed(all);
        for (const auto& f : frames) {
            const auto got = reader.next();
            ASSERT_TRUE(got);
            EXPECT_EQ(*encodeControlFrame([&] {
                Bytes p{got->typeLetter};
                p.insert(p.end(), got->data.begin(), got->data.end());
                return p;
            }()),
                      f);
        }
    }
}

} // namespace
} // namespace talveros::sim
