#!/usr/bin/env node
// Measuring aid for the price-run bench, not part of the program: the same pages in Debian's
// chromium driven by playwright-core, each opened, waited for `load` and read with innerText.
//   mkdir /tmp/pw && cd /tmp/pw && npm install playwright-core   (and: apt install chromium)
//   KELVARO_BENCH_VERGLEICH=bench/vergleich/chromium.js PLAYWRIGHT_CORE=/tmp/pw/node_modules/playwright-core \
//     kelvaro-bench messen DATEI preislauf preislauf_breit
// Arguments: PROXY URL...; PW_LAEUFE=n runs, PW_DETAIL=1 a line per page.
const { chromium } = require(process.env.PLAYWRIGHT_CORE || 'playwright-core');

(async () => {
  const [proxy, ...urls] = process.argv.slice(2);
  const laeufe = parseInt(process.env.PW_LAEUFE || '1', 10);
  const extra = (process.env.PW_FLAGS || '').split(' ').filter(Boolean);
  // The sandbox goes only for the superuser, whom Chromium refuses it, as the program does for
  // its own engine; playwright would leave it off for everyone by default.
  const als_root = typeof process.getuid === 'function' && process.getuid() === 0;
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    chromiumSandbox: !als_root,
    proxy: { server: proxy },
    args: ['--ignore-certificate-errors', ...extra],
  });
  const context = await browser.newContext({ ignoreHTTPSErrors: true, viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.goto('about:blank');
  for (let r = 0; r < laeufe; r++) {
    const zeilen = [];
    const t0 = Date.now();
    let ok = 0;
    for (const url of urls) {
      const a = Date.now();
      await page.goto(url, { waitUntil: 'load' });
      const b = Date.now();
      const ergebnis = await page.evaluate(() => {
        const p = document.querySelector('.preisbox, .preis, .artikelpreis');
        const h = document.querySelector('h1');
        const n = performance.getEntriesByType('navigation')[0];
        return {
          preis: p ? p.innerText : '', titel: h ? h.innerText : '',
          ursprung: performance.timeOrigin,
          req: n.requestStart, resp: n.responseStart, respEnd: n.responseEnd, dom: n.domContentLoadedEventEnd, load: n.loadEventEnd,
          jetzt: Date.now(),
        };
      });
      const c = Date.now();
      if (ergebnis.preis && ergebnis.titel) ok++;
      zeilen.push({ url, start: a - t0, ladung_ms: b - a, lesen_ms: c - b,
                    req: ergebnis.req, resp: ergebnis.resp, respEnd: ergebnis.respEnd, dom: ergebnis.dom, load: ergebnis.load,
                    // navigation start (page clock) relative to our goto call, and the load end to goto's return
                    nav_nach_goto: ergebnis.ursprung - a, goto_nach_load: b - (ergebnis.ursprung + ergebnis.load) });
    }
    const gesamt = Date.now() - t0;
    const mittel = (k) => (zeilen.reduce((s, z) => s + z[k], 0) / zeilen.length).toFixed(1);
    console.log(`chromium: ${(gesamt / urls.length).toFixed(1)} ms je Seite (${ok}/${urls.length} gelesen), ` +
      `goto ${mittel('ladung_ms')}, lesen ${mittel('lesen_ms')}; Seite: req ${mittel('req')}, resp ${mittel('resp')}, ` +
      `dom ${mittel('dom')}, load ${mittel('load')}; nav-start nach goto ${mittel('nav_nach_goto')}, goto-Ende nach load ${mittel('goto_nach_load')}`);
    if (process.env.PW_DETAIL) for (const z of zeilen) console.log(JSON.stringify(z));
  }
  await browser.close();
})().catch((e) => { console.error(e); process.exit(1); });
