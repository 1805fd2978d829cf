// The page's languages: one table of texts per language (web/strings/*.js),
// the choice among them, and the formatting of numbers, sizes, durations
// and percentages for the chosen one (Intl).
//
// A text may hold placeholders, "{name}", filled from values; a text that
// counts something is an object of plural forms ({ one, other, ... }, the
// language's own categories), chosen by values.count. Elements that show a
// text carry data-i18n (the key) and, when it goes into an attribute rather
// than the content, data-i18n-attr; their values ride along on the element,
// so a change of language redraws every text on the page, old entries too.

import { strings as en } from './strings/en.js';
import { strings as zhHans } from './strings/zh-Hans.js';
import { strings as es } from './strings/es.js';
import { strings as ru } from './strings/ru.js';
import { strings as ptBR } from './strings/pt-BR.js';
import { strings as de } from './strings/de.js';
import { strings as fr } from './strings/fr.js';
import { strings as ja } from './strings/ja.js';
import { strings as ko } from './strings/ko.js';
import { strings as ar } from './strings/ar.js';

// In the order the language menu lists them.
export const LANGUAGES = ['en', 'zh-Hans', 'es', 'ru', 'pt-BR', 'de', 'fr', 'ja', 'ko', 'ar'];
export const TABLES = Object.freeze({ en, 'zh-Hans': zhHans, es, ru, 'pt-BR': ptBR, de, fr, ja, ko, ar });
const LANGUAGE_KEY = 'tovrik.language';

export const i18n = {
  language: 'en',

  // The first of the browser's languages the page speaks: the exact tag,
  // else the same language in another region or script ("pt-PT" gets
  // Portuguese (Brazil), "zh-TW" Chinese (Simplified)), else English.
  pick(preferred) {
    const lower = LANGUAGES.map((tag) => tag.toLowerCase());
    for (const tag of preferred) {
      const exact = lower.indexOf(String(tag).toLowerCase());
      if (exact >= 0) return LANGUAGES[exact];
      const primary = String(tag).toLowerCase().split('-')[0];
      const near = lower.findIndex((known) => known.split('-')[0] === primary);
      if (near >= 0) return LANGUAGES[near];
    }
    return 'en';
  },

  // The stored choice wins over the browser's. Storage may be refused
  // (file:// pages in some browsers, private windows): then the choice lasts
  // as long as the page.
  stored() {
    try {
      const tag = localStorage.getItem(LANGUAGE_KEY);
      return LANGUAGES.includes(tag) ? tag : null;
    } catch {
      return null;
    }
  },

  store(tag) {
    try {
      localStorage.setItem(LANGUAGE_KEY, tag);
    } catch {
      // Not kept for the next visit; nothing else to do.
    }
  },

  table() {
    return TABLES[this.language];
  },

  // The tables write their own numbers ("3-, 4- or 5-bit") in Latin digits,
  // so formatted numbers use them too: browsers disagree on Arabic's
  // default digits, and one sentence should not mix two kinds.
  locale() {
    return `${this.language}-u-nu-latn`;
  },

  // The text for key with its placeholders filled in, as one string.
  t(key, values = {}) {
    return this.parts(key, values).map((part) => (typeof part === 'string' ? part : part.value)).join('');
  },

  // The same text as pieces: strings, and { value } for each filled-in
  // placeholder, so that a name can be set apart (<bdi>) in the page.
  parts(key, values = {}) {
    let text = this.table()[key] ?? TABLES.en[key];
    if (typeof text === 'object') {
      const form = new Intl.PluralRules(this.language).select(values.count ?? 0);
      text = text[form] ?? text.other;
    }
    return text.split(/(\{\w+\})/).filter(Boolean).map((piece) => {
      const name = /^\{(\w+)\}$/.exec(piece);
      return name && name[1] in values ? { value: this.format(values[name[1]]) } : piece;
    });
  },

  format(value) {
    if (typeof value === 'number') return new Intl.NumberFormat(this.locale()).format(value);
    if (value && value.bytes !== undefined) return this.size(value.bytes);
    if (value && value.seconds !== undefined) return this.duration(value.seconds);
    if (value && value.percent !== undefined) {
      return new Intl.NumberFormat(this.locale(), { style: 'percent' }).format(value.percent / 100);
    }
    return String(value);
  },

  // Sizes count in units of 1024 bytes under the usual names (KB, MB, GB),
  // as file managers show them.
  size(bytes) {
    const steps = [['kilobyte', 1024], ['megabyte', 1024 ** 2], ['gigabyte', 1024 ** 3]];
    let [unit, scale] = steps[0];
    for (const step of steps) if (bytes >= step[1]) [unit, scale] = step;
    const amount = unit === 'kilobyte' ? Math.max(1, Math.round(bytes / scale)) : bytes / scale;
    return new Intl.NumberFormat(this.locale(), { style: 'unit', unit, maximumFractionDigits: 1 }).format(amount);
  },

  // "4 hours, 39 minutes", "2 minutes, 5 seconds", "12 seconds": whole
  // words, plainer than "hr" and "min" in every language.
  duration(totalSeconds) {
    const seconds = Math.round(totalSeconds);
    const hours = Math.floor(seconds / 3600);
    const minutes = Math.floor(seconds / 60) % 60;
    const pieces = hours ? [['hour', hours], ['minute', minutes]]
      : minutes ? [['minute', minutes], ['second', seconds % 60]] : [['second', seconds]];
    const shown = pieces.filter(([, amount], i) => i === 0 || amount > 0).map(([unit, amount]) =>
      new Intl.NumberFormat(this.locale(), { style: 'unit', unit, unitDisplay: 'long' }).format(amount));
    return new Intl.ListFormat(this.locale(), { type: 'unit', style: 'long' }).format(shown);
  },

  // Shows key's text in element (or in its attribute attr), and keeps both
  // on the element for a later change of language.
  show(element, key, values = {}, attr = null) {
    element.dataset.i18n = key;
    if (attr) element.dataset.i18nAttr = attr;
    element.i18nValues = values;
    this.draw(element);
    return element;
  },

  draw(element) {
    const key = element.dataset.i18n;
    const values = element.i18nValues || {};
    const attr = element.dataset.i18nAttr;
    if (attr) {
      element.setAttribute(attr, this.t(key, values));
      return;
    }
    // Filled-in values (file names above all) are isolated, so a Latin name
    // inside an Arabic sentence keeps its own direction and the sentence
    // its own.
    element.replaceChildren(...this.parts(key, values).map((part) => {
      if (typeof part === 'string') return part;
      const isolated = document.createElement('bdi');
      isolated.textContent = part.value;
      return isolated;
    }));
  },

  // Switches every text on the page, the document's language and direction.
  use(tag) {
    this.language = LANGUAGES.includes(tag) ? tag : 'en';
    const root = document.documentElement;
    root.lang = this.language;
    root.dir = this.table().direction;
    document.title = this.t('title');
    for (const element of document.querySelectorAll('[data-i18n]')) this.draw(element);
  },

  // The language menu: each language in its own name and its own tongue.
  setUpMenu(menu, onChange) {
    for (const tag of LANGUAGES) {
      const option = new Option(TABLES[tag].languageName, tag);
      option.lang = tag;
      option.dir = TABLES[tag].direction;
      menu.append(option);
    }
    menu.value = this.language;
    menu.addEventListener('change', () => {
      this.store(menu.value);
      this.use(menu.value);
      onChange();
    });
  },
};
