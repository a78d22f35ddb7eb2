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
    using End = EncodePipelineResult::End;
    const int workers = std::max(1, encoderThreads);
    const auto frameBytes = static_cast<std::size_t>(encoder.geometry().frameBytes);
    const cv::Size firstSize = firstFrame.size();
    const auto slotCount = picturesInFlight(workers, firstSize, budget);
    std::vector<Slot> slots(slotCount);
    for (auto& slot : slots) {
        slot.frame = std::make_unique_for_overwrite<std::uint8_t[]>(frameBytes);
    }
    // The first frame's slot is free at once, and the reader's first pop takes it; the others are
    // free once their pictures are made.
    BoundedQueue<std::size_t> freeSlots(slotCount);
    slots[0].source = std::move(firstFrame);
    freeSlots.push(0, {});
    std::vector<std::unique_ptr<BoundedQueue<std::size_t>>> workQueues;
    for (int w = 0; w < workers; ++w) {
        workQueues.push_back(std::make_unique<BoundedQueue<std::size_t>>(slotCount));
    }

    std::mutex mutex;
    std::condition_variable_any changed;
    std::map<std::int64_t, std::size_t> encoded; // kept-frame index -> slot, waiting to be written
    bool readerDone = false;
    End readerEnd = End::Finished;
    std::int64_t keptFrames = 0;
    std::string failure;
    bool encoderFailed = false;

    ThreadGroup threads;
    for (int w = 0; w < workers; ++w) {
        threads.start([&, w](std::stop_token stop) {
            try {
                // The pictures of the slots other than the first frame's are made here, shared out
                // among the encoders while they wait for their first frames, rather than by the
                // reader's first retrieve() into each: the first touch of fresh memory is slow.
                for (auto i = static_cast<std::size_t>(w) + 1; i < slotCount;
                     i += static_cast<std::size_t>(workers)) {
                    slots[i].source = newFramePicture(firstSize);
                    freeSlots.push(i, {});
                }
                cv::Mat polarImage = encoder.newPolarImage();
                while (const auto slot = workQueues[static_cast<std::size_t>(w)]->pop(stop)) {
                    Slot& item = slots[*slot];
                    encoder.encodeFrameAt(item.source, item.index, polarImage,
                                          {item.frame.get(), frameBytes});
                    std::lock_guard lock(mutex);
                    encoded.emplace(item.index, *slot);
                    changed.notify_all();
                }
            } catch (const std::exception& e) {
                std::lock_guard lock(mutex);
                encoderFailed = true;
                failure = e.what();
                changed.notify_all();
            }
        });
    }

    threads.start([&](std::stop_token stop) {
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
                if (!hooks.keepGoing()) {
                    end = End::Stopped;
                    break;
                }
                const bool first = index == 0;
                if (!first) {
                    // A stop is seen between skipped frames too: a fast source skips many per kept one.
                    bool kept = false;
                    bool stopped = false;
                    while (!kept && !stopped) {
                        if (!source.grab()) {
                            break;
                        }
                        kept = reduction.keepNext();
                        stopped = !kept && !hooks.keepGoing();
                    }
                    if (stopped) {
                        end = End::Stopped;
                        break;
                    }
                    if (!kept) {
                        break;
                    }
                }
                const auto slot = freeSlots.pop(stop);
                if (!slot) {
                    return;
                }
                Slot& item = slots[*slot];
                if (!first && (!source.retrieve(item.source) || item.source.empty())) {
                    freeSlots.push(*slot, stop);
                    break;
                }
                item.index = index;
                if (sequentialWorker < 0 && item.source.size() != firstSize) {
                    sequentialWorker = static_cast<int>((index - 1) % workers);
                }
                const int target =
                    sequentialWorker >= 0 ? sequentialWorker : static_cast<int>(index % workers);
                if (!workQueues[static_cast<std::size_t>(target)]->push(*slot, stop)) {
                    return;
                }
            }
        } catch (const std::exception& e) {
            end = End::ReadFailed;
            error = e.what();
        }
        {
            std::lock_guard lock(mutex);
            readerDone = true;
            readerEnd = end;
            keptFrames = index;
            if (!error.empty()) {
                failure = error;
            }
            changed.notify_all();
        }
        // While the last frames are encoded and written, not after.
        source.release();
    });

    EncodePipelineResult result;
    for (std::int64_t next = 0;; ++next) {
        std::size_t slot = 0;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] {
                return encoderFailed || encoded.count(next) != 0 ||
                       (readerDone && (readerEnd != End::Finished || next == keptFrames));
            });
            if (encoderFailed || (readerDone && readerEnd != End::Finished)) {
                result.end = encoderFailed ? End::EncodeFailed : readerEnd;
                result.error = failure;
                break;
            }
            const auto found = encoded.find(next);
            if (found == encoded.end()) {
                break; // every kept frame is written
            }
            slot = found->second;
            encoded.erase(found);
        }
        if (!hooks.write({slots[slot].frame.get(), frameBytes})) {
            result.end = End::WriteFailed;
            break;
        }
        result.framesWritten = next + 1;
        if (hooks.progress) {
            hooks.progress(slots[slot].source, result.framesWritten);
        }
        freeSlots.push(slot, {});
    }
    if (result.end == End::Finished && hooks.allWritten) {
        hooks.allWritten();
    }
    return result;
}

} // namespace talveros
