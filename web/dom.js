// The few pieces of markup the page's scripts share.
import { i18n } from './i18n.js';


export function element(tag, properties = {}, text = '') {
  const made = Object.assign(document.createElement(tag), properties);
  if (text) made.textContent = text;
  return made;
}

// "The command line says: …" or "The browser says: …": their own words, as
// they said them, in their own direction.
export function theirWords(who, words) {
  const line = element('p', { className: 'tool-message' });
  line.append(i18n.show(element('span'), who), ' ', element('samp', { dir: 'auto' }, words));
  return line;
}

// The same under an entry's plain explanation: a detail to open, for
// whoever is asked to help.
export function theirWordsBelow(who, words) {
  const detail = element('details', { className: 'tool-message' });
  detail.append(i18n.show(element('summary'), who), element('samp', { dir: 'auto' }, words));
  return detail;
}
