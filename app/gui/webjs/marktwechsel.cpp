#include "webjs/marktwechsel.h"

#include "markttraining/konsole.h"
#include "markttraining/rezepte.h"
#include "webjs/einsetzen.h"
#include "basis/text.h"

#include <cmath>

namespace webjs {

namespace {

// Visibility test, element text, normalisation, words and pause: the same in every script.
const char16_t* const GEMEINSAM = uR"JS(
  function sichtbar(e) {
    if (!e || e.nodeType !== 1 || !e.getBoundingClientRect) return false;
    var r = e.getBoundingClientRect(), st = getComputedStyle(e);
    return st.display !== 'none' && st.visibility !== 'hidden' && r.width > 0 && r.height > 0;
  }
  function etext(e) {
    if (!e) return '';
    var t = e.innerText || e.textContent || (e.getAttribute && e.getAttribute('aria-label')) || '';
    return String(t).replace(/\s+/g, ' ').trim();
  }
  function norm(t) { return String(t == null ? '' : t).toLocaleLowerCase('de-DE').replace(/[^a-z0-9äöüß]+/g, ' ').trim(); }
  function woerter(t) { return norm(t).split(/\s+/).filter(function (w) { return w; }); }
  function pause(ms) { return new Promise(function (fertig) { setTimeout(fertig, ms); }); }
  // A selector the page's document rejects counts as matching nothing.
  function alle(sel, wurzel) { try { return Array.prototype.slice.call((wurzel || document).querySelectorAll(sel)); } catch (x) { return []; } }
  function eins(sel) { try { return document.querySelector(sel); } catch (x) { return null; } }
  function naechstes(e, sel) { try { return e && e.closest ? e.closest(sel) : null; } catch (x) { return null; } }
  function attr(e, n) { return (e && e.getAttribute && e.getAttribute(n)) || ''; }
  function klickbar(e) {
    return typeof e.onclick === 'function' || (e.hasAttribute && e.hasAttribute('onclick')) || e.tabIndex >= 0 ||
      getComputedStyle(e).cursor === 'pointer';
  }
  function flaeche(e) { var r = e.getBoundingClientRect(); return r.width * r.height; }
  function tasten(e, taste) {
    ['keydown', 'keyup'].forEach(function (art) { e.dispatchEvent(new KeyboardEvent(art, {key: taste, code: taste, bubbles: true})); });
  }
  function rollen(e) { e.dispatchEvent(new Event('scroll', {bubbles: true})); }
  function fehlertext(f) { return (f && f.message) || (f == null ? '' : String(f)) || 'JavaScript-Fehler'; }
)JS";

const char16_t* const RECORDER = uR"JS((function () {
  if (window.__kvMarkttrainingAktiv) return true;
  window.__kvMarkttrainingAktiv = true;
  var PREFIX = __PREFIX__;
  __GEMEINSAM__
  var STEUER = 'button,a,input,select,textarea,[role="button"],[role="option"],[role="menuitem"],[role="combobox"],[aria-haspopup="listbox"],[aria-expanded],li,label';
  var SENSIBEL = /(passwort|password|kennwort|e-?mail|benutzer|username|login|one-time|otp|kredit|credit.card)/i;
  var letzteOption = null;

  function steuerelement(e) {
    if (!e || e.nodeType !== 1) return null;
    var n = naechstes(e, STEUER);
    if (n) return n;
    var c = e;
    for (var i = 0; c && c.nodeType === 1 && i < 7; i++, c = c.parentElement) {
      if (!sichtbar(c)) continue;
      if (klickbar(c)) return c;
    }
    return e;
  }
  function escape(t) {
    if (window.CSS && CSS.escape) return CSS.escape(t);
    return String(t).replace(/[^a-zA-Z0-9_-]/g, function (z) { return '\\' + z; });
  }
  function einzig(sel) { try { return document.querySelectorAll(sel).length === 1; } catch (x) { return false; } }
  function selektor(e) {
    if (!e || e.nodeType !== 1) return '';
    var tag = e.tagName.toLowerCase();
    if (e.id && !/(react-select|headlessui|radix|aria)-?\d/i.test(e.id)) {
      var s = '#' + escape(e.id);
      if (einzig(s)) return s;
    }
    var namen = ['data-testid', 'data-test', 'data-qa', 'name', 'aria-label', 'placeholder'];
    for (var i = 0; i < namen.length; i++) {
      var w = e.getAttribute(namen[i]);
      if (!w || w.length > 100) continue;
      var a = tag + '[' + namen[i] + '=' + JSON.stringify(w) + ']';
      if (einzig(a)) return a;
    }
    var klassen = Array.prototype.slice.call(e.classList || []).filter(function (k) {
      return /^[a-zA-Z_-][a-zA-Z0-9_-]{2,50}$/.test(k) && !/\d{4,}|__[a-z0-9]{6,}/i.test(k);
    }).slice(0, 3);
    for (var j = 0; j < klassen.length; j++) {
      var k = tag + '.' + escape(klassen[j]);
      if (einzig(k)) return k;
    }
    var teile = [], c = e;
    while (c && c.nodeType === 1 && c !== document.body && teile.length < 6) {
      var teil = c.tagName.toLowerCase(), eltern = c.parentElement;
      if (eltern) {
        var gleiche = Array.prototype.filter.call(eltern.children, function (x) { return x.tagName === c.tagName; });
        if (gleiche.length > 1) teil += ':nth-of-type(' + (gleiche.indexOf(c) + 1) + ')';
      }
      teile.unshift(teil);
      var pfad = teile.join(' > ');
      if (einzig(pfad)) return pfad;
      c = eltern;
    }
    return teile.join(' > ');
  }
  function melden(aktion, element, wert) {
    var s = steuerelement(element);
    if (!s || !sichtbar(s)) return;
    var typ = String(s.type || '').toLowerCase();
    var wache = [typ, String(s.name || ''), String(s.id || ''), attr(s, 'autocomplete'), attr(s, 'placeholder'), attr(s, 'aria-label')]
      .filter(function (t) { return t; }).join(' ').toLowerCase();
    if (typ === 'password' || typ === 'email' || SENSIBEL.test(wache)) return;
    if (aktion === 'eingabe' && s.tagName === 'SELECT') {
      var o = s.options && s.selectedIndex >= 0 ? s.options[s.selectedIndex] : null;
      if (o) wert = o.textContent || o.innerText || wert;
    }
    var ereignis = {
      aktion: aktion,
      selektor: selektor(s),
      tag: s.tagName.toLowerCase(),
      typ: typ,
      rolle: attr(s, 'role'),
      text: etext(s).slice(0, 180),
      wert: String(wert == null ? '' : wert).trim().slice(0, 160),
      url: String(location.href)
    };
    console.info(PREFIX + JSON.stringify(ereignis));
  }
  document.addEventListener('mousedown', function (ev) {
    var o = naechstes(ev.target, '[role="option"],[role="menuitem"],li');
    if (!o) return;
    // Some list widgets remove an option on press, so the later click never reaches it.
    letzteOption = {zeit: Date.now(), text: String(o.innerText || o.textContent || '').replace(/\s+/g, ' ').trim()};
    melden('klick', o, '');
  }, true);
  document.addEventListener('click', function (ev) {
    var s = steuerelement(ev.target);
    var t = s ? String(s.innerText || s.textContent || '').replace(/\s+/g, ' ').trim() : '';
    if (letzteOption && Date.now() - letzteOption.zeit < 1000 && t && t === letzteOption.text) return;
    melden('klick', ev.target, '');
  }, true);
  document.addEventListener('change', function (ev) {
    var e = ev.target;
    if (e && e.tagName && /^(input|textarea|select)$/i.test(e.tagName)) melden('eingabe', e, e.value);
  }, true);
  document.addEventListener('keydown', function (ev) {
    var e = ev.target;
    if (ev.key === 'Enter' && e && e.tagName && /^(input|textarea)$/i.test(e.tagName)) melden('enter', e, e.value);
  }, true);
  return true;
})())JS";

// The shared chooser functions of the replay and the market list.
const char16_t* const WAHLHILFEN = uR"JS(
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
)JS";

const char16_t* const WIEDERGABE = uR"JS((function () {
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
})())JS";

const char16_t* const MARKTLISTE = uR"JS((function () {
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
    var maerkte = [], gesehen = Object.create(null);
    function sammeln() {
      var els = liste ? alle(OPTION, liste) : box ? Array.prototype.slice.call(box.options || []) : alle(OPTION_ECHT).filter(sichtbar);
      els.forEach(function (e) {
        var t = String(e.innerText || e.textContent || attr(e, 'aria-label') || '').replace(/\s+/g, ' ').trim();
        if (!t || t.length > 180) return;
        var n = norm(t);
        if (!n || gesehen[n]) return;
        gesehen[n] = true;
        maerkte.push(t);
      });
    }
    sammeln();
    if (liste && liste.scrollHeight > liste.clientHeight + 5) {
      var schritt = Math.max(80, Math.floor(0.75 * liste.clientHeight));
      for (var pos = 0, n = 0; pos < liste.scrollHeight && n < 80; pos += schritt, n++) {
        liste.scrollTop = pos;
        rollen(liste);
        await pause(90);
        sammeln();
      }
      liste.scrollTop = 0;
    }
    return {ok: maerkte.length > 0, maerkte: maerkte, grund: maerkte.length ? '' : 'Keine aufzählbare Marktliste gefunden'};
  }
  window.__kvMarktlisteErgebnis = null;
  los().then(function (r) { window.__kvMarktlisteErgebnis = r; },
             function (f) { window.__kvMarktlisteErgebnis = {ok: false, grund: fehlertext(f)}; });
  return {gestartet: true};
})())JS";

const char16_t* const PRUEFUNG = uR"JS((function () {
  var ziel=__ZIEL__;
  ziel = ziel == null ? '' : String(ziel);
  __GEMEINSAM__
  var w = woerter(ziel);
  var anzeigen = alle('[data-testid*="store" i],[data-testid*="market" i],[class*="store" i],[class*="market" i],[class*="branch" i],[id*="store" i],[id*="market" i],[aria-label*="markt" i],[aria-label*="market" i],header button,header [role="button"]')
    .filter(function (e) { return sichtbar(e) && !naechstes(e, '[role="listbox"],[role="dialog"],ul[role="listbox"]'); });
  var nachweis = '', sicht = [];
  for (var i = 0; i < anzeigen.length; i++) {
    var roh = etext(anzeigen[i]);
    if (!nachweis && w.length && roh.length <= 300) {
      var n = norm(roh);
      if (w.every(function (x) { return n.indexOf(x) >= 0; })) nachweis = roh;
    }
    if (roh && roh.length <= 180 && sicht.indexOf(roh) < 0 && sicht.length < 8) sicht.push(roh);
  }
  return JSON.stringify({passt: !!nachweis, ziel: ziel, nachweis: nachweis, sichtbareMaerkte: sicht,
    titel: String(document.title || ''), url: String(location.href)});
})())JS";

QString zusammen(const char16_t* skript, bool hilfen) {
    QString text = QString::fromUtf16(skript);
    // The program's own code goes in as code, before the data go in as literals.
    if (hilfen) text.replace(QStringLiteral("__WAHLHILFEN__"), QString::fromUtf16(WAHLHILFEN));
    text.replace(QStringLiteral("__GEMEINSAM__"), QString::fromUtf16(GEMEINSAM));
    return text;
}

basis::Json schrittliste(const basis::Json& schritte) { return schritte.is_array() ? schritte : basis::Json::array(); }

// Members of an answer, each taken only when it has its type, texts cut to their size.
void text_nehmen(basis::Json& aus, const basis::Json& ein, const char* name, qsizetype hoechstens) {
    const auto it = ein.find(name);
    if (it != ein.end() && it->is_string())
        aus[name] = basis::anfang_codepunkte(QString::fromStdString(it->get<std::string>()), hoechstens).toStdString();
}
void zahl_nehmen(basis::Json& aus, const basis::Json& ein, const char* name, qint64 hoechstens) {
    const auto it = ein.find(name);
    if (it == ein.end() || !it->is_number()) return;
    const double zahl = it->get<double>();
    if (std::isfinite(zahl) && zahl >= 0 && zahl <= double(hoechstens) && std::floor(zahl) == zahl)
        aus[name] = static_cast<qint64>(zahl);
}
bool wahr(const basis::Json& ein, const char* name) {
    const auto it = ein.find(name);
    return it != ein.end() && it->is_boolean() && it->get<bool>();
}
basis::Json textliste(const basis::Json& ein, const char* name, size_t hoechstens, qsizetype laenge) {
    basis::Json liste = basis::Json::array();
    const auto it = ein.find(name);
    if (it == ein.end() || !it->is_array()) return liste;
    for (const auto& teil : *it) {
        if (liste.size() >= hoechstens) break;
        if (!teil.is_string()) continue;
        const QString text = QString::fromStdString(teil.get<std::string>());
        if (text.isEmpty() || basis::laenge_codepunkte(text) > laenge) continue;
        liste.push_back(text.toStdString());
    }
    return liste;
}

constexpr qsizetype ADRESSE = 4096;
constexpr qsizetype GRUND = 300;
constexpr qint64 SCHRITTZAHL = 10000;

}  // namespace

const QString& training_js() {
    static const QString text = einsetzen(zusammen(RECORDER, false),
                                          {{QStringLiteral("PREFIX"), markttraining::konsole_prefix().toStdString()}});
    return text;
}

QString wiedergabe_js(const basis::Json& schritte, const QString& ziel) {
    basis::Json auftrag = basis::Json::object();
    auftrag["schritte"] = schrittliste(schritte);
    auftrag["ziel"] = ziel.toStdString();
    return einsetzen(zusammen(WIEDERGABE, true), {{QStringLiteral("AUFTRAG"), auftrag}});
}

QString wiedergabe_ergebnis_js() { return QStringLiteral("JSON.stringify(window.__kvMarktWiedergabeErgebnis || null)"); }

QString marktliste_js(const basis::Json& schritte) {
    const basis::Json alle = schrittliste(schritte);
    basis::Json vorher = basis::Json::array();
    for (const auto& s : alle) {
        if (s.is_object() && s.value("aktion", basis::Json()) == basis::Json("treffer")) break;
        vorher.push_back(s);
    }
    basis::Json auftrag = basis::Json::object();
    auftrag["schritte"] = vorher;
    auftrag["alleSchritte"] = alle;
    return einsetzen(zusammen(MARKTLISTE, true), {{QStringLiteral("AUFTRAG"), auftrag}});
}

QString marktliste_ergebnis_js() { return QStringLiteral("JSON.stringify(window.__kvMarktlisteErgebnis || null)"); }

QString pruefung_js(const QString& ziel) {
    return einsetzen(zusammen(PRUEFUNG, false), {{QStringLiteral("ZIEL"), ziel.toStdString()}});
}

std::optional<basis::Json> wiedergabe_ergebnis_lesen(const QVariant& antwort) {
    const auto ein = markttraining::ergebnis_aus_js(antwort);
    if (!ein) return std::nullopt;
    basis::Json aus = basis::Json::object();
    aus["ok"] = wahr(*ein, "ok");
    zahl_nehmen(aus, *ein, "schritte", SCHRITTZAHL);
    text_nehmen(aus, *ein, "url", ADRESSE);
    text_nehmen(aus, *ein, "seitentext", 5000);
    zahl_nehmen(aus, *ein, "schritt", SCHRITTZAHL);
    text_nehmen(aus, *ein, "grund", GRUND);
    text_nehmen(aus, *ein, "text", 500);
    return aus;
}

std::optional<basis::Json> marktliste_ergebnis_lesen(const QVariant& antwort) {
    const auto ein = markttraining::ergebnis_aus_js(antwort);
    if (!ein) return std::nullopt;
    basis::Json aus = basis::Json::object();
    basis::Json maerkte = textliste(*ein, "maerkte", 2000, 180);
    aus["ok"] = wahr(*ein, "ok") && !maerkte.empty();
    aus["maerkte"] = std::move(maerkte);
    aus["grund"] = "";
    text_nehmen(aus, *ein, "grund", GRUND);
    zahl_nehmen(aus, *ein, "schritt", SCHRITTZAHL);
    zahl_nehmen(aus, *ein, "gelernteSchritte", SCHRITTZAHL);
    zahl_nehmen(aus, *ein, "praefixSchritte", SCHRITTZAHL);
    text_nehmen(aus, *ein, "titel", GRUND);
    text_nehmen(aus, *ein, "url", ADRESSE);
    const auto d = ein->find("diagnose");
    if (d != ein->end() && d->is_object()) {
        basis::Json diagnose = basis::Json::object();
        text_nehmen(diagnose, *d, "bereit", 40);
        text_nehmen(diagnose, *d, "sichtbarkeit", 40);
        for (const char* name : {"textlaenge", "marktschalter", "marktbereiche", "auswahlfelder"})
            zahl_nehmen(diagnose, *d, name, qint64(1) << 40);
        aus["diagnose"] = std::move(diagnose);
    }
    return aus;
}

std::optional<basis::Json> pruefung_lesen(const QVariant& antwort) {
    const auto ein = markttraining::ergebnis_aus_js(antwort);
    if (!ein) return std::nullopt;
    basis::Json aus = basis::Json::object();
    aus["passt"] = wahr(*ein, "passt");
    aus["ziel"] = "";
    text_nehmen(aus, *ein, "ziel", 500);
    aus["nachweis"] = "";
    text_nehmen(aus, *ein, "nachweis", 300);
    aus["sichtbareMaerkte"] = textliste(*ein, "sichtbareMaerkte", 8, 180);
    aus["titel"] = "";
    text_nehmen(aus, *ein, "titel", GRUND);
    aus["url"] = "";
    text_nehmen(aus, *ein, "url", ADRESSE);
    // No evidence, no match: a page cannot claim one with an empty proof.
    if (aus["nachweis"].get<std::string>().empty()) aus["passt"] = false;
    return aus;
}

}  // namespace webjs
