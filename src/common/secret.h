#pragma once
// A secret text (an account number, a token, a private key): it can be moved but not copied by
// accident, and its bytes are overwritten when it goes away, so no stray copy of it stays in
// memory after use.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ostrel {

// Overwrites the bytes with zeros in a way the compiler keeps.
void wipe_bytes(void* data, std::size_t size);
inline void wipe_bytes(std::span<std::uint8_t> bytes) { wipe_bytes(bytes.data(), bytes.size()); }

// Wipes a buffer of secret bytes (a decoded key) when the scope ends, whichever way it ends.
class WipeOnExit {
public:
    template <class Bytes>
    explicit WipeOnExit(Bytes& bytes) : data_(bytes.data()), size_(bytes.size()) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() { wipe_bytes(data_, size_); }

private:
    void* data_;
    std::size_t size_;
};

class Secret {
public:
    Secret() = default;
    // Takes the text; what the argument held is wiped.
    Secret(std::string text);  // NOLINT: implicit, so records can be written with texts
    Secret(const char* text) : Secret(std::string(text)) {}
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret();

    // For the calls that take a text; nothing may keep a copy beyond the call.
    const std::string& str() const { return text_; }
    std::string_view view() const { return text_; }
    bool empty() const { return text_.empty(); }
    // A second copy, made on purpose; it is wiped in its turn.
    Secret clone() const { return Secret(std::string(text_)); }

    friend bool operator==(const Secret& a, const Secret& b) { return a.text_ == b.text_; }

private:
    static void wipe(std::string& text);
    std::string text_;
};

}  // namespace ostrel
