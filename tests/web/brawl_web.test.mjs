// The browser build in headless Chromium, as a phone would run it: a portrait touch screen. The page
// loads and draws, a tap begins the round, the attack buttons land blows, and after the bot has won
// a level the stored level and coins come back on a reload (the store in the browser's storage).
//
//   node --test tests/web/brawl_web.test.mjs      (tests/web/run builds the site first)
//
// Chromium is the one on PATH (Debian's package), or BRIO_CHROMIUM; the site is build/web/site, or
// BRIO_WEB_SITE. Prints the time to the first frame and the download size.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

import { serve } from "../../scripts/serve_web.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const site = process.env.BRIO_WEB_SITE ?? join(repo, "build/web/site");
const screenshot = process.env.BRIO_WEB_SCREENSHOT;  // where to keep a picture of the fight, if set

function findChromium() {
  if (process.env.BRIO_CHROMIUM) return process.env.BRIO_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  throw new Error("no chromium on PATH");
}

let server, base, profile, context, page;
const lines = [];  // the page's console, in order

// Waits until a console line matching `pattern` has been printed after line number `from`.
async function waitForLine(pattern, from = 0, timeout = 60000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const i = lines.findIndex((l, n) => n >= from && pattern.test(l));
    if (i >= 0) return i;
    if (Date.now() > deadline) {
      throw new Error(`no console line like ${pattern} within ${timeout} ms; the last lines:\n` +
                      lines.slice(-25).join("\n"));
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Does `action` until a console line matching `pattern` follows (a player whose tap or key was not
// taken tries again), at most ten times.
async function untilLine(action, pattern, from) {
  for (let tries = 0; ; ++tries) {
    await action();
    try {
      return await waitForLine(pattern, from, 2000);
    } catch (e) {
      if (tries >= 10) throw e;
    }
  }
}

const store = () => page.evaluate(() => JSON.parse(Module.ccall("brio_store_json", "string", [], [])));
const buttonPoint = (name) =>
  page.evaluate((n) => JSON.parse(Module.ccall("brio_button_point", "string", ["string"], [n])), name);

// Fingers through the DevTools protocol, so two can be down at once.
let cdp;
const touch = (type, points) =>
  cdp.send("Input.dispatchTouchEvent", {
    type,
    touchPoints: points.map(([id, p]) => ({ id, x: p.x, y: p.y, radiusX: 4, radiusY: 4, force: 1 })),
  });
async function tap(point, id = 1) {
  await touch("touchStart", [[id, point]]);
  await new Promise((r) => setTimeout(r, 60));
  await touch("touchEnd", []);
}

async function open(query = "") {
  const from = lines.length;
  await page.goto(`${base}/${query}`);
  await waitForLine(/^First frame at \d+ ms/, from, 90000);
  return from;
}

before(async () => {
  server = await serve(site, 0, "127.0.0.1");
  base = `http://127.0.0.1:${server.address().port}`;
  profile = mkdtempSync(join(tmpdir(), "brio-web-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  // A new, empty profile: its own IndexedDB, kept across the reloads below.
  context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    args,
    viewport: { width: 390, height: 844 },
    deviceScaleFactor: 1,
    isMobile: true,
    hasTouch: true,
  });
  // The vibration call, recorded (and present even where this Chromium has none).
  await context.addInitScript(() => {
    window.brioVibrations = [];
    navigator.vibrate = (ms) => {
      window.brioVibrations.push(ms);
      return true;
    };
  });
  page = context.pages()[0] ?? (await context.newPage());
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push(`page error: ${e.message}`));
  cdp = await context.newCDPSession(page);
});

after(async () => {
  await context?.close();
  server?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

test("the page loads, a tap begins the round and the attack buttons land blows", async () => {
  const from = await open("?seed=5");
  const firstFrame = await page.evaluate(() => Module.brioTimes.firstFrame);
  console.log(`time to the first frame: ${Math.round(firstFrame)} ms`);
  assert.ok(lines.slice(from).some((l) => /^GL: OpenGL ES 3\.0 \(WebGL 2\.0/.test(l)), "drawn with WebGL2");
  const fresh = await store();
  assert.equal(fresh.ProgressLevel ?? 1, 1, "a new profile starts at the first level");

  // A tap on the arena begins the round.
  const size = page.viewportSize();
  await untilLine(() => tap({ x: size.width / 2, y: size.height * 0.45 }), /^Event: RoundBegin /, from);

  // Both attack buttons, one finger each, while a second finger holds and lets go of the guard
  // now and then, until the player's blows land.
  const landed = lines.length;
  const deadline = Date.now() + 40000;
  let blows = 0;
  for (let i = 0; Date.now() < deadline; ++i) {
    const name = i % 3 == 2 ? "O" : "X";
    const p = await buttonPoint(name);
    if (p) await tap(p, 2 + (i % 2));
    await new Promise((r) => setTimeout(r, 250));
    blows = lines.slice(landed).filter((l) => /^Event: PlayerHit /.test(l)).length;
    if (blows >= 2) break;
  }
  if (screenshot) await page.screenshot({ path: screenshot });
  assert.ok(blows >= 2, `the player's blows landed (${blows}); the last lines:\n${lines.slice(-20).join("\n")}`);
  // The blows were felt, and the first tap turned the sound on.
  assert.ok((await page.evaluate(() => window.brioVibrations.length)) > 0, "hits vibrate the phone");
  assert.ok(await page.evaluate(() => Module.brioAudioUnlocked), "the tap unlocked the sound");
  const audio = await page.evaluate(() => JSON.parse(Module.ccall("brio_audio_json", "string", [], [])));
  console.log(`sound: ${JSON.stringify(audio)}`);
  // Played through by the browser's clock, not merely queued; whether the source is playing at this
  // very moment depends on the last frame's length, so it is not asked.
  assert.ok(audio.played > 0 && audio.peak > 0.01, `the fight is heard: ${JSON.stringify(audio)}`);

  // Two fingers at once: the guard held while an attack is tapped, then both lifted.
  const guard = await buttonPoint("Defence");
  const attack = await buttonPoint("X");
  if (guard && attack) {
    await touch("touchStart", [[7, guard]]);
    await touch("touchStart", [[7, guard], [8, attack]]);
    await touch("touchEnd", [[7, guard]]);
    await touch("touchEnd", []);
  }

  // The page hidden (the phone's other app, a locked screen): the game pauses and saves; back, it
  // goes on.
  const setHidden = (hidden) =>
    page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { value: h, configurable: true });
      Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
  const saves = await page.evaluate(() => Module.brioSaves);
  const hiddenAt = lines.length;
  await setHidden(true);
  await waitForLine(/^Page hidden: the game pauses/, hiddenAt, 5000);
  await page.waitForFunction((n) => Module.brioSaves > n && !Module.brioSaving(), saves, { timeout: 10000 });
  await setHidden(false);
  await waitForLine(/^Page back: the game goes on/, hiddenAt, 5000);
  assert.ok(!lines.some((l) => /^page error/.test(l)), lines.filter((l) => /^page error/.test(l)).join("\n"));
});

test("a reload keeps the stored level and coins, and the keyboard plays", async () => {
  // The bot (sharp: it never slips) plays a fight from the start and wins the first level, and its coins.
  const from = await open("?bot=1&skill=1&seed=5");
  await waitForLine(/^Event: PlayerWin /, from, 180000);
  let won;
  for (const deadline = Date.now() + 30000; Date.now() < deadline;) {
    won = await store();
    if ((won.ProgressLevel ?? 1) >= 2 && (won.CoinAmount ?? 0) > 0) break;
    await new Promise((r) => setTimeout(r, 200));
  }
  assert.ok(won.ProgressLevel >= 2, `the win moved the level on: ${JSON.stringify(won)}`);
  assert.ok(won.CoinAmount > 0, `the win paid coins: ${JSON.stringify(won)}`);
  // A write is copied into the browser's storage at the end of its frame: two frames on, with no
  // copy running, everything so far is stored.
  const kept = await store();
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await page.waitForFunction(() => !Module.brioSaving() && Module.brioSaves > 0, null, { timeout: 10000 });

  await open("");
  const back = await store();
  assert.equal(back.ProgressLevel, kept.ProgressLevel, "the level survives the reload");
  assert.equal(back.CoinAmount ?? 0, kept.CoinAmount ?? 0, "the coins survive the reload");
  console.log(`after the reload: level ${back.ProgressLevel}, ${back.CoinAmount ?? 0} coins`);

  // The keyboard plays too: Enter begins the round.
  const keysFrom = lines.length;
  await untilLine(() => page.keyboard.press("Enter"), /^Event: RoundBegin /, keysFrom);
});

test("a damaged save in the browser's storage is moved aside, the game starts from defaults, and a click plays", async () => {
  await open("");
  assert.ok((await store()).ProgressLevel >= 2, "the level won above is stored");
  // Garbage where the store's file was, copied into IndexedDB as a damaged save would be.
  await page.evaluate(() => FS.writeFile("/data/prefs.db", "this is no database, only what is left of one"));
  await page.evaluate(() => Module.brioSaveFolder());
  await page.waitForFunction(() => !Module.brioSaving(), null, { timeout: 10000 });

  const from = await open("");
  const moved = lines.slice(from).find((l) => /^Store: \/data\/prefs\.db is .*; moved it aside to /.test(l));
  assert.ok(moved, `the damaged file was moved aside; the lines:\n${lines.slice(from, from + 15).join("\n")}`);
  assert.equal((await store()).ProgressLevel ?? 1, 1, "play goes on from defaults");
  const files = await page.evaluate(() => FS.readdir("/data"));
  assert.ok(files.some((f) => /^prefs\.db\.corrupt-\d+$/.test(f)), `kept beside the new one: ${files}`);

  // The phone turned on its side: the canvas fits again and the game keeps to 9:16 in the middle.
  const turned = lines.length;
  await page.setViewportSize({ width: 844, height: 390 });
  await waitForLine(/^Canvas: 844x390 CSS pixels at 1\.00, game view 219x390/, turned, 5000);
  await page.setViewportSize({ width: 390, height: 844 });
  await waitForLine(/^Canvas: 390x844 CSS pixels at 1\.00, game view 390x844/, turned, 5000);

  // The mouse is a finger: a click on the arena begins the round.
  const size = page.viewportSize();
  await untilLine(() => page.mouse.click(size.width / 2, size.height * 0.45), /^Event: RoundBegin /, from);
});
