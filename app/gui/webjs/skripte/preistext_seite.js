// The text of a price element or a tile as a person reads it, for the program's price reader:
// like innerText, but struck-through and old prices lie between \uE000 and \uE001, and one or two
// digits set apart in their own element right after digits or a no-cents mark ("89<sup>99</sup>",
// a footnote's "12,99<sup>1</sup>", "1.299,–<sup>2</sup>") follow \uE002 instead of being glued to them; the program reads which
// they are. These three characters are taken out of the page's own text first. The scripts that
// use it take this expression in place of their __PREISTEXT_JS__ placeholder.
(function () {
  var ALT_AN = "\uE000", ALT_AUS = "\uE001", CENT = "\uE002";
  var EIGENE = /[\uE000-\uE002]/g;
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

  return function (wurzel, grenze) {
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

      var alt = !imAlt && (ALT_TAG.test(tag) || altName(n) ||
                           (st && String(st.textDecorationLine || "").indexOf("line-through") >= 0));
      // A long container whose name sounds old is a layout box, no old price.
      if (alt && !ALT_TAG.test(tag) && eigen.length > 60) alt = false;
      if (block) umbruch();
      else if (zelle && aus && !/[\s]$/.test(aus)) anhaengen(" ");
      // An element of its own that starts with a digit right after a word ("Marke" + "1,46 €")
      // is set apart: its number is never glued to the word before.
      else if (/[A-Za-z\u00C0-\u024F]$/.test(aus) && /^\d/.test(eigen)) anhaengen(" ");
      if (alt) anhaengen(ALT_AN);
      for (var k = n.firstChild; k && !voll; k = k.nextSibling) gehen(k, imAlt || alt);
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
      if (wurzel) gehen(wurzel, false);
    } catch (x) {}
    return aus.replace(/ *\n */g, "\n").replace(/^\n+|\n+$/g, "");
  };
})()
