// The page's worker: runs the WebAssembly module (createCheckModule, put before this script in the
// same blob) on the files the page hands over, so that a long check never freezes the page. Files
// are read where they lie, through emscripten's WORKERFS, however large.
'use strict';

let M = null;
let job = 0;
const decoder = new TextDecoder();

// Files over this size get a progress line.
const PROGRESS_FROM = 4 << 20;
const SLICE = 16 << 20;
let slice = { node: null, start: 0, bytes: null };

function loaded() {
  return createCheckModule({ print() {}, printErr() {} }).then((mod) => {
    M = mod;
    // For the benchmark, which reads the module's memory from outside.
    self.module = mod;
    // WORKERFS asks the browser for every read the checker makes (256 KiB each), and each ask
    // costs a few milliseconds: the files are read in large slices instead, kept until the next.
    const reader = new FileReaderSync();
    let last = 0;
    M.FS.filesystems.WORKERFS.stream_ops.read = (stream, buffer, offset, length, position) => {
      const node = stream.node;
      if (position >= node.size) return 0;
      if (slice.node !== node || position < slice.start || position >= slice.start + slice.bytes.length) {
        const end = Math.min(node.size, position + SLICE);
        let bytes;
        try {
          bytes = new Uint8Array(reader.readAsArrayBuffer(node.contents.slice(position, end)));
        } catch (err) {
          throw new Error('the ' + node.name + ' file cannot be read (was it moved, changed or deleted after it was chosen?): ' + err.message);
        }
        slice = { node, start: position, bytes };
      }
      const from = position - slice.start;
      const got = Math.min(length, slice.bytes.length - from);
      buffer.set(slice.bytes.subarray(from, from + got), offset);
      const now = performance.now();
      if (node.size >= PROGRESS_FROM && now - last > 100) {
        last = now;
        postMessage({ id: job, type: 'progress', file: node.name, read: position + got, size: node.size });
      }
      return got;
    };
    M.FS.mkdir('/run');
    postMessage({ type: 'ready', faults: M.UTF8ToString(M._webFaults()).split('\n').filter(Boolean) });
  });
}

// Calls one of the module's programs with argv; returns its status, the text it left and its
// error words.
function call(fn, args) {
  const r = M.callProgram(fn, args);
  return { status: r.status, text: decoder.decode(r.bytes), errors: r.errors };
}

const NAMES = ['input', 'output', 'answer'];

function check(msg) {
  const paths = NAMES.map((n) => '/run/' + n);
  M.FS.mount(M.FS.filesystems.WORKERFS, { blobs: NAMES.map((n) => ({ name: n, data: msg.files[n] })) }, '/run');
  try {
    const started = performance.now();
    const v = call(M._webCheck, ['checker', ...paths]);
    if (v.status === 2) throw new Error('the checker gives no verdict: ' + v.errors);
    postMessage({ id: msg.id, type: 'verdict', text: v.text, accepted: v.status === 0, ms: performance.now() - started });
    if (!msg.explain) return;
    const explained = performance.now();
    const e = call(M._webExplain, ['explain', ...paths, '--html', '/replay.html']);
    const html = M.FS.readFile('/replay.html', { encoding: 'utf8' });
    M.FS.unlink('/replay.html');
    postMessage({ id: msg.id, type: 'report', text: e.text, html, ms: performance.now() - explained });
  } finally {
    slice = { node: null, start: 0, bytes: null };
    M.FS.unmount('/run');
  }
}

function gen(msg) {
  const dir = '/gen' + msg.id;
  const r = call(M._webGen, ['gen', ...msg.args, dir]);
  const files = {};
  if (r.status === 0)
    for (const n of NAMES) {
      files[n] = M.FS.readFile(dir + '/' + n);
      M.FS.unlink(dir + '/' + n);
    }
  if (M.FS.analyzePath(dir).exists) M.FS.rmdir(dir);
  postMessage({ id: msg.id, type: 'gen', status: r.status, errors: r.errors, files }, Object.values(files).map((f) => f.buffer));
}

const ready = loaded();
ready.catch((err) => postMessage({ type: 'broken', message: String(err && err.message ? err.message : err) }));
onmessage = (ev) => {
  const msg = ev.data;
  ready.then(() => {
    job = msg.id;
    try {
      if (msg.kind === 'check') check(msg);
      else if (msg.kind === 'gen') gen(msg);
    } catch (err) {
      // Anything thrown past the module (a file that cannot be read, memory that ran out) leaves
      // it in no state to go on with: the page starts a new worker.
      postMessage({ id: msg.id, type: 'error', message: String(err && err.message ? err.message : err) });
    }
  }, (err) => postMessage({ id: msg.id, type: 'error', message: 'the checker could not start: ' + err }));
};
