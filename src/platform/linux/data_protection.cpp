#include "platform/data_protection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/folders.h"
#include "platform/os_error.h"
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
    const std::filesystem::path folder = *base / "OstrelVPN" / "ostrel" / "config";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("creating " + folder.string() + ": " + os_error_text(ec.value()));
    return folder / KEY_FILE;
}

Status<> read_exactly(int fd, std::span<std::uint8_t> out, const std::string& path) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("reading " + path + ": " + last_os_error_text());
        if (n == 0) return fail("reading " + path + ": the key file is damaged");
        done += static_cast<std::size_t>(n);
    }
    std::uint8_t extra = 0;
    if (::read(fd, &extra, 1) != 0) return fail("reading " + path + ": the key file is damaged");
    return ok_status();
}

Status<> load_key(const std::filesystem::path& path, Key& key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("opening " + path.string() + ": " + last_os_error_text());
    auto read = read_exactly(fd, key, path.string());
    ::close(fd);
    return read;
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
// partial key and a concurrent creator's key wins intact.
Status<> create_key(const std::filesystem::path& path, Key& key) {
    if (auto random = os_random_bytes(key); !random) return random;
    std::string temp = path.string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail("creating " + path.string() + ": " + last_os_error_text());
    Status<> written = ::fchmod(fd, 0600) == 0 ? write_all(fd, key, temp)
                                                 : Status<>(fail("creating " + temp + ": " + last_os_error_text()));
    ::close(fd);
    if (written && ::link(temp.c_str(), path.c_str()) != 0) {
        written = errno == EEXIST ? load_key(path, key)
                                  : Status<>(fail("creating " + path.string() + ": " + last_os_error_text()));
    }
    ::unlink(temp.c_str());
    return written;
}

// The user's key; created on first use when protecting, never when unprotecting.
Status<> user_key(Key& key, bool create) {
    if (sodium_init() < 0) return fail("the cryptography library cannot start");
    auto path = key_path();
    if (!path) return fail(std::move(path).error());
    auto loaded = load_key(*path, key);
    if (loaded || !create || std::filesystem::exists(*path)) return loaded;
    return create_key(*path, key);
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
