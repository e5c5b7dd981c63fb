// Loads the core and shows what it calculates for the frequency typed in,
// with the settings given. The core does all the arithmetic and writes
// every figure as text, each block of the report as its lines (a label
// and cells), so the page shows the window's and the command's own digits
// and draws every block the same way; it writes the plot and the
// Touchstone file and reads a measurement, in the browser.
'use strict';

// The core, served gzip'd and inflated by the browser's own
// DecompressionStream (every browser of recent years has it).
async function loadModule() {
  const response = await fetch('vantrel.wasm.gz');
  const inflated = response.body.pipeThrough(new DecompressionStream('gzip'));
  return new Response(inflated).arrayBuffer();
}

(async function () {
  const byId = (id) => document.getElementById(id);
  const form = byId('form');
  const field = byId('frequency');
  const message = byId('message');
  const parts = byId('parts');
  const response = byId('response-section');
  const plot = byId('response');
  const s2p = byId('s2p');
  const spice = byId('spice');
  const measurement = byId('measurement');
  const measured = byId('measured');

  // What the core writes comes a buffer at a time, each copied out, since
  // the core's memory moves when it grows.
  let pieces = [];
  const write = (at, length) => pieces.push(new Uint8Array(core.memory.buffer, at, length).slice());
  const { instance } = await WebAssembly.instantiate(await loadModule(), { vantrel: { write } });
  const core = instance.exports;
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // Calls the core; what it wrote is left in pieces.
  function call(name, ...args) {
    pieces = [];
    return core[name](...args);
  }

  const text = () => pieces.map((piece) => decoder.decode(piece, { stream: true })).join('') + decoder.decode();

  // The text into the input buffer, or what the core refuses in its place
  // when it is longer than the core reads.
  function put(value) {
    let bytes = encoder.encode(value);
    if (bytes.length >= core.vantrel_input_capacity()) bytes = encoder.encode('?');
    const at = core.vantrel_input();
    const memory = new Uint8Array(core.memory.buffer);
    memory.set(bytes, at);
    memory[at + bytes.length] = 0;
  }

  function set(id, value) {
    byId(id).textContent = value;
  }

  function cell(tag, value) {
    const element = document.createElement(tag);
    element.textContent = value;
    return element;
  }

  // A block's lines as rows of a table: the label heads its row (a line
  // under another has none), each cell a column, the last of a short line
  // spanning the columns left; a line that heads columns goes in the
  // table's head. A line without a label column (a block's heading) is
  // shown elsewhere.
  function draw(table, lines) {
    const head = [];
    const body = [];
    const shown = lines.filter((line) => line.label !== null);
    const columns = Math.max(...shown.map((line) => line.cells.length));
    for (const line of shown) {
      const tr = document.createElement('tr');
      tr.dataset.key = line.key;
      const label = line.label ? Object.assign(cell('th', line.label), { scope: 'row' }) : cell('td', '');
      const tag = line.heads ? 'th' : 'td';
      const cells = line.cells.map((value) => Object.assign(cell(tag, value), line.heads ? { scope: 'col' } : {}));
      if (cells.length > 0) cells[cells.length - 1].colSpan = columns - cells.length + 1;
      tr.append(label, ...cells);
      (line.heads ? head : body).push(tr);
    }
    table.tHead.replaceChildren(...head);
    table.tBodies[0].replaceChildren(...body);
  }

  function table() {
    const element = document.createElement('table');
    element.createTHead();
    element.createTBody();
    return element;
  }

  // The settings' fields, a row of the core's table of options each: its
  // label, the field named by its option (the command's own) and its
  // hint, with the bounds the core reads it by; the entry's hint too.
  call('vantrel_options');
  for (const { option, hint, field } of JSON.parse(text())) {
    if (field.group === 'entry') {
      document.querySelector('[data-hint="' + option + '"]').textContent = hint;
      continue;
    }
    // The page's own control for the option: its label the row's.
    if (field.group === 'control') {
      document.querySelector('[data-label="' + option + '"]').textContent = field.label;
      continue;
    }
    const place = document.querySelector('[data-fields="' + field.group + '"]');
    const label = Object.assign(document.createElement('label'), { htmlFor: field.id, textContent: field.label });
    const input = Object.assign(document.createElement('input'),
      { id: field.id, type: 'text', autocomplete: 'off', spellcheck: false });
    input.dataset.option = option;
    if (field.decimal) input.inputMode = 'decimal';
    if (field.placeholder) input.placeholder = field.placeholder;
    input.setAttribute('aria-describedby', field.id + '-hint');
    if (!form.contains(place)) input.setAttribute('form', form.id);
    const note = Object.assign(document.createElement('p'), { id: field.id + '-hint', className: 'hint', textContent: hint });
    place.append(label, input, note);
  }
  const settingFields = [...document.querySelectorAll('[data-option]')];

  // The report's blocks, a row of the core's table each, in its order:
  // those the page shows beside something of their own (the plot, the
  // measurement's file) have their place in the page; any other gets a
  // section made here, after the block before it.
  call('vantrel_blocks');
  const blocks = JSON.parse(text());
  const madeSections = [];
  blocks.reduce((previous, { name, heading }) => {
    let section = document.querySelector('[data-block="' + name + '"]');
    if (!section) {
      section = Object.assign(document.createElement('section'), { hidden: true });
      section.dataset.block = name;
      const title = Object.assign(document.createElement('h2'), { id: name + '-heading', textContent: heading });
      section.setAttribute('aria-labelledby', title.id);
      const view = Object.assign(table(), { className: 'view' });
      view.dataset.view = name;
      section.append(title, view);
      previous.after(section);
      madeSections.push(section);
    }
    return section;
  }, document.querySelector('.layout'));

  // Each block's lines in its place: a table, or a table made anew in a
  // place that otherwise says why the block is missing (a measurement
  // that does not cover the frequency).
  function showBlocks(result) {
    for (const { name } of blocks) {
      const place = document.querySelector('[data-view="' + name + '"]');
      const lines = result.views[name];
      if (place.tagName === 'TABLE') {
        if (lines) draw(place, lines);
      } else if (lines) {
        const shown = table();
        draw(shown, lines);
        place.replaceChildren(shown);
      } else {
        place.textContent = result[name + '_message'] || '';
      }
    }
    for (const section of madeSections) section.hidden = !result.views[section.dataset.block];
  }

  // The fields into the core, as the command line gives them; the
  // command's words for a refused one, or ''.
  function applySettings() {
    put(settingFields.map((input) => input.dataset.option + '=' + input.value.trim()).join('\n'));
    return call('vantrel_settings') ? '' : text();
  }

  function calculate(value) {
    put(value);
    call('vantrel_calculate');
    return JSON.parse(text());
  }

  function showParts(lines) {
    set('parts-frequency', lines.find((line) => line.label === null).cells.join(''));
  }

  // A file the core writes, as an address the page can show or offer.
  function blobUrl(name, type, old) {
    if (old) URL.revokeObjectURL(old);
    return call(name) ? URL.createObjectURL(new Blob(pieces, { type })) : '';
  }

  // Below this width the wide plot's smallest text would fall under 11
  // CSS pixels, so the core's narrow layout is shown (style.css keeps it
  // at most 30rem wide, where its text is at most half as large again).
  const narrowScreen = window.matchMedia('(max-width: 58rem)');
  let plots = { wide: '', narrow: '' };
  const showPlot = () => { plot.src = narrowScreen.matches ? plots.narrow : plots.wide; };
  narrowScreen.addEventListener('change', showPlot);

  // The circuit as built in words, for those who cannot see the plot: the
  // last cell of the response's lines is the circuit as built.
  function describe(lines) {
    const built = (key) => lines.find((line) => line.key === key).cells.slice(-1)[0];
    return [['through loss', 'through_loss'], ['return loss', 'return_loss'], ['band', 'band']]
      .map(([name, key]) => name + ' ' + built(key)).join(', ');
  }

  function showResponse({ report, views }) {
    plots = { wide: blobUrl('vantrel_svg', 'image/svg+xml', plots.wide),
      narrow: blobUrl('vantrel_svg_narrow', 'image/svg+xml', plots.narrow) };
    showPlot();
    plot.alt = 'Plot of |S21| and |S11| in dB for ' + report.frequency_mhz + ' MHz' +
        (views.measured ? ', with the measurement' : '') + '; as built: ' + describe(views.response) + '.';
    const name = 'vantrel-' + report.frequency_mhz + '-MHz.';
    s2p.href = blobUrl('vantrel_s2p', 'application/octet-stream', s2p.href);
    s2p.download = name + 's2p';
    spice.href = blobUrl('vantrel_spice', 'application/octet-stream', spice.href);
    spice.download = name + 'cir';
  }

  // The build sheet, the command's --sheet of the frequency shown, in a
  // frame of its own that prints it; the page stays as it is.
  let sheet = document.createElement('iframe');
  byId('print').addEventListener('click', () => {
    sheet.remove();
    sheet = Object.assign(document.createElement('iframe'), { className: 'sheet', title: 'Build sheet',
      src: blobUrl('vantrel_sheet', 'text/html', sheet.src), onload: () => sheet.contentWindow.print() });
    document.body.append(sheet);
  });

  // The old values go, so nobody takes them for the new ones.
  function refuse(words) {
    message.textContent = words;
    set('capacitance', '');
    set('inductance', '');
    parts.hidden = true;
    response.hidden = true;
    measured.textContent = '';
    for (const section of madeSections) section.hidden = true;
  }

  let shownText = field.value;

  function show(value) {
    const refused = applySettings();
    if (refused) {
      refuse(refused);
      return;
    }
    const result = calculate(value);
    if (result.message) {
      refuse(result.message);
      return;
    }
    shownText = value;
    message.textContent = '';
    set('capacitance', result.report.capacitance.text);
    set('inductance', result.report.inductance.text);
    showParts(result.views.parts);
    showBlocks(result);
    showResponse(result);
    parts.hidden = false;
    response.hidden = false;
  }

  // The file as the browser streams it, each piece that comes through the
  // input buffer as much at a time as it holds, so neither the file nor a
  // copy of it is ever whole in memory; nothing leaves the browser. A
  // newer choice stops an older one still being read.
  let opened = 0;
  async function open(file) {
    const ticket = ++opened;
    put(file.name);
    core.vantrel_open_measurement();
    const room = core.vantrel_input_capacity();
    const stream = file.stream().getReader();
    let read = true;
    while (read) {
      const { done, value } = await stream.read();
      if (ticket !== opened) return stream.cancel();
      if (done) break;
      for (let at = 0; at < value.length && read; at += room) {
        const bytes = value.subarray(at, at + room);
        new Uint8Array(core.memory.buffer).set(bytes, core.vantrel_input());
        read = call('vantrel_read_measurement', bytes.length);
      }
    }
    if (read) read = call('vantrel_close_measurement');
    else stream.cancel();
    const refusal = read ? '' : text();
    show(shownText);
    if (refusal) measured.textContent = refusal;
    document.documentElement.dataset.read = String(ticket);
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    show(field.value);
    // The address links to this result.
    const url = new URL(window.location.href);
    url.searchParams.set('f', field.value);
    window.history.replaceState(null, '', url);
  });

  measurement.addEventListener('change', async () => {
    await stopDevice();
    if (measurement.files.length > 0) open(measurement.files[0]);
  });

  // The measurement's settings take effect as they change.
  for (const input of document.querySelectorAll('.measurement-settings [data-option]')) {
    input.addEventListener('change', () => show(shownText));
  }

  // ---- A VNA on the browser's serial port (Web Serial). The core runs
  // the device's protocol, as the command's does; this moves the bytes,
  // keeps the clock, and shows each sweep: the report, the plot and the
  // step, with the sweep's own time and the time to its advice.
  const connectButton = byId('connect');
  const stopButton = byId('stop');
  const deviceStatus = byId('device-status');
  const watchLine = byId('watch');
  const sweepLink = byId('sweep-s2p');
  // The longest the loop waits without looking at the buttons.
  const longestWait = 200;
  let device = null;

  // A device call: what to send is written to the port before anything
  // else, then the object the core wrote is returned.
  async function deviceCall(name, ...args) {
    call(name, ...args);
    const step = JSON.parse(text());
    if (step.send > 0) {
      await device.writer.write(new Uint8Array(core.memory.buffer, core.vantrel_device_output(), step.send).slice());
    }
    return step;
  }

  // What came, through the input buffer a piece at a time.
  async function feed(bytes) {
    let step = null;
    const piece = core.vantrel_input_capacity() - 1;
    for (let at = 0; at < bytes.length; at += piece) {
      const part = bytes.subarray(at, at + piece);
      new Uint8Array(core.memory.buffer).set(part, core.vantrel_input());
      step = await deviceCall('vantrel_device_feed', part.length, performance.now());
      if (step.error) break;
    }
    return step;
  }

  function showSweep(lastPoint) {
    show(shownText);
    call('vantrel_watch', performance.now() - lastPoint);
    watchLine.textContent = text().trimEnd();
    sweepLink.href = blobUrl('vantrel_sweep_s2p', 'application/octet-stream', sweepLink.href);
    sweepLink.download = 'vantrel-sweep-' + shownText.trim() + '-MHz.s2p';
    sweepLink.hidden = false;
  }

  // What the device said: who it is and its warnings kept, a sweep shown.
  function takeEvents(step, lastPoint, said) {
    for (const event of step.events) {
      if (event.kind === 'identified' || event.kind === 'warning') said.push(event.text);
      if (event.kind === 'swept') showSweep(lastPoint);
      if (event.kind === 'closed') device.closed = true;
    }
    deviceStatus.textContent = step.error || said.join('; ');
  }

  // Until the device is closed or fails: its bytes to the core as they
  // come, its deadlines kept, and a stop asked for passed on.
  async function runDevice(port) {
    await port.open({ baudRate: 115200, bufferSize: 65536 });
    Object.assign(device, { writer: port.writable.getWriter(), reader: port.readable.getReader() });
    const info = port.getInfo();
    const hex = (id) => id.toString(16).padStart(4, '0');
    put('vna:' + (info.usbVendorId === undefined ? 'the serial port'
      : 'USB ' + hex(info.usbVendorId) + ':' + hex(info.usbProductId)));
    const said = [];
    let pending = null;
    let step = { events: [] };
    let lastPoint = performance.now();
    try {
      step = await deviceCall('vantrel_device_open', lastPoint);
      for (let stopped = false; ;) {
        takeEvents(step, lastPoint, said);
        if (step.error || device.closed) break;
        if (device.stopping && !stopped) {
          stopped = true;
          step = await deviceCall('vantrel_device_stop', performance.now());
          continue;
        }
        const wait = step.deadline < 0 ? longestWait : Math.min(longestWait, step.deadline - performance.now());
        pending = pending || device.reader.read();
        const got = await Promise.race([pending, new Promise((done) => setTimeout(done, Math.max(0, wait)))]);
        lastPoint = performance.now();
        if (got === undefined) {
          step = await deviceCall('vantrel_device_feed', 0, lastPoint);
          continue;
        }
        pending = null;
        if (got.done) throw new Error('the port closed');
        step = await feed(got.value);
      }
    } catch (error) {
      call('vantrel_device_lost', performance.now());
      step = JSON.parse(text());
      deviceStatus.textContent = step.error || String(error);
    }
    device.reader.cancel().catch(() => {});
    device.reader.releaseLock();
    device.writer.releaseLock();
    await port.close().catch(() => {});
    if (!step.error) deviceStatus.textContent = said.concat('stopped: the device is left as it was found').join('; ');
  }

  // Ends the sweeps, the device left as it was found; resolved once it is.
  function stopDevice() {
    if (!device) return Promise.resolve();
    device.stopping = true;
    return device.finished;
  }

  function setupDevice() {
    if (!navigator.serial) {
      deviceStatus.textContent = window.isSecureContext
        ? 'This browser does not offer Web Serial, which connecting a VNA needs: Chrome, Edge and other ' +
          'Chromium browsers do.'
        : 'Connecting a VNA needs Web Serial, which a browser offers a page from https or from ' +
          'http://127.0.0.1 alone (as scripts/web.sh serves it).';
      return;
    }
    connectButton.hidden = false;
    connectButton.addEventListener('click', async () => {
      let port;
      try {
        port = await navigator.serial.requestPort();
      } catch (error) {
        return;
      }
      connectButton.hidden = true;
      stopButton.hidden = false;
      watchLine.textContent = '';
      deviceStatus.textContent = '';
      device = { stopping: false, closed: false };
      device.finished = runDevice(port).catch((error) => { deviceStatus.textContent = String(error); }).then(() => {
        device = null;
        connectButton.hidden = false;
        stopButton.hidden = true;
      });
    });
    stopButton.addEventListener('click', stopDevice);
  }

  setupDevice();

  const linked = new URLSearchParams(window.location.search).get('f');
  if (linked !== null) field.value = linked;
  shownText = field.value;
  show(field.value);
  document.documentElement.dataset.ready = 'true';
})();
