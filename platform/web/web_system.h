// The browser's answers for the save folder, the device queries and the log, and the saving of the
// save folder into the browser's storage.
//
// The save folder is /data, a folder of emscripten's IDBFS: the files live in memory and are copied
// into the page's IndexedDB database. The page's script loads them back before the game starts
// (platform/web/pre.js), so the SQLite store opens the file it wrote last time; after every write
// the folder is copied out again at the end of the frame, and once more when the page is hidden or
// closed.
#pragma once

namespace platform::web {

inline constexpr const char* kWebSaveFolder = "/data";

// The save-folder hook, the device answers (memory and battery as the browser tells them), and the
// log into the browser's console.
void InstallWebSystemQueries();

// Asks for the save folder to be copied into the browser's storage at the end of this frame.
void RequestWebSave();
// Copies it now when asked for since the last time (a copy already running is followed by another).
void FlushWebSave();

}  // namespace platform::web
