// Plays a recording back: applies its records to a window through the seam and checks
// every recorded hash.
#pragma once

#include "game/GameWindow.h"
#include "replay/Format.h"
#include "replay/Seam.h"

#include <cstdint>
#include <optional>
#include <string>

namespace q2::replay {

// Applies a recording to a window through its seam, checking every recorded hash.
class Player {
  public:
    Player(GameWindow& ss, Seam& seam, Reader& reader) : ss_(ss), seam_(seam), reader_(reader) {}
    enum class State { Going, Exact, Diverged, Unreadable };
    // Applies records up to virtual time `t` (all of them with no bound), or until `budget`
    // records have been applied (then it stays Going, for a window that must keep answering).
    State playUntil(std::int64_t t, std::uint64_t budget = UINT64_MAX);
    // For the message boxes of a replayed run: applies what the box's time held, then
    // returns its recorded answer.
    plat::MsgAnswer answerBox();
    State state() const { return state_; }
    const std::string& why() const { return why_; }
    std::uint64_t inputs() const { return inputs_; }
    std::int64_t lastAt() const { return lastAt_; }

  private:
    bool step(); // one record; false when stopped
    void diverge(const std::string& why);
    GameWindow& ss_;
    Seam& seam_;
    Reader& reader_;
    HashSchedule schedule_;
    State state_ = State::Going;
    std::string why_;
    std::uint64_t inputs_ = 0;
    std::int64_t lastAt_ = 0;
    int boxDepth_ = 0;
    bool hashDue_ = false, hashPixels_ = false;
    std::optional<Record> pending_; // read but not yet due
};

// Message boxes of a replayed run: no box, the recorded answer.
class ReplayMessageBoxes : public plat::MessageBoxes {
  public:
    plat::MsgAnswer show(const std::string&, const std::string&, plat::MsgButtons) override {
        return player ? player->answerBox() : plat::MsgAnswer::Cancel;
    }
    Player* player = nullptr;
};

} // namespace q2::replay
