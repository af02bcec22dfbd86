// Sound images as a control hands them over with SND_MEMORY: any bytes are decoded to the
// device's format or refused, within the length limit.
#include <cstdint>
#include <cstdlib>

#include "sound/Sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int kRate = 8000;
    const auto frames = sound::DecodeImage(data, size, kRate);
    if (frames && (*frames == 0 || *frames > sound::kMaxSeconds * kRate + 1)) std::abort();
    return 0;
}
