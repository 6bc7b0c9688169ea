(function () {
  var begriff = String(__BEGRIFF__);
  var NAMEN = ['q', 's', 'search', 'suche', 'query', 'searchterm', 'search_value', 'keyword', 'searchparam', 'term'];
  function attr(e, n) { var v = e.getAttribute(n); return v == null ? '' : String(v); }
  function score(f) {
    var typ = attr(f, 'type').toLowerCase();
    if (typ && typ !== 'text' && typ !== 'search') return -1;
    if (f.offsetParent === null) return -1;
    var s = 0;
    if (typ === 'search') s += 6;
    var text = [attr(f, 'placeholder'), attr(f, 'name'), attr(f, 'id'), attr(f, 'aria-label')].join(' ').toLowerCase();
    if (/such|search|query|begriff|keyword|q$/.test(text)) s += 10;
    if (NAMEN.indexOf(attr(f, 'name').toLowerCase()) >= 0) s += 8;
    return s;
  }
  var felder = document.querySelectorAll('input'), feld = null, best = 0;
  for (var i = 0; i < felder.length; i++) {
    var s = score(felder[i]);
    if (s > best) { best = s; feld = felder[i]; }
  }
  if (!feld) return 'KEIN_FELD';
  try {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(feld, begriff);
  } catch (x) {
    feld.value = begriff;
  }
  feld.dispatchEvent(new Event('input', {bubbles: true}));
  feld.dispatchEvent(new Event('change', {bubbles: true}));
  try { feld.focus(); } catch (x) {}
  var hier = location.origin + location.pathname, ziel = '';
  try {
    var u = new URL((feld.form && feld.form.getAttribute('action')) || location.href, location.href);
    ziel = u.origin + u.pathname;
  } catch (x) { ziel = ''; }
  if (feld.form && ziel && ziel !== hier && ziel !== location.origin + '/') {
    try {
      if (typeof feld.form.requestSubmit === 'function') feld.form.requestSubmit(); else feld.form.submit();
      return 'FORM';
    } catch (x) {}
  }
  ['keydown', 'keypress', 'keyup'].forEach(function (art) {
    var ev = new KeyboardEvent(art, {key: 'Enter', code: 'Enter', keyCode: 13, which: 13, bubbles: true});
    try {
      if (ev.keyCode !== 13) Object.defineProperty(ev, 'keyCode', {get: function () { return 13; }});
      if (ev.which !== 13) Object.defineProperty(ev, 'which', {get: function () { return 13; }});
    } catch (x) {}
    feld.dispatchEvent(ev);
  });
  return 'ENTER';
})()