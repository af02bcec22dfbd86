// Reading and saving whole files on the host file system. Every file the programs save goes
// through WriteFileAtomically, and small files from outside are read with ReadRegularFile.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/Error.h"

namespace core {

// The host's error for an errno value: 61 disk full, 70 permission denied, 76 path not found,
// 57 device I/O for the rest.
Error ErrorFromErrno(int err);

// Reads a regular file whole. A FIFO, device or directory is refused before it is opened (and
// the open never waits), so a name cannot make the caller block. A file larger than maxBytes
// is refused without reading it (error 7). Error 53 when the file is missing or not a regular
// file, and the errno-based errors above for the rest.
Result<std::string> ReadRegularFile(const std::string& hostPath, std::size_t maxBytes);

// Replaces the file at hostPath with `bytes` so that the old file stays whole until the new
// one is complete and synced: the data goes to an unnamed file in the same folder (or, where
// the file system cannot make one, to a temporary file named ".<name>.~lqsave<pid>-<random>")
// which then takes the file's place by rename. A symbolic link is followed: the file it names
// is replaced and the link stays. A file being replaced keeps its mode. A file with no write
// permission bit is refused (error 70), whoever runs us, as a read-only file is; so are
// directories and other non-regular files. Temporary files that a killed save left behind are
// removed by the next save into the same folder.
Error WriteFileAtomically(const std::string& hostPath, std::string_view bytes);

}  // namespace core
