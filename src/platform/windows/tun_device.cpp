/*
 * Creates a network adapter through wintun.dll and moves IP packets between it and the program.
 * Creation checks the addresses, loads the library, opens or creates the adapter, sets MTU and
 * addresses, and starts the packet session last, so a caller never receives a half-configured
 * device. After that a reader alternates between waiting and reading, writers may call from
 * several threads, and a wake event ends the wait. The function table is shared by all devices and
 * stays loaded.
 */
#include "platform/tun_device.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// winsock2.h before windows.h
#include <iphlpapi.h>
#include <netioapi.h>
#include <windows.h>

#include <cstring>
#include <mutex>

#include "platform/os_error.h"
#include "platform/windows/handle.h"
#include "platform/windows/win_text.h"
#include "platform/windows/wintun_api.h"

// A layer-3 adapter of the Wintun driver. "wintun.dll" is loaded at run time from the
// program's own folder or System32 only (never the current folder or the search path), since
// an elevated program must not load a planted copy.
namespace ostrel {
namespace {

constexpr wchar_t WINTUN_DLL[] = L"wintun.dll";
constexpr wchar_t TUNNEL_TYPE[] = L"OstrelVPN";

template <class F>
bool load(HMODULE module, const char* name, F& fn) {
    // The step through void* avoids a direct cast between unrelated function pointer types.
    fn = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return fn != nullptr;
}

// The lock lets one thread load while others wait for the result. A failed attempt leaves loaded
// false, so the next call tries again.
Result<const win::WintunApi*> wintun_api() {
    static std::mutex lock;
    static win::WintunApi api{};
    static bool loaded = false;
    std::lock_guard guard(lock);
    if (loaded) return &api;
    HMODULE module =
        LoadLibraryExW(WINTUN_DLL, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return fail("loading wintun.dll: " + last_os_error_text());
    // Filled separately and copied to the shared table only when complete, so the table is never
    // partly set. The chain below stops at the first missing name, which keeps the last error
    // about that function.
    win::WintunApi found{};
    const bool complete = load(module, "WintunCreateAdapter", found.create_adapter) &&
                          load(module, "WintunOpenAdapter", found.open_adapter) &&
                          load(module, "WintunCloseAdapter", found.close_adapter) &&
                          load(module, "WintunGetAdapterLUID", found.get_adapter_luid) &&
                          load(module, "WintunStartSession", found.start_session) &&
                          load(module, "WintunEndSession", found.end_session) &&
                          load(module, "WintunGetReadWaitEvent", found.get_read_wait_event) &&
                          load(module, "WintunReceivePacket", found.receive_packet) &&
                          load(module, "WintunReleaseReceivePacket", found.release_receive_packet) &&
                          load(module, "WintunAllocateSendPacket", found.allocate_send_packet) &&
                          load(module, "WintunSendPacket", found.send_packet);
    if (!complete) {
        // Must be read before FreeLibrary, which may change the last error.
        const std::string cause = last_os_error_text();
        FreeLibrary(module);
        return fail("wintun.dll lacks a function: " + cause);
    }
    api = found;
    loaded = true;  // kept loaded for the life of the process
    return &api;
}

struct ParsedAddress {
    ADDRESS_FAMILY family = AF_INET;
    SOCKADDR_INET sockaddr{};
};

Result<ParsedAddress> parse_address(const TunAddress& entry, bool v6) {
    ParsedAddress parsed;
    parsed.family = v6 ? AF_INET6 : AF_INET;
    // The limit depends on the family: 33 is refused for IPv4 but accepted for IPv6.
    if (entry.prefix > (v6 ? 128 : 32)) return fail("invalid IP prefix length");
    // The address is parsed straight into the union member of its family; si_family then tells
    // later readers which member is valid.
    void* target = v6 ? static_cast<void*>(&parsed.sockaddr.Ipv6.sin6_addr) : static_cast<void*>(&parsed.sockaddr.Ipv4.sin_addr);
    if (inet_pton(parsed.family, entry.address.c_str(), target) != 1) return fail("invalid IP address " + entry.address);
    parsed.sockaddr.si_family = parsed.family;
    return parsed;
}

Status<> add_address(const NET_LUID& luid, const TunAddress& entry, bool v6) {
    auto parsed = parse_address(entry, v6);
    if (!parsed) return fail(std::move(parsed.error()));
    MIB_UNICASTIPADDRESS_ROW row;
    InitializeUnicastIpAddressEntry(&row);
    row.InterfaceLuid = luid;
    row.Address = parsed->sockaddr;
    row.OnLinkPrefixLength = entry.prefix;
    // Marks the address as usable at once, without waiting for duplicate address detection.
    row.DadState = IpDadStatePreferred;
    const DWORD rc = CreateUnicastIpAddressEntry(&row);
    // A reopened adapter may still have the address, so finding it there counts as success.
    if (rc != NO_ERROR && rc != ERROR_OBJECT_ALREADY_EXISTS) return fail(os_error_text(static_cast<int>(rc)));
    return ok_status();
}

Status<> set_mtu(const NET_LUID& luid, ADDRESS_FAMILY family, int mtu) {
    MIB_IPINTERFACE_ROW row;
    InitializeIpInterfaceEntry(&row);
    row.InterfaceLuid = luid;
    row.Family = family;
    // The row is read first so that writing it back changes the MTU and keeps the interface's
    // other settings. The LUID and family above select which row is read.
    DWORD rc = GetIpInterfaceEntry(&row);
    if (rc == NO_ERROR) {
        row.NlMtu = static_cast<ULONG>(mtu);
        row.SitePrefixLength = 0;  // must be 0 for IPv4 when the row is written back
        rc = SetIpInterfaceEntry(&row);
    }
    return rc == NO_ERROR ? ok_status() : Status<>(fail(os_error_text(static_cast<int>(rc))));
}

// Owns the adapter, its session and the wake event. start() must succeed before packets are read
// or written, because those calls use the session. The function table is only referenced, which
// works because wintun_api keeps it in static storage.
class WintunDevice final : public TunDevice {
public:
    WintunDevice(const win::WintunApi& api, win::WintunAdapter adapter, win::Handle wake)
        : api_(api), adapter_(adapter), wake_(std::move(wake)) {}
    ~WintunDevice() override {
        // The session runs on the adapter and has to end first. It is null when setup failed
        // before start().
        if (session_ != nullptr) api_.end_session(session_);
        api_.close_adapter(adapter_);  // the adapter is removed with its last handle
    }

    Status<> start() {
        session_ = api_.start_session(adapter_, win::WINTUN_RING_CAPACITY);
        if (session_ == nullptr) return fail(last_os_error_text());
        read_event_ = api_.get_read_wait_event(session_);
        return ok_status();
    }

    NET_LUID luid() const {
        NET_LUID luid{};
        api_.get_adapter_luid(adapter_, &luid);
        return luid;
    }

    Result<std::string> interface_name() const override {
        const NET_LUID id = luid();
        wchar_t alias[NDIS_IF_MAX_STRING_SIZE + 1] = {};
        const DWORD rc = ConvertInterfaceLuidToAlias(&id, alias, std::size(alias));
        if (rc != NO_ERROR) return fail(os_error_text(static_cast<int>(rc)));
        return win::to_utf8_lossy(alias);
    }

    Result<std::uint32_t> interface_index() const override {
        const NET_LUID id = luid();
        NET_IFINDEX index = 0;
        const DWORD rc = ConvertInterfaceLuidToIndex(&id, &index);
        if (rc != NO_ERROR) return fail(os_error_text(static_cast<int>(rc)));
        return static_cast<std::uint32_t>(index);
    }

    WaitResult wait_readable() override {
        // The wake event comes first so that a stop wins over waiting packets.
        const HANDLE events[2] = {wake_.get(), read_event_};
        switch (WaitForMultipleObjects(2, events, FALSE, INFINITE)) {
            case WAIT_OBJECT_0: return Wait::Woken;
            case WAIT_OBJECT_0 + 1: return Wait::Readable;
            default: return {Wait::Failed, last_os_error_text()};
        }
    }

    // The event is manual-reset and nothing here resets it, so after one call every later
    // wait_readable() returns Woken as well.
    void wake() override { SetEvent(wake_.get()); }

    PacketIo read_packet(std::span<std::uint8_t> buffer) override {
        DWORD size = 0;
        BYTE* packet = api_.receive_packet(session_, &size);
        if (packet == nullptr) {
            // ERROR_NO_MORE_ITEMS: none waiting; ERROR_HANDLE_EOF: the adapter is going away.
            const DWORD code = GetLastError();
            if (code == ERROR_NO_MORE_ITEMS) return PacketIo::nothing();
            return PacketIo::failed(os_error_text(static_cast<int>(code)));
        }
        // A packet larger than the buffer is dropped, not cut: with 1500 bytes of room, 1500 are
        // copied and 1501 give dropped().
        PacketIo read = size <= buffer.size() ? PacketIo::packet(size) : PacketIo::dropped();
        if (read.kind == PacketIo::Kind::Packet) std::memcpy(buffer.data(), packet, size);
        // The packet lies in the session's ring, so dropped ones are released too; otherwise their
        // space would stay occupied. The pointer must not be used afterwards.
        api_.release_receive_packet(session_, packet);
        return read;
    }

    Status<> write_packet(std::span<const std::uint8_t> packet) override {
        if (packet.empty() || packet.size() > win::WINTUN_MAX_IP_PACKET_SIZE) return fail("packet size out of range");
        // Held from allocation to sending, so packets of several threads enter the ring one after
        // another.
        std::lock_guard guard(send_lock_);
        BYTE* slot = api_.allocate_send_packet(session_, static_cast<DWORD>(packet.size()));
        // A full ring also ends here: the packet is reported as failed instead of waiting for
        // space.
        if (slot == nullptr) return fail(last_os_error_text());
        std::memcpy(slot, packet.data(), packet.size());
        // Hands the slot to the driver, so the copy has to be finished before this call.
        api_.send_packet(session_, slot);
        return ok_status();
    }

private:
    const win::WintunApi& api_;
    win::WintunAdapter adapter_;
    win::WintunSession session_ = nullptr;
    // It must not be closed here and is valid only until the session ends.
    HANDLE read_event_ = nullptr;  // owned by the session
    win::Handle wake_;
    std::mutex send_lock_;
};

}  // namespace

// Any failure returns an error and no device, and what was acquired up to then is released by its
// owner.
Result<std::unique_ptr<TunDevice>> TunDevice::create(const TunSpec& spec) {
    // Addresses are checked before anything is created.
    if (spec.ipv4) {
        if (auto parsed = parse_address(*spec.ipv4, false); !parsed) return fail(std::move(parsed.error()));
    }
    for (const auto& address : spec.ipv6) {
        if (auto parsed = parse_address(address, true); !parsed) return fail(std::move(parsed.error()));
    }
    auto api = wintun_api();
    if (!api) return fail(std::move(api.error()));
    // Manual-reset and initially unsignaled, so a wake that comes before the wait is not lost.
    win::Handle wake(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!wake) return fail(last_os_error_text());

    const std::wstring name = win::to_wide(spec.name);
    // An adapter that already has this name is reused, and a new one is created only when opening
    // fails.
    win::WintunAdapter adapter = (*api)->open_adapter(name.c_str());
    if (adapter == nullptr) adapter = (*api)->create_adapter(name.c_str(), TUNNEL_TYPE, nullptr);
    if (adapter == nullptr) return fail(last_os_error_text());
    // From here the device owns the adapter, so each early return below closes it through the
    // destructor.
    auto device = std::make_unique<WintunDevice>(**api, adapter, std::move(wake));

    const NET_LUID luid = device->luid();
    if (auto done = set_mtu(luid, AF_INET, spec.mtu); !done) return fail("MTU: " + done.error());
    if (auto done = set_mtu(luid, AF_INET6, spec.mtu); !done) return fail("MTU: " + done.error());
    if (spec.ipv4) {
        if (auto done = add_address(luid, *spec.ipv4, false); !done) return fail("address: " + done.error());
    }
    for (const auto& address : spec.ipv6) {
        if (auto done = add_address(luid, address, true); !done) return fail("address: " + done.error());
    }
    if (auto started = device->start(); !started) return fail(std::move(started.error()));
    return std::unique_ptr<TunDevice>(std::move(device));
}

}  // namespace ostrel
