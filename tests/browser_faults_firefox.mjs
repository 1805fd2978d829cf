// The faults browser test's Firefox half: tests/browser_faults_test.py
// writes each fault as a list of steps in JSON; this script plays them in
// firefox-esr over WebDriver BiDi (puppeteer-core, pinned by
// web/package-lock.json) and prints what each step "collect" gathered, by
// fault, as JSON; the Python side checks it as it does for the other engines.
//
//   node tests/browser_faults_firefox.mjs PLAN.json   (HOME at a scratch folder)
import { readFileSync, renameSync, statSync, truncateSync, unlinkSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const plan = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const require = createRequire(join(plan.modules, 'x.js'));
const puppeteer = require('puppeteer-core');

// A script written for Selenium's execute_script: its arguments in
// `arguments`.
const withArguments = (source, args) => `(function () { ${source} }).apply(null, ${JSON.stringify(args)})`;

function onFile(step) {
  if (step.op === 'remove') unlinkSync(step.path);
  else if (step.op === 'truncate') truncateSync(step.path, Math.floor(statSync(step.path).size / 2));
  else renameSync(step.path, step.to);
}

async function play(page, steps) {
  const collected = {};
  for (const step of steps) {
    if (step.do === 'open') {
      await page.goto(step.url);
    } else if (step.do === 'script') {
      await page.evaluate(withArguments(step.source, step.args));
    } else if (step.do === 'choose') {
      await (await page.$('#recordings')).uploadFile(...step.files);
    } else if (step.do === 'wait') {
      await page.waitForFunction(step.until, { timeout: step.timeout * 1000, polling: 50 }).catch((error) => {
        if (!step.giveUp) throw error;
      });
    } else if (step.do === 'file') {
      onFile(step);
    } else if (step.do === 'click') {
      // On the element itself: a click at its place on the screen may land
      // elsewhere while the page still scrolls smoothly to the new entries.
      await page.$eval(step.selector, (element) => element.click());
    } else if (step.do === 'collect') {
      collected[step.as] = await page.evaluate(step.expression);
    }
  }
  return collected;
}

const browser = await puppeteer.launch({ browser: 'firefox', executablePath: plan.firefox, headless: true });
const results = {};
try {
  for (const { name, steps } of plan.plans) {
    const page = await browser.newPage();
    try {
      results[name] = await play(page, steps);
    } catch (error) {
      results[name] = { error: String(error) };
    } finally {
      await page.close();
    }
  }
} finally {
  await browser.close();
}
console.log(JSON.stringify(results));
