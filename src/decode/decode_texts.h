#pragma once
// The texts the decode job and its options dialog show, exactly as users have always seen them.
#include <string_view>

namespace talveros::decode_text {

inline constexpr std::string_view finished = "Finished.";
inline constexpr std::string_view cancelled = "Cancle the decoding!";
inline constexpr std::string_view optionsCancelled = "Cancle decoding!";
inline constexpr std::string_view openFailed = "Failed to open the video!";
inline constexpr std::string_view outputFailed = "Failed to create the output file!";
// The video opened but its frames could not be read or converted; the reason follows on a line of its own.
inline constexpr std::string_view decodeFailed = "Failed to decode the video!";

// Captions of the window's decode button: idle, choosing the region, decoding.
inline constexpr std::string_view buttonIdle = "Decode Video";
inline constexpr std::string_view buttonSelectingRegion = "Start decoding";
inline constexpr std::string_view buttonDecoding = "Stop decoding";

inline constexpr std::string_view nameMissing = "Please input the file name saved after decoding!";
inline constexpr std::string_view nameTooLong = "The file name length must not exceed 100!";
// A slash would put the output into another folder than the one chosen (or make it impossible).
inline constexpr std::string_view nameHasSlash = "The file name must not contain \"/\"!";

inline constexpr std::string_view optionsDialogTitle = "Please input file name and select decoding mode";
inline constexpr std::string_view optionsNameLabel = "Please input file name\xEF\xBC\x9A"; // full-width colon
inline constexpr std::string_view fileDialogTitle = "Please select the file to be decoded";
inline constexpr std::string_view previewWindowTitle = "Please set the range of video";
inline constexpr std::string_view progressWindowTitle = "The video is being decoding";

} // namespace talveros::decode_text
