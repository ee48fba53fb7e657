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

// The touch-bot test hook: the bot's gestures so far, in CSS pixels, taken
// for the test to send as touches; and the test's word that they arrived.
Module['bqBotTake'] = function () {
  var n = Module['_bq_web_bot_take'](), p = Module['_bq_web_bot_sent']() >> 2, out = [];
  for (var i = 0; i < n; ++i)
    out.push({ kind: ['press', 'move', 'release'][HEAPF32[p + 3 * i]], x: HEAPF32[p + 3 * i + 1], y: HEAPF32[p + 3 * i + 2] });
  return out;
};
Module['bqBotAck'] = function () { Module['_bq_web_bot_ack'](); };
