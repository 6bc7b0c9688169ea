
(function () {
  window.__dnActive = false;
  window.__dnResult = null;
  if (window.__dnRahmen) window.__dnRahmen.style.display = "none";
  if (window.__dnLeiste) window.__dnLeiste.style.display = "none";
})();
