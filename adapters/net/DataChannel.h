// A WebRTC data channel to the other player, as a page's is: ICE, DTLS and SCTP (GStreamer's
// webrtcbin, over libnice), so that a desktop and a page play one match. Unordered and never
// resent, as the match's packets want: the session repeats what it must. Each side's session
// description carries all its candidates (none trickle): the offering side (a room's host)
// gives its offer, the other answers. Once open it is a link to its one other side, whose
// address on it is "". What arrives is untrusted, as any datagram is.
#pragma once

#include "net/Failure.h"
#include "net/Link.h"
#include "net/Servers.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace qtv {

class DataChannel : public QObject, public q2::net::Link {
    Q_OBJECT
  public:
    // How long the candidates may take to be gathered, and the channel to open once both
    // descriptions are known.
    static constexpr int kGatherMs = 5000;
    static constexpr int kOpenMs = 10000;
    // Packets that arrived and wait for the session, at most.
    static constexpr std::size_t kKept = 256;

    // `offering`: this side makes the offer and the channel (a room's host).
    DataChannel(bool offering, const q2::net::IceServers& servers, QObject* parent = nullptr);
    ~DataChannel() override; // its pipeline stops off the game's thread
    DataChannel(const DataChannel&) = delete;
    DataChannel& operator=(const DataChannel&) = delete;

    // The offering side gathers at once; described() with its offer.
    void start();
    // The other side's description: an offer (this side then answers: described()) or the
    // answer to ours. False when it cannot be read.
    bool setRemote(const std::string& sdp);
    // This side's description, all its candidates in it (empty until described()).
    const std::string& local() const { return local_; }
    bool isOpen() const { return open_; }

    void send(const q2::net::Address& to, std::string_view bytes) override;
    std::optional<q2::net::Datagram> receive() override;

    struct Shared; // what the pipeline's threads tell this object, while it lives

  signals:
    void described();
    void opened();
    void failed(const q2::net::Failure& why);
    void arrived();

  private:
    void tell(int what, std::string text = {}); // on the game's thread
    void fail(const q2::net::Failure& why);
    bool offering_;
    bool open_ = false;
    bool over_ = false;
    std::string local_;
    std::deque<std::string> in_;
    std::shared_ptr<Shared> shared_;
    QTimer deadline_;
};

} // namespace qtv
