import { WATCHDOG_MS } from './tables.js';
import { setProfile } from './profile-intake.js';
import { mount, watchdog } from './button.js';
import { diag } from './diagnostics.js';

// ---- Start ------------------------------------------------------------------------------------

window.__zorvelSetProfile = setProfile;
window.__zorvelDiag = diag;
mount();
setInterval(watchdog, WATCHDOG_MS);
window.__ZORVEL_FILL__ = true;
