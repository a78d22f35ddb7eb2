#pragma once
// Every text the upload shows: the upload button's captions and the messages that close a batch.
// They are the program's own texts, spelling included.
#include "protocol/translatable.h"
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include <string_view>

namespace talveros::upload_text {

// Captions of the upload button.
inline constexpr std::string_view captionIdle = TALVEROS_TEXT("talveros", "Uplode file(s)");
inline constexpr std::string_view captionUploading = TALVEROS_TEXT("talveros", "Cancle uploding");
inline constexpr std::string_view captionLocked = TALVEROS_TEXT("talveros", "传输锁定");    // transfer locked
inline constexpr std::string_view captionAudioDone = TALVEROS_TEXT("talveros", "取消上传"); // cancel upload
inline constexpr std::string_view captionAudioFailed =
    TALVEROS_TEXT("talveros", "音频上传失败"); // audio upload failed

// Messages of the upload button.
inline constexpr std::string_view lockedMessage =
    TALVEROS_TEXT("talveros", "The current uploading is locked and cannot be cancelled!");
inline constexpr std::string_view notConnectedMessage =
    TALVEROS_TEXT("talveros", "Not connected to the device network,unable to upload!");

// The file dialog of a batch.
inline constexpr std::string_view dialogTitle =
    TALVEROS_TEXT("talveros", "Please select the file to be uploaded!");
inline constexpr std::string_view dialogFilter =
    TALVEROS_TEXT("talveros", "The file to be uploaded(*.BIN)|*.BIN|All files(*.*)|*.*|");

inline constexpr std::string_view allUploadedMessage =
    TALVEROS_TEXT("talveros", "All selected files have been uploaded.");

// The patterns of the messages below (%1, %2, ... filled in order); the front ends translate them.
inline constexpr std::string_view notRegularFilePattern =
    TALVEROS_TEXT("talveros", "%1 is not a regular file; only files can be uploaded.");
inline constexpr std::string_view notAFilePattern =
    TALVEROS_TEXT("talveros", "%1 is %2, not a file; only files can be uploaded.");
inline constexpr std::string_view cannotOpenPattern =
    TALVEROS_TEXT("talveros", "Failed to open the file!\n%1: %2");
inline constexpr std::string_view cannotReadPattern =
    TALVEROS_TEXT("talveros", "Failed to read the file!\n%1: %2");
inline constexpr std::string_view cutShortPattern = TALVEROS_TEXT(
    "talveros", "Failed to read the file!\n%1 became shorter while it was sent: it ended after %2 of "
                "%3 bytes. The device keeps nothing of it.");
inline constexpr std::string_view changedWhileSentPattern = TALVEROS_TEXT(
    "talveros", "Failed to upload the file!\n%1 changed while it was sent: it had %2 bytes when its "
                "upload began and has %3 now. The device keeps nothing of it; upload it again once "
                "it is complete.");
inline constexpr std::string_view emptyVideoPattern = TALVEROS_TEXT(
    "talveros", "Cannot upload %1: the file is empty (0 bytes), so it holds no video. Nothing was sent.");
inline constexpr std::string_view notWholeFramesPattern = TALVEROS_TEXT(
    "talveros", "%1 is %2 bytes, which is no whole number of the %3-byte frames of the fan's model "
                "(%4): it may have been made for another model, or be cut short. It is uploaded all "
                "the same.");
inline constexpr std::string_view nameNotWritablePattern = TALVEROS_TEXT(
    "talveros", "Cannot upload \"%1\": the device writes file names in the GBK code page (CP936), "
                "which has no character for some in this name (emoji, for one). Rename the file and "
                "upload it again.");
inline constexpr std::string_view nameTooLongPattern = TALVEROS_TEXT(
    "talveros", "Cannot upload \"%1\": its name is longer than the device takes (at most %2 bytes in "
                "the GBK code page). Rename the file and upload it again.");
inline constexpr std::string_view endNotConfirmedPattern = TALVEROS_TEXT(
    "talveros", "Network disconnected, failed to upload the file!\nThe device did not confirm the end "
                "of \"%1\" within %2: it may have stopped reading, and may not have stored the file.");

inline constexpr std::string_view patterns[] = {
    notRegularFilePattern,  notAFilePattern,         cannotOpenPattern,      cannotReadPattern,
    cutShortPattern,        changedWhileSentPattern, emptyVideoPattern,      notWholeFramesPattern,
    nameNotWritablePattern, nameTooLongPattern,      endNotConfirmedPattern,
};

// The message that closes a batch stopped by `result` (non-zero), or the success message for 0.
std::string_view uploadOutcomeMessage(std::uint8_t result);

// Messages that replace the one for 252 when the host knows more precisely why a file cannot go.
// `what` is "a folder", "a named pipe", ...; empty for some other kind of entry.
std::string notAFileMessage(std::string_view path, std::string_view what);
// `reason` is the system's wording ("No such file or directory").
std::string cannotOpenMessage(std::string_view path, std::string_view reason);
std::string cannotReadMessage(std::string_view path, std::string_view reason);
// The file ended after `read` of the `total` bytes it had when its upload began.
std::string cutShortMessage(std::string_view path, std::int64_t read, std::int64_t total);
// The file's length is no longer the `total` bytes it had when its upload began (`now`): it grew or
// was cut while it was sent, so what the device got is no whole copy of it.
std::string changedWhileSentMessage(std::string_view path, std::int64_t total, std::int64_t now);
// A .BIN of 0 bytes: no video to upload.
std::string emptyVideoMessage(std::string_view path);
// A .BIN of `size` bytes that is no whole number of the `frameBytes`-byte frames of the fan's model.
std::string notWholeFramesMessage(std::string_view path, std::int64_t size, std::int64_t frameBytes,
                                  std::string_view model);
// A local name (UTF-8) the fan's code page cannot write, or one too long for a name frame.
std::string nameNotWritableMessage(std::string_view name);
std::string nameTooLongMessage(std::string_view name, std::size_t limit);

// Replaces the message for 251 when the fan, after the whole file and the closing greeting, neither
// closed the connection nor reset it, nor took a byte, within `limit`: it never showed that it read
// the file to its end.
std::string endNotConfirmedMessage(std::string_view name, std::chrono::milliseconds limit);

} // namespace talveros::upload_text
