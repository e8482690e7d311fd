// The picture of the web page in docs/web.md: a generated run whose graph holds a cycle after step
// 18, checked, with a few outputs of the same input in the table below. Run by tools/web-shot.
'use strict';
const fs = require('fs');
const path = require('path');
const h = require('../tests/web/harness');
const { openPage, checkFiles } = require('../tests/web/browser');

(async () => {
  const dir = h.scratch('shot');
  const run = h.native.gen(['--n', '24', '--k', '2', '--m', '40', '--seed', '5', '--fault', 'cycle'], dir);
  const paths = h.writeRun(dir, run);
  const text = run.output.toString('latin1');
  const outputs = [];
  for (const [name, bytes] of [['cut-half.out', text.slice(0, text.length >> 1)], ['signature-only.out', h.config.signature + '\n'],
    ['as-made.out', text]]) {
    outputs.push(path.join(dir, name));
    fs.writeFileSync(outputs[outputs.length - 1], bytes, 'latin1');
  }
  const p = await openPage();
  await p.page.setViewportSize({ width: 1100, height: 900 });
  await checkFiles(p.page, paths);
  await p.page.setInputFiles('#outputs', outputs);
  await p.page.waitForFunction(() => document.querySelectorAll('#batch tbody tr[data-score]').length === 3);
  await p.page.screenshot({ path: process.argv[2], fullPage: true });
  await p.close();
})();
