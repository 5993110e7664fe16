// Two machines, one match: packets read back as written and bad ones turned away; the
// greeting, the start and the input delay; both games equal every frame through a poor
// network; each side's keys reach only its paddle; leaving, silence and a split are told;
// a hostile peer can neither crash a game nor make it hold unbounded memory.
#include "app/CheckReplay.h"
#include "app/Throttle.h"
#include "game/Game.h"
#include "net/Address.h"
#include "net/Cookie.h"
#include "net/Fingerprint.h"
#include "net/FrameEffects.h"
#include "net/Lan.h"
#include "net/NetPair.h"
#include "net/Room.h"
#include "net/Wire.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace q2::test {
namespace {

using net::Action;
using net::ActionKind;
using net::Packet;
using net::PacketType;
using net::Session;

Packet FramePacket() {
    Packet p;
    p.type = PacketType::Frame;
    p.token = 0x1122334455667788ull;
    p.known = 130;
    p.have = 120;
    p.events = {{121, {ActionKind::KeyDown, 1, 0}},
                {121, {ActionKind::PointerMove, 0, -37}},
                {125, {ActionKind::Command, 5, 0}},
                {130, {ActionKind::PointerDown, 3, 0}}};
    p.hasHash = true;
    p.hashFrame = 119;
    p.hash = 0xDEADBEEF;
    p.advantageMs = -37;
    return p;
}

TEST(Wire, EveryPacketReadsBackAsWritten) {
    std::vector<Packet> all;
    Packet hello;
    hello.type = PacketType::Hello;
    hello.gameVersion = "2.1.0";
    hello.assetHash = 99;
    hello.nonce = 12345;
    hello.fingerprint = 0xA5A5F00D;
    hello.cookie = 0x0123456789ABCDEFull;
    hello.delayWish = 7;
    hello.rollbackWish = 0;
    all.push_back(hello);
    Packet cookie;
    cookie.type = PacketType::Cookie;
    cookie.nonce = 12345;
    cookie.cookie = 0xFEDCBA9876543211ull;
    all.push_back(cookie);
    Packet welcome = hello;
    welcome.type = PacketType::Welcome;
    welcome.token = 777;
    welcome.fingerprint = 0;
    welcome.cookie = 0;
    welcome.delayWish = net::kAutoDelay;
    welcome.rollbackWish = 1;
    all.push_back(welcome);
    Packet refuse;
    refuse.type = PacketType::Refuse;
    refuse.nonce = 5;
    refuse.refusal = net::Refusal::Assets;
    all.push_back(refuse);
    Packet start;
    start.type = PacketType::Start;
    start.token = 3;
    start.seq = 4;
    start.options = {0xCAFEF00D, 5, 1, 12, 0, 0}; // lockstep;
    all.push_back(start);
    start.options = {0xCAFEF00D, 1, 0, 0, 180, 1}; // rolling back with no delay
    all.push_back(start);
    Packet bye;
    bye.type = PacketType::Bye;
    bye.token = 3;
    bye.reason = net::ByeReason::ApartAt;
    bye.byeFrame = 1009;
    all.push_back(bye);
    bye.reason = net::ByeReason::CannotCorrect;
    bye.byeFrame = 0;
    all.push_back(bye);
    all.push_back(FramePacket());
    Packet ahead = FramePacket();
    ahead.advantageMs = net::kMaxAdvantageMs;
    ahead.hasHash = false;
    ahead.hashFrame = 0;
    ahead.hash = 0;
    all.push_back(ahead);
    ahead.advantageMs = -net::kMaxAdvantageMs;
    all.push_back(ahead);
    // Every field, whatever the type: what a type does not carry stays as it was made.
    for (const Packet& p : all) {
        std::optional<Packet> q = net::Decode(net::Encode(p));
        ASSERT_TRUE(q) << int(p.type);
        EXPECT_TRUE(*q == p) << int(p.type);
    }
}

TEST(Wire, MalformedPacketsAreTurnedAway) {
    const std::string good = net::Encode(FramePacket());
    // Every cut of a good packet is short of something.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(net::Decode(good.substr(0, n))) << n;
    auto with = [](auto change) {
        Packet p = FramePacket();
        change(p);
        return net::Encode(p);
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a byte too many", good + '\0'},
        {"oversized", std::string(net::kMaxPacket + 1, '\x08')},
        {"unknown type", std::string("\x0B") + good.substr(1)},
        {"an event after what the sender fixed", with([](Packet& p) {
             p.events.push_back({131, {ActionKind::KeyUp, 0, 0}});
         })},
        {"an advantage past half a minute",
         with([](Packet& p) { p.advantageMs = net::kMaxAdvantageMs + 1; })},
        {"an unknown key", with([](Packet& p) { p.events[0].action.arg = 5; })},
        {"an unknown command", with([](Packet& p) { p.events[2].action.arg = 30; })},
        {"a pointer off any court", with([](Packet& p) { p.events[1].action.x = 200001; })},
        {"start: six points to win",
         [] {
             Packet p;
             p.type = PacketType::Start;
             p.options.winPoints = 6;
             return net::Encode(p);
         }()},
        {"start: a round trip over a minute",
         [] {
             Packet p;
             p.type = PacketType::Start;
             p.options.rttMs = 60001;
             return net::Encode(p);
         }()},
        {"start: a delay of 13 frames",
         [] {
             Packet p;
             p.type = PacketType::Start;
             p.options.delay = 13;
             return net::Encode(p);
         }()},
        {"start: lockstep with less than 2 frames of delay",
         [] {
             Packet p;
             p.type = PacketType::Start;
             p.options.rollback = 0;
             p.options.delay = 1;
             return net::Encode(p);
         }()},
        {"greeting: a wish of 13 frames",
         [] {
             Packet p;
             p.type = PacketType::Hello;
             p.delayWish = 13;
             return net::Encode(p);
         }()},
        {"a number that never ends",
         std::string("\x08") + std::string(8, '\x01') + std::string(11, '\xFF')},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(net::Decode(c.bytes)) << c.what;
}

TEST(NetAddress, WhatAPlayerTypesToJoin) {
    struct {
        const char* text;
        const char* host; // nullptr: refused
        std::uint16_t port;
    } cases[] = {
        // Parsing only: nothing here is looked up or sent to, and every address is this
        // machine's own.
        {"localhost", "localhost", 47521},
        {"localhost:6000", "localhost", 6000},
        {"127.0.0.1", "127.0.0.1", 47521},
        {"127.0.0.1:1", "127.0.0.1", 1},
        {"[::1]:65535", "::1", 65535},
        {"[::1]", "::1", 47521},
        {"0:0:0:0:0:0:0:1", "0:0:0:0:0:0:0:1", 47521},
        {"::1%lo", "::1%lo", 47521},
        {"", nullptr, 0},
        {":6000", nullptr, 0},
        {"host:", nullptr, 0},
        {"host:0", nullptr, 0},
        {"host:65536", nullptr, 0},
        {"host:12ab", nullptr, 0},
        {"[::1", nullptr, 0},
        {"[::1]6000", nullptr, 0},
        {"-oProxyCommand=x", nullptr, 0},
        {"a b", nullptr, 0},
        {"host/../x", nullptr, 0},
    };
    for (auto c : cases) {
        net::HostPort hp;
        std::string why;
        bool ok = net::ParseHostPort(c.text, 47521, hp, why);
        EXPECT_EQ(ok, c.host != nullptr) << c.text << ": " << why;
        if (ok && c.host) {
            EXPECT_EQ(hp.host, c.host) << c.text;
            EXPECT_EQ(hp.port, c.port) << c.text;
            // Written again, it reads the same (an IPv6 address in brackets).
            net::HostPort again;
            EXPECT_TRUE(net::ParseHostPort(net::HostPortText(hp.host, hp.port), 1, again, why));
            EXPECT_EQ(again.host, hp.host) << c.text;
            EXPECT_EQ(again.port, hp.port) << c.text;
        }
    }
}

TEST(NetSession, TheJoinerGetsTheHostsOptionsAndNoDelayOnAFastLink) {
    NetPair pair({1, 0, 0, 0, 0}, 3, {4242, 5, 1, 2});
    ASSERT_TRUE(pair.connect());
    EXPECT_EQ(pair.host.side(), net::Side::White);
    EXPECT_EQ(pair.joiner.side(), net::Side::Red);
    EXPECT_EQ(pair.joiner.options(), pair.host.options());
    EXPECT_EQ(pair.joiner.options().seed, 4242u);
    EXPECT_EQ(pair.host.options().delay, 0) << "rolling back, the own key acts at once";
    EXPECT_TRUE(pair.host.rollback());
    pair.run(100);
    for (NetGame* g : {pair.a.get(), pair.b.get()}) {
        EXPECT_EQ(g->ss->stage, 0) << "the two-player match";
        EXPECT_EQ(g->ss->winPoints, 5);
        EXPECT_EQ(g->ss->local.speedSwitch, 1) << "the speed switch as the host left it";
        EXPECT_EQ(g->ss->Timer1.interval(), 50);
    }
    EXPECT_EQ(replay::MatchHash(*pair.a->ss), replay::MatchHash(*pair.b->ss));
}

TEST(NetSession, TheDelayFollowsTheRoundTrip) {
    struct {
        double rtt, jitter;
        int frames;
    } cases[] = {{0.3, 0.1, 2}, {20, 2, 3}, {100, 20, 8}, {100, 40, 10}, {400, 100, 12}};
    for (auto c : cases)
        EXPECT_EQ(net::ChooseLockstepDelay(c.rtt, c.jitter), c.frames) << c.rtt << " " << c.jitter;
    // Rolling back, the delay only keeps corrections within twelve frames of a one-way trip.
    struct {
        double rtt, jitter;
        int frames;
    } rollbackCases[] = {{0.3, 0.1, 0}, {100, 20, 0}, {200, 10, 0}, {240, 0, 0},
                         {240, 10, 1},  {250, 20, 2}, {400, 100, 2}};
    for (auto c : rollbackCases)
        EXPECT_EQ(net::ChooseRollbackDelay(c.rtt, c.jitter), c.frames) << c.rtt << " " << c.jitter;
    // What the players ask decides over the round trip: the larger delay asked for, and
    // lockstep when either asks for it.
    const net::Wishes automatic, lockstep{net::kAutoDelay, false}, three{3, true}, five{5, true};
    struct {
        const char* what;
        net::Wishes host, joiner;
        int delayAtLeast, delayAtMost;
        bool rollback;
    } asked[] = {
        {"neither asks", automatic, automatic, 0, 0, true},
        {"the host prefers lockstep", lockstep, automatic, 8, 12, false},
        {"the joiner prefers lockstep", automatic, lockstep, 8, 12, false},
        {"the host asks for 3 frames", three, automatic, 3, 3, true},
        {"both ask, the larger holds", three, five, 5, 5, true},
        {"a delay asked for in lockstep", lockstep, three, 3, 3, false},
    };
    for (const auto& c : asked) {
        NetPair pair({50, 20, 0, 0, 0}, 1, {1234, 3, 0, 2}, ThisBuild(), c.host, c.joiner);
        ASSERT_TRUE(pair.connect()) << c.what;
        EXPECT_NEAR(pair.host.rttMs(), 100, 25) << c.what;
        EXPECT_GE(pair.host.options().delay, c.delayAtLeast) << c.what;
        EXPECT_LE(pair.host.options().delay, c.delayAtMost) << c.what;
        EXPECT_EQ(pair.joiner.rollback(), c.rollback) << c.what;
        EXPECT_EQ(pair.joiner.options(), pair.host.options()) << c.what;
    }
}

TEST(NetSession, AnotherVersionIsRefused) {
    NetPair pair({1, 0, 0, 0, 0}, 1, {1, 3, 0, 2}, {"0.0.1", replay::AssetHash(), 0xF1A7});
    EXPECT_FALSE(pair.connect(2000));
    EXPECT_EQ(pair.joiner.end(), Session::End::Refused);
    EXPECT_EQ(pair.joiner.refusal(), net::Refusal::GameVersion);
    EXPECT_EQ(pair.host.state(), Session::State::Listening) << "the host waits on";
}

TEST(NetSession, NoHostMeansNoAnswerAfterFiveSeconds) {
    NetPair pair({1, 0, 1.0, 0, 0});
    EXPECT_FALSE(pair.connect(20000));
    EXPECT_EQ(pair.joiner.end(), Session::End::NoAnswer);
    EXPECT_LE(pair.now, net::kConnectMs + 10);
}

// A greeting as a joiner of this build would send it, from any address.
Packet Greeting(std::uint64_t nonce, std::uint64_t cookie = 0) {
    Packet p;
    p.type = PacketType::Hello;
    p.gameVersion = replay::GameVersion();
    p.assetHash = replay::AssetHash();
    p.fingerprint = ThisBuild().fingerprint;
    p.nonce = nonce;
    p.cookie = cookie;
    return p;
}

// Someone who writes from an address it does not receive at (a forged sender) can neither
// take the host nor make it send more than it was sent; the real joiner still plays.
TEST(NetSession, AStrangersGreetingIsAnsweredSmallAndTakesNothing) {
    NetPair pair({2, 0, 0, 0, 0});
    pair.host.update(0);
    std::uint64_t sentBytes = 0;
    // A greeting every 100 ms for ten seconds, each with a guessed cookie after the first.
    for (int i = 0; i < 100; ++i) {
        const std::string bytes = net::Encode(Greeting(99, i == 0 ? 0 : 0x1234567 + i));
        sentBytes += bytes.size();
        pair.net.inject("sim:victim", net::SimNet::kA, bytes);
        pair.net.setNow(pair.now += 100);
        pair.host.update(pair.now);
        ASSERT_EQ(pair.host.state(), Session::State::Listening) << i;
        ASSERT_TRUE(pair.host.peer().empty());
    }
    const net::SimNet::Tally back = pair.net.elsewhere["sim:victim"];
    EXPECT_EQ(back.packets, 100u) << "each greeting gets one small answer";
    EXPECT_LE(back.bytes, sentBytes);
    EXPECT_LT(back.bytes, sentBytes * 3 / 4);
    // A cookie given to one address is no proof for another.
    pair.net.inject(net::SimNet::kC, net::SimNet::kA, net::Encode(Greeting(99)));
    pair.host.update(pair.now);
    pair.net.setNow(pair.now += 10);
    std::optional<net::Datagram> given = pair.net.c().receive();
    ASSERT_TRUE(given);
    std::optional<Packet> cookie = net::Decode(given->bytes);
    ASSERT_TRUE(cookie && cookie->type == PacketType::Cookie);
    pair.net.inject("sim:victim", net::SimNet::kA, net::Encode(Greeting(99, cookie->cookie)));
    pair.host.update(pair.now);
    EXPECT_EQ(pair.host.state(), Session::State::Listening);
    // The real joiner proves its address and plays.
    ASSERT_TRUE(pair.connect(pair.now + 2000));
    EXPECT_EQ(pair.host.peer(), net::SimNet::kB);
}

TEST(NetSession, ACookieIsBoundToItsAddressNonceAndTime) {
    net::CookieJar jar{0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull};
    const std::uint64_t c = jar.make("sim:b", 5, 1000);
    EXPECT_TRUE(jar.good("sim:b", 5, c, 1000));
    EXPECT_TRUE(jar.good("sim:b", 5, c, net::kCookiePeriodMs + 10)) << "the next period too";
    EXPECT_FALSE(jar.good("sim:b", 5, c, 2 * net::kCookiePeriodMs + 10)) << "then it is stale";
    EXPECT_FALSE(jar.good("sim:c", 5, c, 1000));
    EXPECT_FALSE(jar.good("sim:b", 6, c, 1000));
    EXPECT_FALSE(jar.good("sim:b", 5, 0, 1000));
    // SipHash-2-4's published vector: the key 00..0F, the message 00..0E.
    std::string m;
    for (int i = 0; i < 15; ++i)
        m.push_back(static_cast<char>(i));
    EXPECT_EQ(net::SipHash24(0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull, m),
              0xa129ca6149be45e5ull);
}

// A joiner that proved its address and then went quiet before the start: the host waits
// again as if it had never come, and the next joiner plays.
TEST(NetSession, AJoinerThatGoesQuietBeforeTheStartFreesTheHost) {
    NetPair pair({2, 0, 0, 0, 0});
    for (; pair.now < 3000 && pair.joiner.state() != Session::State::Measuring; ++pair.now)
        pair.step();
    ASSERT_EQ(pair.host.state(), Session::State::Measuring);
    pair.net.faults.loss = 1.0; // the joiner's machine goes away
    const std::int64_t gone = pair.now;
    while (pair.host.state() != Session::State::Listening && pair.now < gone + 10000)
        pair.step(), ++pair.now;
    EXPECT_EQ(pair.host.state(), Session::State::Listening);
    EXPECT_LE(pair.now - gone, net::kSilenceMs + 100);
    EXPECT_EQ(pair.host.reopened(), 1);
    pair.net.faults.loss = 0;
    Session next = Session::Join(pair.net.c(), net::SimNet::kA, ThisBuild(), 77);
    for (const std::int64_t end = pair.now + 2000;
         pair.now < end && next.state() != Session::State::Playing; ++pair.now) {
        pair.net.setNow(pair.now);
        pair.host.update(pair.now);
        next.update(pair.now);
    }
    EXPECT_EQ(next.state(), Session::State::Playing);
    EXPECT_EQ(pair.host.peer(), net::SimNet::kC);
}

// Refusals come at once and say why: a host in a match, a build that computes differently.
TEST(NetSession, ATakenHostOrAnotherBuildIsRefusedAtOnce) {
    {
        NetPair pair({20, 0, 0, 0, 0});
        ASSERT_TRUE(pair.connect());
        Session third = Session::Join(pair.net.c(), net::SimNet::kA, ThisBuild(), 31);
        const std::int64_t asked = pair.now;
        while (third.state() != Session::State::Ended && pair.now < asked + 6000)
            pair.step(), third.update(pair.now), ++pair.now;
        EXPECT_EQ(third.end(), Session::End::Refused);
        EXPECT_EQ(third.refusal(), net::Refusal::Busy);
        EXPECT_LT(pair.now - asked, 1000);
        EXPECT_EQ(pair.host.state(), Session::State::Playing) << "the match goes on";
    }
    {
        net::Build other = ThisBuild();
        other.fingerprint ^= 1;
        NetPair pair({1, 0, 0, 0, 0}, 1, {1, 3, 0, 2}, other);
        EXPECT_FALSE(pair.connect(2000));
        EXPECT_EQ(pair.joiner.end(), Session::End::Refused);
        EXPECT_EQ(pair.joiner.refusal(), net::Refusal::Computes);
        EXPECT_EQ(pair.host.state(), Session::State::Listening);
    }
    {
        // Earlier versions' greetings are told that the protocol differs, in fewer bytes.
        struct {
            std::uint8_t version;
            std::size_t lacks; // what the version did not send yet
        } earlier[] = {{1, 14}, {2, 2}, {3, 0}};
        for (auto e : earlier) {
            NetPair pair({1, 0, 0, 0, 0});
            std::string old = net::Encode(Greeting(5));
            old[5] = static_cast<char>(e.version); // the protocol byte
            old.resize(old.size() - e.lacks);
            pair.net.inject("sim:old", net::SimNet::kA, old);
            pair.host.update(0);
            EXPECT_EQ(pair.net.elsewhere["sim:old"].packets, 1u) << int(e.version);
            EXPECT_LE(pair.net.elsewhere["sim:old"].bytes, old.size()) << int(e.version);
        }
    }
}

// The build's fingerprint is a run of the game: the same every time it is computed.
TEST(NetSession, TheBuildsFingerprintIsTheSameEveryTime) {
    EXPECT_EQ(net::BuildFingerprint(), net::BuildFingerprint());
}

// Idle costs nothing: a waiting host has no moment due; the others wake only when something
// is due.
TEST(NetSession, ASessionSaysWhenItNextHasSomethingToDo) {
    NetPair pair({5, 0, 0, 0, 0});
    pair.step();
    EXPECT_EQ(pair.host.nextDueMs(), net::kNever);
    EXPECT_GT(pair.joiner.nextDueMs(), pair.now);
    EXPECT_LE(pair.joiner.nextDueMs(), pair.now + 100) << "the next greeting";
    ASSERT_TRUE(pair.connect());
    pair.run(100);
    for (const Session* s : {&pair.host, &pair.joiner}) {
        EXPECT_GT(s->nextDueMs(), pair.now - 1);
        EXPECT_LE(s->nextDueMs(), pair.now + net::kFrameMs);
    }
}

// Both players' keys: the host holds Right, the joiner holds Left; each moves only its own
// paddle, white right and red left, the same on both machines.
TEST(NetMatch, EachSidesKeysMoveOnlyItsPaddle) {
    NetPair pair({5, 2, 0.05, 0.02, 0.1});
    ASSERT_TRUE(pair.connect());
    pair.a->click(pair.a->ss->Mstart); // F1 on the host starts the match on both
    pair.run(60);
    ASSERT_TRUE(pair.a->ss->Timer1.enabled());
    ASSERT_TRUE(pair.b->ss->Timer1.enabled());
    const i16 white0 = pair.a->ss->whiteX, red0 = pair.a->ss->redX;
    pair.a->key(plat::Event::KeyDown, kKeypad6); // Right on the host
    pair.b->key(plat::Event::KeyDown, kKeypad4); // Left (an arrow) on the joiner
    pair.a->key(plat::Event::KeyDown, kKeyS);    // red's letter on the host: nothing
    pair.run(120);                               // the ball is still in play
    for (NetGame* g : {pair.a.get(), pair.b.get()}) {
        EXPECT_GT(g->ss->whiteX, white0);
        EXPECT_LT(g->ss->redX, red0);
        EXPECT_TRUE(isSet(g->ss->whiteRight) && !isSet(g->ss->whiteLeft));
        EXPECT_TRUE(isSet(g->ss->redLeft) && !isSet(g->ss->redRight));
    }
    EXPECT_EQ(replay::MatchHash(*pair.a->ss), replay::MatchHash(*pair.b->ss));
    // The joiner's pointer over the court moves nothing.
    pair.a->key(plat::Event::KeyUp, kKeypad6);
    pair.run(50);
    plat::EventArgs at;
    at.x = 3;
    const i16 whiteNow = pair.b->ss->whiteX;
    pair.b->seam->event(pair.b->ss->Picture1, plat::Event::MouseMove, at);
    pair.run(100);
    EXPECT_EQ(pair.b->ss->whiteX, whiteNow);
    EXPECT_EQ(replay::MatchHash(*pair.a->ss), replay::MatchHash(*pair.b->ss));
}

// A pointer moves many times a frame: only where it ends travels, and a key in the same
// frame is not crowded out.
TEST(NetMatch, ThePointerInAFrameIsWhereItEnds) {
    NetPair pair({3, 0, 0, 0, 0});
    ASSERT_TRUE(pair.connect());
    pair.a->click(pair.a->ss->Mstart);
    pair.run(60);
    for (int x = 0; x < 50; ++x) {
        plat::EventArgs at;
        at.x = 40 + x;
        pair.a->seam->event(pair.a->ss->Picture1, plat::Event::MouseMove, at);
    }
    pair.b->key(plat::Event::KeyDown, kKeypad4);
    pair.a->key(plat::Event::KeyDown, kKeypad8);
    EXPECT_LE(pair.host.unacked(), 2u);
    pair.run(40);
    for (NetGame* g : {pair.a.get(), pair.b.get()}) {
        EXPECT_EQ(g->ss->whiteX, 89);
        EXPECT_TRUE(isSet(g->ss->whitePush));
        EXPECT_TRUE(isSet(g->ss->redLeft));
    }
}

// Through a stall of 1.5 s the host holds Right (the keyboard repeats it 25 times a
// second), lets go, then taps Left and Right twenty times and pauses: nothing is lost, the
// repeats add nothing, and after the stall both games stop the paddle and pause.
TEST(NetMatch, AStallLosesNoReleaseAndNoPause) {
    NetPair pair({5, 0, 0, 0, 0});
    ASSERT_TRUE(pair.connect());
    pair.a->click(pair.a->ss->Mstart);
    pair.run(60);
    pair.net.faults.loss = 1.0;
    for (int ms = 0; ms < 1500; ++ms) {
        if (ms % 40 == 0)
            pair.a->key(plat::Event::KeyDown, kKeypad6);
        pair.step();
        ++pair.now;
    }
    pair.a->key(plat::Event::KeyUp, kKeypad6);
    for (int i = 0; i < 20; ++i) {
        pair.a->key(plat::Event::KeyDown, i % 2 ? kKeypad6 : kKeypad4);
        pair.a->key(plat::Event::KeyUp, i % 2 ? kKeypad6 : kKeypad4);
    }
    pair.a->click(pair.a->ss->Mstop);
    EXPECT_GT(pair.host.pending(), 0u) << "more than a frame holds waits for the next";
    pair.net.faults.loss = 0;
    pair.run(1000);
    EXPECT_EQ(pair.host.pending(), 0u);
    for (NetGame* g : {pair.a.get(), pair.b.get()}) {
        EXPECT_FALSE(isSet(g->ss->whiteRight));
        EXPECT_FALSE(isSet(g->ss->whiteLeft));
        EXPECT_TRUE(isSet(g->ss->paused));
    }
    EXPECT_EQ(replay::MatchHash(*pair.a->ss), replay::MatchHash(*pair.b->ss));
}

// However many presses wait (more than the queue keeps), the releases after them still go.
TEST(NetMatch, AFullQueueOfPressesStillLetsTheReleasesThrough) {
    NetPair pair({5, 0, 0, 0, 0});
    ASSERT_TRUE(pair.connect());
    pair.a->click(pair.a->ss->Mstart);
    pair.run(60);
    pair.net.faults.loss = 1.0;
    pair.run(200);
    for (std::size_t i = 0; i < net::kMaxPending + 100; ++i)
        pair.a->key(plat::Event::KeyDown, i % 2 ? kKeypad6 : kKeypad4);
    EXPECT_GE(pair.host.pending(), net::kMaxPending);
    pair.a->key(plat::Event::KeyUp, kKeypad6);
    pair.a->key(plat::Event::KeyUp, kKeypad4);
    pair.net.faults.loss = 0;
    pair.run(4000);
    EXPECT_EQ(pair.host.pending(), 0u);
    for (NetGame* g : {pair.a.get(), pair.b.get()}) {
        EXPECT_FALSE(isSet(g->ss->whiteRight));
        EXPECT_FALSE(isSet(g->ss->whiteLeft));
    }
    EXPECT_EQ(replay::MatchHash(*pair.a->ss), replay::MatchHash(*pair.b->ss));
}

TEST(NetMatch, BothPausingInOneFrameIsOnePause) {
    NetPair pair({1, 0, 0, 0, 0});
    ASSERT_TRUE(pair.connect());
    pair.a->click(pair.a->ss->Mstart);
    pair.run(200);
    pair.a->click(pair.a->ss->Mstop);
    pair.b->click(pair.b->ss->Mstop);
    pair.run(100);
    EXPECT_TRUE(isSet(pair.a->ss->paused));
    EXPECT_TRUE(isSet(pair.b->ss->paused));
    // Local things stay local and the games stay equal: the about window, the music switch.
    pair.b->click(pair.b->ss->VER);
    pair.b->click(pair.b->ss->Mbgm);
    pair.run(100);
    EXPECT_TRUE(pair.b->ss->version);
    EXPECT_FALSE(pair.a->ss->version);
    EXPECT_NE(pair.a->ss->Mbgm.checked(), pair.b->ss->Mbgm.checked());
    EXPECT_EQ(replay::MatchHash(*pair.a->ss), replay::MatchHash(*pair.b->ss));
    // What would act for both outside the rules does nothing: the panel's paddle, the level.
    const std::uint32_t before = replay::MatchHash(*pair.b->ss);
    pair.b->click(pair.b->ss->baseW);
    pair.b->click(pair.b->ss->Command3);
    EXPECT_EQ(replay::MatchHash(*pair.b->ss), before);
}

// The game both machines play, compared frame by frame; random keys on both sides and
// every shared control now and then.
void PlayRandomly(NetPair& pair, std::int64_t frames, std::uint64_t seed) {
    FrameComparer states;
    pair.compareEveryFrame(states);
    RandomHands hands(seed);
    while (pair.b->runner->framesRun() < frames) {
        hands.act(pair);
        pair.step();
        ++pair.now;
        ASSERT_EQ(pair.host.state(), Session::State::Playing);
        ASSERT_EQ(pair.joiner.state(), Session::State::Playing);
    }
    EXPECT_EQ(states.differing, 0) << "first at frame " << states.firstDiffering;
    EXPECT_GE(states.compared, frames - 20);
}

// A correction's jump is how far the other side's paddle moves between where the newest frame
// had it and where the frames run again leave it; frames run again on the way do not count.
TEST(NetMatch, APaddleJumpIsMeasuredFromTheNewestFrameToItsCorrection) {
    NetGame g(1, false);
    net::PaddleJumps whiteSees(*g.ss, net::Side::White), redSees(*g.ss, net::Side::Red);
    auto frame = [&](std::int64_t f, std::int64_t newest, bool again, i16 redX, i16 whiteX) {
        for (net::PaddleJumps* j : {&whiteSees, &redSees}) {
            j->frameBegins(f, newest, again);
            g.ss->redX = redX;
            g.ss->whiteX = whiteX;
            j->frameEnds();
        }
    };
    frame(0, 0, false, 10, 100);
    frame(1, 1, false, 20, 110);
    for (net::PaddleJumps* j : {&whiteSees, &redSees})
        j->rewind(1);
    frame(1, 1, true, 35, 110); // red 20 -> 35; white where it was
    for (net::PaddleJumps* j : {&whiteSees, &redSees})
        j->rewind(0);
    frame(0, 1, true, 5, 0);    // on the way: not seen
    frame(1, 1, true, 25, 140); // red 35 -> 25, white 110 -> 140
    EXPECT_EQ(whiteSees.corrections(), 2u);
    EXPECT_EQ(whiteSees.counts()[15], 1u);
    EXPECT_EQ(whiteSees.counts()[10], 1u);
    EXPECT_EQ(whiteSees.quantile(1.0), 15);
    EXPECT_EQ(redSees.counts()[0], 1u);
    EXPECT_EQ(redSees.counts()[30], 1u);
    EXPECT_EQ(redSees.quantile(0.0), 0);
}

// Rolling back (the own key at once, corrections when the other's arrive) and in lockstep:
// the confirmed states equal every frame, hardly any waiting, and each side's recording,
// which holds only what both confirmed, replays exact.
TEST(NetMatch, TheGamesStayEqualEveryFrameThroughAPoorNetwork) {
    for (bool rollback : {true, false}) {
        SCOPED_TRACE(rollback ? "rolling back" : "lockstep");
        const net::Wishes w{net::kAutoDelay, rollback};
        NetPair pair({50, 20, 0.05, 0.01, 0.10}, 17, {1234, 3, 0, 2}, ThisBuild(), w, w);
        pair.record = true;
        ASSERT_TRUE(pair.connect());
        PlayRandomly(pair, 30000, 99);
        const double played = static_cast<double>(pair.b->runner->framesRun() * net::kFrameMs);
        EXPECT_LT(pair.a->runner->waitedMs() / played, 0.001);
        EXPECT_LT(pair.b->runner->waitedMs() / played, 0.001);
        if (rollback) {
            EXPECT_EQ(pair.host.options().delay, 0);
            EXPECT_GT(pair.a->runner->stats().rollbacks, 100u);
            EXPECT_GT(pair.b->runner->stats().rollbacks, 100u);
            // Every correction's jump of the other paddle is counted, once.
            for (NetGame* g : {pair.a.get(), pair.b.get()})
                EXPECT_EQ(g->jumps->corrections(), g->runner->stats().rollbacks);
        } else {
            EXPECT_EQ(pair.a->runner->stats().rollbacks, 0u);
        }
        for (NetGame* g : {pair.a.get(), pair.b.get()}) {
            std::string line;
            EXPECT_EQ(app::CheckReplay(g->endRecording(), line), 0) << line;
        }
    }
}

// The sync test on a pair: both sides put back the state of eight frames ago after every
// frame and run the frames since again; the confirmed states are those of lockstep with the
// same inputs in the same frames (a delay long enough that lockstep never waits).
TEST(NetMatch, RunningFramesAgainChangesNoConfirmedState) {
    std::map<std::int64_t, std::uint32_t> confirmed[2];
    for (int mode = 0; mode < 2; ++mode) {
        const net::Wishes w{8, mode == 1};
        NetPair pair({30, 3, 0.02, 0, 0}, 5, {1234, 3, 0, 2}, ThisBuild(), w, w);
        pair.record = true;
        ASSERT_TRUE(pair.connect());
        ASSERT_EQ(pair.host.rollback(), mode == 1);
        for (NetGame* g : {pair.a.get(), pair.b.get()})
            g->runner->depth = mode == 1 ? 8 : 0;
        FrameComparer sides;
        pair.b->runner->onConfirmed = [&](std::int64_t f, std::uint32_t h) { sides.ran(1, h, f); };
        pair.a->runner->onConfirmed = [&, mode](std::int64_t f, std::uint32_t h) {
            confirmed[mode][f] = h;
            sides.ran(0, h, f);
        };
        RandomHands hands(7);
        while (pair.b->runner->framesRun() < 1500) {
            hands.act(pair);
            pair.step();
            ++pair.now;
        }
        EXPECT_EQ(sides.differing, 0) << "first at frame " << sides.firstDiffering;
        EXPECT_EQ(pair.a->runner->waitedMs(), 0);
        if (mode == 1) {
            EXPECT_GT(pair.a->runner->stats().framesAgain, 1500u * 7);
        }
        std::string line;
        EXPECT_EQ(app::CheckReplay(pair.a->endRecording(), line), 0) << line;
    }
    std::int64_t compared = 0;
    for (auto [f, h] : confirmed[1]) {
        auto it = confirmed[0].find(f);
        if (it == confirmed[0].end())
            continue;
        ASSERT_EQ(h, it->second) << "frame " << f;
        ++compared;
    }
    EXPECT_GT(compared, 1400);
}

TEST(NetMatch, LeavingIsToldAndSilenceEndsTheSession) {
    {
        NetPair pair({20, 5, 0.05, 0, 0});
        ASSERT_TRUE(pair.connect());
        bool left = false;
        pair.b->runner->onLeave = [&] {
            left = true;
            pair.joiner.leave();
        };
        pair.run(500);
        pair.b->click(pair.b->ss->gotitle); // F4 on the joiner
        EXPECT_TRUE(left);
        EXPECT_TRUE(pair.b->ss->Picture5.visible()) << "the joiner is back at the title";
        pair.run(200);
        EXPECT_EQ(pair.host.end(), Session::End::Left);
    }
    {
        NetPair pair({20, 5, 0, 0, 0});
        ASSERT_TRUE(pair.connect());
        pair.run(500);
        pair.net.faults.loss = 1.0; // the joiner's machine goes away
        const std::int64_t gone = pair.now;
        // The host waits rather than guess: no frame runs, and after 100 ms it is waiting
        // long enough for the window to say so.
        pair.run(300);
        const std::int64_t frames = pair.a->runner->framesRun();
        EXPECT_TRUE(pair.a->runner->waiting());
        EXPECT_GE(pair.now - pair.a->runner->waitingSinceMs(), 100);
        pair.run(100);
        EXPECT_EQ(pair.a->runner->framesRun(), frames);
        while (pair.host.state() == Session::State::Playing && pair.now < gone + 10000)
            pair.step(), ++pair.now;
        EXPECT_EQ(pair.host.end(), Session::End::Silent);
        EXPECT_LE(pair.now - gone, net::kSilenceMs + 100);
    }
}

// A machine that stands still (asleep, stopped) and wakes: a short stand-still is lost time
// and the match goes on, equal on both sides; one the other side gave up waiting through
// ends the match here with this machine's own reason, never the other side's silence or
// stall.
TEST(NetMatch, AMachineThatStoodStillSaysSoAndBlamesNoOne) {
    struct Case {
        int side;             // 0: the host stands still, 1: the joiner
        std::int64_t stillMs; // how long
        bool ends;
    };
    for (const Case c :
         {Case{1, 2000, false}, Case{0, 3000, false}, Case{1, 8000, true}, Case{0, 8000, true}}) {
        SCOPED_TRACE(std::to_string(c.side) + " still for " + std::to_string(c.stillMs));
        NetPair pair({10, 2, 0, 0, 0});
        ASSERT_TRUE(pair.connect());
        pair.a->click(pair.a->ss->Mstart);
        pair.run(1000);
        Session& still = c.side == 0 ? pair.host : pair.joiner;
        Session& other = c.side == 0 ? pair.joiner : pair.host;
        pair.still[c.side] = true;
        pair.run(c.stillMs);
        pair.still[c.side] = false;
        // The first look after waking sees the gap.
        pair.run(1);
        if (!c.ends) {
            FrameComparer cmp;
            pair.compareEveryFrame(cmp);
            pair.run(3000);
            EXPECT_EQ(still.state(), Session::State::Playing);
            EXPECT_EQ(other.state(), Session::State::Playing);
            EXPECT_EQ(still.stoodStillMs(), c.stillMs + 1);
            EXPECT_GT(cmp.compared, 200);
            EXPECT_EQ(cmp.differing, 0);
            continue;
        }
        EXPECT_EQ(other.end(), Session::End::Silent) << "the other side waited 5 s and gave up";
        EXPECT_EQ(still.end(), Session::End::StoodStill);
        EXPECT_EQ(still.stoodStillMs(), c.stillMs + 1);
    }
}

// Game time against real time on both sides over `ms` (1.0: a frame every 10 ms).
std::pair<double, double> Pace(NetPair& pair, std::int64_t ms) {
    const std::int64_t a = pair.a->runner->framesRun(), b = pair.b->runner->framesRun();
    pair.run(ms);
    const auto pace = [ms](std::int64_t frames) {
        return static_cast<double>(frames * net::kFrameMs) / static_cast<double>(ms);
    };
    return {pace(pair.a->runner->framesRun() - a), pace(pair.b->runner->framesRun() - b)};
}

// The round trip rises from 20 to 120 ms mid-match and falls again: both sides measure it
// anew, neither takes the longer trip for the other running ahead, and the game keeps its
// pace on both.
TEST(NetMatch, ThePaceHoldsWhenTheRoundTripRisesAndFalls) {
    NetPair pair({10, 2, 0.02, 0, 0}, 3);
    ASSERT_TRUE(pair.connect());
    pair.run(3000);
    pair.net.faults.oneWayMs = 60;
    const auto [risenA, risenB] = Pace(pair, 40000);
    EXPECT_GE(risenA, 0.99);
    EXPECT_GE(risenB, 0.99);
    EXPECT_NEAR(pair.host.rttMs(), 125, 15);
    EXPECT_NEAR(pair.joiner.rttMs(), 125, 15);
    EXPECT_LT(std::abs(pair.host.lead()), 1.5);
    pair.net.faults.oneWayMs = 10;
    const auto [fallenA, fallenB] = Pace(pair, 20000);
    EXPECT_NEAR(fallenA, 1.0, 0.01);
    EXPECT_NEAR(fallenB, 1.0, 0.01);
    EXPECT_NEAR(pair.host.rttMs(), 25, 10);
    EXPECT_EQ(pair.host.state(), Session::State::Playing);
}

// After an outage play goes on from where it stopped at its own pace: the time lost is lost
// on both sides, the frames missed are not raced through, and the wait does not come back.
TEST(NetMatch, AfterAnOutagePlayGoesOnAtItsPace) {
    for (bool rollback : {true, false}) {
        SCOPED_TRACE(rollback ? "rolling back" : "lockstep");
        const net::Wishes w{net::kAutoDelay, rollback};
        NetPair pair({20, 1, 0, 0, 0}, 9, {1234, 3, 0, 2}, ThisBuild(), w, w);
        ASSERT_TRUE(pair.connect());
        pair.run(2000);
        auto told = [&](NetGame& g) {
            std::vector<net::Runner::Event> v;
            while (const std::optional<net::Runner::Event> e = g.runner->nextEvent())
                v.push_back(*e);
            return v;
        };
        told(*pair.a);
        told(*pair.b);
        pair.net.faults.loss = 1.0;
        pair.run(3000);
        // Each side is told once that the other is late, and once, after, that it is back.
        for (NetGame* g : {pair.a.get(), pair.b.get()})
            EXPECT_EQ(told(*g), std::vector{net::Runner::Event::PeerLate});
        pair.net.faults.loss = 0;
        const std::int64_t runs[2] = {pair.a->runner->framesRun(), pair.b->runner->framesRun()};
        // Both go on once the other's inputs come again (a one-way trip and a frame), and
        // then do not wait again.
        int waits = 0;
        bool was = true;
        for (int ms = 0; ms < 2000; ++ms) {
            pair.step();
            ++pair.now;
            const bool now = pair.a->runner->waiting() || pair.b->runner->waiting();
            waits += now && !was;
            was = now;
        }
        EXPECT_FALSE(was);
        for (NetGame* g : {pair.a.get(), pair.b.get()})
            EXPECT_EQ(told(*g), std::vector{net::Runner::Event::PeerBack});
        for (std::int64_t ran :
             {pair.a->runner->framesRun() - runs[0], pair.b->runner->framesRun() - runs[1]}) {
            EXPECT_LE(ran, 200);
            EXPECT_GE(ran, 190);
        }
        EXPECT_EQ(waits, 0);
        EXPECT_EQ(pair.host.state(), Session::State::Playing);
    }
}

TEST(NetMatch, ASplitIsFoundAtItsFrameOnBothSides) {
    for (bool rollback : {true, false}) {
        SCOPED_TRACE(rollback ? "rolling back" : "lockstep");
        const net::Wishes w{net::kAutoDelay, rollback};
        NetPair pair({5, 1, 0, 0, 0}, 1, {1234, 3, 0, 2}, ThisBuild(), w, w);
        ASSERT_TRUE(pair.connect());
        pair.a->click(pair.a->ss->Mstart);
        pair.run(300);
        pair.b->ss->pointsW = 2; // not the game's doing
        const std::int64_t at = pair.b->runner->framesRun();
        pair.run(300);
        EXPECT_EQ(pair.host.end(), Session::End::Apart);
        EXPECT_EQ(pair.joiner.end(), Session::End::Apart);
        EXPECT_EQ(pair.host.apartFrame(), pair.joiner.apartFrame());
        EXPECT_GE(pair.host.apartFrame(), at);
        EXPECT_LT(pair.host.apartFrame(), at + 2 * net::kHashEvery);
    }
}

TEST(NetMatch, AHostilePeerCannotCrashOrSwellAGame) {
    NetPair pair({5, 1, 0, 0, 0});
    ASSERT_TRUE(pair.connect());
    pair.run(200);
    const std::uint64_t dropped = pair.host.stats().dropped;
    const std::uint32_t before = replay::MatchHash(*pair.a->ss);
    // Junk from the peer's address, and well-formed frames from a stranger who has the token.
    Packet stranger = FramePacket();
    stranger.token = pair.host.token();
    for (int i = 0; i < 2000; ++i) {
        std::string junk(static_cast<std::size_t>(i % 1500), static_cast<char>(i * 7));
        pair.net.inject(net::SimNet::kB, net::SimNet::kA, junk);
        pair.net.inject("sim:x", net::SimNet::kA, net::Encode(stranger));
    }
    // From the peer with the token, what a well-behaved peer cannot say.
    auto fromPeer = [&](auto change) {
        Packet p;
        p.type = PacketType::Frame;
        p.token = pair.host.token();
        p.known = pair.host.frame() + 5;
        p.have = pair.host.frame();
        change(p);
        pair.net.inject(net::SimNet::kB, net::SimNet::kA, net::Encode(p));
    };
    fromPeer([](Packet& p) { p.known += 100000; }); // far ahead
    fromPeer([](Packet& p) { p.have += 1000; });    // acks the future
    fromPeer([](Packet& p) {                        // white's pointer
        p.events = {{p.known, {ActionKind::PointerMove, 0, 10}}};
    });
    fromPeer([](Packet& p) { // a flood in a frame
        for (int i = 0; i < 20; ++i)
            p.events.push_back({p.known, {ActionKind::KeyDown, 0, 0}});
    });
    pair.net.setNow(pair.now);
    pair.host.update(pair.now);
    EXPECT_EQ(pair.host.stats().dropped, dropped + 4004);
    EXPECT_EQ(pair.host.state(), Session::State::Playing);
    EXPECT_EQ(replay::MatchHash(*pair.a->ss), before);
    pair.run(100);
    EXPECT_EQ(replay::MatchHash(*pair.a->ss), replay::MatchHash(*pair.b->ss));
    // The joiner stops answering while the host keeps pressing keys: what the host keeps for
    // resending stays bounded, and the silence ends the session.
    pair.net.faults.loss = 1.0;
    std::size_t most = 0;
    for (int i = 0; i < 6000 && pair.host.state() == Session::State::Playing; ++i) {
        pair.a->key(i % 2 ? plat::Event::KeyUp : plat::Event::KeyDown, kKeypad6);
        pair.step();
        ++pair.now;
        most = std::max(most, pair.host.unacked());
    }
    EXPECT_LE(most, net::kMaxUnacked);
    EXPECT_EQ(pair.host.end(), Session::End::Silent);
}

// The other side goes on sending but stops playing along: the match ends, for its reason;
// while frames run, this player's inputs are never turned away (a stall holds them back).
TEST(NetMatch, APeerThatStopsPlayingAlongEndsTheMatch) {
    struct Case {
        const char* what;
        std::int64_t goesOnEveryMs; // its inputs a frame further this often (0: never)
        bool acks;                  // acknowledges ours
        bool farAhead;              // also says it fixed frames far beyond ours
        Session::End end;
        std::int64_t afterMs, byMs;
    } cases[] = {
        {"talks but never goes on", 0, true, true, Session::End::Silent, 5000, 5300},
        {"lets a frame through every 4 s", 4000, true, false, Session::End::Stalled, 10000, 11100},
        {"plays on, never acknowledging", 10, false, false, Session::End::Unanswered, 500, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetPair pair({5, 1, 0, 0, 0});
        ASSERT_TRUE(pair.connect());
        pair.run(500);
        pair.net.faults.loss = 1.0; // the real joiner is cut off; an impostor of it talks
        const std::int64_t cut = pair.now;
        const std::int64_t acked = pair.host.knownThrough();
        std::int64_t known = pair.host.knownThrough();
        while (pair.host.state() == Session::State::Playing && pair.now < cut + 15000) {
            const std::int64_t t = pair.now - cut;
            if (c.goesOnEveryMs > 0 && t % c.goesOnEveryMs == 0)
                ++known;
            if (t % 10 == 0) {
                Packet p;
                p.type = PacketType::Frame;
                p.token = pair.host.token();
                p.known = known;
                p.have = c.acks ? pair.host.frame() - 1 : acked;
                pair.net.inject(net::SimNet::kB, net::SimNet::kA, net::Encode(p));
                if (c.farAhead) {
                    p.known = pair.host.frame() + 200;
                    pair.net.inject(net::SimNet::kB, net::SimNet::kA, net::Encode(p));
                }
            }
            pair.a->key(t % 2 ? plat::Event::KeyUp : plat::Event::KeyDown, kKeypad6);
            pair.step();
            ++pair.now;
            if (c.goesOnEveryMs == 10) {
                ASSERT_EQ(pair.host.pending(), 0u) << "an input turned away at " << t << " ms";
            }
        }
        EXPECT_EQ(pair.host.end(), c.end);
        EXPECT_GE(pair.now - cut, c.afterMs);
        EXPECT_LE(pair.now - cut, c.byMs);
    }
}

// The status line under a peer that pauses and plays on every frame: a change at most every
// 250 ms, the states between left out, the last one always shown in the end.
TEST(NetStatus, ChangesShowAFewTimesASecondAndTheLastAlways) {
    app::Throttle<int> line(250);
    struct Step {
        std::int64_t at;
        int offered;      // -1: only the held one asked for
        int shows;        // -1: nothing shows
        std::int64_t due; // when a held one is due (-1: none held)
    } steps[] = {
        {0, 1, 1, -1},                        // the first shows at once
        {10, 2, -1, 250},                     // too soon: held
        {20, 1, -1, -1},                      // back to what shows: nothing held
        {30, 2, -1, 250},   {40, 3, -1, 250}, // the newest is held
        {249, -1, -1, 250},                   // not yet
        {250, -1, 3, -1},                     // the last state, in time
        {600, 4, 4, -1},                      // after a quiet while: at once
        {610, 4, -1, -1},                     // the same again: nothing
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        std::optional<int> shown = s.offered >= 0 ? line.offer(s.offered, s.at) : line.due(s.at);
        EXPECT_EQ(shown.value_or(-1), s.shows);
        EXPECT_EQ(line.dueMs(), s.due);
    }
    // Something else took the line: the next shows at once.
    line.offer(5, 620);
    line.reset();
    EXPECT_EQ(line.offer(5, 630).value_or(-1), 5);
    // A toggle every 10 ms for 12 s: a few changes a second, the last state shown.
    app::Throttle<int> toggled(250);
    int changes = 0, last = -1;
    for (std::int64_t t = 0; t < 12000; t += 10) {
        std::optional<int> v = toggled.offer(static_cast<int>(t / 10 % 2), t);
        if (!v)
            v = toggled.due(t);
        if (v)
            ++changes, last = *v;
    }
    const std::optional<int> end = toggled.due(12250);
    EXPECT_LE(changes, 12 * 4 + 1);
    EXPECT_EQ(end.value_or(last), 1199 % 2);
}

// A correction that finds no saved state to go back to ends the match on both sides, for
// that reason (not as if a player had left, nor playing on as a game of its own).
TEST(NetMatch, ACorrectionWithNoSavedStateEndsTheMatchOnBothSides) {
    NetPair pair({20, 2, 0, 0, 0});
    ASSERT_TRUE(pair.connect());
    pair.run(300);
    pair.b->runner->depth = static_cast<int>(net::kPredictFrames) + 10;
    pair.run(200);
    EXPECT_EQ(pair.joiner.end(), Session::End::Uncorrectable);
    EXPECT_EQ(pair.host.end(), Session::End::Uncorrectable);
}

// Every control both players share travels as a number the wire carries.
TEST(NetMatch, EveryControlBothShareHasANumberTheWireCarries) {
    NetGame g(1234, false);
    const std::vector<plat::Control*> shared = net::SharedControls(*g.ss);
    ASSERT_LE(shared.size(), std::size_t(net::kCommandCount));
    Packet p = FramePacket();
    p.events.clear();
    for (std::size_t i = 0; i < shared.size(); ++i)
        p.events.push_back({p.known, {ActionKind::Command, static_cast<std::uint8_t>(i), 0}});
    const std::optional<Packet> q = net::Decode(net::Encode(p));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->events.size(), shared.size());
}

// A goodbye that says the games went apart at a frame this side never compared is refused.
TEST(NetMatch, AGoodbyeAtAFrameNeverComparedIsRefused) {
    NetPair pair({5, 1, 0, 0, 0});
    ASSERT_TRUE(pair.connect());
    pair.run(500);
    const std::uint64_t dropped = pair.host.stats().dropped;
    for (std::int64_t frame : {net::kMaxFrame - 1, pair.host.frame() + 99}) {
        Packet bye;
        bye.type = PacketType::Bye;
        bye.token = pair.host.token();
        bye.reason = net::ByeReason::ApartAt;
        bye.byeFrame = frame;
        pair.net.inject(net::SimNet::kB, net::SimNet::kA, net::Encode(bye));
    }
    pair.run(100);
    EXPECT_EQ(pair.host.state(), Session::State::Playing);
    EXPECT_EQ(pair.host.stats().dropped, dropped + 2);
}

// What frames that may run again do outside the game: a sound once, when its frame first
// runs; one heard only on a run again played late while its frame is at most 50 ms old, else
// dropped; music only once its frame is final, and never that of a run taken back; the help
// only on a first run; outside any frame, at once.
TEST(NetEffects, SoundsOnceMusicWhenFinalHelpOnTheFirstRun) {
    plat::RecordingWavePlayer wave;
    plat::RecordingMusicDevice music;
    plat::RecordingHelpViewer help;
    net::FrameEffects fx(wave, music, help);
    int done = 0;
    fx.onDone = [&](std::int16_t) { ++done; };
    auto frame = [&](std::int64_t f, std::int64_t newest, bool again, auto&& body) {
        fx.frameBegins(f, newest, again);
        body();
        fx.frameEnds();
    };
    frame(10, 10, false, [&] {
        fx.play("hit.wav");
        fx.command("close");
        fx.winHelp("help", plat::HelpViewer::HELP_CONTENTS, 0);
    });
    frame(11, 11, false, [&] { fx.setFileName("findout.mid"); });
    EXPECT_EQ(wave.played, std::vector<std::string>{"hit.wav"});
    EXPECT_TRUE(music.log.empty()) << "music waits for its frame to be final";
    EXPECT_EQ(help.calls.size(), 1u);
    // A correction from frame 10: the hit again (not played again), a new sound 10 ms old
    // (late), the help again (not opened again), and no music this time in frame 11.
    fx.rewind(10);
    frame(10, 11, true, [&] {
        fx.play("hit.wav");
        fx.play("point.wav");
        fx.command("close");
        fx.winHelp("help", plat::HelpViewer::HELP_CONTENTS, 0);
    });
    frame(11, 11, true, [] {});
    EXPECT_EQ(wave.played, (std::vector<std::string>{"hit.wav", "point.wav"}));
    EXPECT_EQ(fx.stats().late, 1u);
    EXPECT_EQ(help.calls.size(), 1u);
    fx.confirm(11);
    EXPECT_EQ(music.log, std::vector<std::string>{"close"}) << "frame 11's music was taken back";
    // A sound heard first on a run again of a frame 60 ms old is dropped.
    frame(12, 18, false, [] {});
    fx.rewind(12);
    frame(12, 18, true, [&] { fx.play("late.wav"); });
    EXPECT_EQ(wave.played.size(), 2u);
    EXPECT_EQ(fx.stats().dropped, 1u);
    // Outside any frame, with nothing held: at once; the device's report reaches the game.
    fx.confirm(18);
    fx.command("play");
    EXPECT_EQ(music.log.back(), "play");
    music.done(1);
    EXPECT_EQ(done, 1);
}

// What a host says on the local network reads back as written; what is not an announcement
// of this game is turned away; a name is shown as plain text.
TEST(NetLan, AnnouncementsReadBackAndNamesArePlainText) {
    net::Announcement a{0x0123456789ABCDEFull, "Court A", 47521, true, "2.1.0"};
    EXPECT_EQ(net::DecodeAnnouncement(net::EncodeAnnouncement(a)), a);
    const std::string good = net::EncodeAnnouncement(a);
    struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"empty", ""},
        {"a byte short", good.substr(0, good.size() - 1)},
        {"a byte over", good + "x"},
        {"another magic", "X" + good.substr(1)},
        {"another version", good.substr(0, 4) + '\x02' + good.substr(5)},
        {"port 0",
         [&] {
             auto b = good;
             b[13] = b[14] = 0;
             return b;
         }()},
        {"busy 2",
         [&] {
             auto b = good;
             b[15] = 2;
             return b;
         }()},
        {"oversized", good + std::string(200, 'x')},
    };
    for (const auto& c : bad)
        EXPECT_FALSE(net::DecodeAnnouncement(c.bytes)) << c.what;
    struct {
        std::string in, out;
    } names[] = {
        {"Court A", "Court A"},
        {"  two\nlines\r\t", "two lines"},
        {"\x1b[31mred", "[31mred"},
        {"\xE2\x80\xAE"
         "evil",
         "evil"}, // a direction override
        {"caf\xC3\xA9 \xE5\xAF\xBE\xE6\x88\xA6", "caf\xC3\xA9 \xE5\xAF\xBE\xE6\x88\xA6"},
        {"bad\xFF\xC3", "bad??"}, // not UTF-8
        {"\xC0\xAF", "??"},       // an overlong slash
        {std::string(60, 'x'), std::string(net::kMaxLanName, 'x')},
        {std::string(39, 'x') + "\xE5\xAF\xBE", std::string(39, 'x')}, // cut at a character
    };
    for (const auto& n : names)
        EXPECT_EQ(net::PlainName(n.in), n.out) << n.in;
}

// The list of hosts heard: one line a host (by its IPv4 address once heard over IPv4), a
// few at most from one sender, bounded in all, forgetting what went quiet.
// (The addresses are the list's text only, documentation ones: nothing is sent anywhere.)
namespace {
std::string Announce(std::uint64_t id, std::uint16_t port = 47521, bool busy = false) {
    std::string name = "h"; // appended to: "h" + to_string(id) trips GCC's -Wrestrict at -O3
    name += std::to_string(id);
    return net::EncodeAnnouncement({id, name, port, busy, "v"});
}
std::vector<std::string> Shown(const net::LanList& list) {
    std::vector<std::string> out;
    for (const net::Listed& e : list.entries())
        out.push_back(e.joinText() + (e.a.busy ? " busy" : ""));
    return out;
}
} // namespace

TEST(NetLan, TheListIsBoundedAndForgets) {
    net::LanList list;
    EXPECT_TRUE(list.heard("fe80::1%eth0", Announce(1), 0));
    EXPECT_TRUE(list.heard("192.0.2.1", Announce(1), 10)) << "the same host, now by IPv4";
    EXPECT_FALSE(list.heard("fe80::1%eth0", Announce(1), 20));
    EXPECT_FALSE(list.heard("192.0.2.1", Announce(1), 30)) << "heard again: nothing changes";
    EXPECT_EQ(Shown(list), std::vector<std::string>{"192.0.2.1:47521"});
    EXPECT_TRUE(list.heard("192.0.2.1", Announce(1, 47521, true), 35)) << "now busy";
    EXPECT_FALSE(list.heard("192.0.2.1", "junk", 40));
    // One sender's flood lists kMaxPerAddress hosts; many senders fill the list and no more.
    for (std::uint64_t id = 100; id < 200; ++id)
        list.heard("192.0.2.7", Announce(id), 50);
    EXPECT_EQ(list.entries().size(), 1 + net::kMaxPerAddress);
    for (std::uint64_t id = 1000; id < 1200; ++id)
        list.heard("198.51.100." + std::to_string(id % 250), Announce(id), 60);
    // (Its IPv6 word is kept too: one place of the list.)
    EXPECT_EQ(list.entries().size(), net::kMaxListed - 1);
    EXPECT_EQ(list.entries()[0].address, "192.0.2.1") << "hosts already listed stay";
    // Quiet for longer than three announcements: forgotten.
    list.heard("192.0.2.1", Announce(1), 3000);
    EXPECT_TRUE(list.expire(3600));
    EXPECT_EQ(Shown(list), std::vector<std::string>{"192.0.2.1:47521"});
    EXPECT_TRUE(list.expire(6600));
    EXPECT_TRUE(list.entries().empty());
    net::Listed v6{"fe80::1%eth0", {}, 0};
    v6.a.port = 5000;
    EXPECT_EQ(v6.joinText(), "[fe80::1%eth0]:5000");
}

// Another machine saying it is a listed host (its number and name, from its own address, or
// from the host's address with another port) is listed beside it: it never takes its line,
// whichever was heard first.
TEST(NetLan, NoAnnouncementTakesAnotherAddresssLine) {
    const std::string real = "192.0.2.1", other = "192.0.2.9";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> heard; // address, bytes, in order
        std::vector<std::string> shown;
    } cases[] = {
        {"an impostor after the host",
         {{real, Announce(1)}, {other, Announce(1)}, {real, Announce(1)}},
         {"192.0.2.1:47521", "192.0.2.9:47521"}},
        {"an impostor before the host",
         {{other, Announce(1)}, {other, Announce(1)}, {real, Announce(1)}},
         {"192.0.2.9:47521", "192.0.2.1:47521"}},
        {"the host's address, another port, busy",
         {{real, Announce(1)}, {real, Announce(1, 9, true)}, {real, Announce(1)}},
         {"192.0.2.1:47521", "192.0.2.1:9 busy"}},
        {"its number over IPv6 from elsewhere, the host heard over IPv4",
         {{real, Announce(1)}, {"fe80::66%eth0", Announce(1)}},
         {"192.0.2.1:47521"}},
        {"the same host over IPv6 first",
         {{"fe80::1%eth0", Announce(1)}, {real, Announce(1)}, {"fe80::1%eth0", Announce(1)}},
         {"192.0.2.1:47521"}},
    };
    for (const Case& c : cases) {
        net::LanList list;
        std::int64_t t = 0;
        for (const auto& [from, bytes] : c.heard)
            list.heard(from, bytes, t += 100);
        EXPECT_EQ(Shown(list), c.shown) << c.what;
    }
}

// A burst of made-up hosts fills the list and may swallow a real host's announcements while
// it lasts: a host heard steadily before it keeps its line for longer while newcomers are
// being turned away; one that only just appeared, or any host once the burst is over, is
// forgotten as usual.
TEST(NetLan, ASteadyHostKeepsItsLineThroughABurst) {
    net::LanList list;
    for (std::int64_t t = 0; t <= 5000; t += 1000)
        list.heard("192.0.2.1", Announce(1), t); // steady: heard for 5 s
    list.heard("192.0.2.2", Announce(2), 5000);  // only just appeared
    // The burst, 5.5 s to 9 s: the list fills, newcomers turned away; the hosts go unheard.
    for (std::int64_t t = 5500; t <= 9000; t += 500)
        for (std::uint64_t id = 0; id < 100; ++id)
            list.heard("198.51.100." + std::to_string(id), Announce(1000 + t + id), t);
    EXPECT_EQ(list.entries().size(), net::kMaxListed);
    list.expire(12600);
    EXPECT_EQ(Shown(list), std::vector<std::string>{"192.0.2.1:47521"})
        << "the steady host after 7.6 s unheard; the new one and the burst's forgotten";
    list.heard("192.0.2.1", Announce(1), 12700);
    list.expire(15000);
    EXPECT_EQ(list.entries().size(), 1u);
    // Once nothing has been turned away for a while, its silence counts as usual again.
    list.expire(19100);
    EXPECT_TRUE(list.entries().empty()) << "unheard 6.6 s, 10 s after the burst";
    // Without a burst a steady host that goes quiet is forgotten after three announcements.
    net::LanList calm;
    for (std::int64_t t = 0; t <= 5000; t += 1000)
        calm.heard("192.0.2.1", Announce(1), t);
    calm.expire(8600);
    EXPECT_TRUE(calm.entries().empty());
}

// A room code is eight symbols of 40 bits, read back whatever the case and the look-alikes
// typed; anything else (an address, a name) is no code.
TEST(NetRoom, CodesReadBackAndLookAlikesReadAsMeant) {
    for (std::uint64_t bits : {0ull, 1ull, 0xFFFFFFFFFFull, 0x123456789Aull, 0x8000000001ull}) {
        const std::string code = net::RoomCodeOf(bits);
        ASSERT_EQ(code.size(), 9u) << code;
        EXPECT_EQ(net::ParseRoomCode(code), code);
    }
    EXPECT_EQ(net::RoomCodeOf(0x1FFFFFFFFFFull), net::RoomCodeOf(0xFFFFFFFFFFull)) << "40 bits";
    EXPECT_NE(net::RoomCodeOf(1), net::RoomCodeOf(2));
    struct {
        const char* typed;
        const char* code; // nullptr: no code
    } cases[] = {
        {"K3VQ-7HXM", "K3VQ-7HXM"},
        {" k3vq-7hxm ", "K3VQ-7HXM"},
        {"OIL0-ABCD", "0110-ABCD"}, // look-alikes read as the digits they resemble
        {"K3VQ7HXM", nullptr},      // without its hyphen: could be a machine's name
        {"K3VQ-7HXU", nullptr},     // U is no symbol
        {"K3V-Q7HXM", nullptr},
        {"192.0.2.7", nullptr},
        {"[::1]:6000", nullptr},
        {"K3VQ-7HXM:47521", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto got = net::ParseRoomCode(c.typed);
        if (c.code)
            EXPECT_EQ(got, std::optional<std::string>(c.code)) << c.typed;
        else
            EXPECT_FALSE(got) << c.typed;
    }
}

// What is said in a room reads back as written, all of one size; what is not a word of this
// game, or breaks its bounds, is turned away.
TEST(NetRoom, WordsReadBackAndBadOnesAreTurnedAway) {
    const net::RoomWord offer{
        net::RoomWord::Offer,
        0x0102030405060708ull,
        {"198.51.100.7:47521", "[2001:db8::7]:47521"},
        "m=- 0 ICE/SDP\nc=IN IP4 0.0.0.0\na=ice-ufrag:abcd\na=candidate:1 1 UDP 2013266431 "
        "192.0.2.7 40000 typ host\n"};
    EXPECT_EQ(net::DecodeRoomWord(net::EncodeRoomWord(offer)), offer);
    const net::RoomWord taken{net::RoomWord::Taken, 9, {}, {}};
    EXPECT_EQ(net::DecodeRoomWord(net::EncodeRoomWord(taken)), taken);
    const net::RoomWord ask{net::RoomWord::Ask, 0, {}, {}};
    EXPECT_EQ(net::DecodeRoomWord(net::EncodeRoomWord(ask)), ask);
    const net::RoomWord heard{net::RoomWord::Heard, 9, {}, {}, 0xfedcba9876543210ull};
    EXPECT_EQ(net::DecodeRoomWord(net::EncodeRoomWord(heard)), heard);
    // A page's word: its data channel's session description (an offer, its candidates in it).
    net::RoomWord pageOffer{net::RoomWord::Offer, 7, {}, {}};
    pageOffer.sdp = "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nm=application 9 UDP/DTLS/SCTP "
                    "webrtc-datachannel\r\na=candidate:1 1 udp 2113937151 192.0.2.8 50000 typ "
                    "host\r\n";
    EXPECT_EQ(net::DecodeRoomWord(net::EncodeRoomWord(pageOffer)), pageOffer);
    // Anyone on the broker sees a word's size: an ask, the host's word taken, and an offer with
    // addresses and a path are all the same size.
    EXPECT_EQ(net::EncodeRoomWord(ask).size(), net::kRoomWordPad);
    EXPECT_EQ(net::EncodeRoomWord(taken).size(), net::kRoomWordPad);
    EXPECT_EQ(net::EncodeRoomWord(offer).size(), net::kRoomWordPad);
    // A word of another version of the game says so.
    const std::string good = net::EncodeRoomWord(offer);
    EXPECT_EQ(net::RoomWordVersion(good), net::kRoomVersion);
    EXPECT_EQ(net::RoomWordVersion(good.substr(0, 4) + '\x01' + good.substr(5)), 1);
    EXPECT_FALSE(net::RoomWordVersion("junk"));
    const std::size_t iceAt = good.find("typ host");
    ASSERT_NE(iceAt, std::string::npos);
    struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"empty", ""},
        {"a byte short", good.substr(0, good.size() - 1)},
        {"a byte over", good + std::string(1, '\0')},
        {"another magic", "X" + good.substr(1)},
        {"another version", good.substr(0, 4) + '\x01' + good.substr(5)},
        {"kind 0", good.substr(0, 5) + '\x00' + good.substr(6)},
        {"kind 6", good.substr(0, 5) + '\x06' + good.substr(6)},
        {"nine addresses", good.substr(0, 14) + '\x09' + good.substr(15)},
        {"a control character",
         [&] {
             auto b = good;
             b[16] = '\n';
             return b;
         }()},
        {"a control character in its ICE lines",
         [&] {
             auto b = good;
             b[iceAt] = '\x1b';
             return b;
         }()},
        {"something riding in the padding",
         [&] {
             auto b = good;
             b[b.size() - 3] = 'x';
             return b;
         }()},
        {"no padding", good.substr(0, iceAt + 10)},
        {"ICE lines over the bound",
         net::EncodeRoomWord({net::RoomWord::Offer, 1, {}, ""}).substr(0, 15) + "\xB9\x17" +
             std::string(3001, 'a')},
        {"oversized", good + std::string(net::kMaxRoomWord, '\0')},
        {"a session description over the bound",
         [] {
             net::RoomWord w{net::RoomWord::Offer, 1, {}, {}};
             w.sdp = std::string(net::kMaxRoomSdp, 'a');
             std::string b = net::EncodeRoomWord(w);
             const std::size_t at = b.find('a'); // its size (a varint) stands just before
             b.replace(at - 2, 2, "\xA1\x1F");   // 4001
             b.insert(at, "a");
             b.resize((b.size() + net::kRoomWordPad - 1) / net::kRoomWordPad * net::kRoomWordPad,
                      '\0');
             return b;
         }()},
    };
    for (const auto& c : bad)
        EXPECT_FALSE(net::DecodeRoomWord(c.bytes)) << c.what;
}

// A match's packets that the rendezvous carries read back with the room and the joiner they
// belong to; anything else, an empty one, or one larger than a link carries, is none.
TEST(NetRoom, RelayedPacketsReadBackAndBadOnesAreTurnedAway) {
    const net::RelayedPacket p{7, 0x1122334455667788ull, std::string("\x01\x00frame", 7)};
    const std::string good = net::EncodeRelayed(p);
    EXPECT_EQ(net::DecodeRelayed(good), p);
    const net::RelayedPacket largest{1, 2, std::string(net::kMaxPacket, 'x')};
    EXPECT_EQ(net::DecodeRelayed(net::EncodeRelayed(largest)), largest);
    struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"empty", ""},
        {"no packet", net::EncodeRelayed({7, 8, ""})},
        {"too large", net::EncodeRelayed({1, 2, std::string(net::kMaxPacket + 1, 'x')})},
        {"a room word", net::EncodeRoomWord({net::RoomWord::Ask, 0, {}, {}})},
        {"another version", good.substr(0, 4) + '\x01' + good.substr(5)},
        {"cut in its numbers", good.substr(0, 12)},
    };
    for (const auto& c : bad)
        EXPECT_FALSE(net::DecodeRelayed(c.bytes)) << c.what;
}

} // namespace
} // namespace q2::test
