'use strict';
// The texts the tests and benchmarks type, 256 units each, and what a
// text should arrive as.
const ASCII =
  'The quick brown fox jumps over the lazy dog, 0123456789 times. THE QUICK BROWN FOX! ' +
  'the quick brown fox jumps over the lazy dog; The Quick Brown Fox Jumps Over The Lazy Dog? ' +
  '(pack my box with five dozen liquor jugs) [Sphinx of black quartz, judge my vow] k';
const MIXED = (() => {
  const pieces = ['Ação', ' É über ', '漢字', ' 😀 ', 'Zürich 🎉 Ωμέγα ', 'naïve ', 'ÅÆØ ', '€ ', 'Привет ', 'ñandú '];
  let text = '';
  for (let i = 0; text.length < 256; i += 1) text += pieces[i % pieces.length];
  text = text.slice(0, 256);
  return /[\uD800-\uDBFF]$/.test(text) ? `${text.slice(0, 255)}a` : text;
})();
// 256 units: accents, capitals, CJK, emoji, a lone surrogate, tab and newline.
function mixedText() {
  const pieces = ['Ação', ' É über ', '漢字', ' 😀 ', '\uD800', '\tß\n', 'Zürich 🎉 Ωμέγα ', 'naïve ', 'ÅÆØ ', '€ '];
  let text = '';
  for (let i = 0; text.length < 256; i += 1) text += pieces[i % pieces.length];
  text = text.slice(0, 256);
  if (/[\uD800-\uDBFF]$/.test(text)) text = text.slice(0, 255) + 'a';
  return text;
}

// The text as it should arrive: a lone surrogate becomes U+FFFD.
const asTyped = (text) => text.replace(/[\uD800-\uDFFF]/g, (unit, i, all) => {
  const pair = /[\uD800-\uDBFF]/.test(unit) ? /[\uDC00-\uDFFF]/.test(all[i + 1] || '') : /[\uD800-\uDBFF]/.test(all[i - 1] || '');
  return pair ? unit : '\uFFFD';
});

// 256 distinct characters outside any layout.
const CJK = Array.from({ length: 256 }, (_, i) => String.fromCodePoint(0x4e00 + i * 7)).join('');

module.exports = { ASCII, MIXED, CJK, mixedText, asTyped };

