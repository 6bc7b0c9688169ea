(function () {
  var auftrag=__AUFTRAG__;
  var schritte = Array.isArray(auftrag && auftrag.schritte) ? auftrag.schritte : [];
  var alleSchritte = Array.isArray(auftrag && auftrag.alleSchritte) ? auftrag.alleSchritte : [];
  __GEMEINSAM__
  __WAHLHILFEN__
  function feld(s, n) { return s && s[n] != null ? String(s[n]) : ''; }
  function nachText(wert) {
    var n = norm(wert);
    if (!n) return null;
    var k = alle('button,a,[role="button"],[role="combobox"],[aria-haspopup="listbox"],label,div').filter(sichtbar);
    for (var i = 0; i < k.length; i++) if (norm(etext(k[i])) === n) return k[i];
    return null;
  }
  function finde(s) {
    var sel = feld(s, 'selektor');
    if (sel) {
      var e = eins(sel);
      if (e && sichtbar(e)) return e;
    }
    return feld(s, 'text') ? nachText(feld(s, 'text')) : null;
  }
  function ausfuehren(e, s, maus) {
    var a = feld(s, 'aktion');
    if (a === 'eingabe') {
      try { e.focus(); } catch (x) {}
      e.value = feld(s, 'wert');
      e.dispatchEvent(new Event('input', {bubbles: true}));
      e.dispatchEvent(new Event('change', {bubbles: true}));
    } else if (a === 'enter') {
      tasten(e, 'Enter');
    } else if (maus) {
      mitMausfolgeKlicken(e);
    } else {
      e.click();
    }
  }
  function getippt(s) { var a = feld(s, 'aktion'); return (a === 'eingabe' || a === 'enter') && feld(s, 'wert') === '{MARKT}'; }
  async function los() {
    var liste = null;
    var mitTreffer = alleSchritte.some(function (s) { return feld(s, 'aktion') === 'treffer'; });
    if (mitTreffer) {
      await cookieDialogSchliessen();
      var gezaehlt = 0;
      liste = await marktlisteSicherOeffnen();
      if (!liste) {
        for (var i = 0; i < schritte.length && !liste; i++) {
          var s = schritte[i];
          if (getippt(s)) return {ok: false, grund: 'Diese Marktliste benötigt einen Suchtext'};
          var e = finde(s);
          if (!e) continue;
          try { e.scrollIntoView({block: 'center', inline: 'nearest'}); } catch (x) {}
          ausfuehren(e, s, true);
          gezaehlt++;
          await pause(700);
          liste = sichtbareMarktliste();
        }
        if (!liste) liste = await marktlisteSicherOeffnen();
      }
      if (!liste) {
        return {ok: false, grund: 'Marktauswahl oder aufzählbare Marktliste nicht gefunden', gelernteSchritte: gezaehlt,
          praefixSchritte: schritte.length, titel: String(document.title || ''), url: String(location.href),
          diagnose: {bereit: String(document.readyState || ''), sichtbarkeit: String(document.visibilityState || ''),
            textlaenge: document.body ? String(document.body.innerText || '').length : 0,
            marktschalter: alle(MARKTSCHALTER).length, marktbereiche: alle(MARKTBEREICH).length, auswahlfelder: alle(KOMBI).length}};
      }
    } else {
      await cookieDialogSchliessen();
      for (var j = 0; j < schritte.length; j++) {
        var t = schritte[j], el = finde(t);
        if (!el) return {ok: false, grund: 'Bedienelement der Marktliste nicht gefunden', schritt: j + 1};
        if (getippt(t)) return {ok: false, grund: 'Diese Marktliste benötigt einen Suchtext'};
        try { el.scrollIntoView({block: 'center', inline: 'center'}); } catch (x) {}
        ausfuehren(el, t, false);
        await pause(650);
      }
    }
    await pause(500);
    if (!liste) liste = alle('[role="listbox"],.Select__menu-list,[class*="select__menu-list" i]').filter(sichtbar)[0] || null;
    var box = alle('select').filter(sichtbar)[0] || null;
    var maerkte = [], gesehen = Object.create(null), zeichen = 0, abgeschnitten = false;
    // Both bounds come with every order (webjs::marktliste_js).
    var hoechstens = Number(auftrag.hoechstens);
    var zeichenGrenze = Number(auftrag.zeichen);
    function sammeln() {
      var els = liste ? alle(OPTION, liste) : box ? Array.prototype.slice.call(box.options || []) : alle(OPTION_ECHT).filter(sichtbar);
      for (var i = 0; i < els.length; i++) {
        var e = els[i];
        var t = String(e.innerText || e.textContent || attr(e, 'aria-label') || '').replace(/\s+/g, ' ').trim();
        if (!t || t.length > 180) continue;
        var n = norm(t);
        if (!n || gesehen[n]) continue;
        // Counted as the answer writes the name: a quote or a control character takes more
        // room there than on the page.
        var laenge = JSON.stringify(t).length - 2;
        if (maerkte.length >= hoechstens || zeichen + laenge > zeichenGrenze) { abgeschnitten = true; return; }
        gesehen[n] = true;
        zeichen += laenge;
        maerkte.push(t);
      }
    }
    sammeln();
    if (liste && liste.scrollHeight > liste.clientHeight + 5) {
      var schritt = Math.max(80, Math.floor(0.75 * liste.clientHeight));
      var pos = 0, n = 0;
      for (; pos < liste.scrollHeight && n < 80 && !abgeschnitten; pos += schritt, n++) {
        liste.scrollTop = pos;
        rollen(liste);
        await pause(90);
        sammeln();
      }
      // The steps ran out before the list's end: what lies below was never seen.
      if (pos < liste.scrollHeight) abgeschnitten = true;
      liste.scrollTop = 0;
    }
    return {ok: maerkte.length > 0, maerkte: maerkte, abgeschnitten: abgeschnitten,
            grund: maerkte.length ? '' : 'Keine aufzählbare Marktliste gefunden'};
  }
  window.__kvMarktlisteErgebnis = null;
  los().then(function (r) { window.__kvMarktlisteErgebnis = r; },
             function (f) { window.__kvMarktlisteErgebnis = {ok: false, grund: fehlertext(f)}; });
  return {gestartet: true};
})()