// The session's one link made of several: a socket and the links carried beside it under a
// name (a path through the routers, the rendezvous). What each carries reads as from its name;
// what is sent there goes over it and nowhere else.
#include "net/Links.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace q2::test {
namespace {

using net::Address;
using net::Datagram;

// A link that keeps what was sent over it and gives back what the test puts in.
struct HeldLink final : net::Link {
    std::vector<Datagram> sent; // (to, bytes)
    std::deque<Datagram> coming;
    void send(const Address& to, std::string_view bytes) override {
        sent.push_back({to, std::string(bytes)});
    }
    std::optional<Datagram> receive() override {
        if (coming.empty())
            return std::nullopt;
        Datagram d = coming.front();
        coming.pop_front();
        return d;
    }
};

TEST(Links, EachAddressGoesOverItsOwnLink) {
    HeldLink socket, path, room;
    net::Links links(socket);
    links.carry("ice", path);
    links.carry("rendezvous", room);
    struct Case {
        Address to;
        HeldLink* over; // null: nowhere
        Address as;     // the address the link is given
    };
    const Case cases[] = {
        {"192.0.2.7:47521", &socket, "192.0.2.7:47521"},
        {"[2001:db8::7]:47521", &socket, "[2001:db8::7]:47521"},
        {"ice", &path, ""},
        {"rendezvous", &room, ""},
        {"rendezvous/00000000000000ab", &room, "00000000000000ab"},
        {"turn/192.0.2.9:3478", nullptr, ""}, // no link carried by that name
        {"ice-path", nullptr, ""},            // only a whole name counts
        {"sim:b", &socket, "sim:b"},
    };
    for (const Case& c : cases) {
        socket.sent.clear();
        path.sent.clear();
        room.sent.clear();
        links.send(c.to, "x");
        for (HeldLink* l : {&socket, &path, &room}) {
            SCOPED_TRACE(c.to);
            if (l == c.over) {
                ASSERT_EQ(l->sent.size(), 1u);
                EXPECT_EQ(l->sent[0].from, c.as);
            } else {
                EXPECT_TRUE(l->sent.empty());
            }
        }
        EXPECT_EQ(&links.carrier(c.to), c.over && c.over != &socket ? c.over : &socket);
    }
}

TEST(Links, WhatACarriedLinkBringsReadsAsFromItsNameAndAnswersGoBack) {
    HeldLink socket, path, room;
    net::Links links(socket);
    links.carry("ice", path);
    links.carry("rendezvous", room);
    socket.coming.push_back({"192.0.2.7:47521", "a"});
    path.coming.push_back({"", "b"});
    room.coming.push_back({"00000000000000ab", "c"});
    std::vector<Datagram> got;
    while (std::optional<Datagram> d = links.receive())
        got.push_back(*d);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].from, "192.0.2.7:47521");
    EXPECT_EQ(got[1].from, "ice");
    EXPECT_EQ(got[2].from, "rendezvous/00000000000000ab");
    // An answer to each sender reaches it the way it came.
    for (const Datagram& d : got)
        links.send(d.from, "re:" + d.bytes);
    ASSERT_EQ(socket.sent.size(), 1u);
    ASSERT_EQ(path.sent.size(), 1u);
    ASSERT_EQ(room.sent.size(), 1u);
    EXPECT_EQ(room.sent[0].from, "00000000000000ab");
    EXPECT_EQ(room.sent[0].bytes, "re:c");
}

TEST(Links, AFloodOverOneLinkHoldsBackNoOther) {
    HeldLink socket, room;
    net::Links links(socket);
    links.carry("rendezvous", room);
    for (int i = 0; i < 100; ++i)
        room.coming.push_back({"00000000000000ab", "junk"});
    socket.coming.push_back({"192.0.2.7:47521", "frame"});
    int beforeTheFrame = 0;
    while (std::optional<Datagram> d = links.receive()) {
        if (d->bytes == "frame")
            break;
        ++beforeTheFrame;
    }
    EXPECT_LE(beforeTheFrame, 1);
}

TEST(Links, ALinkDroppedOrReplacedIsNeitherReadNorWritten) {
    HeldLink socket, first, second;
    net::Links links(socket);
    links.carry("ice", first);
    links.carry("ice", second); // a new path in place of the old
    first.coming.push_back({"", "old"});
    second.coming.push_back({"", "new"});
    std::optional<Datagram> d = links.receive();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->bytes, "new");
    EXPECT_FALSE(links.receive());
    links.send("ice", "x");
    EXPECT_TRUE(first.sent.empty());
    EXPECT_EQ(second.sent.size(), 1u);

    links.drop(second);
    second.coming.push_back({"", "after"});
    EXPECT_FALSE(links.receive());
    links.send("ice", "y");
    EXPECT_EQ(second.sent.size(), 1u);
    EXPECT_TRUE(socket.sent.empty()); // not the socket's either
}

} // namespace
} // namespace q2::test
