// Appended to the WebAssembly module's JavaScript (emscripten's --post-js): how the page's worker
// and the Node tests call the checker, explain and gen, with argv as a command line gives it.
// Returns the program's exit status, the text it left (bytes, for a report quotes a file's bytes
// as they are) and its error words.
Module['callProgram'] = function (fn, args) {
  const ptrs = args.map((a) => {
    const n = lengthBytesUTF8(a) + 1;
    const p = Module['_malloc'](n);
    stringToUTF8(a, p, n);
    return p;
  });
  const argv = Module['_malloc'](4 * (ptrs.length + 1));
  Module['HEAPU32'].set([...ptrs, 0], argv >> 2);
  try {
    const status = fn(ptrs.length, argv);
    const p = Module['_webText']();
    const bytes = Module['HEAPU8'].slice(p, p + Module['_webTextLength']());
    return { status, bytes, errors: UTF8ToString(Module['_webErrors']()) };
  } finally {
    ptrs.forEach((p) => Module['_free'](p));
    Module['_free'](argv);
  }
};
