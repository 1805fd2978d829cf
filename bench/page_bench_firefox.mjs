// bench/page_bench.py's Firefox runner: opens URL in headless firefox-esr
// (puppeteer-core over WebDriver BiDi, from web/package-lock.json), chooses
// RECORDING, waits for the download link and prints the page's User Timing
// measures and the browser's process id as one JSON line; then waits for a
// line on standard input (the bench reads the processes' peak memory
// meanwhile) and closes the browser.
//
//   NODE_PATH=build-web/web/npm/node_modules node bench/page_bench_firefox.mjs URL RECORDING
import { createInterface } from 'node:readline';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');
const [url, recording] = process.argv.slice(2);

const browser = await puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true });
try {
  const page = await browser.newPage();
  await page.goto(url);
  // The worker starts and warms its decoder up, as before a person has found a file.
  await new Promise((resolve) => setTimeout(resolve, 2000));
  await (await page.$('#recordings')).uploadFile(recording);
  await page.waitForSelector('li[data-state="done"] a[download]', { timeout: 300000, polling: 20 });
  const times = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType('measure')
    .map((m) => [m.name.split(' ').slice(1, -1).join(' '), m.duration / 1000])));
  console.log(JSON.stringify({ times, pid: browser.process().pid }));
  const lines = createInterface({ input: process.stdin });
  await new Promise((resolve) => lines.once('line', resolve));
  lines.close();
} finally {
  await browser.close();
}
process.exit(0);  // standard input would keep node waiting
