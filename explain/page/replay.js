// The replay page: shows, moment by moment, the run that explain's checker replayed. Everything it
// draws comes from the data the checker wrote into the page (the edges' lifetimes as changes per
// step, the pens' positions after each step, the marks of the failure); it judges nothing.
(function () {
  'use strict';

  const SVG = 'http://www.w3.org/2000/svg';
  const DIGITS = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_';
  const NODE_RADIUS = 11;
  const FIELDS = 7; // per step: pen, its drawing and erasing end after it, drawn pair, erased pair

  const run = JSON.parse(document.getElementById('run-data').textContent);
  const $ = (id) => document.getElementById(id);
  const root = $('replay');
  const layers = { ghosts: $('ghosts'), edges: $('edges'), nodes: $('nodes'), ends: $('ends') };

  const digitValue = new Int16Array(128);
  for (let i = 0; i < DIGITS.length; i++) digitValue[DIGITS.charCodeAt(i)] = i;

  // Two characters per number, as the page's writer packs them.
  function unpack(text) {
    const out = new Int32Array((text || '').length >> 1);
    for (let j = 0, i = 0; j < out.length; j++, i += 2)
      out[j] = digitValue[text.charCodeAt(i)] * 64 + digitValue[text.charCodeAt(i + 1)];
    return out;
  }

  const key = (a, b) => (a < b ? a * 256 + b : b * 256 + a);
  const keyName = (k) => Math.floor(k / 256) + '-' + (k % 256);

  function pairKeys(text) {
    const v = unpack(text);
    const keys = [];
    for (let i = 0; i + 1 < v.length; i += 2) keys.push(key(v[i], v[i + 1]));
    return keys;
  }

  // Offsets of the pen ends around a node: ring after ring, each as full as it can hold.
  const slots = [];
  for (let ring = 0; slots.length < 2 * 404; ring++) {
    const radius = NODE_RADIUS + 8 + ring * 13;
    const fit = Math.floor((2 * Math.PI * radius) / 14);
    for (let j = 0; j < fit; j++) {
      const a = -Math.PI / 2 + (2 * Math.PI * j) / fit;
      slots.push([radius * Math.cos(a), radius * Math.sin(a)]);
    }
  }

  // What a test case needs for moving between its moments, built when it is first shown.
  function prepared(c) {
    if (c.ready) return c.ready;
    const mv = unpack(c.moves);
    const starts = unpack(c.starts);
    const steps = Math.floor(mv.length / FIELDS);
    // Where the moved pen's ends stood before each step, for going back and for telling the step.
    const before = new Int32Array(steps * 2);
    const draw = Int32Array.from(starts);
    const erase = Int32Array.from(starts);
    for (let s = 0; s < steps; s++) {
      const o = s * FIELDS;
      const i = mv[o] - 1;
      before[2 * s] = draw[i];
      before[2 * s + 1] = erase[i];
      draw[i] = mv[o + 1];
      erase[i] = mv[o + 2];
    }
    const marks = c.marks || {};
    c.ready = {
      mv,
      starts,
      before,
      steps,
      init: pairKeys(c.init),
      cycle: new Set(pairKeys(marks.cycle)),
      extra: new Set(pairKeys(marks.extra)),
      missing: pairKeys(marks.missing),
      existing: new Set(pairKeys(marks.existing)),
      attempt: pairKeys(marks.attempt),
      moment: marks.at || 0, // the moment the marks belong to
    };
    return c.ready;
  }

  // The view: a test case, a moment of it, and the graph and pens at that moment.
  const view = { c: null, p: null, t: 0, alive: new Set(), draw: null, erase: null };
  const shownEdges = new Map(); // key -> [element, class]
  let endElements = [];

  function el(name, attrs, parent) {
    const e = document.createElementNS(SVG, name);
    for (const a in attrs) e.setAttribute(a, attrs[a]);
    if (parent) parent.appendChild(e);
    return e;
  }

  function xy(c, v) {
    return [c.xy[2 * (v - 1)], c.xy[2 * (v - 1) + 1]];
  }

  function line(c, k, cls, parent) {
    const [x1, y1] = xy(c, Math.floor(k / 256));
    const [x2, y2] = xy(c, k % 256);
    return el('line', { x1, y1, x2, y2, class: cls, 'data-edge': keyName(k) }, parent);
  }

  function start(c) {
    view.c = c;
    view.p = prepared(c);
    view.t = 1;
    view.alive = new Set(view.p.init);
    view.draw = Int32Array.from(view.p.starts);
    view.erase = Int32Array.from(view.p.starts);
  }

  // Builds what stays for the whole test case: the nodes, the frame, the pen ends' elements.
  function setUp(c) {
    start(c);
    for (const name in layers) layers[name].textContent = '';
    shownEdges.clear();
    let x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    for (let v = 1; v <= c.n; v++) {
      const [x, y] = xy(c, v);
      if (v === 1 || x < x0) x0 = x;
      if (v === 1 || y < y0) y0 = y;
      if (v === 1 || x > x1) x1 = x;
      if (v === 1 || y > y1) y1 = y;
      const g = el('g', { class: 'node', 'data-node': v, transform: 'translate(' + x + ',' + y + ')' }, layers.nodes);
      el('circle', { r: NODE_RADIUS }, g);
      el('text', {}, g).textContent = v;
    }
    const pad = NODE_RADIUS + 36;
    const [w, h] = [x1 - x0 + 2 * pad, y1 - y0 + 2 * pad];
    const graph = $('graph');
    graph.setAttribute('viewBox', [x0 - pad, y0 - pad, w, h].join(' '));
    // Never smaller than the layout's own size, so that node numbers stay legible; a large test
    // case scrolls instead.
    const frame = $('frame');
    const scale = Math.max(1, Math.min(2, (frame.clientWidth - 4) / w, (frame.clientHeight - 4) / h));
    graph.setAttribute('width', Math.floor(w * scale));
    graph.setAttribute('height', Math.floor(h * scale));
    endElements = [];
    for (let i = 0; i < view.p.starts.length; i++) {
      if (view.p.starts[i] === 0) continue;
      for (const kind of ['draw-end', 'erase-end']) {
        const g = el('g', { class: kind, 'data-pen': i + 1 }, layers.ends);
        if (kind === 'draw-end') el('circle', { r: 6 }, g);
        else el('rect', { x: -6, y: -6, width: 12, height: 12 }, g);
        el('text', {}, g).textContent = i + 1;
        endElements.push({ g, pen: i, draw: kind === 'draw-end', at: '' });
      }
    }
    const slider = $('slider');
    slider.max = c.last;
    slider.disabled = c.last <= 1;
  }

  function forward() {
    const { mv } = view.p;
    const o = (view.t - 1) * FIELDS;
    const i = mv[o] - 1;
    view.draw[i] = mv[o + 1];
    view.erase[i] = mv[o + 2];
    if (mv[o + 3]) view.alive.add(key(mv[o + 3], mv[o + 4]));
    if (mv[o + 5]) view.alive.delete(key(mv[o + 5], mv[o + 6]));
    view.t++;
  }

  function backward() {
    const { mv, before } = view.p;
    const s = view.t - 2;
    const o = s * FIELDS;
    const i = mv[o] - 1;
    view.draw[i] = before[2 * s];
    view.erase[i] = before[2 * s + 1];
    if (mv[o + 3]) view.alive.delete(key(mv[o + 3], mv[o + 4]));
    if (mv[o + 5]) view.alive.add(key(mv[o + 5], mv[o + 6]));
    view.t--;
  }

  function moveTo(t) {
    t = Math.max(1, Math.min(view.c.last, t | 0));
    // Going back further than from the start is replaced by a fresh start.
    if (t - 1 < view.t - t) start(view.c);
    while (view.t < t) forward();
    while (view.t > t) backward();
  }

  function stepText(s) {
    const { mv, before } = view.p;
    const o = (s - 1) * FIELDS;
    const [i, x, y] = [mv[o], mv[o + 1], mv[o + 2]];
    const [p, q] = [before[2 * (s - 1)], before[2 * (s - 1) + 1]];
    if (!mv[o + 3] && !mv[o + 5])
      return 'step ' + s + ': pen ' + i + ' only moves its ends, drawing end ' + p + ' -> ' + x + ', erasing end ' + q + ' -> ' + y;
    return 'step ' + s + ': pen ' + i + ', drawing end ' + p + ' -> ' + x + ' draws ' + p + '-' + x +
      ', erasing end ' + q + ' -> ' + y + ' erases ' + q + '-' + y;
  }

  function render() {
    const { c, p, t } = view;
    const marked = t === p.moment;
    const o = (t - 2) * FIELDS;
    const drawn = t > 1 && p.mv[o + 3] ? key(p.mv[o + 3], p.mv[o + 4]) : -1;
    const erased = t > 1 && p.mv[o + 5] ? key(p.mv[o + 5], p.mv[o + 6]) : -1;

    for (const [k, [e]] of shownEdges)
      if (!view.alive.has(k)) {
        e.remove();
        shownEdges.delete(k);
      }
    for (const k of view.alive) {
      let cls = 'edge';
      if (k === drawn) cls += ' drawn';
      if (marked && p.cycle.has(k)) cls += ' cycle';
      if (marked && p.extra.has(k)) cls += ' extra';
      if (marked && p.existing.has(k)) cls += ' refused';
      const have = shownEdges.get(k);
      if (!have) shownEdges.set(k, [line(c, k, cls, layers.edges), cls]);
      else if (have[1] !== cls) {
        have[0].setAttribute('class', cls);
        have[1] = cls;
      }
    }

    layers.ghosts.textContent = '';
    if (erased >= 0) line(c, erased, 'ghost', layers.ghosts);
    if (marked) {
      for (const k of p.missing) line(c, k, 'missing', layers.ghosts);
      for (const k of p.attempt) line(c, k, 'attempt', layers.ghosts);
    }

    const used = new Int32Array(c.n + 1);
    for (const end of endElements) {
      const v = end.draw ? view.draw[end.pen] : view.erase[end.pen];
      const [dx, dy] = slots[Math.min(used[v]++, slots.length - 1)];
      const [x, y] = xy(c, v);
      const at = v + ' ' + (x + dx).toFixed(1) + ' ' + (y + dy).toFixed(1);
      if (at === end.at) continue;
      end.at = at;
      end.g.setAttribute('data-node', v);
      end.g.setAttribute('transform', 'translate(' + (x + dx).toFixed(1) + ',' + (y + dy).toFixed(1) + ')');
    }

    root.dataset.case = c.tc;
    root.dataset.moment = t;
    $('slider').value = t;
    $('moment-label').textContent = 'moment ' + t + ' of ' + c.last + (t === 1 ? ' (before the first step)' : ' (after step ' + (t - 1) + ')');
    $('step-line').textContent = t === 1 ? 'the initial tree' : stepText(t - 1);
    const note = $('note');
    note.textContent = (c.marks && c.marks.note) || '';
    note.className = marked ? 'here' : '';
    try {
      history.replaceState(null, '', '#case=' + c.tc + '&moment=' + t);
    } catch (err) {
      // A page opened where its address cannot change still works; only the link does not follow.
    }
  }

  function show(tc, t) {
    const c = run.cases.find((x) => x.tc === tc) || run.cases[0];
    if (view.c !== c) {
      setUp(c);
      $('case').value = c.tc;
    }
    moveTo(t);
    render();
  }

  // The fragment case=C&moment=T, or what the page opens on.
  function fromFragment() {
    const want = {};
    for (const part of location.hash.replace(/^#/, '').split('&')) {
      const [name, value] = part.split('=');
      if (name) want[name] = parseInt(value, 10);
    }
    const known = run.cases.some((x) => x.tc === want.case);
    const tc = known ? want.case : run.opensCase;
    const t = known && Number.isFinite(want.moment) ? want.moment : known ? 1 : run.opensMoment;
    show(tc, t);
  }

  let player = 0;
  function pause() {
    clearInterval(player);
    player = 0;
    $('play').textContent = 'play';
  }
  function play() {
    if (player) return pause();
    if (view.t >= view.c.last) moveTo(1);
    // A whole test case plays in about half a minute.
    const stride = Math.max(1, Math.ceil(view.c.last / 600));
    $('play').textContent = 'pause';
    player = setInterval(() => {
      if (view.t >= view.c.last) return pause();
      moveTo(view.t + stride);
      render();
    }, 50);
  }

  function go(t) {
    moveTo(t);
    render();
  }

  if (run.cases.length === 0) return;
  $('viewer').hidden = false;
  const pick = $('case');
  for (const c of run.cases) {
    const o = document.createElement('option');
    o.value = c.tc;
    o.textContent = c.tc + (c.marks && c.marks.tag ? ' (' + c.marks.tag + ')' : '');
    pick.appendChild(o);
  }
  $('case-pick').hidden = run.cases.length < 2;
  if (run.dropped) {
    $('dropped').hidden = false;
    $('dropped').textContent = run.dropped;
  }
  pick.addEventListener('change', () => show(parseInt(pick.value, 10), 1));
  $('slider').addEventListener('input', (ev) => go(parseInt(ev.target.value, 10)));
  $('first').addEventListener('click', () => go(1));
  $('prev').addEventListener('click', () => go(view.t - 1));
  $('next').addEventListener('click', () => go(view.t + 1));
  $('last').addEventListener('click', () => go(view.c.last));
  $('play').addEventListener('click', play);
  const failure = $('to-failure');
  failure.disabled = run.failCase === 0;
  failure.addEventListener('click', () => show(run.failCase, run.failMoment));
  document.addEventListener('keydown', (ev) => {
    if (ev.target === $('slider') || ev.target === pick) return;
    const moves = { ArrowLeft: () => view.t - 1, ArrowRight: () => view.t + 1, Home: () => 1, End: () => view.c.last };
    if (!moves[ev.key]) return;
    ev.preventDefault();
    go(moves[ev.key]());
  });
  window.addEventListener('hashchange', fromFragment);
  fromFragment();
})();
