// Sound images written with libsndfile, for the tests and the benchmark.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace soundtest {

// A growable in-memory file for libsndfile's virtual I/O. pos is the cursor and may lie past the
// end of bytes.
struct MemFile {
    std::vector<unsigned char> bytes;
    sf_count_t pos = 0;
};

inline sf_count_t MLen(void* u) { return static_cast<sf_count_t>(static_cast<MemFile*>(u)->bytes.size()); }
// SEEK_CUR counts from pos, SEEK_END from the length, and anything else from 0. Nothing bounds the
// result, so a later read or write handles a pos past the end.
inline sf_count_t MSeek(sf_count_t off, int whence, void* u) {
    auto* m = static_cast<MemFile*>(u);
    sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? MLen(u) : 0;
    m->pos = base + off;
    return m->pos;
}
inline sf_count_t MRead(void* p, sf_count_t n, void* u) {
    auto* m = static_cast<MemFile*>(u);
    // Past the end avail is 0, so the read returns 0 and copies nothing.
    const sf_count_t avail = std::max<sf_count_t>(0, MLen(u) - m->pos);
    n = std::min(n, avail);
    std::memcpy(p, m->bytes.data() + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}
inline sf_count_t MWrite(const void* p, sf_count_t n, void* u) {
    auto* m = static_cast<MemFile*>(u);
    // Grows the buffer to pos + n. resize zero-fills any gap left by a seek past the end.
    if (static_cast<sf_count_t>(m->bytes.size()) < m->pos + n) m->bytes.resize(static_cast<size_t>(m->pos + n));
    std::memcpy(m->bytes.data() + m->pos, p, static_cast<size_t>(n));
    m->pos += n;
    return n;
}
inline sf_count_t MTell(void* u) { return static_cast<MemFile*>(u)->pos; }

// `frames` frames of a constant `level` in every channel (a square wave when `square`, which
// survives lossy and ADPCM coding better as energy than as exact values).
inline std::vector<unsigned char> MakeSound(int format, int channels, int rate, int frames,
                                            float level, bool square = false) {
    MemFile m;
    // Callbacks in SF_VIRTUAL_IO's field order: length, seek, read, write, tell.
    SF_VIRTUAL_IO io{&MLen, &MSeek, &MRead, &MWrite, &MTell};
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &m);
    // An empty image means libsndfile refused this format, channel and rate combination. The tests
    // assert it is not empty.
    if (!f) return {};
    std::vector<float> data(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[static_cast<size_t>(i) * channels + c] =
                square && (i / 40) % 2 ? -level : level;
    // data is interleaved, one value per channel for each frame.
    sf_writef_float(f, data.data(), frames);
    sf_close(f);
    return m.bytes;
}

// A 16-bit PCM WAV of a constant level, not square.
inline std::vector<unsigned char> MakeWav(int rate, int frames, float level, int channels = 1) {
    return MakeSound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate, frames, level);
}

inline void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace soundtest
