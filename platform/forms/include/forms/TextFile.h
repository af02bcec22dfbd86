// Sequential text files of the host run time: fields read one after another, lines and quoted
// fields written, all in the ANSI code page. Paths are Windows-style (shell/Paths.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/Error.h"

namespace forms {

class TextInput {
public:
    // Error 53 when the file does not exist, cannot be read or is no regular file, 76 for an
    // unmapped path, 7 when it is larger than maxBytes (it is then not read at all).
    static constexpr std::size_t kDefaultMaxBytes = 64u << 20;
    static core::Result<TextInput> Open(std::string_view windowsPath,
                                        std::size_t maxBytes = kDefaultMaxBytes);
    // Reading from memory, for parsers and tests.
    static TextInput FromBytes(std::string bytes);

    // The next field, converted to UTF-8. Leading spaces are skipped; a field that begins with a
    // double quote runs to the next one; any other runs to the next comma or line end (CR, LF or
    // CR LF). The delimiter after a field is consumed. Error 62 when nothing is left.
    core::Error ReadField(std::string* field);
    bool Eof() const { return pos_ >= data_.size(); }

private:
    explicit TextInput(std::string data) : data_(std::move(data)) {}
    std::string data_;
    std::size_t pos_ = 0;
};

// Output collects the text and writes it on Close through core::WriteFileAtomically, so an old
// file is never left half-written.
class TextOutput {
public:
    // Error 76 when the folder does not exist or the path is not mapped.
    static core::Result<TextOutput> Open(std::string_view windowsPath);

    void Print(std::string_view utf8);        // the text, then CR LF
    void WriteQuoted(std::string_view utf8);  // a double quote, the text, a double quote, CR LF
    // Error 61 (disk full), 70 (permission denied, also for a file without any write permission
    // bit) or 57 (device I/O) when the file cannot be written; the old file is then unchanged.
    core::Error Close();

    const std::string& Bytes() const { return data_; }

private:
    explicit TextOutput(std::string hostPath) : hostPath_(std::move(hostPath)) {}
    std::string hostPath_;
    std::string data_;
};

}  // namespace forms
