#include "decode/frame_picture.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace talveros {
namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;
constexpr std::size_t cacheLine = 64;

// OpenCV's own allocator but for where the memory comes from.
class TouchedMemoryAllocator final : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, std::size_t* step,
                           cv::AccessFlag, cv::UMatUsageFlags) const override {
        std::size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                if (data0 && step[i] != cv::Mat::AUTO_STEP) {
                    CV_Assert(total <= step[i]);
                    total = step[i];
                } else {
                    step[i] = total;
                }
            }
            total *= static_cast<std::size_t>(sizes[i]);
        }
        auto* data = static_cast<uchar*>(data0 ? data0 : touchedMemory(total));
        auto* u = new cv::UMatData(this);
        u->data = u->origdata = data;
        u->size = total;
        if (data0) {
            u->flags |= cv::UMatData::USER_ALLOCATED;
        }
        return u;
    }

    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }

    void deallocate(cv::UMatData* u) const override {
        if (!u) {
            return;
        }
        CV_Assert(u->urefcount == 0 && u->refcount == 0);
        if (!(u->flags & cv::UMatData::USER_ALLOCATED)) {
            std::free(u->origdata);
            u->origdata = nullptr;
        }
        delete u;
    }

private:
    static void* touchedMemory(std::size_t bytes) {
        const std::size_t alignment = bytes >= hugePage ? hugePage : cacheLine;
        const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
        void* memory = std::aligned_alloc(alignment, rounded);
        if (!memory) {
            throw std::bad_alloc();
        }
        if (alignment == hugePage) {
            ::madvise(memory, rounded, MADV_HUGEPAGE); // only advice: without it the pages are small
        }
        std::memset(memory, 0, bytes);
        return memory;
    }
};

TouchedMemoryAllocator& touchedMemoryAllocator() {
    static TouchedMemoryAllocator allocator;
    return allocator;
}

} // namespace

cv::Mat newFramePicture(cv::Size size) {
    cv::Mat picture;
    picture.allocator = &touchedMemoryAllocator();
    picture.create(size, CV_8UC3);
    return picture;
}

} // namespace talveros
