// Records a live run through the seam.
#pragma once

#include "game/GameWindow.h"
#include "replay/Format.h"
#include "replay/Seam.h"

namespace q2::replay {

// Records a live run: every input through the seam, and the state hashes on schedule.
class Recorder {
  public:
    Recorder(GameWindow& ss, Seam& seam, Writer& w);
    ~Recorder();

  private:
    GameWindow& ss_;
    Seam& seam_;
    HashSchedule schedule_;
};

} // namespace q2::replay
