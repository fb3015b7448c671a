window.__zorvelShellLoaded = true;
