#pragma once
// What the host does with the fan's reports: a list report keeps the video list, the playing mark,
// the fan model and the status line in step with the fan; a Wi-Fi password report runs the Wi-Fi
// settings exchange. Both run on the connection thread.
#include "host/host_state.h"
#include "host/host_ui.h"
#include "protocol/translatable.h"

#include <functional>

namespace talveros {

// Puts the fan model a report names in force and gives the type that was in force before it. The
// record of the model is its owner's (HostSession's DeviceSnapshot); nothing here keeps one.
using ModelReported = std::function<std::uint8_t(std::uint8_t reportedType)>;

// The data of an 'i' frame (after the type letter). Data shorter than the status block is no report:
// it is ignored and gives false. A report naming another model than the one in force (`modelReported`
// puts it in force) shows the switch message; without `modelReported` the model is not followed.
bool handleListReport(HostState& state, HostUi& ui, ByteView data, const ModelReported& modelReported = {});

enum class WifiExchange { cancelled, applied, sendFailed };

// The data of an 'r' frame: asks the user for the new settings (HostUi::editWifi) and sends them.
// The success message is shown only when the settings were really sent.
WifiExchange handleWifiPasswordReport(HostState& state, HostUi& ui, ByteView data,
                                      const std::function<bool(ByteView payload)>& sendControlFrame);

// The label of the upload row: "Audio ", "Video " or "File " and an upward arrow, in CP936.
std::string uploadRowLabel(const UploadState& upload);
// The words of those labels, which the front ends translate.
inline constexpr std::string_view uploadLabelWords[] = {TALVEROS_TEXT("talveros", "Audio"),
                                                        TALVEROS_TEXT("talveros", "Video"),
                                                        TALVEROS_TEXT("talveros", "File")};

} // namespace talveros
