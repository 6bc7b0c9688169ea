
window.__hvBild = function (el) {
  try {
    if (!el || !el.tagName) return "";
    var tag = String(el.tagName).toUpperCase();
    var a = "";
    var attr = function (n) { var v = el.getAttribute(n); return v ? String(v).trim() : ""; };
    if (tag === "IMG") {
      a = el.currentSrc || attr("data-zoom-image") || attr("data-large-image") || attr("data-image") ||
          attr("data-src") || attr("data-original") || attr("data-lazy-src") || attr("src");
      if (!a || /^data:/i.test(a)) {
        var ss = el.getAttribute("data-srcset");
        if (ss === null) ss = el.getAttribute("srcset");
        if (ss !== null) {
          var teile = String(ss).split(",");
          a = (teile[teile.length - 1] || "").trim().split(/\s+/)[0] || "";
        }
      }
    } else if (tag === "SOURCE") {
      var s = el.getAttribute("srcset") || el.getAttribute("src") || "";
      a = (String(s).split(",")[0] || "").trim().split(" ")[0] || "";
    } else {
      try {
        var bg = getComputedStyle(el).backgroundImage || "";
        var m = bg.match(/url\(\s*["']?([^"')]+)["']?\s*\)/i);
        if (m) a = m[1];
      } catch (e) {}
    }
    if (!a) return "";
    try { return new URL(a, document.baseURI).href; } catch (e) { return a; }
  } catch (e) { return ""; }
};
