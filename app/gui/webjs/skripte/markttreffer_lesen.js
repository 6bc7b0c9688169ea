(function () {
  var detailErlaubt = __DETAIL__ === true;
  var treffer = [], genommen = Object.create(null);
  // The hit's price as text: the program's price reader decides the amount.
  var preistext = __PREISTEXT_JS__;
  var HOECHSTENS_PREIS = 300, HOECHSTENS_KACHEL = 600, HOECHSTENS_SEITE = 2000;
  // What a text shows of a price, for choosing where to look (never read as an amount).
  var PREISSPUR = /(?:€|\bEUR\b|\bCHF\b|\bFr\.|[$£]|\bUSD\b|\bGBP\b|preis|aktion|discount|pfand)/i;
  var ORT = /standort|preis.{0,25}(abh|nach|erst)|anmeld|einlogg|nur f[üu]r|login/i;
  var LOGIN = /(melde dich an, um preise|anmelde\w*, um preise|bitte (melde|anmeld)|log ?in to see|preise (erst )?nach (der )?anmeldung|nur f[üu]r angemeldete|zum anzeigen der preise|einloggen, um preise)/i;
  var PRODUKT = /\/(?:p|produkt|product|artikel|article|item|details|dp|pd|pv)[\/-]|\.html(?:$|\?)|[\/-]\d{5,}(?:$|[\/\-?.])|PPN|IPN|cl=details/i;
  var KEIN_PRODUKT = /\/(?:suche|search|katalog|kategorie|category|categories|filter|marke|marken|brand|sortiment\/?$|angebote\/?$|kontakt|hilfe|impressum|datenschutz|agb|login|konto|account|registrier|anmeld|rezept|recipe|markt(?:finder|e)?|filiale|store(?:finder)?|cookie|consent|wunschliste|wunschzettel|merkzettel|warenkorb|cart|newsletter)(?:[\/\?#]|$)/i;
  var NAV_ANFANG = /^(cookie|konto|mein konto|anmelden|registrieren|zustimmung|einstellungen|cookie-einstellungen|mehr erfahren|mehr anzeigen|zum markt|markt (aus)?w[äa]hlen|marktfinder|rezepte?|weiteres|zum kontaktformular|nach oben|schlie[sß]en|details|über cookies|direkt zum inhalt|zum inhalt springen|skip to)\b/i;
  var NAV_IRGENDWO = /(\bhit[-\s]?konto\b|\bmein\s+konto\b|cookie[- ]einstellung|direkt zum inhalt|zum inhalt springen)/i;
  var FEHLERSEITE = /(404|nicht gefunden|existiert (leider )?nicht|seite nicht|fehler|deine suche|suchergebnis|ihr (lebensmittel|online)|discounter|startseite|willkommen|home\b|konto|cookie|zustimmung|registrier|anmeld|marktfinder|markt (aus)?w[äa]hlen|direkt zum inhalt|newsletter)/i;

  function sauber(t) { return (typeof t === 'string' || typeof t === 'number') ? String(t).replace(/\s+/g, ' ').trim() : ''; }
  function innen(e) { try { return e ? String(e.innerText || '') : ''; } catch (x) { return ''; } }
  function add(h) {
    var k = h.url || h.titel;
    if (!k || genommen[k]) return;
    genommen[k] = h;
    treffer.push(h);
  }

  function ohneEigene(t) { return String(t == null ? '' : t).replace(/[\uE000-\uE003]/g, ''); }
  // The text of the tile's price element (the shared choice of the price text function).
  function preisElement(box) { return preistext.preisElement(box, HOECHSTENS_PREIS); }
  // A product page whose data name a price: what the page shows beside them, so the program can
  // tell whether the data name an old price (struck through or named old anywhere on the page).
  function seiteBeiDaten(h, haupt) {
    var sichtbar = preistext.preisElement(haupt, HOECHSTENS_PREIS, true);
    if (sichtbar) h.preis_text = sichtbar.text;
    h.gestrichen = preistext.boxen();
    h.seite_text = preistext(haupt, HOECHSTENS_SEITE);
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

  // The product address a link names, without its query and fragment; "" for none.
  function produktSchluessel(a) {
    try {
      var u = new URL(a.href, location.href);
      if (!PRODUKT.test(u.pathname + u.search) || KEIN_PRODUKT.test(u.pathname)) return '';
      return u.origin + u.pathname.replace(/\/$/, '');
    } catch (x) { return ''; }
  }
  // Whether `el` is the tile of the product `schluessel` alone: it links no other product. A
  // tile's price and name come from its own tile, never from the list around it.
  function eigeneKachel(el, schluessel) {
    var l;
    try { l = el.querySelectorAll('a[href]'); } catch (x) { return false; }
    for (var i = 0; i < l.length; i++) {
      if (i >= 60) return false;
      var k = produktSchluessel(l[i]);
      if (k && k !== schluessel) return false;
    }
    return true;
  }

  // Structured data.
  // The offer's price value as the data write it; the program reads it.
  function produktPreis(angebote) {
    var l = Array.isArray(angebote) ? angebote : (angebote && typeof angebote === 'object' ? [angebote] : []);
    for (var i = 0; i < l.length; i++) {
      var o = l[i];
      if (!o || typeof o !== 'object') continue;
      var roh = o.price != null ? o.price : (o.lowPrice != null ? o.lowPrice : null);
      if (roh == null) continue;
      return typeof roh === 'number' ? roh : ohneEigene(roh).slice(0, HOECHSTENS_PREIS);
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
    add({titel: name, preis_daten: produktPreis(o.offers), url: absolut(o.url), marke: marke,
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
    // One product's page: its data's price goes with the price the page shows, so the program
    // can tell whether the data name the struck-through one.
    if (detailErlaubt && treffer.length === 1 && treffer[0].preis_daten != null)
      seiteBeiDaten(treffer[0], document.querySelector('main, #main, [role="main"]') || document.body);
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
        // A product the page data named already takes its tile's text only: the program checks
        // whether the tile shows the data's price struck through.
        var frueher = genommen[adresse] || null;
        if (!/^https?:\/\//i.test(adresse) || (frueher && (frueher.preis_daten == null || frueher.kachel_text != null))) continue;
        if (!gleicherShop(u.hostname.toLowerCase().replace(/^www\./, ''), hier)) continue;
        if (!PRODUKT.test(u.pathname + u.search) || KEIN_PRODUKT.test(u.pathname)) continue;
        var titel = sauber(a.getAttribute('title'));
        if (!titel) titel = sauber(innen(a));
        if (titel.length < 3) { var bildEl = a.querySelector('img'); if (bildEl) titel = sauber(bildEl.getAttribute('alt') || ''); }
        if (titel.length < 3 || NAV_ANFANG.test(titel) || NAV_IRGENDWO.test(titel)) continue;

        // The hit's price element as the page shows it comes before the tile's text, where a
        // title's number may stand right before the amount; the program reads both.
        var element = null, kachel = null, el = a, eigen = produktSchluessel(a);
        for (var stufe = 0; stufe < 4 && el && eigeneKachel(el, eigen); stufe++, el = el.parentElement) {
          var it = innen(el);
          if (it.length < 320) {
            kachel = el;
            element = preisElement(el);
            if (element || (/\d/.test(it) && PREISSPUR.test(it))) break;
          }
        }
        var preisSpur = !!element || (!!kachel && /\d/.test(innen(kachel)) && PREISSPUR.test(innen(kachel)));
        for (var feld = a, ebene = 0; ebene < 5 && feld && eigeneKachel(feld, eigen); ebene++, feld = feld.parentElement) {
          if (!preisSpur) { element = preisElement(feld); preisSpur = !!element; }
          var name = nameAus(feld);
          if (name) { titel = name; break; }
        }
        if (frueher) {
          if (kachel) frueher.kachel_text = preistext(kachel, HOECHSTENS_KACHEL);
          continue;
        }
        titel = titelSaeubern(datumWeg(titel));
        var umfeld = sauber(kachel ? innen(kachel) : ''), hinweis = '';
        // The hint for a tile whose price the program cannot read; with a price it counts for nothing.
        if (loginWall) hinweis = 'Anmeldung';
        else if (ORT.test(umfeld)) hinweis = 'Standort/Anmeldung';
        else if (a.querySelector('img') || (el && el.querySelector('img'))) hinweis = 'ohne Onlinepreis';
        else if (!preisSpur) continue;
        // The tile's text as a person reads it comes from the program (cents joined to euros).
        var h = {titel: titel.slice(0, 160), url: adresse, marke: '', umfeld: kachel ? '' : umfeld.slice(0, 200),
                 ean: '', bild: '', preis_hinweis: hinweis};
        if (element && element.daten) h.preis_daten = element.text;
        else if (element) h.preis_text = element.text;
        if (kachel) h.kachel_text = preistext(kachel, HOECHSTENS_KACHEL);
        add(h);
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
        var seite = {titel: seitentitel.slice(0, 160), url: location.href, marke: '', umfeld: seitentitel, ean: '',
                     bild: '', preis_hinweis: ORT.test(koerpertext) ? 'Standort/Anmeldung' : ''};
        var inhalt = pe ? pe.getAttribute('content') : null;
        if (inhalt != null && sauber(inhalt)) seite.preis_daten = sauber(ohneEigene(inhalt)).slice(0, HOECHSTENS_PREIS);
        else if (pe) seite.preis_text = preistext(pe, HOECHSTENS_PREIS);
        var haupt = document.querySelector('main, #main, [role="main"]') || document.body;
        if (!pe) {
          var hauptpreis = preisElement(haupt);
          if (hauptpreis && hauptpreis.daten) seite.preis_daten = hauptpreis.text;
          else if (hauptpreis) seite.preis_text = hauptpreis.text;
        }
        if (seite.preis_daten != null) seiteBeiDaten(seite, haupt);
        seite.kachel_text = preistext(haupt, HOECHSTENS_SEITE);
        treffer.push(seite);
      }
    } catch (x) {}
  }
  return JSON.stringify({treffer: treffer});
})()