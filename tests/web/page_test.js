// The page in a real browser (headless Chromium), from file://, against the native programs: the
// verdict is the verdict file's bytes, the report explain's, the replay explain's page; many outputs,
// a paste, a drop, gen's form, a saved moment, and hostile files. No request may leave the page.
// Usage: node page_test.js files|largest|batch|hostile|paste|gen|save|served   (one CTest test each)
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const h = require('./harness');
const { openPage, checkFiles, result, replayFrame } = require('./browser');

// What the native programs say of a run on disk.
function nativeOf(paths, dir) {
  const e = h.native.explain(paths, path.join(dir, 'native.html'));
  return { verdict: h.native.check(paths), report: e.report, replay: e.html };
}

// A folder of runs to drop: outputs beside their input and answer, named either way, at any depth,
// and one loose output for the page's own input and answer (`base`); what the native checker says
// of each output, by its path from the folder.
function droppedFolder(dir, base) {
  const top = path.join(dir, 'dropped');
  const want = new Map();
  const place = (sub, names, args) => {
    const where = path.join(top, sub);
    const run = h.native.gen(args, path.join(dir, 'g'));
    fs.mkdirSync(where, { recursive: true });
    names.forEach((name, i) => fs.writeFileSync(path.join(where, name), run[h.FILES[i]]));
    const at = names.map((name) => path.join(where, name));
    want.set(path.join('dropped', sub, names[1]), h.native.check({ input: at[0], output: at[1], answer: at[2] }));
  };
  place('one', ['input', 'output', 'answer'], ['--seed', '21', '--fault', 'cycle', '--m', '60']);
  place('two', ['x.in', 'x.out', 'x.ans'], ['--seed', '22', '--subtask', '3', '--spare-ref', '1', '--k', '3']);
  place(path.join('three', 'deep'), ['input', 'output', 'answer'], ['--seed', '23', '--fault', 'truncate']);
  fs.copyFileSync(base.output, path.join(top, 'loose.txt'));
  want.set(path.join('dropped', 'loose.txt'), h.native.check({ ...base, output: path.join(top, 'loose.txt') }));
  return { top, want };
}

// Drops a folder from disk on the page, as a person drags one there.
async function dropFolder(p, folder) {
  await p.page.locator('#many h2').scrollIntoViewIfNeeded();
  const box = await p.page.locator('#many h2').boundingBox();
  const cdp = await p.context.newCDPSession(p.page);
  const data = { items: [], files: [folder.top], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) await cdp.send('Input.dispatchDragEvent', { type, x: box.x + 5, y: box.y + 5, data });
}

// Every piece of text the page shows (not its replay's, not a disabled control's) whose colour
// stands out from what lies behind it by less than the 4.5 : 1 that readable text needs, with the
// page's own background's luminance.
async function legibility(page) {
  return page.evaluate(() => {
    const rgba = (text) => {
      const v = text.match(/[\d.]+/g).map(Number);
      return { rgb: v.slice(0, 3), alpha: v.length > 3 ? v[3] : 1 };
    };
    const luminance = ([r, g, b]) => {
      const lin = (c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
      return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
    };
    const behind = (el) => {
      for (let e = el; e; e = e.parentElement) {
        const bg = rgba(getComputedStyle(e).backgroundColor);
        if (bg.alpha > 0) return bg.rgb;
      }
      return [255, 255, 255];
    };
    const poor = [];
    for (const el of document.querySelectorAll('body *')) {
      const own = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== '');
      if (!own || el.closest('[hidden], :disabled, script, iframe') || el.getClientRects().length === 0) continue;
      const a = luminance(rgba(getComputedStyle(el).color).rgb);
      const b = luminance(behind(el));
      const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
      if (ratio < 4.5) poor.push((el.id || el.tagName) + ' "' + el.textContent.trim().slice(0, 30) + '": ' + ratio.toFixed(2));
    }
    return { poor, background: luminance(behind(document.body)) };
  });
}

function assertSame(got, want, what) {
  assert.equal(got.state, 'done', what + ': ' + got.verdict);
  assert.equal(got.verdict, want.verdict, what + ': verdict');
  assert.equal(got.report, want.report, what + ': report');
  assert.ok(got.replay === want.replay, what + ': the replay is not the page explain --html writes');
  assert.match(got.added, /^<script data-run="\d+">(?![^]*<script)[^]*<\/script>$/, what + ': what follows the replay page in its frame');
  assert.equal(got.replayVerdict, want.verdict.split('\n')[0], what + ': replay data-verdict');
}

const groups = {
  // The whole fixture table through the three choosers, then a drop of three files named by role.
  async files(t, p, dir) {
    for (const f of h.fixtures())
      await t.test(f.name, async () => {
        const paths = h.writeRun(path.join(dir, f.name), f.files);
        assertSame(await checkFiles(p.page, paths), nativeOf(paths, dir), f.name);
      });
    await t.test('three files dropped on the page fill the three choosers', async () => {
      const run = h.native.gen(['--n', '12', '--k', '2', '--m', '30', '--seed', '4', '--fault', 'bad-step'], path.join(dir, 'drop'));
      await p.page.setInputFiles('#output', []);
      await p.page.evaluate((run) => {
        const dt = new DataTransfer();
        for (const [name, text] of [['run.ans', run.answer], ['run.in', run.input], ['run.out', run.output]])
          dt.items.add(new File([text], name));
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
      }, { input: run.input.toString('latin1'), output: run.output.toString('latin1'), answer: run.answer.toString('latin1') });
      const got = await result(p.page);
      assertSame(got, nativeOf(h.writeRun(path.join(dir, 'drop'), run), dir), 'drop');
      const names = await p.page.evaluate(() => ['input', 'output', 'answer'].map((id) => document.getElementById(id).files[0].name));
      assert.deepEqual(names, ['run.in', 'run.out', 'run.ans']);
    });
  },

  // The largest legal run: T = 10, n = 204, k = 404, m = 100,004; the progress line shows on the way.
  async largest(t, p, dir) {
    const paths = h.writeRun(dir, h.native.gen(['--n', '204', '--k', '404', '--m', '100004', '--T', '10', '--seed', '1'], dir));
    await p.page.evaluate(() => {
      window.sawProgress = false;
      new MutationObserver(() => {
        if (!document.getElementById('progress').hidden) window.sawProgress = true;
      }).observe(document.getElementById('progress'), { attributes: true });
    });
    assertSame(await checkFiles(p.page, paths), nativeOf(paths, dir), 'largest run');
    assert.ok(await p.page.evaluate(() => window.sawProgress), 'no progress line for a 10 MB output');
  },

  // 50 outputs: 25 triples matched by name and 25 outputs against the page's input and answer;
  // the table's rows against the native checker, sorted by score, and a row opened.
  async batch(t, p, dir) {
    const folder = path.join(dir, 'many');
    fs.mkdirSync(folder);
    const faults = ['none', 'cycle', 'miss-target', 'bad-step', 'out-of-range', 'bad-signature', 'truncate', 'minus-two', 'wrong-count', 'pen-mismatch'];
    const want = new Map();
    const chosen = [];
    for (let i = 0; i < 25; i++) {
      const run = h.native.gen(['--n', '20', '--k', '3', '--m', '80', '--T', '2', '--subtask', String(1 + (i % 5)),
        '--seed', String(i), '--fault', faults[i % faults.length]], path.join(dir, 'g'));
      const name = 'run' + String(i).padStart(2, '0');
      for (const [ext, f] of [['.in', 'input'], ['.out', 'output'], ['.ans', 'answer']]) {
        fs.writeFileSync(path.join(folder, name + ext), run[f]);
        chosen.push(path.join(folder, name + ext));
      }
      want.set(name + '.out', h.native.check({ input: path.join(folder, name + '.in'), output: path.join(folder, name + '.out'), answer: path.join(folder, name + '.ans') }));
    }
    const base = h.writeRun(path.join(dir, 'base'), h.native.gen(['--n', '20', '--k', '3', '--m', '80', '--subtask', '3', '--seed', '99', '--spare-ref', '2'], path.join(dir, 'base')));
    const text = fs.readFileSync(base.output, 'latin1');
    for (let i = 0; i < 25; i++) {
      const name = 'cut' + String(i).padStart(2, '0') + '.txt';
      const file = path.join(dir, name);
      fs.writeFileSync(file, i === 0 ? text : text.slice(0, Math.floor((text.length * i) / 25)));
      chosen.push(file);
      want.set(name, h.native.check({ ...base, output: file }));
    }
    await checkFiles(p.page, base);
    await p.page.setInputFiles('#outputs', chosen);
    await p.page.waitForFunction((n) => document.querySelectorAll('#batch tbody tr[data-score]').length === n, want.size, { timeout: 60000 });
    const rows = await p.page.$$eval('#batch tbody tr', (trs) => trs.map((tr) => ({ ...tr.dataset })));
    assert.equal(rows.length, 50);
    for (const r of rows) assert.equal(r.message + '\n' + r.score + '\n', want.get(r.file), r.file);
    const kinds = new Set(rows.map((r) => r.message));
    assert.ok(kinds.size >= 4, 'the batch reaches few verdicts: ' + [...kinds]);

    await p.page.click('#sort-score');
    const scores = await p.page.$$eval('#batch tbody tr', (trs) => trs.map((tr) => parseFloat(tr.dataset.score)));
    assert.deepEqual(scores, [...scores].sort((a, b) => b - a));

    const table = () => p.page.$$eval('#batch tbody tr', (trs) => trs.map((tr) => ({
      file: tr.dataset.file, message: tr.dataset.message, score: parseFloat(tr.dataset.score),
      edge: getComputedStyle(tr.cells[0]).borderLeftColor, ink: getComputedStyle(tr.cells[1]).color, opened: tr.getAttribute('aria-current'),
    })));
    const byName = (a, b) => a.file.localeCompare(b.file, undefined, { numeric: true });
    await t.test('a colour per verdict, and how many of each', async () => {
      const colours = new Map();
      const inks = new Map();
      for (const r of await table()) {
        const seen = colours.get(r.message) || new Set();
        colours.set(r.message, seen.add(r.edge + ' ' + r.ink));
        inks.set(r.message, r.ink);
      }
      for (const [message, seen] of colours) assert.equal(seen.size, 1, message + ' rows in several colours: ' + [...seen]);
      assert.equal(new Set([...colours.values()].map((seen) => [...seen][0])).size, colours.size, 'two verdicts share a colour');
      const counts = new Map();
      for (const v of want.values()) counts.set(v.split('\n')[0], (counts.get(v.split('\n')[0]) || 0) + 1);
      const totals = await p.page.$$eval('#batch-totals span', (spans) => spans.map((s) => [s.textContent, getComputedStyle(s).color]));
      assert.deepEqual(totals.map(([text]) => text).sort(), [...counts].map(([m, n]) => n + ' ' + m).sort());
      for (const [text, ink] of totals) assert.equal(ink, inks.get(text.replace(/^\d+ /, '')), text + ' in another colour than its rows');
    });
    await t.test('sorted by name, by message and by score, each either way', async () => {
      const order = async (id) => {
        await p.page.click(id);
        return table();
      };
      let rows = await order('#sort-name');
      assert.deepEqual(rows.map((r) => r.file), [...rows].sort(byName).map((r) => r.file));
      assert.ok(rows[0].file === 'cut00.txt' && rows[49].file === 'run24.out', rows[0].file + ' ... ' + rows[49].file);
      rows = await order('#sort-name');
      assert.deepEqual(rows.map((r) => r.file), [...rows].sort(byName).reverse().map((r) => r.file));
      rows = await order('#sort-message');
      const byMessage = (a, b) => a.message.localeCompare(b.message) || byName(a, b);
      assert.deepEqual(rows.map((r) => r.file), [...rows].sort(byMessage).map((r) => r.file));
      rows = await order('#sort-message');
      assert.deepEqual(rows.map((r) => r.message), [...rows].sort(byMessage).reverse().map((r) => r.message));
      rows = await order('#sort-score');
      assert.deepEqual(rows.map((r) => r.file), [...rows].sort((a, b) => b.score - a.score || byName(a, b)).map((r) => r.file));
      assert.equal(await p.page.textContent('#sort-score'), 'score ▼');
      rows = await order('#sort-score');
      assert.deepEqual(rows.map((r) => r.file), [...rows].sort((a, b) => a.score - b.score || byName(a, b)).map((r) => r.file));
      assert.deepEqual(await p.page.$$eval('#batch th[aria-sort]', (ths) => ths.map((th) => th.textContent + ' ' + th.getAttribute('aria-sort'))),
        ['score ▲ ascending']);
    });
    await t.test('the row opened is marked, and previous and next walk the rows in the table\'s order', async () => {
      await p.page.click('#sort-message');
      const rows = await table();
      await p.page.click('#batch tbody tr:nth-child(2)');
      await result(p.page);
      assert.equal(await p.page.isDisabled('#walk-prev'), false);
      for (let i = 1; i < 5; i++) {
        const now = await table();
        assert.deepEqual(now.filter((r) => r.opened === 'true').map((r) => r.file), [rows[i].file]);
        assert.equal(await p.page.textContent('#walk-where'), rows[i].file + ': row ' + (i + 1) + ' of 50 in the table of many outputs');
        assert.equal(await p.page.textContent('#verdict'), want.get(rows[i].file), 'row ' + rows[i].file + ' opened');
        assert.equal(await p.page.evaluate(() => document.getElementById('output').files[0].name), rows[i].file);
        await p.page.click('#walk-next');
        await result(p.page);
      }
      for (let i = 5; i > 0; i--) {
        await p.page.click('#walk-prev');
        await result(p.page);
        assert.equal(await p.page.textContent('#verdict'), want.get(rows[i - 1].file), 'back to ' + rows[i - 1].file);
      }
      assert.equal(await p.page.isDisabled('#walk-prev'), true, 'previous on the first row');
      await p.page.click('#batch tbody tr:last-child');
      await result(p.page);
      assert.equal(await p.page.isDisabled('#walk-next'), true, 'next on the last row');
      // Another output chosen above is no row's.
      await p.page.setInputFiles('#output', base.output);
      await result(p.page);
      assert.deepEqual((await table()).filter((r) => r.opened), []);
      assert.equal(await p.page.isHidden('#walk'), true);
    });
    await t.test('readable in the light and in the dark, as the system asks', async () => {
      const light = await legibility(p.page);
      assert.deepEqual(light.poor, [], 'light');
      assert.ok(light.background > 0.8, 'light background ' + light.background);
      const lightColours = await table();
      await p.page.emulateMedia({ colorScheme: 'dark' });
      const dark = await legibility(p.page);
      assert.deepEqual(dark.poor, [], 'dark');
      assert.ok(dark.background < 0.05, 'dark background ' + dark.background);
      const darkColours = await table();
      assert.equal(new Set(darkColours.map((r) => r.ink)).size, new Set(lightColours.map((r) => r.ink)).size, 'verdict colours in the dark');
      await p.page.emulateMedia({ colorScheme: 'light' });
    });

    await t.test('a folder dropped on a page opened from disk, which the browser does not let it read, gets a message', async () => {
      await dropFolder(p, droppedFolder(dir, base));
      await p.page.waitForFunction(() => /^This browser does not let the page read a dropped folder/.test(document.getElementById('batch-status').textContent));
    });

    await p.page.click('#batch tbody tr[data-file="run03.out"]');
    const opened = await result(p.page);
    const run3 = { input: path.join(folder, 'run03.in'), output: path.join(folder, 'run03.out'), answer: path.join(folder, 'run03.ans') };
    assertSame(opened, nativeOf(run3, dir), 'row run03.out opened');

    await t.test('an output with only one of its input and answer beside it gets no verdict; a row names the files it was checked with', async () => {
      const top = path.join(dir, 'mixed');
      const made = (sub, names, args) => {
        const run = h.native.gen(args, path.join(dir, 'g'));
        fs.mkdirSync(path.join(top, sub), { recursive: true });
        const at = {};
        h.FILES.forEach((f, i) => {
          if (!names[i]) return;
          at[f] = path.join(top, sub, names[i]);
          fs.writeFileSync(at[f], run[f]);
        });
        return at;
      };
      const own = made('', ['own.in', 'own.out', 'own.ans'], ['--seed', '31', '--n', '9', '--k', '2', '--m', '14']);
      const ownVerdict = h.native.check(own);
      // The run's own files and the page's give two verdicts, so a row checked on a mix shows.
      assert.notEqual(h.native.check({ ...base, output: own.output }), ownVerdict);
      made('', ['in-only.in', 'in-only.out', null], ['--seed', '32']);
      made('', [null, 'ans-only.out', 'ans-only.ans'], ['--seed', '33']);
      made('sub', ['input', 'output', null], ['--seed', '34']);
      const loose = made('', [null, 'loose.out', null], ['--seed', '35']).output;
      const want = {
        'mixed/own.out': { message: ownVerdict.split('\n')[0], score: ownVerdict.split('\n')[1], input: 'mixed/own.in', answer: 'mixed/own.ans' },
        'mixed/loose.out': (([message, score]) => ({ message, score, input: 'input (above)', answer: 'answer (above)' }))(
          h.native.check({ ...base, output: loose }).split('\n')),
        'mixed/in-only.out': { message: 'not checked: mixed/in-only.in is beside it but mixed/in-only.ans is not', score: '', unchecked: '' },
        'mixed/ans-only.out': { message: 'not checked: mixed/ans-only.ans is beside it but mixed/ans-only.in is not', score: '', unchecked: '' },
        'mixed/sub/output': { message: 'not checked: mixed/sub/input is beside it but mixed/sub/answer is not', score: '', unchecked: '' },
      };
      await checkFiles(p.page, base);
      await p.page.setInputFiles('#outputs-folder', top);
      await p.page.waitForFunction((n) => document.querySelectorAll('#batch tbody tr[data-score]').length === n, Object.keys(want).length);
      const rows = await p.page.$$eval('#batch tbody tr', (trs) => trs.map((tr) => ({ ...tr.dataset, title: tr.title })));
      assert.deepEqual(rows.map((r) => r.file).sort(), Object.keys(want).sort());
      for (const r of rows) {
        const { file, title, ...got } = r;
        assert.deepEqual(got, want[file], file);
        if (want[file].input) assert.ok(title.includes(want[file].input) && title.includes(want[file].answer), file + ': ' + title);
      }

      await p.page.click('#batch tbody tr[data-file="mixed/own.out"]');
      assertSame(await result(p.page), nativeOf(own, dir), 'row mixed/own.out opened');
      await p.page.click('#batch tbody tr[data-file="mixed/in-only.out"]');
      await p.page.waitForSelector('#verdict[data-state=idle]');
      assert.equal(await p.page.textContent('#verdict'), 'Waiting for the answer.');
      assert.deepEqual(await p.page.evaluate(() => ['input', 'output', 'answer'].map((id) => (document.getElementById(id).files[0] || {}).name || null)),
        ['in-only.in', 'in-only.out', null]);
    });
  },

  // Files no solution writes: empty, junk, a 2 GB sparse output (with a cancel, then to its
  // verdict), and a folder of 1,000 files; and the page keeps answering.
  async hostile(t, p, dir) {
    const base = h.writeRun(path.join(dir, 'base'), h.native.gen(['--n', '10', '--k', '2', '--m', '20', '--seed', '2'], path.join(dir, 'base')));
    await t.test('empty and junk files', async () => {
      const empty = path.join(dir, 'empty');
      fs.writeFileSync(empty, '');
      const junk = path.join(dir, 'junk');
      fs.writeFileSync(junk, Buffer.from(Array.from({ length: 70000 }, (_, i) => (i * 7919 + (i >> 3)) & 255)));
      for (const paths of [{ ...base, output: empty }, { ...base, input: empty, answer: empty }, { ...base, output: junk },
        { ...base, input: junk }, { input: empty, output: empty, answer: empty }])
        assertSame(await checkFiles(p.page, paths), nativeOf(paths, dir), JSON.stringify(paths));
    });
    const huge = path.join(dir, 'huge.out');
    fs.closeSync(fs.openSync(huge, 'w'));
    fs.truncateSync(huge, 2 * 1024 ** 3);
    await t.test('a 2 GB sparse output can be cancelled', async () => {
      await p.page.setInputFiles('#output', []);
      await p.page.setInputFiles('#output', huge);
      await p.page.waitForSelector('#progress:not([hidden])', { timeout: 30000 });
      await p.page.click('#cancel');
      await p.page.waitForSelector('#verdict[data-state=idle]');
      assertSame(await checkFiles(p.page, base), nativeOf(base, dir), 'a check after the cancel');
    });
    await t.test('a 2 GB sparse output gets its verdict', async () => {
      const paths = { ...base, output: huge };
      const want = h.native.check(paths);
      await p.page.setInputFiles('#output', []);
      await p.page.setInputFiles('#output', huge);
      const got = await result(p.page, false, 300000);
      assert.equal(got.state, 'done', got.verdict);
      assert.equal(got.verdict, want);
    });
    await t.test('a folder of 1,000 files', async () => {
      const folder = path.join(dir, 'folder');
      fs.mkdirSync(folder);
      const out = fs.readFileSync(base.output);
      const want = new Map();
      for (let i = 0; i < 1000; i++) {
        const name = 'f' + String(i).padStart(4, '0');
        // Cuts of the output at every length, and junk.
        const bytes = i % 10 === 9 ? Buffer.from([i & 255, 0, 10, 255, 32]) : out.subarray(0, (i * 7) % (out.length + 1));
        fs.writeFileSync(path.join(folder, name), bytes);
        if (i % 50 === 0) want.set('folder/' + name, h.native.check({ ...base, output: path.join(folder, name) }));
      }
      await p.page.setInputFiles('#outputs-folder', folder);
      await p.page.waitForFunction(() => document.querySelectorAll('#batch tbody tr[data-score]').length === 1000, null, { timeout: 120000 });
      const rows = await p.page.$$eval('#batch tbody tr', (trs) => trs.map((tr) => ({ ...tr.dataset })));
      assert.equal(rows.length, 1000);
      for (const r of rows) if (want.has(r.file)) assert.equal(r.message + '\n' + r.score + '\n', want.get(r.file), r.file);
      assert.equal(want.size, 20);
      assert.equal(rows.filter((r) => want.has(r.file)).length, 20);
    });
    assert.deepEqual(p.errors, []);
  },

  // The output pasted as text instead of chosen.
  async paste(t, p, dir) {
    const base = h.writeRun(dir, h.native.gen(['--n', '15', '--k', '2', '--m', '50', '--seed', '8', '--fault', 'miss-target'], dir));
    await checkFiles(p.page, base);
    const cases = { 'the output': fs.readFileSync(base.output, 'latin1'), 'the signature alone': h.config.signature + '\n' };
    for (const [name, text] of Object.entries(cases))
      await t.test(name, async () => {
        await p.page.setInputFiles('#output', []);
        await p.page.waitForSelector('#verdict[data-state=idle]');
        await p.page.fill('#paste', text);
        const file = path.join(dir, 'pasted');
        fs.writeFileSync(file, text, 'latin1');
        assertSame(await result(p.page), nativeOf({ ...base, output: file }, dir), name);
      });
  },

  // gen's form gives gen's bytes for the same options, and its files check as gen's do.
  async gen(t, p, dir) {
    const plans = [
      { seed: '1', n: '10', k: '2', m: '20', T: '1', subtask: '1', fault: 'none' },
      { seed: '77', n: '204', k: '404', m: '5000', T: '3', subtask: '4', fault: 'pen-mismatch' },
      { seed: '5', n: '24', k: '2', m: '40', T: '2', subtask: '5', fault: 'cycle' },
      { seed: '123456789012', n: '300', k: '7', m: '100', T: '2', subtask: '2', fault: 'out-of-range' },
      { seed: '3', n: '9', k: '0', m: '10', T: '4', subtask: '3', fault: 'truncate' },
    ];
    for (const plan of plans)
      await t.test(JSON.stringify(plan), async () => {
        for (const [k, v] of Object.entries(plan)) {
          if (k === 'fault') await p.page.selectOption('#gen-fault', v);
          else await p.page.fill('#gen-' + k, v);
        }
        await p.page.evaluate(() => { document.getElementById('gen-result').hidden = true; });
        await p.page.click('#gen-make');
        await p.page.waitForSelector('#gen-result:not([hidden])');
        const args = Object.entries(plan).flatMap(([k, v]) => ['--' + k, v]);
        const native = h.native.gen(args, path.join(dir, 'native'));
        for (const f of h.FILES) {
          const [download] = await Promise.all([p.page.waitForEvent('download'), p.page.click('#gen-' + f)]);
          assert.equal(download.suggestedFilename(), f);
          assert.ok(fs.readFileSync(await download.path()).equals(native[f]), f + ' differs from gen\'s');
        }
        await p.page.setInputFiles('#output', []);
        await p.page.click('#gen-use');
        assertSame(await result(p.page), nativeOf(h.writeRun(path.join(dir, 'native'), native), dir), 'the made run');
      });
    await t.test('a run too large to wait for can be cancelled, and a check goes on meanwhile', async () => {
      await p.page.fill('#gen-n', '200');
      await p.page.fill('#gen-m', '10000000');
      await p.page.fill('#gen-T', '1000000');
      await p.page.click('#gen-make');
      await p.page.waitForSelector('#gen-cancel:not([hidden])');
      const paths = h.writeRun(path.join(dir, 'meanwhile'), h.native.gen(['--seed', '11'], path.join(dir, 'meanwhile')));
      assertSame(await checkFiles(p.page, paths), nativeOf(paths, dir), 'a check while gen runs');
      await p.page.click('#gen-cancel');
      await p.page.waitForSelector('#gen-error:not([hidden])');
      assert.equal(await p.page.textContent('#gen-error'), 'gen cancelled');
      assert.equal(await p.page.isDisabled('#gen-make'), false);
    });
    await t.test('a run that does not fit in memory gets gen\'s words', async () => {
      for (const [field, value] of [['n', '1'], ['k', '1'], ['m', '10000000'], ['T', '1000000']]) await p.page.fill('#gen-' + field, value);
      await p.page.click('#gen-make');
      await p.page.waitForSelector('#gen-cancel:not([hidden])');
      // The worker that takes over after a cancel is gen's: its memory is taken but for 64 MiB, as
      // a page that holds much already would leave it.
      const [worker] = await Promise.all([p.page.waitForEvent('worker'), p.page.click('#gen-cancel')]);
      await worker.evaluate(() => new Promise((resolve) => {
        const wait = () => (self.module ? resolve() : setTimeout(wait, 10));
        wait();
      }));
      await worker.evaluate(() => {
        const held = [];
        for (let at; (at = self.module._malloc(64 << 20)) !== 0;) held.push(at);
        self.module._free(held.pop());
      });
      await p.page.click('#gen-make');
      await p.page.waitForSelector('#gen-error:not([hidden])');
      assert.equal(await p.page.textContent('#gen-error'), 'gen: not enough memory to make this run; ask for fewer test cases, steps or nodes');
      assert.equal(await p.page.isDisabled('#gen-make'), false);
    });
    await t.test('an option gen refuses gets gen\'s message', async () => {
      await p.page.fill('#gen-m', '20');
      await p.page.fill('#gen-T', '1');
      await p.page.fill('#gen-n', '0');
      await p.page.click('#gen-make');
      await p.page.waitForSelector('#gen-error:not([hidden])');
      assert.match(await p.page.textContent('#gen-error'), /^gen: bad value for --n: 0$/);
    });
  },

  // The moment shown, saved as SVG and PNG: the SVG holds the edges the replay shows at that moment.
  async save(t, p, dir) {
    const paths = h.writeRun(dir, h.native.gen(['--n', '24', '--k', '2', '--m', '40', '--seed', '5', '--fault', 'cycle'], dir));
    await t.test('no replay yet: a line says what shows there, not an empty frame', async () => {
      const shown = () => p.page.evaluate(() => ({
        frame: document.getElementById('replay').getBoundingClientRect().height,
        hint: document.getElementById('replay-hint').getBoundingClientRect().height,
        section: document.getElementById('replay-box').getBoundingClientRect().height,
      }));
      const empty = await shown();
      assert.ok(empty.frame === 0 && empty.hint > 0 && empty.section < 150, JSON.stringify(empty));
      assert.match(await p.page.textContent('#replay-hint'), /replay.*once the three files are checked/);
      await checkFiles(p.page, paths);
      const full = await shown();
      assert.ok(full.frame >= 600 && full.hint === 0, JSON.stringify(full));
      await p.page.setInputFiles('#output', []);
      assert.deepEqual(await shown(), empty, 'a check waiting for its output');
    });
    await checkFiles(p.page, paths);
    const frame = await replayFrame(p.page);
    await t.test('the replay runs in a sandbox: it moves on keys and links, and cannot reach the page', async () => {
      const reach = await frame.evaluate(() => {
        const tries = {
          'the page\'s document': () => parent.document.title,
          'the page\'s storage': () => parent.localStorage.length,
          'its own storage': () => localStorage.length,
          'cookies': () => document.cookie,
          'the page\'s address': () => top.location.href,
        };
        const got = {};
        for (const [name, reach] of Object.entries(tries)) {
          try {
            reach();
            got[name] = 'reached';
          } catch (err) {
            got[name] = err.name;
          }
        }
        return got;
      });
      for (const [name, how] of Object.entries(reach)) assert.equal(how, 'SecurityError', name);
      const moment = () => frame.evaluate(() => document.getElementById('replay').dataset.moment);
      // Keys go to the frame once it has been clicked, as a person would.
      await frame.click('#graph');
      await p.page.keyboard.press('Home');
      await p.page.keyboard.press('ArrowRight');
      assert.equal(await moment(), '2', 'Home, then the right arrow');
      await p.page.keyboard.press('End');
      assert.equal(await moment(), '41', 'End: the moment after the 40th step');
      await frame.evaluate(() => { location.hash = '#case=1&moment=5'; });
      await frame.waitForFunction(() => document.getElementById('replay').dataset.moment === '5');
    });
    for (const moment of [1, 7]) {
      await frame.evaluate((m) => { location.hash = '#case=1&moment=' + m; }, moment);
      await frame.waitForFunction((m) => document.getElementById('replay').dataset.moment === String(m), moment);
      const shown = await frame.$$eval('#graph [data-edge].edge', (els) => els.map((e) => e.dataset.edge).sort());
      assert.ok(shown.length > 0);
      const [svg] = await Promise.all([p.page.waitForEvent('download'), p.page.click('#save-svg')]);
      assert.equal(svg.suggestedFilename(), 'replay-case1-moment' + moment + '.svg');
      const text = fs.readFileSync(await svg.path(), 'utf8');
      assert.match(text, /^<svg[^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
      const saved = await p.page.evaluate((text) => {
        const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
        if (doc.querySelector('parsererror')) return null;
        return [...doc.querySelectorAll('[data-edge].edge')].map((e) => e.getAttribute('data-edge')).sort();
      }, text);
      assert.deepEqual(saved, shown, 'the saved SVG\'s edges at moment ' + moment);
      const [png] = await Promise.all([p.page.waitForEvent('download'), p.page.click('#save-png')]);
      const bytes = fs.readFileSync(await png.path());
      assert.ok(bytes.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10])), 'not a PNG');
      assert.ok(bytes.readUInt32BE(16) > 100 && bytes.readUInt32BE(20) > 100, 'PNG of ' + bytes.readUInt32BE(16) + 'x' + bytes.readUInt32BE(20));
    }
  },
};


// The same page from a static web server (Node's, on a port of its own) instead of file://, where
// a dropped folder can be read.
async function served(t, dir) {
  const http = require('http');
  const server = http.createServer((req, res) => {
    if (req.url !== '/check.html') {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    fs.createReadStream(h.config.page).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const p = await openPage('http://127.0.0.1:' + server.address().port + '/check.html');
  try {
    let paths;
    for (const args of [['--seed', '1'], ['--n', '40', '--k', '3', '--m', '300', '--T', '3', '--seed', '9', '--fault', 'cycle']])
      await t.test(args.join(' '), async () => {
        const run = path.join(dir, args.join(''));
        paths = h.writeRun(run, h.native.gen(args, run));
        assertSame(await checkFiles(p.page, paths), nativeOf(paths, dir), args.join(' '));
      });
    await t.test('a folder dropped on the page: outputs beside their input and answer, at any depth', async () => {
      const folder = droppedFolder(dir, paths);
      await dropFolder(p, folder);
      await p.page.waitForFunction((n) => document.querySelectorAll('#batch tbody tr[data-score]').length === n, folder.want.size);
      const rows = await p.page.$$eval('#batch tbody tr', (trs) => trs.map((tr) => ({ ...tr.dataset })));
      assert.deepEqual(rows.map((r) => r.file).sort(), [...folder.want.keys()].sort());
      for (const r of rows) assert.equal(r.message + '\n' + r.score + '\n', folder.want.get(r.file), r.file);
    });
    assert.deepEqual(p.refused, [], 'requests the page made');
    assert.deepEqual(p.errors, [], 'errors in the page');
  } finally {
    await p.close();
    server.close();
  }
}

const group = process.argv[2];
if (group === 'served') {
  test(group, (t) => served(t, h.scratch(group)));
} else if (!groups[group]) {
  console.error('usage: node page_test.js ' + [...Object.keys(groups), 'served'].join('|'));
  process.exit(2);
} else {
  test(group, async (t) => {
    const p = await openPage();
    try {
      await groups[group](t, p, h.scratch(group));
      assert.deepEqual(p.refused, [], 'requests the page made');
      assert.deepEqual(p.errors, [], 'errors in the page');
    } finally {
      await p.close();
    }
  });
}
