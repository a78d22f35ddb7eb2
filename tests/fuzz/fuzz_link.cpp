// Feeds arbitrary bytes to everything that parses what a fan sends: the frame reassembler (with the
// input cut into reads at positions taken from the input itself), the list report, the Wi-Fi password
// report and the upload reply check.
#include "host/status_line.h"
#include "protocol/control_frame_reader.h"
#include "protocol/list_report.h"
#include "protocol/upload_reply.h"
#include "protocol/wifi_settings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talveros;
    const ByteView input(data, size);

    parseListReport(input);
    wifiPasswordFromReport(input, "864213579");
    parseWifiSettingsData(input);
    checkUploadReply(input);
    parseUploadFrame(input);
    classifyGreeting(input);
    validateControlFrame(input);

    ControlFrameReader reader;
    std::size_t pos = 0;
    std::size_t step = size > 0 ? data[0] % 64 + 1 : 1;
    while (pos < size) {
        const std::size_t n = std::min(step, size - pos);
        reader.feed(input.subspan(pos, n));
        pos += n;
        while (auto frame = reader.next()) {
            if (frame->typeLetter == listReportLetter) {
                if (auto report = parseListReport(frame->data)) {
                    statusLineText(*report);
                    encodeListReportData(*report);
                }
            }
        }
        if (reader.bufferedBytes() >= controlReceiveLimit) {
            std::abort(); // only a bounded tail of an incomplete frame may wait
        }
        step = step * 7 % 97 + 1;
    }
    return 0;
}
