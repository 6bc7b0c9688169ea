(function () {
  function sauber(t) { return String(t == null ? '' : t).replace(/\s+/g, ' ').trim(); }
  var eigen = String(location.hostname || '').toLowerCase().replace(/^www\./, '');
  function ziel(roh) {
    if (!roh) return null;
    try {
      var u = new URL(roh, location.href);
      var namen = ['uddg', 'q', 'u', 'url', 'murl'];
      for (var i = 0; i < namen.length; i++) {
        var w = u.searchParams.get(namen[i]);
        if (w && /^https?:\/\//i.test(w)) return w;
      }
      if (u.protocol === 'http:' || u.protocol === 'https:') return u.href;
    } catch (e) {}
    return null;
  }
  var treffer = [], genommen = new Set();
  var links = document.querySelectorAll('a[href]');
  for (var i = 0; i < links.length && treffer.length < 40; i++) {
    try {
      var a = links[i];
      var z = ziel(a.getAttribute('href'));
      if (!z) continue;
      var host;
      try { host = new URL(z).hostname.toLowerCase().replace(/^www\./, ''); } catch (e) { continue; }
      if (!host || host === eigen || host.indexOf(eigen) !== -1) continue;
      if (genommen.has(z)) continue;
      var titel = sauber(a.innerText) || sauber(a.textContent);
      if (titel.length < 8) {
        var h = a.querySelector('h1,h2,h3');
        if (!h) h = (a.closest('li,article,div') || a).querySelector('h1,h2,h3');
        if (h) titel = sauber(h.innerText) || sauber(h.textContent);
      }
      if (titel.length < 8 || titel.length > 220) continue;
      genommen.add(z);
      treffer.push({titel: titel, url: z, shop: host});
    } catch (e) {}
  }
  return JSON.stringify(treffer);
})()