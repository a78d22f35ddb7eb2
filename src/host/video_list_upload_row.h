#pragma once
// The upload row port on the host's video list model.
#include "host/upload_row.h"
#include "host/video_list.h"

namespace talveros {

class VideoListUploadRow final : public UploadRow {
public:
    explicit VideoListUploadRow(VideoList& list) : list_(list) {}

    void setUploadTotalBytes(std::int64_t total) override { list_.setUploadTotalBytes(total); }
    void updateUploadProgress(std::int64_t uploadedBytes) override {
        list_.updateUploadProgress(uploadedBytes);
    }
    void endUploadRow() override { list_.endUploadRow(); }

private:
    VideoList& list_;
};

} // namespace talveros
