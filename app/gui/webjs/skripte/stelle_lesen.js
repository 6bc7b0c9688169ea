
(function () {
  try {
    var el = document.querySelector(__SELEKTOR__);
    if (!el) return JSON.stringify({ ok: false, fehler: "nicht_gefunden" });
    var t = window.__hvBild(el) || el.getAttribute("content") || el.innerText || el.textContent || "";
    return JSON.stringify({ ok: true, text: String(t).replace(/\s+/g, " ").trim() });
  } catch (e) { return JSON.stringify({ ok: false, fehler: String(e && e.message || e) }); }
})();
