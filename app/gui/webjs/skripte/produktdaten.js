
window.__hvDaten = function () {
  if (window.__hvDatenZwischen) return window.__hvDatenZwischen;
  var d = {};
  var ws = function (t) { return String(t).replace(/\s+/g, " ").trim(); };
  var setz = function (k, v) {
    if (v === undefined || v === null) return;
    if (typeof v === "object") v = v.name || v["@id"] || "";
    v = ws(v);
    // A picture named relative to the page ("/bilder/x.png") is the page's own: as a full
    // address it is the same for every reader of the data.
    if (v && k === "image") { try { v = new URL(v, document.baseURI).href; } catch (e) {} }
    if (v && !(k in d)) d[k] = v;
  };
  var ohneDn = function (el) { return !(el && el.closest && el.closest("[data-dn]")); };
  var sichtText = function (el) { return ws(el.innerText || el.textContent || ""); };

  // JSON-LD products
  var produkte = [];
  var gehe = function (w, liste, skript) {
    if (!w || typeof w !== "object") return;
    if (Array.isArray(w)) { for (var i = 0; i < w.length; i++) gehe(w[i], liste, skript); return; }
    var typ = w["@type"];
    var typen = Array.isArray(typ) ? typ : [typ];
    if (typen.indexOf("Product") >= 0) produkte.push({ p: w, skript: skript, liste: liste });
    var tiefer = liste || typen.indexOf("ItemList") >= 0 || typen.indexOf("CollectionPage") >= 0 ||
                 typen.indexOf("OfferCatalog") >= 0;
    for (var k in w) { if (k !== "@type" && Object.prototype.hasOwnProperty.call(w, k)) gehe(w[k], tiefer, skript); }
  };
  var bloecke = document.querySelectorAll('script[type="application/ld+json"]');
  for (var b = 0; b < bloecke.length; b++) {
    try { gehe(JSON.parse(bloecke[b].textContent), false, bloecke[b]); } catch (e) {}
  }
  var ersteOffer = function (p) { var o = p.offers; if (Array.isArray(o)) o = o[0]; return o && typeof o === "object" ? o : null; };
  var schnitt = function (u) { u = String(u || "").split("?")[0]; return u.replace(/\/$/, ""); };
  var titelEl = null;
  var alle = document.querySelectorAll("[id]");
  for (var i = 0; i < alle.length; i++) { if (/product-title/i.test(alle[i].id)) { titelEl = alle[i]; break; } }
  if (!titelEl) titelEl = document.querySelector("h1");
  var kopf = titelEl ? ws(titelEl.textContent || "").toLowerCase() : "";
  var seite = schnitt(location.href);
  var punkte = function (e) {
    var p = e.p, n = 0;
    if (e.liste) n -= 100;
    var o = ersteOffer(p);
    var u = schnitt(typeof p.url === "string" ? p.url : (o && typeof o.url === "string" ? o.url : ""));
    if (u && (u === seite || u.indexOf(seite) >= 0 || seite.indexOf(u) >= 0)) n += 60;
    var sid = e.skript && e.skript.id ? e.skript.id : "";
    if (/product|artikel|pdp/i.test(sid) && !/list|related|recommend/i.test(sid)) n += 25;
    var name = typeof p.name === "string" ? p.name.trim().toLowerCase() : "";
    if (name && kopf && (kopf.indexOf(name.slice(0, 25)) >= 0 || name.indexOf(kopf.slice(0, 25)) >= 0)) n += 40;
    if (name && document.title.toLowerCase().indexOf(name.slice(0, 25)) >= 0) n += 20;
    return n;
  };
  var bewertet = produkte.map(function (e, i) { return { e: e, n: punkte(e), i: i }; });
  bewertet.sort(function (x, y) { return y.n - x.n || x.i - y.i; });
  if (bewertet.length) {
    var best = bewertet[0];
    if (!best.e.liste && (bewertet.length === 1 || best.n >= 20)) {
      var p = best.e.p, o = ersteOffer(p);
      setz("name", p.name); setz("brand", p.brand); setz("sku", p.sku); setz("mpn", p.mpn);
      var g = ["gtin13", "gtin", "gtin14", "gtin12", "gtin8"];
      for (var gi = 0; gi < g.length; gi++) { if (p[g[gi]] !== undefined && p[g[gi]] !== null) { setz("gtin", p[g[gi]]); break; } }
      setz("category", p.category);
      var teile = [];
      var txt = function (v) {
        if (v === undefined || v === null) return "";
        if (Array.isArray(v)) return v.map(function (x) { return x && typeof x === "object" ? (x.name || "") : String(x); }).join(" ");
        if (typeof v === "object") return v.name || "";
        return String(v);
      };
      teile.push(txt(p.description), txt(p.category), txt(p.suitableForDiet));
      if (Array.isArray(p.additionalProperty)) {
        p.additionalProperty.forEach(function (a) {
          a = a || {};
          teile.push((a.name === undefined || a.name === null ? "" : String(a.name)) + " " +
                     (a.value === undefined || a.value === null ? "" : String(a.value)));
        });
      }
      setz("eigenschaftstext", ws(teile.join(" ")).slice(0, 600));
      var bild = p.image;
      if (Array.isArray(bild)) bild = bild[0];
      if (bild && typeof bild === "object") bild = bild.url || bild.contentUrl;
      setz("image", bild);
      if (p.weight !== undefined && p.weight !== null) {
        var w = p.weight;
        if (w && typeof w === "object" && w.value !== undefined && w.value !== null) setz("weight", w.value + " " + (w.unitCode || ""));
        else setz("weight", w);
      }
      if (o) {
        // priceSpecification objects: a list or strike-through price is the former price, never the
        // price; entries with an eligible quantity are the quantity tiers.
        var spezen = o.priceSpecification;
        spezen = Array.isArray(spezen) ? spezen : (spezen && typeof spezen === "object" ? [spezen] : []);
        spezen = spezen.filter(function (x) { return x && typeof x === "object"; });
        var da = function (v) { return v !== undefined && v !== null && String(v).trim() !== ""; };
        var istListenpreis = function (x) {
          var typ = String(x.priceType || "").replace(/^.*[\/#]/, "").toLowerCase();
          return typ === "listprice" || typ === "strikethroughprice" || typ === "srp" || typ === "msrp";
        };
        var ab = function (x) {
          var q = x.eligibleQuantity;
          if (!q || typeof q !== "object") return null;
          var n = parseFloat(da(q.minValue) ? q.minValue : q.value);
          return isNaN(n) ? null : n;
        };
        var liste = null, verkauf = null;
        for (var si = 0; si < spezen.length; si++) {
          var sp = spezen[si];
          if (!da(sp.price)) continue;
          if (istListenpreis(sp)) { if (!liste) liste = sp; }
          else if (!verkauf || (ab(verkauf) || 0) > 1 && (ab(sp) === null || ab(sp) <= 1)) verkauf = sp;
        }
        var spez = verkauf || liste || spezen[0] || {};
        setz("price", da(o.price) ? o.price : spez.price);
        setz("currency", da(o.priceCurrency) ? o.priceCurrency : spez.priceCurrency);
        setz("availability", o.availability);
        var zahlVon = function (v) { var n = parseFloat(String(v).replace(",", ".")); return isNaN(n) ? null : n; };
        if (liste && "price" in d) {
          var lp = zahlVon(liste.price), vp = zahlVon(d.price);
          if (lp !== null && vp !== null && lp > vp) setz("streichpreis", liste.price);
        }
        // Quantity tiers: several offers or priceSpecification objects with an eligible quantity.
        var stufenQuellen = Array.isArray(p.offers) && p.offers.length > 1 ? p.offers : spezen;
        var stufen = [];
        for (var sq = 0; sq < stufenQuellen.length; sq++) {
          var st = stufenQuellen[sq];
          if (!st || typeof st !== "object" || istListenpreis(st)) continue;
          var von = ab(st), betrag = zahlVon(st.price);
          if (von === null || betrag === null) continue;
          var q = st.eligibleQuantity, bis = parseFloat(q.maxValue);
          stufen.push({ von: von, bis: isNaN(bis) ? null : bis, betrag: betrag,
                        waehrung: String(st.priceCurrency || d.currency || "").trim() });
        }
        stufen.sort(function (x, y) { return x.von - y.von; });
        var verschieden = stufen.filter(function (x, i) { return i === 0 || x.von !== stufen[i - 1].von; });
        if (verschieden.length >= 2 && verschieden.length === stufen.length) {
          // Written like tiers read from the page text, so both read the same way.
          var betragText = function (x) {
            var t = Math.round(x.betrag * 100) === x.betrag * 100 ? x.betrag.toFixed(2) : String(x.betrag);
            return t.replace(".", ",") + (x.waehrung ? " " + x.waehrung : "");
          };
          d.staffel = "1";
          d.staffelmenge = stufen.map(function (x) {
            return x.bis === null ? x.von + "+" : (x.bis === x.von ? String(x.von) : x.von + "\u2013" + x.bis);
          }).join(" | ");
          d.staffelpreis = stufen.map(betragText).join(" | ");
        }
      }
    }
  }
  if (produkte.length) d.__anzahl_produkte = String(produkte.length);

  // Microdata
  var bereich = document.querySelector('[itemtype*="schema.org/Product"]') || document;
  var md = [["name", "name"], ["price", "price"], ["currency", "priceCurrency"], ["gtin", "gtin13"],
            ["sku", "sku"], ["mpn", "mpn"], ["brand", "brand"], ["availability", "availability"]];
  md.forEach(function (paar) {
    try {
      var el = bereich.querySelector('[itemprop="' + paar[1] + '"]');
      if (!el) return;
      setz(paar[0], el.getAttribute("content") || el.getAttribute("href") || el.innerText || el.textContent);
    } catch (e) {}
  });

  // Keys whose value came from the page itself (its preview meta, pictures and visible
  // text) rather than from structured product data.
  var vonSeite = [];
  var seitlich = function (k, schreiben) { var vorher = k in d; schreiben(); if (!vorher && k in d) vonSeite.push(k); };

  // Image fallbacks
  if (!("image" in d)) {
    var og = document.querySelector('meta[property="og:image"]') || document.querySelector('meta[name="twitter:image"]');
    if (og) seitlich("image", function () { setz("image", og.getAttribute("content")); });
  }
  if (!("image" in d)) {
    var ip = document.querySelector('[itemprop="image"]');
    if (ip) setz("image", ip.getAttribute("content") || ip.getAttribute("src"));
  }
  if (!("image" in d)) {
    try {
      var h1 = document.querySelector("h1");
      var worte = h1 ? String(h1.textContent || "").toLowerCase().split(/[^a-z0-9äöüß]+/i).filter(function (x) { return x.length >= 5; }) : [];
      var bilder = document.images, bester = null, bestePunkte = -1e9;
      for (var bi = 0; bi < bilder.length; bi++) {
        var im = bilder[bi];
        var at = function (n) { var v = im.getAttribute(n); return v ? String(v).trim() : ""; };
        var adr = im.currentSrc || at("data-zoom-image") || at("data-large-image") || at("data-image") || at("data-src") ||
                  at("data-lazy-src") || at("data-original") || at("src");
        if ((!adr || /^data:/i.test(adr)) && im.getAttribute("srcset")) {
          var ks = im.getAttribute("srcset").split(",");
          adr = (ks[ks.length - 1] || "").trim().split(/\s+/)[0] || "";
        }
        if (!adr || /^data:/i.test(adr)) continue;
        try { adr = new URL(adr, document.baseURI).href; } catch (e) {}
        if (im.closest("header,nav,footer")) continue;
        var umg = [im.id, im.getAttribute("class") || "", im.getAttribute("alt") || "", adr];
        var anc = im.parentElement;
        for (var ai = 0; ai < 4 && anc; ai++, anc = anc.parentElement) {
          umg.push(anc.id || "", anc.getAttribute("class") || "", anc.getAttribute("data-testid") || "");
        }
        var u2 = umg.join(" ").toLowerCase();
        if (/logo|icon|sprite|avatar|payment|badge|flag|swatch/.test(u2)) continue;
        var nah = /product|produkt|pdp|gallery|galerie|hero|zoom|detail/.test(u2);
        var breite = im.naturalWidth || im.clientWidth || parseInt(im.getAttribute("width") || "0", 10) || im.width || 0;
        var hoehe = im.naturalHeight || im.clientHeight || parseInt(im.getAttribute("height") || "0", 10) || im.height || 0;
        if (!nah && (breite < 120 || hoehe < 120)) continue;
        var pk = Math.min(40, breite * hoehe / 5000);
        if (nah) pk += 30;
        if (im.closest("main")) pk += 8;
        var alt = (im.getAttribute("alt") || "").toLowerCase();
        for (var wi = 0; wi < worte.length; wi++) { if (alt.indexOf(worte[wi]) >= 0) { pk += 30; break; } }
        if (/thumb|recommend|related|cross.?sell|carousel/.test(u2)) pk -= 25;
        if (pk > bestePunkte) { bestePunkte = pk; bester = adr; }
      }
      if (bester && bestePunkte >= 32) seitlich("image", function () { setz("image", bester); });
    } catch (e) {}
  }

  // Open Graph product meta
  var meta = function (n) { var m = document.querySelector('meta[property="' + n + '"]'); return m ? m.getAttribute("content") : null; };
  setz("price", meta("product:price:amount"));
  setz("currency", meta("product:price:currency"));
  setz("availability", meta("product:availability"));
  setz("brand", meta("product:brand"));

  // Findings of the main product only
  var davor = {};
  for (var dk in d) davor[dk] = true;
  try { __hvHauptprodukt(d, bereich, setz, ws, sichtText); } catch (e) {}
  for (var nk in d) { if (!davor[nk]) vonSeite.push(nk); }
  if (vonSeite.length) d.__seitentext = vonSeite.join(" ");

  if (d.availability) d.availability = d.availability.replace(/^.*[\/#]/, "");
  window.__hvDatenZwischen = d;
  return d;
};

function __hvHauptprodukt(d, mdBereich, setz, ws, sichtText) {
  var koerper = document.body;
  var kennung = function (el, mitAria) {
    var t = [el.id || "", el.getAttribute("class") || "", el.getAttribute("data-testid") || ""];
    if (mitAria) t.push(el.getAttribute("aria-label") || "");
    return t.join(" ");
  };
  var alle = function (sel, wurzel) { try { return (wurzel || document).querySelectorAll(sel); } catch (e) { return null; } };

  // 1. main title
  var fremd = function (el) {
    for (var x = el; x && x !== koerper && x.nodeType === 1; x = x.parentElement) {
      if (/^(HEADER|NAV|ASIDE|FOOTER)$/.test(x.tagName)) return true;
      if (/recommend|related|similar|cross.?sell|upsell|carousel|teaser|product[-_ ]?(card|tile|item|box)/i.test(kennung(x, false))) return true;
    }
    return false;
  };
  var titel = null;
  var titelSel = ['[id*="product-title" i]', '[data-testid*="product-title" i]', '.ev-productview--container h2',
                  '[class*="product-detail" i] h2', '[class*="article-detail" i] h2', 'main h1,[role="main"] h1', 'h1'];
  for (var s = 0; s < titelSel.length && !titel; s++) {
    var tr = alle(titelSel[s]);
    if (!tr) continue;
    for (var i = 0; i < tr.length; i++) { if (!fremd(tr[i])) { titel = tr[i]; break; } }
  }

  // 2. main product area
  var gebiet = null;
  var vorfahrBis = function (pruef) {
    for (var x = titel.parentElement; x && x !== koerper; x = x.parentElement) { if (pruef(x)) return x; }
    return null;
  };
  if (titel) {
    try { gebiet = titel.closest('.ev-productview--container,[class*="product-detail" i],[class*="produkt-detail" i],[data-testid*="product-detail" i],[itemtype*="schema.org/Product"]'); } catch (e) {}
    if (!gebiet && d.price) {
      var pz = String(d.price).replace(/[\s€]/g, "").match(/\d{1,6}(?:[.,]\d{1,2})?/);
      if (pz) {
        var zahlText = pz[0];
        if (zahlText.indexOf(",") >= 0) zahlText = zahlText.replace(/\./g, "").replace(",", ".");
        var zahl = parseFloat(zahlText);
        if (!isNaN(zahl)) {
          gebiet = vorfahrBis(function (x) {
            var m = sichtText(x).match(/\d{1,6}(?:[.,]\d{1,2})\s*(?:€|EUR)?/gi) || [];
            for (var k = 0; k < m.length; k++) {
              var z = m[k].replace(/\s*(?:€|EUR)$/i, "");
              if (z.indexOf(",") >= 0) z = z.replace(/\./g, "").replace(",", ".");
              if (Math.abs(parseFloat(z) - zahl) < 0.005) return true;
            }
            return false;
          });
        }
      }
    }
    if (!gebiet) gebiet = vorfahrBis(function (x) { return /\d{1,6}(?:[.,]\d{2})\s*(?:€|EUR)/i.test(sichtText(x)); });
    if (!gebiet) { try { gebiet = titel.closest('[itemtype*="schema.org/Product"],article,[class*="product-detail" i],[class*="produkt-detail" i],[data-testid*="product-detail" i]'); } catch (e) {} }
    if (!gebiet && mdBereich && mdBereich !== document && mdBereich.contains(titel)) gebiet = mdBereich;
  }

  // 3. membership
  var beim = function (el) {
    if (!el || el.nodeType !== 1) return false;
    if (gebiet && !gebiet.contains(el)) return false;
    for (var x = el; x && x !== gebiet && x !== koerper && x.nodeType === 1; x = x.parentElement) {
      var k = kennung(x, true);
      if (/recommend|related|similar|cross.?sell|upsell|carousel|slider|teaser/i.test(k)) return false;
      if (/product[-_ ]?(card|tile|item|box)|produkt[-_ ]?(karte|kachel|item)|article[-_ ]?card/i.test(k) && titel && !x.contains(titel)) return false;
    }
    return !!gebiet;
  };
  window.__hvBeimHauptprodukt = beim;
  var suchwurzel = gebiet || document;
  var eigen = function (el) { return !(el.closest && el.closest("[data-dn]")); };

  // 4. struck-through former price
  var preisartig = function (t) { t = String(t || "").trim(); return t.length > 0 && t.length <= 24 && /\d{1,4}[.,]\d{2}/.test(t); };
  if (!("streichpreis" in d)) {
    var sSel = ['del', 's', 'strike', '[class*="strike" i]', '[class*="streich" i]', '[class*="uvp" i]', '[class*="old-price" i]',
                '[class*="oldprice" i]', '[class*="listprice" i]', '[class*="list-price" i]', '[class*="was-price" i]',
                '[class*="regular-price" i]', '[class*="alter-preis" i]', '[data-testid*="strike" i]'];
    for (var a = 0; a < sSel.length && !("streichpreis" in d); a++) {
      var l = alle(sSel[a], suchwurzel);
      if (!l) continue;
      for (var j = 0; j < l.length; j++) {
        if (preisartig(l[j].textContent) && eigen(l[j]) && beim(l[j])) { setz("streichpreis", String(l[j].textContent).trim()); break; }
      }
    }
    if (!("streichpreis" in d)) {
      var kand = alle("span,div,p,b,ins,em,strong", suchwurzel) || [];
      for (var c = 0; c < kand.length && c < 4000; c++) {
        var e2 = kand[c];
        // The text first: it is the cheap test, and it fails for most elements.
        if (e2.children.length || !preisartig(e2.textContent) || !eigen(e2) || !beim(e2)) continue;
        var st = getComputedStyle(e2);
        if (String(st.textDecorationLine || st.textDecoration || "").indexOf("line-through") >= 0) {
          setz("streichpreis", String(e2.textContent).trim()); break;
        }
      }
    }
  }

  // 5. quantity tiers
  if (!("staffel" in d)) {
    try {
      var haupttext = gebiet ? String(gebiet.innerText || "") : "";
      var WP = /\d{1,6}(?:[.,]\d{2})\s*(?:€|EUR)/gi;
      var hatPreis = function (t) { WP.lastIndex = 0; var r = WP.test(t); WP.lastIndex = 0; return r; };
      var letzterPreis = function (t) { var m = t.match(WP); return m ? m[m.length - 1] : null; };
      var ersterPreis = function (t) { var m = t.match(WP); return m ? m[0] : null; };
      var menge = function (von, bis, plus) { return bis ? von + "\u2013" + bis : (plus ? von + "+" : von); };
      if (/(preisvorteil|staffelpreis|staffel-preis|mengenrabatt|mengenstaffel|mengenvorteil|ab\s+\d+\s*st[üu]ck)/i.test(haupttext)) d.staffel = "1";
      var stufen = [];
      var tabellen = alle('table,[role="table"]') || [];
      for (var ti = 0; ti < tabellen.length && ti < 80; ti++) {
        var tab = tabellen[ti];
        if (!eigen(tab) || !beim(tab)) continue;
        var ttext = ws(tab.innerText || tab.textContent || "");
        var zeilen = tab.querySelectorAll('tr,[role="row"]');
        var istStaffel = (/\bmenge\b|quantity/i.test(ttext) && /preis\s*(?:je|pro)\s*(?:einheit|stück|stk)|unit\s*price/i.test(ttext)) ||
                         /bulk|tier|staffel|mengen|quantity/.test(kennung(tab, false).toLowerCase()) ||
                         !!tab.querySelector('[class*="bulk" i],[class*="tier" i],[class*="staffel" i],[class*="quantity" i],[data-testid*="tier" i]');
        if (!istStaffel) {
          var treffer = 0;
          for (var zi = 0; zi < zeilen.length && zi < 30; zi++) {
            var zt = ws(zeilen[zi].innerText || zeilen[zi].textContent || "");
            if (/^(\d+)\s*(?:[-–]\s*\d+|\+)?(?=\s|$)/.test(zt) && hatPreis(zt)) treffer++;
          }
          istStaffel = treffer >= 2;
        }
        if (!istStaffel) continue;
        var eigene = [];
        for (var zj = 0; zj < zeilen.length && zj < 30; zj++) {
          var zt2 = ws(zeilen[zj].innerText || zeilen[zj].textContent || "");
          if (zt2.length < 1 || zt2.length > 180) continue;
          var mm = zt2.match(/^(\d+)\s*(?:[-–]\s*(\d+)|(\+))?(?=\s|$)/);
          var pr = letzterPreis(zt2);
          if (mm && pr) eigene.push([menge(mm[1], mm[2], mm[3]), pr]);
        }
        if (eigene.length > stufen.length) stufen = eigene;
      }
      if (stufen.length < 2) {
        var linien = haupttext.split(/\n/).map(ws).filter(function (x) { return x; });
        for (var li = 0; li < linien.length; li++) {
          var fenster = linien.slice(li, li + 3).join(" ");
          if (!(/\bmenge\b/i.test(fenster) && /preis\s*(?:je|pro)\s*(?:einheit|stück|stk)/i.test(fenster))) continue;
          var ausText = [];
          var QL = /^(\d+)\s*(?:[-–]\s*(\d+)|(\+))?$/;
          for (var lj = li + 1; lj < linien.length && lj <= li + 35; lj++) {
            var qm = linien[lj].match(QL);
            if (!qm) continue;
            for (var lk = lj + 1; lk < linien.length && lk <= lj + 4; lk++) {
              if (QL.test(linien[lk])) break;
              var fp = ersterPreis(linien[lk]);
              if (fp) { ausText.push([menge(qm[1], qm[2], qm[3]), fp]); break; }
            }
          }
          if (ausText.length > stufen.length) stufen = ausText;
          break;
        }
      }
      var schreiben = function (liste) {
        d.staffel = "1";
        d.staffelmenge = liste.map(function (x) { return x[0]; }).join(" | ");
        d.staffelpreis = liste.map(function (x) { return x[1]; }).join(" | ");
      };
      if (stufen.length >= 2) schreiben(stufen);
      else {
        var behaelter = alle('[class*="bulk" i],[class*="tier" i],[class*="staffel" i],[class*="quantity" i],[class*="mengen" i],[data-testid*="bulk" i],[data-testid*="tier" i],[data-testid*="staffel" i],[data-testid*="quantity" i]') || [];
        var besteListe = stufen;
        for (var bi2 = 0; bi2 < behaelter.length && bi2 < 160; bi2++) {
          var bh = behaelter[bi2];
          if (!eigen(bh) || !beim(bh)) continue;
          var quelle = bh.parentElement || bh;
          var probe = kennung(bh, false) + " " + ws(quelle.innerText || quelle.textContent || "").slice(0, 500);
          if (!/(preisvorteil|staffel|mengen|quantity|bulk|tier)/i.test(probe)) continue;
          var nachf = bh.querySelectorAll('div,li,p,[role="row"]');
          var liste = [], gesehen = {};
          for (var ni = 0; ni < nachf.length && ni < 180; ni++) {
            var nt = ws(nachf[ni].innerText || nachf[ni].textContent || "");
            if (nt.length < 1 || nt.length > 180) continue;
            var q = nt.match(/(?:^|\s)(\d+)\s*(?:[-–]\s*(\d+)|(\+))(?=\s|$)/);
            var qtext = q ? menge(q[1], q[2], q[3]) : (/^(1)(?=\s|$)/.test(nt) ? "1" : null);
            var pp = letzterPreis(nt);
            if (!qtext || !pp) continue;
            var schl = qtext + "\u0000" + pp;
            if (gesehen[schl]) continue;
            gesehen[schl] = true;
            liste.push([qtext, pp]);
          }
          if (liste.length > besteListe.length) besteListe = liste;
        }
        if (besteListe.length >= 2) schreiben(besteListe);
      }
      if (d.staffel && (!d.staffelpreis || !d.staffelmenge)) {
        var ab = haupttext.match(/ab\s+(\d+)\s*(?:st[üu]ck|stk|x)\b[\s\S]{0,80}?(\d{1,4}(?:[.,]\d{2}))\s*(?:€|eur)/i);
        if (ab) {
          if (!d.staffelmenge) d.staffelmenge = ab[1] + "+";
          if (!d.staffelpreis) d.staffelpreis = ab[2] + " €";
        }
      }
    } catch (e) {}
  }

  // 6. promotion label
  if (!("aktion_text" in d)) {
    var AKTION = /(statt|uvp|unverb|angebot|aktion|sale|reduziert|rabatt|spar|sonderpreis|tiefpreis|deal|werbung|werbeaktion)|\d{1,2}\s*%\s*(rabatt|off|sparen)/i;
    var aSel = ['[class*="badge" i]', '[class*="sale" i]', '[class*="aktion" i]', '[class*="discount" i]', '[class*="rabatt" i]',
                '[class*="deal" i]', '[class*="angebot" i]', '[class*="reduz" i]', '[class*="sonderpreis" i]', '[class*="tiefpreis" i]',
                '[class*="promo" i]', '[class*="werb" i]', '[class*="label" i]', '[class*="flag" i]', '[class*="sticker" i]',
                '[class*="highlight" i]', '[class*="ribbon" i]'];
    for (var ak = 0; ak < aSel.length && !("aktion_text" in d); ak++) {
      var al = alle(aSel[ak], suchwurzel);
      if (!al) continue;
      for (var am = 0; am < al.length && am < 40; am++) {
        var at2 = String(al[am].textContent || "").trim();
        if (eigen(al[am]) && beim(al[am]) && at2.length >= 1 && at2.length <= 40 && AKTION.test(at2)) { setz("aktion_text", at2); break; }
      }
    }
    if (!("aktion_text" in d)) {
      var imMenue = function (el) {
        for (var x = el; x && x.nodeType === 1; x = x.parentElement) {
          if (/^(NAV|HEADER|FOOTER)$/.test(x.tagName)) return true;
          if (/nav|menu|header|footer|breadcrumb|kopf|fuss|cookie|consent/i.test(x.getAttribute("class") || "")) return true;
        }
        return false;
      };
      var blaetter = alle("span,div,p,b,strong,em,li,small", suchwurzel) || [];
      for (var bl = 0; bl < blaetter.length && bl < 5000; bl++) {
        var be = blaetter[bl];
        if (be.children.length) continue;
        var bt = String(be.textContent || "").trim();
        if (bt.length < 1 || bt.length > 26) continue;
        if (!/^werbung(\s.{0,18})?$|^(aktion|angebot|sale|deal|reduziert|sonderpreis|tiefpreis|neu\s*&\s*reduziert)$/i.test(bt)) continue;
        if (!eigen(be) || !beim(be) || imMenue(be)) continue;
        setz("aktion_text", bt);
        break;
      }
    }
  }
}
