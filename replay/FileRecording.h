// A live run written to a file as it goes, and the files recordings live in. Only regular
// files are read or written: a FIFO would block the program for ever, and a directory or a
// device is no recording.
#pragma once

#include "game/GameWindow.h"
#include "replay/Format.h"
#include "replay/Recorder.h"
#include "replay/Seam.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace q2::replay {

// A run written to an open file as it goes; the end mark (with the final state's hash) is
// written and the file closed when this goes. What is written reaches the file at every hash.
// The first write that fails stops the recording (the game plays on) and is told once
// through `failed`, naming the file; the file then reads as truncated where it stopped.
class FileRecording {
  public:
    FileRecording(int fd, std::string name, GameWindow& ss, Seam& seam, std::uint32_t seed,
                  std::function<void(const std::string&)> failed);
    ~FileRecording();
    FileRecording(const FileRecording&) = delete;
    FileRecording& operator=(const FileRecording&) = delete;
    bool stopped() const { return writer_.stopped(); }
    // Told of a match's frames: a match that rolls back records only what is final.
    FrameListener& frames() { return *recorder_; }

  private:
    void write(std::string_view bytes);
    int fd_;
    std::string name_;
    std::function<void(const std::string&)> failed_;
    GameWindow& ss_;
    Seam& seam_;
    Writer writer_;
    std::unique_ptr<Recorder> recorder_;
};

// The largest file read as a recording.
constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;

// The whole file, read once into memory; nothing, with `why` set to one line, when it is not
// a regular file, is larger than any recording or cannot be read.
std::optional<std::string> ReadRecordingFile(const std::string& path, std::string& why);

// A regular file opened for writing, emptied (made when missing): its descriptor, or -1 with
// `why` set to one line.
int CreateRecordingFile(const std::string& path, std::string& why);

} // namespace q2::replay
