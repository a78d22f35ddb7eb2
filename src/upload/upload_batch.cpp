#include "upload/upload_batch.h"

#include "protocol/upload_reply.h"
#include "upload/upload_source.h"
#include "upload/upload_texts.h"

#include <filesystem>

namespace talveros {

UploadBatchOutcome runUploadBatch(UploadExchange& exchange, UploadState& state, UploadUi& ui,
                                  const std::string& host, int port, const std::function<bool()>& connected,
                                  const std::function<std::uint8_t()>& deviceType) {
    // A request made when no full chunk was left to honour it would otherwise stop this batch's
    // first long file for no reason the user can see.
    state.uploadCancelRequested = false;
    UploadBatchOutcome outcome;
    const auto finish = [&](UploadBatchOutcome::End end, std::string_view message) {
        ui.setUploadCaption(upload_text::captionIdle);
        state.sendingFiles = false;
        state.uploading = false;
        outcome.end = end;
        if (!message.empty()) {
            ui.message(message);
        }
        return outcome;
    };
    if (!connected()) {
        return finish(UploadBatchOutcome::End::NotConnected, upload_text::notConnectedMessage);
    }
    const auto files = ui.chooseFiles();
    if (!files || files->empty()) {
        return finish(UploadBatchOutcome::End::NothingChosen, {});
    }
    for (const std::string& path : *files) {
        if (const auto refusal = emptyVideoRefusal(path)) {
            outcome.result = upload_result::cannotOpenFile;
            return finish(UploadBatchOutcome::End::Stopped, *refusal);
        }
    }
    ui.setUploadCaption(upload_text::captionUploading);
    state.sendingFiles = true;
    for (const std::string& path : *files) {
        const std::string name = std::filesystem::path(path).filename().string();
        if (const auto warning = deviceType ? frameSizeWarning(path, deviceType()) : std::nullopt) {
            ui.warning(*warning);
        }
        const std::uint8_t result = exchange.uploadOneFile(host, port, path, name);
        if (result != upload_result::ok) {
            outcome.result = result;
            outcome.companionResult = exchange.companionFailure();
            // Which file, and what is wrong with it, when the host knows.
            const std::string detail = exchange.failureMessage();
            return finish(UploadBatchOutcome::End::Stopped, detail.empty()
                                                                ? upload_text::uploadOutcomeMessage(result)
                                                                : std::string_view(detail));
        }
        ++outcome.filesUploaded;
    }
    return finish(UploadBatchOutcome::End::AllUploaded, upload_text::allUploadedMessage);
}

} // namespace talveros
