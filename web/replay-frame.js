// Follows explain's replay page in the check page's frame. The frame is sandboxed (scripts, no
// origin of its own), so that nothing in the replay can reach the page, nor the page look inside:
// this says when the replay is drawn and hands the page the moment shown when it asks, for its
// save buttons. It draws and judges nothing.
(() => {
  'use strict';
  const run = document.currentScript.dataset.run;

  // The replay's graph as it is shown, with the replay page's own style inside it, so that the
  // file looks the same anywhere.
  function moment() {
    const svg = document.getElementById('graph');
    const copy = svg.cloneNode(true);
    const box = svg.getBoundingClientRect();
    copy.setAttribute('width', String(Math.round(box.width)));
    copy.setAttribute('height', String(Math.round(box.height)));
    const style = document.createElementNS('http://www.w3.org/2000/svg', 'style');
    style.textContent = [...document.querySelectorAll('style')].map((s) => s.textContent).join('\n') +
      '\nsvg { background: #fff; }';
    copy.insertBefore(style, copy.firstChild);
    const main = document.getElementById('replay');
    const name = 'replay-case' + main.dataset.case + '-moment' + main.dataset.moment;
    return { text: new XMLSerializer().serializeToString(copy), name, width: box.width, height: box.height };
  }

  addEventListener('message', (ev) => {
    if (ev.source !== parent || !ev.data || ev.data.type !== 'moment') return;
    parent.postMessage({ type: 'moment', run, ask: ev.data.ask, ...moment() }, '*');
  });
  parent.postMessage({ type: 'drawn', run, graph: document.getElementById('graph') !== null }, '*');
})();
