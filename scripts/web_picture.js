// The README's picture of the tour in the page (bash scripts/web.sh picture):
// headless Chromium at the screen's own size, the name typed, the menu with
// the bar moved, the whole page saved as docs/pictures/web_page.png.
'use strict';

const path = require('path');
const zw = require('../tests/browser/zot_web_support.js');

(async () => {
  const env = await zw.start();
  try {
    const page = await zw.open_page(env, { width: 1000, height: 840 });
    await zw.send(page, [{ type: 'Ada' }, { press: 'Enter' }]);
    await zw.until_waiting(page);
    await zw.send(page, zw.down(4));
    await zw.until_waiting(page);
    // The cursor in its shown half, as a person would see it most of the time.
    await page.evaluate(() => { document.querySelector('.zot_cursor').style.animation = 'none'; });
    const out = path.join(__dirname, '..', 'docs', 'pictures', 'web_page.png');
    await page.screenshot({ path: out, fullPage: true });
    console.log(out);
    await page.close();
  } finally {
    await env.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
