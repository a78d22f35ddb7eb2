#pragma once
// The upload row of the video list, as the upload sees it: a port the list model and test doubles
// implement.
#include <cstdint>

namespace talveros {

// Called from the upload thread only; never blocks. The upload row of the video list. Byte counts are 64-bit:
// files of 2 GiB and more are common.
class UploadRow {
public:
    virtual ~UploadRow() = default;
    virtual void setUploadTotalBytes(std::int64_t total) = 0;
    // Sets uploadedBytes and shows it against uploadTotalBytes in the row (percentage, mebibytes,
    // colour), in one step.
    virtual void updateUploadProgress(std::int64_t uploadedBytes) = 0;
    // The row turns plain again and no row is the upload row.
    virtual void endUploadRow() = 0;
};

} // namespace talveros
