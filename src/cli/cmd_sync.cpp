// talveros-cli sync DIR [--delete] [--dry-run]: the fan's card made to hold every .BIN of a folder,
// through the session's upload batch and the list's Play and Delete clicks. The plan (sync_plan.h)
// is made from the folder and the first list report; the dry run prints it, the real run carries it
// out and checks every click by the names the next reports hold.
#include "cli/commands.h"
#include "cli/fan_link.h"
#include "cli/options.h"
#include "cli/stop_signals.h"
#include "cli/sync_plan.h"
#include "cli/upload_progress.h"
#include "host/host_texts.h"
#include "host/visible_text.h"
#include "protocol/upload_name.h"
#include "protocol/upload_reply.h"
#include "upload/upload_texts.h"
#include "upload/video_file.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <system_error>

namespace talveros::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string trimmedName(std::string name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) {
        name.pop_back();
    }
    return name;
}

// The upload port of the sync: warnings on stderr, its progress bar when wanted, and the batch's
// closing message kept for the sync to show (or to replace with what it knows better).
class SyncUploadUi final : public UploadUi {
public:
    SyncUploadUi(CliHostUi& host, UploadProgressBar* bar) : host_(host), bar_(bar) {}

    void setUploadCaption(std::string_view) override {}
    void message(std::string_view text) override {
        endBar();
        std::lock_guard lock(mutex_);
        message_ = text;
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

    std::string takeMessage() {
        std::lock_guard lock(mutex_);
        return std::exchange(message_, {});
    }

private:
    void endBar() {
        if (bar_) {
            bar_->finish();
        }
    }

    CliHostUi& host_;
    UploadProgressBar* bar_;
    std::mutex mutex_;
    std::string message_;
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

    // On the connection thread, right after a report was handled: the list is whole here (no other
    // report is being written into it), so this is where it is read.
    void listChanged() override {
        auto view = currentList();
        std::lock_guard lock(mutex_);
        latest_ = std::move(view);
        ++reports_;
        changed_.notify_all();
    }
    void linkChanged(LinkEvent) override {
        std::lock_guard lock(mutex_);
        changed_.notify_all(); // a loss ends the wait for a report
    }
    void uploadEnded(const UploadBatchOutcome& outcome) override {
        std::lock_guard lock(mutex_);
        outcome_ = outcome;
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
    bool connected() const { return device_.state.connected; }

    bool connect() { return device_.connect() && device_.awaitListReport(); }

    // The list of a report that came after now, within the wait limit (nullopt: none came, the
    // connection was lost, or Ctrl-C).
    std::optional<ListView> freshList() {
        std::unique_lock lock(mutex_);
        const auto seen = reports_;
        if (!changed_.wait_for(lock, FanLink::waitLimit,
                               [&] { return interrupted_ || !connected() || reports_ > seen; }) ||
            interrupted_ || !connected()) {
            return std::nullopt;
        }
        return latest_;
    }

    // The list of the newest report.
    ListView newestList() {
        std::lock_guard lock(mutex_);
        return reports_ > 0 ? latest_ : currentList();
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
        const auto until = std::chrono::steady_clock::now() + FanLink::waitLimit;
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

    // Runs the session's upload batch on one file and waits for its end: its outcome, and the
    // batch's closing message in `message`. nullopt after Ctrl-C (closing the session stops it).
    std::optional<UploadBatchOutcome> upload(const std::string& file, std::string& message) {
        {
            std::lock_guard lock(mutex_);
            uploadEnded_ = false;
            outcome_.reset();
        }
        uploadUi_.takeMessage();
        if (!device_.session.uploadFiles({file})) {
            message = uploadUi_.takeMessage();
            UploadBatchOutcome refused;
            refused.end = UploadBatchOutcome::End::NotConnected;
            return refused;
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return interrupted_ || uploadEnded_; });
        if (interrupted_) {
            return std::nullopt;
        }
        message = uploadUi_.takeMessage();
        return outcome_.value_or(UploadBatchOutcome{});
    }

    // The list's click on a row's cell, as the window sends it; false when the list takes none or the
    // send failed.
    bool click(int row, int cell) {
        return device_.session.onListClick(row, cell) == HostSession::ListClick::sent;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t reports_ = 0;
    bool uploadEnded_ = false;
    std::optional<UploadBatchOutcome> outcome_;
    ListView latest_;
    bool interrupted_ = false;
    UploadProgressBar bar_;
    FanLink device_;
    SyncUploadUi uploadUi_;
};

using NameTest = std::function<bool(const std::string& listedName)>;

// The names of `before` that `after` no longer holds (as many times as they went).
std::vector<std::string> wentBetween(const ListView& before, const ListView& after) {
    std::map<std::string, int> left;
    for (const auto& video : after.videos) {
        ++left[video.name];
    }
    std::vector<std::string> went;
    for (const auto& video : before.videos) {
        if (--left[video.name] < 0) {
            went.push_back(video.name);
        }
    }
    return went;
}

// Carries out a plan. Each step returns nullopt to go on, or the exit status to end with at once
// (the fan lost, Ctrl-C).
class SyncRun {
public:
    SyncRun(CliContext& context, Sync& sync, const std::vector<FolderFile>& files, bool remove)
        : context_(context), sync_(sync), files_(files), remove_(remove) {}

    int carryOut(const SyncPlan& plan, const ListView& first) {
        using Kind = SyncStep::Kind;
        failed_ = plan.count(Kind::skip) > 0;
        blind_ = plan.blind;
        for (const auto& file : files_) {
            if (file.problem.empty() && std::any_of(first.videos.begin(), first.videos.end(),
                                                    [&](const auto& v) { return namesFile(v.name, file); })) {
                onCard_.push_back(&file);
            }
        }
        for (const auto& step : plan.steps) {
            std::optional<int> end;
            switch (step.kind) {
            case Kind::skip:
                break; // told before the connection was made
            case Kind::notice:
            case Kind::unseen:
            case Kind::keep:
                say(describe(step));
                break;
            case Kind::upload:
                if (uploadsStopped_) {
                    notSent_.push_back(fileAt(step.file));
                } else {
                    say(describe(step));
                    end = upload(*fileAt(step.file), false);
                }
                break;
            case Kind::remove:
                if (gone_.count(step.name) > 0) {
                    break; // it went in place of another, and was told then
                }
                say(describe(step));
                end = remove([&](const std::string& name) { return name == step.name; }, step.name, true,
                             playTarget(step));
                break;
            case Kind::leave:
                say(describe(step));
                left_ = true;
                break;
            }
            if (end) {
                return *end;
            }
        }
        // Videos of the folder that a click took in place of another go back on the card.
        for (const FolderFile* file : std::exchange(again_, {})) {
            say("upload " + shownPath(file->path) + " (again)");
            if (const auto end = upload(*file, true)) {
                return *end;
            }
        }
        if (const auto end = checkCard()) {
            return *end;
        }
        context_.out << uploaded_ << " uploaded, " << deleted_ << " deleted";
        if (uploadedAgain_ > 0) {
            context_.out << ", " << uploadedAgain_ << " uploaded again";
        }
        if (const auto skipped = plan.count(Kind::skip); skipped > 0) {
            context_.out << ", " << skipped << " skipped";
        }
        context_.out << '\n';
        return failed_  ? sync_exit::failed
               : left_  ? sync_exit::playingLeft
               : blind_ ? sync_exit::listFull
                        : 0;
    }

private:
    void say(const std::string& line) { context_.out << line << '\n' << std::flush; }
    void complain(const std::string& line) {
        context_.err << "talveros-cli sync: " << line << '\n' << std::flush;
    }

    const FolderFile* fileAt(const fs::path& path) const {
        return &*std::find_if(files_.begin(), files_.end(), [&](const auto& f) { return f.path == path; });
    }

    // Why the sync ends now: Ctrl-C, or the fan gone or silent (said by `what`).
    int stopped(const std::string& what) {
        if (sync_.interrupted()) {
            return exit_code::interrupted;
        }
        complain(what);
        return exit_code::unreachable;
    }

    std::optional<int> upload(const FolderFile& file, bool again) {
        std::string message;
        const auto outcome = sync_.upload(file.path.string(), message);
        if (!outcome) {
            return exit_code::interrupted;
        }
        if (outcome->allUploaded()) {
            ++(again ? uploadedAgain_ : uploaded_);
            onCard_.push_back(&file);
            return std::nullopt;
        }
        failed_ = true;
        uploadsStopped_ = true;
        if (!outcome->companionResult) {
            if (!message.empty()) {
                context_.err << message << '\n';
            }
            notSent_.push_back(&file);
            return std::nullopt;
        }
        // The video is on the card without its sound, and the list cannot show that: a later sync
        // would take it as there and never send the sound. It goes again, so the next sync sends both.
        const std::uint8_t cause = *outcome->companionResult;
        const std::string companion = fs::path(soundCompanionOf(file.path.string())).filename().string();
        const bool byFan = cause != upload_result::ok && cause < upload_result::connectionLost;
        complain("the sound of " + shownPath(file.path) + " (" + visibleText(companion) + ") did not go: " +
                 (byFan ? "the fan refused it (code " + std::to_string(cause) + "): " : std::string()) +
                 std::string(upload_text::uploadOutcomeMessage(cause)));
        say("delete " + shownName(uploadBaseName(file.wireName)) +
            " again: its sound did not go, so that the next sync sends both");
        return remove([&](const std::string& name) { return namesFile(name, file); },
                      uploadBaseName(file.wireName), false);
    }

    // The video the plan moves play to before it deletes the playing one; none when it moves none.
    NameTest playTarget(const SyncStep& step) const {
        if (step.playFirst.empty()) {
            return {};
        }
        if (step.playFirstIsFile) {
            const auto file = std::find_if(files_.begin(), files_.end(),
                                           [&](const FolderFile& f) { return f.wireName == step.playFirst; });
            return [file](const std::string& name) { return namesFile(name, *file); };
        }
        return [name = step.playFirst](const std::string& listed) { return listed == name; };
    }

    // Deletes the listed video that `wanted` names (`shown`: its name for the messages; `counted`: a
    // deletion of the plan, which the summary counts). Each click goes to the row that holds the name
    // in the newest report, and the next report tells which name went: another that went in its
    // place is put back from the folder when it can be, and the click is made again. When the video
    // is being played, play first moves to `prefer` or, when that is not listed, to another video
    // that stays.
    std::optional<int> remove(const NameTest& wanted, const std::string& shown, bool counted = true,
                              const NameTest& prefer = {}) {
        constexpr int attempts = 3;
        for (int attempt = 0; attempt < attempts;) {
            const auto view = sync_.freshList();
            if (!view) {
                return stopped("the fan sent no list report within 5 s");
            }
            const auto target = std::find_if(view->videos.begin(), view->videos.end(),
                                             [&](const auto& video) { return wanted(video.name); });
            if (target == view->videos.end()) {
                if (attempt == 0) {
                    say(shownName(shown) + " is no longer on the card");
                }
                return std::nullopt;
            }
            if (target->row == view->playingRow) {
                // The playing video takes no click: play moves to one that stays, then it goes.
                const auto staysIf = [&](const NameTest& test) {
                    return std::find_if(view->videos.begin(), view->videos.end(), [&](const auto& video) {
                        return video.row != view->playingRow && !wanted(video.name) && test(video.name);
                    });
                };
                auto stays = prefer ? staysIf(prefer) : view->videos.end();
                if (stays == view->videos.end()) {
                    stays = staysIf([&](const std::string& name) { return namesAnyFile(name, files_); });
                }
                if (stays == view->videos.end()) {
                    say(shownName(target->name) + " is being played and no video that stays can take its "
                                                  "place: it is left on the card");
                    left_ = true;
                    return std::nullopt;
                }
                const int playing = view->playingRow;
                if (!sync_.click(stays->row, column::play) ||
                    !sync_.awaitList([&](const ListView& now) { return now.playingRow != playing; })) {
                    return stopped("play did not move on from " + shownName(target->name));
                }
                continue;
            }
            if (!sync_.click(target->row, column::remove)) {
                return stopped("the deletion of " + shownName(target->name) + " could not be sent");
            }
            const auto now =
                sync_.awaitList([&](const ListView& list) { return !wentBetween(*view, list).empty(); });
            if (!now) {
                if (sync_.interrupted() || !sync_.connected()) {
                    return stopped("the fan sent no list report within 5 s");
                }
                complain("the fan still lists " + shownName(target->name) + " after its deletion");
                failed_ = true;
                return std::nullopt;
            }
            bool took = false;
            for (const auto& name : wentBetween(*view, *now)) {
                if (!took && wanted(name)) {
                    took = true;
                } else {
                    wentInstead(name, target->name);
                }
            }
            if (took) {
                say("deleted " + shownName(target->name));
                deleted_ += counted ? 1 : 0;
                return std::nullopt;
            }
            ++attempt;
        }
        complain(shownName(shown) + " could not be deleted: other videos went in its place");
        failed_ = true;
        return std::nullopt;
    }

    // `name` went when the click meant `meant`: the list moved between the report and the click.
    void wentInstead(const std::string& name, const std::string& meant) {
        const std::string why = shownName(name) + " went in place of " + shownName(meant) +
                                " (the fan's list moved as the click went)";
        const auto file = std::find_if(files_.begin(), files_.end(), [&](const FolderFile& f) {
            return f.problem.empty() && namesFile(name, f);
        });
        if (file != files_.end()) {
            complain(why + ": it is uploaded again from the folder");
            again_.push_back(&*file);
            return;
        }
        gone_.insert(name);
        if (namesAnyFile(name, files_)) {
            complain(why + "; the folder's copy of it cannot be uploaded");
            failed_ = true;
        } else if (!remove_) {
            complain(why + "; the folder has no copy of it");
            failed_ = true;
        } else {
            say("deleted " + shownName(name));
            ++deleted_;
        }
    }

    // At the end every file of the folder that can go must be on the card.
    std::optional<int> checkCard() {
        for (const FolderFile* file : notSent_) {
            complain(shownPath(file->path) + " is not on the card");
        }
        std::vector<const FolderFile*> expected;
        for (const FolderFile* file : onCard_) {
            if (std::find(notSent_.begin(), notSent_.end(), file) == notSent_.end()) {
                expected.push_back(file);
            }
        }
        const auto holdsAll = [&](const ListView& list) {
            return std::all_of(expected.begin(), expected.end(), [&](const FolderFile* file) {
                return std::any_of(list.videos.begin(), list.videos.end(),
                                   [&](const auto& video) { return namesFile(video.name, *file); });
            });
        };
        auto last = sync_.awaitList(holdsAll);
        if (!last) {
            if (sync_.interrupted() || !sync_.connected()) {
                return stopped("the fan sent no list report within 5 s");
            }
            last = sync_.newestList();
        }
        for (const FolderFile* file : expected) {
            if (std::none_of(last->videos.begin(), last->videos.end(),
                             [&](const auto& video) { return namesFile(video.name, *file); })) {
                if (last->full()) {
                    complain(shownPath(file->path) + " cannot be seen: the fan's list is full");
                    blind_ = true;
                } else {
                    complain(shownPath(file->path) + " is not on the card");
                    failed_ = true;
                }
            }
        }
        return std::nullopt;
    }

    CliContext& context_;
    Sync& sync_;
    const std::vector<FolderFile>& files_;
    const bool remove_;                      // --delete
    std::vector<const FolderFile*> onCard_;  // files that must be listed at the end
    std::vector<const FolderFile*> notSent_; // planned uploads that failed or were not tried
    std::vector<const FolderFile*> again_;   // files a click took in place of another video
    std::set<std::string> gone_;             // planned deletions a click took in place of another
    std::size_t uploaded_ = 0;
    std::size_t uploadedAgain_ = 0;
    std::size_t deleted_ = 0;
    bool uploadsStopped_ = false;
    bool failed_ = false;
    bool left_ = false;
    bool blind_ = false;
};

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
    const std::vector<FolderFile> files = scanFolder(folder, error);
    if (error) {
        throw UsageError("cannot read the folder " + folder.string() + ": " + error.message());
    }
    const bool remove = options.has("--delete");
    const bool dryRun = options.has("--dry-run");
    // Files that cannot go are told before anything is sent; the others go all the same.
    for (const auto& file : files) {
        if (!file.problem.empty()) {
            context.out << describe(SyncStep::forFile(SyncStep::Kind::skip, file.path, file.problem)) << '\n';
        }
    }

    Sync sync(context, progressWanted(context.err, options.has("--quiet")));
    // Ctrl-C, SIGTERM or a hang-up ends sync's waits; the exit status is then 128 + the signal's.
    StopSignals::Handler interrupts(
        context.stop, [&](int) { sync.interrupt(); }, StopSignals::Status::signal);
    if (!sync.connect()) {
        return exit_code::unreachable;
    }
    const ListView first = sync.newestList();
    const SyncPlan plan = planSync(files, first, remove);

    if (dryRun) {
        for (const auto& step : plan.steps) {
            if (step.kind != SyncStep::Kind::skip) {
                context.out << describe(step) << '\n';
            }
        }
        context.out << plan.count(SyncStep::Kind::upload) << " to upload, "
                    << plan.count(SyncStep::Kind::remove) << " to delete";
        if (const auto skipped = plan.count(SyncStep::Kind::skip); skipped > 0) {
            context.out << ", " << skipped << " skipped";
        }
        context.out << '\n';
        return plan.status();
    }
    return SyncRun(context, sync, files, remove).carryOut(plan, first);
}

} // namespace talveros::cli
