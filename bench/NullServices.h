// Services that do nothing, so a benchmark measures the game alone.
#pragma once

#include "platform/Services.h"

namespace bench {

struct NullWave : plat::WavePlayer {
    void play(const std::string&) override {}
};
struct NullMusic : plat::MusicDevice {
    void setFileName(const std::string&) override {}
    void command(const std::string&) override {}
    void setNotify(bool) override {}
    void setFrom(std::int32_t) override {}
};
struct OkDialogs : plat::MessageBoxes {
    // The answer is Ok whatever buttons were offered, so no caller waits for a user.
    plat::MsgAnswer show(const std::string&, const std::string&, plat::MsgButtons) override {
        return plat::MsgAnswer::Ok;
    }
};
struct NullHelp : plat::HelpViewer {
    void winHelp(const std::string&, int, int) override {}
};
struct NullProcess : plat::Process {
    void makeProgramFolderCurrent() override {}
    void end() override { ended = true; }
    bool ended = false;
};

} // namespace bench
