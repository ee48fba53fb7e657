// The headless game under Node: the environment as the native program sees it
// (BQ_ASSETS_DIR, HOME, XDG_DATA_HOME).
Module['preRun'] = (Module['preRun'] || []).concat([function () { Object.assign(ENV, process.env); }]);
