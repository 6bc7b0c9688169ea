(function () {
  if (window.__kvMarkttrainingAktiv) return true;
  window.__kvMarkttrainingAktiv = true;
  var PREFIX = __PREFIX__;
  __GEMEINSAM__
  var STEUER = 'button,a,input,select,textarea,[role="button"],[role="option"],[role="menuitem"],[role="combobox"],[aria-haspopup="listbox"],[aria-expanded],li,label';
  var SENSIBEL = /(passwort|password|kennwort|e-?mail|benutzer|username|login|one-time|otp|kredit|credit.card)/i;
  var letzteOption = null;

  function steuerelement(e) {
    if (!e || e.nodeType !== 1) return null;
    var n = naechstes(e, STEUER);
    if (n) return n;
    var c = e;
    for (var i = 0; c && c.nodeType === 1 && i < 7; i++, c = c.parentElement) {
      if (!sichtbar(c)) continue;
      if (klickbar(c)) return c;
    }
    return e;
  }
  function escape(t) {
    if (window.CSS && CSS.escape) return CSS.escape(t);
    return String(t).replace(/[^a-zA-Z0-9_-]/g, function (z) { return '\\' + z; });
  }
  function einzig(sel) { try { return document.querySelectorAll(sel).length === 1; } catch (x) { return false; } }
  function selektor(e) {
    if (!e || e.nodeType !== 1) return '';
    var tag = e.tagName.toLowerCase();
    if (e.id && !/(react-select|headlessui|radix|aria)-?\d/i.test(e.id)) {
      var s = '#' + escape(e.id);
      if (einzig(s)) return s;
    }
    var namen = ['data-testid', 'data-test', 'data-qa', 'name', 'aria-label', 'placeholder'];
    for (var i = 0; i < namen.length; i++) {
      var w = e.getAttribute(namen[i]);
      if (!w || w.length > 100) continue;
      var a = tag + '[' + namen[i] + '=' + JSON.stringify(w) + ']';
      if (einzig(a)) return a;
    }
    var klassen = Array.prototype.slice.call(e.classList || []).filter(function (k) {
      return /^[a-zA-Z_-][a-zA-Z0-9_-]{2,50}$/.test(k) && !/\d{4,}|__[a-z0-9]{6,}/i.test(k);
    }).slice(0, 3);
    for (var j = 0; j < klassen.length; j++) {
      var k = tag + '.' + escape(klassen[j]);
      if (einzig(k)) return k;
    }
    var teile = [], c = e;
    while (c && c.nodeType === 1 && c !== document.body && teile.length < 6) {
      var teil = c.tagName.toLowerCase(), eltern = c.parentElement;
      if (eltern) {
        var gleiche = Array.prototype.filter.call(eltern.children, function (x) { return x.tagName === c.tagName; });
        if (gleiche.length > 1) teil += ':nth-of-type(' + (gleiche.indexOf(c) + 1) + ')';
      }
      teile.unshift(teil);
      var pfad = teile.join(' > ');
      if (einzig(pfad)) return pfad;
      c = eltern;
    }
    return teile.join(' > ');
  }
  function melden(aktion, element, wert) {
    var s = steuerelement(element);
    if (!s || !sichtbar(s)) return;
    var typ = String(s.type || '').toLowerCase();
    var wache = [typ, String(s.name || ''), String(s.id || ''), attr(s, 'autocomplete'), attr(s, 'placeholder'), attr(s, 'aria-label')]
      .filter(function (t) { return t; }).join(' ').toLowerCase();
    if (typ === 'password' || typ === 'email' || SENSIBEL.test(wache)) return;
    if (aktion === 'eingabe' && s.tagName === 'SELECT') {
      var o = s.options && s.selectedIndex >= 0 ? s.options[s.selectedIndex] : null;
      if (o) wert = o.textContent || o.innerText || wert;
    }
    var ereignis = {
      aktion: aktion,
      selektor: selektor(s),
      tag: s.tagName.toLowerCase(),
      typ: typ,
      rolle: attr(s, 'role'),
      text: etext(s).slice(0, 180),
      wert: String(wert == null ? '' : wert).trim().slice(0, 160),
      url: String(location.href)
    };
    console.info(PREFIX + JSON.stringify(ereignis));
  }
  document.addEventListener('mousedown', function (ev) {
    var o = naechstes(ev.target, '[role="option"],[role="menuitem"],li');
    if (!o) return;
    // Some list widgets remove an option on press, so the later click never reaches it.
    letzteOption = {zeit: Date.now(), text: String(o.innerText || o.textContent || '').replace(/\s+/g, ' ').trim()};
    melden('klick', o, '');
  }, true);
  document.addEventListener('click', function (ev) {
    var s = steuerelement(ev.target);
    var t = s ? String(s.innerText || s.textContent || '').replace(/\s+/g, ' ').trim() : '';
    if (letzteOption && Date.now() - letzteOption.zeit < 1000 && t && t === letzteOption.text) return;
    melden('klick', ev.target, '');
  }, true);
  document.addEventListener('change', function (ev) {
    var e = ev.target;
    if (e && e.tagName && /^(input|textarea|select)$/i.test(e.tagName)) melden('eingabe', e, e.value);
  }, true);
  document.addEventListener('keydown', function (ev) {
    var e = ev.target;
    if (ev.key === 'Enter' && e && e.tagName && /^(input|textarea)$/i.test(e.tagName)) melden('enter', e, e.value);
  }, true);
  return true;
})()