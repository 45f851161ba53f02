#pragma once
// The functions of the Wintun driver's user-mode library ("wintun.dll") that the TUN device
// uses, as its published interface describes them; they are looked up at run time.

#include <windows.h>
// windows.h first
#include <ifdef.h>

namespace ostrel::win {

using WintunAdapter = struct WintunAdapterOpaque*;
using WintunSession = struct WintunSessionOpaque*;

struct WintunApi {
    WintunAdapter(WINAPI* create_adapter)(const wchar_t* name, const wchar_t* tunnel_type, const GUID* requested_guid);
    WintunAdapter(WINAPI* open_adapter)(const wchar_t* name);
    void(WINAPI* close_adapter)(WintunAdapter adapter);
    void(WINAPI* get_adapter_luid)(WintunAdapter adapter, NET_LUID* luid);
    WintunSession(WINAPI* start_session)(WintunAdapter adapter, DWORD capacity);
    void(WINAPI* end_session)(WintunSession session);
    HANDLE(WINAPI* get_read_wait_event)(WintunSession session);
    BYTE*(WINAPI* receive_packet)(WintunSession session, DWORD* packet_size);
    void(WINAPI* release_receive_packet)(WintunSession session, const BYTE* packet);
    BYTE*(WINAPI* allocate_send_packet)(WintunSession session, DWORD packet_size);
    void(WINAPI* send_packet)(WintunSession session, const BYTE* packet);
};

// Ring capacity of a session: a power of two from 128 KiB to 64 MiB.
constexpr DWORD WINTUN_RING_CAPACITY = 0x400000;
// The largest packet the driver carries.
constexpr DWORD WINTUN_MAX_IP_PACKET_SIZE = 0xFFFF;

}  // namespace ostrel::win
