// Pages in Debian's Chromium, headless, through playwright-core: opened from file:// with every
// other request refused and counted, and the waits the tests and the benchmarks share.
'use strict';
const { config } = require('./harness');
const { chromium } = require(config.playwright);

const FLAGS = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

// A browser with one page open at pageUrl (the replay page's tests also pass a viewport, a colour
// scheme, a fake clock and the pages it may frame); every other request is refused and counted.
async function open(pageUrl, { viewport = { width: 1200, height: 900 }, colorScheme = 'light', clock = false, frames = [] } = {}) {
  // playwright-core adds --no-sandbox itself (its chromiumSandbox is off unless asked for) and a
  // fresh profile.
  const browser = await chromium.launch({ executablePath: config.chromium, args: FLAGS });
  const context = await browser.newContext({ acceptDownloads: true, viewport, colorScheme });
  const refused = [];
  // Anything but the page itself (and its worker, a blob: of its own making) is a request the page
  // must never make.
  const bare = (url) => url.replace(/#.*/, '');
  const mine = [pageUrl, ...frames].map(bare);
  const own = (url) => mine.includes(bare(url)) || url.startsWith('blob:');
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (own(url)) return route.continue();
    refused.push(url);
    return route.abort();
  });
  context.on('request', (req) => {
    if (!own(req.url()) && !refused.includes(req.url())) refused.push(req.url());
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (clock) await page.clock.install();
  await page.goto(pageUrl);
  return { browser, context, page, refused, errors, close: () => browser.close() };
}

// The web page from file://, or from pageUrl (a static server's address).
async function openPage(pageUrl = 'file://' + config.page) {
  const p = await open(pageUrl);
  // The worker is up once gen's fault names have come.
  await p.page.waitForFunction(() => document.getElementById('gen-fault').options.length > 1);
  return p;
}

// Sets the three inputs to files on disk and waits for the whole answer: the verdict, the report
// and the replay. An output chooser emptied first makes sure the answer is this check's.
async function checkFiles(page, paths, { replay = true } = {}) {
  await page.setInputFiles('#output', []);
  await page.waitForSelector('#verdict[data-state=idle]');
  await page.setInputFiles('#input', paths.input);
  await page.setInputFiles('#answer', paths.answer);
  await page.setInputFiles('#output', paths.output);
  return result(page, replay);
}

// Waits for the check that runs to end; what #verdict, #report and the replay then hold: the
// frame's page, and the verdict its own page was drawn with.
async function result(page, replay = true, timeout = 120000) {
  await page.waitForFunction((replay) => {
    const v = document.getElementById('verdict');
    if (v.dataset.state === 'error') return true;
    if (v.dataset.state !== 'done') return false;
    return !replay || (document.getElementById('report').textContent.startsWith('verdict: ') && document.getElementById('replay').srcdoc !== '');
  }, replay, { timeout });
  const got = await page.evaluate(() => ({
    state: document.getElementById('verdict').dataset.state,
    verdict: document.getElementById('verdict').textContent,
    report: document.getElementById('report').textContent,
    replay: document.getElementById('replay').srcdoc,
  }));
  const frame = replay && got.state === 'done' ? await drawnReplay(page, timeout) : null;
  got.replayVerdict = frame ? await frame.evaluate(() => document.getElementById('replay').dataset.verdict) : null;
  return got;
}

// The replay's frame, which the page itself cannot look inside (the tests can).
async function replayFrame(page) {
  const element = await page.$('#replay');
  return element && element.contentFrame();
}

// The replay's frame once the page it was last given has loaded and run its script. The frame
// goes on showing the page it held until the new one comes: each page found is marked, so that a
// page on its way out is never taken for the next.
async function drawnReplay(page, timeout = 120000) {
  const frame = await replayFrame(page);
  await frame.waitForFunction(() => !window.seenByTests && document.readyState === 'complete' &&
    document.getElementById('replay') !== null, null, { timeout });
  await frame.evaluate(() => { window.seenByTests = true; });
  return frame;
}

module.exports = { open, openPage, checkFiles, result, replayFrame };
