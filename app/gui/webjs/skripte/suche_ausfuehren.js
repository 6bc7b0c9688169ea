(function () {
  var selektor = __SELEKTOR__, begriff = __BEGRIFF__;
  var feld = null;
  try { feld = selektor ? document.querySelector(selektor) : null; } catch (e) { feld = null; }
  if (!feld) return JSON.stringify({ok: false, fehler: 'suchfeld_fehlt'});
  try { feld.focus(); } catch (e) { }
  try { feld.value = begriff; } catch (e) { }
  ['input', 'change', 'keyup'].forEach(function (art) {
    try { feld.dispatchEvent(new Event(art, {bubbles: true})); } catch (e) { }
  });
  var form = feld.form || (feld.closest ? feld.closest('form') : null);
  if (form) {
    // The prototype's methods: a field named "submit" must not hide them.
    try {
      var P = HTMLFormElement.prototype;
      if (typeof P.requestSubmit === 'function') P.requestSubmit.call(form);
      else P.submit.call(form);
      return JSON.stringify({ok: true, weg: 'formular'});
    } catch (e) { }
  }
  ['keydown', 'keypress', 'keyup'].forEach(function (art) {
    try {
      feld.dispatchEvent(new KeyboardEvent(art, {key: 'Enter', code: 'Enter', keyCode: 13, which: 13, bubbles: true}));
    } catch (e) { }
  });
  return JSON.stringify({ok: true, weg: 'eingabetaste'});
})()