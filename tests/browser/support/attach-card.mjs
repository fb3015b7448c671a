// The attachment card in Chromium: its host in the page, and its elements inside the closed shadow
// root, which the page cannot reach but the DevTools protocol can (it sees closed roots).
export const CARD_SEL = '[data-zorvel-ui][role=dialog][aria-label="选择要上传的附件"]';

// The card's elements (class zv-att-…) found through the protocol's pierced document.
export async function cardNodes(page) {
  const cdp = await page.context().newCDPSession(page);
  const { root } = await cdp.send('DOM.getDocument', { depth: -1, pierce: true });
  const found = [];
  (function walk(n) {
    const a = n.attributes || [];
    for (let i = 0; i < a.length; i += 2) if (a[i] === 'class' && a[i + 1].startsWith('zv-att-')) found.push({ nodeId: n.nodeId, cls: a[i + 1] });
    for (const c of [...(n.shadowRoots || []), ...(n.children || [])]) walk(c);
  })(root);
  async function call(node, fn) {
    const { object } = await cdp.send('DOM.resolveNode', { nodeId: node.nodeId });
    const r = await cdp.send('Runtime.callFunctionOn', { objectId: object.objectId, functionDeclaration: fn, returnByValue: true });
    return r.result.value;
  }
  return {
    cdp,
    all: (cls) => found.filter((f) => f.cls === cls),
    text: (node) => call(node, 'function () { return this.textContent; }'),
    call,
    async center(node) {
      const { model } = await cdp.send('DOM.getBoxModel', { nodeId: node.nodeId });
      const q = model.border;
      return { x: (q[0] + q[4]) / 2, y: (q[1] + q[5]) / 2 };
    },
    // The node's border box in viewport coordinates, as getBoundingClientRect gives it.
    box: (node) => call(node, 'function () { var r = this.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; }'),
    focus: (node) => cdp.send('DOM.focus', { nodeId: node.nodeId }),
  };
}
