(function (erwarteterHost, benutzer, passwort) {
  // Only the exact login origin: https, the login host and its default port. A page of any
  // other host, a sub- or parent domain, the plain http twin or another port of the host
  // (another server) gets nothing.
  if (String(location.protocol || '') !== 'https:') return 0;
  if (String(location.hostname || '').toLowerCase() !== erwarteterHost) return 0;
  if (String(location.port || '') !== '') return 0;

  function sichtbar(e) {
    if (!e || e.disabled || e.readOnly) return false;
    var stil = window.getComputedStyle(e);
    if (!stil || stil.display === 'none' || stil.visibility === 'hidden') return false;
    var r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0;
  }

  // The prototype's setter, not one a page put on the element; then plain bubbling events so
  // that the page's own listeners notice the value.
  function setzen(e, wert) {
    if (!e || !wert || e.value) return false;
    var proto = (e instanceof HTMLTextAreaElement) ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    var d = Object.getOwnPropertyDescriptor(proto, 'value');
    if (d && typeof d.set === 'function') d.set.call(e, wert);
    else e.value = wert;
    e.dispatchEvent(new Event('input', {bubbles: true}));
    e.dispatchEvent(new Event('change', {bubbles: true}));
    return true;
  }

  var passfelder = Array.prototype.filter.call(document.querySelectorAll('input[type="password"]'), sichtbar);
  var bezug = (passfelder.length && passfelder[0].form) ? passfelder[0].form : document;
  var nutzerfelder = Array.prototype.filter.call(bezug.querySelectorAll(
      'input[type="email"], input[autocomplete="username"], input[name*="user" i], input[name*="email" i], ' +
      'input[name*="login" i], input[id*="user" i], input[id*="email" i], input[id*="login" i]'),
    function (e) {
      // A password field named "login_password" is no place for the user name.
      return !e.matches('input[type="password"]') && sichtbar(e);
    });

  var anzahl = 0;
  if (nutzerfelder.length && setzen(nutzerfelder[0], benutzer)) anzahl += 1;
  if (passfelder.length && setzen(passfelder[0], passwort)) anzahl += 1;
  return anzahl;
})(__HOST__, __BENUTZER__, __PASSWORT__)