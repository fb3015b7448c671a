// ---- The fill world's own globals ---------------------------------------------------------------
// Every element of the page with an id, and forms, images, embeds, objects and frames with a name,
// appear as properties of window in every script world, this one included: a page's
// <form name="__zorvelExec"> reads as window.__zorvelExec here. They sit on the window's prototype
// chain (its named-properties object), never on window itself, while what this world assigns to
// window is an own property of this world's window. So the bundle reads a global only as an own
// property, and only as a value of the kind it set; a page's elements change nothing it does.

export function ownGlobal(name) {
  return Object.prototype.hasOwnProperty.call(window, name) ? window[name] : undefined;
}

// A module's published object, or null.
export function ownModule(name) {
  var v = ownGlobal(name);
  return v !== null && typeof v === 'object' ? v : null;
}

// The replacements of the bridges that the test build puts in (its test-reach parts fill these
// slots); the shipped bundle never does, so nothing a page holds can stand in for them.
//   aiStub(payload)        answers AI calls instead of the "ai-plan" bridge
//   nativeStub(q, extra)   answers native requests instead of the "native" bridge
//   agentTrace()           the array agent steps are recorded in, or null
//   attachStub()           {meta, files} standing in for the attachment library, or null
//   attachAutoConfirm(req) chooses for the attachment card instead of a person
export var TEST_HOOKS = { aiStub: null, nativeStub: null, agentTrace: null, attachStub: null, attachAutoConfirm: null };
