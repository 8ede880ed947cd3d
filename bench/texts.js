'use strict';
// The texts the benchmarks type: 256 units each.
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
// 256 distinct characters outside the layout.
const CJK = Array.from({ length: 256 }, (_, i) => String.fromCodePoint(0x4e00 + i * 7)).join('');

module.exports = { ASCII, MIXED, CJK };
