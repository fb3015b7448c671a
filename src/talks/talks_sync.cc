#include "talks/talks_sync.h"

namespace zorvel::talks {

// The pull itself (first one 30 s after start, then every six hours) is not built yet. Until it is,
// the thread starts as it will later and ends at once, so start-up already has its final shape.
void talks_sync_loop(platform::AppHandle) {}

}  // namespace zorvel::talks
