(function () {
  var IDS = ['CybotCookiebotDialogBodyLevelButtonLevelOptinAllowAll', 'CybotCookiebotDialogBodyButtonAccept',
             'onetrust-accept-btn-handler', 'uc-btn-accept-banner', 'accept-recommended-btn-handler'];
  var MUSTER = /(alle akzeptieren|akzeptieren und weiter|alle zulassen|alle cookies (zulassen|akzeptieren|erlauben)|akzeptieren|zustimmen|einverstanden|alle erlauben|accept all|accept|verstanden|ok, verstanden)/i;
  function sichtbar(e) { try { return e.offsetParent !== null; } catch (x) { return false; } }
  function beschriftung(e) {
    var teile = [e.innerText, e.value, e.getAttribute('aria-label')];
    for (var i = 0; i < teile.length; i++) {
      var t = typeof teile[i] === 'string' ? teile[i].trim() : '';
      if (t) return t;
    }
    return '';
  }
  function klick(wurzel) {
    var l = wurzel.querySelectorAll('button, a[role="button"], div[role="button"], input[type="button"], input[type="submit"]');
    for (var i = 0; i < l.length; i++) {
      var e = l[i], t = beschriftung(e);
      if (!t || !MUSTER.test(t) || !sichtbar(e)) continue;
      try { e.click(); return true; } catch (x) {}
    }
    return false;
  }
  for (var i = 0; i < IDS.length; i++) {
    var e = document.getElementById(IDS[i]);
    if (e && sichtbar(e)) { try { e.click(); return true; } catch (x) {} }
  }
  try { if (klick(document)) return true; } catch (x) {}
  var alle = document.querySelectorAll('*');
  for (var j = 0; j < alle.length; j++) {
    try { if (alle[j].shadowRoot && klick(alle[j].shadowRoot)) return true; } catch (x) {}
  }
  return false;
})()