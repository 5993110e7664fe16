// A network match in the page: the session and its runner over the page's data channel, and
// the match's own window, made fresh from the host's seed when both sides are ready. The page's
// script carries the packets (a WebRTC data channel, unordered and never resent) and asks how
// the match stands; everything the match decides is decided here, as on the desktop.
#include "frontends/web/ControlJson.h"
#include "frontends/web/WebPage.h"
#include "net/Fingerprint.h"
#include "net/MatchRules.h"
#include "net/Room.h"
#include "net/Runner.h"
#include "net/Session.h"
#include "replay/Format.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>

EM_JS(void, q2js_net_send, (const char* bytes, int size),
      { Module.q2page.netSend(HEAPU8.slice(bytes, bytes + size)); });

namespace {

using q2::net::Session;

// The data channel to the other side: one peer, whose address on it is "". What the page hands
// in waits here, bounded (a flood the session has not caught up with costs only itself).
class ChannelLink final : public q2::net::Link {
  public:
    static constexpr std::size_t kKept = 256;
    void send(const q2::net::Address& to, std::string_view bytes) override {
        if (to.empty())
            q2js_net_send(bytes.data(), static_cast<int>(bytes.size()));
    }
    std::optional<q2::net::Datagram> receive() override {
        if (in_.empty())
            return std::nullopt;
        q2::net::Datagram d{{}, std::move(in_.front())};
        in_.pop_front();
        return d;
    }
    void arrived(std::string bytes) {
        if (in_.size() < kKept && bytes.size() <= q2::net::kMaxPacket)
            in_.push_back(std::move(bytes));
    }

  private:
    std::deque<std::string> in_;
};

struct Match {
    ChannelLink link;
    std::optional<Session> session;
    std::unique_ptr<q2::net::Runner> runner;
    bool late = false; // the other side's input has been late long enough to say so
};

std::unique_ptr<Match> match;
int windows = 0; // match windows made: the page looks at every control of a new one

const q2::net::Build& TheBuild() {
    // The fingerprint plays a short game: made once, at the first match.
    static const q2::net::Build build{q2::replay::GameVersion(), q2::replay::AssetHash(),
                                      q2::net::BuildFingerprint()};
    return build;
}

std::uint64_t Entropy(std::uint32_t high, std::uint32_t low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// Both sides build the same window from the host's seed; this player's sound switches come
// along, and stay this machine's own.
void BeginMatch() {
    bool music = true, effects = true;
    if (web::page) {
        music = web::page->ss->Mbgm.checked();
        effects = web::page->ss->Mkoukaon.checked();
    }
    web::page.reset();
    web::page = std::make_unique<web::Page>(match->session->options().seed, false, true);
    ++windows;
    web::Page& p = *web::page;
    p.recorder = std::make_unique<q2::replay::Recorder>(*p.ss, p.seam, p.writer);
    if (!music)
        p.seam.event(p.ss->Mbgm, plat::Event::Click, {});
    if (!effects)
        p.seam.event(p.ss->Mkoukaon, plat::Event::Click, {});
    match->runner = std::make_unique<q2::net::Runner>(
        *p.ss, p.seam, *match->session,
        std::vector<q2::replay::FrameListener*>{p.effects.get(), p.recorder.get()});
    match->runner->onLeave = [] { match->session->leave(); };
}

const char* StateWord(Session::State s) {
    switch (s) {
    case Session::State::Listening:
        return "listening";
    case Session::State::Connecting:
        return "connecting";
    case Session::State::Measuring:
        return "measuring";
    case Session::State::Playing:
        return "playing";
    default:
        return "ended";
    }
}

const char* EndWord(const Session& s) {
    switch (s.end()) {
    case Session::End::Cancelled:
        return "cancelled";
    case Session::End::Left:
        return "left";
    case Session::End::Silent:
        return "silent";
    case Session::End::Stalled:
        return "stalled";
    case Session::End::Unanswered:
        return "unanswered";
    case Session::End::Uncorrectable:
        return "uncorrectable";
    case Session::End::NoAnswer:
        return "noAnswer";
    case Session::End::Refused:
        return s.refusal() == q2::net::Refusal::Busy       ? "busy"
               : s.refusal() == q2::net::Refusal::Computes ? "otherBuild"
                                                           : "otherVersion";
    case Session::End::Apart:
        return "apart";
    case Session::End::StoodStill:
        return "stoodStill";
    default:
        return "";
    }
}

} // namespace

namespace web {

bool InMatch() {
    return match && match->runner && match->session &&
           match->session->state() == Session::State::Playing;
}

void LeaveMatch() {
    if (!match)
        return;
    if (match->session)
        match->session->leave();
    match->runner.reset(); // what it held is final: the window stays as it ran
    match.reset();
}

} // namespace web

extern "C" {

// A match over the page's data channel, hosting (white: the seed, and the page's points to
// win and speed) or joining. The entropy (the session's token) comes from the page's
// crypto.getRandomValues; `delay` is 0..12 or -1 (from the round trip).
EMSCRIPTEN_KEEPALIVE int q2_net_open(int hosting, std::uint32_t high, std::uint32_t low,
                                     std::uint32_t seed, int delay, int rollback) {
    web::LeaveMatch();
    match = std::make_unique<Match>();
    q2::net::Wishes wishes;
    wishes.delay =
        delay >= 0 && delay <= 12 ? static_cast<std::uint8_t>(delay) : q2::net::kAutoDelay;
    wishes.rollback = rollback != 0;
    if (hosting) {
        q2::net::MatchOptions o;
        o.seed = seed;
        if (web::page) {
            const int points = web::page->ss->winPoints;
            o.winPoints = static_cast<std::uint8_t>(points >= 1 && points <= 5 ? points : 3);
            o.speedSwitch = web::page->ss->local.speedSwitch ? 1 : 0;
        }
        match->session.emplace(
            Session::Host(match->link, TheBuild(), Entropy(high, low), o, wishes));
    } else {
        match->session.emplace(
            Session::Join(match->link, "", TheBuild(), Entropy(high, low), wishes));
    }
    return 1;
}

// A packet the data channel brought (the page copied it in with q2_alloc): untrusted, checked
// by the session as any datagram is.
EMSCRIPTEN_KEEPALIVE void q2_net_arrived(const char* bytes, int size) {
    if (match && bytes && size > 0)
        match->link.arrived(std::string(bytes, static_cast<std::size_t>(size)));
}

// The match's clock, in the page's milliseconds: what has arrived is read, due frames run,
// packets sent. Returns the next moment anything is due (-1: the match is over), and
// whether the window was made anew (the page then looks at every control again) as
// q2_net_news says.
EMSCRIPTEN_KEEPALIVE double q2_net_tick(double nowMs) {
    if (!match || !match->session)
        return -1;
    const auto t = static_cast<std::int64_t>(nowMs);
    if (match->runner)
        match->runner->advance(t);
    else
        match->session->update(t);
    while (const std::optional<q2::net::Runner::Event> e =
               match->runner ? match->runner->nextEvent() : std::nullopt)
        match->late = *e == q2::net::Runner::Event::PeerLate;
    while (const std::optional<Session::Event> e = match->session->nextEvent()) {
        if (*e == Session::Event::Started) {
            BeginMatch();
            match->runner->advance(t);
        } else if (*e == Session::Event::Ended) {
            const bool played = match->runner != nullptr;
            match->runner.reset(); // what it held is final
            // The match is over here too: back to the title, as this window's own input (as
            // on the desktop); the page's clock takes the window on from where it stands.
            plat::Control* back =
                played && web::page ? q2::net::BackToTitleAfterMatch(*web::page->ss) : nullptr;
            if (back && match->session->end() != Session::End::Cancelled)
                web::page->seam.event(*back, plat::Event::Click, {});
        }
    }
    if (match->session->state() == Session::State::Ended)
        return -1;
    const std::int64_t due =
        match->runner ? match->runner->nextDueMs() : match->session->nextDueMs();
    return due == q2::net::kNever ? -1 : static_cast<double>(due);
}

// How the match stands, as one JSON object: its state, this side, the input delay and way of
// playing, the round trip, whether the other side is late or paused, and how it ended.
EMSCRIPTEN_KEEPALIVE const char* q2_net_news() {
    if (!match || !match->session)
        return "null";
    const Session& s = *match->session;
    std::string j = std::string("{\"state\":\"") + StateWord(s.state()) + "\"";
    j += ",\"window\":" + std::to_string(windows);
    j += std::string(",\"side\":\"") + (s.side() == q2::net::Side::White ? "white" : "red") + "\"";
    if (s.state() == Session::State::Playing || s.state() == Session::State::Ended) {
        j += ",\"delay\":" + std::to_string(s.options().delay);
        j += std::string(",\"rollback\":") + (s.rollback() ? "true" : "false");
        j += ",\"rtt\":" + std::to_string(static_cast<int>(s.rttMs() + 0.5));
    }
    if (match->runner) {
        j += std::string(",\"late\":") + (match->late ? "true" : "false");
        j += std::string(",\"paused\":") + (q2::isSet(web::page->ss->paused) ? "true" : "false");
        j += std::string(",\"pausedBy\":\"") +
             (match->runner->pausedBy() == q2::net::Side::White ? "white" : "red") + "\"";
        j += ",\"frames\":" + std::to_string(match->runner->framesRun());
    }
    if (s.state() == Session::State::Ended) {
        j += std::string(",\"end\":\"") + EndWord(s) + "\"";
        if (s.end() == Session::End::Apart)
            j += ",\"apartFrame\":" + std::to_string(s.apartFrame());
    }
    return web::Give(j + "}");
}

// ---- A room's words, as the desktop says them (the page seals them and carries them) ----

// A room code from 40 random bits, and the canonical code of what a player typed ("" when it
// is none).
EMSCRIPTEN_KEEPALIVE const char* q2_room_code(std::uint32_t high, std::uint32_t low) {
    return web::Give(q2::net::RoomCodeOf(Entropy(high, low)));
}
EMSCRIPTEN_KEEPALIVE const char* q2_room_parse(const char* typed) {
    return web::Give(q2::net::ParseRoomCode(typed ? typed : "").value_or(""));
}

// A word's bytes (padded), for the page to seal: q2_out_size says how many. The room's and the
// joiner's numbers come as 16 hexadecimal digits; `sdp` is this side's session description.
EMSCRIPTEN_KEEPALIVE const char* q2_room_word(int kind, const char* roomHex, const char* joinerHex,
                                              const char* sdp) {
    q2::net::RoomWord w;
    w.kind = kind >= q2::net::RoomWord::Offer && kind <= q2::net::RoomWord::Heard
                 ? static_cast<q2::net::RoomWord::Kind>(kind)
                 : q2::net::RoomWord::Ask;
    w.room = std::strtoull(roomHex ? roomHex : "0", nullptr, 16);
    w.joiner = std::strtoull(joinerHex ? joinerHex : "0", nullptr, 16);
    w.sdp = sdp ? sdp : "";
    web::out = q2::net::EncodeRoomWord(w);
    return web::out.data();
}
EMSCRIPTEN_KEEPALIVE int q2_out_size() {
    return static_cast<int>(web::out.size());
}

// A word opened with the room's key, read (untrusted): {"kind","room","joiner","sdp","ice"}
// with the numbers in hexadecimal; {"version":N} when it is a word of another version of the
// game; null when it is none.
EMSCRIPTEN_KEEPALIVE const char* q2_room_read(const char* bytes, int size) {
    const std::string_view b(bytes ? bytes : "",
                             bytes && size > 0 ? static_cast<std::size_t>(size) : 0);
    const std::optional<q2::net::RoomWord> w = q2::net::DecodeRoomWord(b);
    if (!w) {
        const std::optional<std::uint8_t> v = q2::net::RoomWordVersion(b);
        return v && *v != q2::net::kRoomVersion
                   ? web::Give("{\"version\":" + std::to_string(*v) + "}")
                   : "null";
    }
    char room[17], joiner[17];
    std::snprintf(room, sizeof room, "%016llx", static_cast<unsigned long long>(w->room));
    std::snprintf(joiner, sizeof joiner, "%016llx", static_cast<unsigned long long>(w->joiner));
    return web::Give("{\"kind\":" + std::to_string(static_cast<int>(w->kind)) + ",\"room\":\"" +
                     room + "\",\"joiner\":\"" + joiner + "\",\"sdp\":" + web::JsonString(w->sdp) +
                     ",\"ice\":" + (w->ice.empty() ? "false" : "true") + "}");
}

// This player gives the match up (the other side is told).
EMSCRIPTEN_KEEPALIVE void q2_net_leave() {
    web::LeaveMatch();
}

} // extern "C"
