// The page side of the browser backend, run before the game starts: the save folder in IndexedDB,
// the sound unlocked by the first tap, and the battery level for the device queries.

// The save folder (/data) lives in IndexedDB through IDBFS. Its files are loaded before main() runs,
// so the store opens what was written last time.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("brio-save-folder");
  FS.syncfs(true, function (err) {
    if (err) console.warn("Store: the saved files could not be read from the browser's storage (" + err + ")");
    removeRunDependency("brio-save-folder");
  });
});

// Copies the save folder into IndexedDB. A copy asked for while one runs follows it, so the last
// write always reaches the storage. Module.brioSaves counts the copies finished; brioSaving() tells
// whether one is running or due.
Module["brioSaves"] = 0;
Module["brioSaveFolder"] = (function () {
  var running = false, again = false;
  Module["brioSaving"] = function () {
    return running || again;
  };
  function save() {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.warn("Store: saving to the browser's storage failed (" + err + ")");
      else Module["brioSaves"]++;
      if (again) {
        again = false;
        save();
      }
    });
  }
  return save;
})();
// Closing the tab or leaving for another app: what is unsaved goes now.
window.addEventListener("pagehide", function () {
  if (Module["calledRun"]) Module["brioSaveFolder"]();
});

// Browsers keep Web Audio suspended until the person touches the page (touchend, a click or a key,
// not a touch's start): the first such gesture resumes it.
Module["brioAudioUnlocked"] = false;
(function () {
  var kinds = ["touchend", "pointerup", "click", "keydown"];
  function unlock() {
    var ctx = typeof AL != "undefined" && AL.currentCtx ? AL.currentCtx.audioCtx : null;
    if (!ctx) return;
    if (ctx.state == "running") {
      done();
      return;
    }
    ctx.resume().then(function () {
      if (ctx.state == "running") done();
    });
  }
  function done() {
    if (Module["brioAudioUnlocked"]) return;
    Module["brioAudioUnlocked"] = true;
    console.log("Audio: sound unlocked by a tap");
    if (Module["brioSoundOn"]) Module["brioSoundOn"]();
    kinds.forEach(function (k) {
      window.removeEventListener(k, unlock, true);
    });
  }
  kinds.forEach(function (k) {
    window.addEventListener(k, unlock, true);
  });
})();

// The battery, where the browser tells it (Chrome); the device queries read the last value.
if (navigator.getBattery) {
  navigator.getBattery().then(function (b) {
    Module["brioBattery"] = b.level;
    b.addEventListener("levelchange", function () {
      Module["brioBattery"] = b.level;
    });
  }, function () {});
}
