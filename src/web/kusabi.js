// The page's shell around the core (WebApp.cpp): it adopts the window's
// controls (written into the page from the core's records when the page was
// built, src/web/page/), mirrors every record the core changes, shows the
// bitmap and the overlays, and forwards the learner's input, the input that
// came before it ran first. It decides nothing about what an input means:
// the core does.
//
// What tests may rely on:
//   div#window (917 x 687 CSS px, scaled to the viewport); each control an
//   element with id NAME or NAME_INDEX (buttons <button>, option buttons and
//   check boxes <label> around an <input>, each option button's input a
//   radio group of its own; labels <div>), in the core's reading order, so
//   Tab and a screen reader follow it; div#gamenFrame
//   with canvas#gamen (the bitmap, W x H), above it the overlays, each a
//   .layer: #grid, div#overlay (the sides), #lines (the straight lines),
//   #mark (the keyboard's focus mark), #ring (the eraser outline), each one pixel for each screen pixel it
//   covers, from the canvas's corner: #gamen's on-screen width x
//   devicePixelRatio / W of them to a canvas pixel; all but the sides are
//   canvases, the sides a box of that many CSS pixels, scaled), and above them
//   div#texts with the letters
//   (#Label2_0..3) and the name label (#Label7) as plain-text divs;
//   dialog#nameDialog, dialog#messageDialog, div#ended with button#restart.
//   window.kusabi = { ready, errors, state(), pixel(x, y), record(id), frames,
//   lastInputTime, lastPresentTime }; state() also says whether a print is
//   under way (printing); record(id) is the core's record of the control
//   whose element has that id (a hidden control's element shows its changes
//   once it is shown); html[data-ready="1"] once the core runs and has
//   drawn everything (kusabi.ready resolves then). Before it runs, the
//   window as the core starts it is in the page already, and input to it
//   is kept and played to the core in order once it runs. Records reach
//   the page in the animation frame after the input that changed them.
//   ?font=ipa or ?font=noto puts that family first.
//   window.print is looked up at each print, so a test may replace it
//   (headless Chromium never finishes a page's own print dialog).
//   html.print-window from a print 印刷 started until the browser's
//   afterprint; without it, print media shows only div#printNote.
//   The dialogs' text is 16 px times the window's fit (--fit on html).
'use strict';

(function () {
  const W = 802, H = 626;
  let valueMinLeft = 0;  // the core's: a right-aligned value grows leftwards no further
  const kusabi = window.kusabi || (window.kusabi = { errors: [] });
  // The page's head made kusabi.ready.
  if (!kusabi.ready) kusabi.ready = new Promise((r) => { kusabi.resolveReady = r; });
  const resolveReady = kusabi.resolveReady;
  kusabi.frames = 0;
  kusabi.lastInputTime = 0;
  kusabi.lastPresentTime = 0;

  const $ = (id) => document.getElementById(id);
  const call = (name, ...args) => Module['_kusabi_' + name](...args);
  const parse = (p) => JSON.parse(UTF8ToString(p));
  const json = (name) => parse(call(name));
  const hex = (rgb) => '#' + (rgb >>> 0).toString(16).padStart(6, '0');
  const px = (points) => points * 96 / 72;
  // The layout names Windows faces; the style sheet's stacks follow each
  // with the faces a school device has.
  const face = (family) => (family && family.includes('明朝') ? 'var(--mincho)' : 'var(--gothic)');
  // Controls without a face get the window's default: the Gothic at 9 pt.
  const fontOf = (r) => (r.family ? px(r.points) : 12) + 'px ' + face(r.family);

  const win = $('window');
  let frame, gamen, overlay, texts, g2d, image = null;
  // Where the drawable area starts on the window, and screen pixels per
  // canvas pixel as last fitted.
  let canvasAt = [0, 0], k = 1;
  const els = [], records = [], textEls = [];
  const shownRecords = [];  // what each control's element shows, as its record
  let alive = false, framePending = false, inputPending = false, keyed = false;
  let pressing = false;  // a pointer is down on the canvas: a focus now is the click's
  let focusTold = false;  // the core knows the canvas has the focus

  // ---- the window

  // The window is in the page already, written when the page was built from
  // the same core's start-up (src/web/page/): its elements are adopted, not
  // made, and take the input from here on.
  function build() {
    const w = json('window');
    valueMinLeft = w.valueMinLeft;
    // The page was written with it: set again, the title's text would be
    // replaced for nothing.
    if (document.title !== w.caption) document.title = w.caption;
    for (const r of json('controls')) {
      records[r.id] = r;
      const el = $(r.index < 0 ? r.name : r.name + '_' + r.index);
      adoptControl(el, r);
      els[r.id] = el;
      if (r.fit === 'right') unfitted.add(r.id);
    }
    frame = $('gamenFrame');
    described = frame.getAttribute('aria-description') || '';
    gamen = $('gamen');
    overlay = $('overlay');
    texts = $('texts');
    canvasAt = [w.canvasLeft + w.canvasBorder, w.canvasTop + w.canvasBorder];
    makeLayers($('grid'), overlay, $('lines'), $('mark'), $('ring'));
    // Each letter is placed by a box of its own around it, which has no
    // font: moving a letter then works its font out again on no element.
    for (const t of json('texts')) textEls[t.id] = $(t.index < 0 ? t.name : t.name + '_' + t.index);
    connectInput();
  }

  function adoptControl(el, r) {
    if (r.kind === 'button') {
      // A click or tap, or an assistive technology's action; keys come
      // through keyOn. Whether the button may act is the core's to say: the
      // records shown may be a frame behind.
      el.addEventListener('click', () => {
        if (alive) forward(() => call('activate', r.id));
      });
      keyOn(el, r.id);
      return;
    }
    if (r.kind === 'label') return;
    // Each option button's input has a name of its own: a shared one would
    // make one Tab stop whose arrow keys select as they go, and this group
    // holds pens, colours and examples alike (WebKit groups unnamed ones
    // too). The core keeps the one selection; every button is its own stop.
    const input = el.firstChild;
    // The browser has set the tick already; the core decides, and every box
    // then shows what it decided.
    input.addEventListener('change', () => {
      if (alive) forward(() => call('set_checked', r.id, input.checked ? 1 : 0));
      syncTicks();
    });
    keyOn(input, r.id);
  }

  // A key as the core numbers it (window::Key, 6 any other), and the
  // modifiers held with it; which keys the window takes, on a control or
  // on the canvas, is the core's to say.
  // (The page's first script numbers them: it keeps the keys the window
  // takes until the core runs.)
  const coreKey = kusabi.coreKey, modifiers = kusabi.modifiers;
  const taken = (e, onCanvas) =>
    !e.isComposing && call('takes_key', coreKey(e), modifiers(e), onCanvas ? 1 : 0) === 1;

  // Keys a control takes go to the core alone, with their repeats marked:
  // the browser would click on every repeat of Enter.
  function keyOn(el, id) {
    const key = (down) => (e) => {
      if (!taken(e, false)) return;
      const k = coreKey(e);
      e.preventDefault();
      if (alive) forward(() => call('key', id, k, down ? 1 : 0, e.repeat ? 1 : 0));
    };
    el.addEventListener('keydown', key(true));
    el.addEventListener('keyup', key(false));
  }

  // Only what changed is set: a value's caption changes on every move of a
  // drag, and setting its element's other properties again would cost the
  // browser style work for each.
  function showControl(r) {
    const was = shownRecords[r.id];
    records[r.id] = shownRecords[r.id] = r;
    const el = els[r.id];
    const changed = (key) => !was || was[key] !== r[key];
    if (el.hidden !== !r.visible) el.hidden = !r.visible;
    if (changed('bold')) el.style.fontWeight = r.bold ? 'bold' : 'normal';
    if (changed('enabled')) el.classList.toggle('disabled', !r.enabled);
    if (r.kind === 'button') {
      if (el.disabled !== !r.enabled) el.disabled = !r.enabled;
      if (el.textContent !== r.caption) el.textContent = r.caption;
    } else if (r.kind === 'label') {
      if (changed('caption')) el.firstChild.textContent = r.caption;
      if (r.fit === 'right' && (changed('caption') || changed('bold') || changed('visible')))
        unfitted.add(r.id);
    } else {
      const input = el.firstChild;
      // Set whole, changed or not: none of them changes during a drag, and
      // setting only what changed left neighbouring captions painted
      // otherwise (a few pixels of a button's caption).
      input.disabled = !r.enabled;
      input.checked = r.checked;
      el.lastChild.textContent = r.caption;
    }
  }

  // A value keeps its right edge: the box grows leftwards over the panel,
  // its digits narrowed as the layout's face asks. All waiting labels are
  // measured in one pass and placed in another, so the browser lays the page
  // out once for them, not once a label. A hidden value waits until it is
  // shown: the angles change on every move of a drag, and measuring them
  // while the panel hides them would lay the page out on every frame.
  const unfitted = new Set();
  function fitLabels() {
    if (!unfitted.size) return;
    const spans = [];
    for (const id of unfitted) {
      const r = records[id], span = els[id].firstChild, k = r.stretch / 100;
      if (!r.visible) continue;
      span.style.transform = k === 1 ? '' : 'scaleX(' + k + ')';
      spans.push([r, span, k]);
    }
    const sizes = spans.map(([, span]) => [span.offsetWidth, span.offsetHeight]);
    spans.forEach(([r, , k], n) => {
      const el = els[r.id];
      const right = r.x + r.w;
      const left = Math.max(valueMinLeft, right - Math.ceil(sizes[n][0] * k));
      el.style.left = left + 'px';
      el.style.width = right - left + 'px';
      el.style.height = sizes[n][1] + 'px';
      unfitted.delete(r.id);
    });
  }

  // Every record of the whole list is shown: the core counts each as the
  // page's.
  function syncTicks() {
    for (const r of json('controls')) showControl(r);
  }

  // The figure in words on the canvas, and what the core announces in the
  // polite status region, once each.
  const status = $('status');
  let described = '';
  function describe() {
    const p = call('description_changes');
    if (!p) return;
    const d = UTF8ToString(p);
    if (d !== described) frame.setAttribute('aria-description', (described = d));
  }
  function announce() {
    const p = call('announcements');
    if (!p) return;
    let text = parse(p).join(' ');
    // The same words again are news again.
    if (text === status.textContent) text += '\u200b';
    status.textContent = text;
  }

  // A letter moves by its box's transform, which lays nothing out again;
  // and a property is set only when it changed, so that an unchanged one
  // costs the browser no style work. (caption null: as it was.)
  const textsShown = [];
  function showText(id, left, top, visible, caption) {
    const el = textEls[id], was = textsShown[id] || (textsShown[id] = { left: NaN, top: NaN });
    if (caption !== null && el.textContent !== caption) el.textContent = caption;
    if (was.left !== left || was.top !== top)
      el.parentNode.style.transform = 'translate(' + left + 'px,' + top + 'px)';
    was.left = left;
    was.top = top;
    if (el.hidden !== !visible) el.hidden = !visible;
  }
  const showTextRecord = (t) => showText(t.id, t.shownLeft, t.shownTop, t.visible, t.caption);
  // The letters the core moved, read as numbers from its memory.
  function showTextMoves() {
    const n = call('text_moves');
    if (!n) return;
    const at = call('text_moves_at') >> 3;
    for (let i = at; i < at + 5 * n; i += 5) {
      const id = HEAPF64[i];
      showText(id, HEAPF64[i + 1], HEAPF64[i + 2], HEAPF64[i + 3] !== 0,
               HEAPF64[i + 4] ? UTF8ToString(call('text_caption', id)) : null);
    }
  }

  // ---- the canvas

  function imageData() {
    const buf = HEAPU8.buffer;
    if (!image || image.buf !== buf) {
      const bytes = new Uint8ClampedArray(buf, call('rgba'), W * H * 4);
      image = { buf, data: new ImageData(bytes, W, H) };
    }
    return image.data;
  }

  // The overlays are drawn at the screen's own resolution: a 1-pixel line
  // on a canvas shrunk or stretched by the fit would fall between the
  // screen's samples or come out 1 and 2 pixels wide by turns. A level or
  // upright 1-pixel line (the grid) covers whole screen pixels, the same
  // number for every line; everything else is drawn scaled, at least one
  // screen pixel wide.
  //
  // Each kind has a layer of its own, stacked in the order they were drawn
  // on one (grid, sides, straight lines, focus mark, eraser outline), and is
  // read and drawn again only when the core says its numbers changed: a drag
  // of A moves the sides alone, an eraser the outline alone, so a move costs
  // the same whatever is shown.
  const linesOf = (layer) => {
    const n = call('overlay_lines', layer), at = call('overlay_lines_at') >> 3;
    return HEAPF64.subarray(at, at + 6 * n);
  };
  // A hidden ring or mark is one picture, the empty one, wherever the core
  // keeps it: the ring follows the pointer, shown or not.
  const hiddenRing = new Float64Array(5), hiddenMark = new Float64Array(6);
  const ringOf = () => {
    const at = call('overlay_ring') >> 3;
    return HEAPF64[at] ? HEAPF64.subarray(at, at + 5) : hiddenRing;
  };
  const markOf = () => {
    const at = call('overlay_mark') >> 3;
    return HEAPF64[at] ? HEAPF64.subarray(at, at + 6) : hiddenMark;
  };

  // Lines as six numbers each: x1, y1, x2, y2, rgb, width.
  function drawLines(c, ls) {
    const thick = Math.max(1, Math.round(k));
    // A line starts no further than where its whole width still lies on
    // the drawable area's whole screen pixels (the last row and column).
    const lastX = Math.floor(W * k) - thick, lastY = Math.floor(H * k) - thick;
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.clearRect(0, 0, c.canvas.width, c.canvas.height);
    for (let i = 0; i < ls.length; i += 6) {
      const x1 = Math.min(ls[i], ls[i + 2]), y1 = Math.min(ls[i + 1], ls[i + 3]);
      const x2 = Math.max(ls[i], ls[i + 2]), y2 = Math.max(ls[i + 1], ls[i + 3]);
      if (ls[i + 5] !== 1 || (x1 !== x2 && y1 !== y2)) continue;
      // The canvas pixels from one end to the other, both included.
      const left = Math.min(Math.round(x1 * k), lastX), top = Math.min(Math.round(y1 * k), lastY);
      c.fillStyle = hex(ls[i + 4]);
      if (y1 === y2) c.fillRect(left, top, Math.max(thick, Math.round((x2 + 1) * k) - left), thick);
      else c.fillRect(left, top, thick, Math.max(thick, Math.round((y2 + 1) * k) - top));
    }
    c.setTransform(k, 0, 0, k, 0, 0);
    const hairline = Math.max(1, k) / k;
    for (let i = 0; i < ls.length; i += 6) {
      const x1 = ls[i], y1 = ls[i + 1], x2 = ls[i + 2], y2 = ls[i + 3], width = ls[i + 5];
      if (width === 1 && (x1 === x2 || y1 === y2)) continue;
      // An odd pen on whole coordinates fills the pixels right of and
      // below its path, as the desktop's aliased pen does.
      const d = width % 2 ? 0.5 : 0;
      c.strokeStyle = hex(ls[i + 4]);
      c.lineWidth = Math.max(width, hairline);
      c.lineCap = width > 1 ? 'round' : 'butt';
      c.beginPath();
      c.moveTo(x1 + d, y1 + d);
      c.lineTo(x2 + d, y2 + d);
      c.stroke();
    }
  }

  // The eraser outline, [shown, left, top, diameter, rgb], alone on its
  // canvas: only the box it was drawn in last is cleared.
  let ringBox = null;
  function drawRing(c, ring) {
    c.setTransform(1, 0, 0, 1, 0, 0);
    if (ringBox) c.clearRect(ringBox[0] - 2, ringBox[1] - 2, ringBox[2] + 4, ringBox[2] + 4);
    ringBox = null;
    if (!ring[0]) return;
    // The ring as many canvas pixels across as the core says: its box on
    // whole screen pixels and the pen inside the box, so that it is as
    // wide on screen as those canvas pixels are.
    const thick = Math.max(1, Math.round(k));
    const left = Math.round(ring[1] * k), top = Math.round(ring[2] * k);
    const across = Math.max(1, Math.round(ring[3] * k)), r = Math.max((across - thick) / 2, 0);
    c.strokeStyle = hex(ring[4]);
    c.lineWidth = thick;
    c.beginPath();
    c.ellipse(left + across / 2, top + across / 2, r, r, 0, 0, 2 * Math.PI);
    c.stroke();
    ringBox = [left, top, across];
  }

  // The keyboard's focus mark, [shown, left, top, size, rgb, halo], alone
  // on its canvas: rings of whole canvas pixels, halo, two dark, halo.
  let markBox = null;
  function drawMark(c, m) {
    c.setTransform(1, 0, 0, 1, 0, 0);
    if (markBox) c.clearRect(markBox[0] - 2, markBox[1] - 2, markBox[2] + 4, markBox[2] + 4);
    markBox = null;
    if (!m[0]) return;
    const ring = (inset, width, rgb) => {
      const x = m[1] + inset, y = m[2] + inset, n = m[3] - 2 * inset;
      c.fillStyle = hex(rgb);
      c.fillRect(x, y, n, width);
      c.fillRect(x, y + n - width, n, width);
      c.fillRect(x, y, width, n);
      c.fillRect(x + n - width, y, width, n);
    };
    c.setTransform(k, 0, 0, k, 0, 0);
    ring(0, 1, m[5]);
    ring(1, 2, m[4]);
    ring(3, 1, m[5]);
    c.setTransform(1, 0, 0, 1, 0, 0);
    markBox = [Math.floor(m[1] * k), Math.floor(m[2] * k), Math.ceil(m[3] * k) + 1];
  }

  const same = (a, b) => {
    if (!b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  };

  // The layers, bottom first: how its numbers are read, how it is drawn,
  // the numbers it shows now (null: to be drawn), and its two canvases, of
  // which the one in its place on the page is `c`.
  //
  // A 2D canvas on the page has its whole picture copied for the compositor
  // on every frame, changed or not: the layers that do not move would cost
  // every move as much as the one that does. So a layer is a 2D canvas
  // (`live`) only while its numbers change; once they have stood still for
  // a moment its picture goes to a canvas that shows a finished picture
  // (`still`, a `bitmaprenderer`), which the compositor keeps as it is.
  // Handing a picture over costs a copy of the whole canvas, more than
  // drawing a layer: the layer that changes on every move stays live. (The
  // sides, which change on every move of a drag, are no canvas: below.)
  let layers = [];
  function makeLayers(grid, sides, lines, mark, ring) {
    const none = (ls) => ls.length === 0, hidden = (m) => !m[0];
    const layer = (live, read, draw, empty) => {
      const still = document.createElement('canvas');
      still.id = live.id;
      still.className = live.className;
      return { c: live, live, still, shows: null, off: null,
        read, draw, empty, shown: null, drawnAt: 0 };
    };
    const line = (c, n) => layer(c, () => linesOf(n), drawLines, none);
    layers = [line(grid, 0), sidesLayer(sides, () => linesOf(1)), line(lines, 2),
      layer(mark, markOf, drawMark, hidden), layer(ring, ringOf, drawRing, hidden)];
  }

  // The sides change on every move of a drag of A or D: they are boxes
  // moved by their transforms, in place of the canvas the page was written
  // with. A canvas on the page has its whole picture copied for the
  // compositor on every frame it changes (a window of pixels for four
  // lines), and drawn elements are painted again; a box whose transform
  // changes is neither, the letters' move places it with theirs.
  // Drawn as drawLines draws on a canvas, in screen pixels: a level or
  // upright 1-pixel line as whole screen pixels; any other as a bar of its
  // pen's width along it, with a disc at each end for a round cap, at least
  // one screen pixel wide. Each is a box of one pixel scaled to its size:
  // the browser would round a box's own size to whole pixels, and a
  // changed size would lay the page out again.
  function sidesLayer(canvas, read) {
    const box = document.createElement('div');
    box.id = canvas.id;
    box.className = canvas.className;
    box.setAttribute('aria-hidden', 'true');
    canvas.replaceWith(box);
    return { box, c: box, read, parts: [], drawn: [], drawnK: 0 };
  }

  // A part of a line, made the first time it is needed; a property is set
  // only when it changed, as each costs the browser style work.
  function part(l, n, kind) {
    const parts = l.parts[n] || (l.parts[n] = {});
    let el = parts[kind];
    if (!el) {
      el = parts[kind] = l.box.appendChild(document.createElement('div'));
      el.className = kind;
      el.shows = { hidden: false };
    }
    if (el.shows.hidden) {
      el.shows.hidden = false;
      el.hidden = false;
    }
    return el;
  }
  function setStyle(el, name, value) {
    if (el.shows[name] === value) return;
    el.shows[name] = value;
    el.style[name] = value;
  }
  function hidePart(l, n, kind) {
    const el = l.parts[n] && l.parts[n][kind];
    if (!el || el.shows.hidden) return;
    el.shows.hidden = true;
    el.hidden = true;
  }
  const kParts = ['rect', 'bar', 'cap1', 'cap2'];

  // A round cap: a disc of the pen's width around the end.
  function cap(l, n, kind, x, y, pen, colour) {
    const c = part(l, n, kind);
    setStyle(c, 'background', colour);
    setStyle(c, 'transform', 'matrix(' + pen + ',0,0,' + pen + ',' + (x - pen / 2) + ',' + (y - pen / 2) + ')');
  }

  function drawSides(l, ls) {
    const thick = Math.max(1, Math.round(k));
    const lastX = Math.floor(W * k) - thick, lastY = Math.floor(H * k) - thick;
    // A line drawn with the same numbers at the same scale is left as it is
    // (a drag of A moves two of the four sides).
    if (l.drawnK !== k) l.drawn = [];
    l.drawnK = k;
    let n = 0;
    for (let i = 0; i < ls.length; i += 6, ++n) {
      const was = l.drawn[n] || (l.drawn[n] = new Float64Array(6).fill(NaN));
      let same = true;
      for (let j = 0; j < 6; ++j) {
        if (was[j] !== ls[i + j]) {
          same = false;
          was[j] = ls[i + j];
        }
      }
      if (same) continue;
      const x1 = Math.min(ls[i], ls[i + 2]), y1 = Math.min(ls[i + 1], ls[i + 3]);
      const x2 = Math.max(ls[i], ls[i + 2]), y2 = Math.max(ls[i + 1], ls[i + 3]);
      const colour = hex(ls[i + 4]), width = ls[i + 5];
      if (width === 1 && (x1 === x2 || y1 === y2)) {
        const left = Math.min(Math.round(x1 * k), lastX), top = Math.min(Math.round(y1 * k), lastY);
        const r = part(l, n, 'rect');
        const w = y1 === y2 ? Math.max(thick, Math.round((x2 + 1) * k) - left) : thick;
        const h = y1 === y2 ? thick : Math.max(thick, Math.round((y2 + 1) * k) - top);
        setStyle(r, 'transform', 'matrix(' + w + ',0,0,' + h + ',' + left + ',' + top + ')');
        setStyle(r, 'background', colour);
        for (let j = 1; j < kParts.length; ++j) hidePart(l, n, kParts[j]);
      } else {
        // An odd pen on whole coordinates fills the pixels right of and
        // below its path, as the desktop's aliased pen does.
        const d = width % 2 ? 0.5 : 0;
        const ax = (ls[i] + d) * k, ay = (ls[i + 1] + d) * k;
        const bx = (ls[i + 2] + d) * k, by = (ls[i + 3] + d) * k;
        const pen = Math.max(width * k, Math.max(1, k));
        const bar = part(l, n, 'bar');
        setStyle(bar, 'background', colour);
        // From its end A, along the line, the pen's width across it: one
        // matrix, which the browser reads faster than a list of steps.
        const along = Math.hypot(bx - ax, by - ay), a = Math.atan2(by - ay, bx - ax);
        const cos = Math.cos(a), sin = Math.sin(a);
        setStyle(bar, 'transform', 'matrix(' + along * cos + ',' + along * sin + ',' + -pen * sin + ',' +
                 pen * cos + ',' + (ax + pen / 2 * sin) + ',' + (ay - pen / 2 * cos) + ')');
        if (width > 1) {
          cap(l, n, 'cap1', ax, ay, pen, colour);
          cap(l, n, 'cap2', bx, by, pen, colour);
        } else {
          hidePart(l, n, 'cap1');
          hidePart(l, n, 'cap2');
        }
        hidePart(l, n, 'rect');
      }
    }
    for (let m = n; m < l.parts.length; ++m) for (const kind of kParts) hidePart(l, m, kind);
    // A slot hidden is drawn again when it is next shown.
    l.drawn.length = Math.min(l.drawn.length, n);
  }

  // The layers the core says changed (bits of `changed`, in the layers'
  // order), or all of them (true: a new fit, a print, a start), are drawn
  // again, live, if what they show changed.
  function drawOverlay(changed) {
    const whole = changed === true;
    if (whole) {
      call('overlay_changes');
      ringBox = markBox = null;
    }
    let drawn = false;
    for (let n = 0; n < layers.length; ++n) {
      if (!whole && !(changed & (1 << n))) continue;
      const l = layers[n];
      const now = l.read();
      // The sides compare and keep each line themselves: a drag of A moves
      // two of the four, and only those are placed again.
      if (l.box) {
        drawSides(l, now);
        continue;
      }
      if (!whole && same(now, l.shown)) continue;
      l.shown = now.slice();
      // A layer never drawn on is blank: while it has nothing to show it is
      // left so, and its canvas takes no memory and no time (at start-up
      // four of the five show nothing).
      if (!l.drawn && l.empty(now)) continue;
      l.drawn = true;
      if (whole) {
        l.c2d.setTransform(1, 0, 0, 1, 0, 0);
        l.c2d.clearRect(0, 0, l.live.width, l.live.height);
      }
      l.draw(l.c2d, l.shown);
      l.drawnAt = performance.now();
      if (l.c !== l.live) {
        l.c.replaceWith(l.live);
        l.c = l.live;
      }
      drawn = true;
    }
    if (drawn) settleLater();
  }

  // A layer whose numbers have not changed for a quarter of a second turns
  // still, at the browser's first idle moment after. The still picture is
  // the live canvas's own, copied: not a pixel changes.
  const kSettleMs = 250;
  let settleTimer = 0;
  function settleLater() {
    if (settleTimer) return;
    settleTimer = setTimeout(() => {
      if (window.requestIdleCallback) requestIdleCallback(settle, { timeout: 500 });
      else settle();
    }, kSettleMs);
  }
  function settle() {
    settleTimer = 0;
    const now = performance.now();
    let live = false;
    for (const l of layers) {
      if (l.box || l.c !== l.live) continue;
      // A layer never drawn on is blank: its still canvas, left empty,
      // shows the same and takes nothing to copy.
      if (!l.drawn) {
        l.live.replaceWith(l.still);
        l.c = l.still;
        continue;
      }
      if (now - l.drawnAt < kSettleMs) {
        live = true;
        continue;
      }
      const w = l.live.width, h = l.live.height;
      if (!l.off || l.off.width !== w || l.off.height !== h) l.off = new OffscreenCanvas(w, h);
      l.off.getContext('2d').drawImage(l.live, 0, 0);
      if (!l.shows) l.shows = l.still.getContext('bitmaprenderer');
      l.shows.transferFromImageBitmap(l.off.transferToImageBitmap());
      l.live.replaceWith(l.still);
      l.c = l.still;
    }
    if (live) settleLater();
  }

  // Everything the core changed since the last look: the records at once,
  // the bitmap only where it changed.
  function present() {
    framePending = false;
    if (!alive) return;
    const changes = call('control_changes');
    if (changes) for (const r of parse(changes)) showControl(r);
    if (call('controls_changed') || keyed) describe();
    keyed = false;
    announce();
    fitLabels();
    showTextMoves();
    let shown = false;
    const n = call('bitmap_damage');
    const changed = call('overlay_changes');
    // The first change of the picture or the overlays: the canvases take
    // over from the delivered picture in this frame.
    if (!setUp && (n > 0 || changed)) setUpCanvases();
    if (n > 0) {
      const img = imageData();
      const at = call('damage_rects') >> 2;
      for (let i = 0; i < n; ++i) {
        const x0 = HEAP32[at + 4 * i], y0 = HEAP32[at + 4 * i + 1];
        const x1 = HEAP32[at + 4 * i + 2], y1 = HEAP32[at + 4 * i + 3];
        g2d.putImageData(img, 0, 0, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
      }
      shown = true;
    }
    if (changed) {
      drawOverlay(changed);
      shown = true;
    }
    if (shown) kusabi.frames++;
    if (inputPending) {
      inputPending = false;
      kusabi.lastPresentTime = performance.now();
    }
  }

  function requestFrame() {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(present);
  }

  function forward(f) {
    f();
    requestFrame();
  }

  // ---- the pointer

  // Raw pointer events go to the core as they come: which pointer counts,
  // which button, what ends a gesture, is the core's. Browsers number a
  // changed button 0 primary, 1 auxiliary, 2 secondary, 3 back, 4 forward,
  // 5 a pen's eraser end; the held ones as bits, 32 the eraser's.
  const kBit = [1, 4, 2, 8, 16, 1];
  const eraser = (e) => e.pointerType === 'pen' && (e.button === 5 || (e.buttons & 32) !== 0);
  const kindOf = (e) => (eraser(e) ? 3 : e.pointerType === 'touch' ? 1 : e.pointerType === 'pen' ? 2 : 0);
  const held = (e) => (e.buttons & 31) | (e.buttons & 32 ? 1 : 0);

  // Where the canvas is on screen changes only when the window is fitted
  // again or shown again; read once then, not on every move (a read after
  // the frame's style changes would lay the page out again).
  let canvasRect = null;
  function send(action, e, button) {
    const r = canvasRect || (canvasRect = gamen.getBoundingClientRect());
    const x = (e.clientX - r.left) * W / r.width, y = (e.clientY - r.top) * H / r.height;
    kusabi.lastInputTime = performance.now();
    inputPending = true;
    let works = 0;
    forward(() => { works = call('pointer', action, e.pointerId, kindOf(e), button, held(e), x, y); });
    return works;
  }

  function connectInput() {
    frame.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      pressing = true;
      if (!alive) return;
      // The pointer that works the canvas stays the canvas's wherever it goes.
      if (send(0, e, kBit[e.button] || 0)) {
        try { frame.setPointerCapture(e.pointerId); } catch (_) { /* the pointer is gone already */ }
      }
    });
    frame.addEventListener('pointermove', (e) => {
      if (!alive) return;
      const bit = e.button >= 0 ? kBit[e.button] || 0 : 0;
      // Another button pressed or released while one is held.
      const action = !bit ? 1 : e.button === 5 ? (e.buttons & 32 ? 0 : 2) : e.buttons & bit ? 0 : 2;
      if (bit && (e.button === 3 || e.button === 4)) e.preventDefault();
      send(action, e, bit);
    });
    frame.addEventListener('pointerup', (e) => {
      pressing = false;
      if (alive) send(2, e, kBit[e.button] || 0);
    });
    // The system took the pointer away (a gesture of its own, a lost
    // capture): the core ends the gesture where it last saw it.
    const lost = (e) => {
      if (alive) send(3, e, 0);
    };
    frame.addEventListener('pointercancel', lost);
    frame.addEventListener('lostpointercapture', lost);
    // Keys on the focused canvas go to the core as they come; Tab and the
    // rest stay the browser's.
    const canvasKey = (down) => (e) => {
      if (!taken(e, true)) return;
      const k = coreKey(e);
      e.preventDefault();
      if (!alive) return;
      keyed = true;
      // A key here means the focus is here, whether or not the browser said
      // so (a window in the background sends no focus event).
      if (!focusTold) tellFocus(true);
      forward(() => call('canvas_key', k, down ? 1 : 0, e.shiftKey ? 1 : 0, e.repeat ? 1 : 0));
    };
    frame.addEventListener('keydown', canvasKey(true));
    frame.addEventListener('keyup', canvasKey(false));
    // The mark shows for the keyboard's focus, not for a click's.
    const tellFocus = (on) => {
      focusTold = on;
      forward(() => call('canvas_focus', on ? 1 : 0));
    };
    frame.addEventListener('focus', () => {
      const clicked = pressing;
      pressing = false;
      if (alive && !clicked) tellFocus(true);
    });
    frame.addEventListener('blur', () => {
      if (alive) tellFocus(false);
    });
    for (const type of ['contextmenu', 'dragstart', 'selectstart'])
      frame.addEventListener(type, (e) => e.preventDefault());
    // Older touch browsers scroll unless the touches themselves are refused.
    for (const type of ['touchstart', 'touchmove'])
      frame.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }

  // (The mouse's back and forward buttons are kept from the browser by the
  // page's first script.)

  // ---- the platform's questions

  // The text's UTF-8 bytes and their number, so that a NUL in it goes too.
  function withString(text, f) {
    const n = lengthBytesUTF8(text);
    const p = _malloc(n + 1);
    stringToUTF8(text, p, n + 1);
    try { f(p, n); } finally { _free(p); }
  }

  const nameDialog = $('nameDialog'), nameInput = $('nameInput');
  let nameOpen = false;
  // The core learns of every question shown and answered: none of the
  // canvas's input acts behind one.
  const question = (open) => {
    if (alive) forward(() => call('question', open ? 1 : 0));
  };
  function answerName(text) {
    if (!nameOpen) return;
    nameOpen = false;
    nameDialog.close();
    question(false);
    if (alive) forward(() => withString(text, (p, n) => call('answer_name', p, n)));
  }
  $('nameOk').addEventListener('click', () => answerName(nameInput.value));
  $('nameCancel').addEventListener('click', () => answerName(''));
  // The Enter that confirms an input method's conversion is the input
  // method's, not an answer: a name converted in several segments would be
  // cut at the first. Safari sends that Enter after the composition has
  // ended, with only its key code 229 to tell.
  nameInput.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && !e.isComposing && e.keyCode !== 229) {
      e.preventDefault();
      answerName(nameInput.value);
    }
  });
  nameDialog.addEventListener('cancel', (e) => {
    e.preventDefault();
    answerName('');
  });

  const messageDialog = $('messageDialog');
  const messages = [];
  function nextMessage() {
    if (messageDialog.open || !messages.length) return;
    const m = messages[0];
    $('messageText').textContent = m.text;
    $('messageOk').hidden = m.question;
    $('messageYes').hidden = !m.question;
    $('messageNo').hidden = !m.question;
    messageDialog.showModal();
    question(true);
    (m.question ? $('messageYes') : $('messageOk')).focus();
  }
  function answerMessage(wanted) {
    const m = messages.shift();
    messageDialog.close();
    if (m) question(false);
    if (m && m.question && alive) forward(() => call('answer_pdf', wanted ? 1 : 0));
    nextMessage();
  }
  $('messageOk').addEventListener('click', () => answerMessage(false));
  $('messageYes').addEventListener('click', () => answerMessage(true));
  $('messageNo').addEventListener('click', () => answerMessage(false));
  messageDialog.addEventListener('cancel', (e) => {
    e.preventDefault();
    answerMessage(false);
  });

  Module.kusabiShell = {
    askName(prompt, title) {
      $('nameTitle').textContent = title;
      $('namePrompt').textContent = prompt.replace(/\r\n?/g, '\n');
      nameInput.value = '';
      nameOpen = true;
      nameDialog.showModal();
      question(true);
      nameInput.focus();
    },
    // The page as it stands now, name label and all, goes to the browser's
    // print dialog; a page learns nothing more of the printer.
    // (Shown once the core's call has returned, never from inside it.)
    print() {
      setTimeout(() => {
        present();
        setUpCanvases();
        document.documentElement.classList.add('print-window');
        window.print();
        if (alive) forward(() => call('printed'));
      }, 0);
    },
    message(text, question) {
      messages.push({ text, question });
      nextMessage();
    },
    // A page cannot close its tab: it says it has ended instead.
    end() {
      setTimeout(() => {
        alive = false;
        messages.length = 0;
        if (nameDialog.open) nameDialog.close();
        if (messageDialog.open) messageDialog.close();
        nameOpen = false;
        win.hidden = true;
        $('ended').hidden = false;
        $('restart').focus();
      }, 0);
    },
  };

  // ---- start

  // The overlay's pixels: kk of them per canvas pixel, laid out dpr to a
  // CSS pixel and scaled back by the window's fit s, so that the browser
  // maps them onto the screen one to one.
  function sizeOverlay(kk, s, dpr) {
    k = kk;
    // Layout measures in 64ths of a CSS pixel: a size it cannot hold
    // exactly would come out a screen pixel longer, one row twice. Whole
    // CSS pixels where a few more screen pixels give them: WebKit shows a
    // finished picture (a bitmaprenderer canvas) half a CSS pixel tall or
    // wide a screen pixel larger than the 2D canvas it was copied from.
    const exact = (n) => {
      for (let m = n; m < n + 64; ++m) if (Math.abs(m / dpr - Math.round(m / dpr)) < 1e-6) return m;
      for (let m = n; m < n + 64; ++m) if (Math.abs(m * 64 / dpr - Math.round(m * 64 / dpr)) < 1e-6) return m;
      return n;
    };
    const ow = exact(Math.ceil(W * k - 1e-6)), oh = exact(Math.ceil(H * k - 1e-6));
    for (const l of layers) {
      if (l.box) {
        // Its units are screen pixels: a CSS pixel of the box is one.
        l.box.style.width = ow + 'px';
        l.box.style.height = oh + 'px';
        l.box.style.transform = 'scale(' + 1 / (s * dpr) + ')';
        continue;
      }
      for (const c of [l.live, l.still]) {
        if (c.width !== ow || c.height !== oh) {
          c.width = ow;
          c.height = oh;
        }
        c.style.width = ow / dpr + 'px';
        c.style.height = oh / dpr + 'px';
        c.style.transform = s === 1 ? '' : 'scale(' + 1 / s + ')';
      }
    }
    if (setUp) drawOverlay(true);
  }

  // The window fills the viewport, centred; its drawable area starts on a
  // whole screen pixel, so the overlay's pixels are the screen's.
  let ratioQuery = null, printing = false;
  function fit() {
    // The print's own layout resizes the page; the page's fit is the screen's.
    if (printing) return;
    canvasRect = null;
    const { s, dpr } = kusabi.place();
    sizeOverlay(s * dpr, s, dpr);
    // A move to a screen of another density changes the ratio alone.
    if (ratioQuery) ratioQuery.removeEventListener('change', refit);
    ratioQuery = window.matchMedia('(resolution: ' + dpr + 'dppx)');
    ratioQuery.addEventListener('change', refit);
  }
  // Fitted anew, the overlays are drawn for the screen's pixels: the
  // delivered lines are scaled as a picture.
  function refit() {
    fit();
    setUpCanvases();
  }

  // The printed page has its own scale and a printer's resolution: the
  // overlay is drawn for it at four pixels to a canvas pixel (about 300 dpi
  // on A4), the bitmap in sharp blocks, whatever the screen was; and as the
  // screen wants it again afterwards.
  const kPrintPixels = 4;
  window.addEventListener('beforeprint', () => {
    if (!frame) return;
    printing = true;
    frame.classList.remove('shrunk');
    sizeOverlay(kPrintPixels, 1, kPrintPixels);
    setUpCanvases();
  });
  window.addEventListener('afterprint', () => {
    printing = false;
    if (frame) fit();
  });

  // A fresh core, and everything of it shown as it starts.
  // (The page as delivered shows the core's start-up already, picture and
  // lines: the canvases take over at the first change, setUpCanvases.)
  function start(fresh) {
    alive = true;
    canvasRect = null;
    if (fresh) {
      call('start');
      for (const r of json('controls')) showControl(r);
      fitLabels();
      for (const t of json('texts')) showTextRecord(t);
      if (setUp) {
        showStartFigure();
        drawOverlay(true);
      }
    }
    call('announcements');
    // A fresh core knows of no focus yet.
    focusTold = false;
    describe();
    if (status.textContent) status.textContent = '';
    win.hidden = false;
    $('ended').hidden = true;
  }

  // A fresh core's bitmap is the start-up figure the page was delivered
  // with, pixel for pixel: drawn from that picture rather than put whole,
  // from the copy the page had decoded off the main thread where it has
  // one. (A browser without it decoded gets the core's pixels.)
  const startFigure = $('startFigure');
  // Until the picture or the overlays first change, the delivered picture
  // and lines are shown and the canvases are left blank: converting and
  // putting the whole bitmap, and drawing every layer, would only paint
  // what the screen shows already. Then both go in one frame, the picture
  // and the lines together (the bitmap's canvas, opaque, lies above the
  // delivered lines).
  let setUp = false;
  function setUpCanvases() {
    if (setUp || !frame) return;
    setUp = true;
    for (const l of layers) if (l.live) l.c2d = l.live.getContext('2d');
    showStartFigure();
    drawOverlay(true);
  }
  // What shows the bitmap now, for tests: the delivered picture until the
  // canvas takes over.
  kusabi.shownPicture = () => (setUp ? gamen : startFigure);
  function showStartFigure() {
    if (!g2d) {
      // Opaque, as every pixel of the bitmap is: the compositor takes its
      // picture without blending it over the frame.
      g2d = gamen.getContext('2d', { alpha: false });
      startFigure.remove();
      const lines = $('startLines');
      if (lines) lines.remove();
    }
    let drawn = false;
    const decoded = kusabi.startPicture;
    if (decoded && decoded.width === W && decoded.height === H) {
      g2d.drawImage(decoded, 0, 0);
      drawn = true;
    } else if (startFigure.complete && startFigure.naturalWidth === W) {
      g2d.drawImage(startFigure, 0, 0);
      // A browser may not have decoded it yet and draw nothing (WebKit, at
      // times): the corner, white in the figure, tells.
      const p = g2d.getImageData(0, 0, 1, 1).data;
      drawn = ((p[0] << 16) | (p[1] << 8) | p[2]) === (call('pixel', 0, 0) & 0xffffff);
    }
    if (!drawn) g2d.putImageData(imageData(), 0, 0);
  }

  $('restart').addEventListener('click', () => {
    start(true);
    requestFrame();
  });

  // ---- the page as a program, not a document

  // Ctrl+P (⌘P) is 印刷: the prompt first, as a click on it would. The
  // browser's own print would show the window without a name.
  // Ctrl+A (⌘A) selects nothing outside the name field: the window's
  // captions are no text to select.
  const isKey = (e, letter) => (e.ctrlKey || e.metaKey) && !e.altKey && !e.shiftKey &&
      (e.key.toLowerCase() === letter || (!/^[a-z]$/i.test(e.key) && e.code === 'Key' + letter.toUpperCase()));
  document.addEventListener('keydown', (e) => {
    if (isKey(e, 'a') && !(e.target instanceof Element && e.target.closest('input'))) e.preventDefault();
    if (!isKey(e, 'p')) return;
    e.preventDefault();
    const r = records.find((k) => k && k.name === 'Command6');
    if (!e.repeat && r) els[r.id].click();
  }, true);
  // A print from the browser's menu prints the note that says to use 印刷
  // (the print style sheet); one that 印刷 started shows the window until
  // the browser is done with it.
  window.addEventListener('afterprint', () => {
    document.documentElement.classList.remove('print-window');
  });
  // No menu of the browser's over the window: the right button is the
  // canvas's, and the window's captions are no document. An input field
  // keeps its menu, for pasting a name.
  document.addEventListener('contextmenu', (e) => {
    if (!(e.target instanceof Element && e.target.closest('input'))) e.preventDefault();
  });

  kusabi.state = () => json('state');
  // A control's record as the core has it now, by its element's id: what a
  // hidden control's element shows may wait until it is shown.
  kusabi.record = (elementId) => {
    const id = els.findIndex((e) => e && e.id === elementId);
    return id < 0 ? null : parse(call('control', id));
  };
  kusabi.pixel = (x, y) => call('pixel', x | 0, y | 0) >>> 0;

  // Served as the hosted site (its index.html names a manifest), the page
  // has a worker keep it for use without the network. Opened from a file,
  // or as the single file on a server, it has no worker and asks for none.
  kusabi.worker = 'none';
  function keepForOffline() {
    if (!document.querySelector('link[rel="manifest"]') || !('serviceWorker' in navigator) ||
        (location.protocol !== 'https:' && location.protocol !== 'http:'))
      return;
    kusabi.worker = 'registering';
    navigator.serviceWorker.register('sw.js').then(
      () => { kusabi.worker = 'registered'; },
      // Not kept for offline use (a browser's private mode, a server that
      // refuses workers): the page works as it is.
      (e) => { kusabi.worker = 'failed: ' + String(e && e.message || e); });
  }

  function boot() {
    call('start');
    build();
    fit();
    window.addEventListener('resize', refit);
    start(false);
    // The input that came while the core was starting, in order: each event
    // again, to the same handlers (a box's tick as it was then).
    kusabi.live = true;
    for (const { e, checked } of kusabi.held.splice(0)) {
      if (checked !== undefined) e.target.checked = checked;
      e.target.dispatchEvent(new e.constructor(e.type, e));
    }
    // Ready for input, and everything shown drawn as the core has it (the
    // next frame shows it): the window was painted before the core ran.
    kusabi.frames++;
    document.documentElement.dataset.ready = '1';
    // In the page's timeline, as "kusabi-shown" is, for timing the start.
    performance.mark('kusabi-ready');
    resolveReady();
    // The faces were in for the window's first paint; a value shown since is
    // measured once more if a face was still coming then.
    document.fonts.ready.then(() => {
      for (const r of records) if (r.fit === 'right') unfitted.add(r.id);
      fitLabels();
      requestAnimationFrame(keepForOffline);
    });
  }

  if (typeof runtimeInitialized !== 'undefined' && runtimeInitialized) boot();
  else Module.onRuntimeInitialized = boot;
})();
