#include "service/session.h"

// Interim: the session file is not kept yet; every call reports that plainly.
namespace ostrel {

Result<KeyPair> new_key_pair() { return fail("the session store is not available in this build"); }
Result<std::string> config_dir() { return fail("the session store is not available in this build"); }
std::optional<Session> load_session() { return std::nullopt; }
Status<> save_session(const Session&) { return fail("the session store is not available in this build"); }
Status<> remove_session() { return ok_status(); }

}  // namespace ostrel
