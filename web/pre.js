// The page's side of the web front end (src/app/web/web_front_end.h): the
// page's parameters as the program's flags, the data folder in IndexedDB,
// one tab playing at a time, and the hooks the page and its tests use.
(function () {
  // Parameter name -> whether it takes a value. Paths (--data-dir,
  // --screenshot) are not offered: a link must not choose where files go.
  var flags = {
    'autoplay': false, 'levels': true, 'seed': true, 'test-level': true, 'clear-save': false,
    'digest': false, 'headless': false, 'frames': true, 'frame-digests': false, 'touch-bot': false
  };
  var args = [], bad = null;
  new URLSearchParams(location.search).forEach(function (value, name) {
    if (!Object.prototype.hasOwnProperty.call(flags, name)) {
      bad = bad || 'unknown page parameter "' + name + '" (known: ' + Object.keys(flags).join(', ') + ')';
      return;
    }
    args.push('--' + name);
    if (flags[name]) args.push(value);
  });
  // A share link's picture (#p=<code>): the first menu shows it, to play or keep. The fragment
  // never reaches a server; it is taken off the address so that a reload does not offer it again.
  if (location.hash.startsWith('#p=')) {
    args.push('--link', location.hash);
    history.replaceState(null, '', location.pathname + location.search);
  }
  Module['arguments'] = args;
  if (bad) {
    // As a bad flag on the desktop: one line, exit code 2, and the game does not start.
    Module['noInitialRun'] = true;
    Module['preRun'] = (Module['preRun'] || []).concat([function () {
      Module['printErr']('bramblequay: bad page parameter: ' + bad);
      if (Module['bqExit']) Module['bqExit'](2);
    }]);
  }
})();

// The data folder's records in IndexedDB: one per file or folder under /data,
// keyed by its path, as the file system's IndexedDB mount keeps them, so saves
// of earlier versions read as they are. The game's storage (web_storage.h)
// says which files it changed; each change stores or deletes just those
// records, at the next turn of the event loop so that the changes of one
// frame go together, one transaction at a time. A write the browser refuses
// (its quota, its storage closed) is kept and tried again with the next
// change; the game is told why until one goes through. A store that comes
// back empty while the tab plays (the site's data cleared) is given every file
// the tab holds in /data with the next write, not only the files that write
// changed: a level's progress kept without its save would count coins twice.
(function () {
  var kName = '/data', kVersion = 21, kRecords = 'FILE_DATA';
  var db = null, pending = new Map(), busy = false, scheduled = false, stopped = false, trouble = '', closing = null;
  var opened = false;  // this tab has had the store open
  Module['bqPersisted'] = 0;
  function open(done) {
    if (db) return done(null, db);
    var req;
    try { req = indexedDB.open(kName, kVersion); } catch (e) { return done(e); }
    var fresh = false;
    req.onupgradeneeded = function (e) {
      // Made anew after this tab had it: whatever was kept is gone.
      fresh = opened && e.oldVersion === 0;
      var records = req.result.objectStoreNames.contains(kRecords) ? req.transaction.objectStore(kRecords)
                                                                   : req.result.createObjectStore(kRecords);
      if (!records.indexNames.contains('timestamp')) records.createIndex('timestamp', 'timestamp', { unique: false });
    };
    req.onsuccess = function () {
      db = req.result;
      opened = true;
      // Site data cleared, or another page upgrading: the next write opens it again.
      db.onclose = function () { db = null; };
      db.onversionchange = function () { if (db) db.close(); db = null; };
      done(null, db, fresh);
    };
    req.onerror = function (e) { e.preventDefault(); done(req.error); };
  }
  // Every folder and file under /data, folders before what they hold.
  function everything(into) {
    (function walk(dir) {
      var names;
      try { names = FS.readdir(dir); } catch (e) { return; }
      names.forEach(function (n) {
        if (n === '.' || n === '..') return;
        var path = dir + '/' + n, st;
        try { st = FS.stat(path); } catch (e) { return; }
        if (!into.has(path)) into.set(path, 'put');
        if (FS.isDir(st.mode)) walk(path);
      });
    })(kName);
  }
  function record(path) {
    var st;
    try { st = FS.stat(path); } catch (e) { return null; }  // gone since: its record goes too
    if (FS.isDir(st.mode)) return { timestamp: st.mtime, mode: st.mode };
    return { timestamp: st.mtime, mode: st.mode, contents: FS.readFile(path) };
  }
  function words(err) {
    var name = err && err.name;
    if (name === 'QuotaExceededError') return 'progress not saved: the browser\'s storage for the game is full';
    if (name === 'InvalidStateError' || name === 'UnknownError' || name === 'AbortError')
      return 'progress not saved: the browser\'s storage was closed';
    return 'progress not saved: ' + ((err && err.message) || String(err));
  }
  function tell(err) {
    var why = err ? words(err) : '';
    if (err) console.error('bramblequay: cannot keep the game in this browser\'s storage (' + (err.name || '') + ': ' + (err.message || err) + ')');
    if (why === trouble) return;
    trouble = why;
    var bytes = new TextEncoder().encode(why + '\0'), p = Module['_malloc'](bytes.length);
    HEAPU8.set(bytes, p);
    Module['_bq_web_store_trouble'](p);
    Module['_free'](p);
  }
  // The tab gives the game away once what it has written so far is kept (or refused).
  function settle(failed) {
    if (!closing || busy || (pending.size && !failed)) return;
    stopped = true;
    pending.clear();
    var done = closing;
    closing = null;
    done();
  }
  function finished(err, batch) {
    busy = false;
    if (err) {
      if (db) try { db.close(); } catch (e) {}
      db = null;
      var fresh = pending.size > 0;
      // A file changed again meanwhile is already queued with its newer state.
      batch.forEach(function (what, path) { if (!pending.has(path)) pending.set(path, what); });
      tell(err);
      if (closing) return settle(true);
      if (fresh) soon();
    } else {
      Module['bqPersisted'] += 1;
      tell(null);
      if (pending.size) soon();
      settle(false);
    }
  }
  function write() {
    scheduled = false;
    if (busy || stopped || !pending.size) return;
    busy = true;
    var batch = pending;
    pending = new Map();
    open(function (err, d, fresh) {
      if (err) return finished(err, batch);
      if (fresh) everything(batch);
      var tx;
      try {
        tx = d.transaction([kRecords], 'readwrite');
        var records = tx.objectStore(kRecords);
        batch.forEach(function (what, path) {
          var r = what === 'put' ? record(path) : null;
          if (r) records.put(r, path); else records.delete(path);
        });
      } catch (e) {
        return finished(e, batch);
      }
      tx.oncomplete = function () { finished(null, batch); };
      tx.onabort = function () { finished(tx.error || new Error('the write was cut short'), batch); };
    });
  }
  function soon() {
    if (!scheduled) { scheduled = true; setTimeout(write, 0); }
  }
  function queue(path, what) {
    if (stopped) return;
    // The folders above a file first, so that a fresh store can be read back.
    for (var at = path.indexOf('/', kName.length + 1); at > 0; at = path.indexOf('/', at + 1))
      if (!pending.has(path.slice(0, at))) pending.set(path.slice(0, at), 'put');
    pending.delete(path);
    pending.set(path, what);
    soon();
  }
  Module['bqStore'] = {
    put: function (path) { queue(path, 'put'); },
    remove: function (path) { queue(path, 'remove'); },
    // No more writes from this tab once those waiting have gone out; then `done` runs.
    stop: function (done) {
      if (stopped) return done();
      closing = done;
      if (!busy && pending.size) write(); else settle(false);
    },
    stopped: function () { return stopped; }
  };
  // Writes what is waiting now (the page is being hidden, or the run ended).
  Module['bqPersist'] = function () { write(); };
  Module['bqPersistIdle'] = function () { return !busy && !scheduled && pending.size === 0; };
})();

// One tab plays: the one holding the Web Lock "bramblequay-data". Another tab
// says "Bramblequay is open in another tab" and offers to move the game to
// itself: it asks the holder (a BroadcastChannel message) to stop writing and
// let the lock go, and takes the lock, by force when the holder does not
// answer (a frozen background tab). Only then does it read the saves and
// start, so it starts from what the other tab kept. The tab that gave the
// game away stops writing, pauses and says so.
(function () {
  var kLock = 'bramblequay-data', kTake = 'bramblequay-take', kAnswerMs = 3000;
  var channel = typeof BroadcastChannel !== 'undefined' ? new BroadcastChannel('bramblequay') : null;
  var release = null, started = false;
  function panel(text, button, act) {
    var p = document.getElementById('tab');
    if (!p) {
      p = document.createElement('div');
      p.id = 'tab';
      p.style.cssText = 'position:fixed;inset:0;display:flex;flex-direction:column;align-items:center;justify-content:center;' +
        'gap:24px;background:#34466b;color:#fff;font:bold 20px sans-serif;text-align:center;padding:24px;z-index:10';
      document.body.appendChild(p);
    }
    p.textContent = '';
    var t = document.createElement('div');
    t.id = 'tab-text';
    t.textContent = text;
    p.appendChild(t);
    if (button) {
      var b = document.createElement('button');
      b.id = 'tab-button';
      b.textContent = button;
      b.style.cssText = 'font:bold 20px sans-serif;padding:14px 28px;border:0;border-radius:12px;background:#5fbf4a;color:#fff';
      b.addEventListener('click', act);
      p.appendChild(b);
    }
    p.style.display = 'flex';
  }
  function hide() { var p = document.getElementById('tab'); if (p) p.style.display = 'none'; }
  function gaveAway() {
    Module['bqStore'].stop(function () {
      var r = release;
      release = null;
      if (r) r();
    });
    if (Module['pauseMainLoop']) Module['pauseMainLoop']();
    panel('Bramblequay is playing in another tab now; this tab keeps nothing.', 'PLAY HERE', function () {
      sessionStorage.setItem(kTake, '1');
      location.reload();
    });
  }
  function holding(start) {
    return function (lock) {
      if (!lock || started) return null;
      started = true;
      hide();
      start();
      return new Promise(function (r) { release = r; });
    };
  }
  function takeOver(start) {
    panel('Moving the game to this tab...', null, null);
    if (channel) channel.postMessage('hand-over');
    navigator.locks.request(kLock, holding(start)).catch(gaveAway);
    setTimeout(function () {
      if (!started) navigator.locks.request(kLock, { steal: true }, holding(start)).catch(gaveAway);
    }, kAnswerMs);
  }
  if (channel) channel.onmessage = function (e) { if (e.data === 'hand-over' && release) gaveAway(); };
  // Runs start once this tab may play.
  Module['bqOneTab'] = function (start) {
    if (!navigator.locks) return start();
    if (sessionStorage.getItem(kTake)) {
      sessionStorage.removeItem(kTake);
      return takeOver(start);
    }
    navigator.locks.request(kLock, { ifAvailable: true }, function (lock) {
      if (lock) return holding(start)(lock);
      panel('Bramblequay is open in another tab', 'PLAY HERE', function () { takeOver(start); });
      return null;
    }).catch(gaveAway);  // a steal by another tab rejects the request this tab holds
  };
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
  if (Module['noInitialRun']) return;
  // The saves live in this browser's IndexedDB; main starts once this tab
  // holds the folder and they are read.
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('saved-game');
  Module['bqOneTab'](function () {
    FS.syncfs(true, function (err) {
      if (err) console.error('bramblequay: cannot read the saved game from this browser\'s storage (' + err + ')');
      // Asked once the game is read: a browser may keep the storage of an installed or much-used site for good.
      if (navigator.storage && navigator.storage.persist)
        navigator.storage.persist().then(function (kept) { Module['bqStorageKept'] = kept; }, function () {});
      removeRunDependency('saved-game');
    });
  });
}]);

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

// A string handed to the game: a NUL-ended UTF-8 copy in the module's memory, which the caller frees.
function bqText(s) {
  var bytes = new TextEncoder().encode(s + '\0'), p = Module['_malloc'](bytes.length);
  HEAPU8.set(bytes, p);
  return p;
}

// The photo picker (src/app/web/web_photo_picker.h): a file input for images
// that the game clicks while handling the tap on its button. The browser
// decodes the chosen photo, scaled first so that its long side is at most
// kLongSide pixels, and hands the RGBA bytes to the game, which makes the
// level of them; a file it cannot decode is handed in as one line saying so.
(function () {
  var kLongSide = 512, kMaxBytes = 64 * 1024 * 1024, input = null;
  function hand(name, width, height, pixels, error) {
    var n = bqText(name), e = bqText(error), p = 0;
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

// Files and links passed to and from the device (src/app/web/web_device_files.h): a file
// offered goes to the share sheet where the browser shares files, else it is downloaded; a
// picked file is read whole and handed in; a link is shared, or copied; a restart waits
// until every change of the data folder is kept.
(function () {
  var kMaxBytes = 64 * 1024 * 1024, input = null;
  function hand(name, bytes, error) {
    var n = bqText(name), e = bqText(error), p = 0;
    if (bytes && bytes.length) { p = Module['_malloc'](bytes.length); HEAPU8.set(bytes, p); }
    Module['_bq_web_file'](n, p, bytes ? bytes.length : 0, e);
    Module['_free'](n); Module['_free'](e);
    if (p) Module['_free'](p);
  }
  Module['bqOfferFile'] = function (name, bytes) {
    var file = new File([bytes], name, { type: 'application/octet-stream' });
    Module['bqOffered'] = { name: name, size: bytes.length };
    if (navigator.canShare && navigator.canShare({ files: [file] })) {
      navigator.share({ files: [file], title: name }).catch(function () {});
      return;
    }
    download(name, 'application/octet-stream', bytes);
  };
  Module['bqPickFile'] = function () {
    if (!input) {
      input = document.createElement('input');
      input.type = 'file'; input.id = 'file'; input.hidden = true;
      input.addEventListener('change', function () {
        var file = input.files && input.files[0];
        input.value = '';
        if (!file) return;
        if (file.size > kMaxBytes) { hand(file.name, null, 'that file is too large (at most ' + (kMaxBytes >> 20) + ' MB)'); return; }
        file.arrayBuffer().then(function (b) { hand(file.name, new Uint8Array(b), ''); },
                                function () { hand(file.name, null, 'that file cannot be read'); });
      });
      document.body.appendChild(input);
    }
    input.click();
  };
  function download(name, type, bytes) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  }
  // Whether the share sheet takes a file with a link: asked of a small picture, as a finish's is.
  Module['bqSharesFiles'] = function () {
    if (!navigator.share || !navigator.canShare || typeof File !== 'function') return false;
    try { return navigator.canShare({ files: [new File([new Uint8Array(8)], 'picture.png', { type: 'image/png' })] }); }
    catch (e) { return false; }
  };
  // A link (and a file with it, {name, type, bytes}, or null) to the share sheet, else the link to
  // the clipboard and the file downloaded. Returns 1 for the share sheet, 2 for the clipboard, 0
  // for neither, plus 4 when the file went in the sheet with the link.
  Module['bqShareLink'] = function (title, url, file) {
    Module['bqShared'] = url;
    var shared = file ? new File([file.bytes], file.name, { type: file.type }) : null;
    Module['bqSharedFile'] = file ? { name: file.name, size: file.bytes.length } : null;
    if (navigator.share) {
      var data = { title: title, url: url };
      var withFile = shared && navigator.canShare && navigator.canShare({ title: title, url: url, files: [shared] });
      if (withFile) data.files = [shared];
      else if (file) download(file.name, file.type, file.bytes);
      navigator.share(data).catch(function (e) {
        // No gesture to open the sheet with: the file still reaches the player.
        if (withFile && e && e.name === 'NotAllowedError') download(file.name, file.type, file.bytes);
      });
      return withFile ? 5 : 1;
    }
    if (file) download(file.name, file.type, file.bytes);
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(url).catch(function (e) { console.error('bramblequay: the link was not copied (' + e + ')'); });
      return 2;
    }
    return 0;
  };
  Module['bqRestart'] = function () {
    (function wait() {
      if (Module['bqPersistIdle'] && !Module['bqPersistIdle']()) { setTimeout(wait, 50); return; }
      location.reload();
    })();
  };
})();

// A line of text typed in the page's own input field (src/app/web/web_text_entry.h), laid over
// the game's field so that a phone opens its keyboard for it: focused at once (the game asks while
// it handles the player's tap), and a tap on the field itself focuses it where a browser did not.
// Its text is handed in as it changes; Enter or leaving the field ends the line, Escape cancels it.
(function () {
  var input = null, open = false;
  function hand(phase) {  // 0 typing, 1 done, 2 cancelled
    var t = bqText(input.value);
    Module['_bq_web_text'](t, phase);
    Module['_free'](t);
  }
  function hide() {
    open = false;
    input.style.display = 'none';
    input.blur();
  }
  function end(phase) {
    if (!open) return;
    open = false;
    hand(phase);
    hide();
  }
  // The field's place on the screen: canvas pixels, y up from the canvas's bottom.
  Module['bqStartText'] = function (text, maxLetters, x, y, width, height) {
    if (!input) {
      input = document.createElement('input');
      input.type = 'text'; input.id = 'text-entry';
      input.autocomplete = 'off'; input.spellcheck = false;
      input.setAttribute('autocapitalize', 'none'); input.setAttribute('enterkeyhint', 'done');
      input.style.cssText = 'position:fixed;display:none;box-sizing:border-box;margin:0;padding:0 0.4em;z-index:10;' +
        'border:2px solid #f09640;border-radius:0.4em;background:#222a40;color:#fff;text-align:center;font-family:sans-serif;font-weight:bold;';
      input.addEventListener('input', function () { if (open) hand(0); });
      input.addEventListener('keydown', function (e) {
        e.stopPropagation();
        if (e.key === 'Enter') { e.preventDefault(); end(1); }
        else if (e.key === 'Escape') { e.preventDefault(); end(2); }
      });
      input.addEventListener('blur', function () { end(1); });
      document.body.appendChild(input);
    }
    var c = Module['canvas'], r = c.getBoundingClientRect();
    var sx = r.width / Math.max(c.width, 1), sy = r.height / Math.max(c.height, 1);
    input.style.left = (r.left + x * sx) + 'px';
    input.style.top = (r.top + (c.height - y - height) * sy) + 'px';
    input.style.width = (width * sx) + 'px';
    input.style.height = (height * sy) + 'px';
    input.style.fontSize = Math.max(12, height * sy * 0.5) + 'px';
    // In UTF-16 units, where a character may take two: the game bounds the line in characters.
    input.maxLength = 2 * maxLetters;
    input.value = text;
    input.style.display = 'block';
    open = true;
    input.focus();
    input.select();
  };
  Module['bqStopText'] = function () { if (open) hide(); };
})();

// Test hooks: where a button of the game is (its page position), and what is played.
Module['bqButton'] = function (name) {
  var utf8 = new TextEncoder().encode(name + '\0'), s = Module['_malloc'](utf8.length);
  HEAPU8.set(utf8, s);
  var p = Module['_bq_web_button'](s) >> 2, o = bqCanvasOrigin();
  Module['_free'](s);
  return p ? { x: o.x + HEAPF32[p], y: o.y + HEAPF32[p + 1], width: HEAPF32[p + 2], height: HEAPF32[p + 3] } : null;
};
Module['bqState'] = function () { return JSON.parse(UTF8ToString(Module['_bq_web_state']())); };
