/*
 * Builds the web views' argument text; an unset variable adds not even a blank.
 */
#include "shell/browser_args.h"

namespace zorvel::shell {

std::string browser_args(const base::Env& env) {
  std::string args(kBrowserArgs);
  base::EnvValue extra = env.read("ZORVEL_WV2_DIAG_ARGS");
  if (extra.is_set()) args.append(" ").append(extra.value);
  return args;
}

}  // namespace zorvel::shell
