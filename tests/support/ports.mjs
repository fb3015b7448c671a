// The ports of the end-to-end build (scripts/build-e2e sets the client's origins to these).
// ZORVEL_E2E_PORT moves both, for checkouts that run their end-to-end tests side by side; the
// build and the tests must see the same value.
const base = Number(process.env.ZORVEL_E2E_PORT || 38517);
if (!Number.isInteger(base) || base < 1024 || base > 65534) {
  throw new Error(`ZORVEL_E2E_PORT must be a port number, not ${process.env.ZORVEL_E2E_PORT}`);
}
export const SERVICE_PORT = base;
export const CAREER_PORT = base + 1;
export const SERVICE_ORIGIN = `http://127.0.0.1:${SERVICE_PORT}`;
export const CAREER_ORIGIN = `http://127.0.0.1:${CAREER_PORT}`;
