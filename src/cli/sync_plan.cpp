#include "cli/sync_plan.h"

#include "decode/decode_options.h"
#include "host/visible_text.h"
#include "protocol/text_codec.h"
#include "protocol/upload_name.h"
#include "upload/upload_source.h"
#include "upload/video_file.h"

#include <algorithm>

namespace talveros::cli {
namespace {

namespace fs = std::filesystem;

bool isBinFile(const fs::directory_entry& entry) {
    std::error_code error;
    return entry.is_regular_file(error) && isVideoFileName(entry.path().filename().string());
}

// Why this file cannot go, or empty: the checks the upload and decode make, made before anything is
// sent, so that one bad file does not stop the others.
std::string problemOf(const FolderFile& file) {
    if (file.wireName.empty()) {
        return "its name has characters the fan's code page CP936 lacks (emoji, for one)";
    }
    if (const auto refusal = DecodeOptions::checkName(file.path.stem().string())) {
        return std::string(*refusal);
    }
    if (emptyVideoRefusal(file.path.string())) {
        return "it is empty (0 bytes), so it holds no video";
    }
    return {};
}

// Whether the fan would store both files under one name: some name it could list one under would
// name the other too.
bool collide(const FolderFile& a, const FolderFile& b) {
    const std::string base = uploadBaseName(a.wireName);
    return matchesUploadName(base, b.wireName) || matchesUploadName(shortUploadName(base), b.wireName);
}

} // namespace

void markCollisions(std::vector<FolderFile>& files) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i].problem.empty()) {
            continue;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (files[j].problem.empty() && collide(files[j], files[i])) {
                files[i].problem = "the fan would store it under the same name as " + files[j].path.string() +
                                   " (names are the same to it without regard to letter case, and long names "
                                   "in a shortened capital form); only that one goes";
                break;
            }
        }
    }
}

std::vector<FolderFile> scanFolder(const fs::path& folder, std::error_code& error) {
    std::vector<FolderFile> files;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (isBinFile(entry)) {
            files.push_back({entry.path(), utf8ToCp936(entry.path().filename().string()).value_or(""), {}});
        }
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    for (auto& file : files) {
        file.problem = problemOf(file);
    }
    markCollisions(files);
    return files;
}

bool namesFile(const std::string& listedName, const FolderFile& file) {
    return !file.wireName.empty() && matchesUploadName(listedName, file.wireName);
}

bool namesAnyFile(const std::string& listedName, const std::vector<FolderFile>& files) {
    return std::any_of(files.begin(), files.end(),
                       [&](const FolderFile& file) { return namesFile(listedName, file); });
}

SyncStep SyncStep::forFile(Kind kind, fs::path file, std::string reason) {
    SyncStep step;
    step.kind = kind;
    step.file = std::move(file);
    step.reason = std::move(reason);
    return step;
}

SyncStep SyncStep::forVideo(Kind kind, std::string name) {
    SyncStep step;
    step.kind = kind;
    step.name = std::move(name);
    return step;
}

int SyncPlan::status() const {
    if (count(SyncStep::Kind::skip) > 0) {
        return sync_exit::failed;
    }
    if (count(SyncStep::Kind::leave) > 0) {
        return sync_exit::playingLeft;
    }
    return blind ? sync_exit::listFull : 0;
}

std::size_t SyncPlan::count(SyncStep::Kind kind) const {
    return static_cast<std::size_t>(
        std::count_if(steps.begin(), steps.end(), [&](const SyncStep& step) { return step.kind == kind; }));
}

SyncPlan planSync(const std::vector<FolderFile>& files, const ListView& list, bool remove) {
    using Kind = SyncStep::Kind;
    SyncPlan plan;
    std::vector<const FolderFile*> absent;
    for (const auto& file : files) {
        if (!file.problem.empty()) {
            plan.steps.push_back(SyncStep::forFile(Kind::skip, file.path, file.problem));
            continue;
        }
        const bool listed =
            std::any_of(list.videos.begin(), list.videos.end(),
                        [&](const ListedVideo& video) { return namesFile(video.name, file); });
        if (!listed) {
            absent.push_back(&file);
        }
    }
    // A full list may be the first part of the card: what it lacks may lie beyond it, and uploading
    // that again would only replace it, so none of it goes.
    plan.blind = list.full() && (!absent.empty() || remove);
    if (plan.blind) {
        plan.steps.push_back(SyncStep::forFile(
            Kind::notice, {},
            "the fan lists " + std::to_string(list.videos.size()) +
                " videos, as many as its list holds: sync cannot see the rest of the card, so it uploads "
                "nothing that may already be there" +
                (remove ? " and deletes nothing beyond the list" : "")));
    }
    for (const FolderFile* file : absent) {
        plan.steps.push_back(SyncStep::forFile(plan.blind ? Kind::unseen : Kind::upload, file->path));
    }
    std::optional<ListedVideo> playing;
    for (const auto& video : list.videos) {
        if (namesAnyFile(video.name, files)) {
            continue;
        }
        if (video.row == list.playingRow && remove) {
            playing = video;
            continue;
        }
        plan.steps.push_back(SyncStep::forVideo(remove ? Kind::remove : Kind::keep, video.name));
    }
    if (!playing) {
        return plan;
    }
    // The playing video takes no click: play moves first to a video that stays, one of the list's
    // or, when none is there, the first this sync uploads.
    SyncStep step = SyncStep::forVideo(Kind::remove, playing->name);
    const auto stays = std::find_if(list.videos.begin(), list.videos.end(), [&](const ListedVideo& video) {
        return video.row != list.playingRow && namesAnyFile(video.name, files);
    });
    if (stays != list.videos.end()) {
        step.playFirst = stays->name;
    } else if (!plan.blind && !absent.empty()) {
        step.playFirst = absent.front()->wireName;
        step.playFirstIsFile = true;
    } else {
        step.kind = Kind::leave;
    }
    plan.steps.push_back(step);
    return plan;
}

std::string shownName(const std::string& cp936) {
    return visibleText(cp936ToUtf8(cp936));
}

std::string shownPath(const fs::path& path) {
    return visibleText(path.string());
}

std::string describe(const SyncStep& step) {
    using Kind = SyncStep::Kind;
    switch (step.kind) {
    case Kind::skip:
        return "skip " + shownPath(step.file) + ": " + visibleText(step.reason);
    case Kind::notice:
        return visibleText(step.reason);
    case Kind::unseen:
        return "skip " + shownPath(step.file) + ": it may already be on the card, beyond the fan's full list";
    case Kind::upload:
        return "upload " + shownPath(step.file);
    case Kind::keep:
        return "keep " + shownName(step.name) + " (not in the folder)";
    case Kind::remove:
        if (step.playFirst.empty()) {
            return "delete " + shownName(step.name);
        }
        return "delete " + shownName(step.name) + " (being played: play moves to " +
               (step.playFirstIsFile ? shownName(uploadBaseName(step.playFirst))
                                     : shownName(step.playFirst)) +
               " first)";
    case Kind::leave:
        return shownName(step.name) +
               " is being played and no video that stays can take its place: it is left on the card";
    }
    return {};
}

} // namespace talveros::cli
