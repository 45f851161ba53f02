#include "platform/data_protection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/folders.h"
#include "platform/linux/fd.h"
#include "platform/os_error.h"
#include "platform/private_file.h"
#include "platform/random_bytes.h"

// Stand-in of per-user data protection: authenticated encryption (XSalsa20-Poly1305) under a
// 32-byte key kept in a file of mode 0600 in the user's configuration folder. Only a process
// that can read that file can unprotect. Protected bytes: nonce, then MAC and cipher text.
namespace ostrel {
namespace {

constexpr const char* KEY_FILE = "data-protection.key";
using Key = std::array<std::uint8_t, crypto_secretbox_KEYBYTES>;

// Wipes the key when it goes out of scope.
struct KeyGuard {
    Key key{};
    ~KeyGuard() { sodium_memzero(key.data(), key.size()); }
};

Result<std::filesystem::path> key_path() {
    auto base = roaming_app_data_dir();
    if (!base) return fail(std::move(base).error());
    auto folder = create_private_dir(*base, CONFIG_DIR_PARTS);
    if (!folder) return fail("creating " + path_under(*base, CONFIG_DIR_PARTS).string() + ": " + folder.error());
    return *folder / KEY_FILE;
}

enum class KeyFile { Loaded, Missing, Damaged };

// Read like every file of ours: a link, a pipe, a folder, another user's file or a file of
// another length than a key is a damaged key, never waited on or followed.
KeyFile load_key(const std::filesystem::path& path, Key& key) {
    auto bytes = read_regular_file(path, key.size());
    const bool whole = bytes && bytes->size() == key.size();
    if (whole) std::copy(bytes->begin(), bytes->end(), key.begin());
    if (bytes) sodium_memzero(bytes->data(), bytes->size());
    if (whole) return KeyFile::Loaded;
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found
               ? KeyFile::Missing
               : KeyFile::Damaged;
}

Status<> key_failure(const std::filesystem::path& path, KeyFile state) {
    return fail("reading " + path.string() +
                (state == KeyFile::Missing ? ": there is no key file" : ": the key file is damaged"));
}

Status<> write_all(int fd, std::span<const std::uint8_t> bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("writing " + path + ": " + last_os_error_text());
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("writing " + path + ": " + last_os_error_text());
    return ok_status();
}

// A new key is written beside the key file and linked into place, so no reader ever sees a
// partial key and a concurrent creator's key wins intact. A damaged key file is replaced.
Status<> create_key(const std::filesystem::path& path, Key& key, bool replace) {
    if (auto random = os_random_bytes(key); !random) return random;
    remove_stale_temp_files(path);
    std::string temp = path.string() + ".XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid()) return fail("creating " + path.string() + ": " + last_os_error_text());
    Status<> written = ::fchmod(fd.get(), 0600) == 0
                           ? write_all(fd.get(), key, temp)
                           : Status<>(fail("creating " + temp + ": " + last_os_error_text()));
    fd.reset();
    if (written && replace && ::rename(temp.c_str(), path.c_str()) != 0) {
        written = fail("creating " + path.string() + ": " + last_os_error_text());
    } else if (written && !replace && ::link(temp.c_str(), path.c_str()) != 0) {
        if (errno != EEXIST) {
            written = fail("creating " + path.string() + ": " + last_os_error_text());
        } else if (const KeyFile other = load_key(path, key); other != KeyFile::Loaded) {
            written = key_failure(path, other);
        }
    }
    ::unlink(temp.c_str());
    return written;
}

// The user's key; created on first use when protecting, never when unprotecting. When
// protecting finds the key file damaged, a new key replaces it: what the old one protected
// cannot be read any more, and keeping it would make every later sign-in fail.
Status<> user_key(Key& key, bool create) {
    if (sodium_init() < 0) return fail("the cryptography library cannot start");
    auto path = key_path();
    if (!path) return fail(std::move(path).error());
    const KeyFile state = load_key(*path, key);
    if (state == KeyFile::Loaded) return ok_status();
    if (!create) return key_failure(*path, state);
    return create_key(*path, key, state == KeyFile::Damaged);
}

}  // namespace

Result<std::vector<std::uint8_t>> protect_for_user(std::span<const std::uint8_t> plain) {
    KeyGuard guard;
    if (auto key = user_key(guard.key, true); !key) return fail("protecting a value: " + key.error());
    std::vector<std::uint8_t> out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    if (auto nonce = os_random_bytes(std::span(out).first(crypto_secretbox_NONCEBYTES)); !nonce) {
        return fail("protecting a value: " + nonce.error());
    }
    crypto_secretbox_easy(out.data() + crypto_secretbox_NONCEBYTES, plain.data(), plain.size(), out.data(),
                          guard.key.data());
    return out;
}

Result<std::vector<std::uint8_t>> unprotect_for_user(std::span<const std::uint8_t> protected_bytes) {
    constexpr std::size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (protected_bytes.size() < overhead) return fail("the protected value is damaged");
    KeyGuard guard;
    if (auto key = user_key(guard.key, false); !key) return fail("unprotecting a value: " + key.error());
    std::vector<std::uint8_t> plain(protected_bytes.size() - overhead);
    const std::uint8_t* nonce = protected_bytes.data();
    const std::uint8_t* boxed = protected_bytes.data() + crypto_secretbox_NONCEBYTES;
    if (crypto_secretbox_open_easy(plain.data(), boxed, protected_bytes.size() - crypto_secretbox_NONCEBYTES, nonce,
                                   guard.key.data()) != 0) {
        return fail("the protected value was written by another user or is damaged");
    }
    return plain;
}

}  // namespace ostrel
