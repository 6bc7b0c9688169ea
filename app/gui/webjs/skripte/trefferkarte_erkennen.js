(function () {
  var selektor = __SELEKTOR__;
  var markiert = null;
  try { markiert = selektor ? document.querySelector(selektor) : null; } catch (e) { markiert = null; }
  if (!markiert) return 'null';

  function sauber(t) { return String(t == null ? '' : t).replace(/\s+/g, ' ').trim(); }
  function esc(n) {
    if (window.CSS && typeof CSS.escape === 'function') return CSS.escape(n);
    return n.replace(/[^A-Za-z0-9_-]/gu, '\\$&');
  }
  function instabil(c) { return /\d{4}/.test(c) || /^(is-|has-|js-|active|hover|selected)/i.test(c); }
  function klassen(e, n) {
    var aus = '', k = 0, l = e.classList || [];
    for (var i = 0; i < l.length && k < n; i++) {
      var c = l[i];
      if (c.length > 40 || instabil(c)) continue;
      aus += '.' + esc(c);
      k++;
    }
    return aus;
  }
  // Matches of a selector, leaving out what the picker added; a rejected selector has none.
  function anzahl(sel) {
    var l;
    try { l = document.querySelectorAll(sel); } catch (e) { return 0; }
    var n = 0;
    for (var i = 0; i < l.length; i++) if (!l[i].closest('[data-dn]')) n++;
    return n;
  }
  function kandidaten(e) {
    var tag = e.tagName.toLowerCase(), l = [];
    ['data-testid', 'data-test', 'data-qa', 'data-cy', 'itemtype', 'role', 'data-product-id', 'data-sku'].forEach(function (a) {
      var v = e.getAttribute(a);
      if (v == null || v === '') return;
      if (a === 'data-product-id' || a === 'data-sku') l.push(tag + '[' + a + ']');
      else l.push(tag + '[' + a + '="' + v.replace(/"/g, '') + '"]');
    });
    var zwei = klassen(e, 2), eine = klassen(e, 1);
    if (zwei) l.push(tag + zwei);
    if (eine && eine !== zwei) l.push(tag + eine);
    if (eine) l.push(eine);
    var p = e.parentElement;
    if (p) {
      var gleich = 0;
      for (var i = 0; i < p.children.length; i++) if (p.children[i].tagName === e.tagName) gleich++;
      if (gleich >= 3) {
        var pk = klassen(p, 1);
        l.push((pk ? pk + ' > ' : '') + tag);
      }
    }
    return l;
  }

  var text = sauber(markiert.innerText || markiert.textContent).slice(0, 120);
  var el = markiert.parentElement;
  for (var stufe = 0; stufe < 10 && el && el !== document.body && el !== document.documentElement; stufe++, el = el.parentElement) {
    var k = kandidaten(el);
    for (var j = 0; j < k.length; j++) {
      var n = anzahl(k[j]);
      if (n >= 3 && n <= 200) {
        var schritte = [], e = markiert;
        for (var s = 0; s < 6 && e && e !== el; s++, e = e.parentElement)
          schritte.unshift(e.tagName.toLowerCase() + klassen(e, 2));
        return JSON.stringify({karte: k[j], anzahl: n, feld: schritte.join(' > '), rueckfall: false, text: text});
      }
    }
  }
  var eigene = kandidaten(markiert);
  for (var x = 0; x < eigene.length; x++) {
    var m = anzahl(eigene[x]);
    if (m >= 2) return JSON.stringify({karte: eigene[x], anzahl: m, feld: '', rueckfall: true, text: text});
  }
  return 'null';
})()