// Browser tests of the web page: headless Chromium driven by puppeteer-core,
// the page served over HTTP and opened from disk. Every download is compared
// byte for byte with what the console programs write for the same input.
// Usage: node page_test.js PAGE_FOLDER BUILD_FOLDER OUTPUT_FOLDER
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [pageFolder, buildFolder, outputFolder] = process.argv.slice(2).map((p) => path.resolve(p));
const sourceRoot = path.resolve(__dirname, "..", "..");
const baspack = path.join(buildFolder, "baspack", "baspack");
const baslist = path.join(buildFolder, "baslist", "baslist");
const kPageSizeLimit = 400 * 1024;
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
  });
  if (run.status !== 0) {
    throw new Error(`${path.basename(program)} ${inputName} ended with ${run.status}`);
  }
  const files = {};
  for (const name of fs.readdirSync(folder)) {
    if (name !== inputName) files[name] = fs.readFileSync(path.join(folder, name));
  }
  return { files, messages: [...run.stderr.toString("latin1").matchAll(kInvalidLine)].map((m) => m[1]) };
}

// ---- Driving the page ----

let browser;
let session;
const downloads = new Map();  // guid -> { name, done }
const downloadFolder = path.join(scratchRoot, "downloads");

async function OpenPage(origin, width = 1000) {
  const page = await browser.newPage();
  await page.setViewport({ width, height: 900 });
  page.outsideRequests = [];
  page.errors = [];
  page.on("request", (request) => {
    const url = request.url();
    const local = url.startsWith(origin.url) || /^(data|blob):/.test(url);
    if (!local) page.outsideRequests.push(url);
  });
  page.on("pageerror", (error) => page.errors.push(error.message));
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
    return {
      status: document.getElementById("status").textContent,
      messages: [...document.getElementById("messages").children].map((item) => ({
        line: item.querySelector(".line") ? item.querySelector(".line").textContent : null,
        text: item.querySelector(".text") ? item.querySelector(".text").textContent : null,
        message: item.querySelector(".message") ? item.querySelector(".message").textContent : null,
        all: item.textContent,
      })),
      downloadName: offered ? download.getAttribute("download") : null,
      resultShown: !document.getElementById("result-area").hidden,
      result: bytes,
    };
  });
}

// Clicks the download link and returns the file Chromium saved, with the name
// it was offered under.
async function Download(page) {
  const before = new Set(downloads.keys());
  await page.click("#download");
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

// The page packs a file: the download is NAME.bas as baspack writes it, the
// result NAME.out, and the messages those the console shows, in order.
async function CheckPackedFile(page, origin, filePath, screenshot) {
  const name = path.basename(filePath);
  const reference = RunConsole(baspack, ["-o"], name, fs.readFileSync(filePath));
  const stem = Object.keys(reference.files).find((f) => f.endsWith(".bas")).slice(0, -4);
  Check((await OpenFile(page, "listing-file", filePath)) === "packed", `${name} was not packed`);
  const shown = await Shown(page);
  Check(shown.downloadName === stem + ".bas", `offered as ${shown.downloadName}`);
  SameBytes(shown.result, reference.files[stem + ".out"], `${stem}.out shown`);
  Check(JSON.stringify(shown.messages.map((m) => m.message)) === JSON.stringify(reference.messages),
    `messages ${JSON.stringify(shown.messages.map((m) => m.message))}, ` +
    `the console wrote ${JSON.stringify(reference.messages)}`);
  if (screenshot) await Screenshot(page, origin, screenshot);
  const downloaded = await Download(page);
  Check(downloaded.name === stem + ".bas", `downloaded as ${downloaded.name}`);
  SameBytes(downloaded.bytes, reference.files[stem + ".bas"], `${stem}.bas downloaded`);
  return shown;
}

// The page lists a program file: the download and the result are NAME.txt as
// baslist writes it.
async function CheckListedFile(page, origin, filePath, screenshot) {
  const name = path.basename(filePath);
  const reference = RunConsole(baslist, [], name, fs.readFileSync(filePath));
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
// that are no UTF-8, a line too long for a program line, a long file name,
// and text after Ctrl-Z, which is not part of it.
const kRawListing = Buffer.concat([
  Buffer.from("10 print \"\xe4\xdf\"\r20 goto 10\n30 rem \xff\xfe\x80\r\n", "latin1"),
  Buffer.from("40 print \"" + "a".repeat(300) + "\"\r\n50 end\r\n\x1a60 print\r\n", "latin1"),
]);
// A program whose string holds a colour code, CR, LF, DEL and the byte FF.
const kRawProgram = Buffer.from([0x01, 0x08, 0x0f, 0x08, 0x0a, 0x00, 0x99, 0x22, 0x1c, 0x0d,
  0x0a, 0x7f, 0xff, 0x22, 0x3b, 0x00, 0x00, 0x00]);

// Lines 2, 4 and 6 break the line-number rules (not rising, no number, out
// of range); the empty line 5 is skipped without a message; the quotes typed
// by a word processor on line 8 are not BASIC's.
const kInvalidListing = [
  "10 print \"first\"",
  "5 print \"not rising\"",
  "20 goto 10",
  "hello there",
  "",
  "64000 end",
  "30 print \"last\"",
  "40 print \u201chi\u201d",
].join("\n");

const cases = [
  ["packs the bundled example", async (page, origin) => {
    const shown = await CheckPackedFile(page, origin,
      path.join(sourceRoot, "examples", "example.txt"), "packed-example");
    Check(shown.messages.length === 0, "the example has no invalid line");
  }],
  ["packs every fixture listing, and a file of raw bytes, as baspack does", async (page, origin) => {
    for (const name of fixtureListings) {
      await CheckPackedFile(page, origin, path.join(fixtures, name),
        name === "keywords.txt" ? "packed-with-messages" : null);
    }
    await CheckPackedFile(page, origin, CaseFile("old listing.txt", kRawListing), null);
  }],
  ["shows each invalid line with its line number in the source", async (page, origin) => {
    await page.type("#listing-text", kInvalidListing);
    Check((await Act(page, () => page.click("#pack"))) === "packed", "the text was not packed");
    const shown = await Shown(page);
    const reference = RunConsole(baspack, ["-o"], "program.txt", Buffer.from(kInvalidListing, "utf8"));
    Check(JSON.stringify(shown.messages.map((m) => m.message)) === JSON.stringify(reference.messages),
      `messages ${JSON.stringify(shown.messages.map((m) => m.message))}, ` +
      `the console wrote ${JSON.stringify(reference.messages)}`);
    const sourceLines = kInvalidListing.split("\n");
    for (const message of shown.messages) {
      const number = Number(/^Line (\d+)$/.exec(message.line)[1]);
      Check(message.text === sourceLines[number - 1],
        `line ${number} shown as ${JSON.stringify(message.text)}`);
      Check(!message.all.includes("\x07"), "a message holds the bell");
    }
    const lines = shown.messages.map((m) => m.line);
    for (const expected of ["Line 2", "Line 4", "Line 6"]) {
      Check(lines.includes(expected), `${expected} is not among ${lines.join(", ")}`);
    }
    Check(!lines.includes("Line 5"), "the empty line was reported");
    Check(shown.messages[0].message === "ERROR: invalid line or line number out of range #1",
      `first message ${shown.messages[0].message}`);
    await Screenshot(page, origin, "packed-pasted-with-messages");
    const downloaded = await Download(page);
    Check(downloaded.name === "program.bas", `downloaded as ${downloaded.name}`);
    SameBytes(downloaded.bytes, reference.files["program.bas"], "program.bas downloaded");
    SameBytes(shown.result, reference.files["program.out"], "program.out shown");
  }],
  ["lists a program as baslist does", async (page, origin) => {
    await CheckListedFile(page, origin, CaseFile("example.bas", ExamplePrograms()), "listed");
  }],
  ["lists every fixture program, and control bytes in a string, as baslist does", async (page, origin) => {
    for (const name of fixturePrograms) {
      await CheckListedFile(page, origin, path.join(fixtures, name), null);
    }
    await CheckListedFile(page, origin, CaseFile("colours.prg", kRawProgram), null);
  }],
  ["lists a program dropped on the panel", async (page) => {
    const bytes = [...ExamplePrograms()];
    const state = await Act(page, () => page.evaluate((content) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(content)], "dropped.prg"));
      const panel = document.getElementById("list-section");
      panel.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, bytes));
    Check(state === "listed", "the dropped file was not listed");
    const shown = await Shown(page);
    Check(shown.downloadName === "dropped.txt", `offered as ${shown.downloadName}`);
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
    const listed = RunConsole(baslist, [], "example.bas", whole).files["example.txt"];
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
    // An empty file packs as baspack packs it: a program without lines.
    await CheckPackedFile(page, origin, CaseFile("empty.txt", Buffer.alloc(0)), null);
    Check((await OpenFile(page, "program-file", CaseFile("empty.bas", Buffer.alloc(0)))) === "refused",
      "an empty program file was not refused");
    shown = await Shown(page);
    Check(shown.messages.length === 1 && shown.downloadName === null, "an empty file was listed");
  }],
  ["works by keyboard alone, every control labelled", async (page) => {
    const unlabelled = await page.evaluate(() =>
      [...document.querySelectorAll("input, textarea, button, a, pre[tabindex]")]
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
    Check((await Act(page, () => page.keyboard.press("Enter"))) === "packed",
      "Enter on Pack did not pack");
    await TabTo("download");
    const reference = RunConsole(baspack, [], "program.txt", "10 print \"keys\"\n20 goto 10");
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
  ["reads well at 320 pixels wide", async (page, origin) => {
    await page.setViewport({ width: 320, height: 800 });
    await OpenFile(page, "listing-file", path.join(fixtures, "keywords.txt"));
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    Check(width <= 320, `the page is ${width} pixels wide`);
    await Screenshot(page, origin, "narrow");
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

  browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
  session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior",
    { behavior: "allowAndName", downloadPath: downloadFolder, eventsEnabled: true });
  session.on("Browser.downloadWillBegin", (e) => downloads.set(e.guid, { name: e.suggestedFilename, done: false }));
  session.on("Browser.downloadProgress", (e) => {
    if (e.state === "completed" && downloads.has(e.guid)) downloads.get(e.guid).done = true;
  });

  const origins = [
    { name: "http", url: `http://127.0.0.1:${port}/` },
    { name: "file", url: "file://" + pageFolder + "/" },
  ];
  try {
    for (const origin of origins) {
      for (const [name, run] of cases) {
        const page = await OpenPage(origin);
        try {
          await run(page, origin);
          Check(page.errors.length === 0, `script errors: ${page.errors.join("; ")}`);
          Check(page.outsideRequests.length === 0, `outside requests: ${page.outsideRequests.join(", ")}`);
          Report(true, `${origin.name}: ${name}`);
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
