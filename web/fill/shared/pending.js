// ---- Requests waiting for the native side ---------------------------------------------------
// One table per kind of request (trusted input, AI calls, attachment reads): each request waits
// under its id for the native side's answer, which arrives through a page callback. A request ends
// once, by its answer or by its time limit, whichever comes first; an answer for an id that is not
// waiting (ended, timed out, or never asked) is ignored.

export function pendingRequests(prefix) {
  var waiting = new Map();
  var count = 0;
  function take(id) {
    var key = String(id);
    var req = waiting.get(key);
    if (!req) return null;
    waiting.delete(key);
    clearTimeout(req.timer);
    return req;
  }
  return {
    // The id of the next request: the prefix and a count from 1 for the life of the page.
    nextId: function () { return prefix + (++count); },
    // Registers a request under id. When it is still waiting after ms it ends with what expire()
    // gives: an Error fails it, anything else is its answer. The request's promise is req.promise;
    // the caller may keep its own state on req.
    wait: function (id, ms, expire) {
      var req = { id: String(id) };
      req.promise = new Promise(function (resolve, reject) { req.resolve = resolve; req.reject = reject; });
      req.timer = setTimeout(function () {
        if (waiting.get(req.id) !== req) return;
        take(req.id);
        var v = expire();
        if (v instanceof Error) req.reject(v); else req.resolve(v);
      }, ms);
      waiting.set(req.id, req);
      return req;
    },
    // The request waiting under id, else null.
    get: function (id) { return waiting.get(String(id)) || null; },
    // Ends the request under id with its answer; false when none was waiting.
    end: function (id, answer) {
      var req = take(id);
      if (req) req.resolve(answer);
      return !!req;
    },
    // Ends the request under id with a failure; false when none was waiting.
    fail: function (id, error) {
      var req = take(id);
      if (req) req.reject(error);
      return !!req;
    },
  };
}
