// Notes in the document that the user changed what it holds: typed, pasted, dropped, chose in
// a list or ticked a box. Only events the browser made for the user count, none a page script
// dispatched itself. A frame of the page's own origin notes it in the top document as well.
// It also counts, by address, the page's own requests (fetch, XMLHttpRequest) that have ended,
// so that the program can tell one still under way from the starts the engine reported. A
// frame of another origin cannot reach the top document: it tells the program through the
// console instead.
(function () {
    const oben = function () {
        try {
            if (window.top !== window && window.top.location.href) return window.top;
        } catch (e) {}
        return null;
    };
    const vermerken = function (ereignis) {
        if (!ereignis.isTrusted) return;
        window.__kelvaro_eingabe = true;
        const top = oben();
        if (top) top.__kelvaro_eingabe = true;
    };
    for (const art of ['input', 'change', 'paste', 'drop'])
        document.addEventListener(art, vermerken, true);

    const fremder_rahmen = window.top !== window && !oben();
    const beendet = function (eintraege) {
        for (const eintrag of eintraege) {
            if (eintrag.initiatorType !== 'fetch' && eintrag.initiatorType !== 'xmlhttprequest') continue;
            if (fremder_rahmen) console.debug('kelvaro-anfrage-beendet ' + eintrag.name);
            for (const ziel of [window, oben()]) {
                if (!ziel) continue;
                const zaehler = ziel.__kelvaro_fertig || (ziel.__kelvaro_fertig = Object.create(null));
                zaehler[eintrag.name] = (zaehler[eintrag.name] || 0) + 1;
            }
        }
    };
    try {
        const beobachter = new PerformanceObserver(function (liste) { beendet(liste.getEntries()); });
        beobachter.observe({type: 'resource', buffered: true});
        // Entries not delivered yet are taken in when the program asks.
        window.__kelvaro_beobachter = beobachter;
        window.__kelvaro_beendet = beendet;
    } catch (e) {}
})();
