/*
 * Closes a Windows handle when its owner goes away; ownership can be moved but not copied, so each
 * handle is closed once.
 */
#pragma once
// Owning wrappers of Windows handles.

#include <windows.h>

#include <utility>

namespace ostrel::win {

class Handle {
public:
    Handle() = default;
    // CreateFileW fails with INVALID_HANDLE_VALUE, other calls with null; storing both as null
    // lets one bool test cover them.
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            h_ = std::exchange(other.h_, nullptr);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void reset() {
        if (h_ != nullptr) CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

}  // namespace ostrel::win
