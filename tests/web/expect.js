// What the page must show, against the native programs, for page_test.js and its batch group
// (page_batch.js): the native verdict, report and replay of a run; a folder to drop; the legibility
// of the page's text.
'use strict';
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const h = require('./harness');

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
  assert.equal(got.replayVerdict, want.verdict.split('\n')[0], what + ': replay data-verdict');
}

module.exports = { nativeOf, droppedFolder, dropFolder, legibility, assertSame };
