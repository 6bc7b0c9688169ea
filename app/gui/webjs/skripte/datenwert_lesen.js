
(function () {
  try {
    var v = window.__hvDaten()[__SCHLUESSEL__];
    if (typeof v === "string" && v) return JSON.stringify({ ok: true, text: v });
    return JSON.stringify({ ok: false, fehler: "nicht_gefunden" });
  } catch (e) { return JSON.stringify({ ok: false, fehler: String(e && e.message || e) }); }
})();
