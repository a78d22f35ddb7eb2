#pragma once
// The batch the user drives: the files of one choice, each handed to uploadOneFile in turn until
// one fails, and the one message that closes the batch.
#include "host/upload_state.h"
#include "upload/upload_exchange.h"
#include "upload/upload_ports.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talveros {

struct UploadBatchOutcome {
    enum class End { NotConnected, NothingChosen, Stopped, AllUploaded };
    End end = End::NothingChosen;
    std::uint8_t result = 0; // the upload result of the file that stopped the batch (Stopped only)
    // The batch's files (full paths, in order) once chosen; the first filesUploaded are on the card.
    std::vector<std::string> files;
    std::size_t filesUploaded = 0;
    // Stopped: the file's video went whole and its sound companion failed with this result (the
    // device's own code when it refused it).
    std::optional<std::uint8_t> companionResult;

    bool allUploaded() const { return end == End::AllUploaded; }
};

// Runs one batch: `uploading` is set by whoever started it and is cleared here before the closing
// message is shown (through ui.batchEnded once the files have started to go, else ui.message; both
// block until dismissed). A cancel request left over from an earlier batch is discarded when the
// batch starts. An empty .BIN among the files stops the batch (252) before anything is sent; one
// that is no whole number of frames of the fan's model (`deviceType`, asked before each file) is
// warned about through ui.warning and sent.
UploadBatchOutcome runUploadBatch(UploadExchange& exchange, UploadState& state, UploadUi& ui,
                                  const std::string& host, int port, const std::function<bool()>& connected,
                                  const std::function<std::uint8_t()>& deviceType = {});

// The files of a batch that are on the fan's card now, and those that are not, in the batch's order.
// A video whose sound companion failed is on the card; its companion is among those not sent.
std::vector<std::string> filesSent(const UploadBatchOutcome& outcome);
std::vector<std::string> filesNotSent(const UploadBatchOutcome& outcome);
// Whether the fan lists a video of this file's name among `listedNames` (CP936, as its list reports
// name them): a .BIN at `path` that is not sent leaves such a file on the card as it was.
bool listedByFan(const std::vector<std::string>& listedNames, const std::string& path);

} // namespace talveros
