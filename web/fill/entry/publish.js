// ---- Start ------------------------------------------------------------------------------------

window.__zorvelSetProfile = setProfile;
window.__zorvelDiag = diag;
mount();
setInterval(watchdog, WATCHDOG_MS);
window.__ZORVEL_FILL__ = true;
