// Runs inside the game's script before the program starts (emcc --pre-js): where the game finds
// its data, and its saves kept in the browser's storage so that they outlast a reload.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // data/ and the fonts are preloaded at /data; the store goes to /save/totemwood/.
  ENV.TW_DATA_DIR = '/data';
  ENV.XDG_DATA_HOME = '/save';
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  // The program starts once the stored saves are back in memory.
  addRunDependency('tw-saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('totemwood: saves could not be read from the browser storage: ' + err);
    removeRunDependency('tw-saves');
  });
});

// The file layer calls this after every save. One copy at a time; a save made while one runs
// asks for one more after it. `synced` counts the copies that finished, for tests.
Module.twSaves = { busy: false, again: false, synced: 0, failed: 0 };
Module.twPersistFiles = function () {
  var s = Module.twSaves;
  if (s.busy) {
    s.again = true;
    return;
  }
  s.busy = true;
  FS.syncfs(false, function (err) {
    s.busy = false;
    if (err) {
      s.failed++;
      console.warn('totemwood: the save could not be copied to the browser storage: ' + err);
    } else {
      s.synced++;
    }
    if (s.again) {
      s.again = false;
      Module.twPersistFiles();
    }
  });
};
