// Loading a shared library from a path that came from outside (the registry, a command line).
#pragma once

#include <string>

namespace core {

// dlopen(path, flags) for a regular file only. dlopen itself opens the file with a blocking
// open, so a FIFO in its place would hold the caller until some writer came: the path is opened
// without waiting and checked first, and held open across the load so that the check is of the
// file's latest name at the last moment. Null when the path is no regular file or the load
// fails, with the reason (the path, and what the system or the loader said) in *why.
void* LoadLibraryFile(const std::string& path, int flags, std::string* why);

}  // namespace core
