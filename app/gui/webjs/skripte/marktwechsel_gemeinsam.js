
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
