/*
 * Keeps one session as a JSON file in a private configuration directory. Saving seals the account
 * number, token and private key for the user, writes them as Base64 behind a marker and replaces
 * the file; loading reverses this and gives a complete session or none. No state is held in memory
 * between calls: each public function asks config_dir for the folder, which goes through
 * create_private_dir, so loading and removing take that step too.
 */
#include "service/session.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "common/utf8.h"
#include "platform/data_protection.h"
#include "platform/folders.h"
#include "platform/os_error.h"
#include "platform/private_file.h"
#include "service/base64.h"
#include "service/session_record.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// Begins every protected value in the file; no account number, token or Base64 key begins so.
constexpr std::string_view PROTECTED_MARKER = "protected:";

Result<std::string> protect_value(const Secret& plain) {
    auto sealed = protect_for_user(
        std::span(reinterpret_cast<const std::uint8_t*>(plain.view().data()), plain.view().size()));
    // A failed sealing is passed up and ends the save; the plain value is not written in its
    // place.
    if (!sealed) return fail(std::move(sealed).error());
    return std::string(PROTECTED_MARKER) + base64_encode(*sealed);
}

// The plain value of a stored one; a value without the marker is plain already.
bool unprotect_value(Secret& value) {
    // Lets a file in plain form load. The next save_session seals these values, since
    // protect_value runs on each of them.
    if (!value.view().starts_with(PROTECTED_MARKER)) return true;
    const auto sealed = base64_decode(value.view().substr(PROTECTED_MARKER.size()));
    if (!sealed) return false;
    auto plain = unprotect_for_user(*sealed);
    if (!plain) return false;
    const std::string_view text(reinterpret_cast<const char*>(plain->data()), plain->size());
    // text points into the decrypted bytes, so the check and the copy into value must come before
    // wipe_bytes. Keeping the result in a flag lets the wipe run for invalid text as well.
    const bool valid = is_valid_utf8(text);
    if (valid) value = Secret(std::string(text));
    wipe_bytes(*plain);
    return valid;
}

fs::path session_path(const std::string& dir) { return fs::path(dir) / SESSION_FILE; }

// Far above any real session: a larger file is not ours.
constexpr std::size_t SESSION_FILE_LIMIT = 1 << 20;

Result<std::string> session_text(const Session& s) {
    using Json = nlohmann::ordered_json;
    Json j;
    for (const auto& [key, value] : {std::pair{"account_number", &s.account_number}, std::pair{"token", &s.token},
                                     std::pair{"private_key", &s.private_key}}) {
        auto sealed = protect_value(*value);
        if (!sealed) return fail(std::move(sealed).error());
        j[key] = std::move(sealed).value();
    }
    j["public_key"] = s.public_key;
    j["device_id"] = s.device_id;
    j["device_name"] = s.device_name;
    j["tunnel_ip"] = s.tunnel_ip;
    j["tunnel_ip6"] = s.tunnel_ip6;
    // None is written as null, which the session reader turns back into none.
    j["exit_id"] = s.exit_id ? Json(*s.exit_id) : Json(nullptr);
    // Indents by two spaces. With the replace handler, invalid UTF-8 in a name becomes the
    // replacement character; the default handler would throw out of this function instead.
    return j.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Result<std::string> config_dir() {
    auto base = roaming_app_data_dir();
    if (!base) return fail("no configuration directory on this system");
    auto made = create_private_dir(*base, CONFIG_DIR_PARTS);
    if (!made) return fail("creating " + path_under(*base, CONFIG_DIR_PARTS).string() + ": " + made.error());
    return made->string();
}

// Each failure, from a missing folder to a value that can't be unsealed, gives the same empty
// result, so a caller can't tell "not signed in" from "unreadable".
std::optional<Session> load_session() {
    auto dir = config_dir();
    if (!dir) return std::nullopt;
    auto read = read_regular_file(session_path(*dir), SESSION_FILE_LIMIT);
    if (!read) return std::nullopt;
    const Secret text(std::move(*read));  // a file in plain form holds the secrets as they are
    if (!is_valid_utf8(text.view())) return std::nullopt;
    auto parsed = parse_session(text.view());
    if (!parsed) return std::nullopt;
    Session session = std::move(parsed).value();
    // The values are unsealed in place, one after another. If one fails, the whole local session
    // is dropped, so no caller sees a mix of plain and sealed values.
    if (!unprotect_value(session.account_number) || !unprotect_value(session.token) ||
        !unprotect_value(session.private_key)) {
        return std::nullopt;
    }
    return session;
}

Status<> save_session(const Session& session) {
    auto dir = config_dir();
    if (!dir) return fail(std::move(dir).error());
    const fs::path path = session_path(*dir);
    auto text = session_text(session);
    if (!text) return fail("writing " + path.string() + ": " + text.error());
    // Written beside the old file and renamed over it, so a crash while writing leaves the
    // previous session whole.
    if (auto written = replace_private_file(path, *text); !written) {
        return fail("writing " + path.string() + ": " + written.error());
    }
    return ok_status();
}

Status<> remove_session() {
    auto dir = config_dir();
    if (!dir) return fail(std::move(dir).error());
    const fs::path path = session_path(*dir);
    std::error_code ec;
    // Looks at the entry itself and not at what a link points to, so a link whose target is gone
    // still counts as present and is removed.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) return ok_status();
    // remove also returns false, without an error, when the file vanished after the check above;
    // that counts as done.
    if (!fs::remove(path, ec) && ec) return fail("removing " + path.string() + ": " + os_error_text(ec.value()));
    return ok_status();
}

void remove_stale_session_files() {
    if (auto dir = config_dir()) remove_stale_temp_files(session_path(*dir));
}

}  // namespace ostrel
