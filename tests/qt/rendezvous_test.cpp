// The rendezvous's own pieces: where the broker is, the room's key and topic from its code,
// and the sealing of every word (what a broker, or anyone on it, could try).
#include "adapters/net/Background.h"
#include "adapters/net/IcePath.h"
#include "adapters/net/Rendezvous.h"

#include <QCoreApplication>
#include <QTcpServer>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(Rendezvous, TheBrokersAddressReadsOrIsRefused) {
    using qtv::LobbyUrl;
    struct {
        const char* text;
        std::optional<LobbyUrl> want;
    } cases[] = {
        {"mqtt://192.0.2.1", LobbyUrl{"192.0.2.1", 1883, false}},
        {"mqtt://192.0.2.1:1884/", LobbyUrl{"192.0.2.1", 1884, false}},
        {"mqtts://broker.example.org", LobbyUrl{"broker.example.org", 8883, true}},
        {"mqtt://[2001:db8::1]:1884", LobbyUrl{"2001:db8::1", 1884, false}},
        {"http://192.0.2.1", std::nullopt},
        {"mqtt://", std::nullopt},
        {"mqtt://host:0", std::nullopt},
        {"mqtt://host:65536", std::nullopt},
        {"mqtt://host:18a3", std::nullopt},
        {"mqtt://host:", std::nullopt},
        {"mqtt://a b", std::nullopt},
        {"mqtt://host/path", std::nullopt},
        {"mqtt://[2001:db8::1", std::nullopt},
        {"mqtt://-oProxyCommand=x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtv::ParseLobbyUrl(c.text), c.want) << c.text;
}

// A STUN server is a name or an address and a port; nothing else goes.
TEST(Rendezvous, TheStunServerReadsOrIsRefused) {
    struct {
        const char* text;
        std::optional<qtv::IceServers> want;
    } cases[] = {
        {"203.0.113.1", qtv::IceServers{"203.0.113.1", 3478}},
        {"stun:203.0.113.1:3479", qtv::IceServers{"203.0.113.1", 3479}},
        {"[2001:db8::1]:3478", qtv::IceServers{"2001:db8::1", 3478}},
        {"stun.example.org", qtv::IceServers{"stun.example.org", 3478}},
        {"stun.example.org:19302", qtv::IceServers{"stun.example.org", 19302}},
        {"stun example.org", std::nullopt},
        {"-stun.example.org", std::nullopt},
        {"203.0.113.1:0", std::nullopt},
        {"203.0.113.1:70000", std::nullopt},
        {"203.0.113.1:", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtv::ParseStun(c.text), c.want) << c.text;
}

// A relay is a user, a password and an address; the password may come apart, and is never
// shown again.
TEST(Rendezvous, TheRelayReadsOrIsRefused) {
    auto relay = [](std::string host, int port, std::string user, std::string pass) {
        qtv::IceServers s;
        s.turnHost = std::move(host);
        s.turnPort = port;
        s.turnUser = std::move(user);
        s.turnPassword = std::move(pass);
        return std::optional<qtv::IceServers>(s);
    };
    struct {
        const char* text;
        const char* apart;
        std::optional<qtv::IceServers> want;
    } cases[] = {
        {"turn://q2:secret@203.0.113.1", "", relay("203.0.113.1", 3478, "q2", "secret")},
        {"turn://q2:p@ss:w@203.0.113.1:3479", "", relay("203.0.113.1", 3479, "q2", "p@ss:w")},
        {"turn://q2@[2001:db8::1]:5349", "apart", relay("2001:db8::1", 5349, "q2", "apart")},
        {"turn://q2:inline@203.0.113.1", "apart", relay("203.0.113.1", 3478, "q2", "inline")},
        {"turn://q2@203.0.113.1", "", std::nullopt}, // no password anywhere
        {"turn://203.0.113.1", "x", std::nullopt},   // no user
        {"turn://q2:x@turn.example.org", "", relay("turn.example.org", 3478, "q2", "x")},
        {"turn://q2:x@turn/example.org", "", std::nullopt},
        {"turn://q2:x@203.0.113.1:0", "", std::nullopt},
        {"turn://q 2:x@203.0.113.1", "", std::nullopt},
        {"stun://q2:x@203.0.113.1", "", std::nullopt},
        {"q2:x@203.0.113.1", "", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtv::ParseTurn(c.text, c.apart), c.want) << c.text;
    EXPECT_EQ(qtv::TurnText(*relay("203.0.113.1", 3478, "q2", "secret")),
              "turn://q2@203.0.113.1:3478");
    EXPECT_EQ(qtv::TurnText(*relay("2001:db8::1", 5349, "q2", "secret")),
              "turn://q2@[2001:db8::1]:5349");
    EXPECT_EQ(qtv::TurnText(qtv::IceServers{}), "");
}

// One code, one key and one topic on both machines; the topic gives neither away.
TEST(Rendezvous, TheCodeGivesTheKeyAndTheTopic) {
    const auto a = qtv::DeriveRoomKey("K3VQ-7HXM");
    const auto again = qtv::DeriveRoomKey("K3VQ-7HXM");
    const auto other = qtv::DeriveRoomKey("K3VQ-7HXN");
    ASSERT_TRUE(a && again && other);
    EXPECT_EQ(a->key, again->key);
    EXPECT_EQ(a->topic, again->topic);
    EXPECT_NE(a->key, other->key);
    EXPECT_NE(a->topic, other->topic);
    EXPECT_EQ(a->topic.size(), std::string("quendle2/").size() + 32) << a->topic;
    EXPECT_EQ(a->topic.find("K3VQ"), std::string::npos);
}

// A sealed word opens with its key only, and only whole; the same word sealed twice reads
// differently (a fresh nonce each time).
TEST(Rendezvous, WordsOpenWithTheirKeyOnly) {
    const auto k = qtv::DeriveRoomKey("K3VQ-7HXM");
    const auto wrong = qtv::DeriveRoomKey("K3VQ-7HXN");
    ASSERT_TRUE(k && wrong);
    const std::string word = "198.51.100.7:47521";
    const std::string sealed = qtv::SealWord(*k, word);
    EXPECT_EQ(qtv::OpenWord(*k, sealed), word);
    EXPECT_EQ(sealed.find(word), std::string::npos);
    EXPECT_NE(qtv::SealWord(*k, word), sealed);
    EXPECT_FALSE(qtv::OpenWord(*wrong, sealed));
    for (std::size_t at : {std::size_t(0), std::size_t(30), sealed.size() - 1}) {
        std::string bad = sealed;
        bad[at] = static_cast<char>(bad[at] ^ 1);
        EXPECT_FALSE(qtv::OpenWord(*k, bad)) << "byte " << at << " changed";
    }
    EXPECT_FALSE(qtv::OpenWord(*k, sealed.substr(0, sealed.size() - 1)));
    EXPECT_FALSE(qtv::OpenWord(*k, ""));
    EXPECT_FALSE(qtv::OpenWord(*k, std::string(5000, 'x'))) << "larger than any word";
}

} // namespace

// A host's room goes with its match: what is left to do (the worker still making the key,
// the broker's goodbye) is finished off the game's thread, and the program's end waits for it.
TEST(Rendezvous, ARoomThatGoesLeavesItsEndingToTheBackground) {
    int argc = 1;
    char name[] = "rendezvous_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // A broker that takes the connection and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    auto room = std::make_unique<qtv::Rendezvous>(
        qtv::LobbyUrl{"127.0.0.1", static_cast<int>(silent.serverPort()), false});
    q2::net::RoomWord word;
    word.room = 7;
    room->open("K3VQ-7HXM", word);
    room.reset(); // the key takes a tenth of a second or more to make: still being made
    EXPECT_EQ(qtv::BackgroundPending(), 1u);
    EXPECT_TRUE(qtv::FinishBackground(std::chrono::seconds(10)));
    EXPECT_EQ(qtv::BackgroundPending(), 0u);
    // Nothing it left behind reaches for the room that went.
    QCoreApplication::processEvents();
}
