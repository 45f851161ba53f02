#pragma once
// Helpers of the worker tests. Commands and tunnel configurations are move-only (they carry
// secrets), so lists of them cannot come from initializer lists and copies are made on purpose.

#include <utility>
#include <vector>

#include "main/commands.h"
#include "tunnel/tunnel.h"

namespace ostrel::test {

template <class... Commands>
std::vector<WorkerCommand> commands(Commands... each) {
    std::vector<WorkerCommand> list;
    (list.push_back(WorkerCommand{std::move(each)}), ...);
    return list;
}

inline TunnelConfig copy_of(const TunnelConfig& c) {
    return TunnelConfig{c.private_key.clone(), c.addresses, c.dns, c.peer_public_key, c.endpoint};
}

}  // namespace ostrel::test
