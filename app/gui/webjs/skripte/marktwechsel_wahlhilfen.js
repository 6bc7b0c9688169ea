
  var OPTION = '[role="option"],[role="menuitem"],.Select__option,[class*="select__option" i],li,option';
  var OPTION_ECHT = '[role="option"],[role="menuitem"],.Select__option,[class*="select__option" i]';
  var KOMBI = 'input[aria-autocomplete="list"],[role="combobox"],[aria-haspopup="listbox"]';
  var MARKTSCHALTER = '.brandbar-store-toggle,[class*="store-toggle" i],[class*="market-toggle" i]';
  var MARKTBEREICH = '#popover-store-selection,.sd-store-selector,[class*="store-selector" i],[class*="market-selector" i]';
  var AKZEPT = ['alle akzeptieren', 'alle cookies akzeptieren', 'akzeptieren', 'zustimmen', 'accept all', 'accept all cookies', 'allow all'];

  async function cookieDialogSchliessen() {
    var k = alle('button,[role="button"],input[type="button"],input[type="submit"]');
    for (var i = 0; i < k.length; i++) {
      var e = k[i];
      if (!sichtbar(e)) continue;
      var t = etext(e).toLowerCase();
      if (AKZEPT.indexOf(t) < 0) continue;
      var imDialog = !!naechstes(e, '[role="dialog"],[class*="cookie" i],[id*="cookie" i],[class*="consent" i],[id*="consent" i]');
      if (imDialog || t === 'alle cookies akzeptieren' || t === 'accept all cookies') {
        e.click();
        await pause(700);
        return true;
      }
    }
    return false;
  }
  function klickbaresZiel(e) {
    if (!e || e.nodeType !== 1) return null;
    var n = naechstes(e, 'button,a,input,select,[role="button"],[role="combobox"],[role="option"],[role="menuitem"],[aria-haspopup="listbox"],[aria-expanded]');
    if (n && sichtbar(n)) return n;
    var c = e;
    for (var i = 0; c && c.nodeType === 1 && i < 6; i++, c = c.parentElement) {
      if (!sichtbar(c)) continue;
      if (klickbar(c)) return c;
    }
    return e;
  }
  function mitMausfolgeKlicken(e) {
    var z = klickbaresZiel(e) || e;
    if (!z) return false;
    try {
      var zeiger = typeof PointerEvent === 'function';
      if (zeiger) z.dispatchEvent(new PointerEvent('pointerdown', {bubbles: true, cancelable: true, button: 0, buttons: 1, pointerType: 'mouse', isPrimary: true}));
      z.dispatchEvent(new MouseEvent('mousedown', {bubbles: true, cancelable: true, button: 0, buttons: 1, view: window}));
      if (zeiger) z.dispatchEvent(new PointerEvent('pointerup', {bubbles: true, cancelable: true, button: 0, buttons: 0, pointerType: 'mouse', isPrimary: true}));
      z.dispatchEvent(new MouseEvent('mouseup', {bubbles: true, cancelable: true, button: 0, buttons: 0, view: window}));
      z.click();
      return true;
    } catch (x) {
      try { z.click(); return true; } catch (y) { return false; }
    }
  }
  function sichtbareMarktliste() {
    var listen = alle('[role="listbox"],ul[role="listbox"],.Select__menu-list,[class*="select__menu-list" i]');
    var sicht = listen.filter(sichtbar);
    var genommen = sicht.length ? sicht : listen.filter(function (l) { return alle(OPTION, l).length > 0; });
    for (var i = 0; i < genommen.length; i++) if (alle(OPTION, genommen[i]).length) return genommen[i];
    var o = alle(OPTION_ECHT).filter(sichtbar)[0];
    return o ? o.parentElement : null;
  }
  function rollbehaelter(l) {
    var c = l;
    for (var i = 0; c && c.nodeType === 1 && i < 5; i++, c = c.parentElement) if (c.scrollHeight > c.clientHeight + 5) return c;
    return l;
  }
  async function marktInListeFinden(liste, ziel) {
    var zn = norm(ziel), zw = woerter(ziel);
    function suchen() {
      var k = alle(OPTION, liste);
      if (!k.length) k = alle('button,a,div', liste).filter(function (e) { return etext(e).length <= 180; });
      k = k.filter(sichtbar);
      var i;
      for (i = 0; i < k.length; i++) if (zn && norm(etext(k[i])) === zn) return k[i];
      if (zw.length) for (i = 0; i < k.length; i++) {
        var n = norm(etext(k[i]));
        if (n && zw.every(function (w) { return n.indexOf(w) >= 0; })) return k[i];
      }
      return null;
    }
    var f = suchen();
    if (f) return f;
    var c = rollbehaelter(liste);
    if (c.scrollHeight <= c.clientHeight + 5) return null;
    var schritt = Math.max(70, Math.floor(0.72 * c.clientHeight));
    var grenze = Math.max(0, c.scrollHeight - c.clientHeight);
    c.scrollTop = 0;
    rollen(c);
    await pause(100);
    // The last position is always the bottom itself, also when one step passes it: that is
    // where a virtual list loads its next entries.
    for (var pos = 0, n = 0; n < 100; pos += schritt, n++) {
      var stelle = Math.min(pos, grenze);
      c.scrollTop = stelle;
      rollen(c);
      await pause(110);
      f = suchen();
      if (f) return f;
      var neu = c.scrollHeight - c.clientHeight;  // virtual lists grow while scrolled
      if (neu > grenze) grenze = neu;
      else if (stelle >= grenze) break;
    }
    return null;
  }
  function kleinsterTextTreffer(re) {
    var k = [];
    alle('button,a,[role="button"],[role="combobox"],[aria-haspopup="listbox"],[aria-expanded],div,span,label').forEach(function (e) {
      if (!sichtbar(e)) return;
      var roh = etext(e), test = (norm(roh) + ' ' + attr(e, 'aria-label')).trim();
      if (!test || !re.test(test) || roh.length > 180) return;
      var z = klickbaresZiel(e);
      if (!z) return;
      var tn = z.tagName.toLowerCase();
      if (!(tn === 'button' || tn === 'a' || tn === 'input' || tn === 'select' || klickbar(z) || z.hasAttribute('role') ||
            z.hasAttribute('aria-expanded') || z.hasAttribute('aria-haspopup'))) return;
      k.push({z: z, eigen: z === e ? 1 : 0, laenge: roh.length, flaeche: flaeche(e)});
    });
    k.sort(function (a, b) { return (b.eigen - a.eigen) || (a.laenge - b.laenge) || (a.flaeche - b.flaeche); });
    return k.length ? k[0].z : null;
  }
  function marktOeffnerNebenBeschriftung() {
    var schalter = alle(MARKTSCHALTER).filter(sichtbar)[0];
    if (schalter) return schalter;
    var re = /ausgew[aä]hlter markt|mein markt|selected market|current market/i;
    var marken = [];
    alle('button,[role="button"],div,span,label').forEach(function (e) {
      if (!sichtbar(e)) return;
      var roh = etext(e), t = (norm(roh) + ' ' + attr(e, 'aria-label')).trim();
      if (t.length <= 180 && re.test(t)) marken.push({e: e, laenge: roh.length});
    });
    marken.sort(function (a, b) { return a.laenge - b.laenge; });
    for (var i = 0; i < marken.length; i++) {
      var c = marken[i].e;
      for (var j = 0; c && c.nodeType === 1 && j < 6; j++, c = c.parentElement) {
        if (!sichtbar(c)) continue;
        var z = klickbaresZiel(c);
        if (z && z !== c) return z;
        // Pages that delegate their clicks leave onclick empty: a compact area with the
        // market label and an arrow is the opener then.
        if (norm(etext(c)).length <= 220 && alle('svg,[class*="arrow" i],[class*="chevron" i]', c).length) return c;
      }
    }
    return null;
  }
  function marktauswahlBereich() {
    var bereiche = alle(MARKTBEREICH).filter(function (e) { return alle(KOMBI, e).length > 0; });
    var sicht = bereiche.filter(sichtbar), wahl = sicht.length ? sicht : bereiche;
    if (wahl.length) {
      wahl.sort(function (a, b) { return flaeche(a) - flaeche(b); });
      return wahl[0];
    }
    var re = /anderen.*markt.*ausw[aä]hlen|markt.*ausw[aä]hlen|filiale.*ausw[aä]hlen|standort.*ausw[aä]hlen/;
    var koepfe = alle('h1,h2,h3,h4,h5,h6,[role="heading"],label,strong').filter(function (e) { return sichtbar(e) && re.test(norm(etext(e))); });
    for (var i = 0; i < koepfe.length; i++) {
      var c = koepfe[i].parentElement;
      for (var j = 0; c && c.nodeType === 1 && j < 5; j++, c = c.parentElement) {
        if (!sichtbar(c)) continue;
        if (alle(KOMBI, c).length) return c;
      }
    }
    return null;
  }
  async function marktlisteSicherOeffnen() {
    for (var versuch = 0; versuch < 10; versuch++) {
      await cookieDialogSchliessen();
      var liste = sichtbareMarktliste();
      if (liste) return liste;
      var bereich = marktauswahlBereich();
      if (!bereich) {
        var oeffner = marktOeffnerNebenBeschriftung() ||
          kleinsterTextTreffer(/ausgew[aä]hlter markt|mein markt|selected market|current market|\bfiliale\b|\bstandort\b/i);
        if (oeffner) {
          mitMausfolgeKlicken(oeffner);
          await pause(650);
          bereich = marktauswahlBereich();
        }
      }
      liste = sichtbareMarktliste();
      if (liste) return liste;
      var dialoge = alle('[role="dialog"],[aria-modal="true"],[class*="modal" i],[class*="dialog" i]').filter(sichtbar);
      var wurzel = bereich || dialoge[dialoge.length - 1] || document;
      var SEL = '.Select__input input[aria-autocomplete="list"],[class*="select__input" i] input[aria-autocomplete="list"],[role="combobox"],[aria-haspopup="listbox"],input[aria-autocomplete="list"],input[role="combobox"],[class*="select"][class*="control" i]';
      var roh = alle(SEL, wurzel), kombis = roh.filter(sichtbar);
      if (bereich && !kombis.length) kombis = roh;
      if (!bereich && wurzel !== document && !roh.length) kombis = alle(SEL).filter(sichtbar);
      var steuer = kombis.length ? klickbaresZiel(kombis[0]) : null;
      if (!steuer && bereich) steuer = kleinsterTextTreffer(/anderen.*markt.*ausw[aä]hlen|markt.*ausw[aä]hlen|filiale.*ausw[aä]hlen/i);
      if (steuer) {
        mitMausfolgeKlicken(steuer);
        await pause(550);
        liste = sichtbareMarktliste();
        if (liste) return liste;
        try { steuer.focus(); tasten(steuer, 'ArrowDown'); } catch (x) {}
        await pause(350);
      } else {
        await pause(550);
      }
    }
    return sichtbareMarktliste();
  }
