(function () {
  var NAMEN = ['q', 's', 'search', 'suche', 'query', 'searchterm', 'search_value', 'keyword'];
  var liste = [], nr = 0;
  var formulare = document.querySelectorAll('form');
  for (var f = 0; f < formulare.length; f++) {
    var form = formulare[f], felder = form.querySelectorAll('input');
    for (var i = 0; i < felder.length; i++) {
      var e = felder[i];
      var typ = String(e.type || '').toLowerCase();
      if (typ !== 'text' && typ !== 'search') continue;
      var name = e.getAttribute('name') || '';
      if (!name) continue;
      var hinweis = [e.getAttribute('placeholder') || '', name, e.getAttribute('id') || '',
                     e.getAttribute('aria-label') || ''].join(' ').toLowerCase();
      var punkte = 0;
      if (/such|search|query|begriff/.test(hinweis) || /q$/.test(hinweis)) punkte += 10;
      if (typ === 'search') punkte += 5;
      if (NAMEN.indexOf(name.toLowerCase()) >= 0) punkte += 8;
      if (!punkte) continue;
      var ziel = form.getAttribute('action') || location.pathname;
      try { ziel = new URL(ziel, location.href).href; } catch (x) { }
      var methode = String(form.getAttribute('method') || 'get').toLowerCase();
      liste.push({parameter: name, ziel: ziel, methode: methode, punkte: punkte, nr: nr++});
    }
  }
  liste.sort(function (a, b) { return b.punkte - a.punkte || a.nr - b.nr; });
  return JSON.stringify(liste.slice(0, 4).map(function (r) {
    return {parameter: r.parameter, ziel: r.ziel, methode: r.methode, punkte: r.punkte};
  }));
})()