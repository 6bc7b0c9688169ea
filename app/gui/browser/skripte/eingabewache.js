// Notes in the document that the user changed what it holds: typed, pasted, dropped, chose in
// a list or ticked a box. Only events the browser made for the user count, none a page script
// dispatched itself. A frame of the page's own origin notes it in the top document as well.
(function () {
    const vermerken = function (ereignis) {
        if (!ereignis.isTrusted) return;
        window.__kelvaro_eingabe = true;
        try {
            if (window.top !== window) window.top.__kelvaro_eingabe = true;
        } catch (e) {}
    };
    for (const art of ['input', 'change', 'paste', 'drop'])
        document.addEventListener(art, vermerken, true);
})();
