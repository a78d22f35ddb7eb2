#pragma once
// Pictures for video frames whose memory is touched when they are made, in huge pages where the system
// offers them: the first touch of fresh memory costs more than copying a frame into it (6 MB take
// about 5 ms in 4 KiB pages, under 1 ms in 2 MiB ones), so a picture is made before a frame needs it.
#include <opencv2/core.hpp>

namespace talveros {

// An 8-bit 3-channel picture of `size`, zero-filled. Should it later be made again for another size
// (a frame of another size copied into it), its memory comes the same way.
cv::Mat newFramePicture(cv::Size size);

} // namespace talveros
