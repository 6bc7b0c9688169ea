(function () {
  var plz = __PLZ__;
  function sichtbar(e) {
    try {
      var b = e.getBoundingClientRect();
      if (b.width < 2 || b.height < 2) return false;
      var cs = getComputedStyle(e);
      return cs.display !== 'none' && cs.visibility !== 'hidden';
    } catch (x) { return false; }
  }
  var NICHT = ['hidden', 'checkbox', 'radio', 'password', 'email', 'submit', 'button', 'file'];
  var WORTE = ['plz', 'postleitzahl', 'postal', 'zip', 'standort', 'markt', 'filiale'];
  var felder = document.querySelectorAll('input'), feld = null;
  for (var i = 0; i < felder.length && !feld; i++) {
    var e = felder[i];
    if (e.closest('[data-dn]')) continue;
    var typ = String(e.getAttribute('type') || '').toLowerCase() || 'text';
    if (NICHT.indexOf(typ) >= 0 || !sichtbar(e)) continue;
    var hinweis = ['name', 'id', 'placeholder', 'aria-label', 'autocomplete', 'data-testid'].map(function (a) {
      return e.getAttribute(a) || '';
    }).join(' ').toLowerCase();
    if (WORTE.some(function (w) { return hinweis.indexOf(w) >= 0; })) feld = e;
  }
  if (!feld) return 'kein_feld';
  if (String(feld.value || '').replace(/\D/g, '') === plz) return 'schon_gesetzt';
  // The element type's own setter, so a page that wraps the value property still notices.
  try { Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(feld, plz); }
  catch (x) { try { feld.value = plz; } catch (y) { } }
  ['input', 'change'].forEach(function (art) {
    try { feld.dispatchEvent(new Event(art, {bubbles: true})); } catch (x) { }
  });
  ['keydown', 'keyup'].forEach(function (art) {
    try { feld.dispatchEvent(new KeyboardEvent(art, {key: 'Enter', keyCode: 13, which: 13, bubbles: true})); } catch (x) { }
  });
  var KNOPF = ['übernehmen', 'uebernehmen', 'speichern', 'suchen', 'markt', 'standort', 'bestätigen', 'bestaetigen',
               'anzeigen', 'prüfen', 'pruefen'];
  var knopf = null, kandidaten = [];
  try { kandidaten = (feld.form || document).querySelectorAll('button, input[type=submit], [role=button]'); } catch (x) { }
  for (var k = 0; k < kandidaten.length && !knopf; k++) {
    var b = kandidaten[k];
    if (b.closest('[data-dn]') || !sichtbar(b)) continue;
    var t = ((b.innerText || b.value || '') + ' ' + (b.getAttribute('aria-label') || '')).toLowerCase();
    if (KNOPF.some(function (w) { return t.indexOf(w) >= 0; })) knopf = b;
  }
  try {
    if (knopf) knopf.click();
    else if (feld.form && typeof HTMLFormElement.prototype.requestSubmit === 'function')
      HTMLFormElement.prototype.requestSubmit.call(feld.form);
  } catch (x) { }
  return knopf ? 'eingetragen_knopf' : 'eingetragen';
})()