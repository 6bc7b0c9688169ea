(function () {
  var R = __VORLAGE__;
  var preistext = __PREISTEXT_JS__;
  function menge(l) { var m = Object.create(null); for (var i = 0; i < l.length; i++) m[l[i]] = true; return m; }
  function karte(o) { var m = Object.create(null); for (var k in o) m[k] = o[k]; return m; }
  var hoechstens = Math.max(0, parseInt(R.hoechstens, 10) || 0);
  var begriff = String(R.begriff == null ? '' : R.begriff).toLowerCase();
  var FUELL = menge(['und','der','die','das','mit','ohne','für','von','im','in','aus','je','ca','a','per','pro','the','and','of']);
  var EINHEIT = menge(['g','gr','gramm','mg','kg','kilo','kilogramm','t','ml','cl','dl','l','ltr','liter','stk','st','stueck','stück','pkg','packung','paket','beutel','dose','flasche','glas','sack','karton','kt','tray','palette','blatt','rolle','m','cm','qm']);
  var EXAKT = karte({bio:'bio', biologisch:'bio', oeko:'bio', organic:'bio', veggie:'vegetarisch'});
  var ANFANG = [['vegan','vegan'],['pflanzlich','pflanzlich'],['pflanzenbasiert','pflanzlich'],['plantbased','pflanzlich'],
    ['vegetarisch','vegetarisch'],['vegetarian','vegetarisch'],['glutenfrei','glutenfrei'],['glutenfree','glutenfrei'],
    ['laktosefrei','laktosefrei'],['lactosefree','laktosefrei'],['lowlactose','laktosefrei'],['zuckerfrei','zuckerfrei'],['sugarfree','zuckerfrei']];
  var OHNE = karte({laktose:'laktosefrei', lactose:'laktosefrei', gluten:'glutenfrei', zucker:'zuckerfrei', sugar:'zuckerfrei'});
  var IMPLIZIT = karte({vegan:['vegan','vegetarisch','pflanzlich'], pflanzlich:['pflanzlich','vegetarisch']});
  var WIDER_WORT = karte({glutenfrei:['glutenhaltig'], laktosefrei:['laktosehaltig'], zuckerfrei:['zuckerhaltig','gezuckert']});
  var WIDER_STOFF = karte({glutenfrei:['gluten','weizen'], laktosefrei:['laktose','milch','milchpulver','sahne'], zuckerfrei:['zucker'],
    vegan:['ei','eier','milch','sahne','honig','gelatine','butter','fleisch','rind','schwein','huhn','fisch'],
    vegetarisch:['fleisch','rind','schwein','huhn','fisch','gelatine']});
  var MIT = menge(['mit','enthaelt','enthält','enthalt']);
  var FAKTOR = {bestaetigt: 1.0, unverifiziert: 0.4, widersprochen: 0.0};
  var NAME = {bestaetigt: ' bestätigt', unverifiziert: ' nicht verifiziert', widersprochen: ' widersprochen'};
  var BETRAG = '(?:€|EUR)\\s*(\\d{1,6}(?:[.\\s\u00a0]\\d{3})*[,.]\\d{2})|(\\d{1,6}(?:[.\\s\u00a0]\\d{3})*[,.]\\d{2})\\s*(?:€|EUR)';
  // What a tile shows of a price, for finding the tile (never read as an amount): a digit and a
  // currency sign or code.
  var PREISSPUR = /(?:€|\bEUR\b|\bCHF\b|\bFr\.|[$£]|\bUSD\b|\bGBP\b)/i;
  var STOER = /nav|footer|header|breadcrumb|cookie|consent|modal|dialog|popup|newsletter|banner|werbung|sponsor|warenkorb|basket|cart|merkzettel|wishlist|zuletzt|history|verlauf|filter|facette|sortier|empfehl|recommend|aehnlich|similar|related|cross[-_]?sell|up[-_]?sell/i;

  function sauber(t) {
    if (typeof t === 'number') t = String(t);
    if (typeof t !== 'string') return '';
    return t.replace(/\s+/g, ' ').trim();
  }
  function elementtext(e) { return e ? sauber(e.innerText || e.textContent || '') : ''; }
  function normal(t) {
    t = String(t || '').toLowerCase();
    t = t.replace(/([a-zäöüß]{2,})[\s\-\/]+([a-zäöüß])(?![a-zäöüß0-9])/g, '$1$2');
    return t.replace(/(\d+(?:[.,]\d+)?)[\s\-]*([a-zäöüß]{1,4})(?![a-zäöüß0-9])/g, '$1$2');
  }
  function tokens(t) { return normal(t).match(/[a-zäöüß0-9]+/g) || []; }
  function identitaetswort(t) {
    if (!t || FUELL[t]) return false;
    var m = /^\d+(?:[.,]\d+)?([a-zäöüß]+)$/.exec(t);
    if (m) return !EINHEIT[m[1]];
    return t.length >= 2;
  }
  function eigTag(t) {
    if (EXAKT[t]) return EXAKT[t];
    for (var i = 0; i < ANFANG.length; i++) if (t.indexOf(ANFANG[i][0]) === 0) return ANFANG[i][1];
    return null;
  }

  var suchTokens = tokens(begriff), idWorte = [], wunsch = [];
  for (var i = 0; i < suchTokens.length; i++) {
    var st = suchTokens[i];
    if (st === 'ohne' && i + 1 < suchTokens.length && OHNE[suchTokens[i + 1]]) {
      if (wunsch.indexOf(OHNE[suchTokens[i + 1]]) < 0) wunsch.push(OHNE[suchTokens[i + 1]]);
      i++; continue;
    }
    var tag = eigTag(st);
    if (tag) { if (wunsch.indexOf(tag) < 0) wunsch.push(tag); continue; }
    if (identitaetswort(st)) idWorte.push(st);
  }
  if (Array.isArray(R.eigenschaften) && R.eigenschaften.length) {
    wunsch = [];
    R.eigenschaften.forEach(function (e) { e = String(e); if (wunsch.indexOf(e) < 0) wunsch.push(e); });
  }
  wunsch.sort();

  function wortTreffer(w, toks) {
    if (/\d/.test(w)) return toks.indexOf(w) >= 0;
    var basis = (w.length > 4 && w.charAt(w.length - 1) === 's') ? w.slice(0, -1) : w;
    for (var i = 0; i < toks.length; i++) {
      var t = toks[i];
      if (t === w || t === basis) return true;
      if (w.length >= 4 && (t.indexOf(w) === 0 || t.indexOf(basis) === 0)) return true;
      if (t.length >= 4 && w.indexOf(t) === 0) return true;
      if (t.length >= basis.length + 3 && t.slice(t.length - basis.length) === basis) return true;
    }
    return false;
  }
  function passtZurSuche(titel, text) {
    if (!idWorte.length) return true;
    var toks = tokens(titel + ' ' + text);
    return idWorte.every(function (w) { return wortTreffer(w, toks); });
  }
  function titelHatSuchwort(titel) {
    if (!idWorte.length) return true;
    var toks = tokens(titel);
    return idWorte.some(function (w) { return wortTreffer(w, toks); });
  }
  function eigenschaftBewertung(titel, beleg) {
    if (!wunsch.length) return {faktor: 1.0, alle: true, wider: false, gruende: []};
    var toks = tokens(titel + ' ' + beleg), best = Object.create(null);
    function bestaetige(tag) { (IMPLIZIT[tag] || [tag]).forEach(function (x) { best[x] = true; }); }
    for (var i = 0; i < toks.length; i++) {
      if (toks[i] === 'ohne' && i + 1 < toks.length && OHNE[toks[i + 1]]) { bestaetige(OHNE[toks[i + 1]]); i++; continue; }
      var g = eigTag(toks[i]);
      if (g) bestaetige(g);
    }
    var summe = 0, alle = true, wider = false, gruende = [];
    wunsch.forEach(function (tag) {
      var z = 'unverifiziert';
      if (best[tag]) z = 'bestaetigt';
      else {
        var woerter = WIDER_WORT[tag] || [], stoffe = WIDER_STOFF[tag] || [];
        for (var j = 0; j < toks.length; j++) {
          var n = j + 1 < toks.length ? toks[j + 1] : null;
          if (woerter.indexOf(toks[j]) >= 0 || (toks[j] === 'nicht' && n === tag) || (MIT[toks[j]] && n !== null && stoffe.indexOf(n) >= 0)) {
            z = 'widersprochen'; break;
          }
        }
      }
      summe += FAKTOR[z];
      if (z !== 'bestaetigt') alle = false;
      if (z === 'widersprochen') wider = true;
      gruende.push(tag + NAME[z]);
    });
    return {faktor: summe / wunsch.length, alle: alle, wider: wider, gruende: gruende};
  }
  function passgenauigkeit(titel, text, bew) {
    var wert = 100;
    if (idWorte.length) {
      var tt = tokens(titel), kt = tokens(text), z = 0;
      idWorte.forEach(function (w) {
        if (wortTreffer(w, tt)) z += 1;
        else if (kt.length && wortTreffer(w, kt)) z += 0.75;
      });
      wert = z * 100 / idWorte.length;
      if (idWorte.length > 1 && normal(titel).indexOf(idWorte.join(' ')) >= 0) wert = Math.min(100, wert + 15);
    }
    return Math.max(0, Math.min(100, Math.round(wert * bew.faktor)));
  }
  function stoerbereich(el) {
    for (var k = 0, e = el; k < 12 && e && e !== document.body; k++, e = e.parentElement) {
      var t = e.tagName.toLowerCase();
      if (t === 'nav' || t === 'footer' || t === 'header') return true;
      var s = [e.id || '', e.getAttribute('class') || '', e.getAttribute('data-testid') || ''].join(' ');
      if (STOER.test(s)) return true;
    }
    return false;
  }
  function schluessel(u) {
    u = String(u || '');
    var i = u.indexOf('#'); if (i >= 0) u = u.slice(0, i);
    i = u.indexOf('?'); if (i >= 0) u = u.slice(0, i);
    return u.charAt(u.length - 1) === '/' ? u.slice(0, -1) : u;
  }
  function webAdresse(u) {
    if (typeof u !== 'string' || !u) return '';
    // An absolute address stays as written; a relative one is resolved against the page.
    try { var x = new URL(u, location.href); } catch (e) { return ''; }
    if (!/^https?:$/i.test(x.protocol) || !x.hostname) return '';
    return /^https?:\/\//i.test(u) ? u : x.href;
  }
  function ohneWww(h) { return String(h || '').toLowerCase().replace(/^www\./, ''); }
  function gleicherShop(a, b) {
    if (!a || !b) return false;
    function unter(x, y) { return x === y || x.slice(-(y.length + 1)) === '.' + y; }
    return unter(a, b) || unter(b, a);
  }

  var eigenerHost = ohneWww(location.hostname);
  var seitentext = document.body ? sauber(document.body.innerText || '') : '';
  var verworfen = 0, strukturiert = [], verlinkt = [];
  var nurBest = R.nur_bestaetigt === true && wunsch.length > 0;

  document.querySelectorAll('script[type="application/ld+json"]').forEach(function (block) {
    var daten;
    try { daten = JSON.parse(block.textContent); } catch (e) { return; }
    function erstes(x) { return Array.isArray(x) ? x[0] : x; }
    function produkt(o) {
      var angebot = erstes(o.offers) || {}, spez = erstes(angebot.priceSpecification) || {};
      var diaet = '', d = o.suitableForDiet;
      if (Array.isArray(d)) diaet = d.map(function (x) { return x && typeof x === 'object' ? sauber(x.name) : sauber(x); }).join(' ');
      else if (d && typeof d === 'object') diaet = sauber(d.name);
      else diaet = sauber(d);
      var beleg = [sauber(o.description), sauber(o.category), diaet].join(' ');
      if (Array.isArray(o.additionalProperty)) o.additionalProperty.forEach(function (p) {
        if (p && typeof p === 'object') beleg += ' ' + sauber(p.name) + ' ' + sauber(p.value);
      });
      var marke = o.brand && typeof o.brand === 'object' ? sauber(o.brand.name) : sauber(o.brand);
      var name = sauber(o.name);
      var bew = eigenschaftBewertung(name, beleg + ' ' + marke);
      if (nurBest && (!bew.alle || bew.wider)) return;
      var preis = angebot.price != null ? angebot.price : spez.price;
      var ean = '';
      ['gtin13', 'gtin', 'gtin14', 'gtin12', 'gtin8'].some(function (k) { ean = sauber(o[k]); return ean !== ''; });
      strukturiert.push({
        titel: name, preis_text: (typeof preis === 'string' || typeof preis === 'number') ? String(preis) : '',
        preis_aus_daten: true, url: webAdresse(o.url) || webAdresse(angebot.url), marke: marke,
        artikelnummer: sauber(o.sku) || sauber(o.mpn), ean: ean, quelle_merkmale: 'strukturierte Daten',
        passgenauigkeit: passgenauigkeit(name, marke + ' ' + beleg, bew), gruende: bew.gruende,
        eig_bestaetigt: bew.alle, eig_widerspruch: bew.wider, rohtext: (name + ' ' + beleg).slice(0, 300)
      });
    }
    function gehe(x, tiefe) {
      if (tiefe > 50 || !x || typeof x !== 'object') return;
      if (Array.isArray(x)) { x.forEach(function (y) { gehe(y, tiefe + 1); }); return; }
      var typ = x['@type'];
      if (typ === 'Product' || (Array.isArray(typ) && typ.indexOf('Product') >= 0)) produkt(x);
      for (var k in x) if (k !== '@type' && Object.prototype.hasOwnProperty.call(x, k)) gehe(x[k], tiefe + 1);
    }
    try { gehe(daten, 0); } catch (e) { }
  });

  function einzelprodukt(el) {
    var s = Object.create(null), n = 0;
    el.querySelectorAll('a[href]').forEach(function (a) { var k = schluessel(a.href); if (k && !s[k]) { s[k] = true; n++; } });
    return n <= 1;
  }
  var links = document.querySelectorAll('a[href]');
  for (var li = 0; li < links.length && verlinkt.length < 3 * hoechstens; li++) {
    var a = links[li];
    if (a.closest('[data-dn]')) continue;
    var adr;
    try { adr = new URL(a.href); } catch (e) { continue; }
    if (!/^https?:$/i.test(adr.protocol) || !gleicherShop(ohneWww(adr.hostname), eigenerHost)) continue;
    if (stoerbereich(a)) continue;
    var el = a, behaelter = a, preis = null;
    for (var k = 0; k < 6; k++) {
      behaelter = el;
      if (el !== a && !einzelprodukt(el)) break;
      var kt = elementtext(el);
      // The tile shows a price: the program reads the amount from its whole text; the tax note's
      // words go with the hit. A tile with no plain euro amount (a base price only) may show its
      // price only with a chosen store, which counts where the program reads none.
      if (/\d/.test(kt) && PREISSPUR.test(kt)) { preis = true; break; }
      var p = el.parentElement;
      if (!p || p === document.body) break;
      el = p;
    }
    var titel = elementtext(a);
    if (titel.length < 6) {
      var h = a.querySelector('h1,h2,h3,h4') || behaelter.querySelector('h1,h2,h3,h4');
      if (h) titel = elementtext(h);
    }
    if (titel.length < 6) {
      var bild = a.querySelector('img[alt]') || behaelter.querySelector('img[alt]');
      if (bild) titel = sauber(bild.getAttribute('alt'));
    }
    if (titel.length < 6 || titel.length > 220) continue;
    if (!titelHatSuchwort(titel)) { verworfen++; continue; }
    var text;
    if (preis) {
      text = elementtext(behaelter);
      if (text.length > 900) continue;
      if (!passtZurSuche(titel, text)) { verworfen++; continue; }
    } else {
      if (!passtZurSuche(titel, '')) { verworfen++; continue; }
      text = titel;
    }
    var ean = '', marke = '', nummer = '', ausAttribut = false;
    ['data-ean', 'data-gtin', 'data-gtin13'].forEach(function (n) {
      if (behaelter.hasAttribute(n)) { ean = sauber(behaelter.getAttribute(n)); ausAttribut = true; }
    });
    if (behaelter.hasAttribute('data-brand')) marke = sauber(behaelter.getAttribute('data-brand'));
    if (behaelter.hasAttribute('data-sku')) nummer = sauber(behaelter.getAttribute('data-sku'));
    else if (behaelter.hasAttribute('data-product-id')) nummer = sauber(behaelter.getAttribute('data-product-id'));
    var bew = eigenschaftBewertung(titel, text);
    if (nurBest && (!bew.alle || bew.wider)) { verworfen++; continue; }
    verlinkt.push({
      titel: titel, preis_text: '', kachel_text: preis ? preistext(behaelter, 2000) : '', preis_aus_daten: false, url: adr.href,
      standort_noetig: !preis, passgenauigkeit: passgenauigkeit(titel, text, bew), gruende: bew.gruende,
      eig_bestaetigt: bew.alle, eig_widerspruch: bew.wider, marke: marke, artikelnummer: nummer, ean: ean,
      quelle_merkmale: ausAttribut ? 'Attribut' : '', rohtext: text.slice(0, 300)
    });
  }

  function leer(v) { return v === undefined || v === null || v === '' || v === false || v === 0; }
  var gesehen = Object.create(null), liste = [];
  strukturiert.concat(verlinkt).forEach(function (t) {
    if (!t.titel) return;
    if (!passtZurSuche(t.titel, t.rohtext)) { verworfen++; return; }
    var s = schluessel(t.url) || ('titel:' + t.titel.toLowerCase());
    var frueher = gesehen[s];
    if (frueher) {
      for (var f in t) if (leer(frueher[f]) && !leer(t[f])) frueher[f] = t[f];
      return;
    }
    gesehen[s] = t;
    liste.push(t);
  });

  function zustimmungswand() {
    var flaeche = (window.innerWidth || 0) * (window.innerHeight || 0), els = [];
    try {
      els = document.querySelectorAll('[id*="cookie" i],[class*="cookie" i],[id*="consent" i],[class*="consent" i],[id*="gdpr" i],[class*="gdpr" i],[aria-label*="cookie" i],[id*="usercentrics" i],[class*="cmp" i],[role="dialog"]');
    } catch (e) { }
    for (var i = 0; i < els.length; i++) {
      try {
        if (els[i].closest('[data-dn]')) continue;
        var cs = getComputedStyle(els[i]);
        if (cs.display === 'none' || cs.visibility === 'hidden') continue;
        var r = els[i].getBoundingClientRect();
        if (flaeche > 0 && r.width * r.height / flaeche > 0.18 &&
            (cs.position === 'fixed' || cs.position === 'absolute' || parseInt(cs.zIndex, 10) > 100)) return true;
      } catch (e) { }
    }
    if (seitentext.length < 6000) {
      var l = seitentext.toLowerCase();
      var worte = ['diese webseite verwendet cookies', 'wir verwenden cookies', 'zustimmung', 'einwilligung',
                   'datenschutzeinstellungen', 'cookie-einstellungen', 'cookies akzeptieren', 'alle akzeptieren'];
      if (worte.some(function (w) { return l.indexOf(w) >= 0; }) && !new RegExp(BETRAG).test(seitentext)) return true;
    }
    return false;
  }
  function begriffKamAn() {
    if (!begriff) return true;
    var h = (document.title + ' ' + location.href + ' ' + seitentext.slice(0, 3000)).toLowerCase();
    if (h.indexOf(begriff) >= 0) return true;
    return begriff.split(' ').some(function (t) { return t.length >= 4 && h.indexOf(t) >= 0; });
  }
  function sagtKeineTreffer() {
    return /(keine (passenden )?(ergebnisse|treffer|artikel|produkte)|nichts gefunden|0 (ergebnisse|treffer)|leider (nichts|keine)|no results|not found|keine produkte gefunden)/i
      .test(seitentext.slice(0, 4000));
  }

  var zustand = 'ok';
  if (!liste.length) {
    if (zustimmungswand()) zustand = 'zustimmung';
    else if (!begriffKamAn()) zustand = 'begriff_fehlt';
    else if (sagtKeineTreffer()) zustand = 'keine_treffer';
    else if (verworfen > 0) zustand = 'nichts_passendes';
    else if (seitentext.length < 500) zustand = 'leer';
    else zustand = 'nicht_erkannt';
  }
  return JSON.stringify({zustand: zustand, treffer: liste.slice(0, hoechstens), verworfen: verworfen,
                         titel: sauber(document.title).slice(0, 120), adresse: location.href});
})()