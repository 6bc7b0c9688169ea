(function () {
  var auftrag = __AUFTRAG__;
  var schritte = Array.isArray(auftrag && auftrag.schritte) ? auftrag.schritte : [];
  var ziel = auftrag && auftrag.ziel != null ? String(auftrag.ziel) : '';
  __GEMEINSAM__
  __WAHLHILFEN__
  function feld(s, n) { return s && s[n] != null ? String(s[n]) : ''; }
  function beschreibung(s) { return feld(s, 'text') || feld(s, 'selektor') || ''; }
  function nachText(wert, nurOptionen) {
    var k = alle(nurOptionen ? '[role="option"],[role="menuitem"],li,button,a,div'
                             : 'button,a,[role="button"],[role="option"],[role="menuitem"],li,label').filter(sichtbar);
    var n = norm(wert), w = woerter(wert), i;
    if (!n) return null;
    for (i = 0; i < k.length; i++) if (norm(etext(k[i])) === n) return k[i];
    for (i = 0; i < k.length; i++) {
      var t = norm(etext(k[i]));
      if (t && w.every(function (x) { return t.indexOf(x) >= 0; })) return k[i];
    }
    return null;
  }
  function finde(s) {
    if (feld(s, 'aktion') === 'treffer') {
      var z = nachText(ziel, true);
      if (z) return z;
    }
    var sel = feld(s, 'selektor');
    if (sel) {
      var e = eins(sel);
      if (e && sichtbar(e)) return e;
    }
    return feld(s, 'text') ? nachText(feld(s, 'text'), false) : null;
  }
  function setze(e, wert) {
    try { e.focus(); } catch (x) {}
    var v = String(wert == null ? '' : wert), tag = e.tagName;
    if (tag === 'SELECT') {
      var n = norm(v), os = Array.prototype.slice.call(e.options || []), opt = null, i;
      for (i = 0; i < os.length && !opt; i++) if (norm(etext(os[i])) === n) opt = os[i];
      if (!opt && n) for (i = 0; i < os.length && !opt; i++) {
        var on = norm(etext(os[i]));
        if (on && (on.indexOf(n) >= 0 || n.indexOf(on) >= 0)) opt = os[i];
      }
      if (!opt) return false;
      v = opt.value;
    }
    var art = tag === 'TEXTAREA' ? HTMLTextAreaElement : tag === 'SELECT' ? HTMLSelectElement : tag === 'INPUT' ? HTMLInputElement : null;
    var d = art ? Object.getOwnPropertyDescriptor(art.prototype, 'value') : null;
    if (d && d.set) d.set.call(e, v); else e.value = v;
    e.dispatchEvent(new Event('input', {bubbles: true}));
    e.dispatchEvent(new Event('change', {bubbles: true}));
    return true;
  }
  function erfolg() {
    var t = document.body ? String(document.body.innerText || '') : '';
    return {ok: true, schritte: schritte.length, url: String(location.href), seitentext: t.slice(0, 5000)};
  }
  async function listenablauf(ti) {
    var nr = ti + 1;
    var liste = await marktlisteSicherOeffnen();
    if (!liste) return {ok: false, schritt: nr, grund: 'Marktauswahl oder Auswahlliste nicht gefunden'};
    var eintrag = await marktInListeFinden(liste, ziel);
    if (!eintrag) return {ok: false, schritt: nr, grund: 'Zielmarkt nicht in der geöffneten Liste gefunden', text: ziel};
    try { eintrag.scrollIntoView({block: 'center', inline: 'nearest'}); } catch (x) {}
    await pause(150);
    if (!mitMausfolgeKlicken(eintrag)) return {ok: false, schritt: nr, grund: 'Zielmarkt konnte nicht ausgewählt werden', text: ziel};
    await pause(950);
    // Recorded icon and layout clicks after the entry are never repeated blindly.
    for (var i = ti + 1; i < schritte.length; i++) {
      var s = schritte[i];
      if (!/ausw[aä]hl|best[aä]tig|[uü]bernehm|speicher/.test(norm(feld(s, 'text')))) continue;
      var knopf = (feld(s, 'text') ? nachText(feld(s, 'text'), false) : null) ||
        kleinsterTextTreffer(/markt.*ausw[aä]hlen|ausw[aä]hlen|best[aä]tigen|[uü]bernehmen|speichern/i);
      if (!knopf) return {ok: false, schritt: i + 1, grund: 'Bestätigung der Marktauswahl nicht gefunden', text: beschreibung(s)};
      (klickbaresZiel(knopf) || knopf).click();
      await pause(1100);
    }
    return erfolg();
  }
  async function folge() {
    await cookieDialogSchliessen();
    for (var i = 0; i < schritte.length; i++) {
      var s = schritte[i], a = feld(s, 'aktion');
      var e = finde(s);
      if (!e) return {ok: false, schritt: i + 1, grund: 'Element nicht gefunden', text: beschreibung(s)};
      try { e.scrollIntoView({block: 'center', inline: 'center'}); } catch (x) {}
      await pause(180);
      var wert = feld(s, 'wert') === '{MARKT}' ? ziel : feld(s, 'wert');
      if (a === 'eingabe') {
        if (!setze(e, wert)) return {ok: false, schritt: i + 1, grund: 'Auswahlwert nicht gefunden', text: beschreibung(s)};
        await pause(1000);
      } else if (a === 'enter') {
        if (feld(s, 'wert') && !setze(e, wert)) return {ok: false, schritt: i + 1, grund: 'Auswahlwert nicht gefunden', text: beschreibung(s)};
        tasten(e, 'Enter');
        await pause(1100);
      } else {
        e.click();
        await pause(a === 'treffer' ? 1300 : 700);
      }
    }
    return erfolg();
  }
  async function los() {
    var ti = -1, getippt = false;
    for (var i = 0; i < schritte.length; i++) {
      var a = feld(schritte[i], 'aktion');
      if (a === 'treffer' && ti < 0) ti = i;
      if ((a === 'eingabe' || a === 'enter') && feld(schritte[i], 'wert') === '{MARKT}') getippt = true;
    }
    return ti >= 0 && !getippt ? listenablauf(ti) : folge();
  }
  window.__kvMarktWiedergabeErgebnis = null;
  los().then(function (r) { window.__kvMarktWiedergabeErgebnis = r; },
             function (f) { window.__kvMarktWiedergabeErgebnis = {ok: false, grund: fehlertext(f)}; });
  return {gestartet: true};
})()