
// Runs in the still empty first document of a page made ahead of its first load, after the
// reading library: a small product page is built there and read once, so that the page's new
// renderer has its fonts, its layout and the reading's compiled code at hand when the shop's
// document comes. Nothing is reported; nothing loads (no pictures, styles or frames).
(function () {
  var eintraege = __DATEN__;
  var kontopflicht = __KONTOPFLICHT__;
  try {
    document.documentElement.innerHTML =
      '<head><meta charset="utf-8"><title>Artikel 1</title>' +
      '<script type="application/ld+json">{"@context":"https://schema.org","@type":"Product","name":"Artikel 1",' +
      '"offers":{"@type":"Offer","price":"1.99","priceCurrency":"EUR"}}</script></head>' +
      '<body><header><nav><ul><li><a href="#k1">Kategorie 1</a></li><li><a href="#k2">Kategorie 2</a></li></ul></nav></header>' +
      '<main itemscope itemtype="https://schema.org/Product"><h1 itemprop="name">Artikel 1</h1>' +
      '<div class="preis" itemprop="offers" itemscope itemtype="https://schema.org/Offer">' +
      '<span itemprop="price" content="1.99">1,99 €</span><del>2,49 €</del></div>' +
      '<table><tr><td>ab 10 Stück</td><td>1,79 €</td></tr></table><p>inkl. MwSt.</p></main>' +
      '<footer><p>Kontakt</p></footer></body>';
    window.__hvDatenZwischen = null;
    if (typeof window.__kvLesen === "function") window.__kvLesen(eintraege, false, kontopflicht);
    window.__hvDatenZwischen = null;
  } catch (e) {}
})();
