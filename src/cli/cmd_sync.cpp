// talveros-cli sync DIR [--delete] [--dry-run]: the fan's card made to hold every .BIN of a folder,
// through the session's upload batch and the list's Play and Delete clicks.
#include "cli/commands.h"
#include "cli/device_session.h"
#include "cli/options.h"
#include "cli/stop_signals.h"
#include "cli/upload_progress.h"
#include "host/host_texts.h"
#include "protocol/text_codec.h"
#include "protocol/upload_name.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <system_error>

namespace talveros::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool isBinFile(const fs::directory_entry& entry) {
    std::error_code error;
    if (!entry.is_regular_file(error)) {
        return false;
    }
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == ".BIN";
}

// A .BIN of the folder: its path, and its file name in CP936 as the fan's list names it (empty when
// CP936 cannot write it: no row can be it, and its upload says why).
struct LocalVideo {
    fs::path path;
    std::string wireName;
};

std::string trimmedName(std::string name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) {
        name.pop_back();
    }
    return name;
}

// One row of the fan's list: its index and its name (CP936).
struct ListedVideo {
    int row;
    std::string name;
};

struct ListView {
    std::vector<ListedVideo> videos;
    int playingRow = -1; // the row that takes no click
};

bool inFolder(const std::vector<LocalVideo>& local, const std::string& listedName) {
    return std::any_of(local.begin(), local.end(), [&](const LocalVideo& video) {
        return !video.wireName.empty() && matchesUploadName(listedName, video.wireName);
    });
}

bool listed(const ListView& view, const LocalVideo& video) {
    return !video.wireName.empty() &&
           std::any_of(view.videos.begin(), view.videos.end(),
                       [&](const auto& row) { return matchesUploadName(row.name, video.wireName); });
}

// The upload port of the sync: the batch's messages and warnings on stderr, its progress bar when
// wanted.
class SyncUploadUi final : public UploadUi {
public:
    SyncUploadUi(CliHostUi& host, UploadProgressBar* bar) : host_(host), bar_(bar) {}

    void setUploadCaption(std::string_view) override {}
    void message(std::string_view text) override {
        endBar();
        host_.message(text);
    }
    void warning(std::string_view text) override {
        endBar();
        host_.message("warning: " + std::string(text));
    }
    std::optional<std::vector<std::string>> chooseFiles() override { return std::nullopt; }
    void onProgress(std::string_view name, std::int64_t sent, std::int64_t total) override {
        if (bar_) {
            bar_->update(name, sent, total);
        }
    }

private:
    void endBar() {
        if (bar_) {
            bar_->finish();
        }
    }

    CliHostUi& host_;
    UploadProgressBar* bar_;
};

// The fan's side of the sync: the session, the list reports as they come, the upload batch's end.
class Sync final : public SessionObserver {
public:
    Sync(CliContext& context, bool bar)
        : bar_(context.err), device_(context), uploadUi_(device_.ui, bar ? &bar_ : nullptr) {
        device_.forwardUploadTo(uploadUi_);
        device_.session.addObserver(*this);
    }
    ~Sync() {
        device_.session.close();
        device_.session.removeObserver(*this);
    }

    void listChanged() override {
        std::lock_guard lock(mutex_);
        ++reports_;
        changed_.notify_all();
    }
    void workerEnded(SessionWorker worker) override {
        if (worker == SessionWorker::upload) {
            std::lock_guard lock(mutex_);
            uploadEnded_ = true;
            changed_.notify_all();
        }
    }

    void interrupt() {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
        changed_.notify_all();
    }
    bool interrupted() {
        std::lock_guard lock(mutex_);
        return interrupted_;
    }

    bool connect() { return device_.connect() && device_.awaitListReport(); }

    // The list of a report that came after now, within the wait limit (nullopt: none came, or Ctrl-C).
    std::optional<ListView> freshList() {
        std::unique_lock lock(mutex_);
        const auto seen = reports_;
        if (!changed_.wait_for(lock, DeviceSession::waitLimit,
                               [&] { return interrupted_ || reports_ > seen; }) ||
            interrupted_) {
            return std::nullopt;
        }
        lock.unlock();
        return currentList();
    }

    ListView currentList() const {
        const auto snapshot = device_.state.videoList.snapshot();
        ListView view;
        view.playingRow = snapshot.previousPlayingRow;
        for (std::size_t r = 0; r < snapshot.rows.size(); ++r) {
            view.videos.push_back({static_cast<int>(r), trimmedName(snapshot.rows[r].cells[column::name])});
        }
        return view;
    }

    // Waits for a list that `done` accepts, reading every report within the wait limit; nullopt when
    // none did (or Ctrl-C).
    template <typename Done> std::optional<ListView> awaitList(Done done) {
        const auto until = std::chrono::steady_clock::now() + DeviceSession::waitLimit;
        while (std::chrono::steady_clock::now() < until) {
            auto view = freshList();
            if (!view) {
                return std::nullopt;
            }
            if (done(*view)) {
                return view;
            }
        }
        return std::nullopt;
    }

    // Runs the session's upload batch on these files and waits for its end (or Ctrl-C, after which
    // closing the session stops it).
    void upload(const std::vector<std::string>& files) {
        {
            std::lock_guard lock(mutex_);
            uploadEnded_ = false;
        }
        if (!device_.session.uploadFiles(files)) {
            return;
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return interrupted_ || uploadEnded_; });
    }

    // The list's click on a row's cell, as the window sends it; false when the list takes none or the
    // send failed.
    bool click(int row, int cell) {
        const auto payload = device_.state.videoList.onClick(row, cell, device_.state.connected);
        return payload && device_.session.sendControlFrame(*payload);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t reports_ = 0;
    bool uploadEnded_ = false;
    bool interrupted_ = false;
    UploadProgressBar bar_;
    DeviceSession device_;
    SyncUploadUi uploadUi_;
};

std::string shown(std::string_view cp936) {
    return cp936ToUtf8(cp936);
}

} // namespace

int runSync(CliContext& context, const ParsedOptions& options) {
    if (options.positionals().size() != 1) {
        throw UsageError("sync takes one DIR");
    }
    const fs::path folder = options.positionals()[0];
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw UsageError("not a folder: " + folder.string());
    }
    std::vector<LocalVideo> local;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (isBinFile(entry)) {
            local.push_back({entry.path(), utf8ToCp936(entry.path().filename().string()).value_or("")});
        }
    }
    if (error) {
        throw UsageError("cannot read the folder " + folder.string() + ": " + error.message());
    }
    std::sort(local.begin(), local.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    const bool remove = options.has("--delete");
    const bool dryRun = options.has("--dry-run");

    Sync sync(context, progressWanted(context.err, options.has("--quiet")));
    // Ctrl-C, SIGTERM or a hang-up ends sync's waits; the exit status is then 128 + the signal's.
    StopSignals::Handler interrupts(
        context.stop, [&](int) { sync.interrupt(); }, StopSignals::Status::signal);
    if (!sync.connect()) {
        return exit_code::unreachable;
    }
    const ListView first = sync.currentList();
    std::vector<std::string> missing;
    for (const auto& video : local) {
        if (!listed(first, video)) {
            missing.push_back(video.path.string());
        }
    }
    std::vector<ListedVideo> extra;
    for (const auto& row : first.videos) {
        if (!inFolder(local, row.name)) {
            extra.push_back(row);
        }
    }

    if (dryRun) {
        for (const auto& file : missing) {
            context.out << "upload " << file << '\n';
        }
        for (const auto& row : extra) {
            context.out << (remove ? "delete " : "keep (not in the folder) ") << shown(row.name)
                        << (remove && row.row == first.playingRow ? " (being played: play moves on first)"
                                                                  : "")
                        << '\n';
        }
        context.out << missing.size() << " to upload, " << (remove ? extra.size() : 0) << " to delete\n";
        return exit_code::ok;
    }

    if (!missing.empty()) {
        sync.upload(missing);
        if (sync.interrupted()) {
            return exit_code::interrupted;
        }
    }
    std::size_t deleted = 0;
    int status = exit_code::ok;
    if (remove) {
        for (;;) {
            const auto view = sync.freshList();
            if (!view) {
                if (sync.interrupted()) {
                    return exit_code::interrupted;
                }
                context.err << "talveros-cli sync: the fan sent no list report within 5 s\n";
                return exit_code::unreachable;
            }
            std::optional<ListedVideo> target;
            std::optional<ListedVideo> playingExtra;
            for (const auto& row : view->videos) {
                if (!inFolder(local, row.name)) {
                    (row.row == view->playingRow ? playingExtra : target) = row;
                    if (target) {
                        break;
                    }
                }
            }
            if (target) {
                if (!sync.click(target->row, column::remove)) {
                    context.err << "talveros-cli sync: the deletion of " << shown(target->name)
                                << " could not be sent\n";
                    return exit_code::unreachable;
                }
                // The rows move up once it is gone: no row is clicked again before the list shows that,
                // or the next click would hit another video.
                const auto gone = sync.awaitList([&](const ListView& now) {
                    return static_cast<int>(now.videos.size()) <= target->row ||
                           now.videos[static_cast<std::size_t>(target->row)].name != target->name;
                });
                if (!gone) {
                    if (sync.interrupted()) {
                        return exit_code::interrupted;
                    }
                    context.err << "talveros-cli sync: the fan still lists " << shown(target->name)
                                << " after its deletion\n";
                    return exit_code::unreachable;
                }
                context.out << "deleted " << shown(target->name) << '\n';
                ++deleted;
                continue;
            }
            if (!playingExtra) {
                break;
            }
            // The playing video takes no click: play moves to one that stays, then it goes.
            const auto stays = std::find_if(view->videos.begin(), view->videos.end(), [&](const auto& row) {
                return row.row != view->playingRow && inFolder(local, row.name);
            });
            if (stays == view->videos.end()) {
                context.err
                    << "talveros-cli sync: " << shown(playingExtra->name)
                    << " is being played and no video that stays can take its place; it is left on the "
                       "card\n";
                status = 3;
                break;
            }
            const int playing = view->playingRow;
            if (!sync.click(stays->row, column::play) ||
                !sync.awaitList([&](const ListView& now) { return now.playingRow != playing; })) {
                if (sync.interrupted()) {
                    return exit_code::interrupted;
                }
                context.err << "talveros-cli sync: play did not move on from " << shown(playingExtra->name)
                            << '\n';
                return exit_code::unreachable;
            }
        }
    }

    // What the card holds now: every file of the folder listed, or the sync failed.
    const auto last = sync.freshList();
    if (!last) {
        return sync.interrupted() ? exit_code::interrupted : exit_code::unreachable;
    }
    std::size_t absent = 0;
    for (const auto& video : local) {
        if (!listed(*last, video)) {
            context.err << "talveros-cli sync: " << video.path.string() << " is not on the card\n";
            ++absent;
        }
    }
    context.out << missing.size() - std::min(absent, missing.size()) << " uploaded, " << deleted
                << " deleted\n";
    return absent > 0 ? exit_code::unreachable : status;
}

} // namespace talveros::cli
