// The game in a page: the window, its seam and its services, with a small C interface that the
// page's script (page/game.js) calls. The script draws what the controls say and hands every
// input back here; nothing in the page holds game state.
#include "frontends/web/ControlJson.h"
#include "frontends/web/WebPage.h"
#include "game/Game.h"
#include "platform/headless/HeadlessRun.h"
#include "replay/Format.h"
#include "replay/Player.h"
#include "replay/Recorder.h"
#include "replay/Seam.h"
#include "wiring/Wiring.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// What the page's script does for the game: sounds, music, the help, the end, message boxes.
// A message box waits for the player's answer: the game's code asks and reads the answer in
// one call, and the page's dialog answers it later (Asyncify unwinds and resumes the call).
EM_JS(void, q2js_wave, (const char* file), { Module.q2page.wave(UTF8ToString(file)); });
EM_JS(void, q2js_music, (const char* what, const char* arg),
      { Module.q2page.music(UTF8ToString(what), UTF8ToString(arg)); });
EM_JS(void, q2js_help, (const char* file, int command),
      { Module.q2page.help(UTF8ToString(file), command); });
EM_JS(void, q2js_end, (), { Module.q2page.end(); });
EM_ASYNC_JS(int, q2js_box, (const char* text, const char* title, int buttons),
            { return await Module.q2page.box(UTF8ToString(text), UTF8ToString(title), buttons); });

namespace {

using q2::replay::Input;

class PageWave : public plat::WavePlayer {
  public:
    void play(const std::string& file) override { q2js_wave(file.c_str()); }
};

class PageMusic : public plat::MusicDevice {
  public:
    void setFileName(const std::string& name) override { q2js_music("file", name.c_str()); }
    void command(const std::string& word) override { q2js_music("command", word.c_str()); }
    void setNotify(bool on) override { q2js_music("notify", on ? "1" : "0"); }
    void setFrom(std::int32_t pos) override { q2js_music("from", std::to_string(pos).c_str()); }
};

class PageBoxes : public plat::MessageBoxes {
  public:
    plat::MsgAnswer show(const std::string& text, const std::string& title,
                         plat::MsgButtons b) override {
        const int answer = q2js_box(text.c_str(), title.c_str(), b == plat::MsgButtons::Ok ? 0 : 1);
        return answer == static_cast<int>(plat::MsgAnswer::Ok) ? plat::MsgAnswer::Ok
                                                               : plat::MsgAnswer::Cancel;
    }
};

class PageHelp : public plat::HelpViewer {
  public:
    void winHelp(const std::string& file, int command, int) override {
        q2js_help(file.c_str(), command);
    }
};

class PageProcess : public plat::Process {
  public:
    void makeProgramFolderCurrent() override {} // the page's files are beside it already
    void end() override { q2js_end(); }
};

PageWave pageWave;
PageMusic pageMusic;
PageBoxes pageBoxes;
PageHelp pageHelp;
PageProcess pageProcess;

} // namespace

namespace web {

PageServices& Services() {
    static PageServices s{pageWave, pageMusic, pageBoxes, pageHelp, pageProcess};
    return s;
}

std::unique_ptr<Page> page;
std::string out;

const char* Give(std::string s) {
    out = std::move(s);
    return out.c_str();
}

Page::Page(std::uint32_t seed, bool replaying, bool match)
    : random(seed), liveBoxes(Services().boxes),
      effects(match ? std::make_unique<q2::net::FrameEffects>(Services().wave, Services().music,
                                                              Services().help)
                    : nullptr),
      ss(q2::LoadGameWindow({timers, random,
                             effects ? static_cast<plat::WavePlayer&>(*effects) : Services().wave,
                             effects ? static_cast<plat::MusicDevice&>(*effects) : Services().music,
                             replaying ? static_cast<plat::MessageBoxes&>(replayBoxes)
                                       : static_cast<plat::MessageBoxes&>(liveBoxes),
                             effects ? static_cast<plat::HelpViewer&>(*effects) : Services().help,
                             Services().process})),
      seam(*ss, seed),
      writer(q2::replay::Header{q2::replay::GameVersion(), q2::replay::AssetHash(), seed},
             [this](std::string_view b) { sink->append(b); }) {
    liveBoxes.seam = &seam;
    watch();
    ss->onFormCreated = [this](q2::VersionForm&) { watch(); };
}

Page::~Page() {
    ss->onFormCreated = nullptr;
}

void Page::watch() {
    const auto& list = seam.controls();
    changed.resize(list.size(), 1);
    versions.resize(list.size(), ~std::uint64_t(0));
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->listener = [this, i](plat::Control&, plat::Prop) { changed[i] = 1; };
    grown = true;
}

} // namespace web

namespace {

using web::Give;
using web::out;
using web::Page;
using web::page;

plat::Control* At(int i) {
    if (!page || i < 0)
        return nullptr;
    const auto& list = page->seam.controls();
    return static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : nullptr;
}

} // namespace

extern "C" {

// A live window, recorded from its first input. Returns its number of controls.
EMSCRIPTEN_KEEPALIVE int q2_start(std::uint32_t seed) {
    web::LeaveMatch();
    page.reset();
    page = std::make_unique<Page>(seed, false);
    page->recorder = std::make_unique<q2::replay::Recorder>(*page->ss, page->seam, page->writer);
    return static_cast<int>(page->seam.controls().size());
}

// A window that plays the recording `bytes` back (the page copied them in with q2_alloc).
// Returns its number of controls, or 0 with q2_why() saying why the file is refused.
EMSCRIPTEN_KEEPALIVE int q2_replay(const char* bytes, int size, double nowMs) {
    std::string data(bytes, static_cast<std::size_t>(size));
    q2::replay::Reader probe(data);
    if (!probe.header({q2::replay::GameVersion(), q2::replay::AssetHash(), 0})) {
        Give(probe.error());
        return 0;
    }
    const std::uint32_t seed = probe.read().seed;
    web::LeaveMatch();
    page.reset();
    page = std::make_unique<Page>(seed, true);
    page->replayBytes = std::move(data);
    page->reader = std::make_unique<q2::replay::Reader>(page->replayBytes);
    page->reader->header({q2::replay::GameVersion(), q2::replay::AssetHash(), 0});
    page->seam.live = false;
    page->player = std::make_unique<q2::replay::Player>(*page->ss, page->seam, *page->reader);
    page->replayBoxes.player = page->player.get();
    page->replayStart = static_cast<std::int64_t>(nowMs);
    return static_cast<int>(page->seam.controls().size());
}

EMSCRIPTEN_KEEPALIVE int q2_control_count() {
    return page ? static_cast<int>(page->seam.controls().size()) : 0;
}

EMSCRIPTEN_KEEPALIVE const char* q2_why() {
    return out.c_str();
}

// Scratch memory for what the page hands in (a file's bytes, a typed text).
EMSCRIPTEN_KEEPALIVE char* q2_alloc(int size) {
    return static_cast<char*>(std::malloc(static_cast<std::size_t>(size > 0 ? size : 1)));
}
EMSCRIPTEN_KEEPALIVE void q2_free(char* p) {
    std::free(p);
}

// ---- What the page shows ----

// Everything about control i that a view shows, as one JSON object.
EMSCRIPTEN_KEEPALIVE const char* q2_control(int i) {
    const plat::Control* c = At(i);
    if (!c)
        return "null";
    return Give(web::ControlJson(*c, i, c->parent() ? page->seam.indexOf(*c->parent()) : -1));
}

// The controls that changed since the last look, as a JSON array of indices; the list grows
// when the about window is made (then "grown" is set and the page asks for the new ones).
EMSCRIPTEN_KEEPALIVE const char* q2_changes() {
    if (!page)
        return "[]";
    std::string s = page->grown ? "[-1" : "[";
    page->grown = false;
    const auto& list = page->seam.controls();
    for (std::size_t i = 0; i < list.size(); ++i) {
        bool pixels = false;
        if (list[i]->kind() == plat::Kind::PictureBox) {
            const auto* box = static_cast<const plat::PictureBox*>(list[i]);
            // A hidden picture is drawn when it is shown (a change of its own).
            pixels = box->visible() && box->surface.version() != page->versions[i];
        }
        if (page->changed[i] || pixels) {
            page->changed[i] = 0;
            if (s.size() > 1)
                s += ',';
            s += std::to_string(i);
        }
    }
    return Give(s + "]");
}

// A picture box's surface: its pixels (0xFFRRGGBB, little-endian) and size; the page copies
// them and this marks them drawn.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* q2_pixels(int i) {
    plat::Control* c = At(i);
    if (!c || c->kind() != plat::Kind::PictureBox)
        return nullptr;
    const auto* box = static_cast<const plat::PictureBox*>(c);
    page->versions[static_cast<std::size_t>(i)] = box->surface.version();
    return box->surface.pixels().data();
}
// The same pixels, leaving them to be drawn (the tests compare them with the canvas).
EMSCRIPTEN_KEEPALIVE const std::uint32_t* q2_peek(int i) {
    plat::Control* c = At(i);
    if (!c || c->kind() != plat::Kind::PictureBox)
        return nullptr;
    return static_cast<const plat::PictureBox*>(c)->surface.pixels().data();
}
EMSCRIPTEN_KEEPALIVE int q2_surface_width(int i) {
    plat::Control* c = At(i);
    return c && c->kind() == plat::Kind::PictureBox
               ? static_cast<plat::PictureBox*>(c)->surface.width()
               : 0;
}
EMSCRIPTEN_KEEPALIVE int q2_surface_height(int i) {
    plat::Control* c = At(i);
    return c && c->kind() == plat::Kind::PictureBox
               ? static_cast<plat::PictureBox*>(c)->surface.height()
               : 0;
}

// ---- Input: everything goes through the seam ----

// A control's event. Returns the key code after the handlers (0: a handler took the key) and,
// for a KeyPress, the key's character code after them in the upper 16 bits.
EMSCRIPTEN_KEEPALIVE int q2_event(int i, int event, int button, int shift, double x, double y,
                                  int keyCode, int keyAscii) {
    plat::Control* c = At(i);
    if (!c || !page->seam.live || event < 0 || event > static_cast<int>(plat::Event::Unload))
        return 0;
    plat::EventArgs a;
    a.button = button;
    a.shift = shift;
    a.x = x;
    a.y = y;
    a.keyCode = static_cast<std::int16_t>(keyCode);
    a.keyAscii = static_cast<std::int16_t>(keyAscii);
    a = page->seam.event(*c, static_cast<plat::Event>(event), a);
    return (a.keyCode & 0xFFFF) | (static_cast<int>(a.keyAscii & 0xFFFF) << 16);
}

EMSCRIPTEN_KEEPALIVE void q2_option(int i) {
    plat::Control* c = At(i);
    if (c && page->seam.live && c->kind() == plat::Kind::OptionButton)
        page->seam.option(*static_cast<plat::OptionButton*>(c));
}

EMSCRIPTEN_KEEPALIVE void q2_text(int i, const char* utf8) {
    plat::Control* c = At(i);
    if (c && page->seam.live && c->kind() == plat::Kind::TextBox)
        page->seam.textEdit(*static_cast<plat::TextBox*>(c), utf8 ? utf8 : "");
}

// The page's clock, in milliseconds since its window began: what is due runs (a replay plays
// its records up to that moment instead). Returns the next moment anything is due, or -1.
EMSCRIPTEN_KEEPALIVE double q2_clock(double ms) {
    if (!page || web::InMatch()) // a match's frames bring its window's clock
        return -1;
    const auto t = static_cast<std::int64_t>(ms);
    if (page->player) {
        if (page->player->state() == q2::replay::Player::State::Going)
            page->player->playUntil(t - page->replayStart);
        return page->player->state() == q2::replay::Player::State::Going ? ms + 10 : -1;
    }
    if (t > page->timers.now())
        page->seam.clock(t);
    return static_cast<double>(page->timers.nextDue());
}

// A replay's state: "going", "exact: …", or why it stopped.
EMSCRIPTEN_KEEPALIVE const char* q2_replay_state() {
    if (!page || !page->player)
        return "";
    using S = q2::replay::Player::State;
    switch (page->player->state()) {
    case S::Going:
        return "going";
    case S::Exact:
        return Give("exact: " + std::to_string(page->player->lastAt()) + " ms, " +
                    std::to_string(page->player->inputs()) + " inputs");
    default:
        return Give(page->player->why());
    }
}

// Whether a result's button is on screen (a pad's Start then goes on as Enter does).
EMSCRIPTEN_KEEPALIVE int q2_result_on_screen() {
    return page && q2::ResultButtonOnScreen(*page->ss) ? 1 : 0;
}

// The music device's end report.
EMSCRIPTEN_KEEPALIVE void q2_music_done(int code) {
    if (page && page->ss->sys.music.onDone)
        page->ss->sys.music.onDone(static_cast<std::int16_t>(code));
}

// The kept switches, read ("music effects winPoints fast" as 0/1 1-5 0/1) and given back as
// the player's inputs at the start (a recording holds them so).
EMSCRIPTEN_KEEPALIVE const char* q2_switches() {
    if (!page)
        return "";
    const q2::GameWindow& ss = *page->ss;
    return Give(std::string(ss.Mbgm.checked() ? "1" : "0") + " " +
                (ss.Mkoukaon.checked() ? "1" : "0") + " " + std::to_string(ss.winPoints) + " " +
                (ss.local.speedSwitch != 0 ? "1" : "0"));
}
EMSCRIPTEN_KEEPALIVE void q2_set_switches(int music, int effects, int winPoints, int fast) {
    if (!page || !page->seam.live)
        return;
    q2::GameWindow& ss = *page->ss;
    if ((music != 0) != ss.Mbgm.checked())
        page->seam.event(ss.Mbgm, plat::Event::Click, {});
    if ((effects != 0) != ss.Mkoukaon.checked())
        page->seam.event(ss.Mkoukaon, plat::Event::Click, {});
    if (winPoints >= 1 && winPoints <= 5 && winPoints != ss.winPoints)
        page->seam.option(ss.Owinpoint(winPoints));
    if ((fast != 0) != (ss.local.speedSwitch != 0))
        page->seam.event(q2::SpeedSwitch(ss), plat::Event::Click, {});
}

// The run so far as a whole recording file: the bytes written, and an end mark on a copy of
// the writer (the live run goes on being recorded). The pointer is valid until the next call;
// q2_recording_size says its length.
EMSCRIPTEN_KEEPALIVE const char* q2_recording() {
    if (!page || page->player)
        return nullptr;
    std::string copy = page->bytes;
    page->sink = &copy;
    q2::replay::Writer ending = page->writer;
    ending.end(q2::replay::RunHash(*page->ss, page->seam, q2::replay::Pixels::Sizes));
    page->sink = &page->bytes;
    out = std::move(copy);
    return out.data();
}
EMSCRIPTEN_KEEPALIVE int q2_recording_size() {
    return static_cast<int>(out.size());
}

// The game's state hash with pixels (what a recording's hashes compare), for the tests.
EMSCRIPTEN_KEEPALIVE std::uint32_t q2_state_hash() {
    return page ? q2::replay::RunHash(*page->ss, page->seam, q2::replay::Pixels::Every) : 0;
}

// A few of the game's variables, for the tests: where the white paddle is, the stage, the points.
EMSCRIPTEN_KEEPALIVE const char* q2_probe() {
    if (!page)
        return "null";
    const q2::GameWindow& ss = *page->ss;
    return Give("{\"whiteX\":" + std::to_string(ss.whiteX) + ",\"stage\":" +
                std::to_string(ss.stage) + ",\"pointsW\":" + std::to_string(ss.pointsW) +
                ",\"pointsR\":" + std::to_string(ss.pointsR) +
                ",\"ballMoving\":" + (q2::BallMoving(ss) ? "true" : "false") + "}");
}

EMSCRIPTEN_KEEPALIVE double q2_now() {
    return page ? static_cast<double>(page->timers.now()) : 0;
}

// Whole games against the computer for `ticks` ticks of 10 ms, the white paddle driven by a
// fixed pseudo-random input every tick, on a window of its own with silent services: the
// same run as the desktop's game bench (BM_HeadlessGames), to compare a tick's cost. Returns
// the milliseconds it took.
EMSCRIPTEN_KEEPALIVE double q2_bench_games(int ticks) {
    plat::TimerQueue timers;
    plat::FixedSeedRandom random(1234);
    plat::RecordingWavePlayer wave;
    plat::RecordingMusicDevice music;
    plat::ScriptedMessageBoxes dialogs;
    plat::RecordingHelpViewer help;
    plat::RecordingProcess process;
    auto ss = q2::LoadGameWindow({timers, random, wave, music, dialogs, help, process});
    q2::Command6_Click(*ss);
    q2::STAGE1B_Click(*ss);
    int seed = 0;
    const double start = emscripten_get_now();
    for (int i = 0; i < ticks; ++i) {
        seed = seed * 1103515245 + 12345;
        const int k = (seed >> 16) & 15;
        if (k < 4)
            q2::Form_KeyDown(*ss, static_cast<q2::i16>(98 + 2 * k), 0);
        if (k == 9)
            q2::Form_KeyUp(*ss, 100, 0);
        timers.advance(10);
        if (i % 100 == 99) {
            if (ss->overPicture.visible())
                q2::Try_Click(*ss);
            if (ss->stPicture.visible())
                q2::next_Click(*ss);
            if (ss->STAGE1B.visible())
                q2::STAGE1B_Click(*ss);
            wave.played.clear();
            music.log.clear();
        }
    }
    return emscripten_get_now() - start;
}

} // extern "C"
