// Sound data through libsndfile: opened (and so checked) on the caller's thread, decoded and
// resampled to the device's stereo float later, on the service's thread.
#pragma once

#include <sndfile.h>
#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace sound::detail {

// Interleaved float stereo at the device's rate.
struct Clip {
    std::vector<float> samples;
    int rate = 0;
    std::size_t Frames() const { return samples.size() / 2; }
};

class Source {
public:
    // Nothing when the data is not a sound libsndfile reads, or exceeds the limits.
    // `buffer` is memory to copy the image into (a recycled one saves faulting in fresh pages).
    static std::unique_ptr<Source> FromMemory(const void* bytes, std::size_t size,
                                              std::vector<unsigned char> buffer = {});
    // A regular file, opened without waiting on what the name turns out to be.
    static std::unique_ptr<Source> FromFile(const std::string& path);
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // The whole sound at `rate`, or null when its data turns out damaged or empty.
    std::shared_ptr<const Clip> Decode(int rate);
    // Closes the sound and gives back the memory its image was copied into.
    std::vector<unsigned char> TakeBuffer();
    // The file that was opened, as it was then (zero for an image from memory).
    const struct stat& Opened() const { return opened_; }

private:
    Source() = default;
    bool Check();
    static sf_count_t VLength(void* self);
    static sf_count_t VSeek(sf_count_t offset, int whence, void* self);
    static sf_count_t VRead(void* ptr, sf_count_t count, void* self);
    static sf_count_t VWrite(const void* ptr, sf_count_t count, void* self);
    static sf_count_t VTell(void* self);

    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    std::vector<unsigned char> bytes_;
    sf_count_t pos_ = 0;
    int fd_ = -1;
    struct stat opened_ {};
};

}  // namespace sound::detail
