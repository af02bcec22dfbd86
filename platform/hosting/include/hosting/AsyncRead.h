// Asynchronous property download for user controls: what AsyncRead starts and what
// AsyncReadComplete receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/Variant.h"

namespace forms {

// The host's own values: code written against it passes them as numbers.
enum AsyncReadType : int {
    vbAsyncTypePicture = 0,
    vbAsyncTypeFile = 1,  // not offered: the value would be a temporary file name
    vbAsyncTypeByteArray = 2,
};

// A finished download. Reading Value gives the picture or byte array, or the error of a
// download that failed (or of picture data that does not decode).
class AsyncProp {
public:
    AsyncProp(std::string propertyName, int asyncType, std::string target, core::Error error,
              core::Variant value)
        : propertyName_(std::move(propertyName)),
          asyncType_(asyncType),
          target_(std::move(target)),
          error_(std::move(error)),
          value_(std::move(value)) {}

    const std::string& PropertyName() const { return propertyName_; }
    int AsyncType() const { return asyncType_; }
    const std::string& Target() const { return target_; }
    core::Result<core::Variant> Value() const {
        if (error_) return error_;
        return value_;
    }
    const core::Error& Error() const { return error_; }

private:
    std::string propertyName_;
    int asyncType_;
    std::string target_;
    core::Error error_;
    core::Variant value_;
};

namespace detail {
// Runs `task` later on the UI thread (from any thread), through a hidden window's queue.
void PostToUi(std::function<void()> task);
// Runs on the download's worker thread with the body of a successful download; what it
// returns reaches `done` beside the body (which it may have taken).
using DownloadStep = std::function<std::shared_ptr<void>(std::vector<std::uint8_t>& bytes)>;
using DownloadDone =
    std::function<void(core::Error, std::vector<std::uint8_t>, std::shared_ptr<void> prepared)>;
// Starts a download through the process's download service; `done` runs on the UI thread.
std::uint64_t StartDownload(std::string target, DownloadDone done, DownloadStep step = {});
void CancelDownload(std::uint64_t id);
// Whether any download was started; downloads started whose completions have not yet run on
// the UI thread (for a moment, one passing from its worker to the UI queue counts as neither).
bool DownloadsStarted();
std::size_t DownloadsPending();
// Ends the download service and the UI queue (tests, program exit); pending tasks are dropped.
void ShutdownDownloads();
}  // namespace detail

}  // namespace forms
