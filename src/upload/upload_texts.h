#pragma once
// Every text the upload shows: the upload button's captions and the messages that close a batch.
// They are the program's own texts, spelling included.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talveros::upload_text {

// Captions of the upload button.
inline constexpr std::string_view captionIdle = "Uplode file(s)";
inline constexpr std::string_view captionUploading = "Cancle uploding";
inline constexpr std::string_view captionLocked = "传输锁定";          // transfer locked
inline constexpr std::string_view captionAudioDone = "取消上传";       // cancel upload
inline constexpr std::string_view captionAudioFailed = "音频上传失败"; // audio upload failed

// Messages of the upload button.
inline constexpr std::string_view lockedMessage = "The current uploading is locked and cannot be cancelled!";
inline constexpr std::string_view notConnectedMessage =
    "Not connected to the device network,unable to upload!";

// The file dialog of a batch.
inline constexpr std::string_view dialogTitle = "Please select the file to be uploaded!";
inline constexpr std::string_view dialogFilter = "The file to be uploaded(*.BIN)|*.BIN|All files(*.*)|*.*|";

inline constexpr std::string_view allUploadedMessage = "All selected files have been uploaded.";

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
