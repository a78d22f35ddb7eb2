#include "decode/encode_pipeline.h"

#include "decode/bounded_queue.h"
#include "decode/frame_picture.h"
#include "decode/processor_count.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace talveros {
namespace {

// One frame in flight: its picture, its index among the kept frames and its encoded bytes (left
// uninitialised until the encoder writes every one of them).
struct Slot {
    cv::Mat source;
    std::int64_t index = 0;
    std::unique_ptr<std::uint8_t[]> frame;
};

// Asks every thread to stop before the first one is joined, on every way out of the pipeline.
class ThreadGroup {
public:
    ThreadGroup() = default;
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;
    ~ThreadGroup() {
        for (auto& thread : threads_) {
            thread.request_stop();
        }
    }
    template <typename F> void start(F&& body) { threads_.emplace_back(std::forward<F>(body)); }

private:
    std::vector<std::jthread> threads_;
};

// One run of the pipeline: its frames in flight (slots), the reader thread that fills them, the
// encoder threads, and the writer (the calling thread) that takes them back in order.
class EncodePipeline {
public:
    using End = EncodePipelineResult::End;

    EncodePipeline(FrameSource& source, FrameRateReduction& reduction, cv::Mat firstFrame,
                   const FrameEncoder& encoder, int encoderThreads, const EncodePipelineHooks& hooks,
                   std::size_t budget)
        : source_(source), reduction_(reduction), encoder_(encoder), hooks_(hooks),
          workers_(std::max(1, encoderThreads)),
          frameBytes_(static_cast<std::size_t>(encoder.geometry().frameBytes)), firstSize_(firstFrame.size()),
          slotCount_(picturesInFlight(workers_, firstSize_, budget)), slots_(slotCount_),
          freeSlots_(slotCount_) {
        for (auto& slot : slots_) {
            slot.frame = std::make_unique_for_overwrite<std::uint8_t[]>(frameBytes_);
        }
        // The first frame's slot is free at once, and the reader's first pop takes it; the others
        // are free once their pictures are made.
        slots_[0].source = std::move(firstFrame);
        freeSlots_.push(0, {});
        for (int w = 0; w < workers_; ++w) {
            workQueues_.push_back(std::make_unique<BoundedQueue<std::size_t>>(slotCount_));
        }
    }

    EncodePipelineResult run() {
        ThreadGroup threads;
        for (int w = 0; w < workers_; ++w) {
            threads.start([this, w](std::stop_token stop) { encode(w, stop); });
        }
        threads.start([this](std::stop_token stop) { read(stop); });
        EncodePipelineResult result = writeInOrder();
        // Before the threads are joined: the caller's work overlaps their end.
        if (result.end == End::Finished && hooks_.allWritten) {
            hooks_.allWritten();
        }
        return result;
    }

private:
    // An encoder thread: it makes the pictures of its share of the slots, then encodes the frames
    // handed to it until its queue is stopped.
    void encode(int w, std::stop_token stop) {
        try {
            // The pictures of the slots other than the first frame's are made here, shared out among
            // the encoders while they wait for their first frames, rather than by the reader's first
            // retrieve() into each: the first touch of fresh memory is slow.
            for (auto i = static_cast<std::size_t>(w) + 1; i < slotCount_;
                 i += static_cast<std::size_t>(workers_)) {
                slots_[i].source = newFramePicture(firstSize_);
                freeSlots_.push(i, {});
            }
            cv::Mat polarImage = encoder_.newPolarImage();
            while (const auto slot = workQueues_[static_cast<std::size_t>(w)]->pop(stop)) {
                Slot& item = slots_[*slot];
                encoder_.encodeFrameAt(item.source, item.index, polarImage, {item.frame.get(), frameBytes_});
                std::lock_guard lock(mutex_);
                encoded_.emplace(item.index, *slot);
                changed_.notify_all();
            }
        } catch (const std::exception& e) {
            std::lock_guard lock(mutex_);
            encoderFailed_ = true;
            failure_ = e.what();
            changed_.notify_all();
        }
    }

    enum class Next { Kept, End, Stopped };

    // Grabs frames up to the next one the reduction keeps. A stop is seen between skipped frames
    // too: a fast source skips many per kept one.
    Next grabNextKept() {
        while (source_.grab()) {
            if (reduction_.keepNext()) {
                return Next::Kept;
            }
            if (!hooks_.keepGoing()) {
                return Next::Stopped;
            }
        }
        return Next::End;
    }

    // The reader thread: every kept frame into a free slot and on to its encoder, then the end it
    // came to for the writer; the source is released while the last frames are encoded and written.
    void read(std::stop_token stop) {
        // Frame k goes to encoder k mod workers while the frame size stays that of the first frame:
        // the polar pixels that sampling cannot reach are then 0 in every encoder's polar image. After a
        // size change those pixels carry over from frame to frame, so the rest of the video goes, in
        // order, to the encoder that holds the polar image of the frame before the change.
        int sequentialWorker = -1;
        std::int64_t index = 0;
        End end = End::Finished;
        std::string error;
        try {
            for (;; ++index) {
                if (!hooks_.keepGoing()) {
                    end = End::Stopped;
                    break;
                }
                const bool first = index == 0;
                if (!first) {
                    const Next next = grabNextKept();
                    if (next == Next::Stopped) {
                        end = End::Stopped;
                        break;
                    }
                    if (next == Next::End) {
                        break;
                    }
                }
                const auto slot = freeSlots_.pop(stop);
                if (!slot) {
                    return;
                }
                Slot& item = slots_[*slot];
                if (!first && (!source_.retrieve(item.source) || item.source.empty())) {
                    freeSlots_.push(*slot, stop);
                    break;
                }
                item.index = index;
                if (sequentialWorker < 0 && item.source.size() != firstSize_) {
                    sequentialWorker = static_cast<int>((index - 1) % workers_);
                }
                const int target =
                    sequentialWorker >= 0 ? sequentialWorker : static_cast<int>(index % workers_);
                if (!workQueues_[static_cast<std::size_t>(target)]->push(*slot, stop)) {
                    return;
                }
            }
        } catch (const std::exception& e) {
            end = End::ReadFailed;
            error = e.what();
        }
        {
            std::lock_guard lock(mutex_);
            readerDone_ = true;
            readerEnd_ = end;
            keptFrames_ = index;
            if (!error.empty()) {
                failure_ = error;
            }
            changed_.notify_all();
        }
        // While the last frames are encoded and written, not after.
        source_.release();
    }

    // The writer: each encoded frame in the order of the video, until the last kept one, a stop, or
    // a failure of the reader, an encoder or the output.
    EncodePipelineResult writeInOrder() {
        EncodePipelineResult result;
        for (std::int64_t next = 0;; ++next) {
            std::size_t slot = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] {
                    return encoderFailed_ || encoded_.count(next) != 0 ||
                           (readerDone_ && (readerEnd_ != End::Finished || next == keptFrames_));
                });
                if (encoderFailed_ || (readerDone_ && readerEnd_ != End::Finished)) {
                    result.end = encoderFailed_ ? End::EncodeFailed : readerEnd_;
                    result.error = failure_;
                    break;
                }
                const auto found = encoded_.find(next);
                if (found == encoded_.end()) {
                    break; // every kept frame is written
                }
                slot = found->second;
                encoded_.erase(found);
            }
            if (!hooks_.write({slots_[slot].frame.get(), frameBytes_})) {
                result.end = End::WriteFailed;
                break;
            }
            result.framesWritten = next + 1;
            if (hooks_.progress) {
                hooks_.progress(slots_[slot].source, result.framesWritten);
            }
            freeSlots_.push(slot, {});
        }
        return result;
    }

    FrameSource& source_;
    FrameRateReduction& reduction_;
    const FrameEncoder& encoder_;
    const EncodePipelineHooks& hooks_;
    const int workers_;
    const std::size_t frameBytes_;
    const cv::Size firstSize_;
    const std::size_t slotCount_;
    std::vector<Slot> slots_;
    BoundedQueue<std::size_t> freeSlots_;
    std::vector<std::unique_ptr<BoundedQueue<std::size_t>>> workQueues_;

    std::mutex mutex_; // guards what follows
    std::condition_variable_any changed_;
    std::map<std::int64_t, std::size_t> encoded_; // kept-frame index -> slot, waiting to be written
    bool readerDone_ = false;
    End readerEnd_ = End::Finished;
    std::int64_t keptFrames_ = 0;
    std::string failure_;
    bool encoderFailed_ = false;
};

} // namespace

int defaultEncoderThreads() {
    // One processor is left to the video reader; the reader's own decoding threads count the same way.
    return std::clamp(allowedProcessors() - 1, 1, 6);
}

std::size_t picturesInFlight(int encoderThreads, cv::Size frameSize, std::size_t budget) {
    // A frame for each encoder plus a few being read and written keeps every encoder busy; two let
    // the reader fill one while another is encoded and written.
    const auto busy = static_cast<std::size_t>(std::max(1, encoderThreads)) + 4;
    const std::size_t pictureBytes = 3 * static_cast<std::size_t>(std::max(frameSize.width, 1)) *
                                     static_cast<std::size_t>(std::max(frameSize.height, 1));
    return std::clamp<std::size_t>(budget / pictureBytes, 2, busy);
}

EncodePipelineResult runEncodePipeline(FrameSource& source, FrameRateReduction& reduction, cv::Mat firstFrame,
                                       const FrameEncoder& encoder, int encoderThreads,
                                       const EncodePipelineHooks& hooks, std::size_t budget) {
    return EncodePipeline(source, reduction, std::move(firstFrame), encoder, encoderThreads, hooks, budget)
        .run();
}

} // namespace talveros
