// The fixed ports of the end-to-end build (scripts/build-e2e sets the client's origins to these).
export const SERVICE_PORT = 38517;
export const CAREER_PORT = 38518;
export const SERVICE_ORIGIN = `http://127.0.0.1:${SERVICE_PORT}`;
export const CAREER_ORIGIN = `http://127.0.0.1:${CAREER_PORT}`;
