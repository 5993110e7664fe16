#include "replay/FileRecording.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q2::replay {

namespace {

// The system's text for an error, in English whatever the player's locale: these lines go to
// the output, for logs and scripts.
std::string ErrorText(int err) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c ? strerror_l(err, c) : std::strerror(err);
}

} // namespace

FileRecording::FileRecording(int fd, std::string name, GameWindow& ss, Seam& seam,
                             std::uint32_t seed, std::function<void(const std::string&)> failed)
    : fd_(fd), name_(std::move(name)), failed_(std::move(failed)), ss_(ss), seam_(seam),
      writer_(Header{GameVersion(), AssetHash(), seed}, [this](std::string_view b) { write(b); }),
      recorder_(std::make_unique<Recorder>(ss, seam, writer_)) {}

void FileRecording::write(std::string_view b) {
    // Straight to the file, no buffer in between: after a failed write nothing more goes, so
    // the file holds no gap, only an end where it stopped.
    while (!b.empty()) {
        ssize_t n = ::write(fd_, b.data(), b.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            writer_.stop();
            if (failed_)
                failed_("cannot write " + name_ + ": " + ErrorText(err) +
                        "; recording stopped, the game goes on");
            return;
        }
        b.remove_prefix(static_cast<std::size_t>(n));
    }
}

FileRecording::~FileRecording() {
    recorder_.reset();
    writer_.end(RunHash(ss_, seam_, Pixels::Sizes));
    ::close(fd_);
}

namespace {

// What a file that is not a regular one is, for the line that refuses it.
const char* WhatItIs(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string Refusal(const std::string& path, mode_t mode) {
    return path + " is " + WhatItIs(mode) + ", not a recording file";
}

} // namespace

std::optional<std::string> ReadRecordingFile(const std::string& path, std::string& why) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = "cannot open " + path + ": " + ErrorText(errno);
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = "cannot read " + path + ": " + ErrorText(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = Refusal(path, st.st_mode);
        return std::nullopt;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
        why = "unreadable: " + path + " is larger than any recording (" +
              std::to_string(st.st_size) + " bytes)";
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = "cannot read " + path + ": " + ErrorText(errno);
            return std::nullopt;
        }
        if (n == 0)
            break; // it shrank while read: what is there is read as it is
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

int CreateRecordingFile(const std::string& path, std::string& why) {
    // Not emptied on opening: a device is not to be truncated, and a FIFO without a reader
    // refuses a non-blocking open instead of waiting for one.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        why =
            "cannot write " + path + ": " +
            (errno == ENXIO ? std::string("it is a FIFO, not a recording file") : ErrorText(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = "cannot write " + path + ": " + ErrorText(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = Refusal(path, st.st_mode);
        ::close(fd);
        return -1;
    }
    if (::ftruncate(fd, 0) != 0) {
        why = "cannot write " + path + ": " + ErrorText(errno);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace q2::replay
