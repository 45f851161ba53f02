/*
 * Runs the service calls and the tunnel bring-up on one thread, one command at a time. The loop
 * waits for a command and hands it to the matching handler; when none arrives within the refresh
 * interval, it refreshes the exit list, account and relay instead. Handlers share the stored
 * session, which they load afresh rather than keep in memory, and an expired token is renewed by
 * logging in again with the same key. Results and errors leave only as events through
 * `services.post`.
 */
#include "main/worker.h"

#include "main/status_poll.h"
#include "service/session.h"

namespace ostrel {
namespace {

// The session takes the identity of the device the service returned.
void take_device(Session& session, const Device& device) {
    session.device_id = device.id;
    session.device_name = device.name;
    session.tunnel_ip = device.tunnel_ip;
    session.tunnel_ip6 = device.tunnel_ip6;
}

// Holds references only: the services and both clients must outlive it, as they do in
// `run_worker`. Two clients exist because commands and background refreshes have separate
// timeouts.
class Worker {
public:
    Worker(const WorkerServices& services, ApiClient& command, ApiClient& refresh)
        : services_(services), command_(command), refresh_(refresh) {}

    void handle(const WorkerCommand& command) {
        // The alternative's type picks the private overload, so a new kind of command needs its
        // own `handle`.
        std::visit([this](const auto& c) { handle(c); }, command.value);
    }

    // Failures are dropped without an event, since the user did not ask for this work, and each
    // part is posted on its own, so one failing call does not hold back the others. Without a
    // session nothing is fetched.
    void refresh_session_data() {
        auto session = load_session();
        if (!session) return;
        if (auto exits = refresh_.list_exits(session->token.str())) post(WorkerEvent::ExitList{std::move(*exits)});
        // Loaded again because the request above takes time; the account call then uses the token
        // stored now.
        if (auto again = load_session()) {
            auto account = refresh_.get_account(again->token.str());
            if (!account && account.error().is_session_expired()) {
                // One renewal and one retry; if that fails too, the account is left for a later
                // refresh.
                if (auto renewed = renew_session(refresh_, *again)) account = refresh_.get_account(renewed->token.str());
            }
            if (account) post(WorkerEvent::AccountStatus{std::move(*account)});
        }
        if (auto relay = fetch_entry_relay(refresh_)) post(WorkerEvent::EntryRelay{std::move(*relay)});
    }

private:
    void post(auto event) { services_.post(WorkerEvent{std::move(event)}); }
    void post_error(const std::string& text) { post(WorkerEvent::ErrorText{text}); }
    void post_error(const ApiError& error) { post_error(api_error_text(error)); }

    void handle(const WorkerCommand::Refresh&) { refresh_session_data(); }

    // The key pair is made here and only its public half is sent. Each step posts its error and
    // stops, and the window hears of a session only once it is saved.
    void handle(const WorkerCommand::SignIn& command) {
        auto keys = new_key_pair();
        if (!keys) return post_error(keys.error());
        auto granted = command_.login(command.account_digits.str(), keys->public_key);
        if (!granted) return post_error(granted.error());
        // The private key just made fits only a device registered under its public key; with
        // another one the tunnel could not authenticate.
        if (granted->device.public_key != keys->public_key) return post_error(DEVICE_KEY_MISMATCH_TEXT);

        Session session;
        // The account number is kept because `renew_session` logs in with it when the token
        // expires.
        session.account_number = command.account_digits.clone();
        session.token = std::move(granted->token);
        session.private_key = std::move(keys->private_key);
        session.public_key = keys->public_key;
        take_device(session, granted->device);

        // From here on the device is registered: a failing step logs it out again, or repeated
        // failures would fill the account's device limit with devices no one holds a key of.
        auto account = command_.get_account(session.token.str());
        if (!account) return forget_new_device(session.token, api_error_text(account.error()));
        auto relay = fetch_entry_relay(command_);
        if (!relay) return forget_new_device(session.token, relay.error());
        // Saved before the event goes out, as later commands read the session from storage.
        if (auto saved = save_session(session); !saved) return forget_new_device(session.token, saved.error());
        // The window gets only what it shows; the secrets stay in the session file.
        post(WorkerEvent::SessionReady{std::move(*relay), std::move(*account), identity_of(session)});
        // The exit picker comes next: its list must not wait for the idle refresh.
        handle(WorkerCommand::Refresh{});
    }

    // Best effort: a failing logout changes nothing of what the user is told.
    void forget_new_device(const Secret& token, const std::string& error) {
        (void)command_.logout(token.str());
        post_error(error);
    }

    // The service learns of the exit first, then the tunnel comes up, and only then is the choice
    // stored and announced. A failure on the way posts an error instead of `ExitChosen`.
    void handle(const WorkerCommand::ChooseExit& command) {
        auto session = load_session();
        if (!session) return post_error(ApiError{ApiError::SessionExpired{}});
        auto selected = command_.select_exit(session->token.str(), command.exit_id);
        if (!selected && selected.error().is_session_expired()) {
            auto renewed = renew_session(command_, *session);
            if (!renewed) return post_error(renewed.error());
            selected = command_.select_exit(renewed->token.str(), command.exit_id);
        }
        if (!selected) return post_error(selected.error());

        // A renewal above may have stored a new token and new tunnel addresses. The first copy
        // would configure the tunnel with the old addresses, and saving it below would bring the
        // expired token back.
        session = load_session();
        if (!session) return post_error(SESSION_GONE_TEXT);
        auto relay = fetch_entry_relay(command_);
        if (!relay) return post_error(relay.error());
        // A tunnel-down the user asked for must finish before the new tunnel comes up.
        wait_for_tunnel_down();
        if (auto up = services_.tunnel_up(build_tunnel_config(*session, *relay)); !up) return post_error(up.error());
        // The tunnel screen's first frame shows the tunnel as it is now, not the last poll's word.
        services_.report_tunnel_status();
        // Stored only after the tunnel is up, so a failed bring-up leaves the previous exit in the
        // session.
        session->exit_id = command.exit_id;
        if (auto saved = save_session(*session); !saved) return post_error(saved.error());
        post(WorkerEvent::ExitChosen{command.exit_id});
    }

    // The user is signed out locally whatever the service answers. An expired token is renewed
    // first, because the logout needs a valid one to reach the device.
    void handle(const WorkerCommand::SignOut&) {
        if (auto session = load_session()) {
            auto out = command_.logout(session->token.str());
            if (!out && out.error().is_session_expired()) {
                if (auto renewed = renew_session(command_, *session)) (void)command_.logout(renewed->token.str());
            }
        }
        (void)remove_session();
        // The removal before this must follow the renewal, which saves the session again.
        post(WorkerEvent::SignedOut{});
    }

    const WorkerServices& services_;
    ApiClient& command_;
    ApiClient& refresh_;
};

}  // namespace

Result<Relay> fetch_entry_relay(ApiClient& client) {
    auto relays = client.list_relays();
    if (!relays) return fail(api_error_text(relays.error()));
    // Checked before `front()`, which is undefined on an empty list. The first relay listed is the
    // one used.
    if (relays->empty()) return fail(NO_ENTRY_NODE_TEXT);
    return std::move(relays->front());
}

// Logs in again with the stored account number and public key, so the key pair stays the same.
// Callers go on with the returned copy, even when saving it fails.
ApiResult<Session> renew_session(ApiClient& client, const Session& session) {
    auto granted = client.login(session.account_number.str(), session.public_key);
    if (!granted) return fail(std::move(granted).error());
    // The stored private key would not fit a device with another key, so the old session is kept
    // and an error returned.
    if (granted->device.public_key != session.public_key) {
        return fail(ApiError{ApiError::Service{RENEWAL_DEVICE_MISMATCH_TEXT}});
    }
    // The clone keeps the account number, keys and chosen exit; only the token and the device's
    // identity are replaced.
    Session renewed = session.clone();
    renewed.token = std::move(granted->token);
    take_device(renewed, granted->device);
    (void)save_session(renewed);
    return renewed;
}

TunnelConfig build_tunnel_config(const Session& session, const Relay& relay) {
    TunnelConfig config;
    config.private_key = session.private_key.clone();
    config.addresses = {session.tunnel_ip, session.tunnel_ip6};
    config.dns.assign(std::begin(TUNNEL_DNS_SERVERS), std::end(TUNNEL_DNS_SERVERS));
    config.peer_public_key = relay.public_key;
    // An IPv6 literal goes in brackets, or its last group could not be told from the port.
    const bool ipv6_literal = relay.endpoint.find(':') != std::string::npos && relay.endpoint.front() != '[';
    const std::string host = ipv6_literal ? "[" + relay.endpoint + "]" : relay.endpoint;
    config.endpoint = host + ":" + std::to_string(relay.port);
    return config;
}

// Returns when the command channel disconnects, or at once with an error event when a client
// cannot be made. `services.post` has no default and must be set, since calling an empty function
// throws.
void run_worker(CommandReceiver& receiver, const std::string& base_url, const WorkerServices& services) {
    auto command_client = services.make_client(base_url, services.command_timeout);
    if (!command_client) return services.post(WorkerEvent{WorkerEvent::ErrorText{command_client.error()}});
    auto refresh_client = services.make_client(base_url, services.refresh_timeout);
    if (!refresh_client) return services.post(WorkerEvent{WorkerEvent::ErrorText{refresh_client.error()}});

    Worker worker(services, **command_client, **refresh_client);
    for (;;) {
        // The wait starts anew after each command, so a refresh comes only after a full quiet
        // interval.
        auto received = receiver.receive(services.refresh_interval);
        switch (received.outcome) {
            case CommandReceiver::Outcome::Disconnected:
                return;
            case CommandReceiver::Outcome::Timeout:
                worker.refresh_session_data();
                break;
            case CommandReceiver::Outcome::Command:
                worker.handle(*received.command);
                break;
        }
    }
}

// The receiver and URL are taken by value, so they live as long as the thread.
void worker_thread_body(CommandReceiver receiver, std::string base_url, WeakWindow window) {
    WorkerServices services;
    services.post = [window](WorkerEvent event) { post_worker_event(std::move(event), window); };
    services.report_tunnel_status = [window] { report_tunnel_status(window); };
    run_worker(receiver, base_url, services);
}

}  // namespace ostrel
