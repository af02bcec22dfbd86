// Opening a document, a folder or an address with the user's handler for it.
//
// The handler is `xdg-open` (or the program named by $LQ_SHELL_OPENER, which tests use),
// started directly, never through a shell: the address travels as one argument and is never
// interpreted. The call does not wait for the handler; the handler process is reaped in the
// background, so none is left behind as a zombie.
#pragma once

#include "core/WinTypes.h"

namespace win {

// Failure results of ShellExecuteA; anything above 32 is success.
constexpr HANDLE SE_ERR_FNF = 2;           // file not found, or an address that cannot be one
constexpr HANDLE SE_ERR_PNF = 3;           // path not found (a drive or folder that is not there)
constexpr HANDLE SE_ERR_ACCESSDENIED = 5;  // the handler may not be started
constexpr HANDLE SE_ERR_OOM = 8;           // no memory or processes left to start the handler
constexpr HANDLE SE_ERR_NOASSOC = 31;      // no handler for the scheme or the verb

// Opens `file`, in the system's ANSI code page:
// - an address with the scheme http, https, ftp, mailto or file (any letter case), given to the
//   handler exactly as written;
// - otherwise a Windows-style path to an existing file or folder ("C:\docs\a.txt"), relative
//   ones taken in `directory` (or the current folder) and given to the handler as a host path.
// `operation` is "open", "explore" or null (open). `parameters` and `showCommand` are accepted
// and not used: the handler decides how its window appears. `hwnd` may be 0.
//
// Refused with a failure code and nothing started: another scheme or verb (SE_ERR_NOASSOC),
// control characters or an empty address (SE_ERR_FNF), a missing file (SE_ERR_FNF) or folder or
// unmapped drive (SE_ERR_PNF). A handler program that cannot be found gives SE_ERR_NOASSOC.
// Returns a value above 32 once the handler has been started.
HANDLE ShellExecuteA(HWND hwnd, const char* operation, const char* file, const char* parameters,
                     const char* directory, int showCommand);

}  // namespace win
