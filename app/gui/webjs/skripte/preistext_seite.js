// The text of a price element or a tile as a person reads it, for the program's price reader:
// like innerText, but a price a person sees struck through (its tag, a line-through style, a
// line a pseudo-element draws over it) lies between \uE003 and \uE001, one named old by its
// markup only (a class, an id) between \uE000 and \uE001, and one or two digits set apart in
// their own element right after digits or a no-cents mark ("89<sup>99</sup>", a footnote's
// "12,99<sup>1</sup>", "1.299,–<sup>2</sup>") follow \uE002 instead of being glued to them; the
// program reads which they are. These four characters are taken out of the page's own text
// first. The scripts that use it take this expression in place of their __PREISTEXT_JS__
// placeholder. The function also carries what those scripts share about a page's prices:
// `gestrichen(el)`, `boxen()` and `preisElement(box)` (below); none of them reads an amount.
(function () {
  var ALT_AN = "\uE000", ALT_AUS = "\uE001", CENT = "\uE002", STRICH_AN = "\uE003";
  var EIGENE = /[\uE000-\uE003]/g;
  var WEISS = /[ \t\n\r\f]+/g;
  var HOECHSTENS_KNOTEN = 4000;
  var UNSICHTBAR = /^(SCRIPT|STYLE|NOSCRIPT|TEMPLATE|HEAD|META|LINK|SVG|IFRAME|OBJECT|SELECT|OPTION)$/;
  var ALT_TAG = /^(DEL|S|STRIKE)$/;
  // Words of a class or test id for an old or crossed-out price, as whole parts of the name
  // ("price--old", "oldPrice", "was-price", "uvp", "streichpreis"), never inside another word.
  var ALT_TEIL = /^(?:old|alt|uvp|rrp|statt|was|before|regular|strike|strikethrough|struck|crossed|streich|durchgestrichen|vorher|former|previous|original)(?:price|preis)?$|^(?:price|preis)(?:old|alt|was|before|regular|statt|vorher)$|^streichpreis$/;
  var INLINE = /^(inline|inline-block|inline-flex|inline-grid|contents|ruby|ruby-text)$/;

  function teileVon(name) {
    return String(name || "").replace(/([a-z])([A-Z])/g, "$1 $2").toLowerCase().split(/[^a-z0-9äöüß]+/);
  }
  function altName(el) {
    var namen = (el.getAttribute("class") || "") + " " + (el.getAttribute("id") || "") + " " +
                (el.getAttribute("data-testid") || "") + " " + (el.getAttribute("data-qa") || "");
    var teile = teileVon(namen);
    for (var i = 0; i < teile.length; i++) if (teile[i] && ALT_TEIL.test(teile[i])) return true;
    return false;
  }
  // Whether a short run of digits is set apart as cents are: raised or small, or an element of
  // its own class; never a link or a button ("1 2 3" of a page list).
  function abgesetzt(el, tag, st) {
    if (/^(A|BUTTON|LABEL|OPTION|INPUT|LI)$/.test(tag)) return false;
    if (/^(SUP|SMALL|SUB)$/.test(tag) || el.getAttribute("class")) return true;
    if (!st) return false;
    if (st.verticalAlign && st.verticalAlign !== "baseline") return true;
    try {
      var oben = el.parentElement ? getComputedStyle(el.parentElement) : null;
      return !!oben && parseFloat(st.fontSize) < parseFloat(oben.fontSize);
    } catch (x) { return false; }
  }
  function eigenerText(el) { return String(el.textContent || "").replace(EIGENE, "").replace(WEISS, " ").trim(); }

  function farbig(farbe) {
    var f = String(farbe || "");
    return !!f && f !== "transparent" && !/^rgba\([^)]*,\s*0(?:\.0*)?\)$/.test(f);
  }
  // Whether a pseudo-element draws a line across the middle of `el`, as shops strike an old
  // price over a neutral class (".w1::after { border-top: 2px solid }"). Only for short texts
  // with a digit: the line over a price.
  function strichUeber(el) {
    var r = null;
    for (var i = 0; i < 2; i++) {
      var ps = null;
      try { ps = getComputedStyle(el, i ? "::after" : "::before"); } catch (x) { ps = null; }
      if (!ps || !ps.content || ps.content === "none" || ps.content === "normal" || ps.display === "none" ||
          ps.visibility === "hidden" || (ps.position !== "absolute" && ps.position !== "fixed")) continue;
      var hoehe = parseFloat(ps.height) || 0;
      var rand = function (seite) {
        return parseFloat(ps["border" + seite + "Width"]) > 0 && !/^(none|hidden)$/.test(ps["border" + seite + "Style"]) &&
               farbig(ps["border" + seite + "Color"]);
      };
      var linie = rand("Top") || rand("Bottom") ||
                  ((farbig(ps.backgroundColor) || (ps.backgroundImage && ps.backgroundImage !== "none")) && hoehe > 0 && hoehe <= 4);
      if (!linie) continue;
      if (!r) r = el.getBoundingClientRect();
      // Across the text: half its width at least, or from edge to edge of the box (a page read
      // without a view lays a text out in a width of 0, one word a line).
      var quer = parseFloat(ps.width) >= r.width * 0.5 ||
                 (Math.abs(parseFloat(ps.left)) <= 1 && Math.abs(parseFloat(ps.right)) <= 1);
      if (!(r.width > 0 && r.height > 0) || !quer) continue;
      var oben = parseFloat(ps.top);
      if (isNaN(oben)) {
        var unten = parseFloat(ps.bottom);
        if (isNaN(unten)) continue;
        oben = r.height - unten - hoehe;
      }
      var mitte = oben + hoehe / 2;
      if (mitte >= r.height * 0.2 && mitte <= r.height * 0.8) return true;
    }
    return false;
  }
  // Whether a person sees `el` itself struck through: its tag, its style, a line drawn over it.
  function durchgestrichen(el, st) {
    if (ALT_TAG.test(String(el.tagName || "").toUpperCase())) return true;
    if (st && String(st.textDecorationLine || "").indexOf("line-through") >= 0) return true;
    var eigen = eigenerText(el);
    return eigen.length <= 60 && /\d/.test(eigen) && strichUeber(el);
  }

  var lesen = function (wurzel, grenze) {
    var aus = "", knoten = 0, voll = false;
    grenze = grenze > 0 ? grenze : 2000;
    function anhaengen(t) {
      if (voll || !t) return;
      if (aus.length + t.length >= grenze) { t = t.slice(0, grenze - aus.length); voll = true; }
      aus += t;
    }
    function umbruch() {
      if (aus && !/\n$/.test(aus)) anhaengen("\n");
    }
    // imAlt: 0 outside an old part, 1 in one named old, 2 in a struck one.
    function gehen(n, imAlt) {
      if (voll || ++knoten > HOECHSTENS_KNOTEN) { voll = true; return; }
      if (n.nodeType === 3) {
        var t = String(n.nodeValue || "").replace(EIGENE, "").replace(WEISS, " ");
        // Blanks at a line's start are dropped, as innerText does; one blank stands for many.
        if (/(^|[\n ])$/.test(aus) || !aus) t = t.replace(/^ /, "");
        anhaengen(t);
        return;
      }
      if (n.nodeType !== 1) return;
      var tag = String(n.tagName || "").toUpperCase();
      if (UNSICHTBAR.test(tag)) return;
      if (tag === "BR") { anhaengen("\n"); return; }
      var st = null;
      try { st = getComputedStyle(n); } catch (x) {}
      if (st && (st.display === "none" || st.visibility === "hidden" || st.visibility === "collapse")) return;
      var anzeige = st ? st.display : "inline";
      var block = !INLINE.test(anzeige) && anzeige !== "table-cell";
      var zelle = anzeige === "table-cell";

      // One or two digits in an element of their own, right after digits, raised, small, or
      // apart from the element before: marked as set apart. Whether they are the cents of the
      // amount before or a footnote's mark after its cents is the program's reading.
      var eigen = eigenerText(n);
      if (/^\d{1,2}$/.test(eigen) && /(\d|\d[.,][-\u2013\u2014]{1,2})$/.test(aus) && !block && abgesetzt(n, tag, st)) {
        anhaengen(CENT);
        anhaengen(eigen);
        return;
      }

      var strich = imAlt < 2 && durchgestrichen(n, st);
      var alt = strich ? 2 : (!imAlt && altName(n) ? 1 : 0);
      // A long container whose name or style sounds old is a layout box, no old price.
      if (alt && !ALT_TAG.test(tag) && eigen.length > 60) alt = 0;
      if (block) umbruch();
      else if (zelle && aus && !/[\s]$/.test(aus)) anhaengen(" ");
      // An element of its own that starts with a digit right after a word ("Marke" + "1,46 €")
      // is set apart: its number is never glued to the word before.
      else if (/[A-Za-z\u00C0-\u024F]$/.test(aus) && /^\d/.test(eigen)) anhaengen(" ");
      if (alt) anhaengen(alt === 2 ? STRICH_AN : ALT_AN);
      for (var k = n.firstChild; k && !voll; k = k.nextSibling) gehen(k, Math.max(imAlt, alt));
      if (alt) {
        if (voll) aus = aus.slice(0, Math.max(0, grenze - 1));
        aus += ALT_AUS;
      }
      if (block) umbruch();
      // A link is a title; one that ends in a number ends there ("Testware 3" + "129,95 €"), so
      // its number is never the euros' first group.
      else if (tag === "A" && /\d$/.test(aus)) umbruch();
    }
    try {
      if (wurzel) gehen(wurzel, 0);
    } catch (x) {}
    return aus.replace(/ *\n */g, "\n").replace(/^\n+|\n+$/g, "");
  };

  // A price's text with its blanks joined and its line breaks kept: a break ends a phrase
  // ("29,99 € UVP" above "19,99 €"), so the program reads the lines apart.
  lesen.zeilen = function (t) {
    return String(t === undefined || t === null ? "" : t).replace(/[^\S\n]+/g, " ").replace(/ *\n\s*/g, "\n").trim();
  };

  // Whether a person sees `el` struck through, by itself or by a box around it (up to four
  // boxes, never the page's body): an old price as a whole.
  lesen.gestrichen = function (el) {
    for (var cur = el, i = 0; cur && cur.nodeType === 1 && cur !== document.body && i < 5; cur = cur.parentElement, i++) {
      var st = null;
      try { st = getComputedStyle(cur); } catch (x) {}
      if (durchgestrichen(cur, st)) return true;
    }
    return false;
  };

  // The boxes of the page around its struck-through or old prices, marked: for each, the
  // smallest box up to three levels around it that shows another number (the price a person
  // reads beside it), at most five. The program compares a price from the page data with them.
  lesen.boxen = function () {
    var boxen = [], gesehen = [];
    var wurzel = document.querySelector("main, #main, [role=main]") || document.body, l;
    try { l = wurzel ? wurzel.querySelectorAll("del, s, strike, [class], [style], [id]") : []; } catch (x) { l = []; }
    for (var i = 0; i < l.length && i < 4000 && boxen.length < 5; i++) {
      var el = l[i], eigen = String(el.textContent || "");
      if (eigen.length > 60 || !/\d/.test(eigen) || el.closest("[data-dn]")) continue;
      var m = lesen(el, 200);
      if (!/^[\uE000\uE003]/.test(m) || m.indexOf(ALT_AUS) !== m.length - 1) continue;
      for (var box = el.parentElement, k = 0; box && k < 3; box = box.parentElement, k++) {
        var rest = String(box.textContent || "").replace(eigen, "");
        if (/\d/.test(rest)) {
          if (rest.length < 400 && gesehen.indexOf(box) < 0) {
            gesehen.push(box);
            boxen.push(lesen(box, 600));
          }
          break;
        }
      }
    }
    return boxen;
  };

  // The price element of `box` that shows a price the most plainly (cents, an offer's class,
  // length), leaving out base prices, deposits, old and struck-through prices and the parts of
  // a split price: {text, daten}, daten for a value of the element's `content`; null for none.
  // With `sichtbar` only an element that shows its price (no `content`).
  var PREIS_AUS = /base|unit|liter|grund|pfand|deposit|strike|streich|durchgestrich|line-?through|\bold\b|\balt\b|uvp|rrp|statt|regul|vorher|before|was-?price|per[-_]|vorwoche|whole|integer|ganzzahl|decimal|fraction|nachkomma|cent|sup(?:erscript)?/;
  var MIT_CENT = /[.,]\d{2}(?!\d)|\uE002/;
  lesen.preisElement = function (box, grenze, sichtbar) {
    var l;
    grenze = grenze > 0 ? grenze : 300;
    try { l = box.querySelectorAll('[itemprop="price"], [data-testid*="price" i], [class*="price" i], [class*="preis" i]'); } catch (x) { return null; }
    var best = null, bestWert = -1;
    for (var i = 0; i < l.length; i++) {
      var e = l[i];
      var schluessel = ((e.getAttribute("data-testid") || "") + " " + (e.getAttribute("class") || "")).toLowerCase();
      if (PREIS_AUS.test(schluessel) || lesen.gestrichen(e)) continue;
      var inhalt = e.getAttribute("content"), daten = inhalt != null && String(inhalt).replace(WEISS, "") !== "";
      if (daten && sichtbar) continue;
      var roh = daten ? String(inhalt).replace(EIGENE, "").replace(WEISS, " ").trim().slice(0, grenze) : lesen(e, grenze + 1);
      if (!/\d/.test(roh) || roh.length > grenze) continue;
      var wert = 0;
      if (MIT_CENT.test(roh)) wert += 4;
      if (/offer|aktion|werbung|sale|special|reduc|sonder|deal|angebot/i.test(schluessel)) wert += 3;
      wert += Math.min(3, roh.replace(/\s/g, "").length / 2);
      if (wert > bestWert) { best = {text: roh, daten: daten}; bestWert = wert; }
    }
    return best;
  };

  return lesen;
})()
