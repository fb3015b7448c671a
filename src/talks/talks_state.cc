#include "talks/talks_state.h"

namespace zorvel::talks {

// talks-fetch.json is not read yet: the talks store is built together with the sync, and until then
// every start begins without a stored fingerprint.
std::string load_talks_fingerprint(const platform::AppHandle&) { return ""; }

}  // namespace zorvel::talks
