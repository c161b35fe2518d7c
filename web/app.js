// The page: reads files as bytes, hands them to the core compiled to
// WebAssembly, which runs in a worker, and shows what it gave. A classic
// script (no module), so that the page also works when opened from disk.
"use strict";

(function () {
  // ---- The converter: the core in a worker ----

  // Whether bytes are UTF-8, which decides how a listing's lines are shown;
  // the page and the worker (given its source) both use it.
  function IsUtf8(bytes) {
    try {
      new TextDecoder("utf-8", { fatal: true }).decode(bytes);
      return true;
    } catch (error) {
      return false;
    }
  }

  function DecodeBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The worker's script, which the page holds as text (web/worker.js).
  const kWorkerSource = document.getElementById("worker-source").textContent;

  // An input of this size leaves no memory behind in the worker.
  const kLargeInput = 1 << 20;

  class Cancelled extends Error {}
  // A file the browser cannot read (any more): said on the page, no fault of it.
  class Unreadable extends Error {}

  // One worker, one job at a time. Cancel ends the worker (a conversion in
  // the middle of a piece cannot be stopped otherwise) and starts a new one.
  // The line codes have a worker of their own, so that typing never waits
  // for a conversion, nor a conversion for the codes.
  const NewConverter = () => ({
    module: null,
    url: null,
    worker: null,
    job: null,
    count: 0,
    Start(module) {
      this.module = module;
      this.url = URL.createObjectURL(new Blob(
        ["\"use strict\";\n" + IsUtf8.toString() + "\n" + kWorkerSource],
        { type: "text/javascript" }));
      this.Spawn();
    },
    Spawn() {
      this.worker = new Worker(this.url);
      this.worker.onmessage = (event) => {
        const answer = event.data;
        const job = this.job;
        if (!job || answer.id !== job.id) return;
        if ("progress" in answer) {
          job.progress(answer.progress);
          return;
        }
        this.job = null;
        // After a long input the worker goes, and with it the memory its
        // conversion took (a module's memory never shrinks), rather than
        // whenever its garbage is collected.
        if (job.large) this.Restart();
        if (answer.failure !== undefined) job.reject(new Error(answer.failure));
        else job.resolve(answer.result);
      };
      this.worker.onerror = (event) => {
        event.preventDefault();
        const job = this.job;
        this.Restart();
        if (job) job.reject(new Error(event.message || "the converter stopped"));
      };
      this.worker.postMessage({ type: "module", module: this.module });
    },
    Restart() {
      this.worker.terminate();
      this.job = null;
      this.Spawn();
    },
    // Runs a job; a job still running is cancelled first.
    Run(request, progress) {
      this.Cancel();
      return new Promise((resolve, reject) => {
        this.job = { id: ++this.count, resolve, reject, progress: progress || (() => {}),
          large: !!request.bytes && request.bytes.length > kLargeInput };
        this.worker.postMessage({ fileName: null, ...request, id: this.count });
      });
    },
    Cancel() {
      const job = this.job;
      if (!job) return;
      this.Restart();
      job.reject(new Cancelled("cancelled"));
    },
  });
  const converter = NewConverter();
  const codeConverter = NewConverter();

  // ---- Bytes and text ----

  const kPastedName = "program";
  // Left-out lines are shown a page of this many at a time.
  const kPageSize = 200;
  // At most this much of a left-out line is shown.
  const kShownLineBytes = 400;
  // A listing file up to this size is shown in the text area; a longer one
  // would hold up the page for seconds there, and is packed unseen.
  const kShownFileBytes = 256 * 1024;
  // A progress bar only for a conversion that takes longer than this.
  const kProgressDelay = 300;  // milliseconds
  // A result of up to this many lines is laid out whole; a longer one only
  // around what is in view.
  const kWholeResultLines = 400;
  const kResultMargin = 60;  // lines laid out above and below the view
  const kResultViewLines = 40;  // at most in view (the box is at most 32rem high)

  // A listing file's text for showing it: UTF-8 when it is valid UTF-8, else
  // one character per byte (Windows-1252, as most old listings are close to it).
  function DecoderFor(utf8) {
    return new TextDecoder(utf8 ? "utf-8" : "windows-1252");
  }

  // Text as old editors write it: printable bytes, tabs, line ends, Ctrl-Z,
  // and anything from 0x80 up (UTF-8 or a code page). A program file holds
  // 00 bytes within its first line.
  function LooksLikeText(bytes) {
    for (const byte of bytes) {
      if (byte < 0x20 && byte !== 0x09 && byte !== 0x0a && byte !== 0x0d && byte !== 0x1a) {
        return false;
      }
    }
    return true;
  }

  function StartsAsProgram(bytes) {
    return bytes.length >= 2 && bytes[0] === 0x01 && bytes[1] === 0x08;
  }

  function Hex(value, digits) {
    return value.toString(16).toUpperCase().padStart(digits, "0");
  }

  function Count(value) {
    return value.toLocaleString("en-US");
  }

  function Plural(count, one, many) {
    return Count(count) + " " + (count === 1 ? one : many);
  }

  // Where each line of CR LF ended text starts, and one past the end.
  function LineStarts(bytes) {
    const starts = [0];
    for (let i = 0; i + 1 < bytes.length; ++i) {
      if (bytes[i] === 0x0d && bytes[i + 1] === 0x0a) starts.push(i + 2);
    }
    if (starts[starts.length - 1] !== bytes.length) starts.push(bytes.length);
    return starts;
  }

  // Lines ended by CR LF; every byte outside printable ASCII is shown boxed
  // with its hex value, so what is shown maps back to the bytes exactly.
  function ShowBytes(element, bytes) {
    const fragment = document.createDocumentFragment();
    let text = "";
    const flush = () => {
      if (text) fragment.appendChild(document.createTextNode(text));
      text = "";
    };
    for (let i = 0; i < bytes.length; ++i) {
      const byte = bytes[i];
      if (byte === 0x0d && bytes[i + 1] === 0x0a) {
        text += "\n";
        ++i;
      } else if (byte >= 0x20 && byte < 0x7f) {
        text += String.fromCharCode(byte);
      } else {
        flush();
        const box = document.createElement("span");
        box.className = "byte";
        box.dataset.byte = Hex(byte, 2);
        box.title = "byte $" + Hex(byte, 2);
        box.textContent = Hex(byte, 2);
        fragment.appendChild(box);
      }
    }
    flush();
    element.replaceChildren(fragment);
  }

  // ---- The page ----

  const $ = (id) => document.getElementById(id);
  const names = $("names");
  const capitals = $("capitals");
  const spaces = $("spaces");
  // The options of both conversions, as the console's -c, -u and -s.
  const magazine = $("magazine");
  const Options = () => ({ names: names.checked, capitals: capitals.checked,
    spaces: spaces.checked, magazine: Number(magazine.value) });
  const listingFile = $("listing-file");
  const listingText = $("listing-text");
  const listingSource = $("listing-source");
  const exampleButton = $("example");
  const pastedRow = $("pasted");
  const pastedLabel = $("pasted-label");
  const pastedClear = $("pasted-clear");
  const nameRow = $("name-row");
  const listingName = $("listing-name");
  const nameTable = $("name-table");
  const nameButtons = $("name-buttons");
  const packButton = $("pack");
  const programFile = $("program-file");
  const listButton = $("list");
  const output = $("output");
  const summary = $("summary");
  const hints = $("hints");
  const status = $("status");
  const routed = $("routed");
  const warning = $("warning");
  const note = $("note");
  const progressRow = $("progress-row");
  const progress = $("progress");
  const cancelButton = $("cancel");
  const figures = $("figures");
  const download = $("download");
  const downloadRow = $("download-row");
  const copyButton = $("copy");
  const copyNote = $("copy-note");
  const downloadImage = $("download-image");
  const checks = $("checks");
  const codes = $("codes");
  const codeRows = $("code-rows");
  const codeChecks = $("code-checks");
  const imageArea = $("image-area");
  const imageHeading = $("image-heading");
  const directoryRows = $("directory-rows");
  const blocksFree = $("blocks-free");
  const imageNotes = $("image-notes");
  const pager = $("pager");
  const previousPage = $("previous-page");
  const nextPage = $("next-page");
  const pageLabel = $("page-label");
  const messages = $("messages");
  const lineWarnings = $("line-warnings");
  const resultArea = $("result-area");
  const resultHeading = $("result-heading");
  const resultNote = $("result-note");
  const resultView = $("result-view");
  const resultSpace = $("result-space");
  const result = $("result");

  // What Pack converts: the text area's text; or the bytes of an opened file
  // (read again for every Pack), or of a paste too long for the text area,
  // as long as the text is not edited.
  let listing = { file: null, pasted: null };
  let program = null;  // the File to list, read again for every List
  let lastRun = null;  // Pack or List, run again when the names option changes
  let downloadUrl = null;
  let imageUrls = [];  // the image's downloads and the packed program's image
  let progressTimer = 0;
  let ready = false;  // the converter has loaded
  let imageSizes = [];  // the sizes a disk image may have, from the core
  let extensions = {};  // each output's extension by its kind, from the core: listing ".txt"
  let runStarter = null;  // the control that started the running conversion, for after Cancel
  // Counts the conversions begun and cancelled: one that waited for its file
  // goes on only if nothing came meanwhile.
  let attempt = 0;

  // The note under the text box: what Pack packs now, and (once packed) as
  // what; the name field only where it names the program file.
  function ShowSource(packedAs) {  // the program file's name, once packed
    const { file, pasted } = listing;
    nameRow.hidden = !!file;
    pastedRow.hidden = !pasted;
    const as = packedAs
      ? [", as ", Object.assign(document.createElement("b"), { textContent: packedAs })]
      : [];
    if (file) {
      listingSource.replaceChildren(
        "Packing the " + Plural(file.size, "byte", "bytes") + " of " + file.name + " as read",
        ...as, file.size > kShownFileBytes
          ? ". The file is too long to show here; typing here packs the typed text instead."
          : ". Editing the text packs it as typed instead.");
    } else if (pasted) {
      // The lines as the core counts them (its text ends at a Ctrl-Z), once packed.
      pastedLabel.textContent = "pasted listing" +
        (pasted.lines === null ? "" : ", " + Plural(pasted.lines, "line", "lines"));
      listingSource.replaceChildren(
        "The " + Plural(pasted.bytes.length, "byte", "bytes") + " pasted are too many to show " +
        "here and are packed as UTF-8", ...as, ". Typing here packs the typed text instead.");
    } else {
      listingSource.replaceChildren("Pasted or typed text is packed as UTF-8", ...as, ".");
    }
  }

  // Whether a file name ends with an extension, in any case.
  function HasExtension(name, extension) {
    return name.slice(-extension.length).toLowerCase() === extension.toLowerCase();
  }

  // The name for pasted or typed text, as a file name that the core names
  // the outputs after, as baspack does: the name typed for the program file
  // (NAME.bas, the extension may be typed too) as a listing's, NAME.txt.
  function TypedFileName() {
    let name = listingName.value.trim();
    if (HasExtension(name, extensions.program)) name = name.slice(0, -extensions.program.length);
    return (name || kPastedName) + extensions.listing;
  }

  // ---- The result: a summary first, the download, then the details ----

  // The left-out lines in groups: each group is one line, or a range of
  // consecutive lines left out for the same reason (groupFirst its first
  // entry, groupCount how many).
  const view = { left: null, bytes: null, decoder: null, reasons: null, page: 0,
    groupFirst: [], groupCount: [] };
  const shownResult = { bytes: null, starts: null, lineHeight: 0, first: -1, last: -1 };

  function Clear() {
    delete output.dataset.state;
    clearTimeout(progressTimer);
    progressRow.hidden = true;
    status.className = "";
    status.textContent = "";
    routed.hidden = true;
    routed.textContent = "";
    warning.hidden = true;
    note.hidden = true;
    note.textContent = "";
    hints.hidden = true;
    hints.replaceChildren();
    figures.replaceChildren();
    figures.hidden = true;
    messages.replaceChildren();
    messages.style.minHeight = "";
    lineWarnings.replaceChildren();
    lineWarnings.hidden = true;
    pager.hidden = true;
    view.left = null;
    downloadRow.hidden = true;
    copyButton.hidden = true;
    copyNote.hidden = true;
    download.removeAttribute("href");
    download.setAttribute("download", "");
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = null;
    for (const url of imageUrls) URL.revokeObjectURL(url);
    imageUrls = [];
    downloadImage.hidden = true;
    downloadImage.removeAttribute("href");
    checks.replaceChildren();
    checks.hidden = true;
    imageArea.hidden = true;
    directoryRows.replaceChildren();
    imageNotes.replaceChildren();
    resultArea.hidden = true;
    result.replaceChildren();
    shownResult.bytes = null;
  }

  // `state` says what the page shows, for scripts that drive it: loading (set
  // in the page), ready (the converter has loaded), packed, listed, cut,
  // refused, failed (also when the browser cannot run the converter),
  // cancelled or nothing (no input yet). While a conversion runs there is none.
  // `took` is how long the core took for the last conversion, in milliseconds.
  function SetStatus(state, kind, text, took) {
    clearTimeout(progressTimer);
    if (took === undefined) delete output.dataset.took;
    else output.dataset.took = took.toFixed(1);
    progressRow.hidden = true;
    output.dataset.state = state;
    status.className = kind;
    status.textContent = text;
  }

  function Working(text) {
    Clear();
    status.textContent = text;
    progress.value = 0;
    progressTimer = setTimeout(() => {
      progressRow.hidden = false;
    }, kProgressDelay);
  }

  function ShowFigures(rows) {
    const fragment = document.createDocumentFragment();
    for (const [term, value] of rows) {
      const row = document.createElement("div");
      row.append(Object.assign(document.createElement("dt"), { textContent: term }),
        Object.assign(document.createElement("dd"), { textContent: Count(value) }));
      fragment.appendChild(row);
    }
    figures.replaceChildren(fragment);
    figures.hidden = false;
  }

  function Offer(fileName, bytes, label) {
    downloadUrl = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    download.href = downloadUrl;
    download.setAttribute("download", fileName);
    download.textContent = label;
    downloadRow.hidden = false;
  }

  // A download link of its own (an image's listings, the packed program's image).
  function OfferLink(link, fileName, bytes, label) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    imageUrls.push(url);
    link.href = url;
    link.setAttribute("download", fileName);
    link.textContent = label;
    link.hidden = false;
  }

  function ShowChecks(list, lines) {
    list.replaceChildren(...lines.map((line) =>
      Object.assign(document.createElement("li"), { textContent: line })));
    list.hidden = lines.length === 0;
  }

  // The summary into view (its top at the top, when it is not all in view
  // with the download) and focused, for a reader to go on from there.
  function PresentSummary() {
    const box = summary.getBoundingClientRect();
    if (box.top < 0 || box.bottom > window.innerHeight) summary.scrollIntoView({ block: "start" });
    summary.focus({ preventScroll: true });
  }

  // About the result as a whole, under its summary.
  function Warn(text) {
    warning.textContent = text;
    warning.hidden = false;
  }

  // What the console says after a run as a NOTE line, under the summary.
  function Note(text) {
    note.textContent = text;
    note.hidden = false;
  }

  // The console's summary after a run (a listing in capitals, names in
  // braces, printed codes ...), each NOTE a paragraph of its own, in the
  // page's words for its controls.
  function ShowHints(lines) {
    hints.replaceChildren(...(lines || []).map((line) =>
      Object.assign(document.createElement("p"), { className: "hint", textContent: line })));
    hints.hidden = hints.childElementCount === 0;
  }

  function AddNotice(text) {
    const item = document.createElement("li");
    item.className = "notice";
    item.textContent = text;
    messages.appendChild(item);
  }

  // Text of a left-out line with each control character (a tab aside) shown
  // as its picture, ␀ for 00, so that a fault there can be seen.
  function Visible(text) {
    return text.replace(/[\x00-\x08\x0a-\x1f\x7f]/g,
      (c) => String.fromCharCode(c === "\x7f" ? 0x2421 : 0x2400 + c.charCodeAt(0)));
  }

  // A line of the input as text, the bytes from `column` (from 1) on for
  // `width` marked.
  function MarkedLine(start, length, column, width) {
    const { bytes, decoder } = view;
    const text = document.createElement("span");
    text.className = "text";
    const shown = Math.min(length, kShownLineBytes);
    const line = bytes.subarray(start, start + shown);
    if (column > 0 && column <= shown) {
      const from = column - 1;
      const to = Math.min(shown, from + Math.max(1, width));
      const mark = document.createElement("mark");
      mark.textContent = Visible(decoder.decode(line.subarray(from, to)));
      text.append(Visible(decoder.decode(line.subarray(0, from))), mark,
        Visible(decoder.decode(line.subarray(to))));
    } else {
      text.textContent = Visible(decoder.decode(line));
    }
    if (length > shown) text.append(" …");
    return text;
  }

  // One left-out line: its number in the text, the line (the bytes at fault
  // marked) and why it was left out.
  function LeftOutItem(index) {
    const { left } = view;
    const item = document.createElement("li");
    const where = document.createElement("span");
    where.className = "line";
    where.textContent = "Line " + Count(left.sourceLine[index]);
    const text = MarkedLine(left.sourceOffset[index], left.sourceLength[index],
      left.column[index], left.width[index]);
    const reason = document.createElement("span");
    reason.className = "reason";
    reason.textContent = ReasonOf(index);
    item.append(where, text, reason);
    return item;
  }

  // At most this many warnings are listed; the rest are counted.
  const kShownWarnings = 200;
  const kWarningKinds = ["too-long", "no-such-line", "one-variable"];

  // The packed lines' warnings beside their lines, as -v lists them: each
  // line with the place marked, and the core's words.
  function ShowWarnings(warnings) {
    const fragment = document.createDocumentFragment();
    for (const w of warnings.slice(0, kShownWarnings)) {
      const item = document.createElement("li");
      item.className = "warning " + kWarningKinds[w.kind];
      const where = Object.assign(document.createElement("span"),
        { className: "line", textContent: "Line " + Count(w.sourceLine) });
      const reason = Object.assign(document.createElement("span"),
        { className: "reason", textContent: "Warning: " + w.text + " (column " + w.column + ")" });
      item.append(where, MarkedLine(w.sourceOffset, w.sourceLength, w.column, w.width), reason);
      fragment.appendChild(item);
    }
    if (warnings.length > kShownWarnings) {
      fragment.appendChild(Object.assign(document.createElement("li"), { className: "notice",
        textContent: "… and " + Plural(warnings.length - kShownWarnings, "more warning",
          "more warnings") + "." }));
    }
    lineWarnings.replaceChildren(fragment);
    lineWarnings.hidden = warnings.length === 0;
  }

  // Runs of consecutive lines left out for the same reason, so that the
  // 98,000 lines past the end of memory are one entry and not 490 pages.
  function GroupLeftOut(left) {
    const first = [];
    const count = [];
    for (let i = 0; i < left.count; ++i) {
      const last = first.length - 1;
      const previous = i - 1;
      if (last >= 0 && left.fault[i] === left.fault[previous] &&
          left.column[i] === left.column[previous] &&
          left.sourceLine[i] === left.sourceLine[previous] + 1) {
        ++count[last];
      } else {
        first.push(i);
        count.push(1);
      }
    }
    view.groupFirst = first;
    view.groupCount = count;
  }

  // A line's reason in the core's words, with what its fault names.
  function ReasonOf(index) {
    const { left } = view;
    const column = left.column[index];
    // Where the fault names nothing, its reason is the fault's own words.
    const start = left.reasonStart[index];
    const reason = left.reasonSize[index] === 0 ? view.reasons[left.fault[index]]
      : reasonDecoder.decode(left.reasonBytes.subarray(start, start + left.reasonSize[index]));
    return reason + (column > 0 ? " (column " + column + ")" : "");
  }
  const reasonDecoder = new TextDecoder();

  // A range of lines: its first and last line and the reason, opening to
  // its lines, a page of them at a time.
  function RangeItem(first, count) {
    const { left } = view;
    const item = document.createElement("li");
    item.className = "range";
    item.dataset.count = count;
    const range = document.createElement("details");
    const heading = document.createElement("summary");
    const where = document.createElement("span");
    where.className = "line";
    where.textContent = "Lines " + Count(left.sourceLine[first]) + " to " +
      Count(left.sourceLine[first + count - 1]);
    const reason = document.createElement("span");
    reason.className = "reason";
    reason.textContent = ReasonOf(first);
    heading.append(where, " ", Object.assign(document.createElement("span"),
      { className: "count", textContent: Plural(count, "line", "lines") }), " ", reason);
    const lines = document.createElement("ul");
    lines.className = "range-lines";
    const more = document.createElement("button");
    more.type = "button";
    more.hidden = true;
    let shown = 0;
    const ShowMore = () => {
      const fragment = document.createDocumentFragment();
      const end = Math.min(count, shown + kPageSize);
      for (; shown < end; ++shown) fragment.appendChild(LeftOutItem(first + shown));
      lines.appendChild(fragment);
      more.hidden = shown === count;
      more.textContent = "Show " + Count(Math.min(kPageSize, count - shown)) + " more of " +
        Count(count - shown) + " left";
    };
    range.addEventListener("toggle", () => {
      if (range.open && shown === 0) ShowMore();
    });
    more.addEventListener("click", ShowMore);
    range.append(heading, lines, more);
    item.appendChild(range);
    return item;
  }

  function ShowLeftOutPage(page) {
    const groups = view.groupFirst.length;
    const pages = Math.ceil(groups / kPageSize);
    view.page = Math.max(0, Math.min(page, pages - 1));
    const first = view.page * kPageSize;
    const last = Math.min(groups, first + kPageSize);
    const fragment = document.createDocumentFragment();
    for (let g = first; g < last; ++g) {
      const count = view.groupCount[g];
      fragment.appendChild(count === 1 ? LeftOutItem(view.groupFirst[g])
        : RangeItem(view.groupFirst[g], count));
    }
    messages.replaceChildren(fragment);
    pager.hidden = pages <= 1;
    previousPage.disabled = view.page === 0;
    nextPage.disabled = view.page === pages - 1;
    pageLabel.textContent = (groups === view.left.count ? "Lines left out " : "Entries ") +
      Count(first + 1) + " to " + Count(last) + " of " + Count(groups) +
      (groups === view.left.count ? "" : " (" + Plural(view.left.count, "line", "lines") + ")");
  }

  // The converted lines; a long result is laid out only around the part in
  // view, every line being one line high.
  function ShowResult(heading, note, bytes) {
    resultHeading.textContent = heading;
    resultNote.textContent = note;
    resultNote.hidden = note === "";
    resultArea.hidden = false;
    shownResult.bytes = bytes;
    shownResult.starts = LineStarts(bytes);
    shownResult.first = shownResult.last = -1;
    const lines = shownResult.starts.length - 1;
    shownResult.lineHeight = parseFloat(getComputedStyle(result).lineHeight);
    resultSpace.style.height = lines > kWholeResultLines ? lines * shownResult.lineHeight + "px" : "";
    ShowResultLines();
  }

  function ShowResultLines() {
    const { bytes, starts, lineHeight } = shownResult;
    if (!bytes) return;
    const lines = starts.length - 1;
    let first = 0;
    let last = lines;
    if (lines > kWholeResultLines) {
      // In steps of the margin, so that most scrolling lays out nothing anew;
      // the box's top and height not read when it is new, which would make
      // the browser lay out the whole page once more.
      const scrolled = shownResult.first < 0 ? 0 : resultView.scrollTop;
      const top = Math.floor(scrolled / lineHeight / kResultMargin) * kResultMargin;
      first = Math.max(0, top - kResultMargin);
      last = Math.min(lines, top + kResultViewLines + 2 * kResultMargin);
    }
    if (first === shownResult.first && last === shownResult.last) return;
    shownResult.first = first;
    shownResult.last = last;
    result.style.transform = first > 0 ? "translateY(" + first * lineHeight + "px)" : "";
    ShowBytes(result, bytes.subarray(starts[first], starts[last]));
  }

  function Failed(error) {
    if (error instanceof Cancelled) return;
    Clear();
    if (error instanceof Unreadable) {
      SetStatus("refused", "refused", error.message + ".");
      if (error.input) {
        // A user's click on this is what lets the page open the browser's dialog.
        const item = document.createElement("li");
        item.className = "notice";
        const again = Object.assign(document.createElement("button"),
          { type: "button", id: "open-again", textContent: "Open " + error.fileName + " again" });
        again.addEventListener("click", () => error.input.click());
        item.append(again);
        messages.appendChild(item);
      }
      PresentSummary();
      return;
    }
    SetStatus("failed", "failed", "The conversion failed inside the page (" + error.message +
      "). Nothing was written; the console programs may tell more.");
    console.error(error);
  }

  // The bytes of a file as they are now. A browser may refuse a file that
  // changed since it was chosen; it has to be chosen again then, from `input`.
  function ReadFile(file, fileName = file.name, input = null) {
    return file.arrayBuffer().then((buffer) => new Uint8Array(buffer), (error) => {
      const changed = error.name === "NotReadableError";
      throw Object.assign(new Unreadable(fileName + " cannot be read" + (changed
        ? ": it changed or moved since it was opened. Open it again"
        : " (" + error.message + ")")), { fileName, input: changed ? input : null });
    });
  }

  function Routed(text) {
    routed.textContent = text;
    routed.hidden = false;
  }

  // The control that started a conversion gets the focus back after Cancel.
  function Starter() {
    const active = document.activeElement;
    return active && active !== document.body && active !== summary ? active : null;
  }

  async function Pack() {
    lastRun = Pack;
    runStarter = Starter();
    Clear();
    const { file, pasted } = listing;
    if (!file && !pasted && listingText.value === "") {
      SetStatus("nothing", "refused", "Nothing to pack yet: paste a listing above or open a .txt file.");
      return;
    }
    Working("Packing…");
    const mine = ++attempt;
    try {
      let bytes;
      if (file) {
        bytes = await ReadFile(file, file.name, listingFile);
        if (mine !== attempt) return;
        // The file as it is now in the text area, when it is short enough.
        const text = bytes.length > kShownFileBytes ? "" : DecoderFor(IsUtf8(bytes)).decode(bytes);
        if (listingText.value !== text.replace(/\r\n?/g, "\n")) {
          listingText.value = text;
          UpdateCodes();
        }
      } else if (pasted) {
        bytes = pasted.bytes;
      } else {
        bytes = new TextEncoder().encode(listingText.value);
      }
      const packed = await converter.Run(
        { type: "pack", bytes, options: Options(), fileName: file ? file.name : TypedFileName() },
        (done) => { progress.value = done; });
      if (mine !== attempt) return;
      ShowPacked(packed, bytes, DecoderFor(packed.utf8), file ? file.name : "the listing");
    } catch (error) {
      Failed(error);
    }
  }

  function ShowPacked(packed, bytes, decoder, sourceName) {
    const name = packed.name;
    const programName = packed.outputs.program;
    if (listing.pasted && listing.pasted.bytes === bytes) listing.pasted.lines = packed.linesRead;
    ShowSource(programName);
    if (packed.utf16) {
      // Refused unread, as the console refuses it.
      SetStatus("refused", "refused", "Nothing was packed from " + name + ".");
      AddNotice("File `" + sourceName + "` is UTF-16 text: save it as UTF-8 or ASCII!");
      PresentSummary();
      return;
    }
    const left = packed.left.count;
    const lines = packed.linesPacked;
    let text = programName + ": " + Plural(lines, "line", "lines") + " packed";
    text += left > 0 ? ", " + Plural(left, "line", "lines") + " left out." : ".";
    if (bytes.length === 0) text = "The listing is empty: there is nothing to pack.";
    else if (lines === 0) text = "No line could be packed: " + programName + " would hold no line.";
    SetStatus("packed", left > 0 || lines === 0 ? "refused" : "good", text, packed.took);
    ShowFigures([["Lines read", packed.linesRead], ["Packed", lines], ["Left out", left],
      ["Blank or comment lines", packed.linesSkipped], ["Bytes written", packed.program.length],
      ["Warnings", packed.warnings.length]]);
    // A program without a line is no use to anyone: nothing to download.
    if (lines > 0) Offer(programName, packed.program, "Download " + programName);
    // The program on a new disk image too, as `baspack -d NAME.d64` makes one.
    if (lines > 0 && packed.image.length > 0) {
      OfferLink(downloadImage, name + ".d64", packed.image,
        "Download " + name + ".d64, a disk image holding it");
    }
    // The magazine's CHECK lines, as the console writes them after the run.
    ShowChecks(checks, packed.checks);
    // Such a program loads, but cannot run: said as the console says it.
    if (packed.note) Note(packed.note);
    ShowHints(packed.summary);
    if (left > lines && lines > 0) {
      Warn("More lines were left out than packed: is this a BASIC listing, saved as plain " +
        "text? The reasons are below.");
    } else if (left > 0 && lines === 0) {
      Warn("Not one line is a BASIC line: a listing is plain text, one numbered line per line " +
        "(a UTF-16 text, a word processor's file or a picture is none).");
    }
    view.left = packed.left;
    view.bytes = bytes;
    view.decoder = decoder;
    view.reasons = packed.reasons;
    if (left > 0) {
      GroupLeftOut(packed.left);
      ShowLeftOutPage(0);
    }
    ShowWarnings(packed.warnings);
    if (lines > 0) {
      ShowResult(packed.outputs.acceptedLines,
        "The accepted lines as converted. Bytes outside plain text are boxed in hex: keyword " +
        "codes, the shifted letters (typed in upper case) and codes written by name.", packed.listing);
    }
    PresentSummary();
  }

  async function List() {
    lastRun = List;
    runStarter = Starter();
    Clear();
    const file = program;
    if (!file) {
      SetStatus("nothing", "refused", "Nothing to list yet: open a .bas or .prg file.");
      return;
    }
    Working("Listing…");
    const mine = ++attempt;
    try {
      const bytes = await ReadFile(file, file.name, programFile);
      if (mine !== attempt) return;
      const listed = await converter.Run(
        { type: "list", bytes, options: Options(), fileName: file.name });
      if (mine !== attempt) return;
      ShowListed(listed, bytes, file.name);
    } catch (error) {
      Failed(error);
    }
  }

  // Text that a clipboard carries as it is: printable ASCII, tabs, CR LF.
  function PlainText(bytes) {
    for (let i = 0; i < bytes.length; ++i) {
      const byte = bytes[i];
      if (byte === 0x0d && bytes[i + 1] === 0x0a) ++i;
      else if ((byte < 0x20 && byte !== 0x09) || byte > 0x7e) return false;
    }
    return true;
  }

  // Copy for a listing whose bytes are plain text; a listing with codes as
  // bytes would not survive the clipboard, so it is offered for download only.
  function OfferCopy(bytes) {
    if (!PlainText(bytes)) {
      copyNote.textContent = "Holds bytes that text cannot carry, so there is no Copy: turn on " +
        "the names option to have them written by name.";
      copyNote.hidden = false;
      return;
    }
    copyText = new TextDecoder("ascii").decode(bytes);
    copyButton.textContent = "Copy the text";
    copyButton.hidden = false;
  }

  let copyText = "";
  async function Copy() {
    let done = false;
    try {
      await navigator.clipboard.writeText(copyText);
      done = true;
    } catch (error) {
      // Without the clipboard's interface (or its permission): a selection copied.
      const area = Object.assign(document.createElement("textarea"), { value: copyText });
      area.setAttribute("readonly", "");
      area.style.position = "fixed";
      area.style.opacity = "0";
      document.body.appendChild(area);
      area.select();
      done = document.execCommand("copy");
      area.remove();
      copyButton.focus();
    }
    copyButton.textContent = done ? "Copied" : "Copy failed: use the download";
  }

  // A disk image: its directory, a listing to download for each BASIC
  // program on it, and the NOTE lines baslist writes for the other files.
  function ShowImage(image, fileName, took) {
    if (image.broken !== undefined) {
      SetStatus("refused", "refused", "Nothing was listed from " + fileName + ".");
      AddNotice("File `" + fileName + "` is no disk image that can be read: " + image.broken + "!");
      PresentSummary();
      return;
    }
    const listed = image.entries.filter((entry) => entry.listingName !== "");
    const text = listed.length === 0
      ? fileName + " holds no BASIC program to list."
      : Plural(listed.length, "program", "programs") + " listed from the disk image " + fileName + ".";
    SetStatus("listed", listed.length > 0 && image.entries.every((e) => e.note === "")
      ? "good" : "refused", text, took);
    ShowFigures([["Files", image.entries.length], ["Programs listed", listed.length],
      ["Blocks free", image.blocksFree]]);
    imageHeading.textContent = "Directory of \"" + image.diskName + "\" " + image.diskId;
    const rows = document.createDocumentFragment();
    for (const entry of image.entries) {
      const row = document.createElement("tr");
      const cell = (content) => row.appendChild(document.createElement("td")).append(content);
      cell(String(entry.blocks));
      cell("\"" + entry.name + "\"");
      cell(entry.type);
      const last = row.appendChild(document.createElement("td"));
      if (entry.listingName !== "") {
        const link = Object.assign(document.createElement("a"), { className: "image-download" });
        OfferLink(link, entry.listingName, entry.listing, "Download " + entry.listingName);
        // The listing laid out only when opened: a full image holds dozens.
        const shown = document.createElement("details");
        const heading = Object.assign(document.createElement("summary"),
          { textContent: "Show " + Plural(LineStarts(entry.listing).length - 1, "line", "lines") });
        const pre = document.createElement("pre");
        shown.addEventListener("toggle", () => {
          if (shown.open && !pre.firstChild) ShowBytes(pre, entry.listing);
        });
        shown.append(heading, pre);
        last.append(link, shown);
      }
      rows.appendChild(row);
    }
    directoryRows.replaceChildren(rows);
    blocksFree.textContent = Plural(image.blocksFree, "block", "blocks") + " free.";
    imageNotes.replaceChildren(...image.entries.filter((e) => e.note !== "").map((e) =>
      Object.assign(document.createElement("li"), { textContent: e.note })));
    imageArea.hidden = false;
    PresentSummary();
  }

  function ShowListed(listed, bytes, fileName) {
    if (listed.image) {
      ShowImage(listed.image, fileName, listed.took);
      return;
    }
    const textName = listed.outputs.listing;
    const lines = LineStarts(listed.listing).length - 1;
    const programAt = "$" + Hex(listed.programLoadAddress, 4);
    if (bytes.length === 0) {
      SetStatus("refused", "refused", "Nothing was listed from " + fileName + ".");
      AddNotice(fileName + " is empty: there is no program in it.");
      PresentSummary();
      return;
    }
    if (listed.listEnd === "not-a-program") {
      SetStatus("refused", "refused", "Nothing was listed from " + fileName + ".");
      AddNotice(bytes.length >= 2
        ? "File `" + fileName + "` is no program for address " + programAt +
          " (it is stored for $" + Hex(listed.loadAddress, 4) + ")!"
        : fileName + " is not a BASIC program: it does not begin with the load address " +
          programAt + ".");
      PresentSummary();
      return;
    }
    const figureRows = [["Bytes read", bytes.length], ["Lines listed", lines],
      ["Bytes written", listed.listing.length]];
    if (listed.listEnd === "cut") {
      SetStatus("cut", "refused", fileName + " is cut short: " +
        Plural(lines, "line", "lines") + " listed.");
      AddNotice(fileName + " ends before the end of the program: the file is cut short or " +
        "damaged. " + (lines > 0
          ? "The " + Plural(lines, "line", "lines") + " read up to there " +
            (lines === 1 ? "is" : "are") + " listed below."
          : "No line could be listed."));
      if (lines > 0) {
        ShowFigures(figureRows);
        Offer(textName, listed.listing, "Download the lines listed so far as " + textName);
        OfferCopy(listed.listing);
        ShowResult(textName + " (incomplete)", "", listed.listing);
      }
      PresentSummary();
      return;
    }
    if (lines === 0) {
      SetStatus("listed", "refused", fileName + " holds a program without a line: nothing to list.",
        listed.took);
      ShowFigures(figureRows);
      PresentSummary();
      return;
    }
    SetStatus("listed", "good", textName + ": " + Plural(lines, "line", "lines") + " listed from " +
      fileName + ".", listed.took);
    if (listed.note) Note(listed.note);
    ShowHints(listed.summary);
    ShowFigures(figureRows);
    Offer(textName, listed.listing, "Download " + textName);
    OfferCopy(listed.listing);
    ShowResult(textName, names.checked
      ? "Control codes and graphics are written by name in braces, as {clr}."
      : "Bytes outside plain text (colour and cursor codes in strings, graphic characters) " +
        "are boxed in hex.", listed.listing);
    PresentSummary();
  }

  // ---- The magazine's code of each line, beside the text box ----

  // At most this many CHECK lines under the text box; the marks show all.
  const kShownChecks = 100;
  const kCodeMargin = 30;  // rows laid out above and below the text box's view
  // The codes of the text as it was last computed, by row of the text box.
  const codeView = { byRow: new Map() };
  let codesRunning = false;
  let codesPending = false;

  function CodesWanted() {
    return ready && Number(magazine.value) !== 0 && !listing.pasted &&
      !(listing.file && listing.file.size > kShownFileBytes);
  }

  // The codes computed again for the text as it is now: one computation at a
  // time, and only the latest text waits, however fast the typing.
  function UpdateCodes() {
    if (!CodesWanted()) {
      codes.hidden = true;
      codeChecks.hidden = true;
      codeView.byRow = new Map();
      return;
    }
    if (codesRunning) {
      codesPending = true;
      return;
    }
    codesRunning = true;
    const bytes = new TextEncoder().encode(listingText.value);
    codeConverter.Run({ type: "codes", bytes, options: Options() }).then((answer) => {
      // For scripts that drive the page: the size of the text the codes are of.
      codes.dataset.bytes = String(bytes.length);
      ShowCodes(answer);
    }, (error) => {
      if (!(error instanceof Cancelled)) console.error(error);
    }).finally(() => {
      codesRunning = false;
      if (codesPending) {
        codesPending = false;
        UpdateCodes();
      }
    });
  }

  function ShowCodes(answer) {
    if (!CodesWanted()) return;
    codeView.byRow = new Map(answer.lines.map((line) => [line.sourceLine - 1, line]));
    codes.hidden = false;
    const shown = answer.checks.slice(0, kShownChecks);
    if (answer.checks.length > kShownChecks) {
      shown.push("… and " + Count(answer.checks.length - kShownChecks) + " more lines marked.");
    }
    ShowChecks(codeChecks, shown);
    PaintCodes();
  }

  // Only the rows around the text box's view are laid out, so that a long
  // listing costs no more than a short one.
  function PaintCodes() {
    if (codes.hidden) return;
    const lineHeight = parseFloat(getComputedStyle(listingText).lineHeight);
    const top = listingText.scrollTop;
    const first = Math.max(0, Math.floor(top / lineHeight) - kCodeMargin);
    const last = Math.floor((top + listingText.clientHeight) / lineHeight) + kCodeMargin;
    const fragment = document.createDocumentFragment();
    for (let row = first; row < last; ++row) {
      const line = codeView.byRow.get(row);
      const item = Object.assign(document.createElement("div"), { className: "code" });
      if (line) {
        item.textContent = line.code;
        item.dataset.line = String(row + 1);
        if (line.check) {
          item.classList.add("differs");
          item.title = line.check;
        }
      }
      fragment.appendChild(item);
    }
    codeRows.replaceChildren(fragment);
    codeRows.style.transform = "translateY(" + (first * lineHeight - top) + "px)";
  }

  // ---- Files: chosen or dropped, each to the side it belongs to ----

  // A program file goes to List and a text file to Pack, whichever side it
  // came to: a file that begins with BASIC's load address is a program, as is
  // a .prg or .bas file that is no text; text that does not begin so is a listing.
  // A file of a disk image's size that is no text goes to List, which knows
  // an image by its content.
  function SideOf(file, head, side) {
    if (side === "pack") {
      const named = /\.prg$/i.test(file.name) || HasExtension(file.name, extensions.program);
      return StartsAsProgram(head) || (named && !LooksLikeText(head)) ||
        (imageSizes.includes(file.size) && !LooksLikeText(head)) ? "list" : "pack";
    }
    return head.length > 0 && !StartsAsProgram(head) && LooksLikeText(head) ? "pack" : "list";
  }

  async function Open(file, side) {
    let head;
    try {
      head = await ReadFile(file.slice(0, 4096), file.name);
    } catch (error) {
      Failed(error);
      return;
    }
    const to = SideOf(file, head, side);
    if (to === "pack") {
      listing = { file, pasted: null };
      ShowSource();
      await Pack();
      if (side !== "pack" && listing.file === file) {
        Routed(file.name + " is a text file: packed as a listing.");
      }
    } else {
      program = file;
      await List();
      if (side !== "list" && program === file) Routed(file.name + " is a program file: listed.");
    }
  }

  ShowSource();
  for (const [input, side] of [[listingFile, "pack"], [programFile, "list"]]) {
    // The file is taken and the input emptied, so that choosing the same
    // file again (edited meanwhile) is a change as well, and is read anew.
    input.addEventListener("change", () => {
      const file = input.files.length > 0 ? input.files[0] : null;
      input.value = "";
      if (file) Open(file, side);
    });
  }
  function Typed() {
    if (!listing.file && !listing.pasted) return;
    listing = { file: null, pasted: null };
    ShowSource();
    UpdateCodes();
  }

  // A paste too long for the text box (laying it out would hold up the page
  // for seconds) is kept as it came and packed at once, as a file would be.
  listingText.addEventListener("paste", (event) => {
    if (!ready || !event.clipboardData) return;
    const text = event.clipboardData.getData("text/plain");
    // UTF-8 takes at least a byte a character: only a long text needs encoding.
    if (text.length <= kShownFileBytes / 3) return;
    const bytes = new TextEncoder().encode(text);
    if (bytes.length <= kShownFileBytes) return;
    event.preventDefault();
    listing = { file: null, pasted: { bytes, lines: null } };
    ShowSource();
    Pack();
  });
  pastedClear.addEventListener("click", () => {
    Typed();
    listingText.focus();
  });
  exampleButton.addEventListener("click", () => {
    const text = new TextDecoder().decode(DecodeBase64(kExampleBase64)).replace(/\r\n?/g, "\n");
    listingText.focus();
    listingText.select();
    // As typed, so that Undo brings back what the box held before.
    if (!document.execCommand("insertText", false, text)) listingText.value = text;
    listingName.value = "example";
    Typed();
    listingText.setSelectionRange(0, 0);
    listingText.scrollTop = 0;
  });
  listingText.addEventListener("input", Typed);
  listingText.addEventListener("input", UpdateCodes);
  listingText.addEventListener("scroll", PaintCodes, { passive: true });
  magazine.addEventListener("change", () => {
    UpdateCodes();
    if (lastRun && output.dataset.state !== "nothing") lastRun();
  });
  packButton.addEventListener("click", Pack);
  listButton.addEventListener("click", List);
  copyButton.addEventListener("click", Copy);
  cancelButton.addEventListener("click", () => {
    ++attempt;
    converter.Cancel();
    SetStatus("cancelled", "refused", "Cancelled: nothing was converted.");
    const back = runStarter;
    if (back && back.isConnected && !back.disabled && back.getClientRects().length > 0) back.focus();
    else summary.focus();
  });
  for (const option of [names, capitals, spaces]) {
    option.addEventListener("change", UpdateCodes);
    option.addEventListener("change", () => {
      if (lastRun && output.dataset.state !== "nothing") lastRun();
    });
  }
  // A shorter page (the last) keeps the height of the one before, so that the
  // page does not get shorter under the pager and move it.
  function TurnPage(by) {
    messages.style.minHeight = Math.max(messages.offsetHeight,
      parseFloat(messages.style.minHeight) || 0) + "px";
    ShowLeftOutPage(view.page + by);
  }
  previousPage.addEventListener("click", () => TurnPage(-1));
  nextPage.addEventListener("click", () => TurnPage(1));
  resultView.addEventListener("scroll", ShowResultLines, { passive: true });
  window.addEventListener("resize", ShowResultLines);

  // The names of control codes, each inserted at the cursor of the listing.
  // The table is one Tab stop (the name last moved to); the arrow keys move
  // through it, Home and End to its ends, and it keeps the focus, so that a
  // second name is one more key.
  function ShowNames(list) {
    const fragment = document.createDocumentFragment();
    for (const { code, name } of list) {
      const button = document.createElement("button");
      button.type = "button";
      button.tabIndex = fragment.childNodes.length === 0 ? 0 : -1;
      button.textContent = name;
      button.title = "Insert {" + name + "}, the code $" + Hex(code, 2);
      button.addEventListener("click", () => {
        const text = "{" + name + "}";
        listingText.setRangeText(text, listingText.selectionStart, listingText.selectionEnd, "end");
        Typed();
      });
      fragment.appendChild(button);
    }
    nameButtons.replaceChildren(fragment);
    nameTable.hidden = false;
  }

  // The button an arrow key goes to: the next or previous one, or the one
  // above or below (nearest in its row), as the table is laid out now.
  function NameMovedTo(buttons, from, key) {
    const at = buttons.indexOf(from);
    if (key === "ArrowRight") return buttons[Math.min(buttons.length - 1, at + 1)];
    if (key === "ArrowLeft") return buttons[Math.max(0, at - 1)];
    if (key === "Home") return buttons[0];
    if (key === "End") return buttons[buttons.length - 1];
    const box = from.getBoundingClientRect();
    const middle = box.left + box.width / 2;
    const down = key === "ArrowDown";
    let best = from;
    let bestRow = Infinity;
    let bestDistance = Infinity;
    for (const button of buttons) {
      const other = button.getBoundingClientRect();
      const row = down ? other.top - box.top : box.top - other.top;
      if (row < box.height / 2) continue;
      const distance = Math.abs(other.left + other.width / 2 - middle);
      if (row < bestRow - 1 || (Math.abs(row - bestRow) <= 1 && distance < bestDistance)) {
        best = button;
        bestRow = row;
        bestDistance = distance;
      }
    }
    return best;
  }
  nameButtons.addEventListener("keydown", (event) => {
    if (!["ArrowRight", "ArrowLeft", "ArrowUp", "ArrowDown", "Home", "End"].includes(event.key)) {
      return;
    }
    const buttons = [...nameButtons.children];
    if (!buttons.includes(event.target)) return;
    event.preventDefault();
    const to = NameMovedTo(buttons, event.target, event.key);
    for (const button of buttons) button.tabIndex = button === to ? 0 : -1;
    to.focus();
  });
  nameButtons.addEventListener("focusin", (event) => {
    if (event.target.parentElement !== nameButtons) return;
    for (const button of nameButtons.children) button.tabIndex = button === event.target ? 0 : -1;
  });

  // A file dropped on a panel goes to it (and on from there by its kind); one
  // dropped elsewhere on the page goes by its extension, and never makes the
  // browser leave the page. A file dropped before the converter has loaded is
  // ignored. Other drags, such as text into the listing, are left to the browser.
  function CarriesFiles(event) {
    return !!event.dataTransfer && Array.from(event.dataTransfer.types).includes("Files");
  }
  function Dropped(event, panel) {
    if (!ready) return;
    const files = event.dataTransfer.files;
    if (!files || files.length === 0) return;
    const file = files[0];
    const side = panel || (HasExtension(file.name, extensions.listing) ? "pack" : "list");
    Open(file, side);
  }
  for (const [panelId, panel] of [["pack-section", "pack"], ["list-section", "list"]]) {
    const element = $(panelId);
    element.addEventListener("dragover", (event) => {
      if (!CarriesFiles(event)) return;
      event.preventDefault();
      if (ready) element.classList.add("drag-over");
    });
    element.addEventListener("dragleave", () => element.classList.remove("drag-over"));
    element.addEventListener("drop", (event) => {
      element.classList.remove("drag-over");
      if (!CarriesFiles(event)) return;
      event.preventDefault();
      event.stopPropagation();
      Dropped(event, panel);
    });
  }
  document.addEventListener("dragover", (event) => {
    if (CarriesFiles(event)) event.preventDefault();
  });
  document.addEventListener("drop", (event) => {
    if (!CarriesFiles(event)) return;
    event.preventDefault();
    Dropped(event, null);
  });

  let module = null;
  WebAssembly.compile(DecodeBase64(kCoreWasmBase64)).then((compiled) => {
    module = compiled;
    converter.Start(module);
    return converter.Run({ type: "names" });
  }).then((answer) => {
    ShowNames(answer.names);
    imageSizes = answer.imageSizes;
    extensions = answer.extensions;
    answer.magazines.forEach((name, i) => magazine.appendChild(
      Object.assign(document.createElement("option"), { value: String(i + 1), textContent: name })));
    codeConverter.Start(module);
    ready = true;
    for (const control of [listingFile, packButton, programFile, listButton, exampleButton,
      magazine]) {
      control.disabled = false;
    }
    SetStatus("ready", "", "Ready: open or paste a listing, or open a program file.");
  }, (error) => {
    SetStatus("failed", "failed", "This browser cannot run the converter (" + error.message + ").");
  });
})();
