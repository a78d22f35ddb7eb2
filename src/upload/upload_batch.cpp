#include "upload/upload_batch.h"

#include "protocol/text_codec.h"
#include "protocol/upload_name.h"
#include "protocol/upload_reply.h"
#include "upload/upload_source.h"
#include "upload/upload_texts.h"
#include "upload/video_file.h"

#include <algorithm>
#include <filesystem>

namespace talveros {

UploadBatchOutcome runUploadBatch(UploadExchange& exchange, UploadState& state, UploadUi& ui,
                                  const std::string& host, int port, const std::function<bool()>& connected,
                                  const std::function<std::uint8_t()>& deviceType) {
    // A request made when no full chunk was left to honour it would otherwise stop this batch's
    // first long file for no reason the user can see.
    state.uploadCancelRequested = false;
    UploadBatchOutcome outcome;
    bool started = false; // the files have started to go: the batch's own box closes it
    const auto finish = [&](UploadBatchOutcome::End end, std::string_view message) {
        ui.setUploadCaption(upload_text::captionIdle);
        state.sendingFiles = false;
        state.uploading = false;
        outcome.end = end;
        if (started) {
            ui.batchEnded(outcome, message);
        } else if (!message.empty()) {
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
    outcome.files = *files;
    ui.setUploadCaption(upload_text::captionUploading);
    state.sendingFiles = true;
    started = true;
    ui.batchStarted(outcome.files);
    for (std::size_t index = 0; index < files->size(); ++index) {
        const std::string& path = (*files)[index];
        ui.fileStarted(index);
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

std::vector<std::string> filesSent(const UploadBatchOutcome& outcome) {
    std::size_t sent = std::min(outcome.filesUploaded, outcome.files.size());
    if (outcome.companionResult && sent < outcome.files.size()) {
        ++sent; // the video went whole
    }
    return {outcome.files.begin(), outcome.files.begin() + static_cast<std::ptrdiff_t>(sent)};
}

std::vector<std::string> filesNotSent(const UploadBatchOutcome& outcome) {
    if (outcome.allUploaded()) {
        return {};
    }
    const std::size_t sent = std::min(outcome.filesUploaded, outcome.files.size());
    std::vector<std::string> rest;
    for (std::size_t i = sent; i < outcome.files.size(); ++i) {
        rest.push_back(i == sent && outcome.companionResult ? soundCompanionOf(outcome.files[i])
                                                            : outcome.files[i]);
    }
    return rest;
}

bool listedByFan(const std::vector<std::string>& listedNames, const std::string& path) {
    if (!isVideoFileName(path)) {
        return false; // the fan lists videos only, never their sound
    }
    const auto name = utf8ToCp936(std::filesystem::path(path).filename().string());
    return name && std::any_of(listedNames.begin(), listedNames.end(),
                               [&](const std::string& listed) { return matchesUploadName(listed, *name); });
}

} // namespace talveros
