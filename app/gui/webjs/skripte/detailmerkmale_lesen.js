(function () {
  var r = {ean: '', sku: '', marke: '', titel: '', inhalt: '', quelle: ''};
  function sauber(t) {
    if (typeof t === 'number') t = String(t);
    if (typeof t !== 'string') return '';
    return t.replace(/\s+/g, ' ').trim();
  }
  function fuelle(k, v) { if (!r[k] && v) { r[k] = v; return true; } return false; }
  function erstesVon(o, namen) {
    for (var i = 0; i < namen.length; i++) { var v = sauber(o[namen[i]]); if (v) return v; }
    return '';
  }

  // 1. Structured data.
  function gehe(x, tiefe) {
    if (tiefe > 60 || !x || typeof x !== 'object') return;
    if (Array.isArray(x)) { x.forEach(function (y) { gehe(y, tiefe + 1); }); return; }
    var typ = x['@type'];
    if (typ === 'Product' || (Array.isArray(typ) && typ.indexOf('Product') >= 0)) {
      if (fuelle('ean', erstesVon(x, ['gtin13', 'gtin', 'gtin12', 'gtin14', 'gtin8']))) r.quelle = 'strukturierte Daten';
      fuelle('sku', erstesVon(x, ['sku', 'mpn']));
      var b = x.brand;
      fuelle('marke', b && typeof b === 'object' && !Array.isArray(b) ? sauber(b.name) : sauber(b));
      fuelle('titel', sauber(x.name));
    }
    for (var k in x) if (k !== '@type' && Object.prototype.hasOwnProperty.call(x, k)) gehe(x[k], tiefe + 1);
  }
  document.querySelectorAll('script[type="application/ld+json"]').forEach(function (b) {
    var d;
    try { d = JSON.parse(b.textContent); } catch (e) { return; }
    try { gehe(d, 0); } catch (e) { }
  });

  // 2. Schema.org markup.
  function prop(name) {
    var e = document.querySelector('[itemprop="' + name + '"]');
    if (!e) return '';
    var c = e.getAttribute('content');
    return c != null && sauber(c) ? sauber(c) : sauber(e.innerText || e.textContent);
  }
  if (fuelle('ean', prop('gtin13') || prop('gtin') || prop('gtin8'))) r.quelle = 'Auszeichnung';
  fuelle('sku', prop('sku') || prop('mpn'));
  fuelle('marke', prop('brand'));
  fuelle('titel', prop('name') || sauber(document.title));

  // 3. Labelled rows.
  var EAN_WORTE = ['ean', 'gtin', 'barcode', 'strichcode', 'ean-code'];
  var NR_WORTE = ['artikelnummer', 'artikel-nr', 'art.-nr', 'herstellernummer', 'hersteller-nr', 'mpn', 'sku', 'bestellnummer'];
  var LABEL = /^\s*(?:artikel\s*-?\s*(?:nummer|nr\.?)|art\.?\s*-?\s*nr\.?|bestell\s*-?\s*nr\.?|hersteller\s*-?\s*nr\.?|sku|bestellnummer|herstellernummer|mpn)(?:\s*[:#]+\s*|\s*[-\u2013]\s*|\s+)/i;
  // A maker's number row ("Hersteller-Nr.: ...") begins with "hersteller" too, but names no brand.
  var HERSTELLER_NR = /^hersteller\s*-?\s*(?:nummer|nr\b)/;
  function nachDoppelpunkt(t) { var i = t.lastIndexOf(':'); return sauber(i >= 0 ? t.slice(i + 1) : t); }
  var zeilen = [];
  try { zeilen = document.querySelectorAll("tr, li, dl > div, .row, [class*='spec'], [class*='attribut']"); } catch (e) { }
  for (var z = 0; z < zeilen.length && z < 400; z++) {
    var zeile = zeilen[z];
    if (zeile.closest('[data-dn]')) continue;
    var roh = sauber(zeile.innerText) || sauber(zeile.textContent), test = roh.toLowerCase();
    if (!test || test.length > 120) continue;
    if (!r.ean) {
      for (var w = 0; w < EAN_WORTE.length; w++) {
        if (test.indexOf(EAN_WORTE[w]) < 0) continue;
        var ziffern = test.replace(/\D/g, '');
        if ([8, 12, 13, 14].indexOf(ziffern.length) >= 0) { r.ean = ziffern; r.quelle = 'Datentabelle'; }
        break;
      }
    }
    if (!r.sku && NR_WORTE.some(function (x) { return test.indexOf(x) >= 0; })) {
      var nr = sauber(nachDoppelpunkt(roh).replace(LABEL, ''));
      if (nr && nr.length <= 40) r.sku = nr;
    }
    if (!r.marke && /^(marke|hersteller|brand)/.test(test) && !HERSTELLER_NR.test(test)) {
      var m = nachDoppelpunkt(roh);
      if (m && m.length <= 40) r.marke = m;
    }
  }

  // 4. Free text.
  if (!r.ean && document.body) {
    var f = /(?:EAN|GTIN)\D{0,12}(\d{14}|\d{13}|\d{12}|\d{8})(?!\d)/i.exec(sauber(document.body.innerText || document.body.textContent));
    if (f) { r.ean = f[1]; r.quelle = 'Fließtext'; }
  }
  return JSON.stringify(r);
})()