// The moment shown as a picture of its own: an SVG of the frame's view with its caption below, in
// the colours shown (the page's rules that apply now, light or dark, go inside it); as PNG; and
// the play as a WebM video through the browser's own MediaRecorder.
const Pictures = (function () {
  'use strict';

  const SVG = 'http://www.w3.org/2000/svg';
  const LINE = 18; // a caption line's height in pixels

  // The page's style rules that hold now: those of media queries that match, without the query.
  function rulesShown() {
    const out = [];
    const walk = (rules) => {
      for (const r of rules) {
        if (r.media && r.cssRules) {
          if (window.matchMedia(r.media.mediaText).matches) walk(r.cssRules);
        } else out.push(r.cssText);
      }
    };
    for (const sheet of document.styleSheets) walk(sheet.cssRules);
    return out.join('\n');
  }

  function escape(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  }

  // The frame's view of graph (the SVG element) as SVG text, captioned; its size in pixels.
  function picture(graph, caption, rules) {
    const box = graph.getBoundingClientRect();
    const width = Math.max(1, Math.round(box.width));
    const height = Math.max(1, Math.round(box.height));
    const full = height + LINE * caption.length + 10;
    const copy = graph.cloneNode(true);
    copy.removeAttribute('id');
    copy.setAttribute('width', width);
    copy.setAttribute('height', height);
    const text = caption
      .map((line, i) => '<text class="caption" x="10" y="' + (height + LINE * (i + 1)) + '">' + escape(line) + '</text>')
      .join('');
    const svg = '<svg xmlns="' + SVG + '" class="picture" width="' + width + '" height="' + full + '" viewBox="0 0 ' + width + ' ' + full +
      '"><style>' + escape(rules === undefined ? rulesShown() : rules) + '</style><rect class="backdrop" width="100%" height="100%"/>' +
      new XMLSerializer().serializeToString(copy) + text + '</svg>';
    return { svg, width, height: full };
  }

  function download(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }

  // Draws a picture on a canvas (scale pixels per pixel of it).
  function paint(pic, canvas, scale) {
    return new Promise((resolve, reject) => {
      const img = new Image();
      const url = URL.createObjectURL(new Blob([pic.svg], { type: 'image/svg+xml' }));
      img.onload = () => {
        const g = canvas.getContext('2d');
        g.clearRect(0, 0, canvas.width, canvas.height);
        g.drawImage(img, 0, 0, pic.width * scale, pic.height * scale);
        URL.revokeObjectURL(url);
        resolve();
      };
      img.onerror = () => {
        URL.revokeObjectURL(url);
        reject(new Error('the picture could not be drawn'));
      };
      img.src = url;
    });
  }

  async function png(pic) {
    const canvas = document.createElement('canvas');
    canvas.width = pic.width * 2;
    canvas.height = pic.height * 2;
    await paint(pic, canvas, 2);
    return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  }

  // A recording: each frame a picture, drawn in turn (a frame that comes while one is still being
  // drawn replaces any that waits), then the video as one Blob.
  function recorder(width, height) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const type = ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm'].find((t) => MediaRecorder.isTypeSupported(t));
    const rec = new MediaRecorder(canvas.captureStream(30), type ? { mimeType: type } : {});
    const chunks = [];
    rec.ondataavailable = (ev) => ev.data.size && chunks.push(ev.data);
    rec.start(500);
    let drawing = Promise.resolve();
    let waiting = null;
    const next = () => {
      if (!waiting) return;
      const pic = waiting;
      waiting = null;
      drawing = paint(pic, canvas, 1).catch(() => {}).then(next);
    };
    return {
      frame(pic) {
        const idle = waiting === null;
        waiting = pic;
        if (idle) drawing = drawing.then(next);
      },
      // The video, once the last frame is drawn and held a moment.
      async stop() {
        await drawing;
        await new Promise((r) => setTimeout(r, 300));
        const done = new Promise((r) => (rec.onstop = r));
        rec.stop();
        await done;
        return new Blob(chunks, { type: rec.mimeType || 'video/webm' });
      },
    };
  }

  const canRecord = typeof MediaRecorder === 'function' && typeof HTMLCanvasElement.prototype.captureStream === 'function';
  return { picture, rulesShown, download, png, recorder, canRecord, SVG };
})();
