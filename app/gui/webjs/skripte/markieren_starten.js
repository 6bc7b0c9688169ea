(function () {
  window.__dnToken = String(__TOKEN__);
  window.__dnNurEcht = __NUR_ECHT__;
  window.__dnResult = null;
  window.__dnActive = true;
  if (window.__dnRahmen) window.__dnRahmen.style.display = "none";
  if (window.__dnLeiste) {
    window.__dnLeiste.textContent = "Auf die passende Stelle klicken";
    window.__dnLeiste.style.display = "block";
  }
})();
