#include "app/wiring.h"

#include "fill/install.h"

namespace zorvel::app {

void wire(const platform::AppHandle& app) { fill::install(app); }

}  // namespace zorvel::app
