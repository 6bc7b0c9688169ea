
(function () {
  var ws = function (t) { return String(t == null ? "" : t).replace(/\s+/g, " ").trim(); };
  var SEL = ['[itemprop="price"]', 'meta[itemprop="price"]', 'meta[property="product:price:amount"]', '[data-testid*="price" i]',
             '[data-test*="price" i]', '[class*="price" i]', '[class*="preis" i]', '[id*="price" i]'];
  if (typeof window.__dnPfad !== "function") return "null";
  for (var s = 0; s < SEL.length; s++) {
    var els;
    try { els = document.querySelectorAll(SEL[s]); } catch (e) { continue; }
    for (var i = 0; i < els.length; i++) {
      var el = els[i];
      if (el.hasAttribute("data-dn")) continue;
      var c = el.getAttribute("content");
      var t = c !== null && c.trim() ? c.trim() : ws(el.innerText || el.textContent || "");
      if (!t || t.length > 40 || !/\d/.test(t)) continue;
      if (String(el.tagName).toUpperCase() !== "META") {
        var r = el.getBoundingClientRect();
        if (!(r.width > 0 && r.height > 0)) continue;
      }
      return JSON.stringify({ selektor: String(window.__dnPfad(el) || ""), text: t.slice(0, 90) });
    }
  }
  return "null";
})();
