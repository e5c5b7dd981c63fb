// Loads the core and shows what it calculates for the frequency typed in.
// The core does all the arithmetic and writes every figure as text, so
// the page shows the window's and the command's own digits; it writes the
// plot and the Touchstone file and reads a measurement, in the browser.
'use strict';

(async function () {
  const byId = (id) => document.getElementById(id);
  const form = byId('form');
  const field = byId('frequency');
  const message = byId('message');
  const parts = byId('parts');
  const response = byId('response-section');
  const plot = byId('response');
  const s2p = byId('s2p');
  const measurement = byId('measurement');
  const measured = byId('measured');
  // The text report's blocks put their labels in these first columns.
  const LABEL_COLUMNS = 16;

  // What the core writes comes a buffer at a time, each copied out, since
  // the core's memory moves when it grows.
  let pieces = [];
  const write = (at, length) => pieces.push(new Uint8Array(core.memory.buffer, at, length).slice());
  const wasm = await fetch('vantrel.wasm');
  const { instance } = await WebAssembly.instantiate(await wasm.arrayBuffer(), { vantrel: { write } });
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

  function calculate(value) {
    put(value);
    call('vantrel_calculate');
    return JSON.parse(text());
  }

  function set(id, value) {
    byId(id).textContent = value;
  }

  function cell(tag, value) {
    const element = document.createElement(tag);
    element.textContent = value;
    return element;
  }

  // A row headed by its label (or by nothing, when it heads columns).
  function row(label, values, tag) {
    const tr = document.createElement('tr');
    tr.append(label === null ? cell('td', '') : Object.assign(cell('th', label), { scope: 'row' }),
      ...values.map((value) => Object.assign(cell(tag, value), tag === 'th' ? { scope: 'col' } : {})));
    return tr;
  }

  function showCoils(coils) {
    byId('coils').tBodies[0].replaceChildren(...coils.map((coil) =>
      row(coil.core, [coil.al, coil.turns, coil.inductance, coil.error], 'td')));
  }

  function showParts(report, shown) {
    set('parts-frequency', report.frequency_mhz + ' MHz');
    set('e12', shown.e12);
    set('e12-error', shown.e12_error);
    set('e24', shown.e24);
    set('e24-error', shown.e24_error);
    set('e12-pair', shown.pair_larger + ' + ' + shown.pair_smaller + ' = ' + shown.pair_total);
    set('e12-pair-error', shown.pair_error);
    showCoils(shown.coils);
    const built = shown.built;
    set('as-built', shown.pair_total + ' (' + shown.pair_larger + ' + ' + shown.pair_smaller + ') with ' +
        built.coil.turns + ' turns on a ' + built.coil.core + ' (' + built.coil.inductance + ')');
    set('crossover', built.crossover);
    set('crossover-error', built.crossover_error);
    set('impedance', built.impedance);
    set('impedance-error', built.impedance_error);
  }

  // A block's lines as [label, rest]; a line without a label goes on
  // under the one before.
  const lines = (block) => block.split('\n').filter((line) => line)
    .map((line) => [line.slice(0, LABEL_COLUMNS).trim(), line.slice(LABEL_COLUMNS)]);

  // The response block as a table: its first line names the circuit, the
  // second heads the columns, and each column starts where its head does.
  // Returns the words for those who cannot see the plot: the last column
  // is the circuit as built.
  function showFigures(block) {
    const [[, circuit], [, heads], ...rows] = lines(block);
    const starts = [...heads.matchAll(/\S+( \S+)*/g)].map((match) => match.index);
    const cells = (rest) => starts.map((start, i) => rest.slice(start, starts[i + 1]).trim());
    const table = byId('figures');
    table.tHead.replaceChildren(row(null, cells(heads), 'th'));
    table.tBodies[0].replaceChildren(...rows.map(([label, rest]) => row(label, cells(rest), 'td')));
    set('circuit', circuit);
    const built = (name) => cells(rows.find(([label]) => label === name)[1]).pop();
    return ['through loss', 'return loss', 'band'].map((name) => name + ' ' + built(name)).join(', ');
  }

  // The measured block as the command prints it, a line to a row.
  function showMeasured(block) {
    const table = document.createElement('table');
    table.createTBody().append(...lines(block).map(([label, rest]) => row(label, [rest.trim()], 'td')));
    measured.replaceChildren(table);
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

  function showResponse({ report, shown, measured_message: refusal }) {
    const description = showFigures(shown.response);
    plots = { wide: blobUrl('vantrel_svg', 'image/svg+xml', plots.wide),
      narrow: blobUrl('vantrel_svg_narrow', 'image/svg+xml', plots.narrow) };
    showPlot();
    plot.alt = 'Plot of |S21| and |S11| in dB for ' + report.frequency_mhz + ' MHz' +
        (shown.measured ? ', with the measurement' : '') + '; as built: ' + description + '.';
    s2p.href = blobUrl('vantrel_s2p', 'application/octet-stream', s2p.href);
    s2p.download = 'vantrel-' + report.frequency_mhz + '-MHz.s2p';
    if (shown.measured) showMeasured(shown.measured);
    else measured.textContent = refusal || '';
  }

  let shownText = field.value;

  function show(value) {
    const result = calculate(value);
    if (result.message) {
      // The old values go, so nobody takes them for the new ones.
      message.textContent = result.message;
      set('capacitance', '');
      set('inductance', '');
      parts.hidden = true;
      response.hidden = true;
      return;
    }
    shownText = value;
    message.textContent = '';
    set('capacitance', result.report.capacitance.text);
    set('inductance', result.report.inductance.text);
    showParts(result.report, result.shown);
    showResponse(result);
    parts.hidden = false;
    response.hidden = false;
  }

  // The file a piece at a time through the input buffer, so neither the
  // file nor a copy of it is ever whole in memory; nothing leaves the
  // browser. A newer choice stops an older one still being read.
  let opened = 0;
  async function open(file) {
    const ticket = ++opened;
    put(file.name);
    core.vantrel_open_measurement();
    const piece = core.vantrel_input_capacity();
    let read = true;
    for (let at = 0; at < file.size && read; at += piece) {
      const bytes = new Uint8Array(await file.slice(at, at + piece).arrayBuffer());
      if (ticket !== opened) return;
      new Uint8Array(core.memory.buffer).set(bytes, core.vantrel_input());
      read = call('vantrel_read_measurement', bytes.length);
    }
    if (read) read = call('vantrel_close_measurement');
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

  measurement.addEventListener('change', () => {
    if (measurement.files.length > 0) open(measurement.files[0]);
  });

  const linked = new URLSearchParams(window.location.search).get('f');
  if (linked !== null) field.value = linked;
  shownText = field.value;
  show(field.value);
  document.documentElement.dataset.ready = 'true';
})();
