// The download completion: bytes of any kind decoded as on a download's worker thread, then
// made into a picture as the UI thread does, with the checks the format targets make.
#include <thread>

#include "FuzzPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const gdi::LiveCounts before = gdi::Live();
    {
        std::shared_ptr<ole::DecodedPictureData> decoded;
        std::thread worker([&] { decoded = ole::Picture::Decode({data, data + size}, 32); });
        worker.join();
        if (!decoded) std::abort();
        auto result = ole::Picture::FromDecoded(*decoded);
        CheckPictureResult(result, size);
    }
    if (!(gdi::Live() == before)) std::abort();  // a handle leaked
    return 0;
}
