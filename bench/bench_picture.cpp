// A photo in a TransImg: a 4000 x 3000 JPEG (made at start-up, about 3 MB) decoded by
// libjpeg-turbo alone, beside the same file shown by a TransImg stretched to 400 x 300 through
// its URLPicture (time to the first frame that shows it, and the peak memory of a process doing
// only that), and a repaint of that control beside one holding a 400 x 300 picture. The summary
// lines give the ratios.
//
//   bench_picture [benchmark flags]
//   bench_picture --write-photo=FILE [W H]   writes the test photo and exits
//   bench_picture --tiny-pictures            only the tiny pictures' peak memory
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "core/Variant.h"
#include "display/Display.h"
#include "hosting/AsyncRead.h"
#include "hosting/ControlHost.h"
#include "forms/Form.h"
#include "gdi/Gdi.h"
#include "ole/Picture.h"
#include "user/WindowSystem.h"

// After our headers: jpeglib.h defines TRUE and FALSE as macros. It needs size_t and FILE
// declared before it.
#include <jpeglib.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using benchsupport::PrivateRegistry;
using core::Variant;

constexpr int kPhotoW = 4000, kPhotoH = 3000;
constexpr int kShownW = 400, kShownH = 300;
constexpr win::COLORREF kBack = 0x00FFFF;

// A photo-like picture: smooth colour fields, some detail and a little noise, so that it
// compresses as a photo does (about a byte per 4 pixels at quality 90).
std::vector<std::uint8_t> MakePhoto(int w, int h) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    std::uint32_t noise = 1;
    while (cinfo.next_scanline < cinfo.image_height) {
        const double y = cinfo.next_scanline;
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const double n = static_cast<double>(noise >> 28) - 8;
            const double fx = x / static_cast<double>(w), fy = y / h;
            const double detail = 24 * std::sin(x * 0.05 + std::sin(y * 0.013) * 6) *
                                  std::cos(y * 0.041 + fx * 9);
            auto clamp = [](double v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
            row[x * 3] = clamp(200 * fx + 40 * fy + detail + n);
            row[x * 3 + 1] = clamp(120 + 90 * std::sin(fx * 5 + fy * 3) + detail * 0.5 + n);
            row[x * 3 + 2] = clamp(220 * (1 - fy) + detail * 0.7 + n);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&cinfo);
    return out;
}

bool WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

// The yardstick: the file decoded by libjpeg-turbo into a 32-bit image, newly allocated as a
// program using the library directly would, or into `into` when given (memory already used).
bool DecodeWithLibjpeg(const std::vector<std::uint8_t>& bytes, std::uint8_t* into = nullptr) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 4;
    auto* image = into ? into : static_cast<std::uint8_t*>(std::malloc(stride * cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {image + stride * cinfo.output_scanline};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    const bool ok = image[0] || image[1] || image[2];
    benchmark::DoNotOptimize(image);
    if (!into) std::free(image);
    return ok;
}

PrivateRegistry* gRegistry = nullptr;
std::vector<std::uint8_t>* gPhoto = nullptr;
std::vector<std::uint8_t>* gSmallPhoto = nullptr;
fs::path gPhotoPath;

// A form holding one yellow TransImg stretching its picture over 400 x 300 pixels.
std::string FormText(const std::string& url) {
    std::string text =
        "Form frmBench {\n ClientWidth = 9000\n ClientHeight = 7500\n"
        " Control Img1 \"HalcyrixTransImg.TransImg\" {\n"
        "  Left = 0\n  Top = 0\n  Width = " + std::to_string(kShownW * 15) +
        "\n  Height = " + std::to_string(kShownH * 15) +
        "\n  BackColor = 0x00FFFF\n  AutoSize = false\n  Stretch = true\n";
    if (!url.empty()) {
        std::string quoted;
        for (char c : url) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        text += "  URLPicture = \"" + quoted + "\"\n";
    }
    return text + " }\n}\n";
}

std::int32_t Point(ole::Dispatch* img, int x, int y) {
    auto v = img->Call("Point", {Variant(std::int32_t{x}), Variant(std::int32_t{y})});
    return v ? *v->ToInt32() : -99;
}

struct Shown {
    std::unique_ptr<forms::Form> form;
    ole::Dispatch* img = nullptr;
    std::string error;
    std::string text;

    explicit Shown(const std::string& url) : text(FormText(url)) {
        form = std::make_unique<forms::Form>(forms::Form::FromText{text});
        if (form->LoadError()) {
            error = form->LoadError().Description();
            return;
        }
        auto* host = form->Get<forms::OleControlHost>("Img1");
        form->Show();
        img = host->Object();
        if (!img) error = host->CreateError().Description();
    }
    // Pumps until the picture is on the screen (the centre is no longer the back colour).
    bool WaitForPicture() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            user::PumpPending();
            if (Point(img, kShownW / 2, kShownH / 2) != static_cast<std::int32_t>(kBack))
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
    ~Shown() {
        if (form) form->Unload();
        user::PumpPending();
    }
};

void DecodeAlone(benchmark::State& state) {
    for (auto _ : state)
        if (!DecodeWithLibjpeg(*gPhoto)) state.SkipWithError("libjpeg-turbo failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(gPhoto->size()));
}

void DecodeAloneWarm(benchmark::State& state) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(kPhotoW) * kPhotoH * 4, 1);
    for (auto _ : state)
        if (!DecodeWithLibjpeg(*gPhoto, image.data())) state.SkipWithError("libjpeg-turbo failed");
}

// Our own decode of the file (on the thread that calls it, as a download's worker does), into
// the memory that becomes the picture's bitmap.
void DecodeOurs(benchmark::State& state) {
    for (auto _ : state) {
        auto decoded = ole::Picture::Decode(*gPhoto, 32);
        benchmark::DoNotOptimize(decoded.get());
    }
}

// A form with the control and no picture: the host's own part of a first frame.
void EmptyFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Shown shown("");
        if (!shown.error.empty()) {
            state.SkipWithError(shown.error.c_str());
            break;
        }
        user::PumpPending();
    }
}

// The same form whose control downloads the photo from its path: read, decoded on the
// download's worker, installed and painted at 400 x 300.
void PhotoFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Shown shown(gPhotoPath.string());
        if (!shown.error.empty() || !shown.WaitForPicture()) {
            state.SkipWithError(shown.error.empty() ? "the photo never showed" : shown.error.c_str());
            break;
        }
    }
}

// The photo or the 400 x 300 picture in the shown control, enabled or not, painted once.
bool ShowPicture(Shown& shown, bool large, bool disabled) {
    if (!shown.error.empty()) return false;
    if (disabled && shown.img->Let("Enabled", Variant(false))) return false;
    auto picture = ole::Picture::Load(large ? *gPhoto : *gSmallPhoto);
    if (!picture || shown.img->Set("Picture", Variant(picture.Value()))) return false;
    user::PumpPending();
    return true;
}

// Repaints (MaskColor set to what it is, through dispatch) of the control holding the photo
// or a 400 x 300 picture, both shown at 400 x 300.
void Repaint(benchmark::State& state) {
    Shown shown("");
    if (!ShowPicture(shown, state.range(0) != 0, state.range(1) != 0)) {
        state.SkipWithError("cannot set up the control");
        return;
    }
    for (auto _ : state) {
        if (shown.img->Let("MaskColor", Variant(core::OleColor(0xC0C0C0)))) {
            state.SkipWithError("setting MaskColor failed");
            break;
        }
    }
    if (Point(shown.img, kShownW / 2, kShownH / 2) == static_cast<std::int32_t>(kBack))
        state.SkipWithError("the picture was not painted");
}

// Disabled repaints that must emboss again: the mask colour alternates between two colours
// the pictures do not hold, so each repaint has new inputs (the cost every repaint had before
// the control kept its last embossed paint).
void EmbossAgain(benchmark::State& state) {
    Shown shown("");
    if (!ShowPicture(shown, state.range(0) != 0, true)) {
        state.SkipWithError("cannot set up the control");
        return;
    }
    std::uint32_t mask = 0xC0C0C1;
    for (auto _ : state) {
        mask ^= 3;  // 0xC0C0C2 and 0xC0C0C1 in turn
        if (shown.img->Let("MaskColor", Variant(core::OleColor(mask)))) {
            state.SkipWithError("setting MaskColor failed");
            break;
        }
    }
    if (Point(shown.img, kShownW / 2, kShownH / 2) == static_cast<std::int32_t>(kBack))
        state.SkipWithError("the picture was not painted");
}

BENCHMARK(DecodeAlone)->Name("photo/decode_libjpeg_turbo")->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeAloneWarm)->Name("photo/decode_libjpeg_turbo_into_used_memory")->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeOurs)->Name("photo/decode_ours")->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyFirstFrame)->Name("photo/first_frame_empty_control")->Unit(benchmark::kMillisecond);
BENCHMARK(PhotoFirstFrame)->Name("photo/first_frame_4000x3000_at_400x300")->Unit(benchmark::kMillisecond);
// The embossed look of a disabled control stays at source size (it looks at neighbours).
BENCHMARK(Repaint)
    ->Name("photo/repaint")
    ->ArgNames({"large", "disabled"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(EmbossAgain)
    ->Name("photo/emboss_again")
    ->ArgNames({"large"})
    ->Args({0})
    ->Args({1})
    ->Unit(benchmark::kMicrosecond);

// Peak resident memory, in KiB, of a fresh process of this program doing one thing (see
// PeakMode). The child reports its own high-water mark after exec, which covers only itself.
long PeakOfChild(const char* mode, const char* self) {
    const std::string arg = std::string("--peak=") + mode;
    const std::string photo = "--photo=" + gPhotoPath.string();
    char* argv[] = {const_cast<char*>(self), const_cast<char*>(arg.c_str()),
                    const_cast<char*>(photo.c_str()), nullptr};
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; spawned == 0 && (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
    close(fds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return std::atol(out.c_str());
}

long HighWaterKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static const char* kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) |
                                (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

// `count` TransImgs of 32 x 32 showing the file at its own size, its bytes in the form (as a
// saved form holds them) or named by URLPicture; disabled ones emboss it.
int TinyPictureMode(const fs::path& file, int count, bool enabled, bool byUrl) {
    std::ifstream f(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                          std::istreambuf_iterator<char>());
    if (bytes.empty()) return 1;
    std::string text = "Form frmTiny {\n ClientWidth = 9000\n ClientHeight = 7500\n";
    for (int i = 0; i < count; ++i) {
        text += " Control Img" + std::to_string(i) + " \"HalcyrixTransImg.TransImg\" {\n" +
                "  Left = " + std::to_string((i % 5) * 40 * 15) + "\n  Top = " +
                std::to_string((i / 5) * 40 * 15) + "\n  Width = 480\n  Height = 480\n" +
                "  AutoSize = false\n  Stretch = false\n";
        if (!enabled) text += "  Enabled = false\n";
        if (byUrl)
            text += "  URLPicture = \"" + file.string() + "\"\n";
        else
            text += "  Picture = base64(\"" + Base64(bytes) + "\")\n";
        text += " }\n";
    }
    text += "}\n";
    auto form = std::make_unique<forms::Form>(forms::Form::FromText{text});
    if (form->LoadError()) return 1;
    form->Show();
    // Downloads finish on their worker and are shown when the queue runs; refused ones never.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(byUrl ? 1500 : 100);
    while (std::chrono::steady_clock::now() < until) {
        user::PumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    form->Unload();
    user::PumpPending();
    return 0;
}

// In a child: starts as the benchmarks do, then does one thing, prints its peak and exits.
int PeakMode(const std::string& mode, const fs::path& photoPath) {
    if (mode.rfind("tiny:", 0) == 0) {
        // tiny:<count>:<enabled>:<url>:<file>
        int count = 0, enabled = 0, url = 0, used = 0;
        if (std::sscanf(mode.c_str(), "tiny:%d:%d:%d:%n", &count, &enabled, &url, &used) != 3)
            return 1;
        const int rc = TinyPictureMode(mode.substr(static_cast<std::size_t>(used)), count,
                                       enabled != 0, url != 0);
        std::printf("%ld\n", HighWaterKb());
        return rc;
    }
    std::ifstream f(photoPath, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    bool ok = true;
    if (mode == "libjpeg") {
        ok = DecodeWithLibjpeg(bytes);
    } else {
        Shown shown(mode == "photo" ? photoPath.string() : "");
        ok = shown.error.empty() && (mode != "photo" || shown.WaitForPicture());
        user::PumpPending();
    }
    std::printf("%ld\n", HighWaterKb());
    return ok ? 0 : 1;
}

// The tiny pictures at the pixel limit, each in the four ways it was found to cost most.
void TinyPictures(std::ostream& out, long base, const char* self) {
    const fs::path dir = LQ_PICTURE_REGRESSIONS;
    const std::pair<const char*, const char*> files[] = {
        {"bmp", "rle8-at-the-pixel-limit-ends-at-once.bmp"},
        {"gif", "screen-at-the-pixel-limit-around-one-pixel.gif"},
        {"png", "one-bit-at-the-pixel-limit-blank.png"},
        {"ico", "png-one-bit-at-the-pixel-limit.ico"}};
    struct Way {
        const char* name;
        int count, enabled, url;
    };
    const Way ways[] = {{"32x32", 1, 1, 0}, {"disabled", 1, 0, 0}, {"by URL", 1, 1, 1},
                        {"ten in a form", 10, 1, 0}};
    out << "peak memory above the empty control (" << base / 1024
        << " MiB) of 32x32 TransImgs showing tiny pictures at the pixel limit, MiB:\n";
    for (const auto& [folder, name] : files) {
        const fs::path file = dir / folder / name;
        out << "  " << name << " (" << (fs::exists(file) ? fs::file_size(file) : 0) << " bytes):";
        for (const Way& w : ways) {
            const std::string mode = "tiny:" + std::to_string(w.count) + ":" +
                                     std::to_string(w.enabled) + ":" + std::to_string(w.url) +
                                     ":" + file.string();
            const long peak = PeakOfChild(mode.c_str(), self);
            out << "  " << w.name << " " << (peak > 0 ? (peak - base) / 1024 : -1);
        }
        out << "\n";
    }
}

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(const char* self) : self_(self) {}
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& r : reports) {
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            if (median || !times_.count(r.run_name.str()))
                times_[r.run_name.str()] = r.GetAdjustedRealTime() *
                                           (r.time_unit == benchmark::kMicrosecond ? 1e-3 : 1.0);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto& out = GetOutputStream();
        auto at = [this](const char* name) {
            const auto it = times_.find(name);
            return it == times_.end() ? -1.0 : it->second;
        };
        const double decode = at("photo/decode_libjpeg_turbo");
        const double empty = at("photo/first_frame_empty_control");
        const double photo = at("photo/first_frame_4000x3000_at_400x300");
        if (decode > 0 && empty > 0 && photo > 0)
            out << "first frame of the photo: " << photo << " ms = " << photo / (decode + empty)
                << "x (libjpeg-turbo's decode " << decode << " ms + the empty control's first frame "
                << empty << " ms)\n";
        const double warm = at("photo/decode_libjpeg_turbo_into_used_memory");
        if (warm > 0 && empty > 0 && photo > 0)
            out << "  and " << photo / (warm + empty)
                << "x libjpeg-turbo decoding into memory already in use (" << warm << " ms)\n";
        const double ours = at("photo/decode_ours");
        if (ours > 0 && decode > 0 && warm > 0)
            out << "our decode " << ours << " ms = " << ours / decode << "x libjpeg-turbo's, "
                << ours / warm << "x into used memory\n";
        const double small = at("photo/repaint/large:0/disabled:0"),
                     large = at("photo/repaint/large:1/disabled:0");
        if (small > 0 && large > 0)
            out << "repaint at 400x300: the 4000x3000 photo " << large * 1e3 << " us = "
                << large / small << "x the 400x300 picture's " << small * 1e3 << " us\n";
        const double smallOff = at("photo/repaint/large:0/disabled:1"),
                     largeOff = at("photo/repaint/large:1/disabled:1");
        if (smallOff > 0 && largeOff > 0)
            out << "disabled (embossed) repaint at 400x300: the photo " << largeOff * 1e3
                << " us = " << largeOff / smallOff << "x the 400x300 picture's "
                << smallOff * 1e3 << " us";
        if (largeOff > 0 && small > 0)
            out << ", " << largeOff / small << "x the enabled 400x300 picture's";
        if (smallOff > 0 && largeOff > 0) out << "\n";
        const double smallAgain = at("photo/emboss_again/large:0"),
                     largeAgain = at("photo/emboss_again/large:1");
        if (smallAgain > 0 && largeAgain > 0)
            out << "disabled repaint that embosses again (new mask colour each time): the photo "
                << largeAgain << " ms, the 400x300 picture " << smallAgain * 1e3 << " us\n";
        const long base = PeakOfChild("empty", self_), shown = PeakOfChild("photo", self_),
                   alone = PeakOfChild("libjpeg", self_);
        if (base > 0 && shown > 0 && alone > 0)
            out << "peak memory: " << shown / 1024 << " MiB showing the photo, " << base / 1024
                << " MiB showing the empty control, " << alone / 1024
                << " MiB decoding it with libjpeg-turbo alone; the photo adds "
                << (shown - base) / 1024 << " MiB (one decoded copy is "
                << kPhotoW * kPhotoH * 4 / (1 << 20) << " MiB)\n";
        if (base > 0) TinyPictures(out, base, self_);
    }

private:
    const char* self_;
    std::map<std::string, double> times_;  // ms
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strncmp(argv[1], "--write-photo=", 14) == 0) {
        const int w = argc >= 4 ? std::atoi(argv[2]) : kPhotoW;
        const int h = argc >= 4 ? std::atoi(argv[3]) : kPhotoH;
        return WriteFile(argv[1] + 14, MakePhoto(w, h)) ? 0 : 1;
    }
    display::InstallHeadless(1024, 768);
    PrivateRegistry registry;
    if (!registry.Register(LQ_CLEARPANE_LIBRARY)) {
        std::fprintf(stderr, "cannot register %s\n", LQ_CLEARPANE_LIBRARY);
        return 1;
    }
    gRegistry = &registry;
    if (argc >= 3 && std::strncmp(argv[1], "--peak=", 7) == 0 &&
        std::strncmp(argv[2], "--photo=", 8) == 0) {
        const int rc = PeakMode(argv[1] + 7, argv[2] + 8);
        forms::detail::ShutdownDownloads();
        return rc;
    }

    if (argc >= 2 && std::strcmp(argv[1], "--tiny-pictures") == 0) {
        // Only the peak memory of the tiny pictures at the pixel limit.
        gPhotoPath = registry.Dir() / "none.jpg";
        const long base = PeakOfChild("empty", argv[0]);
        if (base <= 0) return 1;
        TinyPictures(std::cout, base, argv[0]);
        return 0;
    }
    std::vector<std::uint8_t> photo = MakePhoto(kPhotoW, kPhotoH);
    std::vector<std::uint8_t> small = MakePhoto(kShownW, kShownH);
    gPhoto = &photo;
    gSmallPhoto = &small;
    gPhotoPath = registry.Dir() / "photo.jpg";
    if (!WriteFile(gPhotoPath, photo)) return 1;
    std::printf("test photo: %d x %d, %zu bytes\n", kPhotoW, kPhotoH, photo.size());

    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter(argv[0]);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    forms::detail::ShutdownDownloads();
    return 0;
}
