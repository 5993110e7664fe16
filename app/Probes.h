// Probes of the running program, each switched on by the environment: the moment of the
// first paint (QUENDLE2_REPORT_FIRST_PAINT), each move's delay from input to screen
// (QUENDLE2_REPORT_INPUT_TO_SCREEN) and, in the monkey build, the screen the game shows
// (QUENDLE2_MONKEY_TRACE). They watch the program; none changes it.
#pragma once

#include "game/GameWindow.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QWidget;

namespace app {

class Probes {
  public:
    Probes(const q2::GameWindow& ss, QWidget* court);
    ~Probes();
    // Watches another game window from now on (a network match's, shown in the same view).
    void follow(const q2::GameWindow& ss, QWidget* court);

  private:
    std::unique_ptr<QObject> firstPaint_, inputToScreen_;
    const q2::GameWindow* watched_;
    QTimer screenTrace_;
};

} // namespace app
