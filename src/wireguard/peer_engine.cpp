/*
 * Runs the tunnel to one peer: it turns tunnel packets into datagrams and back, and drives
 * handshakes and session changes. Work on data messages is split: the *_deferred calls check state
 * and fill a CryptoJob, the job does the cipher work, and finish_open applies the result of an
 * opened one. A session made as responder waits in next_ until data arrives on it, then becomes
 * current_, while previous_ still reads late packets. Packets that cannot be sent yet wait in
 * queue_. Output spans point into the caller's `out` buffer.
 */
#include "wireguard/peer_engine.h"

#include <sodium.h>

#include <cstring>

#include "common/fatal.h"

namespace ostrel::wg {
namespace {

// Little-endian: the loop starts at the highest byte, so 01 02 followed by six zeros reads as
// 0x0201 = 513.
std::uint64_t get_u64(const std::uint8_t* at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | at[i];
    return v;
}

void put_u64(std::uint8_t* at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Rounds up to the next multiple. If the multiple is 16, 17 becomes 32 and 32 stays 32. Zero stays
// zero, which keeps a keepalive's body empty.
std::size_t padded(std::size_t length) { return (length + kPaddingMultiple - 1) / kPaddingMultiple * kPaddingMultiple; }

// The inner packet of a transport message: its real length and source, or an error.
EngineOutput tunnel_packet(std::span<const std::uint8_t> plaintext) {
    EngineOutput o;
    std::size_t length = 0;
    const unsigned version = plaintext[0] >> 4;
    if (version == 4 && plaintext.size() >= 20) {
        // The total length in an IPv4 header includes the header, so less than 20 is malformed.
        length = std::size_t{plaintext[2]} << 8 | plaintext[3];
        o.kind = EngineOutput::Kind::WriteToTunnelV4;
        std::memcpy(o.source.data(), &plaintext[12], 4);
        if (length < 20) return error(EngineError::InvalidPacket);
    } else if (version == 6 && plaintext.size() >= 40) {
        // IPv6 states only what follows its 40-byte header: a field of 8 means a 48-byte packet.
        length = 40 + (std::size_t{plaintext[4]} << 8 | plaintext[5]);
        o.kind = EngineOutput::Kind::WriteToTunnelV6;
        std::memcpy(o.source.data(), &plaintext[8], 16);
    } else {
        return error(EngineError::InvalidPacket);
    }
    // The plaintext may be longer than the packet because of padding, but not shorter. A 28-byte
    // packet padded to 32 is cut back to 28 here.
    if (length > plaintext.size()) return error(EngineError::InvalidPacket);
    o.data = plaintext.first(length);
    return o;
}

}  // namespace

EngineEnvironment EngineEnvironment::system() {
    EngineEnvironment env;
    // Session ages and the load window use this clock, which setting the system time does not
    // move.
    env.monotonic_now = [] { return std::chrono::steady_clock::now().time_since_epoch(); };
    env.wall_now = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    };
    env.random_bytes = [](std::span<std::uint8_t> out) { randombytes_buf(out.data(), out.size()); };
    return env;
}

std::unique_ptr<Engine> Engine::create(const EngineConfig& config, EngineEnvironment environment) {
    // Idempotent and thread-safe; libsodium picks its fastest code paths here.
    if (sodium_init() < 0) fatal_error("libsodium cannot start");
    return std::make_unique<PeerEngine>(config, std::move(environment));
}

// identity_ has to be declared before stamper_ and checker_, and env_ before checker_, because
// members are initialised in declaration order and these read the earlier ones. A keepalive
// interval of 0 counts as not configured.
PeerEngine::PeerEngine(const EngineConfig& config, EngineEnvironment environment)
    : env_(std::move(environment)),
      identity_(Identity::make(config)),
      stamper_(identity_.peer_public),
      checker_(identity_.static_public, env_.random_bytes),
      queue_(kQueueCapacity, kQueueSlotSize) {
    if (config.persistent_keepalive_seconds && *config.persistent_keepalive_seconds > 0) {
        persistent_keepalive_ = std::chrono::seconds(*config.persistent_keepalive_seconds);
    }
}

PeerEngine::~PeerEngine() {
    give_up();
    zero_session_keys();
    identity_.wipe_all();
}

EngineOutput PeerEngine::encapsulate(std::span<const std::uint8_t> packet, std::span<std::uint8_t> out) {
    CryptoJob job;
    const EngineOutput o = encapsulate_deferred(packet, out, job);
    run_crypto_job(job, {}, out);
    return o;
}

// When a session can send, `out` holds header and padded plaintext on return, and is not ready for
// the network until the job has been run on it. Otherwise the packet is queued and the answer
// concerns the handshake.
EngineOutput PeerEngine::encapsulate_deferred(std::span<const std::uint8_t> packet, std::span<std::uint8_t> out,
                                              CryptoJob& job) {
    // Reset first, so that a job object the caller reuses does not carry old work into a return
    // that has none.
    job.kind = CryptoJob::Kind::None;
    if (packet.empty()) return done();
    if (out.size() < transport::kMinSize + padded(packet.size())) return error(EngineError::DestinationBufferTooSmall);
    const Time now = env_.monotonic_now();
    if (current_.can_send(now)) {
        std::memcpy(&out[transport::kPacket], packet.data(), packet.size());
        return lay_out(current_, packet.size(), out, now, job);
    }
    queue_.push(packet);
    return initiate_if_allowed(out, now);
}

EngineOutput PeerEngine::decapsulate(std::optional<std::span<const std::uint8_t>> source,
                                     std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out) {
    CryptoJob job;
    const EngineOutput o = decapsulate_deferred(source, datagram, out, job);
    // Handshake messages, cookie replies and errors are complete at this point; only a data
    // message leaves a job to open.
    if (job.kind != CryptoJob::Kind::Open) return o;
    run_crypto_job(job, datagram, out);
    return finish_open(job, out);
}

EngineOutput PeerEngine::decapsulate_deferred(std::optional<std::span<const std::uint8_t>> source,
                                              std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out,
                                              CryptoJob& job) {
    job.kind = CryptoJob::Kind::None;
    const Time now = env_.monotonic_now();
    // An empty datagram asks for one waiting packet to be sent. Each call sends at most one, so
    // the caller repeats it to drain the queue.
    if (datagram.empty()) return flush_one(out, now);
    if (datagram.size() < 4) return error(EngineError::IncorrectPacketLength);
    if (datagram[1] != 0 || datagram[2] != 0 || datagram[3] != 0) return error(EngineError::InvalidPacket);
    const In from = source.value_or(In{});
    switch (datagram[0]) {
        case kHandshakeInitiation:
            // The handlers read fields at fixed offsets, so the exact size has to be established
            // before they run.
            if (datagram.size() != initiation::kSize) return error(EngineError::IncorrectPacketLength);
            return on_initiation(from, datagram, out, now);
        case kHandshakeResponse:
            if (datagram.size() != response::kSize) return error(EngineError::IncorrectPacketLength);
            return on_response(from, datagram, out, now);
        case kCookieReply:
            if (datagram.size() != cookie_reply::kSize) return error(EngineError::IncorrectPacketLength);
            return on_cookie_reply(datagram, now);
        case kTransportData:
            if (datagram.size() < transport::kMinSize) return error(EngineError::IncorrectPacketLength);
            return on_data(datagram, out, now, job);
        default:
            return error(EngineError::WrongPacketType);
    }
}

EngineStats PeerEngine::stats() const {
    EngineStats s;
    // Stays unset until a first handshake has completed.
    if (last_handshake_) s.since_last_handshake = env_.monotonic_now() - *last_handshake_;
    s.tx_bytes = tx_bytes_;
    s.rx_bytes = rx_bytes_;
    return s;
}

// Returns nothing when the message may go on, otherwise the answer to hand back: an error or a
// cookie reply.
std::optional<EngineOutput> PeerEngine::check_macs(In source, In msg, std::size_t mac1_offset, Out out, Time now) {
    if (!checker_.mac1_valid(msg, mac1_offset)) return error(EngineError::InvalidMac);
    // The order matters: a message with a bad MAC1 has already been turned away and does not count
    // towards the load. MAC2 is asked for only under load.
    if (!under_load(now) || checker_.mac2_valid(msg, mac1_offset, source, now)) return std::nullopt;
    if (out.size() < cookie_reply::kSize) return error(EngineError::DestinationBufferTooSmall);
    checker_.write_reply(msg, mac1_offset, source, now, out.first(cookie_reply::kSize));
    // Counted here because a cookie reply does not pass through sent(); it leaves last_sent_ and
    // an owed keepalive untouched.
    tx_bytes_ += cookie_reply::kSize;
    return EngineOutput{EngineOutput::Kind::WriteToNetwork, out.first(cookie_reply::kSize)};
}

EngineOutput PeerEngine::on_initiation(In source, In msg, Out out, Time now) {
    if (auto answered = check_macs(source, msg, initiation::kMac1, out, now)) return *answered;
    // Checked before the timestamp is recorded, so an initiation refused for lack of room can be
    // delivered again.
    if (out.size() < response::kSize) return error(EngineError::DestinationBufferTooSmall);
    auto received = read_initiation(identity_, msg.first<initiation::kSize>());
    if (!received) return error(received.error());
    // Replay rule: every initiation of the peer carries a later timestamp than the last one.
    if (greatest_timestamp_ && std::memcmp(received->timestamp.data(), greatest_timestamp_->data(), kTai64nSize) <= 0) {
        received->wipe_all();
        return error(EngineError::WrongTai64nTimestamp);
    }
    // Recorded only after the initiation has been authenticated. From here on the same message
    // counts as a replay, even if writing the response fails.
    greatest_timestamp_ = received->timestamp;
    rx_bytes_ += msg.size();

    Key ephemeral;
    env_.random_bytes(ephemeral);
    SessionKeys keys;
    const std::uint32_t index = new_index();
    const auto written = write_response(identity_, *received, ephemeral, index, out.first<response::kSize>(), keys);
    wipe_bytes(ephemeral);
    received->wipe_all();
    if (!written) return error(written.error());
    // The MACs come after write_response because they cover the finished message body.
    stamper_.stamp(out.first(response::kSize), response::kMac1, now);
    // Not yet used for sending: current_ stays in place until finish_open sees data on this
    // session, which proves that the initiator received the response. For the same reason
    // last_handshake_ is not set here.
    next_.start(keys, index, false, now, ++sessions_started_);
    previous_.clear();
    keys.wipe_all();
    last_key_made_ = now;
    return sent(out.first(response::kSize), now, false);
}

EngineOutput PeerEngine::on_response(In source, In msg, Out out, Time now) {
    if (auto answered = check_macs(source, msg, response::kMac1, out, now)) return *answered;
    if (!handshake_pending_) return error(EngineError::UnexpectedPacket);
    // Ties the response to the pending handshake; an answer to an earlier attempt carries another
    // index.
    if (get_u32(&msg[response::kReceiver]) != initiator_.local_index) return error(EngineError::WrongIndex);
    auto keys = read_response(identity_, initiator_, msg.first<response::kSize>());
    // The pending handshake is left alone on failure, so the genuine response is still accepted
    // later.
    if (!keys) return error(keys.error());
    rx_bytes_ += msg.size();
    awaiting_reply_since_.reset();

    // A session made as responder meanwhile stays readable as the previous one.
    if (next_.active) {
        previous_.take(next_);
        current_.clear();
    } else {
        previous_.take(current_);
    }
    // Reuses the index announced in the initiation, as the responder addresses its data to it. It
    // has to be read before initiator_ is wiped.
    current_.start(*keys, initiator_.local_index, true, now, ++sessions_started_);
    keys->wipe_all();
    initiator_.wipe_all();
    handshake_pending_ = false;
    rekey_wanted_ = false;
    last_handshake_ = now;
    last_key_made_ = now;
    // The first data message confirms the session to the responder: a waiting packet or a keepalive.
    if (!queue_.empty()) return flush_one(out, now);
    return keepalive(out, now);
}

EngineOutput PeerEngine::on_cookie_reply(In msg, Time now) {
    const std::uint32_t receiver = get_u32(&msg[cookie_reply::kReceiver]);
    // A cookie reply can only answer a handshake message of ours: the pending initiation, or the
    // response that created next_. Its receiver index must name one of them.
    if (!(handshake_pending_ && receiver == initiator_.local_index) && !(next_.active && receiver == next_.local_index)) {
        return error(EngineError::WrongIndex);
    }
    if (!stamper_.read_reply(msg.subspan(cookie_reply::kNonce, kXNonceSize), msg.subspan(cookie_reply::kCookie), now)) {
        return error(EngineError::InvalidAeadTag);
    }
    rx_bytes_ += msg.size();
    return done();
}

EngineOutput PeerEngine::on_data(In msg, Out out, Time now, CryptoJob& job) {
    Session* session = session_for(get_u32(&msg[transport::kReceiver]));
    if (session == nullptr) return error(EngineError::WrongIndex);
    if (!session->can_receive(now)) return error(EngineError::ConnectionExpired);
    const std::uint64_t counter = get_u64(&msg[transport::kCounter]);
    if (counter >= kRejectAfterMessages) return error(EngineError::InvalidCounter);
    // Only a look at the window. The counter is taken in finish_open, after the tag has been
    // verified; taking it here would let a forged message use up the counter of a genuine one.
    switch (session->replay.check(counter)) {
        case ReplayWindow::Verdict::Duplicate: return error(EngineError::DuplicateCounter);
        case ReplayWindow::Verdict::OutOfWindow: return error(EngineError::InvalidCounter);
        case ReplayWindow::Verdict::Fresh: break;
    }
    if (out.size() < msg.size() - transport::kMinSize) return error(EngineError::DestinationBufferTooSmall);
    job.kind = CryptoJob::Kind::Open;
    job.key = session->receive_key;
    job.counter = counter;
    // For opening, the length includes the tag; for sealing, lay_out gives the body without it.
    job.length = msg.size() - transport::kHeaderSize;
    // The serial and not the pointer, because the session can move between slots before the job is
    // finished.
    job.session = session->serial;
    // Stays false unless the job opens the message, so a job that was not run is refused.
    job.authentic = false;
    return done();
}

EngineOutput PeerEngine::finish_open(CryptoJob& job, std::span<std::uint8_t> out) {
    if (job.kind != CryptoJob::Kind::Open) return error(EngineError::UnexpectedPacket);
    // A job can be finished once; a second call ends in UnexpectedPacket.
    job.kind = CryptoJob::Kind::None;
    if (!job.authentic) return error(EngineError::InvalidAeadTag);
    const Time now = env_.monotonic_now();
    // Other messages may have been finished since this one was checked: its session may have
    // moved (it is found by its serial) or be gone, and its counter may have been taken.
    Session* session = session_by_serial(job.session);
    if (session == nullptr || !session->can_receive(now)) return error(EngineError::ConnectionExpired);
    // Two jobs with the same counter can both pass the check in on_data. The first to get here
    // takes the counter and the second is a Duplicate.
    switch (session->replay.accept(job.counter)) {
        case ReplayWindow::Verdict::Duplicate: return error(EngineError::DuplicateCounter);
        case ReplayWindow::Verdict::OutOfWindow: return error(EngineError::InvalidCounter);
        case ReplayWindow::Verdict::Fresh: break;
    }
    const std::size_t length = job.length - kTagSize;
    rx_bytes_ += transport::kHeaderSize + job.length;
    awaiting_reply_since_.reset();

    if (session == &next_) {
        // The initiator's first data message confirms the session made as responder.
        previous_.take(current_);
        current_.take(next_);
        // The session now lives in current_, and the age check below must look at it there.
        session = &current_;
        last_handshake_ = now;
    }
    // Only the side that initiated the session asks for a new one by age, which keeps both peers
    // from starting at the same moment.
    if (session == &current_ && session->initiator && now - session->created >= kRekeyOnReceiveAge) {
        rekey_wanted_ = true;
    }
    if (length == 0) return done();  // a keepalive
    EngineOutput packet = tunnel_packet(out.first(length));
    // A malformed inner packet creates no debt. sent() clears the flag with any outgoing datagram
    // it records.
    if (packet.kind != EngineOutput::Kind::Error && !keepalive_owed_) {
        // Counted from the first packet that we have not answered yet.
        keepalive_owed_ = true;
        data_received_at_ = now;
    }
    return packet;
}

EngineOutput PeerEngine::seal(Session& session, std::size_t length, Out out, Time now) {
    CryptoJob job;
    const EngineOutput o = lay_out(session, length, out, now, job);
    run_crypto_job(job, {}, out);
    return o;
}

// The caller must already have placed the packet at transport::kPacket and checked that `out` has
// room for header, padded body and tag.
EngineOutput PeerEngine::lay_out(Session& session, std::size_t length, Out out, Time now, CryptoJob& job) {
    const std::size_t body = padded(length);
    // Padding is zeroed so that old contents of the buffer are not sealed and sent along.
    std::memset(&out[transport::kPacket + length], 0, body - length);
    out[0] = kTransportData;
    out[1] = out[2] = out[3] = 0;
    put_u32(&out[transport::kReceiver], session.remote_index);
    put_u64(&out[transport::kCounter], session.send_counter);
    job.kind = CryptoJob::Kind::Seal;
    job.key = session.send_key;
    job.counter = session.send_counter;
    job.length = body;
    // Advanced at layout and not at sealing, so jobs that run later or out of order still have
    // distinct nonces.
    ++session.send_counter;
    // The message limit applies in both roles, the age limit only to the initiator. Either just
    // requests a rekey; this message still goes out.
    if (session.send_counter >= kRekeyAfterMessages || (session.initiator && now - session.created >= kRekeyAfterTime)) {
        rekey_wanted_ = true;
    }
    return sent(out.first(transport::kMinSize + body), now, length > 0);
}

// An empty data message. Having no session to send on is not an error, just nothing to do.
EngineOutput PeerEngine::keepalive(Out out, Time now) {
    if (!current_.can_send(now)) return done();
    if (out.size() < transport::kMinSize) return error(EngineError::DestinationBufferTooSmall);
    return seal(current_, 0, out, now);
}

EngineOutput PeerEngine::flush_one(Out out, Time now) {
    if (queue_.empty() || !current_.can_send(now)) return done();
    const In packet = queue_.front();
    // The packet stays queued on this error, so a call with a larger buffer can still send it.
    if (out.size() < transport::kMinSize + padded(packet.size())) return error(EngineError::DestinationBufferTooSmall);
    std::memcpy(&out[transport::kPacket], packet.data(), packet.size());
    const std::size_t length = packet.size();
    // The copy above must come first, because pop wipes the slot that `packet` points to.
    queue_.pop();
    return seal(current_, length, out, now);
}

EngineOutput PeerEngine::sent(In datagram, Time now, bool carries_data) {
    tx_bytes_ += datagram.size();
    last_sent_ = now;
    keepalive_owed_ = false;
    // Marks the first data message without an answer; later ones do not restart the clock.
    // Handshake messages and keepalives do not start it.
    if (carries_data && !awaiting_reply_since_) awaiting_reply_since_ = now;
    return {EngineOutput::Kind::WriteToNetwork, datagram};
}

Session* PeerEngine::session_for(std::uint32_t local_index) {
    for (Session* s : {&current_, &next_, &previous_}) {
        if (s->active && s->local_index == local_index) return s;
    }
    return nullptr;
}

// Serials come from a counter raised for each session started, so a later session that happens to
// draw an old index is not mistaken for the one a job was checked against.
Session* PeerEngine::session_by_serial(std::uint64_t serial) {
    for (Session* s : {&current_, &next_, &previous_}) {
        if (s->active && s->serial == serial) return s;
    }
    return nullptr;
}

std::uint32_t PeerEngine::new_index() {
    // Drawn from the random source, as peers do, so that an index tells an observer nothing;
    // drawn again while a live session or the pending handshake holds it.
    for (;;) {
        std::array<std::uint8_t, 4> bytes{};
        env_.random_bytes(bytes);
        const std::uint32_t index = get_u32(bytes.data());
        // The pending handshake has no session yet, so session_for alone would miss its index.
        const bool pending = handshake_pending_ && initiator_.local_index == index;
        if (!pending && session_for(index) == nullptr) return index;
    }
}

// A window restarts at the first call a second or more after its start. With a limit of 20, calls
// 1 to 20 in a window return false and call 21 returns true. Each call counts, so ask once per
// message.
bool PeerEngine::under_load(Time now) {
    if (now - load_window_start_ >= std::chrono::seconds(1)) {
        load_window_start_ = now;
        load_count_ = 0;
    }
    return ++load_count_ > kHandshakesPerSecondUnderLoad;
}

}  // namespace ostrel::wg
