// Loads the core and shows what it calculates for the frequency typed in.
// The core does all the arithmetic and writes every figure as text, so
// the page shows the window's and the command's own digits.
'use strict';

(async function () {
  const byId = (id) => document.getElementById(id);
  const form = byId('form');
  const field = byId('frequency');
  const message = byId('message');
  const parts = byId('parts');

  const response = await fetch('vantrel.wasm');
  const { instance } = await WebAssembly.instantiate(await response.arrayBuffer(), {});
  const core = instance.exports;
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  function calculate(text) {
    let bytes = encoder.encode(text);
    // Longer than the core reads: still a text it refuses, and says so.
    if (bytes.length >= core.vantrel_input_capacity()) bytes = encoder.encode('?');
    const at = core.vantrel_input();
    const memory = new Uint8Array(core.memory.buffer);
    memory.set(bytes, at);
    memory[at + bytes.length] = 0;
    const out = core.vantrel_calculate();
    return JSON.parse(decoder.decode(new Uint8Array(core.memory.buffer, out, core.vantrel_output_length())));
  }

  function set(id, text) {
    byId(id).textContent = text;
  }

  function showCoils(coils) {
    const rows = coils.map((coil) => {
      const row = document.createElement('tr');
      const name = document.createElement('th');
      name.scope = 'row';
      name.textContent = coil.core;
      row.append(name);
      for (const text of [coil.al, coil.turns, coil.inductance, coil.error]) {
        const cell = document.createElement('td');
        cell.textContent = text;
        row.append(cell);
      }
      return row;
    });
    byId('coils').tBodies[0].replaceChildren(...rows);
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

  function show(text) {
    const result = calculate(text);
    if (result.message) {
      // The old values go, so nobody takes them for the new ones.
      message.textContent = result.message;
      set('capacitance', '');
      set('inductance', '');
      parts.hidden = true;
      return;
    }
    message.textContent = '';
    set('capacitance', result.report.capacitance.text);
    set('inductance', result.report.inductance.text);
    showParts(result.report, result.shown);
    parts.hidden = false;
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    show(field.value);
    // The address links to this result.
    const url = new URL(window.location.href);
    url.searchParams.set('f', field.value);
    window.history.replaceState(null, '', url);
  });

  const linked = new URLSearchParams(window.location.search).get('f');
  if (linked !== null) field.value = linked;
  show(field.value);
  document.documentElement.dataset.ready = 'true';
})();
