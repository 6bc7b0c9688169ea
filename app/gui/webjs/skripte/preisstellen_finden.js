
(function () {
  var W = __WUENSCHE__;
  var ws = function (t) { return String(t == null ? "" : t).replace(/\s+/g, " ").trim(); };
  var SEL = {
    preis: ['[itemprop="price"]', 'meta[itemprop="price"]', 'meta[property="product:price:amount"]', '[data-testid*="price" i]',
            '[data-test*="price" i]', '[class*="price" i]', '[class*="preis" i]', '[id*="price" i]'],
    grundpreis: ['[class*="grundpreis" i]', '[class*="base-price" i]', '[class*="unit-price" i]', '[data-testid*="unit" i]'],
    staffel: ['[class*="staffel" i]', '[class*="bulk" i]', '[class*="tier" i]', '[class*="scale-price" i]'],
    bezeichnung: ["h1", '[itemprop="name"]', '[data-testid*="title" i]', '[class*="product-title" i]', '[class*="product-name" i]'],
    nummer: ['[itemprop="sku"]', '[itemprop="mpn"]', '[itemprop="gtin13"]', '[data-testid*="sku" i]', '[class*="sku" i]',
             '[class*="artikelnummer" i]', '[class*="article-number" i]'],
    einheit: ['[class*="einheit" i]', '[class*="content" i][class*="unit" i]', '[class*="packaging" i]', '[class*="inhalt" i]'],
    verfuegbar: ['[itemprop="availability"]', '[class*="availability" i]', '[class*="verfuegbar" i]', '[class*="stock" i]',
                 '[data-testid*="availability" i]']
  };
  var wert = function (el) {
    var c = el.getAttribute("content");
    if (c !== null && c.trim()) return c.trim();
    return ws(el.innerText || el.textContent || "");
  };
  var sichtbar = function (el) {
    if (String(el.tagName).toUpperCase() === "META") return true;
    var r = el.getBoundingClientRect();
    return r.width > 0 && r.height > 0;
  };
  var gewaehlt = [], aus = [];
  for (var i = 0; i < W.length; i++) {
    var wunsch = W[i] || {};
    var liste = Object.prototype.hasOwnProperty.call(SEL, wunsch.art) ? SEL[wunsch.art] : [];
    var fund = null;
    for (var s = 0; s < liste.length && !fund; s++) {
      var els;
      try { els = document.querySelectorAll(liste[s]); } catch (e) { continue; }
      for (var e = 0; e < els.length; e++) {
        var el = els[e];
        if (el.hasAttribute("data-dn") || gewaehlt.indexOf(el) >= 0) continue;
        var t = wert(el);
        if (!t || t.length > 120) continue;
        if (wunsch.ist_preis === true && (!/\d/.test(t) || t.length > 40)) continue;
        if (!sichtbar(el)) continue;
        fund = { el: el, text: t };
        break;
      }
    }
    if (fund && typeof window.__dnPfad === "function") {
      gewaehlt.push(fund.el);
      aus.push({ index: wunsch.index, gefunden: true, selektor: String(window.__dnPfad(fund.el) || ""), text: fund.text.slice(0, 120) });
    } else {
      aus.push({ index: wunsch.index, gefunden: false, selektor: "", text: "" });
    }
  }
  return JSON.stringify(aus);
})();
