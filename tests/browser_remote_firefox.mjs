// Headless firefox-esr held open for a Python test (puppeteer-core over
// WebDriver BiDi, pinned by web/package-lock.json): one JSON command per
// line on standard input, one JSON answer per line on standard output.
//   { "goto": URL }                      -> { "pid": the browser's process }
//   { "evaluate": EXPRESSION }           -> { "value": its value, awaited }
//   { "upload": SELECTOR, "files": [] }  -> {}
// A failure answers { "error": message }; end of input closes the browser.
//
//   node tests/browser_remote_firefox.mjs NODE_MODULES DOWNLOADS
//   (HOME at a scratch folder: Firefox writes there)
import { createInterface } from 'node:readline';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [modules, downloads] = process.argv.slice(2);
const puppeteer = createRequire(join(modules, 'x.js'))('puppeteer-core');

const browser = await puppeteer.launch({
  browser: 'firefox',
  executablePath: '/usr/bin/firefox-esr',
  headless: true,
  extraPrefsFirefox: {
    'browser.download.folderList': 2,
    'browser.download.dir': downloads,
    'browser.download.useDownloadDir': true,
    'browser.download.always_ask_before_handling_new_types': false,
    'browser.helperApps.neverAsk.saveToDisk': 'audio/wav,application/zip',
  },
});
const page = await browser.newPage();
await page.setViewport({ width: 1280, height: 900 });

async function answer(command) {
  if ('goto' in command) {
    await page.goto(command.goto);
    return { pid: browser.process().pid };
  }
  if ('evaluate' in command) return { value: await page.evaluate(command.evaluate) };
  if ('upload' in command) {
    await (await page.$(command.upload)).uploadFile(...command.files);
    return {};
  }
  throw new Error(`unknown command ${JSON.stringify(command)}`);
}

try {
  for await (const line of createInterface({ input: process.stdin })) {
    let reply;
    try {
      reply = await answer(JSON.parse(line));
    } catch (error) {
      reply = { error: String(error) };
    }
    console.log(JSON.stringify(reply));
  }
} finally {
  await browser.close();
}
process.exit(0);
