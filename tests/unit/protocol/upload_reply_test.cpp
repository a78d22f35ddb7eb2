#include "link_test_support.h"
#include "protocol/upload_reply.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(UploadReply, GoldenBytes) {
    EXPECT_EQ(test::toHex(encodeUploadReply(0x80, 0)), "4534413143374239"
                                                       "006B65"
                                                       "8000000000"
                                                       "443642324538413443334631");
}

TEST(UploadReply, Check) {
    const Bytes ok = encodeUploadReply(0, 0);
    Bytes wrongStart = ok;
    wrongStart[0] = 'F';
    Bytes wrongEnd = ok;
    wrongEnd[27] = 'x';
    Bytes wrongLength = ok;
    wrongLength[10] = 0x66;
    Bytes longer = ok;
    longer.push_back(0);
    // Other length bytes with the same sum pass, as the fan's check allows them.
    Bytes sameSum = ok;
    sameSum[9] = 107;
    sameSum[10] = 101;
    struct Case {
        const char* what;
        Bytes reply;
        std::uint8_t result;
        std::optional<bool> audio;
    } cases[] = {
        {"accepted", ok, 0, std::nullopt},
        {"sd card error", encodeUploadReply(0, 1), 1, std::nullopt},
        {"other device uploading", encodeUploadReply(0, 2), 2, std::nullopt},
        {"refused", encodeUploadReply(0, 4), 4, std::nullopt},
        {"code passed through", encodeUploadReply(0, 77), 77, std::nullopt},
        {"code 253 passed through", encodeUploadReply(0, 253), 253, std::nullopt},
        {"takes audio", encodeUploadReply(0x80, 9), 0, true},
        {"state without audio", encodeUploadReply(0x01, 9), 0, false},
        {"busy", encodeUploadReply(0x40, 0), 127, false},
        {"busy with audio", encodeUploadReply(0xC0, 0), 127, true},
        {"27 bytes", Bytes(ok.begin(), ok.end() - 1), 255, std::nullopt},
        {"29 bytes", longer, 255, std::nullopt},
        {"wrong start marker", wrongStart, 255, std::nullopt},
        {"wrong end marker", wrongEnd, 255, std::nullopt},
        {"wrong length code", wrongLength, 255, std::nullopt},
        {"same length sum", sameSum, 0, std::nullopt},
        {"nothing", {}, 255, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto check = checkUploadReply(c.reply);
        EXPECT_EQ(check.result, c.result) << c.what;
        EXPECT_EQ(check.deviceTakesAudio, c.audio) << c.what;
    }
}

} // namespace
} // namespace talveros
