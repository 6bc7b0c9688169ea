(function () {
  var V = __VORLAGE__;
  function wort(v) { return typeof v === 'string' ? v : ''; }
  var S = {treffer: wort(V.treffer), titel: wort(V.titel), preis: wort(V.preis), link: wort(V.link),
           marke: wort(V.marke), nummer: wort(V.nummer)};
  var hoechstens = parseInt(V.hoechstens, 10);
  if (!(hoechstens > 0)) hoechstens = 30;

  function sauber(t) {
    if (typeof t === 'number') t = String(t);
    if (typeof t !== 'string') return '';
    return t.replace(/\s+/g, ' ').trim();
  }
  function text(e) {
    if (!e) return '';
    var c = sauber(e.getAttribute ? e.getAttribute('content') : '');
    if (c) return c;
    return sauber(e.innerText) || sauber(e.textContent);
  }
  // The price element's text with cents set apart kept apart; the program reads it.
  var preistext = __PREISTEXT_JS__;
  function preisVon(e) {
    if (!e) return '';
    var c = sauber(e.getAttribute ? e.getAttribute('content') : '');
    if (c) return c.replace(/[\uE000-\uE003]/g, '');
    var t = preistext.zeilen(preistext(e, 400));
    // Struck through by a box around it: its text is then an old price as a whole.
    return t && preistext.gestrichen(e) ? '\uE003' + t + '\uE001' : t;
  }
  function erstes(wurzel, sel) {
    if (!sel) return null;
    try { return wurzel.querySelector(sel); } catch (e) { return null; }
  }
  function webAdresse(a) {
    var h = a && typeof a.href === 'string' ? a.href : '';
    return /^https?:\/\//i.test(h) ? h : '';
  }

  // Structured product entries of the page, collected once.
  var eintraege = [];
  function produkt(o) {
    var ean = '';
    ['gtin13', 'gtin', 'gtin12', 'gtin14', 'gtin8'].some(function (k) { ean = sauber(o[k]); return ean !== ''; });
    var sku = '';
    ['sku', 'mpn', 'productID'].some(function (k) { sku = sauber(o[k]); return sku !== ''; });
    var marke = o.brand && typeof o.brand === 'object' ? sauber(o.brand.name) : sauber(o.brand);
    var url = sauber(o.url);
    if (!url) {
      var angebot = Array.isArray(o.offers) ? o.offers[0] : o.offers;
      if (angebot && typeof angebot === 'object') url = sauber(angebot.url);
    }
    eintraege.push({name: sauber(o.name), ean: ean, sku: sku, marke: marke, url: url});
  }
  function gehe(x, tiefe) {
    if (tiefe > 60 || !x || typeof x !== 'object') return;
    if (Array.isArray(x)) { x.forEach(function (y) { gehe(y, tiefe + 1); }); return; }
    var typ = x['@type'];
    if (typ === 'Product' || (Array.isArray(typ) && typ.indexOf('Product') >= 0)) produkt(x);
    for (var k in x) if (k !== '@type' && Object.prototype.hasOwnProperty.call(x, k)) gehe(x[k], tiefe + 1);
  }
  document.querySelectorAll('script[type="application/ld+json"]').forEach(function (b) {
    var d;
    try { d = JSON.parse(b.textContent); } catch (e) { return; }
    try { gehe(d, 0); } catch (e) { }
  });

  // One address contains the other only where the contained one ends at a boundary, so
  // ".../p/1" never stands for ".../p/12".
  function enthaelt(lang, kurz) {
    for (var i = lang.indexOf(kurz); i >= 0; i = lang.indexOf(kurz, i + 1)) {
      var n = lang.charAt(i + kurz.length);
      if (n === '' || '/?#&;'.indexOf(n) >= 0) return true;
    }
    return false;
  }
  function eintragZu(url, titel) {
    var i;
    if (url) for (i = 0; i < eintraege.length; i++) {
      var u = eintraege[i].url;
      if (u && (enthaelt(url, u) || enthaelt(u, url))) return eintraege[i];
    }
    var t = titel.toLowerCase().slice(0, 28);
    if (t) for (i = 0; i < eintraege.length; i++) {
      var n = eintraege[i].name;
      if (n && n.toLowerCase().slice(0, 28) === t) return eintraege[i];
    }
    return null;
  }

  var ATTRIBUTE = ['data-ean', 'data-gtin', 'data-gtin13', 'data-barcode', 'data-sku', 'data-artikelnummer',
                   'data-article-number', 'data-product-id', 'data-brand', 'data-marke'];
  function kartenmerkmale(karte) {
    var m = {ean: '', marke: '', nummer: ''};
    var p = karte.parentElement, orte = [karte, p, p ? p.parentElement : null];
    orte.forEach(function (el) {
      if (!el || !el.getAttribute) return;
      ATTRIBUTE.forEach(function (a) {
        var v = el.getAttribute(a);
        v = v == null ? '' : v.trim();
        if (!v) return;
        if (/ean|gtin|barcode/.test(a)) { if (!m.ean) m.ean = v; }
        else if (/brand|marke/.test(a)) { if (!m.marke) m.marke = v; }
        else if (!m.nummer) m.nummer = v;
      });
    });
    var ip = erstes(karte, '[itemprop="gtin13"], [itemprop="gtin"], [itemprop="sku"]');
    if (ip) {
      var w = ip.getAttribute('content');
      w = (w != null && w.trim()) ? w.trim() : String(ip.innerText || ip.textContent || '').trim();
      var art = ip.getAttribute('itemprop');
      if (w && art === 'sku') { if (!m.nummer) m.nummer = w; }
      else if (w && (art === 'gtin13' || art === 'gtin')) { if (!m.ean) m.ean = w; }
    }
    return m;
  }

  var karten = [];
  if (S.treffer) { try { karten = document.querySelectorAll(S.treffer); } catch (e) { karten = []; } }
  var liste = [];
  for (var i = 0; i < karten.length && liste.length < hoechstens; i++) {
    var karte = karten[i];
    if (karte.closest('[data-dn]')) continue;
    var kartentext = text(karte);
    var titelEl = erstes(karte, S.titel);
    var titel = text(titelEl) || kartentext.slice(0, 140);
    if (!titel) continue;
    var linkEl = erstes(karte, S.link) || titelEl, url = '';
    if (linkEl) url = webAdresse(linkEl.closest('a') || karte.querySelector('a[href]'));
    var m = kartenmerkmale(karte);
    var d = eintragZu(url, titel) || {name: '', ean: '', sku: '', marke: '', url: ''};
    liste.push({
      titel: titel,
      preis_text: preisVon(erstes(karte, S.preis)),
      // The tile as a person reads it: where the marked price shows only an old price, or
      // none, the program reads the amount from the tile.
      kachel_text: preistext(karte, 2000),
      url: url,
      marke: text(erstes(karte, S.marke)) || m.marke || d.marke,
      artikelnummer: text(erstes(karte, S.nummer)) || m.nummer || d.sku,
      ean: m.ean || d.ean,
      quelle_merkmale: m.ean ? 'Attribut' : (d.ean ? 'strukturierte Daten' : ''),
      rohtext: kartentext.slice(0, 300)
    });
  }
  return JSON.stringify(liste);
})()