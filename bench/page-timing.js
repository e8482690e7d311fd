// Times a replay page, given as ?page=URL, inside this page: its load (the navigation up to the
// end of its load event: reading, the script's first drawing) and single moves, each followed by
// a forced layout. Chromium must run with --allow-file-access-from-files to let it look inside.
(function () {
  'use strict';
  const page = new URLSearchParams(location.search).get('page');
  const frame = document.getElementById('page');
  const out = document.getElementById('result');

  function spread(times) {
    const sorted = times.slice().sort((a, b) => a - b);
    return { median: sorted[Math.floor(sorted.length / 2)], max: sorted[sorted.length - 1] };
  }

  frame.addEventListener('load', () => {
    const win = frame.contentWindow;
    const doc = frame.contentDocument;
    const nav = win.performance.getEntriesByType('navigation')[0];
    const root = doc.getElementById('replay');
    const graph = doc.getElementById('graph');
    const press = (key) => {
      const t0 = win.performance.now();
      doc.dispatchEvent(new win.KeyboardEvent('keydown', { key, bubbles: true }));
      graph.getBoundingClientRect();
      return win.performance.now() - t0;
    };
    graph.getBoundingClientRect();
    const forward = [], backward = [];
    for (let i = 0; i < 500; i++) forward.push(press('ArrowRight'));
    for (let i = 0; i < 500; i++) backward.push(press('ArrowLeft'));
    const toLast = press('End'), toFirst = press('Home');
    const f = spread(forward), b = spread(backward);
    // One figure a line, "name value", for the script that runs this page.
    out.textContent = [
      ['load_ms', nav.loadEventEnd - nav.startTime],
      ['forward_median_ms', f.median],
      ['forward_max_ms', f.max],
      ['backward_median_ms', b.median],
      ['backward_max_ms', b.max],
      ['to_last_ms', toLast],
      ['to_first_ms', toFirst],
      ['edges_drawn', doc.querySelectorAll('#edges .edge').length],
      ['pen_ends_drawn', doc.querySelectorAll('.draw-end, .erase-end').length],
      ['moment_after', root.dataset.moment],
    ].map(([name, v]) => name + ' ' + (typeof v === 'number' ? v.toFixed(1) : v)).join('\n');
  });
  frame.src = page + '#case=1&moment=50000';
})();
