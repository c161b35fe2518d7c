// The page: reads files as bytes, hands them to the core compiled to
// WebAssembly, and shows what it gave. A classic script (no module), so that
// the page also works when opened from disk.
"use strict";

(function () {
  // ---- The core: a small loader for the wasm32-wasi module ----

  // The core imports a few WASI functions through the C library (fd_write for
  // the messages of an abort); none of them is used in a normal conversion.
  const kWasiNoSystem = 52;

  function DecodeBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function WasiImports(module, memoryOf) {
    const imports = {};
    for (const entry of WebAssembly.Module.imports(module)) {
      if (entry.kind !== "function") continue;
      imports[entry.module] = imports[entry.module] || {};
      let handler = () => kWasiNoSystem;
      if (entry.name === "fd_write") {
        // Shown on the browser's console, for whoever looks for the reason.
        handler = (fd, vectors, count, written) => {
          const view = new DataView(memoryOf().buffer);
          let text = "";
          let total = 0;
          for (let i = 0; i < count; ++i) {
            const start = view.getUint32(vectors + 8 * i, true);
            const length = view.getUint32(vectors + 8 * i + 4, true);
            text += new TextDecoder().decode(new Uint8Array(memoryOf().buffer, start, length));
            total += length;
          }
          console.error(text);
          view.setUint32(written, total, true);
          return 0;
        };
      } else if (entry.name === "proc_exit") {
        handler = (status) => {
          throw new Error("the converter stopped with status " + status);
        };
      }
      imports[entry.module][entry.name] = handler;
    }
    return imports;
  }

  // A fresh instance for every conversion: each one starts from clean memory,
  // and a failure in one cannot leave anything behind for the next.
  function NewCore(module) {
    let memory = null;
    const instance = new WebAssembly.Instance(module, WasiImports(module, () => memory));
    memory = instance.exports.memory;
    instance.exports._initialize();
    const exports = instance.exports;

    function Input(bytes) {
      const pointer = exports.web_alloc(bytes.length);
      if (pointer === 0) throw new Error("not enough memory for the input");
      new Uint8Array(memory.buffer, pointer, bytes.length).set(bytes);
      return pointer;
    }
    function Copy(pointer, size) {
      return new Uint8Array(memory.buffer, pointer, size).slice();
    }
    // The result record: 32-bit fields, little endian (web/binding.cpp).
    function Result(pointer) {
      const view = new DataView(memory.buffer, pointer, 36);
      const field = (index) => view.getUint32(4 * index, true);
      const result = {
        program: Copy(field(0), field(1)),
        listing: Copy(field(2), field(3)),
        listEnd: ["complete", "not-a-program", "cut"][field(4)],
        loadAddress: field(5),
        programLoadAddress: field(6),
        messages: [],
      };
      const count = field(7);
      const messages = new DataView(memory.buffer);
      for (let i = 0; i < count; ++i) {
        const at = field(8) + 20 * i;
        const word = (index) => messages.getUint32(at + 4 * index, true);
        result.messages.push({
          sourceLine: word(0),
          sourceOffset: word(1),
          sourceLength: word(2),
          text: new TextDecoder().decode(Copy(word(3), word(4))),
        });
      }
      return result;
    }

    return {
      Pack: (bytes) => Result(exports.web_pack(Input(bytes), bytes.length)),
      List: (bytes) => Result(exports.web_list(Input(bytes), bytes.length)),
      FileName(path) {
        const encoded = new TextEncoder().encode(path);
        const record = new DataView(memory.buffer, exports.web_file_name(Input(encoded), encoded.length), 8);
        const name = Copy(record.getUint32(0, true), record.getUint32(4, true));
        // The name is cut after 8 bytes, as the console cuts it; a character
        // cut in half there is dropped rather than shown as a replacement.
        return new TextDecoder().decode(name, { stream: true });
      },
    };
  }

  let coreModule = null;
  const core = () => NewCore(coreModule);

  // ---- Bytes and text ----

  const kPastedName = "program";

  // A listing file's text for showing it: UTF-8 when it is valid UTF-8, else
  // one character per byte (Windows-1252, as most old listings are close to it).
  function DecoderFor(bytes) {
    try {
      new TextDecoder("utf-8", { fatal: true }).decode(bytes);
      return new TextDecoder("utf-8");
    } catch (error) {
      return new TextDecoder("windows-1252");
    }
  }

  function Hex(value, digits) {
    return value.toString(16).toUpperCase().padStart(digits, "0");
  }

  function Plural(count, one, many) {
    return count + " " + (count === 1 ? one : many);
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

  function CountLines(listing) {
    let lines = 0;
    for (let i = 0; i + 1 < listing.length; ++i) {
      if (listing[i] === 0x0d && listing[i + 1] === 0x0a) ++lines;
    }
    return lines;
  }

  // ---- The page ----

  const $ = (id) => document.getElementById(id);
  const listingFile = $("listing-file");
  const listingText = $("listing-text");
  const listingSource = $("listing-source");
  const packButton = $("pack");
  const programFile = $("program-file");
  const listButton = $("list");
  const output = $("output");
  const status = $("status");
  const messages = $("messages");
  const download = $("download");
  const downloadRow = $("download-row");
  const resultArea = $("result-area");
  const resultHeading = $("result-heading");
  const resultNote = $("result-note");
  const result = $("result");

  // What Pack converts: the bytes of an opened file, or the text area's text.
  let listing = { fromFile: false, name: kPastedName, bytes: null, decoder: null };
  let program = null;  // { fileName, bytes }
  let downloadUrl = null;

  function ShowPastedSource() {
    listingSource.replaceChildren(
      "Pasted or typed text is packed as UTF-8, as ",
      Object.assign(document.createElement("b"), { textContent: kPastedName + ".bas" }), ".");
  }

  function ShowFileSource(fileName, size, name) {
    listingSource.replaceChildren(
      "Packing the " + Plural(size, "byte", "bytes") + " of " + fileName + " as read, as ",
      Object.assign(document.createElement("b"), { textContent: name + ".bas" }),
      ". Editing the text packs it as typed instead.");
  }

  function Clear() {
    delete output.dataset.state;
    status.className = "";
    status.textContent = "";
    messages.replaceChildren();
    downloadRow.hidden = true;
    download.removeAttribute("href");
    download.setAttribute("download", "");
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = null;
    resultArea.hidden = true;
    result.replaceChildren();
  }

  // `state` says what the page shows, for scripts that drive it: loading (set
  // in the page), ready (the converter has loaded), packed, listed, cut,
  // refused, failed (also when the browser cannot run the converter) or
  // nothing (no input yet).
  function SetStatus(state, kind, text) {
    output.dataset.state = state;
    status.className = kind;
    status.textContent = text;
  }

  function Offer(fileName, bytes, label) {
    downloadUrl = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    download.href = downloadUrl;
    download.setAttribute("download", fileName);
    download.textContent = label;
    downloadRow.hidden = false;
  }

  function ShowResult(heading, note, bytes) {
    resultHeading.textContent = heading;
    resultNote.textContent = note;
    resultNote.hidden = note === "";
    ShowBytes(result, bytes);
    resultArea.hidden = false;
  }

  function AddNotice(text) {
    const item = document.createElement("li");
    item.className = "notice";
    item.textContent = text;
    messages.appendChild(item);
  }

  function Failed(error) {
    Clear();
    SetStatus("failed", "failed", "The conversion failed inside the page (" + error.message +
      "). Nothing was written; the console programs may tell more.");
    console.error(error);
  }

  function Pack() {
    Clear();
    if (!listing.fromFile && listingText.value === "") {
      SetStatus("nothing", "refused", "Nothing to pack yet: paste a listing above or open a .txt file.");
      return;
    }
    const bytes = listing.fromFile ? listing.bytes : new TextEncoder().encode(listingText.value);
    const decoder = listing.fromFile ? listing.decoder : new TextDecoder("utf-8");
    let packed;
    try {
      packed = core().Pack(bytes);
    } catch (error) {
      Failed(error);
      return;
    }
    const programName = listing.name + ".bas";
    const lines = CountLines(packed.listing);
    const left = packed.messages.length;
    let summary = programName + ": " + Plural(lines, "line", "lines") + ", " +
      Plural(packed.program.length, "byte", "bytes") + ".";
    if (bytes.length === 0) summary = "The listing is empty: " + programName + " holds no lines.";
    if (left > 0) {
      summary += " " + Plural(left, "line was", "lines were") + " left out:";
    }
    SetStatus("packed", left > 0 ? "refused" : "good", summary);
    for (const message of packed.messages) {
      const item = document.createElement("li");
      const where = document.createElement("span");
      where.className = "line";
      where.textContent = "Line " + message.sourceLine;
      const text = document.createElement("span");
      text.className = "text";
      const source = bytes.subarray(message.sourceOffset,
        message.sourceOffset + Math.min(message.sourceLength, 400));
      text.textContent = decoder.decode(source) + (message.sourceLength > 400 ? " …" : "");
      const said = document.createElement("span");
      said.className = "message";
      said.textContent = message.text;
      item.append(where, text, said);
      messages.appendChild(item);
    }
    Offer(programName, packed.program, "Download " + programName);
    ShowResult(listing.name + ".out",
      "The accepted lines as converted. Bytes outside plain text are boxed in hex: keyword " +
      "codes and the shifted letters (typed in upper case).", packed.listing);
  }

  function List() {
    Clear();
    if (!program) {
      SetStatus("nothing", "refused", "Nothing to list yet: open a .bas or .prg file.");
      return;
    }
    const { fileName, bytes } = program;
    let listed;
    let name;
    try {
      const converter = core();
      name = converter.FileName(fileName);
      listed = converter.List(bytes);
    } catch (error) {
      Failed(error);
      return;
    }
    const textName = name + ".txt";
    const lines = CountLines(listed.listing);
    const programAt = "$" + Hex(listed.programLoadAddress, 4);
    if (bytes.length === 0) {
      SetStatus("refused", "refused", "Nothing was listed from " + fileName + ".");
      AddNotice(fileName + " is empty: there is no program in it.");
      return;
    }
    if (listed.listEnd === "not-a-program") {
      SetStatus("refused", "refused", "Nothing was listed from " + fileName + ".");
      AddNotice(bytes.length >= 2
        ? fileName + " is not a BASIC program: it is stored for address $" +
          Hex(listed.loadAddress, 4) + ", and BASIC programs are stored for " + programAt +
          ". The console program leaves such a file alone as well."
        : fileName + " is not a BASIC program: it does not begin with the load address " +
          programAt + ".");
      return;
    }
    if (listed.listEnd === "cut") {
      SetStatus("cut", "refused", fileName + " is cut short: " +
        Plural(lines, "line", "lines") + " listed.");
      AddNotice(fileName + " ends before the end of the program: the file is cut short or " +
        "damaged. " + (lines > 0
          ? "The " + Plural(lines, "line", "lines") + " read up to there " +
            (lines === 1 ? "is" : "are") + " listed below."
          : "No line could be listed."));
      if (lines > 0) {
        Offer(textName, listed.listing, "Download the lines listed so far as " + textName);
        ShowResult(textName + " (incomplete)", "", listed.listing);
      }
      return;
    }
    SetStatus("listed", "good", textName + ": " + Plural(lines, "line", "lines") + " listed from " +
      fileName + ".");
    Offer(textName, listed.listing, "Download " + textName);
    ShowResult(textName, "Bytes outside plain text (colour and cursor codes in strings, " +
      "graphic characters) are boxed in hex.", listed.listing);
  }

  function OpenListing(file) {
    file.arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      const decoder = DecoderFor(bytes);
      let name;
      try {
        name = core().FileName(file.name);
      } catch (error) {
        Failed(error);
        return;
      }
      listing = { fromFile: true, name, bytes, decoder };
      listingText.value = decoder.decode(bytes);
      ShowFileSource(file.name, bytes.length, name);
      Pack();
    }, (error) => Failed(error));
  }

  function OpenProgram(file) {
    file.arrayBuffer().then((buffer) => {
      program = { fileName: file.name, bytes: new Uint8Array(buffer) };
      List();
    }, (error) => Failed(error));
  }

  ShowPastedSource();
  listingFile.addEventListener("change", () => {
    if (listingFile.files.length > 0) OpenListing(listingFile.files[0]);
  });
  programFile.addEventListener("change", () => {
    if (programFile.files.length > 0) OpenProgram(programFile.files[0]);
  });
  listingText.addEventListener("input", () => {
    if (!listing.fromFile) return;
    listing = { fromFile: false, name: kPastedName, bytes: null, decoder: null };
    listingFile.value = "";
    ShowPastedSource();
  });
  packButton.addEventListener("click", Pack);
  listButton.addEventListener("click", List);

  // A file dropped on a panel goes to it; one dropped elsewhere on the page
  // goes by its extension, and never makes the browser leave the page. A file
  // dropped before the converter has loaded is ignored. Other drags, such as
  // text into the listing, are left to the browser.
  function CarriesFiles(event) {
    return !!event.dataTransfer && Array.from(event.dataTransfer.types).includes("Files");
  }
  function Dropped(event, panel) {
    if (!coreModule) return;
    const files = event.dataTransfer.files;
    if (!files || files.length === 0) return;
    const file = files[0];
    const toPack = panel ? panel === "pack" : /\.txt$/i.test(file.name);
    const input = toPack ? listingFile : programFile;
    try {
      input.files = files;
    } catch (error) {
      // Older browsers cannot set a file input's files; the drop still counts.
    }
    if (toPack) OpenListing(file);
    else OpenProgram(file);
  }
  for (const [panelId, panel] of [["pack-section", "pack"], ["list-section", "list"]]) {
    const element = $(panelId);
    element.addEventListener("dragover", (event) => {
      if (!CarriesFiles(event)) return;
      event.preventDefault();
      if (coreModule) element.classList.add("drag-over");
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

  WebAssembly.compile(DecodeBase64(kCoreWasmBase64)).then((module) => {
    coreModule = module;
    for (const control of [listingFile, packButton, programFile, listButton]) {
      control.disabled = false;
    }
    SetStatus("ready", "", "Ready: open or paste a listing, or open a program file.");
  }, (error) => {
    SetStatus("failed", "failed", "This browser cannot run the converter (" + error.message + ").");
  });
})();
