(function () {
  var detailErlaubt = __DETAIL__ === true;
  var treffer = [], genommen = Object.create(null);
  // An amount: thousands groups of exactly three digits (a blank joins them as well), or a run
  // of digits, with an optional decimal part; a blank never joins a number to one of fewer
  // than three digits ("Testware 1 10,30 €" holds 1 and 10,30).
  var GELD = /(?:CHF|Fr\.?|[€$£]|EUR|USD|GBP)\s*(\d{1,3}(?:[.,'’\s]\d{3}(?!\d))+(?:[.,]\d{1,2})?|\d+(?:[.,]\d{1,2})?)|(\d{1,3}(?:[.,'’\s]\d{3}(?!\d))+(?:[.,]\d{1,2})?|\d+(?:[.,]\d{1,2})?)\s*(?:CHF|Fr\.?|[€$£]|EUR|USD|GBP)/gi;
  // The word right before a number on the same line, and what stands before that word: after
  // a number the word is its unit ("60 cm 1 299 €").
  var WORT_DAVOR = /([A-Za-zÀ-ÿ]+)[.:]?[^\S\n]+$/;
  // Words whose own number follows them ("Größe 38 129,95 €", "Set 5 999,00 €"); after any other
  // word a grouped number is one amount ("Sofa Lindholm 1 299,00 €").
  var ETIKETTWORT = /^(gr(ö|oe)(ß|ss)e|gr|size|nr|no|nummer|pos|position|art|artikel|set|modell|model|typ|type|serie|variante|version|staffel|stufe)$|nr$|nummer$/i;
  function etikettZahl(vor) {
    var w = WORT_DAVOR.exec(vor);
    return !!w && ETIKETTWORT.test(w[1]) && !/\d[^\S\n]*$/.test(vor.slice(0, w.index));
  }
  var ORT = /standort|preis.{0,25}(abh|nach|erst)|anmeld|einlogg|nur f[üu]r|login/i;
  var LOGIN = /(melde dich an, um preise|anmelde\w*, um preise|bitte (melde|anmeld)|log ?in to see|preise (erst )?nach (der )?anmeldung|nur f[üu]r angemeldete|zum anzeigen der preise|einloggen, um preise)/i;
  var PRODUKT = /\/(?:p|produkt|product|artikel|article|item|details|dp|pd|pv)[\/-]|\.html(?:$|\?)|[\/-]\d{5,}(?:$|[\/\-?.])|PPN|IPN|cl=details/i;
  var KEIN_PRODUKT = /\/(?:suche|search|katalog|kategorie|category|categories|filter|marke|marken|brand|sortiment\/?$|angebote\/?$|kontakt|hilfe|impressum|datenschutz|agb|login|konto|account|registrier|anmeld|rezept|recipe|markt(?:finder|e)?|filiale|store(?:finder)?|cookie|consent|wunschliste|wunschzettel|merkzettel|warenkorb|cart|newsletter)(?:[\/\?#]|$)/i;
  var NAV_ANFANG = /^(cookie|konto|mein konto|anmelden|registrieren|zustimmung|einstellungen|cookie-einstellungen|mehr erfahren|mehr anzeigen|zum markt|markt (aus)?w[äa]hlen|marktfinder|rezepte?|weiteres|zum kontaktformular|nach oben|schlie[sß]en|details|über cookies|direkt zum inhalt|zum inhalt springen|skip to)\b/i;
  var NAV_IRGENDWO = /(\bhit[-\s]?konto\b|\bmein\s+konto\b|cookie[- ]einstellung|direkt zum inhalt|zum inhalt springen)/i;
  var PREIS_AUS = /base|unit|liter|grund|pfand|deposit|strike|streich|durchgestrich|line-?through|\bold\b|\balt\b|uvp|rrp|statt|regul|vorher|before|was-?price|per[-_]|vorwoche|whole|integer|ganzzahl|decimal|fraction|nachkomma|cent|sup(?:erscript)?/;
  var FEHLERSEITE = /(404|nicht gefunden|existiert (leider )?nicht|seite nicht|fehler|deine suche|suchergebnis|ihr (lebensmittel|online)|discounter|startseite|willkommen|home\b|konto|cookie|zustimmung|registrier|anmeld|marktfinder|markt (aus)?w[äa]hlen|direkt zum inhalt|newsletter)/i;

  function sauber(t) { return (typeof t === 'string' || typeof t === 'number') ? String(t).replace(/\s+/g, ' ').trim() : ''; }
  function innen(e) { try { return e ? String(e.innerText || '') : ''; } catch (x) { return ''; } }
  function add(h) {
    var k = h.url || h.titel;
    if (!k || genommen[k]) return;
    genommen[k] = true;
    treffer.push(h);
  }

  function _normPreis(t) { return String(t == null ? '' : t).replace(/(\d)\s*([.,])\s*(\d{2})(?!\d)/g, '$1$2$3'); }
  function _betrag(t) {
    var s = String(t).replace(/[\s'’]/g, '');
    if (!s) return null;
    var m = /^([\s\S]*)[.,](\d{2})$/.exec(s);
    var v = parseFloat(m ? m[1].replace(/[.,]/g, '') + '.' + m[2] : s.replace(/[.,]/g, ''));
    return isFinite(v) ? v : null;
  }
  function sauberBetrag(zahl) { return /[.,]\d{2}(?!\d)/.test(zahl.replace(/\s/g, '')); }
  function _istNebenpreis(t, anfang, laenge) {
    var nach = t.substr(anfang + laenge, 12), vor = t.substring(Math.max(0, anfang - 16), anfang);
    if (/^\s*\/\s*\d*\s*(l\b|kg|g\b|ml|st(?:ü|ue)?ck?|100)/i.test(nach) || /^\s*(pfand|leergut)/i.test(nach)) return true;
    if (/(pfand|zzgl|leergut|grundpreis|pro\s*(stk|st(ü|ue)ck|liter|kg|100)|\/\s*(l|kg|g|ml|st))\W{0,3}$/i.test(vor)) return true;
    return /(statt|uvp|rrp|vorher|regul(ä|ae)r|fr(ü|ue)her|alter preis)\W{0,4}$/i.test(vor);
  }
  // `titel`: the hit's link text, whose closing number is the title's ("Testware 3").
  function preisAus(text, titel) {
    var t = _normPreis(text), m, best = null, bestWert = -2;
    var titelZahl = titel && /\d$/.test(titel) ? titel : '';
    GELD.lastIndex = 0;
    while ((m = GELD.exec(t)) !== null) {
      var zahl = m[1] != null ? m[1] : m[2];
      // A label's or the title's number before the amount: the amount begins after it
      // ("Größe 38 129,95 €").
      var kopf = /^\d{1,3}\s/.exec(zahl);
      if (m[2] != null && kopf && (etikettZahl(t.slice(Math.max(0, m.index - 40), m.index)) ||
          (titelZahl && sauber(t.slice(0, m.index + kopf[0].length)).slice(-titelZahl.length) === titelZahl))) {
        GELD.lastIndex = m.index + kopf[0].length;
        continue;
      }
      if (_istNebenpreis(t, m.index, m[0].length)) continue;
      var v = _betrag(zahl);
      if (v == null || !(v > 0)) continue;
      var rein = sauberBetrag(zahl), wert = 0;
      if (rein) wert += 2;
      else if (/\d\s+\d/.test(zahl)) wert -= 2;
      if (v < 100000) wert += 1;
      if (wert > bestWert) { best = v; bestWert = wert; }
    }
    if (best != null) return best;
    var f = /(\d{1,4}[.,]\d{2})\s*\+[\d.,\s]*pfand/i.exec(t) || /(?:preis|aktion|discount)\s*!?\s*[:=]?\s*(\d{1,4}[.,]\d{2})\b/i.exec(t);
    if (f) {
      var w = _betrag(f[1]);
      if (w != null && w > 0 && w < 100000) return w;
    }
    return null;
  }
  function zahlAus(text) {
    var m = /\d[\d.,]*\d|\d/.exec(_normPreis(text));
    return m ? _betrag(m[0]) : null;
  }
  function preisElement(box) {
    var l;
    try { l = box.querySelectorAll('[itemprop="price"], [data-testid*="price" i], [class*="price" i], [class*="preis" i]'); } catch (x) { return null; }
    var best = null, bestWert = -1;
    for (var i = 0; i < l.length; i++) {
      var e = l[i];
      var schluessel = ((e.getAttribute('data-testid') || '') + ' ' + (e.getAttribute('class') || '')).toLowerCase();
      if (PREIS_AUS.test(schluessel)) continue;
      try { if (e.closest('del, s, strike')) continue; } catch (x) {}
      try { if (String(getComputedStyle(e).textDecorationLine || '').indexOf('line-through') >= 0) continue; } catch (x) {}
      var roh = _normPreis(e.getAttribute('content') || e.textContent || '');
      var v = preisAus(roh);
      if (v == null && /price|preis|amount|betrag/i.test(schluessel)) v = zahlAus(roh);
      if (v == null || !(v > 0) || !(v < 100000)) continue;
      var wert = 0;
      if (/[.,]\d{2}(?!\d)/.test(roh) || v % 1 !== 0) wert += 4;
      if (/offer|aktion|werbung|sale|special|reduc|sonder|deal|angebot/i.test(schluessel)) wert += 3;
      wert += Math.min(3, roh.replace(/\s/g, '').length / 2);
      if (wert > bestWert) { best = v; bestWert = wert; }
    }
    return best;
  }
  function nameAus(box) {
    try {
      var n = box.querySelector('[data-testid*="product-name" i], [data-testid*="product-title" i], [itemprop="name"]');
      if (!n) return '';
      var m = box.querySelector('[data-testid*="brand" i]');
      var name = sauber((m ? (m.textContent || '') + ' ' : '') + (n.textContent || ''));
      return name.length >= 3 ? name : '';
    } catch (x) { return ''; }
  }
  function datumWeg(t) {
    return t.replace(/^\s*\d{1,2}\.\d{1,2}\.?(?:\d{2,4})?\s*[-–]\s*\d{1,2}\.\d{1,2}\.?(?:\d{2,4})?\s*/, '').trim();
  }
  function titelSaeubern(t) {
    return t.replace(/\s+\d[\d.,\s]*\s*€[\s\S]*$/i, '').replace(/\s+(inkl\.|zzgl\.|preis pro|grundpreis|ab \d)[\s\S]*$/i, '').trim();
  }
  function absolut(wert) {
    if (typeof wert !== 'string' || !wert) return '';
    try { return new URL(wert, location.href).href; } catch (x) { return ''; }
  }
  // Same shop: the link's host is the shop's host or one of its sub-domains, or the shop's
  // host is a sub-domain of the link's; whole labels only, never a substring.
  function gleicherShop(h, hier) {
    if (!h || !hier) return false;
    if (h === hier) return true;
    if (h.length > hier.length) return h.slice(-(hier.length + 1)) === '.' + hier;
    return h.indexOf('.') > 0 && hier.slice(-(h.length + 1)) === '.' + h;
  }

  // Structured data.
  function produktPreis(angebote) {
    var l = Array.isArray(angebote) ? angebote : (angebote && typeof angebote === 'object' ? [angebote] : []);
    for (var i = 0; i < l.length; i++) {
      var o = l[i];
      if (!o || typeof o !== 'object') continue;
      var roh = o.price != null ? o.price : (o.lowPrice != null ? o.lowPrice : null);
      if (roh == null) continue;
      var v = parseFloat(String(roh).replace(',', '.'));
      return isFinite(v) ? v : null;
    }
    return null;
  }
  function pruefen(o) {
    var typ = o['@type'];
    if (!(typ === 'Product' || (Array.isArray(typ) && typ.indexOf('Product') >= 0))) return;
    var name = sauber(o.name);
    if (!name) return;
    var b = o.brand, marke = '';
    if (b && typeof b === 'object' && !Array.isArray(b)) marke = sauber(b.name);
    else if (typeof b === 'string') marke = b;
    var im = o.image, bild = im && typeof im === 'object' && !Array.isArray(im) && im.url ? im.url : (Array.isArray(im) ? im[0] : im);
    var ean = '';
    ['gtin13', 'gtin', 'gtin8', 'gtin12'].some(function (k) { ean = sauber(o[k]); return !!ean; });
    add({titel: name, preis: produktPreis(o.offers), url: absolut(o.url), marke: marke,
         umfeld: (marke + ' ' + name).trim(), ean: ean, bild: typeof bild === 'string' ? bild : ''});
  }
  function walk(v, tiefe) {
    if (!v || typeof v !== 'object' || tiefe > 64) return;
    if (Array.isArray(v)) { for (var i = 0; i < v.length; i++) walk(v[i], tiefe + 1); return; }
    pruefen(v);
    for (var k in v) if (k !== '@type' && Object.prototype.hasOwnProperty.call(v, k)) walk(v[k], tiefe + 1);
  }
  try {
    var bloecke = document.querySelectorAll('script[type="application/ld+json"]');
    for (var b = 0; b < bloecke.length; b++) {
      var daten;
      try { daten = JSON.parse(bloecke[b].textContent || ''); } catch (x) { continue; }
      try { walk(daten, 0); } catch (x) {}
    }
  } catch (x) {}

  // Product links of a listing.
  var koerpertext = innen(document.body);
  try {
    var hier = String(location.hostname || '').toLowerCase().replace(/^www\./, '');
    var loginWall = LOGIN.test(koerpertext);
    var links = document.querySelectorAll('a[href]');
    for (var i = 0; i < links.length && treffer.length < 60; i++) {
      try {
        var a = links[i], u = new URL(a.href, location.href), adresse = u.href;
        if (!/^https?:\/\//i.test(adresse) || genommen[adresse]) continue;
        if (!gleicherShop(u.hostname.toLowerCase().replace(/^www\./, ''), hier)) continue;
        if (!PRODUKT.test(u.pathname + u.search) || KEIN_PRODUKT.test(u.pathname)) continue;
        var titel = sauber(a.getAttribute('title'));
        if (!titel) titel = sauber(innen(a));
        if (titel.length < 3) { var bildEl = a.querySelector('img'); if (bildEl) titel = sauber(bildEl.getAttribute('alt') || ''); }
        if (titel.length < 3 || NAV_ANFANG.test(titel) || NAV_IRGENDWO.test(titel)) continue;

        // The hit's price element as the page shows it comes before a price read from the
        // tile's text, where a title's number may stand right before the amount.
        var preis = null, kachel = '', el = a;
        for (var stufe = 0; stufe < 4 && el; stufe++, el = el.parentElement) {
          var it = innen(el);
          if (it.length < 320) {
            kachel = it;
            preis = preisElement(el);
            if (preis == null) preis = preisAus(it, sauber(innen(a)));
            if (preis != null) break;
          }
        }
        for (var feld = a, ebene = 0; ebene < 5 && feld; ebene++, feld = feld.parentElement) {
          if (preis == null) preis = preisElement(feld);
          var name = nameAus(feld);
          if (name) { titel = name; break; }
        }
        titel = titelSaeubern(datumWeg(titel));
        var umfeld = sauber(kachel), hinweis = '';
        if (preis == null) {
          if (loginWall) hinweis = 'Anmeldung';
          else if (ORT.test(umfeld)) hinweis = 'Standort/Anmeldung';
          else if (a.querySelector('img') || (el && el.querySelector('img'))) hinweis = 'ohne Onlinepreis';
          else continue;
        }
        add({titel: titel.slice(0, 160), preis: preis, url: adresse, marke: '', umfeld: umfeld.slice(0, 200),
             ean: '', bild: '', preis_hinweis: hinweis});
      } catch (x) {}
    }
  } catch (x) {}

  // One product page.
  if (!treffer.length && detailErlaubt) {
    try {
      var og = document.querySelector('meta[property="og:title"]'), h1 = document.querySelector('h1');
      var seitentitel = sauber((og && og.getAttribute('content')) || innen(h1) || document.title || '');
      if (seitentitel.length >= 4 && !FEHLERSEITE.test(seitentitel)) {
        var pe = document.querySelector('meta[property="product:price:amount"], meta[property="og:price:amount"], [itemprop="price"]');
        var seitenpreis = pe ? preisAus(pe.getAttribute('content') || pe.textContent || '') : null;
        if (seitenpreis == null) {
          var haupt = document.querySelector('main, #main, [role="main"]') || document.body;
          seitenpreis = preisAus(innen(haupt).slice(0, 6000));
        }
        var seitenhinweis = seitenpreis == null && ORT.test(koerpertext) ? 'Standort/Anmeldung' : '';
        if (seitenpreis != null || seitenhinweis)
          treffer.push({titel: seitentitel.slice(0, 160), preis: seitenpreis, url: location.href, marke: '',
                        umfeld: seitentitel, ean: '', bild: '', preis_hinweis: seitenhinweis});
      }
    } catch (x) {}
  }
  return JSON.stringify({treffer: treffer});
})()