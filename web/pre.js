// The page's side of the web front end (src/app/web/web_front_end.h): the
// page's parameters as the program's flags, the data folder in IndexedDB,
// and the hooks the page and its tests use.
(function () {
  // Parameter name -> whether it takes a value. Paths (--data-dir,
  // --screenshot) are not offered: a link must not choose where files go.
  var flags = {
    'autoplay': false, 'levels': true, 'seed': true, 'test-level': true, 'clear-save': false,
    'digest': false, 'headless': false, 'frames': true, 'frame-digests': false, 'touch-bot': false
  };
  var args = ['--data-dir', '/data'];
  new URLSearchParams(location.search).forEach(function (value, name) {
    if (!Object.prototype.hasOwnProperty.call(flags, name)) {
      console.error('bramblequay: unknown page parameter "' + name + '" (known: ' + Object.keys(flags).join(', ') + ')');
      return;
    }
    args.push('--' + name);
    if (flags[name]) args.push(value);
  });
  Module['arguments'] = args;
})();

Module['preRun'] = (Module['preRun'] || []).concat([function () {
  // Emscripten 3.1.6's FS.rename over a file leaves the replaced file in its
  // name cache, behind the new one: once the new file is removed, its name
  // finds the replaced one again (a record removed comes back as it was a
  // few writes before). Every atomic replace renames over a file, so drop the
  // replaced one from the cache once the rename has been done.
  var rename = FS.rename;
  FS.rename = function (from, to) {
    var replaced = null;
    try { replaced = FS.lookupPath(to).node; } catch (e) { /* nothing there yet */ }
    rename(from, to);
    if (replaced && replaced !== FS.lookupPath(to).node) FS.hashRemoveNode(replaced);
  };
  // The saves live in this browser's IndexedDB; main starts once they are read.
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('saved-game');
  FS.syncfs(true, function (err) {
    if (err) console.error('bramblequay: cannot read the saved game from this browser\'s storage (' + err + ')');
    removeRunDependency('saved-game');
  });
}]);

// Writes the data folder back to IndexedDB after every file change: at the
// next turn of the event loop, so that the changes of one frame go together
// and a file removed in the same frame (a probe) is not looked for. One write
// at a time: a change during a write is written right after it; a failed
// write is tried once more before it is reported.
(function () {
  var busy = false, again = false, scheduled = false, retried = false;
  Module['bqPersisted'] = 0;
  function write() {
    scheduled = false;
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err && !retried) { retried = true; again = true; }
      else if (err) console.error('bramblequay: cannot keep the game in this browser\'s storage (' + err + ')');
      else { retried = false; Module['bqPersisted'] += 1; }
      if (again) { again = false; Module['bqPersist'](); }
    });
  }
  Module['bqPersist'] = function () {
    if (!scheduled) { scheduled = true; setTimeout(write, 0); }
  };
  Module['bqPersistIdle'] = function () { return !busy && !again && !scheduled; };
})();

// Where the canvas starts on the page, in CSS pixels: the test hooks give page
// positions (what a touch or a tap is sent at), the game knows canvas ones.
function bqCanvasOrigin() {
  var c = Module['canvas'], r = c && c.getBoundingClientRect ? c.getBoundingClientRect() : null;
  return r ? { x: r.left, y: r.top } : { x: 0, y: 0 };
}

// The touch-bot test hook: the bot's gestures so far, at page positions, taken
// for the test to send as touches; and the test's word that they arrived.
Module['bqBotTake'] = function () {
  var n = Module['_bq_web_bot_take'](), p = Module['_bq_web_bot_sent']() >> 2, out = [], o = bqCanvasOrigin();
  for (var i = 0; i < n; ++i)
    out.push({ kind: ['press', 'move', 'release'][HEAPF32[p + 3 * i]],
               x: o.x + HEAPF32[p + 3 * i + 1], y: o.y + HEAPF32[p + 3 * i + 2] });
  return out;
};
Module['bqBotAck'] = function () { Module['_bq_web_bot_ack'](); };

// The photo picker (src/app/web/web_photo_picker.h): a file input for images
// that the game clicks while handling the tap on its button. The browser
// decodes the chosen photo, scaled first so that its long side is at most
// kLongSide pixels, and hands the RGBA bytes to the game, which makes the
// level of them; a file it cannot decode is handed in as one line saying so.
(function () {
  var kLongSide = 512, kMaxBytes = 64 * 1024 * 1024, input = null;
  function hand(name, width, height, pixels, error) {
    var utf8 = new TextEncoder();
    function text(s) {
      var bytes = utf8.encode(s + '\0'), p = Module['_malloc'](bytes.length);
      HEAPU8.set(bytes, p);
      return p;
    }
    var n = text(name), e = text(error), p = 0;
    if (pixels) { p = Module['_malloc'](pixels.length); HEAPU8.set(pixels, p); }
    Module['_bq_web_photo'](n, width, height, p, e);
    Module['_free'](n); Module['_free'](e);
    if (p) Module['_free'](p);
  }
  function decode(file) {
    return createImageBitmap(file).then(function (bitmap) {
      var s = Math.min(1, kLongSide / Math.max(bitmap.width, bitmap.height));
      var w = Math.max(1, Math.round(bitmap.width * s)), h = Math.max(1, Math.round(bitmap.height * s));
      var canvas = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(w, h) : document.createElement('canvas');
      canvas.width = w; canvas.height = h;
      var g = canvas.getContext('2d');
      g.imageSmoothingQuality = 'high';
      g.drawImage(bitmap, 0, 0, w, h);
      if (bitmap.close) bitmap.close();
      return { width: w, height: h, pixels: g.getImageData(0, 0, w, h).data };
    });
  }
  function picked() {
    var file = input.files && input.files[0];
    input.value = '';  // choosing the same file again is a new choice
    if (!file) return;
    if (file.size > kMaxBytes) {
      hand(file.name, 0, 0, null, 'that file is too large (at most ' + (kMaxBytes >> 20) + ' MB)');
      return;
    }
    decode(file).then(function (img) { hand(file.name, img.width, img.height, img.pixels, ''); },
                      function () { hand(file.name, 0, 0, null, 'that file is not a picture this browser can read'); });
  }
  Module['bqPickPhoto'] = function () {
    if (!input) {
      input = document.createElement('input');
      input.type = 'file'; input.accept = 'image/*'; input.id = 'photo'; input.hidden = true;
      input.addEventListener('change', picked);
      document.body.appendChild(input);
    }
    input.click();
  };
})();

// Test hooks: where a button of the game is (its page position), and what is played.
Module['bqButton'] = function (name) {
  var utf8 = new TextEncoder().encode(name + '\0'), s = Module['_malloc'](utf8.length);
  HEAPU8.set(utf8, s);
  var p = Module['_bq_web_button'](s) >> 2, o = bqCanvasOrigin();
  Module['_free'](s);
  return p ? { x: o.x + HEAPF32[p], y: o.y + HEAPF32[p + 1] } : null;
};
Module['bqState'] = function () { return JSON.parse(UTF8ToString(Module['_bq_web_state']())); };
