(function () {
  var site = String(__DOMAIN__).toLowerCase().replace(/www\./g, '');
  var n = Number(__N__);
  var suchhost = String(__SUCHHOST__).toLowerCase().replace(/^www\./, '');
  function gehoertZu(h, d) { return !!d && (h === d || h.slice(-(d.length + 1)) === '.' + d); }
  var text = '';
  try { text = document.body ? String(document.body.innerText || '') : ''; } catch (x) {}
  if (/ungew(ö|oe)hnlichen Datenverkehr|nicht von einem Robot|not a robot|unusual traffic|systems have detected|bestätige, dass du kein/i.test(text)
      || document.querySelector('iframe[src*="recaptcha"], iframe[src*="sorry"], #recaptcha, #captcha, form#captcha-form'))
    return JSON.stringify({captcha: true});
  var eigen = String(location.hostname || '').toLowerCase();
  // The engine's own links are redirects; their target stands in a parameter.
  function adresse(a) {
    var u;
    try { u = new URL(a.getAttribute('href') || a.href, location.href); } catch (x) { return ''; }
    var h = u.hostname.toLowerCase();
    if (h === eigen || gehoertZu(h.replace(/^www\./, ''), suchhost)) {
      var z = u.searchParams.get('q') || u.searchParams.get('url') || '';
      return /^https?:/i.test(z) ? z : '';
    }
    return u.href;
  }
  var alle = document.querySelectorAll('a[href]'), ergebnisse = [], schluessel = Object.create(null);
  for (var i = 0; i < alle.length; i++) {
    var a = alle[i], kopf = a.querySelector('h3');
    if (!kopf) continue;
    var z = adresse(a);
    if (z) {
      var h = '';
      try { h = new URL(z).hostname.toLowerCase().replace(/^www\./, ''); } catch (x) { h = ''; }
      if (h && !gehoertZu(h, site)) continue;
    }
    var k = z || ((kopf.innerText || kopf.textContent || '') + '#' + i);
    if (schluessel[k]) continue;
    schluessel[k] = true;
    ergebnisse.push(a);
  }
  if (!(n >= 0 && n < ergebnisse.length)) return JSON.stringify({ende: true, gesamt: ergebnisse.length});
  try {
    var ziel = ergebnisse[Math.floor(n)];
    ziel.setAttribute('target', '_self');
    var innere = ziel.querySelectorAll('[target]');
    for (var j = 0; j < innere.length; j++) innere[j].setAttribute('target', '_self');
    ziel.scrollIntoView();
    ziel.click();
    return JSON.stringify({clicked: true, gesamt: ergebnisse.length});
  } catch (x) {
    return JSON.stringify({fehler: true});
  }
})()