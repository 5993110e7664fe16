// Two games on the headless platform playing one match over a simulated network, in one
// process and in virtual time: the host (white) on end "a", the joiner (red) on end "b".
#pragma once

#include "game/Game.h"
#include "net/PaddleJumps.h"
#include "net/Runner.h"
#include "net/Session.h"
#include "net/SimLink.h"
#include "net/SyncTest.h"
#include "platform/headless/HeadlessRun.h"
#include "replay/Format.h"
#include "replay/Recorder.h"
#include "replay/Seam.h"
#include "wiring/Wiring.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace q2::test {

// One machine's game window, made when its session starts playing (the seed is the host's),
// with its recording in memory when asked for.
struct NetGame {
    NetGame(std::uint32_t seed, bool record) : random(seed) {
        ss = LoadGameWindow({timers, random, wave, music, dialogs, help, process});
        seam = std::make_unique<replay::Seam>(*ss, seed);
        if (record) {
            writer = std::make_unique<replay::Writer>(
                replay::Header{replay::GameVersion(), replay::AssetHash(), seed},
                [this](std::string_view b) { recorded.append(b); });
            recorder = std::make_unique<replay::Recorder>(*ss, *seam, *writer);
        }
    }
    // The recording, ended as the program ends it (the runner gone first).
    std::string endRecording() {
        runner.reset();
        writer->end(replay::RunHash(*ss, *seam, replay::Pixels::Sizes));
        recorder.reset();
        return recorded;
    }
    plat::TimerQueue timers;
    plat::FixedSeedRandom random;
    plat::RecordingWavePlayer wave;
    plat::RecordingMusicDevice music;
    plat::ScriptedMessageBoxes dialogs;
    plat::RecordingHelpViewer help;
    plat::RecordingProcess process;
    std::unique_ptr<GameWindow> ss;
    std::unique_ptr<replay::Seam> seam;
    std::string recorded;
    std::unique_ptr<replay::Writer> writer;
    std::unique_ptr<replay::Recorder> recorder;
    // How far the other paddle jumps on corrections (before the runner: it goes after).
    std::unique_ptr<net::PaddleJumps> jumps;
    // A sync test's runner, going back over no frame unless a test sets its depth.
    std::unique_ptr<net::SyncTestRunner> runner;

    // A key as the window would give it.
    void key(plat::Event e, i16 code) {
        plat::EventArgs a;
        a.keyCode = code;
        seam->event(ss->ss, e, a);
    }
    void click(plat::Control& c) { seam->event(c, plat::Event::Click, {}); }
};

// Compares the two games' states at every frame: whichever side runs a frame first leaves its
// hash for the other.
struct FrameComparer {
    std::map<std::int64_t, std::uint32_t> first[2];
    std::int64_t compared = 0, differing = 0, firstDiffering = -1;
    void ran(int side, std::uint32_t h, std::int64_t frame) {
        auto& other = first[1 - side];
        auto it = other.find(frame);
        if (it == other.end()) {
            first[side][frame] = h;
            return;
        }
        if (it->second != h && differing++ == 0)
            firstDiffering = frame;
        other.erase(other.begin(), std::next(it));
        ++compared;
    }
};

// This build as a session tells it (the fingerprint is a stand-in: both sides are one build).
inline net::Build ThisBuild() {
    return {replay::GameVersion(), replay::AssetHash(), 0xF1A7};
}

struct NetPair {
    explicit NetPair(net::Faults faults, std::uint64_t seed = 1,
                     net::MatchOptions options = {1234, 3, 0, 2},
                     net::Build joinerBuild = ThisBuild(), net::Wishes hostWishes = {},
                     net::Wishes joinerWishes = {})
        : net(seed, faults),
          host(net::Session::Host(net.a(), ThisBuild(), seed * 7 + 1, options, hostWishes)),
          joiner(net::Session::Join(net.b(), net::SimNet::kA, joinerBuild, seed * 13 + 5,
                                    joinerWishes)) {}

    // Steps both machines 1 ms at a time until both play (or `limitMs` passes).
    bool connect(std::int64_t limitMs = 10000) {
        for (; now < limitMs; ++now) {
            step();
            if (a && b)
                return true;
            if (host.state() == net::Session::State::Ended ||
                joiner.state() == net::Session::State::Ended)
                return false;
        }
        return false;
    }

    // One millisecond on both machines.
    void step() {
        net.setNow(now);
        for (auto [s, g] : {std::pair{&host, &a}, std::pair{&joiner, &b}}) {
            if (still[s == &host ? 0 : 1])
                continue;
            if (*g && (*g)->runner) {
                (*g)->runner->advance(now);
                continue;
            }
            s->update(now);
            if (s->state() == net::Session::State::Playing) {
                *g = std::make_unique<NetGame>(s->options().seed, record);
                (*g)->jumps = std::make_unique<net::PaddleJumps>(*(*g)->ss, s->side());
                std::vector<replay::FrameListener*> frames = {(*g)->jumps.get()};
                if ((*g)->recorder)
                    frames.push_back((*g)->recorder.get());
                (*g)->runner = std::make_unique<net::SyncTestRunner>(*(*g)->ss, *(*g)->seam, *s,
                                                                     std::move(frames));
                if (onRunner)
                    onRunner(**g);
                (*g)->runner->advance(now);
            }
        }
    }
    // Both games' confirmed states compared at every frame from now on.
    void compareEveryFrame(FrameComparer& c) {
        a->runner->onConfirmed = [&c](std::int64_t f, std::uint32_t h) { c.ran(0, h, f); };
        b->runner->onConfirmed = [&c](std::int64_t f, std::uint32_t h) { c.ran(1, h, f); };
    }
    void run(std::int64_t ms) {
        for (std::int64_t end = now + ms; now < end; ++now)
            step();
    }

    bool record = false; // each side records its game
    // A machine that stands still runs nothing (asleep, its process stopped): what is sent
    // to it waits in its socket. [0]: the host's, [1]: the joiner's.
    bool still[2] = {false, false};
    // Told when a side's game and runner are made.
    std::function<void(NetGame&)> onRunner;
    net::SimNet net;
    net::Session host, joiner;
    std::unique_ptr<NetGame> a, b;
    std::int64_t now = 0;
};

// Hands that press at random on both machines each millisecond: the paddle keys, now and
// then a shared control (any, or only the start), and the host's pointer over the court.
// The rates are per thousand milliseconds, each side.
struct RandomHands {
    explicit RandomHands(std::uint64_t seed) : r(seed) {}
    int keys = 12, controls = 1, pointer = 7;
    bool onlyStart = false; // the start, when no result is showing: the match goes on
    std::uint64_t inputs = 0;

    void act(NetPair& pair) {
        const i16 paddleKeys[] = {kKeypad4, kKeypad6, kKeypad8, kKeypad2, kKeyReturn};
        for (NetGame* g : {pair.a.get(), pair.b.get()}) {
            const int what = static_cast<int>(next(1000));
            if (what < keys) {
                g->key(what % 2 ? plat::Event::KeyDown : plat::Event::KeyUp, paddleKeys[next(5)]);
            } else if (what < keys + controls) {
                if (!onlyStart)
                    g->click(*net::SharedControls(*g->ss)[next(20)]);
                else if (g->ss->resultStep == 0)
                    g->click(g->ss->Mstart);
            } else if (what < keys + controls + pointer && g == pair.a.get()) {
                plat::EventArgs at;
                at.x = static_cast<double>(next(300));
                g->seam->event(g->ss->Picture1, plat::Event::MouseMove, at);
            } else {
                continue;
            }
            ++inputs;
        }
    }

  private:
    std::uint64_t next(std::uint64_t n) {
        r = r * 6364136223846793005ull + 1442695040888963407ull;
        return (r >> 33) % n;
    }
    std::uint64_t r;
};

} // namespace q2::test
