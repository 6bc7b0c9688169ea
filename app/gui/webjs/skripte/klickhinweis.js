
(function () {
  window.__dnHinweisText = String(__TEXT__);
  if (window.__dnHinweisDa) return;
  window.__dnHinweisDa = true;
  var KLICKBAR = 'a[href],button,input,select,textarea,label,summary,option,[role="button"],[role="link"],' +
                 '[role="tab"],[role="menuitem"],[role="checkbox"],[onclick],[contenteditable],[data-dn]';
  document.addEventListener("click", function (e) {
    try {
      var text = window.__dnHinweisText;
      // A marking click is the picker's; page code cannot show the hint.
      if (!text || window.__dnActive || !e.isTrusted || e.defaultPrevented) return;
      var t = e.target;
      if (!t || t.nodeType !== 1 || t === document.body || t === document.documentElement) return;
      if (t.closest && t.closest(KLICKBAR)) return;
      // What the page made clickable by its own script shows the hand pointer.
      if (getComputedStyle(t).cursor === "pointer") return;
      var b = window.__dnHinweis;
      if (!b || !b.isConnected) {
        b = document.createElement("div");
        b.setAttribute("data-dn", "1");
        b.setAttribute("data-dn-hinweis", "1");
        b.style.cssText = "position:fixed;z-index:2147483647;max-width:320px;background:#111827;color:#fff;" +
          "font:13px/1.45 Segoe UI,sans-serif;padding:8px 11px;border-radius:6px;pointer-events:none;" +
          "box-shadow:0 2px 10px rgba(0,0,0,.35);display:none;";
        document.documentElement.appendChild(b);
        window.__dnHinweis = b;
      }
      b.textContent = text;
      b.style.display = "block";
      // Beside the pointer, inside the visible part of the page.
      var x = Math.max(8, Math.min(e.clientX + 14, window.innerWidth - b.offsetWidth - 8));
      var y = e.clientY + 18;
      if (y + b.offsetHeight > window.innerHeight - 8) y = Math.max(8, e.clientY - b.offsetHeight - 12);
      b.style.left = x + "px";
      b.style.top = y + "px";
      clearTimeout(window.__dnHinweisUhr);
      window.__dnHinweisUhr = setTimeout(function () { b.style.display = "none"; }, 5000);
    } catch (err) {}
  }, true);
})();
