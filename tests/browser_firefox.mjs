// The browser test's Firefox half: tests/browser_test.py writes what to do
// as JSON, this script drives firefox-esr over WebDriver BiDi (puppeteer-core,
// pinned by web/package-lock.json) and prints what the page showed as JSON;
// the Python side checks it against the same table as the other engines.
//
//   node tests/browser_firefox.mjs PLAN.json   (with NODE_PATH at the page's
//   node_modules and HOME at a scratch folder: Firefox writes there)
import { readFileSync, unlinkSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const plan = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const require = createRequire(join(plan.modules, 'x.js'));
const puppeteer = require('puppeteer-core');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Downloads are complete once no .part file is left and each file stays the
// same size.
async function waitForDownloads(folder, names, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const present = readdirSync(folder);
    if (names.every((n) => present.includes(n)) && !present.some((n) => n.endsWith('.part'))) {
      const sizes = names.map((n) => statSync(join(folder, n)).size);
      await sleep(300);
      if (names.every((n, i) => statSync(join(folder, n)).size === sizes[i])) return;
    }
    await sleep(100);
  }
  throw new Error(`downloads missing in ${folder}: ${names.filter((n) => !readdirSync(folder).includes(n))}`);
}

const browser = await puppeteer.launch({
  browser: 'firefox',
  executablePath: plan.firefox,
  headless: true,
  extraPrefsFirefox: {
    'browser.download.folderList': 2,
    'browser.download.dir': plan.downloads,
    'browser.download.useDownloadDir': true,
    'browser.download.always_ask_before_handling_new_types': false,
    'browser.helperApps.neverAsk.saveToDisk': 'audio/wav,application/zip',
  },
});
const result = {};
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(plan.url);
  await page.evaluate(plan.watch);
  const picker = await page.$('#recordings');
  await picker.uploadFile(...plan.files);
  for (const path of plan.remove) unlinkSync(path);
  await page.waitForFunction((count) => {
    const items = document.querySelectorAll('#results li');
    return items.length === count && !document.querySelector('#results li[data-state="converting"]');
  }, { timeout: 180000, polling: 100 }, plan.files.length);
  result.observed = await page.evaluate(plan.collect);

  // The ZIP first: once a download has begun, headless Firefox's window
  // loses the focus and a key no longer activates the button.
  await page.focus('#download-all');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /holds/.test(document.getElementById('zip-status').textContent),
    { timeout: 60000, polling: 100 }).catch(async () => {
    throw new Error(`no ZIP: ${await page.$eval('#download-all-area', (e) => e.textContent)}`);
  });
  await waitForDownloads(plan.downloads, ['recordings.zip'], 60000);
  const wavs = [];
  for (const link of await page.$$('#results li[data-state="done"] a[download]')) {
    wavs.push(await link.evaluate((a) => a.download));
    await link.click();
  }
  await waitForDownloads(plan.downloads, wavs, 60000);

  if (plan.axe) {
    await page.evaluate(readFileSync(plan.axe, 'utf8'));
    result.axe = await page.evaluate(() => axe.run(document, { resultTypes: ['violations'] }).then((r) => ({
      passes: r.passes.length,
      violations: r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`),
    })));
  }
  if (plan.screenshots) {
    result.overflow = {};
    for (const width of [1280, 360]) {
      await page.setViewport({ width, height: 900 });
      await sleep(300);
      result.overflow[width] = await page.evaluate(
        () => document.documentElement.scrollWidth - document.documentElement.clientWidth);
      await page.screenshot({ path: join(plan.screenshots, `page-firefox-${width}px.png`), fullPage: true });
    }
  }
  result.lateViolations = await page.evaluate(() => window.violations);
  // Last, with every entry finished: "Clear the list" takes them all.
  await page.click('#clear-list');
  result.cleared = await page.evaluate(`(() => { ${plan.cleared} })()`);
} finally {
  await browser.close();
}
console.log(JSON.stringify(result));
