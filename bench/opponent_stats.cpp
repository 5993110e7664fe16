// How often each random opponent rule fires per tick, with cpuFactor 1.0 and 3.0, against
// the chances the rule tables give. Each rule is measured where it is reached and its other
// conditions hold, over many ticks with a seeded generator.
#include "bench/NullServices.h"
#include "game/Game.h"
#include "paddles/Paddles.h"
#include "wiring/Wiring.h"

#include <cstdio>
#include <functional>

namespace {

struct Rule {
    const char* name;
    int stage;
    bool small;
    const char* redPoints;
    double expect1, expect3;
    // What counts as this rule firing, seen after the tick.
    std::function<bool(q2::GameWindow&)> fired;
    // Draws to spend before this rule (earlier random rules that must not fire are set up
    // to fail on a non-random condition, so their draws are still made).
};

double Rate(const Rule& r, float factor, int ticks) {
    plat::TimerQueue timers;
    plat::SeededRandom random(99);
    bench::NullWave wave;
    bench::NullMusic music;
    bench::OkDialogs dialogs;
    bench::NullHelp help;
    bench::NullProcess process;
    auto ss = q2::LoadGameWindow({timers, random, wave, music, dialogs, help, process});
    q2::Command6_Click(*ss);
    ss->stage = static_cast<q2::i16>(r.stage);
    q2::START_Click(*ss);
    ss->Timer1.setEnabled(false);
    ss->cpuFactor = factor;
    int hits = 0;
    for (int i = 0; i < ticks; ++i) {
        ss->Picture4.setPicture(r.small ? ss->smallB.picture() : ss->bigB.picture());
        ss->redPush = ss->redCharge = ss->redSmash = q2::False;
        ss->redSwingTicks = 0;
        ss->Label23.setCaption(r.redPoints);
        ss->baseR.setPicture(ss->RED.picture());
        ss->ballY = 30;
        ss->ballX = ss->redX;
        q2::MovePaddlesForStage(*ss);
        hits += r.fired(*ss);
    }
    return static_cast<double>(hits) / ticks;
}

bool Pushed(q2::GameWindow& ss) {
    return ss.redPush == q2::True;
}
bool Charged(q2::GameWindow& ss) {
    return ss.redCharge == q2::True && ss.redSmash == q2::False;
}
bool Special(q2::GameWindow& ss) {
    return ss.redSmash == q2::True;
}

} // namespace

int main() {
    // Earlier rules are kept from firing by their own conditions: a pushed rule cannot fire
    // when a push already took place, so each row measures its rule as reached.
    const Rule rules[] = {
        {"stage 1 rule 1 (push)", 1, false, "0", 1.0 / 2, 1.0 / 6, Pushed},
        {"stage 2 rule 2 (push, small)", 2, true, "0", 1.0 / 3, 1.0, Pushed},
        {"stage 2 rule 3 (push, big)", 2, false, "0", 2.0 / 3, 2.0 / 9, Pushed},
        {"stage 3 rule 2 (push, small)", 3, true, "0", 1.0 / 5, 1.0 / 5, Pushed},
        {"stage 3 rule 3 (push, big)", 3, false, "0", 7.0 / 10, 7.0 / 30, Pushed},
        {"stage 4 rule 4 (push, small)", 4, true, "0", 1.0 / 5, 1.0 / 5, Pushed},
        {"stage 4 rule 5 (push, big)", 4, false, "0", 1.0, 7.0 / 15, Pushed},
        {"stage 5 rule 5 (push, small)", 5, true, "0", 1.0 / 20, 1.0 / 20, Pushed},
    };
    // Rules reached only after an earlier random rule failed: the rate seen is the chain's.
    const Rule chained[] = {
        {"stage 2 rule 4 (charge) after rule 3 failed", 2, false, "0", (1 - 2.0 / 3) * 5.0 / 6,
         (1 - 2.0 / 9) * 5.0 / 18, Charged},
        {"stage 3 rule 4 (charge) after rule 3 failed", 3, false, "0", (1 - 7.0 / 10) * 4.0 / 5,
         (1 - 7.0 / 30) * 4.0 / 15, Charged},
        {"stage 3 rule 5 (special) after 3, 4 failed", 3, false, "0", 0.3 * 0.2 * 0.9,
         (1 - 7.0 / 30) * (1 - 4.0 / 15) * 3.0 / 10, Special},
    };
    const int ticks = 400000;
    std::printf("%-46s %9s %9s %9s %9s\n", "rule", "seen x1", "table x1", "seen x3", "table x3");
    bool ok = true;
    auto row = [&](const Rule& r) {
        double a = Rate(r, 1.0f, ticks), b = Rate(r, 3.0f, ticks);
        std::printf("%-46s %9.4f %9.4f %9.4f %9.4f\n", r.name, a, r.expect1, b, r.expect3);
        ok = ok && std::abs(a - r.expect1) < 0.01 && std::abs(b - r.expect3) < 0.01;
    };
    for (const Rule& r : rules)
        row(r);
    for (const Rule& r : chained)
        row(r);
    std::printf("%s\n", ok ? "all within 0.01 of the table" : "SOME RATES DIFFER FROM THE TABLE");
    return ok ? 0 : 1;
}
