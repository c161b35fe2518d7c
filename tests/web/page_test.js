// Browser tests of the web page: headless Chromium driven by puppeteer-core,
// the page served over HTTP and opened from disk. Every download is compared
// byte for byte with what the console programs write for the same input.
// Long listings come from NATIVE_PACK, which also times the core's Pack
// natively for the speed comparison.
// Usage: node page_test.js PAGE_FOLDER BUILD_FOLDER OUTPUT_FOLDER NATIVE_PACK
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [pageFolder, buildFolder, outputFolder, nativePack] =
  process.argv.slice(2).map((p) => path.resolve(p));
const sourceRoot = path.resolve(__dirname, "..", "..");
const baspack = path.join(buildFolder, "baspack", "baspack");
const baslist = path.join(buildFolder, "baslist", "baslist");
// The whole page, its module inlined: 420 KiB since the run's summary (1.5.0),
// 426 KiB since the CHECK lines (with NAME.ref's rows) came from the core, 460
// KiB since the warnings of packed lines, 500 KiB since the .d71, .d81, .t64
// and .p00 (the page is 481 KiB with all of them).
const kPageSizeLimit = 500 * 1024;
const kInvalidLine = /\x07(ERROR: invalid line[^\r\n]*)/g;

// ---- The console programs: reference bytes ----

const scratchRoot = fs.mkdtempSync(path.join(os.tmpdir(), "web-test-"));
let scratchCount = 0;

function Scratch() {
  const folder = path.join(scratchRoot, String(++scratchCount));
  fs.mkdirSync(folder);
  return folder;
}

// Runs a console program as a user would from a script: in a new session
// without a terminal, a "y" on standard input for any question, in a scratch
// folder holding a copy of the input. Returns the files it wrote.
function RunConsole(program, options, inputName, inputBytes) {
  const folder = Scratch();
  fs.writeFileSync(path.join(folder, inputName), inputBytes);
  const run = childProcess.spawnSync("setsid", ["-w", program, ...options, inputName], {
    cwd: folder,
    input: "y\n",
    timeout: 30000,
    maxBuffer: 1 << 28,
  });
  // 0, 1 (part done: lines left out, codes that differ) and 2 (nothing
  // written: a refusal) are what a run tells; anything else is its stop.
  if (run.status === null || run.status > 2) {
    throw new Error(`${path.basename(program)} ${inputName} ended with ${run.status}`);
  }
  const files = {};
  for (const name of fs.readdirSync(folder)) {
    if (name !== inputName) files[name] = fs.readFileSync(path.join(folder, name));
  }
  return { files, status: run.status,
    messages: [...run.stderr.toString("latin1").matchAll(kInvalidLine)].map((m) => m[1]),
    standardOutput: run.stdout.toString("utf8"), standardError: run.stderr.toString("utf8") };
}

// ---- Driving the page ----

let browser;
let session;
let clipboardOrigin;  // the site that ToClipboard copies from
const downloads = new Map();  // guid -> { name, done }
const downloadFolder = path.join(scratchRoot, "downloads");

async function OpenPage(origin, width = 1000, height = 900) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  page.outsideRequests = [];
  page.errors = [];
  // The page loads nothing but itself (no icon, no script, no style).
  page.on("request", (request) => {
    const url = request.url();
    if (url !== origin.url + "index.html" && !/^(data|blob):/.test(url)) {
      page.outsideRequests.push(url);
    }
  });
  page.on("pageerror", (error) => page.errors.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error") page.errors.push("console: " + message.text());
  });
  await page.goto(origin.url + "index.html", { waitUntil: "load" });
  await page.waitForSelector('#output[data-state="ready"]', { timeout: 10000 });
  return page;
}

// Runs what a user does and waits for the page to show its outcome; returns
// the state it reports (packed, listed, cut, refused, failed, nothing).
async function Act(page, action) {
  await page.$eval("#output", (element) => delete element.dataset.state);
  await action();
  await page.waitForSelector("#output[data-state]", { timeout: 10000 });
  return page.$eval("#output", (element) => element.dataset.state);
}

async function OpenFile(page, inputId, filePath) {
  const input = await page.$("#" + inputId);
  return Act(page, () => input.uploadFile(filePath));
}

// As a user chooses a file: a click on the input and the browser's dialog.
async function ChooseFile(page, inputId, filePath) {
  return Act(page, async () => {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#" + inputId)]);
    await chooser.accept([filePath]);
  });
}

// The names option as a case wants it, set before anything is converted.
async function SetNames(page, on) {
  if ((await page.$eval("#names", (box) => box.checked)) !== on) await page.click("#names");
}

// A file dropped on an element of the page.
async function Drop(page, targetId, fileName, bytes) {
  return Act(page, () => page.evaluate((id, name, content) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(content)], name));
    document.getElementById(id).dispatchEvent(
      new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, targetId, fileName, [...bytes]));
}

// Runs what a user does in the page and waits until the outcome is painted:
// how long that took, the longest main-thread task meanwhile, and the core's
// own time. `begin` is called with the page's start time; it returns once
// the action is under way.
async function Timed(page, begin) {
  await page.evaluate(() => {
    const output = document.getElementById("output");
    delete output.dataset.state;
    window.timing = new Promise((resolve) => {
      const tasks = [];
      const longTasks = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) tasks.push(entry.duration);
      });
      longTasks.observe({ type: "longtask" });
      const start = performance.now();
      const watch = new MutationObserver(() => {
        if (!output.dataset.state) return;
        watch.disconnect();
        // The frame after the change is painted before this timer runs.
        requestAnimationFrame(() => setTimeout(() => {
          const painted = performance.now() - start;
          setTimeout(() => {
            longTasks.disconnect();
            resolve({ painted, longest: Math.max(0, ...tasks), state: output.dataset.state,
              took: Number(output.dataset.took) });
          }, 200);
        }));
      });
      watch.observe(output, { attributes: true });
    });
  });
  await begin();
  return page.evaluate(() => window.timing);
}

// Puts text on the browser's clipboard, as another site would: from a page
// of its own (another host name, so another process), which is closed again.
async function ToClipboard(text) {
  const helper = await browser.newPage();
  const url = clipboardOrigin + "clipboard";
  await browser.defaultBrowserContext().overridePermissions(clipboardOrigin,
    ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  await helper.goto(url, { waitUntil: "load" });
  await helper.bringToFront();
  await helper.evaluate((value) => navigator.clipboard.writeText(value), text);
  await helper.close();
}

// The resident memory of the browser's renderer processes, in bytes.
function RendererMemory() {
  let total = 0;
  for (const pid of BrowserProcesses()) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, "latin1").includes("--type=renderer")) continue;
      total += 1024 * Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, "latin1"))[1]);
    } catch (error) {
      // gone meanwhile
    }
  }
  return total;
}

// The page as it rests: garbage collected in the page and its worker, and a
// moment for the memory freed to go back.
async function Settle(page) {
  for (const target of [page.target(), ...page.workers().map((w) => w.client)]) {
    const client = target.createCDPSession ? await target.createCDPSession() : target;
    await client.send("HeapProfiler.collectGarbage").catch(() => {});
  }
  await new Promise((resolve) => setTimeout(resolve, 1000));
}

// The listing of the benchmarks, LINES lines, as a file; with the native
// Pack's speed on it (names as the page packs by default), in bytes per second.
function BenchListing(lines, name = `bench${lines}.txt`, cpu = null) {
  const file = path.join(Scratch(), name);
  const command = [nativePack, String(lines), file, "1"];
  if (cpu !== null) command.unshift("taskset", "-c", String(cpu));
  const run = childProcess.spawnSync(command[0], command.slice(1), { timeout: 60000 });
  const match = /(\d+) bytes\/s/.exec(run.stdout.toString());
  if (run.status !== 0 || !match) throw new Error(`native_pack ${lines} failed`);
  return { file, bytes: fs.readFileSync(file), nativeRate: Number(match[1]) };
}

// Every process of the browser, by the parent links in /proc.
function BrowserProcesses() {
  const parents = new Map();
  for (const name of fs.readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch (error) {
      // gone meanwhile
    }
  }
  const found = [browser.process().pid];
  for (let i = 0; i < found.length; ++i) {
    for (const [pid, parent] of parents) if (parent === found[i]) found.push(pid);
  }
  return found;
}

// Puts every thread of the browser on `cpus` (a taskset list). The speed
// comparison runs the page and the native side on one processor, so that
// processors of different speed (this machine's are shared) do not decide it.
function PinBrowser(cpus) {
  for (const pid of BrowserProcesses()) {
    childProcess.spawnSync("taskset", ["-a", "-p", "-c", cpus, String(pid)], { stdio: "ignore" });
  }
}

// The first processor this process may run on.
function FirstProcessor() {
  const run = childProcess.spawnSync("taskset", ["-c", "-p", String(process.pid)]);
  const list = /:\s*([\d,-]+)/.exec(run.stdout.toString());
  return list ? Number(list[1].split(/[,-]/)[0]) : 0;
}

function Rate(bytesPerSecond) {
  return (bytesPerSecond / 1e6).toFixed(1) + " MB/s";
}

// What the page shows: the status, the messages, the download offered and
// the bytes behind the result (text, CR LF for each line break, and the
// boxed bytes by their value).
async function Shown(page) {
  return page.evaluate(() => {
    const result = document.getElementById("result");
    const bytes = [];
    for (const node of result.childNodes) {
      if (node.nodeType === Node.TEXT_NODE) {
        for (const character of node.data) {
          if (character === "\n") bytes.push(0x0d, 0x0a);
          else bytes.push(character.charCodeAt(0));
        }
      } else {
        bytes.push(parseInt(node.dataset.byte, 16));
      }
    }
    const download = document.getElementById("download");
    const offered = !download.closest("[hidden]") && download.hasAttribute("href");
    const part = (item, selector) => item.querySelector(selector)
      ? item.querySelector(selector).textContent : null;
    const figures = {};
    for (const row of document.querySelectorAll("#figures div")) {
      figures[row.querySelector("dt").textContent] =
        Number(row.querySelector("dd").textContent.replace(/,/g, ""));
    }
    return {
      status: document.getElementById("status").textContent,
      figures,
      note: document.getElementById("listing-source").textContent,
      warning: document.getElementById("warning").hidden ? null
        : document.getElementById("warning").textContent,
      messages: [...document.getElementById("messages").children].map((item) => ({
        line: part(item, ".line"),
        text: part(item, ".text"),
        reason: part(item, ".reason"),
        marked: part(item, "mark"),
        all: item.textContent,
        // How many lines the entry stands for: a notice none, a range its own.
        count: item.classList.contains("notice") ? 0
          : item.classList.contains("range") ? Number(item.dataset.count) : 1,
      })),
      downloadName: offered ? download.getAttribute("download") : null,
      resultShown: !document.getElementById("result-area").hidden,
      result: bytes,
    };
  });
}

// Clicks the download link and returns the file Chromium saved, with the name
// it was offered under.
async function Download(page, link = "#download") {
  const before = new Set(downloads.keys());
  if (typeof link === "string") await page.click(link);
  else await link.click();
  const deadline = Date.now() + 10000;
  for (;;) {
    const fresh = [...downloads.entries()].find(([guid, d]) => !before.has(guid) && d.done);
    if (fresh) {
      const [guid, { name }] = fresh;
      return { name, bytes: fs.readFileSync(path.join(downloadFolder, guid)) };
    }
    if (Date.now() > deadline) throw new Error("no download arrived");
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

async function Screenshot(page, origin, name) {
  await page.screenshot({ path: path.join(outputFolder, `${origin.name}-${name}.png`), fullPage: true });
}

// ---- Checks ----

class Failure extends Error {}

function Check(condition, text) {
  if (!condition) throw new Failure(text);
}

function SameBytes(actual, expected, what) {
  const a = Buffer.from(actual);
  const b = Buffer.from(expected);
  if (a.equals(b)) return;
  let at = 0;
  while (at < a.length && at < b.length && a[at] === b[at]) ++at;
  throw new Failure(`${what}: ${a.length} bytes instead of ${b.length}, first difference at ${at}`);
}

// The console's options for what the page does with the names option on or off.
const NamesOption = (names) => (names ? ["-c"] : []);

// The page's options as the console's: names -c, capitals -u, spaces kept -s.
async function ConsoleOptions(page, names) {
  const set = await page.evaluate(() => ["capitals", "spaces"].map((id) => document.getElementById(id).checked));
  return [...NamesOption(names), ...(set[0] ? ["-u"] : []), ...(set[1] ? ["-s"] : [])];
}

// An option of the page as a case wants it. Changing one converts the last
// input again: that run is waited for, so that it cannot pass for the next.
async function SetOption(page, id, on) {
  if ((await page.$eval("#" + id, (box) => box.checked)) === on) return;
  const shown = await page.$eval("#output", (e) => !["ready", "nothing"].includes(e.dataset.state));
  if (shown) await Act(page, () => page.click("#" + id));
  else await page.click("#" + id);
}

// The page packs a file: the download is NAME.bas as baspack writes it (with
// -c when the names option is on), the result NAME.out, and as many lines
// left out as the console has messages.
async function CheckPackedFile(page, origin, filePath, screenshot, names = true) {
  const name = path.basename(filePath);
  const reference = RunConsole(baspack, ["-o", ...(await ConsoleOptions(page, names))], name,
    fs.readFileSync(filePath));
  const stem = Object.keys(reference.files).find((f) => f.endsWith(".bas")).slice(0, -4);
  Check((await OpenFile(page, "listing-file", filePath)) === "packed", `${name} was not packed`);
  const shown = await Shown(page);
  Check(shown.downloadName === (shown.figures["Packed"] > 0 ? stem + ".bas" : null),
    `offered as ${shown.downloadName}`);
  SameBytes(shown.result, shown.figures["Packed"] > 0 ? reference.files[stem + ".out"] : [],
    `${stem}.out shown`);
  // Every line left out is in an entry of the first page, unless it is full.
  const covered = shown.messages.reduce((sum, m) => sum + m.count, 0);
  const entries = shown.messages.filter((m) => m.count > 0).length;
  Check(shown.figures["Left out"] === reference.messages.length &&
    (covered === reference.messages.length || entries === 200),
    `${shown.figures["Left out"]} lines left out, ${covered} in the entries shown; ` +
    `the console wrote ${reference.messages.length} messages`);
  Check(shown.figures["Bytes written"] === reference.files[stem + ".bas"].length,
    `${shown.figures["Bytes written"]} bytes written`);
  const f = shown.figures;
  Check(f["Lines read"] === f["Packed"] + f["Left out"] + f["Blank or comment lines"],
    `the counts do not add up: ${JSON.stringify(f)}`);
  if (screenshot) await Screenshot(page, origin, screenshot);
  if (f["Packed"] === 0) {
    Check(shown.downloadName === null, "a program without a line is offered");
    return shown;
  }
  const downloaded = await Download(page);
  Check(downloaded.name === stem + ".bas", `downloaded as ${downloaded.name}`);
  SameBytes(downloaded.bytes, reference.files[stem + ".bas"], `${stem}.bas downloaded`);
  return shown;
}

// The page lists a program file: the download and the result are NAME.txt as
// baslist writes it (with -c when the names option is on).
async function CheckListedFile(page, origin, filePath, screenshot, names = true) {
  const name = path.basename(filePath);
  const reference = RunConsole(baslist, await ConsoleOptions(page, names), name,
    fs.readFileSync(filePath));
  const [textName] = Object.keys(reference.files);
  Check((await OpenFile(page, "program-file", filePath)) === "listed", `${name} was not listed`);
  const shown = await Shown(page);
  Check(shown.downloadName === textName, `offered as ${shown.downloadName}, not ${textName}`);
  SameBytes(shown.result, reference.files[textName], `${textName} shown`);
  if (screenshot) await Screenshot(page, origin, screenshot);
  const downloaded = await Download(page);
  Check(downloaded.name === textName, `downloaded as ${downloaded.name}`);
  SameBytes(downloaded.bytes, reference.files[textName], `${textName} downloaded`);
}

// A file the test writes for a case.
function CaseFile(name, bytes) {
  const folder = Scratch();
  fs.writeFileSync(path.join(folder, name), bytes);
  return path.join(folder, name);
}

function ExamplePrograms() {
  const example = path.join(sourceRoot, "examples", "example.txt");
  const packed = RunConsole(baspack, [], "example.txt", fs.readFileSync(example));
  return packed.files["example.bas"];
}

const fixtures = path.join(sourceRoot, "tests", "fixtures");
const fixtureListings = fs.readdirSync(fixtures).filter((f) => f.endsWith(".txt")).sort();
const fixturePrograms = fs.readdirSync(fixtures).filter((f) => f.endsWith(".bas")).sort();

// A listing as an old file may hold it: CR, LF and CR LF line ends, bytes
// that are no UTF-8 (shown as Windows-1252 in a line left out), a line too
// long for a program line, a long file name, and text after Ctrl-Z, which is
// not part of it.
const kRawListing = Buffer.concat([
  Buffer.from("10 print \"\xe4\xdf\"\r20 goto 10\n30 rem \xff\xfe\x80\r\n\xc4rger\r\n", "latin1"),
  Buffer.from("40 print \"" + "a".repeat(300) + "\"\r\n50 end\r\n\x1a60 print\r\n", "latin1"),
]);
// A program whose string holds a colour code, CR, LF, DEL and the byte FF.
const kRawProgram = Buffer.from([0x01, 0x08, 0x0f, 0x08, 0x0a, 0x00, 0x99, 0x22, 0x1c, 0x0d,
  0x0a, 0x7f, 0xff, 0x22, 0x3b, 0x00, 0x00, 0x00]);

// Lines 2, 4 and 6 break the line-number rules (not rising, no number, out
// of range); the empty line 5 is skipped without a message; the German
// letters of line 8 are none of the Commodore 64's. (A word processor's
// quotes are read as ASCII.)
const kInvalidListing = [
  "10 print \"first\"",
  "5 print \"not rising\"",
  "20 goto 10",
  "hello there",
  "",
  "64000 end",
  "30 print \"last\"",
  "40 print \"gr\u00fc\u00df\"",
].join("\n");

// One line of each kind that is left out, with the words of its reason and
// the bytes the page marks in it (names on). Lines of 243 bytes of program
// follow until memory is full, so that the last ones pass its end.
const kFaultLines = [
  ["10 print \"ok\"", null],
  ["hello there", /^no line number$/],
  ["70000 print", /^line number 70000 out of range/, "70000"],
  ["5 print", /^line number 5 not above the line before \(column 1\)$/, "5"],
  ["20", /^nothing after the line number$/],
  ["30 print \"" + "a".repeat(260) + "\"", /^line longer than 250 bytes/],
  ["40 print \"a\0b\"", /^a zero byte/, "\u2400"],
  ["50 print \"gr\u00fc\u00df\"", /^a character .*: "\u00fc" \(column 13\)$/, "\u00fc"],
  ["60 print \"{nosuchname}\"", /^unknown control-code name: \{nosuchname\} \(column 11\)$/,
    "{nosuchname}"],
  ["70 print \"{clr\"", /^a \{ without its \}: \{clr" \(column 11\)$/, "{clr\""],
  ["80 rem " + "x".repeat(1100000), /^text line longer than 1 MiB$/],
  ...Array.from({ length: 270 }, (unused, i) => [`${100 + i} print "${"b".repeat(240)}"`, null]),
];

// A program with every byte from 01 to FF but the quote in strings, as
// baslist -c writes each by name (or by its code).
function EveryByteProgram() {
  const lines = [[0x01, 0x80], [0x80, 0x100]].map(([from, to]) => [0x99, 0x22,
    ...Array.from({ length: to - from }, (unused, i) => from + i).filter((b) => b !== 0x22), 0x22]);
  const bytes = [0x01, 0x08];
  let address = 0x0801;
  lines.forEach((body, i) => {
    address += 5 + body.length;
    bytes.push(address & 0xff, address >> 8, 10 * (i + 1), 0, ...body, 0);
  });
  return Buffer.from([...bytes, 0, 0]);
}

function PassLabel(names) {
  return names ? "with the names option (the default), as -c does" : "without names, as without -c";
}

// ---- Disk images and magazines' codes ----

// An image as cc1541 makes it: the bundled example, a SEQ file, a program
// stored for C000 and one without a line.
function CaseImage() {
  const folder = Scratch();
  fs.writeFileSync(path.join(folder, "example.bas"), ExamplePrograms());
  fs.writeFileSync(path.join(folder, "data.seq"), "hello");
  fs.writeFileSync(path.join(folder, "mc.prg"), Buffer.from([0x00, 0xc0, 0x60]));
  fs.writeFileSync(path.join(folder, "empty.prg"), Buffer.from([0x01, 0x08, 0x00, 0x00]));
  const run = childProcess.spawnSync("cc1541", ["-n", "test disk", "-i", "7x", "-f", "example",
    "-w", "example.bas", "-f", "my data", "-T", "SEQ", "-w", "data.seq", "-f", "machine", "-w",
    "mc.prg", "-f", "nothing", "-w", "empty.prg", "disk.d64"], { cwd: folder });
  if (run.status !== 0) throw new Error("cc1541 failed: " + run.stderr);
  return fs.readFileSync(path.join(folder, "disk.d64"));
}

const ConsoleLines = (text, prefix) =>
  text.split(/\r?\n/).map((line) => line.replace(/^\x07/, "")).filter((l) => l.startsWith(prefix));

// What the page shows of an image: its rows, its notes and its downloads.
async function ShownImage(page) {
  return page.evaluate(() => ({
    rows: [...document.querySelectorAll("#directory-rows tr")].map((row) =>
      [...row.children].slice(0, 3).map((cell) => cell.textContent).join(" ")),
    notes: [...document.querySelectorAll("#image-notes li")].map((item) => item.textContent),
    free: document.getElementById("blocks-free").textContent,
    links: [...document.querySelectorAll("#directory-rows a.image-download")].map((link) =>
      link.getAttribute("download")),
  }));
}

// The codes as `baspack -k` writes them at the ends of NAME.out's lines.
const kCodeAtEnd = { Angled: / <(\d{3})>$/, Remark: / :rem (\d+)$/, TableOfRef: / ([A-P]{2})$/ };
const kMagazines = [["64er", "Angled"], ["64er3", "Angled"], ["ahoy1", "TableOfRef"],
  ["ahoy2", "TableOfRef"], ["ahoy3", "TableOfRef"], ["compute", "Remark"]];

// The bundled example as baslist -k lists it, its codes printed, with one
// line's code changed and another line mistyped; a comment line and a blank
// line between, which have no code.
function ListingWithCodes(algorithm) {
  const listed = RunConsole(baslist, ["-c", "-k", algorithm], "example.bas", ExamplePrograms());
  const lines = listed.files["example.txt"].toString("latin1").split("\r\n").slice(0, 12);
  lines[2] = lines[2].replace(/<(\d{3})>$|:rem (\d+)$/, (all, a, c) => c !== undefined
    ? ":rem " + ((Number(c) + 1) % 256) : "<" + String((Number(a) + 1) % 256).padStart(3, "0") + ">");
  lines[5] = lines[5].replace(/print/, "printt");
  lines.splice(7, 0, "; a comment", "");
  return lines.join("\n");
}

const cases = [
  ["packs the bundled example", async (page, origin) => {
    const shown = await CheckPackedFile(page, origin,
      path.join(sourceRoot, "examples", "example.txt"), "packed-example");
    Check(shown.messages.length === 0, "the example has no invalid line");
  }],
  ...[true, false].map((names) => [
    `packs every fixture listing, and a file of raw bytes, ${PassLabel(names)}`, async (page, origin) => {
      if (names) Check(await page.$eval("#names", (box) => box.checked), "names are not on at first");
      await SetNames(page, names);
      for (const name of fixtureListings) {
        await CheckPackedFile(page, origin, path.join(fixtures, name),
          names && name === "keywords.txt" ? "packed-with-messages" : null, names);
      }
      const shown = await CheckPackedFile(page, origin, CaseFile("old listing.txt", kRawListing), null, names);
      Check(shown.messages.some((m) => m.text === "\u00c4rger"),
        `lines left out: ${shown.messages.map((m) => JSON.stringify(m.text)).join(", ")}`);
    }]),
  ["shows each invalid line with its line number in the source", async (page, origin) => {
    await page.type("#listing-text", kInvalidListing);
    Check((await Act(page, () => page.click("#pack"))) === "packed", "the text was not packed");
    const shown = await Shown(page);
    const reference = RunConsole(baspack, ["-o", "-c"], "program.txt", Buffer.from(kInvalidListing, "utf8"));
    Check(shown.messages.length === reference.messages.length,
      `${shown.messages.length} lines left out, the console wrote ${reference.messages.length} messages`);
    const sourceLines = kInvalidListing.split("\n");
    for (const message of shown.messages) {
      const number = Number(/^Line (\d+)$/.exec(message.line)[1]);
      Check(message.text === sourceLines[number - 1],
        `line ${number} shown as ${JSON.stringify(message.text)}`);
      Check(!message.all.includes("\x07") && !message.all.includes("#"),
        `a line left out shows the console's message: ${message.all}`);
    }
    const lines = shown.messages.map((m) => m.line);
    Check(JSON.stringify(lines) === JSON.stringify(["Line 2", "Line 4", "Line 6", "Line 8"]),
      `left out: ${lines.join(", ")}`);
    await Screenshot(page, origin, "packed-pasted-with-messages");
    const downloaded = await Download(page);
    Check(downloaded.name === "program.bas", `downloaded as ${downloaded.name}`);
    SameBytes(downloaded.bytes, reference.files["program.bas"], "program.bas downloaded");
    SameBytes(shown.result, reference.files["program.out"], "program.out shown");
  }],
  ["shows the reason for a line of each kind left out", async (page, origin) => {
    const listing = Buffer.from(kFaultLines.map(([line]) => line).join("\r\n") + "\r\n", "utf8");
    const shown = await CheckPackedFile(page, origin, CaseFile("faults.txt", listing), null);
    await Screenshot(page, origin, "reasons");
    const byLine = new Map(shown.messages.map((m) => [Number(/\d+/.exec(m.line)[0]), m]));
    kFaultLines.forEach(([line, reason, marked], i) => {
      const shownLine = byLine.get(i + 1);
      if (!reason) return;
      Check(shownLine, `line ${i + 1} (${line.slice(0, 20)}) is not shown as left out`);
      Check(reason.test(shownLine.reason), `line ${i + 1}: reason ${JSON.stringify(shownLine.reason)}`);
      Check(shownLine.marked === (marked || null),
        `line ${i + 1}: ${JSON.stringify(shownLine.marked)} marked`);
    });
    // The page's reasons are the console's: -v reports the same words.
    const report = RunConsole(baspack, ["-cv"], "faults.txt", listing).standardOutput.split("\n");
    for (const entry of report.filter((l) => l !== "")) {
      const [, line, reason] = /^faults\.txt:(\d+):(?:\d+:)? (.*)$/.exec(entry);
      const shownLine = byLine.get(Number(line));
      if (!shownLine) continue;  // beyond the first page
      Check(shownLine.reason.replace(/ \(column \d+\)$/, "") === reason,
        `line ${line}: the page says ${JSON.stringify(shownLine.reason)}, -v ${JSON.stringify(reason)}`);
    }
    const pastEnd = shown.messages.filter((m) => /^past the end of memory/.test(m.reason));
    Check(pastEnd.length > 0 && pastEnd.every((m) => Number(/\d+/.exec(m.line)[0]) > 200),
      `${pastEnd.length} lines past the end of memory`);
    Check(byLine.get(11).text.length < 500, "a line of over 1 MiB is shown whole");
  }],
  ["lists a program as baslist does", async (page, origin) => {
    await CheckListedFile(page, origin, CaseFile("example.bas", ExamplePrograms()), "listed");
  }],
  ...[true, false].map((names) => [
    `lists every fixture program, and control bytes in a string, ${PassLabel(names)}`, async (page, origin) => {
      await SetNames(page, names);
      for (const name of fixturePrograms) {
        await CheckListedFile(page, origin, path.join(fixtures, name), null, names);
      }
      await CheckListedFile(page, origin, CaseFile("colours.prg", kRawProgram), null, names);
    }]),
  ["takes a dropped file to the side it belongs to", async (page) => {
    const program = ExamplePrograms();
    const text = Buffer.from("10 print \"dropped\"\r\n20 goto 10\r\n");
    const machine = Buffer.from([0x00, 0xc0, 0xa9, 0x00, 0x60]);
    // [where, file name, bytes, the state, the file routed to the other side]
    const table = [
      ["list-section", "dropped.prg", program, "listed", false],
      ["pack-section", "dropped.prg", program, "listed", true],
      ["pack-section", "dropped.bas", program, "listed", true],
      ["pack-section", "machine.prg", machine, "refused", true],
      ["list-section", "dropped.txt", text, "packed", true],
      ["list-section", "listing.bas", text, "packed", true],
      ["pack-section", "dropped.txt", text, "packed", false],
      ["pack-section", "empty.bas", Buffer.alloc(0), "packed", false],
      ["output", "other.txt", text, "packed", false],
      ["output", "OTHER.TXT", text, "packed", false],
      ["output", "other.prg", program, "listed", false],
    ];
    for (const [where, name, bytes, state, routed] of table) {
      const what = `${name} dropped on #${where}`;
      Check((await Drop(page, where, name, bytes)) === state, `${what} was not ${state}`);
      const shown = await Shown(page);
      const stem = name.replace(/\.\w+$/, "");
      if (state !== "refused") {
        Check(shown.downloadName === (bytes.length === 0 ? null
          : stem + (state === "listed" ? ".txt" : ".bas")),
          `${what}: offered as ${shown.downloadName}`);
      }
      const note = await page.$eval("#routed", (e) => (e.hidden ? "" : e.textContent));
      Check(routed === (note !== ""), `${what}: routed note ${JSON.stringify(note)}`);
    }
  }],
  ["the console's options: capitals, spaces kept, the notes, UTF-16 refused", async (page, origin) => {
    await SetOption(page, "capitals", true);
    await CheckPackedFile(page, origin, path.join(fixtures, "capitals.txt"), null);
    await CheckListedFile(page, origin, CaseFile("caps.bas",
      RunConsole(baspack, ["-u"], "caps.txt", fs.readFileSync(path.join(fixtures, "capitals.txt")))
        .files["caps.bas"]), null);
    await SetOption(page, "capitals", false);
    await SetOption(page, "spaces", true);
    await CheckListedFile(page, origin, path.join(fixtures, "spaces.bas"), null);
    // Its download is baspack -c -s's, which is spaces.bas byte for byte
    // (ListingOptions.NamesAndSpacesKeptGiveBackEveryByte).
    const shown = await CheckPackedFile(page, origin, path.join(fixtures, "spaces.txt"), null);
    Check(shown.figures["Left out"] === 0 && shown.figures["Bytes written"] ===
      fs.readFileSync(path.join(fixtures, "spaces.bas")).length, "spaces.txt did not pack back whole");
    await SetOption(page, "spaces", false);
    // The notes, in the console's words.
    const big = Array.from({ length: 160 }, (u, i) => `${i} rem${"x".repeat(240)}`).join("\r\n");
    const console = RunConsole(baspack, [], "big.txt", big);
    const note = /NOTE: [^\r\n]*/.exec(console.standardError)[0];
    await OpenFile(page, "listing-file", CaseFile("big.txt", big));
    Check(await page.$eval("#note", (e) => (e.hidden ? "" : e.textContent)) === note,
      `the memory note is not ${note}`);
    const tail = Buffer.concat([ExamplePrograms(), Buffer.from([0xa9, 0x00, 0x60])]);
    const listedNote = /NOTE: [^\r\n]*/.exec(RunConsole(baslist, [], "tail.prg", tail).standardError)[0];
    Check((await OpenFile(page, "program-file", CaseFile("tail.prg", tail))) === "listed", "tail.prg");
    Check(await page.$eval("#note", (e) => (e.hidden ? "" : e.textContent)) === listedNote,
      `the note is not ${listedNote}`);
    // UTF-16 is refused unread, as the console refuses it.
    const wide = Buffer.from("\ufeff10 print\r\n", "utf16le");
    Check((await OpenFile(page, "listing-file", CaseFile("wide.txt", wide))) === "refused",
      "a UTF-16 listing was not refused");
    const refused = await Shown(page);
    Check(refused.downloadName === null, "a UTF-16 listing was offered for download");
    Check(refused.messages.some((m) => m.all.includes("`wide.txt` is UTF-16 text: save it as UTF-8 or ASCII!")),
      `message ${JSON.stringify(refused.messages.map((m) => m.all))}`);
    await Screenshot(page, origin, "options");
  }],
  ["marks the packed lines' warnings beside them, in the words of -v", async (page, origin) => {
    // A line too long to type, a jump to a line left out, two names that are one variable, a
    // curly quote before the jump (the column counts the file's bytes); and a line left out.
    const text = "10 abc=1:print \u201cx\u201d:goto 30\r\n20 abd=2:print \"" + "x".repeat(70) +
      "\"\r\n30 PRINT\r\n";
    const reference = RunConsole(baspack, ["-v"], "warn.txt", text);
    const expected = reference.standardOutput.split("\n")
      .map((line) => /^warn\.txt:(\d+):(\d+): warning: (.*)$/.exec(line)).filter(Boolean);
    Check(expected.length === 3, `the console warned ${expected.length} times`);
    Check((await OpenFile(page, "listing-file", CaseFile("warn.txt", text))) === "packed",
      "warn.txt was not packed");
    const shown = await page.$$eval("#line-warnings li", (items) => items.map((item) => ({
      kind: item.className,
      line: item.querySelector(".line").textContent,
      marked: item.querySelector("mark") ? item.querySelector("mark").textContent : null,
      reason: item.querySelector(".reason").textContent,
    })));
    Check(shown.length === expected.length, `${shown.length} warnings shown`);
    const kinds = ["warning no-such-line", "warning one-variable", "warning too-long"];
    const marks = ["30", "abd", "xxxxxx\""];
    expected.forEach(([, line, column, words], i) => {
      Check(shown[i].line === "Line " + line && shown[i].reason === `Warning: ${words} (column ${column})`,
        `warning ${i}: ${JSON.stringify(shown[i])}, the console's ${line}:${column}: ${words}`);
      Check(shown[i].marked === marks[i], `warning ${i} marks ${JSON.stringify(shown[i].marked)}`);
    });
    Check(shown.map((w) => w.kind).join() === kinds.join(), `kinds ${shown.map((w) => w.kind).join()}`);
    const figures = (await Shown(page)).figures;
    Check(figures["Warnings"] === 3 && figures["Left out"] === 1, JSON.stringify(figures));
    await Screenshot(page, origin, "warnings");
  }],
  ["shows the console's summary, in the words of the page's controls", async (page, origin) => {
    // Each hint as the console writes it, its option named as the page names its control.
    const cases = [
      ["caps.txt", "10 PRINT \"HI\"\r\n20 GOTO 10\r\n", [],
        [["-u reads it.", "the \u201cListing in capitals\u201d box reads it."]]],
      ["codes.txt", "10 print \"a\" <123>\r\n20 print \"b\" <045>\r\n30 end <200>\r\n", ["-c"],
        [["-k 64er checks them (-k 64er3", "the magazine's line codes 64er checks them " +
          "(the magazine's line codes 64er3"]]],
    ];
    for (const [name, text, options, words] of cases) {
      const reference = RunConsole(baspack, options, name, text);
      const expected = ConsoleLines(reference.standardError, "NOTE: ")
        .filter((line) => !line.includes("were left out")).map((line) =>
          words.reduce((shown, [console, pageWords]) => shown.replace(console, pageWords), line));
      Check(expected.length > 0, `${name}: the console wrote no hint`);
      await OpenFile(page, "listing-file", CaseFile(name, text));
      const hints = await page.$$eval("#hints .hint", (items) => items.map((p) => p.textContent));
      Check(JSON.stringify(hints) === JSON.stringify(expected),
        `${name}: the page shows ${JSON.stringify(hints)}, not ${JSON.stringify(expected)}`);
    }
    // Listed: a byte that a text editor splits, with the names box off.
    await SetNames(page, false);
    const program = Buffer.from([0x01, 0x08, 0x0c, 0x08, 0x0a, 0x00, 0x99, 0x22, 0x41, 0x0d, 0x42,
      0x22, 0x00, 0x00, 0x00]);
    Check((await OpenFile(page, "program-file", CaseFile("cr.prg", program))) === "listed", "cr.prg");
    const listedHints = await page.$$eval("#hints .hint", (items) => items.map((p) => p.textContent));
    Check(JSON.stringify(listedHints) === JSON.stringify(["NOTE: 1 line of `cr.txt` holds bytes " +
      "that a text editor splits or cuts (0x0D): \u201cControl codes by name\u201d writes them by name."]),
      `cr.prg: ${JSON.stringify(listedHints)}`);
    await SetNames(page, true);
    await Screenshot(page, origin, "hints");
  }],
  ["refuses a file stored for another address", async (page, origin) => {
    const bytes = Buffer.from([0x00, 0xc0, 0xa9, 0x00, 0x8d, 0x20, 0xd0, 0x60]);
    const reference = RunConsole(baslist, [], "machine.prg", bytes);
    Check(Object.keys(reference.files).length === 0, "baslist wrote a file");
    Check((await OpenFile(page, "program-file", CaseFile("machine.prg", bytes))) === "refused",
      "the file was not refused");
    const shown = await Shown(page);
    Check(shown.messages.length === 1, `${shown.messages.length} messages`);
    Check(shown.messages[0].all.includes("$C000") && shown.messages[0].all.includes("$0801"),
      `message ${shown.messages[0].all}`);
    Check(shown.downloadName === null && !shown.resultShown, "something was offered");
    await Screenshot(page, origin, "refused");
  }],
  ["says so when a program file is cut", async (page, origin) => {
    const whole = ExamplePrograms();
    const listed = RunConsole(baslist, ["-c"], "example.bas", whole).files["example.txt"];
    // Cut inside the fourth line: the first three are whole.
    let at = 2;
    for (let line = 0; line < 3; ++line) at = whole.readUInt16LE(at) - 0x0801 + 2;
    const cut = whole.subarray(0, at + 6);
    Check((await OpenFile(page, "program-file", CaseFile("cut.bas", cut))) === "cut", "not cut");
    const shown = await Shown(page);
    Check(shown.messages.length === 1 && /cut short/.test(shown.messages[0].all),
      `messages ${JSON.stringify(shown.messages)}`);
    const shownText = Buffer.from(shown.result).toString("latin1");
    Check(shownText.split("\r\n").length - 1 === 3, `${JSON.stringify(shownText)} is not 3 lines`);
    Check(listed.toString("latin1").startsWith(shownText), "the lines shown differ from the listing");
    await Screenshot(page, origin, "cut");
  }],
  ["handles empty inputs", async (page, origin) => {
    Check((await Act(page, () => page.click("#pack"))) === "nothing", "an empty text area was packed");
    let shown = await Shown(page);
    Check(shown.downloadName === null && shown.messages.length === 0, "something was offered");
    await Screenshot(page, origin, "empty-text");
    // An empty file is read as baspack reads it; a program without a line is not offered.
    await CheckPackedFile(page, origin, CaseFile("empty.txt", Buffer.alloc(0)), null);
    Check((await OpenFile(page, "program-file", CaseFile("empty.bas", Buffer.alloc(0)))) === "refused",
      "an empty program file was not refused");
    shown = await Shown(page);
    Check(shown.messages.length === 1 && shown.downloadName === null, "an empty file was listed");
  }],
  ["offers no program without a line, warns when most are left out, counts every line", async (page) => {
    const png = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0x49, 0x48]);
    const utf16 = Buffer.concat([Buffer.from([0xff, 0xfe]),
      Buffer.from("10 print \"hi\"\r\n20 goto 10\r\n", "utf16le")]);
    // [file, bytes, a download, the warning, lines read, packed, left out, blank or comment]
    const table = [
      ["nothing.txt", "hello\r\nthere\r\n", false, true, 2, 0, 2, 0],

      ["picture.png", png, false, true, null, 0, null, null],
      ["mostly.txt", "10 print\r\nhello\r\nthere\r\n", true, true, 3, 1, 2, 0],
      ["skipped.txt", "10 print\r\n\r\n; a comment\r\n   \r\n20 end\r\nhello\r\n", true, false, 6, 2, 1, 3],
    ];
    for (const [name, bytes, offered, warned, read, packed, left, skipped] of table) {
      // The bytes of a program offered are the console's; one not offered has none to compare.
      const file = CaseFile(name, bytes);
      Check(offered || (await OpenFile(page, "listing-file", file)) === "packed", `${name} not packed`);
      const shown = offered ? await CheckPackedFile(page, null, file, null) : await Shown(page);
      const f = shown.figures;
      Check((shown.downloadName !== null) === offered, `${name}: offered as ${shown.downloadName}`);
      Check((shown.warning !== null) === warned, `${name}: warning ${shown.warning}`);
      for (const [term, value] of [["Lines read", read], ["Packed", packed], ["Left out", left],
        ["Blank or comment lines", skipped]]) {
        Check(value === null || f[term] === value, `${name}: ${term} ${f[term]}, not ${value}`);
      }
    }
  }],
  ["groups the reasons into ranges of consecutive lines, each opening to its lines", async (page, origin) => {
    // Lines 1-4 and 6-455 have no number (line 5 between), 456-460 are each
    // left out for a reason of their own, and 461 on pass the end of memory.
    const lines = ["x", "x", "x", "x", "10 print", ...Array(450).fill("y"),
      "20", "5 print", "70000 print", "30 print \"{nosuchname}\"", "40 print \"{clr\"",
      ...Array.from({ length: 400 }, (unused, i) => `${100 + i} print "${"b".repeat(240)}"`)];
    const shown = await CheckPackedFile(page, origin,
      CaseFile("ranges.txt", lines.join("\r\n") + "\r\n"), null);
    const entries = shown.messages.filter((m) => m.count > 0);
    const heads = entries.map((m) => `${m.line} ${m.count}`);
    Check(heads[0] === "Lines 1 to 4 4" && heads[1] === "Lines 6 to 455 450" &&
      heads.slice(2, 7).every((h) => / 1$/.test(h)) && /^Lines \d+ to 860 \d+$/.test(heads[7]),
      `entries ${heads.join(", ")}`);
    Check(/^no line number$/.test(entries[1].reason) && /^past the end of memory/.test(entries[7].reason),
      `reasons ${entries[1].reason}; ${entries[7].reason}`);
    // Opened, a range shows its lines 200 at a time, each as a line left out.
    const range = "#messages > li.range:nth-child(2)";
    await page.click(range + " summary");
    const Inside = async (count) => {
      await page.waitForFunction((selector, n) => document.querySelectorAll(selector).length >= n,
        { timeout: 5000 }, range + " .range-lines > li", count);
      return page.$$eval(range + " .range-lines > li .line", (l) => l.map((e) => e.textContent));
    };
    let inside = await Inside(200);
    Check(inside.length === 200 && inside[0] === "Line 6" && inside[199] === "Line 205",
      `${inside.length} lines in the range: ${inside[0]} to ${inside[inside.length - 1]}`);
    await page.click(range + " button");
    await page.click(range + " button");
    inside = await Inside(450);
    Check(inside.length === 450 && inside[449] === "Line 455" &&
      (await page.$eval(range + " button", (b) => b.hidden)), `${inside.length} lines after More`);
    await Screenshot(page, origin, "ranges");
    // Lines left out one by one, a page of 200 at a time, the pager in place.
    const single = Array.from({ length: 250 }, (unused, i) => `${10 * i + 10} print\r\nno number`);
    await CheckPackedFile(page, origin, CaseFile("single.txt", single.join("\r\n") + "\r\n"), null);
    const pager = async () => page.$eval("#next-page", (b) => b.getBoundingClientRect().top);
    await page.$eval("#next-page", (b) => b.scrollIntoView({ block: "center" }));
    const before = await pager();
    const first = (await Shown(page)).messages;
    await page.click("#next-page");
    const second = (await Shown(page)).messages;
    Check(first.length === 200 && second.length === 50 && second[0].line === "Line 402" &&
      (await pager()) === before, `page 2: ${second.length} from ${second[0].line}, the pager from ${before} to ${await pager()}px`);
  }],
  ["reads a file again when it is chosen again, and on Pack", async (page) => {
    const file = CaseFile("edited.txt", "10 print \"first\"\r\n");
    const versions = ["10 print \"first\"\r\n", "10 print \"second\"\r\n20 goto 10\r\n"];
    for (const version of versions) {
      fs.writeFileSync(file, version);
      Check((await ChooseFile(page, "listing-file", file)) === "packed", "the file was not packed");
      const reference = RunConsole(baspack, ["-c"], "edited.txt", version);
      SameBytes((await Download(page)).bytes, reference.files["edited.bas"], "edited.bas");
      Check((await page.$eval("#listing-text", (e) => e.value)) === version.replace(/\r\n/g, "\n"),
        "the text area does not show the file as chosen");
      const shown = await Shown(page);
      Check((await page.$eval("#listing-file", (e) => e.value)) === "" &&
        shown.note.includes(`of edited.txt as read, as edited.bas`), `the note says ${shown.note}`);
    }
    // Edited once more and packed without choosing it: the new bytes, or (as
    // Chromium does for a file that changed) the advice to open it again.
    await new Promise((resolve) => setTimeout(resolve, 1100));
    fs.writeFileSync(file, "10 print \"third\"\r\n");
    const state = await Act(page, () => page.click("#pack"));
    if (state === "packed") {
      const reference = RunConsole(baspack, ["-c"], "edited.txt", "10 print \"third\"\r\n");
      SameBytes((await Download(page)).bytes, reference.files["edited.bas"], "edited.bas on Pack");
    } else {
      const shown = await Shown(page);
      Check(state === "refused" && /Open it again/.test(shown.status), `${state}: ${shown.status}`);
      // Its button opens the browser's dialog, and the same path is read anew.
      Check((await Act(page, async () => {
        const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#open-again")]);
        await chooser.accept([file]);
      })) === "packed", "Open again did not pack");
      const reference = RunConsole(baspack, ["-c"], "edited.txt", "10 print \"third\"\r\n");
      SameBytes((await Download(page)).bytes, reference.files["edited.bas"], "edited.bas opened again");
    }
  }],
  ["inserts a name from the table at the cursor, the names of baslist -c", async (page) => {
    const listed = RunConsole(baslist, ["-c"], "every.bas", EveryByteProgram()).files["every.txt"];
    const written = [...listed.toString("latin1").matchAll(/\{([^$}][^}]*)\}/g)].map((m) => m[1]);
    await page.click("#name-table summary");
    const table = await page.$$eval("#name-buttons button", (buttons) => buttons.map((b) => b.textContent));
    Check(JSON.stringify([...table].sort()) === JSON.stringify([...new Set(written)].sort()),
      `the table holds ${table.length} names, baslist -c writes ${new Set(written).size}`);
    await page.type("#listing-text", "10 print \"\"");
    await page.evaluate(() => document.getElementById("listing-text").setSelectionRange(10, 10));
    for (const name of ["clr", "CBM-A"]) {
      await page.evaluate((n) => [...document.querySelectorAll("#name-buttons button")]
        .find((b) => b.textContent === n).click(), name);
    }
    await page.keyboard.type("x");
    const text = await page.$eval("#listing-text", (e) => e.value);
    Check(text === "10 print \"{clr}{CBM-A}x\"", `the text is ${JSON.stringify(text)}`);
    Check((await Act(page, () => page.click("#pack"))) === "packed", "not packed");
    const reference = RunConsole(baspack, ["-c"], "program.txt", text);
    SameBytes((await Download(page)).bytes, reference.files["program.bas"], "program.bas");
  }],
  ["works by keyboard alone, every control labelled, the focus ring at 3:1", async (page) => {
    const unlabelled = await page.evaluate(() =>
      [...document.querySelectorAll("input, textarea, button, a, [tabindex]")]
        .filter((e) => !(e.labels && e.labels.length) && !e.textContent.trim() &&
          !e.getAttribute("aria-labelledby") && !e.getAttribute("aria-label"))
        .map((e) => e.id));
    Check(unlabelled.length === 0, `without a label: ${unlabelled.join(", ")}`);
    const TabTo = async (id) => {
      for (let i = 0; i < 15; ++i) {
        await page.keyboard.press("Tab");
        if ((await page.evaluate(() => document.activeElement.id)) === id) return;
      }
      throw new Failure(`Tab never reached #${id}`);
    };
    await TabTo("listing-text");
    await page.keyboard.type("10 print \"keys\"\n20 goto 10");
    await TabTo("pack");
    // The ring's colour against the card and the page behind it.
    const ring = await page.evaluate(() => {
      const style = getComputedStyle(document.activeElement);
      return { color: style.outlineColor, width: parseFloat(style.outlineWidth),
        page: getComputedStyle(document.body).backgroundColor };
    });
    const luminance = (css) => {
      const [r, g, b] = css.match(/\d+(\.\d+)?/g).slice(0, 3).map((v) => {
        const c = Number(v) / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = (a, b) => {
      const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (high + 0.05) / (low + 0.05);
    };
    for (const back of ["rgb(255, 255, 255)", ring.page]) {
      Check(ring.width >= 2 && contrast(ring.color, back) >= 3,
        `focus ring ${ring.width}px ${ring.color}: ${contrast(ring.color, back).toFixed(2)}:1 on ${back}`);
    }
    Check((await Act(page, () => page.keyboard.press("Enter"))) === "packed",
      "Enter on Pack did not pack");
    Check((await page.evaluate(() => document.activeElement.id)) === "summary",
      "the summary has not the focus after Pack");
    await TabTo("download");
    const reference = RunConsole(baspack, ["-c"], "program.txt", "10 print \"keys\"\n20 goto 10");
    const before = new Set(downloads.keys());
    await page.keyboard.press("Enter");
    const deadline = Date.now() + 10000;
    let fresh;
    while (!(fresh = [...downloads.entries()].find(([g, d]) => !before.has(g) && d.done))) {
      Check(Date.now() < deadline, "Enter on the link did not download");
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    SameBytes(fs.readFileSync(path.join(downloadFolder, fresh[0])), reference.files["program.bas"],
      "program.bas downloaded by keyboard");
  }],
  ["by keyboard: the names table one Tab stop moved through with arrows, Cancel back to its control", async (page) => {
    const TabTo = async (id, most = 20) => {
      for (let i = 1; i <= most; ++i) {
        await page.keyboard.press("Tab");
        if ((await page.evaluate(() => document.activeElement.id)) === id) return i;
      }
      throw new Failure(`Tab never reached #${id}`);
    };
    const Active = () => page.evaluate(() => document.activeElement.textContent);
    await TabTo("listing-text");
    await page.keyboard.type("10 print \"");
    await TabTo("listing-name");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");  // opens the table
    await page.keyboard.press("Tab");
    const start = await Active();
    await page.keyboard.press("ArrowRight");
    const second = await Active();
    await page.keyboard.press("Enter");
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("Enter");
    const rows = await page.evaluate(() => {
      const at = document.activeElement.getBoundingClientRect().top;
      return at;
    });
    await page.keyboard.press("ArrowDown");
    const below = await page.evaluate(() => document.activeElement.getBoundingClientRect().top);
    Check(below > rows && (await page.evaluate(() => document.activeElement.parentElement.id)) ===
      "name-buttons", "ArrowDown did not move to the next row of names");
    const text = await page.$eval("#listing-text", (e) => e.value);
    Check(text === `10 print "{${second}}{${start}}`, `the text is ${JSON.stringify(text)}`);
    Check((await TabTo("pack", 1)) === 1, "Pack is not the next Tab stop after the names");
    // A long Pack started from the file input, cancelled: the focus goes back
    // there, and the note names that file, not the one packed before.
    const small = CaseFile("before.txt", "10 print\r\n");
    Check((await ChooseFile(page, "listing-file", small)) === "packed", "before.txt not packed");
    const { file } = BenchListing(1500000);
    await page.focus("#listing-file");
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.keyboard.press(" ")]);
    await chooser.accept([file]);
    await page.waitForSelector("#progress-row:not([hidden])", { timeout: 10000 });
    await TabTo("cancel");
    Check((await Act(page, () => page.keyboard.press("Enter"))) === "cancelled", "not cancelled");
    const after = await page.evaluate(() => ({ focus: document.activeElement.id,
      note: document.getElementById("listing-source").textContent }));
    Check(after.focus === "listing-file" && after.note.includes("bench1500000.txt"),
      `after Cancel: the focus on #${after.focus}, the note ${after.note}`);
  }],
  ["fills in the example, copies a listed text, names a typed listing", async (page) => {
    const label = await page.evaluate(async () => {
      const area = document.getElementById("listing-text");
      return [...area.labels].map((l) => l.textContent).join(" ");
    });
    const node = await page.accessibility.snapshot({ root: await page.$("#listing-text") });
    Check(label === "BASIC listing" && node && node.name === "BASIC listing",
      `the text box is named ${JSON.stringify(node && node.name)}`);
    await page.click("#example");
    const example = fs.readFileSync(path.join(sourceRoot, "examples", "example.txt"));
    Check((await page.$eval("#listing-text", (e) => e.value)) === example.toString("latin1").replace(/\r\n/g, "\n"),
      "the text box does not hold the example");
    Check((await Act(page, () => page.click("#pack"))) === "packed", "the example not packed");
    const packed = RunConsole(baspack, ["-c"], "example.txt", example).files["example.bas"];
    const downloaded = await Download(page);
    Check(downloaded.name === "example.bas", `the example downloaded as ${downloaded.name}`);
    SameBytes(downloaded.bytes, packed, "example.bas");
    // Listed, the text is copied as baslist -c writes it (pasted back to check).
    Check((await OpenFile(page, "program-file", CaseFile("example.bas", packed))) === "listed", "not listed");
    const listed = RunConsole(baslist, ["-c"], "example.bas", packed).files["example.txt"];
    await page.click("#copy");
    await page.waitForFunction(() => document.getElementById("copy").textContent === "Copied");
    await page.$eval("#listing-text", (area) => { area.value = ""; });
    await page.focus("#listing-text");
    await page.keyboard.down("Control");
    await page.keyboard.press("v");
    await page.keyboard.up("Control");
    Check((await page.$eval("#listing-text", (e) => e.value)) ===
      listed.toString("latin1").replace(/\r\n/g, "\n"), "the copied text differs from example.txt");
    // A typed listing is named as baspack names a file of that name.
    await page.$eval("#listing-name", (field) => { field.value = ""; });
    await page.type("#listing-name", "adventure");
    Check((await Act(page, () => page.click("#pack"))) === "packed", "the typed text not packed");
    const text = await page.$eval("#listing-text", (e) => e.value);
    const named = RunConsole(baspack, ["-c"], "adventure.txt", text).files;
    const [bas] = Object.keys(named).filter((n) => n.endsWith(".bas"));
    const typed = await Download(page);
    Check(typed.name === bas, `downloaded as ${typed.name}, not ${bas}`);
    SameBytes(typed.bytes, named[bas], bas);
    // Without names, a listing holding codes as bytes has no Copy.
    await SetNames(page, false);
    await OpenFile(page, "program-file", CaseFile("colours.prg", kRawProgram));
    Check(await page.$eval("#copy", (b) => b.hidden) &&
      !(await page.$eval("#copy-note", (n) => n.hidden)), "Copy offered for bytes text cannot carry");
  }],
  ["lists every program on a disk image as baslist does, chosen or dropped", async (page, origin) => {
    const image = CaseImage();
    const reference = RunConsole(baslist, ["-c"], "disk.d64", image);
    const file = CaseFile("disk.d64", image);
    Check((await OpenFile(page, "program-file", file)) === "listed", "the image was not listed");
    let shown = await ShownImage(page);
    Check(JSON.stringify(shown.rows) === JSON.stringify(['1 "example" PRG', '1 "my data" SEQ',
      '1 "machine" PRG', '1 "nothing" PRG']) && shown.free === "660 blocks free.",
      `the directory shown: ${JSON.stringify(shown)}`);
    Check(JSON.stringify(shown.notes) ===
      JSON.stringify(ConsoleLines(reference.standardError, "NOTE: ")),
      `notes ${JSON.stringify(shown.notes)}, the console's ${reference.standardError}`);
    Check(JSON.stringify(shown.links) === JSON.stringify(Object.keys(reference.files).sort()),
      `listings offered ${shown.links}, baslist wrote ${Object.keys(reference.files)}`);
    const links = await page.$$("#directory-rows a.image-download");
    for (const link of links) {
      const downloaded = await Download(page, link);
      SameBytes(downloaded.bytes, reference.files[downloaded.name], downloaded.name);
    }
    await page.click("#directory-rows details summary");
    await Screenshot(page, origin, "disk-image");
    // Without names, dropped on the other panel: known by its content.
    await SetNames(page, false);
    const plain = RunConsole(baslist, [], "disk.d64", image);
    Check((await Drop(page, "pack-section", "disk.d64", image)) === "listed", "the drop not listed");
    const first = await page.$("#directory-rows a.image-download");
    SameBytes((await Download(page, first)).bytes, plain.files["example.txt"], "example.txt without names");
    // A directory that loops is refused in the console's words.
    const broken = Buffer.from(image);
    broken[17 * 21 * 256 + 256] = 18;
    broken[17 * 21 * 256 + 257] = 1;
    const refusal = ConsoleLines(RunConsole(baslist, [], "broken.d64", broken).standardError, "ERROR: ");
    Check((await OpenFile(page, "program-file", CaseFile("broken.d64", broken))) === "refused",
      "a broken image not refused");
    shown = await Shown(page);
    Check(refusal.length === 1 && shown.messages.length === 1 &&
      "ERROR: " + shown.messages[0].all === refusal[0],
      `shown ${JSON.stringify(shown.messages)}, the console's ${refusal}`);
  }],
  ["lists a full disk image at once", async (page) => {
    // Copies of a long program until the disk is full, as cc1541 writes them.
    const folder = Scratch();
    const { bytes } = BenchListing(1200);
    const program = RunConsole(baspack, ["-c"], "long.txt", bytes).files["long.bas"];
    fs.writeFileSync(path.join(folder, "long.bas"), program);
    const copies = Math.floor(664 / Math.ceil(program.length / 254));
    const run = childProcess.spawnSync("cc1541", [...Array.from({ length: copies },
      (unused, i) => ["-f", "long " + i, "-w", "long.bas"]).flat(), "full.d64"], { cwd: folder });
    Check(run.status === 0, "cc1541 failed");
    const image = path.join(folder, "full.d64");
    const reference = RunConsole(baslist, ["-c"], "full.d64", fs.readFileSync(image));
    const timing = await Timed(page, async () => (await page.$("#program-file")).uploadFile(image));
    Check(timing.state === "listed", `the image was ${timing.state}`);
    const shown = await ShownImage(page);
    Check(shown.links.length === copies && Object.keys(reference.files).length === copies,
      `${shown.links.length} listings offered, baslist wrote ${Object.keys(reference.files).length}`);
    const last = (await page.$$("#directory-rows a.image-download")).pop();
    const downloaded = await Download(page, last);
    SameBytes(downloaded.bytes, reference.files[downloaded.name], downloaded.name);
    const figures = `${copies} programs of ${program.length} bytes listed and painted after ` +
      `${timing.painted.toFixed(0)} ms, longest task ${timing.longest.toFixed(0)} ms, ` +
      `the core's listing ${timing.took.toFixed(0)} ms`;
    Check(timing.painted <= 1000 && timing.longest <= 200, figures);
    return figures;
  }],
  ["offers a packed program on a new disk image, as baspack -d makes one", async (page) => {
    const example = path.join(sourceRoot, "examples", "example.txt");
    const reference = RunConsole(baspack, ["-c", "-d", "example.d64"], "example.txt",
      fs.readFileSync(example));
    Check((await OpenFile(page, "listing-file", example)) === "packed", "not packed");
    const downloaded = await Download(page, "#download-image");
    Check(downloaded.name === "example.d64", `offered as ${downloaded.name}`);
    SameBytes(downloaded.bytes, reference.files["example.d64"], "example.d64");
  }],
  ["shows each line's magazine code as it is typed, and packs with the codes checked", async (page, origin) => {
    for (const [algorithm, form] of kMagazines) {
      const text = ListingWithCodes(algorithm);
      const reference = RunConsole(baspack, ["-o", "-c", "-k", algorithm], "program.txt", text);
      const expected = reference.files["program.out"].toString("latin1").split("\r\n")
        .filter((line) => line !== "").map((line) => kCodeAtEnd[form].exec(line)[1]);
      const checkLines = ConsoleLines(reference.standardError, "CHECK: ");
      await page.select("#magazine", String(kMagazines.findIndex(([a]) => a === algorithm) + 1));
      await page.$eval("#listing-text", (area, value) => {
        area.value = value;
        area.dispatchEvent(new Event("input"));
      }, text);
      await page.waitForFunction((count) =>
        document.querySelectorAll("#code-rows .code[data-line]").length === count, { timeout: 5000 },
      expected.length);
      const shown = await page.evaluate(() => ({
        codes: [...document.querySelectorAll("#code-rows .code[data-line]")].map((row) =>
          ({ line: Number(row.dataset.line), code: row.textContent, check: row.title || null })),
        checks: [...document.querySelectorAll("#code-checks li")].map((item) => item.textContent),
      }));
      Check(JSON.stringify(shown.codes.map((c) => c.code)) === JSON.stringify(expected),
        `${algorithm}: codes ${shown.codes.map((c) => c.code)}, baspack's ${expected}`);
      Check(JSON.stringify(shown.checks) === JSON.stringify(checkLines) &&
        JSON.stringify(shown.codes.filter((c) => c.check).map((c) => c.check)) ===
          JSON.stringify(checkLines.filter((l) => /^CHECK: line/.test(l))),
        `${algorithm}: marked ${JSON.stringify(shown)}, the console's ${checkLines}`);
      if (form !== "TableOfRef") {
        Check(shown.codes.filter((c) => c.check).map((c) => c.line).join() === "3,6",
          `${algorithm}: the lines marked are ${shown.codes.filter((c) => c.check).map((c) => c.line)}`);
      }
      // Packed, the program and NAME.out are baspack -k's, with its CHECK lines.
      Check((await Act(page, () => page.click("#pack"))) === "packed", `${algorithm}: not packed`);
      const packed = await Shown(page);
      SameBytes(packed.result, reference.files["program.out"], `${algorithm}: program.out`);
      SameBytes((await Download(page)).bytes, reference.files["program.bas"], `${algorithm}: program.bas`);
      const summaryChecks = await page.$$eval("#checks li", (items) => items.map((i) => i.textContent));
      Check(JSON.stringify(summaryChecks) === JSON.stringify(checkLines),
        `${algorithm}: after Pack ${summaryChecks}`);
      if (algorithm === "64er") await Screenshot(page, origin, "line-codes");
    }
  }],
  ["keeps typing responsive with the codes of a 5,000-line listing", async (page) => {
    const { bytes } = BenchListing(5000);
    await page.select("#magazine", "1");
    await page.$eval("#listing-text", (area, value) => {
      area.value = value;
      area.dispatchEvent(new Event("input"));
    }, bytes.toString("latin1"));
    await page.waitForSelector("#code-rows .code[data-line]", { timeout: 10000 });
    await page.evaluate(() => {
      window.longest = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longest = Math.max(window.longest, entry.duration);
      }).observe({ type: "longtask" });
    });
    await page.focus("#listing-text");
    await page.evaluate(() => document.getElementById("listing-text").setSelectionRange(3, 3));
    const start = Date.now();
    await page.keyboard.type("1234567890", { delay: 30 });
    // The codes follow the typing: at last they are the whole text's.
    await page.waitForFunction(() => document.getElementById("codes").dataset.bytes ===
      String(document.getElementById("listing-text").value.length), { timeout: 5000 });
    const settled = Date.now() - start;
    const longest = await page.evaluate(() => window.longest);
    Check(longest <= 100, `a task of ${longest.toFixed(0)} ms while typing`);
    return `10 keys typed, longest task ${longest.toFixed(0)} ms, codes settled ${settled} ms after the first key`;
  }],
  ["says so without JavaScript", async (page, origin) => {
    await page.setJavaScriptEnabled(false);
    await page.reload({ waitUntil: "load" });
    const shown = await page.evaluate(() => ({
      noscript: document.querySelector(".noscript") ? document.querySelector(".noscript").innerText : "",
      status: document.getElementById("status").offsetParent !== null,
    }));
    Check(/JavaScript/.test(shown.noscript) && !shown.status,
      `without JavaScript: ${JSON.stringify(shown)}`);
    await Screenshot(page, origin, "no-javascript");
  }],
  ["reads well at 320 pixels wide", async (page, origin) => {
    await page.setViewport({ width: 320, height: 800 });
    await OpenFile(page, "listing-file", path.join(fixtures, "keywords.txt"));
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    Check(width <= 320, `the page is ${width} pixels wide`);
    await Screenshot(page, origin, "narrow");
  }],
  ["packs a pasted 100,000-line listing as a pasted file, without holding up the page", async (page, origin) => {
    const { bytes } = BenchListing(100000);
    const text = bytes.toString("latin1");
    await ToClipboard(text);
    await page.bringToFront();
    await page.focus("#listing-text");
    await Settle(page);
    const Paste = () => page.keyboard.down("Control").then(() => page.keyboard.press("v"))
      .then(() => page.keyboard.up("Control"));
    const empty = RendererMemory();
    const timing = await Timed(page, Paste);
    Check(timing.state === "packed", `the paste was ${timing.state}`);
    await Settle(page);
    const first = RendererMemory() - empty;
    // The first Pack of a page also makes what lasts for every later one (the
    // converter's optimised code): what a paste holds is what a second one adds.
    await page.click("#pasted-clear");
    await Act(page, () => page.click("#pack"));
    await page.focus("#listing-text");
    await Settle(page);
    const cleared = RendererMemory();
    Check((await Act(page, Paste)) === "packed", "the second paste was not packed");
    await Settle(page);
    const grown = RendererMemory() - cleared;
    const shown = await Shown(page);
    const pasted = await page.evaluate(() => ({
      label: document.getElementById("pasted").hidden ? null
        : document.getElementById("pasted-label").textContent,
      box: document.getElementById("listing-text").value.length,
    }));
    Check(pasted.label === "pasted listing, 100,000 lines" && pasted.box === 0,
      `shown as ${JSON.stringify(pasted.label)}, ${pasted.box} characters in the text box`);
    const reference = RunConsole(baspack, ["-o", "-c"], "program.txt", text);
    SameBytes((await Download(page)).bytes, reference.files["program.bas"], "program.bas");
    const f = shown.figures;
    Check(f["Lines read"] === 100000 && f["Packed"] + f["Left out"] === 100000 &&
      f["Left out"] === reference.messages.length, `figures ${JSON.stringify(f)}`);
    // A long result laid out around the view, each line one line high.
    const lines = await page.$eval("#result", (pre) => ({
      height: pre.getBoundingClientRect().height,
      line: parseFloat(getComputedStyle(pre).lineHeight),
      count: pre.textContent.split("\n").length - 1,
    }));
    Check(Math.abs(lines.height - lines.count * lines.line) < 1,
      `${lines.count} lines ${lines.height}px high, not ${lines.line}px each`);
    const out = reference.files["program.out"];
    Check(out.subarray(0, shown.result.length).equals(Buffer.from(shown.result)),
      "the top of program.out is not shown");
    await page.$eval("#result-view", (box) => { box.scrollTop = box.scrollHeight; });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    const end = Buffer.from((await Shown(page)).result);
    Check(end.length > 0 && end.length < out.length && out.subarray(out.length - end.length).equals(end),
      "scrolled to its end, the end of program.out is not shown");
    await Screenshot(page, origin, "pasted-100000-lines");
    const MB = (n) => (n / 1e6).toFixed(1) + " MB";
    const figures = `painted ${timing.painted.toFixed(0)} ms after the paste, longest task ` +
      `${timing.longest.toFixed(0)} ms; ${MB(bytes.length)} pasted hold ${MB(grown)} ` +
      `(${MB(first)} above the empty page for the page's first Pack)`;
    Check(timing.painted <= 2000 && timing.longest <= 200 && grown <= 3 * bytes.length, figures);
    // Cleared, the text box is packed again.
    await page.click("#pasted-clear");
    Check(await page.$eval("#pasted", (e) => e.hidden), "the pasted listing is still shown");
    await page.type("#listing-text", "10 print \"typed\"");
    Check((await Act(page, () => page.click("#pack"))) === "packed" &&
      (await Shown(page)).figures["Lines read"] === 1, "after Clear the typed text is not packed");
    return figures;
  }],
  ["counts a pasted listing's lines as the packer reads them, up to a Ctrl-Z", async (page) => {
    // Lines ended by CR LF, LF and a CR alone, most of them comments (a
    // program of 15,000 such lines would not load); the text ends at the
    // Ctrl-Z, which a line without its end stands before; what follows is no
    // line.
    const ends = ["\r\n", "\n", "\r"];
    const lines = Array.from({ length: 15000 }, (unused, i) =>
      (i % 10 === 0 ? `${i + 1} print "line ${i + 1}"` : `; comment ${i + 1} of the listing`) +
      (i + 1 < 15000 ? ends[i % 3] : ""));
    const after = Array.from({ length: 5000 }, (unused, i) => `${i + 1} rem after the end\r\n`);
    const text = lines.join("") + "\x1a" + after.join("");
    Check(Buffer.byteLength(text) > 256 * 1024, "the paste is short enough for the text box");
    await ToClipboard(text);
    await page.bringToFront();
    await page.focus("#listing-text");
    const Paste = () => page.keyboard.down("Control").then(() => page.keyboard.press("v"))
      .then(() => page.keyboard.up("Control"));
    Check((await Act(page, Paste)) === "packed", "the paste was not packed");
    const label = await page.$eval("#pasted-label", (e) => e.textContent);
    Check(label === "pasted listing, 15,000 lines", `shown as ${JSON.stringify(label)}`);
    const shown = await Shown(page);
    const f = shown.figures;
    Check(f["Lines read"] === 15000 && f["Packed"] === 1500 && f["Left out"] === 0 &&
      f["Blank or comment lines"] === 13500, `figures ${JSON.stringify(f)}`);
    const reference = RunConsole(baspack, [], "program.txt", text);
    SameBytes((await Download(page)).bytes, reference.files["program.bas"], "program.bas");
    await page.click("#pasted-clear");
  }],
  ["names the program file after the name typed, its extension typed or not", async (page) => {
    // [the name typed, the program file offered]: the listing is NAME.txt.
    const table = [
      ["game", "game.bas"],
      ["Game.BAS", "Game.bas"],
      ["  tape.bas.bas ", "tape.bas"],
      ["a.long.name", "a.bas"],
      ["", "program.bas"],
    ];
    await page.$eval("#listing-text", (area) => {
      area.value = "10 print \"named\"";
      area.dispatchEvent(new Event("input"));
    });
    for (const [typed, offered] of table) {
      await page.$eval("#listing-name", (field, value) => { field.value = value; }, typed);
      Check((await Act(page, () => page.click("#pack"))) === "packed", `${typed}: not packed`);
      const shown = await Shown(page);
      Check(shown.downloadName === offered, `${JSON.stringify(typed)}: offered as ${shown.downloadName}`);
    }
  }],
  ["packs a 64,000-line file fast, at a third of the native speed or better", async (page) => {
    const { file, bytes } = BenchListing(64000);
    await Settle(page);
    const empty = RendererMemory();
    const timing = await Timed(page, async () => (await page.$("#listing-file")).uploadFile(file));
    Check(timing.state === "packed", `the file was ${timing.state}`);
    await Settle(page);
    const grown = RendererMemory() - empty;
    Check(timing.painted <= 1000 && timing.longest <= 200,
      `painted after ${timing.painted.toFixed(0)} ms, longest task ${timing.longest.toFixed(0)} ms`);
    // Alternating rounds, as bench/whole_program.sh times the programs: each
    // round takes the native Pack (its best of five) and then the page's once,
    // and the median of the rounds' ratios decides, so that a slow moment of
    // a shared machine falls on one round rather than on the verdict.
    // The browser compiles the core quickly first and well only after some
    // runs: the rounds time what later Packs get, once two Packs in a row
    // take about as long (at most ten tries).
    const took = async () => {
      await Act(page, () => page.click("#pack"));
      return Number(await page.$eval("#output", (e) => e.dataset.took));
    };
    for (let warmUp = 0, last = await took(), now = await took();
         warmUp < 10 && Math.abs(now - last) > 0.1 * last; ++warmUp) {
      last = now;
      now = await took();
    }
    const rounds = [];
    const cpu = FirstProcessor();
    PinBrowser(String(cpu));
    try {
      for (let round = 0; round < 5; ++round) {
        // The same listing in a file of its own: the page's file stays untouched.
        const native = BenchListing(64000, "native64000.txt", cpu).nativeRate;
        rounds.push({ pageRate: bytes.length / ((await took()) / 1000), nativeRate: native });
      }
    } finally {
      PinBrowser(childProcess.spawnSync("sh", ["-c", "taskset -c -p $$ | sed 's/.*: //'"])
        .stdout.toString().trim());
    }
    rounds.sort((a, b) => a.pageRate / a.nativeRate - b.pageRate / b.nativeRate);
    const { pageRate, nativeRate: nativeThen } = rounds[Math.floor(rounds.length / 2)];
    Check(pageRate * 3 >= nativeThen,
      `the page packs at ${Rate(pageRate)}, native ${Rate(nativeThen)} (the median round)`);
    return `painted after ${timing.painted.toFixed(0)} ms, longest task ${timing.longest.toFixed(0)} ms, ` +
      `${(grown / 1e6).toFixed(1)} MB above the empty page for ${(bytes.length / 1e6).toFixed(1)} MB; ` +
      `Pack in the page ${Rate(pageRate)}, native ${Rate(nativeThen)} (median of 5 rounds)`;
  }],
  ...[[1280, 800], [375, 667]].map(([width, height]) => [
    `shows the download in the first screen after 5,000 lines at ${width}x${height}`, async (page, origin) => {
      await page.setViewport({ width, height });
      const { file } = BenchListing(5000);
      Check((await OpenFile(page, "listing-file", file)) === "packed", "not packed");
      const place = () => page.$eval("#download", (link) => {
        const box = link.getBoundingClientRect();
        return { top: box.top, bottom: box.bottom, left: box.left, height: window.innerHeight,
          focused: document.activeElement.id };
      });
      const first = await place();
      Check(first.top >= 0 && first.bottom <= first.height, `the download is at ${first.top}px`);
      Check(first.focused === "summary", `${first.focused} has the focus, not the summary`);
      Check(await page.$eval("#cancel", (button) => button.offsetParent === null),
        "Cancel is still shown");
      await new Promise((resolve) => setTimeout(resolve, 500));
      const later = await place();
      Check(later.top === first.top && later.left === first.left, "the download moved");
      await Screenshot(page, origin, `download-${width}`);
    }]),
  ["shows progress for a long conversion, and cancels it", async (page) => {
    // 1.5 million lines, some 60 MB: long enough for the bar in any build.
    const { file } = BenchListing(1500000);
    await (await page.$("#listing-file")).uploadFile(file);
    await page.waitForSelector("#progress-row:not([hidden])", { timeout: 10000 });
    await page.waitForFunction(() => document.getElementById("progress").value > 0, { timeout: 10000 });
    Check(!(await page.$eval("#output", (e) => "state" in e.dataset)), "finished before Cancel");
    Check((await Act(page, () => page.click("#cancel"))) === "cancelled", "not cancelled");
    Check(await page.$eval("#download-row", (e) => e.hidden), "a download is offered");
    await page.$eval("#listing-text", (area) => {
      area.value = "10 print \"after\"";
      area.dispatchEvent(new Event("input"));
    });
    Check((await Act(page, () => page.click("#pack"))) === "packed", "Pack after Cancel failed");
  }],
];

// ---- The run ----

async function Main() {
  fs.mkdirSync(outputFolder, { recursive: true });
  fs.mkdirSync(downloadFolder);
  let passed = 0;
  let failed = 0;
  const Report = (ok, name, detail) => {
    if (ok) ++passed;
    else ++failed;
    console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
  };

  const size = fs.readdirSync(pageFolder).reduce((sum, f) => sum + fs.statSync(path.join(pageFolder, f)).size, 0);
  Report(size <= kPageSizeLimit && fs.existsSync(path.join(pageFolder, "index.html")),
    `the page folder holds index.html and ${size} bytes in all (at most ${kPageSizeLimit})`);

  const server = childProcess.spawn("python3",
    ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", pageFolder],
    { stdio: ["ignore", "pipe", "ignore"] });
  const port = await new Promise((resolve, reject) => {
    let text = "";
    server.stdout.on("data", (data) => {
      text += data;
      const match = /port (\d+)/.exec(text);
      if (match) resolve(match[1]);
    });
    server.on("exit", () => reject(new Error("the HTTP server did not start")));
  });

  // A fresh profile (puppeteer makes one) and nothing running in the background.
  browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync",
      ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])],
  });
  session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior",
    { behavior: "allowAndName", downloadPath: downloadFolder, eventsEnabled: true });
  session.on("Browser.downloadWillBegin", (e) => downloads.set(e.guid, { name: e.suggestedFilename, done: false }));
  session.on("Browser.downloadProgress", (e) => {
    if (e.state === "completed" && downloads.has(e.guid)) downloads.get(e.guid).done = true;
  });

  clipboardOrigin = `http://localhost:${port}/`;
  const origins = [
    { name: "http", url: `http://127.0.0.1:${port}/` },
    { name: "file", url: "file://" + pageFolder + "/" },
  ];
  try {
    // PAGE_TEST_ONLY=regex runs only the cases whose name matches.
    const only = process.env.PAGE_TEST_ONLY ? new RegExp(process.env.PAGE_TEST_ONLY) : null;
    for (const origin of origins) {
      for (const [name, run] of cases.filter(([n]) => !only || only.test(n))) {
        const page = await OpenPage(origin);
        try {
          const detail = await run(page, origin);
          Check(page.errors.length === 0, `script errors: ${page.errors.join("; ")}`);
          Check(page.outsideRequests.length === 0, `outside requests: ${page.outsideRequests.join(", ")}`);
          Report(true, `${origin.name}: ${name}`, detail);
        } catch (error) {
          Report(false, `${origin.name}: ${name}`, error instanceof Failure ? error.message : error.stack);
          await Screenshot(page, origin, "failed-" + name.replace(/\W+/g, "-")).catch(() => {});
        }
        await page.close();
      }
    }
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(scratchRoot, { recursive: true, force: true });
  }
  console.log(`screenshots in ${outputFolder}`);
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

Main().then((status) => process.exit(status), (error) => {
  console.error(error);
  console.log("0 passed, 1 failed");
  process.exit(1);
});
