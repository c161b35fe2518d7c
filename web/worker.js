// The converter's worker: the core compiled to WebAssembly, off the page's
// thread. The page starts it from this text with its IsUtf8 before it (a Blob
// URL, which works served and opened from disk alike). It gets the compiled
// module first, then one job at a time, and answers each with its result or
// its failure; packing also reports how far it got.
(function () {
  "use strict";

  const kListEnds = ["complete", "not-a-program", "cut"];

  // The core imports a few WASI functions through the C library (fd_write
  // for the messages of an abort); none of them is used in a conversion.
  const kWasiNoSystem = 52;
  // Packing goes in pieces of this size, with a progress report between.
  const kPieceSize = 1 << 18;
  const kProgressInterval = 50;  // milliseconds

  let coreModule = null;

  function WasiImports(memoryOf) {
    const imports = {};
    for (const entry of WebAssembly.Module.imports(coreModule)) {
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

  // A fresh instance for every job: each one starts from clean memory, and
  // a failure in one cannot leave anything behind for the next. What the
  // steps below share: the exports, the layout, and the ways to read memory.
  function NewCore() {
    const core = Instantiate();
    core.layout = ReadLayout(core);
    return {
      Pack: (bytes, options, progress) => PackInPieces(core, bytes, options, progress),
      // The program just packed on a new disk image named after NAME.
      ProgramImage: (name) => core.bytesOf(core.exports.web_program_image(...core.Text(name))),
      // An image's directory and listings; null for bytes that are no image.
      Image: (bytes, options) =>
        ReadImage(core, core.exports.web_image(...core.Bytes(bytes), OptionBits(core, options))),
      // Each accepted line's code for magazine `magazine`, by its text line.
      LineCodes: (bytes, options) => ReadLineCodes(core, options.magazine, core.exports
        .web_line_codes(...core.Bytes(bytes), OptionBits(core, options), options.magazine)),
      ImageSizes() {
        const { first, count } = core.Counted(core.exports.web_image_sizes);
        return Array.from({ length: count }, (unused, i) => core.word(first, 4 * i));
      },
      Magazines() {
        const { first, count } = core.Counted(core.exports.web_checksums);
        return core.texts(first, count);
      },
      List: (bytes, options) =>
        ReadResult(core, core.exports.web_list(...core.Bytes(bytes), OptionBits(core, options))),
      // The NOTE lines as the console writes them; "" for none.
      BasicMemoryNote: (programName, programSize) =>
        core.text(core.exports.web_basic_memory_note(...core.Text(programName), programSize)),
      // The summary's NOTE lines after the last conversion, `name` the
      // listing's name as the page shows it.
      Summary: (name) => core.text(core.exports.web_summary(...core.Text(name))).split("\n")
        .filter((line) => line !== ""),
      BytesAfterEndNote: (listingName, count) =>
        core.text(core.exports.web_bytes_after_end_note(...core.Text(listingName), count)),
      // NAME and the outputs' names, as the console names them. The core cuts
      // the name after 8 characters, as the console cuts a UTF-8 name, so no
      // character is ever cut in half here.
      OutputNames(path) {
        const [pathAt, pathSize] = core.Text(path);
        const { first, count } = core.Counted((countAt) =>
          core.exports.web_output_names(pathAt, pathSize, countAt));
        const [name, ...outputs] = core.texts(first, count);
        const kinds = OutputExtensions(core).map(([kind]) => kind);
        return { name, ...Object.fromEntries(kinds.map((kind, i) => [kind, outputs[i]])) };
      },
      // Each output's extension by its kind, as the core names the outputs.
      Extensions: () => Object.fromEntries(OutputExtensions(core)),
      Names: () => ReadNames(core),
    };
  }

  // The module's instance, and the ways to read its memory: a word, a copy
  // of bytes, a WebText's text or bytes, the input put in.
  function Instantiate() {
    let memory = null;
    const instance = new WebAssembly.Instance(coreModule, WasiImports(() => memory));
    memory = instance.exports.memory;
    instance.exports._initialize();
    const exports = instance.exports;
    const core = {
      exports,
      memory,
      word: (pointer, offset) => new DataView(memory.buffer).getUint32(pointer + offset, true),
      copy: (pointer, size) => new Uint8Array(memory.buffer, pointer, size).slice(),
      // A WebText's bytes and text, and `count` WebTexts from `at` as texts.
      bytesOf: (record) => {
        const kText = core.layout.WebText;
        return core.copy(core.word(record, kText.pointer), core.word(record, kText.size));
      },
      text: (record) => new TextDecoder().decode(core.bytesOf(record)),
      texts: (at, count) => Array.from({ length: count },
        (unused, i) => core.text(at + i * core.layout.WebText.recordSize)),
      // `bytes` copied into the module's memory: the pointer and the size, as
      // the exports take them.
      Bytes(bytes) {
        const pointer = exports.web_alloc(bytes.length);
        if (pointer === 0) throw new Error("not enough memory for the input");
        new Uint8Array(memory.buffer, pointer, bytes.length).set(bytes);
        return [pointer, bytes.length];
      },
      Text: (text) => core.Bytes(new TextEncoder().encode(text)),
      // What an export gives with its count in a word of its own.
      Counted(give) {
        const countAt = exports.web_alloc(4);
        const first = give(countAt);
        return { first, count: core.word(countAt, 0) };
      },
    };
    return core;
  }

  // `name=value;` pairs of a text the binding writes, in its order.
  function Pairs(text) {
    return text.split(";").filter((pair) => pair !== "").map((pair) => pair.split("="));
  }

  // The records' fields where the binding says they are, and the values it
  // names, such as the options' bits (web_layout).
  function ReadLayout(core) {
    const layout = {};
    const layoutRecord = core.exports.web_layout();
    const layoutText = new TextDecoder().decode(
      core.copy(core.word(layoutRecord, 0), core.word(layoutRecord, 4)));
    for (const [name, offset] of Pairs(layoutText)) {
      const [record, field] = name.split(".");
      (layout[record] = layout[record] || {})[field] = Number(offset);
    }
    return layout;
  }

  // [kind, extension] of each output, in the binding's order (OutputKind's).
  function OutputExtensions(core) {
    return Pairs(core.text(core.exports.web_output_extensions()));
  }

  // Packing in pieces, with a progress report between them.
  function PackInPieces(core, bytes, options, progress) {
    const { exports } = core;
    exports.web_pack_start(...core.Bytes(bytes), OptionBits(core, options), options.magazine || 0);
    let fed = 0;
    let reported = performance.now();
    while (fed < bytes.length) {
      fed = exports.web_pack_feed(kPieceSize);
      if (performance.now() - reported >= kProgressInterval) {
        progress(fed, bytes.length);
        reported = performance.now();
      }
    }
    return ReadResult(core, exports.web_pack_finish());
  }

  // The result record as plain values.
  function ReadResult(core, pointer) {
    const kResult = core.layout.WebResult;
    const field = (name) => core.word(pointer, kResult[name]);
    const { left, reasons } = ReadLeftOut(core, field("messagesPointer"), field("messageCount"));
    return {
      program: core.copy(field("programPointer"), field("programSize")),
      listing: core.copy(field("listingPointer"), field("listingSize")),
      listEnd: kListEnds[field("listEnd")],
      loadAddress: field("loadAddress"),
      programLoadAddress: field("programLoadAddress"),
      linesRead: field("linesRead"),
      linesPacked: field("linesPacked"),
      utf16: field("utf16") !== 0,
      programBytes: field("programBytes"),
      checks: core.texts(field("checksPointer"), field("checkCount")),
      warnings: ReadWarnings(core, field("warningsPointer"), field("warningCount")),
      left,
      reasons,
    };
  }

  // The packed lines' warnings, each with its line's place in the input.
  function ReadWarnings(core, at, count) {
    const record = core.layout.WebWarning;
    return Array.from({ length: count }, (unused, i) => {
      const w = at + i * record.recordSize;
      return { sourceLine: core.word(w, record.sourceLine),
        sourceOffset: core.word(w, record.sourceOffset),
        sourceLength: core.word(w, record.sourceLength), kind: core.word(w, record.kind),
        column: core.word(w, record.column), width: core.word(w, record.width),
        text: core.text(w + record.text) };
    });
  }

  // The left-out lines as one array per field, so that thousands of them
  // cost no objects; the reason of each fault that occurs, in the core's
  // words; and each line's own, with what its fault names, in one block of
  // bytes.
  function ReadLeftOut(core, at, count) {
    const kMessage = core.layout.WebMessage;
    const kText = core.layout.WebText;
    const stride = kMessage.recordSize / 4;
    const records = new Uint32Array(core.copy(at, count * kMessage.recordSize).buffer);
    const column = (name) => {
      const values = new Uint32Array(count);
      const index = kMessage[name] / 4;
      for (let i = 0; i < count; ++i) values[i] = records[i * stride + index];
      return values;
    };
    const left = {
      count,
      sourceLine: column("sourceLine"),
      sourceOffset: column("sourceOffset"),
      sourceLength: column("sourceLength"),
      fault: column("fault"),
      column: column("column"),
      width: column("width"),
    };
    const reasons = {};
    for (const fault of new Set(left.fault)) {
      reasons[fault] = core.text(core.exports.web_fault_text(fault));
    }
    const reasonPointer = column("reason");
    left.reasonSize = new Uint32Array(count);
    for (let i = 0; i < count; ++i) {
      left.reasonSize[i] = records[i * stride + (kMessage.reason + kText.size) / 4];
    }
    left.reasonStart = new Uint32Array(count);
    let reasonBytes = 0;
    for (let i = 0; i < count; ++i) {
      left.reasonStart[i] = reasonBytes;
      reasonBytes += left.reasonSize[i];
    }
    left.reasonBytes = new Uint8Array(reasonBytes);
    const memoryBytes = new Uint8Array(core.memory.buffer);
    for (let i = 0; i < count; ++i) {
      const size = left.reasonSize[i];
      if (size === 0) continue;  // the fault's own words say it all
      left.reasonBytes.set(memoryBytes.subarray(reasonPointer[i], reasonPointer[i] + size),
        left.reasonStart[i]);
    }
    return { left, reasons };
  }

  function ReadImage(core, record) {
    const { word, text } = core;
    const image = core.layout.WebImage;
    const entry = core.layout.WebImageEntry;
    const at = (name) => word(record, image[name]);
    if (at("isImage") === 0) return null;
    if (at("broken") !== 0) return { broken: text(record + image.fault) };
    const entries = [];
    for (let i = 0; i < at("entryCount"); ++i) {
      const e = at("entriesPointer") + i * entry.recordSize;
      entries.push({
        name: text(e + entry.name), type: text(e + entry.type),
        typeByte: word(e, entry.typeByte), blocks: word(e, entry.blocks),
        listingName: text(e + entry.listingName), listing: core.bytesOf(e + entry.listing),
        note: text(e + entry.note),
      });
    }
    return { diskName: text(record + image.diskName), diskId: text(record + image.diskId),
      blocksFree: at("blocksFree"), tracks: at("tracks"), entries };
  }

  function ReadLineCodes(core, magazine, record) {
    const { word, text } = core;
    const codes = core.layout.WebCodes;
    const line = core.layout.WebLineCode;
    const count = word(record, codes.count);
    const first = word(record, codes.codesPointer);
    const codeTexts = [];
    for (let code = 0; code < 256; ++code) {
      codeTexts.push(text(core.exports.web_code_text(magazine, code)));
    }
    const lines = [];
    for (let i = 0; i < count; ++i) {
      const at = first + i * line.recordSize;
      const printed = word(at, line.printed);
      lines.push({ sourceLine: word(at, line.sourceLine), code: codeTexts[word(at, line.code)],
        printed: printed === line.noPrinted ? null : codeTexts[printed],
        check: word(at, line.differs) !== 0 ? text(at + line.check) : null });
    }
    return { lines, checks: core.texts(word(record, codes.checksPointer),
      word(record, codes.checkCount)) };
  }

  function ReadNames(core) {
    const kName = core.layout.WebName;
    const { first, count } = core.Counted(core.exports.web_control_names);
    const names = [];
    for (let i = 0; i < count; ++i) {
      const record = first + i * kName.recordSize;
      names.push({ code: core.word(record, kName.code), name: core.text(record + kName.name) });
    }
    return names;
  }

  // The options as web_pack_start and web_list take them, one bit each, by
  // the bits the binding names (WebOption).
  function OptionBits(core, options) {
    let bits = 0;
    for (const [name, bit] of Object.entries(core.layout.WebOption)) if (options[name]) bits |= bit;
    return bits;
  }

  function Run(job) {
    const core = NewCore();
    const outputs = job.fileName === null ? null : core.OutputNames(job.fileName);
    const name = outputs && outputs.name;
    if (job.type === "names") {
      return { names: core.Names(), magazines: core.Magazines(), imageSizes: core.ImageSizes(),
        extensions: core.Extensions() };
    }
    if (job.type === "codes") return core.LineCodes(job.bytes, job.options);
    if (job.type === "pack") {
      const progress = (done, total) => self.postMessage({ id: job.id, progress: done / total });
      const start = performance.now();
      const packed = core.Pack(job.bytes, job.options, progress);
      const took = performance.now() - start;
      // The image, as baspack -d is a choice, is no part of the time packing takes.
      packed.image = packed.linesPacked > 0 ? core.ProgramImage(name) : new Uint8Array(0);
      packed.note = packed.linesPacked > 0
        ? core.BasicMemoryNote(outputs.program, packed.program.length - 2) : "";
      packed.summary = core.Summary(job.fileName);
      // Blank lines and comments are read, but neither packed nor left out.
      const linesSkipped = Math.max(0, packed.linesRead - packed.linesPacked - packed.left.count);
      return { name, outputs, took, utf8: IsUtf8(job.bytes), linesSkipped, ...packed };
    }
    const start = performance.now();
    const image = core.Image(job.bytes, job.options);
    if (image) return { name, took: performance.now() - start, image };
    const listed = core.List(job.bytes, job.options);
    const took = performance.now() - start;
    // Machine code loaded with the program is no part of the listing.
    listed.note = core.BytesAfterEndNote(outputs.listing, job.bytes.length - listed.programBytes);
    listed.summary = core.Summary(outputs.listing);
    return { name, outputs, took, ...listed };
  }

  self.onmessage = (event) => {
    const job = event.data;
    if (job.type === "module") {
      coreModule = job.module;
      return;
    }
    let answer;
    try {
      answer = { id: job.id, result: Run(job) };
    } catch (error) {
      answer = { id: job.id, failure: String(error && error.message ? error.message : error) };
    }
    const transfer = [];
    if (answer.result && answer.result.left) {
      const { program, listing, left } = answer.result;
      transfer.push(program.buffer, listing.buffer);
      for (const key of Object.keys(left)) if (left[key].buffer) transfer.push(left[key].buffer);
    }
    self.postMessage(answer, transfer);
  };
})();
