#include "ui/fan_view_preview.h"

#include "decode/bin_file.h"
#include "ui/qimage_from_mat.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace talveros::ui {

FanViewPreview::FanViewPreview(std::function<void()> drawn)
    : drawn_(std::move(drawn)), thread_([this] { run(); }) {}

FanViewPreview::~FanViewPreview() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void FanViewPreview::setEncoding(const DeviceGeometry& geometry, std::uint8_t deviceType, ColourMode mode) {
    const std::lock_guard lock(mutex_);
    ++generation_;
    encoding_ = Encoding{geometry, deviceType, mode};
    requested_ = false;
    picture_.reset();
}

void FanViewPreview::request(const cv::Mat& frame, const Region& region) {
    {
        const std::lock_guard lock(mutex_);
        if (!encoding_ || frame.empty()) {
            return;
        }
        frame.copyTo(frame_); // reuses the buffer of the request it replaces
        region_ = region;
        requested_ = true;
    }
    wake_.notify_one();
}

void FanViewPreview::reset() {
    {
        const std::lock_guard lock(mutex_);
        ++generation_;
        encoding_.reset();
        requested_ = false;
        picture_.reset();
        frame_.release();
        releasing_ = true;
    }
    wake_.notify_one();
}

bool FanViewPreview::hasEncoding() const {
    const std::lock_guard lock(mutex_);
    return encoding_.has_value();
}

std::optional<FanViewPreview::Picture> FanViewPreview::takePicture() {
    const std::lock_guard lock(mutex_);
    return std::exchange(picture_, std::nullopt);
}

QImage FanViewPreview::draw(const FrameEncoder& encoder, const cv::Mat& frame, std::string& error) {
    const DeviceGeometry& geometry = encoder.geometry();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(geometry.frameBytes));
    cv::Mat polar = encoder.newPolarImage();
    try {
        encoder.encodeFrameAt(frame, 0, polar, bytes);
    } catch (const std::exception& e) {
        error = e.what();
        return {};
    }
    return qimageFromMat(
        BinFile::renderRound(BinFile::unpackFrame(geometry, encoder.deviceType(), 0, bytes)));
}

void FanViewPreview::run() {
    std::optional<FrameEncoder> encoder; // kept while the encoding and the circle stay the same
    std::uint64_t encoderGeneration = 0;
    cv::Mat frame;
    for (;;) {
        Encoding encoding;
        Region region;
        std::uint64_t generation = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || requested_ || releasing_; });
            if (stopping_) {
                return;
            }
            if (std::exchange(releasing_, false)) {
                // A video frame (25 MB at 4K) and the encoder's maps need not wait for the next job.
                frame.release();
                encoder.reset();
            }
            if (!requested_) {
                continue;
            }
            requested_ = false;
            std::swap(frame, frame_);
            region = region_;
            encoding = *encoding_;
            generation = generation_;
        }
        QImage image;
        try {
            if (!encoder || encoderGeneration != generation || !(encoder->region() == region)) {
                encoder.reset();
                encoder.emplace(encoding.geometry, encoding.deviceType, encoding.mode, region);
                encoderGeneration = generation;
            }
            std::string error;
            image = draw(*encoder, frame, error);
        } catch (const std::exception&) {
            // A geometry no listed type has: the job itself says so once decoding starts.
            encoder.reset();
        }
        if (image.isNull()) {
            continue;
        }
        {
            const std::lock_guard lock(mutex_);
            if (generation != generation_) {
                continue; // drawn for a job or an encoding that is gone
            }
            picture_ = Picture{std::move(image), region};
        }
        drawn_();
    }
}

} // namespace talveros::ui
