(function () {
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
})()