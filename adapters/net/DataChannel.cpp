#include "adapters/net/DataChannel.h"

#include "adapters/net/Background.h"
#include "net/Address.h"
#include "net/Wire.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QMetaObject>

#include <atomic>
#include <mutex>

namespace qtv {

namespace {

enum What { Described, Opened, Message, Failed, Closed };

} // namespace

// Everything webrtcbin's threads touch: the pipeline, and the object told (null once it has
// gone). It lives until the pipeline has stopped, so no callback outlives it.
struct DataChannel::Shared {
    std::mutex m;
    DataChannel* to = nullptr;
    bool offering = false;
    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;
    GstWebRTCDataChannel* channel = nullptr;
    std::atomic<std::size_t> waiting{0}; // messages posted, not yet taken: a flood is dropped
    bool described = false;

    void post(int what, std::string text = {}) {
        std::lock_guard<std::mutex> lock(m);
        if (DataChannel* d = to)
            QMetaObject::invokeMethod(
                d, [d, what, t = std::move(text)]() mutable { d->tell(what, std::move(t)); },
                Qt::QueuedConnection);
    }
};

namespace {

using Shared = DataChannel::Shared;

void Describe(Shared* s) {
    GstWebRTCSessionDescription* desc = nullptr;
    g_object_get(s->webrtc, "local-description", &desc, nullptr);
    if (!desc)
        return;
    gchar* text = gst_sdp_message_as_text(desc->sdp);
    gst_webrtc_session_description_free(desc);
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(s->m);
        first = !s->described;
        s->described = true;
    }
    if (first)
        s->post(Described, text ? text : "");
    g_free(text);
}

void OnGathering(GstElement* webrtc, GParamSpec*, gpointer user) {
    GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
    g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
    if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
        Describe(static_cast<Shared*>(user));
}

void OnConnection(GstElement* webrtc, GParamSpec*, gpointer user) {
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "ice-connection-state", &state, nullptr);
    if (state == GST_WEBRTC_ICE_CONNECTION_STATE_FAILED)
        static_cast<Shared*>(user)->post(Failed);
}

void OnOpen(GstWebRTCDataChannel*, gpointer user) {
    static_cast<Shared*>(user)->post(Opened);
}

void OnClose(GstWebRTCDataChannel*, gpointer user) {
    static_cast<Shared*>(user)->post(Closed);
}

void OnData(GstWebRTCDataChannel*, GBytes* data, gpointer user) {
    auto* s = static_cast<Shared*>(user);
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(data ? g_bytes_get_data(data, &size) : nullptr);
    // Untrusted: bounded here, checked by the session as any datagram is.
    if (!bytes || size == 0 || size > q2::net::kMaxPacket || s->waiting >= DataChannel::kKept)
        return;
    ++s->waiting;
    s->post(Message, std::string(bytes, size));
}

void Watch(Shared* s, GstWebRTCDataChannel* c) {
    g_signal_connect(c, "on-open", G_CALLBACK(OnOpen), s);
    g_signal_connect(c, "on-close", G_CALLBACK(OnClose), s);
    g_signal_connect(c, "on-message-data", G_CALLBACK(OnData), s);
}

// The answering side is given the channel the other made.
void OnChannel(GstElement*, GstWebRTCDataChannel* c, gpointer user) {
    auto* s = static_cast<Shared*>(user);
    {
        std::lock_guard<std::mutex> lock(s->m);
        if (s->channel)
            return; // one channel: another is the other side's mistake, or junk
        s->channel = GST_WEBRTC_DATA_CHANNEL(g_object_ref(c));
    }
    Watch(s, c);
}

// A description made (an offer or an answer): it becomes this side's, and gathering begins.
void OnMade(GstPromise* p, gpointer user) {
    auto* s = static_cast<Shared*>(user);
    const GstStructure* reply = gst_promise_get_reply(p);
    GstWebRTCSessionDescription* desc = nullptr;
    if (reply)
        gst_structure_get(reply, s->offering ? "offer" : "answer",
                          GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &desc, nullptr);
    gst_promise_unref(p);
    if (!desc) {
        s->post(Failed);
        return;
    }
    g_signal_emit_by_name(s->webrtc, "set-local-description", desc, nullptr);
    gst_webrtc_session_description_free(desc);
    OnGathering(s->webrtc, nullptr, s); // no candidate to wait for
}

void MakeOffer(GstElement* webrtc, gpointer user) {
    GstPromise* p = gst_promise_new_with_change_func(OnMade, user, nullptr);
    g_signal_emit_by_name(webrtc, "create-offer", nullptr, p);
}

// The other's offer was taken: this side answers.
void OnRemoteOffer(GstPromise* p, gpointer user) {
    auto* s = static_cast<Shared*>(user);
    gst_promise_unref(p);
    GstPromise* made = gst_promise_new_with_change_func(OnMade, s, nullptr);
    g_signal_emit_by_name(s->webrtc, "create-answer", nullptr, made);
}

std::string ServerUrl(const char* scheme, const std::string& host, int port) {
    return std::string(scheme) + "://" + q2::net::HostPortText(host, port);
}

} // namespace

DataChannel::DataChannel(bool offering, const q2::net::IceServers& servers, QObject* parent)
    : QObject(parent), offering_(offering), shared_(std::make_shared<Shared>()) {
    // At the first room only: a run that plays no room by code never loads GStreamer (nor
    // writes its plugins' registry, about a fifth of a second on a machine's first time).
    static const bool ready = [] {
        gst_init(nullptr, nullptr);
        return true;
    }();
    (void)ready;
    Shared& s = *shared_;
    s.to = this;
    s.offering = offering;
    s.pipeline = gst_pipeline_new(nullptr);
    s.webrtc = gst_element_factory_make("webrtcbin", nullptr);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        fail({local_.empty() ? q2::net::Fault::CannotGather : q2::net::Fault::NoDirectPath});
    });
    if (!s.pipeline || !s.webrtc) {
        if (s.webrtc)
            gst_object_unref(s.webrtc);
        s.webrtc = nullptr;
        return; // told at the start: the pipeline cannot be made
    }
    g_object_set(s.webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    if (!servers.stunHost.empty())
        g_object_set(s.webrtc, "stun-server",
                     ServerUrl("stun", servers.stunHost, servers.stunPort).c_str(), nullptr);
    if (servers.relay()) {
        // The user and password travel in the URL webrtcbin reads, escaped.
        gchar* user = g_uri_escape_string(servers.turnUser.c_str(), nullptr, FALSE);
        gchar* password = g_uri_escape_string(servers.turnPassword.c_str(), nullptr, FALSE);
        const std::string url = std::string("turn://") + user + ":" + password + "@" +
                                q2::net::HostPortText(servers.turnHost, servers.turnPort);
        g_free(user);
        g_free(password);
        gboolean added = FALSE;
        g_signal_emit_by_name(s.webrtc, "add-turn-server", url.c_str(), &added);
    }
    gst_bin_add(GST_BIN(s.pipeline), s.webrtc);
    g_signal_connect(s.webrtc, "notify::ice-gathering-state", G_CALLBACK(OnGathering), &s);
    g_signal_connect(s.webrtc, "notify::ice-connection-state", G_CALLBACK(OnConnection), &s);
    if (!offering)
        g_signal_connect(s.webrtc, "on-data-channel", G_CALLBACK(OnChannel), &s);
}

DataChannel::~DataChannel() {
    {
        std::lock_guard<std::mutex> lock(shared_->m);
        shared_->to = nullptr; // nothing more is told to this object
    }
    // Stopping a pipeline waits for its threads: done off the game's thread.
    FinishInBackground([s = shared_] {
        if (s->pipeline) {
            gst_element_set_state(s->pipeline, GST_STATE_NULL);
            if (s->channel)
                g_object_unref(s->channel);
            gst_object_unref(s->pipeline);
        }
    });
}

void DataChannel::start() {
    Shared& s = *shared_;
    if (!s.webrtc) {
        QTimer::singleShot(0, this, [this] { fail({q2::net::Fault::CannotGather}); });
        return;
    }
    deadline_.start(kGatherMs);
    // The channel is made once the bin is ready, before it plays (and asks for an offer).
    gst_element_set_state(s.pipeline, GST_STATE_READY);
    if (offering_) {
        // Unordered, never resent: the match's packets, which the session repeats itself.
        GstStructure* opts = gst_structure_new("data-channel-opts", "ordered", G_TYPE_BOOLEAN,
                                               FALSE, "max-retransmits", G_TYPE_INT, 0, nullptr);
        GstWebRTCDataChannel* c = nullptr;
        g_signal_emit_by_name(s.webrtc, "create-data-channel", "quendle2", opts, &c);
        gst_structure_free(opts);
        if (!c) {
            QTimer::singleShot(0, this, [this] { fail({q2::net::Fault::CannotGather}); });
            return;
        }
        {
            std::lock_guard<std::mutex> lock(s.m);
            s.channel = c;
        }
        Watch(&s, c);
    }
    gst_element_set_state(s.pipeline, GST_STATE_PLAYING);
    // The offer once the bin plays: one made while it is still on its way there (as its
    // negotiation-needed signal would) can leave its candidates never gathered.
    if (offering_)
        MakeOffer(s.webrtc, &s);
}

bool DataChannel::setRemote(const std::string& sdp) {
    Shared& s = *shared_;
    if (!s.webrtc || over_)
        return false;
    GstSDPMessage* message = nullptr;
    if (gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK || !message)
        return false;
    GstWebRTCSessionDescription* desc = gst_webrtc_session_description_new(
        offering_ ? GST_WEBRTC_SDP_TYPE_ANSWER : GST_WEBRTC_SDP_TYPE_OFFER, message);
    if (offering_) {
        g_signal_emit_by_name(s.webrtc, "set-remote-description", desc, nullptr);
        deadline_.start(kOpenMs);
    } else {
        start();
        GstPromise* p = gst_promise_new_with_change_func(OnRemoteOffer, &s, nullptr);
        g_signal_emit_by_name(s.webrtc, "set-remote-description", desc, p);
    }
    gst_webrtc_session_description_free(desc);
    return true;
}

void DataChannel::tell(int what, std::string text) {
    if (over_)
        return;
    switch (what) {
    case Described:
        local_ = std::move(text);
        // The answering side's channel opens once the offering side has its answer.
        if (offering_)
            deadline_.stop();
        else
            deadline_.start(kOpenMs);
        emit described();
        break;
    case Opened:
        if (!open_) {
            open_ = true;
            deadline_.stop();
            emit opened();
        }
        break;
    case Message:
        --shared_->waiting;
        if (open_ && in_.size() < kKept) {
            in_.push_back(std::move(text));
            emit arrived();
        }
        break;
    case Closed:
        fail({q2::net::Fault::PathStopped});
        break;
    default:
        fail({open_ ? q2::net::Fault::PathStopped : q2::net::Fault::NoDirectPath});
        break;
    }
}

void DataChannel::fail(const q2::net::Failure& why) {
    if (over_)
        return;
    over_ = true;
    open_ = false;
    deadline_.stop();
    emit failed(why);
}

void DataChannel::send(const q2::net::Address& to, std::string_view bytes) {
    if (!to.empty() || !open_ || over_)
        return;
    GstWebRTCDataChannel* c = nullptr;
    {
        std::lock_guard<std::mutex> lock(shared_->m); // the answering side's comes on its thread
        c = shared_->channel;
    }
    if (!c)
        return;
    GBytes* b = g_bytes_new(bytes.data(), bytes.size());
    gst_webrtc_data_channel_send_data_full(c, b, nullptr); // a full buffer drops it: resent
    g_bytes_unref(b);
}

std::optional<q2::net::Datagram> DataChannel::receive() {
    if (in_.empty())
        return std::nullopt;
    q2::net::Datagram d{{}, std::move(in_.front())};
    in_.pop_front();
    return d;
}

} // namespace qtv
