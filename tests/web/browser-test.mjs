// Browser test: headless Chromium opens the Report Request Form from the test
// server, fills it in as a visitor would, submits it and checks the report.
// Run by browser-test.sh, which starts the server and sets the environment:
//   TW_WEB_URL, TW_WEB_USER, TW_WEB_PASSWORD, TW_WEB_EXPECT_REQUESTS,
//   TW_CHROMIUM (the browser binary), TW_SHOT_DIR (where screenshots go),
//   TW_DEMO_REPORT (the modern report.html scripts/demo wrote, opened from
//   disk), TW_DEMO_CLASSIC_REPORT (its classic page), TW_UTF8_REPORT (a
//   modern page of a log with a UTF-8 phrase and a Latin-1 byte),
//   AXE_CORE_JS (axe-core's script, for the accessibility check).
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};
const baseUrl = env('TW_WEB_URL');
const shotDir = env('TW_SHOT_DIR');

let passes = 0;
let failures = 0;
const check = (label, ok, detail = '') => {
  if (ok) {
    passes++;
  } else {
    failures++;
    console.error(`FAIL: ${label}${detail ? ` (${detail})` : ''}`);
  }
};

// A fresh profile for every run, so that nothing of an earlier run (cache,
// saved form data) can make the test pass. Playwright itself adds
// --headless, --user-data-dir (the profile) and, as root, --no-sandbox.
const profile = mkdtempSync(join(tmpdir(), 'tallywhirl-chromium-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: env('TW_CHROMIUM'),
  headless: true,
  args: [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
  viewport: { width: 1024, height: 900 },
  // The form must work without scripts; the report has none to run.
  javaScriptEnabled: false,
});

try {
  const page = context.pages()[0] ?? (await context.newPage());
  const badResponses = [];
  page.on('response', (response) => {
    if (response.status() >= 400) badResponses.push(`${response.status()} ${response.url()}`);
  });

  // The form.
  const formResponse = await page.goto(`${baseUrl}/tallywhirl/`);
  check('form loads', formResponse?.status() === 200, `status ${formResponse?.status()}`);
  check('form title', (await page.title()) === 'Tallywhirl Report Request Form');
  const logoWidth = await page.locator('header img').evaluate((img) => img.naturalWidth);
  check('form logo loads', logoWidth === 278, `natural width ${logoWidth}`);
  const unlabelled = await page.evaluate(() =>
    [...document.querySelectorAll('input, select, textarea')]
      .filter((el) => el.type !== 'hidden' && el.labels.length === 0)
      .map((el) => el.name || el.id));
  check('every field has a label', unlabelled.length === 0, unlabelled.join(', '));
  await page.screenshot({ path: join(shotDir, 'form.png'), fullPage: true });

  // Fill it in by the labels a visitor reads.
  await page.getByLabel('Account name').fill(env('TW_WEB_USER'));
  await page.getByLabel('Password', { exact: true }).fill(env('TW_WEB_PASSWORD'));
  await page.getByLabel('Range').selectOption({ label: 'Custom dates below' });
  const from = page.getByRole('group', { name: 'From', exact: true });
  await from.getByLabel('Month').selectOption({ label: 'March' });
  await from.getByLabel('Day').selectOption({ label: '9' });
  await from.getByLabel('Year').selectOption({ label: '2025' });
  const to = page.getByRole('group', { name: 'To', exact: true });
  await to.getByLabel('Month').selectOption({ label: 'March' });
  await to.getByLabel('Day').selectOption({ label: '14' });
  await to.getByLabel('Year').selectOption({ label: '2025' });
  await page.getByRole('checkbox', { name: /^Bad referrers/ }).check();
  await page.getByRole('checkbox', { name: /^Domain types/ }).check();
  await page.getByLabel('Rows of Top URLs requested').fill('5');

  const [reportResponse] = await Promise.all([
    page.waitForNavigation({ url: /\/cgi-bin\/tallywhirl$/, waitUntil: 'load' }),
    page.getByRole('button', { name: 'Create report' }).click(),
  ]);
  check('report answers 200', reportResponse?.status() === 200, `status ${reportResponse?.status()}`);
  check('report title is the account\'s', (await page.title()) === 'Tallywhirl web test');
  const text = await page.locator('body').innerText();
  check('report is not an error page', !/Error #\d/.test(text));
  // The navigation bars separate their links with the Windows-1252 bullet;
  // a server that labels the page UTF-8 turns it into U+FFFD.
  check('report text decodes cleanly', !text.includes('\uFFFD'));
  await page.screenshot({ path: join(shotDir, 'report.png'), fullPage: true });

  // The header figures and the charts, once the program writes them.
  const hasHeader = text.includes('HTTP Requests:');
  if (hasHeader) {
    const cellAfter = (label) =>
      page.evaluate((wanted) => {
        const cell = [...document.querySelectorAll('td')].find(
          (td) => td.textContent.trim() === wanted);
        return cell?.nextElementSibling?.textContent.trim() ?? null;
      }, label);
    const requests = await cellAfter('HTTP Requests:');
    check('report shows the expected requests', requests === env('TW_WEB_EXPECT_REQUESTS'),
      `shown ${requests}`);
    const logo = await page.evaluate(() => {
      const img = [...document.images].find((i) => i.src.endsWith('/tw15-reg.gif'));
      return img ? img.naturalWidth : -1;
    });
    check('report logo loads', logo === 278, `natural width ${logo}`);
    const bars = await page.evaluate(() =>
      [...document.images]
        .filter((i) => /\/(blue|red)2x5\.gif$/.test(i.src))
        .map((i) => ({ src: i.src, natural: i.naturalWidth, shown: i.width })));
    check('charts have bars', bars.length > 0, `${bars.length} bars`);
    const broken = bars.filter((b) => !(b.natural > 0));
    check('every bar image loads', broken.length === 0, broken.map((b) => b.src).join(', '));
    check('both bar colours appear', ['blue', 'red'].every((c) =>
      bars.some((b) => b.src.includes(`/${c}2x5.gif`))));
    check('busiest bar is 300 pixels wide', bars.some((b) => b.shown === 300));
  } else if (process.env.TW_WEB_REPORT_REQUIRED === '1') {
    check('report has its header table', false);
  } else {
    console.log('NOTE: the program writes no report header table yet; figures and charts not checked');
  }

  // Log texts with markup in them must stay text. Scripts are off, so
  // look for what an injection would have left in the page.
  const injected = await page.evaluate(() => ({
    scripts: document.querySelectorAll('script').length,
    handlers: document.querySelectorAll('[onerror], [onload]').length,
    jsLinks: [...document.links].filter((a) => a.protocol === 'javascript:').length,
  }));
  check('no script from the logs', injected.scripts === 0, `${injected.scripts} scripts`);
  check('no event handler from the logs', injected.handlers === 0);
  check('no javascript: link', injected.jsLinks === 0);
  check('every resource loaded', badResponses.length === 0, badResponses.join(', '));

  // The demo's classic report as a user opens it: from disk, no web server,
  // so the images must come through the path relative to the page.
  const demo = await context.newPage();
  const failedFiles = [];
  demo.on('requestfailed', (request) => failedFiles.push(request.url()));
  await demo.goto(pathToFileURL(env('TW_DEMO_CLASSIC_REPORT')).href, { waitUntil: 'load' });
  check('demo report is a report', (await demo.title()) === 'Demo site', await demo.title());
  const demoImages = await demo.evaluate(() =>
    [...document.images].map((i) => ({ src: i.src, natural: i.naturalWidth })));
  const demoLogo = demoImages.find((i) => i.src.endsWith('/tw15-reg.gif'));
  check('demo logo loads from disk', demoLogo?.natural === 278,
    demoLogo ? `${demoLogo.src}: natural width ${demoLogo.natural}` : 'no logo');
  const demoBars = demoImages.filter((i) => /\/(blue|red)2x5\.gif$/.test(i.src));
  check('demo charts have bars', demoBars.length > 0, `${demoBars.length} bars`);
  const brokenBars = demoBars.filter((b) => !(b.natural > 0));
  check('every demo bar loads from disk', brokenBars.length === 0,
    [...new Set(brokenBars.map((b) => b.src))].join(', '));
  check('demo report loads every file', failedFiles.length === 0, failedFiles.join(', '));
  await demo.screenshot({ path: join(shotDir, 'demo-report.png'), fullPage: true });
} finally {
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}

// The modern demo report, from disk, at a desktop's width and at a phone's
// (390 CSS px at device scale 3), in light and dark themes.
const browser = await chromium.launch({
  executablePath: env('TW_CHROMIUM'),
  headless: true,
  args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  const axeSource = readFileSync(env('AXE_CORE_JS'), 'utf8');
  const modernUrl = pathToFileURL(env('TW_DEMO_REPORT')).href;
  for (const view of [
    { name: '1280', viewport: { width: 1280, height: 900 }, deviceScaleFactor: 1 },
    { name: '390', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true },
  ]) {
    const ctx = await browser.newContext({ ...view, colorScheme: 'light' });
    const page = await ctx.newPage();
    const elsewhere = [];
    const failed = [];
    page.on('request', (r) => { if (!r.url().startsWith('file:')) elsewhere.push(r.url()); });
    page.on('requestfailed', (r) => failed.push(r.url()));
    await page.goto(modernUrl, { waitUntil: 'load' });
    const at = `modern ${view.name} px:`;
    check(`${at} the demo report`, (await page.title()) === 'Demo site', await page.title());
    check(`${at} no request to another origin`, elsewhere.length === 0, elsewhere.join(', '));
    check(`${at} every file loads`, failed.length === 0, failed.join(', '));
    const layout = await page.evaluate(() => ({
      scroll: document.documentElement.scrollWidth,
      inner: window.innerWidth,
      mode: document.compatMode,
      charset: document.characterSet,
    }));
    check(`${at} no horizontal scroll`, layout.scroll <= layout.inner,
      `scroll width ${layout.scroll}, viewport ${layout.inner}`);
    check(`${at} standards mode, UTF-8`, layout.mode === 'CSS1Compat' && layout.charset === 'UTF-8',
      `${layout.mode} ${layout.charset}`);
    const smallest = await page.evaluate(() => Math.min(...[...document.querySelectorAll(
      'main table td, main table th')].map((c) => parseFloat(getComputedStyle(c).fontSize))));
    check(`${at} table text at least 12 px`, smallest >= 12, `smallest ${smallest} px`);
    const charts = await page.evaluate(() => ['daily', 'weekdays', 'hours'].map((id) => {
      const svg = document.querySelector(`#${id} svg`);
      const bars = svg ? [...svg.querySelectorAll('rect.bar')] : [];
      return {
        id,
        shown: svg ? svg.getBoundingClientRect().width : 0,
        bars: bars.length,
        drawn: bars.filter((b) => b.getBBox().height > 0).length,
        rows: document.querySelectorAll(`#${id} details tbody tr`).length,
      };
    }));
    // The demo's range, 1 November to 15 December 2025, is 45 days.
    const wantBars = { daily: 45, weekdays: 7, hours: 24 };
    for (const c of charts) {
      check(`${at} ${c.id} chart drawn with a bar per point`,
        c.shown > 100 && c.bars === wantBars[c.id] && c.rows === c.bars && c.drawn > 0,
        `width ${c.shown}, ${c.bars} bars (${c.drawn} drawn), ${c.rows} rows`);
    }
    await page.screenshot({ path: join(shotDir, `modern-${view.name}.png`), fullPage: true });
    const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const light = await background();
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.evaluate(axeSource);
      const found = await page.evaluate(() => window.axe.run(document, {
        runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21aa'] },
      }));
      const serious = found.violations.filter((v) => ['serious', 'critical'].includes(v.impact));
      check(`${at} no serious accessibility violation (${scheme})`, serious.length === 0,
        serious.map((v) => `${v.id}: ${v.nodes.length} nodes`).join('; '));
    }
    const dark = await background();
    check(`${at} dark mode changes the background`, light !== dark, `${light} / ${dark}`);
    if (view.name === '390') {
      await page.screenshot({ path: join(shotDir, 'modern-dark.png'), fullPage: true });
    }
    await ctx.close();
  }

  // Log texts as UTF-8: the phrase as it was typed, U+FFFD for the byte.
  const ctx = await browser.newContext();
  const page = await ctx.newPage();
  await page.goto(pathToFileURL(env('TW_UTF8_REPORT')).href, { waitUntil: 'load' });
  const text = await page.locator('body').innerText();
  check('UTF-8 phrase shown as typed', text.includes('привет мир'));
  check('Latin-1 byte shown as U+FFFD', text.includes('/caf\uFFFD.html'));
  check('markup in a URL stays text', text.includes('/<b>bold</b>.html'));
  await ctx.close();
} finally {
  await browser.close();
}

console.log(`browser test: ${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
