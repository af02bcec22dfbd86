// Windows-style paths on this system. Programs see drive letters and backslashes; the mapping
// puts C: in a per-user folder, C:\windows\desktop on the user's desktop, C:\windows\favorites in
// a favourites folder inside C:, and Z: on the root of the file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Where drive C: lives: $LQ_DRIVE_C if set, else $XDG_DATA_HOME/linkquill/drive_c (with the
// usual ~/.local/share default).
std::string DriveCRoot();

// The user's desktop folder: XDG_DESKTOP_DIR from user-dirs.dirs, else $HOME/Desktop.
std::string DesktopDir();

// The host path for a Windows-style path ("c:\windows\desktop\a.url", "Z:\tmp\x"). Components
// that already exist are matched without regard to case, as the original file system does.
// A relative path stays relative to the current directory. Nothing for a drive that is not
// mapped.
std::optional<std::string> ToHostPath(std::string_view windowsPath);

// The Windows-style path the programs show for a host path: under the desktop it is
// "C:\windows\desktop\...", under drive C "C:\...", anywhere else "Z:\...".
std::string ToWindowsPath(std::string_view hostPath);

// Creates the fixed folders of drive C (windows, windows\favorites) so that they can be chosen.
void EnsureDriveC();

}  // namespace shell
