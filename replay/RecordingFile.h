// Recording files on disk. Only regular files are read or written: a FIFO would block the
// program for ever, and a directory or a device is no recording.
#pragma once

#include <optional>
#include <string>

namespace q2::replay {

// The largest file read as a recording.
constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;

// The whole file, read once into memory; nothing, with `why` set to one line, when it is not
// a regular file, is larger than any recording or cannot be read.
std::optional<std::string> ReadRecordingFile(const std::string& path, std::string& why);

// A regular file opened for writing, emptied (made when missing): its descriptor, or -1 with
// `why` set to one line.
int CreateRecordingFile(const std::string& path, std::string& why);

} // namespace q2::replay
