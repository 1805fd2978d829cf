// What the page needs of a browser: WebAssembly with its 128-bit vectors
// (the converter is compiled for them) and workers. Only a browser that
// lacks one of them is called too old; any other failure to start the
// converter (short of memory, a setting or policy that forbids it) is told
// as it is, with the browser's own words.

// The smallest module that uses a 128-bit vector: one function that
// returns v128.const 0. Only a browser with the vectors validates it.
const VECTOR_MODULE = Uint8Array.of(
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // "\0asm", version 1
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,  // types: () -> v128
  0x03, 0x02, 0x01, 0x00,  // functions: one of type 0
  0x0a, 0x16, 0x01, 0x14, 0x00, 0xfd, 0x0c, ...new Array(16).fill(0), 0x0b,  // code: v128.const 0, end
);

export function hasWebAssemblyVectors() {
  try {
    return typeof WebAssembly === 'object' && WebAssembly.validate(VECTOR_MODULE);
  } catch {
    return false;
  }
}

export function hasWorkers() {
  return typeof Worker === 'function';
}

