#include "sim/fault_options.h"

#include <charconv>
#include <string>

namespace talveros::sim {
namespace {

struct FlagFault {
    std::string_view name;
    bool Faults::*flag;
};

constexpr FlagFault flagFaults[] = {
    {"split", &Faults::split},
    {"coalesce", &Faults::coalesce},
    {"garbage", &Faults::garbage},
    {"silent", &Faults::silent},
    {"deaf", &Faults::deaf},
    {"no-reply", &Faults::noReply},
    {"sd-error", &Faults::sdError},
    {"other-uploading", &Faults::otherUploading},
    {"rights", &Faults::rights},
    {"busy", &Faults::busy},
    {"short-name", &Faults::shortName},
    {"bad-reply", &Faults::badReply},
};

// "PREFIX=N" faults that take a count of data bytes.
struct CountFault {
    std::string_view prefix;
    std::optional<std::uint64_t> Faults::*count;
};

constexpr CountFault countFaults[] = {
    {"drop-upload-after=", &Faults::dropUploadAfter},
    {"stall-upload-after=", &Faults::stallUploadAfter},
    {"slow-upload=", &Faults::uploadRate},
};

constexpr std::string_view refuseNamePrefix = "refuse-name=";
constexpr std::string_view addBeforeDeletePrefix = "add-before-delete=";

} // namespace

bool addFault(Faults& faults, std::string_view value) {
    for (const auto& fault : flagFaults) {
        if (value == fault.name) {
            faults.*fault.flag = true;
            return true;
        }
    }
    for (const auto& fault : countFaults) {
        if (!value.starts_with(fault.prefix)) {
            continue;
        }
        const std::string_view digits = value.substr(fault.prefix.size());
        std::uint64_t n = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
            return false;
        }
        if (fault.count == &Faults::uploadRate && n == 0) {
            return false; // a fan that never reads is stall-upload-after=0
        }
        faults.*fault.count = n;
        return true;
    }
    if (value.starts_with(refuseNamePrefix) && value.size() > refuseNamePrefix.size()) {
        faults.refusedNames.emplace_back(value.substr(refuseNamePrefix.size()));
        return true;
    }
    if (value.starts_with(addBeforeDeletePrefix)) {
        // One file name in the card folder, never a path out of it.
        const std::string_view name = value.substr(addBeforeDeletePrefix.size());
        if (name.empty() || name.find('/') != std::string_view::npos ||
            name.find("..") != std::string_view::npos) {
            return false;
        }
        faults.addBeforeDelete = name;
        return true;
    }
    return false;
}

std::string_view faultHelp() {
    return "  split                 every frame written in two sends with a short pause\n"
           "  coalesce              two list reports in one send\n"
           "  garbage               random bytes between control frames\n"
           "  silent                accepts control connections, never reports\n"
           "  deaf                  reports on control connections but reads nothing after the\n"
           "                        greeting (the host's sends block once the buffers are full)\n"
           "  no-reply              never answers an upload's name frame\n"
           "  drop-upload-after=N   closes an upload after N data bytes\n"
           "  stall-upload-after=N  stops reading an upload after N data bytes (keeps it open)\n"
           "  slow-upload=N         reads an upload at N bytes a second\n"
           "  sd-error              refuses uploads: SD card error (response code 1)\n"
           "  other-uploading       refuses uploads: another device is uploading (code 2)\n"
           "  rights                refuses uploads: no rights (code 4)\n"
           "  refuse-name=NAME      refuses the upload of file NAME only: another device is\n"
           "                        uploading (code 2); repeatable\n"
           "  add-before-delete=NAME  the first Delete finds NAME.BIN just added to the card, as\n"
           "                        by another client: the rows the host saw have moved\n"
           "  busy                  refuses uploads: busy (status byte 0x40)\n"
           "  short-name            lists an arriving file under its short capital name\n"
           "  bad-reply             answers the name frame with a reply that fails validation\n";
}

} // namespace talveros::sim
