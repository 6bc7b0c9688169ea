
(function () {
  if (window.__dnInstalled) return;
  window.__dnInstalled = true;
  window.__dnActive = false;
  window.__dnResult = null;
  window.__dnToken = "";
  window.__dnNurEcht = false;

  var ws = function (t) { return String(t == null ? "" : t).replace(/\s+/g, " ").trim(); };

  // Names that only say how something looks (utility classes) or that a build or a state
  // changes; a selector built on them breaks on the next visit or the next product.
  var WOERTER = {};
  ("flex grid block inline inline-block inline-flex hidden contents table relative absolute fixed " +
   "sticky static container antialiased truncate rounded border shadow transition transform group " +
   "peer clearfix row col active show first last odd even small large big left center right top " +
   "bottom middle full half auto none wrap nowrap bold italic uppercase lowercase capitalize")
    .split(" ").forEach(function (w) { WOERTER[w] = true; });
  var PRAEFIXE = ("p px py pt pb pl pr m mx my mt mb ml mr w h min max gap space text font leading " +
    "tracking bg from via to items justify self place order basis grow shrink flex grid col row z " +
    "top bottom left right inset opacity overflow object cursor whitespace break align list " +
    "decoration underline ring outline divide backdrop blur scale rotate translate duration delay " +
    "ease aspect columns float clear isolate mix filter caption indent line size fill stroke sr")
    .split(" ");

  var nurAussehen = function (n) {
    n = String(n == null ? "" : n);
    if (!n || n.indexOf(":") >= 0 || n.indexOf("[") >= 0) return true;
    var m = n.charAt(0) === "!" ? n.slice(1) : n;
    if (Object.prototype.hasOwnProperty.call(WOERTER, m)) return true;
    for (var i = 0; i < PRAEFIXE.length; i++) {
      if (m.indexOf(PRAEFIXE[i] + "-") === 0) return true;
    }
    return /^[0-9]/.test(m);
  };
  var instabil = function (v) {
    v = String(v == null ? "" : v);
    if (!v) return true;
    if (/\d{4,}/.test(v)) return true;
    if (/^(?:is-|has-|js-|active|hover|selected|focus|open|ng-)/i.test(v)) return true;
    if (/^(?:css|sc|jsx|emotion|styled|Mui[A-Z])[-_]/.test(v)) return true;
    return nurAussehen(v);
  };
  var esc = function (s) {
    s = String(s);
    if (window.CSS && typeof CSS.escape === "function") return CSS.escape(s);
    return s.replace(/[^A-Za-z0-9_-]/g, function (c) { return "\\" + c; });
  };
  // A value inside a double-quoted CSS string: backslash and quote escaped, so the value
  // stays one string whatever it holds.
  var inAnfuehrung = function (v) { return String(v).replace(/\\/g, "\\\\").replace(/"/g, '\\"'); };

  var anzahl = function (sel) {
    try { return document.querySelectorAll(sel).length; } catch (e) { return -1; }
  };
  var eindeutig = function (sel, el) {
    if (!sel) return false;
    try { var l = document.querySelectorAll(sel); return l.length === 1 && l[0] === el; } catch (e) { return false; }
  };
  var tag = function (el) { return String(el.tagName || "").toLowerCase(); };
  var istKoerper = function (el) { return el === document.body; };

  var ATTRIBUTE = ["data-testid", "data-test", "data-test-id", "data-qa", "data-cy", "itemprop"];
  var attrSelektor = function (el) {
    for (var i = 0; i < ATTRIBUTE.length; i++) {
      var v = el.getAttribute ? el.getAttribute(ATTRIBUTE[i]) : null;
      if (v === null || instabil(v)) continue;
      var s = "[" + ATTRIBUTE[i] + '="' + inAnfuehrung(v) + '"]';
      if (anzahl(s) === 1) return s;
    }
    return "";
  };
  var klassenSelektor = function (el) {
    var teile = [];
    var liste = el.classList || [];
    for (var i = 0; i < liste.length && teile.length < 3; i++) {
      var k = liste[i];
      if (k.length < 3 || k.length > 40 || instabil(k)) continue;
      teile.push("." + esc(k));
    }
    return teile.join("");
  };
  var idSelektor = function (el) {
    var id = el.getAttribute ? el.getAttribute("id") : null;
    if (id === null || instabil(id)) return "";
    var s = "#" + esc(id);
    return anzahl(s) === 1 ? s : "";
  };
  var ankerVon = function (el) {
    var cur = el;
    for (var i = 0; i < 14 && cur && cur.nodeType === 1 && !istKoerper(cur); i++, cur = cur.parentElement) {
      var s = idSelektor(cur);
      if (s) return { el: cur, sel: s };
      var namen = ["data-testid", "data-test-id", "data-qa"];
      for (var j = 0; j < namen.length; j++) {
        var v = cur.getAttribute(namen[j]);
        if (v === null || v === "") continue;
        if (v.length > 1 && !instabil(v)) {
          var t = "[" + namen[j] + '="' + inAnfuehrung(v.replace(/"/g, "")) + '"]';
          if (anzahl(t) === 1) return { el: cur, sel: t };
        }
        break;
      }
    }
    return null;
  };
  var kindPosition = function (el) {
    var p = el.parentElement;
    if (!p) return 1;
    var k = p.children;
    for (var i = 0; i < k.length; i++) if (k[i] === el) return i + 1;
    return 1;
  };
  // ":nth-of-type(k)" when the parent has more than one child with the element's tag.
  var typPosition = function (el) {
    var p = el.parentElement;
    if (!p) return "";
    var k = p.children, n = 0, pos = 0;
    for (var i = 0; i < k.length; i++) {
      if (k[i].tagName === el.tagName) { n++; if (k[i] === el) pos = n; }
    }
    return n > 1 ? ":nth-of-type(" + pos + ")" : "";
  };
  var wegBis = function (el, anker) {
    var schritte = [];
    var cur = el;
    while (cur !== anker) {
      if (!cur || schritte.length >= 14 || !cur.parentElement) return null;
      var k = klassenSelektor(cur);
      schritte.unshift(tag(cur) + (k ? k : ":nth-child(" + kindPosition(cur) + ")"));
      cur = cur.parentElement;
    }
    return schritte.join(" > ");
  };
  var ankerPfad = function (el) {
    var a = ankerVon(el);
    if (!a) return "";
    if (a.el === el) return a.sel;
    var w = wegBis(el, a.el);
    return w ? a.sel + " > " + w : "";
  };
  var baustein = function (el) {
    var a = attrSelektor(el);
    if (a) return a;
    var i = idSelektor(el);
    if (i) return i;
    return tag(el) + klassenSelektor(el) + typPosition(el);
  };
  var strukturPfad = function (el) {
    var schritte = [];
    var cur = el;
    for (var i = 0; i < 12 && cur && cur.nodeType === 1 && !istKoerper(cur); i++, cur = cur.parentElement) {
      schritte.unshift(tag(cur) + typPosition(cur));
    }
    return schritte.join(" > ");
  };
  var klassenPfad = function (el) {
    var schritte = [];
    var cur = el;
    for (var i = 0; i < 8 && cur && cur.nodeType === 1 && !istKoerper(cur); i++, cur = cur.parentElement) {
      schritte.unshift(tag(cur) + klassenSelektor(cur));
      var p = schritte.join(" > ");
      if (eindeutig(p, el)) return p;
    }
    return schritte.join(" > ");
  };
  var pfad = function (el) {
    if (!el || el.nodeType !== 1) return "";
    var ap = ankerPfad(el);
    if (ap && eindeutig(ap, el)) return ap;
    var schritte = [];
    var cur = el;
    for (var i = 0; i < 12 && cur && cur.nodeType === 1 && !istKoerper(cur); i++, cur = cur.parentElement) {
      schritte.unshift(baustein(cur));
      var p = schritte.join(" > ");
      if (eindeutig(p, el)) return p;
    }
    return schritte.join(" > ");
  };
  var varianten = function (el) {
    if (!el || el.nodeType !== 1) return [];
    var roh = [attrSelektor(el), idSelektor(el), ankerPfad(el), pfad(el), klassenPfad(el), strukturPfad(el)];
    var gesehen = {}, sicher = [], unsicher = [];
    for (var i = 0; i < roh.length; i++) {
      var s = roh[i];
      if (!s || Object.prototype.hasOwnProperty.call(gesehen, s)) continue;
      gesehen[s] = true;
      var l;
      try { l = document.querySelectorAll(s); } catch (e) { continue; }
      if (l.length === 1 && l[0] === el) { sicher.push(s); continue; }
      if (l.length >= 2 && l.length <= 4 && Array.prototype.indexOf.call(l, el) >= 0) unsicher.push(s);
    }
    return sicher.concat(unsicher);
  };
  window.__dnPfad = pfad;
  window.__dnVarianten = varianten;

  var bildbeschriftung = function (el) {
    var a = "";
    if (tag(el) === "img") {
      a = el.currentSrc || el.getAttribute("src") || "";
      if (!a || /^data:/i.test(a)) a = el.getAttribute("data-src") || el.getAttribute("data-original") || "";
    } else {
      try {
        var bg = getComputedStyle(el).backgroundImage || "";
        var m = bg.match(/url\(\s*["']?([^"')]+)["']?\s*\)/i);
        if (m) a = m[1];
      } catch (e) { a = ""; }
    }
    a = String(a || "").trim();
    if (!a) return "";
    var ohne = a.split("?")[0].split("#")[0];
    var teil = ohne.slice(ohne.lastIndexOf("/") + 1);
    return ("Bild: " + (teil || a)).slice(0, 60);
  };
  // The marked element's value keeps cents set apart from the euros ("89<sup>99</sup>").
  var preistext = __PREISTEXT_JS__;
  var wert = function (el) {
    var t = ws(preistext(el, 400));
    return t ? t.slice(0, 90) : beschriftung(el);
  };
  // The value as the bar under the page shows it: cents set apart raised, as the page shows them.
  var HOCH = "\u2070\u00b9\u00b2\u00b3\u2074\u2075\u2076\u2077\u2078\u2079";
  var anzeige = function (el) {
    return wert(el).replace(/\uE002\s*(\d{1,2})/g, function (m, z) {
      return z.replace(/\d/g, function (d) { return HOCH.charAt(+d); });
    }).replace(/[\uE000-\uE003]/g, " ").replace(/\s+/g, " ").trim();
  };
  var beschriftung = function (el) {
    var t = ws(el.innerText || el.textContent || "");
    if (!t) t = ws(el.getAttribute("content") || "");
    if (!t) t = bildbeschriftung(el);
    return t.slice(0, 90);
  };

  var wurzel = document.documentElement;
  var rahmen = document.createElement("div");
  rahmen.setAttribute("data-dn", "1");
  rahmen.style.cssText = "position:fixed;pointer-events:none;z-index:2147483647;border:2px solid #1d4ed8;" +
    "background:rgba(29,78,216,.12);display:none;";
  var leiste = document.createElement("div");
  leiste.setAttribute("data-dn", "1");
  leiste.style.cssText = "position:fixed;left:0;right:0;bottom:0;z-index:2147483647;background:#111827;" +
    "color:#fff;font:13px/1.5 Segoe UI,sans-serif;padding:8px 12px;pointer-events:none;white-space:nowrap;" +
    "overflow:hidden;text-overflow:ellipsis;display:none;";
  if (wurzel) { wurzel.appendChild(rahmen); wurzel.appendChild(leiste); }
  window.__dnRahmen = rahmen;
  window.__dnLeiste = leiste;

  var abfangen = function (e) {
    e.preventDefault();
    e.stopPropagation();
    e.stopImmediatePropagation();
  };
  document.addEventListener("mousemove", function (e) {
    if (!window.__dnActive) return;
    var t = e.target;
    if (!t || t.nodeType !== 1 || t.hasAttribute("data-dn")) return;
    var r = t.getBoundingClientRect();
    var f = window.__dnRahmen, b = window.__dnLeiste;
    if (f) {
      f.style.left = r.left + "px";
      f.style.top = r.top + "px";
      f.style.width = r.width + "px";
      f.style.height = r.height + "px";
      f.style.display = "block";
    }
    if (b) b.textContent = anzeige(t) || "(kein Text)";
  }, true);
  document.addEventListener("mousedown", function (e) { if (window.__dnActive) abfangen(e); }, true);
  document.addEventListener("mouseup", function (e) { if (window.__dnActive) abfangen(e); }, true);
  document.addEventListener("click", function (e) {
    if (!window.__dnActive) return;
    abfangen(e);
    // In a session with a token only the user's own click counts: a click that page code
    // dispatched (dispatchEvent, el.click()) is swallowed and marking goes on.
    if (window.__dnNurEcht && !e.isTrusted) return;
    var t = e.target;
    if (!t || t.nodeType !== 1) return;
    window.__dnResult = { selektor: pfad(t), varianten: varianten(t), text: wert(t),
                          token: String(window.__dnToken || "") };
    window.__dnActive = false;
    if (window.__dnRahmen) window.__dnRahmen.style.display = "none";
    if (window.__dnLeiste) window.__dnLeiste.style.display = "none";
  }, true);
})();
