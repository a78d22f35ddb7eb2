// talveros-cli upload FILE... [--quiet]: the window's upload batch from a terminal. The control
// connection comes first, as in the window, so the fan's reports mark the file's row while it goes.
#include "cli/commands.h"
#include "cli/fan_link.h"
#include "cli/options.h"
#include "cli/stop_signals.h"
#include "cli/upload_progress.h"
#include "cli/worker_end.h"
#include "decode/decode_options.h"
#include "decode/decode_texts.h"
#include "host/visible_text.h"
#include "i18n/terminal_text.h"
#include "protocol/upload_reply.h"
#include "upload/upload_batch.h"
#include "upload/upload_source.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>

namespace talveros::cli {
namespace {

// A message whose file names (and folders) may hold control characters: each of its lines with
// them escaped, as status shows the fan's names, so that none can drive the terminal.
std::string plainLines(std::string_view text) {
    std::string out;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        out += visibleText(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return out;
        }
        out += '\n';
        start = end + 1;
    }
}

// The batch's side of the terminal: the files from the command line, messages on stderr, the
// progress bar when stderr is a terminal. The button's captions are the window's; nothing shows them.
class CliUploadUi final : public UploadUi {
public:
    CliUploadUi(CliHostUi& host, std::vector<std::string> files, UploadProgressBar* bar)
        : host_(host), files_(std::move(files)), bar_(bar) {}

    void setUploadCaption(std::string_view) override {}
    void message(std::string_view text) override {
        if (bar_) {
            bar_->finish();
        }
        host_.message(plainLines(i18n::translatedUtf8(text)));
    }
    void warning(std::string_view text) override {
        if (bar_) {
            bar_->finish();
        }
        host_.message("warning: " + plainLines(i18n::translatedUtf8(text)));
    }
    std::optional<std::vector<std::string>> chooseFiles() override { return files_; }
    void onProgress(std::string_view name, std::int64_t sent, std::int64_t total) override {
        if (bar_) {
            bar_->update(visibleText(name), sent, total);
        }
    }

private:
    CliHostUi& host_;
    std::vector<std::string> files_;
    UploadProgressBar* bar_;
};

// The end of the session's batch, as the upload worker reports it.
class BatchEnd final : public WorkerEnd<UploadBatchOutcome> {
public:
    BatchEnd() : WorkerEnd(SessionWorker::upload) {}
    void uploadEnded(const UploadBatchOutcome& outcome) override { keep(outcome); }
};

int exitStatus(const UploadBatchOutcome& outcome) {
    switch (outcome.end) {
    case UploadBatchOutcome::End::AllUploaded:
        return exit_code::ok;
    case UploadBatchOutcome::End::Stopped:
        return outcome.result;
    case UploadBatchOutcome::End::NotConnected:
    case UploadBatchOutcome::End::NothingChosen:
        break;
    }
    return exit_code::unreachable;
}

} // namespace

int runUpload(CliContext& context, const ParsedOptions& options) {
    const std::vector<std::string>& files = options.positionals();
    if (files.empty()) {
        throw UsageError("upload needs at least one FILE");
    }
    // The window's file dialog lets only existing files through; so does the command line. What
    // exists but cannot be uploaded (a folder, a named pipe, a device) is refused as the upload
    // would refuse it, before anything is sent.
    for (const auto& file : files) {
        const UploadSource source(file);
        if (source.problem() == UploadSource::Problem::Missing) {
            throw UsageError("no such file: " + visibleText(file));
        }
        if (!source) {
            context.err << plainLines(source.problemMessage()) << '\n';
            return upload_result::cannotOpenFile;
        }
        if (const auto refusal = emptyVideoRefusal(file)) {
            context.err << plainLines(*refusal) << '\n';
            return upload_result::cannotOpenFile;
        }
        // What decode would not name a file (a control character, "..", a final "."), the fan is
        // not sent either. The length of a name and its code page are the upload's own checks, with
        // their own messages (the name frame's limit, which characters CP936 lacks).
        const std::string name = std::filesystem::path(file).filename().string();
        if (const auto refusal = DecodeOptions::checkName(name);
            refusal && *refusal != decode_text::nameTooLong && *refusal != decode_text::nameNotCp936) {
            context.err << "Cannot upload \"" << visibleText(name) << "\": " << *refusal << '\n';
            return upload_result::cannotOpenFile;
        }
    }

    FanLink session(context);
    BatchEnd end;
    // Ctrl-C is the upload button pressed again: a cancel, which ends the file under way at once
    // whatever the fan does, or a refusal while the sound companion goes. SIGTERM and a hang-up end
    // the batch for good: the file under way is dropped at once (the fan keeps nothing of it), as
    // when the window closes. Before the batch has started any of them just ends the command.
    std::atomic<int> stoppedBy{0};
    StopSignals::Handler interrupts(context.stop, [&](int signal) {
        if (signal == SIGINT && session.state.upload.uploading) {
            session.session.pressUploadButton();
            return;
        }
        int none = 0;
        stoppedBy.compare_exchange_strong(none, signal);
        end.stop(); // the main thread closes the session, which ends the batch
    });

    // Only as long as the window would take to show the fan's list: the first report, then on. A
    // fan that never reports still takes uploads, as in the window.
    if (session.connect(FanLink::Say::nothing)) {
        session.awaitListReport(FanLink::Say::nothing);
    }
    if (stoppedBy != 0) {
        return 128 + stoppedBy;
    }

    const bool showBar = progressWanted(context.err, options.has("--quiet"));
    UploadProgressBar bar(context.err);
    CliUploadUi uploadUi(session.ui, files, showBar ? &bar : nullptr);
    session.forwardUploadTo(uploadUi);
    session.session.addObserver(end);
    const bool started = session.session.uploadFiles(files);
    const auto outcome = started ? end.wait() : std::nullopt;
    session.session.close();
    session.session.removeObserver(end);
    if (stoppedBy != 0) {
        return 128 + stoppedBy;
    }
    return outcome ? exitStatus(*outcome) : exit_code::unreachable;
}

} // namespace talveros::cli
